#pragma once
// The program's windows in the state a benchmarked action starts from.

#include "ui/ProgramWindows.h"
#include "ui/Renname1.h"

#include <QApplication>

#include <string>
#include <vector>

namespace bench {

// folder + each name.
inline std::vector<std::string> pathsIn(const std::string& folder,
                                        const std::vector<std::string>& names)
{
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names)
        paths.push_back(folder + name);
    return paths;
}

// The main window of windows made as the program's start makes them, shown,
// with folder + each name selected as the command line selects files.
inline tarnvell::ui::TForm1& showWithFilesSelected(tarnvell::ui::ProgramWindows& windows,
                                                   const std::string& folder,
                                                   const std::vector<std::string>& names)
{
    auto& form = dynamic_cast<tarnvell::ui::TForm1&>(windows.mainWindow());
    form.show();
    QApplication::processEvents();
    windows.selectGivenFiles(pathsIn(folder, names));
    return form;
}

} // namespace bench
