# Warnings shared by every target of ours.
function(vx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# Programs, tests and benchmarks take the compiled-in resources as objects, so
# the linker cannot drop their static registration.
function(vx_program_common target)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:vx_resources>)
  vx_warnings(${target})
endfunction()

# AUTOMOC under Ninja reruns only when a file it scanned before changes, so a
# newly globbed Q_OBJECT file would get no moc in an existing build folder.
# When the target's file list changes, drop its autogen stamp so moc reruns.
function(vx_refresh_autogen target)
  get_target_property(_srcs ${target} SOURCES)
  get_target_property(_bin ${target} BINARY_DIR)
  string(SHA1 _hash "${_srcs}")
  set(_stamp ${_bin}/${target}_autogen.sources)
  set(_old "")
  if(EXISTS ${_stamp})
    file(READ ${_stamp} _old)
  endif()
  if(NOT _old STREQUAL _hash)
    file(REMOVE ${_bin}/${target}_autogen/timestamp)
    file(WRITE ${_stamp} ${_hash})
  endif()
endfunction()

# A library compiled eight files to a unit: its objects take well under half
# the processor time. Helpers in a file's anonymous namespace need names of
# their own within the library; files with a using-directive stay out, as it
# would reach the files after them. GCC warns of every class in a unit's later
# files that holds a type from an anonymous namespace.
function(vx_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  vx_unity_skip_using(${target})
endfunction()

# Keeps a unity target's files with a file-scope using-directive out of its
# units.
function(vx_unity_skip_using target)
  get_target_property(_srcs ${target} SOURCES)
  foreach(_f ${_srcs})
    if(_f MATCHES "\\.cpp$")
      file(STRINGS ${_f} _using REGEX "^using namespace ")
      if(_using)
        set_source_files_properties(${_f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()
