/*
 * Pins the settings of the file selection dialog, the matching of file names against filter
 * patterns, and the scripted dialog used in place of a real one. The scripted dialog gives one
 * queued answer for each Execute, runs the show hook every time, and takes button captions only
 * while it is being shown.
 */
#include "platform/OpenFileDialog.h"
#include "doubles/ScriptedOpenFileDialog.h"

#include <gtest/gtest.h>

namespace {

using tarnvell::platform::DialogButton;
using tarnvell::platform::FileFilterRow;
using tarnvell::platform::matchesFilterPattern;

TEST(FileSelectionDialogSettings, HoldTheTitleFourteenRowsAndOptions)
{
    const auto settings = tarnvell::platform::fileSelectionDialogSettings();
    EXPECT_EQ(settings.title, "ファイル選択（複数可）");
    const std::vector<FileFilterRow> rows = tarnvell::platform::parseFileFilter(settings.filter);
    // Vectors compare element by element, so the order of the rows counts too. Patterns keep their
    // written case, as *.PDD does, which is harmless because matching ignores case.
    const std::vector<FileFilterRow> expected{
        {"All Files(*.*)", "*.*"},
        {"Jpg(*.Jpg)", "*.jpg"},
        {"Bmp(*.Bmp)", "*.bmp"},
        {"Gif(*.Gif)", "*.gif"},
        {"Img(*.Img)", "*.img"},
        {"Wmf(*.Wmf)", "*.wmf"},
        {"Tif(*.Tif)", "*.tif"},
        {"Mac(*.Mac)", "*.mac"},
        {"Kodak Photo CD(*.pcd)", "*.pcd"},
        {"Adobe Photshop(*.psd)", "*.psd"},
        {"Adobe PhotDeluxe(*.pdd)", "*.PDD"},
        {"Micrografx(*.drw)", "*.drw"},
        {"DIB(*.dib)", "*.dib"},
        {"PhotMagic(*.ppf)", "*.ppf"},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(settings.filterIndex, 1);
    using namespace tarnvell::platform;
    // The whole mask is compared, so an extra option fails the test just as a missing one does.
    EXPECT_EQ(settings.options,
              OptionHideReadOnly | OptionAllowMultiSelect | OptionFileMustExist | OptionEnableSizing);
}

struct MatchCase {
    const char* name;
    const char* pattern;
    bool matches;
};

class FilterPattern : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FilterPattern, MatchesWithoutRegardToCase)
{
    EXPECT_EQ(matchesFilterPattern(GetParam().name, GetParam().pattern), GetParam().matches)
        << GetParam().name << " " << GetParam().pattern;
}

// The pattern *.* takes every name here, even README without a dot. By contrast *.jpg needs the
// dot and must reach the end of the name, so jpg and a.jpg.bak both fail. A semicolon separates
// alternatives and one match is enough: x.gif passes by the second.
INSTANTIATE_TEST_SUITE_P(
    Names, FilterPattern,
    ::testing::Values(MatchCase{"IMG_0012.JPG", "*.jpg", true},
                      MatchCase{"photo.Jpg", "*.jpg", true},
                      MatchCase{"scan.pdd", "*.PDD", true},
                      MatchCase{"photo.jpeg", "*.jpg", false},
                      MatchCase{"jpg", "*.jpg", false},
                      MatchCase{"a.jpg.bak", "*.jpg", false},
                      MatchCase{"README", "*.*", true},
                      MatchCase{".profile", "*.*", true},
                      MatchCase{"写真.BMP", "*.bmp", true},
                      MatchCase{"x.gif", "*.jpg;*.gif", true}));

TEST(ScriptedOpenFileDialog, AnswersFromItsQueueAndRunsTheShowHook)
{
    tarnvell::platform::ScriptedOpenFileDialog dialog;
    int shown = 0;
    // The caption is set inside the hook because that is when the dialog accepts it.
    dialog.setOnShow([&] {
        ++shown;
        dialog.setButtonText(DialogButton::Accept, "＜選択実行＞");
    });
    dialog.queueSelection({"/a/x.jpg", "/a/y.jpg"});
    dialog.queueCancel();

    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Files(), (std::vector<std::string>{"/a/x.jpg", "/a/y.jpg"}));
    EXPECT_FALSE(dialog.Execute());
    // A cancel clears the files of the selection before it.
    EXPECT_TRUE(dialog.Files().empty());
    EXPECT_FALSE(dialog.Execute()); // nothing queued: a cancel
    // One selection, one queued cancel and one Execute on an empty queue: the hook runs for
    // cancels as well.
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(dialog.buttonText(DialogButton::Accept), "＜選択実行＞");
    EXPECT_EQ(dialog.buttonText(DialogButton::Reject), "");
    // Outside the dialog's show a caption does not take.
    dialog.setButtonText(DialogButton::Reject, "x");
    EXPECT_EQ(dialog.buttonText(DialogButton::Reject), "");
}

} // namespace
