#pragma once

#include "platform/FileOutcome.h"
#include "platform/FileStatus.h"

#include <QDateTime>

#include <cstdint>
#include <string>

namespace tarnvell::platform {

// Packed MS-DOS local date-times: bits 31-25 year-1980, 24-21 month, 20-16 day,
// 15-11 hour, 10-5 minute, 4-0 seconds/2, read as a signed 32-bit value.

// The packed value of a local date-time; 0 for a year outside 1980 to 2099.
int32_t DateTimeToFileDate(const QDateTime& local);

// The local date-time of a packed value. Throws ConvertError for a value that
// is no valid date (such as -1).
QDateTime FileDateToDateTime(int32_t packed);

// The packed last-write time of a file, in local time; -1 when the path does not
// exist, names a folder, or has a time the packing cannot hold (before 1980 or
// after 2107).
int32_t FileAge(const std::string& path);
// The same from a status already looked at (fileStatus).
int32_t FileAgeOf(const FileStatus& status);

// Sets only the last-write time of an open file from a packed local time.
// Returns 0 on success, an errno-style code otherwise (also for an invalid
// handle or the packed value 0). The time is read back from the volume: one
// that answered success but kept another time fails with ENOTSUP.
int FileSetDate(int handle, int32_t packed);

// The same from a local date and time to the second (a photo's shooting
// time): where the volume keeps seconds, that very second; where it keeps
// two-second steps (FAT), the even second at or before it. EINVAL for a
// year outside 1980 to 2099.
int FileSetDateTime(int handle, const QDateTime& local);

// The two above with their outcome as a value (TimeNotKept where the volume
// did not keep the time; stampReason() in the user's words).
FileOutcome setLastWriteTime(int handle, int32_t packed);
FileOutcome setLastWriteTime(int handle, const QDateTime& local);

// Opens a regular file: mode 0 read, 1 write, 2 read and write. Returns -1 on
// failure, and for a symbolic link, a FIFO, a device or a folder.
int FileOpen(const std::string& path, int mode);
void FileClose(int handle);

} // namespace tarnvell::platform
