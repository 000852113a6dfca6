/*
 * Runs random batches on real temporary folders and checks that the plan foretold what happened to
 * each entry. runTrial draws a folder, a list and settings from a seed, executes a BatchRun with
 * scripted answers, and compares its plan with what OutcomeRecorder noted and with the files on
 * disk. The test at the end repeats this over consecutive seeds and stops at the first failing
 * one. Because everything is drawn from one generator, adding or moving a draw changes the trials
 * that existing seeds stand for.
 */
#include "core/BatchRun.h"
#include "core/PlannedRun.h"
#include "core/RunObserver.h"
#include "core/RunPlan.h"
#include "doubles/FakeMainView.h"
#include "doubles/FixedClock.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "platform/FileStatusesAhead.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using tarnvell::core::BatchRun;
using tarnvell::core::Field;
using tarnvell::core::isFailure;
using tarnvell::core::JobState;
using tarnvell::core::PlanWay;
using tarnvell::platform::ScriptedMessageBoxes;
using tarnvell::test::FakeMainView;
using tarnvell::test::FixedClock;
using tarnvell::test::namesIn;
using tarnvell::test::readFile;
using tarnvell::test::TempFolder;

// What the run did with each entry, as it told its observer.
class OutcomeRecorder : public tarnvell::core::RunObserver {
public:
    // Nothing comes first so that it is the value a map lookup creates for an entry the run never
    // reported.
    enum class Seen { Nothing, Done, Failed, Skipped };
    std::map<int32_t, Seen> seen;

    int64_t runStarted(const tarnvell::core::PlannedRun&) override { return 0; }
    void entryStarted(int32_t, const std::string&) override {}
    // No prediction maps to Skipped, so a skipped entry fails the trial.
    void entrySkipped(int32_t index, const std::string&) override { seen[index] = Seen::Skipped; }
    void entryDone(int32_t index, const std::string&, const std::string&) override
    {
        seen[index] = Seen::Done;
    }
    void entryPlaced(int32_t, const std::string&, const std::string&) override {}
    void entryFailed(int32_t index, const std::string&, const std::string&, int) override
    {
        seen[index] = Seen::Failed;
    }
    void stampDone(const std::string&) override {}
    void stampFailed(const std::string&, int) override {}
    void pausing() override {}
    // The run is never asked to stop, so entries cannot go unreported for that reason.
    bool stopRequested() override { return false; }
    tarnvell::platform::CopyProgress* copyProgress() override { return nullptr; }
    void runEnded(bool) override {}
};

// The list must not be empty, as size() - 1 would wrap around. The result refers into the list:
// when a temporary vector is passed, it is valid only until the end of that full expression.
template <class T> const T& pick(std::mt19937& random, const std::vector<T>& from)
{
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
}

// Both ends are included.
int between(std::mt19937& random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

// Names a folder of a renumbering meets: numbered names in and outside the
// run, names that differ only in case, other names.
const std::vector<std::string> kNamePool = {
    "p0.txt",  "p1.txt", "p2.txt",     "p3.txt",  "p4.txt",  "p5.txt",  "p6.txt",
    "p7.txt",  "p8.txt", "p9.txt",     "p00.txt", "p01.txt", "p02.txt", "p03.txt",
    "p10.txt", "P1.txt", "p2.TXT",     "0p.txt",  "1p.txt",  "2p.txt",  "a.jpg",
    "b.bmp",   "c",      "写真01.jpg", "p1.",
};

struct Trial {
    unsigned seed;
    bool throughTemporaries;
    // The selection's folder read ahead, as the window does, so the plan takes
    // its names from that read.
    bool readAhead;
};

// One random folder and run: the plan's outcome of every entry is what the
// run then does, every confirmation answered Yes.
void runTrial(const Trial& trial)
{
    // The engine's sequence is fixed by the standard but the results of the distributions are not,
    // so a seed repeats a trial only with the same standard library.
    std::mt19937 random(trial.seed);
    TempFolder dir;
    // Mode 1 renames within the source folder, 2 and 3 write to a destination folder, and 4 leaves
    // no target to look at.
    const int32_t mode = between(random, 1, 4);
    std::vector<std::string> list;
    std::set<std::string> inList;
    const int entries = between(random, 1, 10);
    for (int i = 0; i < entries; ++i) {
        const std::string& name = pick(random, kNamePool);
        // Repeated draws are dropped, so the list can be shorter than entries but holds at least
        // one name.
        if (inList.insert(name).second)
            list.push_back(name);
    }
    for (const std::string& name : list) {
        // Zero is one of thirteen values, so about one file in thirteen is missing. The content is
        // the file's own name, which later shows which source arrived at a target.
        if (between(random, 0, 12) > 0) // now and then a file gone since it was chosen
            dir.write(name, name);
    }
    const int outside = between(random, 0, 4);
    for (int i = 0; i < outside; ++i) {
        const std::string& name = pick(random, kNamePool);
        // Listed names are passed over even if their file was not written; otherwise a file meant
        // to be gone would reappear.
        if (!inList.count(name))
            dir.write(name, "outside " + name);
    }
    std::string destFolder;
    if (mode == 2 || mode == 3) {
        // One time in three the destination is the source folder itself, so that targets can
        // collide with the sources.
        if (between(random, 0, 2) == 0) {
            destFolder = dir.folder();
        } else {
            // The slash is needed because the check at the end joins folder and target as plain
            // strings.
            destFolder = dir.makeDir("dest") + "/";
            const int there = between(random, 0, 3);
            for (int i = 0; i < there; ++i)
                dir.write("dest/" + pick(random, kNamePool), "there");
        }
    }

    JobState state;
    FakeMainView view(state);
    tarnvell::test::applyStartupDefaults(state, view);
    ScriptedMessageBoxes boxes;
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 15, 7))};
    BatchRun run(state, view, view.naming, boxes, clock);
    OutcomeRecorder recorder;
    run.setObserver(&recorder);
    view.nameFirst = between(random, 0, 1) == 1;
    // The empty part leaves names made of the number alone, and a/b puts a path separator into the
    // target.
    view.setFirstLine(Field::NamePart, pick(random, std::vector<std::string>{"p", "P", "", "a/b"}));
    view.setFirstLine(Field::Extension,
                      pick(random, std::vector<std::string>{"txt", "TXT", "jpg", ""}));
    view.setFirstLine(Field::Digits, std::to_string(between(random, 1, 2)));
    // Together with one or two digits these ranges make numbers repeat: a step of 0 gives every
    // entry the same one, and with one digit 9, 10, 11 become 9, 0, 1.
    state.StartValue = between(random, 0, 12);
    state.StepValue = between(random, 0, 3);
    state.Mode = mode;
    state.ConfirmMode = between(random, 1, 3);
    state.DestFolder = destFolder;
    view.select(dir.folder(), {});
    for (const std::string& name : list)
        view.list1.add(name);
    state.FileCount = view.list1.count();
    // Taken from the view rather than from list, so that index i means the same entry in the plans
    // made here, in the run and in the checks.
    const std::vector<std::string> entriesRun = view.list1.items();
    // Declared outside the if because the view keeps a pointer to it that must stay valid during
    // execute().
    tarnvell::platform::FileStatusesAhead ahead;
    if (trial.readAhead) {
        view.ahead = &ahead;
        view.filesChosen();
        // Without the wait, whether the run found a finished read would depend on timing.
        ahead.waitUntilRead();
    }
    if (trial.throughTemporaries) {
        // Through temporary names where the notice offers them, otherwise on as
        // specified.
        run.setNoticeBeforeRun(true);
        const tarnvell::core::PlanFolders folders =
            tarnvell::core::PlanFolders::read(state, entriesRun);
        const auto plain =
            tarnvell::core::RunPlan::make(state, view.nameFirst, entriesRun, folders);
        const auto temporaries = tarnvell::core::RunPlan::make(
            state, view.nameFirst, entriesRun, folders, PlanWay::ThroughTemporaries);
        // Works out beforehand whether the notice will make the offer, since the answer has to be
        // scripted before the run. A swap has two failures as specified and none through
        // temporaries, so it is offered; a chain blocked by an outside file fails equally both
        // ways and is not.
        const bool offered = temporaries.way() == PlanWay::ThroughTemporaries
                             && temporaries.failures() < plain.failures();
        boxes.choose(offered ? 1 : 0);
    }
    const std::set<std::string> before = namesIn(dir.folder());

    run.execute();

    // The plan the run itself made, not one of those built above to choose the answer.
    const tarnvell::core::RunPlan& plan = run.plan();
    ASSERT_EQ(plan.size(), static_cast<int32_t>(entriesRun.size()));
    const std::string targetFolder = mode == 1 ? dir.folder() : destFolder;
    for (int32_t i = 0; i < plan.size(); ++i) {
        const tarnvell::core::PlanEntry& entry = plan.entry(i);
        // An index the recorder never heard of yields Nothing, which matches neither expected
        // value.
        const auto seen = recorder.seen[i];
        SCOPED_TRACE("mode " + std::to_string(mode) + ", entry " + std::to_string(i) + " "
                     + entriesRun[static_cast<size_t>(i)] + " -> " + entry.target + ", outcome "
                     + std::to_string(static_cast<int>(entry.outcome)));
        EXPECT_EQ(seen, isFailure(entry.outcome) ? OutcomeRecorder::Seen::Failed
                                                 : OutcomeRecorder::Seen::Done);
        if (!isFailure(entry.outcome) && mode != 4) {
            // The file must hold the name of its own source. This catches entries mixed up in a
            // swap, and outside files left in place, whose content differs.
            EXPECT_EQ(readFile(targetFolder + entry.target), entriesRun[static_cast<size_t>(i)]);
        }
    }
    for (const std::string& name : namesIn(dir.folder())) {
        // Temporary names must be gone after the run, including when some entries failed.
        EXPECT_EQ(name.find("tarnvell-"), std::string::npos) << name << " left behind";
    }
    if (mode == 1) {
        // A rename changes names but not their number; a smaller count would mean that one file
        // had replaced another.
        EXPECT_EQ(namesIn(dir.folder()).size(), before.size());
    }
}

// The same trials on every run, so a failure is seen again by the next run
// and by whoever looks at it; TARNVELL_PLAN_SEED starts them at another seed.
unsigned baseSeed()
{
    // Text that does not start with a number gives seed 0.
    if (const char* given = std::getenv("TARNVELL_PLAN_SEED"))
        return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    return 1;
}

TEST(RunPlanProperty, ThePredictedOutcomeOfEveryEntryIsWhatTheRunDoes)
{
    const unsigned base = baseSeed();
    for (unsigned k = 0; k < 400; ++k) {
        const unsigned seed = base + k;
        // Both switches follow from the seed and not from k, so starting at a reported seed
        // repeats that trial exactly. The combinations recur every six seeds: 1 takes temporaries,
        // 2 neither, 3 both, 6 only the read ahead.
        const Trial trial{seed, seed % 2 == 1, seed % 3 == 0};
        SCOPED_TRACE("seed " + std::to_string(trial.seed)
                     + (trial.throughTemporaries ? " (offered temporaries taken)" : "")
                     + (trial.readAhead ? " (folder read ahead)" : "")
                     + "; repeat it first with TARNVELL_PLAN_SEED=" + std::to_string(trial.seed));
        runTrial(trial);
        // Ends the loop so that the first failing seed is the one reported. It also catches a
        // failed ASSERT in runTrial, which only returns from that function.
        if (::testing::Test::HasFailure())
            break;
    }
}

} // namespace
