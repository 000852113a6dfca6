#pragma once

#include "core/JobState.h"
#include "core/RunPlan.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <string>
#include <vector>

namespace tarnvell::core {

// The run's plan as a table: one row per entry of the list (or per entry with a
// problem), with its present name, its new name and what the run will do with
// it in words. Rows are read from the plan when a view asks for them, so a list
// of 100,000 entries costs no more than the plan itself.
//
// follow() makes the plan anew for the settings of the moment. The folders are
// read once and kept while the list, the mode and the folders stay the same, so
// a change of a naming field costs no directory read.
class PlanTable : public QAbstractTableModel {
public:
    enum Column { CurrentName, NewName, Outcome, ColumnCount };
    // What a row wants the reader to notice (the words say it; the view may
    // add a colour).
    enum class Cue { Plain, Unchanged, Notice, Failure };
    static constexpr int CueRole = Qt::UserRole + 1; // Cue as int
    static constexpr int OutcomeRole = Qt::UserRole + 2; // PlanOutcome as int

    explicit PlanTable(QObject* parent = nullptr);

    // The plan for these settings and the first state.FileCount entries of the
    // list. Nothing is done when they are what the plan was made for; true
    // when the plan was made anew.
    bool follow(const JobState& state, bool nameBeforeNumber, const std::vector<std::string>& list);
    // The next follow() reads the folders again (the files may have changed).
    void forgetFolders() { m_foldersRead = false; }

    // Shows only the entries that fail or whose extension changes.
    void setProblemsOnly(bool on);
    bool problemsOnly() const { return m_problemsOnly; }

    const RunPlan& plan() const { return m_plan; }
    const std::vector<std::string>& entries() const { return m_entries; }
    // What the folders held when the plan was made.
    const PlanFolders& folders() const { return m_folders; }
    // The entry a row shows.
    int32_t entryAt(int row) const;
    // The counts above the table: entries, done, failing (by reason), unchanged,
    // extensions changing, and what is missing before the run can start.
    QString countsText() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // What the plan depends on.
    struct Inputs {
        std::string namePart;
        std::string extPart;
        int32_t digits = 0;
        int32_t startValue = 0;
        int32_t stepValue = 0;
        int32_t mode = 0;
        std::string sourceFolder;
        std::string destFolder;
        bool nameBeforeNumber = true;
        bool operator==(const Inputs&) const = default;
    };
    static Inputs inputsOf(const JobState& state, bool nameBeforeNumber);
    bool listIs(const std::vector<std::string>& list, size_t count) const;
    void makeRows();
    bool isProblem(int32_t entry) const;
    Cue cueOf(int32_t entry) const;
    QString outcomeWords(int32_t entry) const;
    QString relationText(int32_t entry) const;

    Inputs m_inputs;
    bool m_made = false;
    bool m_foldersRead = false;
    std::vector<std::string> m_entries;
    PlanFolders m_folders;
    RunPlan m_plan;
    std::string m_sourceFolder;
    std::string m_targetFolder;
    bool m_problemsOnly = false;
    // While only problems are shown: the entries shown, in list order.
    std::vector<int32_t> m_rows;
};

} // namespace tarnvell::core
