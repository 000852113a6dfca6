#pragma once

#include "platform/Error.h"

#include <string>
#include <vector>

namespace tarnvell::platform {

// A volume or folder that cannot be listed or entered.
class FolderError : public InOutError {
public:
    using InOutError::InOutError;
};

// The machine's mounted volumes and their folders, as the folder window browses
// them, and the program's current folder. Folder paths are byte strings without
// a final "/", except the root "/" itself.
class Volumes {
public:
    virtual ~Volumes() = default;

    // Root paths of the mounted volumes that hold folders, in byte order; the
    // root "/" is always among them.
    virtual std::vector<std::string> volumeRoots() const = 0;
    // What the drive selector calls a volume besides its path (the file
    // system's label, or "ホーム" for the home folder); empty for none.
    virtual std::string volumeLabel(const std::string& /*root*/) const { return {}; }
    // Names of the folders directly inside a folder (links to folders count;
    // hidden ".name" folders do not), in the order a user expects: the locale's
    // collation with case ignored. Throws FolderError when it cannot be read.
    virtual std::vector<std::string> subfolders(const std::string& folder) const = 0;
    // True when the path names an existing folder.
    virtual bool folderExists(const std::string& folder) const = 0;
    // Makes the folder the program's current folder; throws FolderError.
    virtual void setCurrentFolder(const std::string& folder) = 0;
    virtual std::string currentFolder() const = 0;
};

// The real volumes (QStorageInfo) and folders (POSIX). The volumes are the ones
// a user knows as places for files: the system's root, the home folder, disks,
// cards and sticks, network shares; not the system's own mounts.
class SystemVolumes : public Volumes {
public:
    std::vector<std::string> volumeRoots() const override;
    std::string volumeLabel(const std::string& root) const override;
    std::vector<std::string> subfolders(const std::string& folder) const override;
    bool folderExists(const std::string& folder) const override;
    void setCurrentFolder(const std::string& folder) override;
    std::string currentFolder() const override;
};

// Whether a mounted file system is one a user would browse to (a disk, a card,
// a stick, a share), given its mount point and file system type; false
// for the system's own mounts: boot and EFI partitions, snaps, container
// overlays, kernel and memory file systems, /run internals.
bool isUserVolume(const std::string& root, const std::string& fsType);

// The volume a folder lies on: the longest root that is the folder itself or
// one of its ancestors; "/" when none is.
std::string volumeRootOf(const std::vector<std::string>& roots, const std::string& folder);

// The folders from a volume's root down to a folder inside it, both included.
std::vector<std::string> folderChain(const std::string& root, const std::string& folder);

// The folder named name inside folder.
std::string childFolder(const std::string& folder, const std::string& name);

// The folder holding folder; the root "/" is its own parent.
std::string parentFolder(const std::string& folder);

// A folder path as the folder window takes it: absolute, without "." or ".."
// parts, doubled or final "/" (the root keeps its single one).
std::string normalFolder(const std::string& folder);

// The orders of subfolders(): names sorted by the locale's case-blind collation,
// byte order between names it holds equal.
void sortFolderNames(std::vector<std::string>& names);

} // namespace tarnvell::platform
