// The shown target name during a run: the run writes every file's name into
// Memo8, and whenever the user can see the field (a question, a failure, the
// end) it shows the name of the file in question.
#include "doubles/RecordingHelpViewer.h"
#include "platform/HelpViewer.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "doubles/FixedClock.h"
#include "support/TestEnvironment.h"
#include "ui/Renname1.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"

#include <QAction>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tarnvell::test {
namespace {

// Answers every box with its default and notes what Memo8 shows beside it.
class WatchingBoxes : public platform::ScriptedMessageBoxes {
public:
    platform::MsgResult MessageDlg(const std::string& text, platform::MsgKind kind,
                                   platform::MsgButtons buttons, int helpContext) override
    {
        shownName.push_back(form->Memo8->toPlainText().toStdString());
        return ScriptedMessageBoxes::MessageDlg(text, kind, buttons, helpContext);
    }

    ui::TForm1* form = nullptr;
    std::vector<std::string> shownName;
};

TEST(RunTargetName, EveryBoxAndTheEndShowTheNameOfTheFileInQuestion)
{
    TempFolder files;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        files.write(name, name);
    // The third file's target is taken: its rename fails.
    files.write("IMG_0004.txt", "taken");
    WatchingBoxes boxes;
    platform::RecordingHelpViewer help;
    FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    ui::TForm1 form(boxes, help, clock);
    boxes.form = &form;
    form.show();
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        form.ListBox1->entries().add(name);
    form.state().FileCount = 4;
    form.state().SourceFolder = files.folder();
    // The folder and count displays enable the execute button.
    form.setFirstLine(core::Field::SourceFolder, form.minimizeName(files.folder(), 250));
    form.setFirstLine(core::Field::FileCount, "4");
    form.setFirstLine(core::Field::NamePart, "IMG_");
    form.setFirstLine(core::Field::Extension, "txt");
    form.setFirstLine(core::Field::Step, "2");
    form.E2->trigger(); // a question for each file

    ASSERT_TRUE(form.Button3->isEnabled());
    boxes.choose(0); // the notice before the run: on as specified
    form.Button3->click();

    // a, b, c asked; c's rename failed; d asked.
    EXPECT_EQ(boxes.shownName, (std::vector<std::string>{"IMG_0000.txt", "IMG_0002.txt",
                                                         "IMG_0004.txt", "IMG_0004.txt",
                                                         "IMG_0006.txt"}));
    ASSERT_EQ(boxes.shown().size(), 6u);
    EXPECT_EQ(boxes.shown()[0].type, platform::ScriptedMessageBoxes::Type::Choice);
    EXPECT_EQ(boxes.shown()[4].kind, platform::MsgKind::Warning);
    EXPECT_EQ(form.Memo8->toPlainText(), "IMG_0006.txt");
    EXPECT_EQ(form.firstLine(core::Field::TargetName), "IMG_0006.txt");
    EXPECT_EQ(readFile(files.path("IMG_0006.txt")), "d.txt");
}

} // namespace
} // namespace tarnvell::test
