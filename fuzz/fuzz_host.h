// SPDX-License-Identifier: GPL-2.0-or-later
// The machine as the fuzz targets run it: simulated time, no window, and an
// end of run that comes back to the caller instead of leaving the process,
// so that one process can try many inputs.
#pragma once

#include "pc98/host.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace fuzz {

class FuzzHost final : public pc98::Host {
public:
    // Puts the machine back to power-on, unpaced, with this host attached.
    static FuzzHost& Fresh();

    double Now() override { return now_; }
    pc98::TimeOfDay Clock() override { return {12, 0, 0, 0}; }
    // Time jumps to the deadline; the beeper plays what falls in between.
    void Wait(double deadline) override;
    [[noreturn]] void Exit(int status) override;

    // Runs `body`; true when it came to its end, false when the machine
    // ended the run (an error report, or the program's end).
    bool Run(const std::function<void()>& body);

    int lastStatus = -1;

private:
    double now_ = 0;
    double renderedUntil_ = 0;
};

// Reads a fuzz input as a stream of small values; past its end every read is 0.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Empty() const { return at_ >= size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A byte read as a signed one, -128 to 127: small values either side of
    // a range.
    int SignedByte() {
        const int byte = Byte();
        return byte < 0x80 ? byte : byte - 0x100;
    }
    // A signed 16-bit value; the two extremes stand for INT_MIN and INT_MAX,
    // so that the far ends of int are tried too.
    int Int();
    // Up to `most` bytes, as many as the next byte says (fewer at the end).
    std::string_view Bytes(std::size_t most);

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Stops the fuzzer at once with the reason on stderr: a property broke.
[[noreturn]] void Broken(const char* what);

}  // namespace fuzz
