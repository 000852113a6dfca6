/*
 * Keeps the bytes last written by code beside the text they decode to, and encodes the field's
 * text only when it shows something else.
 */
#include "ui/controls/EditField.h"

#include "ui/controls/ByteText.h"

namespace tarnvell::ui {

EditField::EditField(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text == m_lastText)
            return;
        m_lastText = text;
        emit changed();
    });
}

std::string EditField::textBytes() const
{
    const QString shown = text();
    if (!m_writtenShown.isNull() && shown == m_writtenShown)
        return m_writtenBytes;
    return typedBytes(shown);
}

void EditField::setTextBytes(const std::string& text)
{
    if (text == textBytes())
        return;
    // Both are stored before setText, which emits changed() at once: a listener calling
    // textBytes() must already get the new bytes.
    m_writtenBytes = text;
    m_writtenShown = ui::displayText(text);
    if (m_writtenShown == this->text()) {
        // Other bytes that show the same: still a different text.
        emit changed();
        return;
    }
    setText(m_writtenShown);
}

} // namespace tarnvell::ui
