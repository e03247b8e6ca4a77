#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The install tree: `cmake --install` into a folder of its own, then every
# file checked, and the game played from the desktop entry it installed.
#
#   tree_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
. "$source/tests/install/common.sh"

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$work/install.log")"

# Exactly these files, and nothing else.
expected="games/bax
lib/$(multiarch)/libretro/bax_libretro.so
share/applications/bax.desktop
share/doc/bax/changelog.gz
share/doc/bax/copyright
share/doc/bax/copyright-unifont
share/doc/bax/examples/bax.conf
share/icons/hicolor/128x128/apps/bax.png
share/icons/hicolor/256x256/apps/bax.png
share/icons/hicolor/32x32/apps/bax.png
share/icons/hicolor/64x64/apps/bax.png
share/libretro/info/bax_libretro.info
share/lintian/overrides/bax
share/man/man6/bax.6.gz
$(translated_pages share/man)"
expected=$(LC_ALL=C sort <<<"$expected")
found=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$found" = "$expected" ] || fail "the install tree holds:
$found
and not:
$expected"
ok "the install tree holds exactly the program, its libretro core, manual pages, desktop entry, icons, notices and example settings"

[ -x "$prefix/games/bax" ] || fail "games/bax is not executable"
[ "$(head -c 4 "$prefix/games/bax" | od -An -c | tr -d ' ')" = '177ELF' ] || fail "games/bax is no program"

# A manual page as groff renders it, into $text, once groff takes it
# without a warning ("can't break line" included) and it is in the games
# section; then each of its sections and words, or a failure naming it.
need groff
read_page() {
    local page="$work/page.6"
    gzip -dc "$1" >"$page"
    local warnings
    warnings=$(groff -k -man -Tutf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "groff warns about $2: $warnings"
    grep -q '^\.TH BAX 6 ' "$page" || fail "$2 is not in section 6"
    text=$(groff -k -man -Tutf8 -P-cbou "$page" 2>/dev/null)
}
expect_sections() {
    local what=$1 heading
    shift
    for heading in "$@"; do
        grep -q "^$heading\$" <<<"$text" || fail "$what has no section $heading"
    done
}
expect_words() {
    local what=$1 word
    shift
    for word in "$@"; do
        grep -qF -- "$word" <<<"$text" || fail "$what says nothing of $word"
    done
}

# The manual page, saying all a player needs, its error reports the same as the README's.
read_page "$prefix/share/man/man6/bax.6.gz" "the manual page"
expect_sections "the manual page" NAME SYNOPSIS DESCRIPTION "THE CLICK" KEYS "COMMAND LINE" ASSISTS SETTINGS \
    ENVIRONMENT FILES "EXIT STATUS" DIAGNOSTICS LICENCE
expect_words "the manual page" BAX_SCALE BAX_FULLSCREEN BAX_FAST BAX_LANGUAGE XDG_PICTURES_DIR F12 Alt+Enter SIGINT \
    SIGTERM SIGHUP bax-0001.png BAX_SHOW_CLICK BAX_SHOW_SELECTED BAX_HOLD BAX_VOLUME bax.conf XDG_CONFIG_HOME \
    --help --version
reports=$(grep -o '^| `[^`]*(ERR=[0-9]*)`' "$source/README.md" | sed 's/^| `//; s/`$//')
[ "$(wc -l <<<"$reports")" -ge 5 ] || fail "the README's table of error reports was not found"
mapfile -t reports <<<"$reports"
expect_words "the manual page" "${reports[@]}"
ok "manual page bax.6.gz"

# The Japanese page, made from the same source, its lines broken between
# Japanese characters: every section and name of the English page in it,
# and its sentences whole where a line broke inside them.
read_page "$prefix/share/man/ja/man6/bax.6.gz" "the Japanese manual page"
expect_sections "the Japanese manual page" 名前 書式 説明 カチッという音 キー コマンドライン アシスト 設定 \
    環境変数 ファイル 終了ステータス 診断 ライセンス
expect_words "the Japanese manual page" BAX_SCALE BAX_LANGUAGE XDG_PICTURES_DIR F12 Alt+Enter SIGHUP bax-0001.png \
    bax.conf --help "${reports[@]}"
text=$(sed ':a;N;$!ba;s/\n *//g' <<<"$text")
expect_words "the Japanese manual page" "組み合わせ番号が 1 2 3 4 で、ダイヤルが 2 5 5 0 を示しているとします。" \
    "（「ダイヤル 2 3 4 5、ダイヤル1を選択」）" "「開きました」"
ok "Japanese manual page ja/man6/bax.6.gz"

check_desktop_entry "$prefix/share/applications/bax.desktop" "$prefix/games/bax"
check_icons "$prefix/share/icons/hicolor"

cmp -s "$prefix/share/doc/bax/copyright-unifont" /usr/share/doc/unifont/copyright ||
    fail "copyright-unifont is not the notice of Debian's unifont package"
grep -q "copyright-unifont" "$prefix/share/doc/bax/copyright" || fail "our notice does not point to the font's"
ok "licence notices"

# The example settings file in this system's words: where the file goes, and
# the voice the spoken dials use.
example="$prefix/share/doc/bax/examples/bax.conf"
for words in "~/.config/bax/bax.conf" "speech-dispatcher"; do
    grep -qF -- "$words" "$example" || fail "the example settings file says nothing of $words"
done
for words in "%APPDATA%" "SAPI" "@"; do
    ! grep -qF -- "$words" "$example" || fail "the example settings file says $words, which is not Linux's"
done
ok "example settings in Linux's words"

check_core "$prefix/lib/$(multiarch)/libretro/bax_libretro.so" "$prefix/share/libretro/info/bax_libretro.info" \
    "$source"

start_x
play_from_entry "$prefix/share/applications/bax.desktop" "$source/docs/lock.png"
