// File operations hand back how they ended, with the reason, as a value.
#include "platform/DosDateTime.h"
#include "platform/FileOps.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace tarnvell::platform;
using Kind = FileOutcome::Kind;
using tarnvell::test::readFile;
using tarnvell::test::TempFolder;

// Runs rename, copy, move, remove and folder creation against names that are taken, absent or of
// the wrong type, and compares the kind and reason of each outcome. The failing calls share one
// temporary folder and run while the table is built, before the loop checks the first of them. The
// second test stamps one open file with a year outside the accepted range, then with one inside
// it.
TEST(FileOutcome, EachOperationTellsWhyItFailed)
{
    TempFolder dir;
    const std::string a = dir.write("a.jpg", "a");
    const std::string b = dir.write("b.jpg", "b");
    const std::string folder = dir.makeDir("sub");
    const std::string missing = dir.path("missing.jpg");

    struct Case {
        const char* what;
        FileOutcome outcome;
        Kind kind;
        const char* reason;
    };
    const Case cases[] = {
        {"rename onto a taken name", renameTo(a, b), Kind::TargetExists,
         "同名のファイルが既にあります"},
        {"copy onto a taken name", copyTo(a, b), Kind::TargetExists, "同名のファイルが既にあります"},
        {"move onto a taken name", moveTo(a, b), Kind::TargetExists, "同名のファイルが既にあります"},
        {"rename of nothing", renameTo(missing, dir.path("x.jpg")), Kind::NotFound,
         "ファイルが見つかりません"},
        {"remove of nothing", removeFile(missing), Kind::NotFound, "ファイルが見つかりません"},
        {"remove of a folder", removeFile(folder), Kind::Other,
         "ファイルではありません（ホルダーです）"},
        {"a folder that exists", makeFolder(folder), Kind::TargetExists,
         "同名のファイルが既にあります"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.outcome.ok());
        EXPECT_EQ(c.outcome.kind(), c.kind);
        EXPECT_EQ(c.outcome.reason(), c.reason);
    }
    // A refused rename, copy or move must leave both files with their own bytes.
    EXPECT_EQ(readFile(a), "a");
    EXPECT_EQ(readFile(b), "b");

    // This comes after the content checks because success takes a.jpg away.
    const FileOutcome renamed = renameTo(a, dir.path("c.jpg"));
    EXPECT_TRUE(renamed.ok());
    EXPECT_EQ(renamed.kind(), Kind::Done);
    EXPECT_TRUE(removeFile(dir.path("c.jpg")).ok());
}

TEST(FileOutcome, AStampOutsideThePackedYearsFailsWithItsReason)
{
    TempFolder dir;
    const int handle = FileOpen(dir.write("f.jpg", "x"), 2);
    ASSERT_GE(handle, 0);
    // 2100 is the first year past the range that the reason names.
    const FileOutcome stamped = setLastWriteTime(handle, QDateTime(QDate(2100, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(stamped.ok());
    EXPECT_EQ(stamped.stampReason(), "日時が 1980〜2099 年の範囲にありません");
    // The same handle takes a 2021 stamp, so the refusal above came from the year.
    EXPECT_TRUE(setLastWriteTime(handle, QDateTime(QDate(2021, 3, 4), QTime(10, 15, 7))).ok());
    FileClose(handle);
}

} // namespace
