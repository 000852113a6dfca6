/*
 * Keeps one process-wide help file name, empty until set, in a static created on first use.
 */
#include "platform/HelpViewer.h"

namespace tarnvell::platform {

namespace {
std::string& helpFileName()
{
    static std::string name;
    return name;
}
} // namespace

void setHelpFile(const std::string& name)
{
    helpFileName() = name;
}

const std::string& helpFile()
{
    return helpFileName();
}

} // namespace tarnvell::platform
