#pragma once

#include "core/JobState.h"
#include "core/PlanTable.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

namespace tarnvell::ui {

// 実行予定: every entry's present and new name and what the run will do with
// it, before the run. Opened from the file menu; not modal. While it is shown
// its owner hands it every change of the list and the settings (follow()); a
// closed window costs nothing.
class PlanWindow : public QDialog {
    Q_OBJECT
public:
    explicit PlanWindow(QWidget* owner);

    // Shows the plan for these settings and list; made anew only when they
    // changed since the last call.
    void follow(const core::JobState& state, bool nameBeforeNumber,
                const std::vector<std::string>& list);
    // The next follow() reads the folders again.
    void forgetFolders() { m_table.forgetFolders(); }

    core::PlanTable& table() { return m_table; }
    QTableView* view() const { return m_view; }
    QLabel* counts() const { return m_counts; }
    QCheckBox* problemsOnly() const { return m_problemsOnly; }
    // Shown while renumbering in place through temporary names would fail
    // fewer: how many would fail then, and the button that runs that way.
    QLabel* temporariesNote() const { return m_temporariesNote; }
    QPushButton* runThroughTemporariesButton() const { return m_runThroughTemporaries; }

signals:
    // The user asked for the run through temporary names.
    void runThroughTemporariesClicked();

private:
    void fitNameColumns();
    void offerTemporaries();

    core::PlanTable m_table;
    QLabel* m_counts;
    QCheckBox* m_problemsOnly;
    QLabel* m_temporariesNote;
    QPushButton* m_runThroughTemporaries;
    QTableView* m_view;
};

} // namespace tarnvell::ui
