# SPDX-License-Identifier: GPL-2.0-or-later
# The hash of the code that plays a run, for the libretro core's save
# states: a state records it, and a build whose game, machine, host core or
# core differ in any byte refuses the state, which it might play otherwise.
#
#   cmake -DOUT=<file.h> -DFILES=<a;b;...> -P BaxCodeHash.cmake
#
# Writes BAX_CODE_HASH, the first 16 hex digits of the SHA-256 of the files'
# own SHA-256s, joined in the order given.
set(bax_all "")
foreach(file IN LISTS FILES)
  file(SHA256 "${file}" bax_one)
  string(APPEND bax_all "${bax_one}")
endforeach()
string(SHA256 bax_hash "${bax_all}")
string(SUBSTRING "${bax_hash}" 0 16 bax_hash)
set(bax_text "// Made by cmake/BaxCodeHash.cmake from the code that plays a run.\n#define BAX_CODE_HASH 0x${bax_hash}ull\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" bax_old)
endif()
if(NOT "${bax_old}" STREQUAL "${bax_text}")
  file(WRITE "${OUT}" "${bax_text}")
endif()
