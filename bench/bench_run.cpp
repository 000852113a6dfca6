// Times a rename, a move and a copy run through the run code the window uses
// (no confirmation, no time stamp) against a plain loop making the same system
// calls on the same kind of files. Prints both times (CPU time of the process,
// user + system, best of several rounds) and their ratio.
//
//   bench_run [rename|move|copy ...]   (default: all three)
//
// With the journal and the progress display on (the program's own set-up),
// against the same plain loops, and undo against the run it takes back:
//
//   bench_run journal copyjournal undo slow
//
// "slow" runs 2,000 renames through the progress display on a disk slowed to
// 5 ms per rename and prints the longest time the event loop went without
// processing events (between ticks of a 1 ms timer).

#include "core/BatchRun.h"
#include "core/RunJournal.h"
#include "core/RunRecorder.h"
#include "core/Undo.h"
#include "platform/ScriptedMessageBoxes.h"
#include "support/FakeMainView.h"
#include "support/SlowFileSystem.h"
#include "ui/ProgressDisplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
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
    view.setFirstLine(Field::Memo1, "IMG_");
    view.setFirstLine(Field::Memo3, "dat");
    view.setFirstLine(Field::Memo2, "8");
    state.Mode = mode;
    state.ConfirmMode = 1;
    state.StampMode = 1;
    state.SourceFolder = source;
    state.DestFolder = dest;
    for (const std::string& name : names)
        view.list1.add(name);
    state.FileCount = view.list1.count();

    const double start = processSeconds();
    run.Button3Click();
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

double timePlainCopy(const std::string& source, const std::string& dest,
                     const std::vector<std::string>& names)
{
    const double start = processSeconds();
    for (size_t i = 0; i < names.size(); ++i) {
        const int from = open((source + names[i]).c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        fstat(from, &info);
        const int to = open((dest + targetName(i)).c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        off_t left = info.st_size;
        while (left > 0) {
            const ssize_t n = copy_file_range(from, nullptr, to, nullptr,
                                              static_cast<size_t>(left), 0);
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
    return processSeconds() - start;
}

void report(const char* what, double program, double plain, double target)
{
    const double ratio = program / plain;
    std::printf("%-34s program %8.1f ms   plain loop %8.1f ms   ratio %.2f (target <= %.1f) %s\n",
                what, program * 1000, plain * 1000, ratio, target,
                ratio <= target ? "ok" : "OVER");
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

// Rename and copy with the journal and the progress display on, against the
// plain loops; undo of the rename against the rename.
void benchFollowedRuns(int argc, char** argv, const std::string& base, int rounds)
{
    struct Case {
        const char* key;
        const char* what;
        int mode;
        int files;
        size_t size;
        double target;
    };
    warmUpWindows();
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
                    Followers followers(base + "journal-" + tag + std::to_string(order)
                                        + ".sqlite");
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

} // namespace

int main(int argc, char** argv)
{
    // The progress display is a real window; no screen is needed to time it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QTemporaryDir temp(QStringLiteral("/tmp/tarnvell-bench-XXXXXX"));
    const std::string base = temp.path().toStdString() + "/";
    const int kRounds = std::getenv("BENCH_ROUNDS") ? std::atoi(std::getenv("BENCH_ROUNDS")) : 5;

    struct Case {
        const char* key;
        const char* what;
        int mode;
        int files;
        size_t size;
        double target;
    };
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
    benchFollowedRuns(argc, argv, base, kRounds);
    if (wants(argc, argv, "slow", false))
        benchSlowDiskGaps(base);
    return 0;
}
