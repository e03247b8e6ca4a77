#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the web page: index.html and its script's modules (page/*.js),
# bax.js, bax.wasm, the sound's worklet beeper.js and the licence
# COPYING.txt in one folder.
#
#   host/web/build.sh [BUILD_DIR]     (default: build-web; the page is BUILD_DIR/page)
#
# Needs Debian's emscripten and node-acorn (and unifont, as the desktop build).
# Prints the page's size, gzipped, and fails when it passes 400 KB.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-web}"
limit=$((400 * 1024))

if ! command -v emcmake >/dev/null; then
    echo "host/web/build.sh: emcmake not found: install Debian's emscripten and node-acorn" >&2
    exit 2
fi
# Emscripten's JavaScript optimiser finds Debian's acorn here.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

if ! configured=$(emcmake cmake -S "$root" -B "$build/wasm" -DCMAKE_BUILD_TYPE=MinSizeRel -DBAX_WERROR=ON 2>&1); then
    echo "$configured" >&2
    exit 1
fi
# As many jobs as cores, up to eight: a machine shared by several builds.
jobs=$(nproc 2>/dev/null || echo 2)
cmake --build "$build/wasm" -j "$((jobs > 8 ? 8 : jobs))"

page="$build/wasm/page"
rm -rf "$build/page"
mkdir -p "$build/page/page"
files=(index.html bax.js bax.wasm beeper.js COPYING.txt)
# The modules as the sources have them now: none left over from a build before.
for module in "$root"/host/web/page/*.js; do files+=("page/$(basename "$module")"); done
for file in "${files[@]}"; do cp "$page/$file" "$build/page/$file"; done

total=0
for file in "${files[@]}"; do
    size=$(gzip -9 -c "$build/page/$file" | wc -c)
    printf '  %-20s %8d bytes gzipped\n' "$file" "$size"
    total=$((total + size))
done
printf 'The page: %s, %d bytes (%d KB) gzipped in all\n' "$build/page" "$total" $(((total + 1023) / 1024))
if [ "$total" -gt "$limit" ]; then
    echo "host/web/build.sh: the page is over 400 KB gzipped" >&2
    exit 1
fi
