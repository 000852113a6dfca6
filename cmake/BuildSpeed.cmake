# What keeps a build short: precompiled headers per target, a faster linker
# where one is installed, and test code compiled for testing rather than for
# shipping. None of it changes what the program does.

# mold links the test binaries several times faster than the default linker;
# it is used when installed (scripts/setup.sh installs it), never required.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=mold" TARNVELL_HAVE_MOLD)
if(TARNVELL_HAVE_MOLD AND NOT TARNVELL_FUZZ)
  add_link_options(-fuse-ld=mold)
endif()

# The standard library and Qt headers most sources of a layer include, parsed
# once per target instead of once per source.
set(TARNVELL_PCH_STANDARD <algorithm> <cstdint> <functional> <map> <memory> <optional> <set>
                          <string> <string_view> <unordered_map> <utility> <vector>)
set(TARNVELL_PCH_CORE <QByteArray> <QDateTime> <QFile> <QObject> <QString>)
set(TARNVELL_PCH_GUI <QImage> <QPainter>)
set(TARNVELL_PCH_WIDGETS <QAction> <QApplication> <QCheckBox> <QDialog> <QLabel> <QLineEdit>
                         <QListWidget> <QMenu> <QMenuBar> <QPushButton> <QRadioButton> <QWidget>)
set(TARNVELL_PCH_TESTS <gtest/gtest.h> <QTest> <QTemporaryDir>)

# tarnvell_precompile(<target> <kind>...): kinds are CORE, GUI, WIDGETS, TESTS,
# each adding its headers to the standard library's.
function(tarnvell_precompile target)
  set(_headers ${TARNVELL_PCH_STANDARD})
  foreach(_kind ${ARGN})
    list(APPEND _headers ${TARNVELL_PCH_${_kind}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${_headers})
  # GCC 12 reports out-of-bounds copies in std::string's inlined code that
  # cannot happen (its bug 105329); from precompiled standard headers they are
  # no longer kept quiet as a system header's.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-restrict)
  endif()
endfunction()

# Tests and their support are compiled with light optimisation and line tables
# only: they run in seconds either way, and full optimisation and debug
# information doubled their build. The libraries under test keep the build
# type's flags, so the tests exercise the code as it ships.
function(tarnvell_test_code target)
  if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release|MinSizeRel)$")
    target_compile_options(${target} PRIVATE -O1 -g1)
  endif()
endfunction()
