// Times the plan window 実行予定 over a list of 100,000 files, with the windows
// made as the program's start makes them (ProgramWindows: journal under
// $XDG_STATE_HOME, recorder, progress display, run support): the files named as
// on the command line, the plan window opened from the file menu, then
//
//   keystroke  one change of the name part typed into Memo1, handler and all,
//              with the plan window open: the main window's own handler, the
//              plan made anew from the folders read when the window opened
//              (no directory read, no call per file), the table reset and its
//              name columns fitted. Against the same keystroke with the window
//              closed, and the plan alone (RunPlan::remake, as the window
//              makes it again).
//   scroll     one page down in the plan window's table, painted: the scroll
//              bar's page step and a synchronous repaint of the view; also
//              jumps to the end and back to the middle.
//
//   bench_plan [files]     (default 100000; BENCH_ROUNDS rounds, default 30)
//
// Wall-clock milliseconds per step (median and worst) and the process's CPU
// time for the same steps. The offscreen platform draws into memory as an X
// server's window would be drawn; what the bench leaves out is the display
// server's own compositing of the painted window.

#include "ProgramWithFiles.h"
#include "core/PlanTable.h"
#include "core/RunPlan.h"
#include "ui/PlanWindow.h"
#include "ui/ProgramWindows.h"
#include "ui/Renname1.h"
#include "ui/controls/MemoField.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using tarnvell::core::PlanFolders;
using tarnvell::core::RunPlan;

double processSeconds()
{
    struct timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Times {
    std::vector<double> wallMs;
    double cpuSeconds = 0;

    void add(double ms) { wallMs.push_back(ms); }
    double median()
    {
        std::sort(wallMs.begin(), wallMs.end());
        return wallMs.empty() ? 0 : wallMs[wallMs.size() / 2];
    }
    double worst() const
    {
        return wallMs.empty() ? 0 : *std::max_element(wallMs.begin(), wallMs.end());
    }
    void print(const char* what)
    {
        const double cpuMsEach = wallMs.empty() ? 0 : cpuSeconds * 1000 / static_cast<double>(wallMs.size());
        std::printf("%-46s median %7.2f ms  worst %7.2f ms  cpu %7.2f ms each  (%zu steps)\n",
                    what, median(), worst(), cpuMsEach, wallMs.size());
    }
};

template <class Step> Times timeSteps(int rounds, Step&& step)
{
    Times times;
    const double cpuStart = processSeconds();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        step(round);
        times.add(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    times.cpuSeconds = processSeconds() - cpuStart;
    return times;
}

std::vector<std::string> makeFiles(const std::string& folder, int count)
{
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "DSC%06d.jpg", i);
        const int fd = ::open((folder + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror("open");
            std::exit(1);
        }
        ::close(fd);
        names.emplace_back(name);
    }
    // A few names outside the run that the new names meet.
    for (int i = 0; i < 100; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "x_%06d.jpg", i * 997);
        const int fd = ::open((folder + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    return names;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = std::getenv("BENCH_ROUNDS") ? std::atoi(std::getenv("BENCH_ROUNDS")) : 30;
    QTemporaryDir temp(QStringLiteral("/tmp/tarnvell-bench-XXXXXX"));
    const std::string base = temp.path().toStdString() + "/";
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(base + "state"));
    const std::string folder = base + "photos/";
    ::mkdir(folder.c_str(), 0755);
    const std::vector<std::string> names = makeFiles(folder, files);

    tarnvell::ui::ProgramWindows windows;
    tarnvell::ui::TForm1& form = bench::showWithFilesSelected(windows, folder, names);
    form.Memo1->setFirstLine("x_");
    form.Memo2->setFirstLine("6");
    if (form.state().FileCount != files) {
        std::fprintf(stderr, "the selection did not come in whole\n");
        return 1;
    }
    std::printf("%d files, %d rounds\n", files, rounds);

    // The keystroke with the plan window closed: the main window alone.
    Times closed = timeSteps(rounds, [&](int round) {
        form.Memo1->setFirstLine(round % 2 ? "x_" : "y_");
    });
    closed.print("keystroke in Memo1, plan window closed");

    auto* planItem = form.findChild<QAction*>(QStringLiteral("RunPlanItem"));
    if (planItem == nullptr) {
        std::fprintf(stderr, "no plan item in the file menu\n");
        return 1;
    }
    QElapsedTimer opening;
    opening.start();
    planItem->trigger();
    auto* plan = form.findChild<tarnvell::ui::PlanWindow*>();
    if (plan == nullptr || !plan->isVisible()) {
        std::fprintf(stderr, "the plan window did not open\n");
        return 1;
    }
    QApplication::processEvents();
    std::printf("%-46s %7.2f ms\n", "plan window opened (folder read, plan, paint)",
                static_cast<double>(opening.nsecsElapsed()) / 1e6);
    std::printf("%s\n", plan->counts()->text().toStdString().c_str());

    Times open = timeSteps(rounds, [&](int round) {
        form.Memo1->setFirstLine(round % 2 ? "x_" : "y_");
        plan->view()->viewport()->repaint();
    });
    form.Memo1->setFirstLine("x_");
    if (plan->table().plan().size() != files || plan->table().plan().failures() == 0) {
        std::fprintf(stderr, "the plan did not follow\n");
        return 1;
    }
    open.print("keystroke in Memo1, plan window open, painted");

    // The plan itself, from the same folders, for the same settings.
    const PlanFolders folders = PlanFolders::read(form.state(), plan->table().entries());
    RunPlan again;
    Times made = timeSteps(rounds, [&](int round) {
        form.state().NamePart = round % 2 ? "x_" : "y_";
        again.remake(form.state(), true, plan->table().entries(), folders);
        if (again.size() != files)
            std::exit(1);
    });
    made.print("the plan alone (RunPlan::remake)");
    form.Memo1->setFirstLine("x_");

    QTableView* view = plan->view();
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(0);
    const int pages = std::min(rounds * 10, bar->maximum() / std::max(bar->pageStep(), 1));
    Times scroll = timeSteps(pages, [&](int) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        view->viewport()->repaint();
    });
    scroll.print("one page down in the plan, painted");
    Times jumps = timeSteps(rounds, [&](int round) {
        bar->triggerAction(round % 2 ? QAbstractSlider::SliderToMaximum
                                     : QAbstractSlider::SliderToMinimum);
        view->viewport()->repaint();
    });
    jumps.print("jump to the end / the start, painted");
    plan->problemsOnly()->setChecked(true);
    std::printf("problems only: %d rows\n", view->model()->rowCount());
    Times filtered = timeSteps(rounds, [&](int round) {
        form.Memo1->setFirstLine(round % 2 ? "x_" : "y_");
        view->viewport()->repaint();
    });
    filtered.print("keystroke, problems only shown, painted");
    return 0;
}
