add_compile_options(-Wall -Wextra -Wno-unused-parameter)
add_compile_definitions(EGL_NO_X11 MESA_EGL_NO_X11_HEADERS)
if(REEF_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# A fuzzer finds what the sanitizers see: REEF_FUZZ turns them on.
if(REEF_SANITIZE OR REEF_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Two checks clang has beyond what the gcc build ran: enum loads out of range and offsets applied to
    # null pointers. They fire today in the engine's drawing and event code; kept off until those sites
    # are mended, so the sanitizer stage checks what it checked before.
    add_compile_options(-fno-sanitize=enum,pointer-overflow)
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
