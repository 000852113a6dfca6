/*
 * Lists the volumes and folders a user can browse and supplies the path arithmetic for moving
 * among them. Mounted volumes are filtered by place and type, then joined with the root and the
 * home folder into one sorted list; volumeRootOf() and folderChain() can then place a folder
 * within such a list. The helpers compare paths as plain text, so they rely on the form
 * normalFolder() produces: absolute, with single slashes and no trailing one. Failures to read or
 * enter a folder are thrown as FolderError, while simple existence checks answer false.
 */
#include "platform/Volumes.h"

#include "platform/Collation.h"

#include <QFile>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnvell::platform {

namespace {

FolderError errorFor(const std::string& folder, int error)
{
    return FolderError(folder + "\n" + std::strerror(error));
}

bool isFolder(const std::string& path)
{
    // stat() follows symbolic links, so a link to a folder counts as a folder.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

namespace {

bool startsWithFolder(const std::string& path, const std::string& folder)
{
    // The slash check stops at whole path parts: "/mnt" covers "/mnt/usb" but not "/mntx".
    return path == folder
        || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
            && path[folder.size()] == '/');
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    // Empty means there is no usable home: HOME is unset or relative, names the root, or is no
    // folder.
    if (home == nullptr || *home != '/')
        return {};
    const std::string folder = normalFolder(home);
    return folder != "/" && isFolder(folder) ? folder : std::string();
}

} // namespace

bool isUserVolume(const std::string& root, const std::string& fsType)
{
    if (root == "/")
        return true;
    // Where desktops mount what the user plugs in or asks for.
    const bool userPlace = startsWithFolder(root, "/media") || startsWithFolder(root, "/run/media")
        || startsWithFolder(root, "/mnt");
    static const char* const systemPlaces[] = {"/boot", "/efi", "/proc", "/sys", "/dev", "/run",
                                               "/snap", "/var/snap", "/var/lib", "/tmp", "/var/tmp",
                                               "/usr", "/etc", "/opt", "/var/cache", "/var/log"};
    // The user places are exempt from this list because "/run/media" lies under "/run". They still
    // have to pass the type and hidden checks below, so a tmpfs on "/mnt/x" is refused.
    if (!userPlace) {
        for (const char* place : systemPlaces) {
            if (startsWithFolder(root, place))
                return false;
        }
    }
    static const char* const systemTypes[] = {
        "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "ramfs", "cgroup", "cgroup2", "overlay",
        "squashfs", "autofs", "mqueue", "debugfs", "tracefs", "securityfs", "pstore", "bpf",
        "configfs", "fusectl", "hugetlbfs", "binfmt_misc", "efivarfs", "nsfs", "rpc_pipefs",
        "fuse.gvfsd-fuse", "fuse.portal", "fuse.snapfuse", "fuse.lxcfs", "nfsd"};
    for (const char* type : systemTypes) {
        if (fsType == type)
            return false;
    }
    // Hidden mount points are some program's own business.
    if (root.find("/.") != std::string::npos)
        return false;
    return true;
}

namespace {

// A volume's label, or empty: the file system's own name for it.
std::string storageLabel(const std::string& root)
{
    const QStorageInfo volume(QFile::decodeName(QByteArray::fromStdString(root)));
    // QStorageInfo answers for the volume that contains the path. Without comparing its root, a
    // home folder on the system disk would get that disk's label.
    if (!volume.isValid() || normalFolder(QFile::encodeName(volume.rootPath()).toStdString()) != root)
        return {};
    return volume.name().toStdString();
}

} // namespace

std::vector<std::string> SystemVolumes::volumeRoots() const
{
    std::vector<std::string> roots{"/"};
    const std::string home = homeFolder();
    if (!home.empty())
        roots.push_back(home);
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid())
            continue;
        const std::string root = normalFolder(QFile::encodeName(volume.rootPath()).toStdString());
        if (!isUserVolume(root, volume.fileSystemType().toStdString()))
            continue;
        // Single files mounted over (a container's /etc/hosts) are no volumes to browse.
        if (isFolder(root))
            roots.push_back(root);
    }
    // The root is usually among the mounted volumes too, and home may be a mount of its own.
    // Sorting brings such duplicates together, as std::unique removes only neighbours.
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    return roots;
}

std::vector<std::string> SystemVolumes::subfolders(const std::string& folder) const
{
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir)
        throw errorFor(folder, errno);
    std::vector<std::string> names;
    // readdir() returns null both at the end and on an error; only errno tells them apart, so it
    // must be 0 before each call.
    errno = 0;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name.empty() || name.front() == '.')
            continue;
        bool folderEntry = entry->d_type == DT_DIR;
        // Some file systems do not report a type, and a link's type says nothing about its target.
        // Both are looked up with links followed, so a link to a folder is listed and a dangling
        // one is not.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info {};
            folderEntry = fstatat(dirfd(dir.get()), entry->d_name, &info, 0) == 0
                && S_ISDIR(info.st_mode);
        }
        if (folderEntry)
            names.push_back(name);
        // A failed fstatat() above leaves its error in errno, which would make a normal end of the
        // folder look like a read failure.
        errno = 0;
    }
    if (errno != 0)
        throw errorFor(folder, errno);
    sortFolderNames(names);
    return names;
}

std::string SystemVolumes::volumeLabel(const std::string& root) const
{
    if (!root.empty() && root == homeFolder())
        return "ホーム";
    return storageLabel(root);
}

bool SystemVolumes::folderExists(const std::string& folder) const
{
    return isFolder(folder);
}

void SystemVolumes::setCurrentFolder(const std::string& folder)
{
    if (chdir(folder.c_str()) != 0)
        throw errorFor(folder, errno);
}

std::string SystemVolumes::currentFolder() const
{
    // With a null buffer getcwd() allocates the result with malloc(), hence free() as the deleter.
    std::unique_ptr<char, decltype(&free)> path(getcwd(nullptr, 0), &free);
    // A current folder that was removed has no name: start from the root then.
    return path ? normalFolder(path.get()) : std::string("/");
}

std::string volumeRootOf(const std::vector<std::string>& roots, const std::string& folder)
{
    std::string best = "/";
    for (const std::string& root : roots) {
        const bool inside = folder == root
            || (folder.size() > root.size() && folder.compare(0, root.size(), root) == 0
                && (root == "/" || folder[root.size()] == '/'));
        // The longest match wins, since volumes nest: with roots "/" and "/home/u", the folder
        // "/home/u/pics" belongs to "/home/u". A folder under no listed root falls back to "/".
        if (inside && root.size() > best.size())
            best = root;
    }
    return best;
}

std::vector<std::string> folderChain(const std::string& root, const std::string& folder)
{
    std::vector<std::string> chain;
    // Climbs from the folder to the root, then reverses: "/home/u" and "/home/u/a/b" give
    // "/home/u", "/home/u/a", "/home/u/a/b". If root is not above the folder, the climb ends at
    // "/", which parentFolder() always reaches.
    for (std::string step = folder;; step = parentFolder(step)) {
        chain.push_back(step);
        if (step == root || step == "/")
            break;
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

std::string childFolder(const std::string& folder, const std::string& name)
{
    // The root already ends in a slash; adding another would give "//name".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string parentFolder(const std::string& folder)
{
    // Expects no trailing slash: "/a/b" gives "/a", but "/a/b/" would give "/a/b".
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return folder.substr(0, slash);
}

std::string normalFolder(const std::string& folder)
{
    // Works on the text alone, without resolving links: "/a/./b//../c/" becomes "/a/c". A ".." at
    // the top is dropped, a relative "a" becomes "/a", and an empty text becomes "/".
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= folder.size()) {
        size_t slash = folder.find('/', start);
        if (slash == std::string::npos)
            slash = folder.size();
        const std::string part = folder.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    return result.empty() ? "/" : result;
}

void sortFolderNames(std::vector<std::string>& names)
{
    struct Keyed {
        QCollatorSortKey key;
        std::string name;
    };
    // Each key is built once per name instead of at every comparison. Braced initializers run left
    // to right, so the key is taken before the name is moved away.
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names)
        keyed.push_back({collationKey(name, false), std::move(name)});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const int order = a.key.compare(b.key);
        // Keys ignore case, so "Photo" and "photo" can tie; the byte comparison then puts "Photo"
        // first and keeps the order the same on every run.
        return order != 0 ? order < 0 : a.name < b.name;
    });
    names.clear();
    for (Keyed& entry : keyed)
        names.push_back(std::move(entry.name));
}

} // namespace tarnvell::platform
