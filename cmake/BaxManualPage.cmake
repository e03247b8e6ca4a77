# SPDX-License-Identifier: GPL-2.0-or-later
# Makes the manual page in one language of the catalogue from the English
# one, dist/bax.6.in, and that language's po/<code>.po (po4a-translate),
# with the version put in: run as a script by cmake/BaxInstall.cmake.
#
#   cmake -DSOURCE_DIR=... -DCODE=ja -DOUTPUT=.../bax.6 -DVERSION=1.0.0 -P BaxManualPage.cmake
find_program(bax_po4a_translate po4a-translate)
if(NOT bax_po4a_translate)
  message(FATAL_ERROR "po4a-translate not found: install Debian's po4a package")
endif()
set(translated "${OUTPUT}.translated")
# Every paragraph translated (-k 100): a page half in English is no translation.
execute_process(
  COMMAND "${bax_po4a_translate}" --format man --master "${SOURCE_DIR}/dist/bax.6.in" --master-charset UTF-8
          --po "${SOURCE_DIR}/po/${CODE}.po" --localized "${translated}" --localized-charset UTF-8 --keep 100
  RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(failed OR NOT EXISTS "${translated}")
  message(FATAL_ERROR "po4a-translate of the manual page into ${CODE}: ${said}")
endif()
file(READ "${translated}" page)
file(REMOVE "${translated}")
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" page "${page}")
# Text written without blanks between its words (Japanese, Chinese) may
# break between any two of its characters, though not before a closing
# mark nor after an opening one, and a translation's lines are left ragged
# on the right, as such a line has no blanks to stretch.
set(wide [=[
.\" Where the text's characters are written without blanks between them, a
.\" line may break between any two, but not before a closing mark or after
.\" an opening one; lines are not stretched to the right margin.
.class [bax-wide] \[u3041]-\[u3096] \[u30A1]-\[u30FA] \[u3400]-\[u4DBF] \[u4E00]-\[u9FFF] \[uFF10]-\[uFF5A]
.class [bax-closing] \[u3001] \[u3002] \[uFF09] \[u300D] \[u300F] \[uFF0C] \[uFF0E] \[uFF1A] \[uFF1B] \[uFF01] \[uFF1F] \[u30FC] \[u3063] \[u30C3]
.class [bax-opening] \[uFF08] \[u300C] \[u300E]
.cflags 512 \C'[bax-wide]'
.cflags 128 \C'[bax-closing]'
.cflags 256 \C'[bax-opening]'
.ds AD l
.ad l
]=])
# After the title line, .TH.
string(FIND "${page}" "\n.TH " title)
if(title LESS 0)
  message(FATAL_ERROR "the translated manual page has no .TH line")
endif()
math(EXPR end "${title} + 1")
string(SUBSTRING "${page}" ${end} -1 rest)
string(FIND "${rest}" "\n" line)
math(EXPR end "${end} + ${line} + 1")
string(SUBSTRING "${page}" 0 ${end} head)
string(SUBSTRING "${page}" ${end} -1 tail)
set(page "${head}${wide}${tail}")
file(WRITE "${OUTPUT}" "${page}")
