/*
 * Converts between packed DOS date-times, QDateTime and the last-write times of files, and opens
 * the handles those times are set through. Reading goes from a file status through local time into
 * the packed form. Writing takes a handle from FileOpen, turns the wanted local time into epoch
 * seconds and ends in setAndReadBack, which checks what the volume kept. The setters return 0 or
 * an errno value, which setLastWriteTime wraps as a FileOutcome.
 */
#include "platform/DosDateTime.h"

#include "platform/Error.h"

#include <QDate>
#include <QTime>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnvell::platform {

namespace {

// Seconds are halved to fit five bits, so odd ones are lost: 2000-01-02 03:04:05 packs to
// 0x28221882 and unpacks with second 4. The year has seven bits, so callers must keep it within
// 1980 to 2107.
uint32_t pack(int year, int month, int day, int hour, int minute, int second)
{
    return (static_cast<uint32_t>(year - 1980) << 25) | (static_cast<uint32_t>(month) << 21)
        | (static_cast<uint32_t>(day) << 16) | (static_cast<uint32_t>(hour) << 11)
        | (static_cast<uint32_t>(minute) << 5) | static_cast<uint32_t>(second / 2);
}

struct Unpacked {
    int year, month, day, hour, minute, second;
};

// The fields are not checked here; month 0 or second 62 can come out. The shift is done on
// unsigned bits because values from 2044 on are negative as int32_t and would drag their sign into
// the year.
Unpacked unpack(int32_t packed)
{
    const auto bits = static_cast<uint32_t>(packed);
    return {static_cast<int>(bits >> 25) + 1980, static_cast<int>((bits >> 21) & 0x0F),
            static_cast<int>((bits >> 16) & 0x1F), static_cast<int>((bits >> 11) & 0x1F),
            static_cast<int>((bits >> 5) & 0x3F), static_cast<int>(bits & 0x1F) * 2};
}

} // namespace

// The 0 returned for an invalid or out-of-range date cannot be mistaken for a real one, since its
// month and day are 0. FileSetDate refuses it.
int32_t DateTimeToFileDate(const QDateTime& local)
{
    const QDate date = local.date();
    const QTime time = local.time();
    if (!date.isValid() || date.year() < 1980 || date.year() > 2099)
        return 0;
    return static_cast<int32_t>(
        pack(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()));
}

// Throws ConvertError when the bits form no real date or time, as for 0 (month 0) and -1 (month
// 15).
QDateTime FileDateToDateTime(int32_t packed)
{
    const Unpacked u = unpack(packed);
    const QDate date(u.year, u.month, u.day);
    const QTime time(u.hour, u.minute, u.second);
    if (!date.isValid() || !time.isValid())
        throw ConvertError("ファイルの日付が正しくありません");
    return QDateTime(date, time);
}

int32_t FileAge(const std::string& path)
{
    return FileAgeOf(fileStatus(std::string(), path));
}

// Gives -1 for a failed status, a folder or a time that cannot be packed.
int32_t FileAgeOf(const FileStatus& status)
{
    if (status.error != 0 || status.folder)
        return -1;
    struct tm local {};
    const auto seconds = static_cast<time_t>(status.modifiedSeconds);
    if (!localtime_r(&seconds, &local))
        return -1;
    const int year = local.tm_year + 1900;
    // 2107 is 1980 + 127, the last year seven bits can hold.
    if (year < 1980 || year > 2107)
        return -1;
    return static_cast<int32_t>(pack(year, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                     local.tm_min, local.tm_sec));
}

namespace {

// Sets only the last-write time (the access time is left alone) and reads it
// back from the volume itself, past any cached answer: a volume that answers
// success but keeps another time (fusefat ignores the last-write time set
// alone) fails with ENOTSUP. Where the volume keeps two-second steps (FAT) an
// odd second becomes the even one before it.
int setAndReadBack(int handle, time_t seconds)
{
    for (const time_t wanted : {seconds, seconds - 1}) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {wanted, 0}};
        if (futimens(handle, times) != 0)
            return errno;
        struct statx kept {};
        if (statx(handle, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_MTIME, &kept) != 0)
            return errno;
        if (kept.stx_mtime.tv_sec == wanted && kept.stx_mtime.tv_nsec == 0)
            return 0;
        // Only an odd second earns the second try. If 1001 is kept as 1000, the next pass sets
        // 1000 and finds it kept; for an even second a mismatch is final.
        if (seconds % 2 == 0)
            break;
    }
    return ENOTSUP;
}

} // namespace

int FileSetDate(int handle, int32_t packed)
{
    if (handle < 0)
        return EBADF;
    if (packed == 0)
        return EINVAL;
    const Unpacked u = unpack(packed);
    struct tm local {};
    local.tm_year = u.year - 1900;
    local.tm_mon = u.month - 1;
    local.tm_mday = u.day;
    local.tm_hour = u.hour;
    local.tm_min = u.minute;
    local.tm_sec = u.second;
    // Lets mktime find out whether summer time applied on that date; a fixed 0 would put summer
    // times an hour off.
    local.tm_isdst = -1;
    const time_t seconds = mktime(&local);
    // -1 can only mean failure here: as a time it is the last second before 1970, and unpacked
    // years start at 1980.
    if (seconds == static_cast<time_t>(-1))
        return EINVAL;
    return setAndReadBack(handle, seconds);
}

int FileSetDateTime(int handle, const QDateTime& local)
{
    if (handle < 0)
        return EBADF;
    const QDate date = local.date();
    if (!local.isValid() || date.year() < 1980 || date.year() > 2099)
        return EINVAL;
    // Whole seconds only; setAndReadBack also demands zero nanoseconds.
    return setAndReadBack(handle, static_cast<time_t>(local.toSecsSinceEpoch()));
}

FileOutcome setLastWriteTime(int handle, int32_t packed)
{
    const int error = FileSetDate(handle, packed);
    return error == 0 ? FileOutcome::done() : FileOutcome::failed(error);
}

FileOutcome setLastWriteTime(int handle, const QDateTime& local)
{
    const int error = FileSetDateTime(handle, local);
    return error == 0 ? FileOutcome::done() : FileOutcome::failed(error);
}

// Mode 1 opens for writing, 2 for both, and other values for reading. Returns -1 on failure;
// otherwise the caller owns the handle and ends it with FileClose.
int FileOpen(const std::string& path, int mode)
{
    int flags = O_RDONLY;
    if (mode == 1)
        flags = O_WRONLY;
    else if (mode == 2)
        flags = O_RDWR;
    // Only the regular file the name itself stands for: never what a link
    // points at, never a FIFO or device (which could block or be written).
    const int handle = open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (handle < 0)
        return -1;
    struct stat info {};
    // Checked on the open handle, not the path, so the file tested is the one returned even if the
    // name is replaced meanwhile.
    if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(handle);
        return -1;
    }
    // Non-blocking mode was needed only for the opening; the other status flags are kept.
    fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    return handle;
}

void FileClose(int handle)
{
    if (handle >= 0)
        close(handle);
}

} // namespace tarnvell::platform
