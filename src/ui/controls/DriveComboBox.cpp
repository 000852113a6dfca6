/*
 * Lists the volumes with each root's bytes as the entry's data, so that drive() returns the exact
 * root whatever text is shown. setRoots rebuilds the entries and restores the selection through
 * showDrive. Both block the box's signals, so only a selection made elsewhere is reported.
 */
#include "ui/controls/DriveComboBox.h"

#include <QDir>
#include <QFile>
#include <QSignalBlocker>
#include <QStyle>

namespace tarnvell::ui {

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent)
{
    setIconSize({16, 16});
}

void DriveComboBox::setRoots(const std::vector<std::string>& roots, const LabelOf& labelOf)
{
    // Read before clear() drops the entries; the icon declared below also hides the method's name.
    const std::string selected = drive();
    const QSignalBlocker quiet(this);
    clear();
    const QIcon drive = style()->standardIcon(QStyle::SP_DriveHDIcon);
    const QIcon home = style()->standardIcon(QStyle::SP_DirHomeIcon);
    const QString homePath = QDir::homePath();
    for (const std::string& root : roots) {
        const QByteArray bytes = QByteArray::fromStdString(root);
        const QString path = QFile::decodeName(bytes);
        const QString label = labelOf ? QString::fromStdString(labelOf(root)) : QString();
        // The label first: it is what the user named the card or disk.
        const QString text = label.isEmpty() ? path : label + QStringLiteral(" (") + path + QLatin1Char(')');
        addItem(path == homePath ? home : drive, text, bytes);
        setItemData(count() - 1, path, Qt::ToolTipRole);
    }
    // If the volume is gone, showDrive changes nothing and the first entry, selected when it was
    // added, stays selected.
    showDrive(selected);
}

std::string DriveComboBox::drive() const
{
    return currentData().toByteArray().toStdString();
}

void DriveComboBox::showDrive(const std::string& root)
{
    const int index = findData(QByteArray::fromStdString(root));
    if (index < 0)
        return;
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

} // namespace tarnvell::ui
