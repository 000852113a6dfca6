/*
 * Shows a table of what a run would do with each entry, with the counts above it and a filter for
 * the problem rows. follow() hands the settings and the list to the table model; only when the
 * model reports a change are the counts, the offer of temporary names and the column widths worked
 * out again, all from the model's plan. The window starts no run itself: its run button only emits
 * a signal. The delegate marks each cell as it is drawn, from the cue the model gives for that
 * index.
 */
#include "ui/PlanWindow.h"

#include "ui/PlanCues.h"
#include "ui/WindowStyle.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace tarnvell::ui {

namespace {

using Cue = core::PlanTable::Cue;

// A name column is never wider than this: a longer name is shortened in the
// middle, whole in its tooltip.
constexpr int kWidestNameColumn = 360;
// Only the longest names are measured: a list of 100,000 stays quick.
constexpr size_t kNamesMeasured = 24;

// The words say what happens to an entry; the row is marked as every view of
// the plan marks it.
class CueDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call sets the background brush from the model, so the cue's look has to be
        // applied after it or the tint would be lost.
        QStyledItemDelegate::initStyleOption(option, index);
        const auto cue = static_cast<Cue>(index.data(core::PlanTable::CueRole).toInt());
        const CueLook look = cueLook(cue, option->palette);
        if (look.background.isValid())
            option->backgroundBrush = look.background;
        // Only the ordinary text colour is changed; a selected row is drawn in the palette's
        // highlighted text colour and stays readable.
        if (look.text.isValid())
            option->palette.setColor(QPalette::Text, look.text);
        if (look.boldOutcome && index.column() == core::PlanTable::Outcome)
            option->font.setBold(true);
    }
};

} // namespace

PlanWindow::PlanWindow(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("PlanWindow"));
    setWindowTitle(QStringLiteral("実行予定"));
    useProgramPalette(this);
    // Set before the rows are sized: their height below is taken from this font's metrics.
    setFont(pixelFont(15, false));
    resize(760, 480);
    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("PlanCounts"));
    m_counts->setWordWrap(true);
    m_counts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_problemsOnly = new QCheckBox(QStringLiteral("問題のあるものだけ"), this);
    m_problemsOnly->setObjectName(QStringLiteral("ProblemsOnly"));
    m_problemsOnly->setToolTip(
        QStringLiteral("失敗するものと拡張子が変わるものだけを表示します"));
    // The toggle goes straight to the model; the counts label and the column widths are left as
    // they are.
    connect(m_problemsOnly, &QCheckBox::toggled, this,
            [this](bool on) { m_table.setProblemsOnly(on); });
    m_temporariesNote = new QLabel(this);
    m_temporariesNote->setObjectName(QStringLiteral("TemporariesNote"));
    // Changed on a copy of the label's font, so that only the weight differs from the rest of the
    // window.
    QFont noteFont = m_temporariesNote->font();
    noteFont.setBold(true);
    m_temporariesNote->setFont(noteFont);
    m_runThroughTemporaries = new QPushButton(QStringLiteral("一時的な名前を経由して実行"), this);
    m_runThroughTemporaries->setObjectName(QStringLiteral("RunThroughTemporaries"));
    // Buttons in a QDialog are auto-default unless told otherwise; without this, Enter could start
    // the run.
    m_runThroughTemporaries->setAutoDefault(false);
    m_runThroughTemporaries->setToolTip(QStringLiteral(
        "名前を譲るファイルをいったん一時的な名前にしてから、全部を新しい名前にします"));
    connect(m_runThroughTemporaries, &QPushButton::clicked, this,
            &PlanWindow::runThroughTemporariesClicked);

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("PlanTable"));
    // The view does not own its model: m_table is a member of this window.
    m_view->setModel(&m_table);
    // The view does not take ownership of a delegate either, so the view is made its parent and
    // deletes it.
    m_view->setItemDelegate(new CueDelegate(m_view));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideMiddle);
    m_view->setShowGrid(false);
    m_view->setAlternatingRowColors(false);
    // Rows of one height: the view finds any row of 100,000 without measuring.
    QHeaderView* rows = m_view->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QHeaderView* columns = m_view->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(true);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setAutoDefault(false);
    // Hidden, not destroyed: the table and the filter keep their state for the next opening.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    // The counts have the whole width: the reasons are long words.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_counts);
    // The way out of a renumbering's failures, right under their counts.
    auto* temporaries = new QHBoxLayout;
    temporaries->addWidget(m_temporariesNote);
    temporaries->addWidget(m_runThroughTemporaries);
    temporaries->addStretch();
    layout->addLayout(temporaries);
    layout->addWidget(m_problemsOnly, 0, Qt::AlignLeft);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    // Filled once here, because follow() returns before these calls when the table reports no
    // change.
    m_counts->setText(m_table.countsText());
    offerTemporaries();
}

void PlanWindow::follow(const core::JobState& state, bool nameBeforeNumber,
                        const std::vector<std::string>& list)
{
    // Without a change nothing below runs, so widths the user has dragged survive; a real change
    // fits the name columns anew.
    if (!m_table.follow(state, nameBeforeNumber, list))
        return;
    m_counts->setText(m_table.countsText());
    offerTemporaries();
    fitNameColumns();
}

// Renumbering in place fails where a name is still held by a file of the same
// run; the run through temporary names is offered whenever it fails fewer.
void PlanWindow::offerTemporaries()
{
    const core::RunPlan& plan = m_table.plan();
    // -1 stands for no offer, since 0 is a valid count: a run through temporaries that fails
    // nowhere is still offered.
    int32_t failing = -1;
    if (plan.failures() > 0) {
        // The second plan is made only when the first one has failures. With 5 failures now and 2
        // through temporaries the note says 2; with 5 and 5 nothing is offered.
        const core::RunPlan through = plan.throughTemporaries(m_table.entries(), m_table.folders());
        if (through.way() == core::PlanWay::ThroughTemporaries
            && through.failures() < plan.failures())
            failing = through.failures();
    }
    m_temporariesNote->setText(failing < 0 ? QString()
                                           : QStringLiteral("一時的な名前を経由すると失敗は %1 件")
                                                 .arg(failing));
    m_temporariesNote->setVisible(failing >= 0);
    m_runThroughTemporaries->setVisible(failing >= 0);
}

// Each name column as wide as its longest names, up to a limit.
void PlanWindow::fitNameColumns()
{
    const core::RunPlan& plan = m_table.plan();
    const std::vector<std::string>& entries = m_table.entries();
    const QFontMetrics metrics(m_view->font());
    const int padding = 2 * m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 12;
    // Gives the column width for the names nameOf returns by index. Indices are sorted instead of
    // the strings, and only as far as the names to be measured, so a long list costs neither
    // copies nor a full sort. Length in bytes only approximates width on screen, which is why
    // several candidates are measured and not just the first.
    const auto widest = [&](auto nameOf) {
        std::vector<int32_t> order(entries.size());
        std::iota(order.begin(), order.end(), 0);
        const size_t measured = std::min(order.size(), kNamesMeasured);
        std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(measured),
                          order.end(), [&](int32_t a, int32_t b) {
                              return nameOf(a).size() > nameOf(b).size();
                          });
        int width = 0;
        for (size_t k = 0; k < measured; ++k) {
            const std::string& name = nameOf(order[k]);
            const QString shown =
                QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
            width = std::max(width, metrics.horizontalAdvance(shown));
        }
        // An empty list gives the padding alone; the clamp below then raises it to the heading's
        // width.
        return width + padding;
    };
    const auto header = [&](int column) {
        return metrics.horizontalAdvance(
                   m_table.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString())
               + padding + 8;
    };
    // The return type is spelled out to pass a reference; a plain lambda would copy a string at
    // every comparison of the sort.
    const int current = widest([&](int32_t i) -> const std::string& {
        return entries[static_cast<size_t>(i)];
    });
    const int next = widest([&](int32_t i) -> const std::string& {
        return plan.entry(i).target;
    });
    // With a heading of 90 pixels, names of 150 give 150, names of 20 give 90 and names of 700
    // give 360. std::clamp requires the heading's width not to exceed the limit.
    m_view->setColumnWidth(core::PlanTable::CurrentName,
                           std::clamp(current, header(core::PlanTable::CurrentName), kWidestNameColumn));
    m_view->setColumnWidth(core::PlanTable::NewName,
                           std::clamp(next, header(core::PlanTable::NewName), kWidestNameColumn));
}

} // namespace tarnvell::ui
