// SPDX-License-Identifier: GPL-2.0-or-later
// The libretro core's save states with any bytes, handed to retro_unserialize
// as a frontend hands a state file over: as they are, and made the size of a
// state (cut, or filled out with zeros), so that a change inside a state is
// tried as well as a change of its length. Whatever they are, a state the
// core refuses leaves its run as it was, the same state saved after as
// before; one it takes plays on for a few frames, and saved again, loaded,
// and saved once more, gives the same state twice. The core runs its game in
// the dial loop between inputs. Seeded with the core's own states
// (unserialize_seeds.cpp).
#include "fuzz/core_frontend.h"

#include <libretro.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

std::vector<std::uint8_t> Saved() {
    std::vector<std::uint8_t> state(retro_serialize_size());
    if (!retro_serialize(state.data(), state.size())) Broken("the core's own run could not be saved");
    return state;
}

// The run every input is tried on: a lock at random, in its dial loop.
const std::vector<std::uint8_t>& Baseline() {
    static const std::vector<std::uint8_t> baseline = [] {
        fuzz::StartCore();
        fuzz::RunFrames(200);
        return Saved();
    }();
    return baseline;
}

void Try(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t>& baseline = Baseline();
    // Exactly the input's bytes, so that a read past them is seen.
    std::vector<std::uint8_t> input(data, data + size);
    input.shrink_to_fit();
    if (!retro_unserialize(input.empty() ? nullptr : input.data(), input.size())) {
        if (Saved() != baseline) Broken("a state refused changed the run");
        return;
    }
    fuzz::RunFrames(3);
    const std::vector<std::uint8_t> again = Saved();
    if (!retro_unserialize(again.data(), again.size())) Broken("the core refused a state it saved");
    if (Saved() != again) Broken("a state loaded and saved again is another state");
    fuzz::RunFrames(2);
    if (!retro_unserialize(baseline.data(), baseline.size())) Broken("the core refused its first state");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Try(data, size);
    // The same bytes as a state's size.
    if (size == retro_serialize_size()) return 0;
    std::vector<std::uint8_t> sized(data, data + size);
    sized.resize(retro_serialize_size());
    Try(sized.data(), sized.size());
    return 0;
}
