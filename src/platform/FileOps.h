#pragma once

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

// Copies a file to a target that must not exist. The copy carries the source's
// permission bits and last-write time. A copy that fails half way leaves no
// partial target.
bool CopyFileNoReplace(const std::string& source, const std::string& target,
                       CopyProgress* progress = nullptr);

// Moves a file, also across file systems (copy then unlink). False when the
// target exists or the move fails; the source then stays in place.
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

} // namespace tarnvell::platform
