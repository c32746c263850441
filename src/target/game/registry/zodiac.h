// The zodiac sign of a person and the localised sign names.
//
// A person's sign is the sign whose profile of five personality traits (0..10 each) lies nearest to the
// person's five traits, by the sum of squared differences; the lowest sign wins a tie. The traits are entries
// 6, 2, 5, 7 and 3 of the person's personality array (values 0..1000, scaled by 0.01). Signs run 1..12;
// no result is below 1.
//
// The twelve names come from the "PDAStrings" table of the published game registry (`gGameRegistry`) and are
// loaded once per run, on first need; without a registry nothing is loaded yet and the names read empty
// until a later call finds one. Application thread only.
#pragma once

#include "base/e_types.h"

constexpr u32 kZodiacSigns = 12;
constexpr u32 kZodiacTraits = 5;

u32             LoadZodiacTexts();                                  // the loaded flag
const char16_t* GetZodiacName(s32 sign);                            // sign clamped to 1..12; never null
u32             PersonalityToZodiacSign(const s16* personality);    // at least eight entries
u32             ZodiacFromTraitBytes(const s8 traits[kZodiacTraits]);
u32             ZodiacFromProfile(const f32 traits[kZodiacTraits]);

// The name key of a sign (1..12), or null outside.
const char*     ZodiacNameKey(u32 sign);
