// Hand reordering through the real list widget: mouse presses and releases sent
// to ListBox1, commands from the information window's buttons.
#include "Form1Fixture.h"
#include "support/PictureFixtures.h"
#include "support/TestEnvironment.h"
#include "ui/Dispmsg.h"
#include "ui/controls/EditField.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"

#include <QLabel>
#include <QTest>

#include <unistd.h>

using namespace tarnvell;
using Names = std::vector<std::string>;

namespace {

// Starts each test with six one-byte files, A to F, listed in that order at rows 0 to 5. What
// form3's buttons send goes into Edit2, as in the program, so a test can press them and look at
// the list afterwards.
class ReorderWindow : public test::Form1Fixture {
protected:
    ReorderWindow()
        : form3([this](const std::string& command) { form->Edit2->setTextBytes(command); })
    {
        form->setForm3(&form3);
        form->show();
        select({"A", "B", "C", "D", "E", "F"});
    }

    // Fills the list without the open dialog, so it also sets what a selection would leave behind:
    // the folder, the count in the state and the count on the form. These must agree with the
    // list, as later exclusions count down from them.
    void select(std::initializer_list<std::string> names)
    {
        // A sorted list would put the names in its own order: "A", "p.bmp", "C" would become "A",
        // "C", "p.bmp", and a press on row 1 would hit the wrong file.
        form->ListBox1->entries().setSorted(false);
        form->ListBox1->entries().clear();
        for (const std::string& name : names) {
            // A file the test wrote beforehand, such as a real bitmap, keeps its contents; the
            // others get a single byte, which the size shown for them relies on.
            if (!test::exists(folder.path(name)))
                folder.write(name, "x");
            form->ListBox1->entries().add(name);
        }
        state().SourceFolder = folder.folder();
        state().FileCount = form->ListBox1->entries().count();
        form->setFirstLine(core::Field::FileCount, std::to_string(state().FileCount));
    }

    QPoint centreOf(int row) const
    {
        return form->ListBox1->entryRect(row).center();
    }

    void press(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Qt item views take their mouse events through the viewport, and entryRect's coordinates
        // are used relative to it.
        QTest::mousePress(form->ListBox1->viewport(), Qt::LeftButton, modifiers, centreOf(row));
    }

    void release(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseRelease(form->ListBox1->viewport(), Qt::LeftButton, modifiers, centreOf(row));
    }

    // No mouse move is sent in between: the rows of the press and the release alone decide. Equal
    // rows make a click, a greater release row a move down.
    void drag(int from, int to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(from, modifiers);
        release(to, modifiers);
    }

    Names entries() const { return form->ListBox1->entries().items(); }

    test::TempFolder folder;
    ui::TForm3 form3;
};

TEST_F(ReorderWindow, DragDownMovesTheEntryAndSelectsIt)
{
    drag(1, 4);
    EXPECT_EQ(entries(), (Names{"A", "C", "D", "E", "B", "F"}));
    EXPECT_EQ(form->ListBox1->entries().selectedIndex(), 4);
    // The entry ends at the row of the release, the ones between moving up by one: C leaves row 1,
    // D, E, B and F shift up, and C stands at row 5.
    drag(1, 5);
    EXPECT_EQ(entries(), (Names{"A", "D", "E", "B", "F", "C"}));
    EXPECT_EQ(state().FileCount, 6);
    EXPECT_FALSE(form3.isVisible());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ReorderWindow, DragUpIsRefused)
{
    drag(4, 1);
    EXPECT_EQ(entries(), (Names{"A", "B", "C", "D", "E", "F"}));
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "その方向はファイル移動できません。");
}

TEST_F(ReorderWindow, ClickShowsTheInformationAndItsCommandsAct)
{
    select({"A", "B", "C", "D"});
    drag(2, 2);
    EXPECT_TRUE(form3.isVisible());
    EXPECT_EQ(form3.Memo1->firstLine(), "C");
    EXPECT_EQ(form3.Memo2->firstLine(), "1 ﾊﾞｲﾄ");

    form3.Button1Click(); // exclude
    EXPECT_EQ(entries(), (Names{"A", "B", "D"}));
    EXPECT_EQ(state().FileCount, 3);
    EXPECT_EQ(form->firstLine(core::Field::FileCount), "3");
    EXPECT_FALSE(form3.isVisible());

    // Edit2 still got "1" from the last exclusion, and an equal text would be no change; showing
    // the information again has to blank the field first.
    drag(0, 0);
    form3.Button1Click(); // a second exclusion is again a change of Edit2
    EXPECT_EQ(entries(), (Names{"B", "D"}));
    EXPECT_EQ(form->firstLine(core::Field::FileCount), "2");

    drag(0, 0);
    form3.Button2Click(); // to the end
    EXPECT_EQ(entries(), (Names{"D", "B"}));
    drag(1, 1);
    form3.Button2Click(); // already last
    EXPECT_EQ(entries(), (Names{"D", "B"}));
    drag(0, 0);
    form3.Button3Click(); // cancel
    EXPECT_EQ(entries(), (Names{"D", "B"}));
    EXPECT_EQ(state().FileCount, 2);
}

TEST_F(ReorderWindow, ShiftPressOnlyPreviews)
{
    folder.write("p.bmp", test::bmpBytes(test::twoColourPicture(40, 20)));
    select({"A", "p.bmp", "C"});
    // Without Shift this would move p.bmp below C; with it the order stays and the information
    // window remains hidden, though its fields are filled.
    drag(1, 2, Qt::ShiftModifier);
    EXPECT_EQ(entries(), (Names{"A", "p.bmp", "C"}));
    EXPECT_FALSE(form3.isVisible());
    EXPECT_EQ(form3.Memo5->firstLine(), "40 ピクセル");
    // The picture is scaled to the 220 pixels of width with its proportions kept: 220 / 40 = 5.5,
    // and 20 * 5.5 = 110.
    EXPECT_EQ(form->Image1->size(), QSize(220, 110));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ReorderWindow, VanishedFileOnReleaseShowsTheErrorAndMovesNothing)
{
    // E is at row 4, where the drag ends. The file looked up is thus the one under the release,
    // not the pressed B, and ClickedName holds its name even though the move fails.
    ASSERT_EQ(unlink(folder.path("E").c_str()), 0);
    drag(1, 4);
    EXPECT_EQ(entries(), (Names{"A", "B", "C", "D", "E", "F"}));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].type, platform::ScriptedMessageBoxes::Type::Error);
    EXPECT_EQ(state().ClickedName, "E");
}

TEST_F(ReorderWindow, KeyboardAndEmptySpaceDoNotCount)
{
    drag(1, 1);
    // The click opened the window; hiding it lets the check below show that the arrow keys, which
    // take the selection from row 1 to row 3, do not open it again.
    form3.hide();
    QTest::keyClick(form->ListBox1, Qt::Key_Down);
    QTest::keyClick(form->ListBox1, Qt::Key_Down);
    EXPECT_EQ(form->ListBox1->entries().selectedIndex(), 3);
    EXPECT_FALSE(form3.isVisible());
    EXPECT_EQ(entries(), (Names{"A", "B", "C", "D", "E", "F"}));

    // A press below the last entry finds none; its release over an entry
    // does nothing either.
    const QPoint below(10, form->ListBox1->viewport()->height() - 2);
    QTest::mousePress(form->ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    release(5);
    EXPECT_EQ(entries(), (Names{"A", "B", "C", "D", "E", "F"}));
    EXPECT_FALSE(form3.isVisible());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ReorderWindow, CommandAfterTheListWasRefilledDoesNothing)
{
    // The window is opened for F at row 5, a row that the refilled list of two no longer has; its
    // exclude command must then leave both the entries and the count alone.
    drag(5, 5);
    select({"X", "Y"});
    form3.Button1Click();
    EXPECT_EQ(entries(), (Names{"X", "Y"}));
    EXPECT_EQ(state().FileCount, 2);
}

struct OtherButtonCase {
    const char* what;
    Qt::MouseButton button;
    int from;
    int to;
};

TEST_F(ReorderWindow, OnlyTheLeftButtonClicksOrMoves)
{
    // The cases share one list without refilling it, so each also relies on the ones before having
    // moved nothing.
    const OtherButtonCase cases[] = {
        {"right click", Qt::RightButton, 2, 2},
        {"right drag down", Qt::RightButton, 1, 4},
        {"right drag up", Qt::RightButton, 4, 1},
        {"middle click", Qt::MiddleButton, 3, 3},
        {"middle drag down", Qt::MiddleButton, 0, 5},
    };
    for (const OtherButtonCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTest::mousePress(form->ListBox1->viewport(), c.button, Qt::NoModifier, centreOf(c.from));
        QTest::mouseRelease(form->ListBox1->viewport(), c.button, Qt::NoModifier, centreOf(c.to));
        EXPECT_EQ(entries(), (Names{"A", "B", "C", "D", "E", "F"}));
        EXPECT_FALSE(form3.isVisible());
        EXPECT_TRUE(boxes.shown().empty());
        // The press still counts as a press: it recorded the entry under it.
        EXPECT_EQ(state().PressIndex, c.from);
    }
    // A left click afterwards is a click as ever.
    drag(2, 2);
    EXPECT_TRUE(form3.isVisible());
    EXPECT_EQ(form3.Memo1->firstLine(), "C");
}

// In a Qt item view, a Ctrl-click on the selected entry normally takes the selection away, which
// would leave the window's commands without an entry to act on.
TEST_F(ReorderWindow, CtrlClickOnTheSelectedEntryKeepsItSelectedAndOpensIt)
{
    // Each pass sends its entry to the end, so the rows meet a changed list: C goes from row 2 (A
    // B D E F C), then A from row 0 (B D E F C A), and row 5 is A again, already last.
    for (int row : {2, 0, 5}) {
        SCOPED_TRACE(row);
        drag(row, row);
        // Hidden so that its being visible further down can come only from the Ctrl-click.
        form3.hide();
        ASSERT_EQ(form->ListBox1->entries().selectedIndex(), row);

        drag(row, row, Qt::ControlModifier);

        EXPECT_EQ(form->ListBox1->entries().selectedIndex(), row);
        EXPECT_TRUE(form3.isVisible());
        EXPECT_EQ(form3.Memo1->firstLine(), entries()[static_cast<size_t>(row)]);
        EXPECT_TRUE(boxes.shown().empty());
        form3.Button2Click(); // its command acts on the entry that stays selected
        EXPECT_EQ(entries().back(), form3.Memo1->firstLine());
    }
    // A Ctrl-drag down moves as a plain drag does.
    select({"A", "B", "C", "D"});
    // Selects A first, so that the Ctrl press of the drag lands on an entry already selected, the
    // case where the selection could be lost.
    drag(0, 0);
    form3.hide();
    drag(0, 2, Qt::ControlModifier);
    EXPECT_EQ(entries(), (Names{"B", "C", "A", "D"}));
    EXPECT_EQ(form->ListBox1->entries().selectedIndex(), 2);
}

} // namespace
