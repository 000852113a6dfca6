#pragma once

#include "core/RunReport.h"

#include <QDialog>

class QLabel;
class QPushButton;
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
    // 残りを選択: shown after a stopped run; asks to select what it never reached.
    QPushButton* selectRestButton() const { return m_selectRest; }

signals:
    void selectRestClicked();

private:
    QLabel* m_summary;
    QTreeWidget* m_list;
    QPushButton* m_selectRest;
};

} // namespace tarnvell::ui
