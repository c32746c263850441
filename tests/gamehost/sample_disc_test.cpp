// The sample disc as the generator wrote it, read back through the game's own readers: every resource of the
// generator's list is in the disc's index, its archive holds the very bytes written, and the set's reader
// makes a resource of them that consumes the whole entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "anim/e_ranim.h"
#include "audio/e_rambientscore.h"
#include "audio/e_dspadpcm.h"
#include "audio/e_rsoundevent.h"
#include "base/e_endian.h"
#include "data/e_rbinary.h"
#include "description/costumetable.h"
#include "description/grandparenttable.h"
#include "data/e_rcharacter.h"
#include "effects/e_rparticle.h"
#include "data/e_rdataset.h"
#include "data/e_rflash.h"
#include "heap_test_support.h"
#include "hud/hudtarget.h"
#include "graphics/e_shaderpass.h"
#include "material/e_rshader.h"
#include "font/e_rfont.h"
#include "material/e_rtexture.h"
#include "model/e_rmodel.h"
#include "data/e_quickdata.h"
#include "data/e_rquilltreeset.h"
#include "resource/e_resourceset.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"
#include "foundation/refstring.h"
#include "registry/stringtables.h"
#include "lot/lotlevel.h"
#include "lot/lotsky.h"
#include "lot/wallparts.h"
#include "lot/wallselection.h"
#include "sample_disc_support.h"
#include "sample_careers.h"
#include "sample_catalog.h"
#include "sample_cooking.h"
#include "sample_font.h"
#include "sample_hud.h"
#include "sample_loading.h"
#include "sample_lot.h"
#include "sample_neighborhood.h"
#include "sample_object_models.h"
#include "sample_object_shapes.h"
#include "sample_pda_tables.h"
#include "sample_sounds.h"
#include "sample_textures.h"
#include "sample_wants.h"
#include "sample_resources.h"
#include "../engine/material/image_texture_support.h"
#include "ui/cak/cakselection.h"
#include "simulator/objectdata/prepareddata.h"
#include "simulator/people/wantfear.h"
#include "simulator/people/wantfeardatabase.h"
#include "simulator/world/careermanager.h"
#include "tree_paths.h"

namespace sample_disc_test {

using sampletest::ArchivePath;
using sampletest::IndexEntry;
using sampletest::ReadFile;
using sampletest::SampleResources;
using sampledisc::Bytes;

class SampleDisc : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetResourceHeap(), 4u << 20);
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
        ERShader::InstallReader();
        ERModel::InstallReader();
        ERTexture::InstallReader();
        ERAnim::InstallReader();
        ERDataset::InstallReader();
        ERFont::InstallReader();
        ERQuickData::InstallReader();
        ERSoundEvent::InstallReaders();
        ERBinary::InstallReader();
        ERCharacter::InstallReader();
        ERLevel::InstallReader();
        ERQuillTreeSet::InstallReader();
        RParticle::InstallReader();
        ERAmbientScore::InstallReader();
        ERFlash::InstallReader();
        index = ReadFile(treepaths::SampleDisc() + "/data/index.ind");
        ASSERT_FALSE(index.empty()) << "no sample disc at " << treepaths::SampleDisc();
    }

    Bytes index;
};

TEST_F(SampleDisc, EveryResourceIsInTheIndexWithTheBytesWrittenAndItsReaderMakesIt)
{
    const auto resources = SampleResources();
    ASSERT_FALSE(resources.empty());
    // The sets a data set's members belong to are known to the loader, as in the game (the lot's preload data
    // sets hold tree sets, the camera's skeleton, shots and their names, the lot's level, wall pieces and floor
    // shaders, and the objects' shaders and models; a skin's data set its base pages; the global UI package the
    // HUD's movie).
    EResourceSet* memberSets[] = {&gQuillTreeSetSet, &gCharacterSet, &gAnimationSet, &gQuickDataSet,
                                  &gLevelSet,        &gModelSet,     &gShaderSet,    &gTextureSet, &gFlashSet};
    const char* memberSetNames[] = {"quilltreesets", "characters", "animations", "quickdatas", "levels", "models",
                                    "shaders",       "textures",   "flashes"};
    constexpr size_t kMemberSets = std::size(memberSets);
    for (size_t i = 0; i < kMemberSets; ++i)
        memberSets[i]->Init(memberSetNames[i]);
    struct Shut {
        EResourceSet** sets;
        ~Shut()
        {
            for (size_t i = 0; i < kMemberSets; ++i)
                sets[i]->Shutdown();
        }
    } shut{memberSets};
    for (const sampledisc::Resource& r : resources) {
        SCOPED_TRACE(std::string(r.set) + " " + std::to_string(r.id) + ": " + r.what);
        u32 offset = 0, size = 0;
        ASSERT_TRUE(IndexEntry(index, r.set, r.id, &offset, &size));
        const Bytes archive = ReadFile(ArchivePath(treepaths::SampleDisc(), r.set));
        ASSERT_LE(u64(offset) + size, archive.size());
        const Bytes stored(archive.begin() + offset, archive.begin() + offset + size);
        EXPECT_EQ(stored, r.bytes);

        EResourceSet* set = EGetResourceSet(r.set);
        ASSERT_NE(set, nullptr);
        streamtest::ByteStream stream(stored);
        EResource* made = set->Create(&stream, size, r.id);
        ASSERT_NE(made, nullptr) << "the reader refused it";
        EXPECT_EQ(stream.Tell(), size) << "the reader did not consume the whole entry";
        made->Release();
    }
}

TEST_F(SampleDisc, TheWantAndFearDatabaseLoadsThroughTheGamesReader)
{
    constexpr u32 kId = WantFearDatabase::kResourceId;
    u32 offset = 0, size = 0;
    ASSERT_TRUE(IndexEntry(index, "binaries", kId, &offset, &size));
    const Bytes archive = ReadFile(ArchivePath(treepaths::SampleDisc(), "binaries"));
    ASSERT_LE(u64(offset) + size, archive.size());
    streamtest::ByteStream stream(Bytes(archive.begin() + offset, archive.begin() + offset + size));
    auto* binary = EStorableCast<ERBinary>(gBinarySet.Create(&stream, size, kId));
    ASSERT_NE(binary, nullptr);
    ASSERT_NE(binary->data, nullptr);
    WantFearDatabase wants;
    EXPECT_EQ(wants.LoadPayload(binary->data, binary->size), 1);
    // What wants.txt gives, as the game's reader finds it: every want with its one definition and category,
    // the kinds the slots tell apart, the categories' icons and the skill targets' icons, each icon a picture
    // of the disc.
    sampledisc::WantsSource source;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadWantsSource(treepaths::SampleDiscSources(), &source, &problem)) << problem;
    ASSERT_GE(source.database.wants.size(), 7u) << "four wants and three fears fill a person's slots";
    EXPECT_EQ(wants.GetWantCount(), source.database.wants.size());
    const auto onDisc = [this](u32 shader) {
        u32 at = 0, bytes = 0;
        return IndexEntry(index, "shaders", shader, &at, &bytes);
    };
    u32 fears = 0, golds = 0;
    for (const wftest::Want& want : source.database.wants) {
        SCOPED_TRACE("want " + std::to_string(want.id));
        const u8* record = wants.FindWant(want.id);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(wants.GetDefinitionCount(record), 1u);
        WantFear entry;
        entry.Init(want.id, 0, wants.GetDefinition(record, 0), 0);
        const wftest::Definition& given = want.definitions[0];
        EXPECT_EQ(entry.GetTarget(), given.target);
        EXPECT_EQ(WantFearFields::DefinitionPoints(entry.GetDefinition()), given.points);
        const u8* category = wants.FindCategory(given.category);
        ASSERT_NE(category, nullptr);
        fears += entry.IsFear() ? 1 : 0;
        golds += entry.IsGold() ? 1 : 0;
        EXPECT_EQ(entry.IsGold(), want.flags == 1);
        EXPECT_NE(entry.GetIconId(), WantFearDatabase::kDefaultIcon) << "each want has an icon of its own";
        EXPECT_TRUE(onDisc(entry.GetIconId()));
        EXPECT_TRUE(onDisc(entry.GetBackgroundIconId()));
    }
    EXPECT_GE(fears, 3u);
    EXPECT_GE(golds, 1u);
    // A skill want shows its skill's icon, not its category's.
    const u8* cooking = wants.FindWant(2);
    ASSERT_NE(cooking, nullptr);
    WantFear skill;
    skill.Init(2, 0, wants.GetDefinition(cooking, 0), 0);
    EXPECT_EQ(skill.GetIconId(), wants.GetTargetIcon(WantFear::kPlaceholderSkill, 10));
    EXPECT_NE(skill.GetIconId(), WantFearFields::CategoryIcon(skill.GetCategory()));
    EXPECT_TRUE(onDisc(WantFearDatabase::kDefaultIcon));
    binary->Release();
}

// The payload of a "binaries" resource of the disc, read through the set's reader.
Bytes DiscBinary(const Bytes& index, u32 id)
{
    u32 offset = 0, size = 0;
    if (!IndexEntry(index, "binaries", id, &offset, &size))
        return {};
    const Bytes archive = ReadFile(ArchivePath(treepaths::SampleDisc(), "binaries"));
    if (u64(offset) + size > archive.size())
        return {};
    streamtest::ByteStream stream(Bytes(archive.begin() + offset, archive.begin() + offset + size));
    auto* binary = EStorableCast<ERBinary>(gBinarySet.Create(&stream, size, id));
    if (!binary)
        return {};
    Bytes payload = binary->data ? Bytes(binary->data, binary->data + binary->size) : Bytes();
    binary->Release();
    return payload;
}

TEST_F(SampleDisc, TheCostumeAndGrandparentTablesReadBackThroughTheGamesTables)
{
    const Bytes costumeBlob = DiscBinary(index, CostumeTable::kResourceId);
    ASSERT_FALSE(costumeBlob.empty());
    CostumeTable costumes;
    ASSERT_TRUE(costumes.ReadBlob(costumeBlob.data(), u32(costumeBlob.size())));
    EXPECT_EQ(costumes.Count(true), CostumeTable::kCostumeCount);
    EXPECT_EQ(costumes.Count(false), CostumeTable::kCostumeCount);
    // costumes.txt dresses the female swimsuit with earrings and the male workout clothes with a belt.
    ASSERT_NE(costumes.Find(false, "swimsuit"), nullptr);
    EXPECT_EQ(costumes.Find(false, "swimsuit")->necklaceEarring, 1);
    EXPECT_EQ(costumes.Find(true, "workout")->belt, 1);
    KinDescription naked;
    naked.InitNakedBase(true);
    EXPECT_EQ(costumes.Find(true, "robot")->lowerBody, naked.lowerBody) << "an undressed costume is the bare body";

    const Bytes grandparentBlob = DiscBinary(index, GrandparentTable::kResourceId);
    ASSERT_FALSE(grandparentBlob.empty());
    GrandparentTable grandparents;
    ASSERT_TRUE(grandparents.ReadBlob(grandparentBlob.data(), u32(grandparentBlob.size())));
    ASSERT_EQ(grandparents.Count(false), GrandparentTable::kEntryCount);
    ASSERT_EQ(grandparents.Count(true), GrandparentTable::kEntryCount);
    const KinDescription& mae = *grandparents.Get(false, 3)->description;
    EXPECT_EQ(std::u16string(mae.firstName), u"Mae");
    EXPECT_EQ(mae.skinColor, 4);
    EXPECT_EQ(std::u16string(grandparents.Get(true, 0)->description->firstName), u"Otto");
    EXPECT_EQ(std::u16string(grandparents.Get(true, 1)->description->firstName), u"grandpa");
}

TEST_F(SampleDisc, TheUIStringsReadBackThroughTheGamesStringTables)
{
    u32 offset = 0, size = 0;
    ASSERT_TRUE(IndexEntry(index, "quickdatas", EResourceNameToId("lopaui"), &offset, &size));
    const Bytes archive = ReadFile(treepaths::SampleDisc() + "/data/quickdat.arc");
    ASSERT_LE(u64(offset) + size, archive.size());
    streamtest::ByteStream stream(Bytes(archive.begin() + offset, archive.begin() + offset + size));
    auto* text = static_cast<ERQuickData*>(gQuickDataSet.Create(&stream, size, EResourceNameToId("lopaui")));
    ASSERT_NE(text, nullptr);
    const StringTables tables(text, nullptr);

    // Each source's texts read back from its element: the UI strings, the HUD's and the handheld's.
    for (const char* element : {"NewUIStrings", "HUDStrings", "PDAStrings"}) {
        SCOPED_TRACE(element);
        const bool keyed = std::string(element) != "NewUIStrings";
        const char* file = std::string(element) == "HUDStrings" ? "/hud_strings.txt"
                           : keyed                                ? "/pda_strings.txt"
                                                                : "/ui_strings.txt";
        std::ifstream source(treepaths::SampleDiscSources() + file);
        std::string line;
        int checked = 0;
        while (std::getline(source, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            const size_t tab = line.find('\t');
            ASSERT_NE(tab, std::string::npos) << line;
            RefWString read;
            if (keyed)
                EXPECT_TRUE(tables.GetString(element, line.substr(0, tab).c_str(), read)) << line.substr(0, tab);
            else
                tables.GetUIString(line.substr(0, tab).c_str(), read);
            std::string ascii;
            for (u32 i = 0; i < read.Length(); ++i)
                ascii.push_back(char(read.CStr()[i]));
            EXPECT_EQ(ascii, line.substr(tab + 1)) << line.substr(0, tab);
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
    RefWString missing;
    EXPECT_FALSE(tables.GetString("HUDStrings", "no_such_key", missing));
    EXPECT_EQ(missing.Length(), 0u);
    // A key the table does not have reads as the fallback text, as the game shows it.
    RefWString fallback, unknown;
    tables.GetUIString("deprecated_string_message", fallback);
    tables.GetUIString("no_such_key", unknown);
    EXPECT_GT(fallback.Length(), 0u);
    EXPECT_EQ(unknown, fallback);
    text->Release();
}

// The HUD's movie on the disc: its package holds the least the HUD needs of it (the names it reads and
// writes, the icons the HUD binds pictures under and the functions the HUD calls), as texts of its image;
// the global UI package, which the HUD holds while it lives, carries the same package.
TEST_F(SampleDisc, TheHudsMovieHoldsTheNamesTheHudUsesAndRidesInTheGlobalUIPackage)
{
    u32 offset = 0, size = 0;
    ASSERT_TRUE(IndexEntry(index, "flashes", EResourceNameToId("q7x_hud"), &offset, &size));
    const Bytes archive = ReadFile(ArchivePath(treepaths::SampleDisc(), "flashes"));
    ASSERT_LE(u64(offset) + size, archive.size());
    const std::string package(archive.begin() + offset, archive.begin() + offset + size);
    // The clock is read from the UI variables the HUD writes ("hours", "mins", "meridian").
    std::vector<std::string> names = {"HUD_exists", "HUD_state", "uidb:i:hours", "uidb:i:mins", "uidb:s:meridian",
                                      "0HUD_rep",
                                      "showHud", "hideHud", "setHUDMode", "animateHUDElement", "gotoCAK"};
    for (int i = 0; i < 5; ++i) {
        names.push_back("mc_mi" + std::to_string(i));
        names.push_back("mc_mi" + std::to_string(i) + "h2");
    }
    for (const std::string& name : names)
        EXPECT_NE(package.find(std::string(1, '\0') + name + std::string(1, '\0')), std::string::npos) << name;
    EXPECT_EQ(package.find(std::string(1, '\0') + "mc_mi5" + std::string(1, '\0')), std::string::npos);

    ASSERT_TRUE(IndexEntry(index, "datasets", EResourceNameToId("globalui"), &offset, &size));
    const Bytes datasets = ReadFile(ArchivePath(treepaths::SampleDisc(), "datasets"));
    ASSERT_LE(u64(offset) + size, datasets.size());
    const std::string globalUI(datasets.begin() + offset, datasets.begin() + offset + size);
    EXPECT_NE(globalUI.find(package), std::string::npos) << "the global UI package carries the HUD's movie";
}

// The create-a-character screens' movies on the disc, one under the name of every screen the navigation
// opens: each package holds the names its movie reads and writes, as texts of its image (the option screens'
// the navigation's and the labels', the keyboard's its own).
TEST_F(SampleDisc, EveryCreateACharacterScreenHasItsMovieWithTheNamesItUses)
{
    const Bytes archive = ReadFile(ArchivePath(treepaths::SampleDisc(), "flashes"));
    const std::vector<std::string> options = {"CAK_nav", "CAK_subnav", "CAK_exists", "getloc:CAK_ScreenTitle",
                                              "getloc:CAK_SubselectName0", "option", "prev"};
    const std::vector<std::string> keyboard = {"K2Y_exists", "K2Y_mode", "K2Y_kb0_row0", "K2Y_kb0_row3",
                                               "K2Y_add", "K2Y_back", "K2Y_space", "K2Y_enter", "K2Y_exit",
                                               "getloc:K2Y_title", "getloc:k2y_0000", "CAK_nav", "next"};
    const std::vector<std::string> grid = {"CAK_csl_hiliteMove", "CAK_csl_updateScroll", "CAK_csl_select",
                                           "CAK_exists", "getloc:CAK_csl_pageNumStr", "CAK_nav", "prev"};
    u32 movies = 0;
    for (const char* screen : {"CGE", "CBA", "CBO", "CMB", "CMH", "CTA", "CFA", "CHS", "CTO", "CHA", "CBS", "CSL",
                               "CFC", "CAP", "CPR", "K2Y", "CAR"}) {
        SCOPED_TRACE(screen);
        u32 offset = 0, size = 0;
        ASSERT_TRUE(IndexEntry(index, "flashes", EResourceNameToId(screen), &offset, &size));
        ASSERT_LE(u64(offset) + size, archive.size());
        const std::string package(archive.begin() + offset, archive.begin() + offset + size);
        EXPECT_NE(package.find(std::string(screen) + ".jot"), std::string::npos) << "written under its own name";
        // Script names stand alone in the image; a field's initial text is a record's tail.
        const std::string named = screen;
        std::vector<std::string> names = named == "K2Y" ? keyboard : named == "CSL" ? grid : options;
        if (named == "CGE")
            names.insert(names.end(), {"CGE_exists", "CGE_Init", "CGE_grandparent0", "CGE_grandparent3",
                                       "parent_dad", "parent_mom", "CCR2D"});
        else if (named == "CSL")
            names.insert(names.end(), {"CAK_csl_itemShaderA1", "CAK_csl_itemShaderD4", "CCR2D", "cakArrows"});
        else if (named != "K2Y" && named != "CBA")   // the option screens' own parts
            names.insert(names.end(), {"getloc:CAK_cpr_textOutgoing", "CAK_cpr_activeVal", "CAK_cpr_exportDone",
                                       "cakSign", "getloc:CAK_cpr_signName", "CAK_cap_itemShader4",
                                       "getloc:CAK_cap_description", "CAK_car_enables", "cakEnables",
                                       "CAK_cfc_getModList"});
        for (const std::string& name : names) {
            const bool field = name.rfind("getloc:", 0) == 0;
            const std::string text = field ? name : std::string(1, '\0') + name + std::string(1, '\0');
            EXPECT_NE(package.find(text), std::string::npos) << name;
        }
        ++movies;
    }
    EXPECT_EQ(movies, 17u);
}

// The stored entry of `id` in `set` on the disc, made into a resource by the set's reader; null when absent.
EResource* FromDisc(const Bytes& index, const char* set, u32 id)
{
    u32 offset = 0, size = 0;
    if (!IndexEntry(index, set, id, &offset, &size))
        return nullptr;
    const Bytes archive = ReadFile(ArchivePath(treepaths::SampleDisc(), set));
    if (u64(offset) + size > archive.size())
        return nullptr;
    streamtest::ByteStream stream(Bytes(archive.begin() + offset, archive.begin() + offset + size));
    return EGetResourceSet(set)->Create(&stream, size, id);
}

// The texture `id` on the disc is of the one colour `rgb`, opaque (its palette's first entry).
void ExpectOneColourTexture(const Bytes& index, u32 id, const u8 rgb[3])
{
    auto* texture = EStorableCast<ERTexture>(FromDisc(index, "textures", id));
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->GetPlatformTexture(), nullptr);
    const std::vector<u32> palette = imagetest::ReadPalette(texture->GetPlatformTexture());
    ASSERT_FALSE(palette.empty());
    EXPECT_EQ(palette[0], u32(rgb[0]) << 24 | u32(rgb[1]) << 16 | u32(rgb[2]) << 8 | 0xFFu);
    texture->Release();
}

std::string Ascii(const RefWString& text)
{
    std::string out;
    for (u32 i = 0; i < text.Length(); ++i)
        out.push_back(char(text.CStr()[i]));
    return out;
}

TEST_F(SampleDisc, TheHousesAndReputationTitlesOfHudTablesReadBackThroughTheGamesStringTables)
{
    sampledisc::HudTablesSource source;
    sampledisc::LotSource lot;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadHudTables(treepaths::SampleDiscSources(), &source, &problem)) << problem;
    ASSERT_TRUE(sampledisc::ReadLotSource(treepaths::SampleDiscSources(), &lot, &problem)) << problem;
    sampledisc::NeighborhoodSource neighborhood;
    ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(treepaths::SampleDiscSources(), &neighborhood, &problem)) << problem;
    ASSERT_NE(neighborhood.freePlayLot, 0);
    const std::string freePlayLevel = sampledisc::HouseLevelName(neighborhood.freePlayLot);
    ASSERT_GE(source.houses.size(), 2u);
    ASSERT_EQ(source.titles.size(), 3u);
    auto* text = static_cast<ERQuickData*>(FromDisc(index, "quickdatas", EResourceNameToId("lopaui")));
    ASSERT_NE(text, nullptr);
    const StringTables tables(text, nullptr);

    bool lotRow = false;
    for (const sampledisc::HudHouseSource& house : source.houses) {
        SCOPED_TRACE(house.key);
        RefWString name, second;
        tables.GetHouseText(house.key.c_str(), StringTables::kHouseText, name);
        tables.GetHouseText(house.key.c_str(), StringTables::kHouseSecondText, second);
        EXPECT_EQ(Ascii(name), house.name);
        EXPECT_EQ(Ascii(second), house.second);
        // The lot's row keeps its level, and free play's lot's row the level of its copy of the house; the
        // other houses have none on this disc.
        const bool isLot = house.key == lot.levelName;
        lotRow = lotRow || isLot;
        const bool isFreePlayLot = house.key == freePlayLevel;
        EXPECT_EQ(tables.GetHouseWord(house.key.c_str(), StringTables::kHouseLevelId),
                  isLot || isFreePlayLot ? EResourceNameToId(house.key.c_str()) : 0u);
    }
    EXPECT_TRUE(lotRow) << "hud_tables.txt names the sample lot's house";
    RefWString none;
    tables.GetHouseText("house 17", StringTables::kHouseText, none);   // no such house
    EXPECT_EQ(none.Length(), 0u);

    // A reputation finds the row of the greatest threshold not above it; each row's seven fields read back.
    const sampledisc::RepTitleSource* titles = source.titles.data();
    const struct {
        u32 reputation;
        u32 row;
    } cases[] = {{0, 0},
                 {titles[1].threshold - 1, 0},
                 {titles[1].threshold, 1},
                 {titles[2].threshold - 1, 1},
                 {titles[2].threshold, 2},
                 {999, 2}};
    const PreparedData& image = tables.UIText();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reputation);
        const u8* record = tables.FindRepTitle(c.reputation);
        ASSERT_NE(record, nullptr);
        const sampledisc::RepTitleSource& want = titles[c.row];
        EXPECT_EQ(image.Word(record), want.threshold);
        EXPECT_EQ(image.Word(record + 12), want.thresholdA);
        EXPECT_EQ(image.Word(record + 20), want.thresholdC);
        const std::pair<u32, std::string> texts[] = {
            {4, want.level}, {8, want.title}, {16, want.titleA}, {24, want.titleC}};
        for (const auto& [offset, expected] : texts) {
            RefWString read;
            EXPECT_TRUE(tables.ReadText(image, image.Word(record + offset), read)) << offset;
            EXPECT_EQ(Ascii(read), expected) << offset;
        }
    }
    text->Release();
}

TEST_F(SampleDisc, TheHandheldsMessagesLegendsAndRelationshipsReadBackThroughTheGamesStringTables)
{
    sampledisc::PdaTablesSource source;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadPdaTables(treepaths::SampleDiscSources(), &source, &problem)) << problem;
    ASSERT_FALSE(source.messages.empty());
    ASSERT_FALSE(source.legends.empty());
    auto* text = static_cast<ERQuickData*>(FromDisc(index, "quickdatas", EResourceNameToId("lopaui")));
    ASSERT_NE(text, nullptr);
    const StringTables tables(text, nullptr);

    bool sent = false;
    for (const sampledisc::PdaMessageSource& want : source.messages) {
        SCOPED_TRACE(want.id);
        MessageRecord read;
        ASSERT_TRUE(tables.ReadMessage(s16(want.id), read));
        EXPECT_EQ(Ascii(read.listText), want.listText);
        EXPECT_EQ(Ascii(read.messageText), want.messageText);
        EXPECT_EQ(read.portraitId, want.portrait);
        EXPECT_EQ(read.hasSender, want.senderType != 0);
        EXPECT_EQ(read.senderTypeId, want.senderType);
        EXPECT_EQ(read.senderSecondPortraitId, want.senderSecond);
        EXPECT_EQ(read.senderFirstPortraitId, want.senderFirst);
        sent = sent || (want.id == 1 && want.senderType != 0);
    }
    EXPECT_TRUE(sent) << "the welcome message the sample trees send has a sender";
    for (const sampledisc::PdaLegendSource& want : source.legends) {
        const s32 district = s32(std::stoi(want.key.substr(4)));
        for (u32 field = 0; field < StringTables::kGoalsLegendTexts; ++field) {
            RefWString read;
            ASSERT_TRUE(tables.ReadGoalsLegendText(district, field, read)) << want.key << " " << field;
            EXPECT_EQ(Ascii(read), want.texts[field]) << want.key << " " << field;
        }
    }
    for (const sampledisc::PdaRelationshipSource& want : source.relationships) {
        RelationshipRecord read;
        ASSERT_TRUE(tables.ReadRelationship(want.id, read)) << want.id;
        EXPECT_EQ(read.iconId, want.icon);
        EXPECT_EQ(read.pictureId, want.picture);
        EXPECT_EQ(Ascii(read.description), want.description);
        RefWString name, second;
        ASSERT_TRUE(tables.GetRelationshipNames(want.id, name, second));
        EXPECT_EQ(Ascii(name), want.name);
        EXPECT_EQ(Ascii(second), want.secondName);
    }
    for (const sampledisc::PdaPictureSource& picture : source.pictures) {
        u32 offset = 0, size = 0;
        EXPECT_TRUE(IndexEntry(index, "shaders", picture.id, &offset, &size)) << std::hex << picture.id;
    }
    text->Release();
}

TEST_F(SampleDisc, ThePauseScreensCareerSkillNamesAndSpecialPeopleReadBackThroughTheGamesReaders)
{
    sampledisc::HudTablesSource source;
    sampledisc::PdaTablesSource people;
    std::vector<careertest::Career> careers;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadHudTables(treepaths::SampleDiscSources(), &source, &problem)) << problem;
    ASSERT_TRUE(sampledisc::ReadPdaTables(treepaths::SampleDiscSources(), &people, &problem)) << problem;
    ASSERT_TRUE(sampledisc::ReadCareers(treepaths::SampleDiscSources(), &careers, &problem)) << problem;
    ASSERT_EQ(source.wantNames.size(), 7u) << "the seven skills' names";
    ASSERT_FALSE(people.relationships.empty());
    auto* text = static_cast<ERQuickData*>(FromDisc(index, "quickdatas", EResourceNameToId("lopaui")));
    ASSERT_NE(text, nullptr);
    const StringTables tables(text, nullptr);
    for (const sampledisc::WantNameSource& name : source.wantNames) {
        RefWString read;
        tables.GetWantCategoryString(name.category, name.subId, read);
        EXPECT_EQ(Ascii(read), name.text) << name.category << " " << name.subId;
    }
    for (const sampledisc::PdaRelationshipSource& row : people.relationships) {
        const u8* record = tables.FindRelationship(row.id);
        ASSERT_NE(record, nullptr) << row.id;
        EXPECT_EQ(tables.UIText().Word(record + 4 * StringTables::kRelationshipIcon), row.icon);
        EXPECT_EQ(tables.UIText().Word(record + 4 * StringTables::kRelationshipPortrait), row.picture);
        RefWString description;
        EXPECT_TRUE(tables.GetRelationshipDescription(row.id, description));
        EXPECT_EQ(Ascii(description), row.description);
    }
    text->Release();

    // The career table through the career manager: each career with its levels, titles and pay.
    ASSERT_EQ(careers.size(), 1u);
    ASSERT_EQ(careers[0].levels.size(), 3u) << "a career of three levels";
    gQuickDataSet.Init("quickdatas");
    const u32 id = EResourceNameToId(CareerManager::kQuickDataName);
    auto* table = static_cast<ERQuickData*>(FromDisc(index, "quickdatas", id));
    ASSERT_NE(table, nullptr);
    gQuickDataSet.AddResource(table, id);
    CareerManager* manager = CareerManager::Create();
    ASSERT_NE(manager, nullptr);
    manager->LoadTables("", 0);
    const u8* career = manager->FindCareer(careers[0].id);
    ASSERT_NE(career, nullptr);
    ASSERT_EQ(manager->GetLevelCount(career), 3u);
    for (u32 level = 0; level < 3; ++level) {
        const u8* record = manager->GetLevel(career, s32(level));
        EXPECT_EQ(manager->GetLevelWord(record, 17), careers[0].levels[level].words[17]) << level;
        u32 length = 0;
        const u8* units = manager->GetText(manager->GetLevelWord(record, 22), &length);
        ASSERT_NE(units, nullptr);
        EXPECT_EQ(length, careers[0].levels[level].texts[22].units.size()) << level;
    }
    delete manager;
    gQuickDataSet.Release(table, false);
    gQuickDataSet.Shutdown();
}

TEST_F(SampleDisc, EverySoundTheHudRegistersIsAShortToneUnderItsId)
{
    std::vector<sampledisc::SoundSource> sounds;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadSoundSources(treepaths::SampleDiscSources(), &sounds, &problem)) << problem;
    const Bytes archive = ReadFile(ArchivePath(treepaths::SampleDisc(), "samples"));
    for (const HUDTarget::SoundName& hud : HUDTarget::kSounds) {
        SCOPED_TRACE(hud.name);
        const auto source = std::find_if(sounds.begin(), sounds.end(),
                                         [&](const sampledisc::SoundSource& s) { return s.name == hud.name; });
        ASSERT_NE(source, sounds.end()) << "sounds.txt lacks it";
        EXPECT_EQ(sampledisc::SoundId(*source), hud.id);
        EXPECT_EQ(source->kind, "tone");
        u32 offset = 0, size = 0;
        ASSERT_TRUE(IndexEntry(index, "samples", hud.id, &offset, &size));
        ASSERT_LE(u64(offset) + size, archive.size());
        ASSERT_GE(size, EDspAdpcmHeader::kBytes);
        EDspAdpcmHeader header;
        EReadDspAdpcmHeader(archive.data() + offset, &header);
        EXPECT_EQ(header.loop, 0u);
        ASSERT_GT(header.sampleRate, 0u);
        // Short: some samples, at most a fifth of a second (two nibbles a sample, two header nibbles a frame
        // of fourteen samples).
        const u32 samples = header.nibbleCount / 16 * 14;
        EXPECT_GT(samples, 0u);
        EXPECT_LE(samples, header.sampleRate / 5);
        EXPECT_LE(u64(header.DataBytes()) + EDspAdpcmHeader::kBytes, size);
    }
}

// The HUD's pictures (hud_tables.txt) and the cooking screen's icons (cooking.txt) are pictures of one colour as
// the UI's custom shapes draw them: one unlit stage sampling a texture of the picture's colour (the shapes take
// a picture's texture, not its material colour).
TEST_F(SampleDisc, EachPictureOfHudTablesAndCookingIsOneUnlitStageSamplingATextureOfItsColour)
{
    sampledisc::HudTablesSource source;
    sampledisc::CookingSource cooking;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadHudTables(treepaths::SampleDiscSources(), &source, &problem)) << problem;
    ASSERT_TRUE(sampledisc::ReadCookingSource(treepaths::SampleDiscSources(), &cooking, &problem)) << problem;
    // Ordinary play's five motive icons, which the HUD binds for both players.
    const u32 icons[] = {0x1B9D263C, 0xF0C635F1, 0x18A80280, 0x514CDF07, 0x472475E0};
    for (u32 id : icons)
        EXPECT_TRUE(std::any_of(source.pictures.begin(), source.pictures.end(),
                                [id](const sampledisc::HudPictureSource& p) { return p.id == id; }))
            << std::hex << id;
    ASSERT_FALSE(cooking.pictures.empty());
    std::vector<sampledisc::HudPictureSource> pictures = source.pictures;
    pictures.insert(pictures.end(), cooking.pictures.begin(), cooking.pictures.end());
    for (const sampledisc::HudPictureSource& picture : pictures) {
        SCOPED_TRACE(picture.id);
        auto* shader = EStorableCast<ERShader>(FromDisc(index, "shaders", picture.id));
        ASSERT_NE(shader, nullptr);
        const EShaderPass* pass = shader->GetPass();
        ASSERT_NE(pass, nullptr);
        EXPECT_EQ(pass->StagesInUse(), 1u);
        EXPECT_FALSE(pass->HasColourBlock()) << "unlit";
        const u32 textureId = sampledisc::FlatPictureTextureId(picture.id);
        EXPECT_EQ(shader->GetStageTextureId(0), textureId);
        shader->Release();
        ExpectOneColourTexture(index, textureId, picture.colour);
    }
}

// The sample objects' catalogue icons ("NAME-icon", the thumbnail the catalogue's cells and the shop show) are
// pictures of the object's one colour in the same form; the icon of an object offered in colours (the chair) is
// an animated pass of that texture whose texture-sequence mode is 2, the mark by which the shop offers it in
// colours.
TEST_F(SampleDisc, EachObjectsIconIsOneUnlitStageSamplingATextureOfItsColourTheChairsOfSequenceModeTwo)
{
    std::vector<sampledisc::ObjectSource> objects;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadObjectSources(treepaths::SampleDiscSources(), &objects, &problem)) << problem;
    ASSERT_TRUE(sampledisc::ReadObjectShapes(treepaths::SampleDiscSources(), &objects, &problem)) << problem;
    bool sawChair = false;
    for (const sampledisc::ObjectSource& object : objects) {
        SCOPED_TRACE(object.name);
        const bool inColours = !object.colourEntries.empty();
        auto* shader = EStorableCast<ERShader>(FromDisc(index, "shaders", sampledisc::ObjectIconId(object.name)));
        ASSERT_NE(shader, nullptr);
        const EShaderPass* pass = shader->GetPass();
        ASSERT_NE(pass, nullptr);
        EXPECT_EQ(pass->StagesInUse(), 1u);
        EXPECT_FALSE(pass->HasColourBlock()) << "unlit";
        const u32 textureId = sampledisc::ObjectIconTextureId(object.name);
        if (inColours) {
            EXPECT_EQ(shader->GetTextureSequenceMode(), 2) << "offered in colours";
            ASSERT_EQ(shader->GetFrameCount(), 1u);
            EXPECT_EQ(shader->GetFrameId(0), textureId);
        } else {
            EXPECT_EQ(shader->GetTextureSequenceMode(), -1) << "a still picture";
            EXPECT_EQ(shader->GetStageTextureId(0), textureId);
        }
        shader->Release();
        ExpectOneColourTexture(index, textureId, object.colour);
        if (object.name == "chair") {
            sawChair = true;
            EXPECT_TRUE(inColours) << "object_shapes.txt offers the chair in colours";
        }
    }
    EXPECT_TRUE(sawChair);
}

TEST_F(SampleDisc, TheHousesLevelIsFoundThroughItsHouseDataRowAndReadsAsALevel)
{
    sampledisc::LotSource lot;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadLotSource(treepaths::SampleDiscSources(), &lot, &problem)) << problem;
    EXPECT_EQ(lot.levelName, LotLevel::GetHouseLevelName(1)) << "the sample lot is house 1";
    auto* text = static_cast<ERQuickData*>(FromDisc(index, "quickdatas", EResourceNameToId("lopaui")));
    ASSERT_NE(text, nullptr);
    const StringTables tables(text, nullptr);
    const u32 levelId = tables.GetHouseWord(LotLevel::GetHouseLevelName(1), StringTables::kHouseLevelId);
    EXPECT_EQ(levelId, EResourceNameToId("house 01"));
    EXPECT_EQ(tables.GetHouseWord(LotLevel::GetHouseLevelName(1), StringTables::kHouseValue), 0u);
    EXPECT_EQ(tables.GetHouseWord(LotLevel::GetHouseLevelName(2), StringTables::kHouseLevelId), 0u)
        << "only the sample house has a row";
    // The UI strings still read beside the new element.
    RefWString fallback;
    tables.GetUIString("deprecated_string_message", fallback);
    EXPECT_GT(fallback.Length(), 0u);
    text->Release();

    gLevelSet.Init("levels");
    EResource* level = FromDisc(index, "levels", levelId);
    ASSERT_NE(level, nullptr);
    EXPECT_NE(EStorableCast<ERLevel>(level), nullptr);
    level->Release();
    gLevelSet.Shutdown();
}

TEST_F(SampleDisc, EveryPlainWallPieceShowsTheFourPartsInTheColoursOfLotTxt)
{
    sampledisc::LotSource lot;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadLotSource(treepaths::SampleDiscSources(), &lot, &problem)) << problem;
    for (u32 id : WallPiece::kPlainWallModels) {
        auto* model = EStorableCast<ERModel>(FromDisc(index, "models", id));
        ASSERT_NE(model, nullptr) << id;
        ASSERT_GE(model->GetSubModelCount(), 1u);
        ESubModelShaderList& first = model->GetSubModel(0);
        ASSERT_EQ(first.GetGroupCount(), 4u);
        for (u32 k = 0; k < 4; ++k)
            EXPECT_EQ(first.GetGroup(k).GetShaderId(), EIWallPart::kPartIds[k]) << "part " << k;
        model->Release();
    }
    // The faces are lit in the wall colour; the caps are unlit (their colour is the vertices').
    for (u32 k = 0; k < 4; ++k) {
        auto* shader = EStorableCast<ERShader>(FromDisc(index, "shaders", EIWallPart::kPartIds[k]));
        ASSERT_NE(shader, nullptr) << "part " << k;
        const EShaderPass* pass = shader->GetPass();
        ASSERT_NE(pass, nullptr);
        EXPECT_EQ((pass->MaterialFlags & EMaterialState::kLit) != 0, k < 2) << "part " << k;
        for (u32 c = 0; c < 3 && k < 2; ++c)
            EXPECT_FLOAT_EQ(pass->DiffuseColor[c], f32(lot.wallColour[c]) / 255.0f);
        shader->Release();
    }
}

// The x range (along the edge, in the piece's space) of the blocks of group `k` of a wall piece model.
std::pair<f32, f32> PartSpan(ESubModelShaderList& parts, u32 k)
{
    f32 low = 1e9f, high = -1e9f;
    const ESubModelShader& group = parts.GetGroup(k);
    for (u32 b = 0; b < group.GetBlockCount(); ++b) {
        const ESubModelBlock& block = group.GetBlock(b);
        const f32* v = static_cast<const f32*>(block.positions);
        for (u32 c = 0; c < block.vertexCount; ++c)
            low = std::min(low, v[4 * c]), high = std::max(high, v[4 * c]);
    }
    return {low, high};
}

// How far each wall piece reaches past its edge's ends follows how the wall goes on there (the end mask the
// piece selection turned into the piece): not at all where it goes on, so that two pieces in one line meet at
// the edge's end and no face lies over another in its plane (a faded face there blended twice, and which of
// the two won the depth test flickered with the camera); half the thickness at a free end and at a corner, so
// that an outer corner's faces meet; the cap of a second end joined to a corner stops at the edge's end and
// leaves the corner's square to the other outer face's cap (its first end's), so that no cap lies over another
// there either. The plain pieces and every opening kind's alike.
TEST_F(SampleDisc, WallPiecesReachPastTheirEdgeOnlyWhereTheWallDoesNotGoOn)
{
    sampledisc::LotSource lot;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadLotSource(treepaths::SampleDiscSources(), &lot, &problem)) << problem;
    const f32 h = lot.wallThickness / 2.0f;
    // The end mask (first end: 1 joined, 4 free; second end: 2 joined, 8 free; 0 where the wall goes on) and
    // the reaches past the first and second ends of the face and of the caps, in half thicknesses.
    const struct {
        u32 mask;
        f32 face[2];
        f32 cap[2];
    } cases[] = {
        {0, {0, 0}, {0, 0}}, {1, {1, 0}, {1, 0}}, {2, {0, 1}, {0, 0}}, {3, {1, 1}, {1, 0}}, {4, {1, 0}, {1, 0}},
        {6, {1, 1}, {1, 0}}, {8, {0, 1}, {0, 1}}, {9, {1, 1}, {1, 1}}, {12, {1, 1}, {1, 1}},
    };
    for (const auto& c : cases) {
        const u32 piece = WallPiece::MaskToPiece(c.mask);
        std::vector<u32> ids = {WallPiece::kPlainWallModels[piece]};
        for (const sampledisc::LotSource::Opening& opening : lot.openings)
            ids.push_back(WallPiece::kOpeningWallModels[opening.kind].ids[piece]);
        for (u32 id : ids) {
            auto* model = EStorableCast<ERModel>(FromDisc(index, "models", id));
            ASSERT_NE(model, nullptr) << std::hex << id;
            ESubModelShaderList& parts = model->GetSubModel(0);
            ASSERT_EQ(parts.GetGroupCount(), 4u);
            for (u32 k = 0; k < 4; ++k) {
                const f32* reach = k < 2 ? c.face : c.cap;
                const auto [low, high] = PartSpan(parts, k);
                EXPECT_FLOAT_EQ(low, -0.5f - reach[0] * h) << "mask " << c.mask << " model " << std::hex << id
                                                           << std::dec << " part " << k << ": first end";
                EXPECT_FLOAT_EQ(high, 0.5f + reach[1] * h) << "mask " << c.mask << " model " << std::hex << id
                                                           << std::dec << " part " << k << ": second end";
            }
            model->Release();
        }
    }
}

// A door or window's wall pieces: every piece of each opening kind of lot.txt reads back as the plain piece's
// four parts with the hole left out of the face. The face's rectangles (those in the face's plane) cover the
// face but the hole, each once: none overlaps the hole and their areas add up to the face's less the hole's.
TEST_F(SampleDisc, EveryOpeningsWallPiecesLeaveItsHoleOutOfTheFace)
{
    sampledisc::LotSource lot;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadLotSource(treepaths::SampleDiscSources(), &lot, &problem)) << problem;
    ASSERT_GE(lot.openings.size(), 2u) << "a door and a window";
    const f32 half = lot.wallThickness / 2.0f, face = -0.5f + half;
    for (const sampledisc::LotSource::Opening& opening : lot.openings) {
        const f32 h = opening.width / 2.0f;
        for (u32 p = 0; p < WallPiece::kPieces; ++p) {
            const sampledisc::PieceSpan span = sampledisc::WallPieceSpan(lot, p);
            const f32 faceArea = (span.face[1] - span.face[0]) * lot.wallHeight;
            const u32 id = WallPiece::kOpeningWallModels[opening.kind].ids[p];
            auto* model = EStorableCast<ERModel>(FromDisc(index, "models", id));
            ASSERT_NE(model, nullptr) << "kind " << opening.kind << " piece " << p;
            ESubModelShaderList& first = model->GetSubModel(0);
            ASSERT_EQ(first.GetGroupCount(), 4u);
            f32 covered = 0.0f;
            for (u32 k = 0; k < 2; ++k) {
                const ESubModelShader& group = first.GetGroup(k);
                EXPECT_EQ(group.GetShaderId(), EIWallPart::kPartIds[k]);
                const f32 low = k == 0 ? 0.0f : lot.cutHeight, high = k == 0 ? lot.cutHeight : lot.wallHeight;
                for (u32 b = 0; b < group.GetBlockCount(); ++b) {
                    const ESubModelBlock& block = group.GetBlock(b);
                    ASSERT_EQ(block.vertexCount, 4u);
                    const f32* v = static_cast<const f32*>(block.positions);
                    f32 x0 = v[0], x1 = v[0], y0 = v[1], y1 = v[1], z0 = v[2], z1 = v[2];
                    for (u32 c = 1; c < 4; ++c) {
                        x0 = std::min(x0, v[4 * c]), x1 = std::max(x1, v[4 * c]);
                        y0 = std::min(y0, v[4 * c + 1]), y1 = std::max(y1, v[4 * c + 1]);
                        z0 = std::min(z0, v[4 * c + 2]), z1 = std::max(z1, v[4 * c + 2]);
                    }
                    EXPECT_GE(z0, low - 1e-5f) << "part " << k << " keeps to its height";
                    EXPECT_LE(z1, high + 1e-5f) << "part " << k << " keeps to its height";
                    if (y0 != face || y1 != face)
                        continue;   // a side of the hole
                    const bool overlaps = x0 < h && x1 > -h && z0 < opening.top && z1 > opening.bottom;
                    EXPECT_FALSE(overlaps) << "kind " << opening.kind << " part " << k << " block " << b
                                           << " covers the hole";
                    covered += (x1 - x0) * (z1 - z0);
                }
            }
            EXPECT_NEAR(covered, faceArea - opening.width * (opening.top - opening.bottom), 1e-4f)
                << "kind " << opening.kind;
            model->Release();
        }
    }
}

// The start screen draws its backdrop (the shader of the loading screen's backdrop, which samples the gradient)
// and then its title with a plain shader: the plain one states one stage without a texture, so its draw
// unbinds the backdrop's texture rather than drawing the title in the backdrop's colours.
TEST_F(SampleDisc, TheBackdropShaderSamplesTheGradientAndThePlainStartUpShadersUnbindIt)
{
    const struct {
        u32         id;
        u32         texture;
        const char* what;
    } cases[] = {{0x7F5ABC2D, sampledisc::BackdropTextureId(), "the backdrop"},
                 {0x41A71754, 0, "the start screen's title"},
                 {0x1A18CA65, 0, "the default shader"},
                 {0x1239C594, 0, "the characters' box shader"}};
    for (const auto& c : cases) {
        auto* shader = EStorableCast<ERShader>(FromDisc(index, "shaders", c.id));
        ASSERT_NE(shader, nullptr) << c.what;
        const EShaderPass* pass = shader->GetPass();
        ASSERT_NE(pass, nullptr) << c.what;
        EXPECT_EQ(pass->StagesInUse(), 1u) << c.what;
        EXPECT_EQ(shader->GetStageTextureId(0), c.texture) << c.what;
        shader->Release();
    }
}

// The people's shadow indoors (kin.txt's "shadow" line): the level takes the shader by its name, and it
// draws the shadow quad as a lit black material blended by alpha, over the floor without the depth test, with
// no texture bound.
TEST_F(SampleDisc, TheShadowShaderIsALitBlackMaterialThatBlendsOverTheFloorWithoutTheDepthTest)
{
    auto* shader = EStorableCast<ERShader>(FromDisc(index, "shaders", EResourceNameToId("GLOBAL_SHADOW_CIRCLE")));
    ASSERT_NE(shader, nullptr);
    const EShaderPass* pass = shader->GetPass();
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->StagesInUse(), 1u);
    EXPECT_EQ(shader->GetStageTextureId(0), 0u);
    EXPECT_TRUE(pass->HasColourBlock()) << "lit: under the level's empty light set it draws black";
    for (u32 c = 0; c < 3; ++c) {
        EXPECT_EQ(pass->DiffuseColor[c], 0.0f);
        EXPECT_EQ(pass->AmbientColor[c], 0.0f);
    }
    const EShaderStage& stage = pass->Stages[0];
    EXPECT_NE(stage.BlendFlags & EShaderStage::kBlend, 0u);
    EXPECT_EQ(stage.StateFlags & (EShaderStage::kDepthTest | EShaderStage::kDepthWrite), 0u);
    shader->Release();
}

// The UI font read back from the disc: its one size's page names the page shader, which samples the page
// texture (font.txt's pictures) and blends it by its alpha; the platform notice's font has a page that draws
// nothing.
TEST_F(SampleDisc, TheUIFontsPageIsDrawnWithTheShaderOfItsPicture)
{
    const struct {
        u32 id;
        u32 shader;
    } fonts[] = {{0xD4D020EC, sampledisc::FontPageShaderId()}, {0x8B08A3D9, 0}};
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.id);
        auto* font = EStorableCast<ERFont>(FromDisc(index, "fonts", f.id));
        ASSERT_NE(font, nullptr);
        const EFontSize* size = font->GetData().FirstSize();
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(size->pixelSize, 24);
        ASSERT_EQ(size->PageCount(), 1u);
        EXPECT_EQ(size->GetPage(0)->shaderId, f.shader);
        EXPECT_EQ(size->GetPage(0)->width, sampledisc::kFontPageSide);
        const EFontCharacter* a = size->FindCharacter('A');
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->left, sampledisc::FontCellLeft('A'));
        EXPECT_EQ(a->right - a->left, sampledisc::kFontGlyphWidth);
        font->Release();
    }
    auto* shader = EStorableCast<ERShader>(FromDisc(index, "shaders", sampledisc::FontPageShaderId()));
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(shader->GetPass(), nullptr);
    EXPECT_EQ(shader->GetStageTextureId(0), sampledisc::FontPageTextureId());
    EXPECT_NE(shader->GetPass()->Stages[0].BlendFlags & EShaderStage::kBlend, 0u);
    shader->Release();
    auto* texture = EStorableCast<ERTexture>(FromDisc(index, "textures", sampledisc::FontPageTextureId()));
    ASSERT_NE(texture, nullptr);
    texture->Release();
}

// The catalogue grid's shaders read back: the sixteen cells' (one stage without a texture: the grid binds each
// cell's thumbnail itself), the empty cell's, which samples a flat texture whose only palette colour is the
// empty cell's grey (the grid shows that texture in a cell without an item), and the tile shader of every list
// the grid opens, for either gender.
TEST_F(SampleDisc, TheCatalogueGridsCellEmptyCellAndTileShadersReadBack)
{
    for (u32 id : CAKSelectionTarget::kCellShaderIds) {
        SCOPED_TRACE(id);
        auto* shader = EStorableCast<ERShader>(FromDisc(index, "shaders", id));
        ASSERT_NE(shader, nullptr);
        ASSERT_NE(shader->GetPass(), nullptr);
        EXPECT_EQ(shader->GetPass()->StagesInUse(), 1u);
        EXPECT_EQ(shader->GetStageTextureId(0), 0u);
        shader->Release();
    }
    auto* empty = EStorableCast<ERShader>(FromDisc(index, "shaders", CAKSelectionTarget::kEmptyCellShader));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetStageTextureId(0), sampledisc::EmptyCellTextureId());
    empty->Release();
    auto* texture = EStorableCast<ERTexture>(FromDisc(index, "textures", sampledisc::EmptyCellTextureId()));
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->GetPlatformTexture(), nullptr);
    const std::vector<u32> palette = imagetest::ReadPalette(texture->GetPlatformTexture());
    ASSERT_FALSE(palette.empty());
    const u8* grey = sampledisc::kEmptyCellRgba;
    EXPECT_EQ(palette[0], u32(grey[0]) << 24 | u32(grey[1]) << 16 | u32(grey[2]) << 8 | grey[3]);
    texture->Release();
    const std::vector<u32>& tiles = sampledisc::CatalogueTileShaderIds();
    EXPECT_NE(std::find(tiles.begin(), tiles.end(), CAKSelectionTarget::kDefaultTileShader), tiles.end());
    for (u32 id : {0xD1BEBE7Au, 0xC6B8501Bu, 0xB4D908D3u})   // the facial features' per gender, the tattoos'
        EXPECT_NE(std::find(tiles.begin(), tiles.end(), id), tiles.end()) << id;
    for (u32 id : tiles) {
        SCOPED_TRACE(id);
        auto* shader = EStorableCast<ERShader>(FromDisc(index, "shaders", id));
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->GetPass()->StagesInUse(), 1u);
        shader->Release();
    }
}

TEST_F(SampleDisc, TheBuildSetsFloorSetNamesEachFloorPatternsShaderInItsColour)
{
    sampledisc::LotSource lot;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadLotSource(treepaths::SampleDiscSources(), &lot, &problem)) << problem;
    ASSERT_FALSE(lot.floors.empty());
    auto* sets = static_cast<ERQuickData*>(FromDisc(index, "quickdatas", EResourceNameToId("buildsets")));
    ASSERT_NE(sets, nullptr);
    EQuickElement element;
    ASSERT_TRUE(sets->GetElement(sets->FindElement("FloorSet"), &element));
    const PreparedData image = PreparedData::Of(sets);
    ASSERT_TRUE(image.Holds(element.data, 4));
    const u32 count = image.Word(element.data);
    EXPECT_EQ(count, lot.floors.back().pattern + 1);
    for (const sampledisc::LotSource::Floor& floor : lot.floors) {
        ASSERT_LT(floor.pattern, count);
        const u8* entry = image.Follow(element.data + 4 + 4 * floor.pattern, 20);
        ASSERT_NE(entry, nullptr);
        const u32 shaderId = image.Word(entry + 12);
        EXPECT_EQ(shaderId, sampledisc::FloorPatternShaderId(floor.pattern));
        EXPECT_NE(image.Word(entry + 16), 10u) << "kind 10 draws no floor";
        auto* shader = EStorableCast<ERShader>(FromDisc(index, "shaders", shaderId));
        ASSERT_NE(shader, nullptr) << floor.pattern;
        for (u32 c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(shader->GetPass()->AmbientColor[c], f32(floor.colour[c]) / 255.0f);
        shader->Release();
    }
    EXPECT_EQ(image.Word(image.Follow(element.data + 4, 20) + 12), 0u) << "pattern 0 has no shader of its own";
    sets->Release();
}

// The sky lines of lot.txt reach the lot level through the disc: the quick data "lotsky" reads back through the
// lot's own reader as the lines give it, hour by hour, the colours as their bytes over 255; a clear pale blue at
// noon and a dark night.
TEST_F(SampleDisc, TheSkyLinesOfLotTxtReadBackThroughTheLotsSkyReader)
{
    sampledisc::LotSource lot;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadLotSource(treepaths::SampleDiscSources(), &lot, &problem)) << problem;
    ASSERT_GE(lot.skies.size(), 2u);
    auto* table = static_cast<ERQuickData*>(FromDisc(index, "quickdatas", EResourceNameToId(LotSky::kResourceName)));
    ASSERT_NE(table, nullptr);
    std::vector<LotSkyKey> keys;
    ASSERT_TRUE(LotSky::Read(*table, &keys));
    ASSERT_EQ(keys.size(), lot.skies.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        EXPECT_EQ(keys[k].hour, lot.skies[k].hour) << k;
        for (u32 c = 0; c < 6; ++c)
            EXPECT_EQ(keys[k].colours[c / 3][c % 3], f32(lot.skies[k].colours[c / 3][c % 3]) / 255.0f) << k;
    }
    table->Release();

    f32 noon[2][3] = {}, night[2][3] = {};
    LotSky::Evaluate(keys, 12.0f, 0.0f, noon);
    LotSky::Evaluate(keys, 23.0f, 0.0f, night);
    EXPECT_GT(noon[0][2], noon[0][0]) << "blue above red at noon";
    EXPECT_GT(noon[0][0], 0.4f) << "and pale";
    EXPECT_LT(night[0][2], 0.25f) << "dark at night";
}

// The build catalogue's N-th floor after the bare ground paints floor pattern N: its picture's colour is that
// pattern's, so that painted tiles come out as the catalogue shows them (the blue carpet blue, not the grass).
TEST_F(SampleDisc, EachCatalogueFloorPaintsTheFloorPatternItsPictureShows)
{
    std::vector<sampledisc::CatalogRecordSource> records;
    sampledisc::LotSource lot;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadCatalogSource(treepaths::SampleDiscSources(), &records, &problem)) << problem;
    ASSERT_TRUE(sampledisc::ReadLotSource(treepaths::SampleDiscSources(), &lot, &problem)) << problem;
    EXPECT_TRUE(sampledisc::CheckFloorPatterns(records, lot, &problem)) << problem;
    u32 position = 0, checked = 0;
    for (const sampledisc::CatalogRecordSource& record : records) {
        if (record.kind != sampledisc::CatalogRecordSource::kFloor || position++ == 0)
            continue;
        SCOPED_TRACE(record.name);
        auto* shader = EStorableCast<ERShader>(FromDisc(index, "shaders", sampledisc::FloorPatternShaderId(position - 1)));
        ASSERT_NE(shader, nullptr);
        for (u32 c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(shader->GetPass()->AmbientColor[c], f32(record.colour[c]) / 255.0f);
        shader->Release();
        ++checked;
    }
    EXPECT_GE(checked, 3u) << "the offered floors at least";

    // The check refuses sources that disagree: a floor whose pattern has another colour, a floor without a
    // pattern, a pattern without a floor.
    struct Case {
        const char* what;
        void (*change)(std::vector<sampledisc::CatalogRecordSource>&, sampledisc::LotSource&);
        const char* names;
    };
    const Case cases[] = {
        {"a floor shows another colour than its pattern",
         [](auto& r, auto&) {
             for (auto& record : r)
                 if (record.name == "Blue carpet")
                     record.colour[2] ^= 0x40;
         },
         "Blue carpet"},
        {"a floor moved before another: the patterns' colours no longer follow",
         [](auto& r, auto&) {
             auto carpet = std::find_if(r.begin(), r.end(), [](auto& record) { return record.name == "Blue carpet"; });
             auto tiles = std::find_if(r.begin(), r.end(), [](auto& record) { return record.name == "Checker tiles"; });
             std::iter_swap(carpet, tiles);
         },
         "floor pattern 2"},
        {"a floor beyond the patterns",
         [](auto& r, auto&) {
             sampledisc::CatalogRecordSource extra;
             extra.name = "Extra";
             r.push_back(extra);
         },
         "Extra"},
        {"a pattern beyond the floors",
         [](auto&, auto& l) {
             sampledisc::LotSource::Floor extra = l.floors.back();
             ++extra.pattern;
             l.floors.push_back(extra);
         },
         "has no floor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<sampledisc::CatalogRecordSource> changed = records;
        sampledisc::LotSource changedLot = lot;
        c.change(changed, changedLot);
        std::string why;
        EXPECT_FALSE(sampledisc::CheckFloorPatterns(changed, changedLot, &why));
        EXPECT_NE(why.find(c.names), std::string::npos) << why;
    }
}

// The disc stays under 8 MiB, with room left for the content still to come. Measured: 5,550,459 bytes, of them
// the neighbourhood file's fixed 1,204,224; 8,484,861 before resources of the same bytes shared one copy.
TEST_F(SampleDisc, TheDiscsFilesAddUpToLessThanEightMebibytes)
{
    namespace fs = std::filesystem;
    u64 total = 0;
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(treepaths::SampleDisc()))
        if (entry.is_regular_file()) {
            total += entry.file_size();
            ++files;
        }
    EXPECT_GT(files, 20u) << "the index, the archives and the neighbourhood file";
    EXPECT_GT(total, u64(1) << 20) << "a disc of a megabyte at least";
    EXPECT_LT(total, u64(8) << 20) << total << " bytes in " << files << " files";
}

// Resources of one set whose bytes are the same are stored once: every id of them points at that copy, and the
// archive holds each distinct payload once and nothing else. (The music streams' archive is laid out for
// streaming, each entry at a multiple of 32 bytes after a silence of its own, and is left out.)
TEST_F(SampleDisc, ResourcesOfTheSameBytesShareOneCopyInTheirArchive)
{
    struct Set {
        std::map<Bytes, u32> offsetOf;   // each distinct payload and the offset of its copy
        u64                  distinctBytes = 0;
        size_t               resources = 0;
    };
    std::map<std::string, Set> sets;
    for (const sampledisc::Resource& r : SampleResources()) {
        if (std::string(r.set) == "audiostreams")
            continue;
        SCOPED_TRACE(std::string(r.set) + " " + std::to_string(r.id) + ": " + r.what);
        u32 offset = 0, size = 0;
        ASSERT_TRUE(IndexEntry(index, r.set, r.id, &offset, &size));
        ASSERT_EQ(size, r.bytes.size());
        Set& set = sets[r.set];
        ++set.resources;
        const auto [copy, first] = set.offsetOf.emplace(r.bytes, offset);
        if (first)
            set.distinctBytes += r.bytes.size();
        else
            EXPECT_EQ(offset, copy->second) << "a second copy of bytes stored before";
    }
    size_t shared = 0;
    for (const auto& [name, set] : sets) {
        SCOPED_TRACE(name);
        std::set<u32> offsets;
        for (const auto& copy : set.offsetOf)
            EXPECT_TRUE(offsets.insert(copy.second).second) << "two payloads at one offset";
        EXPECT_EQ(ReadFile(ArchivePath(treepaths::SampleDisc(), name)).size(), set.distinctBytes);
        shared += set.resources - set.offsetOf.size();
    }
    // The two houses' three preload data sets are one, the four pages of a skin one texture.
    EXPECT_GE(sets["datasets"].resources - sets["datasets"].offsetOf.size(), 5u);
    EXPECT_GT(shared, 100u);
}

// The lot's textures read back through the texture reader as the device samples them: each one lot.txt names
// is on the disc at its size in RGB5A3 with its half-size levels down to 4 x 4, repeating and filtered between
// its levels; its level-0 texels are textures.txt's pattern in 5 bits a channel, opaque, each channel within
// twice the amplitude of the base colour (the pattern's shades stay low) and the texture not flat. The floor
// patterns' and the faces' shaders sample them, doubled with the lit colour.
TEST_F(SampleDisc, TheLotsTexturesReadBackAsTheirPatternsAndTheFloorsAndFacesSampleThem)
{
    sampledisc::LotSource lot;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadLotSource(treepaths::SampleDiscSources(), &lot, &problem)) << problem;
    std::vector<std::pair<u32, std::string>> samplers = {{EIWallPart::kPartIds[0], lot.wallTexture},
                                                         {EIWallPart::kPartIds[1], lot.wallTexture}};
    for (const sampledisc::LotSource::Floor& floor : lot.floors)
        samplers.push_back({sampledisc::FloorPatternShaderId(floor.pattern), floor.texture});
    for (const auto& [shaderId, name] : samplers) {
        SCOPED_TRACE(name);
        auto* shader = EStorableCast<ERShader>(FromDisc(index, "shaders", shaderId));
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->GetStageTextureId(0), sampledisc::TextureId(name));
        ASSERT_NE(shader->GetPass(), nullptr);
        EXPECT_EQ(shader->GetPass()->Stages[0].textureColourOnly, 0) << "doubled with the lit colour";
        shader->Release();
        const sampledisc::TextureSource* source = sampledisc::FindTexture(lot.textures, name);
        ASSERT_NE(source, nullptr);
        auto* texture = EStorableCast<ERTexture>(FromDisc(index, "textures", sampledisc::TextureId(name)));
        ASSERT_NE(texture, nullptr);
        ETexture* platform = texture->GetPlatformTexture();
        ASSERT_NE(platform, nullptr);
        const ETextureDesc& desc = platform->GetDesc();
        EXPECT_EQ(desc.width, source->size);
        EXPECT_EQ(desc.height, source->size);
        EXPECT_EQ(desc.format, 130);
        u32 levels = 0;
        for (u32 side = source->size; side >= sampledisc::kLowestTextureLevelSide; side /= 2)
            ++levels;
        EXPECT_EQ(desc.Levels(), levels);
        const u32 flags = ETextureDesc::kRepeatS | ETextureDesc::kRepeatT | ETextureDesc::kMipmap;
        EXPECT_EQ(desc.flags & flags, flags);
        const std::vector<u32> texels = imagetest::ReadTexels(platform);
        ASSERT_EQ(texels.size(), size_t(source->size) * source->size);
        u32 lowest = 0xFFFF, highest = 0;
        for (u32 y = 0; y < source->size; ++y)
            for (u32 x = 0; x < source->size; ++x) {
                const u32 word = texels[size_t(y) * source->size + x];
                ASSERT_NE(word & 0x8000u, 0u) << "opaque at " << x << ", " << y;
                u8 rgb[3];
                sampledisc::TextureTexel(*source, x, y, rgb);
                for (u32 c = 0; c < 3; ++c) {
                    const u32 five = word >> (10 - 5 * c) & 0x1F;
                    ASSERT_EQ(five, sampledisc::FiveBits(rgb[c])) << "channel " << c << " at " << x << ", " << y;
                    EXPECT_LE(std::abs(s32(rgb[c]) - s32(source->base[c])), s32(2 * source->amplitude));
                }
                lowest = std::min(lowest, word & 0x7FFFu), highest = std::max(highest, word & 0x7FFFu);
            }
        EXPECT_LT(lowest, highest) << "a pattern, not a flat colour";
        texture->Release();
    }
}

// The half-size levels are the rounded means of the texels below them, so that a texture seen from afar keeps
// its colour: level 1 of each texture, from the stored entry, against its pattern's level 0.
TEST_F(SampleDisc, EachLotTexturesSmallerLevelsAreTheMeansOfTheLevelBelow)
{
    sampledisc::LotSource lot;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadLotSource(treepaths::SampleDiscSources(), &lot, &problem)) << problem;
    for (const sampledisc::TextureSource& source : lot.textures) {
        SCOPED_TRACE(source.name);
        u32 offset = 0, size = 0;
        if (!IndexEntry(index, "textures", sampledisc::TextureId(source.name), &offset, &size))
            continue;   // a texture no wall or floor names stays off the disc
        const Bytes archive = ReadFile(ArchivePath(treepaths::SampleDisc(), "textures"));
        ASSERT_LE(u64(offset) + size, archive.size());
        const u32 n = source.size, header = 20 + ETextureDesc::kStoredSize;
        const u32 level0 = n * n * 2, level1 = level0 / 4;
        ASSERT_GE(size, header + level0 + level1);
        const u8* stored = archive.data() + offset + header + level0;
        for (u32 y = 0; y < n / 2; ++y)
            for (u32 x = 0; x < n / 2; ++x) {
                const u32 word = u32(stored[2 * (y * n / 2 + x)]) << 8 | stored[2 * (y * n / 2 + x) + 1];
                u8 quad[4][3];
                for (u32 k = 0; k < 4; ++k)
                    sampledisc::TextureTexel(source, 2 * x + k % 2, 2 * y + k / 2, quad[k]);
                for (u32 c = 0; c < 3; ++c) {
                    const u32 mean = (quad[0][c] + quad[1][c] + quad[2][c] + quad[3][c] + 2) / 4;
                    ASSERT_EQ(word >> (10 - 5 * c) & 0x1F, sampledisc::FiveBits(u8(mean))) << x << ", " << y;
                }
            }
    }
}

} // namespace sample_disc_test
