// What giving a file its new name costs on a FAT card through FUSE, where a
// rename cannot refuse an existing target: the program's way (the name
// reserved by an empty file of its own, marked, checked to be still that
// very file, then renamed onto), the same without the reservation's mark, and
// writing the file's bytes into the reserved file instead of renaming (the
// source then removed). Each way renames the same photos-sized files on a
// fresh FAT image (fusefat); the figure is the mean per file.
//
//   build/bench/bench_fat_names [files] [bytes per file]
//
// Needs root (it mounts the image) and fusefat; says so and ends otherwise.
// Leaves out: the run around it (plan, journal, window).
#include "platform/FileOps.h"
#include "support/TestMounts.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using tarnvell::test::TestMount;

std::string nameOf(const char* head, int i)
{
    return std::string(head) + std::to_string(1000 + i) + ".jpg";
}

void makeFiles(const std::string& folder, int count, size_t bytes)
{
    std::vector<char> data(bytes);
    for (size_t k = 0; k < bytes; ++k)
        data[k] = static_cast<char>(k * 131 + 7);
    for (int i = 0; i < count; ++i) {
        const int fd = open((folder + nameOf("src", i)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 || write(fd, data.data(), bytes) != static_cast<ssize_t>(bytes)) {
            std::perror("making the files");
            std::exit(1);
        }
        close(fd);
    }
    sync();
}

// The reservation without its mark: the way before the mark was given, with
// the same attempts first (a rename that refuses, a link) that a FAT volume
// answers as unsupported.
bool renameOntoUnmarkedReservation(const std::string& source, const std::string& target)
{
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (link(source.c_str(), target.c_str()) == 0)
        return unlink(source.c_str()) == 0;
    const int held = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (held < 0)
        return false;
    struct stat mine {};
    struct stat now {};
    const bool ok = fstat(held, &mine) == 0 && lstat(target.c_str(), &now) == 0
        && now.st_ino == mine.st_ino && now.st_size == 0 && rename(source.c_str(), target.c_str()) == 0;
    close(held);
    return ok;
}

// The file's bytes written into the reserved file, its time given, the name
// checked to reach it still, and the source removed.
bool writeIntoReservation(const std::string& source, const std::string& target)
{
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (link(source.c_str(), target.c_str()) == 0)
        return unlink(source.c_str()) == 0;
    const int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const int to = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = from >= 0 && to >= 0;
    struct stat info {};
    ok = ok && fstat(from, &info) == 0;
    std::vector<char> buffer(1 << 17);
    for (ssize_t n = 1; ok && n > 0;) {
        n = read(from, buffer.data(), buffer.size());
        ok = n >= 0 && write(to, buffer.data(), static_cast<size_t>(n)) == n;
    }
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ok = ok && futimens(to, times) == 0;
    struct stat held {};
    struct stat now {};
    ok = ok && fstat(to, &held) == 0 && lstat(target.c_str(), &now) == 0 && now.st_ino == held.st_ino;
    if (from >= 0)
        close(from);
    if (to >= 0)
        ok = close(to) == 0 && ok;
    return ok && unlink(source.c_str()) == 0;
}

double measure(const char* what, int count, size_t bytes,
               bool (*renameOne)(const std::string&, const std::string&))
{
    std::string whyNot;
    const auto card = TestMount::make(TestMount::Kind::Fat, &whyNot);
    if (!card) {
        std::printf("skipped: %s\n", whyNot.c_str());
        std::exit(0);
    }
    const std::string folder = card->folder();
    makeFiles(folder, count, bytes);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        if (!renameOne(folder + nameOf("src", i), folder + nameOf("IMG_", i))) {
            std::printf("%s: file %d failed\n", what, i);
            std::exit(1);
        }
    sync();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-44s %8.2f ms per file (%d files of %zu bytes)\n", what, ms / count, count, bytes);
    return ms / count;
}

bool programsWay(const std::string& source, const std::string& target)
{
    return tarnvell::platform::RenameFile(source, target);
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 20;
    const size_t bytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 3000000;
    const double program = measure("reserved, marked, checked, renamed onto", count, bytes, programsWay);
    const double unmarked =
        measure("reserved, checked, renamed onto (no mark)", count, bytes, renameOntoUnmarkedReservation);
    const double written =
        measure("bytes written into the reserved file", count, bytes, writeIntoReservation);
    std::printf("mark costs %+.2f ms per file; writing into costs %.1fx the program's way\n",
                program - unmarked, written / program);
    return 0;
}
