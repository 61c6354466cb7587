# What a build spends on itself. Developer builds keep the defaults (full debug information, the
# compiler's linker, position-independent executables, one unit per source file); scripts/build.sh
# asks for the quick forms, which CI runs.
set(REEF_DEBUG_INFO full CACHE STRING "Debug information of Debug builds: full, or lines (line tables only)")
set_property(CACHE REEF_DEBUG_INFO PROPERTY STRINGS full lines)
set(REEF_LINKER "" CACHE STRING "Linker passed as -fuse-ld= (lld, mold, gold); empty: the compiler's own")
option(REEF_UNITY "Unity builds: the sources of each area's library compiled in batches" OFF)
# The tests, the test kit and the tools are not the client: an optimised build that compiles the
# client's sources one by one may still batch theirs (a quarter of the hand build's compile time went to them).
option(REEF_UNITY_TESTS "Unity batches for the tests, the test kit and the tools, also without REEF_UNITY" OFF)
option(REEF_PCH "Each library and test executable parses the standard headers (and GoogleTest) once, precompiled" OFF)
# The standard and boost headers the sources include most: four fifths of a source's lines once
# preprocessed, and half its compile time. Only system headers, so no edit of ours rebuilds them.
set(REEF_PCH_HEADERS <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstdint> <cstdio>
    <cstdlib> <cstring> <ctime> <fstream> <functional> <list> <map> <memory> <mutex> <set> <sstream>
    <string> <thread> <unordered_map> <utility> <vector> <boost/intrusive_ptr.hpp> <boost/shared_ptr.hpp>)

# reef_precompiled(TARGET [HEADER ...] [UNBATCHED HEADER ...]): TARGET's C++ sources parse
# REEF_PCH_HEADERS and HEADERs once, precompiled, when REEF_PCH is on; the UNBATCHED ones (the
# project's own heavy headers) only when each source is compiled on its own, since a unity batch parses
# them once already (reef_unity comes first). Each file still includes what it uses, which the include
# check (no precompiled headers) holds it to.
function(reef_precompiled target)
  if(NOT REEF_PCH)
    return()
  endif()
  # A target compiled as one unit would parse the headers once anyway: precompiling them only adds
  # writing and reading the image (gcc: five times the unit's own compile of a small test kit part).
  _reef_compile_units(${target} _units)
  if(_units LESS 2)
    return()
  endif()
  cmake_parse_arguments(P "" "" "UNBATCHED" ${ARGN})
  set(_more ${P_UNPARSED_ARGUMENTS})
  get_target_property(_batched ${target} UNITY_BUILD)
  if(NOT _batched)
    list(APPEND _more ${P_UNBATCHED})
  endif()
  set(_headers)
  foreach(_h IN LISTS REEF_PCH_HEADERS _more)
    list(APPEND _headers "$<$<COMPILE_LANGUAGE:CXX>:${_h}>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${_headers})
endfunction()

# _reef_compile_units(TARGET OUT): how many compiles TARGET's C++ sources make: when it is batched
# (reef_unity and reef_unity_alone_if_open come first), its batches and the files compiled alone.
function(_reef_compile_units target out)
  get_target_property(_sources ${target} SOURCES)
  list(FILTER _sources INCLUDE REGEX "\\.(cpp|cxx|cc)$")
  list(LENGTH _sources _n)
  get_target_property(_batched ${target} UNITY_BUILD)
  if(_batched)
    get_target_property(_dir ${target} SOURCE_DIR)
    set(_alone 0)
    set(_together 0)
    foreach(_s IN LISTS _sources)
      if(NOT IS_ABSOLUTE ${_s})
        set(_s ${_dir}/${_s})
      endif()
      get_source_file_property(_skip ${_s} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
      if(_skip)
        math(EXPR _alone "${_alone} + 1")
      else()
        math(EXPR _together "${_together} + 1")
      endif()
    endforeach()
    get_target_property(_size ${target} UNITY_BUILD_BATCH_SIZE)
    math(EXPR _n "(${_together} + ${_size} - 1) / ${_size} + ${_alone}")
  endif()
  set(${out} ${_n} PARENT_SCOPE)
endfunction()

# The Flash player's code is most of what the end-to-end runs spend of their own CPU in a Debug build
# (a quarter of a run unoptimised); scripts/build.sh names it here, a hand-configured build keeps -O0.
set(REEF_OPTIMISED_AREAS "" CACHE STRING "Areas compiled with -O1 in a Debug build too")

# Twice the files a batch saves a quarter of a batch's compile time (the headers they share are parsed
# once), but an edit recompiles its whole batch: scripts/build.sh asks for 2, a hand-configured build
# keeps 1.
set(REEF_UNITY_SCALE 1 CACHE STRING "Unity batches hold this many times their usual number of files")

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

# A position-independent executable is relocated by the loader at each start: the sanitizer build's
# test executables carry millions of relative relocations, half of each test process's start-up CPU
# (every test, child process, client run and fuzz run). ThreadSanitizer keeps the position-independent
# form its memory layout expects.
option(REEF_FIXED_ADDRESS "Executables are linked at a fixed address (-no-pie)" OFF)
if(REEF_FIXED_ADDRESS AND NOT REEF_TSAN)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# reef_unfuzzed(TARGET): no fuzz target explores TARGET's code (tests, the writers that make their
# inputs), so the fuzzer build leaves it without coverage counters: a quarter of a unit's compile time
# there and every comparison's trace call when it runs. The sanitizers still check it.
function(reef_unfuzzed target)
  if(REEF_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# reef_tool_code(TARGET): TARGET's code serves the tests or makes their data (the test kit, the content
# kit, the local server, the writers of the formats), not the client: in an optimised build it is
# compiled at no more than -O1. It drives or feeds the product's code, which keeps the build's
# optimisation (at -O3 an end-to-end run's file took four times a game source's compile time).
function(reef_tool_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)
endfunction()

# reef_test_code(TARGET [HEADER ...]): TARGET's code is a test's or the test kit's, not the product's: unfuzzed, and
# the sanitizer build keeps AddressSanitizer on it and leaves UBSan's checks, a third of a test unit's
# compile time, to the product's code. An executable's HEADERs are precompiled with GoogleTest
# (reef_precompiled's arguments).
function(reef_test_code target)
  reef_unfuzzed(${target})
  reef_tool_code(${target})
  if(REEF_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12's optimiser also sees out-of-bounds copies in the fixtures' vector inserts that no run makes.
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overread)
  endif()
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    # GoogleTest is a quarter of a test batch's compile time (clang).
    reef_precompiled(${target} <gtest/gtest.h> ${ARGN})
  elseif(_type STREQUAL "STATIC_LIBRARY")
    reef_precompiled(${target})
  endif()
endfunction()

# Batch size of test-like targets (test executables, the test kit, fuzz targets, the tools). A test
# unit's time is nearly all parsing the headers its batch shares (GoogleTest, the game's): two
# batches of 8 test files compiled as one took 36 % less CPU than apart.
set(REEF_TEST_BATCH 16)
# Targets whose files still share file-local helper names beyond a batch of 8: they keep batches of 8
# until the names are made distinct.
set(REEF_SMALL_BATCH_TARGETS test_vkrn)

# reef_unity(TARGET [TEST_LIKE]): TARGET's sources compiled in batches (16 files) when REEF_UNITY is
# on: the areas' libraries, the test kit, the authoring library and the test executables. A TEST_LIKE
# target's batches hold REEF_TEST_BATCH files, and REEF_UNITY_TESTS batches them too. A file's
# file-local names must not clash with another file's of the same target.
function(reef_unity target)
  cmake_parse_arguments(U "TEST_LIKE" "" "" ${ARGN})
  set(_on ${REEF_UNITY})
  if(U_TEST_LIKE AND REEF_UNITY_TESTS)
    set(_on ON)
  endif()
  set(U_BATCH 16)
  if(U_TEST_LIKE)
    set(U_BATCH ${REEF_TEST_BATCH})
  endif()
  if(target IN_LIST REEF_SMALL_BATCH_TARGETS)
    set(U_BATCH 8)
  else()
    math(EXPR U_BATCH "${U_BATCH} * ${REEF_UNITY_SCALE}")
  endif()
  if(_on)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${U_BATCH})
  endif()
endfunction()

# reef_unity_alone_if_open(TARGET): for a target of test-like files (tests, fuzz targets), the files that
# open a namespace at file scope (`using namespace ...`) are compiled on their own: in a batch the
# directive would reach the files after them and make their names ambiguous.
function(reef_unity_alone_if_open target)
  get_target_property(_batched ${target} UNITY_BUILD)
  if(NOT _batched)
    return()
  endif()
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  foreach(_s IN LISTS _sources)
    if(NOT IS_ABSOLUTE ${_s})
      set(_s ${_dir}/${_s})
    endif()
    if(_s MATCHES "\\.cpp$" AND EXISTS ${_s})
      reef_opens_namespace(${_s} _open)
      if(_open)
        set_source_files_properties(${_s} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# reef_opens_namespace(FILE OUT): OUT is true when FILE opens a namespace at file scope: a `using
# namespace` line outside every named namespace (a test file wraps its body in one of its own to share a
# batch). A named namespace is a line "namespace NAME {" closed by "}  // namespace NAME".
function(reef_opens_namespace file out)
  file(STRINGS ${file} _lines REGEX "^(namespace [A-Za-z_][A-Za-z0-9_]* {|} *// namespace [A-Za-z_]|using namespace )")
  set(_depth 0)
  foreach(_l IN LISTS _lines)
    if(_l MATCHES "^namespace ")
      math(EXPR _depth "${_depth} + 1")
    elseif(_l MATCHES "^}")
      math(EXPR _depth "${_depth} - 1")
    elseif(_depth EQUAL 0)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()
