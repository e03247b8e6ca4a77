#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The layout of every C++ file against .clang-format (clang-format 14).
#
#   format.sh SOURCE_DIR          says which lines are laid out otherwise; fails if any
#   format.sh SOURCE_DIR --fix    lays them out so (./build.sh format)
set -euo pipefail
source=$1
fix=${2:-}

format=$(command -v clang-format-14 || command -v clang-format) ||
    { echo "clang-format is not installed (./build.sh install-test-tools)" >&2; exit 1; }
cd "$source"
if [ -d .git ] && command -v git >/dev/null; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t files < <(find . -path './build*' -prune -o -path '*/node_modules' -prune -o \
                                -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi

if [ "$fix" = --fix ]; then
    "$format" -i -- "${files[@]}"
    echo "laid out ${#files[@]} files as .clang-format says"
    exit 0
fi
if ! report=$("$format" --dry-run --Werror -- "${files[@]}" 2>&1); then
    echo "$report" | sed -nE 's/^(.*):([0-9]+):[0-9]+: error: .*/\1:\2/p' | sort -u -t: -k1,1 -k2,2n
    echo "these lines are not laid out as .clang-format says: ./build.sh format lays them out"
    exit 1
fi
echo "the ${#files[@]} C++ files are laid out as .clang-format says"
