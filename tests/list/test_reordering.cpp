#include "list/Reordering.h"
#include "platform/Error.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "doubles/FakeMainView.h"

#include <gtest/gtest.h>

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

    void select(std::initializer_list<std::string> names)
    {
        view.select("/photos/", names);
        view.text[Field::FileCount] = std::to_string(state.FileCount);
    }

    // A press on one entry and a release on another, as the mouse makes them.
    void drag(int from, int to, bool shift = false)
    {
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
    EXPECT_EQ(boxes.shown()[0].type, ScriptedMessageBoxes::Type::Message);
    EXPECT_EQ(boxes.texts()[0], "その方向はファイル移動できません。");
}

TEST_F(Reorder, SameEntryShowsItsInformation)
{
    drag(2, 2);
    EXPECT_EQ(inspector.informationShown, Names{"C"});
    EXPECT_EQ(state.ClickedPath, "/photos/C");
    EXPECT_EQ(state.ClickIndex, 2);
    EXPECT_EQ(view.list1.items(), (Names{"A", "B", "C", "D", "E", "F"}));
}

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
    command("1");
    EXPECT_EQ(view.list1.items(), (Names{"A", "B", "D"}));
    EXPECT_EQ(state.FileCount, 3);
    EXPECT_EQ(view.firstLine(Field::FileCount), "3");
    EXPECT_EQ(view.changeCount[Field::FileCount], 1);

    drag(0, 0);
    command("1");
    EXPECT_EQ(view.list1.items(), (Names{"B", "D"}));
    EXPECT_EQ(state.FileCount, 2);
}

TEST_F(Reorder, SendToTheEnd)
{
    select({"A", "B", "C", "D"});
    drag(1, 1);
    command("2");
    EXPECT_EQ(view.list1.items(), (Names{"A", "C", "D", "B"}));
    drag(3, 3);
    command("2");
    EXPECT_EQ(view.list1.items(), (Names{"A", "C", "D", "B"}));
    EXPECT_EQ(state.FileCount, 4);
    command("");
    command("3");
    EXPECT_EQ(view.list1.items(), (Names{"A", "C", "D", "B"}));
}

TEST_F(Reorder, VanishedFileStopsTheReleaseBeforeItMoves)
{
    select({"A", "B", "gone", "D"});
    view.list1.setSelectedIndex(0);
    reordering.pressed(false);
    view.list1.setSelectedIndex(2);
    EXPECT_THROW(reordering.released(), tarnvell::platform::Error);
    EXPECT_EQ(view.list1.items(), (Names{"A", "B", "gone", "D"}));
    EXPECT_EQ(state.ClickIndex, 2);
    EXPECT_EQ(state.ClickedName, "gone");
}

TEST_F(Reorder, PressOrReleaseOnNoEntryDoesNothing)
{
    view.list1.setSelectedIndex(-1);
    reordering.pressed(false);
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
    select({"X", "Y"}); // a new selection while the window stays open
    command("1");
    command("2");
    EXPECT_EQ(view.list1.items(), (Names{"X", "Y"}));
    EXPECT_EQ(state.FileCount, 2);
    view.list1.clear();
    state.FileCount = 0;
    command("1");
    EXPECT_EQ(state.FileCount, 0);
}

} // namespace
