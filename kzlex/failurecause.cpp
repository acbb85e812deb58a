#include "kzlex/failurecause.h"

#include <QtGlobal>

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

std::error_code LastSystemError() {
#ifdef Q_OS_WIN
    if (const DWORD error = GetLastError(); error != 0)
        return std::error_code(int(error), std::system_category());
#endif
    return std::error_code(errno, std::generic_category());
}

void ClearSystemError() {
#ifdef Q_OS_WIN
    SetLastError(0);
#endif
    errno = 0;
}

std::optional<Msg> NamedCause(const std::error_code& reason) {
    if (!reason)
        return std::nullopt;
    // The categories are told apart by address and the codes by number: nothing here calls into
    // a category, which may need resources that a process out of descriptors lacks.
    const std::error_category* category = &reason.category();
#ifdef Q_OS_WIN
    // Windows' codes, as its file calls give them (the C library's give errno values).
    if (category == &std::system_category()) {
        switch (DWORD(reason.value())) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return Msg::DiskFull;
        case ERROR_FILE_TOO_LARGE:
            return Msg::FileSizeLimit;
        case ERROR_TOO_MANY_OPEN_FILES:
            return Msg::NoFileDescriptor;
        case ERROR_FILENAME_EXCED_RANGE:
            return Msg::PathTooLong;
        default:
            break;
        }
    }
#endif
#ifdef Q_OS_WIN
    const bool errnoValue = category == &std::generic_category();
#else
    const bool errnoValue = category == &std::generic_category() || category == &std::system_category();
#endif
    if (!errnoValue)
        return std::nullopt;
    switch (reason.value()) {
    case ENOSPC:
        return Msg::DiskFull;
    case EFBIG:
        return Msg::FileSizeLimit;
    case EMFILE:
    case ENFILE:
        return Msg::NoFileDescriptor;
    case ENAMETOOLONG:
        return Msg::PathTooLong;
    default:
        return std::nullopt;
    }
}
