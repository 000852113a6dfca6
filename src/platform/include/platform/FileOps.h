#pragma once

#include <functional>
#include <string>

namespace tarnvell::platform {

class CopyProgress;

// File services of a run. Paths are byte strings exactly as the OS gave them.
// None of them ever overwrites or truncates an existing file. When one fails,
// errno tells why (EEXIST for a target that exists, ECANCELED for an abandoned copy).

// Renames a file; false, with nothing changed, when the target exists (another
// file) or the rename is impossible. A target naming the very same file (its own
// name, or one differing only in case on a case-insensitive file system) succeeds.
bool RenameFile(const std::string& source, const std::string& target);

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
// file that was copied (otherwise both stay and the move counts as failed).
bool MoveFile(const std::string& source, const std::string& target,
              CopyProgress* progress = nullptr);

// Removes a file; false when it is missing or cannot be removed (or is a folder).
bool DeleteFile(const std::string& path);

// True only for an existing folder.
bool DirectoryExists(const std::string& path);

// Creates one folder level; false when it exists already or its parent is missing.
bool CreateDir(const std::string& path);

// A name that cannot stand for one entry in a folder: it contains "/", or is
// empty, "." or "..". File operations refuse such a target.
bool isUnsafeLeafName(const std::string& name);

// Opens a regular file for reading without ever blocking (a FIFO or a device
// named like a picture is refused, not waited on). Returns a descriptor the
// caller closes, or -1 with errno set (EISDIR for a folder, EINVAL for anything
// else that is not a regular file).
int OpenRegularFileForReading(const std::string& path);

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

} // namespace tarnvell::platform
