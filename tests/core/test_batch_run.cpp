/*
 * Drives a whole batch run over real files in a temporary folder and checks the files, the job
 * state, the shown boxes and the main view afterwards. A test lists files with select, adjusts the
 * job state or the view's fields, scripts the answers and then calls execute, which reads all of
 * these. Boxes, view and clock are doubles, so questions need no user and times are fixed. A run
 * that gets through its list resets the selection, while one stopped beforehand leaves it
 * standing; expectResetDone and expectNoReset tell the two endings apart.
 */
#include "core/BatchRun.h"
#include "platform/Error.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "doubles/FakeMainView.h"
#include "doubles/FixedClock.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tarnvell::core::BatchRun;
using tarnvell::core::Field;
using tarnvell::core::JobState;
using tarnvell::platform::MsgButtons;
using tarnvell::platform::MsgKind;
using tarnvell::platform::MsgResult;
using tarnvell::platform::ScriptedMessageBoxes;
using tarnvell::test::exists;
using tarnvell::test::FakeMainView;
using tarnvell::test::FixedClock;
using tarnvell::test::readFile;
using tarnvell::test::TempFolder;
using Shown = ScriptedMessageBoxes::Shown;
using Type = ScriptedMessageBoxes::Type;

// Gives the time in whole seconds, dropping the nanoseconds, and a null QDateTime when stat fails,
// so a missing file cannot equal an expected time. stat follows symbolic links, so for a link this
// is the time of the file it points at.
QDateTime lastWrite(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return {};
    return QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
}

// The members are built in the order they are declared, not in the order of the initializer list.
// The run is handed the state, view, boxes and clock, so it must stay declared after them.
class Run : public ::testing::Test {
protected:
    Run() : view(state), run(state, view, view.naming, boxes, clock)
    {
        // The defaults come first because the lines below override some of them. With ConfirmMode
        // 1 a run asks no question about its files, so a test that expects no boxes can demand an
        // empty list. The name part "p" and the extension "txt" give targets such as p0000.txt,
        // the number starting at 0 with four digits.
        tarnvell::test::applyStartupDefaults(state, view);
        state.ConfirmMode = 1;
        view.setFirstLine(Field::NamePart, "p");
        view.setFirstLine(Field::Extension, "txt");
    }

    // Writes the files and lists them as a selection would.
    void select(std::initializer_list<std::string> names)
    {
        // Tests that loop over modes select again in each round, so entries left from the round
        // before must go first.
        view.list1.clear();
        for (const std::string& name : names) {
            // A file that is already there keeps its contents. The link test depends on this:
            // writing through its links would change what they point at.
            if (!exists(dir.path(name)))
                dir.write(name, "contents of " + name);
            view.list1.add(name);
        }
        // The state and the view both hold the folder and the count, and the ending checks look at
        // both, so they are filled alike here.
        state.SourceFolder = dir.folder();
        state.FileCount = view.list1.count();
        view.text[Field::SourceFolder] = dir.folder();
        view.text[Field::FileCount] = std::to_string(state.FileCount);
        view.button3Enabled = true;
        view.radioGroup2Enabled = true;
    }

    // The sort count adds up over the life of the view. A test that runs more than once and checks
    // this ending must set it back to 0 before the next run, or the check for exactly one sort
    // fails.
    void expectResetDone()
    {
        EXPECT_EQ(view.list1.count(), 0);
        EXPECT_EQ(state.FileCount, 0);
        EXPECT_EQ(view.firstLine(Field::SourceFolder), "");
        EXPECT_EQ(view.firstLine(Field::FileCount), "");
        EXPECT_FALSE(view.button3Enabled);
        EXPECT_FALSE(view.radioGroup2Enabled);
        EXPECT_EQ(view.sortCount, 1);
    }

    // The counterpart for a run that stopped early: the list still has the given number of
    // entries, the button can be pressed again and no sort has taken place.
    void expectNoReset(int entries)
    {
        EXPECT_EQ(view.list1.count(), entries);
        EXPECT_EQ(state.FileCount, entries);
        EXPECT_NE(view.firstLine(Field::FileCount), "");
        EXPECT_TRUE(view.button3Enabled);
        EXPECT_EQ(view.sortCount, 0);
    }

    // Names the folder with its closing slash, so a file name can be appended directly. It does
    // not create the folder; tests that need it call mkdir themselves.
    std::string dest(const std::string& sub = "dest") { return dir.folder() + sub + "/"; }

    TempFolder dir;
    JobState state;
    FakeMainView view;
    ScriptedMessageBoxes boxes;
    // The odd second is deliberate input for the stamp test: 10:15:07 must come out as 10:15:06,
    // which an even second could not show.
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 15, 7))};
    BatchRun run;
};

// With a step of 2 the entries are offered the numbers 0, 2 and 4. The refused b.txt keeps its
// name, yet c.txt becomes p0004.txt rather than p0002.txt.
TEST_F(Run, PerFileAnswersSkipAnEntryButUseUpItsNumber)
{
    select({"a.txt", "b.txt", "c.txt"});
    state.StepValue = 2;
    state.ConfirmMode = 3;
    boxes.answers({MsgResult::Ok, MsgResult::No, MsgResult::Ok});

    run.execute();

    EXPECT_EQ(readFile(dir.path("p0000.txt")), "contents of a.txt");
    EXPECT_EQ(readFile(dir.path("b.txt")), "contents of b.txt");
    EXPECT_EQ(readFile(dir.path("p0004.txt")), "contents of c.txt");
    EXPECT_FALSE(exists(dir.path("p0002.txt")));
    EXPECT_FALSE(exists(dir.path("a.txt")));
    ASSERT_EQ(boxes.shown().size(), 3u);
    const std::string f = dir.folder();
    EXPECT_EQ(boxes.shown()[1].text,
              "ファイル名変更\n\r" + f + "b.txt\n\r=> " + f + "p0002.txt");
    // The state and the display keep the last target name, while the start value stays 0: the
    // running number is not written back to it.
    EXPECT_EQ(state.TargetName, "p0004.txt");
    EXPECT_EQ(view.firstLine(Field::TargetName), "p0004.txt");
    EXPECT_EQ(state.StartValue, 0);
    expectResetDone();
}

// What differs between the modes in the two kinds of question. The batch text follows the entry
// count, and the per-file head stands before the source path.
struct ModeTexts {
    int32_t mode;
    const char* batch;
    const char* perFileHead;
    MsgKind perFileKind;
};

class RunQuestions : public Run, public ::testing::WithParamInterface<ModeTexts> {};

// ConfirmMode 2 asks once for the whole batch. Answering No there stops the run before its reset,
// so the selection can be run again.
TEST_P(RunQuestions, BatchQuestionAnsweredNoEndsTheRunUntouched)
{
    select({"a.txt", "b.txt", "c.txt"});
    state.Mode = GetParam().mode;
    state.DestFolder = dest();
    tarnvell::test::TempFolder unused;
    ASSERT_EQ(mkdir(state.DestFolder.c_str(), 0755), 0);
    state.ConfirmMode = 2;
    boxes.answer(MsgResult::No);

    run.execute();

    ASSERT_EQ(boxes.shown().size(), 1u);
    const Shown& box = boxes.shown()[0];
    EXPECT_EQ(box.text, std::string("3") + GetParam().batch);
    EXPECT_EQ(box.kind, MsgKind::Confirmation);
    EXPECT_EQ(box.buttons, MsgButtons::NoOk);
    EXPECT_EQ(box.helpContext, 0);
    EXPECT_TRUE(exists(dir.path("a.txt")));
    EXPECT_TRUE(exists(dir.path("c.txt")));
    expectNoReset(3);
}

// ConfirmMode 3 asks for each entry. Unlike No to the batch question, No here skips just that
// entry; the run still reaches its end and resets.
TEST_P(RunQuestions, PerFileQuestionNamesSourceAndTarget)
{
    select({"a.txt"});
    state.Mode = GetParam().mode;
    state.DestFolder = dest();
    ASSERT_EQ(mkdir(state.DestFolder.c_str(), 0755), 0);
    state.ConfirmMode = 3;
    boxes.answer(MsgResult::No);

    run.execute();

    ASSERT_EQ(boxes.shown().size(), 1u);
    const Shown& box = boxes.shown()[0];
    const std::string source = dir.path("a.txt");
    std::string expected = std::string(GetParam().perFileHead) + source;
    // Renaming stays in the source folder even though a destination is set, copying and moving
    // name the destination, and deleting has no target line at all.
    if (GetParam().mode == 1)
        expected += "\n\r=> " + dir.path("p0000.txt");
    else if (GetParam().mode != 4)
        expected += "\n\r=> " + dest() + "p0000.txt";
    EXPECT_EQ(box.text, expected);
    EXPECT_EQ(box.kind, GetParam().perFileKind);
    EXPECT_EQ(box.buttons, MsgButtons::NoOk);
    EXPECT_TRUE(exists(source));
    expectResetDone();
}

// Modes 1 to 4 are rename, copy, move and delete. Moving is the one whose per-file question is of
// the Confirmation kind.
INSTANTIATE_TEST_SUITE_P(
    Modes, RunQuestions,
    ::testing::Values(
        ModeTexts{1, "ファイルの名前を変更します。", "ファイル名変更\n\r", MsgKind::Information},
        ModeTexts{2, "ファイルをコピーします。", "ファイルコピー\n\r", MsgKind::Information},
        ModeTexts{3, "ファイルを移動します。", "ファイル移動\n\r", MsgKind::Confirmation},
        ModeTexts{4, "ファイルを削除します。", "ファイル削除\n\r", MsgKind::Information}));

// Twelve entries make a count of two digits, which is put before the text without padding or a
// space.
TEST_F(Run, BatchQuestionCountsTheEntries)
{
    std::initializer_list<std::string> names = {"01", "02", "03", "04", "05", "06",
                                                "07", "08", "09", "10", "11", "12"};
    select(names);
    state.Mode = 3;
    state.DestFolder = dest();
    ASSERT_EQ(mkdir(state.DestFolder.c_str(), 0755), 0);
    state.ConfirmMode = 2;
    boxes.answer(MsgResult::No);
    run.execute();
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "12ファイルを移動します。");
}

// a.txt would become p0000.txt, which an unlisted file already bears. The rename must fail instead
// of replacing that file, and the number still advances, so the second entry gets 1.
TEST_F(Run, RenameOntoANameAnotherFileBearsFailsAndGoesOn)
{
    select({"a.txt", "p0001.txt"});
    dir.write("p0000.txt", "not in the list");

    run.execute();

    const std::string f = dir.folder();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "名変失敗\n\r" + f + "a.txt\n\r=> " + f
                                         + "p0000.txt\n\rファイル名を確認してください。");
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Warning);
    EXPECT_EQ(boxes.shown()[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(readFile(dir.path("p0000.txt")), "not in the list");
    EXPECT_EQ(readFile(dir.path("a.txt")), "contents of a.txt");
    // The second entry takes number 1, its own name: that is no failure.
    EXPECT_EQ(readFile(dir.path("p0001.txt")), "contents of p0001.txt");
    expectResetDone();
}

TEST_F(Run, CopyAndMoveOntoAnExistingTargetLeaveItByteForByte)
{
    for (int32_t mode : {2, 3}) {
        SCOPED_TRACE(mode);
        TempFolder other;
        state.Mode = mode;
        select({"a.txt", "b.txt"});
        state.DestFolder = other.folder();
        // The length is given because the data begins with a zero byte; without it the string
        // would end there and be empty. One zero byte, three letters and 0xff make 5.
        other.write("p0000.txt", std::string("\0old\xff", 5));
        view.sortCount = 0;
        boxes.clear();

        run.execute();

        const char* head = mode == 2 ? "コピー失敗\n\r" : "移動失敗\n\r";
        ASSERT_EQ(boxes.texts().size(), 1u);
        EXPECT_EQ(boxes.texts()[0], head + dir.path("a.txt") + "\n\r=> " + other.folder()
                                        + "p0000.txt\n\rファイル名を確認してください。");
        EXPECT_EQ(readFile(other.path("p0000.txt")), std::string("\0old\xff", 5));
        EXPECT_EQ(readFile(dir.path("a.txt")), "contents of a.txt");
        EXPECT_EQ(readFile(other.path("p0001.txt")), "contents of b.txt");
        // Copying leaves b.txt in place and moving takes it away. a.txt survives both rounds,
        // because its target was taken.
        EXPECT_EQ(exists(dir.path("b.txt")), mode == 2);
        expectResetDone();
    }
}

TEST_F(Run, CopyCarriesPermissionsAndLastWriteTime)
{
    select({"a.txt"});
    // 0640 differs from the 0644 that a new file commonly gets under umask 022, so a copy that did
    // not carry the permissions would show.
    ASSERT_EQ(chmod(dir.path("a.txt").c_str(), 0640), 0);
    // The first element is the access time, left as it is by UTIME_OMIT; the second sets the last
    // write time to a moment long past, which a freshly written copy could not have by chance.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.path("a.txt").c_str(), times, 0), 0);
    state.Mode = 2;
    state.DestFolder = dest();
    ASSERT_EQ(mkdir(state.DestFolder.c_str(), 0755), 0);

    run.execute();

    struct stat info {};
    ASSERT_EQ(stat((dest() + "p0000.txt").c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Run, DeleteFailureNamesTheFile)
{
    select({"a.txt", "b.txt"});
    state.Mode = 4;
    // Removing the file after it was listed makes its deletion fail, while b.txt after it can
    // still be deleted.
    ASSERT_EQ(unlink(dir.path("a.txt").c_str()), 0);
    const std::string memo8 = view.firstLine(Field::TargetName);

    run.execute();

    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "削除失敗\n\r" + dir.path("a.txt")
                                         + "\n\r使用中？、ファイル名？　確認してください。");
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Warning);
    EXPECT_FALSE(exists(dir.path("b.txt")));
    // Deleting makes no target name, so the display must read as it did before the run.
    EXPECT_EQ(view.firstLine(Field::TargetName), memo8);
    expectResetDone();
}

TEST_F(Run, NamesThatAreNotUtf8WorkInEveryMode)
{
    // The bytes 0xff and 0xfe never occur in UTF-8, so a name that passed through a text
    // conversion on the way would no longer match the file.
    const std::string odd = "\xff\xfe\x80name.bin";
    for (int32_t mode : {1, 2, 3, 4}) {
        SCOPED_TRACE(mode);
        TempFolder other;
        select({odd});
        view.setFirstLine(Field::NamePart, "\xe5\x86\x99\xff");
        state.Mode = mode;
        // Renaming and deleting get an empty destination, because a folder that is set is checked
        // in every mode and a missing one raises a question.
        state.DestFolder = mode == 2 || mode == 3 ? other.folder() : "";
        view.sortCount = 0;
        boxes.clear();

        run.execute();

        EXPECT_TRUE(boxes.shown().empty());
        // The literal is split because a hex escape takes in all hex digits that follow it;
        // joined, the zeros would become part of \xff.
        const std::string target = "\xe5\x86\x99\xff" "0000.txt";
        EXPECT_EQ(exists(dir.path(odd)), mode == 2);
        if (mode == 1) {
            EXPECT_EQ(readFile(dir.path(target)), "contents of " + odd);
            ASSERT_EQ(unlink(dir.path(target).c_str()), 0);
        }
        if (mode == 2 || mode == 3) {
            EXPECT_EQ(readFile(other.path(target)), "contents of " + odd);
        }
    }
}

// The slash comes from the name part, so the target would lie outside the source folder. The entry
// fails with the rename box and the source stays.
TEST_F(Run, TargetNameWithASlashFailsWithoutTouchingAnything)
{
    dir.makeDir("sub");
    select({"a.txt"});
    view.setFirstLine(Field::NamePart, "../sub/x");

    run.execute();

    ASSERT_EQ(boxes.texts().size(), 1u);
    // rfind from position 0 finds the head only at the very start of the text, so this is a test
    // for a prefix.
    EXPECT_EQ(boxes.texts()[0].rfind("名変失敗\n\r", 0), 0u);
    EXPECT_TRUE(exists(dir.path("a.txt")));
    EXPECT_FALSE(exists(dir.path("sub/x0000.txt")));
}

// The target exists here too, but it is the source itself, so this must not count as a name
// already taken.
TEST_F(Run, RenameToItsOwnNameSucceeds)
{
    select({"p0000.txt"});
    run.execute();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(exists(dir.path("p0000.txt")));
}

// Eight digits keep the last eight characters of the number: 2147483647 gives 47483647. Adding 1
// wraps to -2147483648, whose sign and first two digits fall away, leaving 47483648.
TEST_F(Run, RunningNumberWrapsLikeA32BitInteger)
{
    select({"a.txt", "b.txt"});
    state.StartValue = INT32_MAX;
    view.setFirstLine(Field::Digits, "8");

    run.execute();

    EXPECT_TRUE(exists(dir.path("p47483647.txt")));
    EXPECT_TRUE(exists(dir.path("p47483648.txt")));
    EXPECT_EQ(state.NumberPart, "47483648"); // from -2147483648
}

TEST_F(Run, MissingDestinationCreatedOnYes)
{
    select({"a.txt"});
    state.Mode = 2;
    // Given without the closing slash; the run adds it and writes the completed path back to both
    // the state and the display.
    state.DestFolder = dir.folder() + "new";
    boxes.answer(MsgResult::Yes);

    run.execute();

    const std::string folder = dir.folder() + "new/";
    EXPECT_EQ(state.DestFolder, folder);
    EXPECT_EQ(view.firstLine(Field::DestFolder), folder);
    // Two boxes come in order: the question whether to create the folder, then the notice that it
    // was created. Only then is the file copied.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text, folder + " は有りません。作成しますか？。");
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Information);
    EXPECT_EQ(boxes.shown()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(boxes.shown()[1].text, folder + "\r\n を作成しました。");
    EXPECT_EQ(boxes.shown()[1].kind, MsgKind::Information);
    EXPECT_EQ(boxes.shown()[1].buttons, MsgButtons::Ok);
    EXPECT_EQ(state.DestStatus, 1);
    EXPECT_EQ(readFile(folder + "p0000.txt"), "contents of a.txt");
    expectResetDone();
}

// The destination is checked in all four modes, even for renaming and deleting, which put nothing
// there. A No ends the run with DestStatus -1 and the selection intact.
TEST_F(Run, MissingDestinationRefusedTouchesNothing)
{
    for (int32_t mode : {1, 2, 3, 4}) {
        SCOPED_TRACE(mode);
        select({"a.txt"});
        state.Mode = mode;
        state.DestFolder = dir.folder() + "new/";
        boxes.clear();
        boxes.answer(MsgResult::No);

        run.execute();

        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(state.DestStatus, -1);
        EXPECT_FALSE(exists(dir.folder() + "new"));
        EXPECT_TRUE(exists(dir.path("a.txt")));
        expectNoReset(1);
    }
}

TEST_F(Run, DestinationThatCannotBeCreatedEndsTheRun)
{
    dir.write("file", "x");
    // Two ways for creation to fail: the parent folder is absent, so creating one level is not
    // enough, or a plain file already bears the name.
    for (const std::string& sub : {std::string("missing/new"), std::string("file")}) {
        SCOPED_TRACE(sub);
        select({"a.txt"});
        state.Mode = 3;
        state.DestFolder = dir.folder() + sub + "/";
        boxes.clear();
        boxes.answer(MsgResult::Yes);

        run.execute();

        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(boxes.shown()[1].text, state.DestFolder + "\r\n の作成に失敗しました。");
        EXPECT_EQ(boxes.shown()[1].kind, MsgKind::Warning);
        EXPECT_EQ(state.DestStatus, -1);
        EXPECT_TRUE(exists(dir.path("a.txt")));
        expectNoReset(1);
    }
}

// An empty destination is met with a plain message instead of the offer to create a folder, and
// the run ends before any file is handled.
TEST_F(Run, CopyOrMoveWithoutDestinationAsksForOne)
{
    for (int32_t mode : {2, 3}) {
        select({"a.txt"});
        state.Mode = mode;
        boxes.clear();
        run.execute();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].type, Type::Message);
        EXPECT_EQ(boxes.shown()[0].text, mode == 2 ? "コピー先のホルダーを指定してください。"
                                                   : "移動先のホルダーを指定してください。");
        EXPECT_TRUE(exists(dir.path("a.txt")));
        expectNoReset(1);
    }
}

TEST_F(Run, EmptyListStillChecksAsksAndResets)
{
    state.ConfirmMode = 2;
    // No selection was made here, so the button is enabled by hand; otherwise its being disabled
    // at the end would prove nothing.
    view.button3Enabled = true;
    state.SortMode = 1;
    run.execute();
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "0ファイルの名前を変更します。");
    expectResetDone();
    EXPECT_TRUE(view.list1.sorted());
}

// StampMode 2 stamps the target with the clock's time, the seconds lowered to an even number: 7
// becomes 6. This holds for renamed, copied and moved files alike.
TEST_F(Run, SystemTimeStampFallsOnEvenSeconds)
{
    for (int32_t mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        TempFolder other;
        select({"a.txt"});
        state.Mode = mode;
        state.StampMode = 2;
        state.DestFolder = mode == 1 ? "" : other.folder();

        run.execute();

        const std::string target =
            mode == 1 ? dir.path("p0000.txt") : other.path("p0000.txt");
        EXPECT_EQ(lastWrite(target), QDateTime(QDate(2024, 5, 6), QTime(10, 15, 6)));
        EXPECT_TRUE(boxes.shown().empty());
        if (mode == 1) {
            ASSERT_EQ(unlink(target.c_str()), 0);
        }
    }
}

// A date can be readable and still be refused for stamping. The files are then already renamed and
// keep their new names, with one warning for each of the two.
TEST_F(Run, GivenTimeStampAndAYearOutOfRange)
{
    select({"a.txt", "b.txt"});
    state.StampMode = 3;
    view.text[Field::GivenDate] = "2100/01/01";
    view.text[Field::GivenTime] = "4:05:07";

    run.execute();

    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text,
              dir.path("p0000.txt") + "　のタイムスタンプの変更に失敗しました。");
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Warning);
    EXPECT_TRUE(exists(dir.path("p0001.txt")));
    expectResetDone();

    select({"c.txt"});
    // The first run left p0000.txt behind, so the second needs another name part, or its rename
    // would fail on the taken name.
    view.setFirstLine(Field::NamePart, "q");
    view.text[Field::GivenDate] = "2001/02/03";
    boxes.clear();
    view.sortCount = 0;
    run.execute();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(lastWrite(dir.path("q0000.txt")).toString(Qt::ISODate).toStdString(),
              "2001-02-03T04:05:06");
}

// Date and time are joined with a space and converted before the first file is handled. The error
// leaves execute as an exception, so there is no reset and both entries stay listed.
TEST_F(Run, UnreadableGivenDateStopsTheRunBeforeAnyFileIsTouched)
{
    select({"a.txt", "b.txt"});
    state.StampMode = 3;
    view.text[Field::GivenDate] = "2001/13/45";
    view.text[Field::GivenTime] = "x";

    try {
        run.execute();
        // Reached when execute returns without throwing, which would mean the unreadable date was
        // accepted.
        FAIL();
    } catch (const tarnvell::platform::ConvertError& error) {
        EXPECT_EQ(error.message(), "'2001/13/45 x' は日付または時刻ではありません");
    }
    EXPECT_TRUE(exists(dir.path("a.txt")));
    EXPECT_FALSE(exists(dir.path("p0000.txt")));
    EXPECT_TRUE(exists(dir.path("b.txt")));
    expectNoReset(2);
}

// Renaming acts on the link itself, but setting a time by path normally follows it. The stamp must
// fail with a warning instead of reaching the file outside the folder or the device.
TEST_F(Run, StampingARenamedLinkNeverTouchesWhatItPointsAt)
{
    TempFolder outside;
    const std::string victim = outside.write("victim.txt", "outside the run");
    // The old time makes a followed link visible: the clock's 2024 time would replace it.
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, victim.c_str(), old, 0), 0);
    ASSERT_EQ(symlink(victim.c_str(), dir.path("link.txt").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.path("zero.txt").c_str()), 0);
    select({"link.txt", "zero.txt"});
    state.StampMode = 2;

    run.execute();

    // The links bear their new names; stamping them fails in the box.
    struct stat info {};
    // lstat looks at the link itself, where stat would report on the file behind it and S_ISLNK
    // could not hold.
    ASSERT_EQ(lstat(dir.path("p0000.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text,
              dir.path("p0000.txt") + "　のタイムスタンプの変更に失敗しました。");
    EXPECT_EQ(boxes.shown()[1].text,
              dir.path("p0001.txt") + "　のタイムスタンプの変更に失敗しました。");
    ASSERT_EQ(stat(victim.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(readFile(victim), "outside the run");
}

} // namespace
