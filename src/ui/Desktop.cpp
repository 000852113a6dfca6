#include "ui/Desktop.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tarnvell::ui {

namespace {

// Set by the build from the project's version (cmake/Install.cmake).
#ifndef TARNVELL_VERSION
#define TARNVELL_VERSION "0"
#endif
#ifndef TARNVELL_APP_ID
#define TARNVELL_APP_ID "tarnvell"
#endif
#ifndef TARNVELL_WM_CLASS
#define TARNVELL_WM_CLASS "Tarnvell"
#endif

} // namespace

bool installQtTranslations()
{
    static bool installed = false;
    if (installed)
        return true;
    // The windows are Japanese whatever the session's language, so Qt's own
    // dialogs follow them rather than the locale.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = true;
    return true;
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1/tarnvell.png").arg(size), QSize(size, size));
    return icon;
}

QString desktopEntryId()
{
    return QStringLiteral(TARNVELL_APP_ID);
}

QString programClass()
{
    return QStringLiteral(TARNVELL_WM_CLASS);
}

void prepareDesktop()
{
    // Wayland's app id and X11's window class both name the desktop entry.
    QGuiApplication::setDesktopFileName(desktopEntryId());
    QApplication::setApplicationName(programClass());
    QApplication::setApplicationVersion(programVersion());
    installQtTranslations();
}

void installProgramIcon()
{
    QApplication::setWindowIcon(programIcon());
}

QString programVersion()
{
    return QStringLiteral(TARNVELL_VERSION);
}

QString programLicence()
{
    return QStringLiteral("GNU General Public License 第3版またはそれ以降 (GPL-3.0-or-later)");
}

std::string aboutDetails()
{
    const QByteArray text = (QStringLiteral("バージョン ") + programVersion()
                             + QStringLiteral("\nライセンス: ") + programLicence())
                                .toUtf8();
    return std::string(text.constData(), static_cast<size_t>(text.size()));
}

} // namespace tarnvell::ui
