# What a build spends on itself. Developer builds keep the defaults (full debug information, the
# compiler's linker, one unit per source file); scripts/build.sh asks for the quick forms, which CI
# runs. Precompiled headers were measured and left out: a test unit compiled no faster with the
# standard and GoogleTest headers precompiled, since most of its parsing is the project's own headers.
set(REEF_DEBUG_INFO full CACHE STRING "Debug information of Debug builds: full, or lines (line tables only)")
set_property(CACHE REEF_DEBUG_INFO PROPERTY STRINGS full lines)
set(REEF_LINKER "" CACHE STRING "Linker passed as -fuse-ld= (lld, mold, gold); empty: the compiler's own")
option(REEF_UNITY "Unity builds: the sources of each area's library compiled in batches" OFF)

if(REEF_DEBUG_INFO STREQUAL "lines")
  # Line tables are all a sanitizer trace or a debugger's backtrace needs.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(_reef_lines -gline-tables-only)
  else()
    set(_reef_lines -g1)
  endif()
  foreach(_lang C CXX)
    foreach(_cfg DEBUG RELWITHDEBINFO)
      string(REGEX REPLACE "(^| )-g[0-9]?( |$)" " " _flags "${CMAKE_${_lang}_FLAGS_${_cfg}}")
      set(CMAKE_${_lang}_FLAGS_${_cfg} "${_flags} ${_reef_lines}")
    endforeach()
  endforeach()
elseif(NOT REEF_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "REEF_DEBUG_INFO is full or lines, not ${REEF_DEBUG_INFO}")
endif()

if(REEF_LINKER)
  add_link_options(-fuse-ld=${REEF_LINKER})
endif()

# reef_unity(TARGET): TARGET's sources compiled in batches of 16 when REEF_UNITY is on. The areas'
# libraries and the authoring library are; the tests and the test kit are not: nearly every test file
# opens the engine's namespaces with `using namespace`, which would leak into the next file of a batch.
function(reef_unity target)
  if(REEF_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()
