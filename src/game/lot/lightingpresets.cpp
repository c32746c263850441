// The time-of-day lighting key tables (see lightingpresets.h).
#include "lot/lightingpresets.h"

#include <cstring>

namespace {

// Turns the literal rows below into one static key array and hands out views of it by house
// number. One loop writes each day row into three sections of the array and then overrides a few
// night intensities in the two indoor sections; a single row fills the dark section. The views
// hold addresses into the array, so they exist before the keys are written. Every lookup therefore
// calls the build step first, and a flag makes repeated calls do nothing.
constexpr u32 kDayFirst = 0;
// The sections lie back to back: 0 to 10, 11 to 21, 22 to 23 and 24 to 34. That makes 35 keys,
// which has to stay equal to kKeyCount; a longer section moves every start after it.
constexpr u32 kBrightFirst = 11;
constexpr u32 kDarkFirst = 22;
constexpr u32 kBrighterFirst = 24;
constexpr u32 kDayKeys = 11;
constexpr u32 kDarkKeys = 2;

ELightingKey gKeys[LightingPresets::kKeyCount];
// It is false before any static initialiser runs, so a lookup made during another file's start-up
// still builds the keys correctly.
bool         gBuilt = false;

const LightKeyTable kDay = {&gKeys[kDayFirst], kDayKeys};
const LightKeyTable kBright = {&gKeys[kBrightFirst], kDayKeys};
const LightKeyTable kDark = {&gKeys[kDarkFirst], kDarkKeys};
const LightKeyTable kBrighter = {&gKeys[kBrighterFirst], kDayKeys};

// One row of the day table: hour, sun colour and intensity, sky ambient colour and intensity, sun pitch and
// yaw, ambient colour and intensity, haze, step word, sun light colour and intensity, room light colour and
// intensity.
struct Row {
    f32 hour;
    f32 sun[4];
    f32 sky[4];
    f32 pitch;
    f32 yaw;
    f32 ambient[4];
    f32 haze;
    u32 step;
    f32 sunLight[4];
    f32 room[4];
};

// The rows are in ascending order of hour. Only the last one, hour 20, has step word 1; since the
// blend copies the word from the earlier key, it applies from 20:00 until the first key takes over
// again.
const Row kDayRows[kDayKeys] = {
    {0.0f, {0.35f, 0.65f, 1.0f, 0.41f}, {0.35f, 0.55f, 1.0f, 0.27f}, -75.0f, 109.0f, {0.59f, 0.67f, 1.0f, 0.45f},
     0.2f, 0, {0.52f, 0.57f, 0.87f, 0.61f}, {1.0f, 1.0f, 0.65f, 0.29f}},
    {4.0f, {0.49f, 0.66f, 0.8f, 0.44f}, {0.4f, 0.6f, 0.89f, 0.23f}, -75.0f, 109.0f, {0.59f, 0.7f, 1.0f, 0.45f},
     0.29f, 0, {0.52f, 0.57f, 0.87f, 0.6f}, {1.0f, 1.0f, 0.78f, 0.24f}},
    {4.5f, {0.45f, 0.7f, 1.0f, 0.4f}, {0.4f, 0.6f, 1.0f, 0.4f}, -75.0f, 109.0f, {0.4f, 0.6f, 1.0f, 0.4f},
     0.3f, 0, {0.45f, 0.7f, 1.0f, 0.4f}, {1.0f, 1.0f, 0.8f, 0.23f}},
    {5.0f, {0.94f, 0.7f, 0.45f, 0.45f}, {0.64f, 0.59f, 0.96f, 0.32f}, -19.0f, 113.0f, {0.73f, 0.63f, 0.91f, 0.4f},
     0.3f, 0, {0.99f, 0.89f, 0.76f, 0.24f}, {1.0f, 1.0f, 0.8f, 0.23f}},
    {6.0f, {1.0f, 0.7f, 0.41f, 0.75f}, {0.85f, 0.65f, 0.84f, 0.7f}, -30.0f, 106.0f, {0.72f, 0.68f, 1.0f, 0.7f},
     0.3f, 0, {0.89f, 0.62f, 0.45f, 0.75f}, {1.0f, 1.0f, 0.65f, 0.29f}},
    {7.0f, {1.0f, 0.8f, 0.4f, 0.9f}, {0.8f, 0.8f, 0.7f, 0.6f}, -36.0f, 95.0f, {0.8f, 0.8f, 0.7f, 0.6f},
     0.3f, 0, {1.0f, 0.8f, 0.4f, 0.9f}, {0.8f, 0.8f, 0.9f, 0.5f}},
    {12.0f, {1.0f, 0.8f, 0.6f, 1.0f}, {0.74f, 0.74f, 1.0f, 0.85f}, -64.0f, 34.0f, {0.8f, 0.8f, 0.88f, 0.85f},
     0.3f, 0, {1.0f, 1.0f, 0.8f, 1.0f}, {0.7f, 0.7f, 0.7f, 0.7f}},
    {17.0f, {1.0f, 0.6f, 0.25f, 0.96f}, {0.7f, 0.7f, 0.88f, 0.77f}, -56.0f, 0.0f, {0.7f, 0.7f, 1.0f, 0.85f},
     0.3f, 0, {1.0f, 0.8f, 0.4f, 1.0f}, {0.8f, 0.8f, 1.0f, 0.34f}},
    {18.0f, {1.0f, 0.5f, 0.0f, 1.0f}, {0.62f, 0.6f, 0.8f, 0.67f}, -43.0f, -47.0f, {0.77f, 0.62f, 0.9f, 0.82f},
     0.3f, 0, {1.0f, 0.7f, 0.46f, 1.07f}, {0.98f, 0.78f, 0.85f, 0.5f}},
    {19.0f, {0.93f, 0.4f, 0.77f, 0.56f}, {0.46f, 0.64f, 0.81f, 0.35f}, -19.0f, -54.0f, {0.87f, 0.87f, 1.0f, 0.59f},
     0.3f, 0, {0.93f, 0.67f, 0.84f, 0.74f}, {1.0f, 1.0f, 0.8f, 0.41f}},
    {20.0f, {0.7f, 0.7f, 1.0f, 0.4f}, {0.6f, 0.6f, 1.0f, 0.35f}, -40.0f, -53.0f, {0.6f, 0.6f, 1.0f, 0.35f},
     0.3f, 1, {0.7f, 0.7f, 1.0f, 0.4f}, {1.0f, 1.0f, 0.8f, 0.23f}},
};

const Row kDarkRow = {0.0f, {0.0f, 0.1f, 0.15f, 0.25f}, {0.0f, 0.1f, 0.15f, 0.15f}, -70.0f, 28.5f,
                      {0.62f, 0.62f, 0.75f, 0.6f}, 0.25f, 0, {0.45f, 0.55f, 0.8f, 0.8f}, {1.0f, 1.0f, 0.72f, 0.26f}};

// Copies the four bytes unchanged. A plain assignment to a floating-point field would convert 1 to
// 1.0f, which has a different bit pattern from the word 1.
void SetStepWord(ELightingDescription& d, u32 word) { std::memcpy(&d.stepValue, &word, sizeof(word)); }

void Fill(ELightingKey& key, const Row& row)
{
    // Clears whatever the row has no value for, so no key carries leftover bytes.
    std::memset(&key, 0, sizeof(key));
    ELightingDescription& d = key.fields;
    key.hour = row.hour;
    for (s32 c = 0; c < 3; ++c) {
        d.sunColour[c] = row.sun[c];
        d.skyAmbientColour[c] = row.sky[c];
        d.ambientColour[c] = row.ambient[c];
        d.sunLightColour[c] = row.sunLight[c];
        d.roomLightColour[c] = row.room[c];
    }
    d.sunIntensity = row.sun[3];
    d.skyAmbientIntensity = row.sky[3];
    d.sunPitch = row.pitch;
    d.sunYaw = row.yaw;
    d.ambientIntensity = row.ambient[3];
    d.haze = row.haze;
    SetStepWord(d, row.step);
    d.sunLightIntensity = row.sunLight[3];
    d.roomLightIntensity = row.room[3];
}

// The keys at hours 0, 4, 4.5, 5 and 20: the night keys whose ambient light the indoor tables raise.
bool IsNightKey(f32 hour) { return hour < 5.5f || hour >= 20.0f; }

void Build()
{
    // All three tables start from the same row, so a change to a day row also reaches both indoor
    // tables, except where an intensity is overridden below.
    for (u32 i = 0; i < kDayKeys; ++i) {
        Fill(gKeys[kDayFirst + i], kDayRows[i]);
        Fill(gKeys[kBrightFirst + i], kDayRows[i]);
        Fill(gKeys[kBrighterFirst + i], kDayRows[i]);
        const f32 hour = kDayRows[i].hour;
        // Exact comparison works because the hours are copied from literals that a float holds
        // exactly. At hour 0 the sun drops from 0.41 to 0.24 and the sky from 0.27 to 0.16; the
        // keys at 4.5, 5 and 20 keep the day values.
        if (hour == 0.0f || hour == 4.0f) {
            gKeys[kBrightFirst + i].fields.sunIntensity = 0.24f;
            gKeys[kBrightFirst + i].fields.skyAmbientIntensity = 0.16f;
        }
        // At hour 20, for example, the ambient intensity of 0.35 becomes 0.52 in one table and 0.6
        // in the other.
        if (IsNightKey(hour)) {
            gKeys[kBrightFirst + i].fields.ambientIntensity = 0.52f;
            gKeys[kBrighterFirst + i].fields.ambientIntensity = 0.6f;
        }
    }
    Fill(gKeys[kDarkFirst], kDarkRow);
    Fill(gKeys[kDarkFirst + 1], kDarkRow);
    // The second key differs from the first only in its hour, so blending between the two gives
    // the same light at any time.
    gKeys[kDarkFirst + 1].hour = 12.0f;
    gBuilt = true;
}

// The program's static initialiser.
struct StaticInit {
    StaticInit() { LightingPresets::Init(1, LightingPresets::kStaticPriority); }
} gStaticInit;

} // namespace

void LightingPresets::Init(u32 initialise, u32 priority)
{
    // Both arguments must match, otherwise the call does nothing. The built flag makes later calls
    // cheap and keeps the keys unchanged once handed out.
    if (initialise && priority == kStaticPriority && !gBuilt)
        Build();
}

const LightKeyTable& LightingPresets::ForHouse(s32 house)
{
    Init(1, kStaticPriority);   // a caller from another static initialiser may come first
    // House 0 becomes 1 and house 20 becomes 16; neither has a case of its own, so both get the
    // day table.
    const s32 n = house < 1 ? 1 : house > 16 ? 16 : house;
    switch (n) {
    case 5: return kBright;
    case 7: return kBrighter;
    case 12: return kDark;
    default: return kDay;
    }
}

const ELightingKey* LightingPresets::AllKeys()
{
    Init(1, kStaticPriority);
    return gKeys;
}

u32 LightingPresets::StepWord(const ELightingDescription& description)
{
    u32 word;
    std::memcpy(&word, &description.stepValue, sizeof(word));
    return word;
}
