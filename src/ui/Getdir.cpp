#include "ui/Getdir.h"

#include "platform/MinimizeName.h"
#include "ui/controls/DirectoryListBox.h"
#include "ui/controls/DriveComboBox.h"
#include "ui/FocusMark.h"
#include "ui/WindowStyle.h"

#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace tarnvell::ui {

namespace {

// The folder display shows the chosen folder shortened to this width.
constexpr int DisplayWidth = 200;

// OK before any folder was chosen.
constexpr const char* kNoFolderChosen = "ホルダーが選択されていません。\n"
                                        "一覧でホルダーを選んでから OK を押してください。";

// The style's abort glyph; styles without one get the stop sign of the icon
// theme, or at last the cancel glyph, which looks alike.
QIcon abortGlyph(const QStyle* style)
{
    QIcon glyph = style->standardIcon(QStyle::SP_DialogAbortButton);
    if (glyph.isNull())
        glyph = QIcon::fromTheme(QStringLiteral("process-stop"));
    if (glyph.isNull())
        glyph = style->standardIcon(QStyle::SP_DialogCancelButton);
    return glyph;
}

} // namespace

TForm2::TForm2(FolderWindowHost& host, platform::Volumes& volumes, platform::MessageBoxes& boxes,
               QWidget* parent)
    : QDialog(parent), m_host(host), m_volumes(volumes), m_boxes(boxes)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("コピー・移動先ホルダー指定"));
    // A frame with a close box only; the size stays fitted to the controls.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    // Closing the main window ends the program even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(pixelFont(15, false));
    useProgramPalette(this);
    paintBackground(this, kTeal);
    buildControls();
    showFocusMarks(*this);
    openStartFolder();

    connect(m_driveComboBox1, &QComboBox::currentIndexChanged, this, &TForm2::onDriveSelected);
    connect(m_directoryListBox1, &DirectoryListBox::changed, this, &TForm2::onFolderChanged);
    connect(m_directoryListBox1, &QListWidget::itemDoubleClicked, this,
            &TForm2::onItemDoubleClicked);
    connect(m_bitBtn1, &QPushButton::clicked, this, [this] { runHandler([this] { BitBtn1Click(); }); });
    connect(m_bitBtn2, &QPushButton::clicked, this, [this] { runHandler([this] { BitBtn2Click(); }); });

    F2Create();
}

void TForm2::buildControls()
{
    m_edit1 = new QLineEdit(QStringLiteral("Edit1"), this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setGeometry(0, 10, 311, 25);
    m_edit1->setFont(pixelFont(17, true));

    m_driveComboBox1 = new DriveComboBox(this);
    m_driveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    m_driveComboBox1->setGeometry(3, 40, 201, 24);
    m_driveComboBox1->setFont(pixelFont(18, true));

    const std::vector<std::string> roots = m_volumes.volumeRoots();
    m_driveComboBox1->setRoots(
        roots, [this](const std::string& root) { return m_volumes.volumeLabel(root); });
    m_directoryListBox1 = new DirectoryListBox(m_volumes, roots, this);
    m_directoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    m_directoryListBox1->setGeometry(3, 70, 201, 191);
    m_directoryListBox1->setFont(pixelFont(18, true));
    m_directoryListBox1->installEventFilter(this);

    m_bitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                                QStringLiteral("OK"), this);
    m_bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_bitBtn1->setGeometry(220, 50, 81, 31);
    m_bitBtn1->setDefault(true);

    m_bitBtn2 = new QPushButton(abortGlyph(style()), QStringLiteral("中止"), this);
    m_bitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    m_bitBtn2->setGeometry(220, 90, 81, 31);
    pressOnEnter(m_bitBtn1);
    pressOnEnter(m_bitBtn2);

    // Screen readers name the fields that show no caption of their own.
    m_edit1->setAccessibleName(QStringLiteral("コピー・移動先ホルダー"));
    m_directoryListBox1->setAccessibleName(QStringLiteral("ホルダー一覧"));

    // An empty teal strip: the right margin of the window.
    m_panel1 = new QFrame(this);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setFrameShape(QFrame::NoFrame);
    m_panel1->setGeometry(310, 0, 5, 271);
    paintBackground(m_panel1, kTeal);

    setTabOrder(m_driveComboBox1, m_directoryListBox1);
    setTabOrder(m_directoryListBox1, m_bitBtn1);
    setTabOrder(m_bitBtn1, m_bitBtn2);
    setTabOrder(m_bitBtn2, m_edit1);
    // The window opens with the first control of the tab order active.
    m_driveComboBox1->setFocus();

    // The client area ends at the panel's right edge and the list's bottom.
    setFixedSize(315, 271);
}

void TForm2::openStartFolder()
{
    // The list starts at the program's current folder; should that be unreadable,
    // at its volume's root, and at last at "/". No folder is reported yet.
    const std::string current = m_volumes.currentFolder();
    for (const std::string& folder :
         {current, platform::volumeRootOf(m_volumes.volumeRoots(), current), std::string("/")}) {
        try {
            m_directoryListBox1->setDirectory(folder);
            break;
        } catch (const platform::Error&) {
        }
    }
    m_driveComboBox1->showDrive(m_directoryListBox1->drive());
}

void TForm2::runHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        m_boxes.ShowError(platform::errorBoxText(error));
    }
}

void TForm2::F2Create()
{
    // Placed once beside the main window; later moves of either window are the user's.
    move(m_host.mainWindowPosition() + QPoint(10, 10));
}

void TForm2::DriveComboBox1Change()
{
    m_directoryListBox1->setDrive(m_driveComboBox1->drive());
}

void TForm2::DirectoryListBox1DClick()
{
    const std::string& folder = m_directoryListBox1->directory();
    if (folder.empty())
        return;
    m_chosenFolder = folder;
    if (m_chosenFolder.back() != '/')
        m_chosenFolder += '/';
    m_edit1->setText(QFile::decodeName(QByteArray::fromStdString(
        platform::MinimizeName(m_chosenFolder, font(), DisplayWidth))));
    m_shownFolder = m_edit1->text();
}

void TForm2::BitBtn1Click()
{
    // A full path typed over the display names the destination, also a folder
    // that does not exist yet: the run offers to create it before it copies or
    // moves anything. Any other text typed there is not a folder and is ignored.
    //
    // The main window takes a folder only as a change of its Edit1, and the
    // browse button has emptied the destination while Edit1 kept the folder
    // handed over last: typing that same folder again (the usual case, the same
    // destination for the next batch) was no change and left the destination
    // empty. A typed folder is therefore always handed over as a change.
    const QString typed = m_edit1->text().trimmed();
    const bool typedFolder = typed != m_shownFolder && typed.startsWith(QLatin1Char('/'));
    // Nothing chosen: closing would leave the destination blank without a
    // word, so the window stays and says so.
    if (!typedFolder && m_chosenFolder.empty()) {
        m_boxes.ShowMessage(kNoFolderChosen);
        return;
    }
    if (typedFolder) {
        m_chosenFolder = QFile::encodeName(typed).toStdString();
        if (m_chosenFolder.back() != '/')
            m_chosenFolder += '/';
        m_host.setEdit1Text(std::string());
    }
    m_host.setEdit1Text(m_chosenFolder);
    hide();
}

void TForm2::BitBtn2Click()
{
    m_chosenFolder.clear();
    m_host.setEdit1Text(std::string());
    m_host.clearMemo9FirstLine();
    hide();
}

void TForm2::onDriveSelected()
{
    runHandler([this] { DriveComboBox1Change(); });
    // A volume that could not be opened leaves the list where it was: the
    // selector shows the list's volume again.
    m_driveComboBox1->showDrive(m_directoryListBox1->drive());
}

void TForm2::onFolderChanged()
{
    // The list may have entered a volume mounted inside the one shown.
    m_driveComboBox1->showDrive(m_directoryListBox1->drive());
    runHandler([this] { DirectoryListBox1DClick(); });
}

void TForm2::onItemDoubleClicked(QListWidgetItem* item)
{
    // The click itself reports the folder still open; opening the entry then
    // reports the new one, which decides.
    runHandler([this] { DirectoryListBox1DClick(); });
    const std::string folder = m_directoryListBox1->itemPath(m_directoryListBox1->row(item));
    runHandler([this, &folder] { m_directoryListBox1->setDirectory(folder); });
}

bool TForm2::chooseHighlightedFolder()
{
    QListWidgetItem* highlighted = m_directoryListBox1->currentItem();
    if (highlighted == nullptr)
        return false;
    std::string folder = m_directoryListBox1->itemPath(m_directoryListBox1->row(highlighted));
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    if (folder == m_chosenFolder)
        return false;
    onItemDoubleClicked(highlighted);
    return true;
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on a highlighted folder chooses it; Enter on the folder already
    // chosen presses OK, the window's default button.
    if (watched == m_directoryListBox1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && key->modifiers() == Qt::NoModifier && chooseHighlightedFolder())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm2::keyPressEvent(QKeyEvent* event)
{
    // Abort is no cancel button: Escape does nothing here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm2::showEvent(QShowEvent* event)
{
    // Volumes mounted and folders made since the last showing appear; the
    // volume and folder open stay.
    const std::vector<std::string> roots = m_volumes.volumeRoots();
    m_driveComboBox1->setRoots(
        roots, [this](const std::string& root) { return m_volumes.volumeLabel(root); });
    m_directoryListBox1->setRoots(roots);
    m_directoryListBox1->refresh();
    m_driveComboBox1->showDrive(m_directoryListBox1->drive());
    QDialog::showEvent(event);
}

} // namespace tarnvell::ui
