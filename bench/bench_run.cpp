// Times a rename, a move and a copy run through the run code the window uses
// (no confirmation, no time stamp) against a plain loop making the same system
// calls on the same kind of files. Prints both times (CPU time of the process,
// user + system, best of several rounds) and their ratio.
//
// The window cases (window-rename-10k, window-rename-100k) make the run through
// the real main window, as a user starts it: files chosen through the dialog,
// name part typed, no confirmation, the execute button clicked.
//
// With the journal and the progress display on (the program's own set-up),
// against the same plain loops, and undo against the run it takes back:
//
//   bench_run journal copyjournal undo slow [fresh]
//
// The journal is one file for all rounds of a case, as the program keeps one
// from run to run; with "fresh" every run gets a new file (the very first run).
//
// "slow" runs 2,000 renames through the progress display on a disk slowed to
// 5 ms per rename and prints the longest time the event loop went without
// processing events (between ticks of a 1 ms timer).
//
//   bench_run [rename|move|copy|window-rename-10k|window-rename-100k|journal|copyjournal|undo|slow ...]
//   (default: all but slow)
//
//   bench_run [program-rename-10k|program-renumber-10k|plan|journal-cost]
//
// "program-rename-10k" renames 10,000 files through the windows as the program
// makes them (ProgramWindows) against a bare renameat2 loop in one opened
// folder, and times ファイル→元に戻す of that run against the run (medians).
// A user looks at the list before clicking: the click is timed once the
// window has read the selection's statuses ahead (as it does off its own
// thread right after a selection), so the reading is not in the click's time;
// the plan then takes the sources' identities from them;
// "program-renumber-10k" renumbers 10,000 files in place through temporary
// names the same way, against the bare loop of one rename each;
// "plan" times the journal's one transaction for a plan of 100,000 entries;
// "journal-cost" the journal's own CPU time for a run of 10,000 renames.
//
//   bench_run [copy-temp|copy-small|move-xfs|sparse ...]
//
// The second set times the file operations against what they promise: copies
// written to a temporary and named when complete (against a bare loop doing
// the same with system calls), a move across file systems (against mv, which
// does not flush), and a sparse copy (time and allocated space).

#include "ProgramWithFiles.h"
#include "core/BatchRun.h"
#include "core/RunJournal.h"
#include "core/RunRecorder.h"
#include "core/Undo.h"
#include "doubles/FakeMainView.h"
#include "doubles/RecordingHelpViewer.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "doubles/ScriptedOpenFileDialog.h"
#include "platform/FileOps.h"
#include "doubles/SlowFileSystem.h"
#include "ui/ProgramWindows.h"
#include "ui/ProgressDisplay.h"
#include "ui/Renname1.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/ScrollBarControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// CPU time (user + system) of this process: the machine may be busy with other
// work, and wall time would measure that too.
double processSeconds()
{
    struct timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
using tarnvell::core::Field;

void writeFile(const std::string& path, const std::string& bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        std::perror(path.c_str());
        std::exit(1);
    }
    close(fd);
}

std::string makeFolder(const std::string& base, const std::string& name)
{
    const std::string folder = base + name + "/";
    mkdir(folder.c_str(), 0755);
    return folder;
}

std::vector<std::string> makeFiles(const std::string& folder, int count, size_t size)
{
    std::vector<std::string> names;
    const std::string bytes(size, 'x');
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "src%05d.dat", i);
        writeFile(folder + name, bytes);
        names.emplace_back(name);
    }
    sync();
    return names;
}

// What a run is followed by in the program: the journal and the progress display.
struct Followers {
    explicit Followers(const std::string& journalPath)
        : journal(QString::fromStdString(journalPath)), display(nullptr)
    {
        recorder.setJournal(&journal);
        recorder.setProgress(&display);
    }
    tarnvell::core::RunJournal journal;
    tarnvell::ui::ProgressDisplay display;
    tarnvell::core::RunRecorder recorder;
};

// One run through BatchRun; returns seconds.
double timeProgramRun(int mode, const std::string& source, const std::string& dest,
                      const std::vector<std::string>& names,
                      tarnvell::core::RunObserver* observer = nullptr)
{
    tarnvell::core::JobState state;
    tarnvell::test::FakeMainView view(state);
    tarnvell::platform::ScriptedMessageBoxes boxes;
    tarnvell::platform::SystemClock clock;
    tarnvell::core::BatchRun run(state, view, view.naming, boxes, clock);
    run.setObserver(observer);
    tarnvell::test::applyStartupDefaults(state, view);
    view.setFirstLine(Field::NamePart, "IMG_");
    view.setFirstLine(Field::Extension, "dat");
    view.setFirstLine(Field::Digits, "8");
    state.Mode = mode;
    state.ConfirmMode = 1;
    state.StampMode = 1;
    state.SourceFolder = source;
    state.DestFolder = dest;
    for (const std::string& name : names)
        view.list1.add(name);
    state.FileCount = view.list1.count();

    const double start = processSeconds();
    run.execute();
    const double seconds = processSeconds() - start;
    if (!boxes.shown().empty()) {
        std::fprintf(stderr, "run showed a message: %s\n", boxes.shown()[0].text.c_str());
        std::exit(1);
    }
    return seconds;
}

std::string targetName(size_t i)
{
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%08zu.dat", i);
    return name;
}

double timePlainRename(const std::string& source, const std::string& dest,
                       const std::vector<std::string>& names)
{
    const double start = processSeconds();
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string from = source + names[i];
        const std::string to = dest + targetName(i);
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
            std::perror("rename");
    }
    return processSeconds() - start;
}

// The system calls of one copy: a new file, the contents by the kernel, the
// permission bits and the times.
void bareCopy(const std::string& source, const std::string& target)
{
    const int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    fstat(from, &info);
    const int to = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    off_t left = info.st_size;
    while (left > 0) {
        const ssize_t n = copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(left), 0);
        if (n <= 0)
            break;
        left -= n;
    }
    fchmod(to, info.st_mode & 07777);
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    futimens(to, times);
    close(to);
    close(from);
}

double timePlainCopy(const std::string& source, const std::string& dest,
                     const std::vector<std::string>& names)
{
    const double start = processSeconds();
    for (size_t i = 0; i < names.size(); ++i)
        bareCopy(source + names[i], dest + targetName(i));
    return processSeconds() - start;
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printLoadAverage()
{
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}

void report(const char* what, double program, double plain, double target)
{
    const double ratio = program / plain;
    std::printf("%-34s program %8.1f ms   plain loop %8.1f ms   ratio %.2f (target <= %.1f) %s\n",
                what, program * 1000, plain * 1000, ratio, target,
                ratio <= target ? "ok" : "OVER");
}

// A rename run of the files through the real main window: selected through the
// (scripted) open-file dialog, name part "IMG_" and 8 digits typed, no
// confirmation, no time stamp, then the execute button. Returns seconds for the
// click alone.
double timeWindowRename(const std::string& source, const std::vector<std::string>& names)
{
    tarnvell::platform::ScriptedMessageBoxes boxes;
    tarnvell::platform::RecordingHelpViewer help;
    tarnvell::platform::SystemClock clock;
    tarnvell::platform::ScriptedOpenFileDialog dialog;
    tarnvell::ui::TForm1 form(boxes, help, clock);
    form.setOpenDialog(dialog);
    form.show();
    QApplication::processEvents();
    dialog.queueSelection(bench::pathsIn(source, names));
    form.Button1Click();
    form.N1Click();
    form.Memo1->setFirstLine("IMG_");
    form.Memo2->setFirstLine("8");
    form.Memo3->setFirstLine("dat");
    if (form.state().FileCount != static_cast<int>(names.size()) || form.state().StampMode != 1) {
        std::fprintf(stderr, "window not ready for the run\n");
        std::exit(1);
    }
    const double start = processSeconds();
    form.Button3->click();
    const double seconds = processSeconds() - start;
    if (!boxes.shown().empty() || form.state().FileCount != 0) {
        std::fprintf(stderr, "window run went wrong: %s\n",
                     boxes.shown().empty() ? "" : boxes.shown()[0].text.c_str());
        std::exit(1);
    }
    QApplication::processEvents();
    return seconds;
}

// The bare loop the program's renames are held against: renameat2 in one
// folder opened once, with leaf names, never replacing.
double timeBareFolderRename(const std::string& folder, const std::vector<std::string>& names)
{
    const double start = processSeconds();
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (size_t i = 0; i < names.size(); ++i)
        if (renameat2(dir, names[i].c_str(), dir, targetName(i).c_str(), RENAME_NOREPLACE) != 0)
            std::perror("rename");
    close(dir);
    return processSeconds() - start;
}

// Answers the next message box of the program's own windows with its default
// button (OK) as soon as it is open.
void acceptNextBox()
{
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            acceptNextBox();
            return;
        }
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::AcceptRole)
                button->click();
    });
}

// Clicks the button of that caption in the next message box of the program's
// own windows as soon as it is open.
void clickInNextBox(const QString& caption)
{
    QTimer::singleShot(0, [caption] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            clickInNextBox(caption);
            return;
        }
        for (QAbstractButton* button : box->buttons())
            if (button->text() == caption)
                button->click();
    });
}

struct ProgramTimes {
    double run = 0;
    double undo = 0;
};

// A rename run through the program's windows exactly as its start makes them
// (ProgramWindows: the journal under $XDG_STATE_HOME with its plan written
// ahead, the recorder, the progress display, the undo item refreshed after the
// run): the files named as on the command line, name part and digits typed,
// no confirmation, the execute button clicked once the selection's statuses
// are read ahead (a user looks at the list before clicking); then
// ファイル→元に戻す with its question answered OK. Seconds for the click, and
// for the undo.
ProgramTimes timeProgramWindowsRename(const std::string& source,
                                      const std::vector<std::string>& names,
                                      bool throughTemporaries = false)
{
    tarnvell::ui::ProgramWindows windows;
    tarnvell::ui::TForm1& form = bench::showWithFilesSelected(windows, source, names);
    form.N1Click();
    form.Memo1->setFirstLine("IMG_");
    form.Memo2->setFirstLine("8");
    form.Memo3->setFirstLine("dat");
    if (form.state().FileCount != static_cast<int>(names.size())) {
        std::fprintf(stderr, "window not ready for the run\n");
        std::exit(1);
    }
    ProgramTimes times;
    // Numbered from 1: each new name is held by the next file of the run, so
    // the notice before the run offers the way through temporary names.
    if (throughTemporaries) {
        form.ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        clickInNextBox(QStringLiteral("一時的な名前を経由して実行"));
    }
    form.statusesAhead()->waitUntilRead();
    double start = processSeconds();
    form.Button3->click();
    times.run = processSeconds() - start;
    struct stat first {};
    if (stat((source + targetName(throughTemporaries ? names.size() : 0)).c_str(), &first) != 0) {
        std::fprintf(stderr, "program run did not rename\n");
        std::exit(1);
    }
    auto* undo = form.findChild<QAction*>(QStringLiteral("UndoRun"));
    if (form.state().FileCount != 0 || undo == nullptr || !undo->isEnabled()) {
        std::fprintf(stderr, "program run went wrong\n");
        std::exit(1);
    }
    QApplication::processEvents();
    acceptNextBox();
    start = processSeconds();
    undo->trigger();
    times.undo = processSeconds() - start;
    struct stat info {};
    if (stat((source + names.back()).c_str(), &info) != 0) {
        std::fprintf(stderr, "undo did not take the run back\n");
        std::exit(1);
    }
    return times;
}

// The program's rename against the bare loop, and its undo against the run:
// medians of the rounds, the two taking turns to go first.
void benchProgramWindowsRename(const std::string& base, int files, int rounds)
{
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(base + "state"));
    std::vector<double> program;
    std::vector<double> plain;
    std::vector<double> undoRatio;
    for (int round = 0; round < rounds; ++round) {
        for (int order = 0; order < 2; ++order) {
            const bool programTurn = (order + round) % 2 == 0;
            const std::string src =
                makeFolder(base, "pw" + std::to_string(round) + std::to_string(order));
            const auto names = makeFiles(src, files, 100);
            if (programTurn) {
                const ProgramTimes times = timeProgramWindowsRename(src, names);
                program.push_back(times.run);
                undoRatio.push_back(times.undo / times.run);
            } else {
                plain.push_back(timeBareFolderRename(src, names));
            }
            std::system(("rm -rf '" + src + "'").c_str());
        }
    }
    const std::string what =
        "rename " + std::to_string(files) + ", ProgramWindows, statuses read ahead";
    report(what.c_str(), medianOf(program), medianOf(plain), 1.1);
    std::printf("%-34s undo / run median ratio %.2f (target <= 1.2) %s\n", "undo of it",
                medianOf(undoRatio), medianOf(undoRatio) <= 1.2 ? "ok" : "OVER");
    printLoadAverage();
}

// The bare form of a renumbering through temporary names: every file renamed
// to a temporary name in list order, then each to its new name. What the
// file system alone charges for the second rename of each file.
double timeBareRenumberThroughTemporaries(const std::string& folder,
                                          const std::vector<std::string>& names)
{
    const double start = processSeconds();
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    char temporary[64];
    for (size_t i = 0; i < names.size(); ++i) {
        std::snprintf(temporary, sizeof temporary, "tarnvell-1-%zu.tmp", i);
        if (renameat2(dir, names[i].c_str(), dir, temporary, RENAME_NOREPLACE) != 0)
            std::perror("rename");
    }
    for (size_t i = 0; i < names.size(); ++i) {
        std::snprintf(temporary, sizeof temporary, "tarnvell-1-%zu.tmp", i);
        if (renameat2(dir, temporary, dir, targetName(i + 1).c_str(), RENAME_NOREPLACE) != 0)
            std::perror("rename");
    }
    close(dir);
    return processSeconds() - start;
}

// Renumbering 10,000 files in place through temporary names, the program
// through its windows as above (the notice answered "through temporary
// names", then each file renamed out of the way and to its new name),
// against the bare loop of one rename each in the order that needs none:
// files numbered 0 … n-1 renumbered from 1 (the bare loop goes from the last).
// The same two renames per file in a bare loop are timed too, for the record:
// they show how much of the figure the file system's own work takes.
void benchProgramWindowsRenumber(const std::string& base, int files, int rounds)
{
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(base + "state"));
    std::vector<double> program;
    std::vector<double> plain;
    std::vector<double> bareThroughTemporaries;
    for (int round = 0; round < rounds; ++round) {
        for (int order = 0; order < 3; ++order) {
            const int turn = (order + round) % 3;
            const bool programTurn = turn == 0;
            const std::string src =
                makeFolder(base, "rn" + std::to_string(round) + std::to_string(order));
            std::vector<std::string> names;
            const std::string bytes(100, 'x');
            for (int i = 0; i < files; ++i) {
                names.push_back(targetName(static_cast<size_t>(i)));
                writeFile(src + names.back(), bytes);
            }
            sync();
            if (programTurn) {
                program.push_back(timeProgramWindowsRename(src, names, true).run);
            } else if (turn == 2) {
                bareThroughTemporaries.push_back(timeBareRenumberThroughTemporaries(src, names));
            } else {
                const double start = processSeconds();
                const int dir = open(src.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                for (size_t i = names.size(); i-- > 0;)
                    if (renameat2(dir, names[i].c_str(), dir, targetName(i + 1).c_str(),
                                  RENAME_NOREPLACE)
                        != 0)
                        std::perror("rename");
                close(dir);
                plain.push_back(processSeconds() - start);
            }
            std::system(("rm -rf '" + src + "'").c_str());
        }
    }
    const std::string what =
        "renumber " + std::to_string(files) + " via temporaries, statuses read ahead";
    report(what.c_str(), medianOf(program), medianOf(plain), 2.2);
    std::printf("%-34s bare       %8.1f ms   ratio to the plain loop %.2f\n",
                "  the same two renames per file", medianOf(bareThroughTemporaries) * 1000,
                medianOf(bareThroughTemporaries) / medianOf(plain));
    printLoadAverage();
}

// A plan of count renames in folder, without the files: sources named by
// sourceFormat and the entry, targets as targetName() gives them, each source
// with the identity identityOf(entry) gives.
template <class IdentityOf>
tarnvell::core::PlannedRun plannedRenames(const std::string& folder, int count,
                                          const char* sourceFormat, IdentityOf identityOf)
{
    tarnvell::core::PlannedRun plan;
    plan.mode = 1;
    plan.sourceFolder = folder;
    plan.steps.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto& step = plan.steps[static_cast<size_t>(i)];
        step.entry = i;
        char name[40];
        std::snprintf(name, sizeof name, sourceFormat, i);
        step.source = folder + name;
        step.target = folder + targetName(static_cast<size_t>(i));
        step.sourceIdentity = identityOf(i);
    }
    return plan;
}

// The plan of a run of 100,000 entries written ahead in its one transaction.
void benchPlanTransaction(const std::string& base, int rounds)
{
    std::vector<double> seconds;
    for (int round = 0; round < rounds; ++round) {
        const tarnvell::core::PlannedRun plan =
            plannedRenames(base + "photos/", 100000, "DSC%05d.JPG", [](int i) {
                const int64_t time = 1700000000000000000;
                const uint64_t inode = 1000000u + static_cast<uint64_t>(i);
                return tarnvell::platform::FileIdentity{true, 2049, inode, 4000000, time, time};
            });
        tarnvell::core::RunJournal journal(
            QString::fromStdString(base + "plan-state/journal" + std::to_string(round) + ".sqlite"));
        const auto start = std::chrono::steady_clock::now();
        if (journal.beginRun(plan) == 0) {
            std::fprintf(stderr, "plan not written\n");
            std::exit(1);
        }
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        journal.endRun();
    }
    std::sort(seconds.begin(), seconds.end());
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("%-34s median %8.1f ms (wall, one fsync)   target <= 150 ms %s   load %.2f\n",
                "plan of 100,000 entries", seconds[seconds.size() / 2] * 1000,
                seconds[seconds.size() / 2] <= 0.150 ? "ok" : "OVER", load[0]);
}

// The journal's own work for a run of 10,000 renames as the program does it,
// without the files: the plan written ahead (the run before forgotten), a
// mark for each step as planned, committed in four groups (a run of quick
// renames commits every 50 ms), and the end. CPU time of each part, medians
// of the runs, one journal for all of them as the program keeps one.
void benchJournalCost(const std::string& base, int rounds)
{
    const int files = 10000;
    const tarnvell::core::PlannedRun plan =
        plannedRenames(base + "photos/", files, "src%05d.dat", [](int i) {
            // Files written one after another: close inode numbers and times.
            const int64_t written = 1700000000000000000 + int64_t{i} * 23417;
            return tarnvell::platform::FileIdentity{
                true, 2049, 1000000u + static_cast<uint64_t>(i), 100, written, written - 1200};
        });
    tarnvell::core::RunJournal journal(QString::fromStdString(base + "cost-state/journal.sqlite"));
    journal.setCommitInterval(1 << 30);
    std::vector<double> begin;
    std::vector<double> marks;
    std::vector<double> end;
    for (int run = 0; run < rounds * 4; ++run) {
        double start = processSeconds();
        if (journal.beginRun(plan) == 0) {
            std::fprintf(stderr, "plan not written\n");
            std::exit(1);
        }
        begin.push_back(processSeconds() - start);
        start = processSeconds();
        for (const auto& step : plan.steps) {
            journal.record(tarnvell::core::JournalOp::Rename, step.entry, step.source, step.target,
                           step.sourceIdentity);
            if (step.entry % 2500 == 2499 && step.entry + 1 < files)
                journal.flush();
        }
        marks.push_back(processSeconds() - start);
        start = processSeconds();
        journal.endRun();
        end.push_back(processSeconds() - start);
    }
    std::printf("%-34s begin %6.2f ms   marks %6.2f ms   end %6.2f ms (CPU, medians)\n",
                "journal of 10,000 renames", medianOf(begin) * 1000, medianOf(marks) * 1000,
                medianOf(end) * 1000);
    printLoadAverage();
}

// The window rename against the bare renameat2 loop, best of the rounds, on fresh
// files each time, the two taking turns to go first.
void benchWindowRename(const std::string& base, int files, int rounds)
{
    double bestWindow = 1e9;
    double bestPlain = 1e9;
    for (int round = 0; round < rounds; ++round) {
        for (int order = 0; order < 2; ++order) {
            const bool windowTurn = (order + round) % 2 == 0;
            const std::string tag = "w" + std::to_string(files) + "-" + std::to_string(round)
                + std::to_string(order);
            const std::string src = makeFolder(base, "src" + tag);
            const auto names = makeFiles(src, files, 100);
            const double seconds =
                windowTurn ? timeWindowRename(src, names) : timePlainRename(src, src, names);
            (windowTurn ? bestWindow : bestPlain) =
                std::min(windowTurn ? bestWindow : bestPlain, seconds);
            std::system(("rm -rf '" + src + "'").c_str());
        }
    }
    const std::string what = "rename through the window, " + std::to_string(files);
    report(what.c_str(), bestWindow, bestPlain, 1.1);
}

// The program has its fonts loaded and its windows polished long before a run;
// do that here first, so the first run is not charged with it.
void warmUpWindows()
{
    tarnvell::ui::ProgressDisplay warmUp(nullptr);
    warmUp.show();
    QApplication::processEvents();
    warmUp.hide();
    QApplication::processEvents();
}

bool wants(int argc, char** argv, const char* key, bool byDefault)
{
    bool wanted = argc == 1 && byDefault;
    for (int i = 1; i < argc; ++i)
        wanted = wanted || std::string(argv[i]) == key;
    return wanted;
}

// One timed run: its name on the command line, what it prints, the mode, how
// many files of what size, and the ratio it must stay within.
struct Case {
    const char* key;
    const char* what;
    int mode;
    int files;
    size_t size;
    double target;
};

// Rename and copy with the journal and the progress display on, against the
// plain loops; undo of the rename against the rename.
void benchFollowedRuns(int argc, char** argv, const std::string& base, int rounds)
{
    warmUpWindows();
    const bool fresh = wants(argc, argv, "fresh", false);
    const Case cases[] = {
        {"journal", "rename 10,000, journal + progress", 1, 10000, 100, 1.1},
        {"copyjournal", "copy 64 x 16 MiB, journal + progress", 2, 64, 16u << 20, 1.1},
    };
    for (const Case& c : cases) {
        const bool undoToo = c.mode == 1 && wants(argc, argv, "undo", false);
        if (!wants(argc, argv, c.key, false) && !undoToo)
            continue;
        double bestProgram = 1e9;
        double bestPlain = 1e9;
        double bestUndo = 1e9;
        double undoRun = 1e9;
        for (int round = 0; round < rounds; ++round) {
            const std::string tag = std::string(c.key) + std::to_string(round);
            for (int order = 0; order < 2; ++order) {
                const bool programTurn = (order + round) % 2 == 0;
                const std::string src = makeFolder(base, "src" + tag + std::to_string(order));
                const std::string dst = makeFolder(base, "dst" + tag + std::to_string(order));
                const auto names = makeFiles(src, c.files, c.size);
                const std::string into = c.mode == 1 ? src : dst;
                if (programTurn) {
                    // The program keeps one journal file from run to run; "fresh"
                    // gives every run a new one, as on the very first run.
                    Followers followers(fresh ? base + "journal-" + tag + std::to_string(order)
                                                    + ".sqlite"
                                              : base + "journal-" + c.key + ".sqlite");
                    const double seconds = timeProgramRun(
                        c.mode, src, c.mode == 1 ? "" : dst, names, &followers.recorder);
                    if (followers.recorder.report().done != c.files) {
                        std::fprintf(stderr, "run did not do every file\n");
                        std::exit(1);
                    }
                    bestProgram = std::min(bestProgram, seconds);
                    if (undoToo) {
                        const double start = processSeconds();
                        const auto report =
                            tarnvell::core::undoLastRun(followers.journal, &followers.display);
                        const double undoSeconds = processSeconds() - start;
                        if (report.done != c.files) {
                            std::fprintf(stderr, "undo did not take back every file\n");
                            std::exit(1);
                        }
                        if (undoSeconds < bestUndo) {
                            bestUndo = undoSeconds;
                            undoRun = seconds;
                        }
                    }
                } else {
                    const double seconds = c.mode == 2 ? timePlainCopy(src, into, names)
                                                       : timePlainRename(src, into, names);
                    bestPlain = std::min(bestPlain, seconds);
                }
                std::system(("rm -rf '" + src + "' '" + dst + "'").c_str());
            }
        }
        if (wants(argc, argv, c.key, false))
            report(c.what, bestProgram, bestPlain, c.target);
        if (undoToo)
            std::printf("%-34s undo    %8.1f ms   its run    %8.1f ms   ratio %.2f (target <= 1.2) %s\n",
                        "undo of rename 10,000", bestUndo * 1000, undoRun * 1000,
                        bestUndo / undoRun, bestUndo / undoRun <= 1.2 ? "ok" : "OVER");
    }
}

// 2,000 renames at 5 ms each through the progress display: the longest time
// between two ticks of a 1 ms timer is the longest the window went unserved.
void benchSlowDiskGaps(const std::string& base)
{
    const std::string src = makeFolder(base, "slow");
    const auto names = makeFiles(src, 2000, 10);
    warmUpWindows();
    Followers followers(base + "journal-slow.sqlite");
    qint64 longest = 0;
    int ticks = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (sinceTick.isValid())
            longest = std::max(longest, sinceTick.elapsed());
        sinceTick.start();
        ++ticks;
    });
    ticker.start();
    QElapsedTimer wall;
    wall.start();
    {
        tarnvell::test::SlowFileSystem slow(5000);
        timeProgramRun(1, src, "", names, &followers.recorder);
    }
    ticker.stop();
    std::printf("%-34s %lld ms wall, %d timer ticks, longest gap %lld ms (target <= 100) %s\n",
                "slow disk, 2,000 renames at 5 ms", static_cast<long long>(wall.elapsed()),
                ticks, static_cast<long long>(longest), longest <= 100 ? "ok" : "OVER");
    std::system(("rm -rf '" + src + "'").c_str());
}

// --- File operation figures -------------------------------------------------

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The bare system-call loop a copy is measured against: the same promise (a
// temporary in the destination, named without replacing once complete), no
// more.
double timeBareTempCopy(const std::string& source, const std::string& dest,
                        const std::vector<std::string>& names)
{
    const double start = processSeconds();
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string temp = dest + ".bare-" + std::to_string(i) + ".tmp";
        bareCopy(source + names[i], temp);
        if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, (dest + targetName(i)).c_str(),
                      RENAME_NOREPLACE)
            != 0)
            std::perror("rename");
    }
    return processSeconds() - start;
}

void figureCopyAgainstBareLoop(const std::string& base, const char* what, int files, size_t size,
                               int rounds)
{
    double bestProgram = 1e9;
    double bestBare = 1e9;
    for (int round = 0; round < rounds; ++round) {
        for (int order = 0; order < 2; ++order) {
            const bool programTurn = (order + round) % 2 == 0;
            const std::string tag = "fc" + std::to_string(round) + std::to_string(order);
            const std::string src = makeFolder(base, "src" + tag);
            const std::string dst = makeFolder(base, "dst" + tag);
            const auto names = makeFiles(src, files, size);
            const double seconds = programTurn ? timeProgramRun(2, src, dst, names)
                                               : timeBareTempCopy(src, dst, names);
            (programTurn ? bestProgram : bestBare) =
                std::min(programTurn ? bestProgram : bestBare, seconds);
            std::system(("rm -rf '" + src + "' '" + dst + "'").c_str());
        }
    }
    report(what, bestProgram, bestBare, 1.1);
}

// Moves 1,000 files from the disk to tmpfs and back, against mv on the same
// files. Wall time, as mv runs in its own process; best of the rounds.
void figureCrossFileSystemMove(const std::string& base, int rounds)
{
    QTemporaryDir shm(QStringLiteral("/dev/shm/tarnvell-bench-XXXXXX"));
    struct stat a {};
    struct stat b {};
    if (!shm.isValid() || stat(base.c_str(), &a) != 0
        || stat(shm.path().toUtf8().constData(), &b) != 0 || a.st_dev == b.st_dev) {
        std::printf("move across file systems: no tmpfs at /dev/shm beside the disk\n");
        return;
    }
    const std::string memory = shm.path().toStdString() + "/";
    for (const bool toMemory : {true, false}) {
        double bestProgram = 1e9;
        double bestMv = 1e9;
        for (int round = 0; round < rounds; ++round) {
            for (int order = 0; order < 2; ++order) {
                const bool programTurn = (order + round) % 2 == 0;
                const std::string tag = "xm" + std::to_string(round) + std::to_string(order);
                const std::string src = makeFolder(toMemory ? base : memory, "src" + tag);
                const std::string dst = makeFolder(toMemory ? memory : base, "dst" + tag);
                const auto names = makeFiles(src, 1000, 4096);
                const double start = wallSeconds();
                if (programTurn)
                    timeProgramRun(3, src, dst, names);
                else if (std::system(("mv '" + src + "'* '" + dst + "'").c_str()) != 0)
                    std::perror("mv");
                const double seconds = wallSeconds() - start;
                (programTurn ? bestProgram : bestMv) =
                    std::min(programTurn ? bestProgram : bestMv, seconds);
                std::system(("rm -rf '" + src + "' '" + dst + "'").c_str());
            }
        }
        report(toMemory ? "move 1,000 files disk -> tmpfs vs mv" : "move 1,000 files tmpfs -> disk vs mv",
               bestProgram, bestMv, 2.0);
    }
}

// A 1 GiB file holding three small stretches of data.
void figureSparseCopy(const std::string& base)
{
    const std::string source = base + "sparse.img";
    const std::string target = base + "sparse-copy.img";
    const off_t size = 1LL << 30;
    const int fd = open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string block(65536, 's');
    for (const off_t at : {off_t{0}, size / 2, size - 65536})
        if (pwrite(fd, block.data(), block.size(), at) != static_cast<ssize_t>(block.size()))
            std::perror("pwrite");
    close(fd);
    sync();
    const double start = wallSeconds();
    const bool copied = tarnvell::platform::CopyFileNoReplace(source, target);
    const double seconds = wallSeconds() - start;
    struct stat from {};
    struct stat to {};
    stat(source.c_str(), &from);
    stat(target.c_str(), &to);
    std::printf("sparse copy of 1 GiB (%s): %.3f s, source allocates %lld KiB, copy %lld KiB %s\n",
                copied ? "copied" : "FAILED", seconds, static_cast<long long>(from.st_blocks) / 2,
                static_cast<long long>(to.st_blocks) / 2,
                copied && seconds < 1 && to.st_blocks <= from.st_blocks ? "ok" : "OVER");
    unlink(source.c_str());
    unlink(target.c_str());
}

// Runs the figures named on the command line (all of them without names).
void runFileOperationFigures(const std::string& base, int argc, char** argv, int rounds)
{
    auto wanted = [&](const char* key) {
        if (argc == 1)
            return true;
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]) == key)
                return true;
        return false;
    };
    if (wanted("copy-temp"))
        figureCopyAgainstBareLoop(base, "copy 64 x 16 MiB vs temp+rename loop", 64, 16u << 20,
                                  rounds);
    if (wanted("copy-small"))
        figureCopyAgainstBareLoop(base, "copy 10,000 small vs temp+rename", 10000, 100, rounds);
    if (wanted("move-xfs"))
        figureCrossFileSystemMove(base, rounds);
    if (wanted("sparse"))
        figureSparseCopy(base);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp(QStringLiteral("/tmp/tarnvell-bench-XXXXXX"));
    const std::string base = temp.path().toStdString() + "/";
    const int kRounds = std::getenv("BENCH_ROUNDS") ? std::atoi(std::getenv("BENCH_ROUNDS")) : 5;

    const Case cases[] = {
        {"rename", "rename, 10,000 small files", 1, 10000, 100, 1.3},
        {"move", "move (same file system), 10,000", 3, 10000, 100, 1.3},
        {"copy", "copy, 64 files of 16 MiB", 2, 64, 16u << 20, 1.1},
    };
    for (const Case& c : cases) {
        bool wanted = argc == 1;
        for (int i = 1; i < argc; ++i)
            wanted = wanted || std::string(argv[i]) == c.key;
        if (!wanted)
            continue;
        double bestProgram = 1e9;
        double bestPlain = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            const std::string tag = std::to_string(c.mode) + "-" + std::to_string(round);
            // Program and plain loop alternate who goes first, on fresh files each.
            for (int order = 0; order < 2; ++order) {
                const bool programTurn = (order + round) % 2 == 0;
                const std::string src = makeFolder(base, "src" + tag + std::to_string(order));
                const std::string dst = makeFolder(base, "dst" + tag + std::to_string(order));
                const auto names = makeFiles(src, c.files, c.size);
                const std::string into = c.mode == 1 ? src : dst;
                double seconds = 0;
                if (programTurn)
                    seconds = timeProgramRun(c.mode, src, c.mode == 1 ? "" : dst, names);
                else if (c.mode == 2)
                    seconds = timePlainCopy(src, into, names);
                else
                    seconds = timePlainRename(src, into, names);
                (programTurn ? bestProgram : bestPlain) =
                    std::min(programTurn ? bestProgram : bestPlain, seconds);
                std::system(("rm -rf '" + src + "' '" + dst + "'").c_str());
            }
        }
        report(c.what, bestProgram, bestPlain, c.target);
    }
    for (const int files : {10000, 100000}) {
        const std::string key = files == 10000 ? "window-rename-10k" : "window-rename-100k";
        bool wanted = argc == 1;
        for (int i = 1; i < argc; ++i)
            wanted = wanted || key == argv[i];
        if (wanted)
            benchWindowRename(base, files, files >= 100000 ? std::min(kRounds, 2) : kRounds);
    }
    if (wants(argc, argv, "program-rename-10k", false))
        benchProgramWindowsRename(base, 10000, kRounds);
    if (wants(argc, argv, "program-renumber-10k", false))
        benchProgramWindowsRenumber(base, 10000, kRounds);
    if (wants(argc, argv, "plan", false))
        benchPlanTransaction(base, kRounds);
    if (wants(argc, argv, "journal-cost", false))
        benchJournalCost(base, kRounds);
    benchFollowedRuns(argc, argv, base, kRounds);
    if (wants(argc, argv, "slow", false))
        benchSlowDiskGaps(base);
    runFileOperationFigures(base, argc, argv, kRounds);
    return 0;
}
