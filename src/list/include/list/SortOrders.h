#pragma once

#include "core/JobState.h"
#include "core/MainView.h"
#include "platform/FileStatus.h"
#include "platform/KeepAlive.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarnvell::list {

// A key text: the decimal text of a value with "0" put in front up to width
// characters (a negative value keeps its "-" after the zeros: -1 gives
// 00000000-1 at width 10).
std::string keyText(int64_t value, int width = 10);

// The date key value of a packed DOS date-time: the packed bits read unsigned,
// so dates from 2044 on (whose sign bit is set) still follow the earlier ones;
// -1 (no date) stays -1 and sorts first.
int64_t dateKeyValue(int32_t packed);

// Where each entry ends after the exchange sort: result[i] is the original
// position of the entry that ends at position i, for entries whose keys have the
// given ranks (equal keys equal ranks). Exchanges happen when the key held aside
// is greater (ascending) or less (descending) than a later one, so entries with
// equal keys end exactly as the plain exchange sort leaves them. keySlots, when
// given, receives what the key list holds afterwards (original key positions).
// Ranks are 0 or more. O(n log n), without running the sort's loops.
std::vector<int> exchangeSortOrder(const std::vector<int>& ranks, bool descending,
                                   std::vector<int>* keySlots = nullptr);

// Equal texts get equal ranks, in the order of the locale comparison
// (AnsiCompareStr when caseSensitive), each text's collation key made once;
// texts that are all digits of one length (size and date keys) need none.
// keepAlive is called now and then.
std::vector<int> collationRanks(const std::vector<std::string>& texts, bool caseSensitive,
                                const platform::KeepAlive& keepAlive = {});

// The seven orders of the sort selector RadioGroup2 over the working list
// ListBox1, with the key list ListBox2 holding one key per entry while a size or
// date order is applied.
class SortOrders {
public:
    SortOrders(core::JobState& state, core::MainView& view)
        : m_state(state), m_view(view), m_keepAlive([&view] { view.keepAlive(); })
    {
    }

    // The user picked an item of the sort selector. A file whose size cannot be
    // read throws platform::InOutError: SortMode then holds the new index, the
    // list keeps its order and the help context is unchanged.
    void orderChosen(int itemIndex); // RadioGroup2Click
    // A new selection put in the order the sort selector shows, as a pick of
    // that item puts it (the key list made anew). The name orders of the
    // list's own sorting setting need nothing.
    void applyShownOrder();
    // The order held in SortMode applied to the first FileCount entries.
    void ApplySortOrder();

    void SortNameDesc();
    void MakeSizeKeys();
    void MakeDateKeys();
    void SortByKeysAsc();
    void SortByKeysDesc();

private:
    int entryCount();
    std::vector<platform::FileStatus> fileStatuses();
    std::vector<std::string> names(int count);
    void sortByKeys(bool descending);
    // Writes the exchanged order (entries[order[i]] at i) over the working list.
    void writeOrder(const std::vector<int>& order, const std::vector<std::string>& entries);

    core::JobState& m_state;
    core::MainView& m_view;
    platform::KeepAlive m_keepAlive;
};

} // namespace tarnvell::list
