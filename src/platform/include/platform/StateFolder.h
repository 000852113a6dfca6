#pragma once

#include <string>

namespace tarnvell::platform {

// The program's state folder and what it trusts there. Like ssh with its keys,
// a folder or file that someone else could have written is not read at all:
// a step planted there could move or remove the user's files on undo.

// Creates the folder (owner-only) where it is missing and checks what is
// there: true only when it belongs to the user, nobody else may write it, and
// its parent cannot be used by another user to put another folder in its
// place. whyNot receives a reason for the log.
bool preparePrivateFolder(const std::string& folder, std::string* whyNot = nullptr);

// True when nothing is at the path, or a regular file (no link) with one name
// that belongs to the user and that nobody else may write.
bool isPrivateFileOrMissing(const std::string& path, std::string* whyNot = nullptr);

// Marks this program instance as running for as long as the object lives, so
// another instance can tell a run in progress from one that was cut off by a
// kill or a crash: a lock the system lets go of when the process ends in any
// way.
class InstanceMark {
public:
    // folder: the private state folder.
    explicit InstanceMark(const std::string& folder);
    ~InstanceMark();
    InstanceMark(const InstanceMark&) = delete;
    InstanceMark& operator=(const InstanceMark&) = delete;

    // A name of this instance, unique among all instances ever started here.
    const std::string& token() const { return m_token; }

    // Whether the instance of the token is still running (its mark is held).
    // A mark found let go is removed.
    static bool running(const std::string& folder, const std::string& token);

private:
    std::string m_folder;
    std::string m_token;
    int m_fd = -1;
};

} // namespace tarnvell::platform
