// The handheld's go-to-lot map: unlocks with and without the progress family, the picked house's name and
// legend, skill numbers and titles, the current lot, statistics, and the map texture by mode.
#include "pda/map/goltarget.h"

#include <string>

#include "../pda_screen_answers.h"
#include "../../registry/registry_fixture.h"
#include "scene/e_level.h"
#include "lot/lotlevel.h"
#include "memory/e_heap.h"
#include "simulator/people/person.h"
#include "simulator/world/cakprogress.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/gameflowflags.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace goltarget_test {

using namespace registrytest;

// A "GoalsLegend" record whose field f reads "<key> f".
Record Legend(const std::string& key)
{
    // Fourteen text fields of four bytes each, at offsets 0 to 52, fill the 56 bytes given as the
    // record size of "GoalsLegend". The field number in the text shows which field a legend was
    // read from.
    Record record{key, {}};
    for (u32 field = 0; field < 14; ++field) {
        const std::string text = key + " " + std::to_string(field);
        record.fields.push_back(TextAt(4 * field, std::u16string(text.begin(), text.end())));
    }
    return record;
}

// The gaps matter to the tests: legends exist for "dist0" and "dist1", and names for houses 1, 15
// and 16, so the other houses show what happens without a record.
std::vector<Element> Tables()
{
    Element legends{"GoalsLegend", 56, {Legend("dist0"), Legend("dist1")}, true};
    return {legends,
            Strings("PDAStrings", {{"gol_skill_creative", u"Artist"}, {"gol_skill_physical", u"Athlete"},
                                   {"gol_skill_mental", u"Thinker"}}),
            Element{"HouseData", 44, {House("house 01", u"Sunny Side", u"", 0, 0), House("house 15", u"Old Mill", u"", 0, 0),
                                      House("house 16", u"Far End", u"", 0, 0)}, true}};
}

class MapTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        gGameRegistry = &WithUIText(Tables());
    }
    // The neighborhood and the person these globals point to are locals of a test and are gone by
    // now, so the pointers are cleared before another test can follow them.
    void TearDown() override
    {
        map.reset();
        gNeighborhood = nullptr;
        gGameFlowFlags = GameFlowFlags{};
        gGameRegistry->SetPlayerSelection(0, nullptr);
        PDAApplication::SetCurrent(2, 0);
        RegistryFixture::TearDown();
    }
    // The old map is destroyed before the new one is made. With the assignment alone the new map
    // would register its names first and the old one's destructor could then take them away.
    GOLTarget& Open(s32 player = 0)
    {
        map.reset();
        map = std::make_unique<GOLTarget>(player);
        return *map;
    }
    std::string Ask(const char* name) { return pdatest::Ask(*map, name); }
    std::u16string Text(const char* name) { return pdatest::Text(*map, name); }

    std::unique_ptr<GOLTarget> map;
};

TEST_F(MapTest, UnlocksFollowTheProgressFamilyExceptTheCameraExtras)
{
    const char* const followed[] = {"0GOL_map_unlock_1", "0GOL_map_unlock_14", "0GOL_lot_unlock_1", "0GOL_lot_unlock_12",
                                    "0GOL_cfMachine_9", "0GOL_vaz_unlock_3"};
    Neighborhood neighborhood;
    gNeighborhood = &neighborhood;
    Open();
    EXPECT_EQ(Ask("0GOL_exists"), "loaded");
    for (const char* name : followed)
        EXPECT_EQ(Ask(name), "0") << name << " without family 1";
    // These five answer "1" although no family has been created yet.
    for (s32 n = 1; n <= 5; ++n)
        EXPECT_EQ(Ask(("0GOL_eyetoy_unlock_" + std::to_string(n)).c_str()), "1") << n;

    ASSERT_NE(neighborhood.CreateProgressFamily(1), nullptr);
    // The map was not opened again, so the answers follow the neighborhood as it is when they are
    // read.
    for (const char* name : followed)
        EXPECT_EQ(Ask(name), "1") << name << " with the progress family";
    // Numbers just past the last one of their kind, and a zero: lots end at 12, the vaz unlocks at
    // 3 and the eyetoy unlocks at 5, and beyond that the answer stays "0" even with the progress
    // family.
    for (const char* name : {"0GOL_lot_unlock_13", "0GOL_vaz_unlock_4", "0GOL_eyetoy_unlock_6", "0GOL_lot_unlock_0"})
        EXPECT_EQ(Ask(name), "0") << name;
    EXPECT_EQ(PDAApplication::GetCurrent(0), GOLTarget::kApplicationId);
}

TEST_F(MapTest, AnOrdinaryFamilyOneUnlocksNothing)
{
    Neighborhood neighborhood;
    gNeighborhood = &neighborhood;
    Family* ordinary = neighborhood.CreateFamily();
    ASSERT_NE(ordinary, nullptr);
    ordinary->SetNumber(1);
    neighborhood.SortFamilies();
    // Makes sure that the lookup finds this family under number 1. The "0" below then comes from
    // the kind of family and not from its absence.
    ASSERT_EQ(neighborhood.GetFamilyByNumber(1), ordinary);
    Open();
    EXPECT_EQ(Ask("0GOL_map_unlock_2"), "0");
}

TEST_F(MapTest, ThePickedHouseNamesItselfAndTakesItsLegend)
{
    Open();
    // Nothing has been selected yet, so the map starts on house 1.
    EXPECT_EQ(Text("0GOL_lot_name"), u"Sunny Side");
    EXPECT_EQ(Text("0GOL_legend_1"), u"dist1 0") << "house 1's own element";
    // The legend numbers do not follow the order of the fields: legend 1 reads field 0, legend 2
    // field 4, legend 8 field 1 and legend 14 field 13.
    EXPECT_EQ(Text("0GOL_legend_2"), u"dist1 4");
    EXPECT_EQ(Text("0GOL_legend_8"), u"dist1 1");
    EXPECT_EQ(Text("0GOL_legend_14"), u"dist1 13");
    // The selection counts from zero, so "14" is house 15.
    map->SetVariable("0GOL_select_lot", "14");
    EXPECT_EQ(Text("0GOL_lot_name"), u"Old Mill");
    EXPECT_EQ(Text("0GOL_legend_1"), u"dist0 0") << "house 15: the default element";
    // "20" would be house 21; the name is held at the last house, 16.
    map->SetVariable("0GOL_select_lot", "20");
    EXPECT_EQ(Text("0GOL_lot_name"), u"Far End") << "the level name stops at house 16";
    // "1" is house 2. Unlike house 15 it does not fall back to the default element, so its legend
    // stays empty.
    map->SetVariable("0GOL_select_lot", "1");
    EXPECT_EQ(Text("0GOL_legend_3"), u"") << "house 2's own element is absent here: no record, the empty text";
}

TEST_F(MapTest, SkillsAndSkillTitlesComeFromTheSelectedPerson)
{
    Open();
    EXPECT_EQ(Ask("0GOL_skill_creative"), "0") << "no person selected";
    EXPECT_EQ(Text("0GOL_skilltitle_creative"), u"Artist 0");
    Person person;
    person.SetPersonData(GOLTarget::kCreativeField, 280);
    person.SetPersonData(GOLTarget::kPhysicalField, 95);
    person.SetPersonData(GOLTarget::kMentalField, 1000);
    gGameRegistry->SetPlayerSelection(0, &person);
    EXPECT_EQ(Ask("0GOL_skill_creative"), "280");
    EXPECT_EQ(Ask("0GOL_skill_physical"), "95");
    EXPECT_EQ(Ask("0GOL_skill_mental"), "1000");
    // The title is the word from the table followed by a level. The three levels fit whole
    // thirties of the skill: 280 / 30 gives 9, 95 / 30 gives 3 and 1000 / 30 gives 33.
    EXPECT_EQ(Text("0GOL_skilltitle_creative"), u"Artist 9");
    EXPECT_EQ(Text("0GOL_skilltitle_physical"), u"Athlete 3");
    EXPECT_EQ(Text("0GOL_skilltitle_mental"), u"Thinker 33");
}

TEST_F(MapTest, TheCurrentLotCountsFromZeroAndReadsZeroWithoutAHouse)
{
    Open();
    EXPECT_EQ(Ask("0GOL_current_lot"), "0");
    ERLevel* level = new ERLevel;
    LotLevel lot(0.5f, 0.5f, 7, level, 0, 0, 0, 0);
    level->Release();
    // The lot is a local, so the global has to be put back before it goes out of scope. The check
    // in between is an EXPECT, which does not leave the test when it fails, so the restore is
    // reached.
    LotLevel* before = gLotLevel;
    gLotLevel = &lot;
    // House 7 counted from zero. A "0" is also the answer without a lot, as checked above.
    EXPECT_EQ(Ask("0GOL_current_lot"), "6");
    gLotLevel = before;
}

TEST_F(MapTest, StatisticsAreTheCurrentFamilysStoredValues)
{
    Neighborhood neighborhood;
    gNeighborhood = &neighborhood;
    Open();
    EXPECT_EQ(Text("0GOL_stat_1"), u"0") << "no current family";
    CakProgress* household = static_cast<CakProgress*>(neighborhood.CreateProgressFamily(1));
    ASSERT_NE(household, nullptr);
    s16* value = nullptr;
    // Values are indexed from zero and statistics named from one, so value 3 is read as "stat_4".
    // The negative number checks that the sign survives.
    ASSERT_TRUE(household->GetValuePointer(3, &value));
    *value = -12;
    // Creating the family is not enough; the statistics follow the number stored here.
    gGameFlowFlags.currentFamily = 1;
    EXPECT_EQ(Text("0GOL_stat_4"), u"-12");
    EXPECT_EQ(Text("0GOL_stat_1"), u"0");
}

TEST_F(MapTest, TheMapTextureIsBoundInModeOneOnly)
{
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    Open(1);
    // The map starts in mode 1, so the texture is bound without a mode being set. The name carries
    // the player's digit, and player 0's name stays free.
    EXPECT_EQ(shaders->GetShaderId("1GOL_map"), GOLTarget::kMapTexture);
    EXPECT_EQ(shaders->Contains("0GOL_map"), 0u);
    map->SetVariable("1GOL_mode", "2");
    EXPECT_EQ(shaders->Contains("1GOL_map"), 0u);
    // A foreign shader is put under the name by hand. If setting mode 2 again repeated the
    // removal, this entry would vanish; a real change to mode 1 replaces it.
    shaders->RegisterById("1GOL_map", 0x1234, "elsewhere", 0);
    map->SetVariable("1GOL_mode", "2");
    EXPECT_EQ(shaders->GetShaderId("1GOL_map"), 0x1234u) << "the same mode again touches nothing";
    map->SetVariable("1GOL_mode", "1");
    EXPECT_EQ(shaders->GetShaderId("1GOL_map"), GOLTarget::kMapTexture);
    // Destroying the map has to move the heap's epoch on by exactly one, so the number is read
    // directly before it.
    const u32 epoch = EHeap::GetEpoch();
    map.reset();
    EXPECT_EQ(EHeap::GetEpoch(), epoch + 1);
    EXPECT_EQ(shaders->Contains("1GOL_map"), 0u) << "the map shader goes with the group";
}

} // namespace goltarget_test
