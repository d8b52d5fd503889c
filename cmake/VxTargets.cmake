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
