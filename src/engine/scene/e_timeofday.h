// Time-of-day lighting: a level's sun and ambient light follow the hour.
//
// The level's owner gives it a table of lighting keys by hour (ELightingKey, owned by the caller, ascending
// hours in 0..24) and optionally a dimming window in minutes of the day; once a frame it asks the level to
// evaluate them for the current hour (ApplyTimeOfDay). The result sets the level's embedded sun and ambient
// lights, its sky light set and the shared settings record, through which a tuning screen can watch the
// values, or, with `override` set, replace them on every frame.
//
// The key blend runs from the last key at or before the hour to the first key after it, the table wrapping
// round midnight. An hour before the first key counts as that hour + 24, so that it blends between the last
// key and the first instead of running past them; a table of one key, or of keys at one hour, answers its
// earlier key. Application thread only.
#pragma once

#include "base/e_types.h"

class ERLevel;

// The lighting description: the evaluated result, and the keyed part of a key.
struct ELightingDescription {
    f32 sunColour[3];
    f32 sunIntensity;
    f32 skyAmbientColour[3];
    f32 skyAmbientIntensity;
    f32 sunPitch;                   // degrees
    f32 sunYaw;                     // degrees
    f32 ambientColour[3];
    f32 ambientIntensity;
    f32 haze;
    f32 stepValue;                  // not blended: the earlier key's
    f32 sunLightColour[3];
    f32 sunLightIntensity;
    f32 roomLightColour[3];
    f32 roomLightIntensity;
};

// One key: the hour, then the 24 keyed fields.
struct ELightingKey {
    f32                  hour;
    ELightingDescription fields;
};

// The shared tuning and watch record.
struct ELevelLightSettings {
    static constexpr u32 kTunings = 16;

    f32 tunings[kTunings] = {1.0f, 1.0f, 0.8f, 0.2f, 1.46f, 0.94f, 1.53f, 0.05f,
                             0.1f, 0.25f, 0.32f, 0.34f, 0.45f, 0.16f, 0.0f, 0.5f};
    f32 outdoorFactor = 0.2f;       // how much of its openings' light a room takes from the outdoors
    u32 override = 0;               // set: the copies below replace the evaluated values
    f32 sunColour[3] = {1.0f, 1.0f, 1.0f};
    f32 sunIntensity = 1.0f;
    f32 skyAmbientColour[3] = {1.0f, 1.0f, 1.0f};
    f32 skyAmbientIntensity = 1.0f;
    f32 sunPitch = 0.0f;
    f32 sunYaw = 0.0f;
    f32 yawOverride = 0.0f;
    f32 sunLightColour[3] = {1.0f, 1.0f, 1.0f};
    f32 sunLightIntensity = 1.0f;
    f32 ambientColour[3] = {1.0f, 1.0f, 1.0f};
    f32 ambientIntensity = 1.0f;
    f32 roomLightColour[3] = {1.0f, 1.0f, 1.0f};
    f32 roomLightIntensity = 1.0f;
    f32 haze = 0.5f;
};

extern ELevelLightSettings gLevelLightSettings;

// Where an hour falls among `count` keys of ascending hours, read by `hourOf(i)` (the table wrapping round
// midnight): the earlier key, the later one and the weight of the earlier (the later takes 1 - weight). An hour
// before the first key counts as that hour + 24, so that it blends between the last key and the first instead
// of running past them; one key, or keys at one hour, give the earlier key the whole weight. Every table of
// keys by hour blends through it (the lighting keys, the lot's sky). `count` is not 0.
struct EKeyPair {
    u32 previous;
    u32 next;
    f32 weight;
};
template <typename HourOf> EKeyPair EFindKeyPair(u32 count, f32 hour, HourOf hourOf)
{
    u32 i = 0;
    while (i < count && !(hourOf(i) > hour))
        ++i;
    EKeyPair pair = {(i + count - 1) % count, i % count, 1.0f};
    const f32 h0 = hourOf(pair.previous);
    f32 h1 = hourOf(pair.next);
    if (h1 < h0)
        h1 += 24.0f;
    f32 t = hour;
    if (t < h0)
        t += 24.0f;
    if (h1 > h0)
        pair.weight = (h1 - t) / (h1 - h0);
    return pair;
}

// Moves the colour towards its grey (its luminance, 0.3 r + 0.59 g + 0.11 b) by f (0: as it is, 1: grey): the
// dimming of a rainy hour.
void EDesaturate(f32* rgb, f32 f);

// The key blend alone; false (the description untouched) when the level has no key table.
bool EvaluateLightKeys(const ERLevel& level, ELightingDescription* out, f32 hour);
// The dimming factor of the window (start, end in minutes of the day) at the hour: 0..1.
f32  DimFactor(const f32* window, f32 hour);
// The full evaluation: blend, dimming window, settings exchange, sun direction, the embedded lights and
// the sky light set. Nothing without a key table.
void ApplyTimeOfDay(ERLevel& level, ELightingDescription* out, f32 hour);
