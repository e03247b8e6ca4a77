// SPDX-License-Identifier: GPL-2.0-or-later
// A saved run as bytes. Numbers go little-endian whatever the machine, so
// that a state moves between machines, and every value read is checked
// against the range its writer keeps it in: a state that no run could have
// written is found out before any of it is used. One description of a
// value serves both ways: a routine that calls Number, Real, Flag and Text
// on each field writes them when handed a writer and reads them back when
// handed a reader. Writing changes none of the values it is handed.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

namespace bax {

class StateBytes {
public:
    static StateBytes Writer(std::span<std::uint8_t> out) {
        return StateBytes(out.data(), out.size(), false);
    }
    static StateBytes Reader(std::span<const std::uint8_t> in) {
        return StateBytes(const_cast<std::uint8_t*>(in.data()), in.size(), true);
    }

    bool Reading() const { return reading_; }

    // A whole number (or an enum) within [low, high], in as many bytes as
    // its type has. Out of range, written or read, makes the bytes bad.
    template <typename T>
    void Number(T& value, T low, T high) {
        using Raw = std::make_unsigned_t<typename Underlying<T>::type>;
        std::uint64_t raw = static_cast<Raw>(value);
        Unsigned(raw, sizeof(Raw));
        if (reading_) value = static_cast<T>(static_cast<Raw>(raw));
        if (value < low || value > high) bad_ = true;
    }
    void Flag(bool& value) {
        std::uint8_t byte = value ? 1 : 0;
        Number(byte, std::uint8_t{0}, std::uint8_t{1});
        if (reading_) value = byte != 0;
    }
    // A double as its IEEE bits: finite, or an infinity where `infinite`
    // allows one (the host's "never"); never a NaN.
    void Real(double& value, bool infinite = false) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Unsigned(bits, sizeof bits);
        if (reading_) std::memcpy(&value, &bits, sizeof bits);
        if (std::isnan(value) || (!infinite && std::isinf(value))) bad_ = true;
    }
    // A length of at most `most`, then that many bytes.
    void Text(std::string& text, std::size_t most) {
        std::size_t size = text.size();
        Count(size, most);
        if (bad_ || size > Left()) {
            bad_ = true;
            return;
        }
        if (reading_) {
            text.assign(reinterpret_cast<const char*>(in_.data() + at_), size);
        } else {
            std::memcpy(in_.data() + at_, text.data(), size);
        }
        at_ += size;
    }
    // How many of something follow, at most `most`.
    void Count(std::size_t& count, std::size_t most) {
        std::uint32_t n = count > most ? std::uint32_t{0xFFFFFFFF} : static_cast<std::uint32_t>(count);
        Number(n, std::uint32_t{0}, static_cast<std::uint32_t>(most));
        if (reading_) count = bad_ ? 0 : n;
    }
    // Values of 0 to 15, two to a byte.
    void Nibbles(std::span<std::uint8_t> values) {
        const std::size_t pairs = values.size() / 2, bytes = (values.size() + 1) / 2;
        if (bytes > Left()) {
            bad_ = true;
            return;
        }
        std::uint8_t* at = in_.data() + at_;
        std::uint8_t* value = values.data();
        if (reading_) {
            for (std::size_t i = 0; i < pairs; ++i) {
                value[2 * i] = at[i] & 15;
                value[2 * i + 1] = at[i] >> 4;
            }
            if (pairs < bytes) value[2 * pairs] = at[pairs] & 15;
        } else {
            // One test for all: a value past 15 leaves a high bit set.
            std::uint8_t high = 0;
            for (std::size_t i = 0; i < pairs; ++i) {
                high |= value[2 * i] | value[2 * i + 1];
                at[i] = static_cast<std::uint8_t>(value[2 * i] | value[2 * i + 1] << 4);
            }
            if (pairs < bytes) {
                high |= value[2 * pairs];
                at[pairs] = value[2 * pairs];
            }
            if ((high & 0xF0) != 0) bad_ = true;
        }
        at_ += bytes;
    }

    // The reader found something its ranges alone cannot: the bytes are bad.
    void Refuse() { bad_ = true; }
    // Every value fitted (writing) or stood in its range (reading).
    bool Good() const { return !bad_; }
    // The bytes moved so far, and those left.
    std::size_t At() const { return at_; }
    std::size_t Left() const { return in_.size() - at_; }

private:
    template <typename T, bool = std::is_enum_v<T>>
    struct Underlying {
        using type = std::underlying_type_t<T>;
    };
    template <typename T>
    struct Underlying<T, false> {
        using type = T;
    };

    StateBytes(std::uint8_t* data, std::size_t size, bool reading) : in_(data, size), reading_(reading) {}

    // `size` bytes of `value`, low byte first.
    void Unsigned(std::uint64_t& value, std::size_t size) {
        if (size > Left()) {
            bad_ = true;
            at_ = in_.size();
            return;
        }
        std::uint8_t* at = in_.data() + at_;
        if (reading_) {
            value = 0;
            for (std::size_t i = 0; i < size; ++i) value |= std::uint64_t{at[i]} << (8 * i);
        } else {
            for (std::size_t i = 0; i < size; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
        at_ += size;
    }

    std::span<std::uint8_t> in_;
    std::size_t at_ = 0;
    bool reading_;
    bool bad_ = false;
};

}  // namespace bax
