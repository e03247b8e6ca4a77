// SPDX-License-Identifier: GPL-2.0-or-later
// The system's voice, for the assist that speaks the dials, where each
// system speaks in its own way: speech_posix.cpp hands the text to
// speech-dispatcher on Linux, speech_windows.cpp to SAPI on Windows. The
// build compiles the one of the system it builds for.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace bax::sys {

// One voice of the system's, used from one thread (the game's). Say and
// Hush wait neither for the speech nor for the system's speech service to
// answer.
class Speech {
public:
    // Opens the system's speech for texts in `language` (a code of the
    // host's catalogue: "en", "ja"); null, with `why` on one line (in
    // English, a text of the catalogue where it is bax's own), when there
    // is none. It may take a moment: on Linux it starts speech-dispatcher
    // when none is running, as every client of it does.
    static std::unique_ptr<Speech> Open(std::string_view language, std::string& why);

    // What is being said goes on to its end (Hush first to cut it). The last
    // request is handed over first: a service that has stopped answering
    // holds that up for its patience (kSpeechPatience on Linux, ten seconds
    // a request), and Windows waits up to three for the last words.
    virtual ~Speech() = default;

    // Says `text` (UTF-8, short), cutting short whatever is still being
    // said or waiting to be; an empty text only cuts.
    virtual void Say(std::string_view text) = 0;

    // Stops what is being said, at once.
    virtual void Hush() = 0;
};

}  // namespace bax::sys
