// Small pieces the per-player panels share: their answers to the movies, the player digit in front of
// registered names, the player's selected person and the UI sounds they play. Application thread only.
#pragma once

#include "base/e_types.h"

class ERenderDevice;
class Person;
class WorldObjectImpl;

namespace hudpanels {

constexpr s32 kPlayers = 2;
constexpr u32 kNameBytes = 40;   // a registered name with its player digit

// A newly allocated copy of the text (`JotViewer::Alloc`); null when the allocation fails.
char*     Answer(const char* text);
// A newly allocated UTF-16 copy of the text with its tokens filled.
char16_t* AnswerWide(const char16_t* text);
// The name without a leading "0" or "1".
const char* StripDigit(const char* name);
// Whether the game is played by two players.
bool      TwoPlayerGame();
// The player's selection (null for none or a player outside 0..1) and its person facet.
WorldObjectImpl* Selection(s32 player);
Person*   PersonOf(WorldObjectImpl* selection);
// The faces of the persons players 0 and 1 have selected, each through its character's face camera.
void      DrawSelectedFaces(ERenderDevice* device);
// Whether a stored selection is still a live object of the world (true when no object module exists, so that
// tests of the panels alone may hand any person).
bool      StillInWorld(WorldObjectImpl* selection);
// Whether the person is engaged in an interaction with somebody (its social partner field is set).
bool      IsEngaged(WorldObjectImpl* selection);
void      PlaySound(u32 soundId);

// Writes "<player digit><pattern with its %d filled with index>" into `out` (kNameBytes). The registries keep
// the name pointers, so the panels format their names into static tables once.
void FormatPlayerName(char* out, s32 player, const char* pattern, s32 index);
// Writes the pattern with its %d filled with index into `out` (kNameBytes): an element id of a slot, which the
// command builder gives its player digit.
void FormatSlotName(char* out, const char* pattern, s32 index);

} // namespace hudpanels
