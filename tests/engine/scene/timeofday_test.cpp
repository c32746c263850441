// Time-of-day lighting: the key blend (wrapping round midnight, hours before the first key, one-key tables),
// the dimming window, the settings exchange, the sun direction and what the evaluation sets in the level.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "heap_test_support.h"
#include "scene/e_level.h"
#include "scene/e_timeofday.h"

namespace timeofday_test {

// A key whose every field is `value` (the step value `step`).
ELightingKey Key(f32 hour, f32 value, f32 step)
{
    // Filling all keyed fields with one number makes expected results easy to read: between a key
    // of 0 and a key of 1, each blended field equals the weight on the second key.
    ELightingKey key;
    key.hour = hour;
    f32 fields[24];
    for (f32& field : fields)
        field = value;
    // The copy goes through a plain float array, so the size check must hold: a keyed field added
    // or removed stops the build here until the 24 is changed.
    static_assert(sizeof fields == sizeof key.fields, "24 keyed fields");
    std::memcpy(&key.fields, fields, sizeof fields);
    key.fields.stepValue = step;
    return key;
}

// Gives each test a new level and puts the global settings record back afterwards. ApplyTimeOfDay
// writes to that record, so without the restore one test's lighting, or its override flag, would
// leak into the next.
class TimeOfDayTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        saved = gLevelLightSettings;
        level = std::make_unique<ERLevel>();
    }
    void TearDown() override { gLevelLightSettings = saved; }

    // The level reads the keys from the fixture's copy, which outlives every evaluation of the test.
    void UseKeys(const ELightingKey* from, u32 count)
    {
        // Assigning may move the vector's storage, so the level's pointer is taken afterwards. A
        // second call in the same test replaces the first table.
        keys.assign(from, from + count);
        level->lightKeys = keys.data();
        level->lightKeyCount = count;
    }

    // Taken in SetUp before the test body runs, so it also shows the record's starting state.
    ELevelLightSettings      saved;
    std::vector<ELightingKey> keys;
    std::unique_ptr<ERLevel> level;
};

// Between 18.0 and 6.0 the blend spans 12 hours across midnight. At 20.0 it is 2 hours past the
// 18.0 key, so that key still weighs 1 - 2/12 = 10/12. The step value is not blended: it comes
// from the earlier key, and a key counts as the earlier one from its exact hour, so 18.0 already
// answers 22.
TEST_F(TimeOfDayTest, TheBlendRunsFromTheEarlierKeyToTheNextRoundMidnight)
{
    const ELightingKey table[2] = {Key(6.0f, 0.0f, 11.0f), Key(18.0f, 1.0f, 22.0f)};
    UseKeys(&table[0], 2);
    struct Case {
        f32 hour;
        f32 value;   // the weight on the 18.0 key
        f32 step;
    } cases[] = {
        {12.0f, 0.5f, 11.0f},
        {6.0f, 0.0f, 11.0f},
        {18.0f, 1.0f, 22.0f},
        {20.0f, 10.0f / 12.0f, 22.0f},
        {2.0f, 4.0f / 12.0f, 22.0f},      // before the first key: hour 26 between 18 and 30
        {0.0f, 6.0f / 12.0f, 22.0f},
        {5.999f, 0.001f / 12.0f, 22.0f},
    };
    for (const Case& c : cases) {
        ELightingDescription d;
        ASSERT_TRUE(EvaluateLightKeys(*level, &d, c.hour));
        EXPECT_NEAR(d.sunColour[0], c.value, 1e-5f) << c.hour;
        EXPECT_NEAR(d.roomLightIntensity, c.value, 1e-5f) << c.hour;
        // These two bounds have no tolerance, unlike the checks above: rounding in the blend must
        // not push a field even slightly outside the two key values.
        EXPECT_GE(d.haze, 0.0f) << c.hour << ": never past either key";
        EXPECT_LE(d.haze, 1.0f) << c.hour;
        EXPECT_EQ(d.stepValue, c.step) << c.hour;
    }
}

// Covers the intervals with no usable length, where a weight worked out by division would have
// nothing to divide by.
TEST_F(TimeOfDayTest, OneKeyOrKeysAtOneHourAnswerTheEarlierKey)
{
    const ELightingKey one[1] = {Key(9.0f, 0.7f, 3.0f)};
    UseKeys(&one[0], 1);
    // The hours lie before, at and after the only key, and all must give its values unchanged.
    for (f32 hour : {0.0f, 9.0f, 15.0f}) {
        ELightingDescription d;
        ASSERT_TRUE(EvaluateLightKeys(*level, &d, hour));
        EXPECT_FLOAT_EQ(d.ambientIntensity, 0.7f) << hour;
        EXPECT_EQ(d.stepValue, 3.0f) << hour;
    }
    // With both keys at 9.0, the last one in the table is in force at 4.0 (carried over from the
    // evening before) as well as at 12.0. The result is exactly its 0.8, with no drift towards the
    // 0.2 of the first key.
    const ELightingKey same[2] = {Key(9.0f, 0.2f, 1.0f), Key(9.0f, 0.8f, 2.0f)};
    UseKeys(&same[0], 2);
    ELightingDescription d;
    ASSERT_TRUE(EvaluateLightKeys(*level, &d, 4.0f));
    EXPECT_FLOAT_EQ(d.ambientIntensity, 0.8f);
    EXPECT_EQ(d.stepValue, 2.0f);
    ASSERT_TRUE(EvaluateLightKeys(*level, &d, 12.0f));
    EXPECT_FLOAT_EQ(d.ambientIntensity, 0.8f);
}

TEST_F(TimeOfDayTest, WithoutAKeyTableNothingIsEvaluated)
{
    ELightingDescription d;
    // A marker value that must still be there after both calls: with no table neither function
    // writes to the description, and the level's haze stays at 0.
    d.haze = 0.125f;
    EXPECT_FALSE(EvaluateLightKeys(*level, &d, 12.0f));
    ApplyTimeOfDay(*level, &d, 12.0f);
    EXPECT_EQ(d.haze, 0.125f);
    EXPECT_EQ(level->haze, 0.0f);
}

TEST_F(TimeOfDayTest, TheDimmingWindowRisesHoldsAndFalls)
{
    // The window is in minutes of the day while the hours are fractional: 600 to 720 is 10.0 to
    // 12.0. The factor climbs over the half hour before the start and falls over the half hour
    // after the end, so 9.6 gives (9.6 - 9.5) / 0.5 = 0.2 and 12.25 gives 0.5.
    const f32 window[2] = {600.0f, 720.0f};
    struct Case {
        f32 hour;
        f32 factor;
    } cases[] = {{9.4f, 0.0f},  {9.5f, 0.0f},  {9.6f, 0.2f},   {10.0f, 1.0f}, {11.0f, 1.0f},
                 {12.0f, 1.0f}, {12.25f, 0.5f}, {12.5f, 0.0f}, {13.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(DimFactor(window, c.hour), c.factor, 1e-5f) << c.hour;
    // A window starting at midnight begins half an hour before, the evening before.
    const f32 midnight[2] = {0.0f, 60.0f};
    EXPECT_EQ(DimFactor(midnight, 1.0f), 0.0f);
    // The rise runs from 23.5 to 24.0, so 23.75 is halfway up.
    EXPECT_NEAR(DimFactor(midnight, 23.75f), 0.5f, 1e-5f);
}

// Colours move towards their own luminance by the factor. At 0.5, the red channel goes from 1 to 1
// + (0.3 - 1) * 0.5 = 0.65, while the green channel rises from 0 to 0.3 * 0.5 = 0.15.
TEST_F(TimeOfDayTest, DimmingDesaturatesTheColoursAndHoldsDownTheIntensities)
{
    ELightingKey key = Key(0.0f, 0.0f, 0.0f);
    key.fields.sunColour[0] = 1.0f;               // pure red: luminance 0.3
    key.fields.sunLightColour[2] = 1.0f;          // pure blue: luminance 0.11
    key.fields.roomLightColour[1] = 1.0f;         // not dimmed
    key.fields.sunIntensity = 1.0f;
    key.fields.skyAmbientIntensity = 0.2f;        // already below what it would move to
    key.fields.ambientIntensity = 1.0f;
    key.fields.sunLightIntensity = 1.0f;
    key.fields.haze = 0.5f;
    // UseKeys copies the key, so every field has to be set before this call; later changes to the
    // local key would not reach the level.
    UseKeys(&key, 1);
    // The level keeps only a pointer to the window and is destroyed after the test body returns,
    // hence the static storage.
    static const f32 window[2] = {600.0f, 720.0f};
    level->dimWindow = window;
    ELightingDescription d;
    ApplyTimeOfDay(*level, &d, 12.25f);           // factor 0.5
    EXPECT_FLOAT_EQ(d.sunColour[0], 0.65f);
    EXPECT_FLOAT_EQ(d.sunColour[1], 0.15f);
    EXPECT_FLOAT_EQ(d.sunLightColour[2], 0.555f);
    EXPECT_FLOAT_EQ(d.roomLightColour[1], 1.0f);
    // Desaturating would have lifted this channel above zero, so it shows that the room light is
    // left alone.
    EXPECT_FLOAT_EQ(d.roomLightColour[0], 0.0f);
    EXPECT_FLOAT_EQ(d.sunIntensity, 0.65f);
    EXPECT_FLOAT_EQ(d.skyAmbientIntensity, 0.2f);
    EXPECT_FLOAT_EQ(d.ambientIntensity, 0.75f);
    EXPECT_FLOAT_EQ(d.sunLightIntensity, 0.75f);
    EXPECT_FLOAT_EQ(d.haze, 0.34f);
    // The same description is used again, and the full values return: each evaluation starts from
    // the keys, so dimming does not build up from call to call.
    ApplyTimeOfDay(*level, &d, 14.0f);            // outside the window
    EXPECT_FLOAT_EQ(d.sunColour[0], 1.0f);
    EXPECT_FLOAT_EQ(d.haze, 0.5f);
}

// Pitch gives the third component, sin(-30) = -0.5, and leaves cos(30) = 0.866 in the horizontal
// plane. The yaw of 0 plus the level's 90 turns all of that onto the second axis.
TEST_F(TimeOfDayTest, TheSunDirectionComesFromPitchAndYawWithTheLevelsOffset)
{
    ELightingKey key = Key(0.0f, 0.5f, 0.0f);
    key.fields.sunPitch = -30.0f;
    key.fields.sunYaw = 0.0f;
    UseKeys(&key, 1);
    level->yawOffset = 90.0f;
    ELightingDescription d;
    ApplyTimeOfDay(*level, &d, 8.0f);
    EXPECT_NEAR(level->sun.direction[0], 0.0f, 1e-6f);
    EXPECT_NEAR(level->sun.direction[1], 0.8660254f, 1e-6f);
    EXPECT_NEAR(level->sun.direction[2], -0.5f, 1e-6f);
    // Compared byte for byte: the sky lights must hold the very same direction as the sun light,
    // not one worked out separately with other rounding.
    EXPECT_EQ(std::memcmp(level->skyLights.direction, level->sun.direction, sizeof level->sun.direction), 0);
    EXPECT_EQ(gLevelLightSettings.yawOverride, 90.0f) << "the settings watch the level's yaw";
}

TEST_F(TimeOfDayTest, TheEvaluationSetsTheEmbeddedLightsTheSkyAndTheHaze)
{
    ELightingKey key = Key(0.0f, 0.0f, 0.0f);
    key.fields.sunColour[0] = 0.5f;
    key.fields.sunIntensity = 0.5f;
    key.fields.skyAmbientColour[2] = 0.8f;
    key.fields.skyAmbientIntensity = 0.5f;
    key.fields.ambientColour[1] = 0.3f;
    key.fields.ambientIntensity = 0.9f;
    key.fields.sunLightColour[0] = 0.7f;
    key.fields.sunLightIntensity = 1.5f;
    key.fields.haze = 0.4f;
    UseKeys(&key, 1);
    ELightingDescription d;
    ApplyTimeOfDay(*level, &d, 10.0f);
    // The sun and ambient lights keep colour and intensity apart, whereas the sky lights below
    // hold the product: 0.8 * 0.5 = 0.4 for the ambient and 0.5 * 0.5 = 0.25 for the directional
    // colour.
    EXPECT_EQ(level->sun.colour[0], 0.7f);
    EXPECT_EQ(level->sun.intensity, 1.5f);
    EXPECT_EQ(level->ambient.colour[1], 0.3f);
    EXPECT_EQ(level->ambient.intensity, 0.9f);
    EXPECT_EQ(level->haze, 0.4f);
    EXPECT_EQ(level->skyLights.ambient[2], 0.4f);
    EXPECT_EQ(level->skyLights.directionalColour[0], 0.25f);
    EXPECT_EQ(level->skyLights.hasDirectional, 1u);
    EXPECT_EQ(level->skyLights.pointCount, 0u);
    // The outdoors of the light grid follow on the level's next update.
    level->SetRoomCount(1);
    level->Update();
    f32 ambient[3], colour[3], direction[3];
    level->lightGrid.GetOutdoorLight(ambient, colour, direction);
    // The grid gets colour times intensity: 0.3 * 0.9 = 0.27 and 0.7 * 1.5 = 1.05. The second
    // shows that values above 1 are not clamped.
    EXPECT_FLOAT_EQ(ambient[1], 0.27f);
    EXPECT_FLOAT_EQ(colour[0], 1.05f);
}

// The settings record works in both directions. With the flag clear each evaluation writes its
// results there; with it set each evaluation reads from there instead of from the keys.
TEST_F(TimeOfDayTest, WithOverrideSetTheSettingsWinEveryFrameAndWithoutItTheyWatch)
{
    const ELightingKey table[2] = {Key(6.0f, 0.2f, 0.0f), Key(18.0f, 0.6f, 0.0f)};
    UseKeys(&table[0], 2);
    ELightingDescription d;
    ApplyTimeOfDay(*level, &d, 12.0f);
    // Noon is halfway between the keys at 6.0 and 18.0, so 0.2 and 0.6 blend to 0.4.
    EXPECT_FLOAT_EQ(gLevelLightSettings.sunLightIntensity, 0.4f);
    EXPECT_FLOAT_EQ(gLevelLightSettings.haze, 0.4f);

    gLevelLightSettings.override = 1;
    gLevelLightSettings.yawOverride = 180.0f;
    // Two different values in turn show that the settings are read again on each call, not just
    // when the flag is first set.
    for (f32 value : {0.9f, 0.1f}) {
        gLevelLightSettings.sunLightIntensity = value;
        gLevelLightSettings.haze = value;
        gLevelLightSettings.sunPitch = 0.0f;
        gLevelLightSettings.sunYaw = 0.0f;
        ApplyTimeOfDay(*level, &d, 12.0f);
        EXPECT_EQ(d.sunLightIntensity, value);
        EXPECT_EQ(level->sun.intensity, value);
        EXPECT_EQ(level->haze, value);
        // Pitch 0 and yaw 0 with the overriding 180 point the sun along the negative first axis,
        // although the level's own offset is 0.
        EXPECT_NEAR(level->sun.direction[0], -1.0f, 1e-6f) << "the overriding yaw";
    }
    // Once the flag is clear, the next evaluation overwrites what was set by hand, including the
    // yaw, which goes back to the level's offset of 0.
    gLevelLightSettings.override = 0;
    ApplyTimeOfDay(*level, &d, 12.0f);
    EXPECT_FLOAT_EQ(gLevelLightSettings.sunLightIntensity, 0.4f);
    EXPECT_EQ(gLevelLightSettings.yawOverride, 0.0f);
}

TEST_F(TimeOfDayTest, TheSettingsStartWithTheirTuningsAndCopies)
{
    const ELevelLightSettings fresh;
    const f32 tunings[16] = {1.0f, 1.0f, 0.8f, 0.2f, 1.46f, 0.94f, 1.53f, 0.05f,
                             0.1f, 0.25f, 0.32f, 0.34f, 0.45f, 0.16f, 0.0f, 0.5f};
    // A byte comparison of all 16 tunings, so their order in the record matters as much as their
    // values.
    EXPECT_EQ(std::memcmp(fresh.tunings, tunings, sizeof tunings), 0);
    EXPECT_EQ(fresh.outdoorFactor, 0.2f);
    EXPECT_EQ(fresh.override, 0u);
    EXPECT_EQ(fresh.haze, 0.5f);
    EXPECT_EQ(fresh.sunPitch, 0.0f);
    EXPECT_EQ(fresh.yawOverride, 0.0f);
    EXPECT_EQ(fresh.sunColour[2], 1.0f);
    EXPECT_EQ(fresh.roomLightIntensity, 1.0f);
    EXPECT_EQ(saved.outdoorFactor, 0.2f) << "the global record starts the same";
}

} // namespace timeofday_test
