/*
 * Stores help requests in call order, each with the help file set at that moment, so a later
 * change of file leaves earlier entries as they were.
 */
#pragma once

#include "platform/HelpViewer.h"

#include <string>
#include <vector>

namespace tarnvell::platform {

// A help viewer for tests: records each request instead of opening anything.
class RecordingHelpViewer : public HelpViewer {
public:
    enum class Command { Context, Contents };
    struct Request {
        Command command;
        // Stays 0 for Contents, so a whole Request can be compared with ==.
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
