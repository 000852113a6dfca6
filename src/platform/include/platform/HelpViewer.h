#pragma once

#include <string>

namespace tarnvell::platform {

// The application's help file: a bare file name the help viewer resolves. Set
// once at program start, before any window exists.
void setHelpFile(const std::string& name);
const std::string& helpFile();

// The platform's help viewer, opened on the application's help file either at a
// help context (F1) or at its contents page (the Help menu).
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual void showContext(int context) = 0;
    virtual void showContents() = 0;
};

} // namespace tarnvell::platform
