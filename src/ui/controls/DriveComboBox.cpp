#include "ui/controls/DriveComboBox.h"

#include <QFile>
#include <QSignalBlocker>
#include <QStyle>

namespace tarnvell::ui {

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent)
{
    setIconSize({16, 16});
}

void DriveComboBox::setRoots(const std::vector<std::string>& roots)
{
    const std::string selected = drive();
    const QSignalBlocker quiet(this);
    clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const std::string& root : roots) {
        const QByteArray bytes = QByteArray::fromStdString(root);
        addItem(icon, QFile::decodeName(bytes), bytes);
    }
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
