#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Sets up, builds, plays and tests bax on Debian 12.
#
#   ./build.sh play [COMBINATION]   install what the game needs, build the game alone, start it
#   ./build.sh test [STAGE...]      install what is missing, build and run every test, stage by
#                                   stage (build, release, windows, sanitize, fuzz, style; all
#                                   unless some are named), each reporting, then a summary
#   ./build.sh test -R NAME         install what is missing, build the tests in build/ and run
#                                   those whose names match NAME (ctest -R), e.g. e2e.play
#   ./build.sh windows              install what is missing, build the Windows zip
#                                   (build-windows/bax-<version>-win64.zip: bax.exe,
#                                   and the libretro core bax_libretro.dll with its .info)
#   ./build.sh core                 install what is missing, build the libretro core alone
#                                   (build/bax_libretro.so, for RetroArch)
#   ./build.sh format               lay the C++ out as .clang-format says
#   ./build.sh install-test-tools   only install what the tests need (CI does this first)
set -euo pipefail
cd "$(dirname "$0")"

# What building and playing the game need, and what the tests need on top.
# libspeechd-dev gives the header of speech-dispatcher's client library,
# which the program loads only when speech is asked for; libxkbcommon-dev
# (which libsdl2-dev brings too) the header of the library SDL reads Wayland's
# keymaps with, for the guard in front of one of its calls; gettext checks the
# translations that the build turns into the program's tables, and po4a
# translates the manual page.
PLAY_PACKAGES=(build-essential cmake libsdl2-dev libxkbcommon-dev unifont libpng-dev libspeechd-dev gettext po4a)
# The libretro core: the API header and Boost.Context.
CORE_PACKAGES=(retroarch-dev libboost-context-dev)
TEST_PACKAGES=(libgtest-dev xvfb xdotool x11-xserver-utils x11-utils imagemagick sox python3 clang libclang-rt-14-dev valgrind)
# The layout and the static analysis: clang-format and clang-tidy (14 on Debian 12).
TEST_PACKAGES+=(clang-format clang-tidy)
# The web page: Emscripten (whose optimiser needs acorn) and a browser.
TEST_PACKAGES+=(emscripten node-acorn chromium)
# The install and package tests: the desktop entry's checker, groff for the
# manual page, file, which CPack asks about the program, and lintian for the
# package.
TEST_PACKAGES+=(desktop-file-utils groff-base file lintian)
# The libretro core's tests: RetroArch itself (without its recommends, whose
# libgamemode0 aborts it without a D-Bus session) and dbus-run-session.
TEST_PACKAGES+=("${CORE_PACKAGES[@]}" retroarch dbus)
# The Wayland test: a headless compositor, its keys and its screenshots.
TEST_PACKAGES+=(sway wtype grim)
# The speech test: a speech-dispatcher of its own, speaking with espeak-ng.
TEST_PACKAGES+=(speech-dispatcher speech-dispatcher-espeak-ng espeak-ng)
# The Windows build: mingw-w64 with POSIX threads, dpkg-dev to unpack Debian's
# source packages of its libraries, the libretro API header for its core,
# GoogleTest's source for its unit tests, and Wine to run them, the program
# and the core.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
                  mingw-w64-x86-64-dev dpkg-dev retroarch-dev libgtest-dev wine64)
TEST_PACKAGES+=("${WINDOWS_PACKAGES[@]}")
# The Japanese tests under Wine: localedef and the locales' sources, for a
# Japanese locale of the test's own (Wine takes its languages from it).
TEST_PACKAGES+=(locales)

# BAX_JOBS compiles and tests that many at once (every CPU by default).
jobs=${BAX_JOBS:-$(nproc 2>/dev/null || echo 2)}

install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The web page's browser tests drive Chromium through playwright-core, at the
# version host/web/package-lock.json holds.
install_web_test_tools() {
    command -v npm >/dev/null || install_missing nodejs npm
    (cd host/web && npm ci --no-audit --no-fund)
}

# The test command and CI turn warnings into errors; the game built for
# playing leaves them warnings, as a newer compiler than ours may warn where
# this one does not.
configure() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# The stages of the test command, each a function run in a shell of its
# own that stops at its first failing step; a stage that fails lets the
# others run, and the summary at the end says which passed.

# The desktop build in build/ with its tests.
build_tests() {
    [ -d host/web/node_modules/playwright-core ] || install_web_test_tools
    configure -DBAX_WERROR=ON -DBAX_TESTS=ON
    cmake --build build -j "$jobs"
}

# The desktop build and every test of its ctest but the style's, which have
# a stage of their own.
stage_build() {
    build_tests
    (cd build && ctest --output-on-failure -j "$jobs" -LE style)
}

# The package as packagers build it, optimised for speed (Release), where
# the optimiser may cut the program's texts otherwise and lintian reads
# them: the program and what the package holds, and the package tests alone
# (cpack builds nothing more, as installing does not build everything first).
stage_release() {
    cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBAX_WERROR=ON -DBAX_TESTS=ON \
        -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
    cmake --build build-release -j "$jobs" --target bax_installed
    (cd build-release && ctest --output-on-failure -L install)
}

# The Windows build (build_windows below) and its tests under Wine.
stage_windows() {
    build_windows ON
    (cd build-windows/bax && ctest --output-on-failure -L windows)
}

# The tests again, built by clang with AddressSanitizer and UndefinedBehaviorSanitizer.
stage_sanitize() {
    CC=clang CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBAX_SANITIZE=ON >/dev/null
    cmake --build build-sanitize -j "$jobs"
    # The web page is Emscripten's build, not this one's: it ran with the
    # first build; so did the style's checks, which read the sources.
    (cd build-sanitize && ctest --output-on-failure -j "$jobs" -LE 'web|style')
}

# Each fuzz target for BAX_FUZZ_SECONDS (default 60), all at once.
stage_fuzz() {
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBAX_FUZZ=ON -DBAX_TESTS=OFF \
        -DBAX_FUZZ_SECONDS="${BAX_FUZZ_SECONDS:-60}" >/dev/null
    cmake --build build-fuzz -j "$jobs" --target bax_fuzzers
    (cd build-fuzz && ctest --output-on-failure -L fuzz -j "$jobs")
}

# The sources' layout (clang-format), their includes against the floors and
# clang-tidy over what build/ compiles, and over the Windows side of the
# system seam in build-windows/ once the windows stage has configured it.
stage_style() {
    configure -DBAX_WERROR=ON -DBAX_TESTS=ON
    local failed=0
    (cd build && ctest --output-on-failure -L style) || failed=1
    if [ -f build-windows/bax/CTestTestfile.cmake ]; then
        (cd build-windows/bax && ctest --output-on-failure -L style) || failed=1
    fi
    return "$failed"
}

STAGES=(build release windows sanitize fuzz style)

# Runs the stages named (all of them by default), each to its own end, and
# says which passed; fails if any did not.
run_stages() {
    local names=("$@") results=() failed=0 name start status
    [ ${#names[@]} -gt 0 ] || names=("${STAGES[@]}")
    for name in "${names[@]}"; do
        if ! declare -F "stage_$name" >/dev/null; then
            echo "no stage called $name: the stages are ${STAGES[*]}" >&2
            return 2
        fi
    done
    for name in "${names[@]}"; do
        echo "=== ./build.sh test: $name"
        start=$SECONDS
        set +e
        (set -e; "stage_$name")
        status=$?
        set -e
        if [ "$status" -eq 0 ]; then
            results+=("$(printf '  passed  %-9s %5d s' "$name" $((SECONDS - start)))")
            echo "=== ./build.sh test: $name passed"
        else
            results+=("$(printf '  FAILED  %-9s %5d s  (status %d; its output is above)' "$name" \
                $((SECONDS - start)) "$status")")
            echo "=== ./build.sh test: $name FAILED"
            failed=1
        fi
    done
    echo
    echo "./build.sh test:"
    printf '%s\n' "${results[@]}"
    return "$failed"
}

# bax.exe and its zip, cross-built in build-windows/:
#   libraries/  SDL2, libpng and zlib from Debian's source packages (dist/windows/libraries.sh)
#   native/     the icon's tool and the tests' reference, built for this machine
#   bax/        the Windows build itself, whose tests are `ctest -L windows` there
build_windows() {
    local here="$PWD" werror=$1
    dist/windows/libraries.sh build-windows/libraries
    cmake -S . -B build-windows/native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBAX_TESTS=ON -DBAX_LIBRETRO=OFF >/dev/null
    cmake --build build-windows/native -j "$jobs" --target make_icon e2e_reference
    cmake -S . -B build-windows/bax -DCMAKE_TOOLCHAIN_FILE="$here/dist/windows/toolchain.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBAX_WERROR="$werror" \
        -DBAX_WINDOWS_PREFIX="$here/build-windows/libraries/prefix" \
        -DBAX_NATIVE_TOOLS="$here/build-windows/native" -DBAX_ZIP_DIR="$here/build-windows" >/dev/null
    cmake --build build-windows/bax -j "$jobs"
    ls build-windows/bax-*-win64.zip
}

case "${1:-}" in
    play)
        shift
        install_missing "${PLAY_PACKAGES[@]}"
        # A build folder of its own is made without the tests, which need
        # GoogleTest; one the test command made keeps them.
        if [ -f build/CMakeCache.txt ]; then configure -DBAX_WERROR=OFF; else configure -DBAX_WERROR=OFF -DBAX_TESTS=OFF; fi
        cmake --build build -j "$jobs" --target bax
        exec build/bax "$@"
        ;;
    test)
        shift
        install_missing "${PLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
        if [ "${1:-}" = -R ]; then
            [ $# -eq 2 ] || { echo "usage: ./build.sh test -R NAME" >&2; exit 2; }
            build_tests
            cd build
            exec ctest --output-on-failure -R "$2"
        fi
        run_stages "$@"
        ;;
    windows)
        install_missing "${PLAY_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
        build_windows OFF
        ;;
    core)
        install_missing "${PLAY_PACKAGES[@]}" "${CORE_PACKAGES[@]}"
        if [ -f build/CMakeCache.txt ]; then configure -DBAX_WERROR=OFF; else configure -DBAX_WERROR=OFF -DBAX_TESTS=OFF; fi
        cmake --build build -j "$jobs" --target bax_libretro
        ls -l build/bax_libretro.so build/bax_libretro.info
        ;;
    format)
        install_missing clang-format
        tests/style/format.sh . --fix
        ;;
    install-test-tools)
        install_missing "${PLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
        install_web_test_tools
        ;;
    *)
        # The comment at the top, after the licence line.
        sed -n '3,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"
        exit 2
        ;;
esac
