# SPDX-License-Identifier: GPL-2.0-or-later
# The web page's tests, in the desktop build's test tree; included from the
# top-level CMakeLists.txt where its tests are set up.
#
#   - the browser's keys, compared key by key with the desktop's, and the
#     settings table as the page's Options read it (in bax_tests)
#   - the page itself in headless Chromium, built first with Emscripten
#     (host/web/test/*.test.mjs: the game, touch on phones and tablets, a
#     controller through a stand-in Gamepad API, the page's tools):
#       ctest -L web
#     skipped on a machine without Emscripten, except in CI.

target_sources(bax_tests PRIVATE
  "${CMAKE_SOURCE_DIR}/host/web/test/browser_keys_test.cpp"
  "${CMAKE_SOURCE_DIR}/host/web/browser_keys.cpp"
  "${CMAKE_SOURCE_DIR}/host/web/test/settings_json_test.cpp"
  "${CMAKE_SOURCE_DIR}/host/web/settings_json.cpp")

# The page is built and tested once, with the desktop build of this machine.
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME web.page COMMAND bash "${CMAKE_SOURCE_DIR}/host/web/test/run.sh" "${CMAKE_BINARY_DIR}/web")
  # The time limit only stops a hung run; building and testing take a minute.
  set_tests_properties(web.page PROPERTIES LABELS web SKIP_RETURN_CODE 77 TIMEOUT 600
    ENVIRONMENT "BAX_VERSION=${PROJECT_VERSION}")
endif()
