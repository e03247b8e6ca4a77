# SPDX-License-Identifier: GPL-2.0-or-later
# Instrumented builds, for catching memory and arithmetic faults.
#
#   BAX_SANITIZE=ON  every target built with AddressSanitizer (LeakSanitizer
#                    included), UndefinedBehaviorSanitizer and the standard
#                    library's bounds checks; the first fault ends the process.
#   BAX_FUZZ=ON      the same, plus libFuzzer's coverage on every target and
#                    the fuzz targets under fuzz/ (see fuzz/CMakeLists.txt).
#
# Both want clang: configure with CC=clang CXX=clang++.
option(BAX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(BAX_FUZZ "Build the libFuzzer targets (implies BAX_SANITIZE)" OFF)

if(BAX_SANITIZE OR BAX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "BAX_SANITIZE and BAX_FUZZ need clang: configure with CXX=clang++")
  endif()
  set(BAX_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer -fno-optimize-sibling-calls)
  add_compile_options(${BAX_SANITIZERS})
  # The standard library checks its own bounds too: a read one past a view
  # or a string lands inside the buffer, where AddressSanitizer sees nothing.
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  # For the one test the sanitizers' own runtime cannot take part in.
  add_compile_definitions(BAX_SANITIZED=1)
  add_link_options(-fsanitize=address,undefined)
  if(BAX_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
  # The sanitizers' default settings and the leak suppressions, linked into
  # every program from here on.
  add_library(bax_sanitizer_options OBJECT tests/sanitize/options.cpp)
  target_compile_definitions(bax_sanitizer_options PRIVATE
    BAX_LSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tests/sanitize/lsan.supp")
  link_libraries(bax_sanitizer_options)
endif()
