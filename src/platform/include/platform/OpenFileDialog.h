#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tarnvell::platform {

// One row of an open dialog's filter: the text shown and the pattern matched.
struct FileFilterRow {
    std::string description;
    std::string pattern;

    bool operator==(const FileFilterRow&) const = default;
};

// A filter text of descriptions and patterns alternating, separated by "|".
std::vector<FileFilterRow> parseFileFilter(const std::string& filter);

// Whether a file name matches one filter pattern ("*.jpg", or several joined by
// ";"): letters without regard to case, and "*.*" matches every name, also one
// without a dot.
bool matchesFilterPattern(const std::string& name, const std::string& pattern);

enum OpenDialogOption : unsigned {
    OptionHideReadOnly = 1u << 0, // no check box for opening read-only
    OptionAllowMultiSelect = 1u << 1,
    OptionFileMustExist = 1u << 2,
    OptionEnableSizing = 1u << 3,
};

struct OpenFileDialogSettings {
    std::string title;
    std::string filter;
    int filterIndex = 1; // 1-based row selected when the dialog first opens
    unsigned options = 0;
};

// The settings of the program's file selection dialog (OpenDialog1).
OpenFileDialogSettings fileSelectionDialogSettings();

enum class DialogButton { Accept, Reject };

// The open-file dialog as the program reaches it: the real one shows Qt's
// dialog, tests queue selections. Paths are byte strings exactly as the OS
// names the files.
class OpenFileDialog {
public:
    virtual ~OpenFileDialog() = default;

    const OpenFileDialogSettings& settings() const { return m_settings; }
    void setSettings(const OpenFileDialogSettings& settings) { m_settings = settings; }

    // Run each time the dialog is shown, before the user can act: the place to
    // set the button texts with setButtonText.
    void setOnShow(std::function<void()> hook) { m_onShow = std::move(hook); }

    // Shows the dialog modally. True when the user confirmed a selection of at
    // least one file; Files() then holds the full paths, all in one folder.
    // False when the user cancelled or the dialog failed; Files() is then empty.
    virtual bool Execute() = 0;
    const std::vector<std::string>& Files() const { return m_files; }
    // Hands the selection over, leaving Files() empty: a selection of 100,000
    // paths is some 10 MB that the dialog need not keep.
    std::vector<std::string> takeFiles() { return std::exchange(m_files, {}); }

    // The caption of one of the dialog's two buttons; only while it is shown.
    virtual void setButtonText(DialogButton button, const std::string& text) = 0;

protected:
    void runOnShow()
    {
        if (m_onShow)
            m_onShow();
    }

    std::vector<std::string> m_files;

private:
    OpenFileDialogSettings m_settings = fileSelectionDialogSettings();
    std::function<void()> m_onShow;
};

} // namespace tarnvell::platform
