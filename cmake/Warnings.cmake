add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# GCC 12 at -O2 and above reports overlapping copies inside the standard library's own string code, on
# paths its optimiser makes up (a Release build printed 35, none real).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
add_compile_definitions(EGL_NO_X11 MESA_EGL_NO_X11_HEADERS)
if(REEF_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# A fuzzer finds what the sanitizers see: REEF_FUZZ turns them on.
if(REEF_SANITIZE OR REEF_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang's check of enum loads (gcc's build never ran it) still fires where tests and readers hand
    # out-of-range codes to enums without a fixed underlying type; off until those enums get one.
    add_compile_options(-fno-sanitize=enum)
  endif()
  add_link_options(-fsanitize=address,undefined)
endif()
if(REEF_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "REEF_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  # Coverage for the libraries too, or the fuzzers would only see their own few lines.
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()
