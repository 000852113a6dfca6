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

# Collects the sources of one layer folder and its public headers (include/), so
# adding a file needs no list edit.
function(tarnvell_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  file(GLOB_RECURSE _public CONFIGURE_DEPENDS "${dir}/include/*.h")
  set(${out} ${_src} ${_public} PARENT_SCOPE)
endfunction()
