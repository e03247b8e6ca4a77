# SPDX-License-Identifier: GPL-2.0-or-later
# What every build of bax shares, the desktop's (CMakeLists.txt) and the web
# page's (web/CMakeLists.txt), included after project():
#
#   the language       C++20, without compiler extensions
#   the warnings       -Wall -Wextra -Wpedantic, errors with BAX_WERROR=ON
#                      (as the test command and CI build; a player's build
#                      leaves them warnings, since a newer compiler warns more)
#   the glyph table    BAX_FONT_TABLE, the text screen's glyphs turned by
#                      tools/make_font.cpp from GNU Unifont's Japanese glyphs
#                      (BAX_UNIFONT_HEX) into a table indexed by Shift-JIS
#                      code, so that the program needs no font file
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

option(BAX_WERROR "Treat compiler warnings as errors" OFF)
set(BAX_WARNINGS -Wall -Wextra -Wpedantic)
if(BAX_WERROR)
  list(APPEND BAX_WARNINGS -Werror)
endif()
add_compile_options(${BAX_WARNINGS})
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 sees overlapping copies in std::string's operator+ once inlined,
  # where there are none (GCC bug 105651): at -O3 (a Release build), and
  # for Windows at every level.
  add_compile_options(-Wno-restrict)
endif()

get_filename_component(bax_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(BAX_UNIFONT_HEX "/usr/share/unifont/unifont_jp.hex" CACHE FILEPATH "GNU Unifont Japanese glyphs")
if(NOT EXISTS "${BAX_UNIFONT_HEX}")
  message(FATAL_ERROR "${BAX_UNIFONT_HEX} not found: install Debian's unifont package")
endif()

# make_font runs during the build, so it is built for the building machine:
# by this build, or, when this one is for another system (Windows, a
# browser), by the building machine's own compiler.
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(make_font "${bax_root}/tools/make_font.cpp")
  set(bax_make_font make_font)
else()
  set(BAX_BUILD_CXX "c++" CACHE STRING "The building machine's C++ compiler, for the tools the build runs")
  set(bax_make_font "${CMAKE_BINARY_DIR}/native/make_font")
  add_custom_command(
    OUTPUT "${bax_make_font}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/native"
    COMMAND "${BAX_BUILD_CXX}" -std=c++20 -O2 ${BAX_WARNINGS} -o "${bax_make_font}" "${bax_root}/tools/make_font.cpp"
    DEPENDS "${bax_root}/tools/make_font.cpp"
    COMMENT "Building the glyph table's tool for the building machine")
endif()
set(BAX_FONT_TABLE "${CMAKE_BINARY_DIR}/generated/font_table.cpp")
add_custom_command(
  OUTPUT "${BAX_FONT_TABLE}"
  COMMAND ${bax_make_font} "${BAX_UNIFONT_HEX}" "${BAX_FONT_TABLE}"
  DEPENDS ${bax_make_font} "${BAX_UNIFONT_HEX}"
  COMMENT "Building the text screen's glyph table")
unset(bax_make_font)
unset(bax_root)
