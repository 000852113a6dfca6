/*
 * Folder listing and existence checks go to the real disk through m_system, while a set of names
 * passed through normalFolder decides which folders fail as unreadable. Only the named folder is
 * blocked, not the folders below it.
 */
#include "doubles/ScriptedVolumes.h"

#include <cerrno>
#include <cstring>

namespace tarnvell::platform {

ScriptedVolumes::ScriptedVolumes(std::vector<std::string> roots, std::string current)
    : m_roots(std::move(roots)), m_current(normalFolder(current))
{
}

void ScriptedVolumes::makeUnreadable(const std::string& folder)
{
    m_unreadable.insert(normalFolder(folder));
}

void ScriptedVolumes::makeReadable(const std::string& folder)
{
    m_unreadable.erase(normalFolder(folder));
}

void ScriptedVolumes::checkReadable(const std::string& folder) const
{
    if (m_unreadable.count(normalFolder(folder)) != 0)
        throw FolderError(folder + "\n" + std::strerror(EACCES));
}

std::vector<std::string> ScriptedVolumes::subfolders(const std::string& folder) const
{
    checkReadable(folder);
    return m_system.subfolders(folder);
}

bool ScriptedVolumes::folderExists(const std::string& folder) const
{
    return m_system.folderExists(folder);
}

void ScriptedVolumes::setCurrentFolder(const std::string& folder)
{
    // Both checks come before any change, so a failed call leaves the current folder and the count
    // as they were.
    checkReadable(folder);
    if (!m_system.folderExists(folder))
        throw FolderError(folder + "\n" + std::strerror(ENOENT));
    m_current = normalFolder(folder);
    ++m_changes;
}

} // namespace tarnvell::platform
