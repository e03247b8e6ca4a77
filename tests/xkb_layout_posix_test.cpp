// SPDX-License-Identifier: GPL-2.0-or-later
// The guard in front of libxkbcommon's key lookup (host/desktop/xkb_layout_posix.cpp),
// asked as SDL's Wayland keyboard asks it, with keymaps as virtual keyboards
// send them: nameless layouts, keycodes from 9.
#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <string>

namespace {

std::string Keymap(const std::string& symbols) {
    return "xkb_keymap {\n"
           "xkb_keycodes { minimum = 8; maximum = 10; <K1> = 9; };\n"
           "xkb_types { type \"ONE_LEVEL\" { modifiers = none; level_name[Level1] = \"Any\"; }; };\n"
           "xkb_compatibility { };\n"
           "xkb_symbols { key <K1> { " +
           symbols +
           " }; };\n"
           "};\n";
}

struct Case {
    const char* what;
    const char* symbols;
    xkb_layout_index_t layout;
    xkb_keysym_t expected;
};

TEST(XkbLayoutGuard, EveryLayoutIndexFindsAKeyOfTheKeymap) {
    const Case cases[] = {
        {"one layout, the first", "[ Right ]", 0, XKB_KEY_Right},
        {"one layout, an index past it, brought round", "[ Right ]", 1, XKB_KEY_Right},
        // SDL's "no layout yet", as a keyboard enters the window holding a
        // key: libxkbcommon 1.5 read past the key's one layout.
        {"one layout, no layout yet", "[ Right ]", XKB_LAYOUT_INVALID, XKB_KEY_Right},
        {"two layouts, the second", "symbols[Group1] = [ Right ], symbols[Group2] = [ Left ]", 1,
         XKB_KEY_Left},
        {"two layouts, no layout yet", "symbols[Group1] = [ Right ], symbols[Group2] = [ Left ]",
         XKB_LAYOUT_INVALID, XKB_KEY_Right},
        {"two layouts, an index read as the most negative",
         "symbols[Group1] = [ Right ], symbols[Group2] = [ Left ]", 0x80000000u, XKB_KEY_Right},
    };
    const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES |
                                                       XKB_CONTEXT_NO_ENVIRONMENT_NAMES)),
        xkb_context_unref);
    ASSERT_NE(context, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
            xkb_keymap_new_from_string(context.get(), Keymap(c.symbols).c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                       XKB_KEYMAP_COMPILE_NO_FLAGS),
            xkb_keymap_unref);
        ASSERT_NE(keymap, nullptr);
        const xkb_keysym_t* syms = nullptr;
        ASSERT_EQ(xkb_keymap_key_get_syms_by_level(keymap.get(), 9, c.layout, 0, &syms), 1);
        EXPECT_EQ(syms[0], c.expected);
        // A key the keymap lacks has no symbols, whatever the layout.
        EXPECT_EQ(xkb_keymap_key_get_syms_by_level(keymap.get(), 10, c.layout, 0, &syms), 0);
        EXPECT_EQ(syms, nullptr);
    }
}

}  // namespace
