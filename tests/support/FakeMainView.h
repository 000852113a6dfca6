#pragma once

#include "core/JobState.h"
#include "core/MainView.h"
#include "core/WorkingList.h"
#include "core/Naming.h"

#include <functional>
#include <map>
#include <string>

namespace tarnvell::test {

// The main window's controls as plain values, with the window's change rules:
// writing a field's first line runs its change handler only when the line
// changes, clearing runs none. Memo1/2/3/4/7 run the naming handlers; other
// fields run onChange when set.
class FakeMainView : public core::MainView {
public:
    explicit FakeMainView(core::JobState& state) : naming(state, *this), m_state(state) {}

    std::string firstLine(core::Field field) const override
    {
        const auto it = text.find(field);
        if (it == text.end())
            return {};
        return it->second.substr(0, it->second.find('\n'));
    }

    void setFirstLine(core::Field field, const std::string& line) override
    {
        std::string& whole = text[field];
        const size_t end = whole.find('\n');
        const std::string old = whole.substr(0, end);
        if (old == line)
            return;
        whole = end == std::string::npos ? line : line + whole.substr(end);
        runChangeHandler(field);
    }

    // What a user typing a whole text does: the handler runs on any change.
    void type(core::Field field, const std::string& whole)
    {
        if (text[field] == whole)
            return;
        text[field] = whole;
        runChangeHandler(field);
    }

    void clearField(core::Field field) override { text[field].clear(); }

    void runChangeHandler(core::Field field) override
    {
        ++changeCount[field];
        switch (field) {
        case core::Field::Memo1:
            naming.Memo1Change();
            break;
        case core::Field::Memo2:
            naming.Memo2Change();
            break;
        case core::Field::Memo3:
            naming.Memo3Change();
            break;
        case core::Field::Memo4:
            naming.Memo4Change();
            break;
        case core::Field::Memo7:
            naming.Memo7Change();
            break;
        default:
            break;
        }
        if (onChange)
            onChange(field);
    }

    bool nameBeforeNumber() const override { return nameFirst; }
    void setButton3Enabled(bool enabled) override { button3Enabled = enabled; }
    void setRadioGroup2Enabled(bool enabled) override { radioGroup2Enabled = enabled; }
    void setHelpContext(int context) override { helpContext = context; }
    std::string minimizeName(const std::string& path, int width) const override
    {
        lastMinimizeWidth = width;
        return path;
    }
    core::WorkingList& listBox1() override { return list1; }
    core::WorkingList& listBox2() override { return list2; }

    // The sort order of an empty or untouched list: what the run's reset relies on.
    void applySortOrder() override
    {
        ++sortCount;
        if (applySort) {
            applySort();
            return;
        }
        if (m_state.SortMode == 0)
            list1.setSorted(false);
        else if (m_state.SortMode == 1)
            list1.setSorted(true);
        else if (m_state.SortMode == 2)
            list2.clear();
    }

    // Fills the list and the job state as a selection of these names would.
    void select(const std::string& folder, std::initializer_list<std::string> names)
    {
        list1.clear();
        for (const std::string& name : names)
            list1.add(name);
        m_state.SourceFolder = folder;
        m_state.FileCount = list1.count();
    }

    core::Naming naming;
    std::map<core::Field, std::string> text;
    std::map<core::Field, int> changeCount;
    std::function<void(core::Field)> onChange;
    std::function<void()> applySort;
    bool nameFirst = true;
    bool button3Enabled = false;
    bool radioGroup2Enabled = false;
    int helpContext = 0;
    int sortCount = 0;
    mutable int lastMinimizeWidth = 0;
    core::WorkingList list1;
    core::WorkingList list2;

private:
    core::JobState& m_state;
};

// The job state the main window's creation leaves, with the fields written
// through the view as start-up writes them.
inline void applyStartupDefaults(core::JobState& state, FakeMainView& view)
{
    state.NamePart.clear();
    state.NumberPart = "0000";
    state.ExtPart.clear();
    state.Digits = 4;
    view.setFirstLine(core::Field::Memo2, "4");
    state.StartValue = 0;
    view.naming.ScrollBar1Change(0);
    state.StepValue = 1;
    view.naming.ScrollBar2Change(1);
    state.SortMode = 0;
    state.StampMode = 1;
    state.Mode = 1;
    state.ConfirmMode = 2;
}

} // namespace tarnvell::test
