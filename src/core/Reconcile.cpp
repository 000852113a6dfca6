#include "core/Reconcile.h"

#include "core/JobState.h"
#include "platform/FileIdentity.h"
#include "platform/FileOps.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnvell::core {

namespace {

const char* const kGone = "ファイルが見つかりません";
const char* const kReplaced = "別のファイルに置き換えられています";
const char* const kNamesTaken = "元の名前も新しい名前も使われているため一時的な名前のままです";

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

class Reconciler {
public:
    Reconciler(const InterruptedRun& run, ReconciledRun& report)
        : m_run(run), m_report(report), m_stamping(run.mode != ModeDelete && run.stampMode > 1)
    {
        for (const JournalOp& op : run.marked)
            m_marked[op.entry].push_back(&op);
    }

    std::vector<JournalOp> settle()
    {
        const bool renumbers =
            std::any_of(m_run.plan.begin(), m_run.plan.end(), [](const PlannedStep& step) {
                return (step.marks & PlannedStep::ThroughTemporary) != 0;
            });
        if (renumbers && m_run.mode != ModeDelete) {
            settleRenumbering();
        } else {
            for (const PlannedStep& step : m_run.plan)
                settleStep(step);
        }
        removeTemporaries();
        return std::move(m_found);
    }

    // Marked steps the start took back itself.
    std::vector<int64_t> withdrawn() const { return m_withdrawn; }

private:
    const JournalOp* markOf(int32_t entry, JournalOp::Kind kind) const
    {
        const auto it = m_marked.find(entry);
        if (it == m_marked.end())
            return nullptr;
        for (const JournalOp* op : it->second)
            if (op->kind == kind)
                return op;
        return nullptr;
    }

    JournalOp::Kind mainKind() const { return static_cast<JournalOp::Kind>(m_run.mode); }

    void add(JournalOp::Kind kind, const PlannedStep& step, const platform::FileIdentity& identity,
             int64_t oldMtimeNs = 0)
    {
        JournalOp op;
        op.kind = kind;
        op.entry = step.entry;
        op.source = kind == JournalOp::Stamp ? step.target : step.source;
        op.target = kind == JournalOp::Stamp ? std::string() : step.target;
        op.identity = identity;
        op.oldMtimeNs = oldMtimeNs;
        m_found.push_back(std::move(op));
    }

    // The file the step produced at its target. A time other than the
    // source's on a stamping run is the stamp's: the step keeps the time from
    // before it and the stamp comes as a step of its own, taken back first.
    void addDone(JournalOp::Kind kind, const PlannedStep& step, const platform::FileIdentity& now)
    {
        ++m_report.done;
        if (!m_stamping || now.mtimeNs == step.sourceIdentity.mtimeNs) {
            add(kind, step, now);
            return;
        }
        platform::FileIdentity before = now;
        before.mtimeNs = step.sourceIdentity.mtimeNs;
        add(kind, step, before);
        add(JournalOp::Stamp, step, now, step.sourceIdentity.mtimeNs);
    }

    // A copy named on a file system that gives a renamed file a new time
    // (fusefat) gets the source's time only after its naming: a kill between
    // the two is completed here, as the run would have.
    platform::FileIdentity completedTime(const PlannedStep& step,
                                         const platform::FileIdentity& atTarget) const
    {
        if (m_stamping || (step.marks & PlannedStep::RenumbersInodes) == 0
            || atTarget.mtimeNs == step.sourceIdentity.mtimeNs)
            return atTarget;
        if (platform::restoreModifiedTime(step.target, atTarget, step.sourceIdentity.mtimeNs) != 0)
            return atTarget;
        return platform::identifyFile(step.target);
    }

    void unclear(const PlannedStep& step, const char* reason)
    {
        m_report.unclear.push_back({step.source, step.target, reason});
    }

    // The empty file the run reserved the target name of a step not done
    // with, where the file system needs one and the name was free when
    // planned: it bears the reservation's mark, or (killed between the
    // reservation's making and its mark) it was made since the run began at
    // the step the run was at, no later step touched. Another program's empty
    // file under the name stays.
    void removePlaceholder(const PlannedStep& step, const platform::FileIdentity& atTarget)
    {
        if ((step.marks & PlannedStep::MayLeavePlaceholder) == 0
            || (step.marks & PlannedStep::TargetTaken) != 0 || !atTarget.exists
            || atTarget.size != 0)
            return;
        const bool unmarkedReservation = !platform::bearsReservationMark(atTarget)
            && atTarget.mtimeNs / 2000000000 >= m_run.startedMs / 2000 && noLaterStepTouched(step);
        if (platform::removeReservedName(step.target)
            || (unmarkedReservation && platform::removeIfStill(step.target, atTarget)))
            ++m_report.leftoversRemoved;
    }

    // Every step after this one still as planned: its source where it was,
    // its target name free.
    bool noLaterStepTouched(const PlannedStep& step) const
    {
        for (const PlannedStep& later : m_run.plan)
            if (later.entry > step.entry
                && (!platform::identifyFile(later.source).sameFile(later.sourceIdentity)
                    || (!later.target.empty() && (later.marks & PlannedStep::TargetTaken) == 0
                        && platform::identifyFile(later.target).exists)))
                return false;
        return true;
    }

    // The file found after a kill is the step's source renamed, by the
    // identity rule for a renamed file on the target's volume; on a stamping
    // run the time may be the stamp's and tells nothing.
    bool isRenamedSource(const PlannedStep& step, const platform::FileIdentity& found) const
    {
        platform::VolumeTraits volume = platform::volumeTraits(folderOf(step.target));
        if (m_stamping)
            volume.renameKeepsTime = false;
        return platform::stillTheSame(step.sourceIdentity, found, volume,
                                      platform::SinceTaken::Renamed);
    }

    // Whether the file at the target is the source's file moved or renamed:
    // within a volume by the identity rule for a renamed file; across file
    // systems a copy of it (its length and time, or where a stamp changed the
    // time, its length and a birth during the run).
    bool isSourceMoved(const PlannedStep& step, const platform::FileIdentity& atTarget) const
    {
        const platform::FileIdentity& planned = step.sourceIdentity;
        if (!atTarget.exists)
            return false;
        if ((step.marks & PlannedStep::AcrossFileSystems) == 0)
            return isRenamedSource(step, atTarget);
        if (!m_stamping)
            return platform::isCopyOf(planned, atTarget,
                                      platform::volumeTraits(folderOf(step.target)), step.target,
                                      {});
        // File systems stamp a birth with a coarse clock, a tick behind the
        // run's own.
        constexpr int64_t tickAllowanceMs = 1000;
        return atTarget.size == planned.size && atTarget.birthNs != 0
            && atTarget.birthNs >= (m_run.startedMs - tickAllowanceMs) * 1000000;
    }

    void settleStep(const PlannedStep& step)
    {
        const JournalOp* main = markOf(step.entry, mainKind());
        if (main != nullptr) {
            // Done and marked; a stamp whose mark was lost is found by the time.
            if (m_stamping && step.entry >= 0 && markOf(step.entry, JournalOp::Stamp) == nullptr
                && mainKind() != JournalOp::Delete) {
                const platform::FileIdentity now = platform::identifyFile(step.target);
                if (now.sameFile(main->identity) && now.mtimeNs != main->identity.mtimeNs)
                    add(JournalOp::Stamp, step, now, main->identity.mtimeNs);
            }
            ++m_report.done;
            return;
        }
        const platform::FileIdentity atSource = platform::identifyFile(step.source);
        const bool sourceThere = atSource.sameFile(step.sourceIdentity);
        if (m_run.mode == ModeDelete) {
            if (!atSource.exists && step.sourceIdentity.exists) {
                add(JournalOp::Delete, step, {});
                ++m_report.done;
            }
            return;
        }
        if (!step.sourceIdentity.exists)
            return; // nothing was there to act on: the entry failed
        const platform::FileIdentity atTarget = platform::identifyFile(step.target);
        const bool across = (step.marks & PlannedStep::AcrossFileSystems) != 0;

        if (m_run.mode == ModeCopy) {
            if (atTarget.exists && atTarget.size == step.sourceIdentity.size && sourceThere
                && platform::sameContents(step.source, step.target)) {
                addDone(JournalOp::Copy, step, completedTime(step, atTarget));
                return;
            }
            removePlaceholder(step, atTarget);
            return;
        }
        // Rename, or move.
        if (!atSource.exists && isSourceMoved(step, atTarget)) {
            addDone(mainKind(), step, atTarget);
            return;
        }
        if (sourceThere) {
            const JournalOp* placed = markOf(step.entry, JournalOp::Placed);
            if (m_run.mode == ModeMove && across && atTarget.exists && placed == nullptr
                && atTarget.size == step.sourceIdentity.size
                && platform::sameContents(step.source, step.target)) {
                // The copy is in place and the source still is: undo removes the copy.
                add(JournalOp::Placed, step, atTarget);
                return;
            }
            removePlaceholder(step, atTarget);
            return;
        }
        if (!atSource.exists)
            unclear(step, kGone);
        else
            unclear(step, kReplaced);
    }

    // Renumbering in place through temporary names: each file is under its
    // old name, its temporary name or its new name. The marks (committed in
    // the order the steps were done, so a kill loses only the last of them)
    // say where each was last known; the disk says where it is. A file left
    // under its temporary name goes back to its old name, or on to its new
    // one where its old name is taken by a file of the run that went on;
    // what the marks miss is then told as the steps that lead there, in the
    // order the run takes them (out of the way, then each its new name), so
    // undo takes everything back in reverse. A file back under its old name
    // has nothing left to take back.
    void settleRenumbering()
    {
        enum class Where : char { Old, Temporary, New, Lost };
        struct Entry {
            const PlannedStep* step = nullptr;
            Where marked = Where::Old;
            std::string markedAt; // the temporary, for Where::Temporary
            Where now = Where::Old;
            std::string temporary; // where the disk has it, for Where::Temporary
            std::vector<int64_t> seqs;
            bool stampMarked = false;
            bool goesOn = false;
        };
        std::vector<Entry> entries(m_run.plan.size());
        std::map<int32_t, size_t> byEntry;
        for (size_t k = 0; k < m_run.plan.size(); ++k) {
            entries[k].step = &m_run.plan[k];
            byEntry[m_run.plan[k].entry] = k;
        }
        for (const JournalOp& op : m_run.marked) {
            const auto found = byEntry.find(op.entry);
            if (found == byEntry.end())
                continue;
            Entry& e = entries[found->second];
            e.seqs.push_back(op.seq);
            if (op.kind == JournalOp::Stamp) {
                e.stampMarked = true;
                continue;
            }
            if (op.target == e.step->source) {
                e.marked = Where::Old;
            } else if (op.target == e.step->target) {
                e.marked = Where::New;
            } else {
                e.marked = Where::Temporary;
                e.markedAt = op.target;
            }
        }
        // The temporaries of the run present in its folder, by entry.
        const std::string folder = m_run.plan.empty() ? std::string()
                                                      : folderOf(m_run.plan.front().source);
        std::map<int32_t, std::vector<std::string>> temporaries;
        if (DIR* dir = opendir(folder.empty() ? "." : folder.c_str())) {
            while (const dirent* item = readdir(dir)) {
                const int32_t entry = temporaryEntry(item->d_name, m_run.id);
                if (entry >= 0)
                    temporaries[entry].push_back(folder + item->d_name);
            }
            closedir(dir);
        }
        // Where each file is.
        for (Entry& e : entries) {
            const PlannedStep& step = *e.step;
            if (!step.sourceIdentity.exists || step.target.empty() || step.source == step.target) {
                e.now = e.marked = Where::Old;
                continue;
            }
            bool found = false;
            if ((step.marks & PlannedStep::ThroughTemporary) != 0) {
                for (const std::string& path : temporaries[step.entry]) {
                    if (isPlannedFile(step, platform::identifyFile(path))) {
                        e.now = Where::Temporary;
                        e.temporary = path;
                        found = true;
                        break;
                    }
                }
            }
            if (!found && isPlannedFile(step, platform::identifyFile(step.target)))
                e.now = Where::New;
            else if (!found && isPlannedFile(step, platform::identifyFile(step.source)))
                e.now = Where::Old;
            else if (!found)
                e.now = Where::Lost;
        }
        // A file under its temporary name whose old name is taken goes on,
        // and so does the one whose old name that takes.
        std::map<std::string, size_t> waitingByOldName;
        for (size_t k = 0; k < entries.size(); ++k)
            if (entries[k].now == Where::Temporary)
                waitingByOldName[entries[k].step->source] = k;
        std::vector<size_t> goingOn;
        for (size_t k = 0; k < entries.size(); ++k) {
            struct stat info {};
            if (entries[k].now == Where::Temporary
                && lstat(entries[k].step->source.c_str(), &info) == 0)
                goingOn.push_back(k);
        }
        while (!goingOn.empty()) {
            Entry& e = entries[goingOn.back()];
            goingOn.pop_back();
            if (e.goesOn)
                continue;
            e.goesOn = true;
            const auto next = waitingByOldName.find(e.step->target);
            if (next != waitingByOldName.end())
                goingOn.push_back(next->second);
        }
        // Never over another file: a rename waiting for a name another one
        // frees is tried again until none moves.
        for (bool moved = true; moved;) {
            moved = false;
            for (Entry& e : entries) {
                if (e.now != Where::Temporary)
                    continue;
                const std::string& to = e.goesOn ? e.step->target : e.step->source;
                if (!platform::RenameFile(e.temporary, to))
                    continue;
                e.now = e.goesOn ? Where::New : Where::Old;
                ++m_report.putBack;
                moved = true;
            }
        }
        // The steps the marks miss, in the order the run takes them.
        const JournalOp::Kind kind = mainKind();
        std::vector<JournalOp> outOfTheWay;
        std::vector<JournalOp> onward;
        for (Entry& e : entries) {
            const PlannedStep& step = *e.step;
            switch (e.now) {
            case Where::Lost:
                unclear(step, platform::identifyFile(step.source).exists ? kReplaced : kGone);
                continue;
            case Where::Old:
                // Back where it was: whatever was marked of it is undone.
                m_withdrawn.insert(m_withdrawn.end(), e.seqs.begin(), e.seqs.end());
                continue;
            case Where::Temporary:
                unclear(step, kNamesTaken);
                if (e.marked == Where::Old)
                    outOfTheWay.push_back(
                        renameOp(JournalOp::Rename, step, step.source, e.temporary,
                                 platform::identifyFile(e.temporary)));
                continue;
            case Where::New:
                break;
            }
            if (e.marked == Where::New) {
                const JournalOp* main = nullptr;
                for (const JournalOp& op : m_run.marked)
                    if (op.entry == step.entry && op.target == step.target)
                        main = &op;
                if (m_stamping && !e.stampMarked && main != nullptr) {
                    const platform::FileIdentity now = platform::identifyFile(step.target);
                    if (now.sameFile(main->identity) && now.mtimeNs != main->identity.mtimeNs)
                        add(JournalOp::Stamp, step, now, main->identity.mtimeNs);
                }
                ++m_report.done;
                continue;
            }
            std::string from = e.marked == Where::Temporary ? e.markedAt : step.source;
            if (e.marked == Where::Old && (step.marks & PlannedStep::ThroughTemporary) != 0) {
                from = folderOf(step.source) + temporaryName(m_run.id, step.entry);
                outOfTheWay.push_back(
                    renameOp(JournalOp::Rename, step, step.source, from, planned(step)));
            }
            const platform::FileIdentity atNew = platform::identifyFile(step.target);
            ++m_report.done;
            if (!m_stamping || atNew.mtimeNs == step.sourceIdentity.mtimeNs) {
                onward.push_back(renameOp(kind, step, from, step.target, atNew));
                continue;
            }
            platform::FileIdentity before = atNew;
            before.mtimeNs = step.sourceIdentity.mtimeNs;
            onward.push_back(renameOp(kind, step, from, step.target, before));
            JournalOp stamp;
            stamp.kind = JournalOp::Stamp;
            stamp.entry = step.entry;
            stamp.source = step.target;
            stamp.identity = atNew;
            stamp.oldMtimeNs = step.sourceIdentity.mtimeNs;
            onward.push_back(std::move(stamp));
        }
        m_found.insert(m_found.end(), outOfTheWay.begin(), outOfTheWay.end());
        m_found.insert(m_found.end(), onward.begin(), onward.end());
    }

    // The identity a step of a renamed file keeps where the inode number
    // stays; none where names carry it (undo then knows the file by its name).
    static platform::FileIdentity planned(const PlannedStep& step)
    {
        return (step.marks & PlannedStep::RenumbersInodes) != 0 ? platform::FileIdentity{}
                                                               : step.sourceIdentity;
    }

    static JournalOp renameOp(JournalOp::Kind kind, const PlannedStep& step, const std::string& from,
                              const std::string& to, const platform::FileIdentity& identity)
    {
        JournalOp op;
        op.kind = kind;
        op.entry = step.entry;
        op.source = from;
        op.target = to;
        op.identity = identity;
        return op;
    }

    // Whether a file is the step's source, wherever it is now.
    bool isPlannedFile(const PlannedStep& step, const platform::FileIdentity& found) const
    {
        return found.exists && isRenamedSource(step, found);
    }

    // Every temporary named after this run in the folders its copies went to.
    void removeTemporaries()
    {
        std::set<std::string> folders;
        std::set<int32_t> entries;
        for (const PlannedStep& step : m_run.plan)
            if ((step.marks & PlannedStep::MayLeaveTemporary) != 0
                && (step.marks & PlannedStep::ThroughTemporary) == 0) {
                folders.insert(folderOf(step.target));
                entries.insert(step.entry);
            }
        for (const std::string& folder : folders) {
            DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
            if (dir == nullptr)
                continue;
            std::vector<std::string> names;
            while (const dirent* item = readdir(dir)) {
                const int32_t entry = temporaryEntry(item->d_name, m_run.id);
                if (entry >= 0 && entries.count(entry) != 0)
                    names.emplace_back(item->d_name);
            }
            closedir(dir);
            for (const std::string& name : names) {
                struct stat info {};
                const std::string path = folder + name;
                if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
                    && unlink(path.c_str()) == 0)
                    ++m_report.leftoversRemoved;
            }
        }
    }

    const InterruptedRun& m_run;
    ReconciledRun& m_report;
    bool m_stamping;
    std::map<int32_t, std::vector<const JournalOp*>> m_marked;
    std::vector<JournalOp> m_found;
    std::vector<int64_t> m_withdrawn;
};

} // namespace

std::vector<ReconciledRun> reconcileInterruptedRuns(RunJournal& journal)
{
    std::vector<ReconciledRun> reports;
    for (const InterruptedRun& run : journal.takeInterruptedRuns()) {
        ReconciledRun report;
        report.id = run.id;
        report.mode = run.mode;
        report.startedMs = run.startedMs;
        report.folder = run.folder;
        Reconciler reconciler(run, report);
        const std::vector<JournalOp> found = reconciler.settle();
        journal.settleInterruptedRun(run.id, found, reconciler.withdrawn());
        reports.push_back(std::move(report));
    }
    return reports;
}

int32_t removeUndoLeftovers(RunJournal& journal)
{
    // Only a move is read back: the start need not read a big rename run.
    if (journal.runMode(journal.lastRunId()) != ModeMove)
        return 0;
    const std::optional<JournalRun> run = journal.lastRun();
    if (!run)
        return 0;
    // Each folder moves went back to, with the moves into it.
    std::map<std::string, std::map<int32_t, const JournalOp*>> folders;
    for (const JournalOp& op : run->ops)
        if (op.kind == JournalOp::Move && op.entry >= 0)
            folders[folderOf(op.source)][op.entry] = &op;
    int32_t removed = 0;
    for (const auto& [folder, moves] : folders) {
        std::vector<std::pair<std::string, const JournalOp*>> found;
        if (DIR* dir = opendir(folder.empty() ? "." : folder.c_str())) {
            while (const dirent* item = readdir(dir)) {
                const auto move = moves.find(temporaryEntry(item->d_name, run->id));
                if (move != moves.end())
                    found.emplace_back(folder + item->d_name, move->second);
            }
            closedir(dir);
        }
        for (const auto& [path, move] : found) {
            // The moved file itself is still where the run put it: the
            // temporary is an unfinished copy of it.
            if (!platform::identifyFile(move->target).exists)
                continue;
            struct stat info {};
            if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
                && unlink(path.c_str()) == 0)
                ++removed;
        }
    }
    return removed;
}

} // namespace tarnvell::core
