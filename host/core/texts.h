// SPDX-License-Identifier: GPL-2.0-or-later
// The host's texts in the player's language. Every text a player reads or
// hears is written here in English and marked for the catalogue in po/:
// xgettext finds _("...") where a text is used, N_("...") where a table
// keeps it to be used later, and C_/NC_ where the same words need a context
// of their own ("spoken"). The translations are tables made from the .po
// files at build time (the generated catalogue), the same for every front
// end and every system, so that no locale need be installed.
//
// A text's blanks are {name}s, filled by Fill, and the catalogue checks that
// a translation keeps each of them.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bax {

// A language the catalogue has: English, as the texts are written, first.
struct LanguageInfo {
    const char* code;  // "en", "ja": its .po file's name
    const char* name;  // in itself: "English", "日本語"
};
std::span<const LanguageInfo> Languages();

// Makes the catalogue's language `code` (one of Languages()) that of every
// text from now on; anything else is English.
void UseLanguage(std::string_view code);
// The code of the language in use.
const char* LanguageInUse();

// The language of the first of `wanted` the catalogue has, matched on the
// whole tag and then on its language alone ("ja_JP.UTF-8", "ja-JP" and "ja"
// are Japanese); English when there is none.
const char* LanguageFor(std::span<const std::string> wanted);

// The language to use: the player's setting (a code of Languages(), or
// empty for none), else the first the system wants that the catalogue has.
const char* ChooseLanguage(std::string_view setting, std::span<const std::string> wanted);

// `text` in the language in use: its translation, or itself where the
// catalogue has none (English, or a text not of the catalogue).
const char* _(const char* text);
// The same for a text whose words have a context of their own.
const char* C_(const char* context, const char* text);

// `text` in the language `code` (one of Languages(); any other is English),
// whichever is in use: for the page, whose words are in the language it
// chose, in every instance of the game alike.
const char* Translate(std::string_view code, const char* context, const char* text);

// The markers of a text kept in a table and translated where it is used.
constexpr const char* N_(const char* text) { return text; }
constexpr const char* NC_(const char* /*context*/, const char* text) { return text; }

// One blank of a text and what goes in it.
struct Filling {
    std::string_view name;
    std::string value;
};

// `text` with each {name} replaced by its filling: a name with none is left
// out, a brace that is not closed stays as it is, and {{ and }} are single
// braces (gettext's python-brace-format, which msgfmt checks).
std::string Fill(std::string_view text, std::initializer_list<Filling> fillings);
std::string Fill(std::string_view text, std::span<const Filling> fillings);

// The columns a terminal gives a line of UTF-8: two for a wide character
// (the CJK characters, kana, full-width forms and their punctuation), one
// for any other.
std::size_t Columns(std::string_view line);

}  // namespace bax
