// What the game registry gives the neighbourhood below it from Init on: the two tutorial override options and
// the "HouseData" text of a family name marked with '#'.
#include "registry_fixture.h"

#include "simulator/world/neighborhood.h"

using namespace registrytest;

namespace {

class RegistryNeighborhoodTest : public RegistryFixture {
protected:
    void TearDown() override
    {
        Neighborhood::SetHooks(NeighborhoodHooks{});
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

} // namespace
