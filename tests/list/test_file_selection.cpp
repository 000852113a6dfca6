/*
 * Drives a file selection through a scripted open dialog against a fake main window, then checks
 * the job state, the displays, the list and the message boxes it leaves behind. A test queues the
 * dialog's answer first and runs the selection afterwards. The fixture's change handler runs in
 * the middle of a selection and switches controls too, so the final button state shows which of
 * the two had the last word. One test goes on to rename real files from the selected state, and a
 * separate table checks how paths are split into folder, name and extension.
 */
#include "core/BatchRun.h"
#include "core/JobState.h"
#include "list/FileSelection.h"
#include "platform/Paths.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "doubles/ScriptedOpenFileDialog.h"
#include "doubles/FakeMainView.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <vector>

namespace {

using tarnvell::core::Field;
using tarnvell::core::JobState;
using tarnvell::list::FileSelection;
using tarnvell::platform::MsgButtons;
using tarnvell::platform::MsgKind;
using tarnvell::platform::ScriptedMessageBoxes;
using tarnvell::platform::ScriptedOpenFileDialog;
using tarnvell::test::FakeMainView;
using tarnvell::test::TempFolder;

const char* const kMixedWarning = "拡張子の異なるファイルが混在しています。";

// The main window right after start-up, with the count and folder displays'
// own enabling rules (Memo5Change, Memo6Change) so the selection's final
// decision about the execute button is seen against them.
class SelectionFixture : public ::testing::Test {
protected:
    SelectionFixture() : view(state), selection(state, view, dialog, boxes)
    {
        tarnvell::test::applyStartupDefaults(state, view);
        view.list1.setSorted(true);
        // Installed after the start-up defaults are applied, so filling those in does not run
        // these rules.
        view.onChange = [this](Field field) {
            if (field == Field::SourceFolder) {
                view.button3Enabled = true;
            } else if (field == Field::FileCount && state.FileCount >= 1) {
                // Modes 1 and 4 need no destination; in the other modes the button stays as it was
                // unless the destination display's first line has text.
                if (state.Mode == 1 || state.Mode == 4 || !view.firstLine(Field::DestFolder).empty())
                    view.button3Enabled = true;
                view.radioGroup2Enabled = true;
            } else if (field == Field::FileCount) {
                // A count below 1 switches the radio group off but leaves the button alone.
                view.radioGroup2Enabled = false;
            }
        };
    }

    // Queues one answer and runs the selection at once, so answers do not pile up between calls.
    // The names come back as the list holds them, which need not be the order of paths while the
    // list is sorted.
    std::vector<std::string> select(const std::vector<std::string>& paths)
    {
        dialog.queueSelection(paths);
        selection.chooseFiles();
        return view.list1.items();
    }

    // Matches text, kind, buttons and help context together. A box that differs in one of them is
    // not found, so the cases also compare the total number of boxes.
    bool warned() const
    {
        for (const auto& box : boxes.shown()) {
            if (box.text == kMixedWarning && box.kind == MsgKind::Warning
                && box.buttons == MsgButtons::Ok && box.helpContext == 0)
                return true;
        }
        return false;
    }

    // Declaration order is construction order: view is built from state, and selection from state,
    // view, dialog and boxes, so selection has to stay last.
    TempFolder temp;
    JobState state;
    FakeMainView view;
    ScriptedOpenFileDialog dialog;
    ScriptedMessageBoxes boxes;
    FileSelection selection;
};

struct SelectionCase {
    const char* label;
    std::vector<std::string> names; // in the dialog's order; the last is the last chosen
    bool inRoot; // the files lie in "/" rather than in a temporary folder
    int32_t mode;
    std::string destination; // first line of Memo9
    // Up to four width units from the start of the last chosen name, extension included: "a.jpg"
    // gives "a.jp". A double-byte character takes two units, so "a.写真写真写真" gives "a.写" (1 + 1 +
    // 2).
    std::string namePart;
    // Without the dot, in lower case and cut at ten width units: "abcdefghijkl" becomes
    // "abcdefghij", and six double-byte characters become five.
    std::string extPart;
    // Name part, number, dot and extension put together. The dot stays when there is no extension,
    // as in "note0000.".
    std::string shownTarget; // Memo8
    // Expected when the extensions differ in more than case: "b.jpg" with "a.JPG" passes quietly,
    // while "a.jpg" with "notes" warns because one of them has no extension.
    bool warning;
    // False in this table just for modes 2 and 3 with an empty destination.
    bool button3;
};

class SelectionCases : public SelectionFixture,
                       public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionCases, ProposesNamesAndDecidesButtonAndWarning)
{
    const SelectionCase& c = GetParam();
    state.Mode = c.mode;
    // Has to precede the selection, since the count handler reads the destination while the
    // selection is running. The handler has no branch for this field, so setting it switches
    // nothing by itself.
    view.setFirstLine(Field::DestFolder, c.destination);
    const std::string folder = c.inRoot ? std::string("/") : temp.folder();
    std::vector<std::string> paths;
    // The paths are made up without writing files; these cases work on names alone.
    for (const std::string& name : c.names)
        paths.push_back(folder + name);

    select(paths);

    EXPECT_EQ(state.FileCount, static_cast<int32_t>(c.names.size()));
    EXPECT_EQ(view.firstLine(Field::FileCount), std::to_string(c.names.size()));
    EXPECT_EQ(view.list1.count(), state.FileCount);
    EXPECT_EQ(state.SourceFolder, folder);
    EXPECT_EQ(view.firstLine(Field::SourceFolder), folder);
    EXPECT_EQ(view.lastMinimizeWidth, 250);
    EXPECT_EQ(state.NamePart, c.namePart);
    EXPECT_EQ(view.firstLine(Field::NamePart), c.namePart);
    EXPECT_EQ(state.ExtPart, c.extPart);
    EXPECT_EQ(view.firstLine(Field::Extension), c.extPart);
    EXPECT_EQ(view.firstLine(Field::TargetName), c.shownTarget);
    EXPECT_EQ(state.TargetName, c.shownTarget);
    EXPECT_EQ(warned(), c.warning);
    // Together with the check above: either the mixed warning is the single box shown, or there is
    // none.
    EXPECT_EQ(boxes.shown().size(), c.warning ? 1u : 0u);
    EXPECT_EQ(view.button3Enabled, c.button3);
    // Holds for the whole table because each row selects at least one file, which takes the count
    // handler through its enabling branch.
    EXPECT_TRUE(view.radioGroup2Enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, SelectionCases,
    ::testing::Values(
        SelectionCase{"oneFile", {"IMG_0012.JPG"}, false, 1, "", "IMG_", "jpg", "IMG_0000.jpg",
                      false, true},
        SelectionCase{"fileInRoot", {"x.jpg"}, true, 1, "", "x.jp", "jpg", "x.jp0000.jpg", false,
                      true},
        SelectionCase{"shortName", {"a.jpg"}, false, 1, "", "a.jp", "jpg", "a.jp0000.jpg", false,
                      true},
        SelectionCase{"twoLetters", {"ab"}, false, 1, "", "ab", "", "ab0000.", false, true},
        SelectionCase{"doubleByteStart", {"写真01.jpg"}, false, 1, "", "写真", "jpg",
                      "写真0000.jpg", false, true},
        SelectionCase{"mixedCaseUpperLast", {"b.jpg", "a.JPG"}, false, 1, "", "a.JP", "jpg",
                      "a.JP0000.jpg", false, true},
        SelectionCase{"mixedCaseLowerLast", {"a.JPG", "b.jpg"}, false, 1, "", "b.jp", "jpg",
                      "b.jp0000.jpg", false, true},
        SelectionCase{"mixedExtensions", {"a.jpg", "b.png"}, false, 1, "", "b.pn", "png",
                      "b.pn0000.png", true, true},
        SelectionCase{"noExtensions", {"readme", "notes"}, false, 1, "", "note", "", "note0000.",
                      false, true},
        SelectionCase{"oneWithoutExtension", {"a.jpg", "notes"}, false, 1, "", "note", "",
                      "note0000.", true, true},
        SelectionCase{"longExtensions", {"x.abcdefghijkl", "y.abcdefghijkl"}, false, 1, "",
                      "y.ab", "abcdefghij", "y.ab0000.abcdefghij", false, true},
        SelectionCase{"doubleByteExtension", {"a.写真写真写真"}, false, 1, "", "a.写", "写真写真写",
                      "a.写0000.写真写真写", false, true},
        SelectionCase{"copyWithoutDestination", {"a.jpg"}, false, 2, "", "a.jp", "jpg",
                      "a.jp0000.jpg", false, false},
        SelectionCase{"copyWithDestination", {"a.jpg"}, false, 2, "/srv/.../dest/", "a.jp",
                      "jpg", "a.jp0000.jpg", false, true},
        SelectionCase{"moveWithoutDestination", {"a.jpg"}, false, 3, "", "a.jp", "jpg",
                      "a.jp0000.jpg", false, false},
        SelectionCase{"moveWithDestination", {"a.jpg"}, false, 3, "/dest/", "a.jp", "jpg",
                      "a.jp0000.jpg", false, true},
        SelectionCase{"delete", {"a.jpg"}, false, 4, "", "a.jp", "jpg", "a.jp0000.jpg", false,
                      true}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(SelectionFixture, ExecuteButtonStaysOffInCopyModeAlthoughTheFolderDisplayEnabledIt)
{
    // Memo5Change enables the button whatever the mode; the selection's own rule
    // comes last and switches it off again while no destination is shown.
    state.Mode = 2;
    int button3OnAtMemo5 = 0;
    // A copy of the fixture's handler, needed because onChange is replaced next; calling
    // view.onChange from inside the new handler would call itself without end.
    const auto rules = view.onChange;
    view.onChange = [&](Field field) {
        rules(field);
        // Looked at after the fixture's rules have run, so the flag is the one they have just set.
        // A count of one proves that the button really was on for a moment; without it the final
        // check would also pass if it had never been enabled.
        if (field == Field::SourceFolder && view.button3Enabled)
            ++button3OnAtMemo5;
    };
    select({temp.path("a.jpg")});
    EXPECT_EQ(button3OnAtMemo5, 1);
    EXPECT_FALSE(view.button3Enabled);
}

TEST_F(SelectionFixture, WritesTheSettingsFieldsInOrderAndCallsTheCountHandlerTwice)
{
    // Values held in the job state but not shown, so every settings write is a change.
    state.Digits = 6;
    state.StartValue = 3;
    state.StepValue = 2;
    std::vector<Field> order;
    const auto rules = view.onChange;
    view.onChange = [&](Field field) {
        // Changes of the target name are left out, so the expected order does not depend on how
        // often the proposal is rewritten while the other fields are filled.
        if (field != Field::TargetName)
            order.push_back(field);
        rules(field);
    };
    select({temp.path("IMG_1.jpg")});
    // Memo6 by its change and once more directly.
    EXPECT_EQ(order, (std::vector<Field>{Field::FileCount, Field::FileCount, Field::SourceFolder, Field::NamePart,
                                         Field::Digits, Field::Extension, Field::StartValue, Field::Step}));
    EXPECT_EQ(view.firstLine(Field::Digits), "6");
    EXPECT_EQ(view.firstLine(Field::StartValue), "3");
    EXPECT_EQ(view.firstLine(Field::Step), "2");
    // "IMG_" from the file name, the start value 3 padded to 6 digits, then the extension.
    EXPECT_EQ(view.firstLine(Field::TargetName), "IMG_000003.jpg");
}

TEST_F(SelectionFixture, NamesGoIntoTheListInItsOwnOrderWhileSortedElseInTheDialogsOrder)
{
    const std::vector<std::string> paths{temp.path("b.jpg"), temp.path("C.jpg"),
                                         temp.path("a.jpg")};
    // The sorted list ignores case: by byte values "C.jpg" would come first.
    EXPECT_EQ(select(paths), (std::vector<std::string>{"a.jpg", "b.jpg", "C.jpg"}));
    view.list1.setSorted(false);
    // The same paths again with sorting off, so the difference comes from the list and not from
    // the selection.
    EXPECT_EQ(select(paths), (std::vector<std::string>{"b.jpg", "C.jpg", "a.jpg"}));
    // The proposals come from the last chosen file wherever it stands.
    EXPECT_EQ(state.NamePart, "a.jp");
}

TEST_F(SelectionFixture, ANewSelectionReplacesThePreviousList)
{
    select({temp.path("1.jpg"), temp.path("2.jpg"), temp.path("3.jpg")});
    select({temp.path("9.png")});
    EXPECT_EQ(view.list1.items(), std::vector<std::string>{"9.png"});
    EXPECT_EQ(state.FileCount, 1);
    EXPECT_EQ(view.firstLine(Field::FileCount), "1");
}

TEST_F(SelectionFixture, CancelChangesNothing)
{
    state.Mode = 2;
    view.setFirstLine(Field::DestFolder, "/dest/");
    // The extensions differ on purpose, so this first selection raises the warning; the boxes and
    // change counts are cleared next to give the cancel a clean start.
    select({temp.path("b.jpg"), temp.path("a.png")});
    boxes.clear();
    view.changeCount.clear();
    // Copies, not references, so the comparison below is with the values from before the cancel.
    const JobState before = state;
    const auto textsBefore = view.text;

    dialog.queueCancel();
    selection.chooseFiles();

    // One showing for the first selection and one for the cancel.
    EXPECT_EQ(dialog.shownCount(), 2);
    EXPECT_EQ(view.list1.items(), (std::vector<std::string>{"a.png", "b.jpg"}));
    EXPECT_EQ(state.FileCount, before.FileCount);
    EXPECT_EQ(state.SourceFolder, before.SourceFolder);
    EXPECT_EQ(state.NamePart, before.NamePart);
    EXPECT_EQ(state.TargetName, before.TargetName);
    EXPECT_EQ(view.text, textsBefore);
    EXPECT_TRUE(view.changeCount.empty());
    // The button is on from the first selection, as copy mode has a destination here; a cancel
    // must not run the button decision again with another result.
    EXPECT_TRUE(view.button3Enabled);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(SelectionFixture, TheShowHookSetsTheButtonTextsEachTime)
{
    // Set once for two showings, the first cancelled and the second accepted. The texts are read
    // after the second.
    dialog.setOnShow([this] {
        dialog.setButtonText(tarnvell::platform::DialogButton::Accept, "＜選択実行＞");
        dialog.setButtonText(tarnvell::platform::DialogButton::Reject, "＜キャンセル＞");
    });
    dialog.queueCancel();
    selection.chooseFiles();
    select({temp.path("a.jpg")});
    EXPECT_EQ(dialog.shownCount(), 2);
    EXPECT_EQ(dialog.buttonText(tarnvell::platform::DialogButton::Accept), "＜選択実行＞");
    EXPECT_EQ(dialog.buttonText(tarnvell::platform::DialogButton::Reject), "＜キャンセル＞");
}

TEST_F(SelectionFixture, ANameThatIsNotUtf8IsSelectedListedAndRenamed)
{
    // 写真01.jpg as Shift-JIS bytes, the way an old camera card or archive names it.
    const std::string name = "\x8E\xCA\x90\x5E" "01.jpg";
    temp.write(name, "picture");
    temp.write("b.jpg", "other");
    // Sorting off fixes the numbering: "b.jpg" is first and gets 0000, the other file gets 0001.
    view.list1.setSorted(false);

    // The name that is not UTF-8 is chosen last so that the proposals are made from it.
    select({temp.path("b.jpg"), temp.path(name)});

    EXPECT_EQ(view.list1.items(), (std::vector<std::string>{"b.jpg", name}));
    // Each byte that is not UTF-8 counts one width unit: four of them make the name part.
    EXPECT_EQ(state.NamePart, "\x8E\xCA\x90\x5E");
    EXPECT_EQ(state.ExtPart, "jpg");

    // A fixed time keeps the run independent of the day and hour of the test.
    struct FixedClock : tarnvell::platform::Clock {
        QDateTime now() const override { return QDateTime(QDate(2024, 5, 1), QTime(12, 0)); }
    } clock;
    state.ConfirmMode = 1;
    // Works on the same state and view the selection has just filled, so this follows the raw
    // bytes from the dialog to the disk.
    tarnvell::core::BatchRun run(state, view, view.naming, boxes, clock);
    run.execute();

    EXPECT_TRUE(boxes.shown().empty());
    // The contents tell the files apart after renaming: "other" was in "b.jpg", "picture" in the
    // file with the raw name.
    EXPECT_EQ(tarnvell::test::readFile(temp.path("\x8E\xCA\x90\x5E" "0000.jpg")), "other");
    EXPECT_EQ(tarnvell::test::readFile(temp.path("\x8E\xCA\x90\x5E" "0001.jpg")), "picture");
    EXPECT_FALSE(tarnvell::test::exists(temp.path(name)));
}

// One path and the parts expected from it. The folder keeps its final slash, so folder and name
// joined give the path again; the extension keeps its dot and is empty when the name has none.
struct PathCase {
    const char* label;
    std::string path;
    std::string folder;
    std::string name;
    std::string extension;
};

class PathParts : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathParts, SplitAtTheLastSlashAndDot)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(tarnvell::platform::folderOf(c.path), c.folder);
    EXPECT_EQ(tarnvell::platform::fileNameOf(c.path), c.name);
    // Takes the bare name rather than the path, so a dot in a folder name does not come into it.
    EXPECT_EQ(tarnvell::platform::extensionOf(c.name), c.extension);
}

// Backslash and colon are ordinary characters in a name here. With several dots the last one
// counts ("a\\b.tar.gz" gives ".gz"), and a leading dot counts as well, so ".profile" is all
// extension.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathParts,
    ::testing::Values(PathCase{"folder", "/home/u/Photos/IMG_0012.JPG", "/home/u/Photos/",
                               "IMG_0012.JPG", ".JPG"},
                      PathCase{"root", "/x.jpg", "/", "x.jpg", ".jpg"},
                      PathCase{"shortFolder", "/ab/x.jpg", "/ab/", "x.jpg", ".jpg"},
                      PathCase{"backslashIsAName", "/tmp/a\\b.tar.gz", "/tmp/", "a\\b.tar.gz",
                               ".gz"},
                      PathCase{"colonIsAName", "/tmp/c:d", "/tmp/", "c:d", ""},
                      PathCase{"dotFile", "/tmp/.profile", "/tmp/", ".profile", ".profile"}),
    [](const auto& row) { return std::string(row.param.label); });

} // namespace
