# A layer's headers come in two kinds. Those the layers above may include live in
# <layer folder>/include/<prefix>/ and are the library's PUBLIC include folder: a
# layer sees another layer's headers only by linking it, and then only those, so
# an include that runs up or sideways fails to compile. The others stay beside
# their sources as the layer's own; the layer reaches them under the same
# "<prefix>/X.h" name through a link to its folder made in the build tree, and no
# other target is given that link unless it says why (tarnvell_use_private_headers).

function(tarnvell_public_headers target dir)
  target_include_directories(${target} PUBLIC ${dir}/include)
endfunction()

# Makes the headers of one folder, and nothing beside it, reachable as
# "<prefix>/X.h": an include folder in the build tree holding only a link named
# <prefix> to the folder. Returns that include folder in <out>.
function(tarnvell_link_headers target scope dir prefix out)
  set(_root ${CMAKE_CURRENT_BINARY_DIR}/${target}_headers)
  get_filename_component(_parent ${_root}/${prefix} DIRECTORY)
  file(MAKE_DIRECTORY ${_parent})
  file(CREATE_LINK ${dir} ${_root}/${prefix} SYMBOLIC)
  target_include_directories(${target} ${scope} ${_root})
  set(${out} ${_root} PARENT_SCOPE)
endfunction()

function(tarnvell_private_headers target dir prefix)
  tarnvell_link_headers(${target} PRIVATE ${dir} ${prefix} _root)
  set_property(TARGET ${target} PROPERTY TARNVELL_PRIVATE_INCLUDES ${_root})
endfunction()

# For a test or benchmark that drives a layer's own parts directly.
function(tarnvell_use_private_headers target layer)
  get_target_property(_root ${layer} TARNVELL_PRIVATE_INCLUDES)
  target_include_directories(${target} PRIVATE ${_root})
endfunction()
