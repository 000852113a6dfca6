#pragma once

#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnvell::test {

// A small tmpfs mounted on a folder of its own inside a test's temporary
// folder, unmounted on every way out. Mounting needs root; a test that needs
// another file system skips when it is refused.
class TmpfsMount {
public:
    TmpfsMount(const std::string& folder, const std::string& size = "64m") : m_path(folder)
    {
        ::mkdir(m_path.c_str(), 0755);
        const std::string options = "size=" + size + ",mode=0755";
        m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~TmpfsMount()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
        ::rmdir(m_path.c_str());
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return m_mounted; }
    // The mount point with a final "/".
    std::string folder() const { return m_path + "/"; }

private:
    std::string m_path;
    bool m_mounted = false;
};

} // namespace tarnvell::test
