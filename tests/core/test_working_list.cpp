// The working list the list widgets display: names as bytes, the list's own
// sorting setting with its cached collation keys, and the selected position.
#include "core/WorkingList.h"
#include "platform/Collation.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace tarnvell::test {
namespace {

using Names = std::vector<std::string>;

// What a view of the list shows, row by row.
Names shownTexts(const core::WorkingList& list)
{
    // Goes through the model's index and data calls, so a row count or display text out of step
    // with items() shows up.
    Names texts;
    for (int row = 0; row < list.rowCount(); ++row)
        texts.push_back(list.data(list.index(row), Qt::DisplayRole).toString().toStdString());
    return texts;
}

TEST(WorkingListTest, SortedAddsGoToTheirCaseBlindPlaceAfterTheirEquals)
{
    core::WorkingList list;
    list.setSorted(true);
    for (const char* name : {"b.jpg", "A.jpg", "c.jpg", "a.jpg", "B.JPG"})
        list.add(name);
    const Names expected = {"A.jpg", "a.jpg", "b.jpg", "B.JPG", "c.jpg"};
    EXPECT_EQ(list.items(), expected);
    EXPECT_EQ(shownTexts(list), expected);
}

TEST(WorkingListTest, UnsortedAddsAppendAndSwitchingSortOnReSorts)
{
    core::WorkingList list;
    for (const char* name : {"c", "a", "b"})
        list.add(name);
    EXPECT_EQ(list.items(), (Names{"c", "a", "b"}));
    list.setSorted(true);
    EXPECT_EQ(list.items(), (Names{"a", "b", "c"}));
    EXPECT_EQ(shownTexts(list), (Names{"a", "b", "c"}));
    // Switching sorting off leaves the entries where they are and affects later adds only: "0"
    // would sort first but is appended.
    list.setSorted(false);
    list.add("0");
    EXPECT_EQ(list.items(), (Names{"a", "b", "c", "0"}));
}

TEST(WorkingListTest, ReplacingAnEntryNeverMovesIt)
{
    core::WorkingList list;
    list.setSorted(true);
    for (const char* name : {"a", "b", "c"})
        list.add(name);
    list.setItem(0, "z");
    EXPECT_EQ(list.items(), (Names{"z", "b", "c"}));
    EXPECT_EQ(shownTexts(list), (Names{"z", "b", "c"}));
    // The list is now z, b, c, which is out of order. A scan from the front would stop at z and
    // put bb first; a halving search meets b, then c, and puts it between them. The expected list
    // fixes the second result.
    list.add("bb");
    EXPECT_EQ(list.items(), (Names{"z", "b", "bb", "c"}));
}

TEST(WorkingListTest, RemoveClearAndPositionsThatNameNoEntry)
{
    core::WorkingList list;
    for (const char* name : {"a", "b", "c"})
        list.add(name);
    list.remove(1);
    EXPECT_EQ(list.items(), (Names{"a", "c"}));
    EXPECT_EQ(shownTexts(list), (Names{"a", "c"}));
    // Position 2 was valid until the removal left two entries, 0 and 1.
    EXPECT_THROW(list.item(2), platform::ListIndexError);
    EXPECT_THROW(list.setItem(-1, "x"), platform::ListIndexError);
    // -1 stands for no selection. Adding and removing entries has not made one, and clear() must
    // bring a list with a selection back to it.
    EXPECT_EQ(list.selectedIndex(), -1);
    list.setSelectedIndex(1);
    EXPECT_EQ(list.selectedIndex(), 1);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.selectedIndex(), -1);
}

TEST(WorkingListTest, NamesThatAreNotUtf8KeepTheirBytesThroughSortingAndReplacing)
{
    core::WorkingList list;
    // A lone E9 byte followed by a dot is not valid UTF-8, so a round trip through a Unicode
    // string could not give the byte back.
    const std::string latin1 = "caf\xe9.jpg";
    list.add("b.jpg");
    list.add(latin1);
    list.setSorted(true);
    list.setItem(0, list.item(0));
    // Sorted again by plain bytes, because the test doesn't fix where collation puts the invalid
    // name, only that its bytes survive.
    Names items = list.items();
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (Names{"b.jpg", latin1}));
    EXPECT_FALSE(shownTexts(list)[0].empty());
    EXPECT_FALSE(shownTexts(list)[1].empty());
}

TEST(WorkingListTest, TenThousandSortedAddsGiveTheStableCaseBlindOrder)
{
    // A fixed seed gives the same names on every run. About a third start with a small i, so some
    // names can differ by case alone.
    std::mt19937 random(7);
    Names names;
    for (int i = 0; i < 10000; ++i) {
        std::string name = "IMG_" + std::to_string(random() % 100000);
        if (random() % 3 == 0)
            name[0] = 'i';
        names.push_back(name + ".jpg");
    }
    core::WorkingList list;
    list.setSorted(true);
    for (const std::string& name : names)
        list.add(name);
    Names expected = names;
    // A stable sort keeps equal names in order of arrival, which is the order single adds must
    // give by going behind their equals.
    std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return platform::compareCaseBlind(a, b) < 0;
    });
    EXPECT_EQ(list.items(), expected);
    EXPECT_EQ(list.rowCount(), 10000);
}

// Counts the model's row inserts and resets, as a view would be told of them.
struct ModelNotices {
    explicit ModelNotices(core::WorkingList& list)
    {
        QObject::connect(&list, &QAbstractItemModel::rowsInserted, [this] { ++inserts; });
        QObject::connect(&list, &QAbstractItemModel::modelReset, [this] { ++resets; });
    }
    int inserts = 0;
    int resets = 0;
};

TEST(WorkingListTest, AddingManyAtOnceGivesTheOrderOfAddingThemOneByOne)
{
    // Names that collate equal case-blind (case, NFC "é" against "e" + U+0301),
    // names whose bytes are not UTF-8, and repeats, in random arrival orders.
    const Names pool = {"a.jpg", "A.jpg", "A.JPG", "b.jpg", "B.jpg", "caf\xc3\xa9.jpg",
                        "cafe\xcc\x81.jpg", "CAF\xc3\x89.jpg", "caf\xe9.jpg", "caf\xe8.jpg",
                        "\xff\xfe.jpg", "\x80.jpg", "10.jpg", "9.jpg", "IMG_0001.jpg",
                        "img_0001.jpg", "z", "Z", ""};
    std::mt19937 random(12);
    for (int round = 0; round < 200; ++round) {
        // Between 0 and 7 entries are present and 0 to 39 are added, so empty lists and empty
        // additions occur too.
        const size_t present = random() % 8;
        const size_t added = random() % 40;
        Names first;
        Names names;
        for (size_t i = 0; i < present; ++i)
            first.push_back(pool[random() % pool.size()]);
        for (size_t i = 0; i < added; ++i)
            names.push_back(pool[random() % pool.size()]);
        // Sorted, unsorted, and sorted after a replacement left the entries out of order.
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE("round " + std::to_string(round) + ", mode " + std::to_string(mode));
            core::WorkingList oneByOne;
            core::WorkingList atOnce;
            for (core::WorkingList* list : {&oneByOne, &atOnce}) {
                list->setSorted(mode != 1);
                for (const std::string& name : first)
                    list->add(name);
                // One entry alone can't be out of order, so the replacement needs at least two.
                if (mode == 2 && list->count() > 1)
                    list->setItem(0, "zzz");
                if (list->count() > 0)
                    list->setSelectedIndex(list->count() / 2);
            }
            // Remembers the name and not the position, because entries added ahead of the selected
            // one push it down.
            const std::string selectedName =
                atOnce.count() > 0 ? atOnce.item(atOnce.selectedIndex()) : std::string();
            for (const std::string& name : names)
                oneByOne.add(name);
            // Connected after the setup, so only the notices of addAll are counted.
            ModelNotices notices(atOnce);
            atOnce.addAll(names);
            EXPECT_EQ(atOnce.items(), oneByOne.items());
            EXPECT_EQ(shownTexts(atOnce), shownTexts(oneByOne));
            // A whole addition must reach views as a single insert or a single reset. Adding
            // nothing, or adding to a list left out of order, is not held to this.
            if (mode != 2 && !names.empty()) {
                EXPECT_EQ(notices.resets + notices.inserts, 1);
            }
            // Later adds still find their place the same way.
            oneByOne.add("b.JPG");
            atOnce.add("b.JPG");
            EXPECT_EQ(atOnce.items(), oneByOne.items());
            if (!first.empty()) {
                // Stops here when the selection is lost, because item() throws for -1.
                ASSERT_GE(atOnce.selectedIndex(), 0);
                EXPECT_EQ(atOnce.item(atOnce.selectedIndex()), selectedName);
            }
        }
    }
}

TEST(WorkingListTest, ReplacingAllEntriesIsOneResetThatKeepsTheSelectedPosition)
{
    for (bool sorted : {false, true}) {
        core::WorkingList list;
        list.setSorted(sorted);
        for (const char* name : {"a", "b", "c"})
            list.add(name);
        list.setSelectedIndex(1);
        ModelNotices notices(list);
        list.replaceAll({"z", "caf\xe9", "a"});
        EXPECT_EQ(list.items(), (Names{"z", "caf\xe9", "a"}));
        EXPECT_EQ(notices.resets, 1);
        // The position stays, not the entry: row 1 was b and now holds the new name. This differs
        // from addAll, where the selection follows its entry.
        EXPECT_EQ(list.selectedIndex(), 1);
        // Entries written while sorted stay put, and a later add still finds
        // its place by the written names, as after setItem.
        core::WorkingList oneByOne;
        // The same three names are written one at a time with setItem, giving a list to compare
        // with after the next add.
        oneByOne.setSorted(sorted);
        for (const char* name : {"a", "b", "c"})
            oneByOne.add(name);
        oneByOne.setItem(0, "z");
        oneByOne.setItem(1, "caf\xe9");
        oneByOne.setItem(2, "a");
        list.add("b");
        oneByOne.add("b");
        EXPECT_EQ(list.items(), oneByOne.items());
        // The number of names must equal the number of entries. The list holds four by now, so a
        // single name is refused.
        EXPECT_THROW(list.replaceAll({"a"}), platform::ListIndexError);
    }
}

} // namespace
} // namespace tarnvell::test
