/*
 * Presents the plan of a run as a Qt table model: current name, new name and expected outcome of
 * each entry. follow is the way in: it compares the settings and the list with those of the last
 * plan and, on a difference, remakes the plan, the folder paths and the row filter inside one
 * model reset. What is shown afterwards comes from the copies kept then, not from the live job
 * state. Rows and entries are separate numbers, joined by entryAt, because the problems-only
 * filter hides entries.
 */
#include "core/PlanTable.h"

#include <QFile>

#include <algorithm>

namespace tarnvell::core {

namespace {

// Names are kept as raw bytes and decoded only for display, by Qt's rule for file names.
QString shown(const std::string& bytes)
{
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString count(int32_t n)
{
    return QString::number(n) + QStringLiteral(" 件");
}

bool copiesOrMoves(int32_t mode)
{
    return mode == ModeCopy || mode == ModeMove;
}

std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

PlanTable::PlanTable(QObject* parent) : QAbstractTableModel(parent) {}

PlanTable::Inputs PlanTable::inputsOf(const JobState& state, bool nameBeforeNumber)
{
    return Inputs{state.NamePart,  state.ExtPart,      state.Digits,
                  state.StartValue, state.StepValue,   state.Mode,
                  state.SourceFolder, state.DestFolder, nameBeforeNumber};
}

// The size test comes first because std::equal reads as many elements from list as m_entries has;
// count must not exceed list.size().
bool PlanTable::listIs(const std::vector<std::string>& list, size_t count) const
{
    return m_entries.size() == count && std::equal(m_entries.begin(), m_entries.end(), list.begin());
}

bool PlanTable::follow(const JobState& state, bool nameBeforeNumber,
                       const std::vector<std::string>& list)
{
    // A negative FileCount counts as 0, and one beyond the list is cut to its length.
    const size_t count = std::min(list.size(), static_cast<size_t>(std::max(state.FileCount, 0)));
    Inputs inputs = inputsOf(state, nameBeforeNumber);
    const bool sameList = listIs(list, count);
    // Returning before the reset matters to attached views, which drop their selection when a
    // model is reset.
    if (m_made && m_foldersRead && sameList && inputs == m_inputs)
        return false;
    // Views must not read the model between here and endResetModel, as entries, plan and rows
    // disagree until makeRows has run.
    beginResetModel();
    if (!sameList)
        m_entries.assign(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(count));
    m_inputs = std::move(inputs);
    // The folders hold what they held a moment ago: only another list, mode or
    // folder needs them read again.
    if (!m_foldersRead || !sameList || !m_folders.fits(state)) {
        m_folders = PlanFolders::read(state, m_entries);
        m_foldersRead = true;
    }
    // The plan is remade even when the folder contents are reused, as with a new name part or
    // start value.
    m_plan.remake(state, nameBeforeNumber, m_entries, m_folders);
    m_sourceFolder = state.SourceFolder;
    // Without a copy or move the names stay in the source folder, whose path is used as it is;
    // only the destination gets a slash added if it lacks one.
    m_targetFolder = copiesOrMoves(state.Mode) ? withSlash(state.DestFolder) : state.SourceFolder;
    m_made = true;
    makeRows();
    endResetModel();
    return true;
}

void PlanTable::setProblemsOnly(bool on)
{
    if (on == m_problemsOnly)
        return;
    beginResetModel();
    m_problemsOnly = on;
    makeRows();
    endResetModel();
}

void PlanTable::makeRows()
{
    m_rows.clear();
    // The list stays empty with the filter off, because entryAt then takes the row itself as the
    // entry.
    if (!m_problemsOnly)
        return;
    for (int32_t i = 0; i < m_plan.size(); ++i)
        if (isProblem(i))
            m_rows.push_back(i);
}

bool PlanTable::isProblem(int32_t entry) const
{
    const Cue cue = cueOf(entry);
    return cue == Cue::Failure || cue == Cue::Notice;
}

PlanTable::Cue PlanTable::cueOf(int32_t entry) const
{
    const PlanEntry& planned = m_plan.entry(entry);
    // The order of these tests is a ranking: a failing entry whose extension also changes is a
    // Failure, not a Notice.
    if (isFailure(planned.outcome))
        return Cue::Failure;
    if (planned.extensionChanges)
        return Cue::Notice;
    return planned.outcome == PlanOutcome::SameName ? Cue::Unchanged : Cue::Plain;
}

int32_t PlanTable::entryAt(int row) const
{
    // With problems at entries 1 and 4, m_rows is {1, 4}, so row 1 is entry 4.
    return m_problemsOnly ? m_rows[static_cast<size_t>(row)] : row;
}

int PlanTable::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_problemsOnly ? static_cast<int>(m_rows.size()) : m_plan.size();
}

int PlanTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString PlanTable::outcomeWords(int32_t entry) const
{
    const PlanEntry& planned = m_plan.entry(entry);
    QString words = QString::fromStdString(outcomeText(planned.outcome, m_inputs.digits));
    // In line with cueOf, a failure shows its reason alone, without the extension remark.
    if (planned.extensionChanges && !isFailure(planned.outcome))
        words += QStringLiteral("（拡張子が変わります）");
    return words;
}

// Which other entry the outcome is about, for the tooltip.
QString PlanTable::relationText(int32_t entry) const
{
    const PlanEntry& planned = m_plan.entry(entry);
    // A negative other names no entry and gives an empty text, which data takes as no relation
    // line to add.
    if (planned.other < 0 || static_cast<size_t>(planned.other) >= m_entries.size())
        return {};
    const QString other = QString::number(planned.other + 1) + QStringLiteral(" 番目の ")
                          + shown(m_entries[static_cast<size_t>(planned.other)]);
    if (planned.outcome == PlanOutcome::TakenByEarlier)
        return other + QStringLiteral(" が先にこの名前になります");
    return other + QStringLiteral(" がこの名前を使っています");
}

QVariant PlanTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const int32_t entry = entryAt(index.row());
    const PlanEntry& planned = m_plan.entry(entry);
    const std::string& name = m_entries[static_cast<size_t>(entry)];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case CurrentName:
            return shown(name);
        case NewName:
            return m_inputs.mode == ModeDelete ? QStringLiteral("（削除）") : shown(planned.target);
        case Outcome:
            return outcomeWords(entry);
        default:
            return {};
        }
    case Qt::ToolTipRole:
        switch (index.column()) {
        case CurrentName:
            return shown(m_sourceFolder + name);
        case NewName:
            // A deletion has no target path, so its tooltip is an empty QVariant; the explicit
            // QVariants give both branches one type.
            return m_inputs.mode == ModeDelete ? QVariant()
                                               : QVariant(shown(m_targetFolder + planned.target));
        case Outcome: {
            const QString relation = relationText(entry);
            return relation.isEmpty() ? outcomeWords(entry)
                                      : outcomeWords(entry) + QLatin1Char('\n') + relation;
        }
        default:
            return {};
        }
    case CueRole:
        return static_cast<int>(cueOf(entry));
    case OutcomeRole:
        return static_cast<int>(planned.outcome);
    default:
        return {};
    }
}

QVariant PlanTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // The number is the entry's place in the whole list, counted from 1, so under the filter the
    // rows for entries 1 and 4 are headed 2 and 5.
    if (orientation == Qt::Vertical)
        return section >= 0 && section < rowCount() ? QVariant(entryAt(section) + 1) : QVariant();
    switch (section) {
    case CurrentName:
        return QStringLiteral("現在の名前");
    case NewName:
        return QStringLiteral("新しい名前");
    case Outcome:
        return QStringLiteral("予定");
    default:
        return {};
    }
}

QString PlanTable::countsText() const
{
    if (!m_made || m_plan.size() == 0)
        return QStringLiteral("ファイルが選択されていません。");
    const int32_t unchanged = m_plan.count(PlanOutcome::SameName);
    QString text = QStringLiteral("全 ") + count(m_plan.size()) + QStringLiteral("：実行 ")
                   + count(m_plan.count(PlanOutcome::Done)) + QStringLiteral("、失敗 ")
                   + count(m_plan.failures());
    if (unchanged > 0)
        text += QStringLiteral("、変わらない ") + count(unchanged);
    if (m_plan.extensionChanges() > 0)
        text += QStringLiteral("、拡張子が変わる ") + count(m_plan.extensionChanges());
    // One line per reason: a reason is too long to share a line.
    for (size_t k = 0; k < kPlanOutcomeCount; ++k) {
        // Each value from 0 up to kPlanOutcomeCount is taken as an outcome; those that are no
        // failure or have no entries add no line.
        const auto outcome = static_cast<PlanOutcome>(k);
        if (isFailure(outcome) && m_plan.count(outcome) > 0)
            text += QStringLiteral("\n失敗 ") + count(m_plan.count(outcome)) + QStringLiteral("：")
                    + QString::fromStdString(outcomeText(outcome, m_inputs.digits));
    }
    if (copiesOrMoves(m_inputs.mode)) {
        const bool copy = m_inputs.mode == ModeCopy;
        // At most one of the two folder remarks appears: while no folder is set, its existence is
        // not asked about.
        if (m_inputs.destFolder.empty())
            text += copy ? QStringLiteral("\nコピー先のホルダーを指定してください。")
                         : QStringLiteral("\n移動先のホルダーを指定してください。");
        else if (!m_folders.targetExists())
            text += copy ? QStringLiteral("\nコピー先のホルダーはまだありません（実行時に作成を確かめます）。")
                         : QStringLiteral("\n移動先のホルダーはまだありません（実行時に作成を確かめます）。");
    }
    return text;
}

} // namespace tarnvell::core
