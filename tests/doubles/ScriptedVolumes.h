#pragma once

#include "platform/Volumes.h"

#include <set>
#include <string>
#include <vector>

namespace tarnvell::platform {

// Volumes for tests: real folders on disk, but the volume list is given, the
// program's current folder is only recorded (the process never changes folder),
// and folders can be made unreadable, which permission bits cannot do for root.
class ScriptedVolumes : public Volumes {
public:
    explicit ScriptedVolumes(std::vector<std::string> roots, std::string current = "/");

    // Listing or entering the folder fails from now on, as a folder the user may
    // not read or a drive without a medium does.
    void makeUnreadable(const std::string& folder);
    void makeReadable(const std::string& folder);
    // How many times the current folder was set.
    int currentFolderChanges() const { return m_changes; }

    std::vector<std::string> volumeRoots() const override { return m_roots; }
    std::vector<std::string> subfolders(const std::string& folder) const override;
    bool folderExists(const std::string& folder) const override;
    void setCurrentFolder(const std::string& folder) override;
    std::string currentFolder() const override { return m_current; }

private:
    void checkReadable(const std::string& folder) const;

    std::vector<std::string> m_roots;
    std::string m_current;
    std::set<std::string> m_unreadable;
    SystemVolumes m_system;
    int m_changes = 0;
};

} // namespace tarnvell::platform
