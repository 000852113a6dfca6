// The plan's name table: every name found with its value after the table grew
// many times, names that are not there not found, the first value kept.
#include "core/NameTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tarnvell::core::NameTable;

TEST(NameTable, FindsEveryNameAfterGrowingAndKeepsTheFirstValue)
{
    NameTable table; // nothing reserved: it grows as names come
    constexpr int kNames = 20000;
    for (int i = 0; i < kNames; ++i)
        ASSERT_EQ(table.insert("IMG_" + std::to_string(i) + ".jpg", i), i);
    EXPECT_EQ(table.size(), static_cast<size_t>(kNames));
    for (int i = 0; i < kNames; ++i)
        ASSERT_EQ(table.find("IMG_" + std::to_string(i) + ".jpg"), i) << i;
    // Prefixes, longer names, another case, the empty name: not there.
    for (const char* absent : {"IMG_1", "IMG_1.jpg.", "img_1.jpg", "", "IMG_20000.jpg"})
        EXPECT_EQ(table.find(absent), NameTable::kAbsent) << absent;

    EXPECT_EQ(table.insert("IMG_7.jpg", -5), 7);
    table.assign("IMG_7.jpg", -1);
    EXPECT_EQ(table.find("IMG_7.jpg"), -1);
    table.assign("not there", 3);
    EXPECT_FALSE(table.contains("not there"));
    EXPECT_EQ(table.size(), static_cast<size_t>(kNames));

    // A copy is its own table.
    NameTable copy = table;
    copy.insert("new.jpg", 1);
    EXPECT_TRUE(copy.contains("IMG_19999.jpg"));
    EXPECT_FALSE(table.contains("new.jpg"));
}

} // namespace
