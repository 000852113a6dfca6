#pragma once

#include "platform/OpenFileDialog.h"

#include <QString>

#include <string>

class QFileDialog;
class QWidget;

namespace tarnvell::platform {

// The real open-file dialog: Qt's own widget-based QFileDialog (so its button
// captions can be set), with the settings' title and filter rows showing exactly
// their descriptions. The patterns match without regard to case, and "*.*"
// matches every file, also names without a dot. Each opening starts in the
// folder of the previous selection. Qt's file system model does not list names
// that are not valid UTF-8, so such files cannot be picked here.
class QtOpenFileDialog : public OpenFileDialog {
public:
    explicit QtOpenFileDialog(QWidget* parent = nullptr) : m_parent(parent) {}

    bool Execute() override;
    void setButtonText(DialogButton button, const std::string& text) override;

    // The dialog while it is on screen, else nullptr.
    QFileDialog* shownDialog() const { return m_shown; }

private:
    QWidget* m_parent;
    QFileDialog* m_shown = nullptr;
    QString m_lastFolder;
    // The OK button's caption as set while shown; the dialog keeps it.
    QString m_acceptCaption;
};

} // namespace tarnvell::platform
