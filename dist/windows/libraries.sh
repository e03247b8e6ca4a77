#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SDL2, libpng and zlib for the Windows build, from Debian's own source
# packages at the versions this machine's Linux build uses, built with
# mingw-w64 as static libraries.
#
#   dist/windows/libraries.sh FOLDER
#
#   FOLDER/sources    apt's private lists and the source packages fetched
#                     (kept: a second run needs no network)
#   FOLDER/prefix     the libraries, their headers and CMake files, and in
#                     share/licences/ each one's Debian copyright file
#                     (<source package>.txt) and version (<source package>.version)
#
# The machine's apt configuration is left alone: apt reads a copy of its
# sources with deb-src lines, and keeps its state under FOLDER/sources.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
folder="$(mkdir -p "$1" && cd "$1" && pwd)"
sources="$folder/sources"
prefix="$folder/prefix"
work="$folder/work"
toolchain="$here/toolchain.cmake"
jobs=$(nproc 2>/dev/null || echo 2)

# source package, the binary package whose version the Linux build uses
LIBRARIES=("zlib zlib1g-dev" "libpng1.6 libpng-dev" "libsdl2 libsdl2-dev")

apt_state="$sources/apt"
apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_state/sources.list.d"
             -o "Dir::State::Lists=$apt_state/lists" -o "Dir::Cache=$apt_state/cache"
             -o "APT::Sandbox::User=$(id -un)")
apt_updated=0

# apt's lists of source packages, from the mirrors this machine already uses.
update_source_lists() {
    [ "$apt_updated" -eq 1 ] && return 0
    mkdir -p "$apt_state/sources.list.d" "$apt_state/lists/partial" "$apt_state/cache/archives/partial"
    local found=0
    for list in /etc/apt/sources.list.d/*.sources; do
        [ -e "$list" ] || continue
        sed 's/^Types:.*/Types: deb-src/' "$list" > "$apt_state/sources.list.d/$(basename "$list")"
        found=1
    done
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -e "$list" ] || continue
        sed -n 's/^deb \(.*\)/deb-src \1/p' "$list" > "$apt_state/sources.list.d/$(basename "$list").list"
        found=1
    done
    [ "$found" -eq 1 ] || { echo "libraries.sh: this machine has no apt sources to read" >&2; exit 1; }
    echo "Reading Debian's lists of source packages" >&2
    apt-get "${apt_options[@]}" -q update >/dev/null
    apt_updated=1
}

upstream_of() {
    local version="${1#*:}"
    echo "${version%-*}"
}

# Fetches source package $1 at version $2 into sources/$1, or, when that one
# is not all there any more (a security update's files leave the mirror when
# the next one comes), the newest with the same upstream version. Sets
# `fetched` to the version fetched.
fetch() {
    local package="$1" wanted="$2" into="$sources/$1"
    if [ -f "$into/version" ]; then
        fetched="$(cat "$into/version")"
        return 0
    fi
    update_source_lists
    local candidates=("$wanted") version
    while read -r version; do
        [ "$version" = "$wanted" ] && continue
        [ "$(upstream_of "$version")" = "$(upstream_of "$wanted")" ] && candidates+=("$version")
    done < <(apt-cache "${apt_options[@]}" showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' \
             | sort -u | sort -r -V)
    for version in "${candidates[@]}"; do
        rm -rf "$into" && mkdir -p "$into"
        if (cd "$into" && apt-get "${apt_options[@]}" -q source --download-only "$package=$version" \
                >download.log 2>&1); then
            echo "$version" > "$into/version"
            fetched="$version"
            return 0
        fi
    done
    echo "libraries.sh: no source of $package $(upstream_of "$wanted") could be fetched:" >&2
    cat "$into/download.log" >&2
    exit 1
}

build_zlib() {
    cmake -S "$1" -B "$2" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -Wno-deprecated >/dev/null
    cmake --build "$2" -j "$jobs" --target zlibstatic >/dev/null
    # Under the name every finder looks for.
    mkdir -p "$prefix/lib" "$prefix/include"
    cp "$2/libzlibstatic.a" "$prefix/lib/libz.a"
    cp "$1/zlib.h" "$2/zconf.h" "$prefix/include/"
}

build_libpng() {
    cmake -S "$1" -B "$2" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DBAX_WINDOWS_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
        -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON >/dev/null
    cmake --build "$2" -j "$jobs" >/dev/null
    cmake --install "$2" >/dev/null
}

build_libsdl2() {
    cmake -S "$1" -B "$2" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
        -DSDL2_DISABLE_SDL2MAIN=ON >/dev/null
    cmake --build "$2" -j "$jobs" >/dev/null
    cmake --install "$2" >/dev/null
}

# A build is kept while the version and this script stay the same.
stamp_of() {
    echo "$1 $(cat "$0" "$toolchain" | sha256sum | cut -c1-16)"
}

mkdir -p "$sources" "$prefix/share/licences"
for entry in "${LIBRARIES[@]}"; do
    read -r package binary <<<"$entry"
    wanted="$(dpkg-query -W -f='${source:Version}' "$binary" 2>/dev/null || true)"
    if [ -z "$wanted" ]; then
        echo "libraries.sh: $binary is not installed, so the Linux build's $package version is unknown" >&2
        exit 1
    fi
    fetch "$package" "$wanted"
    version="$fetched"
    echo "$version" > "$prefix/share/licences/$package.version"
    stamp="$prefix/share/licences/$package.built"
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(stamp_of "$version")" ]; then
        continue
    fi
    echo "Building $package $version for Windows" >&2
    rm -rf "$work/$package" "$work/$package-build"
    mkdir -p "$work"
    dpkg-source --no-check -x "$sources/$package/${package}_${version#*:}.dsc" \
        "$work/$package" >/dev/null
    case "$package" in
        zlib) build_zlib "$work/$package" "$work/$package-build" ;;
        libpng1.6) build_libpng "$work/$package" "$work/$package-build" ;;
        libsdl2) build_libsdl2 "$work/$package" "$work/$package-build" ;;
    esac
    cp "$work/$package/debian/copyright" "$prefix/share/licences/$package.txt"
    stamp_of "$version" > "$stamp"
    rm -rf "$work/$package" "$work/$package-build"
done
