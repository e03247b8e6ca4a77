// SPDX-License-Identifier: GPL-2.0-or-later
// The shape of the catalogue's tables, which tools/make_catalogue.cpp
// writes from po/*.po at build time (generated/catalogue.cpp). Only
// texts.cpp reads them.
#pragma once

#include "host/core/texts.h"

#include <cstddef>

namespace bax::catalogue {

// One translated text; `context` is "" for a text without one.
struct Entry {
    const char* context;
    const char* id;
    const char* text;
};

// A language's texts, sorted by context and then id, byte by byte.
struct Table {
    const Entry* entries;
    std::size_t count;
};

// English first, with no entries; then one a .po file, in the build's order.
extern const LanguageInfo kLanguages[];
extern const Table kTables[];
extern const std::size_t kLanguageCount;

}  // namespace bax::catalogue
