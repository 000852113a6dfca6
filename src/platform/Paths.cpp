/*
 * Splits and joins slash-separated paths as plain text, without touching the disk. Every split
 * goes through leafStart, so folder and leaf always add up to the original path, with the slash
 * kept on the folder.
 */
#include "platform/Paths.h"

namespace tarnvell::platform {

namespace {

size_t leafStart(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

} // namespace

std::string fileNameOf(const std::string& path)
{
    return path.substr(leafStart(path));
}

std::string folderOf(const std::string& path)
{
    return path.substr(0, leafStart(path));
}

std::string extensionOf(const std::string& name)
{
    // Expects a bare name: "a.d/file" would give ".d/file". "x.tar.gz" gives ".gz".
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string asFolder(std::string_view folder)
{
    std::string text(folder);
    // An empty folder stays empty, since a slash would turn it into the root.
    if (!text.empty() && text.back() != '/')
        text += '/';
    return text;
}

void appendPath(std::string& out, std::string_view folder, std::string_view leaf)
{
    const bool slash = !folder.empty() && folder.back() != '/';
    // Reserving may move the buffer, so neither view may point into out.
    out.reserve(out.size() + folder.size() + (slash ? 1 : 0) + leaf.size());
    out.append(folder);
    if (slash)
        out += '/';
    out.append(leaf);
}

std::string joinPath(std::string_view folder, std::string_view leaf)
{
    std::string path;
    appendPath(path, folder, leaf);
    return path;
}

std::string_view FilePath::folder() const
{
    // The view points into m_bytes and lasts only as long as that string is unchanged.
    return std::string_view(m_bytes).substr(0, leafStart(m_bytes));
}

std::string_view FilePath::leaf() const
{
    return std::string_view(m_bytes).substr(leafStart(m_bytes));
}

std::string_view FilePath::extension() const
{
    const std::string_view name = leaf();
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

} // namespace tarnvell::platform
