#include "ui/ProgramWindows.h"

#include "platform/Clock.h"
#include "platform/HelpViewer.h"
#include "platform/Volumes.h"
#include "ui/Desktop.h"
#include "ui/Dispmsg.h"
#include "ui/Getdir.h"
#include "ui/HelpWindow.h"
#include "ui/Renname1.h"
#include "ui/RunSupport.h"
#include "ui/WindowStyle.h"
#include "ui/controls/EditField.h"
#include "ui/dialogs/MessageHelpViewer.h"
#include "ui/dialogs/QtOpenFileDialog.h"
#include "ui/dialogs/WidgetMessageBoxes.h"

#include <QApplication>
#include <QEvent>
#include <QSqlDatabase>
#include <QTimer>

#include <fontconfig/fontconfig.h>

#include <functional>
#include <system_error>
#include <thread>
#include <utility>

namespace tarnvell::ui {

namespace {

// The thread prepareBeforeApplication() starts; waited for at exit too, should
// the program end before making its windows.
struct FontConfigurationReading {
    ~FontConfigurationReading()
    {
        if (thread.joinable())
            thread.join();
    }
    std::thread thread;
};

std::thread& fontConfiguration()
{
    static FontConfigurationReading reading;
    return reading.thread;
}

// Runs before any window exists: the help file is named and the Japanese font
// mapped first.
QString prepareApplication()
{
    if (fontConfiguration().joinable())
        fontConfiguration().join();
    platform::setHelpFile("tarnvell.hlp");
    installFontSubstitutions();
    prepareDesktop();
    installProgramLook();
    return QApplication::applicationName();
}

// Runs `rest` once, from the event loop right after `window` has painted its
// first frame, or earlier when asked to finish().
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget& window, std::function<void()> rest) : m_rest(std::move(rest))
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { finish(); });
        }
        return false;
    }

    void finish()
    {
        if (std::function<void()> rest = std::exchange(m_rest, nullptr))
            rest();
    }

private:
    std::function<void()> m_rest;
};

// Qt's SQLite driver (its plugin and libsqlite3) is loaded on a second thread
// while the windows are built; the run journal waits for it.
class SqlDriverLoading {
public:
    SqlDriverLoading()
    {
        try {
            m_thread = std::thread([] {
                const QString name = QStringLiteral("tarnvell-driver-loading");
                if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
                    return;
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                QSqlDatabase::removeDatabase(name);
            });
        } catch (const std::system_error&) {
        }
    }
    ~SqlDriverLoading() { wait(); }
    SqlDriverLoading(const SqlDriverLoading&) = delete;
    SqlDriverLoading& operator=(const SqlDriverLoading&) = delete;

    void wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

QString journalPathOnceLoaded(SqlDriverLoading& driver)
{
    driver.wait();
    return core::RunJournal::defaultPath();
}

} // namespace

struct ProgramWindows::Windows {
    Windows();
    // What the start leaves until the main window is up: the program's icon, the
    // folder window (which reads the volumes and the current folder) and the
    // file information window.
    void finishStart();

    platform::WidgetMessageBoxes m_boxes;
    SqlDriverLoading m_sqlDriver;
    ManualHelpViewer m_help;
    platform::SystemClock m_clock;
    platform::SystemVolumes m_volumes;
    platform::Preferences m_preferences{platform::Preferences::defaultPath()};
    TForm1 m_form1;
    std::unique_ptr<TForm2> m_form2;
    std::unique_ptr<TForm3> m_form3;
    // The file selection dialog (OpenDialog1), over the main window.
    platform::QtOpenFileDialog m_openDialog1;
    // Progress, stop, results and undo around the main window's runs.
    RunSupport m_runSupport;
    AfterFirstPaint m_afterFirstPaint;
};

ProgramWindows::Windows::Windows()
    : m_boxes(prepareApplication()),
      m_form1(m_boxes, m_help, m_clock),
      m_openDialog1(&m_form1),
      m_runSupport(m_form1, m_boxes, journalPathOnceLoaded(m_sqlDriver)),
      m_afterFirstPaint(m_form1, [this] { finishStart(); })
{
    m_form1.setForm2Maker([this] {
        m_afterFirstPaint.finish();
        return m_form2.get();
    });
    m_form1.setForm3Maker([this] {
        m_afterFirstPaint.finish();
        return m_form3.get();
    });
    m_form1.setOpenDialog(m_openDialog1);
    m_form1.setPreferences(m_preferences);
}

void ProgramWindows::Windows::finishStart()
{
    installProgramIcon();
    m_form2 = std::make_unique<TForm2>(m_form1, m_volumes, m_boxes);
    m_form1.setForm2(m_form2.get());
    // Form3's commands go to the main window's Edit2.
    m_form3 = std::make_unique<TForm3>(
        [this](const std::string& command) { m_form1.Edit2->setTextBytes(command); }, &m_form1);
    m_form1.setForm3(m_form3.get());
}

void ProgramWindows::prepareBeforeApplication()
{
    if (!fontConfiguration().joinable())
        fontConfiguration() = std::thread([] { FcInit(); });
}

ProgramWindows::ProgramWindows() : m_windows(std::make_unique<Windows>()) {}

ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::finishStart()
{
    m_windows->m_afterFirstPaint.finish();
}

QWidget& ProgramWindows::mainWindow()
{
    return m_windows->m_form1;
}

void ProgramWindows::selectGivenFiles(const std::vector<std::string>& paths)
{
    m_windows->m_form1.selectGivenFiles(paths);
}

} // namespace tarnvell::ui
