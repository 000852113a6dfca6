#pragma once

#include "core/WorkingList.h"

#include <string>

namespace tarnvell::core {

// The settings fields of the main window, by their control names.
enum class Field {
    Memo1, // name part
    Memo2, // digits
    Memo3, // extension part
    Memo4, // start value
    Memo5, // source folder display
    Memo6, // file count display
    Memo7, // step
    Memo8, // first target name
    Memo9, // destination folder display
    Memo10, // given date
    Memo11, // given time
};

// What the logic needs of the main window's controls. TForm1 implements it over
// its widgets; tests implement it over plain fields. The change rules are the
// window's: writing a field's first line runs that field's change handler when
// the line changes; clearing a field runs none.
class MainView {
public:
    virtual ~MainView() = default;

    virtual std::string firstLine(Field field) const = 0;
    virtual void setFirstLine(Field field, const std::string& text) = 0;
    virtual void clearField(Field field) = 0;
    // Runs the field's change handler directly, as a handler calling another does.
    virtual void runChangeHandler(Field field) = 0;

    // RadioButton1 ("名称＋数値") is the selected order.
    virtual bool nameBeforeNumber() const = 0;

    virtual void setButton3Enabled(bool enabled) = 0;
    virtual void setRadioGroup2Enabled(bool enabled) = 0;
    virtual void setHelpContext(int context) = 0;

    // A path shortened to a pixel width in the main window's font.
    virtual std::string minimizeName(const std::string& path, int width) const = 0;

    virtual WorkingList& listBox1() = 0;
    virtual WorkingList& listBox2() = 0;

    // The sort order held in SortMode applied to the working list.
    virtual void applySortOrder() = 0;
};

} // namespace tarnvell::core
