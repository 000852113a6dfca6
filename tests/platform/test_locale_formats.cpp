/*
 * Checks that date, time and count texts follow the default QLocale and that date and time texts
 * read back to the value they came from. Each parameter row installs its locale as the
 * process-wide default before the body runs, so the functions under test take no locale argument.
 */
#include "platform/Error.h"
#include "platform/LocaleFormats.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

using namespace tarnvell::platform;

struct LocaleCase {
    QLocale locale;
    const char* date;
    const char* time;
    const char* count;
};

class LocaleTexts : public ::testing::TestWithParam<LocaleCase> {
protected:
    void SetUp() override { QLocale::setDefault(GetParam().locale); }
    // The default outlives a test, so it is put back; the plain test below sets no locale itself.
    void TearDown() override { QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan)); }
};

TEST_P(LocaleTexts, DateAndTimeTextsReadBackToTheSameTime)
{
    const QDateTime value(QDate(2026, 3, 4), QTime(15, 6, 8));
    EXPECT_EQ(DateToStr(value), GetParam().date);
    EXPECT_EQ(TimeToStr(value), GetParam().time);
    // The US date text is 3/4/26, so reading must place the two-digit year in 2026. The value has
    // no milliseconds because the texts stop at seconds.
    EXPECT_EQ(StrToDateTime(DateToStr(value) + " " + TimeToStr(value)), value);
    EXPECT_EQ(formatCount(1234567), GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleTexts,
    ::testing::Values(LocaleCase{QLocale(QLocale::Japanese, QLocale::Japan), "2026/03/04",
                                 "15:06:08", "1,234,567"},
                      LocaleCase{QLocale(QLocale::English, QLocale::UnitedStates), "3/4/26",
                                 "3:06:08 PM", "1,234,567"},
                      LocaleCase{QLocale::c(), "2026/03/04", "15:06:08", "1,234,567"}));

TEST(LocaleTexts, UnreadableTextNamesItself)
{
    try {
        StrToDateTime("2026/02/30 10:00:00");
        FAIL();
    } catch (const ConvertError& error) {
        EXPECT_EQ(error.message(), "'2026/02/30 10:00:00' は日付または時刻ではありません");
    }
    // One-digit month and day are accepted, and missing seconds read as 0.
    EXPECT_EQ(StrToDateTime("2026/2/3 9:05"), QDateTime(QDate(2026, 2, 3), QTime(9, 5, 0)));
}

} // namespace
