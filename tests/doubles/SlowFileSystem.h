#pragma once

// A slow disk for the whole binary. Include in exactly one source file of a
// test or benchmark binary: its renameat2 and statx stand in front of the C
// library's, and while slowFileOperations() (renames) or slowFileLookups()
// (statx, the look at a file's size) holds a delay, every such call waits that
// long first, as on a slow or remote disk.
#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <sys/stat.h>
#include <time.h>

namespace tarnvell::test {

inline std::atomic<long>& slowFileOperations()
{
    static std::atomic<long> microseconds{0};
    return microseconds;
}

inline std::atomic<long>& slowFileLookups()
{
    static std::atomic<long> microseconds{0};
    return microseconds;
}

// Slows renames (or, with lookups, statx calls) down for as long as it lives.
class SlowFileSystem {
public:
    enum Calls { Renames, Lookups };
    explicit SlowFileSystem(long microseconds, Calls calls = Renames)
        : m_delay(calls == Renames ? slowFileOperations() : slowFileLookups())
    {
        m_delay = microseconds;
    }
    ~SlowFileSystem() { m_delay = 0; }
    SlowFileSystem(const SlowFileSystem&) = delete;
    SlowFileSystem& operator=(const SlowFileSystem&) = delete;

private:
    std::atomic<long>& m_delay;
};

inline void waitMicroseconds(long delay)
{
    const struct timespec pause {delay / 1000000, (delay % 1000000) * 1000};
    nanosleep(&pause, nullptr);
}

} // namespace tarnvell::test

extern "C" int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath,
                         unsigned int flags) noexcept
{
    using Real = int (*)(int, const char*, int, const char*, unsigned int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "renameat2"));
    if (const long delay = tarnvell::test::slowFileOperations().load())
        tarnvell::test::waitMicroseconds(delay);
    return real(olddirfd, oldpath, newdirfd, newpath, flags);
}

extern "C" int statx(int dirfd, const char* path, int flags, unsigned int mask,
                     struct statx* info) noexcept
{
    using Real = int (*)(int, const char*, int, unsigned int, struct statx*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "statx"));
    if (const long delay = tarnvell::test::slowFileLookups().load())
        tarnvell::test::waitMicroseconds(delay);
    return real(dirfd, path, flags, mask, info);
}
