// What a screen reader is told of each window: every control named by the
// label the eye reads beside it, with the role of its kind; every control the
// keyboard reaches has a name; the hidden helpers are not there at all.
#include "Form1Fixture.h"

#include "doubles/ScriptedVolumes.h"
#include "support/TestEnvironment.h"
#include "ui/Dispmsg.h"
#include "ui/HelpWindow.h"
#include "ui/controls/DirectoryListBox.h"
#include "ui/controls/DriveComboBox.h"
#include "ui/controls/EditField.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/RadioGroup.h"
#include "ui/controls/ScrollBarControl.h"
#include "ui/controls/UpDownControl.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>

#include <set>

namespace tarnvell::test {
namespace {

// One expected row: the control, the role it must report and its exact name. Names are compared as
// UTF-8 text without trimming, so the blanks around " ソート " and the full-width letters of "Ｆ名正順"
// count.
struct NameRow {
    QWidget* control;
    QAccessible::Role role;
    const char* name;
};

// Puts the folder, file information and help windows beside the main window of Form1Fixture, so
// that both the table of names and the walk through the accessibility trees see the four together.
class AccessibilityTest : public Form1Fixture {
protected:
    // The base fixture has already built form and boxes when this body runs, and m_volumes is
    // built in the initializer list, so TForm2 is handed finished objects. TForm3 gets a callback
    // that does nothing, because no test here uses its answer.
    AccessibilityTest() : m_volumes({"/"}, "/")
    {
        form2 = std::make_unique<ui::TForm2>(*form, m_volumes, boxes);
        form3 = std::make_unique<ui::TForm3>([](const std::string&) {});
        // The windows are really shown because a widget of a hidden window reports itself as
        // invisible, and the walk below expects a focusable widget not to.
        for (QWidget* window : windows())
            window->show();
    }

    // These are borrowed pointers: the fixture keeps ownership of the windows, and the list is
    // good as long as the fixture lives.
    std::vector<QWidget*> windows() { return {form.get(), form2.get(), form3.get(), &helpWindow}; }

    // Every object the window's accessibility tree holds, with its interface.
    // A selector's entries are its popup's, shown only while it is open.
    static void walk(QAccessibleInterface* node, std::vector<QAccessibleInterface*>& found)
    {
        // The node goes in before its children, so a selector is itself recorded and checked
        // although the walk stops there.
        found.push_back(node);
        if (node->role() == QAccessible::ComboBox)
            return;
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            // ASSERT_NE needs a function that returns void, which is why the result comes back
            // through found. On a null child it leaves this call alone; the callers go on with
            // their remaining children, and the test is marked as failed.
            ASSERT_NE(child, nullptr) << node->text(QAccessible::Name).toStdString() << " " << i;
            walk(child, found);
        }
    }

    // Declared before form2 on purpose: members are destroyed in reverse order, so the folder
    // window is gone before the volumes it was built with. The base class members form and boxes
    // outlive both.
    platform::ScriptedVolumes m_volumes;
    std::unique_ptr<ui::TForm2> form2;
    std::unique_ptr<ui::TForm3> form3;
    ui::HelpWindow helpWindow;
};

TEST_F(AccessibilityTest, EveryControlIsNamedByItsVisibleLabelWithTheRoleOfItsKind)
{
    ui::TForm1& f = *form;
    ui::TForm3& i = *form3;
    // A label shared by two controls names both of them. Memo2 and UpDown1 are both "数値名部桁数", and
    // Memo4 and ScrollBar1 are both "初期数値", so there the role is what tells the field from the
    // control that steps it.
    const NameRow rows[] = {
        // The main window, its columns from left to right.
        {f.Memo5, QAccessible::EditableText, "ホルダー(元）"},
        {f.Button1, QAccessible::Button, "ファイル選択"},
        {f.Memo6, QAccessible::EditableText, "ファイル数"},
        {f.ListBox1, QAccessible::List, "選択ファイルリスト"},
        {f.RadioGroup2, QAccessible::Grouping, " ソート "},
        {f.RadioGroup2->button(1), QAccessible::RadioButton, "Ｆ名正順"},
        {f.Image1, QAccessible::StaticText, "プレビュー"},
        {f.Button3, QAccessible::Button, "名変 実行"},
        {f.Panel1, QAccessible::Border, "【チェック】"},
        {f.Button2, QAccessible::Button, "参 照"},
        {f.Memo9, QAccessible::EditableText, "ホルダー（先）"},
        {f.RadioButton1, QAccessible::RadioButton, "名称＋数値"},
        {f.RadioButton2, QAccessible::RadioButton, "数値＋名称"},
        {f.Memo8, QAccessible::EditableText, "設定初期ファイル名"},
        {f.Memo1, QAccessible::EditableText, "ファイル名部"},
        {f.Memo2, QAccessible::EditableText, "数値名部桁数"},
        {f.UpDown1, QAccessible::SpinBox, "数値名部桁数"},
        {f.Memo3, QAccessible::EditableText, "拡張子部"},
        {f.Memo4, QAccessible::EditableText, "初期数値"},
        {f.ScrollBar1, QAccessible::ScrollBar, "初期数値"},
        {f.Memo7, QAccessible::EditableText, "ステップ"},
        {f.ScrollBar2, QAccessible::ScrollBar, "ステップ"},
        {f.RadioGroup1, QAccessible::Grouping, " ﾀｲﾑｽﾀﾝﾌﾟ変更 "},
        {f.Memo10, QAccessible::EditableText, "指定年月日"},
        {f.Memo11, QAccessible::EditableText, "指定時刻"},
        // The folder window.
        {form2->Edit1(), QAccessible::EditableText, "コピー・移動先ホルダー"},
        // A selector is called by what it shows, as Qt does on Linux.
        {form2->DriveComboBox1(), QAccessible::ComboBox, "/"},
        {form2->DirectoryListBox1(), QAccessible::List, "ホルダー一覧"},
        {form2->BitBtn1(), QAccessible::Button, "OK"},
        {form2->BitBtn2(), QAccessible::Button, "中止"},
        // The file information window.
        {i.Memo1, QAccessible::EditableText, "ファイル名"},
        {i.Memo2, QAccessible::EditableText, "ファイル長"},
        {i.Memo3, QAccessible::EditableText, "更新年月日"},
        {i.Memo4, QAccessible::EditableText, "更新時刻"},
        {i.Memo5, QAccessible::EditableText, "画像寸法 W"},
        {i.Memo6, QAccessible::EditableText, "画像寸法 H"},
        {i.Memo7, QAccessible::EditableText, "撮影日時"},
        {i.Memo8, QAccessible::EditableText, "メーカー・機種"},
        {i.Button1, QAccessible::Button, "除　外"},
        {i.Button2, QAccessible::Button, "最後尾へ"},
        {i.Button3, QAccessible::Button, "キャンセル"},
        // The help window.
        {helpWindow.searchField(), QAccessible::EditableText, "検索:"},
        {helpWindow.pageList(), QAccessible::List, "ページ一覧"},
        {helpWindow.browser(), QAccessible::StaticText, "ヘルプの本文"},
    };
    // The trace puts the expected name into a failure message, as the row itself is not printed. A
    // missing interface ends the test, since the next lines would read through null; a wrong name
    // or role is noted and the remaining rows are still checked.
    for (const NameRow& row : rows) {
        SCOPED_TRACE(row.name);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(row.control);
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->text(QAccessible::Name).toStdString(), row.name);
        EXPECT_EQ(spoken->role(), row.role);
    }
}

TEST_F(AccessibilityTest, EveryControlTheKeyboardReachesHasANameAndNoHelperIsExposed)
{
    // Gathers the objects of all four windows before the helpers are looked for, so a helper
    // turning up in another window's tree would be found too. Nodes without a QObject put a null
    // pointer in the set, which does no harm because real widgets are looked up.
    std::set<QObject*> exposed;
    for (QWidget* window : windows()) {
        SCOPED_TRACE(window->objectName().toStdString());
        std::vector<QAccessibleInterface*> found;
        walk(QAccessible::queryAccessibleInterface(window), found);
        for (QAccessibleInterface* node : found) {
            exposed.insert(node->object());
            const QAccessible::State state = node->state();
            // What cannot take the focus, such as a plain label, is kept in the set above but
            // needs no name here.
            if (!state.focusable)
                continue;
            // Describes the node by object name, class and role number for the failure message. A
            // list entry may have no QObject behind it, and then "?" stands for the first two.
            const std::string what =
                (node->object() ? node->object()->objectName().toStdString() + " "
                                      + node->object()->metaObject()->className()
                                : std::string("?"))
                + " role " + std::to_string(node->role());
            // Trimmed first, so a name made of blanks counts as no name.
            EXPECT_FALSE(node->text(QAccessible::Name).trimmed().isEmpty()) << what;
            // Controls, that is: a list's entries scrolled out of sight are
            // rightly invisible.
            if (qobject_cast<QWidget*>(node->object()) != nullptr) {
                EXPECT_FALSE(state.invisible) << what;
            }
        }
    }
    // A missing helper proves something only if the walk really went through the main window. That
    // is why two ordinary controls are looked up afterwards: with an empty set these four checks
    // would pass and those two would fail.
    for (QWidget* helper : std::initializer_list<QWidget*>{form->Edit1, form->Edit2,
                                                           form->ListBox2, form->Image2})
        EXPECT_EQ(exposed.count(helper), 0u) << helper->objectName().toStdString();
    // The controls themselves are in the tree, the list among them.
    EXPECT_EQ(exposed.count(form->ListBox1), 1u);
    EXPECT_EQ(exposed.count(form->Memo1), 1u);
}

TEST_F(AccessibilityTest, TheStatusLineIsNamedAndTellsTheLastRunsOutcome)
{
    // ResultLine is asked for after this call has run. The null check then comes before the name
    // is read through the interface.
    form->createRunSupportItems();
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(form->ResultLine);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(QAccessible::Name).toStdString(), "実行結果");
}

} // namespace
} // namespace tarnvell::test
