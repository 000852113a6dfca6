#include "list/ShootingTimeKeys.h"
#include "platform/TwoThreads.h"
#include "support/ExifFixtures.h"
#include "support/PictureFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace tarnvell;

namespace {

// Photos with shooting times (some sharing a second, told apart by the
// fraction), files without one, a folder and names that are not there, mixed,
// and many more than one batch of them: the keys read on two threads are the
// keys read one by one, in list order.
TEST(ShootingTimeKeys, ReadOnTwoThreadsTheyAreTheKeysOfEachFileInListOrder)
{
    test::TempFolder folder;
    const std::string jpeg = test::jpegBytes(test::twoColourPicture(16, 16));
    std::vector<std::string> names;
    for (int i = 0; i < 700; ++i) {
        const std::string name = "f" + std::to_string((i * 389) % 700);
        switch (i % 7) {
        case 0:
        case 1:
        case 2: {
            test::ExifFields fields;
            fields.dateTimeOriginal = "2021:0" + std::to_string(1 + i % 9) + ":1"
                + std::to_string(i % 10) + " 10:2" + std::to_string(i % 10) + ":00";
            fields.subSecTimeOriginal = std::to_string(i % 100);
            folder.write(name + ".jpg", test::jpegWithExif(jpeg, test::exifTiff(fields)));
            names.push_back(name + ".jpg");
            break;
        }
        case 3: {
            const std::string path = folder.write(name + ".txt", "no photo");
            const timespec when[2] = {{1'600'000'000 + i * 977L, i * 1000L},
                                      {1'600'000'000 + i * 977L, i * 1000L}};
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), when, 0), 0);
            names.push_back(name + ".txt");
            break;
        }
        case 4:
            folder.write(name + ".jpg", jpeg);
            names.push_back(name + ".jpg");
            break;
        case 5:
            folder.makeDir(name);
            names.push_back(name);
            break;
        default:
            names.push_back(name + ".gone");
            break;
        }
    }
    std::vector<std::string> oneByOne;
    for (const std::string& name : names)
        oneByOne.push_back(list::shootingTimeKey(folder.folder() + name));

    const std::thread::id caller = std::this_thread::get_id();
    int keepAlives = 0;
    bool keptAliveElsewhere = false;
    const std::vector<std::string> keys =
        list::shootingTimeKeys(folder.folder(), names, [&] {
            ++keepAlives;
            keptAliveElsewhere = keptAliveElsewhere || std::this_thread::get_id() != caller;
        });
    EXPECT_EQ(keys, oneByOne);
    EXPECT_GT(keepAlives, 0);
    EXPECT_FALSE(keptAliveElsewhere);
}

TEST(TwoThreads, EveryIndexIsWorkedOnceAndAFailureOnEitherThreadReachesTheCaller)
{
    std::vector<std::atomic<int>> times(5000);
    platform::forEachIndexOnTwoThreads(times.size(), 16, [&](size_t i) { ++times[i]; });
    for (size_t i = 0; i < times.size(); ++i)
        ASSERT_EQ(times[i], 1) << i;

    // The thread that is to fail does so at its first index; the other one
    // waits at its first index until it has.
    const std::thread::id caller = std::this_thread::get_id();
    for (const bool onCaller : {true, false}) {
        std::atomic<bool> thrown{false};
        const auto work = [&](size_t) {
            if ((std::this_thread::get_id() == caller) == onCaller) {
                if (!thrown.exchange(true))
                    throw std::runtime_error("unreadable");
            } else {
                while (!thrown)
                    std::this_thread::yield();
            }
        };
        EXPECT_THROW(platform::forEachIndexOnTwoThreads(5000, 16, work), std::runtime_error)
            << (onCaller ? "calling thread" : "helper thread");
    }
}

} // namespace
