#pragma once

#include "core/Reconcile.h"
#include "core/RunJournal.h"
#include "core/RunRecorder.h"
#include "core/RunReport.h"
#include "platform/MessageBoxes.h"
#include "ui/PlanWindow.h"
#include "ui/ProgressDisplay.h"
#include "ui/ResultsWindow.h"
#include "ui/ThumbnailWindow.h"

#include <QObject>

#include <memory>

class QAction;
class QLabel;

namespace tarnvell::ui {

class TForm1;

// What the main window offers around its runs: the plan window before a run,
// the progress display with 中止, the result line, the results window and undo
// of the last run from the journal, with their items in the file menu. Closing the main window during a
// run asks first and then stops the run.
class RunSupport : public QObject {
    Q_OBJECT
public:
    RunSupport(TForm1& form, platform::MessageBoxes& boxes, const QString& journalPath);
    ~RunSupport() override;

    // 実行予定: the plan window, made at its first opening.
    void planClick();
    // サムネイル: the thumbnail window, made at its first opening.
    void thumbnailsClick();
    // 元に戻す: takes back the last run.
    void undoClick();
    // 実行結果: the results window.
    void resultsClick();
    // The results window's 残りを選択し直す: selects what a stopped run never
    // reached, with the run's naming and the number it would have gone on with.
    void selectRest();

    bool running() const { return m_progress->running(); }
    QAction* planAction() const { return m_planAction; }
    // Null until first opened.
    PlanWindow* planWindow() const { return m_plan; }
    QAction* thumbnailsAction() const { return m_thumbnailsAction; }
    // Null until first opened.
    ThumbnailWindow* thumbnailWindow() const { return m_thumbnails; }
    // Who makes the thumbnail window's pictures (the platform's maker unless
    // set before the window's first opening).
    void setThumbnailMaker(list::ThumbnailStore::Maker maker)
    {
        m_thumbnailMaker = std::move(maker);
    }
    QAction* undoAction() const { return m_undoAction; }
    QAction* resultsAction() const { return m_resultsAction; }
    QLabel* resultLine() const { return m_resultLine; }
    ProgressDisplay& progress() { return *m_progress; }
    // Made at its first use: a run's report is what first fills it.
    ResultsWindow& results();
    core::RunJournal& journal() { return *m_journal; }
    const core::RunReport& lastReport() const { return m_lastReport; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runFinished(const core::RunReport& report);
    void tellOfInterruptedRun(const core::ReconciledRun& run);
    void refreshUndo();
    void followPlan();

    TForm1& m_form;
    platform::MessageBoxes& m_boxes;
    std::unique_ptr<core::RunJournal> m_journal;
    core::RunRecorder m_recorder;
    ProgressDisplay* m_progress;
    ResultsWindow* m_results = nullptr;
    PlanWindow* m_plan = nullptr;
    QAction* m_planAction = nullptr;
    ThumbnailWindow* m_thumbnails = nullptr;
    QAction* m_thumbnailsAction = nullptr;
    list::ThumbnailStore::Maker m_thumbnailMaker;
    QLabel* m_resultLine;
    QAction* m_undoAction = nullptr;
    QAction* m_resultsAction = nullptr;
    core::RunReport m_lastReport;
    // What the last report was of and when it ended, for the results window.
    QString m_lastMoment;
    bool m_closeAfterRun = false;
    bool m_journalWarned = false;
};

} // namespace tarnvell::ui
