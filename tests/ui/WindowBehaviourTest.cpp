// The windows as a user meets them under a window manager: the information
// window beside the main window and out of the keyboard's way, the start-value
// and step scroll bars under the keyboard, refusals of a drop told after the
// drop, a new destination folder taken away again when nothing went into it,
// a typed destination confirmed every way, and the results of a run.
#include "Form1Fixture.h"

#include "doubles/ScriptedVolumes.h"
#include "platform/LocaleFormats.h"
#include "support/TestEnvironment.h"
#include "ui/Dispmsg.h"
#include "ui/Getdir.h"
#include "ui/HelpWindow.h"
#include "ui/ResultsWindow.h"
#include "ui/RunSupport.h"
#include "ui/WindowPlacement.h"
#include "ui/controls/DirectoryListBox.h"
#include "ui/controls/DriveComboBox.h"
#include "ui/controls/EditField.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/ScrollBarControl.h"
#include "ui/dialogs/WidgetMessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

namespace tarnvell::test {
namespace {

using platform::MsgResult;

// --- The information window -------------------------------------------------

struct PlacementCase {
    const char* what;
    // Rectangles are x, y, width, height. The screen need not start at 0, 0: a panel or a second
    // screen shifts its origin. The last two members are the expected top left corners of both
    // windows after placing.
    QRect screen;
    QRect mainFrame;
    QSize windowFrame;
    QPoint window;
    QPoint mainWindow;
};

TEST(InformationWindowPlacement, BesideTheMainWindowAndOnTheScreen)
{
    const QSize info(336, 343);
    // On the right: 558 + 803 = 1361, and 1361 + 336 still fits into 1920. On the left: 1100 + 803
    // leaves only 17 px, so the window goes to 1100 - 336 = 764. Low on the screen, its top is
    // pulled up to 900 - 343 = 557; under a panel it is pushed down to 32 while the main window
    // keeps its 10. At 1024 px the two need 1139, so the window goes to the right edge, 1024 - 336
    // = 688, and the main window stays.
    const PlacementCase cases[] = {
        {"room on the right", {0, 0, 1920, 1080}, {558, 245, 803, 589}, info, {1361, 245}, {558, 245}},
        {"room on the left only", {0, 0, 1920, 1080}, {1100, 100, 803, 589}, info, {764, 100},
         {1100, 100}},
        // The main window centred on 1280 x 900 leaves 238 px on either side: it
        // gives way to the right-hand side's 336.
        {"1280 x 900, centred", {0, 0, 1280, 900}, {238, 155, 803, 589}, info, {944, 155},
         {141, 155}},
        {"1280 x 900, low on the screen", {0, 0, 1280, 900}, {0, 700, 803, 589}, info, {803, 557},
         {0, 700}},
        {"panel at the top", {0, 32, 1280, 868}, {238, 10, 803, 589}, info, {944, 32}, {141, 10}},
        {"too narrow for both", {0, 0, 1024, 768}, {110, 0, 803, 589}, info, {688, 0}, {110, 0}},
        {"second screen", {1920, 0, 1280, 1024}, {2158, 200, 803, 589}, info, {2864, 200},
         {1920 + 141, 200}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::BesidePlacement placed = ui::placeBeside(c.mainFrame, c.windowFrame, c.screen);
        EXPECT_EQ(placed.window, c.window);
        EXPECT_EQ(placed.mainWindow, c.mainWindow);
        const QRect window(placed.window, c.windowFrame);
        EXPECT_TRUE(c.screen.contains(window)) << c.what;
        // Overlap is ruled out only where both widths fit side by side; the 1024 px row is the one
        // that has to overlap.
        if (c.screen.width() >= c.mainFrame.width() + c.windowFrame.width()) {
            EXPECT_FALSE(window.intersects(QRect(placed.mainWindow, c.mainFrame.size())));
        }
    }
}

// No result means the window is not put under the main one, either because there is room beside it
// or because the two cannot be stacked on the screen.
TEST(WindowPlacement, AWindowWithoutRoomBesideTheMainWindowGoesUnderItWhereItFits)
{
    const QRect screen(0, 0, 1280, 1024);
    struct UnderCase {
        const char* what;
        QRect mainFrame;
        QSize windowFrame;
        std::optional<ui::UnderPlacement> expected;
    };
    // Beside: 500 + 760 = 1260 fits into 1280, so there is no result. Under: the window starts at
    // the main window's bottom edge and is cut to the rest, 1024 - 560 = 464. Kept on the screen:
    // x goes back from 600 to 1280 - 760 = 520. With 24 px left the main window rises to 1024 -
    // 480 - 200 = 344. With 214 px left it would need -16, so it stops at 0 and the window is cut
    // to 464.
    const UnderCase cases[] = {
        {"room on the right: beside it", {0, 0, 500, 560}, {760, 480}, std::nullopt},
        {"no room beside, room under", {0, 0, 803, 560}, {760, 480},
         ui::UnderPlacement{QRect(0, 560, 760, 464), {0, 0}}},
        {"centred main window: under it, kept on the screen", {600, 100, 803, 560}, {760, 480},
         ui::UnderPlacement{QRect(520, 660, 760, 364), {600, 100}}},
        {"too little room under: the main window moves up for the whole window", {0, 800, 803, 200},
         {760, 480}, ui::UnderPlacement{QRect(0, 544, 760, 480), {0, 344}}},
        {"centred on the screen: up only as far as the screen's top", {238, 250, 795, 560}, {760, 480},
         ui::UnderPlacement{QRect(238, 560, 760, 464), {238, 0}}},
        {"a main window too tall for both", {0, 100, 803, 800}, {760, 480}, std::nullopt},
    };
    for (const UnderCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ui::UnderPlacement> placed = ui::placeUnder(c.mainFrame, c.windowFrame, screen, 300);
        EXPECT_EQ(placed, c.expected);
        // These two rules are checked apart from the expected numbers, so a wrongly computed row
        // in the table would be caught as well.
        if (placed) {
            EXPECT_TRUE(screen.contains(placed->window));
            EXPECT_FALSE(placed->window.intersects(QRect(placed->mainWindow, c.mainFrame.size())));
        }
    }
}

// Fills the list and the state directly instead of going through the open dialog, so FileCount and
// the source folder have to be set to match the three entries. The main window is made active
// first, because the tests ask which window and widget hold the keyboard.
class InformationWindow : public Form1Fixture {
protected:
    InformationWindow()
        : form3([this](const std::string& command) { form->Edit2->setTextBytes(command); },
                form.get())
    {
        form->setForm3(&form3);
        for (const char* name : {"A.txt", "B.txt", "C.txt"}) {
            folder.write(name, "x");
            form->ListBox1->entries().add(name);
        }
        state().SourceFolder = folder.folder();
        state().FileCount = 3;
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Press and release at the same point, so the list takes it as a click on the row and not as a
    // drag.
    void click(int row)
    {
        const QPoint at = form->ListBox1->entryRect(row).center();
        QTest::mousePress(form->ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(form->ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    TempFolder folder;
    ui::TForm3 form3;
};

TEST_F(InformationWindow, OpensWithoutTakingTheKeyboardAndEnterExcludesNothing)
{
    form->ListBox1->setFocus();
    click(1);
    ASSERT_TRUE(form3.isVisible());
    EXPECT_EQ(form3.Memo1->firstLine(), "B.txt");
    EXPECT_EQ(QApplication::activeWindow(), form.get());
    // The list still holds the focus, so the keys sent next go where a user's keys would go, not
    // to a button of the information window.
    EXPECT_EQ(QApplication::focusWidget(), form->ListBox1);

    // The focused widget is asked for again at every key; had one of them moved the focus, the
    // next would follow it. An exclusion would bring the count down to 2.
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    EXPECT_EQ(state().FileCount, 3);
    EXPECT_EQ(form->ListBox1->entries().count(), 3);

    // Brought to the front by the user, the keyboard lands on キャンセル, and no
    // button is the window's default.
    for (QPushButton* button : {form3.Button1, form3.Button2, form3.Button3})
        EXPECT_FALSE(button->isDefault()) << button->text().toStdString();
    form3.activateWindow();
    QApplication::setActiveWindow(&form3);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form3));
    EXPECT_EQ(QApplication::focusWidget(), form3.Button3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(state().FileCount, 3);
}

TEST_F(InformationWindow, OpensBesideTheMainWindowOnceAndThenStaysWhereTheUserPutsIt)
{
    const QRect screen = form->screen()->availableGeometry();
    const QRect mainBefore = form->frameGeometry();
    // The information window has not been shown yet, so the size of its frame is borrowed from the
    // main window: outer size minus inner size.
    const QSize frame = mainBefore.size() - form->geometry().size();
    // Worked out from the main window's position before the click, since opening the information
    // window may move the main one as well.
    const ui::BesidePlacement expected = ui::placeBeside(mainBefore, form3.size() + frame, screen);
    click(0);
    ASSERT_TRUE(form3.isVisible());
    EXPECT_EQ(form3.pos(), expected.window);
    EXPECT_EQ(form->pos(), expected.mainWindow);
    EXPECT_TRUE(screen.contains(QRect(form3.pos(), form3.size() + frame)));

    form3.close();
    // Stands for the user dragging the window. Finding it at the same place after the next click
    // shows that the placing beside the main window happens at the first opening only.
    form3.move(form3.pos() + QPoint(-30, 20));
    const QPoint moved = form3.pos();
    click(2);
    EXPECT_EQ(form3.pos(), moved);
}

// --- The start-value and step scroll bars --------------------------------------

struct ScrollKeyCase {
    const char* what;
    Qt::Key key;
    // In start and expected, -1 stands for the bar's minimum and -2 for its maximum, so the rows
    // need not know the range of either bar.
    int start;
    int expected;
};

TEST(ScrollBarKeys, AFocusedScrollBarAnswersTheKeysAPlatformScrollBarDoes)
{
    platform::ScriptedMessageBoxes boxes;
    platform::RecordingHelpViewer help;
    FixedClock clock(localTime(2024, 5, 6, 7, 8, 9));
    ui::TForm1 form(boxes, help, clock);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The page keys move by one as well, just like the arrows, and Left at the minimum stays where
    // it is.
    const ScrollKeyCase cases[] = {
        {"right", Qt::Key_Right, 10, 11},  {"left", Qt::Key_Left, 10, 9},
        {"down", Qt::Key_Down, 10, 11},    {"up", Qt::Key_Up, 10, 9},
        {"page down", Qt::Key_PageDown, 10, 11}, {"page up", Qt::Key_PageUp, 10, 9},
        {"home", Qt::Key_Home, 10, -1},    {"end", Qt::Key_End, 10, -2},
        {"left at the start", Qt::Key_Left, -1, -1},
    };
    struct Bar {
        ui::ScrollBarControl* bar;
        ui::MemoField* memo;
    };
    for (const Bar& b : {Bar{form.ScrollBar1, form.Memo4}, Bar{form.ScrollBar2, form.Memo7}}) {
        for (const ScrollKeyCase& c : cases) {
            SCOPED_TRACE(b.bar->objectName().toStdString() + ": " + c.what);
            const auto value = [&](int v) {
                return v == -1 ? b.bar->minimum() : v == -2 ? b.bar->maximum() : v;
            };
            // Sets the position anew for every row, so a key's result does not depend on the row
            // before.
            b.bar->setPosition(value(c.start));
            b.bar->setFocus();
            ASSERT_TRUE(b.bar->hasFocus());
            QTest::keyClick(b.bar, c.key);
            EXPECT_EQ(b.bar->position(), value(c.expected));
            // The handler ran: the field shows the value.
            EXPECT_EQ(b.memo->firstLine(), std::to_string(value(c.expected)));
        }
    }
}

// --- Refusals of a drop -------------------------------------------------------

struct DropCase {
    const char* what;
    // A function and not a string, because the paths of the temporary folders are known only once
    // the test runs.
    std::function<std::string(const TempFolder&)> uris;
    const char* refusalStart;
};

TEST(DropRefusals, AreShownOnlyAfterTheDropHasFinished)
{
    TempFolder files;
    files.write("a.jpg", "x");
    files.makeDir("album");
    files.makeDir("other");
    TempFolder elsewhere;
    elsewhere.write("b.jpg", "x");
    const DropCase cases[] = {
        {"a web address", [](const TempFolder&) { return std::string("https://example.org/a.jpg\r\n"); },
         "ここに置けるのは"},
        {"a folder", [](const TempFolder& f) { return "file://" + f.path("album") + "\r\n"; },
         "フォルダーは選択できません"},
        {"files of two folders",
         [&elsewhere](const TempFolder& f) {
             return "file://" + f.path("a.jpg") + "\r\nfile://" + elsewhere.path("b.jpg") + "\r\n";
         },
         "選択できるのは一つのフォルダー内のファイルだけです"},
    };
    // Real boxes, because the test asks Qt whether a modal widget is up at a given moment.
    platform::WidgetMessageBoxes boxes(QStringLiteral("Tarnvell"));
    platform::RecordingHelpViewer help;
    FixedClock clock(localTime(2024, 5, 6, 7, 8, 9));
    ui::TForm1 form(boxes, help, clock);
    form.show();
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(c.uris(files)));
        QWidget* viewport = form.ListBox1->viewport();
        // The enter event goes first, in the order a real drag delivers them. Both are sent to the
        // viewport, the widget under the mouse.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent returns only when the handlers have finished. A refusal shown from within the
        // handler would open its box right here and wait, with nobody set to answer it.
        QCoreApplication::sendEvent(viewport, &drop);
        // The drop has returned to the program it came from with no box up.
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(form.state().FileCount, 0);

        QString told;
        // Runs once events are processed again, inside the loop of the box that the refusal opens.
        // It keeps the text and closes the box; if there is none, told stays empty and the check
        // below fails.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                told = box->text();
                box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click()
                                             : box->buttons().front()->click();
            }
        });
        QTest::qWait(0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(told.startsWith(QString::fromUtf8(c.refusalStart))) << told.toStdString();
        // The box has to be gone before the next row, whose first check would otherwise find it
        // still open.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// --- A new destination folder that nothing went into ----------------------------

// Answers from the script; at the question named, something else puts a file
// into the new folder first.
class BoxesThatFillTheFolder : public platform::ScriptedMessageBoxes {
public:
    std::string fillAt; // the start of a question's text
    std::string folder;
    platform::MsgResult MessageDlg(const std::string& text, platform::MsgKind kind,
                                   platform::MsgButtons buttons, int helpContext) override
    {
        // rfind with position 0 compares the beginning only. An empty fillAt matches any text, so
        // it is ruled out first and means that nothing is put in.
        if (!fillAt.empty() && text.rfind(fillAt, 0) == 0) {
            // Written before the answer is returned, so while the question is still open. Opening
            // for writing is enough to create an empty file; folder has to end with a slash.
            FILE* file = std::fopen((folder + "someone-elses.jpg").c_str(), "w");
            if (file != nullptr)
                std::fclose(file);
        }
        return ScriptedMessageBoxes::MessageDlg(text, kind, buttons, helpContext);
    }
};

struct NewFolderCase {
    const char* what;
    // Pointers to members, since the table is made before any form exists; each row is applied to
    // the form of its own round.
    QAction* ui::TForm1::*mode;
    QAction* ui::TForm1::*confirm;
    std::vector<MsgResult> answers; // after the folder's creation and its notice
    bool filledMeanwhile;
    bool folderStays;
    // Looked at only when the folder stays.
    int filesInIt;
};

TEST(NewDestinationFolder, IsRemovedWhenTheRunPutNothingIntoItAndItIsStillEmpty)
{
    // Rows with one answer are asked once for the whole batch, the others once per file. The last
    // row differs from the first only in the file put in from outside, and that alone must keep
    // the folder.
    const NewFolderCase cases[] = {
        {"copy, batch answered No", &ui::TForm1::CopyC2, &ui::TForm1::T1, {MsgResult::No}, false,
         false, 0},
        {"move, batch answered No", &ui::TForm1::MoveM1, &ui::TForm1::T1, {MsgResult::No}, false,
         false, 0},
        {"copy, every file answered No", &ui::TForm1::CopyC2, &ui::TForm1::E2,
         {MsgResult::No, MsgResult::No}, false, false, 0},
        {"copy, one file copied", &ui::TForm1::CopyC2, &ui::TForm1::E2,
         {MsgResult::No, MsgResult::Ok}, false, true, 1},
        {"copy, batch answered OK", &ui::TForm1::CopyC2, &ui::TForm1::T1, {MsgResult::Ok}, false,
         true, 2},
        {"copy, batch No, another program's file in it", &ui::TForm1::CopyC2, &ui::TForm1::T1,
         {MsgResult::No}, true, true, 1},
    };
    for (const NewFolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder files;
        TempFolder parent;
        files.write("a.jpg", "a");
        files.write("b.jpg", "b");
        const std::string dest = parent.path("new") + "/";
        BoxesThatFillTheFolder boxes;
        platform::RecordingHelpViewer help;
        FixedClock clock(localTime(2024, 5, 6, 7, 8, 9));
        ui::TForm1 form(boxes, help, clock);
        (form.*c.mode)->trigger();
        (form.*c.confirm)->trigger();
        // The list and the state are filled by hand, so FileCount has to match the two entries
        // added here.
        form.ListBox1->entries().add("a.jpg");
        form.ListBox1->entries().add("b.jpg");
        form.state().FileCount = 2;
        form.state().SourceFolder = files.folder();
        form.setFirstLine(core::Field::FileCount, "2");
        form.setFirstLine(core::Field::NamePart, "IMG_");
        form.Edit1->setTextBytes(dest);
        if (c.filledMeanwhile) {
            // The question about creating the folder starts with the folder's path, so this prefix
            // passes it over. The file is put in at a later question, when the folder already
            // exists.
            boxes.fillAt = "2";
            boxes.folder = dest;
        }
        // Answers are used up in the order the boxes appear: create the folder, acknowledge the
        // notice, then whatever the row says about the files.
        boxes.answers({MsgResult::Yes, MsgResult::Ok});
        for (MsgResult answer : c.answers)
            boxes.answer(answer);

        form.Button3->click();

        // Stops here if the folder was not asked about, since the next line reads the first text.
        ASSERT_GE(boxes.texts().size(), 2u);
        EXPECT_EQ(boxes.texts()[0], dest + " は有りません。作成しますか？。");
        EXPECT_EQ(exists(parent.path("new")), c.folderStays);
        if (c.folderStays) {
            EXPECT_EQ(static_cast<int>(QDir(QString::fromStdString(dest))
                                           .entryList(QDir::Files | QDir::NoDotAndDotDot)
                                           .size()),
                      c.filesInIt);
        }
        // Holds for the move as well, because its batch was answered with No.
        EXPECT_TRUE(exists(files.path("a.jpg")));
    }
}

// --- A destination typed into the folder window ----------------------------------

struct TypedDestinationCase {
    const char* what;
    bool sameAsLastTime; // the folder typed is the one handed over before
    // Gets the open folder window and the folder's path; it has to type the path and confirm it,
    // leaving the window closed.
    std::function<void(ui::TForm2&, const QString&)> typeAndConfirm;
};

// Selecting everything makes the first key replace the old text. The keys are sent one by one, so
// whatever the window does on a change happens at each partial path too.
void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

TEST(TypedDestination, IsTakenHoweverItIsTypedAndConfirmed)
{
    TempFolder temp;
    const std::string root = platform::normalFolder(temp.folder());
    temp.makeDir("dest");
    temp.makeDir("other");
    const std::string other = root + "/other";
    // In the editing row five Backspaces take off the five characters of /typo, and the leading
    // slash is then selected and typed over with itself. The final text equals the path, but it
    // was reached by edits in the middle of the field.
    const TypedDestinationCase cases[] = {
        {"Return in the field", false,
         [](ui::TForm2& f, const QString& t) {
             typeInto(f.Edit1(), t);
             QTest::keyClick(f.Edit1(), Qt::Key_Return);
         }},
        {"OK with the mouse", false,
         [](ui::TForm2& f, const QString& t) {
             typeInto(f.Edit1(), t);
             QTest::mouseClick(f.BitBtn1(), Qt::LeftButton);
         }},
        {"after editing the selection", false,
         [](ui::TForm2& f, const QString& t) {
             typeInto(f.Edit1(), t + QStringLiteral("/typo"));
             for (int i = 0; i < 5; ++i)
                 QTest::keyClick(f.Edit1(), Qt::Key_Backspace);
             f.Edit1()->setSelection(0, 1);
             QTest::keyClicks(f.Edit1(), QStringLiteral("/"));
             QTest::keyClick(f.Edit1(), Qt::Key_Return);
         }},
        {"after a volume change", false,
         [](ui::TForm2& f, const QString& t) {
             f.DriveComboBox1()->setCurrentIndex(f.DriveComboBox1()->currentIndex() == 0 ? 1 : 0);
             typeInto(f.Edit1(), t);
             QTest::mouseClick(f.BitBtn1(), Qt::LeftButton);
         }},
        {"Return, the same folder as last time", true,
         [](ui::TForm2& f, const QString& t) {
             typeInto(f.Edit1(), t);
             QTest::keyClick(f.Edit1(), Qt::Key_Return);
         }},
        {"OK, the same folder as last time", true,
         [](ui::TForm2& f, const QString& t) {
             typeInto(f.Edit1(), t);
             QTest::mouseClick(f.BitBtn1(), Qt::LeftButton);
         }},
        {"after a volume change, the same folder as last time", true,
         [](ui::TForm2& f, const QString& t) {
             f.DriveComboBox1()->setCurrentIndex(f.DriveComboBox1()->currentIndex() == 0 ? 1 : 0);
             typeInto(f.Edit1(), t);
             QTest::keyClick(f.Edit1(), Qt::Key_Return);
         }},
    };
    for (const TypedDestinationCase& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ScriptedMessageBoxes boxes;
        platform::RecordingHelpViewer help;
        FixedClock clock(localTime(2024, 5, 6, 7, 8, 9));
        // Two volumes, so the rows with a volume change always have another one to switch to:
        // index 0 goes to 1, and anything else goes to 0.
        platform::ScriptedVolumes volumes({"/", root}, root);
        ui::TForm1 form(boxes, help, clock);
        ui::TForm2 form2(form, volumes, boxes);
        form.setForm2(&form2);
        form.CopyC2->trigger();
        form.state().FileCount = 1;
        // Hands the folder over once before the real attempt, so that typing it again gives the
        // form a value it has already had.
        if (c.sameAsLastTime) {
            // The same destination as for the last batch, chosen in the list.
            QTest::mouseClick(form.Button2, Qt::LeftButton);
            form2.DirectoryListBox1()->setDirectory(other);
            QTest::mouseClick(form2.BitBtn1(), Qt::LeftButton);
            ASSERT_EQ(form.state().DestFolder, other + "/");
        }
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        // The click comes back with the folder window still open, so the test can work on it
        // directly instead of through a timer.
        ASSERT_TRUE(form2.isVisible());
        // Opening the window empties the destination. The folder typed must therefore be handed
        // over even when it equals the last one; skipping it as unchanged would leave the
        // destination empty.
        ASSERT_EQ(form.state().DestFolder, "");
        c.typeAndConfirm(form2, QString::fromStdString(other));
        EXPECT_FALSE(form2.isVisible());
        EXPECT_EQ(form.state().DestFolder, other + "/");
        // The field shows the path shortened by the form's own minimizeName, so the expected text
        // is made with the same call.
        EXPECT_EQ(form.Memo9->firstLine(), form.minimizeName(other + "/", 300));
        EXPECT_TRUE(form.Button3->isEnabled());
    }
}

// --- The help window ---------------------------------------------------------------

struct HelpStep {
    const char* what;
    // The steps run on one window in the order given, and Back and Forward depend on it: after
    // copy.html and folder.html, Back has to reach the first and Forward the second.
    std::function<void(ui::HelpWindow&)> act;
    const char* page;
};

TEST(HelpWindowContents, HighlightsThePageShownHoweverItWasReached)
{
    ui::HelpWindow window;
    // Finds the row by the page name kept under Qt::UserRole, not by the title shown. If no row
    // has that page nothing is clicked, and the check of the current page fails.
    const auto clickInList = [](ui::HelpWindow& w, const char* page) {
        for (int row = 0; row < w.pageList()->count(); ++row)
            if (w.pageList()->item(row)->data(Qt::UserRole).toString() == QLatin1String(page))
                QTest::mouseClick(w.pageList()->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  w.pageList()->visualItemRect(w.pageList()->item(row)).center());
    };
    const HelpStep steps[] = {
        {"a followed link",
         [](ui::HelpWindow& w) { w.browser()->setSource(QUrl(QStringLiteral("qrc:/manual/copy.html"))); },
         "copy.html"},
        {"another link", [](ui::HelpWindow& w) { w.browser()->setSource(QUrl(QStringLiteral("qrc:/manual/folder.html"))); },
         "folder.html"},
        {"back", [](ui::HelpWindow& w) { QTest::mouseClick(w.backButton(), Qt::LeftButton); }, "copy.html"},
        {"forward", [](ui::HelpWindow& w) { QTest::mouseClick(w.forwardButton(), Qt::LeftButton); },
         "folder.html"},
        {"the list", [&](ui::HelpWindow& w) { clickInList(w, "safety.html"); }, "safety.html"},
        {"a help context", [](ui::HelpWindow& w) { w.showPage(QStringLiteral("sort.html")); }, "sort.html"},
    };
    for (const HelpStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(window);
        EXPECT_EQ(window.currentPage(), QLatin1String(step.page));
        // Without a highlighted row the next line would read through a null pointer, so the test
        // stops here.
        ASSERT_NE(window.pageList()->currentItem(), nullptr);
        EXPECT_EQ(window.pageList()->currentItem()->data(Qt::UserRole).toString(),
                  QLatin1String(step.page));
    }
}

TEST(HelpWindowContents, EscapeAndCtrlWCloseTheWindow)
{
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(keys.toString().toStdString());
        ui::HelpWindow window;
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The keys are sent to the browser and to the list in turn, since either may hold the
        // focus and handle keys itself. The window is shown again each time because the keys
        // before have closed it.
        for (QWidget* focus : {static_cast<QWidget*>(window.browser()),
                               static_cast<QWidget*>(window.pageList())}) {
            window.show();
            QApplication::setActiveWindow(&window);
            focus->setFocus();
            QTest::keySequence(focus, keys);
            EXPECT_FALSE(window.isVisible()) << focus->metaObject()->className();
        }
    }
}

// --- The results of a run ------------------------------------------------------------

struct ResultsCase {
    const char* what;
    // Names the menu action by member pointer, as every row gets a form of its own.
    QAction* ui::TForm1::*mode;
    const char* done; // what the summary says was done
};

TEST(RunResults, TheResultsWindowShowsWhatARunWithoutFailuresDid)
{
    const ResultsCase cases[] = {
        {"rename", &ui::TForm1::CopyC1, "名称変更"},
        {"copy", &ui::TForm1::CopyC2, "コピー"},
        {"move", &ui::TForm1::MoveM1, "移動"},
        {"delete", &ui::TForm1::DeleteD1, "削除"},
    };
    for (const ResultsCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder files;
        // Holds only the journal, apart from the source and destination folders, so the run's
        // files and its records do not mix.
        TempFolder state{TempFolder::InMemory};
        TempFolder dest;
        platform::ScriptedMessageBoxes boxes;
        platform::RecordingHelpViewer help;
        FixedClock clock(localTime(2024, 5, 6, 7, 8, 9));
        ui::TForm1 form(boxes, help, clock);
        // Attached before the run starts, as the results window it offers afterwards has to tell
        // about that run.
        ui::RunSupport support(form, boxes,
                               QString::fromStdString(state.path("tarnvell/journal.sqlite")));
        (form.*c.mode)->trigger();
        form.N1->trigger();
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            files.write(name, name);
            form.ListBox1->entries().add(name);
        }
        // Nothing came through the open dialog, so the count, the source folder and the fields
        // that a selection would fill are set here one by one.
        form.state().FileCount = 3;
        form.state().SourceFolder = files.folder();
        form.setFirstLine(core::Field::FileCount, "3");
        form.setFirstLine(core::Field::NamePart, "IMG_");
        form.setFirstLine(core::Field::Extension, "txt");
        form.Edit1->setTextBytes(dest.folder());

        form.Button3->click();
        // The run has to end without a box. The text after << is evaluated only on failure, so
        // front() is not called on an empty list.
        ASSERT_TRUE(boxes.shown().empty()) << boxes.texts().front();

        support.resultsAction()->trigger();
        ui::ResultsWindow& results = support.results();
        EXPECT_TRUE(results.isVisible());
        const QString summary = results.summary()->text();
        EXPECT_TRUE(summary.contains(QString::fromUtf8(c.done))) << summary.toStdString();
        EXPECT_TRUE(summary.contains(QStringLiteral("完了: 3 件"))) << summary.toStdString();
        // The clock is fixed, so start and end of the run fall on the same second, and the summary
        // can be compared with the exact text from the same two format functions.
        const std::string when = platform::DateToStr(clock.now()) + " " + platform::TimeToStr(clock.now());
        EXPECT_TRUE(summary.contains(QString::fromStdString(when))) << summary.toStdString();
        // The summary counts three files done while the list stays empty: after a run without
        // failures there is no row to show.
        EXPECT_EQ(results.list()->topLevelItemCount(), 0);
        results.hide();
    }
}

} // namespace
} // namespace tarnvell::test
