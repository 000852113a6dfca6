#pragma once

#include "platform/HelpViewer.h"
#include "platform/MessageBoxes.h"

namespace tarnvell::platform {

// The help viewer on Linux. The help file is a Windows help file, which no viewer
// here can show, so each request tells the user so in a message box that names
// the file (and, for F1, the page asked for).
class MessageHelpViewer : public HelpViewer {
public:
    explicit MessageHelpViewer(MessageBoxes& boxes) : m_boxes(boxes) {}

    void showContext(int context) override;
    void showContents() override;

    // The text of the box for a request; context 0 for the contents page.
    static std::string unavailableText(const std::string& file, int context);

private:
    MessageBoxes& m_boxes;
};

} // namespace tarnvell::platform
