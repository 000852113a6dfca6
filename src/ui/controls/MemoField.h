#pragma once

#include <QPlainTextEdit>

#include <string>

namespace tarnvell::ui {

// A multi-line edit field used as a one-line field. Its change signal follows the
// window's rules: it fires on every edit the user makes; code that writes the first
// line fires it only when that line really changes; clearing fires nothing.
// The first line is the first line as shown, so with word wrap a text typed past
// the field's width continues on a second line that is not part of it.
// Bytes written by code are given back unchanged while the line still shows them,
// so a name that is not valid UTF-8 survives the trip through the field.
class MemoField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MemoField(QWidget* parent = nullptr);

    std::string firstLine() const;
    // Replaces the first line, keeping any further lines.
    void setFirstLine(const std::string& text);
    // Empties the field without a change signal.
    void clearSilently();
    // The whole text set as at design time (no change signal).
    void setDesignText(const QString& text);

    // While on, code's writes of the first line are kept aside, reading the field
    // gives them back at once, and they reach the shown text at the next paint,
    // at flushDeferred() or when this is switched off: a field rewritten many
    // times with no one looking lays its text out once.
    void setDeferredWrites(bool on);
    void flushDeferred();

    // Word wrap at the right edge and the Enter key (both on by default).
    void setWordWrap(bool on);
    bool wordWrap() const;
    void setWantReturns(bool on) { m_wantReturns = on; }
    bool wantReturns() const { return m_wantReturns; }
    void setCentred(bool on);

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A field that takes no Enter takes no line breaks from the clipboard either.
    void insertFromMimeData(const QMimeData* source) override;
    // A read-only field shows no caret; every field with the focus shows a ring.
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void connectNotify(const QMetaMethod& signal) override;

private:
    // Start and length of the first shown line inside the first paragraph.
    std::pair<int, int> firstLineRange() const;
    QString firstLineText() const;
    void onTextChanged();
    void writeFirstLine(const std::string& text);

    bool m_silent = false;
    bool m_wantReturns = true;
    // The bytes last written by code and the text they were shown as.
    std::string m_writtenBytes;
    QString m_writtenShown;
    bool m_deferring = false;
    bool m_hasDeferred = false;
    std::string m_deferredBytes;
    // Whether anything ever listened to changed(): a field a run rewrites for
    // every file with no one listening spares the signal.
    bool m_changedHeard = false;
};

} // namespace tarnvell::ui
