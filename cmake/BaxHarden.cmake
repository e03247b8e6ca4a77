# SPDX-License-Identifier: GPL-2.0-or-later
# Debian's hardening flags, for the program the package carries and for
# everything built beside it, so that the tests run the program as it ships:
#
#   fortify        -D_FORTIFY_SOURCE=2 (a Debug build optimised by -Og for it)
#   stack          -fstack-protector-strong, -fstack-clash-protection
#   control flow   -fcf-protection (where the processor has it)
#   relro, bindnow -Wl,-z,relro -Wl,-z,now
#   PIE            position-independent code and executables
#
# dpkg-buildflags gives them, with every hardening feature asked for; the
# optimisation, debugging and path-mapping flags it gives too are left to the
# build type. Debian 12's dpkg-buildflags has no stack clash or control-flow
# feature yet, so those two are added here where the compiler takes them.
# BAX_HARDEN=OFF builds without them, as the sanitizer and fuzz builds and
# builds for another system always do.
option(BAX_HARDEN "Build with Debian's hardening flags (dpkg-buildflags)" ON)

if(BAX_HARDEN AND NOT (BAX_SANITIZE OR BAX_FUZZ) AND NOT CMAKE_CROSSCOMPILING
   AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  find_program(BAX_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT BAX_DPKG_BUILDFLAGS)
    message(WARNING "dpkg-buildflags not found: building without Debian's hardening flags (apt-get install dpkg-dev)")
  else()
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                "${BAX_DPKG_BUILDFLAGS}" --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
      endif()
      separate_arguments(flags UNIX_COMMAND "${flags}")
      list(FILTER flags EXCLUDE REGEX "^-(g.*|O.*|f(file|debug|macro)-prefix-map=.*)$")
      set(BAX_HARDEN_${kind} ${flags})
    endforeach()

    # Fortifying needs the optimiser (without it glibc only warns), so a
    # Debug build optimises as far as debugging allows (-Og), and its
    # program, its core and their package are fortified as the others are.
    add_compile_options("$<$<CONFIG:Debug>:-Og>")
    add_compile_options(${BAX_HARDEN_CPPFLAGS})
    add_compile_options(${BAX_HARDEN_CXXFLAGS})
    add_link_options(${BAX_HARDEN_LDFLAGS})

    include(CheckCXXCompilerFlag)
    foreach(flag -fstack-clash-protection -fcf-protection)
      string(MAKE_C_IDENTIFIER "BAX_HAS${flag}" known)
      check_cxx_compiler_flag(${flag} ${known})
      if(${known})
        add_compile_options(${flag})
      endif()
    endforeach()

    include(CheckPIESupported)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  endif()
endif()
