// The event rules the control adapters give Qt's widgets, and the list box that
// shows the working list.
#include "platform/Error.h"
#include "ui/controls/EditField.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/RadioGroup.h"
#include "ui/controls/ScrollBarControl.h"
#include "ui/controls/UpDownControl.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>


namespace tarnvell::test {
namespace {

// --- Memo -------------------------------------------------------------------------

class MemoFieldTest : public ::testing::Test {
protected:
    // The spy is declared after the memo because members are built in that order: it connects to a
    // finished memo, and it is destroyed first.
    MemoFieldTest() : spy(&memo, &ui::MemoField::changed) { memo.resize(200, 25); }
    ui::MemoField memo;
    QSignalSpy spy;
};

// Two letters and one Backspace make three changes. The handler runs per keystroke, not once when
// the field is left.
TEST_F(MemoFieldTest, EveryUserEditRunsTheHandler)
{
    memo.show();
    QTest::keyClicks(&memo, "ab");
    QTest::keyClick(&memo, Qt::Key_Backspace);
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(memo.firstLine(), "a");
}

// The first write changes an empty field and counts as one. Repeating it adds nothing, so a
// handler that writes the same text back does not set itself off again.
TEST_F(MemoFieldTest, CodeWritingTheFirstLineRunsTheHandlerOnlyWhenItChanges)
{
    memo.setFirstLine("IMG_");
    memo.setFirstLine("IMG_");
    EXPECT_EQ(spy.count(), 1);
    memo.setFirstLine("DSC");
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(memo.toPlainText(), "DSC");
}

TEST_F(MemoFieldTest, ClearingRunsNothing)
{
    memo.setFirstLine("x");
    // Drops the signal of the write above, so that the count of 0 speaks for clearSilently alone.
    spy.clear();
    memo.clearSilently();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(memo.toPlainText(), "");
}

// With deferred writes on, the signal and firstLine follow a write at once while the document
// behind toPlainText lags. The test goes through the three ways a waiting write gets there: a
// paint, flushDeferred, and switching the mode off.
TEST_F(MemoFieldTest, DeferredWritesReadBackAtOnceAndReachTheScreenAtThePaint)
{
    memo.setDesignText("Memo\n8");
    memo.show();
    memo.setDeferredWrites(true);
    memo.setFirstLine("IMG_0000.jpg");
    memo.setFirstLine("IMG_0001.jpg");
    // Equal to the write still waiting, so it is not announced. The comparison is therefore with
    // the waiting text, not with the older text in the document.
    memo.setFirstLine("IMG_0001.jpg");
    // Every change is announced and read back as it is written.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(memo.firstLine(), "IMG_0001.jpg");
    // What is painted is the last text written, with the lines below kept.
    const QImage painted = memo.grab().toImage();
    // Read after grab, because grabbing paints the widget and the paint is what brings the waiting
    // line into the document.
    EXPECT_EQ(memo.toPlainText(), "IMG_0001.jpg\n8");
    // From here on nothing is painted, so the new line can reach the document only through
    // flushDeferred.
    memo.setFirstLine("IMG_0002.jpg");
    memo.flushDeferred();
    EXPECT_EQ(memo.toPlainText(), "IMG_0002.jpg\n8");
    memo.setFirstLine("IMG_0003.jpg");
    // Switching the mode off must not lose the line that is still waiting.
    memo.setDeferredWrites(false);
    EXPECT_EQ(memo.toPlainText(), "IMG_0003.jpg\n8");
    // Clearing drops a write still waiting.
    memo.setDeferredWrites(true);
    memo.setFirstLine("IMG_0004.jpg");
    memo.clearSilently();
    memo.setDeferredWrites(false);
    EXPECT_EQ(memo.toPlainText(), "");
    // The five are the writes of 0000, 0001, 0002, 0003 and 0004. The repeated 0001, the design
    // text, the flush and the clearing announce nothing.
    EXPECT_EQ(spy.count(), 5);

    // A second memo with the same size and design text takes the line without deferring. The two
    // pictures must be equal pixel for pixel, so deferring a write leaves no trace on the screen.
    ui::MemoField written;
    written.resize(memo.size());
    written.setDesignText("Memo\n8");
    written.show();
    written.setFirstLine("IMG_0001.jpg");
    EXPECT_EQ(painted, written.grab().toImage());
}

// Just the text up to the first line break is replaced: "Memo\n6" becomes "12\n6".
TEST_F(MemoFieldTest, WritingTheFirstLineKeepsTheLinesBelow)
{
    memo.setDesignText("Memo\n6");
    memo.setFirstLine("12");
    EXPECT_EQ(memo.toPlainText(), "12\n6");
    EXPECT_EQ(memo.firstLine(), "12");
}

// The byte 8E cannot begin a UTF-8 sequence, so a plain conversion to QString and back would lose
// the name. Writing the same bytes again must also count as no change, hence a single signal.
TEST_F(MemoFieldTest, BytesThatAreNotUtf8ComeBackUnchanged)
{
    const std::string name = "\x8e\xca\x90^"; // Shift-JIS bytes of a file name
    memo.setFirstLine(name);
    EXPECT_EQ(memo.firstLine(), name);
    memo.setFirstLine(name);
    EXPECT_EQ(spy.count(), 1);
}

// The letter typed first shows that the field takes keys at all, so the missing line break is due
// to the refused Return.
TEST_F(MemoFieldTest, EnterIsRefusedWhereTheFieldDoesNotWantReturns)
{
    memo.setWantReturns(false);
    memo.show();
    QTest::keyClicks(&memo, "a");
    QTest::keyClick(&memo, Qt::Key_Return);
    EXPECT_EQ(memo.toPlainText(), "a");
}

// The first line means the first line as wrapped on the screen, not the text up to a line break.
// It depends on font and width, so it must come out the same before the window is shown, when the
// widget has not been laid out by a show.
TEST(MemoFieldLinesTest, BeforeItIsShownTheFirstLineIsTheOneItWillShow)
{
    ui::MemoField memo;
    memo.setFont([] {
        QFont font("IPAPGothic");
        font.setPixelSize(15);
        font.setBold(true);
        return font;
    }());
    memo.setGeometry(16, 56, 105, 25);
    memo.setFirstLine("2024/05/06");
    // At 105 pixels wide the ten characters of the date fit, so nothing is wrapped off.
    EXPECT_EQ(memo.firstLine(), "2024/05/06");

    ui::MemoField narrow;
    narrow.setFont(memo.font());
    narrow.setGeometry(124, 32, 89, 25);
    const std::string typed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    narrow.setPlainText(QString::fromStdString(typed));
    const std::string hiddenLine = narrow.firstLine();
    // The 26 letters do not fit into 89 pixels with this bold font, so the first line is a shorter
    // beginning of them. The exact length depends on the font, so the test asks just for a true
    // prefix and for the same answer once shown.
    EXPECT_LT(hiddenLine.size(), typed.size());
    EXPECT_EQ(typed.substr(0, hiddenLine.size()), hiddenLine);
    narrow.show();
    EXPECT_EQ(narrow.firstLine(), hiddenLine);
}

// --- Single-line field --------------------------------------------------------------

TEST(EditFieldTest, RunsTheHandlerOnlyOnADifferentText)
{
    // The starting text is set before the spy exists, so it is not counted. After that, equal text
    // is silent whether it comes through setTextBytes or through setText.
    ui::EditField edit;
    edit.setText("Edit1");
    QSignalSpy spy(&edit, &ui::EditField::changed);
    edit.setTextBytes("Edit1");
    EXPECT_EQ(spy.count(), 0);
    edit.setTextBytes("/srv/out/");
    EXPECT_EQ(spy.count(), 1);
    edit.setTextBytes("/srv/out/");
    EXPECT_EQ(spy.count(), 1);
    edit.setText("/srv/out/");
    EXPECT_EQ(spy.count(), 1);
    edit.show();
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(edit.textBytes(), "/srv/out/x");
}

// --- Scroll bar and up-down -----------------------------------------------------------

TEST(ScrollBarControlTest, RunsTheHandlerOnEveryNewPositionWhoeverSetsIt)
{
    // The first setPosition(0) is announced although 0 is the bottom of the range, and the second
    // is not, as the position is no longer new. A page step moves by one just as a single step
    // does, which gives the positions 0, 1 and 2.
    ui::ScrollBarControl bar(0, 1000, 1);
    QSignalSpy spy(&bar, &ui::ScrollBarControl::changed);
    bar.setPosition(0);
    bar.setPosition(0);
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 0);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 1);
    EXPECT_EQ(spy.at(2).at(0).toInt(), 2);
}

// Unlike the scroll bar, a position set by code is silent. From 7 the clicks give 8, 8 and 7: at
// the upper limit a click still runs the handler, with the value unchanged.
TEST(UpDownControlTest, RunsTheHandlerOnlyOnTheUsersClick)
{
    ui::UpDownControl upDown(1, 8, 4);
    upDown.resize(37, 29);
    QSignalSpy spy(&upDown, &ui::UpDownControl::clicked);
    upDown.setPosition(7);
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseClick(upDown.upButton(), Qt::LeftButton);
    QTest::mouseClick(upDown.upButton(), Qt::LeftButton);
    QTest::mouseClick(upDown.downButton(), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 8);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 8); // no wrap-around at the top
    EXPECT_EQ(spy.at(2).at(0).toInt(), 7);
}

// --- Radio group -----------------------------------------------------------------------

TEST(RadioGroupTest, RunsTheHandlerWhenTheUserSelectsAnotherItem)
{
    // Item 0 is chosen before the spy is set up. Clicking it again selects nothing new and is
    // silent, and so is setItemIndex(1) later, because the handler belongs to the user's choice.
    ui::RadioGroup group("g", {"a", "b", "c"});
    group.resize(137, 125);
    group.setItemIndex(0);
    QSignalSpy spy(&group, &ui::RadioGroup::clicked);
    group.button(0)->click();
    EXPECT_EQ(spy.count(), 0);
    group.button(2)->click();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(group.itemIndex(), 2);
    group.setItemIndex(1);
    EXPECT_EQ(spy.count(), 1);
    // Items share the height below the caption evenly.
    EXPECT_EQ(group.button(1)->y() - group.button(0)->y(),
              group.button(2)->y() - group.button(1)->y());
}

// --- List box ----------------------------------------------------------------------------

std::vector<std::string> shownTexts(const ui::ListBoxControl& list)
{
    // Reads the rows through the view's model instead of the entries, so the tests compare what
    // the list shows with what was put in.
    std::vector<std::string> texts;
    const QAbstractItemModel* shown = list.model();
    for (int row = 0; row < shown->rowCount(); ++row)
        texts.push_back(shown->index(row, 0).data().toString().toStdString());
    return texts;
}

// Sorting ignores case, and names that differ in case alone keep the order they were added in:
// "A.jpg" before "a.jpg", "b.jpg" before "B.JPG".
TEST(ListBoxControlTest, ShowsItsEntriesAsTheyChange)
{
    ui::ListBoxControl list;
    list.entries().setSorted(true);
    for (const char* name : {"b.jpg", "A.jpg", "c.jpg", "a.jpg", "B.JPG"})
        list.entries().add(name);
    EXPECT_EQ(shownTexts(list), (std::vector<std::string>{"A.jpg", "a.jpg", "b.jpg", "B.JPG", "c.jpg"}));
    // Replacing an entry leaves it in its place even in a sorted list, so "z" stays at 0. Index 2
    // is then still "b.jpg", which is the one removed.
    list.entries().setItem(0, "z");
    list.entries().remove(2);
    EXPECT_EQ(shownTexts(list), (std::vector<std::string>{"z", "a.jpg", "B.JPG", "c.jpg"}));
    // With sorting off, "0" goes to the end. Switching it on again sorts the whole list, which
    // moves both "0" and the "z" left at the front.
    list.entries().setSorted(false);
    list.entries().add("0");
    list.entries().setSorted(true);
    EXPECT_EQ(shownTexts(list), (std::vector<std::string>{"0", "a.jpg", "B.JPG", "c.jpg", "z"}));
}

// Goes both ways: an index set in the entries becomes the view's current and selected row, and a
// current row set in the view is read back from the entries.
TEST(ListBoxControlTest, TheViewAndTheEntriesShareOneSelection)
{
    ui::ListBoxControl list;
    for (const char* name : {"a", "b", "c"})
        list.entries().add(name);
    list.entries().setSelectedIndex(1);
    EXPECT_EQ(list.currentIndex().row(), 1);
    EXPECT_TRUE(list.selectionModel()->isRowSelected(1, {}));
    list.setCurrentIndex(list.model()->index(2, 0));
    EXPECT_EQ(list.entries().selectedIndex(), 2);
}

} // namespace
} // namespace tarnvell::test
