#pragma once

#include <QComboBox>

#include <functional>
#include <string>
#include <vector>

namespace tarnvell::ui {

// The drive selector of the folder window: the home folder and the mounted
// volumes, by label and root path.
class DriveComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit DriveComboBox(QWidget* parent = nullptr);

    // Lists the volumes, each under its label when it has one; the selection
    // stays on its volume when it is still there.
    using LabelOf = std::function<std::string(const std::string& root)>;
    void setRoots(const std::vector<std::string>& roots, const LabelOf& labelOf = {});
    // The root of the selected volume.
    std::string drive() const;
    // Selects the volume without reporting a change: the selector follows the
    // folder list.
    void showDrive(const std::string& root);
};

} // namespace tarnvell::ui
