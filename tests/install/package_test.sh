#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package: made by CPack, its control fields and files checked,
# lintian's every tag (pedantic, informational and experimental ones too)
# absent, unpacked and played from its desktop entry. As root on CI (CI=true), or
# with BAX_TEST_APT=1, it is also installed for real with `apt-get install`,
# played from the installed desktop entry, and removed again.
#
#   package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
. "$source/tests/install/common.sh"
need cpack dpkg-deb readelf lintian

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$work/package/bax_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "cpack made no $(basename "$deb"): $(ls "$work/package")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = bax ] || fail "the package is called $(field Package)"
[ "$(field Version)" = "$version" ] || fail "the package's version is $(field Version)"
[ "$(field Section)" = games ] || fail "the package's section is $(field Section)"
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for library in libsdl2-2.0-0 libpng16-16 libc6 libstdc++6 libboost-context1.74.0; do
    grep -qxF "$library" <<<"$depends" || fail "the package does not depend on $library: $(field Depends)"
done
! grep -qx 'libspeechd2' <<<"$depends" ||
    fail "the package depends on libspeechd2, which the program loads only for speech: $(field Depends)"
[ "$(field Suggests)" = "speech-dispatcher, retroarch" ] || fail "the package suggests '$(field Suggests)'"
ok "$(basename "$deb"): Depends: $(field Depends); Suggests: $(field Suggests)"

expected="/usr/games/bax
/usr/lib/$(multiarch)/libretro/bax_libretro.so
/usr/share/applications/bax.desktop
/usr/share/doc/bax/changelog.gz
/usr/share/doc/bax/copyright
/usr/share/doc/bax/copyright-unifont
/usr/share/doc/bax/examples/bax.conf
/usr/share/icons/hicolor/128x128/apps/bax.png
/usr/share/icons/hicolor/256x256/apps/bax.png
/usr/share/icons/hicolor/32x32/apps/bax.png
/usr/share/icons/hicolor/64x64/apps/bax.png
/usr/share/libretro/info/bax_libretro.info
/usr/share/lintian/overrides/bax
/usr/share/man/man6/bax.6.gz
$(translated_pages /usr/share/man)"
expected=$(LC_ALL=C sort <<<"$expected")
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sed 's|^\.||' | LC_ALL=C sort)
[ "$files" = "$expected" ] || fail "the package holds:
$files"
owners=$(awk '{print $2}' <<<"$listing" | sort -u)
[ "$owners" = root/root ] || fail "the package's files belong to $owners"
ok "the package holds exactly the program, its libretro core, manual pages, desktop entry, icons, notices and example settings"

# Lintian says nothing at all: no error, no warning, no hardening tag, not
# even a pedantic note, but for the one false alarm the package overrides. (As root it warns on stderr that it runs as root.)
# An instrumented build is built without Debian's hardening flags on purpose
# (cmake/BaxHarden.cmake): there, and only there, lintian may say so.
unhardened=()
if grep -qE '^BAX_(SANITIZE|FUZZ):BOOL=ON$' "$build/CMakeCache.txt"; then
    unhardened=(--suppress-tags hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-relro,hardening-no-pie)
fi
status=0
said=$(lintian --pedantic --display-info --display-experimental --show-overrides "${unhardened[@]}" "$deb" \
    2>"$work/lintian.log") || status=$?
# Only what the package's own overrides name, and their reasons as lintian
# shows them (the overrides' comments, in lines of its own width).
overridden=$(sed -n 's/^\([a-z].*\)$/O: bax: \1/p' "$source/dist/lintian-overrides")
reasons=$(sed -n 's/^# //p' "$source/dist/lintian-overrides" | tr '\n' ' ')
kept=
while IFS= read -r line; do
    grep -qxF -- "$line" <<<"$overridden" && continue
    [[ "$line" == "N: "* && "$reasons" == *"${line#N: }"* ]] && continue
    kept+="$line"$'\n'
done <<<"$said"
said=${kept%$'\n'}
[ "$status" = 0 ] && [ -z "$said" ] || fail "lintian (status $status):
$said
$(grep -v 'root privileges' "$work/lintian.log")"
ok "lintian --pedantic: nothing to say"

root="$work/root"
dpkg-deb -x "$deb" "$root"
readelf -S "$root/usr/games/bax" | grep -q '\.debug_info' && fail "the packaged program is not stripped"
readelf -d "$root/usr/games/bax" | grep -q 'NEEDED.*libspeechd' &&
    fail "the packaged program needs libspeechd to start; it is to load it only for speech"
core="usr/lib/$(multiarch)/libretro/bax_libretro.so"
readelf -S "$root/$core" | grep -q '\.debug_info' && fail "the packaged core is not stripped"
check_core "$root/$core" "$root/usr/share/libretro/info/bax_libretro.info" "$source"
top=$(gzip -dc "$root/usr/share/doc/bax/changelog.gz" | head -n 1)
[[ "$top" == "bax ($version) "* ]] || fail "the changelog's newest entry is not $version: $top"
check_desktop_entry "$root/usr/share/applications/bax.desktop" /usr/games/bax
check_icons "$root/usr/share/icons/hicolor"

start_x
play_from_entry "$root/usr/share/applications/bax.desktop" "$source/docs/lock.png" "$root"

if [ "$(id -u)" = 0 ] && { [ "${CI:-}" = true ] || [ "${BAX_TEST_APT:-}" = 1 ]; }; then
    dpkg-query -W -f='${Status}' bax 2>/dev/null | grep -q "install ok installed" && had=1 || had=0
    [ "$had" = 1 ] || cleanups+=("DEBIAN_FRONTEND=noninteractive apt-get purge -y -q bax >/dev/null 2>&1")
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall --no-install-recommends "$deb" \
        >"$work/apt.log" 2>&1 || fail "apt-get install $(basename "$deb"): $(tail -n 20 "$work/apt.log")"
    dpkg-query -W -f='${Status} ${Version}' bax | grep -qx "install ok installed $version" ||
        fail "apt-get left bax $(dpkg-query -W -f='${Status} ${Version}' bax)"
    ok "apt-get install $(basename "$deb")"
    check_desktop_entry /usr/share/applications/bax.desktop /usr/games/bax
    play_from_entry /usr/share/applications/bax.desktop "$source/docs/lock.png"
    # Where Debian's RetroArch looks for cores and their info files.
    cores=$(sed -n 's/^libretro_directory = "\(.*\)"$/\1/p' /etc/retroarch.cfg)
    infos=$(sed -n 's/^libretro_info_path = "\(.*\)"$/\1/p' /etc/retroarch.cfg)
    check_core "${cores%/}/bax_libretro.so" "${infos%/}/bax_libretro.info" "$source"
else
    echo "skipped: installing with apt-get (as root with CI=true or BAX_TEST_APT=1 only)"
fi
