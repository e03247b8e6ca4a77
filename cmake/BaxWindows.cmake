# SPDX-License-Identifier: GPL-2.0-or-later
# The Windows build, cross-compiled on Debian with mingw-w64 (./build.sh
# windows sets it up):
#
#   bax.exe                         a GUI program, linked statically, with its
#                                   icon, version and manifest
#   bax_libretro.dll                the libretro core, for RetroArch on Windows
#                                   (host/libretro/), runtimes linked in
#   <BAX_ZIP_DIR>/bax-<version>-win64.zip
#                                   what a player unpacks: bax.exe, the core and
#                                   its .info, README.txt and its Japanese
#                                   README-ja.txt, an example settings file
#                                   and the licences of every part in it
#
# Its tests (label "windows", tests/CMakeLists.txt): bax_tests.exe, the real
# bax.exe and the core in the tests' own frontend under Wine, in a Wine
# prefix made fresh in the build folder.

enable_language(RC)

set_target_properties(bax PROPERTIES WIN32_EXECUTABLE ON OUTPUT_NAME bax)

# --- What Windows reads from the program file ---------------------------------

set(BAX_WINDOWS_DIR "${CMAKE_BINARY_DIR}/windows")
set(BAX_ICO "${BAX_WINDOWS_DIR}/bax.ico")
# The sizes Explorer, the taskbar and the title bar ask for, at 100 % to 250 %.
set(BAX_ICO_SIZES 16 20 24 32 40 48 64 256)
add_custom_command(
  OUTPUT "${BAX_ICO}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${BAX_WINDOWS_DIR}"
  COMMAND make_icon --ico "${BAX_ICO}" ${BAX_ICO_SIZES}
  DEPENDS make_icon
  COMMENT "Drawing the Windows icon from the lock picture")
add_custom_target(bax_icon DEPENDS "${BAX_ICO}")

set(BAX_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(BAX_VERSION_DOTS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(BAX_MANIFEST "${BAX_WINDOWS_DIR}/bax.manifest")
configure_file(${CMAKE_SOURCE_DIR}/dist/windows/bax.manifest.in "${BAX_MANIFEST}" @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/windows/bax.rc.in "${BAX_WINDOWS_DIR}/bax.rc" @ONLY)
target_sources(bax PRIVATE "${BAX_WINDOWS_DIR}/bax.rc")
set_source_files_properties("${BAX_WINDOWS_DIR}/bax.rc" TARGET_DIRECTORY bax PROPERTIES
  OBJECT_DEPENDS "${BAX_ICO};${BAX_MANIFEST}")
add_dependencies(bax bax_icon)

# --- The zip for players ----------------------------------------------------------

set(BAX_ZIP_DIR "${CMAKE_BINARY_DIR}" CACHE PATH "Where the Windows zip is written")
set(BAX_ZIP "${BAX_ZIP_DIR}/bax-${PROJECT_VERSION}-win64.zip")
set(BAX_LICENCES "${BAX_WINDOWS_PREFIX}/share/licences")
# Each library's licence and version (BAX_VERSION_<source package>), for the README.
foreach(package libsdl2 libpng1.6 zlib)
  if(NOT EXISTS "${BAX_LICENCES}/${package}.txt")
    message(FATAL_ERROR "${BAX_LICENCES}/${package}.txt not found: dist/windows/libraries.sh puts it there")
  endif()
  file(STRINGS "${BAX_LICENCES}/${package}.version" BAX_VERSION_${package} LIMIT_COUNT 1)
endforeach()
# The licences of the toolchain's runtime, linked into the program.
set(BAX_MINGW_COPYRIGHT /usr/share/doc/mingw-w64-common/copyright)
set(BAX_GCC_COPYRIGHT /usr/share/doc/gcc-mingw-w64-base/copyright)
# Notepad reads either line end; the older ones and other readers want Windows' own.
configure_file(${CMAKE_SOURCE_DIR}/dist/windows/README.txt.in "${BAX_WINDOWS_DIR}/README.txt" @ONLY NEWLINE_STYLE CRLF)
# In UTF-8 with its byte-order mark (the .in begins with it), which every
# Notepad, whatever the system's code page, reads as UTF-8.
configure_file(${CMAKE_SOURCE_DIR}/dist/windows/README-ja.txt.in "${BAX_WINDOWS_DIR}/README-ja.txt" @ONLY
               NEWLINE_STYLE CRLF)
# The example settings file, in Windows' words (BaxInstall.cmake makes Linux's).
set(BAX_CONF_PLACE "%APPDATA%\\bax\\bax.conf")
set(BAX_CONF_VOICE "in Windows' voice (SAPI)")
configure_file(${CMAKE_SOURCE_DIR}/dist/bax.conf.in "${BAX_WINDOWS_DIR}/bax.conf" @ONLY NEWLINE_STYLE CRLF)

set(BAX_ZIP_STAGE "${BAX_WINDOWS_DIR}/zip")
set(BAX_ZIP_FILES bax.exe bax_libretro.dll bax_libretro.info README.txt README-ja.txt examples/bax.conf COPYING.txt
    copyright.txt copyright-unifont.txt
    licences/SDL2.txt licences/libpng.txt licences/zlib.txt licences/mingw-w64.txt
    licences/gcc-runtime.txt)
add_custom_command(
  OUTPUT "${BAX_ZIP}"
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${BAX_ZIP_STAGE}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${BAX_ZIP_STAGE}/licences" "${BAX_ZIP_STAGE}/examples"
  COMMAND "${CMAKE_STRIP}" -o "${BAX_ZIP_STAGE}/bax.exe" "$<TARGET_FILE:bax>"
  COMMAND "${CMAKE_STRIP}" -o "${BAX_ZIP_STAGE}/bax_libretro.dll" "$<TARGET_FILE:bax_libretro>"
  COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_BINARY_DIR}/bax_libretro.info" "${BAX_ZIP_STAGE}/bax_libretro.info"
  COMMAND "${CMAKE_COMMAND}" -E copy "${BAX_WINDOWS_DIR}/README.txt" "${BAX_ZIP_STAGE}/README.txt"
  COMMAND "${CMAKE_COMMAND}" -E copy "${BAX_WINDOWS_DIR}/README-ja.txt" "${BAX_ZIP_STAGE}/README-ja.txt"
  COMMAND "${CMAKE_COMMAND}" -E copy "${BAX_WINDOWS_DIR}/bax.conf" "${BAX_ZIP_STAGE}/examples/bax.conf"
  COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_SOURCE_DIR}/COPYING" "${BAX_ZIP_STAGE}/COPYING.txt"
  COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_SOURCE_DIR}/dist/copyright" "${BAX_ZIP_STAGE}/copyright.txt"
  COMMAND "${CMAKE_COMMAND}" -E copy "${BAX_UNIFONT_COPYRIGHT}" "${BAX_ZIP_STAGE}/copyright-unifont.txt"
  COMMAND "${CMAKE_COMMAND}" -E copy "${BAX_LICENCES}/libsdl2.txt" "${BAX_ZIP_STAGE}/licences/SDL2.txt"
  COMMAND "${CMAKE_COMMAND}" -E copy "${BAX_LICENCES}/libpng1.6.txt" "${BAX_ZIP_STAGE}/licences/libpng.txt"
  COMMAND "${CMAKE_COMMAND}" -E copy "${BAX_LICENCES}/zlib.txt" "${BAX_ZIP_STAGE}/licences/zlib.txt"
  COMMAND "${CMAKE_COMMAND}" -E copy "${BAX_MINGW_COPYRIGHT}" "${BAX_ZIP_STAGE}/licences/mingw-w64.txt"
  COMMAND "${CMAKE_COMMAND}" -E copy "${BAX_GCC_COPYRIGHT}" "${BAX_ZIP_STAGE}/licences/gcc-runtime.txt"
  COMMAND "${CMAKE_COMMAND}" -E rm -f "${BAX_ZIP}"
  COMMAND "${CMAKE_COMMAND}" -E chdir "${BAX_ZIP_STAGE}"
          "${CMAKE_COMMAND}" -E tar cf "${BAX_ZIP}" --format=zip ${BAX_ZIP_FILES}
  DEPENDS bax bax_libretro "${CMAKE_BINARY_DIR}/bax_libretro.info" "${BAX_WINDOWS_DIR}/README.txt" "${BAX_WINDOWS_DIR}/README-ja.txt" "${BAX_WINDOWS_DIR}/bax.conf" COPYING dist/copyright "${BAX_UNIFONT_COPYRIGHT}"
          "${BAX_LICENCES}/libsdl2.txt" "${BAX_LICENCES}/libpng1.6.txt" "${BAX_LICENCES}/zlib.txt"
  COMMENT "Packing ${BAX_ZIP}")
add_custom_target(windows_zip ALL DEPENDS "${BAX_ZIP}")
