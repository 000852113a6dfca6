// Program start: the windows in their order, the main window shown, then the
// message loop until the main window closes. Files named on the command line
// are selected once the main window is up, as the file dialog would select them.
#include "ui/Desktop.h"
#include "ui/ProgramWindows.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void printUsage(std::FILE* to)
{
    std::fputs("使い方: tarnvell [ファイル...]\n"
               "Usage: tarnvell [FILE...]\n"
               "\n"
               "Renames, copies, moves or deletes a set of files under sequential numbered\n"
               "names. Files given here are selected at start; they must exist and lie in\n"
               "one folder.\n"
               "ファイルを指定すると、起動時にそのファイルを選択します（一つのフォルダー内の\n"
               "既存のファイルに限ります）。\n"
               "\n"
               "  --help     この説明を表示して終了します / show this text and exit\n"
               "  --version  バージョンを表示して終了します / show the version and exit\n",
               to);
}

// Qt's own command-line options (QGuiApplication, QApplication and the X11
// platform), which Qt takes out of the arguments itself; the flag says whether
// the option's value is the next argument.
struct QtOption {
    const char* name;
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},     {"platformpluginpath", true}, {"platformtheme", true},
    {"plugin", true},       {"qwindowgeometry", true},    {"qwindowicon", true},
    {"qwindowtitle", true}, {"reverse", false},           {"session", true},
    {"display", true},      {"geometry", true},           {"name", true},
    {"title", true},        {"visual", true},             {"style", true},
    {"stylesheet", true},   {"widgetcount", false},       {"nograb", false},
    {"dograb", false},      {"sync", false},              {"qmljsdebugger", true},
};

// The Qt option an argument names ("-platform", "--platform", "-style=x"),
// or null.
const QtOption* qtOption(const char* argument)
{
    if (argument[0] != '-')
        return nullptr;
    const char* name = argument + (argument[1] == '-' ? 2 : 1);
    for (const QtOption& option : kQtOptions) {
        const size_t length = std::strlen(option.name);
        if (std::strncmp(name, option.name, length) == 0
            && (name[length] == '\0' || name[length] == '='))
            return &option;
    }
    return nullptr;
}

// An option the program does not know: what it was, then the usage, on
// standard error.
void unknownOption(const char* argument)
{
    std::fprintf(stderr, "tarnvell: 不明なオプション / unknown option: %s\n\n", argument);
    printUsage(stderr);
}

} // namespace

int main(int argc, char** argv)
{
    // The terminal answers come before Qt starts, so they need no display:
    // an option that is neither the program's nor Qt's is answered here too.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage(stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tarnvell %s\n%s\n", tarnvell::ui::programVersion().toUtf8().constData(),
                        tarnvell::ui::programLicence().toUtf8().constData());
            return 0;
        }
        if (argv[i][0] == '-' && argv[i][1] != '\0') {
            if (const QtOption* option = qtOption(argv[i])) {
                if (option->takesValue && std::strchr(argv[i], '=') == nullptr)
                    ++i;
                continue;
            }
            unknownOption(argv[i]);
            return 2;
        }
    }

    tarnvell::ui::ProgramWindows::prepareBeforeApplication();
    QApplication app(argc, argv);
    // Qt has taken its own options out of argv; the rest are files, kept as the
    // exact bytes the shell passed (a name need not be UTF-8).
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            unknownOption(argument.c_str());
            return 2;
        } else {
            files.push_back(argument);
        }
    }

    tarnvell::ui::ProgramWindows windows;
    windows.mainWindow().show();
    if (!files.empty()) {
        QTimer::singleShot(0, &windows.mainWindow(),
                           [&windows, files] { windows.selectGivenFiles(files); });
    }
    return QApplication::exec();
}
