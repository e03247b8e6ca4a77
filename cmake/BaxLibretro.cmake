# SPDX-License-Identifier: GPL-2.0-or-later
# bax as a libretro core, for RetroArch and the other libretro frontends:
# the same game, machine and host core, behind a third front end
# (host/libretro/).
#
#   bax_libretro.so     the core, beside the program in the build folder
#                       (bax_libretro.dll beside bax.exe in the Windows build)
#   bax_libretro.info   what a frontend lists before it loads the core
#
# Installed where Debian's RetroArch looks for them:
#   <prefix>/lib/<multiarch>/libretro/bax_libretro.so
#   <prefix>/share/libretro/info/bax_libretro.info
#   <prefix>/share/lintian/overrides/bax   (lintian takes a .info file for documentation)
# The Windows build puts both in its zip instead (cmake/BaxWindows.cmake).
#
# Needs libretro.h (Debian's retroarch-dev), and on Linux Boost.Context
# (libboost-context-dev). Tests (label libretro): tests/libretro/.

option(BAX_LIBRETRO "Build bax as a libretro core" ON)
if(NOT BAX_LIBRETRO)
  return()
endif()

if(CMAKE_CROSSCOMPILING)
  # The API header is the same for every system: the building machine's
  # own, copied alone into the build, so that no other header of the
  # building machine is seen by the cross compiler.
  find_path(BAX_LIBRETRO_HEADER_DIR libretro.h PATH_SUFFIXES libretro-common NO_CMAKE_FIND_ROOT_PATH
            DOC "The folder of the libretro API header")
  if(BAX_LIBRETRO_HEADER_DIR)
    set(BAX_LIBRETRO_INCLUDE_DIR "${CMAKE_BINARY_DIR}/libretro-api")
    configure_file("${BAX_LIBRETRO_HEADER_DIR}/libretro.h" "${BAX_LIBRETRO_INCLUDE_DIR}/libretro.h" COPYONLY)
  endif()
else()
  find_path(BAX_LIBRETRO_INCLUDE_DIR libretro.h PATH_SUFFIXES libretro-common
            DOC "The folder of the libretro API header")
endif()
# The game's stack: Windows' own fibers there, Boost.Context elsewhere
# (host/libretro/fiber_stack.h).
if(WIN32)
  set(BAX_FIBER_STACK windows)
  set(bax_fibers_found TRUE)
else()
  set(BAX_FIBER_STACK boost)
  find_package(Boost 1.74 QUIET COMPONENTS context)
  set(bax_fibers_found ${Boost_FOUND})
endif()
if(NOT BAX_LIBRETRO_INCLUDE_DIR OR NOT bax_fibers_found)
  set(bax_missing "the libretro core needs libretro.h and Boost.Context: "
                  "apt-get install retroarch-dev libboost-context-dev")
  if(BAX_TESTS)
    message(FATAL_ERROR ${bax_missing})
  endif()
  message(STATUS "${bax_missing}; building without it")
  return()
endif()

# The core is a shared object: everything it links is built for one.
set_target_properties(bax_pc98 bax_game bax_system bax_core PROPERTIES POSITION_INDEPENDENT_CODE ON)

file(GLOB BAX_LIBRETRO_SOURCES CONFIGURE_DEPENDS host/libretro/*.cpp)
list(FILTER BAX_LIBRETRO_SOURCES EXCLUDE REGEX "/(stack_switch|fiber_stack)_[a-z]+\\.cpp$")
list(APPEND BAX_LIBRETRO_SOURCES host/libretro/fiber_stack_${BAX_FIBER_STACK}.cpp)
# Boost's fiber told to AddressSanitizer in the instrumented build, and to
# nothing elsewhere: one file each.
if(BAX_SANITIZE OR BAX_FUZZ)
  list(APPEND BAX_LIBRETRO_SOURCES host/libretro/stack_switch_sanitized.cpp)
elseif(NOT WIN32)
  list(APPEND BAX_LIBRETRO_SOURCES host/libretro/stack_switch_plain.cpp)
endif()
add_library(bax_libretro MODULE ${BAX_LIBRETRO_SOURCES})
# No "lib" in front: frontends know cores by <name>_libretro.so (.dll).
set_target_properties(bax_libretro PROPERTIES
  PREFIX ""
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(bax_libretro SYSTEM PRIVATE "${BAX_LIBRETRO_INCLUDE_DIR}")
target_link_libraries(bax_libretro PRIVATE bax_core bax_system)
target_compile_definitions(bax_libretro PRIVATE BAX_VERSION="${PROJECT_VERSION}")
configure_file(dist/bax_libretro.info.in "${CMAKE_BINARY_DIR}/bax_libretro.info" @ONLY)

if(BAX_TESTS)
  add_subdirectory(tests/libretro)
endif()

if(WIN32)
  # libretro.h marks the entry points for export, and a DLL with marked
  # exports exports those alone; the runtimes are linked in (-static), so
  # that the DLL needs nothing beside it but Windows. The zip and the tests
  # under Wine are cmake/BaxWindows.cmake's.
  target_link_options(bax_libretro PRIVATE "-Wl,--no-undefined")
  return()
endif()
target_link_libraries(bax_libretro PRIVATE Boost::context)
set(BAX_LIBRETRO_EXPORTS "${CMAKE_SOURCE_DIR}/host/libretro/exports.map")
target_link_options(bax_libretro PRIVATE "-Wl,--version-script=${BAX_LIBRETRO_EXPORTS}")
if(NOT (BAX_SANITIZE OR BAX_FUZZ))
  # Every name resolved now, not when a frontend loads it; the sanitizers'
  # runtime is the loading program's, so there it cannot be.
  target_link_options(bax_libretro PRIVATE "-Wl,--no-undefined")
endif()
set_property(TARGET bax_libretro APPEND PROPERTY LINK_DEPENDS "${BAX_LIBRETRO_EXPORTS}")

# Debian's RetroArch looks in /usr/lib/<multiarch>/libretro, which
# GNUInstallDirs names only when the build's own prefix is /usr; the
# package's prefix is set later, by CPack.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(bax_core_dir "lib/${CMAKE_LIBRARY_ARCHITECTURE}/libretro")
else()
  set(bax_core_dir "${CMAKE_INSTALL_LIBDIR}/libretro")
endif()
set(BAX_LIBRETRO_DIR "${bax_core_dir}" CACHE PATH "Where the libretro core is installed, under the prefix")
install(TARGETS bax_libretro LIBRARY DESTINATION "${BAX_LIBRETRO_DIR}"
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${BAX_LIBRETRO_DIR}/bax_libretro.so\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
")
install(FILES "${CMAKE_BINARY_DIR}/bax_libretro.info" DESTINATION "${CMAKE_INSTALL_DATADIR}/libretro/info")
# Lintian takes any .info file for documentation: told that this one is not.
install(FILES dist/lintian-overrides DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME bax)

# What one frame costs (bench/libretro_frame.cpp): figures, never a test.
add_executable(bax_libretro_bench bench/libretro_frame.cpp)
target_include_directories(bax_libretro_bench SYSTEM PRIVATE "${BAX_LIBRETRO_INCLUDE_DIR}")
target_link_libraries(bax_libretro_bench PRIVATE ${CMAKE_DL_LIBS})
target_compile_definitions(bax_libretro_bench PRIVATE BAX_LIBRETRO_CORE="$<TARGET_FILE:bax_libretro>")
add_dependencies(bax_libretro_bench bax_libretro)
