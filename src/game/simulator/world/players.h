// The players of a game: at most two, numbered 0 and 1 (the first is player 1 to the user). A question about
// a person's player (`PersonInterface::IsPlayerCharacter`, `IsControllable`) takes -1 for either of them.
#pragma once

#include "base/e_types.h"

constexpr s32 kPlayers = 2;
constexpr s32 kFirstPlayer = 0;
constexpr s32 kSecondPlayer = 1;
constexpr s32 kAnyPlayer = -1;
