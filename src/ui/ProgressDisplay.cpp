/*
 * Keeps the windows responsive while a run occupies their thread. started() opens the busy section
 * and resets the figures; entry() and bytes() store theirs and call keepAlive(), which now and
 * then redraws the display and lets waiting events through. Such an event may reach requestStop(),
 * which only sets a flag for the run to read through stopRequested(). ended() closes what
 * started() opened.
 */
#include "ui/ProgressDisplay.h"

#include "ui/WindowStyle.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnvell::ui {

namespace {

// Byte counts in the larger units a user reads at a glance.
QString sizeText(int64_t bytes)
{
    const QLocale locale = QLocale::system();
    // There is no step between bytes and MiB: 1,572,864 bytes read as 1.5 MiB, anything below
    // 1,048,576 as plain bytes.
    if (bytes >= (int64_t{1} << 30))
        return locale.toString(static_cast<double>(bytes) / (1 << 30), 'f', 1) + " GiB";
    if (bytes >= (int64_t{1} << 20))
        return locale.toString(static_cast<double>(bytes) / (1 << 20), 'f', 1) + " MiB";
    return locale.toString(static_cast<qlonglong>(bytes)) + " B";
}

} // namespace

ProgressDisplay::ProgressDisplay(QWidget* owner) : QDialog(owner), m_busy(owner)
{
    m_busy.setLetThrough(this);
    setObjectName(QStringLiteral("ProgressDisplay"));
    setWindowTitle(QStringLiteral("実行中"));
    setWindowModality(Qt::WindowModal);
    // CustomizeWindowHint drops the default title bar buttons; only the title is asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    useProgramPalette(this);
    setFont(pixelFont(15, false));
    setMinimumWidth(420);

    m_title = new QLabel(this);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("ProgressCount"));
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("ProgressName"));
    // A file name holding something like <b> would otherwise be taken for rich text.
    m_name->setTextFormat(Qt::PlainText);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_bytes = new QLabel(this);
    m_bytes->setObjectName(QStringLiteral("ProgressBytes"));
    m_stopButton = new QPushButton(QStringLiteral("中止"), this);
    m_stopButton->setObjectName(QStringLiteral("StopButton"));
    m_stopButton->setAutoDefault(false);
    connect(m_stopButton, &QPushButton::clicked, this, &ProgressDisplay::requestStop);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_stopButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_count);
    layout->addWidget(m_name);
    layout->addWidget(m_bar);
    layout->addWidget(m_bytes);
    layout->addLayout(buttons);
}

// A display that goes during a run hands its cursor and filter back through
// the section's own clean-up.
ProgressDisplay::~ProgressDisplay() = default;

void ProgressDisplay::started(bool undo, int32_t total)
{
    // A second start without an end resets the figures but opens no second section, as ended()
    // closes just one.
    if (!m_running)
        m_busy.begin(true);
    m_running = true;
    m_stop = false;
    m_undo = undo;
    m_total = total;
    m_index = 0;
    m_path.clear();
    m_bytesDone = -1;
    m_title->setText(undo ? QStringLiteral("元に戻しています…") : QStringLiteral("実行しています…"));
    m_stopButton->setEnabled(true);
    m_stopButton->setText(QStringLiteral("中止"));
    m_sinceStart.start();
}

void ProgressDisplay::entry(int32_t index, const std::string& path)
{
    m_index = index;
    m_path = path;
    // Forgets the previous file's bytes; a negative count leaves the bytes label empty.
    m_bytesDone = -1;
    keepAlive();
}

void ProgressDisplay::bytes(int64_t done, int64_t total)
{
    m_bytesDone = done;
    m_bytesTotal = total;
    keepAlive();
}

bool ProgressDisplay::stopRequested()
{
    return m_stop;
}

void ProgressDisplay::requestStop()
{
    // Outside a run there is nothing to stop. Once set, the flag and the disabled button stay
    // until the next started().
    if (!m_running)
        return;
    m_stop = true;
    m_stopButton->setEnabled(false);
    m_stopButton->setText(QStringLiteral("中止しています…"));
}

void ProgressDisplay::reject()
{
    // Escape or the close box stop the run; the display goes when it ends.
    requestStop();
}

void ProgressDisplay::ended()
{
    // A repeated call stops here, so the busy section is closed once for each opening.
    if (!m_running)
        return;
    m_running = false;
    hide();
    m_busy.end();
}

void ProgressDisplay::keepAlive()
{
    // Progress calls can come far more often than a redraw is worth; between due times they cost
    // only this check.
    if (!m_busy.due())
        return;
    if (!isVisible() && m_sinceStart.elapsed() >= m_showDelayMs)
        show();
    if (isVisible())
        refresh();
    // Comes after the refresh, so that a repaint among the events already shows the new figures.
    m_busy.letEventsThrough();
}

void ProgressDisplay::refresh()
{
    const QLocale locale = QLocale::system();
    // The index counts from 0: at index 0 of 12 the text reads 1 / 12 while the bar, which shows
    // finished files, stands at 0.
    m_count->setText(locale.toString(m_index + 1) + " / " + locale.toString(m_total));
    const QString name = QFile::decodeName(QByteArray::fromStdString(m_path));
    m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideMiddle, m_name->width()));
    // A maximum of 0 would turn the bar into Qt's endless busy indicator.
    m_bar->setMaximum(std::max(m_total, 1));
    m_bar->setValue(std::min(m_index, m_total));
    if (m_bytesDone >= 0)
        m_bytes->setText(sizeText(m_bytesDone) + " / " + sizeText(m_bytesTotal));
    else
        m_bytes->clear();
}

} // namespace tarnvell::ui
