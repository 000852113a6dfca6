#pragma once

#include "platform/KeepAlive.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarnvell::platform {

// What one look at a file by its path tells (a status call that follows a
// symbolic link, as opening the path would): its size and last-write time, or
// why the look failed.
struct FileStatus {
    int error = 0; // the errno of a failed look; 0 when the path named something
    bool folder = false;
    // Only its own name in its folder reaches the file: no symbolic link was
    // followed and it has no second hard link, so every change made to it shows
    // as a change in that folder.
    bool changesShowInFolder = false;
    int64_t size = 0;
    int64_t modifiedSeconds = 0; // since the epoch, in UTC
};

// The status of folder + name, as a look at that path gives it now. folder is
// a folder text ending with "/" (or empty: name is then the path).
FileStatus fileStatus(const std::string& folder, const std::string& name);

// The statuses of folder + names[i] for i below count, each as a look at its
// path gives it: a second thread shares the looks when there are many, and
// keepAlive is called now and then on the calling thread. Entry i's status is
// at index i whichever thread looked.
std::vector<FileStatus> readFileStatuses(const std::string& folder,
                                         const std::vector<std::string>& names, size_t count,
                                         const KeepAlive& keepAlive = {});

class FolderWatch;
class StatusLooks;

// Statuses read ahead: once a selection is made, the statuses of its files are
// read off the window's thread while their folder is watched, so that a sort
// later looks again only at the files changed since. What it answers is
// always what looks at that moment would give.
class FileStatusesAhead {
public:
    FileStatusesAhead();
    ~FileStatusesAhead();
    FileStatusesAhead(const FileStatusesAhead&) = delete;
    FileStatusesAhead& operator=(const FileStatusesAhead&) = delete;

    // Starts reading folder + names in the background, watching the folder
    // from before the first look. Nothing is read ahead where the folder cannot
    // be watched so that every change shows (FolderWatch).
    void start(const std::string& folder, const std::vector<std::string>& names);
    // Stops reading and forgets what was read.
    void stop();

    // The statuses of folder + names[i] for i below count, each as a look at its
    // path now gives it (as readFileStatuses). What was read ahead serves for
    // files that, as far as the watch saw, did not change since; the others
    // are looked at now, and a read still going on is finished on both threads.
    std::vector<FileStatus> statusesNow(const std::string& folder,
                                        const std::vector<std::string>& names, size_t count,
                                        const KeepAlive& keepAlive = {});

    // For tests and benchmarks: waits until the background read is done; is
    // told on the thread that looked after each look of it; how many files the
    // last statusesNow looked at itself.
    void waitUntilRead();
    void setAfterLook(std::function<void(size_t index)> afterLook);
    size_t looksAtLastAnswer() const { return m_looksAtLastAnswer; }
    bool readingAhead() const { return m_looks != nullptr; }

private:
    std::string m_folder;
    std::vector<std::string> m_names;
    std::vector<bool> m_stale; // changed since last looked at
    std::unique_ptr<FolderWatch> m_watch;
    std::unique_ptr<StatusLooks> m_looks;
    // Where a name stands in m_names, made when a list no longer in the
    // selection's order asks.
    std::unordered_map<std::string_view, size_t> m_position;
    std::function<void(size_t)> m_afterLook;
    size_t m_looksAtLastAnswer = 0;
};

} // namespace tarnvell::platform
