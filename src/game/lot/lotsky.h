// The sky behind the lot: the scene level's two colours (background and second) by the time of day.
//
// The sky is disc data, one table for every house: the element "SkyKeys" of the quick data "lotsky", records of
// seven big-endian floats {hour, background red, green, blue, second red, green, blue}, colours 0..1, hours
// ascending from 0 up to (not including) 24. The lot level copies the table when it is made and, each frame as it
// evaluates the house's lighting keys, blends the two keys either side of the hour the way the lighting keys blend
// (the table wraps round midnight) and greys the colours by the dimming of the house's rain window, as the
// lighting's colours are greyed. The in-game draw hands the renderer 0.9 x background + 0.1 x second as its clear
// colour, so that the sky shows wherever no wall, floor or ground is drawn. Without a table the colours stay
// black.
#pragma once

#include <vector>

#include "base/e_types.h"

class ERQuickData;

struct LotSkyKey {
    f32 hour;
    f32 colours[2][3];   // background, second
};

namespace LotSky {

constexpr const char* kResourceName = "lotsky";   // in the "quickdatas" set
constexpr const char* kElementName = "SkyKeys";
constexpr u32 kRecordBytes = 28;
constexpr u32 kMaxKeys = 48;

// The table's keys; false, with `out` empty, when the element is missing or empty, holds more than kMaxKeys
// records or records shorter than kRecordBytes, or a record's hour is outside 0..24 or not after the one
// before it or a colour outside 0..1 (NaN included): a sky the reader cannot trust is no sky.
bool Read(const ERQuickData& data, std::vector<LotSkyKey>* out);

// The two colours at the hour, greyed by the dimming factor `dim` (0..1); `out` is left alone without keys.
void Evaluate(const std::vector<LotSkyKey>& keys, f32 hour, f32 dim, f32 out[2][3]);

} // namespace LotSky
