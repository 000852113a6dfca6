/*
 * Ties the main form's runs to their journal, progress, result line, undo and helper windows. The
 * recorder observes the batch run, and both its end callback and an undo arrive in runFinished,
 * which keeps the report, updates the open windows and sets the undo item anew from the journal.
 * The constructor settles interrupted runs before the undo item is first set. The helper windows
 * are made at first use, and the plan and thumbnail windows are brought up to date after the
 * form's handlers while they are visible.
 */
#include "ui/RunSupport.h"

#include "core/JobState.h"
#include "core/Reconcile.h"
#include "core/Undo.h"
#include "platform/LocaleFormats.h"
#include "ui/Renname1.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace tarnvell::ui {

namespace {

const char* const kUndo = "元に戻す(&U)";

// The undo flag is tested first, so an undo is named as one whatever mode its report carries.
// Modes other than copy, move and delete count as renaming.
const char* whatWasDone(const core::RunReport& report)
{
    if (report.undo)
        return "元に戻す";
    switch (report.mode) {
    case core::ModeCopy:
        return "コピー";
    case core::ModeMove:
        return "移動";
    case core::ModeDelete:
        return "削除";
    default:
        return "名称変更";
    }
}

// A start of zero or less means the time is not known; formatted as a date it would read as a
// moment around the beginning of 1970.
std::string startText(int64_t startedMs)
{
    if (startedMs <= 0)
        return "開始時刻不明";
    return QDateTime::fromMSecsSinceEpoch(startedMs)
               .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))
               .toStdString()
        + " 開始";
}

} // namespace

RunSupport::RunSupport(TForm1& form, platform::MessageBoxes& boxes, const QString& journalPath)
    : QObject(&form),
      m_form(form),
      m_boxes(boxes),
      m_journal(std::make_unique<core::RunJournal>(journalPath)),
      m_progress(new ProgressDisplay(&form))
{
    // The recorder gets its journal and progress display before it becomes the observer, so the
    // first run finds both in place. It is declared after m_journal and therefore destroyed before
    // the journal it points to.
    m_recorder.setJournal(m_journal.get());
    m_recorder.setProgress(m_progress);
    m_recorder.setOnEnded([this](const core::RunReport& report) { runFinished(report); });
    m_form.batchRun().setObserver(&m_recorder);

    // Comes before the form's items are copied into the members below, since they are read once
    // and then connected.
    m_form.createRunSupportItems();
    m_resultLine = m_form.ResultLine;
    m_undoAction = m_form.UndoRun;
    m_resultsAction = m_form.RunResults;
    m_planAction = m_form.RunPlanItem;
    connect(m_planAction, &QAction::triggered, this, [this] { planClick(); });
    m_thumbnailsAction = m_form.ThumbnailsItem;
    connect(m_thumbnailsAction, &QAction::triggered, this, [this] { thumbnailsClick(); });
    // Every change of the list or a setting ends a handler: the plan follows.
    connect(&m_form, &TForm1::handlerFinished, this, [this] { followPlan(); });
    connect(m_undoAction, &QAction::triggered, this, [this] {
        m_form.runHandler([this] { undoClick(); });
    });
    connect(m_resultsAction, &QAction::triggered, this, [this] { resultsClick(); });
    // Lets eventFilter see the form's close event before the form does.
    m_form.installEventFilter(this);
    // A run that a kill or a crash cut short is settled with the disk first,
    // so undo covers exactly what it did; the user hears of it once the
    // window is up.
    const std::vector<core::ReconciledRun> settled = core::reconcileInterruptedRuns(*m_journal);
    // Follows the reconciliation and precedes refreshUndo, so the undo item is set from the
    // journal as both steps leave it.
    core::removeUndoLeftovers(*m_journal);
    refreshUndo();
    // The list is captured by value because the local one is gone when the timer fires. With
    // several settled runs, the message tells of the last element.
    if (!settled.empty())
        QTimer::singleShot(0, this, [this, settled] { tellOfInterruptedRun(settled.back()); });
}

void RunSupport::tellOfInterruptedRun(const core::ReconciledRun& run)
{
    std::string text = "前回の実行は途中で終わっています。\n" + startText(run.startedMs)
        + "、フォルダー " + run.folder + "\n";
    // Both conditions are needed: a delete run may have done 3 entries, yet refreshUndo has
    // disabled the item, and then the text says there is nothing to take back.
    if (run.done > 0 && m_undoAction != nullptr && m_undoAction->isEnabled())
        text += "行われた " + std::to_string(run.done)
            + " 件は「ファイル→元に戻す」で元に戻せます。";
    else
        text += "元に戻すものはありません。";
    if (!run.unclear.empty()) {
        text += "\n状態を確かめられなかった " + std::to_string(run.unclear.size())
            + " 件はそのままにしました（ファイル→実行結果）。";
        // The unclear entries become a report of their own, with total and failed equal: 2 unclear
        // entries give 2 and 2. It is kept as the last report, so the menu's results item shows it
        // too. The window is filled here but not opened.
        core::RunReport report;
        report.mode = run.mode;
        report.total = static_cast<int32_t>(run.unclear.size());
        report.failed = report.total;
        report.problems = run.unclear;
        m_lastReport = report;
        results().showReport(report);
    }
    m_boxes.MessageDlg(text, platform::MsgKind::Information, platform::MsgButtons::Ok, 0);
}

RunSupport::~RunSupport()
{
    // It shows the main window's list and reorders it through the main
    // window's handlers: it goes while they are all still there.
    delete m_thumbnails;
    // The batch run must not keep a pointer to m_recorder, which is destroyed together with this
    // object.
    m_form.batchRun().setObserver(nullptr);
}

void RunSupport::refreshUndo()
{
    if (m_undoAction == nullptr)
        return;
    if (!m_journal->available()) {
        m_undoAction->setText(QStringLiteral("元に戻す（記録が使えません）"));
        m_undoAction->setEnabled(false);
        return;
    }
    switch (core::undoState(*m_journal)) {
    case core::UndoState::Available:
        m_undoAction->setText(QString::fromUtf8(kUndo));
        m_undoAction->setEnabled(true);
        break;
    case core::UndoState::DeleteRun:
        m_undoAction->setText(QStringLiteral("元に戻す（削除は元に戻せません）"));
        m_undoAction->setEnabled(false);
        break;
    case core::UndoState::Nothing:
        m_undoAction->setText(QString::fromUtf8(kUndo));
        m_undoAction->setEnabled(false);
        break;
    }
}

void RunSupport::undoClick()
{
    // Asks the journal again instead of relying on the menu item, whose state dates from the last
    // refreshUndo.
    if (running() || !m_journal->available()
        || core::undoState(*m_journal) != core::UndoState::Available)
        return;
    // A copy run's undo deletes files: the user sees what and where first.
    const std::optional<core::JournalRun> run = m_journal->lastRun();
    if (!run || run->ops.empty())
        return;
    if (m_boxes.MessageDlg(core::undoQuestion(*run), platform::MsgKind::Confirmation,
                           platform::MsgButtons::NoOk, 0)
        == platform::MsgResult::No)
        return;
    // The undo's report takes the same way as a run's, so the result line, the windows and the
    // undo item are all updated for it as well.
    runFinished(core::undoRun(*m_journal, *run, m_progress));
}

void RunSupport::selectRest()
{
    // A copy, so the names and settings used below hold even if a call on the form replaces
    // m_lastReport.
    const core::RunReport::Rest rest = m_lastReport.rest;
    if (rest.names.empty() || running())
        return;
    std::vector<std::string> paths;
    paths.reserve(rest.names.size());
    for (const std::string& name : rest.names)
        paths.push_back(rest.folder + name);
    // Selected as any selection is, then given the run's naming and order, so
    // the next run goes on with the number where the stopped one ended.
    m_form.selectGivenFiles(paths);
    // A different count means the list is not exactly the rest, for example 4 entries for 5 names.
    // The run's order and naming are then not applied, and the results window stays as it is.
    if (m_form.workingList().count() != static_cast<int>(rest.names.size()))
        return;
    m_form.workingList().replaceAll(rest.names);
    m_form.setFirstLine(core::Field::NamePart, rest.namePart);
    m_form.setFirstLine(core::Field::Extension, rest.extPart);
    m_form.setFirstLine(core::Field::StartValue, std::to_string(rest.startValue));
    if (m_results != nullptr)
        m_results->hide();
}

ResultsWindow& RunSupport::results()
{
    // The form is the parent and deletes the window. Its button goes through runHandler, as undo
    // does.
    if (m_results == nullptr) {
        m_results = new ResultsWindow(&m_form);
        connect(m_results, &ResultsWindow::selectRestClicked, this, [this] {
            m_form.runHandler([this] { selectRest(); });
        });
    }
    return *m_results;
}

void RunSupport::planClick()
{
    if (m_plan == nullptr) {
        m_plan = new PlanWindow(&m_form);
        // Exactly as 実行 runs, through temporary names.
        connect(m_plan, &PlanWindow::runThroughTemporariesClicked, this, [this] {
            // click() does nothing on a disabled button, so without this check the request for
            // temporary names would be left waiting for some later run.
            if (running() || !m_form.Button3->isEnabled())
                return;
            m_form.batchRun().runThroughTemporariesNext();
            m_form.Button3->click();
        });
        // Beside or under the main window, so the fields stay in view while
        // it follows them; a short window still shows a dozen rows.
        placeWindowNear(m_form, *m_plan, 300);
    }
    // The files may have changed since it was last shown.
    m_plan->forgetFolders();
    // Shown before followPlan, which passes over a window that is not visible.
    m_plan->show();
    m_plan->raise();
    followPlan();
}

void RunSupport::thumbnailsClick()
{
    if (m_thumbnails == nullptr) {
        m_thumbnails = new ThumbnailWindow(m_form, m_thumbnailMaker);
        // Beside the main window where the screen has room for two tiles
        // across, so the list and the tiles are seen together.
        const QRect screen = m_form.screen()->availableGeometry();
        // Offers the width left beside the form: a screen 1920 wide and a form 700 wide leave
        // 1220.
        m_thumbnails->resize(m_thumbnails->sizeBeside(
            screen.width() - m_form.frameGeometry().width(), screen.height()));
        placeWindowNear(m_form, *m_thumbnails, 300);
    }
    m_thumbnails->forgetFolders();
    m_thumbnails->show();
    m_thumbnails->raise();
    m_thumbnails->activateWindow();
    followPlan();
}

// Hidden windows are skipped to spare the work; planClick and thumbnailsClick call this after
// showing theirs, which makes up for what was missed.
void RunSupport::followPlan()
{
    if (m_thumbnails != nullptr && m_thumbnails->isVisible())
        m_thumbnails->follow();
    if (m_plan == nullptr || !m_plan->isVisible())
        return;
    m_plan->follow(m_form.state(), m_form.nameBeforeNumber(), m_form.workingList().items());
}

void RunSupport::resultsClick()
{
    // results() creates the window if need be, so m_results can be used directly afterwards.
    // Filling it here also covers reports that came while it was hidden.
    results().showReport(m_lastReport, m_lastMoment);
    m_results->show();
    m_results->raise();
}

void RunSupport::runFinished(const core::RunReport& report)
{
    m_lastReport = report;
    const QDateTime now = m_form.clock().now();
    // Shown with one decimal in the system's number format: 12340 ms becomes 12.3 where the
    // decimal sign is a point.
    const double seconds = static_cast<double>(m_progress->elapsedMs()) / 1000.0;
    m_lastMoment = QString::fromUtf8(whatWasDone(report)) + QStringLiteral("（")
                   + QString::fromStdString(platform::DateToStr(now) + " " + platform::TimeToStr(now))
                   + QStringLiteral(" に終了、所要時間 ")
                   + QLocale::system().toString(seconds, 'f', 1) + QStringLiteral(" 秒）");
    m_resultLine->setText(QString::fromStdString(report.summary()));
    m_resultLine->setAccessibleDescription(m_resultLine->text());
    // The run changed the folders.
    if (m_plan != nullptr)
        m_plan->forgetFolders();
    if (m_thumbnails != nullptr)
        m_thumbnails->forgetFolders();
    // A hidden window can wait, since resultsClick fills it before showing it.
    if (m_results != nullptr && m_results->isVisible())
        m_results->showReport(report, m_lastMoment);
    refreshUndo();
    // m_journalWarned is not reset, so the user is told once and not after each further run; the
    // undo item goes on showing the state.
    if (!m_journal->available() && !m_journalWarned) {
        m_journalWarned = true;
        m_boxes.MessageDlg("実行の記録を保存できないため、元に戻すことはできません。",
                           platform::MsgKind::Warning, platform::MsgButtons::Ok, 0);
    }
    // Set by eventFilter when the user agreed to stop and quit. The close goes through the event
    // loop because this may still be inside the run's own end callback.
    if (m_closeAfterRun) {
        m_closeAfterRun = false;
        QTimer::singleShot(0, &m_form, [this] { m_form.close(); });
    }
}

bool RunSupport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_form && event->type() == QEvent::Close && running()) {
        // Ignoring the event refuses the close, and returning true keeps it from the form. If a
        // stop was already agreed to, a further close attempt is refused without asking again.
        event->ignore();
        if (!m_closeAfterRun
            && m_boxes.MessageDlg("実行中です。中止して終了しますか？",
                                  platform::MsgKind::Confirmation, platform::MsgButtons::NoOk, 0)
                != platform::MsgResult::No) {
            m_closeAfterRun = true;
            m_progress->requestStop();
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tarnvell::ui
