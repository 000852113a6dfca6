// The plan as the plan window's table: rows, the problems-only filter, the
// counts, and when the plan and the folders are made anew.
#include "core/PlanTable.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tarnvell::core::JobState;
using tarnvell::core::ModeCopy;
using tarnvell::core::ModeRename;
using tarnvell::core::PlanOutcome;
using tarnvell::core::PlanTable;
using tarnvell::test::TempFolder;

class PlanTableTest : public ::testing::Test {
protected:
    PlanTableTest()
    {
        state.NamePart = "x_";
        state.ExtPart = "jpg";
        state.Digits = 1;
        state.StartValue = 1;
        state.StepValue = 1;
        state.Mode = ModeRename;
        state.SourceFolder = files.folder();
    }

    void select(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            files.write(name, name);
        list = names;
        state.FileCount = static_cast<int32_t>(names.size());
    }

    QString cell(int row, int column) const
    {
        return table.data(table.index(row, column), Qt::DisplayRole).toString();
    }

    std::vector<int> shownEntryNumbers() const
    {
        std::vector<int> numbers;
        for (int row = 0; row < table.rowCount(); ++row)
            numbers.push_back(table.headerData(row, Qt::Vertical, Qt::DisplayRole).toInt());
        return numbers;
    }

    TempFolder files;
    JobState state;
    std::vector<std::string> list;
    PlanTable table;
};

TEST_F(PlanTableTest, RowsCountsAndTheFilterShowWhatTheRunWillDo)
{
    // Twelve entries numbered from 1 with one digit: the 11th and 12th repeat
    // x_1 and x_2; x_3.jpg is held by a file outside the run; c.bmp would
    // change its extension.
    files.write("x_3.jpg", "outside");
    select({"a01.jpg", "a02.jpg", "a03.jpg", "a04.jpg", "a05.jpg", "a06.jpg", "a07.jpg",
            "a08.jpg", "a09.jpg", "a10.jpg", "a11.jpg", "c.bmp"});
    ASSERT_TRUE(table.follow(state, true, list));

    ASSERT_EQ(table.rowCount(), 12);
    EXPECT_EQ(cell(0, PlanTable::CurrentName), "a01.jpg");
    EXPECT_EQ(cell(0, PlanTable::NewName), "x_1.jpg");
    EXPECT_EQ(cell(0, PlanTable::Outcome), "実行します");
    EXPECT_EQ(cell(2, PlanTable::Outcome), "同名のファイルが既にあります");
    // 10 → "0", 11 → "1": x_1.jpg went to the first entry already.
    EXPECT_EQ(cell(10, PlanTable::NewName), "x_1.jpg");
    EXPECT_EQ(cell(10, PlanTable::Outcome), "番号が重なります（桁数 1）");
    EXPECT_EQ(table.data(table.index(10, PlanTable::Outcome), Qt::ToolTipRole).toString(),
              "番号が重なります（桁数 1）\n1 番目の a01.jpg が先にこの名前になります");
    EXPECT_EQ(cell(11, PlanTable::Outcome), "番号が重なります（桁数 1）");
    EXPECT_EQ(table.data(table.index(0, PlanTable::CurrentName), Qt::ToolTipRole).toString(),
              QString::fromStdString(files.path("a01.jpg")));
    EXPECT_EQ(table.countsText(),
              "全 12 件：実行 9 件、失敗 3 件\n"
              "失敗 1 件：同名のファイルが既にあります\n"
              "失敗 2 件：番号が重なります（桁数 1）");

    table.setProblemsOnly(true);
    EXPECT_EQ(shownEntryNumbers(), (std::vector<int>{3, 11, 12}));
    EXPECT_EQ(cell(1, PlanTable::CurrentName), "a11.jpg");
    EXPECT_EQ(table.entryAt(2), 11);
    EXPECT_EQ(table.data(table.index(2, 0), PlanTable::CueRole).toInt(),
              static_cast<int>(PlanTable::Cue::Failure));

    // Two digits: the numbers no longer repeat, c.bmp (x_12.jpg) still changes
    // its extension and stays among the problems.
    state.Digits = 2;
    ASSERT_TRUE(table.follow(state, true, list));
    EXPECT_EQ(shownEntryNumbers(), (std::vector<int>{12}));
    EXPECT_EQ(cell(0, PlanTable::Outcome), "実行します（拡張子が変わります）");
    EXPECT_EQ(table.countsText(), "全 12 件：実行 12 件、失敗 0 件、拡張子が変わる 1 件");

    table.setProblemsOnly(false);
    EXPECT_EQ(table.rowCount(), 12);
}

TEST_F(PlanTableTest, APlanIsMadeAnewOnlyForOtherSettingsAndTheFoldersAreReadAgainOnlyWhenAsked)
{
    select({"a.jpg", "b.jpg"});
    ASSERT_TRUE(table.follow(state, true, list));
    EXPECT_FALSE(table.follow(state, true, list)) << "nothing changed";

    // A file made now is not seen on a change of a naming field: the folders
    // read a moment ago are reused, and no directory is read.
    files.write("y_1.jpg", "outside");
    state.NamePart = "y_";
    ASSERT_TRUE(table.follow(state, true, list));
    EXPECT_EQ(table.plan().entry(0).outcome, PlanOutcome::Done);
    // The window asks for them again when it opens and after each run.
    table.forgetFolders();
    ASSERT_TRUE(table.follow(state, true, list));
    EXPECT_EQ(table.plan().entry(0).outcome, PlanOutcome::TakenOutside);

    // Another list, and another destination, are read at once.
    select({"a.jpg", "b.jpg", "c.jpg"});
    ASSERT_TRUE(table.follow(state, true, list));
    EXPECT_EQ(table.rowCount(), 3);
    TempFolder destination;
    destination.write("y_2.jpg", "there");
    state.Mode = ModeCopy;
    state.DestFolder = destination.folder();
    ASSERT_TRUE(table.follow(state, true, list));
    EXPECT_EQ(table.plan().entry(0).outcome, PlanOutcome::Done);
    EXPECT_EQ(table.plan().entry(1).outcome, PlanOutcome::TakenOutside);
    EXPECT_EQ(table.data(table.index(1, PlanTable::NewName), Qt::ToolTipRole).toString(),
              QString::fromStdString(destination.path("y_2.jpg")));

    // Only the first FileCount entries of the list are the run's.
    state.FileCount = 1;
    ASSERT_TRUE(table.follow(state, true, list));
    EXPECT_EQ(table.rowCount(), 1);

    state.DestFolder.clear();
    ASSERT_TRUE(table.follow(state, true, list));
    EXPECT_EQ(table.countsText(),
              "全 1 件：実行 1 件、失敗 0 件\nコピー先のホルダーを指定してください。");
}

} // namespace
