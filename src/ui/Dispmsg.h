#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QFrame;
class QLabel;
class QPushButton;

namespace tarnvell::ui {

class MemoField;

// The file information window Form3: name, length, date, time and picture size
// of one working-list entry, a photo's shooting time and camera below them, and
// three commands on it. It keeps no state of its
// own; its buttons pass their command to the main window's command channel
// Edit2 ("1" exclude, "2" to the end, empty text none) and close the window.
// The close box gives no command. Laid out at 120 pixels per inch and scaled to
// the screen's density when created; it sizes itself to its controls.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    // Writes the main window's Edit2 text (its change handler runs when the text
    // differs), so this window needs nothing else of the main window.
    using CommandChannel = std::function<void(const std::string&)>;

    // pixelsPerInch 0: the screen's logical density.
    explicit TForm3(CommandChannel edit2, QWidget* parent = nullptr, int pixelsPerInch = 0);

    // The design length scaled to the window's density.
    int scaled(int designPixels) const;

    void Button1Click();
    void Button2Click();
    void Button3Click();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    MemoField* Memo2 = nullptr;
    MemoField* Memo3 = nullptr;
    MemoField* Memo4 = nullptr;
    MemoField* Memo1 = nullptr;
    QFrame* Panel1 = nullptr;
    MemoField* Memo5 = nullptr;
    MemoField* Memo6 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    MemoField* Memo7 = nullptr;
    QLabel* Label10 = nullptr;
    MemoField* Memo8 = nullptr;

private:
    void createControls();
    void fitToControls();
    void sendCommand(const std::string& command);

    CommandChannel m_edit2;
    int m_pixelsPerInch;
};

} // namespace tarnvell::ui
