// SPDX-License-Identifier: GPL-2.0-or-later
// The system's voice on Windows: SAPI's, which speaks on a thread of its
// own, so that every call here returns at once.
#include "host/system/speech.h"
#include "host/system/speech_windows.h"
#include "host/system/system_windows.h"

// Windows' own header first: the others need its types.
#include <windows.h>

#include <sapi.h>

#include <cstdio>
#include <cwchar>
#include <string_view>

namespace bax::sys {
namespace {

// How long the end of the program waits for the last words to be said.
constexpr ULONG kLastWordsMilliseconds = 3000;

// The system's own words for a failed call, on one line without its full stop.
std::string ResultText(HRESULT result) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : L"";
    LocalFree(text);
    for (wchar_t& c : message)
        if (c == L'\r' || c == L'\n') c = L' ';
    while (!message.empty() && (message.back() == L' ' || message.back() == L'.')) message.pop_back();
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(result));
    return message.empty() ? std::string("error ") + code : Utf8(message) + " (" + code + ")";
}

class SapiVoice final : public Speech {
public:
    explicit SapiVoice(ISpVoice* voice) : voice_(voice) {}
    SapiVoice(const SapiVoice&) = delete;
    SapiVoice& operator=(const SapiVoice&) = delete;

    ~SapiVoice() override {
        voice_->WaitUntilDone(kLastWordsMilliseconds);
        voice_->Release();
    }

    void Say(std::string_view text) override {
        if (text.empty()) {
            Hush();
            return;
        }
        // The text is the game's own, never SAPI's XML.
        voice_->Speak(Wide(std::string(text)).c_str(), SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML,
                      nullptr);
    }

    void Hush() override { voice_->Speak(nullptr, SPF_ASYNC | SPF_PURGEBEFORESPEAK, nullptr); }

private:
    ISpVoice* const voice_;
};

// COM for this thread, for as long as the program runs: the voice is used
// until the end, and COM is let go of with the process.
bool ComReady(std::string& why) {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // A thread whose COM another part (SDL) readied in the other model
    // serves as well.
    if (SUCCEEDED(result) || result == RPC_E_CHANGED_MODE) return true;
    why = "COM: " + ResultText(result);
    return false;
}

// Whether the voice's token says it speaks the language `id`, by its
// attribute "Language".
bool Speaks(ISpObjectToken* token, LANGID id) {
    ISpDataKey* attributes = nullptr;
    if (FAILED(token->OpenKey(L"Attributes", &attributes)) || attributes == nullptr) return false;
    wchar_t* value = nullptr;
    bool speaks = false;
    if (SUCCEEDED(attributes->GetStringValue(L"Language", &value)) && value != nullptr) {
        speaks = ListsLanguage(value, id);
        CoTaskMemFree(value);
    }
    attributes->Release();
    return speaks;
}

// Gives the voice one of the system's voices for `language`, unless the
// player's own voice already speaks it; where there is none, the player's
// voice says the texts as well as it can.
void ChooseVoice(ISpVoice* voice, std::string_view language) {
    const LCID locale = LocaleNameToLCID(Wide(std::string(language)).c_str(), 0);
    if (locale == 0) return;
    const LANGID id = LANGIDFROMLCID(locale);
    ISpObjectToken* current = nullptr;
    if (SUCCEEDED(voice->GetVoice(&current)) && current != nullptr) {
        const bool speaks = Speaks(current, id);
        current->Release();
        if (speaks) return;
    }
    ISpObjectTokenCategory* category = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL, IID_ISpObjectTokenCategory,
                                reinterpret_cast<void**>(&category))) ||
        category == nullptr)
        return;
    IEnumSpObjectTokens* tokens = nullptr;
    if (SUCCEEDED(category->SetId(SPCAT_VOICES, FALSE)) &&
        SUCCEEDED(category->EnumTokens(nullptr, nullptr, &tokens)) && tokens != nullptr) {
        for (ISpObjectToken* token = nullptr; tokens->Next(1, &token, nullptr) == S_OK && token != nullptr;) {
            const bool speaks = Speaks(token, id);
            if (speaks) voice->SetVoice(token);
            token->Release();
            if (speaks) break;
        }
        tokens->Release();
    }
    category->Release();
}

}  // namespace

bool ListsLanguage(const wchar_t* languages, unsigned id) {
    for (const wchar_t* at = languages;;) {
        wchar_t* end = nullptr;
        const unsigned long listed = std::wcstoul(at, &end, 16);
        if (end == at) return false;
        if (listed == id) return true;
        if (*end != L';') return false;
        at = end + 1;
    }
}

std::unique_ptr<Speech> SpeechFromVoice(ISpVoice* voice, std::string& why) {
    const HRESULT result = voice->Speak(nullptr, SPF_ASYNC | SPF_PURGEBEFORESPEAK, nullptr);
    if (FAILED(result)) {
        why = "SAPI's voice cannot speak: " + ResultText(result);
        voice->Release();
        return nullptr;
    }
    return std::make_unique<SapiVoice>(voice);
}

std::unique_ptr<Speech> Speech::Open(std::string_view language, std::string& why) {
    if (!ComReady(why)) return nullptr;
    ISpVoice* voice = nullptr;
    const HRESULT result =
        CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, reinterpret_cast<void**>(&voice));
    if (FAILED(result) || voice == nullptr) {
        why = "no SAPI voice: " + ResultText(result);
        return nullptr;
    }
    ChooseVoice(voice, language);
    return SpeechFromVoice(voice, why);
}

}  // namespace bax::sys
