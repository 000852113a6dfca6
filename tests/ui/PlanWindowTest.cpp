// The plan window 実行予定 from the user's seat: opened from the file menu, it
// lists each entry's present and new name with what the run will do, counts at
// the top; it follows every change of the list and the settings at once while
// it is open, and costs nothing while it is closed.
#include "Form1Fixture.h"
#include "doubles/ScriptedOpenFileDialog.h"
#include "support/TestEnvironment.h"

#include "ui/PlanWindow.h"
#include "ui/RunSupport.h"
#include "ui/controls/EditField.h"
#include "ui/controls/ListBoxControl.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace tarnvell::test {
namespace {

using core::Field;
using core::PlanTable;

struct Row {
    int row;
    const char* current;
    const char* next;
    const char* outcome;
};

class PlanWindowTest : public Form1Fixture {
protected:
    PlanWindowTest()
        : support(*form, boxes, QString::fromStdString(stateDir.path("tarnvell/journal.sqlite")))
    {
        form->setOpenDialog(dialog);
    }

    // Chosen in the file dialog as the user chooses them, then named.
    void select(const std::vector<std::string>& names, const std::string& namePart,
                int digits, int start)
    {
        std::vector<std::string> paths;
        for (const std::string& name : names) {
            if (!exists(files.path(name)))
                files.write(name, name);
            paths.push_back(files.path(name));
        }
        dialog.queueSelection(paths);
        form->F1->trigger();
        form->setFirstLine(Field::NamePart, namePart);
        form->setFirstLine(Field::Extension, "txt");
        form->setFirstLine(Field::Digits, std::to_string(digits));
        form->setFirstLine(Field::StartValue, std::to_string(start));
    }

    ui::PlanWindow& openPlan()
    {
        support.planAction()->trigger();
        EXPECT_NE(support.planWindow(), nullptr);
        EXPECT_TRUE(support.planWindow()->isVisible());
        return *support.planWindow();
    }

    QTableView* view() const { return support.planWindow()->view(); }
    int rows() const { return view()->model()->rowCount(); }
    QString cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return view()->model()->index(row, column).data(role).toString();
    }
    QString counts() const { return support.planWindow()->counts()->text(); }

    void expectRows(const std::vector<Row>& expected) const
    {
        for (const Row& row : expected) {
            SCOPED_TRACE(row.row);
            EXPECT_EQ(cell(row.row, PlanTable::CurrentName), row.current);
            EXPECT_EQ(cell(row.row, PlanTable::NewName), row.next);
            EXPECT_EQ(cell(row.row, PlanTable::Outcome), row.outcome);
        }
    }

    TempFolder stateDir{TempFolder::InMemory};
    TempFolder files;
    platform::ScriptedOpenFileDialog dialog;
    ui::RunSupport support;
};

struct FolderCase {
    const char* what;
    std::vector<std::string> outside; // files in the folder that are not chosen
    std::vector<std::string> chosen;
    const char* namePart;
    int digits;
    int start;
    std::vector<Row> rows;
    const char* counts;
};

void PrintTo(const FolderCase& folder, std::ostream* out)
{
    *out << folder.what;
}

const std::vector<std::string> kEleven = {"a01.txt", "a02.txt", "a03.txt", "a04.txt",
                                          "a05.txt", "a06.txt", "a07.txt", "a08.txt",
                                          "a09.txt", "a10.txt", "a11.txt"};

const FolderCase kFolderCases[] = {
    {"a name taken by a file outside the run",
     {"旅行_003.txt"},
     {"a01.txt", "a02.txt", "a03.txt", "a04.txt"},
     "旅行_",
     3,
     1,
     {{0, "a01.txt", "旅行_001.txt", "実行します"},
      {2, "a03.txt", "旅行_003.txt", "同名のファイルが既にあります"},
      {3, "a04.txt", "旅行_004.txt", "実行します"}},
     "全 4 件：実行 3 件、失敗 1 件\n失敗 1 件：同名のファイルが既にあります"},
    {"numbers that repeat: one digit for eleven files",
     {},
     kEleven,
     "x_",
     1,
     0,
     {{0, "a01.txt", "x_0.txt", "実行します"},
      {9, "a10.txt", "x_9.txt", "実行します"},
      {10, "a11.txt", "x_0.txt", "番号が重なります（桁数 1）"}},
     "全 11 件：実行 10 件、失敗 1 件\n失敗 1 件：番号が重なります（桁数 1）"},
    {"renumbering in place: each new name still held by a later file",
     {},
     {"旅行_001.txt", "旅行_002.txt", "旅行_003.txt"},
     "旅行_",
     3,
     2,
     {{0, "旅行_001.txt", "旅行_002.txt", "後の項目がまだ使っている名前です"},
      {1, "旅行_002.txt", "旅行_003.txt", "後の項目がまだ使っている名前です"},
      {2, "旅行_003.txt", "旅行_004.txt", "実行します"}},
     "全 3 件：実行 1 件、失敗 2 件\n失敗 2 件：後の項目がまだ使っている名前です"},
    {"a clean plan, one name unchanged",
     {},
     {"p_1.txt", "q.txt"},
     "p_",
     1,
     1,
     {{0, "p_1.txt", "p_1.txt", "同じ名前です（変わりません）"},
      {1, "q.txt", "p_2.txt", "実行します"}},
     "全 2 件：実行 1 件、失敗 0 件、変わらない 1 件"},
};

class PlanWindowFolders : public PlanWindowTest,
                          public ::testing::WithParamInterface<FolderCase> {};

TEST_P(PlanWindowFolders, OpenedFromTheFileMenuItShowsEachEntrysNewNameAndOutcome)
{
    const FolderCase& folder = GetParam();
    for (const std::string& name : folder.outside)
        files.write(name, "outside");
    openPlan();
    EXPECT_EQ(counts(), "ファイルが選択されていません。");
    EXPECT_EQ(rows(), 0);

    // Chosen and named while the window is open: it follows each step.
    select(folder.chosen, folder.namePart, folder.digits, folder.start);

    EXPECT_EQ(rows(), static_cast<int>(folder.chosen.size()));
    expectRows(folder.rows);
    EXPECT_EQ(counts(), folder.counts);
    // The full names are in the tooltips: the folder and the name.
    EXPECT_EQ(cell(0, PlanTable::CurrentName, Qt::ToolTipRole),
              QString::fromStdString(files.path(folder.chosen[0])));
    EXPECT_EQ(view()->textElideMode(), Qt::ElideMiddle);
    // Nothing was touched.
    for (const std::string& name : folder.chosen)
        EXPECT_EQ(readFile(files.path(name)), name);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlanWindowFolders, ::testing::ValuesIn(kFolderCases),
                         [](const auto& param) { return "Case" + std::to_string(param.index); });

TEST_F(PlanWindowTest, TheFilterAndEveryChangeOfTheSettingsAreFollowedAtOnce)
{
    select(kEleven, "x_", 1, 0);
    ui::PlanWindow& plan = openPlan();

    QTest::mouseClick(plan.problemsOnly(), Qt::LeftButton);
    ASSERT_TRUE(plan.problemsOnly()->isChecked());
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(cell(0, PlanTable::CurrentName), "a11.txt");
    // The row's number in the list stands beside it.
    EXPECT_EQ(view()->model()->headerData(0, Qt::Vertical).toInt(), 11);

    // Two digits: nothing repeats any more.
    form->setFirstLine(Field::Digits, "2");
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(counts(), "全 11 件：実行 11 件、失敗 0 件");
    QTest::mouseClick(plan.problemsOnly(), Qt::LeftButton);
    ASSERT_EQ(rows(), 11);
    EXPECT_EQ(cell(10, PlanTable::NewName), "x_10.txt");

    // Number before name.
    QTest::mouseClick(form->RadioButton2, Qt::LeftButton);
    EXPECT_EQ(cell(10, PlanTable::NewName), "10x_.txt");
    QTest::mouseClick(form->RadioButton1, Qt::LeftButton);

    // Start value and step.
    form->setFirstLine(Field::StartValue, "5");
    form->setFirstLine(Field::Step, "10");
    EXPECT_EQ(cell(1, PlanTable::NewName), "x_15.txt");
    EXPECT_EQ(cell(10, PlanTable::NewName), "x_05.txt");
    EXPECT_EQ(cell(10, PlanTable::Outcome), "番号が重なります（桁数 2）");
    form->setFirstLine(Field::Step, "1");

    // Copy without a destination, then into a folder that has one of the names.
    form->CopyC2->trigger();
    EXPECT_EQ(counts(), "全 11 件：実行 11 件、失敗 0 件\nコピー先のホルダーを指定してください。");
    TempFolder destination;
    destination.write("x_07.txt", "there");
    form->Edit1->setTextBytes(destination.folder());
    EXPECT_EQ(cell(2, PlanTable::Outcome), "同名のファイルが既にあります");
    EXPECT_EQ(cell(2, PlanTable::NewName, Qt::ToolTipRole),
              QString::fromStdString(destination.path("x_07.txt")));
    EXPECT_EQ(counts(), "全 11 件：実行 10 件、失敗 1 件\n失敗 1 件：同名のファイルが既にあります");

    // The extension changes for a file of another kind among them.
    form->setFirstLine(Field::Extension, "jpg");
    EXPECT_EQ(cell(0, PlanTable::Outcome), "実行します（拡張子が変わります）");

    // Deleting: no new names.
    form->DeleteD1->trigger();
    EXPECT_EQ(cell(0, PlanTable::NewName), "（削除）");
    EXPECT_EQ(counts(), "全 11 件：実行 11 件、失敗 0 件");

    // The first entry taken out of the list, as the information window's 除外 does.
    form->RenameClick();
    state().ClickIndex = 0;
    form->Edit2->setTextBytes("1");
    ASSERT_EQ(form->workingList().count(), 10);
    EXPECT_EQ(rows(), 10);
    EXPECT_EQ(cell(0, PlanTable::CurrentName), "a02.txt");
    EXPECT_EQ(cell(0, PlanTable::NewName), "x_05.jpg");
}

TEST_F(PlanWindowTest, AClosedWindowMakesNoPlanAndOpensOnWhatIsOnDiskAndARunIsFollowed)
{
    select({"a.txt", "b.txt"}, "y_", 1, 1);
    ui::PlanWindow& plan = openPlan();
    EXPECT_EQ(cell(1, PlanTable::Outcome), "実行します");
    QTest::mouseClick(plan.findChild<QPushButton*>(QStringLiteral("CloseButton")), Qt::LeftButton);
    ASSERT_FALSE(plan.isVisible());

    // Closed: the settings change, a file takes one of the names; no plan is made.
    form->setFirstLine(Field::NamePart, "z_");
    files.write("z_2.txt", "outside");
    EXPECT_EQ(plan.table().plan().entry(0).target, "y_1.txt");

    // Opened again: the new settings and what the folder holds now.
    openPlan();
    EXPECT_EQ(cell(0, PlanTable::NewName), "z_1.txt");
    EXPECT_EQ(cell(1, PlanTable::Outcome), "同名のファイルが既にあります");

    // A run from the main window, the window open: afterwards it shows the
    // list the run left.
    form->N1->trigger();
    boxes.choose(0); // the notice before the run: このまま実行
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    EXPECT_EQ(readFile(files.path("z_1.txt")), "a.txt");
    EXPECT_EQ(readFile(files.path("b.txt")), "b.txt");
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(counts(), "ファイルが選択されていません。");
}

TEST_F(PlanWindowTest, RenumberingThatFailsInPlaceOffersTheRunThroughTemporaryNamesAndRunsIt)
{
    // Every file moves up by one number: as specified, each new name but the
    // last is still held by the next file.
    std::vector<std::string> names;
    for (int i = 1; i <= 6; ++i)
        names.push_back("写真_" + std::to_string(i) + ".txt");
    select(names, "写真_", 1, 2);
    ui::PlanWindow& plan = openPlan();
    EXPECT_EQ(plan.table().plan().failures(), 5);
    EXPECT_TRUE(plan.temporariesNote()->isVisible());
    EXPECT_EQ(plan.temporariesNote()->text(), "一時的な名前を経由すると失敗は 0 件");
    EXPECT_TRUE(plan.runThroughTemporariesButton()->isVisible());

    // One more entry, whose new name a file outside the run has: the way
    // through temporary names cannot free that one, and the note counts it.
    files.write("写真_8.txt", "outside");
    names.push_back("写真_9x.txt");
    select(names, "写真_", 1, 2);
    EXPECT_EQ(plan.table().plan().failures(), 6);
    EXPECT_EQ(plan.temporariesNote()->text(), "一時的な名前を経由すると失敗は 1 件");
    std::remove(files.path("写真_8.txt").c_str());
    plan.forgetFolders();
    form->setFirstLine(Field::StartValue, "1");
    form->setFirstLine(Field::StartValue, "2");
    EXPECT_EQ(plan.temporariesNote()->text(), "一時的な名前を経由すると失敗は 0 件");

    // The offer runs it: the batch question as for 実行, and no notice, as
    // nothing fails that way; every file renumbered, each with its own contents.
    boxes.answer(platform::MsgResult::Ok);
    QTest::mouseClick(plan.runThroughTemporariesButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].type, platform::ScriptedMessageBoxes::Type::Dlg);
    EXPECT_EQ(form->batchRun().plan().way(), core::PlanWay::ThroughTemporaries);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(readFile(files.path("写真_" + std::to_string(i + 1) + ".txt")),
                  "写真_" + std::to_string(i) + ".txt");
    EXPECT_EQ(readFile(files.path("写真_8.txt")), "写真_9x.txt");
    EXPECT_FALSE(exists(files.path("写真_1.txt")));
    EXPECT_FALSE(exists(files.path("写真_9x.txt")));

    // A clean plan offers nothing.
    select({"b.txt"}, "c_", 1, 1);
    EXPECT_FALSE(plan.temporariesNote()->isVisible());
    EXPECT_FALSE(plan.runThroughTemporariesButton()->isVisible());

    // The next run from 実行 is as specified again, its notice as before.
    select({"c_1.txt", "c_2.txt"}, "c_", 1, 2);
    form->N1->trigger();
    boxes.clear();
    boxes.choose(2); // the notice: 戻る
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].type, platform::ScriptedMessageBoxes::Type::Choice);
    EXPECT_EQ(boxes.shown()[0].choices.at(1), "一時的な名前を経由して実行");
    EXPECT_TRUE(exists(files.path("c_1.txt")));
}

} // namespace
} // namespace tarnvell::test
