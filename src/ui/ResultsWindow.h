#pragma once

#include "core/RunReport.h"

#include <QDialog>

class QLabel;
class QTreeWidget;

namespace tarnvell::ui {

// The last run's (or undo's) outcome in full: each failed entry, or each step
// that could not be taken back, with its reason. Opened from the file menu;
// not modal.
class ResultsWindow : public QDialog {
    Q_OBJECT
public:
    explicit ResultsWindow(QWidget* owner);

    // moment: what was done and when, shown above the counts.
    void showReport(const core::RunReport& report, const QString& moment = {});
    QTreeWidget* list() const { return m_list; }
    QLabel* summary() const { return m_summary; }

private:
    QLabel* m_summary;
    QTreeWidget* m_list;
};

} // namespace tarnvell::ui
