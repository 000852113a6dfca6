#pragma once

#include "platform/Volumes.h"

#include <QListWidget>

#include <map>
#include <string>
#include <vector>

namespace tarnvell::ui {

// The folder list of the folder window: the folders from the current volume's
// root down to the open folder, each one step further in, then the open folder's
// subfolders one more step in. Opening a folder makes it the program's current
// folder, and each volume remembers the folder last open on it, as each drive
// keeps its own current folder.
class DirectoryListBox : public QListWidget {
    Q_OBJECT

public:
    DirectoryListBox(platform::Volumes& volumes, std::vector<std::string> roots,
                     QWidget* parent = nullptr);

    // The open folder, without a final "/" except the root "/"; empty until a
    // folder was opened.
    const std::string& directory() const { return m_directory; }
    // The volume root the open folder lies on.
    const std::string& drive() const { return m_drive; }
    // The folder an entry stands for.
    std::string itemPath(int row) const;
    // The number of steps an entry is set in.
    int itemLevel(int row) const;

    // Opens the folder. Throws platform::Error when it cannot be read or
    // entered, and then the list stays as it was. Emits changed() when the
    // folder differs from the one open before.
    void setDirectory(const std::string& folder);
    // Opens the folder last open on the volume (at first its root) when the volume
    // differs from drive(). A remembered folder that is gone gives way to its
    // nearest ancestor still there.
    void setDrive(const std::string& root);
    // Lists the open folder again, for folders made or removed since; keeps the
    // old entries when it cannot be read.
    void refresh();
    void setRoots(std::vector<std::string> roots) { m_roots = std::move(roots); }

signals:
    void changed();

private:
    void fill(const std::vector<std::string>& subfolders);

    platform::Volumes& m_volumes;
    std::vector<std::string> m_roots;
    std::string m_directory;
    std::string m_drive;
    std::map<std::string, std::string> m_folderOfVolume;
};

} // namespace tarnvell::ui
