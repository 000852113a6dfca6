/*
 * Guards a per-user state folder on disk and records which program instances are alive. Folders
 * and files are accepted only after lstat() shows the right type, owner and write permissions;
 * refusals are mostly explained through the optional whyNot text. An instance is represented by a
 * file under "instances" whose flock lasts as long as its InstanceMark, and running() tests that
 * lock instead of the process number. The state folder must exist before a mark is made, since the
 * constructor creates just the one level below it.
 */
#include "platform/StateFolder.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnvell::platform {

namespace {

void say(std::string* whyNot, const std::string& text)
{
    if (whyNot != nullptr)
        *whyNot = text;
}

std::string parentOf(const std::string& folder)
{
    // Trailing slashes go first, or "/a/b/" would give "/a/b" as its own parent. "/a/b/" gives
    // "/a", "/a" gives "/", and a bare "state" gives ".".
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : trimmed.substr(0, slash);
}

bool writableByOthers(const struct stat& info)
{
    return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

std::string marksFolder(const std::string& folder)
{
    return folder + "/instances";
}

} // namespace

bool preparePrivateFolder(const std::string& folder, std::string* whyNot)
{
    const std::string parent = parentOf(folder);
    struct stat up {};
    if (lstat(parent.c_str(), &up) != 0 || !S_ISDIR(up.st_mode)) {
        // Made the way a new user's state folders are made.
        for (size_t at = 1; at <= parent.size(); ++at)
            if (at == parent.size() || parent[at] == '/')
                if (mkdir(parent.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) {
                    say(whyNot, parent + ": cannot be made");
                    return false;
                }
        if (lstat(parent.c_str(), &up) != 0 || !S_ISDIR(up.st_mode)) {
            say(whyNot, parent + ": not a folder");
            return false;
        }
    }
    // Another user who may write the parent could put a folder of theirs in
    // this one's place, unless the parent is sticky (as /tmp is).
    if ((up.st_uid != geteuid() && up.st_uid != 0)
        || (writableByOthers(up) && (up.st_mode & S_ISVTX) == 0)) {
        say(whyNot, parent + ": another user may change it");
        return false;
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        say(whyNot, folder + ": cannot be made");
        return false;
    }
    // EEXIST from mkdir() says nothing about what is there, so the entry is looked at again.
    // lstat() does not follow a symbolic link, which therefore fails here even when it points to a
    // folder.
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        say(whyNot, folder + ": not a folder");
        return false;
    }
    if (info.st_uid != geteuid() || writableByOthers(info)) {
        say(whyNot, folder + ": belongs to another user or another user may write it");
        return false;
    }
    return true;
}

bool isPrivateFileOrMissing(const std::string& path, std::string* whyNot)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    // A link count above 1 means the same file can be reached and changed under another name,
    // perhaps outside the private folder.
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1) {
        say(whyNot, path + ": not a plain file");
        return false;
    }
    if (info.st_uid != geteuid() || writableByOthers(info)) {
        say(whyNot, path + ": belongs to another user or another user may write it");
        return false;
    }
    return true;
}

InstanceMark::InstanceMark(const std::string& folder) : m_folder(folder)
{
    std::random_device random;
    // The longest token is an 11-character number, a dash and 16 hex digits, 28 characters plus
    // the terminator, so 40 is enough.
    char token[40];
    std::snprintf(token, sizeof token, "%d-%08x%08x", static_cast<int>(getpid()), random(),
                  random());
    m_token = token;
    mkdir(marksFolder(folder).c_str(), 0700);
    const std::string path = marksFolder(folder) + "/" + m_token;
    // O_EXCL insists on a new file, and O_CLOEXEC keeps a program started from this one from
    // inheriting the descriptor and holding the lock after this process has ended.
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd >= 0 && flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        close(m_fd);
        m_fd = -1;
    }
}

InstanceMark::~InstanceMark()
{
    if (m_fd >= 0) {
        unlink((marksFolder(m_folder) + "/" + m_token).c_str());
        close(m_fd);
    }
}

bool InstanceMark::running(const std::string& folder, const std::string& token)
{
    // The token becomes a file name, so a slash or a leading dot, which could lead out of the
    // marks folder, is turned down.
    if (token.empty() || token.find('/') != std::string::npos || token[0] == '.')
        return false;
    const std::string path = marksFolder(folder) + "/" + token;
    const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    // The kernel drops a flock when its last descriptor closes, even after a crash. Getting the
    // lock here thus means that the owner is gone, and its leftover mark is removed.
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!held)
        unlink(path.c_str());
    close(fd);
    return held;
}

} // namespace tarnvell::platform
