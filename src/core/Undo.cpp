#include "core/Undo.h"

#include "core/JobState.h"
#include "core/PlannedRun.h"
#include "platform/CopyProgress.h"
#include "platform/FailureReason.h"
#include "platform/FileIdentity.h"
#include "platform/FileOps.h"

#include <QDateTime>

#include <cerrno>
#include <unordered_set>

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

// The traits of the volume a file is on; asked once per folder in a row.
const platform::VolumeTraits& volumeOf(const std::string& path)
{
    static std::string lastFolder;
    static platform::VolumeTraits lastTraits;
    static bool known = false;
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    if (!known || folder != lastFolder) {
        lastFolder = folder;
        lastTraits = platform::volumeTraits(folder);
        known = true;
    }
    return lastTraits;
}

// Why the file a step left behind can no longer be taken back; empty when it can.
std::string checkLeftAsRecorded(const JournalOp& op, const std::string& path, bool exact,
                                platform::SinceTaken since = platform::SinceTaken::Untouched)
{
    switch (platform::matchIdentity(op.identity, platform::identifyFile(path), volumeOf(path),
                                    since)) {
    case platform::IdentityMatch::Gone:
        return kGone;
    case platform::IdentityMatch::Other:
        return kReplaced;
    case platform::IdentityMatch::Changed:
        return exact ? kChanged : std::string();
    case platform::IdentityMatch::Same:
        break;
    }
    return {};
}

} // namespace

UndoState undoState(RunJournal& journal)
{
    const std::optional<RunJournal::Glance> run = journal.glance();
    if (!run)
        return UndoState::Nothing;
    if (run->mode == ModeDelete)
        return UndoState::DeleteRun;
    return run->hasSteps ? UndoState::Available : UndoState::Nothing;
}

std::string undoQuestion(const JournalRun& run)
{
    int32_t renamed = 0;
    int32_t copied = 0;
    int32_t moved = 0;
    int32_t stamped = 0;
    // A file renumbered through a temporary name has two or three steps.
    std::unordered_set<int32_t> renamedEntries;
    for (const JournalOp& op : run.ops) {
        switch (op.kind) {
        case JournalOp::Rename:
            if (op.entry < 0 || renamedEntries.insert(op.entry).second)
                ++renamed;
            break;
        case JournalOp::Copy:
        case JournalOp::Placed:
            ++copied;
            break;
        case JournalOp::Move:
            ++moved;
            break;
        case JournalOp::Stamp:
            ++stamped;
            break;
        case JournalOp::Delete:
            break;
        }
    }
    std::string text;
    auto line = [&text](const std::string& part) { text += part + "\n"; };
    if (copied > 0)
        line("コピーした " + std::to_string(copied) + " 個のファイルを削除します");
    if (moved > 0)
        line("移動した " + std::to_string(moved) + " 個のファイルを元の場所に戻します");
    if (renamed > 0)
        line(std::to_string(renamed) + " 個のファイルの名前を元に戻します");
    if (stamped > 0)
        line(std::to_string(stamped) + " 個のファイルのタイムスタンプを元に戻します");
    std::string when;
    if (run.startedMs > 0)
        when = QDateTime::fromMSecsSinceEpoch(run.startedMs)
                   .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))
                   .toStdString();
    text += "\n実行: " + when + "\nフォルダー: " + run.folder;
    // Where the copies and moved files are, when that is another folder.
    for (const JournalOp& op : run.ops)
        if (op.kind == JournalOp::Copy || op.kind == JournalOp::Move
            || op.kind == JournalOp::Placed) {
            const std::string there = op.target.substr(0, op.target.rfind('/') + 1);
            if (there != run.folder)
                text += "\n" + std::string(run.mode == ModeCopy ? "コピー先: " : "移動先: ")
                    + there;
            break;
        }
    if (run.interrupted)
        text += "\n（途中で終わった実行です）";
    return text + "\n\nよろしいですか？";
}

RunReport undoLastRun(RunJournal& journal, RunProgress* progress)
{
    std::optional<JournalRun> run = journal.lastRun();
    if (!run) {
        RunReport report;
        report.undo = true;
        return report;
    }
    return undoRun(journal, *run, progress);
}

RunReport undoRun(RunJournal& journal, const JournalRun& lastRun, RunProgress* progress)
{
    RunReport report;
    report.undo = true;
    const JournalRun* run = &lastRun;
    report.mode = run->mode;
    // The counts are of files: a stamp is part of its file's step.
    for (const JournalOp& op : run->ops)
        report.total += op.kind == JournalOp::Stamp ? 0 : 1;
    if (progress != nullptr)
        progress->started(true, static_cast<int32_t>(run->ops.size()));
    ProgressBridge bridge(progress);

    int32_t index = 0;
    // The steps come newest first: an entry's file renamed again after a
    // step (renumbering through a temporary name) no longer has what a
    // rename changes on its volume.
    std::unordered_set<int32_t> renamedAgain;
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
        case JournalOp::Placed:
            // A move's copy whose source stayed: the copy goes, only while the
            // source is still there (else it is the move itself, taken back
            // below).
            if (!platform::identifyFile(op.target).exists
                && platform::identifyFile(op.source).exists) {
                journal.markUndone(run->id, op.seq);
                --report.total;
                continue;
            }
            if (const platform::FileIdentity source = platform::identifyFile(op.source);
                source.exists) {
                // The copy carries the source's length and time: a source saved
                // anew since keeps its copy of the old version beside it.
                if (source.size != op.identity.size || source.mtimeNs != op.identity.mtimeNs)
                    reason = kChanged;
                else
                    reason = checkLeftAsRecorded(op, op.target, true);
                if (reason.empty() && !platform::DeleteFile(op.target))
                    reason = platform::failureReasonText(errno);
                break;
            }
            [[fallthrough]];
        case JournalOp::Rename:
        case JournalOp::Move:
            // Where the run kept the file's identity, only that very file goes back.
            if (op.identity.exists)
                reason = checkLeftAsRecorded(op, op.target, true,
                                             op.entry >= 0 && renamedAgain.count(op.entry) != 0
                                                 ? platform::SinceTaken::Renamed
                                                 : platform::SinceTaken::Untouched);
            if (op.entry >= 0)
                renamedAgain.insert(op.entry);
            if (reason.empty()) {
                errno = 0;
                // A move back across file systems writes its copy under a
                // temporary named after the run and the entry where it needs
                // a name (FAT): a start after a kill knows it as this undo's.
                if (op.kind == JournalOp::Move && op.entry >= 0)
                    platform::setTemporaryName(temporaryName(run->id, op.entry));
                const bool ok = op.kind == JournalOp::Rename
                                    ? platform::RenameFile(op.target, op.source)
                                    : platform::MoveFile(op.target, op.source,
                                                         progress != nullptr ? &bridge : nullptr);
                const int error = errno;
                platform::setTemporaryName({});
                errno = error;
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
