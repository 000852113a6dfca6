#pragma once

#include "core/JobState.h"
#include "core/MainView.h"
#include "core/WorkingList.h"
#include "core/Naming.h"
#include "platform/FileStatusesAhead.h"

#include <functional>
#include <map>
#include <string>

namespace tarnvell::test {

// The main window's controls as plain values, with the window's change rules:
// writing a field's first line runs its change handler only when the line
// changes, clearing runs none. name part, digits, extension, start value and step run the naming rules; other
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
        fieldChanged(field);
    }

    // What a user typing a whole text does: the handler runs on any change.
    void type(core::Field field, const std::string& whole)
    {
        if (text[field] == whole)
            return;
        text[field] = whole;
        fieldChanged(field);
    }

    void clearField(core::Field field) override { text[field].clear(); }

    // The change handler of the field, as the window runs it.
    void fieldChanged(core::Field field)
    {
        ++changeCount[field];
        switch (field) {
        case core::Field::NamePart:
            naming.namePartChanged();
            break;
        case core::Field::Digits:
            naming.digitsChanged();
            break;
        case core::Field::Extension:
            naming.extensionChanged();
            break;
        case core::Field::StartValue:
            naming.startValueChanged();
            break;
        case core::Field::Step:
            naming.stepChanged();
            break;
        default:
            break;
        }
        if (onChange)
            onChange(field);
    }

    void fileCountChanged() override { fieldChanged(core::Field::FileCount); }

    bool nameBeforeNumber() const override { return nameFirst; }
    void setExecuteEnabled(bool enabled) override { button3Enabled = enabled; }
    void setSortSelectorEnabled(bool enabled) override { radioGroup2Enabled = enabled; }
    void setHelpContext(int context) override { helpContext = context; }
    std::string minimizeName(const std::string& path, int width) const override
    {
        lastMinimizeWidth = width;
        return path;
    }
    // With ahead set, a selection starts reading ahead and the orders and a
    // run's plan are answered from it, as the window does; without, statuses
    // and the folder's names are read when asked.
    void filesChosen() override
    {
        if (ahead)
            ahead->start(m_state.SourceFolder, list1.items());
    }
    platform::FileStatusesAhead* statusesAhead() override { return ahead; }
    std::vector<platform::FileStatus> fileStatuses(const std::string& folder,
                                                   const std::vector<std::string>& names,
                                                   size_t count) override
    {
        if (ahead)
            return ahead->statusesNow(folder, names, count);
        return core::MainView::fileStatuses(folder, names, count);
    }
    std::vector<platform::FileStatus> statusesForRun(const std::string& folder,
                                                     const std::vector<std::string>& names,
                                                     size_t count) override
    {
        if (ahead && count > 0 && ahead->readingAhead())
            return ahead->takeStatuses(folder, names, count);
        if (ahead)
            ahead->stop();
        return {};
    }
    core::WorkingList& workingList() override { return list1; }
    core::WorkingList& keyList() override { return list2; }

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
    platform::FileStatusesAhead* ahead = nullptr;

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
    view.setFirstLine(core::Field::Digits, "4");
    state.StartValue = 0;
    view.naming.startValueScrolled(0);
    state.StepValue = 1;
    view.naming.stepScrolled(1);
    state.SortMode = 0;
    state.StampMode = 1;
    state.Mode = 1;
    state.ConfirmMode = 2;
}

} // namespace tarnvell::test
