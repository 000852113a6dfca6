/*
 * Checks the name, size and date orders of the file list against written-out results and against
 * plain exchange-sort loops. The fixture writes real files to a temporary folder, puts their names
 * in list1 and points the shared JobState at that folder. A test then either makes a whole pick
 * through orderChosen or calls the key-making and sorting steps singly, in which case list2 must
 * hold the keys before a key sort runs. The literal functions do one comparison per step, so that
 * the place of ties and the leftover key list can be compared too. The last tests do the same on
 * integer ranks and check the key text.
 */
#include "core/JobState.h"
#include "core/WorkingList.h"
#include "list/SortOrders.h"
#include "platform/Collation.h"
#include "platform/Error.h"
#include "doubles/FakeMainView.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using tarnvell::core::JobState;
using tarnvell::list::SortOrders;
using tarnvell::test::FakeMainView;
using tarnvell::test::TempFolder;
using Names = std::vector<std::string>;

// Sets a file's last-write time to a local date and time.
void setLocalTime(const std::string& path, int year, int month, int day, int hour = 12,
                  int minute = 0, int second = 0)
{
    // struct tm counts years from 1900 and months from 0, so 2020, 5 becomes 120, 4.
    struct tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime work out whether summer time applies on that date; a fixed 0 or
    // 1 could shift the file by an hour in some time zones.
    local.tm_isdst = -1;
    // UTIME_OMIT leaves the last-access time alone; only the second entry, the last-write time, is
    // set.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class SortFixture : public ::testing::Test {
protected:
    SortFixture() : view(state), sorts(state, view) {}

    // Files of the given sizes, listed in this order.
    void listFiles(const std::vector<std::pair<std::string, size_t>>& files)
    {
        // The names are collected in the order given, so the list starts in that order and a test
        // can tell a sorted result from an untouched one.
        Names names;
        for (const auto& [name, size] : files) {
            temp.write(name, std::string(size, 'x'));
            names.push_back(name);
        }
        listNames(names);
    }

    // Writes no files, so a test can list names that do not exist on disk. It leaves list2 alone:
    // a test that calls a key sort directly has to clear and fill the key list itself.
    void listNames(const Names& names)
    {
        view.list1.clear();
        for (const std::string& name : names)
            view.list1.add(name);
        // Size and date keys are read from files in this folder, and FileCount has to agree with
        // list1, so both are set again whenever the names change.
        state.SourceFolder = temp.folder();
        state.FileCount = view.list1.count();
    }

    // Items are 0 for off, 1 and 2 for names ascending and descending, 3 and 4 for sizes, 5 and 6
    // for dates. A pick starts from the order the previous one left, which decides where ties end.
    Names pick(int itemIndex)
    {
        sorts.orderChosen(itemIndex);
        return view.list1.items();
    }

    TempFolder temp;
    // The view is built from state, and sorts from both. C++ initialises fields in the order they
    // are declared, so these three have to stay in this order.
    JobState state;
    FakeMainView view;
    SortOrders sorts;
};

TEST_F(SortFixture, AnEmptyListStaysEmptyInEveryOrder)
{
    listNames({});
    // Still there when item 0 is picked, so even the order that makes no keys has to empty the key
    // list.
    view.list2.add("stale");
    for (int item = 0; item <= 6; ++item) {
        EXPECT_TRUE(pick(item).empty());
        EXPECT_EQ(view.list2.count(), 0);
        EXPECT_EQ(view.helpContext, 6);
        EXPECT_EQ(state.SortMode, item);
    }
}

TEST_F(SortFixture, ASingleEntryStaysAndGetsOneKey)
{
    listFiles({{"only.jpg", 12}});
    for (int item = 0; item <= 6; ++item) {
        EXPECT_EQ(pick(item), Names{"only.jpg"});
        // Items 0 and 1 sort without keys. Item 2 uses the names themselves as keys, and 3 to 6
        // make number keys.
        EXPECT_EQ(view.list2.count(), item >= 2 ? 1 : 0) << item;
    }
    // Reads the key left by item 6, the last pick, so it is a date key that must be ten characters
    // wide.
    EXPECT_EQ(view.list2.item(0).size(), 10u);
}

TEST_F(SortFixture, SizeKeysCountFourByteUnits)
{
    // The size is divided by four and rounded down: 3 gives 0, 7 gives 1 and 8 gives 2. The keys
    // stand in list order because nothing has been sorted yet.
    listFiles({{"s0", 0}, {"s3", 3}, {"s4", 4}, {"s7", 7}, {"s8", 8}, {"s5", 5}, {"s6", 6}});
    sorts.MakeSizeKeys();
    EXPECT_EQ(view.list2.items(), (Names{"0000000000", "0000000000", "0000000001", "0000000001",
                                         "0000000002", "0000000001", "0000000001"}));
}

TEST_F(SortFixture, SizeOrdersBothWays)
{
    // The units are 100, 10 and 1000. Keys are compared as text, so it is the zero padding that
    // puts 0000000010 before 0000000100.
    listFiles({{"mid", 400}, {"small", 40}, {"large", 4000}});
    EXPECT_EQ(pick(3), (Names{"small", "mid", "large"}));
    EXPECT_EQ(pick(4), (Names{"large", "mid", "small"}));
    EXPECT_FALSE(view.list1.sorted());
}

TEST_F(SortFixture, NameOrdersBothWays)
{
    listNames({"b.jpg", "a.jpg", "c.jpg"});
    EXPECT_EQ(pick(2), (Names{"c.jpg", "b.jpg", "a.jpg"}));
    EXPECT_FALSE(view.list1.sorted());
    EXPECT_EQ(pick(1), (Names{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_TRUE(view.list1.sorted());
}

// Item 0 does not bring back the order from before the sort; it only leaves the list unsorted, so
// names added later are not put in place. Item 1 then has to sort again from whatever order it
// finds.
TEST_F(SortFixture, OffAfterDescendingKeepsTheOrderAndAscendingResorts)
{
    listNames({"b.jpg", "a.jpg", "c.jpg"});
    pick(2);
    EXPECT_EQ(pick(0), (Names{"c.jpg", "b.jpg", "a.jpg"}));
    EXPECT_FALSE(view.list1.sorted());
    EXPECT_EQ(pick(1), (Names{"a.jpg", "b.jpg", "c.jpg"}));
}

TEST_F(SortFixture, EqualKeysEndAsTheExchangeSortLeavesThem)
{
    listNames({"A", "B", "C"});
    // In the first pass A (2) meets C (1) and they change places, which drops A behind B. B and A
    // then tie and stay, giving C, B, A. Descending, no pair is out of order and nothing moves.
    for (const char* key : {"0000000002", "0000000002", "0000000001"})
        view.list2.add(key);
    sorts.SortByKeysAsc();
    // A and B, whose keys are equal, end in the reverse of their previous order.
    EXPECT_EQ(view.list1.items(), (Names{"C", "B", "A"}));

    listNames({"A", "B", "C"});
    view.list2.clear();
    for (const char* key : {"0000000002", "0000000002", "0000000001"})
        view.list2.add(key);
    sorts.SortByKeysDesc();
    EXPECT_EQ(view.list1.items(), (Names{"A", "B", "C"}));
}

TEST_F(SortFixture, DateOrdersCoverEveryPackedYearAndPutUndatedFilesFirst)
{
    // The times are set after the files are written, since writing would reset them. The names are
    // then listed again with one that has no file, to get an undated entry of the second kind.
    listFiles({{"y2043", 1}, {"y2107", 1}, {"y1979", 1}, {"y1980", 1}, {"y2044", 1},
               {"y2105", 1}, {"y2000", 1}});
    setLocalTime(temp.path("y2043"), 2043, 12, 31, 23, 59, 58);
    setLocalTime(temp.path("y2107"), 2107, 12, 31, 23, 59, 58);
    setLocalTime(temp.path("y1979"), 1979, 6, 1);
    setLocalTime(temp.path("y1980"), 1980, 1, 1, 0, 0, 0);
    setLocalTime(temp.path("y2044"), 2044, 1, 1, 0, 0, 0);
    setLocalTime(temp.path("y2105"), 2105, 3, 1);
    setLocalTime(temp.path("y2000"), 2000, 2, 29);
    listNames({"y2043", "y2107", "y1979", "y1980", "y2044", "gone", "y2105", "y2000"});

    sorts.MakeDateKeys();
    // Files without a date the packing holds get 00000000-1; 2044 on reads unsigned.
    EXPECT_EQ(view.list2.item(2), "00000000-1");
    EXPECT_EQ(view.list2.item(5), "00000000-1");
    // The packed year counts from 1980, so 2044 is 64 and sets the top bit of the 32-bit value.
    // Read as signed it would be negative and sort before 1980.
    EXPECT_EQ(view.list2.item(4), "2149646336");

    EXPECT_EQ(pick(5), (Names{"y1979", "gone", "y1980", "y2000", "y2043", "y2044", "y2105",
                              "y2107"}));
    // The two undated files tie; the exchange sort carries one past the other.
    EXPECT_EQ(pick(6), (Names{"y2107", "y2105", "y2044", "y2043", "y2000", "y1980", "y1979",
                              "gone"}));
}

TEST_F(SortFixture, TimesWithinOneTwoSecondStepTie)
{
    listFiles({{"first", 1}, {"second", 1}, {"earlier", 1}});
    // Seconds are halved and rounded down: 4 and 5 both give 2, while 3 gives 1. The keys
    // therefore have the pattern 2, 2, 1, and the ascending sort leaves the tied pair reversed.
    setLocalTime(temp.path("first"), 2020, 5, 1, 10, 0, 4);
    setLocalTime(temp.path("second"), 2020, 5, 1, 10, 0, 5);
    setLocalTime(temp.path("earlier"), 2020, 5, 1, 10, 0, 3);
    sorts.MakeDateKeys();
    EXPECT_EQ(view.list2.item(0), view.list2.item(1));
    EXPECT_LT(view.list2.item(2), view.list2.item(0));
    view.list2.clear();
    EXPECT_EQ(pick(5), (Names{"earlier", "second", "first"}));
}

TEST_F(SortFixture, AFileThatCannotBeOpenedForItsSizeLeavesTheListAsItStood)
{
    listFiles({{"b", 8}, {"a", 4}, {"d", 4}});
    pick(2); // d, b, a
    state.FileCount = 4;
    view.list1.add("vanished");
    view.list1.add("c");
    temp.write("c", "");
    state.FileCount = view.list1.count();
    view.list1.setSorted(true); // as after start-up: picking an order switches it off
    const Names before = view.list1.items();
    view.helpContext = 2;

    // The checks after the throw fix the order of work in a pick: the mode is stored and list1's
    // sorted flag switched off before the keys are made, while the names and the help context
    // change only after all keys exist.
    try {
        sorts.orderChosen(3);
        FAIL() << "the size order went through a missing file";
    } catch (const tarnvell::platform::InOutError& error) {
        EXPECT_EQ(error.message(), "ファイルが見つかりません");
    }
    EXPECT_EQ(state.SortMode, 3);
    EXPECT_EQ(view.list1.items(), before);
    EXPECT_FALSE(view.list1.sorted());
    EXPECT_EQ(view.helpContext, 2);
    // The keys made before the failing entry stay in the key list.
    EXPECT_EQ(view.list2.count(), static_cast<int>(std::find(before.begin(), before.end(),
                                                             "vanished")
                                                   - before.begin()));

    // The date orders do not open the file and still work.
    EXPECT_EQ(pick(5).front(), "vanished");
}

TEST_F(SortFixture, AFileOfFourGibibytesSortsByItsWholeSize)
{
    listFiles({{"small", 16}, {"tiny", 1}});
    const std::string huge = temp.path("huge");
    const int handle = open(huge.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(ftruncate(handle, (off_t{1} << 32) + 8), 0); // sparse: takes no room
    close(handle);
    listNames({"huge", "small", "tiny"});

    EXPECT_EQ(pick(3), (Names{"tiny", "small", "huge"}));
    // The key is (4294967296 + 8) / 4 = 1073741826; a size cut to 32 bits would give 2 and sort
    // below small's 4. It is read from the last slot because the sort leaves the largest key
    // there.
    EXPECT_EQ(view.list2.item(2), "1073741826");
    EXPECT_EQ(pick(4), (Names{"huge", "small", "tiny"}));
}

// The exchange sorts as written, one locale comparison per step: the reference
// the rank-based sorts must match entry for entry, ties included.
struct Literal {
    Names list;
    Names keys;
};

// The names serve as their own keys. The held name goes to list[i] but is not written back to
// keys[i], so b, a, c gives the list c, b, a and the leftover keys b, a, a.
Literal literalNameDesc(const Names& list)
{
    Literal r{list, list};
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        std::string c = r.keys[i];
        for (size_t j = i + 1; j < n; ++j) {
            if (tarnvell::platform::AnsiCompareStr(c, r.keys[j]) < 0)
                std::swap(c, r.keys[j]);
        }
        r.list[i] = c;
    }
    return r;
}

// Names travel with their keys, but only the name is written back at i. Keys 2, 2, 1 sorted
// ascending therefore end as 2, 2, 2, and the 1 is gone from the key list.
Literal literalByKeys(const Names& list, const Names& keys, bool descending)
{
    Literal r{list, keys};
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        std::string k = r.keys[i];
        std::string m = r.list[i];
        for (size_t j = i + 1; j < n; ++j) {
            const int order = tarnvell::platform::AnsiCompareStr(k, r.keys[j]);
            // Both comparisons are strict, so equal keys do not change places directly; a tie is
            // reordered only when one of its entries is swapped with a third.
            if (descending ? order < 0 : order > 0) {
                std::swap(k, r.keys[j]);
                std::swap(m, r.list[j]);
            }
        }
        r.list[i] = m;
    }
    return r;
}

TEST_F(SortFixture, MatchesTheLiteralExchangeSortOnRandomListsWithTies)
{
    // The fixed seed makes each run use the same lists, so a reported round can be repeated.
    std::mt19937 random(20240501);
    const Names alphabet{"a", "A", "b", "B", "b", "写真", "ｶﾒﾗ", "10", "9", "a-1", "a1", ""};
    for (int round = 0; round < 60; ++round) {
        const size_t n = random() % 40;
        Names list;
        Names keys;
        for (size_t i = 0; i < n; ++i) {
            list.push_back(alphabet[random() % alphabet.size()]
                           + alphabet[random() % alphabet.size()] + std::to_string(i % 3));
            // Gives keys from -1 to 4, so the undated key takes part and lists of up to 39 entries
            // are full of ties.
            keys.push_back(tarnvell::list::keyText(static_cast<int64_t>(random() % 6) - 1));
        }

        listNames(list);
        // The key list still holds the previous round's keys here, so this sort has to build its
        // own from the names. The key sorts below take theirs from list2.
        sorts.SortNameDesc();
        const Literal names = literalNameDesc(list);
        ASSERT_EQ(view.list1.items(), names.list) << "round " << round;
        ASSERT_EQ(view.list2.items(), names.keys) << "round " << round;

        for (bool descending : {false, true}) {
            listNames(list);
            view.list2.clear();
            for (const std::string& key : keys)
                view.list2.add(key);
            if (descending)
                sorts.SortByKeysDesc();
            else
                sorts.SortByKeysAsc();
            const Literal byKeys = literalByKeys(list, keys, descending);
            ASSERT_EQ(view.list1.items(), byKeys.list) << "round " << round;
            ASSERT_EQ(view.list2.items(), byKeys.keys) << "round " << round;
        }
    }
}

TEST_F(SortFixture, EveryOrderMatchesTheLiteralLoopsOnRealFilesWithManyTies)
{
    std::mt19937 random(11);
    // "é" written precomposed and as e + combining accent: different names that
    // the locale comparison holds equal.
    const Names alphabet{"a", "A", "b", "\xC3\xA9", "e\xCC\x81", "写真", "10", "9", "-", ""};
    // If the locale told these two apart, the test would no longer cover different names that tie,
    // so it stops here.
    ASSERT_EQ(tarnvell::platform::AnsiCompareStr(alphabet[3], alphabet[4]), 0);
    for (int round = 0; round < 10; ++round) {
        // The first two rounds force an empty list and a single entry; later ones have up to 300.
        const size_t n = round < 2 ? static_cast<size_t>(round) : random() % 301;
        Names files;
        Names names;
        for (size_t i = 0; i < n; ++i) {
            const std::string file = "r" + std::to_string(round) + "f" + std::to_string(i);
            // Sizes are 0, 3, 6 or 9 bytes, which make units 0, 0, 1 and 2, so files of different
            // sizes tie as well.
            temp.write(file, std::string(random() % 4 * 3, 'x'));
            // A few dates, two of them within one two-second step, one before 1980.
            const int pick = static_cast<int>(random() % 4);
            if (pick == 3)
                setLocalTime(temp.path(file), 1975, 1, 1);
            else
                setLocalTime(temp.path(file), 2020, 1, 1, 12, 0, pick == 2 ? 10 : 4 + pick);
            files.push_back(file);
            names.push_back(alphabet[random() % alphabet.size()]
                            + alphabet[random() % alphabet.size()]);
        }
        std::shuffle(files.begin(), files.end(), random);

        for (int item = 3; item <= 6; ++item) {
            listNames(files);
            view.list2.clear();
            if (item <= 4)
                sorts.MakeSizeKeys();
            else
                sorts.MakeDateKeys();
            // Keys are taken in list order before the pick, as input for the reference; the pick
            // then makes its own again. Even items are the descending ones.
            const Names keys = view.list2.items();
            view.list2.clear();
            EXPECT_EQ(pick(item), literalByKeys(files, keys, item % 2 == 0).list)
                << "round " << round << " item " << item;
            EXPECT_EQ(view.list2.items(), literalByKeys(files, keys, item % 2 == 0).keys)
                << "round " << round << " item " << item;
        }
        // These names have no files behind them, which the name order does not need.
        listNames(names);
        const Literal expected = literalNameDesc(names);
        EXPECT_EQ(pick(2), expected.list) << "round " << round;
        EXPECT_EQ(view.list2.items(), expected.keys) << "round " << round;
    }
}

// The exchange sort as written, on integer keys: for each position i and each
// later j the entries change places when out of order, with the entry of i held
// aside. Gives where each entry ends (original positions) and what the key list
// holds afterwards, the reference for exchangeSortOrder.
struct LiteralOrder {
    // Both hold original positions. They can differ, since a key slot keeps its old value where
    // the order is filled in.
    std::vector<int> order;
    std::vector<int> keySlots;
};

// Ranks 1, 1, 0 ascending give the order 2, 1, 0 but the key slots 0, 1, 0: position 2 was taken
// out as the held key and not written back.
LiteralOrder literalExchangeSort(const std::vector<int>& ranks, bool descending)
{
    const size_t n = ranks.size();
    LiteralOrder r{std::vector<int>(n), std::vector<int>(n)};
    for (size_t i = 0; i < n; ++i)
        r.order[i] = r.keySlots[i] = static_cast<int>(i);
    const auto outOfOrder = [&](int held, int later) {
        const int a = ranks[static_cast<size_t>(held)];
        const int b = ranks[static_cast<size_t>(later)];
        return descending ? a < b : a > b;
    };
    for (size_t i = 0; i < n; ++i) {
        int key = r.keySlots[i];
        int name = r.order[i];
        for (size_t j = i + 1; j < n; ++j) {
            if (outOfOrder(key, r.keySlots[j])) {
                std::swap(key, r.keySlots[j]);
                std::swap(name, r.order[j]);
            }
        }
        r.order[i] = name;
    }
    return r;
}

// The first 20 rounds use lengths 0 to 19, later ones up to 300. The number of distinct ranks is
// drawn modulo n + 1, not n, so that an empty list does not divide by zero.
TEST(ExchangeSortOrder, MatchesTheLiteralLoopOnRandomListsWithManyTies)
{
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        const size_t n = round < 20 ? static_cast<size_t>(round) : random() % 301;
        // Few distinct keys make long runs of ties; many make ties rare.
        const int distinct = 1 + static_cast<int>(random() % (round % 3 == 0 ? 4 : n + 1));
        std::vector<int> ranks(n);
        for (int& rank : ranks)
            rank = static_cast<int>(random() % static_cast<unsigned>(distinct));
        for (bool descending : {false, true}) {
            std::vector<int> keySlots;
            const std::vector<int> order =
                tarnvell::list::exchangeSortOrder(ranks, descending, &keySlots);
            const LiteralOrder expected = literalExchangeSort(ranks, descending);
            ASSERT_EQ(order, expected.order) << "round " << round << " descending " << descending;
            ASSERT_EQ(keySlots, expected.keySlots)
                << "round " << round << " descending " << descending;
        }
    }
}

TEST(ExchangeSortOrder, NamedCases)
{
    struct Case {
        std::vector<int> ranks;
        bool descending;
        // Original positions from first to last: 2, 1, 0 means the third entry comes first.
        std::vector<int> order;
    };
    const Case cases[] = {
        // Keys 2, 2, 1: ascending carries A past B, descending keeps them.
        {{1, 1, 0}, false, {2, 1, 0}},
        {{1, 1, 0}, true, {0, 1, 2}},
        // b.jpg, a.jpg, c.jpg by name, descending: c.jpg, b.jpg, a.jpg.
        {{1, 0, 2}, true, {2, 0, 1}},
        {{}, false, {}},
        {{0}, true, {0}},
    };
    for (const Case& c : cases) {
        std::vector<int> keySlots;
        EXPECT_EQ(tarnvell::list::exchangeSortOrder(c.ranks, c.descending, &keySlots), c.order);
        EXPECT_EQ(keySlots, literalExchangeSort(c.ranks, c.descending).keySlots);
    }
}

TEST(KeyText, PadsToTenCharactersWithTheSignAfterTheZeros)
{
    EXPECT_EQ(tarnvell::list::keyText(1234), "0000001234");
    EXPECT_EQ(tarnvell::list::keyText(-1), "00000000-1");
    // Ten digits fill the width exactly, so the largest unsigned 32-bit value gets no padding.
    EXPECT_EQ(tarnvell::list::keyText(4294967295), "4294967295");
    EXPECT_EQ(tarnvell::list::keyText(7, 12), "000000000007");
    // The mark for an undated file has to stay -1; read as unsigned it would become 4294967295 and
    // sort after every date.
    EXPECT_EQ(tarnvell::list::dateKeyValue(-1), -1);
    // 2044-01-01: the year's top bit makes the packed value negative.
    EXPECT_EQ(tarnvell::list::dateKeyValue(static_cast<int32_t>(0x80210000u)), 0x80210000);
}

} // namespace
