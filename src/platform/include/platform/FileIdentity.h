#pragma once

#include <cstdint>
#include <string>

struct stat;

namespace tarnvell::platform {

// What tells one file from another and a file from its changed self: the inode
// on its device, its length and its last-write time to the nanosecond.
struct FileIdentity {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t mtimeNs = 0;

    bool sameFile(const FileIdentity& other) const
    {
        return exists && other.exists && device == other.device && inode == other.inode;
    }
    bool unchangedSince(const FileIdentity& other) const
    {
        return sameFile(other) && size == other.size && mtimeNs == other.mtimeNs;
    }
};

// The identity of a file from its status (exists only for a regular file).
FileIdentity identityOf(const struct stat& info);

// The identity of the file a path names, without following a final symbolic
// link; exists is false when nothing (or a folder) is there.
FileIdentity identifyFile(const std::string& path);

// Sets a regular file's last-write time back to a value to the nanosecond,
// only while the path still names the expected file with the expected time.
// Returns 0 or an error number; ESTALE when the file is another or has changed.
int restoreModifiedTime(const std::string& path, const FileIdentity& expected, int64_t mtimeNs);

} // namespace tarnvell::platform
