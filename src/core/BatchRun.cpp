#include "core/BatchRun.h"

#include "core/ExecuteButton.h"
#include "core/PlannedRun.h"
#include "platform/DosDateTime.h"
#include "platform/FileOps.h"
#include "platform/FolderNames.h"
#include "platform/LocaleFormats.h"
#include "platform/NumberText.h"
#include "platform/PhotoMetadata.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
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
// A rename goes by names in the source folder held open (sourceLeaf, targetName).
Outcome performOperation(int32_t mode, const std::string& targetName, const std::string& source,
                         const std::string& target, platform::CopyProgress* progress,
                         platform::MoveBatch& moves, const platform::OpenFolder& folder,
                         const std::string& sourceLeaf)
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
        done = platform::RenameInFolder(folder, sourceLeaf, targetName);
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

bool BatchRun::planAndTell(const std::vector<std::string>& entries, PlanFolders& folders,
                           bool throughTemporariesAsked)
{
    folders = PlanFolders::read(m_state, entries, m_view.statusesAhead());
    const bool nameFirst = m_view.nameBeforeNumber();
    m_plan = RunPlan::make(m_state, nameFirst, entries, folders);
    if (throughTemporariesAsked && m_plan.failures() > 0) {
        RunPlan asked = m_plan.throughTemporaries(entries, folders);
        if (asked.failures() < m_plan.failures())
            m_plan = std::move(asked);
    }
    if (!m_noticeBeforeRun || m_plan.failures() == 0)
        return true;
    // A plan through temporaries already is offered no other way.
    RunPlan throughTemporaries = m_plan.throughTemporaries(entries, folders);
    const bool temporariesHelp = m_plan.way() == PlanWay::AsSpecified
                                 && throughTemporaries.way() == PlanWay::ThroughTemporaries
                                 && throughTemporaries.failures() < m_plan.failures();
    std::vector<std::string> buttons{"このまま実行"};
    if (temporariesHelp)
        buttons.emplace_back("一時的な名前を経由して実行");
    buttons.emplace_back("戻る");
    const int back = static_cast<int>(buttons.size()) - 1;
    const int chosen =
        m_boxes.MessageChoice(noticeText(m_plan, entries, m_state.Digits,
                                         temporariesHelp ? &throughTemporaries : nullptr),
                              MsgKind::Warning, buttons, back, back);
    if (chosen == back || chosen < 0)
        return false;
    if (chosen == 1 && temporariesHelp)
        m_plan = std::move(throughTemporaries);
    return true;
}

void BatchRun::execute()
{
    const bool throughTemporariesAsked = std::exchange(m_throughTemporariesNext, false);
    // A typed date and time that does not read is found before anything is
    // touched: found at the first stamp, it would end the run with part of the
    // batch done and the list still naming files that are gone.
    if (m_state.Mode != ModeDelete && m_state.StampMode == StampGivenTime)
        static_cast<void>(platform::StrToDateTime(m_view.firstLine(Field::GivenDate) + " "
                                                  + m_view.firstLine(Field::GivenTime)));
    const int32_t mode = m_state.Mode;
    WorkingList& list = m_view.workingList();
    const int32_t count = m_state.FileCount;
    std::vector<std::string> entries;
    entries.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i)
        entries.push_back(list.item(i));
    // Each entry's new name comes from the plan; a run that would only meet
    // the missing-destination message needs none.
    m_plan = RunPlan();
    // Which entry's file has each name. Its table is large: it goes as soon as
    // no name is looked up in it again (only a renumbering does, once).
    PlanFolders planFolders;
    const bool destinationMissing =
        (mode == ModeCopy || mode == ModeMove) && m_state.DestFolder.empty();
    if (!destinationMissing && !planAndTell(entries, planFolders, throughTemporariesAsked))
        return;
    if (m_plan.way() != PlanWay::ThroughTemporaries)
        planFolders = PlanFolders();

    CheckDestFolder();
    if (m_state.DestStatus < 0)
        return;
    int32_t number = m_state.StartValue;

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

    // The plan is what the journal writes ahead; only an observer keeps it.
    // Its sources' identities come from the statuses the window read ahead,
    // taken now that no question is left before the first file is touched.
    const std::vector<platform::FileStatus> statuses = m_view.statusesForRun(
        m_state.SourceFolder, entries, m_observer != nullptr ? entries.size() : 0);
    const PlannedRun plan = m_observer != nullptr
        ? planRun(m_state, list, m_plan, statuses)
        : PlannedRun{mode, m_state.StampMode, m_state.SourceFolder, {}, {}, {}, 0, 0};
    // Ends after the clean-up, so the progress display stays up through it.
    ObservedRun observed(m_observer, plan);
    // Temporaries carry the run's id and their entry, so a start after a kill
    // finds exactly what this run left.
    struct TemporaryNaming {
        ~TemporaryNaming() { platform::setTemporaryName({}); }
    } temporaryNaming;

    // An entry's outcome is told, stamped or shown as soon as it is known.
    // from: where the file was just before (its temporary name, or source).
    auto finishEntry = [&](int32_t i, const std::string& source, const std::string& from,
                           const std::string& target, bool done, int error) {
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
            observed->entryDone(i, from, target);
        if (mode != ModeDelete && m_state.StampMode > StampUnchanged)
            StampFile(target);
    };
    // The per-file question; false when answered No.
    auto askForEntry = [&](const std::string& source, const std::string& target) {
        const std::string pair = mode == ModeDelete ? source : source + "\n\r" + "=> " + target;
        if (observed)
            observed->pausing();
        return m_boxes.MessageDlg(texts.perFileHead + pair, texts.perFileKind, MsgButtons::NoOk, 0)
               != MsgResult::No;
    };
    const std::string& targetFolder =
        mode == ModeRename ? m_state.SourceFolder : m_state.DestFolder;
    // Renames look up the names alone in the folder held open.
    const platform::OpenFolder sourceFolder(m_state.SourceFolder);

    if (m_plan.way() == PlanWay::ThroughTemporaries) {
        // Every file whose name another entry takes first gets its temporary
        // name; then each entry in list order its new name. An entry whose new
        // name turns out taken goes back to its own name. With a question per
        // file, an entry whose new name a later entry's file has waits for that
        // entry's answer: a No sends that file back to the name.
        const auto n = static_cast<int32_t>(entries.size());
        const std::string& folder = m_state.SourceFolder;
        // Names are looked up as they are unless the folder is blind to case.
        const bool caseBlind = m_plan.caseBlind();
        std::string lowered;
        const auto key = [&](const std::string& name) -> std::string_view {
            if (!caseBlind)
                return name;
            lowered = platform::folderKey(name, true);
            return lowered;
        };
        // Paths are made when told, in storage kept from entry to entry.
        std::string sourcePath;
        std::string temporaryLeaf;
        std::string temporaryPath;
        std::string targetPath;
        const auto source = [&](int32_t i) -> const std::string& {
            return sourcePath.assign(folder).append(entries[static_cast<size_t>(i)]);
        };
        // The form of its temporary name each file waits under; -1 once it
        // left it (or never had one).
        std::vector<int8_t> waitingAs(entries.size(), -1);
        const auto temporary = [&](int32_t i) -> const std::string& {
            temporaryLeaf.clear();
            appendTemporaryName(temporaryLeaf, observed.run(), i,
                                waitingAs[static_cast<size_t>(i)]);
            return temporaryLeaf;
        };
        const auto temporaryIn = [&](int32_t i) -> const std::string& {
            return temporaryPath.assign(folder).append(temporary(i));
        };
        std::vector<int> earlyError(entries.size(), 0);
        for (int32_t i = 0; i < n; ++i) {
            const size_t s = static_cast<size_t>(i);
            if (!m_plan.entry(i).throughTemporary)
                continue;
            // Named after the run and the entry, as the journal's plan expects
            // them: a start after a kill finds each file that waits there.
            bool moved = false;
            for (int8_t attempt = 0; attempt <= 100; ++attempt) {
                waitingAs[s] = attempt;
                errno = 0;
                moved = platform::RenameInFolder(sourceFolder, entries[s], temporary(i));
                if (moved || errno != EEXIST)
                    break;
            }
            if (!moved) {
                waitingAs[s] = -1;
                earlyError[s] = errno != 0 ? errno : EIO;
                continue;
            }
            if (observed)
                observed->temporaryStep(i, source(i), temporaryIn(i));
        }
        // The file now waiting under a temporary name whose old name is the
        // entry's new name.
        std::vector<int32_t> holder(entries.size(), -1);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t found = planFolders.holderOf(key(m_plan.entry(i).target));
            if (found >= 0 && found != i && waitingAs[static_cast<size_t>(found)] >= 0)
                holder[static_cast<size_t>(i)] = found;
        }
        planFolders = PlanFolders();
        enum class State : char { Unanswered, Waiting, Settled };
        std::vector<State> state(entries.size(), State::Unanswered);
        // The entries answered Yes that wait for a file to leave its waiting
        // place, in the order they were answered: the first of them may be
        // the one that gets the name.
        std::vector<int32_t> firstWaiter(entries.size(), -1);
        std::vector<int32_t> lastWaiter(entries.size(), -1);
        std::vector<int32_t> nextWaiter(entries.size(), -1);
        const auto wait = [&](int32_t i, int32_t forEntry) {
            const size_t h = static_cast<size_t>(forEntry);
            if (lastWaiter[h] < 0)
                firstWaiter[h] = i;
            else
                nextWaiter[static_cast<size_t>(lastWaiter[h])] = i;
            lastWaiter[h] = i;
        };
        std::vector<int32_t> toSettle;
        const auto goBack = [&](int32_t i) {
            const size_t s = static_cast<size_t>(i);
            if (waitingAs[s] < 0)
                return;
            if (platform::RenameInFolder(sourceFolder, temporary(i), entries[s])) {
                if (observed)
                    observed->temporaryStep(i, temporaryIn(i), source(i));
            } else if (observed) {
                // Kept under its temporary name: the results list says where.
                const int error = errno;
                observed->entryFailed(i, temporaryIn(i), source(i), error);
            }
            waitingAs[s] = -1;
        };
        // Settles the entry, then the entries that waited for it in the order
        // they were answered, then the entries that waited for those.
        const auto settle = [&](int32_t first, bool yes) {
            toSettle.assign(1, first);
            for (size_t next = 0; next < toSettle.size(); ++next) {
                const int32_t i = toSettle[next];
                const size_t s = static_cast<size_t>(i);
                const std::string& target =
                    targetPath.assign(folder).append(m_plan.entry(i).target);
                if (!yes) {
                    goBack(i);
                    if (observed)
                        observed->entrySkipped(i, source(i));
                } else if (earlyError[s] != 0) {
                    finishEntry(i, source(i), sourcePath, target, false, earlyError[s]);
                } else if (m_plan.entry(i).outcome == PlanOutcome::SourceMissing) {
                    finishEntry(i, source(i), sourcePath, target, false, ENOENT);
                } else {
                    const bool waiting = waitingAs[s] >= 0;
                    const std::string& from = waiting ? temporaryIn(i) : source(i);
                    errno = 0;
                    platform::MoveBatch unused;
                    const bool done =
                        performOperation(mode, m_plan.entry(i).target, from, target, nullptr,
                                         unused, sourceFolder, waiting ? temporaryLeaf : entries[s])
                        == Outcome::Done;
                    const int error = errno;
                    if (done)
                        waitingAs[s] = -1;
                    finishEntry(i, source(i), from, target, done, error);
                    if (!done)
                        goBack(i);
                }
                state[s] = State::Settled;
                for (int32_t w = firstWaiter[s]; w >= 0; w = nextWaiter[static_cast<size_t>(w)])
                    toSettle.push_back(w);
                yes = true;
            }
        };
        // All the entries round a cycle of names answered Yes: none waits.
        const auto cycleAnswered = [&](int32_t i) {
            for (int32_t at = holder[static_cast<size_t>(i)];
                 at >= 0 && state[static_cast<size_t>(at)] == State::Waiting;
                 at = holder[static_cast<size_t>(at)]) {
                if (holder[static_cast<size_t>(at)] == i)
                    return true;
            }
            return false;
        };
        int32_t i = 0;
        for (; i < n; ++i) {
            if (observed.stopNow())
                break;
            m_naming.showPlannedName(number, m_plan.entry(i).target);
            number = wrappingAdd(number, m_state.StepValue);
            const size_t s = static_cast<size_t>(i);
            if (observed) {
                observed->entryStarted(i, source(i));
                if (observed.stopNow())
                    break;
            }
            if (m_state.ConfirmMode != ConfirmEachFile) {
                settle(i, true);
                continue;
            }
            if (!askForEntry(source(i), targetPath.assign(folder).append(m_plan.entry(i).target))) {
                settle(i, false);
                continue;
            }
            const int32_t h = holder[s];
            if (h >= 0 && state[static_cast<size_t>(h)] != State::Settled && !cycleAnswered(i)) {
                state[s] = State::Waiting;
                wait(i, h);
                continue;
            }
            settle(i, true);
        }
        // Stopped: what waits or was not reached goes back to its own name, or
        // on to its new one where its own is taken meanwhile.
        for (int32_t k = 0; k < n; ++k) {
            const size_t s = static_cast<size_t>(k);
            if (state[s] == State::Settled || waitingAs[s] < 0)
                continue;
            if (platform::RenameInFolder(sourceFolder, temporary(k), entries[s])) {
                if (observed)
                    observed->temporaryStep(k, temporaryIn(k), source(k));
                waitingAs[s] = -1;
            } else {
                firstWaiter[s] = -1; // stopped: they stay unreached
                settle(k, true);
            }
        }
        resetAfterRun();
        return;
    }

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
        const std::vector<WaitingEntry> waiting = std::exchange(waitingEntries, {});
        // Each outcome goes to the entry of its own source and target, never
        // to another by its place alone (the batch keeps the order moved, so
        // the place is looked at first).
        for (size_t k = 0; k < settled.size(); ++k) {
            const platform::MoveBatch::Settled& move = settled[k];
            const auto same = [&move](const WaitingEntry& e) {
                return e.source == move.source && e.target == move.target;
            };
            const auto entry = k < waiting.size() && same(waiting[k])
                                   ? waiting.begin() + static_cast<std::ptrdiff_t>(k)
                                   : std::find_if(waiting.begin(), waiting.end(), same);
            if (entry != waiting.end())
                finishEntry(entry->index, move.source, move.source, move.target,
                            move.error == 0, move.error);
        }
    };

    // Each entry's full paths, in storage kept from entry to entry.
    std::string source;
    std::string target;
    for (int32_t i = 0; i < count; ++i) {
        // A stop asked for ends the run before the next entry; the clean-up follows.
        if (observed.stopNow())
            break;
        const std::string& targetName = m_plan.entry(i).target;
        if (mode != ModeDelete) {
            m_naming.showPlannedName(number, targetName);
            number = wrappingAdd(number, m_state.StepValue);
        }
        source.assign(m_state.SourceFolder).append(entries[static_cast<size_t>(i)]);
        if (mode != ModeDelete)
            target.assign(targetFolder).append(targetName);

        if (observed) {
            // The window may have taken the user's stop while it was told.
            observed->entryStarted(i, source);
            if (observed.stopNow())
                break;
        }
        if (m_state.ConfirmMode == ConfirmEachFile) {
            settleMoves();
            if (!askForEntry(source, target)) {
                if (observed)
                    observed->entrySkipped(i, source);
                continue;
            }
        }

        if (observed.run() != 0 && (mode == ModeCopy || mode == ModeMove))
            platform::setTemporaryName(temporaryName(observed.run(), i));
        errno = 0;
        destinationUsed = destinationUsed || mode == ModeCopy || mode == ModeMove;
        // A file gone when the run began is not looked for again: an earlier
        // entry may have given its name to another file of the run since.
        const Outcome outcome =
            m_plan.entry(i).outcome == PlanOutcome::SourceMissing
                ? (errno = ENOENT, Outcome::Failed)
                : performOperation(mode, targetName, source, target,
                                   observed ? observed->copyProgress() : nullptr, moves,
                                   sourceFolder, entries[static_cast<size_t>(i)]);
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
        finishEntry(i, source, source, target, outcome == Outcome::Done, error);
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
    QDateTime shot;
    if (m_state.StampMode == StampShootingTime) {
        // The file's own shooting time to the second (where the volume keeps
        // seconds), in the years a typed one may have; a file without one
        // fails as a date out of range does.
        const platform::PhotoMetadata metadata = platform::ReadPhotoMetadata(path);
        noShootingTime = !metadata.shot;
        if (metadata.shot)
            shot = metadata.shot->local();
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
    const int result = noShootingTime && handle >= 0 ? ENODATA
        : shot.isValid()                             ? platform::FileSetDateTime(handle, shot)
                                                     : platform::FileSetDate(handle, packed);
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
