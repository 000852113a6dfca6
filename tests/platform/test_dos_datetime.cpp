/*
 * Checks dates packed into 32 bits in the DOS manner, both as plain conversions and as file times
 * set and read back. The packed form covers 1980 to 2099 in steps of two seconds. Zero stands for
 * a date that does not fit, while FileAge answers -1 when it has no date to give.
 */
#include "platform/DosDateTime.h"
#include "platform/Error.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace tarnvell::platform;
using tarnvell::test::TempFolder;

struct PackCase {
    QDateTime local;
    uint32_t packed;
};

class PackedDates : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackedDates, PackInTwoSecondSteps)
{
    EXPECT_EQ(static_cast<uint32_t>(DateTimeToFileDate(GetParam().local)), GetParam().packed);
}

// The date fills the upper half and the time the lower: 2024-05-06 is 44 years after 1980 and
// gives 0x58A6, and 10:15:07 gives 0x51E3, its 7 seconds stored as 3 steps.
INSTANTIATE_TEST_SUITE_P(
    Years, PackedDates,
    ::testing::Values(PackCase{QDateTime(QDate(1980, 1, 1), QTime(0, 0, 0)), 0x00210000u},
                      PackCase{QDateTime(QDate(2024, 5, 6), QTime(10, 15, 7)), 0x58A651E3u},
                      PackCase{QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)), 0xEF9FBF7Du},
                      PackCase{QDateTime(QDate(1979, 12, 31), QTime(23, 59, 58)), 0u},
                      PackCase{QDateTime(QDate(2100, 1, 1), QTime(0, 0, 0)), 0u}));

TEST(PackedDates, RoundTripAndInvalidValues)
{
    const QDateTime t(QDate(2044, 7, 8), QTime(9, 10, 12));
    EXPECT_EQ(FileDateToDateTime(DateTimeToFileDate(t)), t);
    // Neither marker turns into a date: zero has month and day 0, and -1 has month 15.
    EXPECT_THROW(FileDateToDateTime(-1), ConvertError);
    EXPECT_THROW(FileDateToDateTime(0), ConvertError);
}

TEST(PackedDates, FileAgeAndFileSetDate)
{
    TempFolder dir;
    const std::string file = dir.write("f", "x");
    // An even second, so packing loses nothing and the time read back can be compared exactly.
    const QDateTime t(QDate(2050, 3, 4), QTime(5, 6, 8));
    const int handle = FileOpen(file, 2);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(FileSetDate(handle, DateTimeToFileDate(t)), 0);
    EXPECT_NE(FileSetDate(handle, 0), 0);
    FileClose(handle);
    EXPECT_NE(FileSetDate(-1, DateTimeToFileDate(t)), 0);

    const int32_t age = FileAge(file);
    EXPECT_LT(age, 0); // 2044 and later fill the top bit
    EXPECT_EQ(FileDateToDateTime(age), t);

    EXPECT_EQ(FileAge(dir.path("missing")), -1);
    // A folder has a time too, but gets the same answer as a missing file.
    EXPECT_EQ(FileAge(dir.folder()), -1);
    // UTIME_OMIT leaves the access time alone; only the modification time moves to before 1980.
    const struct timespec old[2] = {{0, UTIME_OMIT}, {100000000, 0}}; // 1973
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
    EXPECT_EQ(FileAge(file), -1);
}

} // namespace
