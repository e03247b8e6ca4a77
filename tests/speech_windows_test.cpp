// SPDX-License-Identifier: GPL-2.0-or-later
// SAPI's side of the system's voice: what it asks of a voice, seen through
// a stand-in that records each call (the text in wide characters, the
// flags that make it asynchronous and cut what went before), a voice that
// cannot speak turned down, and the system's own SAPI as far as it goes.
//
// Under Wine (8.0, Debian 12) SAPI's voice is made (CoCreateInstance
// gives S_OK) but every Speak, GetStatus and WaitUntilDone answers
// E_NOTIMPL: nothing is said, and Open turns the voice down with that reason.

#include "host/system/speech.h"
#include "host/system/speech_windows.h"

#include <gtest/gtest.h>

// Windows' own header first: the others need its types.
#include <windows.h>

#include <sapi.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// A voice that says nothing and keeps what it was asked.
class StandInVoice : public ISpVoice {
public:
    struct Spoken {
        std::optional<std::wstring> text;  // none: a purge without words
        DWORD flags;
    };

    explicit StandInVoice(HRESULT answer = S_OK) : answer_(answer) {}

    std::vector<Spoken> spoken;
    std::vector<ULONG> waits;
    ULONG references = 1;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }

    // What the voice of bax uses.
    HRESULT STDMETHODCALLTYPE Speak(LPCWSTR text, DWORD flags, ULONG* stream) override {
        spoken.push_back({text != nullptr ? std::optional<std::wstring>(text) : std::nullopt, flags});
        if (stream != nullptr) *stream = static_cast<ULONG>(spoken.size());
        return answer_;
    }
    HRESULT STDMETHODCALLTYPE WaitUntilDone(ULONG milliseconds) override {
        waits.push_back(milliseconds);
        return answer_;
    }

    // The rest, never called.
    HRESULT STDMETHODCALLTYPE SetNotifySink(ISpNotifySink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetNotifyWindowMessage(HWND, UINT, WPARAM, LPARAM) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetNotifyCallbackFunction(SPNOTIFYCALLBACK*, WPARAM, LPARAM) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetNotifyCallbackInterface(ISpNotifyCallback*, WPARAM, LPARAM) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetNotifyWin32Event() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE WaitForNotifyEvent(DWORD) override { return E_NOTIMPL; }
    HANDLE STDMETHODCALLTYPE GetNotifyEventHandle() override { return nullptr; }
    HRESULT STDMETHODCALLTYPE SetInterest(ULONGLONG, ULONGLONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetEvents(ULONG, SPEVENT*, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetInfo(SPEVENTSOURCEINFO*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetOutput(IUnknown*, WINBOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOutputObjectToken(ISpObjectToken**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOutputStream(ISpStreamFormat**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Pause() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Resume() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVoice(ISpObjectToken*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVoice(ISpObjectToken**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SpeakStream(IStream*, DWORD, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStatus(SPVOICESTATUS*, LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Skip(LPCWSTR, LONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPriority(SPVPRIORITY) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPriority(SPVPRIORITY*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetAlertBoundary(SPEVENTENUM) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAlertBoundary(SPEVENTENUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetRate(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRate(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVolume(USHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVolume(USHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSyncSpeakTimeout(ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSyncSpeakTimeout(ULONG*) override { return E_NOTIMPL; }
    HANDLE STDMETHODCALLTYPE SpeakCompleteEvent() override { return nullptr; }
    HRESULT STDMETHODCALLTYPE IsUISupported(LPCWSTR, void*, ULONG, WINBOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DisplayUI(HWND, LPCWSTR, LPCWSTR, void*, ULONG) override { return E_NOTIMPL; }

private:
    const HRESULT answer_;
};

constexpr DWORD kPurge = SPF_ASYNC | SPF_PURGEBEFORESPEAK;
constexpr DWORD kSay = SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML;

TEST(SapiSpeech, EachCallAsynchronousCuttingWhatWentBefore) {
    StandInVoice voice;
    std::string why;
    auto speech = bax::sys::SpeechFromVoice(&voice, why);
    ASSERT_NE(speech, nullptr) << why;

    const struct {
        const char* what;
        void (*call)(bax::sys::Speech&);
        std::optional<std::wstring> text;
        DWORD flags;
    } cases[] = {
        {"a text", [](bax::sys::Speech& s) { s.Say("Dial one, three."); }, L"Dial one, three.", kSay},
        // UTF-8 in, the same characters out in wide ones; no XML, so <3> is said.
        {"a text beyond ASCII", [](bax::sys::Speech& s) { s.Say("ダイヤル <3> à 9"); },
         L"\u30c0\u30a4\u30e4\u30eb <3> \u00e0 9", kSay},
        {"no text", [](bax::sys::Speech& s) { s.Say(""); }, std::nullopt, kPurge},
        {"hush", [](bax::sys::Speech& s) { s.Hush(); }, std::nullopt, kPurge},
    };
    // Open's own question first: a purge of nothing.
    ASSERT_EQ(voice.spoken.size(), 1u);
    EXPECT_FALSE(voice.spoken[0].text.has_value());
    EXPECT_EQ(voice.spoken[0].flags, kPurge);
    for (const auto& c : cases) {
        const std::size_t before = voice.spoken.size();
        c.call(*speech);
        ASSERT_EQ(voice.spoken.size(), before + 1) << c.what;
        EXPECT_EQ(voice.spoken.back().text, c.text) << c.what;
        EXPECT_EQ(voice.spoken.back().flags, c.flags) << c.what;
    }
    EXPECT_TRUE(voice.waits.empty());

    // The end waits a little for the last words, and lets the voice go.
    speech.reset();
    ASSERT_EQ(voice.waits.size(), 1u);
    EXPECT_GT(voice.waits[0], 0u);
    EXPECT_LE(voice.waits[0], 5000u);
    EXPECT_EQ(voice.references, 0u);
}

TEST(SapiSpeech, AVoiceThatCannotSpeakIsNoneAndWhy) {
    StandInVoice voice(E_NOTIMPL);
    std::string why;
    EXPECT_EQ(bax::sys::SpeechFromVoice(&voice, why), nullptr);
    EXPECT_TRUE(why.starts_with("SAPI's voice cannot speak: ")) << why;
    EXPECT_NE(why.find("0x80004001"), std::string::npos) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    EXPECT_EQ(voice.references, 0u);
}

// A voice of the language is one whose attribute lists its id.
TEST(SapiSpeech, AVoiceSpeaksTheLanguagesItsAttributeLists) {
    const struct {
        const wchar_t* languages;
        unsigned id;
        bool listed;
    } cases[] = {
        {L"411", 0x411, true},  {L"409;9", 0x409, true}, {L"409;9", 0x9, true}, {L"409;9", 0x411, false},
        {L"411;", 0x411, true}, {L"", 0x411, false},     {L"x", 0x411, false},  {L"4110", 0x411, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bax::sys::ListsLanguage(c.languages, c.id), c.listed) << static_cast<int>(c.id);
}

// The system's own voice, in English and in Japanese: one that speaks takes
// every call at once; one that cannot (Wine's) is turned down on one line.
TEST(SapiSpeech, TheSystemsVoiceSpeaksOrSaysWhyNot) {
    for (const char* language : {"en", "ja"}) {
        SCOPED_TRACE(language);
        std::string why;
        auto speech = bax::sys::Speech::Open(language, why);
        if (speech == nullptr) {
            EXPECT_TRUE(why.starts_with("SAPI's voice cannot speak: ") || why.starts_with("no SAPI voice: "))
                << why;
            EXPECT_EQ(why.find('\n'), std::string::npos) << why;
            std::printf("The system's SAPI in %s: %s\n", language, why.c_str());
            continue;
        }
        speech->Say("Dial one, three.");
        speech->Say("The lock is open.");
        speech->Hush();
        speech.reset();
    }
}

}  // namespace
