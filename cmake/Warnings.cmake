# Warnings for our own code only; third-party headers come in as system includes.
add_library(tarnvell_warnings INTERFACE)
target_compile_options(tarnvell_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wimplicit-fallthrough -Werror)

# Collects the sources of one layer folder, so adding a file needs no list edit.
function(tarnvell_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  set(${out} ${_src} PARENT_SCOPE)
endfunction()
