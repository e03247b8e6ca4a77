// SPDX-License-Identifier: GPL-2.0-or-later
// A guard in front of one libxkbcommon call that SDL's Wayland keyboard makes.
//
// SDL 2.26 looks up the keys that a virtual keyboard (an on-screen keyboard,
// an input method, a remote desktop, wtype) holds as it enters the window in
// the layout it last heard of from the compositor; before the compositor's
// first word on the modifiers that is its "no layout yet", XKB_LAYOUT_INVALID.
// libxkbcommon before 1.10 brings that index into range wrongly for a key of
// one layout, as such a keyboard's keys are: it reads one past the key's
// layouts, and the program dies there about one time in two. The program's
// own definition below is the one SDL's call finds (the link exports it, and
// a program's symbols come before its libraries' for an SDL linked with
// libxkbcommon, as Debian's is); it asks libxkbcommon for the first layout
// instead, which is the one every keyboard starts in. Every other call goes
// through unchanged.

#include <xkbcommon/xkbcommon.h>

#include <dlfcn.h>

#include <cstdint>

namespace {

using KeySymsByLevel = int (*)(struct xkb_keymap*, xkb_keycode_t, xkb_layout_index_t, xkb_level_index_t,
                               const xkb_keysym_t**);

// libxkbcommon's own, the next definition after this program's.
KeySymsByLevel Library() {
    static const auto library =
        reinterpret_cast<KeySymsByLevel>(dlsym(RTLD_NEXT, "xkb_keymap_key_get_syms_by_level"));
    return library;
}

}  // namespace

extern "C" int xkb_keymap_key_get_syms_by_level(struct xkb_keymap* keymap, xkb_keycode_t key,
                                                xkb_layout_index_t layout, xkb_level_index_t level,
                                                const xkb_keysym_t** syms_out) {
    const KeySymsByLevel library = Library();
    if (library == nullptr) {
        *syms_out = nullptr;
        return 0;
    }
    // An index libxkbcommon takes for a negative one names no layout at all.
    if (layout > static_cast<xkb_layout_index_t>(INT32_MAX)) layout = 0;
    return library(keymap, key, layout, level, syms_out);
}
