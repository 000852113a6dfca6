#pragma once

#include "core/BatchRun.h"
#include "core/JobState.h"
#include "core/MainView.h"
#include "core/Naming.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/FileStatusesAhead.h"
#include "platform/HelpViewer.h"
#include "platform/MessageBoxes.h"
#include "platform/Preferences.h"
#include "list/InfoView.h"
#include "list/Reordering.h"
#include "ui/BusySection.h"
#include "ui/Getdir.h"
#include "ui/controls/ListBoxControl.h"
#include "platform/OpenFileDialog.h"

#include <QMainWindow>

#include <exception>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;

namespace tarnvell::ui {

class EditField;
class MemoField;
class RadioGroup;
class ScrollBarControl;
class TForm3;
class UpDownControl;

// The main window: every setting, the working list, the preview and the execute
// button on one fixed-pixel layout. It owns the program's one job state, the
// naming rules and the batch run, and is the MainView through which they reach
// the controls. Handlers keep the names they have always had and stay thin; each
// one entered from an event shows a platform::Error in the default error box.
class TForm1 : public QMainWindow,
               public core::MainView,
               public FolderWindowHost,
               public list::EntryInspector {
    Q_OBJECT
public:
    TForm1(platform::MessageBoxes& boxes, platform::HelpViewer& help, const platform::Clock& clock,
           QWidget* parent = nullptr);
    ~TForm1() override;

    core::JobState& state() { return m_state; }
    const core::JobState& state() const { return m_state; }
    core::Naming& naming() { return m_naming; }
    core::BatchRun& batchRun() { return m_batchRun; }
    // Hand reordering of the list, for the thumbnail window's moves too.
    list::Reordering& reordering() { return m_reordering; }
    platform::MessageBoxes& messageBoxes() { return *m_boxes; }
    const platform::Clock& clock() const { return *m_clock; }
    int helpContext() const { return m_helpContext; }
    // The file selection dialog (OpenDialog1); its show event runs OpenDlg1show.
    void setOpenDialog(platform::OpenFileDialog& dialog);
    platform::OpenFileDialog* openDialog() const { return m_openDialog; }
    // The window font (18 px), in which folder displays are shortened.
    const QFont& windowFont() const { return m_windowFont; }
    MemoField* memo(core::Field field) const;

    // Runs a handler as an event does: a platform::Error ends it and is shown in
    // the default error box. Nested inside another handler the error travels on to
    // that one, as it would through the code that wrote the field. A handler that
    // works long (a selection or a sort of many files) keeps the windows alive
    // through busy(); its error box comes after the work.
    template <class Handler> void runHandler(Handler&& handler);

    // --- Handlers -----------------------------------------------------------
    void Form1Create();
    // File selection.
    void Button1Click();
    void F1Click();
    // Files named on the command line: selected as the dialog would select them.
    void selectGivenFiles(const std::vector<std::string>& paths);
    void Memo5Change();
    void Memo6Change();
    // Reordering by mouse: a press on the list, and its release over an entry.
    void ListBox1MD(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void ListBox1Click();
    // The list's keys on the selected entry: its details or preview, a move
    // down or up, the information window's commands, closing that window.
    void ListBox1KeyDown(ListBoxControl::EntryKey key);
    void Memo1Change() { m_naming.namePartChanged(); }
    void Memo2Change() { m_naming.digitsChanged(); }
    void Memo3Change() { m_naming.extensionChanged(); }
    void UpDown1Click(int position) { m_naming.digitsStepped(position); }
    void Memo4Change() { m_naming.startValueChanged(); }
    void Memo7Change() { m_naming.stepChanged(); }
    void ScrollBar1Change(int position) { m_naming.startValueScrolled(position); }
    void ScrollBar2Change(int position) { m_naming.stepScrolled(position); }
    void RadioButton1Click();
    void RadioButton2Click();
    void Button3Click();
    // The folder window, created after this one; Button2 shows it. The program
    // makes it once this window is up; should Button2 come first, the maker
    // makes it then.
    void setForm2(TForm2* form2) { m_form2 = form2; }
    void setForm2Maker(std::function<TForm2*()> make) { m_makeForm2 = std::move(make); }
    // The file information window, created after this one. File details and
    // previews reach it, Image1, Image2, Edit2 and the busy cursor through
    // infoView() (list::ShowFileInformation, list::ShowPreview).
    void setForm3(TForm3* form3);
    // The program makes it once this window is up; should a file's details be
    // asked for first, the maker makes it then.
    void setForm3Maker(std::function<TForm3*()> make) { m_makeForm3 = std::move(make); }
    TForm3* form3() const { return m_form3; }
    list::InfoView& infoView();
    void Button2Click();
    void Edit1Change();
    // Commands from the file information window: exclude, send to the end.
    void Edit2Change();
    void RadioGroup1Click();
    // Sort order chosen.
    void RadioGroup2Click();
    // The open-file dialog is being shown: its two buttons get the program's texts.
    void OpenDlg1show();
    void RenameClick() { switchMode(core::ModeRename); }
    void CopyC2Click() { switchMode(core::ModeCopy); }
    void MoveM1Click() { switchMode(core::ModeMove); }
    void DeleteD1Click() { switchMode(core::ModeDelete); }
    void N1Click() { SetConfirmMode(core::ConfirmNone); }
    void T1Click() { SetConfirmMode(core::ConfirmBatch); }
    void E2Click() { SetConfirmMode(core::ConfirmEachFile); }
    void SetConfirmMode(int32_t value);
    // The result line and the plan, undo and results items of the file menu, made from
    // their layout rows when the run support is attached; once only.
    void createRunSupportItems();
    // The date orders by shooting time, or by file time again; an applied date
    // order is applied anew. The choice is remembered in the preferences.
    void UseShootingTimeClick();
    // The choices remembered from the last start; the window takes them over
    // from its start-up defaults and keeps them up to date.
    void setPreferences(platform::Preferences& preferences);
    // F1: the help page of the window's current state.
    void showHelpContext();
    void Help2Click();
    void Exit2Click();
    void About3Click();

    // --- core::MainView -------------------------------------------------------
    std::string firstLine(core::Field field) const override;
    void setFirstLine(core::Field field, const std::string& text) override;
    void clearField(core::Field field) override;
    void fileCountChanged() override;
    bool nameBeforeNumber() const override;
    void setExecuteEnabled(bool enabled) override;
    void setSortSelectorEnabled(bool enabled) override;
    void setHelpContext(int context) override { m_helpContext = context; }
    std::string minimizeName(const std::string& path, int width) const override;
    core::WorkingList& workingList() override;
    core::WorkingList& keyList() override;
    void applySortOrder() override;
    void keepAlive() override { m_busy.tick(); }
    void filesChosen() override;
    std::vector<platform::FileStatus> fileStatuses(const std::string& folder,
                                                   const std::vector<std::string>& names,
                                                   size_t count) override;
    std::vector<platform::FileStatus> statusesForRun(const std::string& folder,
                                                     const std::vector<std::string>& names,
                                                     size_t count) override;
    // The selection's file statuses, read ahead for the size and date orders
    // and for the identities a run's plan writes ahead, and its folder's names
    // for the run's plan.
    platform::FileStatusesAhead* statusesAhead() override { return &m_statusesAhead; }
    // The long work of the handlers: busy cursor, repaints, input thrown away.
    BusySection& busy() { return m_busy; }

    // --- list::EntryInspector (the details and preview of one entry) ----------
    list::FileDetails ReadFileDetails(const std::string& path) override;
    void ShowFileInformation(const std::string& name, const list::FileDetails& details) override;
    void ShowPreview(const std::string& name) override;

    // --- FolderWindowHost -----------------------------------------------------
    void setEdit1Text(const std::string& text) override;
    void clearMemo9FirstLine() override;
    QPoint mainWindowPosition() const override { return pos(); }

    // --- Controls, by their names ---------------------------------------------
    QWidget* ClientArea = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QPushButton* Button1 = nullptr;
    MemoField* Memo5 = nullptr;
    ListBoxControl* ListBox1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QPushButton* Button3 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    RadioGroup* RadioGroup1 = nullptr;
    QFrame* Panel1 = nullptr;
    RadioGroup* RadioGroup2 = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    EditField* Edit2 = nullptr;
    MemoField* Memo6 = nullptr;
    // GroupBox1
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    MemoField* Memo1 = nullptr;
    MemoField* Memo2 = nullptr;
    MemoField* Memo3 = nullptr;
    UpDownControl* UpDown1 = nullptr;
    // GroupBox2
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    MemoField* Memo4 = nullptr;
    MemoField* Memo7 = nullptr;
    ScrollBarControl* ScrollBar1 = nullptr;
    ScrollBarControl* ScrollBar2 = nullptr;
    // GroupBox3
    MemoField* Memo8 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    // GroupBox4
    MemoField* Memo9 = nullptr;
    QPushButton* Button2 = nullptr;
    EditField* Edit1 = nullptr;
    ListBoxControl* ListBox2 = nullptr;
    // Panel1
    QLabel* Label11 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    // GroupBox5
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    MemoField* Memo10 = nullptr;
    MemoField* Memo11 = nullptr;
    // Made with the run support (createRunSupportItems)
    QLabel* ResultLine = nullptr;
    // Menu
    QMenu* M1 = nullptr;
    QMenu* K1 = nullptr;
    QAction* F1 = nullptr;
    QAction* N3 = nullptr; // with the run support
    QAction* RunPlanItem = nullptr; // with the run support
    QAction* ThumbnailsItem = nullptr; // with the run support
    QAction* UndoRun = nullptr; // with the run support
    QAction* RunResults = nullptr; // with the run support
    QAction* N2 = nullptr;
    QAction* Exit2 = nullptr;
    QAction* CopyC1 = nullptr;
    QAction* CopyC2 = nullptr;
    QAction* MoveM1 = nullptr;
    QAction* DeleteD1 = nullptr;
    QAction* N1 = nullptr;
    QAction* T1 = nullptr;
    QAction* E2 = nullptr;
    QAction* Help2 = nullptr;
    QAction* About3 = nullptr;
    QMenu* SortMenu = nullptr;
    QAction* UseShootingTime = nullptr;

signals:
    // A handler entered from an event has ended: the list and the settings
    // are as the user now sees them.
    void handlerFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createControls();
    void createMenu();
    void connectEvents();
    void switchMode(int32_t mode);
    void fillGivenDateTime();
    void centreWindow();
    void rethrowPendingError();

    // The run's message boxes: every box first brings the fields whose writes
    // wait for a paint up to date, so a box never stands beside a stale field.
    class RunBoxes : public platform::MessageBoxes {
    public:
        RunBoxes(platform::MessageBoxes& boxes, TForm1& form) : m_boxes(boxes), m_form(form) {}
        platform::MsgResult MessageDlg(const std::string& text, platform::MsgKind kind,
                                       platform::MsgButtons buttons, int helpContext) override;
        int MessageChoice(const std::string& text, platform::MsgKind kind,
                          const std::vector<std::string>& buttons, int defaultIndex,
                          int escapeIndex) override;
        void ShowMessage(const std::string& text) override;
        void ShowError(const std::string& text) override;

    private:
        platform::MessageBoxes& m_boxes;
        TForm1& m_form;
    };

    core::JobState m_state;
    core::Naming m_naming;
    RunBoxes m_runBoxes;
    core::BatchRun m_batchRun;
    list::Reordering m_reordering;
    platform::MessageBoxes* m_boxes;
    platform::HelpViewer* m_help;
    const platform::Clock* m_clock;
    TForm2* m_form2 = nullptr;
    std::function<TForm2*()> m_makeForm2;
    TForm3* m_form3 = nullptr;
    std::function<TForm3*()> m_makeForm3;
    std::unique_ptr<list::InfoView> m_infoView;
    platform::OpenFileDialog* m_openDialog = nullptr;
    platform::Preferences* m_preferences = nullptr;
    QFont m_windowFont;
    int m_helpContext = 0;
    BusySection m_busy;
    platform::FileStatusesAhead m_statusesAhead;
    int m_handlerDepth = 0;
    std::exception_ptr m_pendingError;
};

template <class Handler> void TForm1::runHandler(Handler&& handler)
{
    ++m_handlerDepth;
    try {
        {
            BusySection::Scope busy(m_busy);
            handler();
        }
        rethrowPendingError();
    } catch (const std::exception& error) {
        // Any exception, not only the platform's: nothing that goes wrong in
        // a handler may end the program.
        if (m_handlerDepth > 1) {
            m_pendingError = std::current_exception();
        } else {
            m_pendingError = nullptr;
            m_boxes->ShowError(platform::errorBoxText(error));
        }
    }
    --m_handlerDepth;
    if (m_handlerDepth == 0)
        emit handlerFinished();
}

} // namespace tarnvell::ui
