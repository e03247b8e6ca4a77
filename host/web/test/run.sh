#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the web page and runs its tests in headless Chromium.
#
#   host/web/test/run.sh [BUILD_DIR]      (default: build-web)
#
# Without Emscripten a developer's machine skips them (status 77, which
# ctest counts as skipped); in CI (CI set) that is a failure.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${1:-$root/build-web}"

if ! command -v emcmake >/dev/null; then
    if [ -n "${CI:-}" ]; then
        echo "Emscripten is not installed: ./build.sh install-test-tools installs it" >&2
        exit 1
    fi
    echo "Emscripten is not installed: skipping the web page's tests (./build.sh install-test-tools)"
    exit 77
fi
if [ ! -d "$root/host/web/node_modules/playwright-core" ]; then
    echo "playwright-core is not installed: ./build.sh install-test-tools installs it" >&2
    exit 1
fi

"$root/host/web/build.sh" "$build"
# The version the page must name: the desktop build's (ctest gives it), or
# the one its project() declares.
export BAX_VERSION="${BAX_VERSION:-$(sed -n 's/^project(bax VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")}"
export BAX_PAGE_DIR="$build/page"
exec node --test "$here"/*.test.mjs
