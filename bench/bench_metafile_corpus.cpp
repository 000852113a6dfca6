// Preview time of every metafile of the picture corpus through ShowPreview:
// the first preview of each file in a fresh process order (fonts and caches
// cold for the first files) and the best of three, slowest files first.
//   build/bench/bench_metafile_corpus [corpus folder, default ../shared/corpus]
// Run from the repository root.
#include "core/JobState.h"
#include "doubles/QuietInfoView.h"
#include "list/FileInformation.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Timing {
    std::string name;
    double first = 0;
    double best = 1e99;
};

double milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString corpus = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("../shared/corpus");
    const QDir folder(corpus + "/files/wmf");
    if (!folder.exists()) {
        std::fprintf(stderr, "no corpus metafiles in %s\n", qPrintable(folder.path()));
        return 1;
    }
    tarnvell::core::JobState state;
    state.SourceFolder = folder.absolutePath().toStdString() + "/";
    tarnvell::test::QuietInfoView view;
    std::vector<Timing> timings;
    int refused = 0;
    for (const QString& name : folder.entryList({QStringLiteral("*.wmf")}, QDir::Files, QDir::Name)) {
        Timing timing{name.toStdString()};
        auto preview = [&] { tarnvell::list::ShowPreview(view, state, timing.name); };
        try {
            timing.first = milliseconds(preview);
            for (int run = 0; run < 3; ++run)
                timing.best = std::min(timing.best, milliseconds(preview));
        } catch (...) {
            ++refused;
            continue;
        }
        timings.push_back(timing);
    }
    std::sort(timings.begin(), timings.end(),
              [](const Timing& a, const Timing& b) { return a.best > b.best; });
    double slowestFirst = 0;
    for (const Timing& t : timings)
        slowestFirst = std::max(slowestFirst, t.first);
    std::printf("%zu metafiles previewed, %d refused\n", timings.size(), refused);
    std::printf("slowest (best of 3 / first run), ms:\n");
    for (size_t i = 0; i < std::min<size_t>(5, timings.size()); ++i)
        std::printf("  %8.1f %8.1f  %s\n", timings[i].best, timings[i].first, timings[i].name.c_str());
    std::printf("slowest first run: %.1f ms (target < 200)\n", slowestFirst);
    return 0;
}
