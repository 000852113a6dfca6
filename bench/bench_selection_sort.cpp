// The file selection and the seven sort orders on a folder of 10,000 files,
// through the real main window: the selection's work once the dialog returns
// (list filled, proposals, settings fields and displays) and each order picked
// in the sort selector, in selector order. Targets: selection under 100 ms,
// each order under 250 ms. Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.
//
//   bench_selection_sort [files] [rounds]
#include "doubles/RecordingHelpViewer.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "doubles/ScriptedOpenFileDialog.h"
#include "ui/Renname1.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/RadioGroup.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tarnvell;

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Files IMG_00000.jpg ... in a shuffled dialog order, with sizes and dates
// spread so every key order has real work (and some ties) to do.
std::vector<std::string> makeFiles(const std::string& folder, int count)
{
    std::mt19937 random(42);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%05d.jpg", i);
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
    std::shuffle(paths.begin(), paths.end(), random);
    return paths;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;

    QTemporaryDir temp;
    const std::string folder = QFile::encodeName(temp.path()).toStdString() + "/";
    const std::vector<std::string> paths = makeFiles(folder, count);

    platform::ScriptedMessageBoxes boxes;
    platform::RecordingHelpViewer help;
    platform::SystemClock clock;
    platform::ScriptedOpenFileDialog dialog;
    ui::TForm1 form(boxes, help, clock);
    form.setOpenDialog(dialog);
    form.show();

    const char* const orders[] = {"OFF", "name ascending", "name descending", "size ascending",
                                  "size descending", "date ascending", "date descending"};
    std::printf("%d files, %d rounds (best, worst in ms)\n", count, rounds);
    std::vector<double> best(8, 1e9);
    std::vector<double> worst(8, 0);
    for (int round = 0; round < rounds; ++round) {
        // Start as after start-up: the list sorts itself until an order is picked.
        form.ListBox1->entries().setSorted(round == 0);
        dialog.queueSelection(paths);
        auto start = std::chrono::steady_clock::now();
        form.Button1Click();
        double ms = millisecondsSince(start);
        best[0] = std::min(best[0], ms);
        worst[0] = std::max(worst[0], ms);
        if (form.state().FileCount != count || !boxes.shown().empty()) {
            std::fprintf(stderr, "selection went wrong\n");
            return 1;
        }
        for (int order = 0; order < 7; ++order) {
            form.RadioGroup2->setItemIndex(order);
            start = std::chrono::steady_clock::now();
            form.RadioGroup2Click();
            ms = millisecondsSince(start);
            best[static_cast<size_t>(order) + 1] = std::min(best[static_cast<size_t>(order) + 1], ms);
            worst[static_cast<size_t>(order) + 1] = std::max(worst[static_cast<size_t>(order) + 1], ms);
        }
        if (!boxes.shown().empty()) {
            std::fprintf(stderr, "a sort order failed: %s\n", boxes.shown().front().text.c_str());
            return 1;
        }
    }
    std::printf("%-24s %8.1f %8.1f   (target < 100)\n", "selection", best[0], worst[0]);
    for (int order = 0; order < 7; ++order)
        std::printf("%-24s %8.1f %8.1f   (target < 250)\n", orders[order],
                    best[static_cast<size_t>(order) + 1], worst[static_cast<size_t>(order) + 1]);
    return 0;
}
