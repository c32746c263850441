/*
 * Checks the keyed lighting tables that the houses share and the blending between their keys.
 * Evaluate fetches a house's table, hangs it on a bare level and asks EvaluateLightKeys for one
 * hour; several tests compare the result with the key that KeyAt finds in the same table. The step
 * word is checked apart from the blended fields, because it is carried over from a key and not
 * mixed. The closing test goes through a whole lot level, so it sets the fixture's clock and calls
 * Update before it reads the lighting.
 */
#include "lot_fixture.h"

#include <cmath>
#include <cstring>

#include "lot/lightingpresets.h"

namespace lottest {
namespace lightingpresets_test {

// Matches the hour exactly, which works for whole hours such as 12.0. The result points into the
// table itself and is null when no key has that hour.
const ELightingKey* KeyAt(const LightKeyTable& table, f32 hour)
{
    for (u32 i = 0; i < table.count; ++i)
        if (table.keys[i].hour == hour)
            return &table.keys[i];
    return nullptr;
}

// Every blended field within float rounding, the step word exactly.
bool SameDescription(const ELightingDescription& a, const ELightingDescription& b)
{
    constexpr u32 kFields = sizeof(ELightingDescription) / sizeof(f32);
    f32 x[kFields], y[kFields];
    std::memcpy(x, &a, sizeof(x));
    std::memcpy(y, &b, sizeof(y));
    for (u32 i = 0; i < kFields; ++i)
        if (std::fabs(x[i] - y[i]) > 1e-6f && &x[i] != reinterpret_cast<const f32*>(&a.stepValue))
            return false;
    return LightingPresets::StepWord(a) == LightingPresets::StepWord(b);
}

// The level borrows the table's keys without copying them. A failed evaluation is reported by
// EXPECT_TRUE, since gtest's fatal assertions cannot be used in a function that returns a value,
// and the zeroed description is then handed back.
ELightingDescription Evaluate(s32 house, f32 hour)
{
    ERLevel level;
    const LightKeyTable& table = LightingPresets::ForHouse(house);
    level.lightKeys = table.keys;
    level.lightKeyCount = table.count;
    ELightingDescription out = {};
    EXPECT_TRUE(EvaluateLightKeys(level, &out, hour));
    return out;
}

TEST(LightingPresets, HousesUseTheirTablesAndNumbersOutsideAreClamped)
{
    const ELightingKey* all = LightingPresets::AllKeys();
    // Each row is a house, then the offset of its first key from AllKeys and its key count. The
    // four tables lie end to end at 0, 11, 22 and 24; houses 0 and 40 clamp to 1 and 16, which
    // both use the first.
    const std::pair<s32, std::pair<u32, u32>> cases[] = {
        {1, {0, 11}}, {8, {0, 11}}, {16, {0, 11}}, {5, {11, 11}}, {12, {22, 2}}, {7, {24, 11}},
        {0, {0, 11}}, {40, {0, 11}},
    };
    for (const auto& [house, expected] : cases) {
        const LightKeyTable& table = LightingPresets::ForHouse(house);
        EXPECT_EQ(table.keys, all + expected.first) << house;
        EXPECT_EQ(table.count, expected.second) << house;
    }
}

TEST(LightingPresets, KeysAscendFromHourZeroAndCarryWholeStepWords)
{
    // One house for each of the four tables.
    for (s32 house : {1, 5, 7, 12}) {
        const LightKeyTable& table = LightingPresets::ForHouse(house);
        EXPECT_EQ(table.keys[0].hour, 0.0f);
        for (u32 i = 1; i < table.count; ++i)
            EXPECT_GT(table.keys[i].hour, table.keys[i - 1].hour) << house;
        for (u32 i = 0; i < table.count; ++i) {
            const u32 word = LightingPresets::StepWord(table.keys[i].fields);
            EXPECT_EQ(word, table.keys[i].hour == 20.0f ? 1u : 0u) << house << " key " << i;
        }
    }
}

TEST(LightingPresets, AtNoonTheDayTableGivesItsNoonKey)
{
    const ELightingKey* noon = KeyAt(LightingPresets::ForHouse(8), 12.0f);
    ASSERT_NE(noon, nullptr);
    EXPECT_TRUE(SameDescription(Evaluate(8, 12.0f), noon->fields));
    EXPECT_FLOAT_EQ(noon->fields.sunPitch, -64.0f);
    EXPECT_FLOAT_EQ(noon->fields.roomLightIntensity, 0.7f);
}

TEST(LightingPresets, TheDarkTableIsTheSameAtEveryHour)
{
    const ELightingKey& dark = LightingPresets::ForHouse(12).keys[0];
    EXPECT_FLOAT_EQ(dark.fields.sunYaw, 28.5f);
    EXPECT_FLOAT_EQ(dark.fields.ambientIntensity, 0.6f);
    // Steps of 0.75 are exact in binary, so this samples 32 hours from 0.0 to 23.25 without drift.
    for (f32 hour = 0.0f; hour < 24.0f; hour += 0.75f)
        EXPECT_TRUE(SameDescription(Evaluate(12, hour), dark.fields)) << hour;
}

TEST(LightingPresets, NightAmbientLightDependsOnTheHousesTable)
{
    const std::pair<s32, f32> cases[] = {{5, 0.52f}, {7, 0.6f}, {8, 0.45f}};
    for (const auto& [house, ambient] : cases)
        EXPECT_FLOAT_EQ(Evaluate(house, 2.0f).ambientIntensity, ambient) << house;
    EXPECT_FLOAT_EQ(Evaluate(5, 2.0f).sunIntensity, 0.24f) << "house 5's dimmer night sun";
    EXPECT_FLOAT_EQ(Evaluate(5, 12.0f).ambientIntensity, 0.85f) << "the day keys are the day table's";
}

TEST(LightingPresets, TheStepWordIsCopiedFromTheEarlierKeyNeverBlended)
{
    // 22:00 lies halfway from the 20:00 key to midnight, counted as 24:00, so the ambient light is
    // the plain mean of the two keys.
    const ELightingDescription late = Evaluate(8, 22.0f);
    EXPECT_EQ(LightingPresets::StepWord(late), 1u) << "between the 20:00 key (1) and midnight (0)";
    const LightKeyTable& day = LightingPresets::ForHouse(8);
    const ELightingKey* eight = KeyAt(day, 20.0f);
    const ELightingKey* midnight = KeyAt(day, 0.0f);
    EXPECT_FLOAT_EQ(late.ambientIntensity, (eight->fields.ambientIntensity + midnight->fields.ambientIntensity) / 2);
    EXPECT_EQ(LightingPresets::StepWord(Evaluate(8, 19.5f)), 0u);
    EXPECT_EQ(LightingPresets::StepWord(Evaluate(8, 6.5f)), 0u);
}

TEST_F(LotTest, TheLotLevelLightsHouseEightAtNoonWithTheNoonKey)
{
    Make(8);
    SetClock(12, 0);
    lot->Update();
    const ELightingKey* noon = KeyAt(LightingPresets::ForHouse(8), 12.0f);
    EXPECT_FLOAT_EQ(lot->GetLighting().sunIntensity, noon->fields.sunIntensity);
    EXPECT_FLOAT_EQ(lot->GetLighting().ambientIntensity, noon->fields.ambientIntensity);
    EXPECT_FLOAT_EQ(lot->GetLighting().roomLightColour[0], noon->fields.roomLightColour[0]);
}

} // namespace lottest

} // namespace lightingpresets_test
