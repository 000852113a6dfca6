// The main window as the logic sees it: the settings fields by what they hold,
// the execute button and the sort selector, the working and key lists, the file
// details and preview of one entry, and the folder window's hand-over.
#include "ui/Renname1.h"

#include "list/SortOrders.h"
#include "platform/MinimizeName.h"
#include "ui/controls/EditField.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/RadioGroup.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace tarnvell::ui {

// Ties each settings field to the memo that holds it. A value without a case falls through to
// nullptr, and firstLine, setFirstLine and clearField use the result unchecked, so a new Field
// needs its case here before it reaches them.
MemoField* TForm1::memo(core::Field field) const
{
    switch (field) {
    case core::Field::NamePart:
        return Memo1;
    case core::Field::Digits:
        return Memo2;
    case core::Field::Extension:
        return Memo3;
    case core::Field::StartValue:
        return Memo4;
    case core::Field::SourceFolder:
        return Memo5;
    case core::Field::FileCount:
        return Memo6;
    case core::Field::Step:
        return Memo7;
    case core::Field::TargetName:
        return Memo8;
    case core::Field::DestFolder:
        return Memo9;
    case core::Field::GivenDate:
        return Memo10;
    case core::Field::GivenTime:
        return Memo11;
    }
    return nullptr;
}

std::string TForm1::firstLine(core::Field field) const
{
    return memo(field)->firstLine();
}

void TForm1::setFirstLine(core::Field field, const std::string& text)
{
    memo(field)->setFirstLine(text);
    // An error left pending once the text is written comes out of this call, so callers must be
    // ready for it to throw. clearField has no such step.
    rethrowPendingError();
}

void TForm1::clearField(core::Field field)
{
    memo(field)->clearSilently();
}

void TForm1::fileCountChanged()
{
    Memo6Change();
}

bool TForm1::nameBeforeNumber() const
{
    return RadioButton1->isChecked();
}

void TForm1::setExecuteEnabled(bool enabled)
{
    Button3->setEnabled(enabled);
}

void TForm1::setSortSelectorEnabled(bool enabled)
{
    RadioGroup2->setEnabled(enabled);
}

std::string TForm1::minimizeName(const std::string& path, int width) const
{
    return platform::MinimizeName(path, m_windowFont, width);
}

// Hands out a reference, so what the caller changes is the list box's own entries and not a copy.
core::WorkingList& TForm1::workingList()
{
    return ListBox1->entries();
}

core::WorkingList& TForm1::keyList()
{
    return ListBox2->entries();
}

void TForm1::applySortOrder()
{
    // The sorter is a temporary built around m_state and this window. It is gone after the call,
    // so it can't carry anything over to the next sort.
    list::SortOrders(m_state, *this).ApplySortOrder();
}

void TForm1::filesChosen()
{
    // The last run's outcome is no word on the files now listed.
    if (ResultLine != nullptr) {
        ResultLine->clear();
        // Clearing the label empties only its visible text. The accessible description is a
        // separate property and would otherwise still give the old outcome to a screen reader.
        ResultLine->setAccessibleDescription(QString());
    }
    // Takes the folder and entries as they stand now, so both must be filled in before filesChosen
    // is called.
    m_statusesAhead.start(m_state.SourceFolder, ListBox1->entries().items());
}

std::vector<platform::FileStatus> TForm1::fileStatuses(const std::string& folder,
                                                       const std::vector<std::string>& names,
                                                       size_t count)
{
    return m_statusesAhead.statusesNow(folder, names, count, [this] { keepAlive(); });
}

std::vector<platform::FileStatus> TForm1::statusesForRun(const std::string& folder,
                                                         const std::vector<std::string>& names,
                                                         size_t count)
{
    // An empty result doesn't mean there are no files: with count 5 and no reading ahead under
    // way, the caller still gets no statuses and must cope without them.
    if (count == 0 || !m_statusesAhead.readingAhead()) {
        m_statusesAhead.stop();
        return {};
    }
    return m_statusesAhead.takeStatuses(folder, names, count, [this] { keepAlive(); });
}

// --- list::EntryInspector ------------------------------------------------------

list::FileDetails TForm1::ReadFileDetails(const std::string& path)
{
    return list::ReadFileDetails(path);
}

void TForm1::ShowFileInformation(const std::string& name, const list::FileDetails& details)
{
    list::ShowFileInformation(infoView(), m_state, name, details);
}

void TForm1::ShowPreview(const std::string& name)
{
    list::ShowPreview(infoView(), m_state, name);
}

// --- FolderWindowHost ------------------------------------------------------------

void TForm1::setEdit1Text(const std::string& text)
{
    Edit1->setTextBytes(text);
}

void TForm1::clearMemo9FirstLine()
{
    // Goes through setFirstLine and not clearField, so a pending error is rethrown here too.
    setFirstLine(core::Field::DestFolder, std::string());
}

} // namespace tarnvell::ui
