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
#ifdef Q_OS_WIN
    // Windows' codes, as its file calls give them (the C library's give errno values).
    if (reason.category() == std::system_category()) {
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
    if (reason == std::errc::no_space_on_device)
        return Msg::DiskFull;
    if (reason == std::errc::file_too_large)
        return Msg::FileSizeLimit;
    if (reason == std::errc::too_many_files_open || reason == std::errc::too_many_files_open_in_system)
        return Msg::NoFileDescriptor;
    if (reason == std::errc::filename_too_long)
        return Msg::PathTooLong;
    return std::nullopt;
}
