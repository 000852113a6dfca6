#pragma once

#include <cstdint>
#include <string>

namespace tarnvell::platform {

// How a file operation ended, handed back as a value: done, or why not. The
// reason travels with the outcome; nothing between the layers reads errno.
class FileOutcome {
public:
    // What a caller may act on; every other reason is Other, told by text.
    enum class Kind : uint8_t {
        Done,
        TargetExists,  // the name is taken by another file (never replaced)
        NotFound,      // nothing under the source's name
        Changed,       // the file changed or was replaced while it was handled
        Cancelled,     // the user stopped it (a long copy abandoned)
        TimeNotKept,   // the volume answered success but kept another time
        Other,
    };

    FileOutcome() = default;
    static FileOutcome done() { return {}; }
    // From the system's error number of the call that failed (0 reads as an
    // I/O error: a failure always has a reason).
    static FileOutcome failed(int error) { return FileOutcome(error == 0 ? kIoError : error); }
    // The outcome a bool-returning operation left in errno, taken at once.
    static FileOutcome of(bool succeeded);

    bool ok() const { return m_error == 0; }
    explicit operator bool() const { return ok(); }
    Kind kind() const;
    // The system's error number (0 when done), for logs and the rare caller
    // that needs more than the kind.
    int error() const { return m_error; }
    // The reason in the user's words, for a file operation or a time stamp.
    std::string reason() const;
    std::string stampReason() const;

private:
    static constexpr int kIoError = 5; // EIO
    explicit FileOutcome(int error) : m_error(error) {}
    int m_error = 0;
};

} // namespace tarnvell::platform
