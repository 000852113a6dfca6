#include "core/BatchRun.h"

#include "core/ExecuteButton.h"
#include "core/PlannedRun.h"
#include "platform/DosDateTime.h"
#include "platform/FileOps.h"
#include "platform/LocaleFormats.h"
#include "platform/NumberText.h"
#include "platform/PhotoMetadata.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace tarnvell::core {

using platform::MsgButtons;
using platform::MsgKind;
using platform::MsgResult;

namespace {

struct ModeTexts {
    const char* batch;
    const char* perFileHead;
    MsgKind perFileKind;
    const char* failureHead;
};

const ModeTexts& textsFor(int32_t mode)
{
    static const ModeTexts rename{"ファイルの名前を変更します。", "ファイル名変更\n\r",
                                  MsgKind::Information, "名変失敗\n\r"};
    static const ModeTexts copy{"ファイルをコピーします。", "ファイルコピー\n\r",
                                MsgKind::Information, "コピー失敗\n\r"};
    static const ModeTexts move{"ファイルを移動します。", "ファイル移動\n\r", MsgKind::Confirmation,
                                "移動失敗\n\r"};
    static const ModeTexts remove{"ファイルを削除します。", "ファイル削除\n\r",
                                  MsgKind::Information, "削除失敗\n\r"};
    switch (mode) {
    case ModeCopy:
        return copy;
    case ModeMove:
        return move;
    case ModeDelete:
        return remove;
    default:
        return rename;
    }
}

// The running number advances as a 32-bit platform integer: it wraps.
int32_t wrappingAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

enum class Outcome { Done, Failed, Waiting };

// Waiting: a move across file systems whose source goes when `moves` is settled.
Outcome performOperation(int32_t mode, const std::string& targetName, const std::string& source,
                         const std::string& target, platform::CopyProgress* progress,
                         platform::MoveBatch& moves)
{
    // A name that would leave the folder (or name the folder itself) never reaches
    // the file system.
    if (mode != ModeDelete && platform::isUnsafeLeafName(targetName)) {
        errno = EINVAL;
        return Outcome::Failed;
    }
    bool done = false;
    switch (mode) {
    case ModeRename:
        done = platform::RenameFile(source, target);
        break;
    case ModeCopy:
        done = platform::CopyFileNoReplace(source, target, progress);
        break;
    case ModeMove:
        switch (moves.move(source, target, progress)) {
        case platform::MoveBatch::Outcome::Moved:
            return Outcome::Done;
        case platform::MoveBatch::Outcome::Waiting:
            return Outcome::Waiting;
        case platform::MoveBatch::Outcome::Failed:
            return Outcome::Failed;
        }
        break;
    case ModeDelete:
        done = platform::DeleteFile(source);
        break;
    default:
        break;
    }
    return done ? Outcome::Done : Outcome::Failed;
}

// Tells the observer of a run's start and, on every way out, of its end.
class ObservedRun {
public:
    ObservedRun(RunObserver* observer, const PlannedRun& plan) : m_observer(observer)
    {
        if (m_observer != nullptr)
            m_run = m_observer->runStarted(plan);
    }
    ~ObservedRun()
    {
        if (m_observer != nullptr)
            m_observer->runEnded(m_stopped);
    }
    ObservedRun(const ObservedRun&) = delete;
    ObservedRun& operator=(const ObservedRun&) = delete;
    RunObserver* operator->() const { return m_observer; }
    explicit operator bool() const { return m_observer != nullptr; }
    // The run's id in the journal; 0 for none.
    int64_t run() const { return m_run; }
    bool stopNow()
    {
        m_stopped = m_stopped || (m_observer != nullptr && m_observer->stopRequested());
        return m_stopped;
    }

private:
    RunObserver* m_observer;
    int64_t m_run = 0;
    bool m_stopped = false;
};

// The destination folder the run made, answered No for everything that would
// have gone into it, goes again; only while it is still empty.
void removeUnusedDestFolder(const JobState& state)
{
    if (state.DestStatus == DestCreated)
        static_cast<void>(platform::RemoveEmptyDir(state.DestFolder));
}

} // namespace

void BatchRun::execute()
{
    // A typed date and time that does not read is found before anything is
    // touched: found at the first stamp, it would end the run with part of the
    // batch done and the list still naming files that are gone.
    if (m_state.Mode != ModeDelete && m_state.StampMode == StampGivenTime)
        static_cast<void>(platform::StrToDateTime(m_view.firstLine(Field::GivenDate) + " "
                                                  + m_view.firstLine(Field::GivenTime)));
    CheckDestFolder();
    if (m_state.DestStatus < 0)
        return;
    int32_t number = m_state.StartValue;

    const int32_t mode = m_state.Mode;
    if (mode == ModeCopy || mode == ModeMove) {
        if (m_state.DestFolder.empty()) {
            m_boxes.ShowMessage(mode == ModeCopy ? "コピー先のホルダーを指定してください。"
                                                 : "移動先のホルダーを指定してください。");
            return;
        }
    }
    const ModeTexts& texts = textsFor(mode);
    if (m_state.ConfirmMode == ConfirmBatch) {
        const std::string question = platform::IntToStr(m_state.FileCount) + texts.batch;
        if (m_boxes.MessageDlg(question, MsgKind::Confirmation, MsgButtons::NoOk, 0)
            == MsgResult::No) {
            removeUnusedDestFolder(m_state);
            return;
        }
    }
    // Whether a copy or move was tried in the destination folder.
    bool destinationUsed = false;

    WorkingList& list = m_view.workingList();
    const int32_t count = m_state.FileCount;
    // The plan is what the journal writes ahead; only an observer keeps it.
    const PlannedRun plan = m_observer != nullptr
        ? planRun(m_state, list, m_view.nameBeforeNumber())
        : PlannedRun{mode, m_state.StampMode, m_state.SourceFolder, {}, {}, {}, 0, 0};
    // Ends after the clean-up, so the progress display stays up through it.
    ObservedRun observed(m_observer, plan);
    // Temporaries carry the run's id and their entry, so a start after a kill
    // finds exactly what this run left.
    struct TemporaryNaming {
        ~TemporaryNaming() { platform::setTemporaryName({}); }
    } temporaryNaming;

    // An entry's outcome is told, stamped or shown as soon as it is known.
    auto finishEntry = [&](int32_t i, const std::string& source, const std::string& target,
                           bool done, int error) {
        if (!done) {
            if (observed) {
                observed->entryFailed(i, source, target, error);
                observed->pausing();
            }
            const std::string failure =
                mode == ModeDelete ? std::string(texts.failureHead) + source + "\n\r"
                                         + "使用中？、ファイル名？　確認してください。"
                                   : std::string(texts.failureHead) + source + "\n\r" + "=> "
                                         + target + "\n\r" + "ファイル名を確認してください。";
            m_boxes.MessageDlg(failure, MsgKind::Warning, MsgButtons::Ok, 0);
            return;
        }
        if (observed)
            observed->entryDone(i, source, target);
        if (mode != ModeDelete && m_state.StampMode > StampUnchanged)
            StampFile(target);
    };
    // Moves across file systems wait for one shared flush before their sources
    // go. They are settled before the run shows anything, tells of a later
    // entry or ends, so every outcome still comes in list order.
    platform::MoveBatch moves;
    struct WaitingEntry {
        int32_t index;
        std::string source;
        std::string target;
    };
    std::vector<WaitingEntry> waitingEntries;
    auto settleMoves = [&] {
        if (!moves.waiting())
            return;
        const std::vector<platform::MoveBatch::Settled> settled = moves.settle();
        const std::vector<WaitingEntry> entries = std::exchange(waitingEntries, {});
        // Each outcome goes to the entry of its own source and target, never
        // to another by its place alone (the batch keeps the order moved, so
        // the place is looked at first).
        for (size_t k = 0; k < settled.size(); ++k) {
            const platform::MoveBatch::Settled& move = settled[k];
            const auto same = [&move](const WaitingEntry& e) {
                return e.source == move.source && e.target == move.target;
            };
            const auto entry = k < entries.size() && same(entries[k])
                                   ? entries.begin() + static_cast<std::ptrdiff_t>(k)
                                   : std::find_if(entries.begin(), entries.end(), same);
            if (entry != entries.end())
                finishEntry(entry->index, move.source, move.target, move.error == 0, move.error);
        }
    };

    for (int32_t i = 0; i < count; ++i) {
        // A stop asked for ends the run before the next entry; the clean-up follows.
        if (observed.stopNow())
            break;
        if (mode != ModeDelete) {
            m_naming.MakeTargetName(number);
            number = wrappingAdd(number, m_state.StepValue);
        }
        const std::string source = m_state.SourceFolder + list.item(i);
        std::string target;
        if (mode == ModeRename)
            target = m_state.SourceFolder + m_state.TargetName;
        else if (mode == ModeCopy || mode == ModeMove)
            target = m_state.DestFolder + m_state.TargetName;

        if (observed) {
            // The window may have taken the user's stop while it was told.
            observed->entryStarted(i, source);
            if (observed.stopNow())
                break;
        }
        if (m_state.ConfirmMode == ConfirmEachFile) {
            settleMoves();
            const std::string pair = mode == ModeDelete ? source : source + "\n\r" + "=> " + target;
            if (observed)
                observed->pausing();
            if (m_boxes.MessageDlg(texts.perFileHead + pair, texts.perFileKind, MsgButtons::NoOk, 0)
                == MsgResult::No) {
                if (observed)
                    observed->entrySkipped(i, source);
                continue;
            }
        }

        if (observed.run() != 0 && (mode == ModeCopy || mode == ModeMove))
            platform::setTemporaryName(temporaryName(observed.run(), i));
        errno = 0;
        destinationUsed = destinationUsed || mode == ModeCopy || mode == ModeMove;
        const Outcome outcome =
            performOperation(mode, m_state.TargetName, source, target,
                             observed ? observed->copyProgress() : nullptr, moves);
        const int error = errno;
        if (outcome == Outcome::Waiting) {
            if (observed)
                observed->entryPlaced(i, source, target);
            waitingEntries.push_back({i, source, target});
            if (moves.full())
                settleMoves();
            continue;
        }
        // A copy abandoned on the user's stop is no failure: nothing was made.
        if (outcome == Outcome::Failed && error == ECANCELED && observed.stopNow())
            break;
        settleMoves();
        finishEntry(i, source, target, outcome == Outcome::Done, error);
    }
    settleMoves();
    if (!destinationUsed)
        removeUnusedDestFolder(m_state);
    resetAfterRun();
}


void BatchRun::resetAfterRun()
{
    m_view.workingList().clear();
    m_state.FileCount = 0;
    m_view.clearField(Field::SourceFolder);
    m_view.clearField(Field::FileCount);
    updateExecuteButton(m_view, ExecuteMoment::RunEnded, m_state);
    m_view.setSortSelectorEnabled(false);
    m_view.applySortOrder();
}

void BatchRun::CheckDestFolder()
{
    m_state.DestStatus = DestNoAction;
    if (m_state.DestFolder.empty())
        return;
    if (m_state.DestFolder.back() != '/') {
        m_state.DestFolder += "/";
        m_view.setFirstLine(Field::DestFolder, m_state.DestFolder);
    }
    if (platform::DirectoryExists(m_state.DestFolder))
        return;
    if (m_boxes.MessageDlg(m_state.DestFolder + " は有りません。作成しますか？。",
                           MsgKind::Information, MsgButtons::YesNo, 0)
        != MsgResult::Yes) {
        m_state.DestStatus = DestRefusedOrFailed;
        return;
    }
    if (platform::CreateDir(m_state.DestFolder)) {
        m_boxes.MessageDlg(m_state.DestFolder + "\r\n" + " を作成しました。", MsgKind::Information,
                           MsgButtons::Ok, 0);
        m_state.DestStatus = DestCreated;
    } else {
        m_boxes.MessageDlg(m_state.DestFolder + "\r\n" + " の作成に失敗しました。",
                           MsgKind::Warning, MsgButtons::Ok, 0);
        m_state.DestStatus = DestRefusedOrFailed;
    }
}

void BatchRun::StampFile(const std::string& path)
{
    int32_t packed = 0;
    bool noShootingTime = false;
    if (m_state.StampMode == StampShootingTime) {
        // The file's own shooting time, in the same two-second steps and years
        // as a typed one; a file without one fails as a date out of range does.
        const platform::PhotoMetadata metadata = platform::ReadPhotoMetadata(path);
        noShootingTime = !metadata.shot;
        if (metadata.shot)
            packed = platform::DateTimeToFileDate(metadata.shot->local());
    } else {
        std::string dateText;
        std::string timeText;
        if (m_state.StampMode == StampGivenTime) {
            dateText = m_view.firstLine(Field::GivenDate);
            timeText = m_view.firstLine(Field::GivenTime);
        } else {
            const QDateTime now = m_clock.now();
            dateText = platform::DateToStr(now);
            timeText = platform::TimeToStr(now);
        }
        const QDateTime value = platform::StrToDateTime(dateText + " " + timeText);
        packed = platform::DateTimeToFileDate(value);
    }
    const int handle = platform::FileOpen(path, 2);
    const int result =
        noShootingTime && handle >= 0 ? ENODATA : platform::FileSetDate(handle, packed);
    if (result != 0) {
        if (m_observer != nullptr) {
            m_observer->stampFailed(path, result);
            m_observer->pausing();
        }
        m_boxes.MessageDlg(path + "　のタイムスタンプの変更に失敗しました。", MsgKind::Warning,
                           MsgButtons::Ok, 0);
    } else if (m_observer != nullptr) {
        m_observer->stampDone(path);
    }
    platform::FileClose(handle);
}

} // namespace tarnvell::core
