#pragma once

#include <QIcon>
#include <QString>

#include <string>

namespace tarnvell::ui {

// The program's place on the desktop: the id its desktop entry and icon go by,
// and Qt's own Japanese texts for the file dialog and the standard buttons.
// Runs once, after the QApplication exists and before any window does.
void prepareDesktop();

// The program's icon on every window, those shown already included. Decoding
// its eight sizes is a good part of a start, so the program sets it once the
// main window is up.
void installProgramIcon();

// Loads Qt's Japanese translations from where Qt keeps them
// (QLibraryInfo::TranslationsPath). The program's own texts are Japanese
// already and do not go through translation, so they stay exactly as written.
// False when the translations are not installed (qt6-translations-l10n).
bool installQtTranslations();

QIcon programIcon();

// The desktop entry's id ("io.github.tarnvell.Tarnvell"), set as the
// application's desktop file name (the Wayland app id).
QString desktopEntryId();
// The application name, which Qt gives X11 windows as their class; the desktop
// entry's StartupWMClass names the same.
QString programClass();

// "1.2", and the licence as the about box and --version name it.
QString programVersion();
QString programLicence();
// The version and licence lines of the about box, as the message boxes take them.
std::string aboutDetails();

} // namespace tarnvell::ui
