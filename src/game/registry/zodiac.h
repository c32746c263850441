// The zodiac sign of a person: from five personality traits, the nearest of twelve sign profiles, and the
// localised sign names.
//
// The five traits are entries 6, 2, 5, 7 and 3 (in this order) of a person's signed 16-bit personality
// array (values 0..1000, a hundred times the profiles' 0..10 scale). The nearest profile by the sum of
// squared differences wins; the lower sign keeps a tie; the sign is 1..12. The names come once per run from
// the PDA string table ("zodiac_aries" .. "zodiac_pisces"); a sign outside 1..12 is clamped. Application
// thread only. A name that is absent (the empty text) is answered as none.
#pragma once

#include "base/e_types.h"

constexpr s32 kZodiacSigns = 12;
constexpr u32 kZodiacTraits = 5;

u32             LoadZodiacTexts();                                  // the loaded flag
void            ForgetZodiacTexts();                                // the names go; the next use loads them again
const char16_t* GetZodiacName(s32 sign);                            // null when the name is absent
s32             PersonalityToZodiacSign(const s16* personality);    // the person's array, at least 8 entries
s32             ZodiacFromTraitBytes(const s8 traits[kZodiacTraits]);
s32             ZodiacFromProfile(const f32 traits[kZodiacTraits]);

// The name key of a sign (1..12) in the PDA string table, or null outside.
const char*     ZodiacNameKey(s32 sign);
