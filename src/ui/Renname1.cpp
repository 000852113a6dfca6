/*
 * Builds the main window and joins its controls to the objects that do the work on one shared
 * m_state: naming, the batch run, reordering, sorting and file selection. Signals reach their
 * handlers through runHandler(); a handler passes on to one of those objects or changes state and
 * labels together. The constructor makes the controls, connects them and only then sets the
 * starting values. Form2, Form3, the open dialog and the preferences are handed in later, so code
 * that uses them has to allow for their absence.
 */
#include "ui/Renname1.h"

#include "core/ExecuteButton.h"
#include "core/HelpContexts.h"
#include "list/FileSelection.h"
#include "list/GivenFiles.h"
#include "list/SortOrders.h"
#include "platform/LocaleFormats.h"
#include "ui/Desktop.h"
#include "ui/Dispmsg.h"
#include "ui/FileDrop.h"
#include "ui/MainWindowRules.h"
#include "ui/PreviewInfoView.h"
#include "ui/FocusMark.h"
#include "ui/WindowStyle.h"
#include "ui/controls/ByteText.h"
#include "ui/controls/EditField.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/RadioGroup.h"
#include "ui/controls/ScrollBarControl.h"
#include "ui/controls/UpDownControl.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

namespace tarnvell::ui {

namespace {

// The client area the layout was drawn in: the outer 803 x 589 less a sizeable
// frame, the caption and the menu bar of the system it was drawn on.
constexpr int kClientWidth = 795;
constexpr int kClientHeight = 538;

// A label's text; labels size themselves to their text.
void setLabelText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();
}

} // namespace

// The batch run gets m_runBoxes, which brings Memo8 up to date before a box appears; m_reordering
// gets the plain boxes, since writes into Memo8 are held back only during a run.
TForm1::TForm1(platform::MessageBoxes& boxes, platform::HelpViewer& help,
               const platform::Clock& clock, QWidget* parent)
    : QMainWindow(parent),
      m_naming(m_state, *this),
      m_runBoxes(boxes, *this),
      m_batchRun(m_state, *this, m_naming, m_runBoxes, clock),
      m_reordering(m_state, *this, *this, boxes),
      m_boxes(&boxes),
      m_help(&help),
      m_clock(&clock),
      m_windowFont(pixelFont(18, false)),
      m_busy(this)
{
    installFontSubstitutions();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tarnvell"));
    // A sizeable frame with the system menu and minimise button, no maximise.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(m_windowFont);
    createControls();
    m_batchRun.setNoticeBeforeRun(true);
    // The order shown is applied again when its item is clicked once more.
    RadioGroup2->setClicksOnSelected(true);
    // Gives the entries a callback into the busy section, so that long work on a list can keep the
    // windows alive.
    ListBox1->entries().setKeepAlive([this] { m_busy.tick(); });
    ListBox2->entries().setKeepAlive([this] { m_busy.tick(); });
    createMenu();
    useProgramPalette(this);
    // A QMainWindow's size includes its menu bar, so the bar's height is added to the 538 of the
    // layout; the menu has to exist by then.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    connectEvents();
    showFocusMarks(*this);
    new FileDrop(ListBox1, [this](const std::string& uris) {
        runHandler([&] { list::selectDroppedFiles(m_state, *this, *m_boxes, uris); });
    });
    // Comes last: it writes into the controls made above, and the change handlers connected by
    // then can follow those values.
    runHandler([this] { Form1Create(); });
}

// Defined here because destroying m_infoView needs the complete PreviewInfoView type.
TForm1::~TForm1() = default;

void TForm1::setForm3(TForm3* form3)
{
    m_form3 = form3;
    // The view holds a reference to the form, so it is replaced together with it; a null form
    // removes the view.
    m_infoView = form3 ? std::make_unique<PreviewInfoView>(*form3, Image1, Image2, Edit2) : nullptr;
}

list::InfoView& TForm1::infoView()
{
    // The form is made at the first need. The maker may call setForm3() itself, as ProgramWindows
    // does through finishStart(); the call here then merely builds the view again for the same
    // form.
    if (!m_infoView && m_makeForm3)
        setForm3(m_makeForm3());
    // Still empty when there is no maker or it returned null; throwing here avoids returning a
    // reference through a null pointer.
    if (!m_infoView)
        throw platform::Error("file information window missing");
    return *m_infoView;
}

void TForm1::connectEvents()
{
    // Connects a signal to a handler without parameters; arguments such as the checked flag of
    // clicked() are dropped. Going through runHandler() gives each handler the same treatment.
    const auto on = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
    };
    // The same for controls whose handler needs the new position.
    const auto onPosition = [this](auto* sender, auto signal, void (TForm1::*handler)(int)) {
        connect(sender, signal, this, [this, handler](int position) {
            runHandler([this, handler, position] { (this->*handler)(position); });
        });
    };
    on(Button1, &QPushButton::clicked, &TForm1::Button1Click);
    on(F1, &QAction::triggered, &TForm1::F1Click);
    on(Memo5, &MemoField::changed, &TForm1::Memo5Change);
    on(Memo6, &MemoField::changed, &TForm1::Memo6Change);
    connect(ListBox1, &ListBoxControl::mousePressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position) {
                runHandler([&] { ListBox1MD(button, modifiers, position); });
            });
    on(ListBox1, &ListBoxControl::clickedEntry, &TForm1::ListBox1Click);
    connect(ListBox1, &ListBoxControl::entryKey, this, [this](ListBoxControl::EntryKey key) {
        runHandler([&] { ListBox1KeyDown(key); });
    });
    on(Memo1, &MemoField::changed, &TForm1::Memo1Change);
    on(Memo2, &MemoField::changed, &TForm1::Memo2Change);
    on(Memo3, &MemoField::changed, &TForm1::Memo3Change);
    onPosition(UpDown1, &UpDownControl::clicked, &TForm1::UpDown1Click);
    on(Memo4, &MemoField::changed, &TForm1::Memo4Change);
    on(Memo7, &MemoField::changed, &TForm1::Memo7Change);
    onPosition(ScrollBar1, &ScrollBarControl::changed, &TForm1::ScrollBar1Change);
    onPosition(ScrollBar2, &ScrollBarControl::changed, &TForm1::ScrollBar2Change);
    // clicked() is emitted for the user's click and not for setChecked(), so code may set these
    // buttons without running the handlers.
    on(RadioButton1, &QRadioButton::clicked, &TForm1::RadioButton1Click);
    on(RadioButton2, &QRadioButton::clicked, &TForm1::RadioButton2Click);
    on(Button3, &QPushButton::clicked, &TForm1::Button3Click);
    on(Button2, &QPushButton::clicked, &TForm1::Button2Click);
    on(Edit1, &EditField::changed, &TForm1::Edit1Change);
    on(Edit2, &EditField::changed, &TForm1::Edit2Change);
    on(RadioGroup1, &RadioGroup::clicked, &TForm1::RadioGroup1Click);
    on(RadioGroup2, &RadioGroup::clicked, &TForm1::RadioGroup2Click);
    // triggered() likewise stays silent on setChecked(): switchMode() and SetConfirmMode() can
    // move the check marks without coming back here.
    on(CopyC1, &QAction::triggered, &TForm1::RenameClick);
    on(CopyC2, &QAction::triggered, &TForm1::CopyC2Click);
    on(MoveM1, &QAction::triggered, &TForm1::MoveM1Click);
    on(DeleteD1, &QAction::triggered, &TForm1::DeleteD1Click);
    on(N1, &QAction::triggered, &TForm1::N1Click);
    on(T1, &QAction::triggered, &TForm1::T1Click);
    on(E2, &QAction::triggered, &TForm1::E2Click);
    on(Help2, &QAction::triggered, &TForm1::Help2Click);
    on(Exit2, &QAction::triggered, &TForm1::Exit2Click);
    on(About3, &QAction::triggered, &TForm1::About3Click);
    on(UseShootingTime, &QAction::triggered, &TForm1::UseShootingTimeClick);

    // The key works whichever control of the window has the focus. It shows the topic in
    // m_helpContext and is unrelated to the action F1 above, which runs F1Click().
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    helpKey->setContext(Qt::WindowShortcut);
    on(helpKey, &QShortcut::activated, &TForm1::showHelpContext);
}

// --- Start-up -------------------------------------------------------------

void TForm1::Form1Create()
{
    // Empties the shown fields first; those with a starting value are written again below, next to
    // their part of the state.
    for (core::Field field :
         {core::Field::NamePart, core::Field::Digits, core::Field::Extension,
          core::Field::StartValue, core::Field::SourceFolder, core::Field::FileCount,
          core::Field::Step, core::Field::TargetName, core::Field::DestFolder})
        clearField(field);
    ListBox1->entries().clear();
    m_state.NamePart.clear();
    // The start value 0 written with the 4 digits set below; the three have to agree.
    m_state.NumberPart = "0000";
    m_state.ExtPart.clear();
    m_state.Digits = 4;
    setFirstLine(core::Field::Digits, "4");
    m_state.StartValue = 0;
    ScrollBar1->setPosition(0);
    // Setting the position may run a connected handler. An error kept in m_pendingError meanwhile
    // is thrown here, before further values are set.
    rethrowPendingError();
    m_state.StepValue = 1;
    ScrollBar2->setPosition(1);
    rethrowPendingError();
    m_state.SortMode = 0;
    // Holds only until setPreferences() brings the stored choice.
    m_state.DateOrderByShootingTime = false;
    UseShootingTime->setChecked(false);
    m_state.StampMode = core::StampUnchanged;
    setLabelText(Label10, QStringLiteral("変更なし"));
    Memo10->setEnabled(false);
    Memo11->setEnabled(false);
    RenameClick();
    SetConfirmMode(core::ConfirmBatch);
    // Both fields are filled although they are disabled, so they already hold a date and a time
    // when a choice in RadioGroup1 enables them.
    fillGivenDateTime();
    ListBox1->entries().setSorted(true);
    centreWindow();
    // Switching the mode writes m_helpContext too, so the topic for the start is set after it.
    m_helpContext = core::HelpAfterStart;
    setColour(Panel1, QPalette::Window, kPanelGrey);
}

void TForm1::fillGivenDateTime()
{
    // Two readings of the clock, as the date and the time are taken one after the other.
    const std::string date = platform::DateToStr(m_clock->now());
    Memo10->clearSilently();
    Memo10->setFirstLine(date);
    const std::string time = platform::TimeToStr(m_clock->now());
    Memo11->clearSilently();
    Memo11->setFirstLine(time);
}

void TForm1::centreWindow()
{
    const QScreen* shown = screen();
    // Without a screen the window stays where it is.
    if (shown == nullptr)
        return;
    // Reckoned with a fixed outer size, because a window that has not been shown does not know its
    // frame yet.
    move(centredPosition(shown->geometry().size(), kForm1OuterSize));
}

// --- Modes ------------------------------------------------------------------

void TForm1::switchMode(int32_t mode)
{
    // One set of settings supplies the captions, the enabling and the help topic, so a change to a
    // mode belongs in modeSettings() and not here.
    const ModeSettings& settings = modeSettings(mode);
    m_state.Mode = settings.mode;
    Button3->setText(QString::fromUtf8(settings.button3Caption));
    setLabelText(Label7, QString::fromUtf8(settings.label7));
    setWindowTitle(QString::fromUtf8(settings.windowCaption));
    // The marks are compared one by one with the mode, so the three that do not match are cleared
    // in the same pass.
    CopyC1->setChecked(mode == core::ModeRename);
    CopyC2->setChecked(mode == core::ModeCopy);
    MoveM1->setChecked(mode == core::ModeMove);
    DeleteD1->setChecked(mode == core::ModeDelete);
    GroupBox4->setTitle(QString::fromUtf8(settings.groupBox4Caption));
    Button2->setEnabled(settings.destinationEnabled);
    Memo9->setEnabled(settings.destinationEnabled);
    // The casts give the list one element type; the group boxes and the radio group have different
    // classes.
    for (QWidget* naming : {static_cast<QWidget*>(RadioGroup1), static_cast<QWidget*>(GroupBox1),
                            static_cast<QWidget*>(GroupBox2), static_cast<QWidget*>(GroupBox3)})
        naming->setEnabled(settings.namingEnabled);
    // Needs m_state.Mode to be the new one already, as the rule for the button is given the whole
    // state.
    core::updateExecuteButton(*this, core::ExecuteMoment::ModeSwitched, m_state);
    m_helpContext = settings.helpContext;
}

void TForm1::SetConfirmMode(int32_t value)
{
    m_state.ConfirmMode = value;
    // All three marks are cleared before one is set, so two are never checked together. A value
    // outside the three is stored all the same and leaves none checked.
    N1->setChecked(false);
    T1->setChecked(false);
    E2->setChecked(false);
    switch (value) {
    case core::ConfirmNone:
        N1->setChecked(true);
        break;
    case core::ConfirmBatch:
        T1->setChecked(true);
        break;
    case core::ConfirmEachFile:
        E2->setChecked(true);
        break;
    default:
        break;
    }
    setLabelText(Label8, QString::fromUtf8(confirmLabel(value)));
}

void TForm1::RadioGroup1Click()
{
    const StampSettings& settings = stampSettings(RadioGroup1->itemIndex());
    m_state.StampMode = settings.stampMode;
    Memo10->setEnabled(settings.givenTimeEnabled);
    Memo11->setEnabled(settings.givenTimeEnabled);
    // Replaces whatever was typed in the two fields with the present date and time.
    if (settings.fillWithNow)
        fillGivenDateTime();
    setLabelText(Label10, QString::fromUtf8(settings.label10));
    m_helpContext = core::HelpTimeStamp;
}

// --- Enabling rules -------------------------------------------------------

void TForm1::Memo5Change()
{
    core::updateExecuteButton(*this, core::ExecuteMoment::SourceFolderShown, m_state);
}

void TForm1::Memo6Change()
{
    core::updateExecuteButton(*this, core::ExecuteMoment::FileCountShown, m_state);
    // The count is read from the state and not from the field, so FileCount has to be set before
    // the field that triggers this handler is written. With no files there is nothing to sort, and
    // the orders are disabled.
    RadioGroup2->setEnabled(m_state.FileCount >= 1);
}

void TForm1::Edit1Change()
{
    // The state keeps the full path while the field shows a shortened one; the field must
    // therefore not be read back as a folder.
    m_state.DestFolder = Edit1->textBytes();
    setFirstLine(core::Field::DestFolder, minimizeName(m_state.DestFolder, 300));
    core::updateExecuteButton(*this, core::ExecuteMoment::DestinationChosen, m_state);
}

// --- Naming order -----------------------------------------------------------

void TForm1::RadioButton1Click()
{
    m_naming.nameFirstChosen(RadioButton1->isChecked());
}

void TForm1::RadioButton2Click()
{
    m_naming.numberFirstChosen(RadioButton2->isChecked());
}

// --- Handlers other parts of the program fill -------------------------------

void TForm1::Button1Click()
{
    // Until setOpenDialog() has been called the button does nothing.
    if (m_openDialog == nullptr)
        return;
    list::FileSelection(m_state, *this, *m_openDialog, *m_boxes).chooseFiles();
}

void TForm1::selectGivenFiles(const std::vector<std::string>& paths)
{
    // Paths from outside take the same way through runHandler() as a click does.
    runHandler(
        [&] { list::selectGivenFiles(m_state, *this, *m_boxes, paths, list::currentFolder()); });
}

void TForm1::F1Click()
{
    Button1Click();
}

void TForm1::ListBox1MD(Qt::MouseButton, Qt::KeyboardModifiers modifiers, QPoint position)
{
    // The list has already selected the entry under the pointer; a press below
    // the last entry finds none.
    if (!ListBox1->indexAt(position).isValid()) {
        m_reordering.pressFoundNoEntry();
        return;
    }
    m_reordering.pressed(modifiers.testFlag(Qt::ShiftModifier));
}

void TForm1::ListBox1Click()
{
    // The second half of what ListBox1MD() began: the press went to pressed(), and the click that
    // follows completes it.
    m_reordering.released();
}

void TForm1::ListBox1KeyDown(ListBoxControl::EntryKey key)
{
    using Key = ListBoxControl::EntryKey;
    // A command from the keyboard may name another entry than the one the
    // information window shows: the window goes, so that none of its buttons
    // acts on a place that has moved.
    const auto closeInformation = [this] {
        // Form3 may not have been made yet; it is not created merely to be hidden.
        if (m_form3 != nullptr && m_form3->isVisible())
            m_form3->hide();
    };
    switch (key) {
    case Key::Details:
        m_reordering.entryKeyPressed(false);
        break;
    case Key::Preview:
        m_reordering.entryKeyPressed(true);
        break;
    // The argument is the step in the list: 1 towards its end, -1 towards its beginning.
    case Key::MoveDown:
        m_reordering.moveSelected(1);
        break;
    case Key::MoveUp:
        m_reordering.moveSelected(-1);
        break;
    case Key::Exclude:
        closeInformation();
        // The keyboard hands its command over directly, while Form3's commands travel as text
        // through Edit2. The information window is hidden first, before the entries change places.
        m_reordering.commandOnSelected("1");
        break;
    case Key::ToEnd:
        closeInformation();
        m_reordering.commandOnSelected("2");
        break;
    case Key::CloseDetails:
        closeInformation();
        break;
    }
}

void TForm1::Button2Click()
{
    // The first use may come before Form2 exists; the maker then supplies it, and a null result
    // ends the handler with the destination unchanged.
    if (m_form2 == nullptr && m_makeForm2)
        m_form2 = m_makeForm2();
    if (m_form2 == nullptr)
        return;
    // This Edit1 belongs to Form2, not to the main window.
    m_form2->Edit1()->clear();
    // The earlier destination is dropped as soon as the folder window is asked for, not when a new
    // one is chosen. DestFolder then stays empty until Edit1Change() fills it.
    setFirstLine(core::Field::DestFolder, std::string());
    m_state.DestFolder.clear();
    // Edit1 keeps its text and Button3 its state.
    const bool wasShown = m_form2->isVisible();
    m_form2->show();
    // show() does nothing for a window that is already visible, perhaps behind others, so it is
    // raised explicitly.
    if (wasShown)
        m_form2->raise();
    m_form2->activateWindow();
}

void TForm1::Edit2Change()
{
    // Form3's commands are written into Edit2 as text, and the field's change signal is what
    // delivers them here.
    m_reordering.commandReceived(Edit2->textBytes());
}

void TForm1::RadioGroup2Click()
{
    list::SortOrders(m_state, *this).orderChosen(RadioGroup2->itemIndex());
}

void TForm1::setPreferences(platform::Preferences& preferences)
{
    // Only the address is kept, so the preferences have to outlive their use by this window.
    m_preferences = &preferences;
    m_state.DateOrderByShootingTime = preferences.dateOrderByShootingTime();
    // setChecked() does not emit triggered(), so the value just read is not written back.
    UseShootingTime->setChecked(m_state.DateOrderByShootingTime);
}

void TForm1::UseShootingTimeClick()
{
    m_state.DateOrderByShootingTime = UseShootingTime->isChecked();
    // Without preferences the choice still counts, but only for this session.
    if (m_preferences != nullptr)
        m_preferences->setDateOrderByShootingTime(m_state.DateOrderByShootingTime);
    // A date order picked before stands for the new key: picking the item
    // that is already selected would do nothing, so it is applied here.
    const bool dateOrder = m_state.SortMode == 5 || m_state.SortMode == 6;
    // A disabled RadioGroup2 means an empty list, where sorting has no purpose. For modes 5 and 6
    // the current order is chosen again to sort by the new key.
    if (dateOrder && RadioGroup2->isEnabled())
        list::SortOrders(m_state, *this).orderChosen(m_state.SortMode);
}

void TForm1::setOpenDialog(platform::OpenFileDialog& dialog)
{
    m_openDialog = &dialog;
    // The captions are set when the dialog shows itself. The callback refers to this window, so
    // the dialog must not be shown once the window is gone.
    dialog.setOnShow([this] { runHandler([this] { OpenDlg1show(); }); });
}

void TForm1::OpenDlg1show()
{
    if (m_openDialog == nullptr)
        return;
    m_openDialog->setButtonText(platform::DialogButton::Accept, "＜選択実行＞");
    m_openDialog->setButtonText(platform::DialogButton::Reject, "＜キャンセル＞");
}

// --- Help, about, exit --------------------------------------------------------

void TForm1::showHelpContext()
{
    // The topic follows the user's last choices: switchMode() and RadioGroup1Click() each store
    // their own in m_helpContext.
    m_help->showContext(m_helpContext);
}

void TForm1::Help2Click()
{
    m_help->showContents();
}

void TForm1::About3Click()
{
    const std::string about =
        typedBytes(Label14->text()) + "\n" + typedBytes(Label15->text()) + "\n\n" + aboutDetails();
    m_boxes->MessageDlg(about, platform::MsgKind::Information, platform::MsgButtons::Ok, 0);
}

void TForm1::Exit2Click()
{
    // Goes through closeEvent() like the close box, so both ways end the program alike.
    close();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The base class runs first, since the event's accepted state is tested right after it.
    QMainWindow::closeEvent(event);
    // Closing this window ends the program with all its windows, also those
    // that would otherwise keep it running (the help window).
    if (event->isAccepted())
        QCoreApplication::quit();
}

// The size is restored from the event loop and not inside the change being reported. The mask
// removes only the maximised flag, so a minimised window stays minimised.
void TForm1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The layout is fixed: a window manager that maximises regardless of the
    // missing button gets the window back at its size.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized))
        QTimer::singleShot(0, this, [this] { setWindowState(windowState() & ~Qt::WindowMaximized); });
}

void TForm1::Button3Click()
{
    // Statuses read ahead stay until the run is about to touch the files:
    // its plan takes the sources' identities from them (statusesForRun).
    // The run writes the target name of every file into Memo8; it is laid out
    // only when it can be seen: at a paint, before a box, and at the end.
    Memo8->setDeferredWrites(true);
    // The deferral has to end on both paths: if execute() threw with it still on, Memo8 would go
    // on holding back later writes. The error itself is passed on unchanged.
    try {
        m_batchRun.execute();
    } catch (...) {
        Memo8->setDeferredWrites(false);
        throw;
    }
    Memo8->setDeferredWrites(false);
}

platform::MsgResult TForm1::RunBoxes::MessageDlg(const std::string& text, platform::MsgKind kind,
                                                 platform::MsgButtons buttons, int helpContext)
{
    // Lays out the held-back text before the box opens, so the user answers with the current
    // target name in view. The three methods below do the same, and a new kind of box needs it
    // too.
    m_form.Memo8->flushDeferred();
    return m_boxes.MessageDlg(text, kind, buttons, helpContext);
}

int TForm1::RunBoxes::MessageChoice(const std::string& text, platform::MsgKind kind,
                                    const std::vector<std::string>& buttons, int defaultIndex,
                                    int escapeIndex)
{
    m_form.Memo8->flushDeferred();
    return m_boxes.MessageChoice(text, kind, buttons, defaultIndex, escapeIndex);
}

void TForm1::RunBoxes::ShowMessage(const std::string& text)
{
    m_form.Memo8->flushDeferred();
    m_boxes.ShowMessage(text);
}

void TForm1::RunBoxes::ShowError(const std::string& text)
{
    m_form.Memo8->flushDeferred();
    m_boxes.ShowError(text);
}

// Lets code that has just set a control learn of an error kept while the control's handler ran;
// with none kept it does nothing.
void TForm1::rethrowPendingError()
{
    if (!m_pendingError)
        return;
    const std::exception_ptr error = m_pendingError;
    // Cleared before the throw, or the next call would throw the same error again; the local copy
    // keeps it alive until then.
    m_pendingError = nullptr;
    std::rethrow_exception(error);
}

} // namespace tarnvell::ui
