#pragma once

#include <QLineEdit>

#include <string>

namespace tarnvell::ui {

// A single-line edit field. Its change signal fires when the text becomes a
// different text, by the user or by code; writing the text it already holds
// fires nothing. Bytes written by code come back unchanged while shown.
class EditField : public QLineEdit {
    Q_OBJECT
public:
    explicit EditField(QWidget* parent = nullptr);

    std::string textBytes() const;
    void setTextBytes(const std::string& text);

signals:
    void changed();

private:
    std::string m_writtenBytes;
    QString m_writtenShown;
    QString m_lastText;
};

} // namespace tarnvell::ui
