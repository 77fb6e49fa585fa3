#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a release of the commit checked out (HEAD) into dist/:
#   torvane_V_amd64.deb            the Debian package (of this machine's architecture)
#   torvane-V-win64.zip            the portable Windows game
#   torvane-V-win64-setup.exe      the Windows installer
#   torvane-V-web.html             the game as one web page
#   torvane-V.tar.gz               the source
#   SHA256SUMS                     the checksums of all five (sha256sum -c)
#
#   tools/release.sh [--out DIR]        (default: dist)
#
# Everything is built from the source archive itself, unpacked in a
# temporary folder without git, so what the release carries is the commit
# and nothing else: changes not committed are left out. The native build
# also runs the unit tests there. SOURCE_DATE_EPOCH is the commit's time,
# so that the tools that honour it write the same bytes on every run.
#
# With TORVANE_SIGN_CERT and TORVANE_SIGN_KEY naming a PEM certificate and
# its key (and TORVANE_SIGN_PASSFILE the key's passphrase, if any),
# torvane.exe and the installer are signed with osslsigncode
# (packaging/windows_sign.cmake); without them they are not signed.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

out=dist
while [ $# -gt 0 ]; do
    case "$1" in
    --out) out="${2:?--out needs a folder}"; shift 2 ;;
    --out=*) out="${1#--out=}"; shift ;;
    -h | --help) sed -n '3,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "release.sh: unknown argument $1 (--out DIR)" >&2; exit 2 ;;
    esac
done
out="$(realpath -m "$out")"
jobs=$(nproc)

git rev-parse --verify -q HEAD >/dev/null || { echo "release.sh: not in a git checkout with a commit" >&2; exit 1; }
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "release.sh: note: the changes not committed are not in the release (it is of $(git rev-parse --short HEAD))"
fi
if [ -n "${TORVANE_SIGN_CERT:-}${TORVANE_SIGN_KEY:-}" ]; then
    if [ -z "${TORVANE_SIGN_CERT:-}" ] || [ -z "${TORVANE_SIGN_KEY:-}" ]; then
        echo "release.sh: signing needs both TORVANE_SIGN_CERT and TORVANE_SIGN_KEY" >&2
        exit 1
    fi
    for f in "${TORVANE_SIGN_CERT:-}" "${TORVANE_SIGN_KEY:-}"; do
        [ -r "$f" ] || { echo "release.sh: cannot read the signing file '$f'" >&2; exit 1; }
    done
    # The paths stay right inside the temporary build folder.
    export TORVANE_SIGN_CERT="$(realpath "$TORVANE_SIGN_CERT")" TORVANE_SIGN_KEY="$(realpath "$TORVANE_SIGN_KEY")"
    [ -n "${TORVANE_SIGN_PASSFILE:-}" ] && export TORVANE_SIGN_PASSFILE="$(realpath "$TORVANE_SIGN_PASSFILE")"
fi

# The version is the version record's: the one table every file takes it from.
version=$(git show HEAD:cmake/version_record.cmake |
    sed -n 's/^torvane_version_entry(ProductVersion *"\([^"]*\)").*/\1/p')
[ -n "$version" ] || { echo "release.sh: no ProductVersion in cmake/version_record.cmake" >&2; exit 1; }
arch=$(dpkg --print-architecture)
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD)
export SOURCE_DATE_EPOCH
echo "release.sh: Torvane $version from $(git rev-parse --short HEAD), SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH"

bash tools/deps.sh core test web windows

work="$(mktemp -d "${TMPDIR:-/tmp}/torvane-release.XXXXXX")"
trap 'rm -rf "$work"' EXIT
staging="$work/dist"
mkdir -p "$staging"

# --- The source: the committed files alone, no .git, no build folder -----------
# git archive gives every entry the commit's time; gzip -n leaves out its
# own name and time.
source_archive="torvane-$version.tar.gz"
git archive --format=tar --prefix="torvane-$version/" HEAD | gzip -9n > "$staging/$source_archive"
tar -xzf "$staging/$source_archive" -C "$work"
src="$work/torvane-$version"

# --- Linux: the unit tests, then the Debian package ------------------------------
# The build folder's name stays out of the programs' debugging information,
# for the C of the generated Wayland protocol code as for the C++.
prefix_map="-ffile-prefix-map=$work=/build"
cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DTORVANE_BUILD_GAME=ON \
    -DTORVANE_SANITIZE=OFF -DTORVANE_STYLE_CHECKS=OFF -DCMAKE_C_FLAGS="$prefix_map" -DCMAKE_CXX_FLAGS="$prefix_map" \
    --no-warn-unused-cli >/dev/null
cmake --build "$work/build" -j"$jobs"
ctest --test-dir "$work/build" --output-on-failure -j"$jobs" -LE .
(cd "$work/build" && cpack -G DEB -B "$work/deb")
cp "$work/deb/torvane_${version}_$arch.deb" "$staging/"

# --- Windows: the zip and the installer (signed when a certificate is named) ----
cmake -S "$src" -B "$work/build-windows" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTORVANE_BUILD_GAME=OFF -DTORVANE_SANITIZE=OFF \
    -DCMAKE_C_FLAGS="$prefix_map" -DCMAKE_CXX_FLAGS="$prefix_map" --no-warn-unused-cli >/dev/null
cmake --build "$work/build-windows" -j"$jobs"
(cd "$work/build-windows" && cpack -G ZIP -B "$work/windows" && cpack -G NSIS -B "$work/windows")
cp "$work/windows/torvane-$version-win64.zip" "$work/windows/torvane-$version-win64-setup.exe" "$staging/"

# --- The web page ---------------------------------------------------------------------
bash "$src/tools/build-web.sh" "$work/build-web"
cp "$work/build-web/index.html" "$staging/torvane-$version-web.html"

# --- Checksums, and into the release folder -----------------------------------------
files=("torvane_${version}_$arch.deb" "torvane-$version-win64.zip" "torvane-$version-win64-setup.exe"
    "torvane-$version-web.html" "$source_archive")
(cd "$staging" && sha256sum "${files[@]}" > SHA256SUMS && sha256sum --quiet -c SHA256SUMS)
mkdir -p "$out"
for f in "${files[@]}" SHA256SUMS; do
    cp "$staging/$f" "$out/$f"
done
echo "release.sh: $out:"
(cd "$out" && ls -l "${files[@]}" SHA256SUMS)
