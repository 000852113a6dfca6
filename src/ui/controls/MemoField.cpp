/*
 * Treats the first line of a multi-line edit, as wrapped on screen, as a value in bytes that can
 * be read and replaced without touching the text after it. While writes are deferred, setFirstLine
 * only stores the bytes and firstLine answers from them. flushDeferred puts them into the document
 * before a key press is handled, before painting, or when deferring ends. m_silent mutes the
 * document's own change signal while code writes, and setFirstLine announces its change itself.
 */
#include "ui/controls/MemoField.h"

#include "ui/WindowStyle.h"
#include "ui/controls/ByteText.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace tarnvell::ui {

MemoField::MemoField(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(1);
    setUndoRedoEnabled(false);
    connect(this, &QPlainTextEdit::textChanged, this, &MemoField::onTextChanged);
}

void MemoField::onTextChanged()
{
    if (!m_silent)
        emit changed();
}

std::pair<int, int> MemoField::firstLineRange() const
{
    const QTextBlock block = document()->firstBlock();
    const QString paragraph = block.text();
    const int length = static_cast<int>(paragraph.size());
    // Without wrapping the first line is the whole first paragraph, and an empty paragraph needs
    // no layout.
    if (lineWrapMode() == QPlainTextEdit::NoWrap || length == 0)
        return {0, length};
    if (isVisible() && !testAttribute(Qt::WA_PendingResizeEvent)) {
        // Shown: the lines exactly as the user sees them.
        document()->documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        if (layout != nullptr && layout->lineCount() > 0) {
            const QTextLine line = layout->lineAt(0);
            return {line.textStart(), line.textLength()};
        }
    }
    // Not shown yet: the viewport has no size of its own, so lay the paragraph
    // out at the width the field will show it in.
    const qreal margin = document()->documentMargin();
    // A field 200 pixels wide with a frame of 2 and the margin of 1 leaves 200 - 4 - 2 = 194 for
    // the text.
    const qreal lineWidth = width() - 2 * frameWidth() - 2 * margin;
    QTextLayout layout(paragraph, font());
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(wordWrapMode());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A field narrower than its frame and margins would give a zero or negative width, so the line
    // gets at least 1.
    line.setLineWidth(lineWidth > 1 ? lineWidth : 1);
    layout.endLayout();
    return {0, line.textLength()};
}

QString MemoField::firstLineText() const
{
    const auto [start, length] = firstLineRange();
    return document()->firstBlock().text().mid(start, length);
}

std::string MemoField::firstLine() const
{
    if (m_hasDeferred)
        return m_deferredBytes;
    const QString shown = firstLineText();
    if (!m_writtenShown.isNull() && shown == m_writtenShown)
        return m_writtenBytes;
    return typedBytes(shown);
}

void MemoField::setFirstLine(const std::string& text)
{
    if (m_hasDeferred ? m_deferredBytes == text : firstLine() == text)
        return;
    if (m_deferring) {
        // One repaint request is enough, since painting flushes whatever is held by then: of three
        // writes between two paints, only the last is laid out.
        if (!m_hasDeferred)
            viewport()->update();
        m_hasDeferred = true;
        m_deferredBytes = text;
    } else {
        writeFirstLine(text);
    }
    if (m_changedHeard)
        emit changed();
}

void MemoField::connectNotify(const QMetaMethod& signal)
{
    // The flag is never reset, so it means that something has connected to changed() at some time,
    // not that it still is connected.
    if (signal == QMetaMethod::fromSignal(&MemoField::changed))
        m_changedHeard = true;
    QPlainTextEdit::connectNotify(signal);
}

void MemoField::writeFirstLine(const std::string& text)
{
    const QString shown = displayText(text);
    const auto [start, length] = firstLineRange();
    m_silent = true;
    QTextCursor cursor(document()->firstBlock());
    cursor.setPosition(start);
    // Selecting the line makes insertText replace it; the rest of a wrapped paragraph and the
    // later paragraphs stay.
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    cursor.insertText(shown);
    m_silent = false;
    m_writtenBytes = text;
    m_writtenShown = shown;
}

void MemoField::setDeferredWrites(bool on)
{
    m_deferring = on;
    if (!on)
        flushDeferred();
}

void MemoField::flushDeferred()
{
    if (!m_hasDeferred)
        return;
    // Must be cleared before firstLine() is called below, which would otherwise return the held
    // bytes themselves, find them equal and write nothing.
    m_hasDeferred = false;
    // The change was announced when it was written.
    if (firstLine() != m_deferredBytes)
        writeFirstLine(m_deferredBytes);
    m_deferredBytes.clear();
}

void MemoField::clearSilently()
{
    m_hasDeferred = false;
    m_deferredBytes.clear();
    m_silent = true;
    clear();
    m_silent = false;
    m_writtenBytes.clear();
    m_writtenShown = QString();
}

void MemoField::setDesignText(const QString& text)
{
    // A write still held would replace the first line of the new text at the next paint, so it is
    // dropped.
    m_hasDeferred = false;
    m_deferredBytes.clear();
    m_silent = true;
    setPlainText(text);
    m_silent = false;
}

void MemoField::setWordWrap(bool on)
{
    setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool MemoField::wordWrap() const
{
    return lineWrapMode() != QPlainTextEdit::NoWrap;
}

void MemoField::setCentred(bool on)
{
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(on ? Qt::AlignHCenter : Qt::AlignLeft);
    // firstLineRange copies this option for its own layout, so a field not yet shown is measured
    // with the same alignment.
    document()->setDefaultTextOption(option);
}

void MemoField::keyPressEvent(QKeyEvent* event)
{
    if (!m_wantReturns && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // An ignored key goes on to the parent widget, so Enter can still act there.
        event->ignore();
        return;
    }
    // The key must edit the value last written, not the older text still in the document.
    flushDeferred();
    QPlainTextEdit::keyPressEvent(event);
}

void MemoField::paintEvent(QPaintEvent* event)
{
    // A run's held-back write is laid out when the field is drawn.
    flushDeferred();
    QPlainTextEdit::paintEvent(event);
    if (!hasFocus())
        return;
    // Painted after the text so that the ring lies on top of it, and on the viewport, where the
    // text is drawn too.
    QPainter painter(viewport());
    drawFocusRing(painter, viewport()->rect(), palette());
}

void MemoField::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    // The ring runs along all four edges, so the whole viewport is repainted when focus comes or
    // goes.
    viewport()->update();
}

void MemoField::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    viewport()->update();
}

void MemoField::insertFromMimeData(const QMimeData* source)
{
    if (m_wantReturns || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    // The breaks are removed, not turned into spaces: "ab", a line break and "cd" are pasted as
    // "abcd".
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.remove(QChar::ParagraphSeparator);
    text.remove(QChar::LineSeparator);
    insertPlainText(text);
}

} // namespace tarnvell::ui
