# Warnings for our own code only; third-party headers come in as system includes.
# Warnings stay warnings for someone building by hand; CI and scripts/test.sh
# turn them into errors with -DTARNVELL_WERROR=ON.
option(TARNVELL_WERROR "Treat warnings in our own code as errors" OFF)
add_library(tarnvell_warnings INTERFACE)
target_compile_options(tarnvell_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wimplicit-fallthrough)
if(TARNVELL_WERROR)
  target_compile_options(tarnvell_warnings INTERFACE -Werror)
endif()

# Collects the sources of one layer folder, so adding a file needs no list edit.
function(tarnvell_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  set(${out} ${_src} PARENT_SCOPE)
endfunction()
