#pragma once

#include <string>
#include <vector>

namespace tarnvell::platform {

// Tells which entries of one folder changed since it began: created, removed,
// renamed to or from, written, truncated, or given new attributes or times.
// It watches only where the kernel reports every such change made on this
// machine (a local file system, not a network or FUSE one), and it gives up,
// taking the whole folder as changed, when the folder itself changed, was
// moved or removed, its path no longer leads to it, something was mounted
// inside it, or the kernel lost track of changes.
class FolderWatch {
public:
    explicit FolderWatch(const std::string& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool watching() const { return m_folderHandle >= 0; }
    // The watched folder (an O_PATH handle), for looks that must reach the very
    // folder watched; -1 when not watching.
    int folderHandle() const { return m_folderHandle; }

    // Adds the names of the entries changed since the last call (or the start)
    // to changed. Returns false when any entry may have changed: the watch has
    // then ended.
    bool takeChanges(std::vector<std::string>& changed);

private:
    void end();
    bool stillTheFolder() const;
    bool mountedInside();

    std::string m_folder; // as given, for its path
    std::string m_realFolder; // the folder's own path, ending with "/"
    int m_folderHandle = -1;
    int m_notify = -1;
    int m_mounts = -1;
};

} // namespace tarnvell::platform
