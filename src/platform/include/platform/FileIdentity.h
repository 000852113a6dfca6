#pragma once

#include "platform/FileOutcome.h"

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

// How a volume keeps what tells its files apart, as measured once on it: a
// scratch file is made in a folder of the volume, given a time, renamed and
// removed, and what the volume then shows of it is kept for the rest of the
// process (per mounted volume). No file system type is taken at its word: a
// network volume keeps inode numbers and times over a rename where a FAT card
// through FUSE gives a renamed file the time of its renaming.
struct VolumeTraits {
    // The scratch file could be made and looked at; otherwise the fields below
    // are the cautious guess for the volume's type and nothing is kept.
    bool measured = false;
    // A renamed file keeps its inode number.
    bool renameKeepsInode = false;
    // A renamed file keeps its last-write time.
    bool renameKeepsTime = false;
    // The volume tells a file's birth time.
    bool keepsBirthTime = false;
    // A rename or a link refuses an existing target by itself
    // (RENAME_NOREPLACE or link()); where not (FAT through FUSE), a name is
    // reserved by an exclusive create first.
    bool refusesExistingTarget = false;
    // The step of the last-write times the volume keeps: 1 ns (ext4, tmpfs),
    // 1 s (a network volume over SFTP), 2 s (FAT). 0: the volume ignored a
    // time it was given.
    int64_t timeStepNs = 1;

    // Whether a renamed file keeps everything that identifies it.
    bool renameKeepsIdentity() const { return renameKeepsInode && renameKeepsTime; }
    // A time as the volume keeps it: cut down to its step.
    int64_t keptTime(int64_t ns) const;
};

// The traits of the volume holding a folder (empty: the working folder),
// measured on its first use and kept per mounted volume for the process.
VolumeTraits volumeTraits(const std::string& folder);

// What happened to a file between the look that gave an identity and now, as
// far as the one who asks knows.
enum class SinceTaken {
    Untouched, // the program did nothing to it
    Renamed,   // the program renamed or moved it within its volume
};

// How an identity taken earlier compares with the file now.
enum class IdentityMatch {
    Same,    // every field that still counts agrees
    Changed, // the same file, but written or stamped since (length or time)
    Other,   // another file under the name (device, inode or birth time differ)
    Gone,    // no regular file there
};

// The one identity rule of the program: device, inode, birth time, length and
// last-write time to the nanosecond. After a rename, a field the volume does
// not keep over a rename (see VolumeTraits) no longer counts; a length alone
// never makes two files one (Same then needs the inode or the birth time, and
// the time, to agree: see decidesAlone()).
IdentityMatch matchIdentity(const FileIdentity& expected, const FileIdentity& now,
                            const VolumeTraits& traits, SinceTaken since = SinceTaken::Untouched);

// Whether the fields that still count tell a file by themselves on the volume;
// where not, stillTheSame() compares contents before it says yes.
bool decidesAlone(const VolumeTraits& traits, SinceTaken since);

// Whether the file now is still the one expected, unchanged, by the rule of
// matchIdentity(). Where the fields that still count do not decide alone and a
// reference is given (the file it came from, or its other copy), the file at
// `path` must also hold the same bytes as `reference`. Where nothing but the
// length still counts, only the same bytes make it the same: without a
// reference it is not.
bool stillTheSame(const FileIdentity& expected, const FileIdentity& now, const VolumeTraits& traits,
                  SinceTaken since = SinceTaken::Untouched, const std::string& path = {},
                  const std::string& reference = {});

// Whether a file is a faithful copy of a source whose identity was taken
// before it was copied: the same length and the source's time as the copy's
// volume keeps it, and where the source is still there, the same bytes. A copy
// is another file, so no inode or birth time can tell it.
bool isCopyOf(const FileIdentity& source, const FileIdentity& copy, const VolumeTraits& copyVolume,
              const std::string& copyPath, const std::string& sourcePath);

// Whether a file keeps its whole identity (inode number and time) when renamed
// on the volume holding the folder: volumeTraits(folder).renameKeepsIdentity().
bool renamesKeepInodes(const std::string& folder);

// Sets a regular file's last-write time back to a value to the nanosecond,
// only while the path still names the expected file with the expected time.
// Returns 0 or an error number; ESTALE when the file is another or has changed.
int restoreModifiedTime(const std::string& path, const FileIdentity& expected, int64_t mtimeNs);
// The same with its outcome as a value (Changed: another file, or changed).
FileOutcome restoreLastWriteTime(const std::string& path, const FileIdentity& expected,
                                 int64_t mtimeNs);

} // namespace tarnvell::platform
