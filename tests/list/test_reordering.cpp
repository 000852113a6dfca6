/*
 * Checks how entries of the file list are moved, sent to the end or excluded, by a mouse gesture,
 * by a command from the information window or as a block of several rows. A gesture is a press and
 * a release that take their entry from the list's selected index, so a test sets that index before
 * each call. The release remembers the entry it ended on, and a later command works on that one. A
 * recording inspector stands in for the information window and the preview, so the tests can tell
 * which was asked for and with what name.
 */
#include "list/Reordering.h"
#include "platform/Error.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "doubles/FakeMainView.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

using tarnvell::core::Field;
using tarnvell::core::JobState;
using tarnvell::list::EntryInspector;
using tarnvell::list::FileDetails;
using tarnvell::list::Reordering;
using tarnvell::platform::ScriptedMessageBoxes;
using tarnvell::test::FakeMainView;
using Names = std::vector<std::string>;

// Records what the list asked of the information window and the preview.
class RecordingInspector : public EntryInspector {
public:
    FileDetails ReadFileDetails(const std::string& path) override
    {
        // Recorded before the throw, so a failed read is still seen as attempted. A path
        // containing "gone" plays the vanished file.
        detailsRead.push_back(path);
        if (path.find("gone") != std::string::npos)
            throw tarnvell::platform::ConvertError("date");
        return {};
    }
    void ShowFileInformation(const std::string& name, const FileDetails&) override
    {
        informationShown.push_back(name);
        commandChannelCleared = true;
    }
    void ShowPreview(const std::string& name) override { previewed.push_back(name); }

    Names detailsRead;
    Names informationShown;
    Names previewed;
    bool commandChannelCleared = false;
};

class Reorder : public ::testing::Test {
protected:
    Reorder() : view(state), reordering(state, view, inspector, boxes)
    {
        select({"A", "B", "C", "D", "E", "F"});
    }

    // Also serves inside a test to replace the list. The count text is written straight into the
    // text map and not as a display change, which is why tests can later expect a change count of
    // exactly 1.
    void select(std::initializer_list<std::string> names)
    {
        view.select("/photos/", names);
        view.text[Field::FileCount] = std::to_string(state.FileCount);
    }

    // A press on one entry and a release on another, as the mouse makes them.
    void drag(int from, int to, bool shift = false)
    {
        // The index is set before each call because pressed and released get no position of their
        // own.
        view.list1.setSelectedIndex(from);
        reordering.pressed(shift);
        view.list1.setSelectedIndex(to);
        reordering.released();
    }

    // The information window's command for the entry last released on.
    void command(const std::string& text)
    {
        reordering.commandReceived(""); // each information request clears the channel
        reordering.commandReceived(text);
    }

    // The view is built from the state, and the reordering from the members above it, so it stays
    // last.
    JobState state;
    FakeMainView view;
    RecordingInspector inspector;
    ScriptedMessageBoxes boxes;
    Reordering reordering;
};

struct DragCase {
    int from;
    int to;
    Names result;
};

class DragDown : public Reorder, public ::testing::WithParamInterface<DragCase> {};

// The pressed entry ends at the index it was released on, and those between move up by one:
// dragging B from 1 to 4 takes it out, leaving A C D E F, and puts it back at 4, after E.
TEST_P(DragDown, MovesThePressedEntryToTheRelease)
{
    drag(GetParam().from, GetParam().to);
    EXPECT_EQ(view.list1.items(), GetParam().result);
    EXPECT_EQ(view.list1.selectedIndex(), GetParam().to);
    EXPECT_EQ(state.FileCount, 6);
    EXPECT_TRUE(inspector.informationShown.empty());
    // The details read are those of the entry released on, before the move.
    const std::string released(1, static_cast<char>('A' + GetParam().to));
    EXPECT_EQ(inspector.detailsRead, Names{"/photos/" + released});
    // Still the entry that was released on, although the moved one now stands at that index: for a
    // drag to 4 this is E, while row 4 holds B.
    EXPECT_EQ(state.ClickedName, released);
}

INSTANTIATE_TEST_SUITE_P(Cases, DragDown,
                         ::testing::Values(DragCase{1, 4, {"A", "C", "D", "E", "B", "F"}},
                                           DragCase{1, 5, {"A", "C", "D", "E", "F", "B"}},
                                           DragCase{0, 1, {"B", "A", "C", "D", "E", "F"}}));

TEST_F(Reorder, UpwardIsRefused)
{
    drag(4, 1);
    EXPECT_EQ(view.list1.items(), (Names{"A", "B", "C", "D", "E", "F"}));
    ASSERT_EQ(boxes.texts().size(), 1u);
    // A plain message, unlike the warnings used elsewhere for refused input.
    EXPECT_EQ(boxes.shown()[0].type, ScriptedMessageBoxes::Type::Message);
    EXPECT_EQ(boxes.texts()[0], "その方向はファイル移動できません。");
}

TEST_F(Reorder, SameEntryShowsItsInformation)
{
    drag(2, 2);
    EXPECT_EQ(inspector.informationShown, Names{"C"});
    EXPECT_EQ(state.ClickedPath, "/photos/C");
    // Kept for the commands, which carry no entry of their own.
    EXPECT_EQ(state.ClickIndex, 2);
    EXPECT_EQ(view.list1.items(), (Names{"A", "B", "C", "D", "E", "F"}));
}

// The shift key counts at the press. Without it this drag from 1 to 4 would move B, so an
// unchanged list proves that the release was ignored.
TEST_F(Reorder, ShiftPressOnlyPreviews)
{
    drag(1, 4, true);
    EXPECT_EQ(inspector.previewed, Names{"B"});
    EXPECT_TRUE(inspector.informationShown.empty());
    EXPECT_TRUE(inspector.detailsRead.empty());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(view.list1.items(), (Names{"A", "B", "C", "D", "E", "F"}));
    // The gesture stays preview-only until the next press.
    reordering.released();
    EXPECT_TRUE(inspector.informationShown.empty());
}

TEST_F(Reorder, ExcludeUpdatesTheCountDisplay)
{
    select({"A", "B", "C", "D"});
    drag(2, 2);
    // Command "1" excludes the entry last released on, here C at index 2.
    command("1");
    EXPECT_EQ(view.list1.items(), (Names{"A", "B", "D"}));
    EXPECT_EQ(state.FileCount, 3);
    EXPECT_EQ(view.firstLine(Field::FileCount), "3");
    // One exclusion, one display change; the setup's direct write is not counted.
    EXPECT_EQ(view.changeCount[Field::FileCount], 1);

    // A new gesture is needed first, since the remembered entry is the one just taken out.
    drag(0, 0);
    command("1");
    EXPECT_EQ(view.list1.items(), (Names{"B", "D"}));
    EXPECT_EQ(state.FileCount, 2);
}

TEST_F(Reorder, SendToTheEnd)
{
    select({"A", "B", "C", "D"});
    drag(1, 1);
    // Command "2" sends the entry to the end without touching the count.
    command("2");
    EXPECT_EQ(view.list1.items(), (Names{"A", "C", "D", "B"}));
    // B is now last at index 3, and sending it to the end again must leave the order as it is.
    drag(3, 3);
    command("2");
    EXPECT_EQ(view.list1.items(), (Names{"A", "C", "D", "B"}));
    EXPECT_EQ(state.FileCount, 4);
    command("");
    // A command other than "1" and "2" leaves the list alone.
    command("3");
    EXPECT_EQ(view.list1.items(), (Names{"A", "C", "D", "B"}));
}

TEST_F(Reorder, VanishedFileStopsTheReleaseBeforeItMoves)
{
    select({"A", "B", "gone", "D"});
    view.list1.setSelectedIndex(0);
    reordering.pressed(false);
    view.list1.setSelectedIndex(2);
    // The details are read before the move, so the exception leaves the list untouched. The
    // clicked index and name are set earlier still and keep the vanished entry, as checked below.
    // The gesture is written out instead of using drag() so that just the release is expected to
    // throw.
    EXPECT_THROW(reordering.released(), tarnvell::platform::Error);
    EXPECT_EQ(view.list1.items(), (Names{"A", "B", "gone", "D"}));
    EXPECT_EQ(state.ClickIndex, 2);
    EXPECT_EQ(state.ClickedName, "gone");
}

TEST_F(Reorder, PressOrReleaseOnNoEntryDoesNothing)
{
    view.list1.setSelectedIndex(-1);
    reordering.pressed(false);
    // A release on a real entry after a press on none: there is nothing to move, and the details
    // are not read either.
    view.list1.setSelectedIndex(3);
    reordering.released();
    EXPECT_TRUE(inspector.detailsRead.empty());
    EXPECT_EQ(view.list1.items(), (Names{"A", "B", "C", "D", "E", "F"}));

    view.list1.setSelectedIndex(1);
    reordering.pressed(false);
    view.list1.setSelectedIndex(-1);
    reordering.released();
    EXPECT_TRUE(inspector.detailsRead.empty());
}

TEST_F(Reorder, CommandForAnEntryThatNoLongerExistsDoesNothing)
{
    drag(5, 5);
    // The remembered index is still 5 while the list now has two entries, so both commands must
    // check the range before acting.
    select({"X", "Y"}); // a new selection while the window stays open
    command("1");
    command("2");
    EXPECT_EQ(view.list1.items(), (Names{"X", "Y"}));
    EXPECT_EQ(state.FileCount, 2);
    view.list1.clear();
    state.FileCount = 0;
    // With an empty list the count must stay at 0 and not drop to -1.
    command("1");
    EXPECT_EQ(state.FileCount, 0);
}

// Several entries at once, as the thumbnail window moves them: from A B C D E F.
struct BlockCase {
    const char* what;
    enum { Move, Shift, ToEnd, Exclude } operation;
    // May be out of order and may hold rows that do not exist, which are skipped.
    std::vector<int> rows;
    // The position is counted before the rows are taken out: rows 0 and 2 put before 5 land at 3
    // and 4, because two entries above it have gone. The other two operations ignore this value.
    int where; // Move: the position put before; Shift: steps
    Names result;
    std::vector<int> selectedAfter; // where the moved entries are, still selected
};

// GoogleTest finds this by argument lookup and prints the case's description in failure messages
// instead of its raw bytes.
void PrintTo(const BlockCase& block, std::ostream* out)
{
    *out << block.what;
}

class Blocks : public Reorder, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(Blocks, MoveTogetherAndStaySelected)
{
    const BlockCase& block = GetParam();
    // The view's selection of several entries follows them.
    QItemSelectionModel selection(&view.list1);
    for (const int row : block.rows)
        selection.select(view.list1.index(row), QItemSelectionModel::Select);
    switch (block.operation) {
    case BlockCase::Move:
        reordering.moveEntries(block.rows, block.where);
        break;
    case BlockCase::Shift:
        // Steps stop at the ends and the order within the block is kept: rows 3 and 4 moved by 3
        // end at 4 and 5. Rows 0 and 2 moved by -1 end at 0 and 1, as the first cannot go further.
        reordering.shiftEntries(block.rows, block.where);
        break;
    case BlockCase::ToEnd:
        // The entries keep their list order, not the order in which they were named: rows 3 and 1
        // arrive as B, D.
        reordering.sendEntriesToEnd(block.rows);
        break;
    case BlockCase::Exclude:
        reordering.excludeEntries(block.rows);
        break;
    }
    EXPECT_EQ(view.list1.items(), block.result);
    // Excluding is the one operation here that makes the result shorter; after the others the
    // count must still be 6.
    EXPECT_EQ(state.FileCount, static_cast<int>(block.result.size()));
    EXPECT_EQ(view.firstLine(Field::FileCount), std::to_string(block.result.size()));
    std::vector<int> selected;
    for (const QModelIndex& index : selection.selectedIndexes())
        selected.push_back(index.row());
    // Qt promises no order for the selected indexes, so they are sorted before comparing.
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, block.selectedAfter);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, Blocks,
    ::testing::Values(
        BlockCase{"one down, before E", BlockCase::Move, {1}, 4, {"A", "C", "D", "B", "E", "F"}, {3}},
        BlockCase{"one up, before B", BlockCase::Move, {4}, 1, {"A", "E", "B", "C", "D", "F"}, {1}},
        BlockCase{"one to the end", BlockCase::Move, {0}, 6, {"B", "C", "D", "E", "F", "A"}, {5}},
        BlockCase{"two apart, down after E", BlockCase::Move, {0, 2}, 5, {"B", "D", "E", "A", "C", "F"}, {3, 4}},
        BlockCase{"two apart, up to the start", BlockCase::Move, {3, 5}, 0, {"D", "F", "A", "B", "C", "E"}, {0, 1}},
        BlockCase{"dropped inside itself", BlockCase::Move, {1, 2, 3}, 2, {"A", "B", "C", "D", "E", "F"}, {1, 2, 3}},
        BlockCase{"a position past the end", BlockCase::Move, {1}, 99, {"A", "C", "D", "E", "F", "B"}, {5}},
        BlockCase{"no entry named", BlockCase::Move, {-1, 7}, 0, {"A", "B", "C", "D", "E", "F"}, {}},
        BlockCase{"one step on", BlockCase::Shift, {1, 3}, 1, {"A", "C", "B", "E", "D", "F"}, {2, 4}},
        BlockCase{"one step back from the start", BlockCase::Shift, {0, 2}, -1, {"A", "C", "B", "D", "E", "F"}, {0, 1}},
        BlockCase{"a line of three on, stopped by the end", BlockCase::Shift, {3, 4}, 3, {"A", "B", "C", "F", "D", "E"}, {4, 5}},
        BlockCase{"to the end, in their order", BlockCase::ToEnd, {3, 1}, 0, {"A", "C", "E", "F", "B", "D"}, {4, 5}},
        BlockCase{"excluded together", BlockCase::Exclude, {5, 0, 2}, 0, {"B", "D", "E"}, {}}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });
// clang-format on

TEST_F(Reorder, ExcludingSeveralWritesTheCountOnce)
{
    // Row 9 does not exist and is skipped, so six entries become four. The count is written once
    // for the whole block, which spares the change handler a run for each entry.
    reordering.excludeEntries({1, 2, 9});
    EXPECT_EQ(view.list1.items(), (Names{"A", "D", "E", "F"}));
    EXPECT_EQ(state.FileCount, 4);
    EXPECT_EQ(view.changeCount[Field::FileCount], 1);
}

} // namespace
