/*
 * Lists the entries of a folder and finds out whether names differing only in case mean the same
 * file there. readFolderNames opens the folder and hands its handle to readFolderNamesAt, which
 * passes on the names and then settles the case rule from the file system's type or, failing that,
 * by a probe with one of the names. folderKey applies that rule, so that names can be compared as
 * plain strings.
 */
#include "platform/FolderNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstring>

namespace tarnvell::platform {

namespace {

constexpr long kMsdosMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;

bool hasAsciiLetter(std::string_view name)
{
    for (char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return true;
    }
    return false;
}

std::string caseFlipped(const std::string& name)
{
    std::string flipped = name;
    for (char& c : flipped) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return flipped;
}

// A FUSE volume or a case-folding folder says nothing of its rule: a name of
// it looked up with its letters' case turned tells.
bool probeCaseBlind(int folder, const std::string& name)
{
    struct stat original {};
    struct stat flipped {};
    if (name.empty() || fstatat(folder, name.c_str(), &original, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (fstatat(folder, caseFlipped(name).c_str(), &flipped, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    // Finding the turned name is not enough: "a.jpg" and "A.JPG" can be two files, so device and
    // inode must match too.
    return flipped.st_dev == original.st_dev && flipped.st_ino == original.st_ino;
}

} // namespace

bool readFolderNamesAt(int folder, const std::function<void(std::string_view)>& each,
                       bool& caseBlind)
{
    caseBlind = false;
    // Opening "." gives a descriptor of its own: the caller's may be O_PATH, which cannot be read,
    // and closedir closes this one.
    const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        // The descriptor passes to the stream only when fdopendir succeeds.
        close(fd);
        return false;
    }
    std::string probe; // a name with a letter whose case can be turned
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const std::string_view name(entry->d_name);
        if (probe.empty() && hasAsciiLetter(name))
            probe = name;
        each(name);
    }
    struct statfs volume {};
    if (fstatfs(dirfd(dir), &volume) == 0
        && (volume.f_type == kMsdosMagic || volume.f_type == kExfatMagic))
        caseBlind = true;
    else
        caseBlind = probeCaseBlind(dirfd(dir), probe);
    closedir(dir);
    return true;
}

FolderNames readFolderNames(const std::string& folder)
{
    FolderNames result;
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return result;
    result.exists = readFolderNamesAt(
        fd, [&result](std::string_view name) { result.names.emplace_back(name); },
        result.caseBlind);
    close(fd);
    return result;
}

std::string folderKey(const std::string& name, bool caseBlind)
{
    if (!caseBlind)
        return name;
    std::string key = name;
    // Only ASCII letters are folded, so the bytes of other UTF-8 characters stay as they are:
    // "É1.JPG" becomes "É1.jpg".
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

} // namespace tarnvell::platform
