#pragma once

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

namespace tarnvell::test {

// A real file system mounted for one test under its own temporary folder, so
// tests running side by side never share a mount point. The destructor
// unmounts (lazily if it must) and removes image, loop device and folder, on
// every way out of the test.
class TestMount {
public:
    enum class Kind {
        Fat, // a FAT image through FUSE (fusefat)
        ExFat, // an exFAT image through FUSE (exfat-fuse, on a loop device)
        Tmpfs, // a 1 MiB tmpfs, easily filled
        RoomyTmpfs, // a 64 MiB tmpfs, another file system with room for big files
        ReadOnly, // a tmpfs remounted read-only after fill() has run
        Faulty, // a pass-through FUSE volume that answers chosen calls wrongly
        // A network volume: sshfs over the loopback to an sshd of the test's
        // own (a private key and configuration, a port the kernel picks).
        Sshfs,
    };

    // Mounts a file system of the kind; nullptr with the reason in whyNot when
    // this machine cannot (not root, tools missing).
    static std::unique_ptr<TestMount>
    make(Kind kind, std::string* whyNot, const std::function<void(const std::string&)>& fill = {});
    ~TestMount();
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;

    // The mount point with a final "/".
    std::string folder() const { return m_point + "/"; }
    std::string path(const std::string& name) const { return folder() + name; }

    // Faulty volumes only: adds a rule for the calls to answer wrongly, one line
    // as tests/support/faultfs/faultfs.c describes, for example "unlink late
    // err=EIO name=a.jpg" (remove a.jpg, then answer EIO). "clear" removes all.
    void fault(const std::string& rule) const;
    // How many calls the volume has answered wrongly since the last "clear".
    int faultsAnswered() const;

private:
    TestMount() = default;
    void unmount();
    static bool mountSshfs(TestMount& mount, const std::string& base, std::string* whyNot);

    QTemporaryDir m_dir;
    std::string m_point;
    std::string m_loop;
    pid_t m_server = -1;
    bool m_mounted = false;
};

const char* kindName(TestMount::Kind kind);

// Runs the body in a child process and returns its exit status (0 to 255), or
// minus the signal that ended it. A watchdog ends a child that is still busy
// after a generous time, so a body that blocks fails the test instead of
// hanging the suite.
int runInChild(const std::function<int()>& body, unsigned watchdogSeconds = 60);

} // namespace tarnvell::test
