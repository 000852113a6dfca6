// The main window's runs from the user's seat: the result line, the results
// window, undo from the file menu, the journal's one warning, closing during a
// run, and a long run on a slow disk stopped from the progress display while
// the windows keep processing events; a selection and a sort of thousands of
// files keep them alive too.
#include "Form1Fixture.h"
#include "doubles/FakeMainView.h"
#include "doubles/FixedClock.h"
#include "doubles/ScriptedOpenFileDialog.h"
#include "ScreenshotDriver.h"
#include "doubles/SlowFileSystem.h"
#include "support/TestEnvironment.h"
#include "support/TestMounts.h"

#include "core/RunRecorder.h"
#include "platform/FileOps.h"

#include "ui/ProgressDisplay.h"
#include "ui/ResultsWindow.h"
#include "ui/RunSupport.h"
#include "ui/dialogs/WidgetMessageBoxes.h"
#include "ui/controls/EditField.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/RadioGroup.h"

#include <QAbstractButton>
#include <QAction>
#include <QMessageBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>
#include <cstdlib>
#include <functional>
#include <map>
#include <fcntl.h>
#include <unistd.h>

namespace tarnvell::test {
namespace {

using platform::MsgKind;
using platform::MsgResult;

class RunSupportTest : public Form1Fixture {
protected:
    RunSupportTest() { makeSupport(); }

    void makeSupport()
    {
        support.reset();
        support = std::make_unique<ui::RunSupport>(
            *form, boxes, QString::fromStdString(stateDir.path("tarnvell/journal.sqlite")));
    }

    void selectFiles(const std::vector<std::string>& names)
    {
        form->ListBox1->entries().clear();
        for (const std::string& name : names) {
            if (!exists(files.path(name)))
                files.write(name, name);
            form->ListBox1->entries().add(name);
        }
        state().FileCount = static_cast<int32_t>(names.size());
        state().SourceFolder = files.folder();
        form->setFirstLine(core::Field::SourceFolder, form->minimizeName(files.folder(), 250));
        form->setFirstLine(core::Field::FileCount, std::to_string(names.size()));
        form->setFirstLine(core::Field::NamePart, "IMG_");
        form->setFirstLine(core::Field::Extension, "txt");
        form->N1->trigger(); // no questions
    }

    QString resultLine() const { return support->resultLine()->text(); }

    TempFolder stateDir{TempFolder::InMemory};
    TempFolder files;
    std::unique_ptr<ui::RunSupport> support;
};

TEST_F(RunSupportTest, TheFileMenuOffersUndoWithCtrlZAndTheResults)
{
    auto* fileMenu = form->findChild<QMenu*>(QStringLiteral("Exit1"));
    ASSERT_NE(fileMenu, nullptr);
    QStringList texts;
    for (QAction* action : fileMenu->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{"選択(&S)", "", "実行予定(&P)...", "サムネイル(&T)...",
                                  "元に戻す(&U)", "実行結果(&R)...", "", "終了(&X)"}));
    EXPECT_EQ(support->planAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(support->thumbnailsAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    EXPECT_EQ(support->undoAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_FALSE(support->undoAction()->isEnabled());
}

TEST_F(RunSupportTest, AFailedEntryIsCountedOnTheResultLineAndExplainedInTheResultsWindow)
{
    files.write("IMG_0001.txt", "in the way");
    selectFiles({"a.txt", "b.txt", "c.txt"});
    boxes.choose(0); // the notice before the run: on as specified
    QTest::mouseClick(form->Button3, Qt::LeftButton);

    // The failure box keeps its text; the result line needs no box.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].type, platform::ScriptedMessageBoxes::Type::Choice);
    EXPECT_EQ(boxes.shown()[1].kind, MsgKind::Warning);
    EXPECT_EQ(resultLine(), "完了: 2 件、スキップ: 0 件、失敗: 1 件（理由はファイル→実行結果）");

    support->resultsAction()->trigger();
    ASSERT_TRUE(support->results().isVisible());
    QTreeWidget* list = support->results().list();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "b.txt");
    EXPECT_EQ(list->topLevelItem(0)->toolTip(0), QString::fromStdString(files.path("b.txt")));
    EXPECT_EQ(list->topLevelItem(0)->text(1), "同名のファイルが既にあります");
    EXPECT_EQ(list->topLevelItem(0)->text(2), QString::fromStdString(files.path("IMG_0001.txt")));

    // Undo takes back the two renames and never touches the file in the way.
    ASSERT_TRUE(support->undoAction()->isEnabled());
    support->undoAction()->trigger();
    EXPECT_EQ(readFile(files.path("a.txt")), "a.txt");
    EXPECT_EQ(readFile(files.path("c.txt")), "c.txt");
    EXPECT_EQ(readFile(files.path("IMG_0001.txt")), "in the way");
    EXPECT_EQ(resultLine(), "元に戻しました: 2 件、戻せなかったもの: 0 件");
    EXPECT_FALSE(support->undoAction()->isEnabled());
    EXPECT_EQ(support->results().list()->topLevelItemCount(), 0);
}

TEST_F(RunSupportTest, TheLastRunCanBeTakenBackAfterTheNextStart)
{
    selectFiles({"a.txt", "b.txt"});
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    ASSERT_TRUE(exists(files.path("IMG_0001.txt")));
    makeSupport(); // the journal read as on the next start
    ASSERT_TRUE(support->undoAction()->isEnabled());
    support->undoAction()->trigger();
    EXPECT_TRUE(exists(files.path("a.txt")));
    EXPECT_TRUE(exists(files.path("b.txt")));
}

TEST_F(RunSupportTest, AfterADeleteRunTheMenuSaysItCannotBeTakenBack)
{
    selectFiles({"a.txt"});
    form->DeleteD1->trigger();
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    EXPECT_FALSE(exists(files.path("a.txt")));
    EXPECT_FALSE(support->undoAction()->isEnabled());
    EXPECT_EQ(support->undoAction()->text(), "元に戻す（削除は元に戻せません）");
}

TEST_F(RunSupportTest, ADamagedJournalIsToldOnceAndEveryRunGoesOn)
{
    support.reset();
    const std::string path = stateDir.path("tarnvell/journal.sqlite");
    ::mkdir(stateDir.path("tarnvell").c_str(), 0700);
    stateDir.write("tarnvell/journal.sqlite", std::string(4096, '\x7f'));
    makeSupport();
    selectFiles({"a.txt"});
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    EXPECT_TRUE(exists(files.path("IMG_0000.txt")));
    selectFiles({"b.txt"});
    boxes.choose(0); // the notice before the run: on as specified
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    EXPECT_TRUE(exists(files.path("b.txt"))); // its name was taken by the first run
    // One warning, then the notice and the taken name of the second run.
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_EQ(boxes.shown()[0].text, "実行の記録を保存できないため、元に戻すことはできません。");
    EXPECT_EQ(boxes.shown()[1].type, platform::ScriptedMessageBoxes::Type::Choice);
    EXPECT_EQ(boxes.shown()[2].text.rfind("名変失敗", 0), 0u);
    EXPECT_FALSE(support->undoAction()->isEnabled());
}

// Undo asks first, naming what it will do, to how many files, and the run's
// folder and time; 中止 (No) leaves everything as it is.
TEST_F(RunSupportTest, UndoAsksFirstWithTheCountsTheFolderAndTheTime)
{
    TempFolder dest;
    selectFiles({"a.txt", "b.txt", "c.txt"});
    form->CopyC2->trigger();
    form->Edit1->setTextBytes(dest.folder()); // as the folder window gives it
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    ASSERT_TRUE(exists(dest.path("IMG_0002.txt")));
    boxes.clear();

    boxes.answer(MsgResult::No);
    support->undoAction()->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    const std::string question = boxes.shown()[0].text;
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Confirmation);
    EXPECT_EQ(question.rfind("コピーした 3 個のファイルを削除します\n", 0), 0u) << question;
    EXPECT_NE(question.find("フォルダー: " + files.folder()), std::string::npos) << question;
    EXPECT_NE(question.find("コピー先: " + dest.folder()), std::string::npos) << question;
    EXPECT_NE(question.find(QDate::currentDate().toString("yyyy/MM/dd").toStdString()),
              std::string::npos)
        << question;
    EXPECT_TRUE(exists(dest.path("IMG_0000.txt")));
    EXPECT_TRUE(support->undoAction()->isEnabled());

    boxes.answer(MsgResult::Ok);
    support->undoAction()->trigger();
    EXPECT_FALSE(exists(dest.path("IMG_0000.txt")));
    EXPECT_FALSE(exists(dest.path("IMG_0002.txt")));
    EXPECT_TRUE(exists(files.path("a.txt")));
}

// A run's plan takes its sources' identities from the statuses the window read
// ahead after the selection, so what undo checks is each file as it was at the
// click: files edited, replaced or given a new time between the selection and
// the click are taken back like the others, files changed after the run are
// listed and left alone.
TEST_F(RunSupportTest, UndoOfARunPlannedFromStatusesReadAheadChecksEachFileAsItWasAtTheClick)
{
    platform::ScriptedOpenFileDialog dialog;
    form->setOpenDialog(dialog);
    constexpr int kCount = 200;
    std::vector<std::string> chosen;
    for (int i = 0; i < kCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.txt", i);
        chosen.push_back(files.write(name, name));
    }
    dialog.queueSelection(chosen);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_EQ(state().FileCount, kCount);
    if (!form->statusesAhead()->readingAhead())
        GTEST_SKIP() << "the temporary folder cannot be watched here";
    form->statusesAhead()->waitUntilRead();
    form->setFirstLine(core::Field::NamePart, "IMG_");
    form->setFirstLine(core::Field::Extension, "txt");
    form->N1->trigger(); // no questions

    // Between the selection and the click.
    files.write("f010.txt", "edited before the click");
    files.write("incoming", "replaced before the click");
    ASSERT_EQ(::rename(files.path("incoming").c_str(), files.path("f020.txt").c_str()), 0);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1'500'000'000, 123'456'789}};
    ASSERT_EQ(utimensat(AT_FDCWD, files.path("f030.txt").c_str(), times, 0), 0);
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    ASSERT_TRUE(exists(files.path("IMG_0199.txt")));
    // Only the three changed files were looked at again, and reading ahead has
    // ended with the run.
    EXPECT_EQ(form->statusesAhead()->looksAtLastAnswer(), 3u);
    EXPECT_FALSE(form->statusesAhead()->readingAhead());

    // After the run.
    files.write("IMG_0040.txt", "edited after the run");
    ASSERT_EQ(::unlink(files.path("IMG_0050.txt").c_str()), 0);
    files.write("IMG_0050.txt", "f050.txt");
    ASSERT_TRUE(support->undoAction()->isEnabled());
    support->undoAction()->trigger();
    EXPECT_TRUE(resultLine().startsWith("元に戻しました: 198 件、戻せなかったもの: 2 件"))
        << resultLine().toStdString();
    support->resultsAction()->trigger();
    QTreeWidget* list = support->results().list();
    std::map<std::string, std::string> listed;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        listed[list->topLevelItem(row)->text(0).toStdString()] =
            list->topLevelItem(row)->text(1).toStdString();
    EXPECT_EQ(listed, (std::map<std::string, std::string>{
                          {"IMG_0040.txt", "実行後に変更されています"},
                          {"IMG_0050.txt", "別のファイルに置き換えられています"}}));
    EXPECT_EQ(readFile(files.path("f010.txt")), "edited before the click");
    EXPECT_EQ(readFile(files.path("f020.txt")), "replaced before the click");
    struct stat info {};
    ASSERT_EQ(::stat(files.path("f030.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_nsec, 123'456'789);
    EXPECT_EQ(readFile(files.path("f199.txt")), "f199.txt");
    EXPECT_EQ(readFile(files.path("IMG_0040.txt")), "edited after the run");
    EXPECT_FALSE(exists(files.path("f040.txt")));
    EXPECT_FALSE(exists(files.path("f050.txt")));
}

// The program killed half way through a rename: the next start tells once that
// the last run did not finish, and undo takes back exactly what it did.
TEST_F(RunSupportTest, AfterAKillTheNextStartTellsOnceAndOffersUndo)
{
    selectFiles({"a.txt", "b.txt", "c.txt", "d.txt"});
    const int status = runInChild([&] {
        makeSupport(); // the program that will be killed
        support->journal().setCommitInterval(60000); // every mark lost
        // Killed as the third entry starts: two files have their new names.
        struct Killer : core::RunProgress {
            void started(bool, int32_t) override {}
            void entry(int32_t index, const std::string&) override
            {
                if (index == 2)
                    ::kill(::getpid(), SIGKILL);
            }
            void bytes(int64_t, int64_t) override {}
            bool stopRequested() override { return false; }
            void ended() override {}
        } killer;
        core::RunRecorder recorder(&support->journal(), &killer);
        form->batchRun().setObserver(&recorder);
        QTest::mouseClick(form->Button3, Qt::LeftButton);
        return 0;
    });
    ASSERT_EQ(status, -SIGKILL);
    ASSERT_TRUE(exists(files.path("IMG_0001.txt")));
    ASSERT_TRUE(exists(files.path("c.txt")));

    boxes.clear();
    makeSupport(); // the next start
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Information);
    const std::string notice = boxes.shown()[0].text;
    EXPECT_EQ(notice.rfind("前回の実行は途中で終わっています。\n", 0), 0u) << notice;
    EXPECT_NE(notice.find(files.folder()), std::string::npos) << notice;
    EXPECT_NE(notice.find("行われた 2 件は「ファイル→元に戻す」で元に戻せます。"), std::string::npos)
        << notice;
    ASSERT_TRUE(support->undoAction()->isEnabled());
    makeSupport(); // told once: a later start says nothing
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.shown().size(), 1u);

    support->undoAction()->trigger();
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        EXPECT_EQ(readFile(files.path(name)), name);
    EXPECT_FALSE(exists(files.path("IMG_0000.txt")));
}

// 中止 part way: the results window lists what was never reached and selects
// it again with the run's naming, so the next run goes on with the number
// where the stopped one ended.
TEST_F(RunSupportTest, AfterAStopTheRestIsListedAndSelectedAgainToGoOnNumbering)
{
    TempFolder dest;
    selectFiles({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
    form->CopyC2->trigger();
    form->Edit1->setTextBytes(dest.folder()); // as the folder window gives it
    form->setFirstLine(core::Field::StartValue, "10");
    form->setFirstLine(core::Field::Step, "5");
    // 中止 while the third file is being copied: its copy is abandoned.
    int chunks = 0;
    platform::setFileStepHook([&](platform::FileStep step) {
        if (step == platform::FileStep::CopyChunkWritten && ++chunks == 3)
            support->progress().requestStop();
    });
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    platform::setFileStepHook({});
    ASSERT_TRUE(exists(dest.path("IMG_0015.txt")));
    ASSERT_FALSE(exists(dest.path("IMG_0020.txt")));
    ASSERT_EQ(form->ListBox1->entries().count(), 0);

    support->resultsAction()->trigger();
    QTreeWidget* list = support->results().list();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "c.txt");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "中止のため未処理");
    EXPECT_EQ(list->topLevelItem(2)->text(0), "e.txt");
    ASSERT_TRUE(support->results().selectRestButton()->isVisible());
    form->setFirstLine(core::Field::NamePart, "other");
    QTest::mouseClick(support->results().selectRestButton(), Qt::LeftButton);

    EXPECT_EQ(form->ListBox1->entries().items(),
              (std::vector<std::string>{"c.txt", "d.txt", "e.txt"}));
    EXPECT_EQ(state().FileCount, 3);
    EXPECT_EQ(state().StartValue, 20);
    EXPECT_EQ(state().NamePart, "IMG_");
    EXPECT_FALSE(support->results().isVisible());
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    for (const char* name : {"IMG_0020.txt", "IMG_0025.txt", "IMG_0030.txt"})
        EXPECT_TRUE(exists(dest.path(name))) << name;
    EXPECT_EQ(readFile(dest.path("IMG_0030.txt")), "e.txt");
}

std::vector<std::string> manyNames(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%05d.txt", i);
        names.emplace_back(name);
    }
    return names;
}

// 2,000 files on a disk that takes 5 ms per rename: the window keeps processing
// events throughout, the progress display appears, a click on the main window
// during the run is thrown away (not played back afterwards), and 中止 ends the
// run after the current file with the usual clean-up.
TEST_F(RunSupportTest, ALongRunOnASlowDiskStaysAliveAndStopsFromTheProgressDisplay)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const std::vector<std::string> names = manyNames(2000);
    selectFiles(names);

    int ticks = 0;
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    bool clicked = false;
    bool stopped = false;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (sinceTick.isValid())
            longestGap = std::max(longestGap, sinceTick.elapsed());
        sinceTick.start();
        ++ticks;
        if (!support->running())
            return;
        if (!clicked) {
            clicked = true;
            QTest::mouseClick(form->RadioButton2, Qt::LeftButton);
        }
        if (!stopped && support->progress().isVisible() && ticks > 100) {
            stopped = true;
            QTest::mouseClick(support->progress().stopButton(), Qt::LeftButton);
        }
    });
    ticker.start();
    {
        SlowFileSystem slow(5000);
        QTest::mouseClick(form->Button3, Qt::LeftButton);
    }
    ticker.stop();
    QApplication::processEvents();

    ASSERT_TRUE(clicked);
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(support->running());
    EXPECT_FALSE(support->progress().isVisible());
    const core::RunReport& report = support->lastReport();
    EXPECT_TRUE(report.stopped);
    EXPECT_GT(report.done, 50);
    EXPECT_LT(report.done, 2000);
    EXPECT_GT(ticks, 20) << "events must be processed during the run";
    std::printf("[ figure ] %d files renamed before the stop, %d timer ticks, longest gap %lld ms\n",
                report.done, ticks, static_cast<long long>(longestGap));
    // Done entries carry their numbers; the first one left is untouched.
    char last[32];
    std::snprintf(last, sizeof last, "IMG_%04d.txt", report.done - 1);
    EXPECT_TRUE(exists(files.path(last)));
    EXPECT_TRUE(exists(files.path(names[static_cast<size_t>(report.done)])));
    EXPECT_EQ(resultLine().left(7), "中止しました。");
    // The clean-up of a finished run.
    EXPECT_EQ(form->ListBox1->entries().count(), 0);
    EXPECT_EQ(state().FileCount, 0);
    EXPECT_FALSE(form->Button3->isEnabled());
    // The click made during the run was thrown away.
    EXPECT_FALSE(form->RadioButton2->isChecked());
    EXPECT_TRUE(form->RadioButton1->isChecked());
}

// Events let through while a handler works: a timer counts its ticks, and its
// first tick clicks the given control (the click must be thrown away).
class HandlerWatch {
public:
    HandlerWatch(int interval, std::function<void()> click) : m_click(std::move(click))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(interval);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (!m_inside)
                return;
            if (m_ticks++ == 0)
                m_click();
        });
        m_timer.start();
    }
    // Runs the user's click that starts the handler; returns the ticks inside it.
    int during(const std::function<void()>& userAction)
    {
        m_ticks = 0;
        m_inside = true;
        userAction();
        m_inside = false;
        return m_ticks;
    }

private:
    QTimer m_timer;
    std::function<void()> m_click;
    bool m_inside = false;
    int m_ticks = 0;
};

// 3,000 files chosen in the open dialog, then sorted by size on a disk where
// each look at a file takes 200 us: during both the windows process events, a
// click on another control is thrown away (not played back afterwards), and the
// list, the warning about mixed extensions and the order come out as always.
TEST_F(RunSupportTest, ASelectionAndASortOfThousandsOfFilesKeepTheWindowAlive)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    platform::ScriptedOpenFileDialog dialog;
    form->setOpenDialog(dialog);
    constexpr int kCount = 3000;
    // Distinct sizes in 4-byte units (the size order's unit), in no name order.
    std::vector<std::string> names;
    std::vector<std::string> bySize(kCount);
    for (int i = 0; i < kCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, i == 1234 ? "p%05d.png" : "p%05d.jpg", i);
        names.emplace_back(name);
        const int rank = (i * 7) % kCount;
        bySize[static_cast<size_t>(rank)] = name;
        const int handle = open(files.path(name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(handle, 0);
        ASSERT_EQ(ftruncate(handle, static_cast<off_t>(rank) * 4), 0);
        close(handle);
    }
    std::vector<std::string> chosen;
    for (const std::string& name : names)
        chosen.push_back(files.path(name));
    std::shuffle(chosen.begin(), chosen.end(), std::mt19937(5));
    dialog.queueSelection(chosen);
    ASSERT_TRUE(form->ListBox1->entries().sorted());

    // The selection lets events through at every chance it has, so the count
    // does not depend on this machine's speed.
    form->busy().setEventInterval(0);
    HandlerWatch duringSelection(0, [&] { QTest::mouseClick(form->RadioButton2, Qt::LeftButton); });
    const int selectionTicks =
        duringSelection.during([&] { QTest::mouseClick(form->Button1, Qt::LeftButton); });
    QApplication::processEvents();
    EXPECT_GT(selectionTicks, 10) << "events must be processed during the selection";
    EXPECT_FALSE(form->RadioButton2->isChecked());
    EXPECT_EQ(state().FileCount, kCount);
    EXPECT_EQ(form->ListBox1->entries().items(), names);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().front().text, "拡張子の異なるファイルが混在しています。");

    // The size order with the program's own pace of events, its keys read at
    // the click as on a folder that cannot be watched (a network share).
    form->statusesAhead()->stop();
    form->busy().setEventInterval(20);
    HandlerWatch duringSort(1, [&] {
        QTest::mouseClick(form->RadioGroup2->button(6), Qt::LeftButton);
    });
    int sortTicks = 0;
    {
        SlowFileSystem slow(200, SlowFileSystem::Lookups);
        sortTicks = duringSort.during(
            [&] { QTest::mouseClick(form->RadioGroup2->button(3), Qt::LeftButton); });
    }
    QApplication::processEvents();
    EXPECT_GT(sortTicks, 10) << "events must be processed during the sort";
    EXPECT_EQ(form->RadioGroup2->itemIndex(), 3);
    EXPECT_EQ(state().SortMode, 3);
    EXPECT_EQ(form->ListBox1->entries().items(), bySize);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_FALSE(form->RadioButton2->isChecked());
    std::printf("[ figure ] %d ticks during the selection, %d during the sort\n", selectionTicks,
                sortTicks);
}

TEST_F(RunSupportTest, ClosingTheWindowDuringARunAsksThenStopsAndCloses)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    selectFiles(manyNames(400));
    support->progress().setShowDelay(0);
    bool asked = false;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (support->running() && !asked) {
            asked = true;
            boxes.answer(MsgResult::Ok);
            form->close();
        }
    });
    closer.start();
    {
        SlowFileSystem slow(2000);
        QTest::mouseClick(form->Button3, Qt::LeftButton);
    }
    closer.stop();
    ASSERT_TRUE(asked);
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown().back().text, "実行中です。中止して終了しますか？");
    EXPECT_TRUE(support->lastReport().stopped);
    EXPECT_LT(support->lastReport().done, 400);
    QTRY_VERIFY(!form->isVisible());
}

// Not a check: pictures of the progress display during a run, then the result
// line and the results window after it, for looking at. Run by hand under Xvfb:
//   TARNVELL_SCREENSHOT_DIR=build QT_QPA_PLATFORM=xcb build/tests/tarnvell_ui_tests
//     --gtest_also_run_disabled_tests --gtest_filter='*RunScreenshots*'
TEST_F(RunSupportTest, DISABLED_RunScreenshots)
{
    const char* folder = std::getenv("TARNVELL_SCREENSHOT_DIR");
    if (!folder)
        GTEST_SKIP() << "TARNVELL_SCREENSHOT_DIR names the folder for the pictures";
    const std::string dir = std::string(folder) + "/";
    form->move(10, 10);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    std::vector<std::string> names = manyNames(300);
    files.write("IMG_0007.txt", "in the way");
    files.write("IMG_0012.txt", "in the way");
    selectFiles(names);
    bool shot = false;
    QTimer taker;
    taker.setInterval(10);
    QObject::connect(&taker, &QTimer::timeout, [&] {
        if (!shot && support->progress().isVisible() && support->lastReport().total == 0) {
            shot = true;
            EXPECT_TRUE(saveScreen((dir + "screenshot-progress.png").c_str()));
        }
    });
    taker.start();
    boxes.answers({MsgResult::Ok, MsgResult::Ok});
    {
        SlowFileSystem slow(4000);
        QTest::mouseClick(form->Button3, Qt::LeftButton);
    }
    taker.stop();
    EXPECT_TRUE(shot);
    EXPECT_TRUE(saveScreen((dir + "screenshot-result-line.png").c_str()));
    support->resultsAction()->trigger();
    support->results().move(120, 200);
    EXPECT_TRUE(saveScreen((dir + "screenshot-results-window.png").c_str()));
}

// Not a check: pictures of the undo question, the notice at the start after a
// kill, and the results window after 中止, with the program's real message
// boxes. Run by hand under Xvfb:
//   TARNVELL_SCREENSHOT_DIR=build QT_QPA_PLATFORM=xcb build/tests/tarnvell_ui_tests
//     --gtest_also_run_disabled_tests --gtest_filter='*JournalScreenshots*'
TEST_F(RunSupportTest, DISABLED_JournalScreenshots)
{
    const char* folder = std::getenv("TARNVELL_SCREENSHOT_DIR");
    if (!folder)
        GTEST_SKIP() << "TARNVELL_SCREENSHOT_DIR names the folder for the pictures";
    const std::string dir = std::string(folder) + "/";
    form->move(10, 10);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    platform::WidgetMessageBoxes real(QStringLiteral("Tarnvell"));
    // Pictures the box open on the screen, then answers it.
    auto shootBox = [&](const std::string& name, bool accept) {
        QTimer::singleShot(300, [&, name, accept] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box->move(180, 160);
            EXPECT_TRUE(saveScreen((dir + name).c_str()));
            for (QAbstractButton* button : box->buttons())
                if ((box->buttonRole(button) == QMessageBox::AcceptRole) == accept)
                    button->click();
        });
    };

    // The start after a kill in the middle of a rename of 12 files.
    selectFiles(manyNames(12));
    // The killed program is a child that makes no request to the X server
    // it shares with the test: the run alone, without windows.
    const std::vector<std::string> twelve = manyNames(12);
    const int status = runInChild([&] {
        core::JobState jobState;
        FakeMainView view(jobState);
        platform::ScriptedMessageBoxes quiet;
        FixedClock childClock(QDateTime::currentDateTime());
        core::BatchRun run(jobState, view, view.naming, quiet, childClock);
        applyStartupDefaults(jobState, view);
        jobState.ConfirmMode = 1;
        view.setFirstLine(core::Field::NamePart, "IMG_");
        view.setFirstLine(core::Field::Extension, "txt");
        for (const std::string& name : twelve)
            view.list1.add(name);
        jobState.SourceFolder = files.folder();
        jobState.FileCount = view.list1.count();
        jobState.Mode = core::ModeRename;
        core::RunJournal journal(QString::fromStdString(stateDir.path("tarnvell/journal.sqlite")));
        journal.setCommitInterval(60000);
        struct Killer : core::RunProgress {
            void started(bool, int32_t) override {}
            void entry(int32_t index, const std::string&) override
            {
                if (index == 7)
                    ::kill(::getpid(), SIGKILL);
            }
            void bytes(int64_t, int64_t) override {}
            bool stopRequested() override { return false; }
            void ended() override {}
        } killer;
        core::RunRecorder recorder(&journal, &killer);
        run.setObserver(&recorder);
        run.execute();
        return 0;
    });
    ASSERT_EQ(status, -SIGKILL);
    support.reset();
    shootBox("screenshot-start-after-kill.png", true);
    support = std::make_unique<ui::RunSupport>(
        *form, real, QString::fromStdString(stateDir.path("tarnvell/journal.sqlite")));
    QTest::qWait(1500);

    // The undo question of that run (answered いいえ), then of a copy run.
    shootBox("screenshot-undo-question.png", false);
    support->undoAction()->trigger();
    QTest::qWait(500);

    // 中止 during a copy, then the results window.
    TempFolder dest;
    selectFiles(manyNames(40));
    form->CopyC2->trigger();
    form->Edit1->setTextBytes(dest.folder()); // as the folder window gives it
    int chunks = 0;
    platform::setFileStepHook([&](platform::FileStep step) {
        if (step == platform::FileStep::CopyChunkWritten && ++chunks == 15)
            support->progress().requestStop();
    });
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    platform::setFileStepHook({});
    support->resultsAction()->trigger();
    support->results().move(120, 200);
    EXPECT_TRUE(saveScreen((dir + "screenshot-results-after-stop.png").c_str()));
    support->results().hide();
    shootBox("screenshot-undo-question-copy.png", false);
    support->undoAction()->trigger();
    QTest::qWait(500);
}

// Not a check: a picture of the window during a selection of 100,000 files,
// for looking at. Run by hand under Xvfb:
//   TARNVELL_SCREENSHOT_DIR=build QT_QPA_PLATFORM=xcb build/tests/tarnvell_ui_tests
//     --gtest_also_run_disabled_tests --gtest_filter='*SelectionScreenshot*'
TEST_F(RunSupportTest, DISABLED_SelectionScreenshot)
{
    const char* folder = std::getenv("TARNVELL_SCREENSHOT_DIR");
    if (!folder)
        GTEST_SKIP() << "TARNVELL_SCREENSHOT_DIR names the folder for the pictures";
    form->move(10, 10);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    platform::ScriptedOpenFileDialog dialog;
    form->setOpenDialog(dialog);
    std::vector<std::string> chosen;
    for (const std::string& name : manyNames(100000))
        chosen.push_back(files.folder() + name);
    std::shuffle(chosen.begin(), chosen.end(), std::mt19937(5));
    dialog.queueSelection(chosen);
    bool shot = false;
    HandlerWatch watch(5, [&] {
        shot = saveScreen((std::string(folder) + "/screenshot-selection.png").c_str());
    });
    watch.during([&] { QTest::mouseClick(form->Button1, Qt::LeftButton); });
    EXPECT_TRUE(shot);
    EXPECT_EQ(state().FileCount, 100000);
}

} // namespace
} // namespace tarnvell::test
