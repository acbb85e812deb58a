#pragma once
// Failures that the messages name in words of their own, rather than with the system's reason:
// a full disk, the file-size limit, no file descriptor left, a path too long.
#include "kzlex/messages.h"

#include <optional>
#include <system_error>

// The reason of the last system call that failed on this thread: errno, or on Windows the
// system's last error, where Qt's file calls and the system's own leave it.
std::error_code LastSystemError();
// Clears that reason before a call, so that a failure that sets none is not taken for an older one.
void ClearSystemError();

// The message that names the cause of `reason` (DiskFull, FileSizeLimit, NoFileDescriptor or
// PathTooLong, each taking the path as "%1"); nothing for any other reason, whose own words say
// it. errno values are told on every system, Windows' own error codes there too.
std::optional<Msg> NamedCause(const std::error_code& reason);
