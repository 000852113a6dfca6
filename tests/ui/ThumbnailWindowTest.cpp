// The thumbnail window サムネイル from the user's seat: opened from the file
// menu, it shows the list as tiles in run order with the new names; it follows
// the main window's sorting, dragging, exclusion and settings at once, and
// what is done to the tiles (dragged, Delete, Ctrl+End, Ctrl+arrows) is done
// to the list the run numbers in.
#include "Form1Fixture.h"
#include "doubles/ScriptedOpenFileDialog.h"
#include "support/TestEnvironment.h"

#include "ui/PlanCues.h"
#include "ui/PlanWindow.h"
#include "ui/RunSupport.h"
#include "ui/ThumbnailWindow.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/RadioGroup.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

namespace tarnvell::test {
namespace {

using core::Field;
using core::PlanTable;
using Names = std::vector<std::string>;

class ThumbnailWindowTest : public Form1Fixture {
protected:
    ThumbnailWindowTest()
        : support(*form, boxes, QString::fromStdString(stateDir.path("tarnvell/journal.sqlite")))
    {
        form->setOpenDialog(dialog);
        form->show();
    }

    // Chosen in the file dialog as the user chooses them (each file holding
    // its own name), then named x_1.txt, x_2.txt, ...
    void select(const Names& names)
    {
        std::vector<std::string> paths;
        for (const std::string& name : names) {
            if (!exists(files.path(name)))
                files.write(name, name);
            paths.push_back(files.path(name));
        }
        dialog.queueSelection(paths);
        form->F1->trigger();
        form->setFirstLine(Field::NamePart, "x_");
        form->setFirstLine(Field::Extension, "txt");
        form->setFirstLine(Field::Digits, "1");
        form->setFirstLine(Field::StartValue, "1");
    }

    ui::ThumbnailWindow& open()
    {
        support.thumbnailsAction()->trigger();
        ui::ThumbnailWindow* window = support.thumbnailWindow();
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        // Four tiles across, two lines and a half: whatever the test screen's size.
        window->resize(820, 640);
        QApplication::processEvents();
        return *window;
    }

    ui::ThumbnailView& view() const { return *support.thumbnailWindow()->view(); }
    QWidget* tiles() const { return view().viewport(); }
    QModelIndex tile(int row) const { return view().model()->index(row, 0); }
    QRect tileRect(int row) const { return view().visualRect(tile(row)); }

    Names shownNames() const
    {
        Names names;
        for (int row = 0; row < view().model()->rowCount(); ++row)
            names.push_back(tile(row).data().toString().toStdString());
        return names;
    }
    Names newNames() const
    {
        Names names;
        for (int row = 0; row < view().model()->rowCount(); ++row)
            names.push_back(
                tile(row).data(ui::ThumbnailModel::NewNameRole).toString().toStdString());
        return names;
    }
    Names mainList() const { return form->workingList().items(); }

    void click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(tiles(), Qt::LeftButton, modifiers, tileRect(row).center());
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&view(), static_cast<Qt::Key>(key), modifiers);
    }

    void moveHeld(QPoint to)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(tiles()->mapToGlobal(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tiles(), &move);
    }
    // The tile at a row pressed, dragged through the middle of the way and
    // let go at a point.
    void drag(int from, QPoint to)
    {
        const QPoint start = tileRect(from).center();
        QTest::mousePress(tiles(), Qt::LeftButton, Qt::NoModifier, start);
        moveHeld(start + QPoint(QApplication::startDragDistance() + 2, 0));
        moveHeld((start + to) / 2);
        moveHeld(to);
        QTest::mouseRelease(tiles(), Qt::LeftButton, Qt::NoModifier, to);
    }
    // Points in a tile's left half (before it) and right half (after it).
    QPoint beforeTile(int row) const
    {
        return tileRect(row).center() - QPoint(tileRect(row).width() / 4, 0);
    }
    QPoint afterTile(int row) const
    {
        return tileRect(row).center() + QPoint(tileRect(row).width() / 4, 0);
    }

    int columns() const
    {
        int across = 1;
        while (across < view().model()->rowCount() && tileRect(across).top() == tileRect(0).top())
            ++across;
        return across;
    }

    TempFolder stateDir;
    TempFolder files;
    platform::ScriptedOpenFileDialog dialog;
    ui::RunSupport support;
};

TEST_F(ThumbnailWindowTest, TheFileMenuOpensItWithTheListInOrderAndItFollowsTheMainWindow)
{
    select({"c.txt", "a.txt", "b.txt"});
    ui::ThumbnailWindow& window = open();
    EXPECT_EQ(window.windowTitle(), "サムネイル");
    EXPECT_FALSE(window.isModal());
    EXPECT_EQ(support.thumbnailsAction()->text(), "サムネイル(&T)...");
    EXPECT_EQ(shownNames(), (Names{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(newNames(), (Names{"x_1.txt", "x_2.txt", "x_3.txt"}));
    EXPECT_EQ(window.counts()->text(), "全 3 件：実行 3 件、失敗 0 件");

    // A sort order picked in the main window puts the tiles in its order.
    QTest::mouseClick(form->RadioGroup2->button(2), Qt::LeftButton); // name descending
    EXPECT_EQ(shownNames(), (Names{"c.txt", "b.txt", "a.txt"}));
    EXPECT_EQ(newNames(), (Names{"x_1.txt", "x_2.txt", "x_3.txt"}));

    // Every setting at once.
    form->setFirstLine(Field::NamePart, "旅_");
    EXPECT_EQ(newNames(), (Names{"旅_1.txt", "旅_2.txt", "旅_3.txt"}));
    QTest::mouseClick(form->RadioButton2, Qt::LeftButton); // number before name
    EXPECT_EQ(newNames(), (Names{"1旅_.txt", "2旅_.txt", "3旅_.txt"}));
    QTest::mouseClick(form->RadioButton1, Qt::LeftButton);

    // The main list's own drag (down) moves the tile too.
    ui::ListBoxControl* list = form->ListBox1;
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->entryRect(0).center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                        list->entryRect(2).center());
    EXPECT_EQ(shownNames(), (Names{"b.txt", "a.txt", "c.txt"}));
    EXPECT_EQ(newNames(), (Names{"旅_1.txt", "旅_2.txt", "旅_3.txt"}));

    // One entry selected in either list is the one selected in the other.
    form->workingList().setSelectedIndex(1);
    EXPECT_EQ(view().currentIndex().row(), 1);
    EXPECT_EQ(view().selectedRows(), (std::vector<int>{1}));
    click(2);
    EXPECT_EQ(form->workingList().selectedIndex(), 2);

    // A new selection of files replaces the tiles.
    select({"e.txt", "d.txt"});
    EXPECT_EQ(mainList().size(), 2u);
    EXPECT_EQ(shownNames(), mainList());
    EXPECT_EQ(newNames(), (Names{"x_1.txt", "x_2.txt"}));
}

TEST_F(ThumbnailWindowTest, TilesDraggedUpAndDownReorderTheListAndTheRunNumbersInThatOrder)
{
    select({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"});
    form->setFirstLine(Field::Extension, "jpg");
    open();
    ASSERT_GE(columns(), 3) << "the window shows several tiles on a line";

    // b and c selected, dragged down together past e.
    click(1);
    click(2, Qt::ControlModifier);
    drag(1, afterTile(4));
    EXPECT_EQ(mainList(), (Names{"a.jpg", "d.jpg", "e.jpg", "b.jpg", "c.jpg", "f.jpg"}));
    EXPECT_EQ(shownNames(), mainList());
    EXPECT_EQ(view().selectedRows(), (std::vector<int>{3, 4}));
    EXPECT_TRUE(boxes.shown().empty()) << "the main list's refusal upward is not the tiles' rule";

    // f alone, up to the very start.
    click(5);
    drag(5, beforeTile(0));
    EXPECT_EQ(mainList(), (Names{"f.jpg", "a.jpg", "d.jpg", "e.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(view().selectedRows(), (std::vector<int>{0}));
    // An unselected tile dragged takes only itself (and becomes the selection's own).
    click(0);
    drag(3, afterTile(5));
    EXPECT_EQ(mainList(), (Names{"f.jpg", "a.jpg", "d.jpg", "b.jpg", "c.jpg", "e.jpg"}));
    EXPECT_EQ(form->state().FileCount, 6);

    // Dropped where it stands: nothing moves.
    drag(2, tileRect(2).center());
    EXPECT_EQ(mainList(), (Names{"f.jpg", "a.jpg", "d.jpg", "b.jpg", "c.jpg", "e.jpg"}));

    // The run numbers in the order of the tiles.
    form->N1->trigger();
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    EXPECT_EQ(readFile(files.path("x_1.jpg")), "f.jpg");
    EXPECT_EQ(readFile(files.path("x_2.jpg")), "a.jpg");
    EXPECT_EQ(readFile(files.path("x_3.jpg")), "d.jpg");
    EXPECT_EQ(readFile(files.path("x_4.jpg")), "b.jpg");
    EXPECT_EQ(readFile(files.path("x_5.jpg")), "c.jpg");
    EXPECT_EQ(readFile(files.path("x_6.jpg")), "e.jpg");
    EXPECT_EQ(view().model()->rowCount(), 0);
}

TEST_F(ThumbnailWindowTest, KeysMoveTheSelectionMoveTheTilesExcludeAndSendToTheEnd)
{
    select({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"});
    open();
    const int across = columns();
    ASSERT_GE(across, 2);
    ASSERT_LT(across, 6) << "the tiles fill more than one line";

    click(1);
    key(Qt::Key_Right); // the selection moves, the main list with it
    EXPECT_EQ(view().selectedRows(), (std::vector<int>{2}));
    EXPECT_EQ(form->workingList().selectedIndex(), 2);

    key(Qt::Key_Right, Qt::ControlModifier); // c one place on
    EXPECT_EQ(mainList(), (Names{"a.txt", "b.txt", "d.txt", "c.txt", "e.txt", "f.txt"}));
    EXPECT_EQ(view().selectedRows(), (std::vector<int>{3}));
    key(Qt::Key_Left, Qt::ControlModifier);
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(mainList(), (Names{"a.txt", "c.txt", "b.txt", "d.txt", "e.txt", "f.txt"}));
    key(Qt::Key_Left, Qt::ControlModifier);
    key(Qt::Key_Left, Qt::ControlModifier); // already first: stays
    EXPECT_EQ(mainList(), (Names{"c.txt", "a.txt", "b.txt", "d.txt", "e.txt", "f.txt"}));
    key(Qt::Key_Down, Qt::ControlModifier); // a line down
    Names expected = {"a.txt", "b.txt", "d.txt", "e.txt", "f.txt"};
    expected.insert(expected.begin() + across, "c.txt");
    EXPECT_EQ(mainList(), expected);
    EXPECT_EQ(view().selectedRows(), (std::vector<int>{across}));

    // Ctrl+End: the selected tiles to the end, in their order.
    select({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"});
    click(0);
    click(2, Qt::ShiftModifier);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(mainList(), (Names{"d.txt", "e.txt", "f.txt", "a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(view().selectedRows(), (std::vector<int>{3, 4, 5}));

    // Delete: excluded from the run, the count display with it.
    click(0);
    click(5, Qt::ControlModifier);
    key(Qt::Key_Delete);
    EXPECT_EQ(mainList(), (Names{"e.txt", "f.txt", "a.txt", "b.txt"}));
    EXPECT_EQ(form->state().FileCount, 4);
    EXPECT_EQ(form->firstLine(Field::FileCount), "4");
    EXPECT_EQ(newNames(), (Names{"x_1.txt", "x_2.txt", "x_3.txt", "x_4.txt"}));
    // Nothing on disk changed.
    EXPECT_EQ(readFile(files.path("c.txt")), "c.txt");
    EXPECT_EQ(readFile(files.path("d.txt")), "d.txt");
}

TEST_F(ThumbnailWindowTest, OutcomesAreMarkedAsThePlanWindowMarksThem)
{
    files.write("x_2.txt", "outside"); // b.jpg's new name is taken
    // a: done; b: fails; c: done with another extension; x_4.txt: unchanged.
    select({"a.txt", "b.jpg", "c.jpg", "x_4.txt"});
    support.planAction()->trigger();
    ui::PlanWindow* plan = support.planWindow();
    ASSERT_NE(plan, nullptr);
    open();
    view().clearSelection();
    view().setCurrentIndex({});
    QApplication::processEvents();
    const QImage drawn = tiles()->grab().toImage();

    QAbstractItemModel* planRows = plan->view()->model();
    ASSERT_EQ(planRows->rowCount(), 4);
    std::vector<int> cues;
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const int cue = tile(row).data(ui::ThumbnailModel::CueRole).toInt();
        cues.push_back(cue);
        EXPECT_EQ(cue, planRows->index(row, PlanTable::Outcome).data(PlanTable::CueRole).toInt());
        EXPECT_EQ(tile(row).data(ui::ThumbnailModel::NewNameRole),
                  planRows->index(row, PlanTable::NewName).data());
        EXPECT_EQ(tile(row).data(ui::ThumbnailModel::OutcomeRole),
                  planRows->index(row, PlanTable::Outcome).data());
        // The tile's ground is the plan's mark for it.
        const ui::CueLook look = ui::cueLook(static_cast<PlanTable::Cue>(cue), view().palette());
        const QColor expected =
            look.background.isValid() ? look.background : view().palette().color(QPalette::Base);
        const QRect rect = tileRect(row);
        const qreal ratio = drawn.devicePixelRatio();
        const QColor ground =
            drawn.pixelColor(QPoint(static_cast<int>((rect.right() - 3) * ratio),
                                    static_cast<int>((rect.bottom() - 3) * ratio)));
        EXPECT_LE(std::abs(ground.red() - expected.red())
                      + std::abs(ground.green() - expected.green())
                      + std::abs(ground.blue() - expected.blue()),
                  3)
            << ground.name().toStdString() << " for " << expected.name().toStdString();
    }
    using Cue = PlanTable::Cue;
    EXPECT_EQ(cues,
              (std::vector<int>{static_cast<int>(Cue::Plain), static_cast<int>(Cue::Failure),
                                static_cast<int>(Cue::Notice), static_cast<int>(Cue::Unchanged)}));
    EXPECT_EQ(tile(1).data(ui::ThumbnailModel::OutcomeRole).toString(),
              "同名のファイルが既にあります");
}

TEST_F(ThumbnailWindowTest, PicturesAreDrawnFromTheFilesAndOthersGetAPlainTile)
{
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(QColor(200, 30, 30));
    ASSERT_TRUE(photo.save(QString::fromStdString(files.path("photo.png"))));
    select({"photo.png", "notes.txt"});
    ui::ThumbnailWindow& window = open();

    QSignalSpy made(&window.store(), &list::ThumbnailStore::made);
    while (window.store().cachedCount() < 2)
        ASSERT_TRUE(made.wait(10000));
    QApplication::processEvents();
    ASSERT_EQ(shownNames(), (Names{"notes.txt", "photo.png"}));
    const QImage picture = tile(1).data(ui::ThumbnailModel::ImageRole).value<QImage>();
    EXPECT_EQ(picture.size(), QSize(128, 85));
    EXPECT_EQ(tile(1).data(ui::ThumbnailModel::TypeRole).toString(), "PNG");
    EXPECT_TRUE(tile(0).data(ui::ThumbnailModel::ImageRole).value<QImage>().isNull());
    EXPECT_EQ(tile(0).data(ui::ThumbnailModel::TypeRole).toString(), "TXT");
    // Drawn in the picture's box.
    view().clearSelection();
    view().setCurrentIndex({});
    const QImage drawn = tiles()->grab().toImage();
    const QPoint middle = tileRect(1).center() - QPoint(0, 20);
    EXPECT_EQ(drawn.pixelColor(middle * drawn.devicePixelRatio()), QColor(200, 30, 30));

    // Closed, nothing more is asked for.
    window.hide();
    EXPECT_EQ(window.store().pendingCount(), 0u);
}

} // namespace
} // namespace tarnvell::test
