// The time-of-day lighting key tables of the sixteen houses.
//
// Four tables live in one static array of 35 keys, built once at program start: the day table (11 keys),
// the bright-indoor table (11 keys, the day table with a dimmer sun and sky at night and a brighter ambient
// light at night), the dark table (2 identical keys: the light does not change over the day) and the
// brighter-indoor table (11 keys, the day table with a still brighter ambient light at night). Houses 5, 7
// and 12 use the bright-indoor, brighter-indoor and dark tables, every other house the day table; a house
// number outside 1..16 is clamped into that range. A key's `stepValue` holds the whole word 0 or 1 (not a
// float): the level's blend copies it from the earlier key. The tables live for the whole program; a level
// keeps only a pointer to them.
#pragma once

#include "base/e_types.h"
#include "scene/e_timeofday.h"

struct LightKeyTable {
    const ELightingKey* keys;
    u32                 count;
};

namespace LightingPresets {

constexpr u32 kStaticPriority = 0xFFFF;
constexpr u32 kKeyCount = 35;

// Builds the tables when called with the flag set and the static initialisers' priority.
void Init(u32 initialise, u32 priority);
const LightKeyTable& ForHouse(s32 house);
const ELightingKey*  AllKeys();                  // the 35 keys in table order
// The word a key's step value holds.
u32  StepWord(const ELightingDescription& description);

} // namespace LightingPresets
