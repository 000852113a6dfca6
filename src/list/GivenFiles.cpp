/*
 * Turns file paths that come from outside the open dialog, as plain paths or as a dropped URI
 * list, into a selection of the working list. A dropped list is first split and decoded into
 * paths, which then take the same route as plain ones: each is made absolute and checked, and the
 * result goes to FileSelection through a substitute for the dialog. The check is all or nothing,
 * so one missing file, a folder, or files from two folders end in a message box and leave the
 * present list as it was.
 */
#include "list/GivenFiles.h"

#include "list/FileSelection.h"
#include "platform/AnsiWidth.h"
#include "platform/NumberText.h"
#include "platform/OpenFileDialog.h"
#include "platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <unordered_set>

namespace tarnvell::list {

namespace {

// The dialog's side of a selection made elsewhere: it "returns" the given files
// at once, so the selection itself runs the very same steps as after the dialog.
class GivenFilesDialog : public platform::OpenFileDialog {
public:
    explicit GivenFilesDialog(std::vector<std::string> files) { m_files = std::move(files); }
    // False reads as a cancel in chooseFiles(), which then keeps the present selection.
    bool Execute() override { return !m_files.empty(); }
    void setButtonText(platform::DialogButton, const std::string&) override {}
};

// A relative path is joined to folder with one slash between. Steps such as ".." are resolved in
// the text alone, without a look at the disk: "../b.jpg" in "/x/a" gives "/x/b.jpg".
std::string absolutePath(const std::string& path, const std::string& folder)
{
    std::string full = path;
    if (full.empty() || full.front() != '/')
        full = (folder.empty() || folder.back() != '/' ? folder + "/" : folder) + path;
    // "a/./b" and "a//b" name the same file as "a/b"; the list and the source
    // folder show the plain form.
    return std::filesystem::path(full).lexically_normal().string();
}

// A % counts only with two hex digits after it and otherwise stays, so "100%" comes through
// unchanged. "%E3" becomes the single byte 227 (14 * 16 + 3); a multi-byte character is put
// together from its bytes one at a time.
std::string percentDecoded(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const int high = i + 2 < text.size() ? platform::hexDigit(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? platform::hexDigit(text[i + 2]) : -1;
        if (text[i] == '%' && high >= 0 && low >= 0) {
            bytes.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            bytes.push_back(text[i]);
        }
    }
    return bytes;
}

} // namespace

// The files keep the given order, which matters because chooseFiles() takes the source folder and
// the name proposals from the last one. With a problem set, files is empty; when no paths are
// given, both are empty.
GivenFilesCheck checkGivenFiles(const std::vector<std::string>& paths,
                                const std::string& currentFolder,
                                const platform::KeepAlive& keepAlive)
{
    GivenFilesCheck check;
    // Repeats are found by a set, so thousands of dropped files stay quick.
    std::unordered_set<std::string> taken;
    for (const std::string& given : paths) {
        if (keepAlive)
            keepAlive();
        const std::string path = absolutePath(given, currentFolder);
        struct stat info {};
        // An empty path would have become the current folder itself, so it is caught here and
        // reported as not found, not as a folder.
        if (given.empty() || stat(path.c_str(), &info) != 0) {
            check.problem = "ファイルが見つかりません。何も選択しませんでした。\n" + given;
            break;
        }
        if (S_ISDIR(info.st_mode)) {
            check.problem =
                "フォルダーは選択できません。フォルダー内のファイルを選んでください。\n" + given;
            break;
        }
        // Compared in the normalized form, so "a.jpg" and "./a.jpg" count as one file and the
        // first keeps its place.
        if (taken.insert(path).second)
            check.files.push_back(path);
    }
    if (check.problem.empty() && !check.files.empty()) {
        // The list holds bare names that are joined to a single SourceFolder, so a file from a
        // second folder could not be found again.
        const std::string folder = platform::folderOf(check.files.front());
        for (const std::string& file : check.files) {
            if (platform::folderOf(file) != folder) {
                check.problem = "選択できるのは一つのフォルダー内のファイルだけです。"
                                "何も選択しませんでした。\n"
                                + folder + "\n" + platform::folderOf(file);
                break;
            }
        }
    }
    if (!check.problem.empty())
        check.files.clear();
    return check;
}

// On false, paths may already hold the entries ahead of the refused line, so it is usable only
// after true.
bool localPathsFromUriList(const std::string& uriList, std::vector<std::string>& paths)
{
    paths.clear();
    size_t start = 0;
    while (start < uriList.size()) {
        size_t end = uriList.find('\n', start);
        if (end == std::string::npos)
            end = uriList.size();
        std::string line = uriList.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        if (platform::asciiLower(line.substr(0, 7)) != "file://")
            return false;
        std::string rest = line.substr(7);
        // file:///path, or file://localhost/path; any other host is not here.
        const size_t slash = rest.find('/');
        if (slash == std::string::npos)
            return false;
        const std::string host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost")
            return false;
        rest = rest.substr(slash);
        // Cut before decoding, so a # or ? written as %23 or %3F stays in the name: "/a%23b.jpg?x"
        // gives "/a#b.jpg".
        const size_t query = rest.find_first_of("?#");
        if (query != std::string::npos)
            rest.erase(query);
        paths.push_back(percentDecoded(rest));
    }
    return true;
}

bool selectGivenFiles(core::JobState& state, core::MainView& view, platform::MessageBoxes& boxes,
                      const std::vector<std::string>& paths, const std::string& currentFolder)
{
    const GivenFilesCheck check =
        checkGivenFiles(paths, currentFolder, [&view] { view.keepAlive(); });
    if (!check.problem.empty()) {
        boxes.MessageDlg(check.problem, platform::MsgKind::Warning, platform::MsgButtons::Ok, 0);
        return false;
    }
    if (check.files.empty())
        return false;
    GivenFilesDialog dialog(check.files);
    FileSelection(state, view, dialog, boxes).chooseFiles();
    return true;
}

bool selectDroppedFiles(core::JobState& state, core::MainView& view, platform::MessageBoxes& boxes,
                        const std::string& uriList)
{
    std::vector<std::string> paths;
    if (!localPathsFromUriList(uriList, paths)) {
        boxes.MessageDlg("ここに置けるのは、このコンピューター上のファイルだけです。"
                         "何も選択しませんでした。",
                         platform::MsgKind::Warning, platform::MsgButtons::Ok, 0);
        return false;
    }
    // A drop names its files in full; no current folder comes into it.
    return selectGivenFiles(state, view, boxes, paths, "/");
}

// Falls back to the root when the working directory cannot be read, for example after it was
// removed.
std::string currentFolder()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string("/") : folder.string();
}

} // namespace tarnvell::list
