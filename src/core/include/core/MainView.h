#pragma once

#include "core/WorkingList.h"
#include "platform/FileStatus.h"
#include "platform/FileStatusesAhead.h"

#include <string>
#include <vector>

namespace tarnvell::core {

// The settings fields and displays of the main window, by what they hold; the
// tag names the control that shows it.
enum class Field {
    NamePart, // Memo1
    Digits, // Memo2
    Extension, // Memo3
    StartValue, // Memo4
    SourceFolder, // Memo5, shortened for display
    FileCount, // Memo6
    Step, // Memo7
    TargetName, // Memo8, the first entry's target name
    DestFolder, // Memo9, shortened for display
    GivenDate, // Memo10
    GivenTime, // Memo11
};

// What the logic needs of the main window. TForm1 implements it over its
// widgets; tests implement it over plain fields. The change rules are the
// window's: writing a field's first line runs that field's change handler when
// the line changes; clearing a field runs none.
class MainView {
public:
    virtual ~MainView() = default;

    virtual std::string firstLine(Field field) const = 0;
    virtual void setFirstLine(Field field, const std::string& text) = 0;
    virtual void clearField(Field field) = 0;

    // The file count was set anew: the window acts on it as on an edit of the
    // count display (Memo6Change), also when the text did not change.
    virtual void fileCountChanged() = 0;

    // The name part goes before the number ("名称＋数値", RadioButton1).
    virtual bool nameBeforeNumber() const = 0;

    virtual void setExecuteEnabled(bool enabled) = 0; // Button3
    virtual void setSortSelectorEnabled(bool enabled) = 0; // RadioGroup2
    virtual void setHelpContext(int context) = 0;

    // A path shortened to a pixel width in the main window's font.
    virtual std::string minimizeName(const std::string& path, int width) const = 0;

    virtual WorkingList& workingList() = 0; // ListBox1
    virtual WorkingList& keyList() = 0; // ListBox2, sort keys

    // The sort order held in SortMode applied to the working list.
    virtual void applySortOrder() = 0;

    // Long work on the lists calls this now and then, so the window can stay
    // alive meanwhile (repaint, show that it is busy).
    virtual void keepAlive() {}

    // A selection has just filled the working list: the window may start
    // reading its files' statuses for the size and date orders.
    virtual void filesChosen() {}
    // The statuses of folder + names[i] for i below count, each as a look at its
    // path now gives it. The window may answer from statuses it read ahead.
    virtual std::vector<platform::FileStatus> fileStatuses(const std::string& folder,
                                                           const std::vector<std::string>& names,
                                                           size_t count)
    {
        return platform::readFileStatuses(folder, names, count, [this] { keepAlive(); });
    }
    // A run is about to change the files of the list, after its last question:
    // the statuses of folder + names[i] for i below count as fileStatuses()
    // gives them, where the window read them ahead (none otherwise: the run
    // then looks at each file itself). The window reads ahead no longer: the
    // run's own changes would only cost it time.
    virtual std::vector<platform::FileStatus> statusesForRun(const std::string& /*folder*/,
                                                             const std::vector<std::string>& /*names*/,
                                                             size_t /*count*/)
    {
        return {};
    }
    // What the window reads ahead about the selection (null where it reads
    // nothing ahead): a run's plan takes the folder's names from it where they
    // still stand.
    virtual platform::FileStatusesAhead* statusesAhead() { return nullptr; }
};

} // namespace tarnvell::core
