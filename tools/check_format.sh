#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that the C++ sources git tracks are laid out as .clang-format says,
# with Debian's clang-format (14): prints what would change and exits 1 if
# anything would.
#   tools/check_format.sh          check the whole tree
#   tools/check_format.sh FILE...  check these files only
# To apply the layout instead: clang-format -i FILE...
# Templates (*.cpp.in) are left out: their @PLACEHOLDERS@ are no C++ until
# the build fills them in, and the formatter would split them.
set -euo pipefail
cd "$(dirname "$0")/.."
format="${CLANG_FORMAT:-clang-format}"
command -v "$format" >/dev/null || { echo "check_format.sh: $format not found (tools/deps.sh installs it)" >&2; exit 1; }
if [ $# -gt 0 ]; then
    files=("$@")
else
    if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$PWD" ]; then
        mapfile -t files < <(git ls-files '*.cpp' '*.h')
    else
        # A source tree without git (an unpacked source archive).
        mapfile -t files < <(find . -path './build*' -prune -o -path './.git' -prune -o \
                                    \( -name '*.cpp' -o -name '*.h' \) -type f -print | sort)
    fi
fi
[ ${#files[@]} -eq 0 ] && exit 0
"$format" --dry-run --Werror "${files[@]}"
