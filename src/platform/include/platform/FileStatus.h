#pragma once

#include "platform/FileIdentity.h"
#include "platform/KeepAlive.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarnvell::platform {

// What one look at a file by its path tells (a status call that follows a
// symbolic link, as opening the path would): its size and last-write time, or
// why the look failed; and, where the name itself was looked at, the identity
// of the file the name has, so a run's plan needs no look of its own.
struct FileStatus {
    int error = 0; // the errno of a failed look; 0 when the path named something
    bool folder = false;
    // Only its own name in its folder reaches the file: no symbolic link was
    // followed and it has no second hard link, so every change made to it shows
    // as a change in that folder.
    bool changesShowInFolder = false;
    // identity() is what identifyFileAt() gives for the name in its folder:
    // the name was looked at through the folder opened and is no symbolic link.
    bool identityKept = false;
    bool regular = false;
    int64_t size = 0;
    int64_t modifiedSeconds = 0; // since the epoch, in UTC
    uint32_t modifiedNanoseconds = 0; // within that second
    // The rest of the identity, where kept. A status is held for every file of
    // a selection, so it stays small: the device in the kernel's own numbering
    // (major << 20 | minor), which no device number exceeds.
    uint32_t device = 0;
    uint64_t inode = 0;
    int64_t birthNs = 0;

    // Keeps the identity of the file looked at, whose size and last-write time
    // are this status's own.
    void keepIdentity(const FileIdentity& identity);
    FileIdentity identity() const;
};

// The status of folder + name, as a look at that path gives it now. folder is
// a folder text ending with "/" (or empty: name is then the path).
FileStatus fileStatus(const std::string& folder, const std::string& name);

// The statuses of folder + names[i] for i below count, each as a look at its
// path gives it: a second thread shares the looks when there are many, and
// keepAlive is called now and then on the calling thread. Entry i's status is
// at index i whichever thread looked.
std::vector<FileStatus> readFileStatuses(const std::string& folder,
                                         const std::vector<std::string>& names, size_t count,
                                         const KeepAlive& keepAlive = {});

} // namespace tarnvell::platform
