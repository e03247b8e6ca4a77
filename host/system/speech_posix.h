// SPDX-License-Identifier: GPL-2.0-or-later
// The pieces of the Linux speech file that its tests look at.
#pragma once

#include "host/system/speech.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace bax::sys {

// The name of speech-dispatcher's client library, as its package installs it.
inline constexpr const char* kSpeechClientLibrary = "libspeechd.so.2";

// How long the server may take to answer (connecting, which may start it,
// and each request after) before it is given up for lost. A server that is
// well answers a request at once, and starts in a second or two.
inline constexpr std::chrono::milliseconds kSpeechPatience{10000};

// Speech::Open through the client library of that name, loaded now.
std::unique_ptr<Speech> OpenSpeechDispatcher(const char* library, std::chrono::milliseconds patience,
                                             std::string_view language, std::string& why);

// A library's or a server's reason on one line: every run of blanks, tabs
// and line ends one space, none at either end.
std::string OneLine(std::string_view text);

}  // namespace bax::sys
