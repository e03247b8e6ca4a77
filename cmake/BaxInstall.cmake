# SPDX-License-Identifier: GPL-2.0-or-later
# What `cmake --install` puts in place, and the Debian package CPack makes of
# it (`cpack -G DEB` in the build folder):
#
#   <prefix>/games/bax                                the program (CMAKE_INSTALL_BINDIR)
#   <prefix>/lib/<multiarch>/libretro/bax_libretro.so the libretro core (host/libretro/)
#   <prefix>/share/libretro/info/bax_libretro.info    what RetroArch lists of it
#   <prefix>/share/man/man6/bax.6.gz                  its manual page
#   <prefix>/share/man/<code>/man6/bax.6.gz           in each language of the catalogue (po/)
#   <prefix>/share/applications/bax.desktop           its desktop entry
#   <prefix>/share/icons/hicolor/<n>x<n>/apps/bax.png its icon, n = 32, 64, 128, 256
#   <prefix>/share/doc/bax/copyright                  whose work is in it, and under what terms
#   <prefix>/share/doc/bax/copyright-unifont          the notice of the font the glyphs come from
#   <prefix>/share/doc/bax/changelog.gz               what changed in each version
#   <prefix>/share/doc/bax/examples/bax.conf          an example of the settings file
#
# Its tests (label "install", tests/CMakeLists.txt): the install tree's
# contents, and the package installed and played under Xvfb.

# --- The icon, drawn from the lock picture (tools/make_icon.cpp) ---------------

set(BAX_ICON_SIZES 32 64 128 256)
set(BAX_ICON_DIR "${CMAKE_BINARY_DIR}/icons")
set(BAX_ICON_FILES)
foreach(size IN LISTS BAX_ICON_SIZES)
  list(APPEND BAX_ICON_FILES "${BAX_ICON_DIR}/${size}/bax.png")
endforeach()
add_custom_command(
  OUTPUT ${BAX_ICON_FILES}
  COMMAND make_icon "${BAX_ICON_DIR}" ${BAX_ICON_SIZES}
  DEPENDS make_icon
  COMMENT "Drawing the icon from the lock picture")

# --- The manual page ---------------------------------------------------------

configure_file(dist/bax.6.in "${CMAKE_BINARY_DIR}/dist/bax.6" @ONLY)
add_custom_command(
  OUTPUT "${CMAKE_BINARY_DIR}/dist/bax.6.gz"
  COMMAND gzip -9 -n -c "${CMAKE_BINARY_DIR}/dist/bax.6" > "${CMAKE_BINARY_DIR}/dist/bax.6.gz"
  DEPENDS "${CMAKE_BINARY_DIR}/dist/bax.6"
  COMMENT "Compressing the manual page")

# The changelog, compressed as Debian keeps a native package's.
add_custom_command(
  OUTPUT "${CMAKE_BINARY_DIR}/dist/changelog.gz"
  COMMAND gzip -9 -n -c "${CMAKE_SOURCE_DIR}/dist/changelog" > "${CMAKE_BINARY_DIR}/dist/changelog.gz"
  DEPENDS "${CMAKE_SOURCE_DIR}/dist/changelog"
  COMMENT "Compressing the changelog")

# The same page in each language of the catalogue, made from the English
# one and the language's .po file by po4a.
set(BAX_MANUAL_PAGES "${CMAKE_BINARY_DIR}/dist/bax.6.gz")
foreach(code IN LISTS BAX_LANGUAGES)
  set(page "${CMAKE_BINARY_DIR}/dist/${code}/bax.6")
  add_custom_command(
    OUTPUT "${page}.gz"
    COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DCODE=${code} -DOUTPUT=${page}
            -DVERSION=${PROJECT_VERSION} -P "${CMAKE_SOURCE_DIR}/cmake/BaxManualPage.cmake"
    COMMAND gzip -9 -n -f "${page}"
    DEPENDS "${CMAKE_SOURCE_DIR}/dist/bax.6.in" "${CMAKE_SOURCE_DIR}/po/${code}.po"
            "${CMAKE_SOURCE_DIR}/cmake/BaxManualPage.cmake"
    COMMENT "Translating the manual page into ${code}")
  list(APPEND BAX_MANUAL_PAGES "${page}.gz")
  install(FILES "${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/${code}/man6")
endforeach()

# The desktop entry with each language's Name, GenericName, Comment and
# Keywords from the catalogue (msgfmt --desktop), one language after another.
set(BAX_DESKTOP_ENTRY "${CMAKE_BINARY_DIR}/dist/bax.desktop.in")
set(entry "${CMAKE_SOURCE_DIR}/dist/bax.desktop.in")
set(bax_entry_steps COMMAND "${CMAKE_COMMAND}" -E copy "${entry}" "${BAX_DESKTOP_ENTRY}")
foreach(code IN LISTS BAX_LANGUAGES)
  list(APPEND bax_entry_steps
       COMMAND "${BAX_MSGFMT}" --desktop --template=${BAX_DESKTOP_ENTRY} --locale=${code}
               --output-file=${BAX_DESKTOP_ENTRY}.${code} "${CMAKE_SOURCE_DIR}/po/${code}.po"
       COMMAND "${CMAKE_COMMAND}" -E rename "${BAX_DESKTOP_ENTRY}.${code}" "${BAX_DESKTOP_ENTRY}")
endforeach()
add_custom_command(
  OUTPUT "${BAX_DESKTOP_ENTRY}"
  ${bax_entry_steps}
  DEPENDS "${entry}" ${BAX_TRANSLATIONS}
  COMMENT "Translating the desktop entry")
unset(bax_entry_steps)

add_custom_target(bax_dist ALL
  DEPENDS ${BAX_ICON_FILES} ${BAX_MANUAL_PAGES} "${BAX_DESKTOP_ENTRY}" "${CMAKE_BINARY_DIR}/dist/changelog.gz")

# --- The README's pictures ---------------------------------------------------

# `cmake --build <build> --target readme_screens` takes them again into docs/.
add_executable(make_screens tools/make_screens.cpp host/desktop/png_image.cpp)
target_link_libraries(make_screens PRIVATE bax_game PNG::PNG)
add_custom_target(readme_screens
  COMMAND make_screens "${CMAKE_SOURCE_DIR}/docs"
  COMMENT "Taking the README's pictures of the game into docs/")

# --- Installing ----------------------------------------------------------------

# A stripped program (the package's) loses the compilers' names too, which
# the .comment section holds and nothing reads.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/bax\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
")

install(FILES "${CMAKE_BINARY_DIR}/dist/bax.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
foreach(size IN LISTS BAX_ICON_SIZES)
  install(FILES "${BAX_ICON_DIR}/${size}/bax.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES dist/copyright "${CMAKE_BINARY_DIR}/dist/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
# The example settings file, in the words of this system (BaxWindows.cmake
# makes Windows' own).
set(BAX_CONF_PLACE "~/.config/bax/bax.conf (or\n# $XDG_CONFIG_HOME/bax/bax.conf)")
set(BAX_CONF_VOICE "through speech-dispatcher")
configure_file(dist/bax.conf.in "${CMAKE_BINARY_DIR}/dist/bax.conf" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/dist/bax.conf" DESTINATION "${CMAKE_INSTALL_DOCDIR}/examples")
install(FILES "${BAX_UNIFONT_COPYRIGHT}" DESTINATION "${CMAKE_INSTALL_DOCDIR}"
        RENAME copyright-unifont)

# The desktop entry names the program by its full path, which is known only
# when installing (`cmake --install --prefix` may move it).
# Each install writes its own copy, so that installs running side by side
# (a test's and a package's) never take each other's.
install(CODE "
  set(BAX_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/bax\")
  string(SHA1 BAX_TREE \"\$ENV{DESTDIR}|\${CMAKE_INSTALL_PREFIX}\")
  set(BAX_ENTRY \"${CMAKE_BINARY_DIR}/dist/install/\${BAX_TREE}/bax.desktop\")
  configure_file(\"${BAX_DESKTOP_ENTRY}\" \"\${BAX_ENTRY}\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
       TYPE FILE FILES \"\${BAX_ENTRY}\")
")

# Everything installing takes and nothing more, for a build that makes only
# the package (./build.sh test's Release build): there neither installing nor
# CPack builds everything first (CMAKE_SKIP_INSTALL_ALL_DEPENDENCY).
add_custom_target(bax_installed)
add_dependencies(bax_installed bax bax_dist)
if(TARGET bax_libretro)
  add_dependencies(bax_installed bax_libretro)
endif()

# --- The Debian package ----------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bax)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "bax maintainers <maintainers@users.noreply.c-seed-92b69f2e.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "four-dial combination lock puzzle from the NEC PC-9801")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A combination lock of four dials, as it stood on the screen of an NEC
PC-9801 under MS-DOS. Pick a dial with the cursor keys and turn it; a click
after a turn says that the dial has fallen in step with another. When the
dials show the combination, the lock opens.

The game runs as it did on the machine, on a small model of the PC-9801's
screen, keyboard, beeper and clock, shown in an SDL window. The same game
comes as a libretro core too, for RetroArch and other libretro frontends.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The assist that speaks the dials speaks through speech-dispatcher, whose
# client library the program loads only then: without it bax plays on silent.
# The libretro core is RetroArch's to load; the program needs neither.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "speech-dispatcher, retroarch")
# Installed under DESTDIR into /usr, so that the desktop entry's path is the
# one on the player's machine and not the staging folder's.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
include(CPack)
