#pragma once

// A slow disk for the whole binary. Include in exactly one source file of a
// test or benchmark binary: its renameat2 stands in front of the C library's,
// and while slowFileOperations() holds a delay, every rename waits that long
// first, as on a slow or remote disk.
#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <time.h>

namespace tarnvell::test {

inline std::atomic<long>& slowFileOperations()
{
    static std::atomic<long> microseconds{0};
    return microseconds;
}

// Slows renames down for as long as it lives.
class SlowFileSystem {
public:
    explicit SlowFileSystem(long microseconds) { slowFileOperations() = microseconds; }
    ~SlowFileSystem() { slowFileOperations() = 0; }
    SlowFileSystem(const SlowFileSystem&) = delete;
    SlowFileSystem& operator=(const SlowFileSystem&) = delete;
};

} // namespace tarnvell::test

extern "C" int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath,
                         unsigned int flags) noexcept
{
    using Real = int (*)(int, const char*, int, const char*, unsigned int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "renameat2"));
    if (const long delay = tarnvell::test::slowFileOperations().load()) {
        const struct timespec pause {0, delay * 1000};
        nanosleep(&pause, nullptr);
    }
    return real(olddirfd, oldpath, newdirfd, newpath, flags);
}
