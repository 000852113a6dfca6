/*
 * Mounts real file systems for tests, each under its own temporary folder, and runs test bodies in
 * child processes. make() checks for root and the tools a kind needs, brings the mount up, lets
 * the caller fill it and hands over the owning object. Whatever needs undoing is recorded in the
 * object as soon as it exists (server process, loop device, mounted flag), so an early return
 * leaves the cleanup to the destructor through unmount(). For a faulty volume, fault() and
 * faultsAnswered() talk to the running server through a control file inside the mount.
 */
#include "support/TestMounts.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnvell::test {

namespace {

// The f_type that statfs reports on Linux for a FUSE mount, whichever server is behind it.
constexpr long kFuseMagic = 0x65735546;

// Runs a command line quietly; true when it succeeded.
bool run(const std::string& command)
{
    // Only exit status 0 counts as success, so a tool the shell cannot find (status 127) reads as
    // false.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns what the command prints, without trailing newlines and spaces: "/dev/loop3\n" becomes
// "/dev/loop3". The exit status is dropped, so a caller recognises failure by empty text.
std::string output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

bool have(const char* tool)
{
    return run(std::string("command -v ") + tool);
}

// Asks the kernel what is at the folder rather than relying on a mount tool's exit status. With
// nothing mounted there, statfs describes the file system the folder itself lies on.
bool isFuseMount(const std::string& point)
{
    struct statfs info {};
    return statfs(point.c_str(), &info) == 0 && info.f_type == kFuseMagic;
}

// Creates the image by setting its length only; 64 << 20 gives 67108864 bytes, 64 MiB, which read
// as zeros until mkfs writes to them. O_EXCL makes an existing file of that name a failure instead
// of reusing it.
bool makeImage(const std::string& image, off_t bytes)
{
    const int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool sized = ftruncate(fd, bytes) == 0;
    close(fd);
    return sized;
}

} // namespace

// The sshd serves exactly the one connection sshfs makes: the test listens
// on a port of the loopback the kernel picks, and a child takes the
// connection and hands it to "sshd -i" (sshd's inetd form), so nothing waits
// for a server to come up and nothing outlives the mount.
bool TestMount::mountSshfs(TestMount& mount, const std::string& base, std::string* whyNot)
{
    const std::string sshd = "/usr/sbin/sshd";
    if (access(sshd.c_str(), X_OK) != 0 || !have("sshfs") || !have("ssh-keygen")) {
        *whyNot = "openssh-server or sshfs is missing (scripts/setup.sh installs them)";
        return false;
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        *whyNot = "/dev/fuse is missing: no FUSE file system can be mounted here";
        return false;
    }
    const std::string served = base + "/served";
    mkdir(served.c_str(), 0755);
    // sshd's privilege separation wants its empty folder; the package's
    // service would make it at boot.
    mkdir("/run/sshd", 0755);
    // Both keys get an empty passphrase, because sshfs runs in batch mode below and nobody could
    // type one. The user's public key becomes the whole list of authorized keys.
    if (!run("ssh-keygen -q -t ed25519 -N '' -f '" + base + "/host_key'")
        || !run("ssh-keygen -q -t ed25519 -N '' -f '" + base + "/user_key'")
        || !run("cp '" + base + "/user_key.pub' '" + base + "/authorized_keys'")) {
        *whyNot = "ssh-keygen failed";
        return false;
    }
    const std::string config = base + "/sshd_config";
    if (FILE* file = std::fopen(config.c_str(), "w")) {
        // StrictModes is off so that sshd does not refuse the key list over the owner or mode of
        // the folders above it. internal-sftp serves the files from within sshd, without a
        // separate sftp program.
        std::fprintf(file,
                     "HostKey %s/host_key\nAuthorizedKeysFile %s/authorized_keys\n"
                     "PermitRootLogin prohibit-password\nPasswordAuthentication no\n"
                     "KbdInteractiveAuthentication no\nUsePAM no\nStrictModes no\n"
                     "PidFile none\nSubsystem sftp internal-sftp\n",
                     base.c_str(), base.c_str());
        std::fclose(file);
    }
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port was left at 0, so bind lets the kernel choose a free one, and getsockname then
    // writes the chosen port back into address. Listening starts before the fork: if sshfs
    // connects before the child reaches accept, the connection waits in the queue.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(listener, 1) != 0
        || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0)
            close(listener);
        *whyNot = "no port on the loopback for sshd";
        return false;
    }
    std::fflush(nullptr);
    mount.m_server = fork();
    if (mount.m_server == 0) {
        const int connection = accept(listener, nullptr, nullptr);
        if (connection < 0)
            _exit(127);
        // The connection becomes standard input and output, where "sshd -i" expects its client.
        // Descriptors made by dup2 stay open across exec, while the listener closes there.
        dup2(connection, STDIN_FILENO);
        dup2(connection, STDOUT_FILENO);
        const std::string log = base + "/sshd.log";
        execl(sshd.c_str(), sshd.c_str(), "-i", "-f", config.c_str(), "-E", log.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(listener);
    const std::string port = std::to_string(ntohs(address.sin_port));
    mount.m_mounted =
        mount.m_server > 0
        && run("sshfs -F /dev/null -p " + port + " -o IdentityFile='" + base
               + "/user_key',IdentitiesOnly=yes,BatchMode=yes,StrictHostKeyChecking=no,"
                 "UserKnownHostsFile=/dev/null 'root@127.0.0.1:"
               + served + "' '" + mount.m_point + "'")
        && isFuseMount(mount.m_point);
    // The child may still be blocked in accept if sshfs never connected, so it is killed rather
    // than waited for. Resetting m_server keeps unmount() from waiting for it a second time.
    if (!mount.m_mounted && mount.m_server > 0) {
        kill(mount.m_server, SIGKILL);
        waitpid(mount.m_server, nullptr, 0);
        mount.m_server = -1;
    }
    if (!mount.m_mounted)
        *whyNot = "mounting the sshfs volume failed (see " + base + "/sshd.log)";
    return mount.m_mounted;
}

const char* kindName(TestMount::Kind kind)
{
    switch (kind) {
    case TestMount::Kind::Fat:
        return "FUSE FAT";
    case TestMount::Kind::ExFat:
        return "FUSE exFAT";
    case TestMount::Kind::Tmpfs:
        return "full tmpfs";
    case TestMount::Kind::RoomyTmpfs:
        return "tmpfs";
    case TestMount::Kind::ReadOnly:
        return "read-only";
    case TestMount::Kind::Faulty:
        return "fault-injecting FUSE";
    case TestMount::Kind::Sshfs:
        return "sshfs";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

std::unique_ptr<TestMount> TestMount::make(Kind kind, std::string* whyNot,
                                           const std::function<void(const std::string&)>& fill)
{
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<TestMount> mount(new TestMount);
    if (geteuid() != 0) {
        *whyNot = std::string("mounting a ") + kindName(kind) + " file system needs root";
        return nullptr;
    }
    if (!mount->m_dir.isValid()) {
        *whyNot = "no temporary folder";
        return nullptr;
    }
    const std::string base = QFile::encodeName(mount->m_dir.path()).toStdString();
    mount->m_point = base + "/mnt";
    mkdir(mount->m_point.c_str(), 0755);
    const std::string image = base + "/volume.img";

    switch (kind) {
    case Kind::Fat:
        if (!have("fusefat") || !have("mkfs.vfat")) {
            *whyNot = "fusefat or mkfs.vfat is missing (scripts/setup.sh installs them)";
            return nullptr;
        }
        if (!makeImage(image, 64 << 20) || !run("mkfs.vfat '" + image + "'")) {
            *whyNot = "mkfs.vfat failed";
            return nullptr;
        }
        // fusefat returns once the mount is in place. It stores times through
        // one time zone and reads them back through another: in UTC both agree.
        mount->m_mounted = run("TZ=UTC fusefat -o rw+ '" + image + "' '" + mount->m_point + "'")
                           && isFuseMount(mount->m_point);
        break;
    case Kind::ExFat:
        if (!have("mount.exfat-fuse") || !have("mkfs.exfat") || !have("losetup")) {
            *whyNot =
                "exfat-fuse, mkfs.exfat or losetup is missing (scripts/setup.sh installs them)";
            return nullptr;
        }
        if (!makeImage(image, 64 << 20) || !run("mkfs.exfat '" + image + "'")) {
            *whyNot = "mkfs.exfat failed";
            return nullptr;
        }
        // Run as root, exfat-fuse mounts a block device, so the image goes
        // through a loop device. Test processes run side by side: picking a
        // free device and attaching it is one step for them, under a lock.
        mount->m_loop = output("flock /tmp/tarnvell-test-loop.lock losetup -f --show '" + image
                               + "' 2>/dev/null");
        // m_loop is already set here, so if the mount below fails, the destructor still detaches
        // the device.
        if (mount->m_loop.empty()) {
            *whyNot = "no loop device for the exFAT image";
            return nullptr;
        }
        mount->m_mounted = run("mount.exfat-fuse '" + mount->m_loop + "' '" + mount->m_point + "'")
                           && isFuseMount(mount->m_point);
        break;
    case Kind::Faulty: {
        const std::string server = TARNVELL_FAULTFS;
        if (server.empty()) {
            *whyNot = "the fault-injecting file system was not built (libfuse3-dev is missing; "
                      "scripts/setup.sh installs it)";
            return nullptr;
        }
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            *whyNot = "/dev/fuse is missing: no FUSE file system can be mounted here";
            return nullptr;
        }
        const std::string backing = base + "/backing";
        mkdir(backing.c_str(), 0755);
        // In the foreground, as a child of the test, so teardown can end it
        // whatever state the mount is in. It writes a byte to the pipe once
        // the kernel has the mount; end of file means it gave up.
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) {
            *whyNot = "no pipe for the fault-injecting file system";
            return nullptr;
        }
        std::fflush(nullptr);
        mount->m_server = fork();
        if (mount->m_server == 0) {
            // TARNVELL_FAULTFS_LOG names a file for the server's own messages.
            const char* log = std::getenv("TARNVELL_FAULTFS_LOG");
            const int quiet = open(log != nullptr ? log : "/dev/null",
                                   O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (quiet >= 0) {
                dup2(quiet, STDOUT_FILENO);
                dup2(quiet, STDERR_FILENO);
            }
            // Both pipe ends are close-on-exec; this copy is the one descriptor of the pipe that
            // survives into the server, and its number is passed on the command line.
            const int readyFd = dup(ready[1]); // without close-on-exec
            const std::string readyArg = "--ready-fd=" + std::to_string(readyFd);
            execl(server.c_str(), server.c_str(), backing.c_str(), mount->m_point.c_str(),
                  readyArg.c_str(), "-f", static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent must drop its own write end, or the read below would never see end of file
        // when the server dies early.
        close(ready[1]);
        char byte = 0;
        ssize_t got = -1;
        // Blocks until the server reports: 1 means the byte came, 0 that the server closed the
        // pipe without it. After a failed fork the loop is skipped and got stays -1, which counts
        // as not mounted.
        while (mount->m_server > 0 && (got = read(ready[0], &byte, 1)) < 0 && errno == EINTR) {}
        close(ready[0]);
        mount->m_mounted = got == 1 && isFuseMount(mount->m_point);
        if (!mount->m_mounted && mount->m_server > 0) {
            kill(mount->m_server, SIGKILL);
            waitpid(mount->m_server, nullptr, 0);
            mount->m_server = -1;
        }
        break;
    }
    case Kind::Sshfs:
        if (!mountSshfs(*mount, base, whyNot))
            return nullptr;
        break;
    case Kind::Tmpfs:
    case Kind::RoomyTmpfs:
    case Kind::ReadOnly: {
        const char* options = kind == Kind::Tmpfs        ? "size=1m,mode=0755"
                              : kind == Kind::RoomyTmpfs ? "size=64m,mode=0755"
                                                         : "size=16m,mode=0755";
        mount->m_mounted =
            ::mount("tarnvell-test", mount->m_point.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options)
            == 0;
        break;
    }
    }
    // A more precise reason already in whyNot is kept, so callers should pass in an empty string.
    if (!mount->m_mounted) {
        if (whyNot->empty())
            *whyNot = std::string("mounting the ") + kindName(kind) + " file system failed";
        return nullptr;
    }
    // Runs before the remount below, while a read-only volume can still be written.
    if (fill)
        fill(mount->folder());
    // A remount replaces the mount's flags, so nosuid and nodev are given again to keep them.
    if (kind == Kind::ReadOnly
        && ::mount(nullptr, mount->m_point.c_str(), nullptr,
                   MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr)
               != 0) {
        *whyNot = "remounting read-only failed";
        return nullptr;
    }
    return mount;
}

// Undoes the setup in reverse: the mount first, then the server behind it, then the loop device
// under it. Each step clears its own field, so a second call does nothing.
void TestMount::unmount()
{
    bool cleanly = true;
    if (m_mounted) {
        sync();
        // A plain unmount fails while something still holds the volume open; the lazy one below
        // takes it out of the tree at once and lets the kernel finish later.
        if (umount2(m_point.c_str(), 0) != 0 && !run("fusermount -u '" + m_point + "'")
            && !run("fusermount3 -u '" + m_point + "'")) {
            umount2(m_point.c_str(), MNT_DETACH);
            cleanly = false;
        }
        m_mounted = false;
    }
    if (m_server > 0) {
        // Unmounted, the server ends by itself; after a lazy unmount (or a
        // mount that never came) it is ended.
        if (!cleanly)
            kill(m_server, SIGKILL);
        int status = 0;
        while (waitpid(m_server, &status, 0) < 0 && errno == EINTR) {}
        m_server = -1;
    }
    if (!m_loop.empty()) {
        // Detaching a loop device still in use (after a lazy unmount) marks it
        // to go once free.
        run("losetup -d '" + m_loop + "'");
        m_loop.clear();
    }
}

// Sends the rule in one write. The newline is what makes the server act, as it collects bytes
// until one arrives. Without O_CREAT, a volume that has no control file gets the message below
// instead of a stray file. The test is not stopped by a failure.
void TestMount::fault(const std::string& rule) const
{
    const std::string control = path(".faultfs");
    const int fd = open(control.c_str(), O_WRONLY | O_CLOEXEC);
    const std::string line = rule + "\n";
    const bool written = fd >= 0 && write(fd, line.data(), line.size()) == ssize_t(line.size());
    if (fd >= 0)
        close(fd);
    if (!written)
        std::fprintf(stderr, "the fault rule \"%s\" could not be given\n", rule.c_str());
}

// Opens the control file afresh, so the read starts at offset 0 and gets the current count: "3\n"
// gives 3. The zeroed buffer, read one byte short of its size, keeps the text terminated. Returns
// -1 when nothing could be read.
int TestMount::faultsAnswered() const
{
    const std::string control = path(".faultfs");
    const int fd = open(control.c_str(), O_RDONLY | O_CLOEXEC);
    char text[32] = {};
    const ssize_t n = fd >= 0 ? read(fd, text, sizeof text - 1) : -1;
    if (fd >= 0)
        close(fd);
    return n > 0 ? std::atoi(text) : -1;
}

// m_dir is destroyed after this body, so the temporary folder is removed only once the mount has
// been taken out of it.
TestMount::~TestMount()
{
    unmount();
}

// A body returning 3 gives 3, one ended by SIGSEGV gives -11, and one stopped by the watchdog
// gives -14 (SIGALRM). Only the low eight bits of the body's result survive, so 256 reads as 0. A
// failed fork gives 255.
int runInChild(const std::function<int()>& body, unsigned watchdogSeconds)
{
    // Empties the stdio buffers first, or the child would inherit pending output and could print
    // it again.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        alarm(watchdogSeconds);
        // _exit skips the exit handlers and static destructors, which belong to the parent's copy
        // of the program.
        _exit(body());
    }
    if (child < 0)
        return 255;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {}
    if (WIFSIGNALED(status))
        return -WTERMSIG(status);
    return WEXITSTATUS(status);
}

} // namespace tarnvell::test
