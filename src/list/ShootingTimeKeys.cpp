/*
 * Makes one sortable text per file from its shooting time, or from its modification time in local
 * time when the metadata has none. All keys come out as digits of one length, so comparing them as
 * text puts the files in time order.
 */
#include "list/ShootingTimeKeys.h"

#include "platform/PhotoMetadata.h"
#include "platform/TwoThreads.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>

namespace tarnvell::list {

namespace {

// 2024-03-05 07:08:09 and 5 ns gives "20240305070809000000005": 14 digits of date and time, then 9
// of nanoseconds. The clamps keep the year and the nanoseconds from widening the key.
std::string keyOf(int year, int month, int day, int hour, int minute, int second, long nanoseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%09ld", std::clamp(year, 0, 9999),
                  month, day, hour, minute, second, std::clamp(nanoseconds, 0L, 999'999'999L));
    return text;
}

// As long as a real key, and sorts ahead of any real date.
const std::string kNoTime(23, '0');

} // namespace

std::string shootingTimeKey(const std::string& path)
{
    const platform::PhotoMetadata metadata = platform::ReadPhotoMetadata(path);
    if (metadata.shot) {
        const platform::ShootingTime& shot = *metadata.shot;
        return keyOf(shot.date.year(), shot.date.month(), shot.date.day(), shot.time.hour(),
                     shot.time.minute(), shot.time.second(), shot.nanoseconds);
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return kNoTime;
    struct tm local {};
    if (!localtime_r(&info.st_mtim.tv_sec, &local) || local.tm_year + 1900 < 0)
        return kNoTime;
    return keyOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                 local.tm_min, local.tm_sec, info.st_mtim.tv_nsec);
}

std::vector<std::string> shootingTimeKeys(const std::string& folder,
                                          const std::vector<std::string>& names,
                                          const platform::KeepAlive& keepAlive)
{
    // Key i is made from name i whichever thread reads it, so the list of keys
    // is the same as one thread's.
    std::vector<std::string> keys(names.size());
    // The vector has its full size beforehand and each call writes only its own element, so the
    // threads need no lock.
    platform::forEachIndexOnTwoThreads(
        names.size(), 64, [&](size_t i) { keys[i] = shootingTimeKey(folder + names[i]); },
        keepAlive);
    return keys;
}

} // namespace tarnvell::list
