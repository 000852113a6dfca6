/*
 * Shows a path and its subfolders as a flat list that reads like a tree. setDirectory reads the
 * target's subfolders, makes it the current folder, records it as the last one open on its volume
 * and has fill rebuild the rows. setDrive only chooses a folder and hands it to setDirectory,
 * while refresh goes straight to fill and emits nothing. Every row carries its full path and its
 * level as item data, which the delegate and the accessors read back.
 */
#include "ui/controls/DirectoryListBox.h"

#include "platform/Paths.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

namespace tarnvell::ui {

namespace {

// The path is kept as raw bytes, because a name decoded for display need not encode back to the
// same bytes.
constexpr int PathRole = Qt::UserRole;
constexpr int LevelRole = Qt::UserRole + 1;
constexpr int IndentStep = 10;
constexpr int ItemHeight = 18;

QString shown(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// Sets each entry in by its level and gives every entry the list's fixed height.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem indented(option);
        // Only the left edge moves, so the right edges stay aligned: an entry at level 3 starts 30
        // pixels further in.
        indented.rect.setLeft(option.rect.left() + index.data(LevelRole).toInt() * IndentStep);
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize natural = QStyledItemDelegate::sizeHint(option, index);
        return {natural.width() + index.data(LevelRole).toInt() * IndentStep, ItemHeight};
    }
};

} // namespace

DirectoryListBox::DirectoryListBox(platform::Volumes& volumes, std::vector<std::string> roots,
                                   QWidget* parent)
    : QListWidget(parent), m_volumes(volumes), m_roots(std::move(roots))
{
    setItemDelegate(new IndentDelegate(this));
    setUniformItemSizes(true);
    setIconSize({16, 16});
    setSelectionMode(QAbstractItemView::SingleSelection);
}

std::string DirectoryListBox::itemPath(int row) const
{
    const QListWidgetItem* entry = item(row);
    return entry ? entry->data(PathRole).toByteArray().toStdString() : std::string();
}

int DirectoryListBox::itemLevel(int row) const
{
    const QListWidgetItem* entry = item(row);
    // Level 0 belongs to the volume root, so a row without an entry gives -1 instead.
    return entry ? entry->data(LevelRole).toInt() : -1;
}

void DirectoryListBox::setDirectory(const std::string& folder)
{
    const std::string target = platform::normalFolder(folder);
    // Read before entering: a folder that cannot be listed must not become the
    // program's current folder.
    const std::vector<std::string> subfolders = m_volumes.subfolders(target);
    // This too comes before any member changes: if it throws, m_directory and the rows still
    // describe the folder open before.
    m_volumes.setCurrentFolder(target);

    const bool differs = target != m_directory;
    m_directory = target;
    m_drive = platform::volumeRootOf(m_roots, target);
    m_folderOfVolume[m_drive] = target;
    // fill reads m_drive and m_directory, so both must be set by now; changed() follows it so that
    // listeners find the new rows.
    fill(subfolders);
    if (differs)
        emit changed();
}

void DirectoryListBox::setDrive(const std::string& root)
{
    if (root == m_drive)
        return;
    const auto remembered = m_folderOfVolume.find(root);
    std::string folder = remembered == m_folderOfVolume.end() ? root : remembered->second;
    // Climbs one folder at a time: with /media/card/a/b remembered and both a and b gone, it ends
    // at /media/card. The root itself is not tested here, and the check for "/" ends the climb for
    // a path that does not lie under the root.
    while (folder != root && folder != "/" && !m_volumes.folderExists(folder))
        folder = platform::parentFolder(folder);
    setDirectory(folder);
}

void DirectoryListBox::refresh()
{
    if (m_directory.empty())
        return;
    try {
        // The subfolders are read before fill is entered, so a throw comes before clear() and
        // costs no rows.
        fill(m_volumes.subfolders(m_directory));
    } catch (const platform::Error&) {
        // The entries read last stay; opening one reports the problem.
    }
}

void DirectoryListBox::fill(const std::vector<std::string>& subfolders)
{
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    clear();
    const std::vector<std::string> chain = platform::folderChain(m_drive, m_directory);
    int level = 0;
    for (const std::string& folder : chain) {
        auto* entry = new QListWidgetItem(openIcon, shown(level == 0 ? folder : platform::fileNameOf(folder)), this);
        entry->setData(PathRole, QByteArray::fromStdString(folder));
        entry->setData(LevelRole, level++);
    }
    // Each folder of the chain took one row, so levels and rows match: after three folders level
    // is 3, the open folder is in row 2, and its subfolders below get level 3.
    setCurrentRow(level - 1);
    for (const std::string& name : subfolders) {
        auto* entry = new QListWidgetItem(closedIcon, shown(name), this);
        entry->setData(PathRole, QByteArray::fromStdString(platform::childFolder(m_directory, name)));
        entry->setData(LevelRole, level);
    }
    scrollToItem(item(currentRow()));
}

} // namespace tarnvell::ui
