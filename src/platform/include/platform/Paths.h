#pragma once

#include <string>
#include <string_view>

namespace tarnvell::platform {

// Paths are byte strings with "/" between their parts, exactly as the OS gave
// them; a folder text ends with "/", and the root "/" keeps its single one.
// The empty folder text is the working folder.

// A file's name: the part of its path after the last "/".
std::string fileNameOf(const std::string& path);
// The folder of a path, up to and including its last "/"; the root "/" keeps
// its single one.
std::string folderOf(const std::string& path);
// A name's extension from its last "." on, dot included; empty without a dot.
std::string extensionOf(const std::string& name);

// A folder text as the program keeps it: with its final "/" (none added to
// the empty working folder).
std::string asFolder(std::string_view folder);

// The path of a name in a folder: the folder text, with its "/" where it has
// none, then the name. The one place a path is put together.
std::string joinPath(std::string_view folder, std::string_view leaf);
// The same appended to out, in out's own storage (a run builds thousands).
void appendPath(std::string& out, std::string_view folder, std::string_view leaf);

// A path held as the OS has it, with its parts read in one way. It converts
// to the byte string every file operation takes, so it passes where a path
// text does.
class FilePath {
public:
    FilePath() = default;
    explicit FilePath(std::string bytes) : m_bytes(std::move(bytes)) {}
    // A name in a folder (joinPath).
    FilePath(std::string_view folder, std::string_view leaf) : m_bytes(joinPath(folder, leaf)) {}

    const std::string& bytes() const { return m_bytes; }
    operator const std::string&() const { return m_bytes; } // NOLINT: a path is its bytes
    const char* c_str() const { return m_bytes.c_str(); }
    bool empty() const { return m_bytes.empty(); }

    // Up to and including the last "/"; empty for a bare name.
    std::string_view folder() const;
    // After the last "/".
    std::string_view leaf() const;
    // The leaf's extension from its last "." on; empty without one.
    std::string_view extension() const;
    // Another name in the same folder.
    FilePath sibling(std::string_view leaf) const { return FilePath(folder(), leaf); }

    bool operator==(const FilePath& other) const = default;

private:
    std::string m_bytes;
};

} // namespace tarnvell::platform
