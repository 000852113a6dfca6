#include "core/Reconcile.h"

#include "core/JobState.h"
#include "platform/FileIdentity.h"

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

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The entry a temporary of the run is named after ("tarnvell-<run>-<entry>.tmp",
// or with a random part before ".tmp"); -1 for any other name.
int32_t temporaryEntry(const std::string& leaf, int64_t run)
{
    const std::string head = "tarnvell-" + std::to_string(run) + "-";
    if (leaf.size() <= head.size() + 4 || leaf.compare(0, head.size(), head) != 0
        || leaf.compare(leaf.size() - 4, 4, ".tmp") != 0)
        return -1;
    const std::string rest = leaf.substr(head.size(), leaf.size() - head.size() - 4);
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
        ++digits;
    if (digits == 0 || digits > 9 || (digits < rest.size() && rest[digits] != '-'))
        return -1;
    return static_cast<int32_t>(std::strtol(rest.substr(0, digits).c_str(), nullptr, 10));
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
        for (const PlannedStep& step : m_run.plan)
            settleStep(step);
        removeTemporaries();
        return std::move(m_found);
    }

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

    // An empty file under the target name of a step not done, where the file
    // system needs one to reserve the name and the name was free when planned.
    void removePlaceholder(const PlannedStep& step, const platform::FileIdentity& atTarget)
    {
        if ((step.marks & PlannedStep::MayLeavePlaceholder) == 0
            || (step.marks & PlannedStep::TargetTaken) != 0 || !atTarget.exists
            || atTarget.size != 0)
            return;
        if (unlink(step.target.c_str()) == 0)
            ++m_report.leftoversRemoved;
    }

    // Whether the file at the target is the source's file moved or renamed:
    // the very inode, or where names carry the inode number, its length and
    // (unless stamped) its time, with the source's name gone.
    bool isSourceMoved(const PlannedStep& step, const platform::FileIdentity& atTarget) const
    {
        const platform::FileIdentity& planned = step.sourceIdentity;
        if (!atTarget.exists)
            return false;
        const bool byContents = (step.marks
                                 & (PlannedStep::RenumbersInodes | PlannedStep::AcrossFileSystems))
            != 0;
        if (!byContents)
            return atTarget.sameFile(planned) && atTarget.size == planned.size;
        return atTarget.size == planned.size
            && (m_stamping || atTarget.mtimeNs / 1000000000 == planned.mtimeNs / 1000000000
                || (step.marks & PlannedStep::RenumbersInodes) != 0);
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

    // Every temporary named after this run in the folders its copies went to.
    void removeTemporaries()
    {
        std::set<std::string> folders;
        std::set<int32_t> entries;
        for (const PlannedStep& step : m_run.plan)
            if ((step.marks & PlannedStep::MayLeaveTemporary) != 0) {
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
        const std::vector<JournalOp> found = Reconciler(run, report).settle();
        journal.settleInterruptedRun(run.id, found);
        reports.push_back(std::move(report));
    }
    return reports;
}

} // namespace tarnvell::core
