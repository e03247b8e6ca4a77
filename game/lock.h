// SPDX-License-Identifier: GPL-2.0-or-later
// BAX: a four-dial combination lock.
//
// The game state below lives for the whole run and every routine reads and
// writes it directly. Numbers are single-precision values holding whole
// numbers, as the machine's BASIC keeps them; arrays are indexed 1 to 4.
#pragma once

#include <optional>
#include <span>
#include <string>

inline constexpr int kDials = 4;

extern float Combination[kDials + 1];  // the secret digit of each dial
extern float Dial[kDials + 1];         // the digit each dial shows
extern float Selected;                 // the dial that up and down turn
extern std::string SoundSwitch;        // "" or "off"

// Puts the game state back as a run finds it, for a host that plays
// another run in the same process.
void ResetGameState();

// The lock picture as the program's DATA lines, read by ReadDataValue.
extern const char LockPicture[];

void SetUpLock();
void ShowTitle();
void ShowDials();
void TurnDials();
void CheckTurn();
void OpenShackle();
void Click();

// Each dial stands in row 15 from column DialColumn(i), inside its window of
// the lock picture: a full-width blank and then the full-width digit.
inline constexpr int kDialRow = 15;
int DialColumn(float dial);

// The text cells that the selected dial's digit occupies, two columns from
// `column` in `row`; empty before the dial loop has selected a dial. The
// host's assists ask this, so the layout is written in one place.
struct DigitCells {
    int row;
    int column;
    int columns;
};
std::optional<DigitCells> SelectedDigitCells();

// The main sequence: one game from the first seed to the end of the run.
[[noreturn]] void MainSequence();

// Starts the program as DOS would: its DATA table and command line in place,
// then the main sequence.
[[noreturn]] void RunProgram(std::span<const std::string> arguments);
