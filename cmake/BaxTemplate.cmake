# SPDX-License-Identifier: GPL-2.0-or-later
# Makes the catalogue's template, po/bax.pot, from the sources: the texts
# marked with _(), N_(), C_() and NC_() in the host's C++ and the page's
# script, the desktop entry's Name, GenericName, Comment and Keywords, and
# the manual page's paragraphs (po4a). Run as a script:
#
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DMAKE_CATALOGUE=... [-DMERGE=ON] -P BaxTemplate.cmake
#
# With MERGE=ON it brings each po/*.po up to date with the new template
# (msgmerge), as a contributor does after changing a text.
foreach(tool xgettext msgmerge po4a-updatepo)
  string(MAKE_C_IDENTIFIER "${tool}" name)
  find_program(bax_${name} ${tool})
  if(NOT bax_${name})
    message(FATAL_ERROR "${tool} not found: install Debian's gettext and po4a packages")
  endif()
endforeach()

get_filename_component(work "${OUTPUT}" DIRECTORY)
set(raw "${OUTPUT}.xgettext")
set(manual "${OUTPUT}.manual")
file(REMOVE "${raw}" "${manual}")

# The references name files from the top of the tree, without line numbers,
# so that the template changes only when a text does.
set(common --add-location=file --from-code=UTF-8 --package-name=bax --output=${raw})
file(GLOB_RECURSE cxx RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/host/*.cpp" "${SOURCE_DIR}/host/*.h")
list(FILTER cxx EXCLUDE REGEX "/test/")
list(SORT cxx)
file(GLOB_RECURSE js RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/host/web/*.js" "${SOURCE_DIR}/host/web/*.mjs")
list(FILTER js EXCLUDE REGEX "/(test|bench|node_modules)/")
list(SORT js)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE failed
                  OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(failed)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${said}failed: ${command}")
  endif()
endfunction()

# Every part joins one file whose header says UTF-8 from the start.
file(WRITE "${raw}" "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n")
run("${bax_xgettext}" ${common} --join-existing --language=C++ --keyword=_ --keyword=N_ --keyword=C_:1c,2
    --keyword=NC_:1c,2 --add-comments=Translators: ${cxx})
if(js)
  run("${bax_xgettext}" ${common} --join-existing --language=JavaScript --keyword=_ --keyword=N_
      --keyword=C_:1c,2 --keyword=NC_:1c,2 --add-comments=Translators: ${js})
endif()
run("${bax_xgettext}" ${common} --join-existing --language=Desktop dist/bax.desktop.in)
run("${bax_po4a_updatepo}" --format man --master dist/bax.6.in --master-charset UTF-8 --po "${manual}"
    --porefs file --package-name bax)
run("${bax_xgettext}" ${common} --join-existing --language=PO "${manual}")
run("${MAKE_CATALOGUE}" --template "${raw}" "${OUTPUT}")
file(REMOVE "${raw}" "${manual}")

if(MERGE)
  file(GLOB translations "${SOURCE_DIR}/po/*.po")
  foreach(po IN LISTS translations)
    run("${bax_msgmerge}" --quiet --update --backup=none --add-location=file "${po}" "${OUTPUT}")
  endforeach()
endif()
