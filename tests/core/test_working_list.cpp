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
    EXPECT_THROW(list.item(2), platform::ListIndexError);
    EXPECT_THROW(list.setItem(-1, "x"), platform::ListIndexError);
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
    const std::string latin1 = "caf\xe9.jpg";
    list.add("b.jpg");
    list.add(latin1);
    list.setSorted(true);
    list.setItem(0, list.item(0));
    Names items = list.items();
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (Names{"b.jpg", latin1}));
    EXPECT_FALSE(shownTexts(list)[0].empty());
    EXPECT_FALSE(shownTexts(list)[1].empty());
}

TEST(WorkingListTest, TenThousandSortedAddsGiveTheStableCaseBlindOrder)
{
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
    std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return platform::compareCaseBlind(a, b) < 0;
    });
    EXPECT_EQ(list.items(), expected);
    EXPECT_EQ(list.rowCount(), 10000);
}

} // namespace
} // namespace tarnvell::test
