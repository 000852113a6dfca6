# What `cmake --install` puts in place, and the Debian package CPack makes of it:
# the program, its desktop entry and icons, the AppStream metainfo, the manual
# page and the HTML manual (the same pages the program carries inside).
include(GNUInstallDirs)
# Debian keeps a package's documents under its own lower-case name.
set(_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/tarnvell)
# Installing and packaging take what is built; they do not build the tests first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(TARNVELL_APP_ID "io.github.tarnvell.Tarnvell" CACHE STRING
  "Reverse-DNS id of the desktop entry, icon and metainfo")
set(TARNVELL_HOMEPAGE "https://github.com/tarnvell/tarnvell" CACHE STRING "Project home page")
set(TARNVELL_SCREENSHOTS "https://raw.githubusercontent.com/tarnvell/tarnvell/main/docs"
  CACHE STRING "Where the screenshots named in the metainfo are published")
set(TARNVELL_LICENSE "GPL-3.0-or-later")
# The class X11 windows carry: Qt names it after the application name the
# program sets at start (ui/ProgramWindows.cpp), and docks match it against
# the entry's StartupWMClass.
set(TARNVELL_WM_CLASS "Tarnvell")

set(_data ${PROJECT_SOURCE_DIR}/data)
set(_out ${PROJECT_BINARY_DIR}/data)
configure_file(${_data}/tarnvell.desktop.in ${_out}/${TARNVELL_APP_ID}.desktop @ONLY)
configure_file(${_data}/tarnvell.metainfo.xml.in ${_out}/${TARNVELL_APP_ID}.metainfo.xml @ONLY)

# Debian wants the manual pages and the changelog compressed, reproducibly.
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${_out}/tarnvell.1.gz
  COMMAND ${GZIP_PROGRAM} -9n -c ${_data}/tarnvell.1 > ${_out}/tarnvell.1.gz
  DEPENDS ${_data}/tarnvell.1 VERBATIM)
add_custom_command(OUTPUT ${_out}/ja/tarnvell.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}/ja
  COMMAND ${GZIP_PROGRAM} -9n -c ${_data}/tarnvell.ja.1 > ${_out}/ja/tarnvell.1.gz
  DEPENDS ${_data}/tarnvell.ja.1 VERBATIM)
add_custom_command(OUTPUT ${_out}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9n -c ${_data}/changelog > ${_out}/changelog.gz
  DEPENDS ${_data}/changelog VERBATIM)
add_custom_target(tarnvell_install_data ALL
  DEPENDS ${_out}/tarnvell.1.gz ${_out}/ja/tarnvell.1.gz ${_out}/changelog.gz)

if(TARGET tarnvell)
  # Building the program builds everything installing it takes, so
  # `cmake --build build --target tarnvell && cmake --install build` works.
  add_dependencies(tarnvell tarnvell_install_data)
  install(TARGETS tarnvell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (cpack, `cmake --install --strip`) also drops the
  # compiler's notes, as Debian's own packages do.
  find_program(OBJCOPY_PROGRAM NAMES ${CMAKE_OBJCOPY} objcopy)
  if(OBJCOPY_PROGRAM)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${OBJCOPY_PROGRAM}\" --remove-section=.comment --remove-section=.note
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tarnvell\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endif()
endif()
install(FILES ${_out}/${TARNVELL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_out}/${TARNVELL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_data}/icons/tarnvell.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${TARNVELL_APP_ID}.svg)
foreach(_size 16 22 24 32 48 64 128 256)
  install(FILES ${_data}/icons/hicolor/${_size}x${_size}/tarnvell.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
    RENAME ${TARNVELL_APP_ID}.png)
endforeach()
install(FILES ${_out}/tarnvell.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_out}/ja/tarnvell.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/manual/ DESTINATION ${_docdir}/manual
  FILES_MATCHING PATTERN "*.html" PATTERN "*.css" PATTERN "*.png")
install(FILES ${_data}/copyright DESTINATION ${_docdir})
install(FILES ${_out}/changelog.gz DESTINATION ${_docdir})

# The Debian package (cpack -G DEB in the build folder, or scripts/package.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnvell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tarnvell developers")
set(CPACK_PACKAGE_CONTACT "The Tarnvell developers <maintainers@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch renamer for photos with sequential numbered names")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Tarnvell takes a set of files from one folder and, in list order, renames
them to sequential numbered names such as IMG_0001.jpg, copies or moves them
under such names into another folder, or deletes them. It has seven sort
orders, reordering by dragging, a preview of JPEG, BMP and Windows metafile
pictures, and optional new time stamps. It never overwrites an existing file.

The user interface is in Japanese.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TARNVELL_HOMEPAGE})
# Shared libraries from dpkg-shlibdeps; the rest the program needs to work as
# designed, none of which a library links: libheif (loaded by name when the
# first HEIF photo is met), the platform plugins that open a window, Qt's image
# plugins that read WebP and TIFF thumbnails, Qt's SQLite driver behind the run journal (undo), Qt's Japanese texts
# for its own dialogs, the Japanese font the windows are drawn in and the URW
# faces the window's font table maps its two Latin faces to.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libheif1, qt6-qpa-plugins, qt6-image-formats-plugins, libqt6sql6-sqlite, qt6-translations-l10n, fonts-ipafont-gothic, fonts-urw-base35")
# On a Wayland session the program opens its windows there, sharp on scaled
# screens, instead of warning and falling back to XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Every file of the package carries the time of the release its changelog
# names, as Debian's own packages do (dpkg-buildpackage takes it from the
# changelog too): cpack run again in the same build folder gives the same
# bytes. A SOURCE_DATE_EPOCH set by the caller wins.
file(STRINGS ${_data}/changelog _trailer REGEX "^ -- .*  " LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_data}/changelog)
if(NOT _trailer MATCHES
   "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([+-])([0-9][0-9])([0-9][0-9])$")
  message(FATAL_ERROR "data/changelog: its first entry has no date as Debian writes it")
endif()
set(_day ${CMAKE_MATCH_1})
set(_month_name ${CMAKE_MATCH_2})
set(_year ${CMAKE_MATCH_3})
# Two-digit fields with a 1 in front, so that 08 reads as 108 - 100.
math(EXPR _seconds_of_day
  "(1${CMAKE_MATCH_4} - 100) * 3600 + (1${CMAKE_MATCH_5} - 100) * 60 + (1${CMAKE_MATCH_6} - 100)")
math(EXPR _offset "${CMAKE_MATCH_7}1 * ((1${CMAKE_MATCH_8} - 100) * 3600 + (1${CMAKE_MATCH_9} - 100) * 60)")
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND _months ${_month_name} _month)
math(EXPR _month "${_month} + 1")
# Seconds since 1970 of the civil date (days from civil, Howard Hinnant's
# algorithm), then the time of day less the zone's offset.
if(_month LESS_EQUAL 2)
  math(EXPR _y "${_year} - 1")
  math(EXPR _m "${_month} + 9")
else()
  set(_y ${_year})
  math(EXPR _m "${_month} - 3")
endif()
math(EXPR _era "${_y} / 400")
math(EXPR _yoe "${_y} - ${_era} * 400")
math(EXPR _doy "(153 * ${_m} + 2) / 5 + ${_day} - 1")
math(EXPR _doe "${_yoe} * 365 + ${_yoe} / 4 - ${_yoe} / 100 + ${_doy}")
math(EXPR _days "${_era} * 146097 + ${_doe} - 719468")
math(EXPR TARNVELL_RELEASE_EPOCH "${_days} * 86400 + ${_seconds_of_day} - ${_offset}")
set(_cpack_times ${PROJECT_BINARY_DIR}/CPackReleaseTime.cmake)
file(CONFIGURE OUTPUT ${_cpack_times} @ONLY CONTENT
  "# Written by cmake/Install.cmake from data/changelog.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} @TARNVELL_RELEASE_EPOCH@)
endif()
")
set(CPACK_PROJECT_CONFIG_FILE ${_cpack_times})
include(CPack)
