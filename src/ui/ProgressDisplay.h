#pragma once

#include "core/RunProgress.h"
#include "ui/BusySection.h"

#include <QDialog>
#include <QElapsedTimer>

#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tarnvell::ui {

// The window of a run or an undo in progress: done and total, the current
// file's name, the bytes of a big copy, and 中止. The run stays on the window's
// thread, so its questions keep their order; this display keeps the windows
// alive meanwhile: it lets events through every few milliseconds, shows itself
// (modal to the main window) once the run has lasted a moment, shows the busy
// cursor, and throws away clicks and keys meant for the other windows, so that
// nothing the user does during the run is played back after it.
class ProgressDisplay : public QDialog, public core::RunProgress {
    Q_OBJECT
public:
    explicit ProgressDisplay(QWidget* owner);
    ~ProgressDisplay() override;

    // How long a run goes before the display appears (500 ms).
    void setShowDelay(int milliseconds) { m_showDelayMs = milliseconds; }
    // The longest time the run keeps events waiting (20 ms).
    void setEventInterval(int milliseconds) { m_busy.setEventInterval(milliseconds); }

    void started(bool undo, int32_t total) override;
    void entry(int32_t index, const std::string& path) override;
    void bytes(int64_t done, int64_t total) override;
    bool stopRequested() override;
    void ended() override;

    bool running() const { return m_running; }
    // Milliseconds since the last run or undo started.
    qint64 elapsedMs() const { return m_sinceStart.isValid() ? m_sinceStart.elapsed() : 0; }
    // What 中止 does: the run ends after the current file.
    void requestStop();
    QPushButton* stopButton() const { return m_stopButton; }

protected:
    void reject() override;

private:
    void keepAlive();
    void refresh();

    QLabel* m_title;
    QLabel* m_count;
    QLabel* m_name;
    QProgressBar* m_bar;
    QLabel* m_bytes;
    QPushButton* m_stopButton;
    BusySection m_busy;
    QElapsedTimer m_sinceStart;
    int m_showDelayMs = 500;
    bool m_running = false;
    bool m_stop = false;
    bool m_undo = false;
    int32_t m_total = 0;
    int32_t m_index = 0;
    std::string m_path;
    int64_t m_bytesDone = -1;
    int64_t m_bytesTotal = 0;
};

} // namespace tarnvell::ui
