// The size and date orders with the files' statuses read ahead after the
// selection: a file changed between the selection and the click gives exactly
// what reading its key at the click gives (the same list, key list, error box
// text, SortMode and help context), and only the changed file is looked at
// again.
#include "core/JobState.h"
#include "list/SortOrders.h"
#include "platform/Error.h"
#include "platform/FileStatusesAhead.h"
#include "doubles/FakeMainView.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tarnvell::core::JobState;
using tarnvell::list::SortOrders;
using tarnvell::platform::FileStatusesAhead;
using tarnvell::test::FakeMainView;
using tarnvell::test::TempFolder;
using Names = std::vector<std::string>;

void setTimes(const std::string& path, time_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

void writeSized(const std::string& path, off_t size, time_t seconds)
{
    const int handle = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(handle, 0) << path;
    ASSERT_EQ(ftruncate(handle, size), 0);
    close(handle);
    setTimes(path, seconds);
}

// What one pick of an order leaves.
struct Outcome {
    Names list;
    Names keys;
    std::string error;
    int sortMode = 0;
    int helpContext = 0;
    bool operator==(const Outcome&) const = default;
};

// One window's side: the list, its state and the orders.
struct Side {
    explicit Side(FileStatusesAhead* ahead) : view(state), sorts(state, view)
    {
        view.ahead = ahead;
    }
    void select(const std::string& folder, const Names& names)
    {
        view.list1.clear();
        view.list1.addAll(Names(names));
        state.SourceFolder = folder;
        state.FileCount = view.list1.count();
        view.filesChosen();
    }
    Outcome pick(int item)
    {
        view.helpContext = 2;
        Outcome outcome;
        try {
            sorts.orderChosen(item);
        } catch (const tarnvell::platform::InOutError& error) {
            outcome.error = error.message();
        }
        outcome.list = view.list1.items();
        outcome.keys = view.list2.items();
        outcome.sortMode = state.SortMode;
        outcome.helpContext = view.helpContext;
        return outcome;
    }
    JobState state;
    FakeMainView view;
    SortOrders sorts;
};

constexpr int kFiles = 300; // several batches, so both threads read
constexpr int kChanged = 150; // where the changed file stands in the selection
const time_t kBase = 1'600'000'000;

// The ways a file changes after the selection, each with what it does.
struct Change {
    const char* what;
    std::function<void(const TempFolder&, const std::string& name)> make;
};

const Change kChanges[] = {
    {"removed", [](const TempFolder& f, const std::string& n) { unlink(f.path(n).c_str()); }},
    {"truncated", [](const TempFolder& f, const std::string& n) { truncate(f.path(n).c_str(), 0); }},
    {"grown",
     [](const TempFolder& f, const std::string& n) { truncate(f.path(n).c_str(), 1 << 20); }},
    {"given an earlier time",
     [](const TempFolder& f, const std::string& n) {
         const struct timespec times[2] = {{0, UTIME_OMIT}, {kBase - 86400 * 400, 0}};
         utimensat(AT_FDCWD, f.path(n).c_str(), times, 0);
     }},
    {"replaced by a file renamed over it",
     [](const TempFolder& f, const std::string& n) {
         writeSized(f.path("incoming"), 5, kBase + 86400 * 900);
         rename(f.path("incoming").c_str(), f.path(n).c_str());
     }},
    {"removed and written anew",
     [](const TempFolder& f, const std::string& n) {
         unlink(f.path(n).c_str());
         writeSized(f.path(n), 4000, kBase - 5);
     }},
    {"replaced by a folder",
     [](const TempFolder& f, const std::string& n) {
         unlink(f.path(n).c_str());
         mkdir(f.path(n).c_str(), 0755);
     }},
};

class SortKeysAhead : public ::testing::TestWithParam<std::tuple<int, bool>> {
protected:
    SortKeysAhead() : atClick(nullptr), readAhead(&ahead) {}

    // Files of sizes and times with many ties, listed shuffled.
    Names makeFiles()
    {
        std::mt19937 random(11);
        Names names;
        for (int i = 0; i < kFiles; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%03d.jpg", i);
            writeSized(files.path(name), static_cast<off_t>(random() % 40),
                       kBase + static_cast<time_t>(random() % 20) * 2);
            names.emplace_back(name);
        }
        std::shuffle(names.begin(), names.end(), random);
        return names;
    }

    TempFolder files;
    FileStatusesAhead ahead;
    Side atClick;
    Side readAhead;
};

TEST_P(SortKeysAhead, AChangedFileGivesWhatAReadAtTheClickGives)
{
    const auto [changeIndex, duringTheRead] = GetParam();
    const Change& change = kChanges[changeIndex];
    SCOPED_TRACE(std::string(change.what) + (duringTheRead ? ", during the read ahead" : ""));
    const Names names = makeFiles();
    const std::string changed = names[kChanged];
    if (duringTheRead) {
        // Changed while the read ahead goes on, just after its own look.
        ahead.setAfterLook([&](size_t index) {
            if (index == kChanged)
                change.make(files, changed);
        });
    }
    readAhead.select(files.folder(), names);
    if (!ahead.readingAhead())
        GTEST_SKIP() << "the temporary folder cannot be watched here";
    ahead.waitUntilRead();
    if (!duringTheRead)
        change.make(files, changed);
    atClick.select(files.folder(), names);

    bool first = true;
    for (int item : {3, 4, 5, 6, 3}) {
        SCOPED_TRACE(item);
        const Outcome expected = atClick.pick(item);
        EXPECT_EQ(readAhead.pick(item), expected);
        if (first) {
            // Only the changed file was looked at again.
            EXPECT_EQ(ahead.looksAtLastAnswer(), 1u);
            first = false;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryChange, SortKeysAhead,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kChanges))),
                                            ::testing::Bool()));

// Files reached through a second name (a symbolic link, another hard link)
// can change without any change in the folder: they are read at every click.
TEST(SortKeysAheadLinks, FilesReachedThroughAnotherNameAreReadAtTheClick)
{
    TempFolder files;
    TempFolder elsewhere;
    writeSized(files.path("a.jpg"), 100, kBase);
    writeSized(files.path("b.jpg"), 200, kBase + 10);
    writeSized(elsewhere.path("target.jpg"), 300, kBase + 20);
    ASSERT_EQ(symlink(elsewhere.path("target.jpg").c_str(), files.path("link.jpg").c_str()), 0);
    ASSERT_EQ(link(files.path("b.jpg").c_str(), elsewhere.path("b-too.jpg").c_str()), 0);
    const Names names{"link.jpg", "b.jpg", "a.jpg"};

    FileStatusesAhead ahead;
    Side atClick(nullptr);
    Side readAhead(&ahead);
    readAhead.select(files.folder(), names);
    if (!ahead.readingAhead())
        GTEST_SKIP() << "the temporary folder cannot be watched here";
    ahead.waitUntilRead();
    atClick.select(files.folder(), names);
    EXPECT_EQ(readAhead.pick(3), atClick.pick(3));
    EXPECT_EQ(readAhead.view.list1.items(), (Names{"a.jpg", "b.jpg", "link.jpg"}));

    // Both change through their other names only.
    ASSERT_EQ(truncate(elsewhere.path("target.jpg").c_str(), 1), 0);
    ASSERT_EQ(truncate(elsewhere.path("b-too.jpg").c_str(), 2), 0);
    const Outcome expected = atClick.pick(3);
    EXPECT_EQ(readAhead.pick(3), expected);
    EXPECT_EQ(expected.list.back(), "a.jpg"); // the other two are now the smallest
    EXPECT_EQ(ahead.looksAtLastAnswer(), 2u);
}

// Reading at the click with both threads: the first entry in list order that
// fails is the one reported, and the keys before it stay, whichever thread
// looked at what.
TEST(SortKeysAtTheClick, TheFirstFailingEntryInListOrderFailsTheSizeOrder)
{
    TempFolder files;
    Names names;
    for (int i = 0; i < 1000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "g%04d", i);
        writeSized(files.path(name), i % 7, kBase);
        names.emplace_back(name);
    }
    unlink(files.path("g0900").c_str());
    unlink(files.path("g0700").c_str());
    files.makeDir("g0700");
    Side side(nullptr);
    side.select(files.folder(), names);
    const Outcome outcome = side.pick(4);
    EXPECT_EQ(outcome.error, "ファイルへのアクセスが拒否されました");
    EXPECT_EQ(outcome.list, names);
    EXPECT_EQ(outcome.keys.size(), 700u);
    EXPECT_EQ(outcome.sortMode, 4);
    EXPECT_EQ(outcome.helpContext, 2);
}

} // namespace
