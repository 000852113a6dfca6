#include "list/FileSelection.h"

#include "platform/AnsiWidth.h"
#include "platform/NumberText.h"

#include <vector>

namespace tarnvell::list {

using core::Field;
using platform::IntToStr;

namespace {

constexpr int kNamePartWidth = 4;
constexpr int kExtensionWidth = 10;
constexpr int kSourceFolderPixels = 250;

} // namespace

std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string extensionOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string namePartProposal(const std::string& name)
{
    return platform::ansiLeft(name, kNamePartWidth);
}

std::string extensionProposal(const std::string& name)
{
    const std::string extension = extensionOf(name);
    if (extension.empty())
        return {};
    return platform::asciiLower(platform::ansiLeft(extension.substr(1), kExtensionWidth));
}

void FileSelection::chooseFiles()
{
    // The dialog comes first, so a cancel leaves the previous selection whole
    // (list, FileCount, displays and button states all still agree).
    if (!m_dialog.Execute() || m_dialog.Files().empty())
        return;
    const std::vector<std::string> files = m_dialog.Files();
    const std::string& last = files.back();

    core::WorkingList& list = m_view.workingList();
    list.clear();

    m_state.FileCount = static_cast<int32_t>(files.size());
    m_view.setFirstLine(Field::FileCount, IntToStr(m_state.FileCount));
    m_view.fileCountChanged();

    m_state.SourceFolder = folderOf(last);
    m_view.setFirstLine(Field::SourceFolder, m_view.minimizeName(m_state.SourceFolder, kSourceFolderPixels));

    const std::string lastName = fileNameOf(last);
    const std::string namePart = namePartProposal(lastName);
    const std::string extPart = extensionProposal(lastName);

    const std::string lastExtension = platform::asciiLower(extensionOf(lastName));
    size_t matches = 0;
    for (const std::string& path : files) {
        const std::string name = fileNameOf(path);
        list.add(name);
        if (platform::asciiLower(extensionOf(name)) == lastExtension)
            ++matches;
    }

    m_view.setFirstLine(Field::NamePart, namePart);
    m_view.setFirstLine(Field::Digits, IntToStr(m_state.Digits));
    m_view.setFirstLine(Field::Extension, extPart);
    m_view.setFirstLine(Field::StartValue, IntToStr(m_state.StartValue));
    m_view.setFirstLine(Field::Step, IntToStr(m_state.StepValue));

    m_state.NamePart = namePart;
    m_state.ExtPart = extPart;

    // This decides the execute button, whatever the count and folder handlers did.
    if (m_state.FileCount > 0) {
        if (m_state.Mode == core::ModeRename || m_state.Mode == core::ModeDelete)
            m_view.setExecuteEnabled(true);
        else if (m_state.Mode == core::ModeCopy || m_state.Mode == core::ModeMove)
            m_view.setExecuteEnabled(!m_view.firstLine(Field::DestFolder).empty());
    }

    if (matches != files.size())
        m_boxes.MessageDlg("拡張子の異なるファイルが混在しています。", platform::MsgKind::Warning,
                           platform::MsgButtons::Ok, 0);
}

} // namespace tarnvell::list
