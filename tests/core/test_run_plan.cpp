/*
 * Checks the outcomes a RunPlan predicts for a list of files. A table of rename cases drives two
 * parameterised tests: one fills a temporary folder from a row, makes the plan and compares it
 * entry by entry, the other compares a plan converted to temporaries with one made that way
 * directly. The plain tests after them cover case-blind names, copies and deletions. The files
 * have to exist before PlanFolders::read, because the plan is made from the names that read finds.
 */
#include "core/RunPlan.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tarnvell::core::JobState;
using tarnvell::core::PlanFolders;
using tarnvell::core::PlanOutcome;
using tarnvell::core::PlanWay;
using tarnvell::core::RunPlan;
using tarnvell::test::TempFolder;

constexpr PlanOutcome Done = PlanOutcome::Done;
constexpr PlanOutcome Same = PlanOutcome::SameName;
constexpr PlanOutcome Outside = PlanOutcome::TakenOutside;
constexpr PlanOutcome Earlier = PlanOutcome::TakenByEarlier;
// The name belongs to an entry further down the list, which has not moved yet when this one's turn
// comes. In the swap p1.jpg, p0.jpg, entry 0 wants p0.jpg while entry 1 still has it.
constexpr PlanOutcome Later = PlanOutcome::HeldByLater;
// The name belongs to a listed file that does not give it up. Once entry 0 of that swap has
// failed, p1.jpg stays where it is, so entry 1 fails with this outcome and points back at entry 0.
constexpr PlanOutcome Staying = PlanOutcome::HeldByStaying;
constexpr PlanOutcome Unusable = PlanOutcome::UnusableName;
constexpr PlanOutcome Missing = PlanOutcome::SourceMissing;

// What one entry of the plan must say, at the same index as its file in the list.
struct Expected {
    std::string target;
    PlanOutcome outcome;
    // Index of the listed entry that is in the way. It stays -1 when the entry succeeds and when
    // the name is held by a file outside the list, which has no index.
    int32_t other = -1;
};

struct PlanCase {
    const char* what;
    std::vector<std::string> files; // in the folder
    // The order counts: entry i gets the number start + i * step, and the same files in another
    // order can turn a plain shift into a swap or a cycle. A name missing from files stands for a
    // file that is gone.
    std::vector<std::string> list; // the working list
    std::string namePart;
    // Longer numbers keep only their last digits. With one digit, start 8 and step 1, the numbers
    // 8, 9 and 10 give p8, p9 and p0; with start 0 and step 5, 10 gives p0 again and meets entry
    // 0.
    int32_t digits;
    int32_t start;
    int32_t step;
    // Temporaries help only where the names in the way are themselves freed by the run. If p1
    // wants p2 and p2 wants p3, but p3 is not in the list, the second entry fails, keeps p2, and
    // so the first fails too, whichever way is asked for.
    PlanWay way;
    std::vector<Expected> expected;
    // Marks the entries that first step aside under a temporary name: those whose present name
    // another entry wants. Shifting p1, p2, p3 up by one marks p2 and p3 but not p1; in a swap or
    // a cycle every entry is marked. Left empty, the flags are not checked for that row.
    std::vector<bool> temporary = {};
};

// The renaming plans a user meets: free names, names outside the run, numbers
// that repeat, renumbering in place (shift, swap, cycle), broken chains.
const PlanCase kRenameCases[] = {
    {"free names and one taken outside",
     {"a01.jpg", "a02.jpg", "a03.jpg", "旅行_003.jpg"},
     {"a01.jpg", "a02.jpg", "a03.jpg"},
     "旅行_",
     3,
     1,
     1,
     PlanWay::AsSpecified,
     {{"旅行_001.jpg", Done}, {"旅行_002.jpg", Done}, {"旅行_003.jpg", Outside}}},
    {"too few digits: numbers repeat",
     {"a.jpg", "b.jpg", "c.jpg"},
     {"a.jpg", "b.jpg", "c.jpg"},
     "p",
     1,
     8,
     1,
     PlanWay::AsSpecified,
     {{"p8.jpg", Done}, {"p9.jpg", Done}, {"p0.jpg", Done}}},
    {"too few digits: a repeat taken",
     {"a.jpg", "b.jpg", "c.jpg"},
     {"a.jpg", "b.jpg", "c.jpg"},
     "p",
     1,
     0,
     5,
     PlanWay::AsSpecified,
     {{"p0.jpg", Done}, {"p5.jpg", Done}, {"p0.jpg", Earlier, 0}}},
    {"shift by one as specified",
     {"p1.jpg", "p2.jpg", "p3.jpg"},
     {"p1.jpg", "p2.jpg", "p3.jpg"},
     "p",
     1,
     2,
     1,
     PlanWay::AsSpecified,
     {{"p2.jpg", Later, 1}, {"p3.jpg", Later, 2}, {"p4.jpg", Done}}},
    {"shift by one through temporaries",
     {"p1.jpg", "p2.jpg", "p3.jpg"},
     {"p1.jpg", "p2.jpg", "p3.jpg"},
     "p",
     1,
     2,
     1,
     PlanWay::ThroughTemporaries,
     {{"p2.jpg", Done}, {"p3.jpg", Done}, {"p4.jpg", Done}},
     {false, true, true}},
    {"shift down needs nothing",
     {"p1.jpg", "p2.jpg", "p3.jpg"},
     {"p1.jpg", "p2.jpg", "p3.jpg"},
     "p",
     1,
     0,
     1,
     PlanWay::AsSpecified,
     {{"p0.jpg", Done}, {"p1.jpg", Done}, {"p2.jpg", Done}}},
    {"swap as specified",
     {"p0.jpg", "p1.jpg"},
     {"p1.jpg", "p0.jpg"},
     "p",
     1,
     0,
     1,
     PlanWay::AsSpecified,
     {{"p0.jpg", Later, 1}, {"p1.jpg", Staying, 0}}},
    {"swap through temporaries",
     {"p0.jpg", "p1.jpg"},
     {"p1.jpg", "p0.jpg"},
     "p",
     1,
     0,
     1,
     PlanWay::ThroughTemporaries,
     {{"p0.jpg", Done}, {"p1.jpg", Done}},
     {true, true}},
    {"cycle of three through temporaries",
     {"p0.jpg", "p1.jpg", "p2.jpg"},
     {"p1.jpg", "p2.jpg", "p0.jpg"},
     "p",
     1,
     0,
     1,
     PlanWay::ThroughTemporaries,
     {{"p0.jpg", Done}, {"p1.jpg", Done}, {"p2.jpg", Done}},
     {true, true, true}},
    {"chain broken by a file outside",
     {"p1.jpg", "p2.jpg", "p3.jpg"},
     {"p1.jpg", "p2.jpg"},
     "p",
     1,
     2,
     1,
     PlanWay::ThroughTemporaries,
     {{"p2.jpg", Staying, 1}, {"p3.jpg", Outside}},
     {false, false}},
    {"a name the entry has already",
     {"p0.jpg", "x.jpg"},
     {"p0.jpg", "x.jpg"},
     "p",
     1,
     0,
     1,
     PlanWay::AsSpecified,
     {{"p0.jpg", Same}, {"p1.jpg", Done}}},
    {"an earlier entry wants a kept name",
     {"p1.jpg", "x.jpg"},
     {"x.jpg", "p1.jpg"},
     "p",
     1,
     1,
     0,
     PlanWay::ThroughTemporaries,
     {{"p1.jpg", Staying, 1}, {"p1.jpg", Same}},
     {false, false}},
    {"a name that leaves the folder",
     {"a.jpg"},
     {"a.jpg"},
     "../x",
     2,
     0,
     1,
     PlanWay::AsSpecified,
     {{"../x00.jpg", Unusable}}},
    {"a file no longer there",
     {"a.jpg"},
     {"gone.jpg", "a.jpg"},
     "p",
     2,
     0,
     1,
     PlanWay::AsSpecified,
     {{"p00.jpg", Missing}, {"p01.jpg", Done}}},
    {"case differs: another name here",
     {"a.jpg", "P0.JPG"},
     {"a.jpg"},
     "p",
     1,
     0,
     1,
     PlanWay::AsSpecified,
     {{"p0.jpg", Done}}},
};

// The folder of the case made in dir, and a rename there as the case names it.
JobState renameIn(TempFolder& dir, const PlanCase& c)
{
    // A listed file that is not in files is deliberately not created, so that the plan has to
    // report it as missing.
    for (const std::string& name : c.files)
        dir.write(name, name);
    JobState state;
    state.Mode = tarnvell::core::ModeRename;
    state.SourceFolder = dir.folder();
    state.NamePart = c.namePart;
    state.ExtPart = "jpg";
    state.Digits = c.digits;
    state.StartValue = c.start;
    state.StepValue = c.step;
    return state;
}

// Both TEST_P bodies below run once for each row of the table.
class RenamePlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(RenamePlan, SaysWhatHappensToEachEntry)
{
    const PlanCase& c = GetParam();
    TempFolder dir;
    const JobState state = renameIn(dir, c);

    // The second argument puts the name part before the number, giving p0.jpg rather than 0p.jpg.
    // The folder is read here, after renameIn has written the files.
    const RunPlan plan =
        RunPlan::make(state, true, c.list, PlanFolders::read(state, c.list), c.way);

    // Stops the test on a wrong size, since the loop would otherwise read past the end of
    // expected.
    ASSERT_EQ(plan.size(), static_cast<int32_t>(c.expected.size())) << c.what;
    for (int32_t i = 0; i < plan.size(); ++i) {
        const Expected& e = c.expected[static_cast<size_t>(i)];
        EXPECT_EQ(plan.entry(i).target, e.target) << c.what << ", entry " << i;
        EXPECT_EQ(plan.entry(i).outcome, e.outcome) << c.what << ", entry " << i;
        EXPECT_EQ(plan.entry(i).other, e.other) << c.what << ", entry " << i;
        if (!c.temporary.empty()) {
            EXPECT_EQ(plan.entry(i).throughTemporary, c.temporary[static_cast<size_t>(i)])
                << c.what << ", entry " << i;
        }
    }
}

// The plan the notice offers beside the plain one is made from the plain
// one's names; it must be the plan made from scratch through temporaries.
TEST_P(RenamePlan, OfferedThroughTemporariesFromThePlainPlanIsTheSame)
{
    // The row's own way and expected outcomes are not used here, so rows written for the plain way
    // are tried through temporaries as well.
    const PlanCase& c = GetParam();
    TempFolder dir;
    const JobState state = renameIn(dir, c);
    // One reading of the folder serves both plans, so a difference between them can only come from
    // how they were made.
    const PlanFolders folders = PlanFolders::read(state, c.list);

    const RunPlan offered =
        RunPlan::make(state, true, c.list, folders).throughTemporaries(c.list, folders);
    const RunPlan scratch =
        RunPlan::make(state, true, c.list, folders, PlanWay::ThroughTemporaries);

    // The way is compared too, because a plan asked to go through temporaries may still answer
    // AsSpecified, as the copy test below shows.
    EXPECT_EQ(offered.way(), scratch.way()) << c.what;
    EXPECT_EQ(offered.failures(), scratch.failures()) << c.what;
    EXPECT_EQ(offered.temporaries(), scratch.temporaries()) << c.what;
    EXPECT_EQ(offered.extensionChanges(), scratch.extensionChanges()) << c.what;
    ASSERT_EQ(offered.size(), scratch.size()) << c.what;
    for (int32_t i = 0; i < offered.size(); ++i) {
        EXPECT_EQ(offered.entry(i).target, scratch.entry(i).target) << c.what << ", entry " << i;
        EXPECT_EQ(offered.entry(i).outcome, scratch.entry(i).outcome) << c.what << ", entry " << i;
        EXPECT_EQ(offered.entry(i).other, scratch.entry(i).other) << c.what << ", entry " << i;
        EXPECT_EQ(offered.entry(i).throughTemporary, scratch.entry(i).throughTemporary)
            << c.what << ", entry " << i;
    }
}

// The generated test names carry only the index of the row, which is why the messages above add
// its description.
INSTANTIATE_TEST_SUITE_P(Cases, RenamePlan, ::testing::ValuesIn(kRenameCases));

TEST(RunPlanFolders, ACaseBlindFolderTakesACaseOnlyDifferenceForTheSameName)
{
    // The names are given by hand instead of being read from disk, so the result does not depend
    // on how the file system of the machine treats case.
    tarnvell::platform::FolderNames names{{"a.jpg", "P0.JPG", "B.JPG"}, true, true};
    JobState state;
    state.Mode = tarnvell::core::ModeRename;
    state.NamePart = "p";
    state.ExtPart = "jpg";
    state.Digits = 1;
    state.StepValue = 1;
    const std::vector<std::string> list{"a.jpg", "B.JPG"};
    state.StartValue = 0;
    const PlanFolders folders(state.Mode, list, names, names, true);
    RunPlan plan = RunPlan::make(state, true, list, folders);
    // The target is p0.jpg, and P0.JPG, which is not in the list, counts as the same name here.
    // The table has the same pair of names in a temporary folder, where the outcome is Done.
    EXPECT_EQ(plan.entry(0).outcome, Outside);
    // b.jpg is B.JPG itself there: only its case changes.
    state.NamePart = "b";
    state.Digits = 1;
    state.StartValue = 0;
    plan = RunPlan::make(state, false, {"B.JPG"},
                         PlanFolders(state.Mode, {"B.JPG"}, names, names, true));
    // With the second argument false the number comes first: 0, then b, then the extension.
    EXPECT_EQ(plan.entry(0).target, "0b.jpg");
    EXPECT_EQ(plan.entry(0).outcome, Done);
}

TEST(RunPlanFolders, CopiesMeetTheNamesOfTheDestinationOnly)
{
    TempFolder dir;
    dir.write("a.jpg", "a");
    dir.write("b.bmp", "b");
    // Entry 0 is to become p0.jpg. If the names of the source folder counted for a copy, this file
    // would block it.
    dir.write("p0.jpg", "source folder only");
    const std::string dest = dir.makeDir("dest") + "/";
    dir.write("dest/p1.jpg", "taken");
    JobState state;
    state.Mode = tarnvell::core::ModeCopy;
    state.SourceFolder = dir.folder();
    state.DestFolder = dest;
    state.NamePart = "p";
    state.ExtPart = "jpg";
    state.Digits = 1;
    state.StepValue = 1;
    // StartValue keeps its default, and the outcomes below rely on that being 0: a.jpg becomes
    // p0.jpg, b.bmp becomes p1.jpg.
    const std::vector<std::string> list{"a.jpg", "b.bmp", "gone.jpg"};

    const RunPlan plan = RunPlan::make(state, true, list, PlanFolders::read(state, list),
                                       PlanWay::ThroughTemporaries);

    // Temporaries were asked for, but a copy never moves its source out of the way, so the plan
    // falls back to the plain way.
    EXPECT_EQ(plan.way(), PlanWay::AsSpecified);
    EXPECT_EQ(plan.entry(0).outcome, Done);
    EXPECT_FALSE(plan.entry(0).extensionChanges);
    EXPECT_EQ(plan.entry(1).outcome, Outside);
    // The flag compares the old and new extensions, bmp and jpg, and is set even though this entry
    // fails.
    EXPECT_TRUE(plan.entry(1).extensionChanges);
    EXPECT_EQ(plan.entry(2).outcome, Missing);
    // The taken p1.jpg and the missing gone.jpg.
    EXPECT_EQ(plan.failures(), 2);

    // A copy into its own folder: the sources stay where they are.
    state.DestFolder = dir.folder();
    state.StartValue = 0;
    const std::vector<std::string> own{"a.jpg", "p0.jpg"};
    // The folders are read again because the destination has changed; the earlier reading
    // described dest.
    const RunPlan inPlace = RunPlan::make(state, true, own, PlanFolders::read(state, own));
    // a.jpg wants p0.jpg, which is the source of entry 1. In a rename that would be HeldByLater; a
    // copy leaves its source in place, so the name never comes free.
    EXPECT_EQ(inPlace.entry(0).outcome, Staying);
    EXPECT_EQ(inPlace.entry(0).other, 1);
}

TEST(RunPlanFolders, DeletionsNameNoTargets)
{
    TempFolder dir;
    dir.write("a.jpg", "a");
    JobState state;
    state.Mode = tarnvell::core::ModeDelete;
    state.SourceFolder = dir.folder();
    const std::vector<std::string> list{"a.jpg", "gone.jpg"};
    const RunPlan plan = RunPlan::make(state, true, list, PlanFolders::read(state, list));
    // With no target there is no name to collide with, so only the presence of the file decides
    // the outcome.
    EXPECT_EQ(plan.entry(0).target, "");
    EXPECT_EQ(plan.entry(0).outcome, Done);
    EXPECT_EQ(plan.entry(1).outcome, Missing);
}

} // namespace
