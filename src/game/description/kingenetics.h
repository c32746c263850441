// Genetics: a new character made as the child of two parent descriptions. Skin tone and body type are drawn
// from inheritance tables of the parents' values, each face morph is one parent's by a coin flip, clothing
// and accessories are drawn among the catalogue's parts that are available from the start, and the
// personality is one of twelve presets.
//
// Every number comes from the game's generator (`Random::Next`) in the order the steps below take them, so a
// seeded generator makes the same child again. Holds no state. Application thread only.
#pragma once

#include "base/e_types.h"
#include "description/kindescription.h"

class KinParts;

class KinGenetics {
public:
    static constexpr u32 kPresets = 12;
    static constexpr u32 kTries = 26;               // draws of a part before the category settles on part 0
    static constexpr u8  kPersonalityPresets[kPresets][KinDescription::kPersonalityValues] = {
        {8, 3, 3, 5, 6}, {5, 4, 8, 5, 3}, {7, 3, 3, 4, 8}, {3, 6, 4, 6, 6}, {10, 3, 4, 4, 4}, {2, 5, 3, 9, 6},
        {8, 7, 6, 2, 2}, {5, 3, 3, 6, 8}, {3, 4, 7, 2, 9}, {4, 5, 8, 7, 1}, {4, 6, 7, 4, 4}, {3, 7, 3, 5, 7},
    };

    // Fills `child` from the two parents (the catalogue of the child's gender is opened for the parts); the
    // personality preset chosen.
    static u32  MakeChild(const KinDescription& parentA, const KinDescription& parentB, KinDescription& child,
                          u32 isMale);
    static u32  MakeChild(const KinDescription& parentA, const KinDescription& parentB, KinDescription& child,
                          u32 isMale, const KinParts& parts);
    static u32  RandomPersonality(KinDescription& description);   // the preset number
    static u8   InheritSkin(u32 toneA, u32 toneB);                // tones taken mod 6
    static u8   InheritBodyType(u32 typeA, u32 typeB);            // types clamped to 0..2
    static f32  InheritMorph(f32 a, f32 b);
    // Draws the part of `category` (Algorithms of the editor's genetics): optional categories are left bare
    // when a draw of 1..100 passes `chance`; required ones always get a part.
    static void RandomPart(u32 category, KinDescription& description, s32 chance, const KinParts& parts);
    static void RandomPart(u32 category, KinDescription& description, s32 chance);   // its gender's catalogue

    // Whether genetics may pick that part at all (besides its unlock id).
    static bool Pickable(u32 category, s32 part, u32 isMale);
};
