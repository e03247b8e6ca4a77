#include "platform/keyboard.h"

#include "platform/host.h"

#include <deque>

namespace pc98 {
namespace {
std::deque<std::string> waiting;
}

void PushKey(std::string_view key) {
    if (!key.empty()) waiting.emplace_back(key);
}

void ClearKeys() { waiting.clear(); }

}  // namespace pc98

std::string ReadKey() {
    if (pc98::waiting.empty()) {
        // A poll that finds nothing gives the host a frame's time to look.
        pc98::Host& host = pc98::CurrentHost();
        host.Wait(host.Now() + 1.0 / 60.0);
        if (pc98::waiting.empty()) return {};
    }
    std::string key = std::move(pc98::waiting.front());
    pc98::waiting.pop_front();
    return key;
}
