# What the program carries inside itself: its icon (for every window) and the
# Japanese manual the help window shows, as Qt resources of the window layer;
# and the version and desktop id the desktop code reports.
if(TARGET tarnvell_ui)
  set(_icons "")
  foreach(_size 16 22 24 32 48 64 128 256)
    list(APPEND _icons ${PROJECT_SOURCE_DIR}/data/icons/hicolor/${_size}x${_size}/tarnvell.png)
    set_source_files_properties(
      ${PROJECT_SOURCE_DIR}/data/icons/hicolor/${_size}x${_size}/tarnvell.png
      PROPERTIES QT_RESOURCE_ALIAS ${_size}/tarnvell.png)
  endforeach()
  qt_add_resources(tarnvell_ui tarnvell_icons PREFIX /icons FILES ${_icons})

  file(GLOB _manual CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/manual/*.html
    ${PROJECT_SOURCE_DIR}/docs/manual/*.css ${PROJECT_SOURCE_DIR}/docs/manual/*.png)
  qt_add_resources(tarnvell_ui tarnvell_manual PREFIX /manual
    BASE ${PROJECT_SOURCE_DIR}/docs/manual FILES ${_manual})

  set_source_files_properties(${PROJECT_SOURCE_DIR}/src/ui/Desktop.cpp
    DIRECTORY ${PROJECT_SOURCE_DIR}/src/ui
    PROPERTIES COMPILE_DEFINITIONS
      "TARNVELL_VERSION=\"${PROJECT_VERSION}\";TARNVELL_APP_ID=\"${TARNVELL_APP_ID}\";TARNVELL_WM_CLASS=\"${TARNVELL_WM_CLASS}\"")
endif()
