#pragma once

#include "platform/FileIdentity.h"
#include "platform/FileOutcome.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarnvell::platform {

class CopyProgress;

// File services of a run. Paths are byte strings exactly as the OS gave them.
// None of them ever overwrites or truncates an existing file. When one fails,
// errno is that of the call that failed (EEXIST for a target that exists,
// ECANCELED for an abandoned copy, ESTALE for a source that changed while it
// was copied or moved, EIO for one a volume read back shorter than it is).
//
// An error answer may come after the change was made (a network or FUSE
// volume losing its reply). So after any failed call that may have half
// happened they look again before acting on it: a source whose name is gone
// counts as renamed, moved or deleted, and its copy stays. They never remove a
// name unless another name of the same file (same device and inode, checked at
// that moment) or the source itself, unchanged, remains; a copy is taken back
// only while its name still reaches the very file written, as it was left.

// Renames a file; false when the target exists (another file) or the rename is
// impossible, the file then keeping its old name and the target untouched. A
// target naming the very same file (its own name, or one differing only in case
// on a case-insensitive file system) succeeds.
bool RenameFile(const std::string& source, const std::string& target);

// A folder held open while many of its files are renamed.
class OpenFolder {
public:
    // path ends in '/' (empty: the working folder).
    explicit OpenFolder(const std::string& path);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    const std::string& path() const { return m_path; }
    int fd() const { return m_fd; } // -1 when it could not be opened

private:
    std::string m_path;
    int m_fd;
};

// RenameFile for two names in one open folder: the kernel looks up the names
// alone, not the whole path each time.
bool RenameInFolder(const OpenFolder& folder, const std::string& from, const std::string& to);

// Copies a regular file to a target that must not exist. The copy carries the
// contents (holes kept as holes), the permission bits where the target's file
// system holds them, and the last-write time. It is written under a temporary
// name in the target's folder and gets the target name only when complete, so
// a copy that fails or is cut off half way never bears the target name.
bool CopyFileNoReplace(const std::string& source, const std::string& target,
                       CopyProgress* progress = nullptr);

// Moves a file, also across file systems. False when the target exists or the
// move fails; the source then stays in place. Across file systems the copy also
// keeps owner, group, extended attributes and ACLs where permitted, is flushed
// to disk, and the source is removed only while its name still reaches the very
// file that was copied (otherwise both stay and the move counts as failed). A
// source that cannot be removed takes its copy back, but only while the source
// is still as copied and the target's name still reaches the very copy
// written; otherwise both stay.
bool MoveFile(const std::string& source, const std::string& target,
              CopyProgress* progress = nullptr);

// Moves of one run that share their flush to disk. A move across file systems
// places its complete copy under the target name at once, but leaves its
// source until settle(): one flush of the file systems written to, then each
// source is removed while its name still reaches the very file that was
// copied. Flushing each file and its folder before its source goes would cost
// a disk commit per file, many times the move itself. Where a flush of the
// whole file system cannot be relied on (FUSE volumes) the move is completed
// at once, file by file. A move within one file system is always done at once.
class MoveBatch {
public:
    enum class Outcome { Moved, Waiting, Failed };
    // How a waiting move ended: error 0 when the source was removed (its
    // name gone, whatever the removal answered); otherwise the error of the
    // call that failed, the source stays, and its copy is taken back only
    // while the source is still as copied and the target's name still reaches
    // the very copy written, as it was left (after a failed flush it is not
    // known to be on the disk); otherwise both stay.
    struct Settled {
        std::string source;
        std::string target;
        int error = 0;
    };

    MoveBatch() = default;
    // What still waits is settled; nobody is told how it ended.
    ~MoveBatch();
    MoveBatch(const MoveBatch&) = delete;
    MoveBatch& operator=(const MoveBatch&) = delete;

    // As MoveFile; Failed sets errno. Waiting: the copy is in place, the source
    // not yet removed.
    Outcome move(const std::string& source, const std::string& target,
                 CopyProgress* progress = nullptr);
    bool waiting() const { return !m_waiting.empty(); }
    // Enough waits that it should be settled now: many files, much data, or
    // the first of them waiting for a while (a crash leaves both copies of
    // what waits, never none).
    bool full() const;
    // Settles what waits, in the order moved.
    std::vector<Settled> settle();
    // Why the last move that answered Failed failed.
    FileOutcome lastFailure() const { return m_lastFailure; }

private:
    Outcome moveOrWait(const std::string& source, const std::string& target,
                       CopyProgress* progress);

    struct Waiting {
        std::string source;
        std::string target;
        FileIdentity copied; // the source as its copy read it
        FileIdentity placed; // the copy as it was left under the target name
    };
    std::vector<Waiting> m_waiting;
    FileOutcome m_lastFailure;
    int64_t m_waitingBytes = 0;
    std::chrono::steady_clock::time_point m_firstWaiting;
};

// Removes a file; false when it is missing or cannot be removed (or is a
// folder). A removal answered with an error after the name went counts as done.
bool DeleteFile(const std::string& path);

// Removes the empty file a rename or copy reserved a target name with where
// the volume cannot refuse an existing target (FAT through FUSE), as a kill
// left it: only while the name still reaches an empty file bearing the
// reservation's mark, never another program's empty file saved there. True
// when it was removed.
bool removeReservedName(const std::string& target);

// Whether a file is a name's reservation as a rename or copy makes it: empty,
// with the reservation's mark (a last-write time no program gives a file it
// saves now).
bool bearsReservationMark(const FileIdentity& identity);

// Removes a file only while the path still reaches the very file expected,
// unchanged (identity, length and time); true when its name is gone.
bool removeIfStill(const std::string& path, const FileIdentity& expected);

// True only for an existing folder.
bool DirectoryExists(const std::string& path);

// Creates one folder level; false when it exists already or its parent is missing.
bool CreateDir(const std::string& path);

// Removes a folder only while it is empty; false when it holds anything, is
// missing or is no folder.
bool RemoveEmptyDir(const std::string& path);

// A name that cannot stand for one entry in a folder: it contains "/", or is
// empty, "." or "..". File operations refuse such a target.
bool isUnsafeLeafName(const std::string& name);

// Opens a regular file for reading without ever blocking (a FIFO or a device
// named like a picture is refused, not waited on). Returns a descriptor the
// caller closes, or -1 with errno set (EISDIR for a folder, EINVAL for anything
// else that is not a regular file).
int OpenRegularFileForReading(const std::string& path);

// The name the next copies' temporaries get where the file system cannot
// write a file without a name (FAT, exFAT): a plain ASCII name in the target's
// folder, for example "tarnvell-12-3.tmp". Empty: "tarnvell-" with a random
// part. Never hidden: a card shows dot-files in a camera or on another system,
// so a temporary a kill leaves must be recognisably this program's.
void setTemporaryName(const std::string& leaf);

// The operations above with their outcome as a value, the reason with it:
// what the run's steps call, so no error number travels through errno
// between the layers. Each does exactly what its namesake does.
FileOutcome renameTo(const std::string& source, const std::string& target);
FileOutcome renameWithin(const OpenFolder& folder, const std::string& from,
                         const std::string& to);
FileOutcome copyTo(const std::string& source, const std::string& target,
                   CopyProgress* progress = nullptr);
FileOutcome moveTo(const std::string& source, const std::string& target,
                   CopyProgress* progress = nullptr);
FileOutcome removeFile(const std::string& path);
FileOutcome makeFolder(const std::string& path);
FileOutcome removeEmptyFolder(const std::string& path);

// Whether anything (a file, a folder, a link) stands under the name.
bool nameExists(const std::string& path);
// Whether two folder texts name one folder (the same inode on one device).
bool isSameFolder(const std::string& a, const std::string& b);
// The device of the volume holding a path; 0 when it cannot be looked at.
uint64_t deviceOf(const std::string& path);

// Test seam: the points between the steps of the file operations where another
// program could act. A test sets a hook to act exactly there (create a file at
// the target, replace the source, end the process). Not for program use.
enum class FileStep {
    // The target name is about to be given where the file system cannot refuse
    // an existing target by itself.
    BeforeFinalName,
    // One more stretch of a copy's contents has been written.
    CopyChunkWritten,
    // A move across file systems has its complete copy in place and is about to
    // remove the source.
    MoveCopied,
};
void setFileStepHook(std::function<void(FileStep)> hook);

// Test seam: the length of the stretches a copy writes between two progress
// reports (CopyChunkWritten), so a test reaches several with a small file.
// 0 puts back the program's own length. Not for program use.
void setCopyChunkBytes(size_t bytes);

} // namespace tarnvell::platform
