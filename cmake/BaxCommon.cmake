# SPDX-License-Identifier: GPL-2.0-or-later
# What every build of bax shares, for this machine, for Windows and for a
# browser, included after project():
#
#   the language       C++20, without compiler extensions
#   the warnings       -Wall -Wextra -Wpedantic, errors with BAX_WERROR=ON
#                      (as the test command and CI build; a player's build
#                      leaves them warnings, since a newer compiler warns more)
#   the glyphs         BAX_UNIFONT_HEX, GNU Unifont's Japanese glyphs, which
#                      the machine's build (pc98/) turns into its table
#   the languages      BAX_LANGUAGES, one po/<code>.po each, beside English
#   the build's tools  bax_build_tool(), for the building machine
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

set(BAX_UNIFONT_HEX "/usr/share/unifont/unifont_jp.hex" CACHE FILEPATH "GNU Unifont Japanese glyphs")
if(NOT EXISTS "${BAX_UNIFONT_HEX}")
  message(FATAL_ERROR "${BAX_UNIFONT_HEX} not found: install Debian's unifont package")
endif()

# The languages of the host's texts besides English, each one po/<code>.po
# file of the catalogue (po/bax.pot): a new language is its file and its code here.
set(BAX_LANGUAGES ja)

# The programs the build runs (tools/NAME.cpp) are built for the building
# machine: by this build, or, when this one is for another system (Windows,
# a browser), by the building machine's own compiler. Sets VARIABLE to what
# runs it, for a custom command's COMMAND and DEPENDS.
set(BAX_BUILD_CXX "c++" CACHE STRING "The building machine's C++ compiler, for the tools the build runs")
function(bax_build_tool name variable)
  if(NOT CMAKE_CROSSCOMPILING)
    if(NOT TARGET ${name})
      add_executable(${name} "${CMAKE_SOURCE_DIR}/tools/${name}.cpp")
    endif()
    set(${variable} ${name} PARENT_SCOPE)
    return()
  endif()
  set(program "${CMAKE_BINARY_DIR}/native/${name}")
  get_property(made GLOBAL PROPERTY bax_tool_${name})
  if(NOT made)
    set_property(GLOBAL PROPERTY bax_tool_${name} TRUE)
    add_custom_command(
      OUTPUT "${program}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/native"
      COMMAND "${BAX_BUILD_CXX}" -std=c++20 -O2 ${BAX_WARNINGS} -o "${program}" "${CMAKE_SOURCE_DIR}/tools/${name}.cpp"
      DEPENDS "${CMAKE_SOURCE_DIR}/tools/${name}.cpp"
      COMMENT "Building ${name} for the building machine")
  endif()
  set(${variable} "${program}" PARENT_SCOPE)
endfunction()
