#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnvell::core {

// What one run (or one undo) did, for the result line and the results window.
struct RunReport {
    struct Problem {
        std::string path;   // the file the entry was about
        std::string target; // where it was to go; empty when none
        std::string reason; // in the user's words
    };

    bool undo = false;
    int32_t mode = 0;
    int32_t total = 0;
    int32_t done = 0;
    int32_t skipped = 0;
    int32_t failed = 0;
    bool stopped = false;
    // Failed entries, and for an undo what could not be taken back.
    std::vector<Problem> problems;
    // What a stopped run never reached, in list order, with what selecting it
    // again needs so the numbering goes on where it stopped.
    struct Rest {
        std::string folder;
        std::vector<std::string> names;
        std::string namePart;
        std::string extPart;
        int32_t startValue = 0; // the number the first of them would have had
    };
    Rest rest;

    // The one-line summary shown in the main window; pointing to the results
    // window where there is more to read.
    std::string summary(bool pointToResults = true) const;
};

} // namespace tarnvell::core
