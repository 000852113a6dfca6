#pragma once

#include <string>
#include <vector>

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

// A help viewer for tests: records each request instead of opening anything.
class RecordingHelpViewer : public HelpViewer {
public:
    enum class Command { Context, Contents };
    struct Request {
        Command command;
        int context = 0;
        std::string file;
        bool operator==(const Request&) const = default;
    };

    void showContext(int context) override { m_requests.push_back({Command::Context, context, helpFile()}); }
    void showContents() override { m_requests.push_back({Command::Contents, 0, helpFile()}); }

    const std::vector<Request>& requests() const { return m_requests; }

private:
    std::vector<Request> m_requests;
};

} // namespace tarnvell::platform
