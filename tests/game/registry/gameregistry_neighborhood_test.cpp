// What the game registry gives the neighbourhood below it from Init on: the two tutorial override options,
// the "HouseData" text of a family name marked with '#', and the zodiac sign of a neighbour's personality.
#include "registry_fixture.h"

#include "registry/zodiac.h"
#include "simulator/world/characterrecord.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"

using namespace registrytest;

namespace gameregistry_neighborhood_test {

class RegistryNeighborhoodTest : public RegistryFixture {
protected:
    void TearDown() override
    {
        Neighborhood::SetHooks(NeighborhoodHooks{});
        Neighbor::SetHooks(NeighborHooks{});
        RegistryFixture::TearDown();
    }
};

TEST_F(RegistryNeighborhoodTest, InitHandsTheNeighborhoodTheOverridesAndTheHouseDataTexts)
{
    Neighborhood::SetHooks(NeighborhoodHooks{});
    GameRegistry& r = WithUIText({{"HouseData", 44, {House("house3", u"Lakeside", u"By the lake", 0x1234, 77)}, true}});
    const NeighborhoodHooks& hooks = Neighborhood::GetHooks();
    ASSERT_NE(hooks.tutorialStageOverride, nullptr);
    ASSERT_NE(hooks.tutorialHouseOverride, nullptr);
    ASSERT_NE(hooks.resolveHouseDataText, nullptr);

    EXPECT_EQ(hooks.tutorialStageOverride(), 255) << "the option's default: no override";
    r.GetOptions().override_ngh_tutorial_stage = 2;
    r.GetOptions().override_ngh_tutorial_house = 5;
    EXPECT_EQ(hooks.tutorialStageOverride(), 2);
    EXPECT_EQ(hooks.tutorialHouseOverride(), 5);

    RefWString name(u"#house3");
    hooks.resolveHouseDataText(name);
    EXPECT_EQ(Str(name), u"#house3") << "before Start publishes the registry the name is left alone";
    gGameRegistry = &r;
    hooks.resolveHouseDataText(name);
    EXPECT_EQ(Str(name), u"Lakeside");
}

TEST_F(RegistryNeighborhoodTest, InitLetsACharacterRecordSetTheNeighborsZodiacSign)
{
    // Traits 6, 2, 5, 7, 3 of the personality as the profiles of the first and of the fifth sign.
    struct Case {
        s16 personality[6];   // fields 2..7
        s16 sign;
    } const cases[] = {
        {{300, 600, 0, 300, 800, 500}, 1},
        {{300, 400, 0, 400, 1000, 400}, 5},
    };
    CharacterRecord record;
    for (s32 i = 0; i < 6; ++i)
        record.personality[i] = cases[0].personality[i];

    // Without the registry's hook the field is left as it was.
    Neighbor::SetHooks(NeighborHooks{});
    Neighbor before;
    before.SetPersonData(Neighbor::kFieldZodiac, 9);
    before.FromCharacterRecord(record);
    EXPECT_EQ(before.GetPersonData(Neighbor::kFieldZodiac), 9);

    WithUIText({});
    for (const Case& c : cases) {
        for (s32 i = 0; i < 6; ++i)
            record.personality[i] = c.personality[i];
        Neighbor neighbor;
        neighbor.SetPersonData(Neighbor::kFieldZodiac, 9);
        neighbor.FromCharacterRecord(record);
        EXPECT_EQ(neighbor.GetPersonData(Neighbor::kFieldZodiac), c.sign);
        EXPECT_EQ(neighbor.GetPersonData(Neighbor::kFieldZodiac),
                  PersonalityToZodiacSign(neighbor.GetPersonDataBlock()));
        EXPECT_EQ(neighbor.GetDataVersion(), Neighbor::kDataVersion);
    }
}

} // namespace gameregistry_neighborhood_test
