/*
 * Shows the outcome of a run or an undo in a dialog: a summary text, then a row per problem, then
 * a row per name that a stopped run left over. The constructor builds the widgets and fills them
 * through showReport with an empty report. A later showReport replaces the whole content, so
 * nothing is kept from the report before. The window does not act on the leftovers itself: its
 * button emits selectRestClicked for the owner to handle.
 */
#include "ui/ResultsWindow.h"

#include "ui/WindowStyle.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarnvell::ui {

namespace {

// Paths are bytes in the file system's encoding and go through decodeName, while reasons and
// summaries are read as UTF-8.
QString shown(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// The last part of a path: the folders are in the tooltip.
QString shownName(const std::string& path)
{
    // Without a slash, npos + 1 wraps to 0 and the whole string stays; "/a/b.txt" gives "b.txt".
    return shown(path.substr(path.find_last_of('/') + 1));
}

} // namespace

ResultsWindow::ResultsWindow(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ResultsWindow"));
    setWindowTitle(QStringLiteral("実行結果"));
    useProgramPalette(this);
    setFont(pixelFont(15, false));
    resize(640, 360);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(3);
    // The reason comes right after the name, so it is in view however long the paths.
    m_list->setHeaderLabels(
        {QStringLiteral("ファイル"), QStringLiteral("理由"), QStringLiteral("行き先")});
    m_list->header()->setStretchLastSection(true);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    m_selectRest = new QPushButton(QStringLiteral("残りを選択し直す"), this);
    m_selectRest->setObjectName(QStringLiteral("SelectRestButton"));
    m_selectRest->setToolTip(
        QStringLiteral("中止で処理しなかったファイルを、続きの番号で選択し直します"));
    connect(m_selectRest, &QPushButton::clicked, this, &ResultsWindow::selectRestClicked);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_selectRest);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    // Last, because it writes to the label, the list and the button made above.
    showReport(core::RunReport{});
}

void ResultsWindow::showReport(const core::RunReport& report, const QString& moment)
{
    // A report with problems but zero counts still gets its summary.
    const bool none = report.total == 0 && report.problems.empty() && report.done == 0;
    QString summary = none ? QStringLiteral("まだ実行していません。")
                           : QString::fromStdString(report.summary(false));
    if (!none && !moment.isEmpty())
        summary = moment + QLatin1Char('\n') + summary;
    m_summary->setText(summary);
    m_list->clear();
    for (const core::RunReport::Problem& problem : report.problems) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, shownName(problem.path));
        item->setText(1, QString::fromStdString(problem.reason));
        item->setText(2, shown(problem.target));
        item->setToolTip(0, shown(problem.path));
        item->setToolTip(2, shown(problem.target));
    }
    for (const std::string& name : report.rest.names) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, shown(name));
        item->setText(1, QStringLiteral("中止のため未処理"));
        // Joined without a separator, so the folder has to end in one.
        item->setToolTip(0, shown(report.rest.folder + name));
    }
    m_selectRest->setVisible(!report.rest.names.empty());
    // Fitted after the rows are in, since the width comes from their text.
    m_list->resizeColumnToContents(0);
    m_list->resizeColumnToContents(1);
}

} // namespace tarnvell::ui
