// What the main window shows is what a run does: the name and extension typed
// into their one-line fields are used whole, Memo8 shows the very target name,
// and a typed date that does not read stops a run before any file is touched.
#include "Form1Fixture.h"
#include "support/TestEnvironment.h"

#include "doubles/ScriptedOpenFileDialog.h"
#include "ui/controls/EditField.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/RadioGroup.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace tarnvell::test {
namespace {

// Feeds the main form through key presses, input-method commits, the clipboard and clicks, then
// compares three things that must agree: the text in the fields, the values in state(), and the
// texts of the scripted message boxes. The fixture's type and selectFiles do the user's part, and
// the tests loop over rows on one form, so a round has to undo what would disturb the next. The
// date test also compares the source folder before and after a refused run, and then lets the same
// run succeed.
struct LongName {
    const char* what;
    const char* name;
};

// A kanji takes three bytes in UTF-8, so characters and bytes differ: the second name has 9
// characters but 25 bytes, the third 24 characters and 36 bytes. A limit counted in either unit
// would show up as a cut name.
const LongName kLongNames[] = {
    {"ASCII", "Summer_holiday_in_Hokkaido_2024_"},
    {"kanji", "夏休み北海道旅行_"},
    {"mixed", "2024年夏休みHokkaido旅行_day1_"},
};

class WhatTheWindowShows : public Form1Fixture {
protected:
    // Waits until the window is exposed, so that focus and clicks reach a window that is really
    // up. A fatal assertion cannot be used in a constructor, hence EXPECT.
    WhatTheWindowShows()
    {
        form->setOpenDialog(dialog);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Replaces the whole content of the field: the old text is selected and deleted first, so an
    // empty text leaves the field empty, which the empty date case relies on. The loop goes by
    // UTF-16 unit, so the text has to keep to characters of one unit, as the kanji here do.
    void type(ui::MemoField* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        // Letters come as key presses, kanji as the input method commits them.
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(field, c.toLatin1());
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(field, &commit);
            }
        }
    }

    // Writes files that contain their own names, queues them for the open dialog, and only then
    // clicks, since the dialog takes its answer from the queue.
    void selectFiles(std::initializer_list<const char*> names)
    {
        std::vector<std::string> paths;
        for (const char* name : names)
            paths.push_back(files.write(name, name));
        dialog.queueSelection(paths);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
    }

    // Sorted by name, so two listings of an unchanged folder compare equal. Folders are listed as
    // well, so a stray new folder would also be noticed.
    QStringList filesIn(const std::string& folder) const
    {
        return QDir(QString::fromStdString(folder))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    TempFolder files;
    platform::ScriptedOpenFileDialog dialog;
};

TEST_F(WhatTheWindowShows, ALongNamePartAndExtensionAreUsedWholeAndShownWholeInMemo8)
{
    for (const LongName& c : kLongNames) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromUtf8(c.name);
        type(form->Memo1, name);
        type(form->Memo3, QStringLiteral("jpeg_original"));
        // Enter adds no line to either field.
        QTest::keyClick(form->Memo3, Qt::Key_Return);
        QTest::keyClick(form->Memo1, Qt::Key_Return);

        EXPECT_EQ(state().NamePart, c.name);
        EXPECT_EQ(state().ExtPart, "jpeg_original");
        // The whole text is compared here, not just the first line, because a line break added by
        // Enter would not show in firstLine().
        EXPECT_EQ(form->Memo1->toPlainText(), name);
        EXPECT_EQ(form->Memo3->toPlainText(), "jpeg_original");
        const std::string expected = std::string(c.name) + "0000.jpeg_original";
        EXPECT_EQ(state().TargetName, expected);
        EXPECT_EQ(form->Memo8->toPlainText().toStdString(), expected);
        EXPECT_EQ(form->Memo8->firstLine(), expected);

        // The other order shows the same whole parts.
        form->RadioButton2->click();
        EXPECT_EQ(form->Memo8->toPlainText().toStdString(),
                  "0000" + std::string(c.name) + ".jpeg_original");
        // Puts the name part back in front of the number, which the next round's expected name
        // depends on.
        form->RadioButton1->click();
        EXPECT_EQ(form->Memo8->toPlainText().toStdString(), expected);
    }
}

TEST_F(WhatTheWindowShows, TextPastedWithLineBreaksBecomesOneLine)
{
    QApplication::clipboard()->setText(QStringLiteral("夏休み\n北海道\r\n"));
    form->Memo1->setFocus();
    form->Memo1->selectAll();
    // The paste replaces the selection. The breaks, one \n and one \r\n, vanish without leaving a
    // space.
    form->Memo1->paste();
    EXPECT_EQ(form->Memo1->toPlainText(), "夏休み北海道");
    EXPECT_EQ(state().NamePart, "夏休み北海道");
    // No extension has been given, yet the dot is still there after the four digits.
    EXPECT_EQ(form->Memo8->toPlainText(), "夏休み北海道0000.");
}

TEST_F(WhatTheWindowShows, Memo8AfterANewSelectionIsTheTargetNameTheRunUses)
{
    for (const LongName& c : kLongNames) {
        SCOPED_TRACE(c.what);
        type(form->Memo1, QString::fromUtf8(c.name));
        // Four bytes reach past 夏, which takes three, into 休. The checks below compare state and
        // fields with each other, so they hold whatever is kept of the cut character.
        selectFiles({"夏休み北海道旅行_01.jpg", "夏休み北海道旅行_02.jpg"});

        // The proposal (the first four bytes of the last name) replaces the
        // whole typed name part.
        EXPECT_EQ(state().NamePart, form->Memo1->firstLine());
        EXPECT_EQ(form->Memo1->toPlainText().toStdString(), state().NamePart);
        EXPECT_EQ(form->Memo8->toPlainText().toStdString(), state().TargetName);
        EXPECT_EQ(state().TargetName, state().NamePart + "0000.jpg");

        // The run asks about exactly the name shown.
        form->E2->trigger();
        // One No for each of the two files, so nothing is renamed; the first question carries
        // number 0000, the one Memo8 shows.
        boxes.answers({platform::MsgResult::No, platform::MsgResult::No});
        form->Button3->click();
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_NE(boxes.shown()[0].text.find("=> " + files.folder() + state().NamePart + "0000.jpg"),
                  std::string::npos)
            << boxes.shown()[0].text;
        boxes.clear();
        form->T1->trigger();
    }
}

// A null date or time leaves that field as the form filled it; an empty string is typed, which
// clears the field.
struct BadDateCase {
    const char* what;
    int32_t mode;
    const char* date;
    const char* time;
};

TEST_F(WhatTheWindowShows, ATypedDateThatDoesNotReadStopsTheRunBeforeAnyFileIsTouched)
{
    const BadDateCase cases[] = {
        {"rename, month 13", core::ModeRename, "2024/13/45", nullptr},
        {"rename, not a date", core::ModeRename, "garbage", nullptr},
        {"rename, empty date", core::ModeRename, "", nullptr},
        {"rename, bad time", core::ModeRename, nullptr, "25:61:00"},
        {"copy into a new folder", core::ModeCopy, "2024/13/45", nullptr},
        {"move into a new folder", core::ModeMove, nullptr, "x"},
    };
    for (const BadDateCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder destination;
        // Named but not created, so its absence after the refused run shows that the date is read
        // before the destination is made. The plain joining works because folder() ends with a
        // separator.
        const std::string newFolder = destination.folder() + "new";
        switch (c.mode) {
        case core::ModeCopy: form->CopyC2->trigger(); break;
        case core::ModeMove: form->MoveM1->trigger(); break;
        default: form->CopyC1->trigger(); break;
        }
        selectFiles({"a.jpg", "b.jpg", "c.jpg"});
        if (c.mode != core::ModeRename)
            form->setEdit1Text(newFolder);
        form->N1->trigger();
        form->RadioGroup1->button(2)->click();
        if (c.date != nullptr)
            type(form->Memo10, QString::fromUtf8(c.date));
        if (c.time != nullptr)
            type(form->Memo11, QString::fromUtf8(c.time));
        // Taken after selectFiles has written the three files, so any difference later comes from
        // the run itself.
        const QStringList before = filesIn(files.folder());
        ASSERT_TRUE(form->Button3->isEnabled());

        QTest::mouseClick(form->Button3, Qt::LeftButton);

        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].type, platform::ScriptedMessageBoxes::Type::Error);
        // The message quotes both fields joined by a space, also when only one is wrong. With the
        // empty date the quoted text therefore begins with that space.
        const std::string joined = form->Memo10->firstLine() + " " + form->Memo11->firstLine();
        EXPECT_EQ(boxes.shown()[0].text, "'" + joined + "' は日付または時刻ではありません");
        EXPECT_EQ(filesIn(files.folder()), before);
        EXPECT_FALSE(exists(newFolder)); // not even the destination was created
        EXPECT_EQ(form->ListBox1->entries().items(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
        EXPECT_EQ(state().FileCount, 3);
        EXPECT_EQ(form->Memo6->firstLine(), "3");
        EXPECT_TRUE(form->Button3->isEnabled());

        // Corrected, the same run goes through.
        form->RadioGroup1->button(1)->click();
        form->RadioGroup1->button(2)->click();
        boxes.clear();
        // In copy and move, Yes and Ok answer the question about the new folder and the notice
        // that follows it. A rename has no folder to create.
        boxes.answers({platform::MsgResult::Yes, platform::MsgResult::Ok});
        form->Button3->click();
        EXPECT_EQ(state().FileCount, 0);
        boxes.clear();
        if (c.mode == core::ModeCopy) {
            for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
                EXPECT_TRUE(exists(files.path(name))) << name;
        }
        // The source folder is shared by all rows. Renamed or copied files left in it would mix
        // with the next row's a.jpg, b.jpg and c.jpg.
        for (const QString& name : filesIn(files.folder()))
            QFile::remove(QString::fromStdString(files.folder()) + name);
    }
}

// The same unreadable date that stops a rename is left in the field here; the vanished file and
// the absence of any box show that the delete went through regardless.
TEST_F(WhatTheWindowShows, DeleteRunsDoNotReadTheTypedDate)
{
    form->RadioGroup1->button(2)->click();
    type(form->Memo10, QStringLiteral("garbage"));
    form->DeleteD1->trigger();
    selectFiles({"a.jpg"});
    form->N1->trigger();

    form->Button3->click();

    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(exists(files.path("a.jpg")));
}

} // namespace
} // namespace tarnvell::test
