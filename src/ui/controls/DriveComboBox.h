#pragma once

#include <QComboBox>

#include <string>
#include <vector>

namespace tarnvell::ui {

// The drive selector of the folder window: the machine's mounted volumes by
// their root paths.
class DriveComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit DriveComboBox(QWidget* parent = nullptr);

    // Lists the volumes; the selection stays on its volume when it is still there.
    void setRoots(const std::vector<std::string>& roots);
    // The root of the selected volume.
    std::string drive() const;
    // Selects the volume without reporting a change: the selector follows the
    // folder list.
    void showDrive(const std::string& root);
};

} // namespace tarnvell::ui
