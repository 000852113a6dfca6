/*
 * Builds the program's message boxes on QMessageBox and turns the button pressed into a result.
 * Each public method gets a box from makeBox, adds its buttons and then takes one of two ways.
 * Boxes that need an answer run at once and block until closed; boxes with only an OK button go
 * through showNotice, which queues them while a NoticesAfterward object lives. The queue and the
 * count of those objects are shared by all instances and have no lock, so they belong to the GUI
 * thread.
 */
#include "ui/dialogs/WidgetMessageBoxes.h"

#include "ui/WindowStyle.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <memory>

namespace tarnvell::platform {

// Decodes the bytes as Qt decodes file names, then reduces each kind of line break to a single \n.
// The pairs must go before the lone \r, or one \r\n would become two breaks. Two Windows breaks in
// a row, \r\n\r\n, turn into \r\n\n in the first step and \n\n in the second.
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
    // Reached only by a value outside the enumeration; such a box has no sign.
    return QMessageBox::NoIcon;
}

// The sign of a box's kind, drawn for the device pixels it covers: Qt's own
// signs are 32-pixel bitmaps wherever no icon theme is installed, blurred on a
// screen scaled to 200 %.
QPixmap kindSign(QMessageBox::Icon kind, const QWidget& box)
{
    const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    const qreal ratio = std::max<qreal>(1.0, box.devicePixelRatioF());
    // The pixmap is sized in device pixels but drawn in logical ones: with size 32 and ratio 2 it
    // holds 64 x 64 pixels, while the coordinates below still run from 0 to 32.
    QPixmap sign((QSizeF(size, size) * ratio).toSize());
    sign.setDevicePixelRatio(ratio);
    sign.fill(Qt::transparent);
    QPainter painter(&sign);
    painter.setRenderHint(QPainter::Antialiasing);
    // One unit is left free on each side so that the triangle's outline and the smoothed edges are
    // not cut off.
    const QRectF area(1, 1, size - 2, size - 2);
    QColor markColour = Qt::white;
    QString mark;
    switch (kind) {
    case QMessageBox::Warning: {
        QPainterPath triangle;
        triangle.moveTo(area.center().x(), area.top());
        triangle.lineTo(area.right(), area.bottom());
        triangle.lineTo(area.left(), area.bottom());
        triangle.closeSubpath();
        painter.setPen(QPen(QColor(120, 90, 0), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(QColor(250, 200, 30));
        painter.drawPath(triangle);
        markColour = Qt::black;
        mark = QStringLiteral("!");
        break;
    }
    case QMessageBox::Critical:
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 30, 30));
        painter.drawEllipse(area);
        painter.setPen(QPen(Qt::white, size / 10.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(area.center() + QPointF(-size / 5.0, -size / 5.0),
                         area.center() + QPointF(size / 5.0, size / 5.0));
        painter.drawLine(area.center() + QPointF(size / 5.0, -size / 5.0),
                         area.center() + QPointF(-size / 5.0, size / 5.0));
        // The cross is made of two lines, so the text drawing after the switch is skipped.
        return sign;
    case QMessageBox::Information:
    case QMessageBox::Question:
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 90, 180));
        painter.drawEllipse(area);
        mark = kind == QMessageBox::Information ? QStringLiteral("i") : QStringLiteral("?");
        break;
    case QMessageBox::NoIcon:
        return QPixmap();
    }
    QFont font = box.font();
    font.setBold(true);
    // The mark scales with the sign: size 32 gives 19.2, cut to a 19-pixel font.
    font.setPixelSize(static_cast<int>(size * 0.6));
    painter.setFont(font);
    painter.setPen(markColour);
    // The triangle's mark sits low, where the triangle is wide.
    const QRectF markArea =
        kind == QMessageBox::Warning ? area.adjusted(0, size * 0.22, 0, 0) : area;
    painter.drawText(markArea, Qt::AlignCenter, mark);
    return sign;
}

// Creates a box without buttons, which the caller adds and then owns together with the box. Its
// parent is the window active at this moment, so a box made now and shown later still belongs to
// that window.
QMessageBox* makeBox(QMessageBox::Icon icon, const QString& title, const std::string& text)
{
    auto* box = new QMessageBox(icon, title, messageDisplayText(text), QMessageBox::NoButton,
                                QApplication::activeWindow());
    // File names and other text may contain characters such as < and &, which automatic detection
    // could take for markup.
    box->setTextFormat(Qt::PlainText);
    tarnvell::ui::useProgramPalette(box);
    if (icon != QMessageBox::NoIcon)
        box->setIconPixmap(kindSign(icon, *box));
    QFont font = box->font();
    font.setFamilies({tarnvell::ui::drawnFamily(tarnvell::ui::kJapaneseFont)});
    box->setFont(font);
    // The callers read clickedButton() after the box has closed and delete it themselves, so
    // closing must not do so.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    return box;
}

// Counts the living NoticesAfterward objects, so that nested ones keep notices waiting until the
// last is gone.
int g_noticesAfterward = 0;
// Guarded: a box goes with the window it stands over, should that close first.
std::deque<QPointer<QMessageBox>> g_waitingNotices;

void showWaitingNotices()
{
    while (!g_waitingNotices.empty()) {
        QPointer<QMessageBox> box = g_waitingNotices.front();
        // Taken out before it is shown: exec() runs an event loop in which this function can be
        // entered again, and the same box must not be found twice.
        g_waitingNotices.pop_front();
        if (box.isNull())
            continue;
        box->exec();
        // The pointer has become null if the box was destroyed while open, and deleting null does
        // nothing.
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
    // Only the first box put into an empty queue starts the timer; that one run shows everything
    // waiting, in order of arrival. A zero timer fires when control returns to the event loop.
    if (g_waitingNotices.empty())
        QTimer::singleShot(0, qApp, showWaitingNotices);
    // The queue's QPointer does not own the box; from here on showWaitingNotices or the parent
    // window deletes it.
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

// Shows a question and waits for the answer, or hands a plain OK box to showNotice. The help
// context is not used.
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
        // Escape or closing the window counts as pressing this button, so leaving the question
        // open means No.
        box->setEscapeButton(no);
        break;
    case MsgButtons::NoOk:
        no = box->addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box->setDefaultButton(ok);
        box->setEscapeButton(no);
        break;
    }
    // The result is known beforehand, so the box may be queued; the caller can then go on before
    // the user has seen it.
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

// Returns the position in buttons of the one pressed: with three captions, the second gives 1. It
// runs at once even while notices are held back, because the caller needs the answer.
int WidgetMessageBoxes::MessageChoice(const std::string& text, MsgKind kind,
                                      const std::vector<std::string>& buttons, int defaultIndex,
                                      int escapeIndex)
{
    std::unique_ptr<QMessageBox> box(
        makeBox(iconFor(kind), QString::fromStdString(messageKindTitle(kind)), text));
    std::vector<QPushButton*> made;
    for (const std::string& caption : buttons)
        made.push_back(box->addButton(QString::fromStdString(caption), QMessageBox::ActionRole));
    // An index outside the list, such as -1, sets no default or escape button.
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
    // If no button of the list was pressed, escapeIndex is returned as given, even when it names
    // no button.
    return escapeIndex;
}

// The box bears the program's m_title and no sign, unlike MessageDlg, whose title and sign follow
// the kind.
void WidgetMessageBoxes::ShowMessage(const std::string& text)
{
    std::unique_ptr<QMessageBox> box(makeBox(QMessageBox::NoIcon, m_title, text));
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    showNotice(std::move(box));
}

// Critical has no counterpart in iconFor, so the red sign with the cross appears only here. Like
// ShowMessage, this can return before the box is shown.
void WidgetMessageBoxes::ShowError(const std::string& text)
{
    std::unique_ptr<QMessageBox> box(makeBox(QMessageBox::Critical, m_title, text));
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    showNotice(std::move(box));
}

} // namespace tarnvell::platform
