# SPDX-License-Identifier: GPL-2.0-or-later
# The fault tests: fuzz targets, the replay of their corpora, the valgrind
# run of a whole game, and the fault tests that need a binary of their own.
set(BAX_FUZZ_TARGETS tones text command image settings)
# The longest input each target is given: the settings file's is the
# largest file the program reads.
set(BAX_FUZZ_LONGEST_settings 65536)
set(BAX_FUZZ_SECONDS 60 CACHE STRING "How long each fuzz test runs, in seconds")
# The values a libretro frontend holds for the core's options, where the
# core is built: its options' file and API header on top of the host core.
if(TARGET bax_libretro)
  list(APPEND BAX_FUZZ_TARGETS options)
  set(BAX_FUZZ_SOURCES_options host/libretro/core_options.cpp)
  set(BAX_FUZZ_INCLUDES_options "${BAX_LIBRETRO_INCLUDE_DIR}")
endif()

# A target's program: the fuzz target, the host core, and what it names above.
function(bax_fuzz_program program name)
  add_executable(${program} fuzz/${name}_fuzz.cpp fuzz/fuzz_host.cpp ${BAX_FUZZ_SOURCES_${name}} ${ARGN})
  target_link_libraries(${program} PRIVATE bax_core)
  if(BAX_FUZZ_INCLUDES_${name})
    target_include_directories(${program} SYSTEM PRIVATE ${BAX_FUZZ_INCLUDES_${name}})
  endif()
endfunction()

if(BAX_FUZZ)
  # Every target a fuzzer of its own; each CTest test runs one for
  # BAX_FUZZ_SECONDS from its committed corpus, keeping what it finds in the
  # build tree (the committed corpus is only read).
  enable_testing()
  add_custom_target(bax_fuzzers)
  foreach(name IN LISTS BAX_FUZZ_TARGETS)
    bax_fuzz_program(fuzz_${name} ${name})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(bax_fuzzers fuzz_${name})
    set(found "${CMAKE_BINARY_DIR}/fuzz/${name}")
    file(MAKE_DIRECTORY "${found}/corpus" "${found}/crashes")
    set(longest 4096)
    if(DEFINED BAX_FUZZ_LONGEST_${name})
      set(longest ${BAX_FUZZ_LONGEST_${name}})
    endif()
    add_test(NAME fuzz.${name}
      COMMAND fuzz_${name} -max_total_time=${BAX_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
              -max_len=${longest} -close_fd_mask=3 -print_final_stats=1
              -artifact_prefix=${found}/crashes/
              ${found}/corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    math(EXPR limit "${BAX_FUZZ_SECONDS} * 3 + 120")
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT ${limit})
  endforeach()
elseif(BAX_TESTS)
  # Without libFuzzer the same targets replay the committed corpora once,
  # so that every input that ever found a fault stays an ordinary test.
  foreach(name IN LISTS BAX_FUZZ_TARGETS)
    bax_fuzz_program(replay_${name} ${name} fuzz/replay_main.cpp)
    add_test(NAME fuzz_replay.${name} COMMAND replay_${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS faults)
  endforeach()
endif()

if(BAX_TESTS)
  # The picture buffer refused: a test program with its own operator new.
  add_executable(bax_memory_tests tests/memory/out_of_memory_test.cpp tests/support/test_host.cpp
                                  tests/support/refused_allocation.cpp)
  target_link_libraries(bax_memory_tests PRIVATE bax_game GTest::gtest_main)
  target_include_directories(bax_memory_tests PRIVATE tests)
  gtest_discover_tests(bax_memory_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS faults)
endif()

if(BAX_TESTS AND NOT (BAX_SANITIZE OR BAX_FUZZ))
  # A whole game under valgrind's memcheck: no error, and no block of ours
  # lost for good. Valgrind cannot watch a sanitized program, so only here.
  add_executable(bax_scripted_game tests/valgrind/scripted_game.cpp tests/support/test_host.cpp)
  target_link_libraries(bax_scripted_game PRIVATE bax_game)
  target_include_directories(bax_scripted_game PRIVATE tests)
  find_program(BAX_VALGRIND valgrind)
  if(BAX_VALGRIND)
    add_test(NAME valgrind.scripted_game
      COMMAND ${BAX_VALGRIND} --tool=memcheck --error-exitcode=1 --leak-check=full
              --errors-for-leak-kinds=definite --show-leak-kinds=definite --track-origins=yes
              $<TARGET_FILE:bax_scripted_game>)
    set_tests_properties(valgrind.scripted_game PROPERTIES LABELS "valgrind;faults" TIMEOUT 600)
  else()
    message(WARNING "valgrind not found: the memcheck test is left out (./build.sh install-test-tools)")
  endif()
endif()

if(BAX_TESTS)
  # The real program's faults, through the end-to-end harness (tests/e2e):
  # leaving in every phase, window events in every phase, and no display.
  find_package(Python3 COMPONENTS Interpreter)
  set(BAX_E2E_BINARY "${CMAKE_BINARY_DIR}/e2e-install/${CMAKE_INSTALL_BINDIR}/bax")
  foreach(name IN ITEMS leaving window no_display key_flood command_line)
    if(Python3_Interpreter_FOUND)
      add_test(NAME faults.e2e.${name}
               COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/faults/test_${name}.py")
    else()
      add_test(NAME faults.e2e.${name}
               COMMAND "${CMAKE_COMMAND}" -E echo "python3 is not installed (./build.sh install-test-tools)")
      set_tests_properties(faults.e2e.${name} PROPERTIES WILL_FAIL TRUE)
    endif()
    set_tests_properties(faults.e2e.${name} PROPERTIES
      LABELS "e2e;faults"
      TIMEOUT 300
      FIXTURES_REQUIRED bax_e2e_install
      ENVIRONMENT "BAX_E2E_BINARY=${BAX_E2E_BINARY};BAX_E2E_REFERENCE=$<TARGET_FILE:e2e_reference>;PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/e2e;PYTHONDONTWRITEBYTECODE=1")
  endforeach()
endif()
