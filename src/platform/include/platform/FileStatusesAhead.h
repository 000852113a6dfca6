#pragma once

#include "platform/FileStatus.h"
#include "platform/KeepAlive.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnvell::platform {

class FolderWatch;
class StatusLooks;

// Where each name stands in a list of names (the first place of a repeated
// one), found by hashing.
class NamePositions {
public:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    // names must stay as they are while it is used.
    void build(const std::vector<std::string>& names);
    bool built() const { return !m_slots.empty(); }
    bool repeats() const { return m_repeats; } // a name stands in more than one place
    size_t find(std::string_view name) const; // kNone when not there

private:
    static constexpr uint32_t kNone32 = static_cast<uint32_t>(-1);
    std::vector<uint32_t> m_slots;
    const std::vector<std::string>* m_names = nullptr;
    bool m_repeats = false;
};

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

    // The same answer, taken for the last time: reading ahead stops, and the
    // answer may be given in the storage the statuses were read into.
    std::vector<FileStatus> takeStatuses(const std::string& folder,
                                         const std::vector<std::string>& names, size_t count,
                                         const KeepAlive& keepAlive = {});

    // The folder's names as read ahead, for the first count names of a list
    // made from the selection: outside gets the folder's names that are not in
    // that list, had[i] whether the folder had names[i]. False unless they were
    // read ahead from this folder (by now), the watch saw no change there
    // since, and every name of the list is of the selection; the caller then
    // reads the folder itself. Takes the watch's changes as statusesNow does.
    bool folderNamesNow(const std::string& folder, const std::vector<std::string>& names,
                        size_t count, std::vector<std::string>& outside, std::vector<char>& had);

    // For tests and benchmarks: waits until the background read is done; is
    // told on the thread that looked after each look of it; how many files the
    // last statusesNow looked at itself.
    void waitUntilRead();
    void setAfterLook(std::function<void(size_t index)> afterLook);
    size_t looksAtLastAnswer() const { return m_looksAtLastAnswer; }
    bool readingAhead() const { return m_looks != nullptr; }

private:
    std::vector<FileStatus> answer(const std::string& folder, const std::vector<std::string>& names,
                                   size_t count, const KeepAlive& keepAlive, bool handOver);
    // On the reading thread, once the names' positions are known.
    void readNamesAhead();
    // Takes the changes the watch saw: a file changed is looked at again, and
    // the names read ahead no longer stand. False when the watch gave up (all
    // that was read ahead is then forgotten).
    bool takeChanges();

    std::string m_folder;
    std::vector<std::string> m_names;
    std::vector<bool> m_stale; // changed since last looked at
    std::unique_ptr<FolderWatch> m_watch;
    std::unique_ptr<StatusLooks> m_looks;
    // Where a name stands in m_names, made on the reading thread.
    NamePositions m_position;
    // The folder's names read ahead: those not in the selection, and for each
    // name of the selection whether the folder had it.
    std::vector<std::string> m_outside;
    std::vector<char> m_had;
    bool m_namesRead = false;
    std::atomic<bool> m_namesReady{false}; // the reading thread is done with them
    bool m_namesChanged = false; // since they were read
    std::function<void(size_t)> m_afterLook;
    size_t m_looksAtLastAnswer = 0;
};

} // namespace tarnvell::platform
