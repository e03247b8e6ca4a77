# SPDX-License-Identifier: GPL-2.0-or-later
# Cross-compiling for 64-bit Windows with Debian's mingw-w64, POSIX threads
# flavour (std::thread and friends need it). Libraries built for Windows are
# looked for under BAX_WINDOWS_PREFIX as well as the toolchain's own root.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
if(DEFINED ENV{BAX_WINDOWS_PREFIX})
  set(BAX_WINDOWS_PREFIX "$ENV{BAX_WINDOWS_PREFIX}" CACHE PATH "Libraries built for Windows")
endif()
if(BAX_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${BAX_WINDOWS_PREFIX}")
  list(APPEND CMAKE_PREFIX_PATH "${BAX_WINDOWS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
