// SPDX-License-Identifier: GPL-2.0-or-later
// The pieces of the Windows speech file that its tests look at.
#pragma once

#include "host/system/speech.h"

#include <memory>
#include <string>

struct ISpVoice;

namespace bax::sys {

// Speech through `voice`, which it keeps (and releases); null, with `why`,
// when the voice cannot speak, as Wine's SAPI cannot: a purge of nothing is
// asked of it first, which any voice that speaks does at once.
std::unique_ptr<Speech> SpeechFromVoice(ISpVoice* voice, std::string& why);

// Whether a voice's attribute "Language", a list of hexadecimal language ids
// ("411" for Japanese, "409;9" for English), names the language `id`.
bool ListsLanguage(const wchar_t* languages, unsigned id);

}  // namespace bax::sys
