/*
 * Predicts, without changing a file, what a rename, move, copy or delete would do to each entry of
 * a list. First the folders are read into a map from name to holder, an entry or an outsider. Then
 * each entry gets its new name, which is checked against that map, either in list order or as if
 * files could step aside under temporary names. The outcomes are counted last, and the texts shown
 * to the user are built from them. Entries are known by index alone, so the same list must be
 * passed at each stage.
 */
#include "core/RunPlan.h"

#include "core/Naming.h"
#include "core/PlannedRun.h"
#include "platform/AnsiWidth.h"
#include "platform/FileOps.h"
#include "platform/FileStatusesAhead.h"
#include "platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace tarnvell::core {

namespace {

// One table kept from plan to plan on this thread, emptied for each use: a new
// table of 100,000 names would be fresh memory on every keystroke. A plan
// uses it for one step at a time, never two at once.
NameTable& scratchTable(size_t expected)
{
    thread_local NameTable table;
    table.clearFor(expected);
    return table;
}

// Longer names are refused by the file systems a photo travels through.
constexpr size_t kLongestName = 255;

// Whether a file that is done gives up its old name, so that a later entry can take it; a copy
// leaves its source where it is.
bool sourcesLeave(int32_t mode)
{
    return mode == ModeRename || mode == ModeMove;
}

std::string targetFolderOf(const JobState& state)
{
    if (state.Mode == ModeCopy || state.Mode == ModeMove) {
        std::string folder = state.DestFolder;
        // An empty destination stays empty and means no target folder; with a slash added it would
        // name the root.
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        return folder;
    }
    return state.SourceFolder;
}

bool sameFolder(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    // Two spellings can lead to one folder, through a link or a doubled slash, so device and inode
    // decide. If either folder can't be read, they count as different.
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool unusableName(const std::string& name)
{
    // size() counts bytes, not characters: 85 characters of three bytes each make 255 and pass the
    // length test, 86 make 258 and are refused.
    return platform::isUnsafeLeafName(name) || name.size() > kLongestName;
}

// Whether the name's extension (after its last dot) is another than extPart,
// ASCII case aside; without a copy, as it runs for every entry on every change.
bool extensionDiffers(std::string_view source, std::string_view extPart)
{
    // "IMG_1.JPG" against "jpg" gives "JPG", equal but for case, so false; "a.jpeg" is told apart
    // by length alone, 4 against 3. A name without a dot has an empty extension, which equals only
    // an empty extPart.
    const size_t dot = source.rfind('.');
    const std::string_view bare = dot == std::string_view::npos ? std::string_view() : source.substr(dot + 1);
    if (bare.size() != extPart.size())
        return true;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t k = 0; k < bare.size(); ++k)
        if (lower(bare[k]) != lower(extPart[k]))
            return true;
    return false;
}

} // namespace

// An entry that already has its new name is not a failure. RunPlan::failures() makes the same two
// exceptions, so both must change together.
bool isFailure(PlanOutcome outcome)
{
    return outcome != PlanOutcome::Done && outcome != PlanOutcome::SameName;
}

PlanFolders PlanFolders::read(const JobState& state, const std::vector<std::string>& entries,
                              platform::FileStatusesAhead* readAhead)
{
    const std::string target = targetFolderOf(state);
    // A copy or move can be pointed at the source folder itself, perhaps by another path. The
    // entries' own files then hold names there and must be known as entries, not as outsiders.
    const bool targetIsSource = state.Mode == ModeRename || state.Mode == ModeDelete
                                || (!target.empty() && sameFolder(target, state.SourceFolder));
    platform::FolderNames source;
    std::vector<char> entriesHad;
    // If the read-ahead can answer, source.names has the folder's names besides the entries, and
    // entriesHad says for each entry whether its file is there. Otherwise the full listing is
    // read, entries included, and entriesHad is not passed on.
    const bool readBefore = readAhead != nullptr
                            && readAhead->folderNamesNow(state.SourceFolder, entries,
                                                         entries.size(), source.names, entriesHad);
    if (readBefore)
        source.exists = true;
    else
        source = platform::readFolderNames(state.SourceFolder);
    platform::FolderNames targetNames;
    if (!targetIsSource && !target.empty())
        targetNames = platform::readFolderNames(target);
    PlanFolders folders(state.Mode, entries, source, targetIsSource ? source : targetNames,
                        targetIsSource, readBefore ? &entriesHad : nullptr);
    folders.m_sourceFolder = state.SourceFolder;
    folders.m_targetFolder = target;
    return folders;
}

// Builds the map from name to holder. Each name listed for the target starts as an outsider's; if
// the target is the source folder, the entries then claim their own names. With another target
// folder they claim nothing, and only the presence of their files is noted.
PlanFolders::PlanFolders(int32_t mode, const std::vector<std::string>& entries,
                         const platform::FolderNames& source, const platform::FolderNames& target,
                         bool targetIsSource, const std::vector<char>* entriesHad)
    : m_mode(mode),
      m_caseBlind(target.caseBlind),
      m_targetIsSource(targetIsSource),
      m_targetExists(target.exists),
      m_sourcePresent(entries.size(), 0)
{
    // entriesHad is indexed by entry below, so a list shorter than the entries is not used.
    const bool entriesKnown = entriesHad != nullptr && entriesHad->size() >= entries.size();
    m_holders.reserve(target.names.size() + (entriesKnown ? entries.size() : 0) + 1);
    for (const std::string& name : target.names) {
        if (m_caseBlind)
            m_holders.insert(platform::folderKey(name, true), kOutside);
        else
            m_holders.insert(name, kOutside);
    }
    if (targetIsSource) {
        std::string lowered;
        for (size_t i = 0; i < entries.size(); ++i) {
            std::string_view key = entries[i];
            if (m_caseBlind) {
                lowered = platform::folderKey(entries[i], true);
                key = lowered;
            }
            const auto entry = static_cast<int32_t>(i);
            // insert() gives back the value the key ends up with. A second entry with the same key
            // gets the first one's index, not its own, and so counts as missing.
            if (entriesKnown) {
                // The folder's other names are in already.
                if ((*entriesHad)[i] != 0 && m_holders.insert(key, entry) == entry)
                    m_sourcePresent[i] = 1;
            } else if (m_holders.find(key) == kOutside) {
                // Only a name still marked as an outsider's can be claimed: of two entries with
                // one key, the first has the file and the second counts as missing.
                m_holders.assign(key, entry);
                m_sourcePresent[i] = 1;
            }
        }
        return;
    }
    if (entriesKnown) {
        for (size_t i = 0; i < entries.size(); ++i)
            m_sourcePresent[i] = (*entriesHad)[i];
        return;
    }
    // This needs a table of its own, as m_holders has the target's names. The keys follow the
    // source folder's case rule, which can differ from the target's.
    NameTable present(source.names.size());
    for (const std::string& name : source.names)
        present.insert(platform::folderKey(name, source.caseBlind), 0);
    for (size_t i = 0; i < entries.size(); ++i)
        m_sourcePresent[i] = present.contains(platform::folderKey(entries[i], source.caseBlind)) ? 1 : 0;
}

// Whether folders read earlier still serve this job. The entry list is not compared, so after a
// change of the list the caller must read again, even if this answers true.
bool PlanFolders::fits(const JobState& state) const
{
    return state.Mode == m_mode && state.SourceFolder == m_sourceFolder
           && targetFolderOf(state) == m_targetFolder;
}

// The key must already have gone through folderKey() when the target is blind to case, as the
// stored keys have. The answer is an entry's index, kOutside or kNobody.
int32_t PlanFolders::holderOf(std::string_view key) const
{
    const int32_t holder = m_holders.find(key);
    return holder == NameTable::kAbsent ? kNobody : holder;
}

bool PlanFolders::sourcePresent(int32_t entry) const
{
    // An index beyond the list the folders were read with counts as a missing file instead of
    // reading past the end.
    return entry >= 0 && static_cast<size_t>(entry) < m_sourcePresent.size()
           && m_sourcePresent[static_cast<size_t>(entry)] != 0;
}

RunPlan RunPlan::make(const JobState& state, bool nameBeforeNumber,
                      const std::vector<std::string>& entries, const PlanFolders& folders,
                      PlanWay way)
{
    RunPlan plan;
    plan.remake(state, nameBeforeNumber, entries, folders, way);
    return plan;
}

// Makes the plan anew in the same object: names first, then outcomes, then counts, as each step
// reads what the one before it wrote.
void RunPlan::remake(const JobState& state, bool nameBeforeNumber,
                     const std::vector<std::string>& entries, const PlanFolders& folders,
                     PlanWay way)
{
    m_mode = state.Mode;
    m_way = PlanWay::AsSpecified;
    m_caseBlind = folders.caseBlind();
    const auto n = static_cast<int32_t>(entries.size());
    // The entries' storage stays: a plan made again on each keystroke touches
    // no fresh memory.
    m_entries.clear();
    // The clear before this matters: resize alone would keep the last plan's outcomes and marks in
    // the entries.
    m_entries.resize(entries.size());
    for (int32_t i = 0; i < n; ++i) {
        PlanEntry& entry = m_entries[static_cast<size_t>(i)];
        // A delete has no new names. The target stays empty, and noticeText() then leaves out the
        // arrow.
        if (state.Mode == ModeDelete)
            continue;
        entry.target = targetNameFor(state, nameBeforeNumber, entryNumber(state, i));
        entry.extensionChanges = extensionDiffers(entries[static_cast<size_t>(i)], state.ExtPart);
    }
    // Temporary names help only where one entry's file can free a name that another entry wants:
    // sources that leave, within one folder. Otherwise the request falls back to list order, and
    // m_way tells which way was really planned.
    const bool renamesInPlace = sourcesLeave(state.Mode) && folders.targetIsSource();
    if (way == PlanWay::ThroughTemporaries && renamesInPlace) {
        m_way = PlanWay::ThroughTemporaries;
        makeThroughTemporaries(entries, folders);
    } else {
        makeAsSpecified(state, entries, folders);
    }
    tally();
}

// The same job planned through temporaries, reusing the names already worked out. entries and
// folders must be the ones this plan was made from, as they are matched by index. Where
// temporaries can't help, the result is a plain copy of this plan.
RunPlan RunPlan::throughTemporaries(const std::vector<std::string>& entries,
                                    const PlanFolders& folders) const
{
    if (m_way == PlanWay::ThroughTemporaries || !sourcesLeave(m_mode) || !folders.targetIsSource())
        return *this;
    RunPlan plan;
    plan.m_mode = m_mode;
    plan.m_way = PlanWay::ThroughTemporaries;
    plan.m_caseBlind = m_caseBlind;
    plan.m_entries.resize(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Outcomes and other are not carried over: a failure found in list order may not be one
        // here.
        plan.m_entries[i].target = m_entries[i].target;
        plan.m_entries[i].extensionChanges = m_entries[i].extensionChanges;
    }
    plan.makeThroughTemporaries(entries, folders);
    plan.tally();
    return plan;
}

// Plays the run through in list order. A failing entry is added neither to taken nor to left, so
// the name it wanted stays open to later entries and its old name stays held.
void RunPlan::makeAsSpecified(const JobState& state, const std::vector<std::string>& entries,
                              const PlanFolders& folders)
{
    const auto n = static_cast<int32_t>(entries.size());
    const bool leave = sourcesLeave(state.Mode);
    const bool caseBlind = folders.caseBlind();
    // The names the entries done so far have taken, and whose files left their name.
    std::vector<std::string> keys;
    if (caseBlind)
        keys.resize(entries.size());
    NameTable& taken = scratchTable(entries.size());
    std::vector<char> left(entries.size(), 0);
    for (int32_t i = 0; i < n; ++i) {
        PlanEntry& entry = m_entries[static_cast<size_t>(i)];
        if (!folders.sourcePresent(i)) {
            entry.outcome = PlanOutcome::SourceMissing;
            continue;
        }
        if (state.Mode == ModeDelete)
            continue;
        if (unusableName(entry.target)) {
            entry.outcome = PlanOutcome::UnusableName;
            continue;
        }
        std::string_view key = entry.target;
        if (caseBlind) {
            keys[static_cast<size_t>(i)] = platform::folderKey(entry.target, true);
            key = keys[static_cast<size_t>(i)];
        }
        // This comes before the look at the folder, whose map shows the state before the run. Once
        // the first holder has left a name, the map alone would pass it as free although another
        // entry has taken it since.
        if (const int32_t earlier = taken.find(key); earlier != NameTable::kAbsent) {
            entry.outcome = PlanOutcome::TakenByEarlier;
            entry.other = earlier;
            continue;
        }
        const int32_t holder = folders.holderOf(key);
        if (holder == PlanFolders::kOutside) {
            entry.outcome = PlanOutcome::TakenOutside;
            continue;
        }
        // A copy never replaces a file, not even the one it is copied from.
        if (holder >= 0 && (holder != i || !leave) && !left[static_cast<size_t>(holder)]) {
            // Renaming 1.jpg, 2.jpg, 3.jpg to 2.jpg, 3.jpg, 4.jpg: entry 0 wants the name of entry
            // 1, which is still to come, so HeldByLater; entry 1 likewise; only entry 2 is done.
            // Going from 2, 3, 4 to 1, 2, 3, each name is left before it is wanted. When files
            // leave, a holder earlier than i that has not left has itself failed, hence
            // HeldByStaying.
            entry.outcome =
                leave && holder > i ? PlanOutcome::HeldByLater : PlanOutcome::HeldByStaying;
            entry.other = holder;
            continue;
        }
        // Only an exact match means nothing to do. In a case-blind folder, IMG.JPG to IMG.jpg
        // finds itself as holder and is still a rename. Its key stays in use, so it is not marked
        // as left.
        if (holder == i) {
            if (entry.target == entries[static_cast<size_t>(i)])
                entry.outcome = PlanOutcome::SameName;
        } else if (leave) {
            left[static_cast<size_t>(i)] = 1;
        }
        taken.insert(key, i);
    }
}

// Plans a run where a file in the way can step aside first, so a name held by a later entry is no
// obstacle in itself. Entries that fail on their own are ruled out, one entry is chosen for each
// name, failures spread along the chains of holders, and the files that must step aside are
// marked.
void RunPlan::makeThroughTemporaries(const std::vector<std::string>& entries,
                                     const PlanFolders& folders)
{
    const auto n = static_cast<int32_t>(entries.size());
    const bool caseBlind = folders.caseBlind();
    // Names are looked up as they are unless the folder is blind to case.
    std::vector<std::string> lowered(caseBlind ? entries.size() : 0);
    // These are views into lowered or into the entries' targets. lowered has its full size from
    // the start, since growing it could move the strings and leave the views dangling.
    std::vector<std::string_view> keys(entries.size());
    // Each entry's holder: the entry whose file has its new name (or none).
    std::vector<int32_t> holder(entries.size(), PlanFolders::kNobody);
    // 0 undecided, 1 done, 2 fails.
    std::vector<char> fate(entries.size(), 0);
    for (int32_t i = 0; i < n; ++i) {
        PlanEntry& entry = m_entries[static_cast<size_t>(i)];
        if (!folders.sourcePresent(i)) {
            entry.outcome = PlanOutcome::SourceMissing;
            fate[static_cast<size_t>(i)] = 2;
            continue;
        }
        if (unusableName(entry.target)) {
            entry.outcome = PlanOutcome::UnusableName;
            fate[static_cast<size_t>(i)] = 2;
            continue;
        }
        if (caseBlind) {
            lowered[static_cast<size_t>(i)] = platform::folderKey(entry.target, true);
            keys[static_cast<size_t>(i)] = lowered[static_cast<size_t>(i)];
        } else {
            keys[static_cast<size_t>(i)] = entry.target;
        }
        holder[static_cast<size_t>(i)] = folders.holderOf(keys[static_cast<size_t>(i)]);
        // No order of steps frees a name whose file is not in the list.
        if (holder[static_cast<size_t>(i)] == PlanFolders::kOutside) {
            entry.outcome = PlanOutcome::TakenOutside;
            fate[static_cast<size_t>(i)] = 2;
        }
    }
    // One entry gets each name: the one that has it already, otherwise the
    // first in list order; the others keep their names.
    NameTable& winner = scratchTable(entries.size());
    // Entries that keep their own name go in first; otherwise an entry earlier in the list could
    // win a name whose file never gives it up.
    for (int32_t i = 0; i < n; ++i) {
        if (fate[static_cast<size_t>(i)] == 0 && holder[static_cast<size_t>(i)] == i) {
            winner.insert(keys[static_cast<size_t>(i)], i);
            winner.assign(keys[static_cast<size_t>(i)], i);
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        if (fate[static_cast<size_t>(i)] != 0)
            continue;
        // Losers need no second chance if the winner fails later: the file that stops the winner
        // holds the name against them too.
        const int32_t first = winner.insert(keys[static_cast<size_t>(i)], i);
        if (first == i)
            continue;
        PlanEntry& entry = m_entries[static_cast<size_t>(i)];
        // If two entries want a name nobody has, the second gets TakenByEarlier and the first's
        // index. If entry 0 wants the name that entry 1 has and keeps, first is 1 and entry 0 gets
        // HeldByStaying.
        entry.outcome = first < i && holder[static_cast<size_t>(first)] != first
                            ? PlanOutcome::TakenByEarlier
                            : PlanOutcome::HeldByStaying;
        entry.other = first;
        fate[static_cast<size_t>(i)] = 2;
    }
    // An entry gets its name when the file that has it gives it up: follow
    // the holders to a free name (all done), to a file that stays (all fail),
    // or round a cycle (all done).
    std::vector<int32_t> path;
    // Each name has one winner by now, so at most one undecided entry waits for a given file, and
    // a chain that meets itself can only be back at its start. Settled entries end later walks, so
    // no entry is walked twice.
    for (int32_t start = 0; start < n; ++start) {
        if (fate[static_cast<size_t>(start)] != 0)
            continue;
        path.clear();
        int32_t at = start;
        char outcome = 1;
        while (true) {
            const size_t a = static_cast<size_t>(at);
            if (fate[a] == 1 || fate[a] == 2) {
                outcome = fate[a];
                break;
            }
            if (fate[a] == 3) { // met again: a cycle
                outcome = 1;
                break;
            }
            fate[a] = 3;
            path.push_back(at);
            const int32_t next = holder[a];
            // The name is free or the entry's own. Names held by outsiders can't come up here, as
            // those entries failed above.
            if (next < 0 || next == at) {
                outcome = 1;
                break;
            }
            at = next;
        }
        // The whole chain shares its end. With a to b and b to c, where the entry that has c
        // fails, both fail, each naming its own direct holder in other.
        for (int32_t member : path) {
            fate[static_cast<size_t>(member)] = outcome;
            if (outcome == 2) {
                PlanEntry& entry = m_entries[static_cast<size_t>(member)];
                entry.outcome = PlanOutcome::HeldByStaying;
                entry.other = holder[static_cast<size_t>(member)];
            }
        }
    }
    // A file whose name another entry done takes goes out of its way first.
    for (int32_t i = 0; i < n; ++i) {
        const size_t s = static_cast<size_t>(i);
        PlanEntry& entry = m_entries[s];
        if (fate[s] != 1)
            continue;
        if (holder[s] == i && entry.target == entries[s])
            entry.outcome = PlanOutcome::SameName;
        // For 1, 2, 3 to 2, 3, 4, entries 1 and 2 step aside and entry 0 goes straight to its
        // name; in a swap of two files both are marked. A mere change of case is in nobody's way
        // and gets no mark.
        if (holder[s] >= 0 && holder[s] != i)
            m_entries[static_cast<size_t>(holder[s])].throughTemporary = true;
    }
}

void RunPlan::tally()
{
    // remake() runs on the same object again, so the last plan's counts must go first.
    m_counts.fill(0);
    m_extensionChanges = 0;
    m_temporaries = 0;
    for (const PlanEntry& entry : m_entries) {
        ++m_counts[static_cast<size_t>(entry.outcome)];
        // A file that fails keeps its old extension, so it is not counted as a change.
        if (entry.extensionChanges && !isFailure(entry.outcome))
            ++m_extensionChanges;
        if (entry.throughTemporary)
            ++m_temporaries;
    }
}

int32_t RunPlan::failures() const
{
    return size() - count(PlanOutcome::Done) - count(PlanOutcome::SameName);
}

namespace {

// "N 件は…ため失敗します" for each reason.
const char* failureClause(PlanOutcome outcome)
{
    // These are clauses that noticeText() continues with ため失敗します, while outcomeText() has whole
    // sentences. A new failure outcome needs a text in both.
    switch (outcome) {
    case PlanOutcome::TakenOutside:
        return "同名のファイルが既にある";
    case PlanOutcome::TakenByEarlier:
        return "番号が重なる";
    case PlanOutcome::HeldByLater:
        return "後の項目がまだその名前を使っている";
    case PlanOutcome::HeldByStaying:
        return "名前の変わらないファイルがその名前を使っている";
    case PlanOutcome::UnusableName:
        return "名前として使えない";
    case PlanOutcome::SourceMissing:
        return "ファイルが見つからない";
    case PlanOutcome::Done:
    case PlanOutcome::SameName:
        break;
    }
    return "";
}

// Empty for the other outcomes, so callers can append it without asking; the digit count is given
// only where numbers collide.
std::string digitsNote(PlanOutcome outcome, int32_t digits)
{
    if (outcome != PlanOutcome::TakenByEarlier)
        return {};
    return "（桁数 " + std::to_string(digits) + "）";
}

} // namespace

std::string outcomeText(PlanOutcome outcome, int32_t digits)
{
    switch (outcome) {
    case PlanOutcome::Done:
        return "実行します";
    case PlanOutcome::SameName:
        return "同じ名前です（変わりません）";
    case PlanOutcome::TakenOutside:
        return "同名のファイルが既にあります";
    case PlanOutcome::TakenByEarlier:
        return "番号が重なります" + digitsNote(outcome, digits);
    case PlanOutcome::HeldByLater:
        return "後の項目がまだ使っている名前です";
    case PlanOutcome::HeldByStaying:
        return "名前の変わらないファイルが使っている名前です";
    case PlanOutcome::UnusableName:
        return "名前として使えません";
    case PlanOutcome::SourceMissing:
        return "ファイルが見つかりません";
    }
    return {};
}

// entries must be the list the plan was made from, as the examples are taken from it by index.
// With throughTemporaries null, the sentence on the other way of running is left out.
std::string noticeText(const RunPlan& plan, const std::vector<std::string>& entries, int32_t digits,
                       const RunPlan* throughTemporaries)
{
    constexpr size_t kReasonsShown = 4;
    constexpr int32_t kExamplesShown = 3;
    std::string text = "実行すると " + std::to_string(plan.failures()) + " 件が失敗します（全 "
                       + std::to_string(plan.size()) + " 件）。\n";
    std::vector<PlanOutcome> reasons;
    for (size_t k = 0; k < kPlanOutcomeCount; ++k) {
        const auto outcome = static_cast<PlanOutcome>(k);
        if (isFailure(outcome) && plan.count(outcome) > 0)
            reasons.push_back(outcome);
    }
    // The most frequent reasons come first, and equal counts keep the order of the enum. As only
    // four reasons are shown, their counts can add up to less than the total given above.
    std::stable_sort(reasons.begin(), reasons.end(),
                     [&](PlanOutcome a, PlanOutcome b) { return plan.count(a) > plan.count(b); });
    for (size_t k = 0; k < reasons.size() && k < kReasonsShown; ++k) {
        text += std::to_string(plan.count(reasons[k])) + " 件は" + failureClause(reasons[k])
                + "ため失敗します" + digitsNote(reasons[k], digits) + "\n";
    }
    text += "\n";
    int32_t shown = 0;
    for (int32_t i = 0; i < plan.size() && shown < kExamplesShown; ++i) {
        const PlanEntry& entry = plan.entry(i);
        if (!isFailure(entry.outcome))
            continue;
        text += entries[static_cast<size_t>(i)];
        if (!entry.target.empty())
            text += " → " + entry.target;
        text += "（" + outcomeText(entry.outcome, digits) + "）\n";
        ++shown;
    }
    // Of 5 failures, three are listed and the dots stand for the other two; with exactly three
    // there are no dots.
    if (plan.failures() > shown)
        text += "…\n";
    if (throughTemporaries != nullptr) {
        text += "\n一時的な名前を経由して実行すると、失敗は "
                + std::to_string(throughTemporaries->failures()) + " 件になります。\n";
    }
    return text + "\nこのまま実行しますか？";
}

} // namespace tarnvell::core
