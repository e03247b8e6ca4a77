// SPDX-License-Identifier: GPL-2.0-or-later
// The tone language of the machine's BASIC: the strings PLAY understands.
//
// A string is read to the end before any of it is played. A malformed one
// stops the program with "illegal function call" and leaves the beeper and
// the language's settings as they were: nothing of it is queued.

#include "pc98/tones.h"

#include "pc98/clock.h"
#include "pc98/end.h"
#include "pc98/host.h"

#include <cstdint>
#include <vector>

namespace pc98 {
namespace {

using Settings = ToneSettings;

Settings settings;

// The top octave in Hz; the beeper's divider halves them for each octave below.
constexpr int kTopOctave[12] = {8372,  8870,  9397,  9956,  10548, 11175,
                                11840, 12544, 13290, 14080, 14917, 15804};

// C D E F G A B as semitones from C.
int Semitone(char letter) {
    switch (letter) {
        case 'C': return 0;
        case 'D': return 2;
        case 'E': return 4;
        case 'F': return 5;
        case 'G': return 7;
        case 'A': return 9;
        case 'B': return 11;
    }
    return -1;
}

// One thing for the beeper to do: sound a part, or first let the queue run
// dry (when the string leaves foreground mode, what came before must have
// sounded).
struct Step {
    TonePart part;
    bool drain = false;
};

[[noreturn]] void Malformed() { Fail(Error::IllegalFunctionCall); }

class Reader {
public:
    Reader(std::string_view text, Settings& state) : text_(text), state_(state) {}

    std::vector<Step> Read() {
        while (true) {
            const int c = Next();
            if (c < 0) break;
            const char letter = static_cast<char>(c);
            if (Semitone(letter) >= 0) {
                Note(letter);
            } else {
                switch (letter) {
                    case 'N': NoteNumber(); break;
                    case 'R': Rest(); break;
                    case 'O': state_.octave = Number(0, 7); break;
                    case '<':
                        if (state_.octave == 0) Malformed();
                        --state_.octave;
                        break;
                    case '>':
                        if (state_.octave == 7) Malformed();
                        ++state_.octave;
                        break;
                    case 'L': state_.length = Number(1, 64); break;
                    case 'T': state_.tempo = Number(32, 255); break;
                    case 'M': Mode(); break;
                    default: Malformed();
                }
            }
        }
        return std::move(steps_);
    }

private:
    static bool Blank(char c) { return c == ' ' || c == '\t'; }

    // The next character that is not a blank, in capitals; -1 at the end.
    int Peek() {
        while (pos_ < text_.size() && Blank(text_[pos_])) ++pos_;
        if (pos_ == text_.size()) return -1;
        char c = text_[pos_];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return static_cast<unsigned char>(c);
    }

    int Next() {
        const int c = Peek();
        if (c >= 0) ++pos_;
        return c;
    }

    static bool Digit(int c) { return c >= '0' && c <= '9'; }

    // A required number within [low, high].
    int Number(int low, int high) {
        if (!Digit(Peek())) Malformed();
        return OptionalNumber(low, high, 0);
    }

    // A number within [low, high] if one follows, else `absent`.
    int OptionalNumber(int low, int high, int absent) {
        if (!Digit(Peek())) return absent;
        long value = 0;
        while (Digit(Peek())) {
            value = value * 10 + (Next() - '0');
            if (value > high) Malformed();
        }
        if (value < low) Malformed();
        return static_cast<int>(value);
    }

    int Dots() {
        int dots = 0;
        while (Peek() == '.') {
            Next();
            ++dots;
        }
        return dots;
    }

    // A note's time in units of 2.5 ms. A quarter note at tempo t lasts
    // 60 / t s, 24000 / t units, so a note of length l lasts 96000 / (t * l).
    // Each dot adds half the previous addition: with d dots the note is
    // (2^(d+1) - 1) / 2^d times as long, and the whole product is divided once:
    //   units = 96000 * (2^(d+1) - 1) / (t * l * 2^d).
    // Past 30 dots the quotient no longer changes, so counting stops there.
    int Units(int length, int dots) const {
        const int d = dots < 30 ? dots : 30;
        const std::int64_t scale = std::int64_t{1} << d;
        return static_cast<int>(96000 * (2 * scale - 1) / (std::int64_t{state_.tempo} * length * scale));
    }

    // A part lasts 1.5 times its units in ticks of 1/600.5 s, cut to a whole tick.
    static int Ticks(int units) { return units * 3 / 2; }

    void Add(int frequency, int units) {
        const int ticks = Ticks(units);
        if (ticks > 0) steps_.push_back({{frequency, ticks}, false});
    }

    void Sound(int octave, int semitone, int units) {
        int sounding = 0;
        int silent = units;
        switch (state_.articulation) {
            case Articulation::Staccato:
                sounding = units * 3 >> 2;
                silent = units >> 2;
                break;
            case Articulation::Normal:
                sounding = units * 7 >> 3;
                silent = units >> 3;
                break;
            case Articulation::Legato:
                sounding = units;
                silent = 0;
                break;
        }
        Add(kTopOctave[semitone] >> (7 - octave), sounding);
        Add(0, silent);
    }

    void Note(char letter) {
        int octave = state_.octave;
        int semitone = Semitone(letter);
        const int accidental = Peek();
        if (accidental == '#' || accidental == '+') {
            Next();
            ++semitone;
        } else if (accidental == '-') {
            Next();
            --semitone;
        }
        // C flat and B sharp belong to the neighbouring octave; past the
        // beeper's eight octaves there is nothing to play.
        if (semitone < 0) {
            semitone += 12;
            --octave;
        } else if (semitone > 11) {
            semitone -= 12;
            ++octave;
        }
        if (octave < 0 || octave > 7) Malformed();
        const int length = OptionalNumber(1, 64, state_.length);
        Sound(octave, semitone, Units(length, Dots()));
    }

    void NoteNumber() {
        const int n = Number(0, 96);
        const int units = Units(state_.length, 0);
        if (n == 0) {
            Add(0, units);
        } else {
            Sound((n - 1) / 12, (n - 1) % 12, units);
        }
    }

    void Rest() {
        const int length = OptionalNumber(1, 64, state_.length);
        Add(0, Units(length, Dots()));
    }

    void Mode() {
        switch (Next()) {
            case 'B':
                // Foreground notes earlier in the string sound before it returns.
                if (!state_.background && !steps_.empty()) steps_.push_back({{}, true});
                state_.background = true;
                break;
            case 'F': state_.background = false; break;
            case 'S': state_.articulation = Articulation::Staccato; break;
            case 'N': state_.articulation = Articulation::Normal; break;
            case 'L': state_.articulation = Articulation::Legato; break;
            default: Malformed();
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    Settings& state_;
    std::vector<Step> steps_;
};

// Hands the thread to the host until the first `parts` queued parts should
// have sounded. The sound device takes its samples a buffer at a time, so
// they may take a little longer; then we look again a moment later.
void WaitFor(int parts) {
    Host& host = CurrentHost();
    WaitUntil(host.Now() + TheBeeper().SecondsLeft(parts) + 0.002);
}

void Drain() {
    while (TheBeeper().Waiting() > 0) WaitFor(kQueueParts);
}

}  // namespace

ToneSettings SavedToneSettings() { return settings; }

void RestoreToneSettings(const ToneSettings& state) { settings = state; }

bool ValidToneSettings(const ToneSettings& s) {
    return s.octave >= 0 && s.octave <= 7 && s.length >= 1 && s.length <= 64 && s.tempo >= 32 &&
           s.tempo <= 255 && s.articulation <= Articulation::Legato;
}

void ResetTones() {
    TheBeeper().Stop();
    TheBeeper().TakeHistory();
    settings = Settings{};
}

}  // namespace pc98

void PlayTones(std::string_view tones) {
    using namespace pc98;
    Settings next = settings;
    const std::vector<Step> steps = Reader(tones, next).Read();
    settings = next;
    for (const Step& step : steps) {
        if (step.drain) {
            Drain();
        } else {
            while (!TheBeeper().Queue(step.part)) WaitFor(1);
        }
    }
    if (!settings.background) Drain();
}
