#pragma once

#include "platform/MessageBoxes.h"
#include "platform/Volumes.h"

#include <QDialog>
#include <QPoint>
#include <QString>

#include <functional>
#include <string>

class QFrame;
class QLineEdit;
class QListWidgetItem;
class QPushButton;

namespace tarnvell::ui {

class DirectoryListBox;
class DriveComboBox;

// What the folder window needs of the main window: it hands the chosen folder
// over through the main window's hidden field Edit1 and blanks its destination
// display Memo9, and it opens beside the main window.
class FolderWindowHost {
public:
    virtual ~FolderWindowHost() = default;
    // Sets the text of the main window's Edit1; its change handler runs only when
    // the text differs from the one it holds. The text is a byte string.
    virtual void setEdit1Text(const std::string& text) = 0;
    // Empties the first line of the main window's Memo9.
    virtual void clearMemo9FirstLine() = 0;
    // The main window's outer top-left corner (its Left and Top).
    virtual QPoint mainWindowPosition() const = 0;
};

// Form2, the folder window: the destination of Copy and Move is chosen here with
// a volume selector and a folder list, and handed to the main window by OK.
// Modeless; created once, hidden between showings.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    TForm2(FolderWindowHost& host, platform::Volumes& volumes, platform::MessageBoxes& boxes,
           QWidget* parent = nullptr);

    // The folder chosen so far, a full path ending in "/" (the root "/" keeps its
    // single one); empty until the folder list first reports a folder, and after
    // Abort.
    const std::string& ChosenFolder() const { return m_chosenFolder; }

    // Handlers, named after their controls and events.
    void F2Create();
    void DriveComboBox1Change();
    void DirectoryListBox1DClick();
    void BitBtn1Click();
    void BitBtn2Click();

    QLineEdit* Edit1() const { return m_edit1; }
    DriveComboBox* DriveComboBox1() const { return m_driveComboBox1; }
    DirectoryListBox* DirectoryListBox1() const { return m_directoryListBox1; }
    QPushButton* BitBtn1() const { return m_bitBtn1; }
    QPushButton* BitBtn2() const { return m_bitBtn2; }
    QFrame* Panel1() const { return m_panel1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void openStartFolder();
    // Runs a handler the way the framework does: an error ends it and is shown in
    // the default error box.
    void runHandler(const std::function<void()>& handler);
    void onDriveSelected();
    void onFolderChanged();
    void onItemDoubleClicked(QListWidgetItem* item);
    // Enter in the folder list: chooses the highlighted folder as a double
    // click does; true when it was not the chosen one already.
    bool chooseHighlightedFolder();

    // The chosen folder as the display last showed it; other text there was typed.
    QString m_shownFolder;
    FolderWindowHost& m_host;
    platform::Volumes& m_volumes;
    platform::MessageBoxes& m_boxes;
    std::string m_chosenFolder;

    QLineEdit* m_edit1 = nullptr;
    DriveComboBox* m_driveComboBox1 = nullptr;
    DirectoryListBox* m_directoryListBox1 = nullptr;
    QPushButton* m_bitBtn1 = nullptr;
    QPushButton* m_bitBtn2 = nullptr;
    QFrame* m_panel1 = nullptr;
};

} // namespace tarnvell::ui
