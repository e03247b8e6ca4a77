// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/core/texts.h"

#include "host/core/catalogue.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace bax {
namespace {

// The language in use, an index into the catalogue's; read by whichever
// thread says something (the voice has a thread of its own).
std::atomic<std::size_t> inUse{0};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Upper and lower case ASCII letters compare equal, and so do '-' and '_', so "JA-jp" matches
// "ja_JP". The C locale has no say in it.
bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Lower(x == '-' ? '_' : x) == Lower(y == '-' ? '_' : y);
           });
}

// The index of the language whose code is `tag` as it stands; kLanguageCount when none.
std::size_t IndexOf(std::string_view tag) {
    for (std::size_t i = 0; i < catalogue::kLanguageCount; ++i)
        if (SameLetters(tag, catalogue::kLanguages[i].code)) return i;
    // One past the last index stands for "none", so a caller must compare the result with
    // kLanguageCount before it indexes a table.
    return catalogue::kLanguageCount;
}

// A locale's or a browser's tag ("ja_JP.UTF-8", "ja-JP", "sr@latin") as
// the catalogue's language: the whole of it before any codeset or
// modifier, else its language alone.
std::size_t IndexFor(std::string_view tag) {
    // With neither mark in the tag, find_first_of gives npos and substr keeps the whole.
    // "ja_JP.UTF-8" becomes "ja_JP", is tried like that, and then as "ja".
    tag = tag.substr(0, tag.find_first_of(".@"));
    if (tag.empty()) return catalogue::kLanguageCount;
    if (const std::size_t whole = IndexOf(tag); whole < catalogue::kLanguageCount) return whole;
    return IndexOf(tag.substr(0, tag.find_first_of("-_")));
}

// The context decides first and the id only breaks ties. Each table has to be sorted in this same
// byte order, or the binary search in Translated misses entries.
int Compare(const catalogue::Entry& entry, const char* context, const char* text) {
    const int byContext = std::strcmp(entry.context, context);
    return byContext != 0 ? byContext : std::strcmp(entry.id, text);
}

// A text with no entry comes back as the very pointer handed in, so the caller's string must live
// as long as the result is used. `language` must be a valid index, as nothing here checks it.
const char* Translated(std::size_t language, const char* context, const char* text) {
    const catalogue::Table& table = catalogue::kTables[language];
    const catalogue::Entry* end = table.entries + table.count;
    // The 0 only fills lower_bound's value argument; the lambda captures the real key, context and
    // text.
    const catalogue::Entry* found = std::lower_bound(
        table.entries, end, 0,
        [&](const catalogue::Entry& entry, int) { return Compare(entry, context, text) < 0; });
    return found != end && Compare(*found, context, text) == 0 ? found->text : text;
}

}  // namespace

// Each language's name in itself, as Languages() gives it (make_catalogue
// looks this text up in each .po file).
[[maybe_unused]] constexpr const char* kOwnName = NC_("the name of this language, in it", "English");

std::span<const LanguageInfo> Languages() { return {catalogue::kLanguages, catalogue::kLanguageCount}; }

void UseLanguage(std::string_view code) {
    const std::size_t index = IndexOf(code);
    // An unknown code selects the first language. Relaxed order is enough because the index is the
    // only thing passed between threads here.
    inUse.store(index < catalogue::kLanguageCount ? index : 0, std::memory_order_relaxed);
}

const char* LanguageInUse() { return catalogue::kLanguages[inUse.load(std::memory_order_relaxed)].code; }

// The wanted tags are tried in order, each in full and then by its language alone before the next
// one: "fr-CA" can settle on "fr" ahead of a later "ja". An empty list gives the first language.
const char* LanguageFor(std::span<const std::string> wanted) {
    for (const std::string& tag : wanted)
        if (const std::size_t index = IndexFor(tag); index < catalogue::kLanguageCount)
            return catalogue::kLanguages[index].code;
    return catalogue::kLanguages[0].code;
}

const char* ChooseLanguage(std::string_view setting, std::span<const std::string> wanted) {
    // The setting has to match a code in full, apart from case and '-' or '_'. It is not shortened
    // to its language as the wanted tags are.
    if (const std::size_t index = IndexOf(setting); index < catalogue::kLanguageCount)
        return catalogue::kLanguages[index].code;
    return LanguageFor(wanted);
}

const char* _(const char* text) { return Translated(inUse.load(std::memory_order_relaxed), "", text); }

const char* C_(const char* context, const char* text) {
    return Translated(inUse.load(std::memory_order_relaxed), context, text);
}

const char* Translate(std::string_view code, const char* context, const char* text) {
    const std::size_t index = IndexOf(code);
    return Translated(index < catalogue::kLanguageCount ? index : 0, context, text);
}

std::string Fill(std::string_view text, std::initializer_list<Filling> fillings) {
    return Fill(text, std::span<const Filling>(fillings.begin(), fillings.size()));
}

// One pass from left to right: a value is appended and never scanned again, so braces inside it
// come out unchanged.
std::string Fill(std::string_view text, std::span<const Filling> fillings) {
    std::string filled;
    filled.reserve(text.size());
    while (!text.empty()) {
        const std::size_t brace = text.find_first_of("{}");
        filled += text.substr(0, brace);
        // Nothing was taken off `text` here, so going round again would never end.
        if (brace == std::string_view::npos) break;
        // A doubled brace is the brace itself.
        if (brace + 1 < text.size() && text[brace + 1] == text[brace]) {
            filled += text[brace];
            text.remove_prefix(brace + 2);
            continue;
        }
        // A '}' on its own, or a '{' that is never closed, is copied as it stands.
        const std::size_t close = text[brace] == '{' ? text.find('}', brace) : std::string_view::npos;
        if (close == std::string_view::npos) {
            filled += text[brace];
            text.remove_prefix(brace + 1);
            continue;
        }
        const std::string_view name = text.substr(brace + 1, close - brace - 1);
        // The first filling of that name wins. A name with no filling leaves nothing behind:
        // "a{x}b" becomes "ab".
        for (const Filling& filling : fillings)
            if (filling.name == name) {
                filled += filling.value;
                break;
            }
        text.remove_prefix(close + 1);
    }
    return filled;
}

std::size_t Columns(std::string_view line) {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < line.size();) {
        const auto byte = static_cast<unsigned char>(line[i]);
        const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        // The mask keeps the first byte's payload bits. For E3 81 82 the length is 3 and the mask
        // 0x0F, leaving 3; the two following bytes add six bits each and make 0x3042, which is
        // wide and takes two columns.
        char32_t c = length == 1 ? byte : byte & (0x7F >> length);
        // The second test stops at the end of a line cut inside a character.
        for (std::size_t k = 1; k < length && i + k < line.size(); ++k)
            c = c << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                          (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                          (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                          (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
        columns += wide ? 2 : 1;
        i += length;
    }
    return columns;
}

}  // namespace bax
