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
