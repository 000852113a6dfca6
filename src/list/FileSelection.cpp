#include "list/FileSelection.h"

#include "list/SortOrders.h"

#include "core/ExecuteButton.h"
#include "platform/AnsiWidth.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"

#include <vector>

namespace tarnvell::list {

using core::Field;
using platform::extensionOf;
using platform::fileNameOf;
using platform::folderOf;
using platform::IntToStr;

namespace {

constexpr int kNamePartWidth = 4;
constexpr int kExtensionWidth = 10;
constexpr int kSourceFolderPixels = 250;

} // namespace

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
    std::vector<std::string> files = m_dialog.takeFiles();
    const std::string last = files.back();

    core::WorkingList& list = m_view.workingList();
    list.clear();

    m_state.FileCount = static_cast<int32_t>(files.size());
    m_view.setFirstLine(Field::FileCount, IntToStr(m_state.FileCount));
    m_view.fileCountChanged();

    m_state.SourceFolder = folderOf(last);
    m_view.setFirstLine(Field::SourceFolder,
                        m_view.minimizeName(m_state.SourceFolder, kSourceFolderPixels));

    const std::string lastName = fileNameOf(last);
    const std::string namePart = namePartProposal(lastName);
    const std::string extPart = extensionProposal(lastName);

    const std::string lastExtension = platform::asciiLower(extensionOf(lastName));
    size_t matches = 0;
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const std::string& path : files) {
        names.push_back(fileNameOf(path));
        if (platform::asciiLower(extensionOf(names.back())) == lastExtension)
            ++matches;
        if (names.size() % 1024 == 0)
            m_view.keepAlive();
    }
    const bool oneExtension = matches == files.size();
    // The list holds the names from here on; the full paths are not needed again.
    files = {};
    list.addAll(std::move(names));
    m_view.filesChosen();

    m_view.setFirstLine(Field::NamePart, namePart);
    m_view.setFirstLine(Field::Digits, IntToStr(m_state.Digits));
    m_view.setFirstLine(Field::Extension, extPart);
    m_view.setFirstLine(Field::StartValue, IntToStr(m_state.StartValue));
    m_view.setFirstLine(Field::Step, IntToStr(m_state.StepValue));

    m_state.NamePart = namePart;
    m_state.ExtPart = extPart;

    core::updateExecuteButton(m_view, core::ExecuteMoment::FilesChosen, m_state);

    // The run numbers the list in the order the sort selector shows, so a new
    // selection is put in that order.
    SortOrders(m_state, m_view).applyShownOrder();

    if (!oneExtension)
        m_boxes.MessageDlg("拡張子の異なるファイルが混在しています。", platform::MsgKind::Warning,
                           platform::MsgButtons::Ok, 0);
}

} // namespace tarnvell::list
