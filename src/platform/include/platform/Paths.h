#pragma once

#include <string>

namespace tarnvell::platform {

// Paths are byte strings with "/" between their parts; a folder text ends with
// "/", and the root "/" keeps its single one.

// A file's name: the part of its path after the last "/".
std::string fileNameOf(const std::string& path);
// The folder of a path, up to and including its last "/"; the root "/" keeps
// its single one.
std::string folderOf(const std::string& path);
// A name's extension from its last "." on, dot included; empty without a dot.
std::string extensionOf(const std::string& name);

} // namespace tarnvell::platform
