/*
 * Gives tests a controlled process environment and temporary folders, and reads back what is on
 * disk. prepareProcessEnvironment has to run before the Qt application object is created, since Qt
 * picks its platform then. TempFolder hands out paths below its own folder and removes the tree
 * when destroyed. The reading functions use the C library's directory calls and plain byte
 * strings, so names that are not UTF-8 come through unchanged.
 */
#include "support/TestEnvironment.h"

#include "platform/FileIdentity.h"


#include <QDir>
#include <QFile>

#include <cstdlib>
#include <dirent.h>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnvell::test {

namespace {

// Removes a folder and everything in it byte-wise, so names that are not UTF-8
// go too (Qt's own removal does not see them).
void removeTree(const std::string& root)
{
    // FTW_DEPTH visits contents before their folder, as remove() only deletes empty folders.
    // FTW_PHYS removes links themselves instead of following them out of the tree.
    nftw(
        root.c_str(),
        [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

} // namespace

void prepareProcessEnvironment()
{
    // The last argument 0 keeps a value the caller has already set, so a developer can choose
    // another platform; the time zone is forced.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_LOGGING_RULES", "qt.qpa.*=false", 0);
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    const std::string runtime = "/tmp/tarnvell-test-runtime-" + std::to_string(getuid());
    mkdir(runtime.c_str(), 0700);
    // mkdir's mode is cut by the umask and does not touch a folder left by an earlier run, so the
    // mode is set again.
    chmod(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // The program's journal, settings and thumbnails go to the user's state,
    // configuration and cache folders: each test process gets its own, on a
    // tmpfs, so processes running side by side never share a journal and no
    // test writes into the home folder. Removed when the process ends.
    static std::string own = "/dev/shm/tarnvell-test-XXXXXX";
    // mkdtemp writes the chosen name into the string in place.
    if (mkdtemp(own.data()) == nullptr)
        own = runtime;
    for (const char* kind : {"XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const std::string folder = own + "/" + kind;
        mkdir(folder.c_str(), 0700);
        setenv(kind, folder.c_str(), 1);
    }
    // The fallback folder is shared by the user's test processes, so it stays. The handler is
    // registered after own is constructed and therefore runs before own is destroyed.
    if (own != runtime)
        std::atexit([] { removeTree(own); });
}

TempFolder::TempFolder(Place place)
    : m_dir(place == InMemory ? QStringLiteral("/dev/shm/tarnvell-test-XXXXXX")
                              : QDir::tempPath() + QStringLiteral("/tarnvell-test-XXXXXX"))
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder()
{
    removeTree(QFile::encodeName(m_dir.path()).toStdString());
}

std::string TempFolder::folder() const
{
    // The trailing slash matters: path() and folderContents() append names directly.
    return QFile::encodeName(m_dir.path()).toStdString() + "/";
}

std::string TempFolder::path(const std::string& name) const
{
    return folder() + name;
}

std::string TempFolder::write(const std::string& name, const std::string& bytes) const
{
    const std::string full = path(name);
    std::ofstream out(full, std::ios::binary);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + full);
    return full;
}

std::string TempFolder::makeDir(const std::string& name) const
{
    const std::string full = path(name);
    if (mkdir(full.c_str(), 0755) != 0)
        throw std::runtime_error("cannot create " + full);
    return full;
}

std::string readFile(const std::string& path)
{
    // A file that cannot be opened reads as empty text, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The folder must end with a slash. One that cannot be opened gives an empty map.
std::map<std::string, std::string> folderContents(const std::string& folder)
{
    std::map<std::string, std::string> contents;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return contents;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            contents[name] = readFile(folder + name);
    }
    closedir(dir);
    return contents;
}

std::string identityText(const platform::FileIdentity& identity)
{
    return std::string(identity.exists ? "regular" : "none") + " device "
           + std::to_string(identity.device) + " inode " + std::to_string(identity.inode)
           + " size " + std::to_string(identity.size) + " mtime "
           + std::to_string(identity.mtimeNs) + " birth " + std::to_string(identity.birthNs);
}

bool exists(const std::string& path)
{
    struct stat info {};
    // lstat does not follow links, so a dangling link counts as existing.
    return lstat(path.c_str(), &info) == 0;
}

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        closedir(dir);
    }
    return names;
}

} // namespace tarnvell::test
