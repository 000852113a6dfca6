// Every control of the main window at its place and size, with its text, hint,
// font height and colour as the layout tables give them; the menu bar; the tab
// order; the window's frame.
#include "Form1Fixture.h"

#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/ScrollBarControl.h"
#include "ui/controls/UpDownControl.h"
#include "ui/controls/RadioGroup.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QApplication>
#include <QFontInfo>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>

#include <optional>

namespace tarnvell::test {
namespace {

// One expected control. The layout test looks each row up by name, and three members can switch a
// check off: a null text, a zero pixelHeight and an empty colour. The hint and the visibility are
// compared for every row, so an empty hint demands that the control has no tooltip at all.
struct ControlRow {
    const char* name;
    const char* parent; // object name of the parent: "ClientArea" for the window itself
    QRect geometry; // labels: only the top-left corner counts, they size to their text
    const char* text; // caption after start-up; nullptr where a control has none
    const char* hint; // tooltip; "" where no hint is shown
    int pixelHeight; // character height in pixels; 0 where not checked
    bool bold;
    std::optional<QColor> colour; // text or caption colour
    // Compared through isVisibleTo, so false means the control itself is hidden, not that the
    // window has yet to be shown. The default lets a row leave the member out.
    bool visible = true;
};

// These must stay above kRows: the rows copy them into their optionals, and objects at namespace
// scope are initialised in the order in which one source file defines them.
const QColor aqua(0, 255, 255);
const QColor yellow(255, 255, 0);
const QColor black(0, 0, 0);
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);

// Positions are relative to the parent in each row, not to the window. Label2 at (24, 36) in
// GroupBox1, itself at (392, 256), therefore appears at (416, 292) in ClientArea. Moving a group
// changes its own row and none of its children's.
const ControlRow kRows[] = {
    {"Label1", "ClientArea", {8, 96, 70, 15}, "ファイル数", "", 15, true, aqua},
    {"Label14", "ClientArea", {640, 464, 153, 20}, "Tarnvellexe", "", 23, true, aqua},
    {"Label15", "ClientArea", {656, 496, 126, 20}, "2002.9  Ver 1.2", "", 18, true, aqua},
    {"Image1", "ClientArea", {160, 332, 220, 180}, nullptr, "", 0, false, {}},
    {"Image2", "ClientArea", {176, 48, 41, 25}, nullptr, "", 0, false, {}, false},
    {"Button1", "ClientArea", {8, 48, 137, 33}, "ファイル選択", "ファイル選択", 15, true, black},
    {"Memo5", "ClientArea", {8, 8, 361, 25}, nullptr, "ホルダー(元）", 15, true, black},
    {"ListBox1", "ClientArea", {10, 120, 135, 401}, nullptr, "選択ファイルリスト", 15, true, {}},
    {"GroupBox1", "ClientArea", {392, 256, 241, 133}, " ファイル名指定 ", "", 15, true, aqua},
    {"GroupBox2", "ClientArea", {392, 400, 241, 113}, " 数値名部詳細 ", "", 15, true, aqua},
    {"GroupBox3", "ClientArea", {392, 136, 241, 105}, " 設定ファイル名 ", "", 15, true, aqua},
    {"Button3", "ClientArea", {276, 48, 101, 33}, "名変 実行", "実行", 15, true, black},
    {"GroupBox4", "ClientArea", {392, 12, 381, 113}, "", "", 15, true, aqua},
    {"RadioGroup1", "ClientArea", {640, 136, 137, 125}, " ﾀｲﾑｽﾀﾝﾌﾟ変更 ",
     "タイムスタンプ変更指定", 15, true, aqua},
    {"Panel1", "ClientArea", {276, 96, 105, 205}, nullptr, "", 0, false, {}},
    {"RadioGroup2", "ClientArea", {160, 88, 105, 217}, " ソート ", "ソート条件指定", 15, true,
     aqua},
    {"GroupBox5", "ClientArea", {640, 276, 141, 165}, "日時指定", "タイムスタンプ指定", 15, true,
     yellow},
    {"Edit2", "ClientArea", {556, 392, 73, 26}, "Edit2", "", 18, false, black, false},
    {"Memo6", "ClientArea", {88, 88, 57, 25}, nullptr, "", 17, true, black},
    {"Label2", "GroupBox1", {24, 36, 86, 15}, "ファイル名部", "", 15, true, yellow},
    {"Label3", "GroupBox1", {16, 72, 96, 15}, "数値名部桁数", "", 15, true, yellow},
    {"Label4", "GroupBox1", {44, 104, 64, 15}, "拡張子部", "", 15, true, yellow},
    {"Memo1", "GroupBox1", {124, 32, 89, 25}, nullptr, "ファイル名頭部", 15, true, black},
    {"Memo2", "GroupBox1", {124, 64, 49, 25}, nullptr, "数値部桁数", 15, true, black},
    {"Memo3", "GroupBox1", {124, 100, 89, 25}, nullptr, "拡張子名", 15, true, black},
    {"UpDown1", "GroupBox1", {184, 64, 37, 29}, nullptr, "", 0, false, {}},
    {"Label5", "GroupBox2", {8, 40, 64, 15}, "初期数値", "", 15, true, yellow},
    {"Label6", "GroupBox2", {16, 80, 54, 15}, "ステップ", "", 15, true, yellow},
    {"Memo4", "GroupBox2", {80, 36, 57, 25}, nullptr, "初期数値（整数）", 15, true, black},
    {"Memo7", "GroupBox2", {80, 76, 57, 25}, nullptr, "増加ステップ（整数）", 15, true, black},
    {"ScrollBar1", "GroupBox2", {144, 40, 81, 25}, nullptr, "", 0, false, {}},
    {"ScrollBar2", "GroupBox2", {144, 76, 81, 25}, nullptr, "", 0, false, {}},
    {"Memo8", "GroupBox3", {52, 64, 165, 25}, nullptr, "設定初期ファイル名", 15, true, black},
    {"RadioButton1", "GroupBox3", {24, 20, 169, 25}, "名称＋数値", "", 15, true, aqua},
    {"RadioButton2", "GroupBox3", {24, 40, 137, 21}, "数値＋名称", "", 15, true, aqua},
    {"Memo9", "GroupBox4", {28, 72, 337, 25}, nullptr, "ホルダー（先）", 15, true, black},
    // Its caption in the button text colour: yellow on the button face could not be read.
    {"Button2", "GroupBox4", {36, 26, 93, 39}, "参 照", "ホルダー設定", 15, true, black},
    {"Edit1", "GroupBox4", {256, 36, 73, 20}, "Edit1", "", 12, false, black, false},
    {"ListBox2", "GroupBox4", {212, 32, 25, 25}, nullptr, "", 15, true, {}, false},
    {"Label11", "Panel1", {12, 8, 80, 18}, "【チェック】", "", 18, true, blue},
    {"Label7", "Panel1", {16, 48, 53, 17}, "名称変更", "", 17, true, red},
    {"Label8", "Panel1", {16, 74, 53, 17}, "一括確認", "", 17, true, red},
    {"Label9", "Panel1", {12, 112, 81, 17}, "ﾀｲﾑｽﾀﾝﾌﾟ", "", 17, true, blue},
    {"Label10", "Panel1", {16, 154, 63, 17}, "変更なし", "", 17, true, red},
    {"Label12", "GroupBox5", {8, 32, 90, 15}, "yy/mm/dd＝", "", 15, true, yellow},
    {"Label13", "GroupBox5", {12, 96, 82, 15}, "hh:mm:ss＝", "", 15, true, yellow},
    {"Memo10", "GroupBox5", {16, 56, 105, 25}, nullptr, "指定年月日", 15, true, black},
    {"Memo11", "GroupBox5", {16, 120, 109, 25}, nullptr, "指定時刻", 15, true, black},
};

// Returns the caption by trying the widget classes that have one. Radio buttons are covered by
// QAbstractButton. The tab-order test also uses this to label the widgets it visits.
QString textOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    // Memos, lists and scroll bars end here with a null string. The layout rows avoid the
    // comparison with a null text, and in the tab-order test the label then simply ends at the
    // slash, as in "Memo6/".
    return {};
}

// Reads the palette role that the kind of widget draws its text with. The Active group is named
// explicitly so that the answer does not depend on whether the window has the focus or the control
// is disabled.
QColor colourOf(const QWidget* widget)
{
    // Radio buttons are left out because their caption is drawn on the window background in
    // WindowText, not on a button face; they fall through to the last return.
    if (qobject_cast<const QAbstractButton*>(widget) != nullptr
        && qobject_cast<const QRadioButton*>(widget) == nullptr)
        return widget->palette().color(QPalette::Active, QPalette::ButtonText);
    if (qobject_cast<const QPlainTextEdit*>(widget) != nullptr
        || qobject_cast<const QLineEdit*>(widget) != nullptr)
        return widget->palette().color(QPalette::Active, QPalette::Text);
    return widget->palette().color(QPalette::Active, QPalette::WindowText);
}

using LayoutTest = Form1Fixture;

// Runs on a form that was just constructed and never shown, so the table describes the state at
// start-up. findChild searches all descendants, which is why the parent is checked separately: a
// control placed in the wrong group would still be found.
TEST_F(LayoutTest, EveryControlIsWhereTheLayoutPutsItWithItsTextHintFontAndColour)
{
    for (const ControlRow& row : kRows) {
        // Adds the control's name to each failure message, since every row fails on the same
        // source lines.
        SCOPED_TRACE(row.name);
        const QWidget* widget = form->findChild<QWidget*>(row.name);
        // The two ASSERTs end the whole test because the lines below dereference these pointers.
        // The EXPECTs let the remaining rows run, so one pass reports every misplaced control.
        ASSERT_NE(widget, nullptr);
        ASSERT_NE(widget->parentWidget(), nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), row.parent);
        // Places are in the parent's client area; a panel's border width moves it in.
        const QPoint client = QString(row.parent) == "Panel1"
            ? widget->parentWidget()->contentsRect().topLeft()
            : QPoint();
        // Rows named Image are held to their full rectangle even if the widget is a QLabel, since
        // a picture does not size itself to a text. The panel's offset is added in the label
        // branch alone, which is enough while the rows under Panel1 are all labels.
        if (qobject_cast<const QLabel*>(widget) != nullptr
            && !QString(row.name).startsWith("Image")) {
            EXPECT_EQ(widget->pos(), row.geometry.topLeft() + client);
        } else {
            EXPECT_EQ(widget->geometry(), row.geometry);
        }
        if (row.text != nullptr) {
            EXPECT_EQ(textOf(widget), row.text);
        }
        EXPECT_EQ(widget->toolTip(), row.hint);
        if (row.pixelHeight != 0) {
            EXPECT_EQ(widget->font().pixelSize(), row.pixelHeight);
            EXPECT_EQ(widget->font().bold(), row.bold);
        }
        if (row.colour) {
            EXPECT_EQ(colourOf(widget), *row.colour);
        }
        // isVisibleTo answers whether the control would appear if the form were shown, so no
        // show() is needed. isVisible() would be false for every row here.
        EXPECT_EQ(widget->isVisibleTo(form.get()), row.visible);
    }
}

// Panel1 measures 105 by 205; a border of 4 on each side leaves 97 by 197, starting at (4, 4).
TEST_F(LayoutTest, StatusPanelHasABorderWidthOfFour)
{
    EXPECT_EQ(form->Panel1->contentsRect(), QRect(4, 4, 97, 197));
    // The table gives Label11 the place (12, 8) in the panel's client area, which the border moves
    // to (16, 12).
    EXPECT_EQ(form->Label11->pos(), QPoint(16, 12));
}

// A tooltip text that is set need not pop up: GroupBox5 carries one according to the table, yet
// hovering over it must show nothing.
TEST_F(LayoutTest, OnlyHintsMarkedShownAreShown)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Sends the tooltip event straight to the widget, which avoids moving the mouse and waiting
    // for the hover delay. sendEvent returns after the event has been handled, so the visibility
    // can be read at once.
    const auto hoverShowsHint = [](QWidget* widget) {
        const QPoint inside(widget->width() / 2, widget->height() - 3);
        QHelpEvent event(QEvent::ToolTip, inside, widget->mapToGlobal(inside));
        QApplication::sendEvent(widget, &event);
        return QToolTip::isVisible();
    };
    // The two cases that expect no tooltip come first. A tooltip left on screen by Memo10 would
    // make isVisible() true for whatever is asked after it.
    EXPECT_FALSE(hoverShowsHint(form->GroupBox5));
    // Qt passes a tooltip event that a widget does not accept on to its parent, so hovering over
    // this label could still bring up the hint of the group around it.
    EXPECT_FALSE(hoverShowsHint(form->Label12)); // inside GroupBox5, no hint of its own
    EXPECT_TRUE(hoverShowsHint(form->Memo10));
}

TEST_F(LayoutTest, LayoutFlagsOfTheFieldsAndTheRangesOfTheSpinners)
{
    // The field's name is streamed into the assertion because the loop shares one line between all
    // the fields.
    for (const char* readOnly : {"Memo5", "Memo2", "Memo4", "Memo7", "Memo8"})
        EXPECT_TRUE(form->findChild<ui::MemoField*>(readOnly)->isReadOnly()) << readOnly;
    for (const char* editable : {"Memo1", "Memo3", "Memo6", "Memo9", "Memo10", "Memo11"})
        EXPECT_FALSE(form->findChild<ui::MemoField*>(editable)->isReadOnly()) << editable;
    EXPECT_FALSE(form->Memo8->wordWrap());
    EXPECT_FALSE(form->Memo8->wantReturns());
    // The name part and the extension are one-line fields: used whole.
    for (const char* oneLine : {"Memo1", "Memo3"}) {
        EXPECT_FALSE(form->findChild<ui::MemoField*>(oneLine)->wordWrap()) << oneLine;
        EXPECT_FALSE(form->findChild<ui::MemoField*>(oneLine)->wantReturns()) << oneLine;
    }
    for (const char* memoDefaults : {"Memo6", "Memo9"}) {
        EXPECT_TRUE(form->findChild<ui::MemoField*>(memoDefaults)->wordWrap()) << memoDefaults;
        EXPECT_TRUE(form->findChild<ui::MemoField*>(memoDefaults)->wantReturns()) << memoDefaults;
    }
    EXPECT_EQ(form->Memo5->palette().color(QPalette::Base), QColor(192, 192, 192));
    EXPECT_EQ(form->Memo8->palette().color(QPalette::Base), QColor(192, 192, 192));
    EXPECT_EQ(form->ClientArea->palette().color(QPalette::Window), QColor(0, 128, 128));
    EXPECT_EQ(form->font().pixelSize(), 18);
    EXPECT_FALSE(form->font().bold());
    // The window's Japanese font is drawn in its substitute, which the font
    // names directly.
    EXPECT_TRUE(QFont::substitutes("ＭＳ Ｐゴシック").contains("IPAPGothic", Qt::CaseInsensitive));
    // family() returns the name the font was asked for, while QFontInfo reports the font that was
    // really matched. Checking both shows that the substitute is requested and also present on the
    // machine, so the test needs these fonts installed.
    EXPECT_EQ(form->font().family(), "IPAPGothic");
    EXPECT_EQ(QFontInfo(form->font()).family(), "IPAPGothic");
    // A prefix is enough here, so a matched family with a longer name also passes.
    EXPECT_TRUE(QFontInfo(form->Label14->font()).family().startsWith("Nimbus Mono PS"));
    EXPECT_TRUE(QFontInfo(form->Label15->font()).family().startsWith("Nimbus Roman"));

    QStringList items;
    for (int i = 0; i < form->RadioGroup1->count(); ++i)
        items << form->RadioGroup1->button(i)->text();
    // The order counts as much as the texts, since code picks an entry by its index: button(2) is
    // the given date and time, and the run tests click it by that number. The blank at the end of
    // that caption is part of the expected text.
    EXPECT_EQ(items, QStringList({"変更なし", "システム日時", "指定日時 ", "撮影日時"}));
    items.clear();
    for (int i = 0; i < form->RadioGroup2->count(); ++i)
        items << form->RadioGroup2->button(i)->text();
    EXPECT_EQ(items, QStringList({"OFF", "Ｆ名正順", "Ｆ名逆順", "Ｆ長正順", "Ｆ長逆順",
                                  "日時正順", "日時逆順"}));
}

// Grows the window by 200 by 150, then makes it 300 by 200 smaller than at first, and expects the
// sampled controls to keep their rectangles both times.
TEST_F(LayoutTest, FrameIsResizableWithoutMaximiseAndControlsStayPut)
{
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    // Qt holds back the resize event of a hidden widget until it is shown, so without this call
    // nothing would have had a chance to move the controls.
    form->show();
    const QRect before = form->GroupBox5->geometry();
    const QRect listBefore = form->ListBox1->geometry();
    const QSize size = form->size();
    form->resize(size.width() + 200, size.height() + 150);
    EXPECT_EQ(form->GroupBox5->geometry(), before);
    EXPECT_EQ(form->ListBox1->geometry(), listBefore);
    form->resize(size.width() - 300, size.height() - 200);
    // The exact size must be taken over; a minimum size on the window would stop it from shrinking
    // this far.
    EXPECT_EQ(form->size(), QSize(size.width() - 300, size.height() - 200));
    EXPECT_EQ(form->GroupBox5->geometry(), before);
    EXPECT_EQ(form->ListBox1->geometry(), listBefore);
}

struct MenuRow {
    const char* top;
    std::vector<const char*> items; // "-" for a separator
};

// Checks the menus twice: first by position, for order, captions and separators, then through the
// form's members. The captions are compared with their ampersands, which covers the access
// letters.
TEST_F(LayoutTest, MenuBarHasItsItemsCaptionsAndAccessLetters)
{
    const MenuRow rows[] = {
        {"ファイル(&F)", {"選択(&S)", "-", "終了(&X)"}},
        {"モード(&M)", {"Rename(&R)", "Copy(&C)", "Move(&M)", "Delete(&D)"}},
        {"実行確認(&K)", {"なし(&N)", "一括(&T)", "個別(&E)"}},
        {"ソート(&O)", {"日時順に撮影日時を使う(&S)"}},
        {"ヘルプ(&H)", {"ヘルプ(&H)", "-", "バージョン情報(&V)"}},
    };
    const QList<QAction*> tops = form->menuBar()->actions();
    // An ASSERT because the loop indexes tops by row; with fewer menus it would read past the end.
    ASSERT_EQ(tops.size(), 5);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].top);
        EXPECT_EQ(tops[static_cast<qsizetype>(i)]->text(), rows[i].top);
        const QList<QAction*> items = tops[static_cast<qsizetype>(i)]->menu()->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(rows[i].items.size()));
        for (size_t j = 0; j < rows[i].items.size(); ++j) {
            const QAction* item = items[static_cast<qsizetype>(j)];
            // The conversion to std::string compares characters; comparing two const char pointers
            // would compare addresses.
            if (std::string(rows[i].items[j]) == "-")
                EXPECT_TRUE(item->isSeparator());
            else
                EXPECT_EQ(item->text(), rows[i].items[j]);
            // The entries are reached by access letters alone. F1 is no exception: it must not
            // appear as the shortcut of a help entry.
            EXPECT_TRUE(item->shortcut().isEmpty());
        }
    }
    // Ties each member to its entry, as the names alone mislead: CopyC1 is the Rename entry and
    // CopyC2 is Copy.
    const std::vector<std::pair<QAction*, const char*>> named = {
        {form->F1, "選択(&S)"}, {form->Exit2, "終了(&X)"}, {form->CopyC1, "Rename(&R)"},
        {form->CopyC2, "Copy(&C)"}, {form->MoveM1, "Move(&M)"}, {form->DeleteD1, "Delete(&D)"},
        {form->N1, "なし(&N)"}, {form->T1, "一括(&T)"}, {form->E2, "個別(&E)"},
        {form->Help2, "ヘルプ(&H)"}, {form->About3, "バージョン情報(&V)"}};
    for (const auto& [item, caption] : named)
        EXPECT_EQ(item->text(), caption);
    EXPECT_TRUE(form->N2->isSeparator());
}

// Tab follows the layout: its columns from left to right, each from top to
// bottom (a group's own columns in turn); a radio group is one stop, at its
// selected item. The display fields take no Tab.
TEST_F(LayoutTest, TabVisitsTheControlsColumnByColumnSkippingTheNoStopOnes)
{
    ui::TForm1& f = *form;
    // Button1 stands at both ends, so the 19 entries take 18 Tab presses and the last one proves
    // that the ring closes. Being read-only does not by itself take a field out of the ring: Memo4
    // and Memo7 are read-only and still have a stop.
    const std::vector<QWidget*> order = {
        f.Button1, f.Memo6, f.ListBox1, f.RadioGroup2->button(0), f.Button3,
        f.Button2, f.Memo9, f.RadioButton1, f.Memo1, f.Memo3, f.UpDown1,
        f.Memo4, f.Memo7, f.ScrollBar1, f.ScrollBar2,
        f.RadioGroup1->button(0), f.Memo10, f.Memo11, f.Button1};
    // Everything enabled so that no control is skipped for being disabled.
    for (QWidget* widget : order)
        widget->setEnabled(true);
    f.Memo9->setEnabled(true);
    // The list holds just one button of this group, and a child of a disabled widget stays
    // disabled whatever its own setting, so the group has to be enabled too.
    f.RadioGroup2->setEnabled(true);
    f.show();
    // Keyboard focus exists only in an active window; without activation focusWidget() could be
    // null and the key presses would have no target.
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.Button1->setFocus();
    std::vector<QWidget*> visited{QApplication::focusWidget()};
    for (size_t i = 1; i < order.size(); ++i) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        // Each Tab goes to the widget that has the focus now, so one wrong stop shifts the rest of
        // the sequence.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    // Names are compared instead of pointers so that a failure prints a readable list. The caption
    // after the slash tells apart the buttons of a radio group.
    std::vector<std::string> expectedNames;
    std::vector<std::string> visitedNames;
    for (QWidget* widget : order)
        expectedNames.push_back(widget->objectName().toStdString() + "/" + textOf(widget).toStdString());
    for (QWidget* widget : visited)
        visitedNames.push_back(widget == nullptr ? "(none)"
                                                 : widget->objectName().toStdString() + "/"
                                                       + textOf(widget).toStdString());
    EXPECT_EQ(visitedNames, expectedNames);
}

} // namespace
} // namespace tarnvell::test
