/*
 * Checks file sizes read by path and the texts given when reading fails. Failures arrive as
 * exceptions, which a helper turns into strings to compare, while the last test passes errno
 * values straight to the text function.
 */
#include "platform/Error.h"
#include "platform/FileSize.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

using tarnvell::platform::FileSize;
using tarnvell::platform::ioErrorText;
using tarnvell::test::TempFolder;

// A successful read gives a text that no expectation uses, so a missing exception fails the
// comparison.
std::string failureOf(const std::string& path)
{
    try {
        FileSize(path);
    } catch (const tarnvell::platform::InOutError& error) {
        return error.message();
    }
    return "no failure";
}

TEST(FileSize, ReadsTheWholeSizeAlsoBeyondFourGibibytes)
{
    TempFolder temp;
    EXPECT_EQ(FileSize(temp.write("seven", "1234567")), 7);
    EXPECT_EQ(FileSize(temp.write("empty", "")), 0);
    const std::string huge = temp.path("huge");
    const int handle = open(huge.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(handle, 0);
    // Extends the file without writing its bytes. The size is 5368709123; cut to 32 bits it would
    // read 1073741827.
    ASSERT_EQ(ftruncate(handle, (off_t{5} << 30) + 3), 0);
    close(handle);
    EXPECT_EQ(FileSize(huge), (int64_t{5} << 30) + 3);
}

TEST(FileSize, FailsWithTheSystemsTextForTheReason)
{
    TempFolder temp;
    const std::string file = temp.write("file", "x");
    EXPECT_EQ(failureOf(temp.path("missing")), "ファイルが見つかりません");
    EXPECT_EQ(failureOf(file + "/inside"), "不正なファイル名です");
    EXPECT_EQ(failureOf(temp.makeDir("folder")), "ファイルへのアクセスが拒否されました");
}

TEST(IoErrorText, NamesTheCommonCasesAndNumbersTheRest)
{
    EXPECT_EQ(ioErrorText(ENOENT), "ファイルが見つかりません");
    EXPECT_EQ(ioErrorText(ENAMETOOLONG), "不正なファイル名です");
    EXPECT_EQ(ioErrorText(EMFILE), "オープンしたファイルが多すぎます");
    EXPECT_EQ(ioErrorText(EACCES), "ファイルへのアクセスが拒否されました");
    // EIO has no text of its own here, so its errno value, 5, appears in brackets.
    EXPECT_EQ(ioErrorText(EIO), "I/O エラー (5)");
}

} // namespace
