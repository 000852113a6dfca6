#include "core/Undo.h"

#include "core/JobState.h"
#include "platform/CopyProgress.h"
#include "platform/FailureReason.h"
#include "platform/FileOps.h"

#include <cerrno>

namespace tarnvell::core {

namespace {

const char* const kGone = "ファイルが見つかりません";
const char* const kReplaced = "別のファイルに置き換えられています";
const char* const kChanged = "実行後に変更されています";

class ProgressBridge : public platform::CopyProgress {
public:
    explicit ProgressBridge(RunProgress* progress) : m_progress(progress) {}
    bool copied(int64_t done, int64_t total) override
    {
        m_progress->bytes(done, total);
        return !m_progress->stopRequested();
    }

private:
    RunProgress* m_progress;
};

// Why the file a step left behind can no longer be taken back; empty when it can.
std::string checkLeftAsRecorded(const JournalOp& op, const std::string& path, bool exact)
{
    const platform::FileIdentity now = platform::identifyFile(path);
    if (!now.exists)
        return kGone;
    if (!now.sameFile(op.identity))
        return kReplaced;
    if (exact && !now.unchangedSince(op.identity))
        return kChanged;
    return {};
}

} // namespace

UndoState undoState(RunJournal& journal)
{
    const std::optional<JournalRun> run = journal.lastRun();
    if (!run)
        return UndoState::Nothing;
    if (run->mode == ModeDelete)
        return UndoState::DeleteRun;
    return run->ops.empty() ? UndoState::Nothing : UndoState::Available;
}

RunReport undoLastRun(RunJournal& journal, RunProgress* progress)
{
    RunReport report;
    report.undo = true;
    std::optional<JournalRun> run = journal.lastRun();
    if (!run)
        return report;
    report.mode = run->mode;
    // The counts are of files: a stamp is part of its file's step.
    for (const JournalOp& op : run->ops)
        report.total += op.kind == JournalOp::Stamp ? 0 : 1;
    if (progress != nullptr)
        progress->started(true, static_cast<int32_t>(run->ops.size()));
    ProgressBridge bridge(progress);

    int32_t index = 0;
    for (const JournalOp& op : run->ops) {
        if (progress != nullptr && progress->stopRequested()) {
            report.stopped = true;
            break;
        }
        const std::string& shown = op.kind == JournalOp::Stamp ? op.source : op.target;
        if (progress != nullptr)
            progress->entry(index, shown);
        ++index;

        std::string reason;
        bool abandoned = false;
        switch (op.kind) {
        case JournalOp::Stamp:
            reason = checkLeftAsRecorded(op, op.source, true);
            if (reason.empty()) {
                const int error =
                    platform::restoreModifiedTime(op.source, op.identity, op.oldMtimeNs);
                if (error == ESTALE)
                    reason = kChanged;
                else if (error != 0)
                    reason = platform::failureReasonText(error);
            }
            if (!reason.empty())
                reason = "タイムスタンプ: " + reason;
            break;
        case JournalOp::Rename:
        case JournalOp::Move:
            // Where the run kept the file's identity, only that very file goes back.
            if (op.identity.exists)
                reason = checkLeftAsRecorded(op, op.target, false);
            if (reason.empty()) {
                errno = 0;
                const bool ok = op.kind == JournalOp::Rename
                                    ? platform::RenameFile(op.target, op.source)
                                    : platform::MoveFile(op.target, op.source,
                                                         progress != nullptr ? &bridge : nullptr);
                abandoned = !ok && errno == ECANCELED;
                if (!ok && !abandoned)
                    reason = platform::failureReasonText(errno);
            }
            break;
        case JournalOp::Copy:
            reason = checkLeftAsRecorded(op, op.target, true);
            // Removed as a delete is: an error answered after the name went
            // is a copy taken back.
            if (reason.empty() && !platform::DeleteFile(op.target))
                reason = platform::failureReasonText(errno);
            break;
        case JournalOp::Delete:
            reason = "削除は元に戻せません";
            break;
        }
        if (abandoned) {
            report.stopped = true;
            break;
        }
        const bool fileStep = op.kind != JournalOp::Stamp;
        if (reason.empty()) {
            report.done += fileStep ? 1 : 0;
            journal.markUndone(run->id, op.seq);
        } else {
            report.failed += fileStep ? 1 : 0;
            report.problems.push_back(
                {shown, op.kind == JournalOp::Stamp ? std::string() : op.source, reason});
        }
    }
    journal.flush();
    if (progress != nullptr)
        progress->ended();
    return report;
}

} // namespace tarnvell::core
