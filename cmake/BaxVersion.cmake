# SPDX-License-Identifier: GPL-2.0-or-later
# The version of bax is written once, in the top-level CMakeLists.txt's
# project(); a build of its own (the web page's, web/CMakeLists.txt) takes it
# from there, before its own project(), as BAX_VERSION.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt" bax_project_line
     REGEX "^project\\(bax VERSION [0-9]+\\.[0-9]+\\.[0-9]+[ )]")
if(NOT bax_project_line MATCHES "VERSION ([0-9]+\\.[0-9]+\\.[0-9]+)")
  message(FATAL_ERROR "The top-level CMakeLists.txt declares no project(bax VERSION x.y.z)")
endif()
set(BAX_VERSION "${CMAKE_MATCH_1}")
unset(bax_project_line)
