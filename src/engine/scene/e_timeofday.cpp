// Time-of-day lighting (see scene/e_timeofday.h).
#include "scene/e_timeofday.h"

#include <cmath>
#include <cstring>

#include "scene/e_level.h"

// Blends the level's lighting keys for an hour, greys and dims the result inside the dimming
// window, exchanges it with the shared settings record, then writes the level's sun, ambient
// light, haze and sky light set. ApplyTimeOfDay keeps that order: an override lands after the
// dimming, so its values reach the lights undimmed, and the sun direction is computed from
// whichever pitch and yaw came out of the exchange. The settings record is global, so every level
// evaluated shares it.
ELevelLightSettings gLevelLightSettings;

namespace {

// The blend copies the description to and from a flat float array, so a new field has to be an f32
// and has to raise this count.
constexpr u32 kFields = 24;
static_assert(sizeof(ELightingDescription) == kFields * sizeof(f32), "the description is 24 floats");

constexpr f32 kDegrees = 0.017453292f;
constexpr f32 kDimSunFloor = 0.3f;          // what dimmed sun and sky intensities move towards
constexpr f32 kDimLightFloor = 0.5f;        // what dimmed ambient and sun-light intensities move towards
constexpr f32 kDimHaze = 0.18f;

void ToFloats(const ELightingDescription& d, f32* out) { std::memcpy(out, &d, sizeof d); }
void FromFloats(const f32* in, ELightingDescription& d) { std::memcpy(&d, in, sizeof d); }

f32 Luminance(const f32* c) { return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]; }

f32 DimIntensity(f32 value, f32 f, f32 floor)
{
    // Moves towards the floor but never raises the value: at f = 1 with floor 0.3, 0.8 becomes
    // 0.3, while 0.2 stays 0.2.
    const f32 dimmed = (1.0f - f) * value + floor * f;
    return dimmed < value ? dimmed : value;
}

void CopyRgb(f32* out, const f32* in) { std::memcpy(out, in, 3 * sizeof(f32)); }

// The settings' copies of the description's fields, taken (override set) or given by the exchange.
void Exchange(ELightingDescription& d, ELevelLightSettings& s)
{
    // Pairs the fields one by one because the two structs order them differently. stepValue has no
    // copy in the settings, so an override cannot change it.
    struct Pair {
        f32* description;
        f32* settings;
        u32  count;
    } const pairs[] = {
        {d.sunColour, s.sunColour, 3},
        {&d.sunIntensity, &s.sunIntensity, 1},
        {d.skyAmbientColour, s.skyAmbientColour, 3},
        {&d.skyAmbientIntensity, &s.skyAmbientIntensity, 1},
        {&d.sunPitch, &s.sunPitch, 1},
        {&d.sunYaw, &s.sunYaw, 1},
        {d.sunLightColour, s.sunLightColour, 3},
        {&d.sunLightIntensity, &s.sunLightIntensity, 1},
        {d.ambientColour, s.ambientColour, 3},
        {&d.ambientIntensity, &s.ambientIntensity, 1},
        {d.roomLightColour, s.roomLightColour, 3},
        {&d.roomLightIntensity, &s.roomLightIntensity, 1},
        {&d.haze, &s.haze, 1},
    };
    for (const Pair& p : pairs) {
        if (s.override)
            std::memcpy(p.description, p.settings, p.count * sizeof(f32));
        else
            std::memcpy(p.settings, p.description, p.count * sizeof(f32));
    }
}

} // namespace

void EDesaturate(f32* rgb, f32 f)
{
    // Taken before the loop, which overwrites the channels it is computed from.
    const f32 grey = Luminance(rgb);
    for (u32 i = 0; i < 3; ++i)
        rgb[i] += (grey - rgb[i]) * f;
}

bool EvaluateLightKeys(const ERLevel& level, ELightingDescription* out, f32 hour)
{
    const ELightingKey* keys = level.lightKeys;
    const u32 n = level.lightKeyCount;
    if (!keys || n == 0)
        return false;
    const EKeyPair pair = EFindKeyPair(n, hour, [keys](u32 i) { return keys[i].hour; });
    const ELightingKey& previous = keys[pair.previous];
    const ELightingKey& next = keys[pair.next];
    const f32 w = pair.weight;
    f32 a[kFields], b[kFields], result[kFields];
    ToFloats(previous.fields, a);
    ToFloats(next.fields, b);
    // The weight belongs to the earlier key: with keys at 6 and 18, hour 9 gives w = (18 - 9) / 12
    // = 0.75.
    for (u32 k = 0; k < kFields; ++k)
        result[k] = w * a[k] + (1.0f - w) * b[k];
    FromFloats(result, *out);
    out->stepValue = previous.fields.stepValue;
    return true;
}

f32 DimFactor(const f32* window, f32 hour)
{
    // The ramp up begins half an hour before the window and the ramp down ends half an hour after
    // it. Window 600 to 720 gives start 9.5 and length 2: 0.5 at 9.75, 1 from 10 to 12, 0.5 at
    // 12.25, 0 from 12.5.
    f32 start = window[0] / 60.0f - 0.5f;
    if (start < 0.0f)
        start += 24.0f;
    const f32 u = hour - start;
    const f32 length = (window[1] - window[0]) / 60.0f;
    if (!(u > 0.0f))
        return 0.0f;
    if (u < 0.5f)
        return 2.0f * u;
    const f32 v = u - 0.5f;
    if (v < length)
        return 1.0f;
    if (v - length < 0.5f)
        return 1.0f - 2.0f * (v - length);
    return 0.0f;
}

void ApplyTimeOfDay(ERLevel& level, ELightingDescription* out, f32 hour)
{
    ELightingDescription& d = *out;
    if (!EvaluateLightKeys(level, out, hour))
        return;
    if (level.dimWindow) {
        const f32 f = DimFactor(level.dimWindow, hour);
        if (f != 0.0f) {
            // The room light's colour and intensity take no part in the dimming.
            EDesaturate(d.sunColour, f);
            EDesaturate(d.skyAmbientColour, f);
            EDesaturate(d.ambientColour, f);
            EDesaturate(d.sunLightColour, f);
            d.sunIntensity = DimIntensity(d.sunIntensity, f, kDimSunFloor);
            d.skyAmbientIntensity = DimIntensity(d.skyAmbientIntensity, f, kDimSunFloor);
            d.ambientIntensity = DimIntensity(d.ambientIntensity, f, kDimLightFloor);
            d.sunLightIntensity = DimIntensity(d.sunLightIntensity, f, kDimLightFloor);
            // Unlike the intensities, haze can also rise: at f = 1 both 0.5 and 0.1 end at 0.18.
            d.haze += (kDimHaze - d.haze) * f;
        }
    }
    ELevelLightSettings& s = gLevelLightSettings;
    Exchange(d, s);
    // yawOverride replaces the level's offset, not the keyed sunYaw, which Exchange has already
    // handled. Mirroring the offset while override is clear means that setting it later starts
    // from the last offset used.
    f32 yaw = level.yawOffset;
    if (s.override)
        yaw = s.yawOverride;
    else
        s.yawOverride = level.yawOffset;
    const f32 p = d.sunPitch * kDegrees;
    const f32 y = (yaw + d.sunYaw) * kDegrees;
    // A unit vector with z up: pitch 90 gives (0, 0, 1), pitch 0 with total yaw 90 gives (0, 1,
    // 0).
    const f32 direction[3] = {std::cos(p) * std::cos(y), std::cos(p) * std::sin(y), std::sin(p)};

    CopyRgb(level.sun.direction, direction);
    CopyRgb(level.sun.colour, d.sunLightColour);
    level.sun.intensity = d.sunLightIntensity;
    CopyRgb(level.ambient.colour, d.ambientColour);
    level.ambient.intensity = d.ambientIntensity;
    level.haze = d.haze;

    ELightSet& sky = level.skyLights;
    // Intensities are multiplied into the colours here, whereas the embedded lights keep them
    // apart. The directional part uses sunColour, not the sunLightColour given to level.sun.
    for (u32 i = 0; i < 3; ++i) {
        sky.ambient[i] = d.skyAmbientColour[i] * d.skyAmbientIntensity;
        sky.directionalColour[i] = d.sunColour[i] * d.sunIntensity;
        sky.direction[i] = direction[i];
    }
    sky.hasDirectional = 1;
    sky.pointCount = 0;
}
