/*
 * Checks that files given on the command line or dropped as a URI list end in the same window
 * contents as the same files chosen in the dialog, or are refused with one warning. Each case
 * first makes an earlier selection and takes a snapshot of the window, then passes the given files
 * in by one of the two routes. A refusal is compared with the snapshot, a success with a second
 * window filled through the dialog. A last test checks the reading of the URI list by itself.
 */
#include "core/JobState.h"
#include "list/FileSelection.h"
#include "list/GivenFiles.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "doubles/ScriptedOpenFileDialog.h"
#include "doubles/FakeMainView.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

using tarnvell::core::Field;
using tarnvell::core::JobState;
using tarnvell::platform::MsgKind;
using tarnvell::platform::ScriptedMessageBoxes;
using tarnvell::platform::ScriptedOpenFileDialog;
using tarnvell::test::FakeMainView;
using tarnvell::test::TempFolder;

// What a window shows after a selection, for comparing one way in with another.
struct Outcome {
    std::vector<std::string> list;
    int32_t fileCount = 0;
    // The parts come from the job state, the memo texts from the displays: source folder, file
    // count and target name.
    std::string sourceFolder, namePart, extPart, memo5, memo6, memo8;
    bool button3 = false;
    std::vector<std::string> boxes;
    // Compares member by member, so a member added to the struct joins the comparison, provided
    // outcome() fills it.
    bool operator==(const Outcome&) const = default;
};

// The change handler holds this object's address, so a Window must stay where it was made and not
// be copied or moved.
struct Window {
    Window()
        : view(state)
    {
        tarnvell::test::applyStartupDefaults(state, view);
        view.list1.setSorted(true);
        // Simpler than the real rules, as the mode is not looked at. That is enough here because
        // both windows being compared use the same handler.
        view.onChange = [this](Field field) {
            if (field == Field::SourceFolder)
                view.button3Enabled = true;
            else if (field == Field::FileCount && state.FileCount >= 1)
                view.button3Enabled = true;
        };
    }
    Outcome outcome() const
    {
        // Filled by position: the order must follow the members of Outcome, and two swapped
        // strings would still compile.
        return {view.list1.items(), state.FileCount, state.SourceFolder, state.NamePart,
                state.ExtPart, view.firstLine(Field::SourceFolder), view.firstLine(Field::FileCount),
                view.firstLine(Field::TargetName), view.button3Enabled, boxes.texts()};
    }
    JobState state;
    FakeMainView view;
    ScriptedMessageBoxes boxes;
};

enum class Route { CommandLine, Drop };

std::string fileUri(const std::string& path)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string uri = "file://";
    // Unsigned, so that the shift below gives 0 to 15 for bytes above 127 too, and std::isalnum
    // gets a value it accepts.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-') {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(hex[c >> 4]);
            uri.push_back(hex[c & 15]);
        }
    }
    return uri;
}

struct GivenCase {
    const char* label;
    std::vector<std::string> files; // made in the temporary folder ("sub/" makes a folder)
    std::vector<std::string> given; // relative to the temporary folder
    std::vector<std::string> listed; // the working list afterwards, empty when refused
    const char* problemStart; // start of the refusal message, nullptr when selected
    bool mixedWarning;
};

// Pairs a case with a route, so both routes meet the same expectations.
class GivenFiles : public ::testing::TestWithParam<std::tuple<GivenCase, Route>> {};

TEST_P(GivenFiles, AreSelectedByTheDialogsRulesOrRefusedWithAMessage)
{
    const auto& [c, route] = GetParam();
    TempFolder temp;
    // Made for each case, so "sub" can serve both as a second folder and as a folder wrongly given
    // as a file.
    temp.makeDir("sub");
    for (const std::string& file : c.files)
        temp.write(file, "x");

    // An earlier selection, which a refusal must leave whole.
    Window window;
    ScriptedOpenFileDialog earlierDialog;
    earlierDialog.queueSelection({temp.path("earlier.txt")});
    temp.write("earlier.txt", "x");
    tarnvell::list::FileSelection(window.state, window.view, earlierDialog, window.boxes)
        .chooseFiles();
    // Taken with no box shown yet, since a single file cannot have mixed extensions; a refusal can
    // therefore expect exactly one box.
    const Outcome before = window.outcome();

    std::vector<std::string> paths;
    std::string folder = temp.folder();
    folder.pop_back(); // the current folder as the OS gives it, without a final "/"
    if (route == Route::CommandLine) {
        // Names stay relative on this route and depend on the folder passed along; the drop route
        // yields full paths.
        paths = c.given;
    } else {
        // The comment line and the CRLF endings belong to the URI list format, and the reader has
        // to cope with both.
        std::string uriList = "# dragged from a file manager\r\n";
        for (const std::string& name : c.given)
            uriList += fileUri(temp.path(name)) + "\r\n";
        ASSERT_TRUE(tarnvell::list::localPathsFromUriList(uriList, paths));
    }
    const bool selected =
        tarnvell::list::selectGivenFiles(window.state, window.view, window.boxes, paths, folder);

    if (c.problemStart != nullptr) {
        EXPECT_FALSE(selected);
        // Everything but the boxes must equal the snapshot, so a half-done selection would show up
        // here.
        Outcome expected = before;
        ASSERT_EQ(window.boxes.shown().size(), 1u);
        EXPECT_EQ(window.boxes.shown()[0].kind, MsgKind::Warning);
        // rfind with position 0 tests for a beginning, so the message may go on after the expected
        // start.
        EXPECT_EQ(window.boxes.shown()[0].text.rfind(c.problemStart, 0), 0u)
            << window.boxes.shown()[0].text;
        expected.boxes = window.boxes.texts();
        EXPECT_EQ(window.outcome(), expected);
        return;
    }

    // The very same selection made through the dialog.
    Window byDialog;
    ScriptedOpenFileDialog dialog;
    std::vector<std::string> full;
    for (const std::string& name : c.given) {
        // The dialog never returns one file twice.
        if (std::find(full.begin(), full.end(), temp.path(name)) == full.end())
            full.push_back(temp.path(name));
    }
    dialog.queueSelection(full);
    tarnvell::list::FileSelection(byDialog.state, byDialog.view, dialog, byDialog.boxes)
        .chooseFiles();

    EXPECT_TRUE(selected);
    EXPECT_EQ(window.outcome(), byDialog.outcome());
    // Checked against the table too, because two windows that are wrong in the same way would
    // still be equal.
    EXPECT_EQ(window.view.list1.items(), c.listed);
    // The folder was passed without its final slash but must be stored with it.
    EXPECT_EQ(window.state.SourceFolder, temp.folder());
    EXPECT_EQ(window.boxes.texts().size(), c.mixedWarning ? 1u : 0u);
}

// Seven cases by two routes make fourteen tests. In the refused rows "a.jpg" is fine by itself:
// one bad entry refuses the whole set.
INSTANTIATE_TEST_SUITE_P(
    CommandLineAndDrop, GivenFiles,
    ::testing::Combine(
        ::testing::Values(
            GivenCase{"oneFolder", {"IMG_0012.JPG", "写真01.jpg"}, {"IMG_0012.JPG", "写真01.jpg"},
                      {"IMG_0012.JPG", "写真01.jpg"}, nullptr, false},
            GivenCase{"mixedExtensions", {"a.jpg", "b.png"}, {"a.jpg", "b.png"},
                      {"a.jpg", "b.png"}, nullptr, true},
            GivenCase{"nonUtf8Name", {"\xff\xfe" "01.jpg"}, {"\xff\xfe" "01.jpg"},
                      {"\xff\xfe" "01.jpg"}, nullptr, false},
            GivenCase{"sameFileTwice", {"a.jpg"}, {"a.jpg", "a.jpg"}, {"a.jpg"}, nullptr,
                      false},
            GivenCase{"severalFolders", {"a.jpg", "sub/b.jpg"}, {"a.jpg", "sub/b.jpg"}, {},
                      "選択できるのは一つのフォルダー内のファイルだけです。", false},
            GivenCase{"missingFile", {"a.jpg"}, {"a.jpg", "gone.jpg"}, {},
                      "ファイルが見つかりません。", false},
            GivenCase{"aFolder", {"a.jpg"}, {"a.jpg", "sub"}, {},
                      "フォルダーは選択できません。", false}),
        ::testing::Values(Route::CommandLine, Route::Drop)),
    [](const auto& row) {
        return std::string(std::get<0>(row.param).label)
               + (std::get<1>(row.param) == Route::CommandLine ? "_commandLine" : "_drop");
    });

TEST(UriList, OnlyLocalFilesAreTaken)
{
    std::vector<std::string> paths;
    // Lines ending in a bare LF are read as well, and "localhost" counts as this machine.
    EXPECT_TRUE(tarnvell::list::localPathsFromUriList(
        "file:///tmp/a%20b.jpg\nfile://localhost/tmp/%E5%86%99.jpg\n", paths));
    EXPECT_EQ(paths, (std::vector<std::string>{"/tmp/a b.jpg", "/tmp/写.jpg"}));
    // Another scheme or another host makes the whole call fail.
    EXPECT_FALSE(tarnvell::list::localPathsFromUriList("https://example.org/a.jpg\n", paths));
    EXPECT_FALSE(tarnvell::list::localPathsFromUriList("file://otherhost/a.jpg\n", paths));
}

} // namespace
