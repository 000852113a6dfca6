#include "ui/ResultsWindow.h"

#include "ui/WindowStyle.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarnvell::ui {

namespace {

QString shown(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

} // namespace

ResultsWindow::ResultsWindow(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ResultsWindow"));
    setWindowTitle(QStringLiteral("実行結果"));
    setFont(pixelFont(15, false));
    resize(640, 360);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels(
        {QStringLiteral("ファイル"), QStringLiteral("行き先"), QStringLiteral("理由")});
    m_list->header()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    showReport(core::RunReport{});
}

void ResultsWindow::showReport(const core::RunReport& report)
{
    m_summary->setText(report.total == 0 && report.problems.empty() && report.done == 0
                           ? QStringLiteral("まだ実行していません。")
                           : QString::fromStdString(report.summary()));
    m_list->clear();
    for (const core::RunReport::Problem& problem : report.problems) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, shown(problem.path));
        item->setText(1, shown(problem.target));
        item->setText(2, QString::fromStdString(problem.reason));
        item->setToolTip(0, item->text(0));
        item->setToolTip(1, item->text(1));
    }
    m_list->resizeColumnToContents(0);
    m_list->resizeColumnToContents(1);
}

} // namespace tarnvell::ui
