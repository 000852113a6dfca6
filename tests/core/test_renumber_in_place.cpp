/*
 * Runs renames on real files in a temporary folder where new names collide with names still in
 * use, and checks the notice shown before the run and the folder afterwards. Each test builds a
 * state, a fake view, scripted message boxes and a BatchRun, fills the fields and the list,
 * scripts any answers and only then calls execute(). The parameterized test takes the way through
 * temporary names where it is offered; the two RenumberNotice tests cover going back at the notice
 * and a run that needs no notice.
 */
#include "core/BatchRun.h"
#include "doubles/FakeMainView.h"
#include "doubles/FixedClock.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>


#include <map>
#include <string>
#include <vector>

namespace {

using tarnvell::core::BatchRun;
using tarnvell::core::Field;
using tarnvell::core::JobState;
using tarnvell::platform::MsgResult;
using tarnvell::platform::ScriptedMessageBoxes;
using tarnvell::test::FakeMainView;
using tarnvell::test::FixedClock;
using tarnvell::test::folderContents;
using tarnvell::test::readFile;
using tarnvell::test::TempFolder;

// Each file holds its original name, so where it ended shows who went where.
struct RenumberCase {
    const char* what;
    std::vector<std::string> files; // the folder, each file holding its name
    std::vector<std::string> list;
    int32_t start;
    // 3 asks about each file, so perFileAnswers then has one answer per list entry; 1 asks nothing
    // and the answers stay empty.
    int32_t confirmMode;
    std::vector<MsgResult> perFileAnswers;
    std::map<std::string, std::string> after; // name -> original name
    // A file answered No is skipped and gets no failure box, so it is not counted here.
    size_t failureBoxes;
    // No file of a chain ending at a file outside the run can move: only going
    // on as specified is offered.
    bool temporariesOffered = true;
    // With step 5 from 1 the numbers are 1, 6, 11 and 16, which one digit cuts to 1, 6, 1 and 6.
    int32_t step = 1;
};

// A file that stays put blocks those behind it. In the broken chain x, p1 and p2 want p1, p2 and
// p3, but p3.jpg is not in the list and stays, so all three fail. A No does the same: with p3 kept
// in place, p2 cannot become p3 and p1 cannot become p2, which makes two failure boxes.
const RenumberCase kCases[] = {
    {"shift by one",
     {"p1.jpg", "p2.jpg", "p3.jpg"},
     {"p1.jpg", "p2.jpg", "p3.jpg"},
     2,
     1,
     {},
     {{"p2.jpg", "p1.jpg"}, {"p3.jpg", "p2.jpg"}, {"p4.jpg", "p3.jpg"}},
     0},
    {"reverse",
     {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"},
     {"p4.jpg", "p3.jpg", "p2.jpg", "p1.jpg"},
     1,
     1,
     {},
     {{"p1.jpg", "p4.jpg"}, {"p2.jpg", "p3.jpg"}, {"p3.jpg", "p2.jpg"}, {"p4.jpg", "p1.jpg"}},
     0},
    {"swap",
     {"p0.jpg", "p1.jpg"},
     {"p1.jpg", "p0.jpg"},
     0,
     1,
     {},
     {{"p0.jpg", "p1.jpg"}, {"p1.jpg", "p0.jpg"}},
     0},
    {"cycle of three",
     {"p0.jpg", "p1.jpg", "p2.jpg"},
     {"p1.jpg", "p2.jpg", "p0.jpg"},
     0,
     1,
     {},
     {{"p0.jpg", "p1.jpg"}, {"p1.jpg", "p2.jpg"}, {"p2.jpg", "p0.jpg"}},
     0},
    {"chain broken by a file outside the run",
     {"p1.jpg", "p2.jpg", "p3.jpg", "x.jpg"},
     {"x.jpg", "p1.jpg", "p2.jpg"},
     1,
     1,
     {},
     {{"p1.jpg", "p1.jpg"}, {"p2.jpg", "p2.jpg"}, {"p3.jpg", "p3.jpg"}, {"x.jpg", "x.jpg"}},
     3,
     false},
    {"cycle of three, each file asked, the middle answered No",
     {"p0.jpg", "p1.jpg", "p2.jpg"},
     {"p1.jpg", "p2.jpg", "p0.jpg"},
     0,
     3,
     {MsgResult::Ok, MsgResult::No, MsgResult::Ok},
     {{"p0.jpg", "p0.jpg"}, {"p1.jpg", "p1.jpg"}, {"p2.jpg", "p2.jpg"}},
     2},
    {"shift by one, each file asked, all answered Yes",
     {"p1.jpg", "p2.jpg", "p3.jpg"},
     {"p1.jpg", "p2.jpg", "p3.jpg"},
     2,
     3,
     {MsgResult::Ok, MsgResult::Ok, MsgResult::Ok},
     {{"p2.jpg", "p1.jpg"}, {"p3.jpg", "p2.jpg"}, {"p4.jpg", "p3.jpg"}},
     0},
    {"shift by one, each file asked, the last answered No",
     {"p1.jpg", "p2.jpg", "p3.jpg"},
     {"p1.jpg", "p2.jpg", "p3.jpg"},
     2,
     3,
     {MsgResult::Ok, MsgResult::Ok, MsgResult::No},
     {{"p1.jpg", "p1.jpg"}, {"p2.jpg", "p2.jpg"}, {"p3.jpg", "p3.jpg"}},
     2},
    // Numbered 1, 6, 1, 6: two entries want p1.jpg, whose file waits aside
    // for its own new name until it is asked last. The first of the two gets
    // the name, the second fails; m.jpg is gone.
    {"two entries waiting for the same file, each file asked",
     {"a.jpg", "b.jpg", "p1.jpg"},
     {"a.jpg", "m.jpg", "b.jpg", "p1.jpg"},
     1,
     3,
     {MsgResult::Ok, MsgResult::Ok, MsgResult::Ok, MsgResult::Ok},
     {{"p1.jpg", "a.jpg"}, {"b.jpg", "b.jpg"}, {"p6.jpg", "p1.jpg"}},
     2,
     true,
     5},
};

class RenumberInPlace : public ::testing::TestWithParam<RenumberCase> {};

TEST_P(RenumberInPlace, EndsAsTheTemporariesPromiseAndLeavesNoTemporary)
{
    const RenumberCase& c = GetParam();
    TempFolder dir;
    for (const std::string& name : c.files)
        dir.write(name, name);
    JobState state;
    FakeMainView view(state);
    tarnvell::test::applyStartupDefaults(state, view);
    ScriptedMessageBoxes boxes;
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 15, 7))};
    BatchRun run(state, view, view.naming, boxes, clock);
    // Without the notice there would be no choice box for the scripted choice to answer.
    run.setNoticeBeforeRun(true);
    view.setFirstLine(Field::NamePart, "p");
    view.setFirstLine(Field::Extension, "jpg");
    view.setFirstLine(Field::Digits, "1");
    view.naming.startValueScrolled(c.start);
    state.StepValue = c.step;
    state.ConfirmMode = c.confirmMode;
    view.select(dir.folder(), {});
    // List order decides the numbers, so the names are added in the case's own order, and
    // FileCount is then set to match the list.
    for (const std::string& name : c.list)
        view.list1.add(name);
    state.FileCount = view.list1.count();
    // Choice 0 goes on as specified; where temporaries are offered they are choice 1.
    boxes.choose(c.temporariesOffered ? 1 : 0); // through temporary names where offered
    for (MsgResult answer : c.perFileAnswers)
        boxes.answer(answer);

    run.execute();

    // front() below needs at least one box, so this has to stop the test.
    ASSERT_FALSE(boxes.shown().empty()) << c.what;
    EXPECT_EQ(boxes.shown().front().type, ScriptedMessageBoxes::Type::Choice) << c.what;
    EXPECT_EQ(boxes.shown().front().choices.size(), c.temporariesOffered ? 3u : 2u) << c.what;
    // The whole folder is compared, so a temporary name left behind would show as an extra entry.
    EXPECT_EQ(folderContents(dir.folder()), c.after) << c.what;
    size_t failures = 0;
    for (const auto& box : boxes.shown())
        failures += box.text.rfind("名変失敗", 0) == 0 ? 1 : 0;
    EXPECT_EQ(failures, c.failureBoxes) << c.what;
    // An answer left over would mean that fewer questions were asked than the case expects.
    EXPECT_TRUE(boxes.allAnswersUsed()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, RenumberInPlace, ::testing::ValuesIn(kCases));

// Twelve entries numbered from 0 with one digit give p0 to p9, then p0 and p1 again: two repeated
// numbers. The fourth entry wants p3.jpg, which a file outside the list holds: one existing name.
// No listed file holds a name another entry wants, so temporaries would not help and only two
// choices are shown.
TEST(RenumberNotice, TellsTheCountAndReasonsAndGoingBackTouchesNothing)
{
    TempFolder dir;
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        names.push_back("a" + std::to_string(i + 10) + ".jpg");
        dir.write(names.back(), names.back());
    }
    dir.write("p3.jpg", "outside");
    JobState state;
    FakeMainView view(state);
    tarnvell::test::applyStartupDefaults(state, view);
    ScriptedMessageBoxes boxes;
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 15, 7))};
    BatchRun run(state, view, view.naming, boxes, clock);
    run.setNoticeBeforeRun(true);
    view.setFirstLine(Field::NamePart, "p");
    view.setFirstLine(Field::Extension, "jpg");
    view.setFirstLine(Field::Digits, "1");
    view.select(dir.folder(), {});
    for (const std::string& name : names)
        view.list1.add(name);
    state.FileCount = view.list1.count();
    const auto before = folderContents(dir.folder());

    run.execute(); // the notice's default: go back

    ASSERT_EQ(boxes.shown().size(), 1u);
    const auto& notice = boxes.shown().front();
    EXPECT_EQ(notice.type, ScriptedMessageBoxes::Type::Choice);
    EXPECT_NE(notice.text.find("2 件は番号が重なるため失敗します（桁数 1）"), std::string::npos)
        << notice.text;
    EXPECT_NE(notice.text.find("1 件は同名のファイルが既にあるため失敗します"), std::string::npos)
        << notice.text;
    EXPECT_EQ(notice.choices, (std::vector<std::string>{"このまま実行", "戻る"}));
    EXPECT_EQ(folderContents(dir.folder()), before);
    // A run that goes ahead empties the list, so twelve names still there show that none was
    // started.
    EXPECT_EQ(view.list1.count(), 12);
}

TEST(RenumberNotice, NoBoxWhenNothingIsPredictedToFail)
{
    TempFolder dir;
    dir.write("a.jpg", "a");
    JobState state;
    FakeMainView view(state);
    tarnvell::test::applyStartupDefaults(state, view);
    // With no question for each file, any box shown would have to be a notice or a failure.
    state.ConfirmMode = 1;
    ScriptedMessageBoxes boxes;
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 15, 7))};
    BatchRun run(state, view, view.naming, boxes, clock);
    run.setNoticeBeforeRun(true);
    view.setFirstLine(Field::NamePart, "p");
    view.setFirstLine(Field::Extension, "jpg");
    view.select(dir.folder(), {"a.jpg"});

    run.execute();

    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(readFile(dir.path("p0000.jpg")), "a");
}

} // namespace
