#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The static analysis of .clang-tidy (clang-tidy 14) over every file of ours
# that a build compiles, with the flags its compile_commands.json gives.
#
#   tidy.sh BUILD_DIR SOURCE_DIR [FILE_REGEX]
#
# FILE_REGEX narrows the files (the Windows build checks only the files of
# its side of the system seam). A build by another compiler than clang (GCC,
# mingw-w64) is read as clang reads it for that compiler's target, with that
# compiler's own C++ library. BAX_JOBS files at once (default: every CPU).
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
files=${3:-}

tidy=$(command -v clang-tidy-14 || command -v clang-tidy) ||
    { echo "clang-tidy is not installed (./build.sh install-test-tools)" >&2; exit 1; }
runner=$(command -v run-clang-tidy-14 || command -v run-clang-tidy) ||
    { echo "run-clang-tidy is not installed (./build.sh install-test-tools)" >&2; exit 1; }
[ -f "$build/compile_commands.json" ] ||
    { echo "$build has no compile_commands.json: configure it first" >&2; exit 1; }

# The build's compilations as clang reads them: without the flags of GCC's
# own that clang has not (mingw-w64's -fno-keep-inline-dllexport), in a copy
# of the list; and for a compiler other than clang (GCC, mingw-w64) its
# target and its C++ library.
database="$build/tidy"
mkdir -p "$database"
compiler=$(python3 - "$build/compile_commands.json" "$database/compile_commands.json" <<'PYTHON'
import json, shlex, sys
gcc_only = {"-fno-keep-inline-dllexport"}
entries = json.load(open(sys.argv[1]))
for entry in entries:
    arguments = [a for a in entry.get("arguments") or shlex.split(entry.pop("command")) if a not in gcc_only]
    entry["arguments"] = arguments
json.dump(entries, open(sys.argv[2], "w"), indent=1)
print(entries[0]["arguments"][0])
PYTHON
)
extra=(-extra-arg=-Wno-unknown-warning-option)
if ! "$compiler" --version 2>/dev/null | grep -q clang; then
    extra+=("-extra-arg=--target=$("$compiler" -dumpmachine)")
    while read -r folder; do
        extra+=("-extra-arg=-isystem$folder")
    done < <("$compiler" -E -x c++ -v /dev/null 2>&1 |
             sed -n '/^#include <...> search starts here:/,/^End of search list/p' | grep '/c++' | sed 's/^ *//')
fi

# Every file of ours the build compiles: not the generated ones in the build.
pattern="^$source/(bench|fuzz|game|host|pc98|tests|tools)/"
[ -z "$files" ] || pattern="$pattern.*($files)"
jobs=${BAX_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Each finding with its line of code, out of all that clang-tidy says.
"$runner" -clang-tidy-binary "$tidy" -p "$database" -j "$jobs" -quiet "${extra[@]}" "$pattern" 2>&1 |
    sed 's/\x1b\[[0-9;]*m//g' >"$database/tidy.log" && status=0 || status=$?
grep -A2 -E '^([^ ]+:[0-9]+:[0-9]+: )?(warning|error): ' "$database/tidy.log" || true
checked=$(grep -c -E "^[^ ]*clang-tidy[^ ]* .* -p=" "$database/tidy.log" || true)
if [ "$status" -ne 0 ]; then
    echo "clang-tidy found faults in the files $build compiles (all it said: $database/tidy.log)"
    exit 1
fi
echo "clang-tidy found nothing in the $checked files of ours that $build compiles"
