#include "ui/ProgramWindows.h"

#include "platform/HelpViewer.h"
#include "ui/Desktop.h"
#include "ui/WindowStyle.h"
#include "ui/controls/EditField.h"

#include <QApplication>

namespace tarnvell::ui {

namespace {

// Runs before any window exists: the help file is named and the Japanese font
// mapped first.
QString prepareApplication()
{
    QApplication::setApplicationName(QStringLiteral("Tarnvell"));
    platform::setHelpFile("tarnvell.hlp");
    installFontSubstitutions();
    prepareDesktop();
    return QStringLiteral("Tarnvell");
}

} // namespace

ProgramWindows::ProgramWindows()
    : m_boxes(prepareApplication()),
      m_form1(m_boxes, m_help, m_clock),
      m_form2(m_form1, m_volumes, m_boxes),
      // Form3's commands go to the main window's Edit2.
      m_form3([this](const std::string& command) { m_form1.Edit2->setTextBytes(command); },
              &m_form1),
      m_openDialog1(&m_form1),
      m_runSupport(m_form1, m_boxes, core::RunJournal::defaultPath())
{
    m_form1.setForm2(&m_form2);
    m_form1.setForm3(&m_form3);
    m_form1.setOpenDialog(m_openDialog1);
}

} // namespace tarnvell::ui
