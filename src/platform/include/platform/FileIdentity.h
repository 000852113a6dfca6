#pragma once

#include <cstdint>
#include <string>

struct stat;
struct statx;

namespace tarnvell::platform {

// What tells one file from another and a file from its changed self: the inode
// on its device, its length, its last-write time to the nanosecond, and its
// birth time where the file system keeps one (ext4 gives a freed inode number
// to the next new file at once: only the birth time tells them apart).
struct FileIdentity {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t mtimeNs = 0;
    int64_t birthNs = 0; // 0: not known

    bool sameFile(const FileIdentity& other) const
    {
        return exists && other.exists && device == other.device && inode == other.inode
               && (birthNs == 0 || other.birthNs == 0 || birthNs == other.birthNs);
    }
    bool unchangedSince(const FileIdentity& other) const
    {
        return sameFile(other) && size == other.size && mtimeNs == other.mtimeNs;
    }
};

// The identity of a file from its status (exists only for a regular file).
FileIdentity identityOf(const struct stat& info);
// The same from a statx() look that asked for STATX_TYPE, STATX_INO,
// STATX_SIZE, STATX_MTIME and STATX_BTIME (the birth time only where the file
// system gave it).
FileIdentity identityOf(const struct statx& info);

// The identity of the file a path names, without following a final symbolic
// link; exists is false when nothing (or a folder) is there.
FileIdentity identifyFile(const std::string& path);

// The same for a name in a folder opened as folderFd (no walk of the whole
// path: what a run looks at is thousands of names in one folder).
FileIdentity identifyFileAt(int folderFd, const std::string& leaf);

// Whether two regular files hold the same bytes (false when either cannot be
// read).
bool sameContents(const std::string& a, const std::string& b);

// Whether a file keeps its inode number when renamed on the file system
// holding the folder. FAT and exFAT (kernel or FUSE) and FUSE volumes in
// general number a file by where its entry is, so a renamed file is told by
// its length and time there.
bool renamesKeepInodes(const std::string& folder);

// Sets a regular file's last-write time back to a value to the nanosecond,
// only while the path still names the expected file with the expected time.
// Returns 0 or an error number; ESTALE when the file is another or has changed.
int restoreModifiedTime(const std::string& path, const FileIdentity& expected, int64_t mtimeNs);

} // namespace tarnvell::platform
