// Every step of the working list at 1,000, 10,000 and 100,000 files, through the
// real main window: the selection's work once the dialog returns (list filled,
// proposals, settings fields and displays) with the names arriving in the
// list's order, shuffled into a list that sorts itself, and into one that does
// not; the size and date keys alone; each of the seven orders picked in the
// sort selector (keys read included), once with the files' statuses read ahead
// after the selection (as when the user picks an order a moment later) and
// once read at the click; the read ahead itself; the display of the list; a
// drag from the top to the bottom; an exclusion; and the resident memory.
// Targets: each order at most 25 ms on 10,000 and 250 ms on 100,000 files, a
// selection at most 1 s and the peak resident memory at most 80 MB with
// 100,000 entries. Runs on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
//   bench_selection_sort [files ...]    (default 1000 10000 100000)
//   BENCH_ROUNDS=n (default 3): each figure is the best of n rounds, as CPU time
//   (user + system of all the process's threads) and as wall time; the machine's
//   load average is printed before and after, since other work on the machine
//   stretches the wall times.
//
//   bench_selection_sort memory [files ...]    (default 100000)
//   The program's own memory: a child process starts as the program does
//   (ProgramWindows: the windows, the journal, the run's recorder and progress
//   display), shows the main window, selects the files through the scripted
//   file dialog (whose list of paths stands for the one the real dialog
//   returns), lets their statuses be read ahead, picks each of the six orders
//   and reports its peak resident memory (VmHWM) and its resident memory at the
//   end. The files are made by the parent, so none of this benchmark's own
//   lists are in the figures. Target: peak at most 80 MB with 100,000 files.
//
//   bench_selection_sort gaps [files ...]    (default 10000 100000)
//   The window's side of the same steps, clicked as a user does: the longest
//   time (wall clock) the window went without processing events during the
//   selection and during each order, measured between the ticks of a 1 ms
//   timer; the worst of the rounds. Target: at most 100 ms.
#include "doubles/RecordingHelpViewer.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "doubles/ScriptedOpenFileDialog.h"
#include "platform/FileStatusesAhead.h"
#include "list/SortOrders.h"
#include "ui/ProgramWindows.h"
#include "ui/Renname1.h"
#include "ui/controls/EditField.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/RadioGroup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <random>
#include <string>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tarnvell;

namespace {

// CPU time (user + system) of this process, in ms: the machine may be busy with
// other work, and wall time would measure that too.
double processMilliseconds()
{
    struct timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double wallMilliseconds()
{
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One step's time: CPU (all threads of the process) and wall clock, in ms.
struct Timing {
    double cpu = 0;
    double wall = 0;
};

Timing millisecondsOf(const std::function<void()>& step)
{
    const double cpuStart = processMilliseconds();
    const double wallStart = wallMilliseconds();
    step();
    return {processMilliseconds() - cpuStart, wallMilliseconds() - wallStart};
}

std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string line;
    std::getline(file, line);
    return line;
}

// Resident and peak resident memory of this process, in MB.
std::pair<double, double> residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    double rss = 0;
    double peak = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            rss = std::atof(line.c_str() + 6) / 1024;
        else if (line.rfind("VmHWM:", 0) == 0)
            peak = std::atof(line.c_str() + 6) / 1024;
    }
    return {rss, peak};
}

// Files IMG_00000.jpg ... with sizes and dates spread so every key order has
// real work (and ties) to do; returned in name order.
std::vector<std::string> makeFiles(const std::string& folder, int count)
{
    std::mt19937 random(42);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%06d.jpg", i);
        const std::string path = folder + name;
        const int handle = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (handle < 0 || ftruncate(handle, static_cast<off_t>(random() % 50000)) != 0) {
            std::perror(path.c_str());
            std::exit(1);
        }
        const time_t when = 1'500'000'000 + static_cast<time_t>(random() % 200'000'000);
        const struct timespec times[2] = {{when, 0}, {when, 0}};
        futimens(handle, times);
        close(handle);
        paths.push_back(path);
    }
    return paths;
}

// Best time of each step over the rounds (or, for gaps, the worst), in the
// order the steps first ran.
class Figures {
public:
    void keepWorst() { m_worst = true; }
    // A figure without a wall time (memory, counts, gaps).
    void add(const std::string& step, double value) { add(step, Timing{value, -1}); }
    void add(const std::string& step, Timing time)
    {
        const auto found = m_best.find(step);
        if (found == m_best.end()) {
            m_steps.push_back(step);
            m_best[step] = time;
            return;
        }
        const auto pick = [this](double a, double b) { return m_worst ? std::max(a, b) : std::min(a, b); };
        found->second = {pick(found->second.cpu, time.cpu), pick(found->second.wall, time.wall)};
    }
    const std::vector<std::string>& steps() const { return m_steps; }
    Timing best(const std::string& step) const
    {
        const auto found = m_best.find(step);
        return found == m_best.end() ? Timing{-1, -1} : found->second;
    }

private:
    std::vector<std::string> m_steps;
    std::map<std::string, Timing> m_best;
    bool m_worst = false;
};

// The real main window, shown, with the doubles it talks to.
struct ShownWindow {
    ShownWindow() : form(boxes, help, clock)
    {
        form.setOpenDialog(dialog);
        form.show();
        QApplication::processEvents();
    }

    platform::ScriptedMessageBoxes boxes;
    platform::RecordingHelpViewer help;
    platform::SystemClock clock;
    platform::ScriptedOpenFileDialog dialog;
    ui::TForm1 form;
};

// The sort selector's items, in its order.
const char* const kOrders[] = {"order OFF",
                               "order name ascending",
                               "order name descending",
                               "order size ascending",
                               "order size descending",
                               "order date ascending",
                               "order date descending"};

bool fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    return false;
}

bool benchmark(int count, int rounds, Figures& figures)
{
    QTemporaryDir temp;
    const std::string folder = QFile::encodeName(temp.path()).toStdString() + "/";
    const std::vector<std::string> inOrder = makeFiles(folder, count);
    std::vector<std::string> shuffled = inOrder;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));

    ShownWindow window;
    ui::TForm1& form = window.form;
    platform::ScriptedMessageBoxes& boxes = window.boxes;
    platform::ScriptedOpenFileDialog& dialog = window.dialog;

    const auto select = [&](const std::vector<std::string>& paths, bool listSorts) {
        form.ListBox1->entries().setSorted(listSorts);
        dialog.queueSelection(paths);
        return millisecondsOf([&] { form.Button1Click(); });
    };
    // The window and this benchmark's own lists of paths, before any selection.
    figures.add("memory MB, before the selection (resident)", residentMegabytes().first);
    for (int round = 0; round < rounds; ++round) {
        // A list that sorts itself, as after start-up, and one that does not.
        figures.add("selection, in order, list sorted", select(inOrder, true));
        figures.add("selection, shuffled, list sorted", select(shuffled, true));
        figures.add("selection, shuffled, list unsorted", select(shuffled, false));
        if (form.state().FileCount != count || !boxes.shown().empty())
            return fail("selection went wrong");
        const auto [rss, peak] = residentMegabytes();
        figures.add("memory MB, list filled (resident)", rss);
        (void)peak;

        // The files' statuses read ahead after a selection, on the other
        // thread, as the window does once a selection is made.
        platform::FileStatusesAhead& ahead = *form.statusesAhead();
        const std::vector<std::string>& listed = form.ListBox1->entries().items();
        ahead.stop();
        figures.add("statuses read ahead (other thread)", millisecondsOf([&] {
                        ahead.start(form.state().SourceFolder, listed);
                        ahead.waitUntilRead();
                    }));
        if (!ahead.readingAhead())
            return fail("the folder could not be watched: nothing was read ahead");
        ahead.stop();

        // The keys read at the click (both threads), nothing read ahead.
        list::SortOrders sorts(form.state(), form);
        figures.add("keys, size, read at the click", millisecondsOf([&] {
                        form.ListBox2->entries().clear();
                        sorts.MakeSizeKeys();
                    }));
        figures.add("keys, date, read at the click", millisecondsOf([&] {
                        form.ListBox2->entries().clear();
                        sorts.MakeDateKeys();
                    }));
        // The order's own work without the list controls: ranks of the date keys,
        // the exact exchange-sort order with the key list, and the same for names.
        const std::vector<std::string> dateKeys = form.ListBox2->entries().items();
        const std::vector<std::string> names = form.ListBox1->entries().items();
        std::vector<int> ranks;
        std::vector<int> keySlots;
        figures.add("  date key ranks alone",
                    millisecondsOf([&] { ranks = list::collationRanks(dateKeys, true); }));
        figures.add("  exchange order alone",
                    millisecondsOf([&] { list::exchangeSortOrder(ranks, false, &keySlots); }));
        figures.add("  name collation ranks alone",
                    millisecondsOf([&] { ranks = list::collationRanks(names, true); }));

        // Each order as a user picks it a moment after the selection: the
        // statuses have been read ahead meanwhile.
        ahead.start(form.state().SourceFolder, listed);
        ahead.waitUntilRead();
        for (int order = 0; order < 7; ++order) {
            form.RadioGroup2->setItemIndex(order);
            figures.add(kOrders[order], millisecondsOf([&] { form.RadioGroup2Click(); }));
        }
        // The key orders with nothing read ahead (a folder that cannot be
        // watched, or a pick at once after the selection).
        ahead.stop();
        for (int order = 3; order < 7; ++order) {
            form.RadioGroup2->setItemIndex(order);
            figures.add(std::string(kOrders[order]) + ", read at the click",
                        millisecondsOf([&] { form.RadioGroup2Click(); }));
        }
        if (!boxes.shown().empty())
            return fail("a sort order failed");
        // A new selection while the selector shows a key order: the selection
        // puts the files in that order at once, while their statuses have only
        // begun to be read ahead.
        for (int order = 3; order < 7; ++order) {
            form.RadioGroup2->setItemIndex(order);
            form.RadioGroup2Click();
            figures.add(std::string("selection, shuffled, ") + (kOrders[order] + 6) + " shown",
                        select(shuffled, false));
            if (form.state().FileCount != count || !boxes.shown().empty())
                return fail("a selection in a key order went wrong");
        }
        form.RadioGroup2->setItemIndex(0);
        form.RadioGroup2Click();
        const auto [sortedRss, sortedPeak] = residentMegabytes();
        figures.add("memory MB, after the orders (resident)", sortedRss);
        figures.add("memory MB, peak", sortedPeak);
        // What the heap still holds once the memory freed by the steps above is
        // handed back: the lists' live share, apart from the allocator's slack.
        malloc_trim(0);
        figures.add("memory MB, after the orders, heap trimmed", residentMegabytes().first);

        figures.add("display of the list",
                    millisecondsOf([&] { form.ListBox1->viewport()->repaint(); }));

        // A drag of the first entry to the last, then an exclusion of the first.
        ui::ListBoxControl& list = *form.ListBox1;
        figures.add("drag, first to last", millisecondsOf([&] {
                        list.entries().setSelectedIndex(0);
                        const QPoint top = list.visualRect(list.model()->index(0, 0)).center();
                        form.ListBox1MD(Qt::LeftButton, Qt::NoModifier, top);
                        list.entries().setSelectedIndex(count - 1);
                        form.ListBox1Click();
                    }));
        if (list.entries().item(count - 1) == list.entries().item(0))
            return fail("the drag did nothing");
        figures.add("exclusion of the first entry", millisecondsOf([&] {
                        form.state().ClickIndex = 0;
                        form.Edit2->setTextBytes("");
                        form.Edit2->setTextBytes("1");
                    }));
        if (form.state().FileCount != count - 1 || !boxes.shown().empty())
            return fail("the exclusion went wrong");
        form.Edit2->setTextBytes("");
    }
    return true;
}

// The child of the memory figures: the program's start, a selection of every
// file in `folder`, the statuses read ahead, the six orders; prints "<peak MB>
// <resident MB>".
int memoryChild(const std::string& folder)
{
    ui::ProgramWindows windows;
    ui::TForm1& form = dynamic_cast<ui::TForm1&>(windows.mainWindow());
    form.show();
    QApplication::processEvents();
    windows.finishStart();
    platform::ScriptedOpenFileDialog dialog;
    form.setOpenDialog(dialog);
    {
        std::vector<std::string> paths;
        if (DIR* listing = opendir(folder.c_str())) {
            while (const dirent* entry = readdir(listing)) {
                if (entry->d_name[0] != '.')
                    paths.push_back(folder + entry->d_name);
            }
            closedir(listing);
        }
        dialog.queueSelection(std::move(paths));
    }
    form.Button1Click();
    QApplication::processEvents();
    form.statusesAhead()->waitUntilRead();
    for (int order = 1; order < 7; ++order) {
        form.RadioGroup2->setItemIndex(order);
        form.RadioGroup2Click();
        QApplication::processEvents();
    }
    const auto [rss, peak] = residentMegabytes();
    std::printf("%.1f %.1f %d\n", peak, rss, form.state().FileCount);
    return 0;
}

bool memoryBenchmark(int count, Figures& figures)
{
    QTemporaryDir temp;
    const std::string folder = QFile::encodeName(temp.path()).toStdString() + "/";
    makeFiles(folder, count);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return fail("no pipe");
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl("/proc/self/exe", "bench_selection_sort", "--memory-child", folder.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[128] = {};
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer - 1);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    double peak = 0;
    double rss = 0;
    int selected = 0;
    if (got <= 0 || std::sscanf(buffer, "%lf %lf %d", &peak, &rss, &selected) != 3
        || selected != count)
        return fail("the memory child reported nothing, or selected the wrong number of files");
    figures.add("program alone: memory MB, peak", peak);
    figures.add("program alone: memory MB, after the orders (resident)", rss);
    return true;
}

// The longest wait of the event loop while one user action's handler works:
// from the click to the first tick, between ticks, and from the last tick to
// the end of the handler and of the events it left waiting.
class GapWatch {
public:
    GapWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (!m_inside)
                return;
            m_longest = std::max(m_longest, m_sinceTick.nsecsElapsed());
            m_sinceTick.start();
            ++m_ticks;
        });
        m_timer.start();
    }
    // Returns the longest gap in ms; ticks() then holds the ticks inside.
    double during(const std::function<void()>& action)
    {
        QApplication::processEvents();
        m_longest = 0;
        m_ticks = 0;
        m_inside = true;
        m_sinceTick.start();
        action();
        // What the handler left for the event loop (the list's layout) too.
        QApplication::processEvents();
        m_longest = std::max(m_longest, m_sinceTick.nsecsElapsed());
        m_inside = false;
        return static_cast<double>(m_longest) / 1e6;
    }
    int ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
    int m_ticks = 0;
    bool m_inside = false;
};

bool gapBenchmark(int count, int rounds, Figures& figures)
{
    QTemporaryDir temp;
    const std::string folder = QFile::encodeName(temp.path()).toStdString() + "/";
    std::vector<std::string> shuffled = makeFiles(folder, count);
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));

    ShownWindow window;
    ui::TForm1& form = window.form;
    platform::ScriptedMessageBoxes& boxes = window.boxes;
    platform::ScriptedOpenFileDialog& dialog = window.dialog;
    figures.keepWorst();
    GapWatch watch;
    for (int round = 0; round < rounds; ++round) {
        form.RadioGroup2->setItemIndex(0);
        form.ListBox1->entries().setSorted(true);
        dialog.queueSelection(shuffled);
        figures.add("gap ms, selection, shuffled, list sorted",
                    watch.during([&] { form.Button1->click(); }));
        figures.add("  ticks in the selection", watch.ticks());
        if (form.state().FileCount != count || !boxes.shown().empty())
            return fail("selection went wrong");
        // Each order from the one before, as a user goes down the selector.
        for (int order = 1; order <= 7; ++order) {
            const int item = order % 7;
            figures.add(kOrders[item],
                        watch.during([&] { form.RadioGroup2->button(item)->click(); }));
        }
        if (!boxes.shown().empty() || form.state().SortMode != 0)
            return fail("a sort order failed");
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::string(argv[1]) == "--memory-child") {
        QApplication app(argc, argv);
        return memoryChild(argv[2]);
    }
    QApplication app(argc, argv);
    const bool gaps = argc > 1 && std::string(argv[1]) == "gaps";
    const bool memory = argc > 1 && std::string(argv[1]) == "memory";
    std::vector<int> counts;
    for (int i = gaps || memory ? 2 : 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = gaps ? std::vector<int>{10000, 100000}
            : memory  ? std::vector<int>{100000}
                      : std::vector<int>{1000, 10000, 100000};
    const int rounds = std::getenv("BENCH_ROUNDS") ? std::atoi(std::getenv("BENCH_ROUNDS")) : 3;
    const std::string loadBefore = loadAverage();

    std::vector<Figures> figures(counts.size());
    for (size_t c = 0; c < counts.size(); ++c) {
        if (!(gaps       ? gapBenchmark(counts[c], rounds, figures[c])
                  : memory ? memoryBenchmark(counts[c], figures[c])
                           : benchmark(counts[c], rounds, figures[c])))
            return 1;
    }
    std::printf("load average before: %s\n", loadBefore.c_str());
    std::printf("load average after:  %s\n", loadAverage().c_str());
    if (gaps)
        std::printf("longest event-loop gap, worst of %d rounds, wall ms (target <= 100)\n%-44s",
                    rounds, "step");
    else
        std::printf("best of %d rounds, CPU ms / wall ms (memory in MB)\n%-44s", rounds, "step");
    for (int count : counts)
        std::printf(" %17d", count);
    std::printf("\n");
    for (const std::string& step : figures.front().steps()) {
        std::printf("%-44s", step.c_str());
        for (const Figures& f : figures) {
            const Timing best = f.best(step);
            if (best.wall < 0)
                std::printf(" %17.1f", best.cpu);
            else
                std::printf(" %8.1f /%7.1f", best.cpu, best.wall);
        }
        std::printf("\n");
    }
    return 0;
}
