// Files named like pictures that are no picture files at all: a FIFO, a link
// to an endless device, a folder, a file larger than any real picture. Each is
// an ordinary picture error at once: no hang, no unbounded read.
#include "platform/pictures/BitmapPicture.h"
#include "platform/pictures/JpegPicture.h"
#include "platform/pictures/MetafilePicture.h"
#include "platform/pictures/PictureError.h"
#include "support/TestEnvironment.h"
#include "support/TestMounts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnvell::platform;
using namespace tarnvell::test;

namespace {

// Loads a picture as the preview does, in a child process with a memory
// ceiling: 0 for a picture error, 1 for a picture, 2 for any other exception.
int loadInChild(const std::string& path)
{
    return runInChild([&] {
        // What the process maps already, plus 1 GiB for the picture.
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t ceiling = static_cast<rlim_t>(pages) * static_cast<rlim_t>(getpagesize())
            + (rlim_t{1} << 30);
        const struct rlimit memory = {ceiling, ceiling};
        setrlimit(RLIMIT_AS, &memory);
        try {
            const std::string extension = path.substr(path.size() - 4);
            if (extension == ".jpg")
                JpegPicture{path}.decode(QSize(220, 165));
            else if (extension == ".bmp")
                BitmapPicture{path};
            else
                MetafilePicture{path}.render(QSize(220, 165));
            return 1;
        } catch (const PictureError&) {
            return 0;
        } catch (...) {
            return 2;
        }
    });
}

TEST(OddPictureFiles, AreOrdinaryPictureErrorsAtOnce)
{
    TempFolder dir;
    for (const char* extension : {".jpg", ".bmp", ".wmf"}) {
        const std::string ext = extension;
        ASSERT_EQ(mkfifo(dir.path("fifo" + ext).c_str(), 0644), 0);
        ASSERT_EQ(symlink("/dev/zero", dir.path("zero" + ext).c_str()), 0);
        dir.makeDir("folder" + ext);
        for (const std::string name : {"fifo", "zero", "folder"}) {
            SCOPED_TRACE(name + ext);
            EXPECT_EQ(loadInChild(dir.path(name + ext)), 0);
        }
    }
}

TEST(OddPictureFiles, AFileLargerThanAnyPictureOfItsTypeIsRefusedUnread)
{
    TempFolder dir;
    // Sparse: the size is there without the disk space.
    for (const auto& [name, size] :
         {std::pair<std::string, off_t>{"huge.wmf", 65LL << 20}, {"huge.bmp", 1100LL << 20},
          {"huge.jpg", 1100LL << 20}}) {
        SCOPED_TRACE(name);
        const int fd = open(dir.path(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, size), 0);
        close(fd);
        EXPECT_EQ(loadInChild(dir.path(name)), 0);
    }
}

} // namespace
