// The game's shared colour constants, red, green, blue and alpha from 0 to 1: the black of text drop
// shadows, white, and the colours the dialog colour schemes are filled from; and the marker tint of the
// plain cursor models (red, green and blue only).
#pragma once

#include "base/e_types.h"

namespace SharedColours {

inline constexpr f32 kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};   // text drop shadows
inline constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr f32 kIndigo[4] = {0.171875f, 0.140625f, 0.390625f, 1.0f};
inline constexpr f32 kNavy[4] = {0.0f, 0.08235f, 0.435294f, 1.0f};
inline constexpr f32 kDarkGrey[4] = {0.25f, 0.25f, 0.25f, 1.0f};
inline constexpr f32 kLightGrey[4] = {0.75f, 0.75f, 0.75f, 1.0f};
inline constexpr f32 kYellow[4] = {0.86f, 0.86f, 0.16f, 1.0f};
inline constexpr f32 kGold[4] = {0.992f, 0.773f, 0.259f, 1.0f};

} // namespace SharedColours

// The static colour the cursor tools draw their plain cursor models with: its blue above 1 lights the
// models pale blue and leaves their flat part a darker blue.
inline const f32* GetMarkerTint()
{
    static const f32 tint[3] = {1.0f, 1.0f, 3.0f};
    return tint;
}
