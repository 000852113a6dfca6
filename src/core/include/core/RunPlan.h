#pragma once

#include "core/JobState.h"
#include "core/NameTable.h"
#include "platform/FolderNames.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnvell::platform {
class FileStatusesAhead;
}

namespace tarnvell::core {

// What the run will do with one entry, and why when it fails.
enum class PlanOutcome : uint8_t {
    Done, // renamed, copied, moved or deleted
    SameName, // its new name is the one it has: nothing changes
    TakenOutside, // a file that is not part of the run has the new name
    TakenByEarlier, // an earlier entry gets the same name (numbers repeat: too few digits)
    HeldByLater, // a file of this run has the name and gives it up only later
    HeldByStaying, // a file of this run has the name and keeps it
    UnusableName, // the name cannot stand for one entry in a folder
    SourceMissing, // the file is no longer there
};
constexpr size_t kPlanOutcomeCount = 8;

bool isFailure(PlanOutcome outcome);

// How a run is carried out.
enum class PlanWay {
    AsSpecified, // each entry in list order straight to its new name
    // Renaming in place: entries whose names other entries of the run want
    // first get a temporary name, then every entry its new name in list order.
    ThroughTemporaries,
};

struct PlanEntry {
    std::string target; // the new name, without folder; empty for a deletion
    // Through temporaries: the file first gives its name up to another entry
    // under a temporary name (the run names it after itself and the entry).
    bool throughTemporary = false;
    PlanOutcome outcome = PlanOutcome::Done;
    // TakenByEarlier: the entry that gets the name first; HeldByLater,
    // HeldByStaying: the entry whose file has it. -1 otherwise.
    int32_t other = -1;
    bool extensionChanges = false; // renamed, copied or moved with another extension
};

// What the folders of a run hold at one moment, with, for each name present
// in the folder the new names go to, the file that has it: an entry of the run
// or a file outside it. One directory read per folder; the plan is then made
// from it for any naming settings without touching the disk.
class PlanFolders {
public:
    static constexpr int32_t kNobody = -2;
    static constexpr int32_t kOutside = -1;

    PlanFolders() = default;
    // Reads the folders the state's mode works in; the entries' folder from
    // what was read ahead of the run, where that still stands.
    static PlanFolders read(const JobState& state, const std::vector<std::string>& entries,
                            platform::FileStatusesAhead* readAhead = nullptr);
    // From listings already read. targetIsSource: the new names go to the
    // folder the entries are in. With entriesHad, source names the folder's
    // names other than the entries, and entriesHad[i] says whether it had
    // entries[i].
    PlanFolders(int32_t mode, const std::vector<std::string>& entries,
                const platform::FolderNames& source, const platform::FolderNames& target,
                bool targetIsSource, const std::vector<char>* entriesHad = nullptr);

    // Made for this mode and these folders (for the list it was read with).
    bool fits(const JobState& state) const;

    int32_t mode() const { return m_mode; }
    bool caseBlind() const { return m_caseBlind; }
    bool targetIsSource() const { return m_targetIsSource; }
    bool targetExists() const { return m_targetExists; }
    // kNobody, kOutside or the entry whose file has the name (a folder key).
    int32_t holderOf(std::string_view key) const;
    bool sourcePresent(int32_t entry) const;

private:
    int32_t m_mode = 0;
    std::string m_sourceFolder;
    std::string m_targetFolder;
    bool m_caseBlind = false;
    bool m_targetIsSource = false;
    bool m_targetExists = false;
    NameTable m_holders;
    std::vector<char> m_sourcePresent;
};

// The run's plan: for each entry of the list, its new name and what the run
// will do with it, as the run itself will do it. The plan window shows it, the
// notice before a run counts its failures, and the run takes each entry's new
// name from it.
class RunPlan {
public:
    RunPlan() = default;
    static RunPlan make(const JobState& state, bool nameBeforeNumber,
                        const std::vector<std::string>& entries, const PlanFolders& folders,
                        PlanWay way = PlanWay::AsSpecified);
    // The same, made again in this plan's own storage.
    void remake(const JobState& state, bool nameBeforeNumber,
                const std::vector<std::string>& entries, const PlanFolders& folders,
                PlanWay way = PlanWay::AsSpecified);

    // This plan (made as specified) carried out through temporary names, with
    // the new names it has: offered beside it without naming every entry again.
    RunPlan throughTemporaries(const std::vector<std::string>& entries,
                               const PlanFolders& folders) const;

    int32_t mode() const { return m_mode; }
    PlanWay way() const { return m_way; }
    // Names that differ only in ASCII case name one file in the target folder.
    bool caseBlind() const { return m_caseBlind; }
    int32_t size() const { return static_cast<int32_t>(m_entries.size()); }
    const PlanEntry& entry(int32_t index) const { return m_entries[static_cast<size_t>(index)]; }
    const std::vector<PlanEntry>& entries() const { return m_entries; }

    int32_t count(PlanOutcome outcome) const { return m_counts[static_cast<size_t>(outcome)]; }
    int32_t failures() const;
    int32_t extensionChanges() const { return m_extensionChanges; }
    int32_t temporaries() const { return m_temporaries; }

private:
    void makeAsSpecified(const JobState& state, const std::vector<std::string>& entries,
                         const PlanFolders& folders);
    void makeThroughTemporaries(const std::vector<std::string>& entries,
                                const PlanFolders& folders);
    void tally();

    int32_t m_mode = 0;
    PlanWay m_way = PlanWay::AsSpecified;
    bool m_caseBlind = false;
    std::vector<PlanEntry> m_entries;
    std::array<int32_t, kPlanOutcomeCount> m_counts{};
    int32_t m_extensionChanges = 0;
    int32_t m_temporaries = 0;
};

// The outcome in the user's words (the plan window's column, the notice's examples).
std::string outcomeText(PlanOutcome outcome, int32_t digits);

// What the user reads before a run whose plan predicts failures: how many,
// and why, for the most frequent reasons and the first few entries.
// throughTemporaries: the plan of the same run through temporary names, when
// it would fail less.
std::string noticeText(const RunPlan& plan, const std::vector<std::string>& entries, int32_t digits,
                       const RunPlan* throughTemporaries);

} // namespace tarnvell::core
