// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/libretro/run_record.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace bax {
namespace {

// The first bytes of a state, and its layout's number.
constexpr std::string_view kMagic = "bax run";
// ReadRecord refuses any other number, so a change to the order or width of the fields needs a new
// one here, or older states would be read wrongly.
constexpr std::uint8_t kLayout = 1;

// What an entry holds, a bit each.
constexpr std::uint8_t kHasSettings = 1, kHasJoypad = 2, kHasKeys = 4;

// Appends to a fixed buffer. The first write that does not fit sets full_, which is never cleared,
// so callers can write on and ask Fits() later. A shorter write after that may still land, so the
// bytes mean nothing once full_ is set.
class Writer {
public:
    explicit Writer(std::span<std::uint8_t> out) : out_(out) {}
    void Bytes(const void* data, std::size_t size) {
        // at_ never passes the buffer's size, so the subtraction cannot wrap, as at_ + size could.
        if (size > out_.size() - at_) {
            full_ = true;
            return;
        }
        std::memcpy(out_.data() + at_, data, size);
        at_ += size;
    }
    // Little-endian whatever the machine, so that a state moves between machines.
    void Number(std::uint64_t value, int bytes) {
        // Low byte first: 0x1234 in two bytes goes out as 34 12. Bits above the given width are
        // dropped silently, so the caller must keep to the range.
        for (int i = 0; i < bytes; ++i) {
            const auto byte = static_cast<std::uint8_t>(value >> (8 * i));
            Bytes(&byte, 1);
        }
    }
    void Text(const std::string& text) {
        // A length of 65536 would be written as 0 in its two bytes; marking the record full has it
        // refused instead.
        if (text.size() > 0xFFFF) full_ = true;
        Number(text.size(), 2);
        Bytes(text.data(), text.size());
    }
    bool Fits() const { return !full_; }
    std::size_t At() const { return at_; }

private:
    std::span<std::uint8_t> out_;
    std::size_t at_ = 0;
    bool full_ = false;
};

// The counterpart of Writer: reading past the end sets bad_ for good and gives zero or an empty
// string, so a value counts only once Good() has been asked.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
    std::uint64_t Number(int bytes) {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            if (at_ >= in_.size()) {
                bad_ = true;
                return 0;
            }
            value |= static_cast<std::uint64_t>(in_[at_++]) << (8 * i);
        }
        return value;
    }
    std::string Text() {
        const auto size = static_cast<std::size_t>(Number(2));
        // If the length itself was cut short, Number gave 0 and this test passes, but bad_ is
        // already set.
        if (size > in_.size() - at_) {
            bad_ = true;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(in_.data() + at_), size);
        at_ += size;
        return text;
    }
    bool Good() const { return !bad_; }

private:
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
    bool bad_ = false;
};

}  // namespace

bool WriteRecord(const RunRecord& record, std::span<std::uint8_t> out) {
    // Cleared before any check, so a refused record also wipes what the buffer held.
    std::fill(out.begin(), out.end(), 0);
    if (record.frames > kMostFrames) return false;
    Writer w(out);
    w.Bytes(kMagic.data(), kMagic.size());
    w.Number(kLayout, 1);
    const pc98::TimeOfDay& clock = record.start.clock;
    for (int part : {clock.hours, clock.minutes, clock.seconds, clock.hundredths})
        w.Number(static_cast<std::uint64_t>(part), 1);
    w.Text(record.start.commandLine);
    w.Text(record.start.settings);
    w.Number(record.frames, 4);
    w.Number(record.inputs.size(), 4);
    // Entries are written as they come. ReadRecord takes them only with rising frames, each below
    // record.frames and none empty, so the caller must keep them that way.
    for (const RunRecord::Entry& entry : record.inputs) {
        const FrameInput& input = entry.input;
        w.Number(entry.frame, 4);
        // The bits tell the reader which parts follow, in the order settings, joypad, keys.
        // Settings and keys without a joypad give 1 | 4 = 5.
        w.Number((input.settings ? kHasSettings : 0) | (input.joypad ? kHasJoypad : 0) |
                     (input.keys.empty() ? 0 : kHasKeys),
                 1);
        if (input.settings) w.Text(*input.settings);
        if (input.joypad) w.Number(*input.joypad, 2);
        if (!input.keys.empty()) {
            if (input.keys.size() > 0xFFFF) return false;
            w.Number(input.keys.size(), 2);
            for (const RetroKeyEvent& key : input.keys) {
                w.Number(key.down ? 1 : 0, 1);
                w.Number(key.keycode, 4);
                w.Number(key.modifiers, 2);
            }
        }
        if (!w.Fits()) return false;
    }
    return w.Fits();
}

std::optional<RunRecord> ReadRecord(std::span<const std::uint8_t> in) {
    // The size is tested first, so that memcmp does not read past a short input.
    if (in.size() < kMagic.size() || std::memcmp(in.data(), kMagic.data(), kMagic.size()) != 0)
        return std::nullopt;
    Reader r(in.subspan(kMagic.size()));
    if (r.Number(1) != kLayout) return std::nullopt;
    RunRecord record;
    pc98::TimeOfDay& clock = record.start.clock;
    for (int* part : {&clock.hours, &clock.minutes, &clock.seconds, &clock.hundredths})
        *part = static_cast<int>(r.Number(1));
    // A byte read back is 0 to 255, so only the upper ends need a test.
    if (clock.hours > 23 || clock.minutes > 59 || clock.seconds > 59 || clock.hundredths > 99)
        return std::nullopt;
    record.start.commandLine = r.Text();
    record.start.settings = r.Text();
    record.frames = static_cast<std::uint32_t>(r.Number(4));
    if (record.frames > kMostFrames) return std::nullopt;
    const auto count = r.Number(4);
    // Each entry takes five bytes at least: a count past what the state
    // holds is no state of ours.
    if (!r.Good() || count > in.size() / 5) return std::nullopt;
    // The first entry may be at frame 0, equal to this starting value, so the order is checked
    // only from the second on.
    std::uint32_t last = 0;
    for (std::uint64_t i = 0; i < count && r.Good(); ++i) {
        RunRecord::Entry entry{static_cast<std::uint32_t>(r.Number(4)), {}};
        const auto has = r.Number(1);
        // An unknown bit would mean data of unknown length, and all after it would be read out of
        // step.
        if ((has & ~std::uint64_t{kHasSettings | kHasJoypad | kHasKeys}) != 0) return std::nullopt;
        if (has & kHasSettings) entry.input.settings = r.Text();
        if (has & kHasJoypad) entry.input.joypad = static_cast<std::uint16_t>(r.Number(2));
        if (has & kHasKeys) {
            const auto keys = r.Number(2);
            // Good() ends the loop at the first key cut short, whatever count was claimed.
            for (std::uint64_t k = 0; k < keys && r.Good(); ++k) {
                RetroKeyEvent key;
                key.down = r.Number(1) != 0;
                key.keycode = static_cast<unsigned>(r.Number(4));
                key.modifiers = static_cast<std::uint16_t>(r.Number(2));
                entry.input.keys.push_back(key);
            }
        }
        // The entries go forward in time, each before the frames run.
        if ((i > 0 && entry.frame <= last) || entry.frame >= record.frames || entry.input.Empty())
            return std::nullopt;
        last = entry.frame;
        record.inputs.push_back(std::move(entry));
    }
    // Catches a last entry cut short, which can still pass the checks in the loop.
    if (!r.Good()) return std::nullopt;
    return record;
}

}  // namespace bax
