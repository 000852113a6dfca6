#include "ui/dialogs/WidgetMessageBoxes.h"

#include "ui/WindowStyle.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <memory>

namespace tarnvell::platform {

QString messageDisplayText(const std::string& text)
{
    QString shown = QFile::decodeName(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    shown.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

namespace {

QMessageBox::Icon iconFor(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warning:
        return QMessageBox::Warning;
    case MsgKind::Information:
        return QMessageBox::Information;
    case MsgKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox* makeBox(QMessageBox::Icon icon, const QString& title, const std::string& text)
{
    auto* box = new QMessageBox(icon, title, messageDisplayText(text), QMessageBox::NoButton,
                                QApplication::activeWindow());
    box->setTextFormat(Qt::PlainText);
    QFont font = box->font();
    font.setFamilies({tarnvell::ui::drawnFamily(tarnvell::ui::kJapaneseFont)});
    box->setFont(font);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    return box;
}

int g_noticesAfterward = 0;
// Guarded: a box goes with the window it stands over, should that close first.
std::deque<QPointer<QMessageBox>> g_waitingNotices;

void showWaitingNotices()
{
    while (!g_waitingNotices.empty()) {
        QPointer<QMessageBox> box = g_waitingNotices.front();
        g_waitingNotices.pop_front();
        if (box.isNull())
            continue;
        box->exec();
        delete box.data();
    }
}

// Shows a box that only tells: now, or after the event that made it.
void showNotice(std::unique_ptr<QMessageBox> box)
{
    if (g_noticesAfterward == 0) {
        box->exec();
        return;
    }
    if (g_waitingNotices.empty())
        QTimer::singleShot(0, qApp, showWaitingNotices);
    g_waitingNotices.push_back(box.release());
}

} // namespace

WidgetMessageBoxes::NoticesAfterward::NoticesAfterward()
{
    ++g_noticesAfterward;
}

WidgetMessageBoxes::NoticesAfterward::~NoticesAfterward()
{
    --g_noticesAfterward;
}

MsgResult WidgetMessageBoxes::MessageDlg(const std::string& text, MsgKind kind,
                                         MsgButtons buttons, int /*helpContext*/)
{
    std::unique_ptr<QMessageBox> box(
        makeBox(iconFor(kind), QString::fromStdString(messageKindTitle(kind)), text));
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* ok = nullptr;
    switch (buttons) {
    case MsgButtons::Ok:
        ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
        break;
    case MsgButtons::YesNo:
        yes = box->addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
        no = box->addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        box->setDefaultButton(yes);
        box->setEscapeButton(no);
        break;
    case MsgButtons::NoOk:
        no = box->addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box->setDefaultButton(ok);
        box->setEscapeButton(no);
        break;
    }
    if (buttons == MsgButtons::Ok) {
        showNotice(std::move(box));
        return MsgResult::Ok;
    }
    box->exec();
    QAbstractButton* clicked = box->clickedButton();
    if (clicked != nullptr && clicked == yes)
        return MsgResult::Yes;
    if (clicked != nullptr && clicked == ok)
        return MsgResult::Ok;
    if (no != nullptr)
        return MsgResult::No;
    return MsgResult::Ok;
}

int WidgetMessageBoxes::MessageChoice(const std::string& text, MsgKind kind,
                                      const std::vector<std::string>& buttons, int defaultIndex,
                                      int escapeIndex)
{
    std::unique_ptr<QMessageBox> box(
        makeBox(iconFor(kind), QString::fromStdString(messageKindTitle(kind)), text));
    std::vector<QPushButton*> made;
    for (const std::string& caption : buttons)
        made.push_back(box->addButton(QString::fromStdString(caption), QMessageBox::ActionRole));
    const auto valid = [&](int index) {
        return index >= 0 && index < static_cast<int>(made.size());
    };
    if (valid(defaultIndex))
        box->setDefaultButton(made[static_cast<size_t>(defaultIndex)]);
    if (valid(escapeIndex))
        box->setEscapeButton(made[static_cast<size_t>(escapeIndex)]);
    box->exec();
    for (size_t i = 0; i < made.size(); ++i) {
        if (box->clickedButton() == made[i])
            return static_cast<int>(i);
    }
    return escapeIndex;
}

void WidgetMessageBoxes::ShowMessage(const std::string& text)
{
    std::unique_ptr<QMessageBox> box(makeBox(QMessageBox::NoIcon, m_title, text));
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    showNotice(std::move(box));
}

void WidgetMessageBoxes::ShowError(const std::string& text)
{
    std::unique_ptr<QMessageBox> box(makeBox(QMessageBox::Critical, m_title, text));
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    showNotice(std::move(box));
}

} // namespace tarnvell::platform
