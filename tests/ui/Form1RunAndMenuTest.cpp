// A run started from the execute button on real files, the default error box of
// a failing handler, and the help, about, open-dialog and exit entries.
#include "Form1Fixture.h"
#include "support/TestEnvironment.h"

#include "doubles/ScriptedOpenFileDialog.h"
#include "doubles/RecordingHelpViewer.h"
#include "ui/dialogs/MessageHelpViewer.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/RadioGroup.h"
#include "ui/controls/ScrollBarControl.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <new>
#include <stdexcept>

namespace tarnvell::test {
namespace {

using platform::MsgButtons;
using platform::MsgKind;
using platform::MsgResult;

// Adds real files in a temporary folder to the window fixture, so a run can be judged by what is
// on disk afterwards.
class Form1RunTest : public Form1Fixture {
protected:
    // What the file selection leaves behind: the list, the count, the folder and
    // its displays, which enable the execute button and the sort selector.
    void selectFiles(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            form->ListBox1->entries().add(name);
        // The state is filled before the displays, so whatever reacts to a change of a display
        // already finds the matching count and folder.
        state().FileCount = static_cast<int32_t>(names.size());
        state().SourceFolder = files.folder();
        form->setFirstLine(core::Field::SourceFolder, form->minimizeName(files.folder(), 250));
        form->setFirstLine(core::Field::FileCount, std::to_string(names.size()));
    }

    TempFolder files;
};

// Follows a whole run with a confirmation for each file: selection, settings, three answers, then
// the files, the boxes and the reset window.
TEST_F(Form1RunTest, ButtonClickRenamesWithPerFileAnswersAndResetsTheWindow)
{
    // Each file contains its own first name, so its content still identifies it after the
    // renaming.
    for (const char* name : {"c.txt", "a.txt", "b.txt"})
        files.write(name, name);
    selectFiles({"c.txt", "a.txt", "b.txt"});
    form->setFirstLine(core::Field::NamePart, "IMG_");
    form->setFirstLine(core::Field::Extension, "txt");
    form->ScrollBar2->triggerAction(QAbstractSlider::SliderSingleStepAdd); // step 2
    // Chooses the confirmation for each file, which is why three answers are needed. They must be
    // in the script before the click, because the run asks for them while the click is being
    // handled.
    form->E2->trigger();
    ASSERT_TRUE(form->Button3->isEnabled());
    ASSERT_TRUE(form->RadioGroup2->isEnabled());
    boxes.answers({MsgResult::Ok, MsgResult::No, MsgResult::Ok});

    QTest::mouseClick(form->Button3, Qt::LeftButton);

    // Listed by name at start, so a, b, c take the numbers 0, 2 and 4.
    EXPECT_EQ(readFile(files.path("IMG_0000.txt")), "a.txt");
    // The refused file keeps its name and its number is not handed on: c.txt gets 4, not 2.
    EXPECT_TRUE(exists(files.path("b.txt")));
    EXPECT_FALSE(exists(files.path("IMG_0002.txt")));
    EXPECT_EQ(readFile(files.path("IMG_0004.txt")), "c.txt");
    // Exactly three boxes also means that no batch question came before them.
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_EQ(boxes.shown()[0].text,
              "ファイル名変更\n\r" + files.path("a.txt") + "\n\r=> " + files.path("IMG_0000.txt"));
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Information);
    EXPECT_EQ(boxes.shown()[0].buttons, MsgButtons::NoOk);

    EXPECT_EQ(form->ListBox1->entries().count(), 0);
    EXPECT_EQ(state().FileCount, 0);
    EXPECT_EQ(form->Memo5->toPlainText(), "");
    EXPECT_EQ(form->Memo6->toPlainText(), "");
    EXPECT_FALSE(form->Button3->isEnabled());
    EXPECT_FALSE(form->RadioGroup2->isEnabled());
    EXPECT_FALSE(form->ListBox1->entries().sorted()); // SortMode 0 applied to the empty list
    // The third file's number is 0 + 2 * 2 = 4. Memo8 still shows that name after the reset
    // instead of going back to number 0.
    EXPECT_EQ(form->Memo8->toPlainText(), "IMG_0004.txt");
}

// No confirmation entry is chosen here, so this also pins the start-up setting: one question for
// the whole batch.
TEST_F(Form1RunTest, BatchQuestionAnsweredNoTouchesNothingAndKeepsTheList)
{
    files.write("a.txt", "a");
    selectFiles({"a.txt"});
    boxes.answer(MsgResult::No);

    form->Button3->click();

    ASSERT_EQ(boxes.texts(), std::vector<std::string>{"1ファイルの名前を変更します。"});
    EXPECT_TRUE(exists(files.path("a.txt")));
    // A refused batch skips the reset seen after a completed run, so the user can change a setting
    // and start again.
    EXPECT_EQ(form->ListBox1->entries().count(), 1);
    EXPECT_TRUE(form->Button3->isEnabled());
}

TEST_F(Form1RunTest, AnUnreadableGivenDateStopsTheRunInTheDefaultErrorBox)
{
    files.write("a.txt", "a");
    selectFiles({"a.txt"});
    // With confirmations off, the error box is the only one that can appear, so the count of one
    // below is exact.
    form->N1->trigger();
    form->RadioGroup1->button(2)->click();
    form->Memo10->setPlainText("garbage");

    form->Button3->click();

    EXPECT_TRUE(exists(files.path("a.txt")));
    // The name the file would have received: an empty name part, four digits from 0, and an empty
    // extension after the dot.
    EXPECT_FALSE(exists(files.path("0000.")));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].type, platform::ScriptedMessageBoxes::Type::Error);
    // The message joins the date field and the time with a blank; the time equals that of the
    // fixture's fixed clock.
    EXPECT_EQ(boxes.shown()[0].text, "'garbage 7:08:09' は日付または時刻ではありません");
    // The run stopped before anything and before its reset; the window keeps running.
    EXPECT_EQ(form->ListBox1->entries().count(), 1);
    EXPECT_TRUE(form->isEnabled());
}

using Form1MenuTest = Form1Fixture;

// The same key is pressed before and after Move is chosen, and the requested context changes from
// 1 to 4. So the context follows the mode, while the menu entry asks for the contents whatever the
// mode is.
TEST_F(Form1MenuTest, F1OpensHelpAtTheWindowsContextAndTheMenuAtTheContents)
{
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F1);
    form->MoveM1->trigger();
    QTest::keyClick(form.get(), Qt::Key_F1);
    form->Help2->trigger();

    using Request = platform::RecordingHelpViewer::Request;
    using Command = platform::RecordingHelpViewer::Command;
    const std::vector<Request> expected = {{Command::Context, 1, "tarnvell.hlp"},
                                           {Command::Context, 4, "tarnvell.hlp"},
                                           {Command::Contents, 0, "tarnvell.hlp"}};
    EXPECT_EQ(help.requests(), expected);
}

// Builds the viewer by hand on the scripted boxes, as the form uses the recording one. The file
// name in the texts is the one set in the fixture's constructor.
TEST_F(Form1MenuTest, TheHelpViewerSaysInABoxThatItCannotShowTheFile)
{
    platform::MessageHelpViewer viewer(boxes);
    viewer.showContext(4);
    viewer.showContents();
    ASSERT_EQ(boxes.shown().size(), 2u);
    for (const auto& box : boxes.shown()) {
        EXPECT_NE(box.text.find("tarnvell.hlp"), std::string::npos);
        EXPECT_EQ(box.buttons, MsgButtons::Ok);
    }
    // The help file's name has no digit, so a 4 in the text points to the requested context.
    EXPECT_NE(boxes.shown()[0].text.find("4"), std::string::npos);
}

// The first two lines equal the captions of Label14 and Label15 in the layout table, so a change
// to either label has to be carried over here.
TEST_F(Form1MenuTest, AboutBoxShowsTheLabelsThenTheVersionAndTheLicence)
{
    form->About3->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "Tarnvellexe\n2002.9  Ver 1.2\n\nバージョン 1.2\n"
              "ライセンス: GNU General Public License 第3版またはそれ以降 (GPL-3.0-or-later)");
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Information);
    EXPECT_EQ(boxes.shown()[0].helpContext, 0);
}

TEST_F(Form1MenuTest, OpenDialogButtonsGetTheProgramsTextsEachTimeItIsShown)
{
    platform::ScriptedOpenFileDialog dialog;
    form->setOpenDialog(dialog);
    // The queued cancel lets Execute() return without a user. The texts are read after it because
    // they are set when the dialog is shown.
    dialog.queueCancel();
    dialog.Execute();
    EXPECT_EQ(dialog.buttonText(platform::DialogButton::Accept), "＜選択実行＞");
    EXPECT_EQ(dialog.buttonText(platform::DialogButton::Reject), "＜キャンセル＞");
}

TEST_F(Form1MenuTest, ExitClosesTheMainWindow)
{
    form->show();
    form->Exit2->trigger();
    EXPECT_FALSE(form->isVisible());
}

} // namespace
} // namespace tarnvell::test

namespace tarnvell::test {
namespace {

using Form1ErrorTest = Form1Fixture;

// The message quotes '0x' for the typed "x", so the text is converted with a zero in front. The
// failed conversion leaves Digits at 4, and the name in Memo8 keeps its four zeros.
TEST_F(Form1ErrorTest, ANumberTextThatDoesNotConvertShowsTheDefaultErrorBoxOnce)
{
    form->setFirstLine(core::Field::Digits, "x");

    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].type, platform::ScriptedMessageBoxes::Type::Error);
    EXPECT_EQ(boxes.shown()[0].text, "'0x' は整数ではありません");
    EXPECT_EQ(state().Digits, 4);
    EXPECT_EQ(form->Memo8->toPlainText(), "0000.");
}

// One handler runs inside another. The inner failure must also unwind the outer one, so the line
// after the call is not reached, and the two levels together show a single box.
TEST_F(Form1ErrorTest, AnErrorInAHandlerRunByAnotherEndsTheOuterHandlerToo)
{
    bool outerWentOn = false;
    form->runHandler([&] {
        form->setFirstLine(core::Field::StartValue, "x"); // Memo4Change fails inside
        outerWentOn = true;
    });

    EXPECT_FALSE(outerWentOn);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "'0x' は整数ではありません");

    // The window goes on working afterwards.
    form->setFirstLine(core::Field::StartValue, "7");
    EXPECT_EQ(state().StartValue, 7);
    // Shown boxes accumulate, so a count still at 1 means that the valid value raised no further
    // error.
    EXPECT_EQ(boxes.shown().size(), 1u);
}

// Covers exceptions from outside the program's own conversions. Running out of memory gets a text
// of its own, while length_error shows the text it was thrown with.
TEST_F(Form1ErrorTest, AnyExceptionInAHandlerShowsTheDefaultErrorBoxAndTheWindowGoesOn)
{
    form->runHandler([] { throw std::bad_alloc(); });
    form->runHandler([] { throw std::length_error("vector::reserve"); });

    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].type, platform::ScriptedMessageBoxes::Type::Error);
    EXPECT_EQ(boxes.shown()[0].text, "メモリが不足しています");
    EXPECT_EQ(boxes.shown()[1].text, "vector::reserve");
    form->setFirstLine(core::Field::StartValue, "7");
    EXPECT_EQ(state().StartValue, 7);
}

} // namespace
} // namespace tarnvell::test
