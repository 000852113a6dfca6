// The date keys of the photos when the date orders use shooting times: each
// file opened, its EXIF block read, closed. Times the key reading alone (the
// sort that follows and the list's display are bench_selection_sort's), on
// small JPEGs that carry an EXIF block like a phone's, in a temporary folder,
// read twice so the second reading is warm. Target: 100,000 files in at most
// 2 s warm. Also counts the keep-alive calls the window would get.
//
//   bench_shooting_time_keys [files]    (default 100000)
#include "list/ShootingTimeKeys.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

double wallSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double cpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void put16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, unsigned value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A JPEG start with an EXIF block: Make, Model, Orientation and the EXIF
// directory with the date, then 8 KiB standing for the thumbnail.
std::string photo(const std::string& date)
{
    std::string tiff = std::string("II*\0", 4);
    put32(tiff, 8);
    const std::string make = "Apple\0", model = "iPhone 13 Pro\0";
    // IFD0: 4 entries at 8; EXIF IFD: 1 entry at 8 + 54; data after.
    const unsigned exifAt = 8 + 2 + 4 * 12 + 4;
    const unsigned dataAt = exifAt + 2 + 12 + 4;
    put16(tiff, 4);
    put16(tiff, 0x010F); put16(tiff, 2); put32(tiff, 6); put32(tiff, dataAt);
    put16(tiff, 0x0110); put16(tiff, 2); put32(tiff, 14); put32(tiff, dataAt + 6);
    put16(tiff, 0x0112); put16(tiff, 3); put32(tiff, 1); put32(tiff, 6);
    put16(tiff, 0x8769); put16(tiff, 4); put32(tiff, 1); put32(tiff, exifAt);
    put32(tiff, 0);
    put16(tiff, 1);
    put16(tiff, 0x9003); put16(tiff, 2); put32(tiff, 20); put32(tiff, dataAt + 20);
    put32(tiff, 0);
    tiff += std::string("Apple\0", 6) + std::string("iPhone 13 Pro\0", 14) + date + '\0';
    tiff += std::string(8 * 1024, '\x11');
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    std::string jpeg = "\xFF\xD8\xFF\xE1";
    jpeg += static_cast<char>(((payload.size() + 2) >> 8) & 0xFF);
    jpeg += static_cast<char>((payload.size() + 2) & 0xFF);
    return jpeg + payload + "\xFF\xD9";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    const QDateTime first(QDate(2023, 8, 1), QTime(10, 0, 0));
    for (int i = 0; i < count; ++i) {
        names.push_back("IMG_" + std::to_string(100000 + i) + ".jpg");
        const std::string date =
            first.addSecs((i * 7919) % count).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString();
        std::ofstream(folder + names.back(), std::ios::binary) << photo(date);
    }
    for (const char* round : {"cold (just written)", "warm"}) {
        long ticks = 0;
        const double wall = wallSeconds();
        const double cpu = cpuSeconds();
        const std::vector<std::string> keys =
            tarnvell::list::shootingTimeKeys(folder, names, [&ticks] { ++ticks; });
        std::printf("%d files, %s: %.3f s wall, %.3f s CPU, %ld keep-alive calls, first key %s\n",
                    count, round, wallSeconds() - wall, cpuSeconds() - cpu, ticks,
                    keys.empty() ? "-" : keys.front().c_str());
    }
    return 0;
}
