#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnvell::platform {

// The names a folder holds, read in one pass, and whether its file system
// takes names that differ only in the case of ASCII letters for one name (FAT
// and exFAT volumes, case-folding folders).
struct FolderNames {
    std::vector<std::string> names; // every entry but "." and ".."
    bool exists = false; // the folder could be read
    bool caseBlind = false;
};

// One directory read, plus at most one look-up to learn the case rule; never a
// call per file.
FolderNames readFolderNames(const std::string& folder);
// The same for the folder a handle reaches (an O_PATH handle will do), each
// name given to each as it is read; false when the folder cannot be read.
bool readFolderNamesAt(int folder, const std::function<void(std::string_view)>& each,
                       bool& caseBlind);

// The form under which a name is compared in a folder with the given case rule.
std::string folderKey(const std::string& name, bool caseBlind);

} // namespace tarnvell::platform
