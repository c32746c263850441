// The sample disc's object data as the generator writes it ("KinsObjects" and "CreateAKin"), read back
// through the game's own object database: every person of neighborhood.txt is a person type under its id,
// named by its NPC record, and the first is the template of person types.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "animation/idles.h"
#include "animation/postures.h"
#include "animation/routewalk.h"
#include "data/e_rdataset.h"
#include "description/kinparts.h"
#include "foundation/refstring.h"
#include "objectdata_test_support.h"
#include "sample_bodyparts.h"
#include "sample_kin.h"
#include "sample_disc_support.h"
#include "sample_neighborhood.h"
#include "simulator/core/nghresfile.h"
#include "simulator/core/recon.h"
#include "simulator/navigation/tilewalls.h"
#include "simulator/objects/objectdata.h"
#include "objectmodels/objectmodel.h"
#include "recording_object.h"
#include "registry/objecttext.h"
#include "sample_hud.h"
#include "sample_object_models.h"
#include "sample_object_shapes.h"
#include "sample_animations.h"
#include "sample_catalog.h"
#include "buildbuy/catalogentry.h"
#include "sample_objects.h"
#include "sample_openings.h"
#include "sample_people.h"
#include "sample_wants.h"
#include "simulator/interpreter/treelookup.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/objectresourcefactory.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/stringtable.h"
#include "simulator/objectdata/treesource.h"
#include "simulator/objects/typeattributes.h"
#include "simulator/people/motivetuning.h"
#include "simulator/people/wantfear.h"
#include "tree_paths.h"

namespace sample_objects_test {

class SampleObjects : public objtest::ObjectDataFixture {
protected:
    // The doors and windows of objects.txt as house.txt places them.
    static std::vector<sampledisc::OpeningObject> Openings(const std::vector<sampledisc::ObjectSource>& objects)
    {
        sampledisc::HouseSource house;
        sampledisc::LotSource lot;
        std::vector<sampledisc::OpeningObject> openings;
        std::string problem;
        EXPECT_TRUE(sampledisc::ReadHouseSource(treepaths::SampleDiscSources(), &house, &problem) &&
                    sampledisc::ReadLotSource(treepaths::SampleDiscSources(), &lot, &problem) &&
                    sampledisc::ReadOpeningObjects(treepaths::SampleDiscSources(), house, lot, objects, &openings,
                                                   &problem))
            << problem;
        return openings;
    }

    void TearDown() override
    {
        if (gDatasetSet.IsInitialised())
            gDatasetSet.Shutdown();
        objtest::ObjectDataFixture::TearDown();
        TreeSource::SetCacheHooks({});   // the node cache installs itself only in the cases that ask for it
    }

    // The generator's object data and create-a-character quick data on a scratch disc, and a database
    // initialised from them as the game's simulator start-up does.
    void LoadGenerated()
    {
        PutGeneratedArchives();
        ERQuickData::InstallReader();
        ERQuillTreeSet::InstallReader();
        ERDataset::InstallReader();
        ASSERT_TRUE(gResourceLoader->Start());
        gQuickDataSet.Init("quickdatas");
        gQuillTreeSetSet.Init("quilltreesets");
        gDatasetSet.Init("datasets");
        gObjectDatabase = ObjectDatabase::Create();
        gObjectDatabase->Init("./", 1);
    }

    // The archives the database reads, put on the scratch disc. All the generator's resources (megabytes of
    // them, in MainHeap like any host allocation of the case) are let go before the loader starts, which takes
    // its own blocks from MainHeap.
    void PutGeneratedArchives()
    {
        const auto resources = sampletest::SampleResources();
        disctest::Archive quick;
        for (const sampledisc::Resource& r : resources)
            if (std::string(r.set) == "quickdatas" &&
                (r.id == ECrc32::OfIdentifier("KinsObjects") || r.id == ECrc32::OfIdentifier("CreateAKin") ||
                 r.id == KinParts::kQuickDataId))
                quick.Add(r.id, r.bytes);
        disctest::Archive trees;
        for (const sampledisc::Resource& r : resources)
            if (std::string(r.set) == "quilltreesets")
                trees.Add(r.id, r.bytes);
        disctest::Archive datasets;
        for (const sampledisc::Resource& r : resources)
            if (std::string(r.set) == "datasets")
                datasets.Add(r.id, r.bytes);
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"quickdatas", quick.Table()},
                                                         {"quilltreesets", trees.Table()},
                                                         {"datasets", datasets.Table()}}));
        disc.Put("DATA/QUICKDAT.ARC", quick.bytes);
        disc.Put("DATA/QUILLTRE.ARC", trees.bytes);
        disc.Put("DATA/DATASETS.ARC", datasets.bytes);
    }

    static std::string Narrow(const RefWString& text)
    {
        std::string out;
        for (u32 i = 0; i < text.Length(); ++i)
            out.push_back(char(text.CStr()[i]));
        return out;
    }
};

TEST_F(SampleObjects, EveryPersonOfTheNeighbourhoodIsAPersonTypeNamedByItsNpcRecord)
{
    sampledisc::NeighborhoodSource source;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(treepaths::SampleDiscSources(), &source, &problem)) << problem;
    ASSERT_GE(source.people.size(), 2u);
    LoadGenerated();
    ASSERT_NE(gObjectDatabase, nullptr);
    std::vector<sampledisc::ObjectSource> objects;
    ASSERT_TRUE(sampledisc::ReadObjectSources(treepaths::SampleDiscSources(), &objects, &problem)) << problem;
    const std::vector<sampledisc::OpeningObject> openings = Openings(objects);
    // Each door or window is two types, one a part; the want and fear object (wants.txt) is one more.
    EXPECT_EQ(gObjectDatabase->GetTypeCount(), source.people.size() + objects.size() + 2 * openings.size() + 1);
    for (const auto& person : source.people) {
        SCOPED_TRACE(person.name);
        ObjectType* type = gObjectDatabase->FindTypeById(person.personId);
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(type->IsPerson());
        EXPECT_NE(type->GetNpcRecord(), nullptr);
        EXPECT_TRUE(type->HasNameString());
        EXPECT_EQ(Narrow(type->GetNameString()), person.name);
        EXPECT_EQ(std::string(type->GetName()), sampledisc::PersonSourceName(person.personId));
    }
    // The global source and the template of person types are found.
    EXPECT_NE(gObjectDatabase->GetGlobalFile(), nullptr);
    ASSERT_NE(gObjectDatabase->GetTemplateDefinition(), nullptr);
    EXPECT_EQ(gObjectDatabase->GetTemplateDefinition()->Field32(Objd::kTypeId), source.people.front().personId);
}

// A door or window of objects.txt is two types, its lead and the partner across the wall (the next type id):
// portals (category 8) of one group, each holding its wall pattern (word 46) and opening kind (word 81); a door
// names its passage tree for event 15, which makes it one that people walk through, a window none.
TEST_F(SampleObjects, EachDoorOrWindowIsAPairOfPortalTypesWithItsPatternKindAndPassage)
{
    std::vector<sampledisc::ObjectSource> objects;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadObjectSources(treepaths::SampleDiscSources(), &objects, &problem)) << problem;
    const std::vector<sampledisc::OpeningObject> openings = Openings(objects);
    ASSERT_FALSE(openings.empty()) << "the house has a door";
    LoadGenerated();
    ASSERT_NE(gObjectDatabase, nullptr);
    for (const sampledisc::OpeningObject& opening : openings) {
        SCOPED_TRACE(opening.name);
        ObjectType* lead = gObjectDatabase->FindTypeById(opening.typeId);
        ObjectType* partner = gObjectDatabase->FindTypeById(opening.typeId + 1);
        ASSERT_NE(lead, nullptr);
        ASSERT_NE(partner, nullptr);
        for (ObjectType* type : {lead, partner}) {
            const ObjectDefinition& definition = type->GetDefinition();
            EXPECT_EQ(definition.Field16(Objd::kKind), Objd::kKindPortal);
            EXPECT_NE(definition.Field16(Objd::kGroupId), 0) << "a group's part";
            EXPECT_EQ(definition.Field16(Objd::kGroupId), lead->GetDefinition().Field16(Objd::kGroupId));
            EXPECT_EQ(definition.Field16(92), s16(opening.pattern)) << "word 46, the wall pattern";
            EXPECT_EQ(definition.Field16(162), s16(opening.kind)) << "word 81, the opening kind";
            EXPECT_EQ(TypeAttributes(type).Get(TypeAttributes::kEventDoorPassage), opening.passage);
        }
        // In the group's own frame the partner stands one tile along +y, where the facing turns it across.
        EXPECT_EQ(lead->GetDefinition().Field16(Objd::kGroupPosition), 0);
        EXPECT_EQ(partner->GetDefinition().Field16(Objd::kGroupPosition), 1) << "x 0, y 1";
    }
}

// A door lets people through, read back through the game's own tree lookup from each part's type: its main
// tree (event 1) first sets bit 5 (0x10) of the part's data field 8, "people may stand over it" (the route
// planner and the placement test pass over such a part, so a person may step onto the door's tile), and its
// passage tree (event 15) walks the person onto the door's tile within its room, then, with the flag that
// lets routes leave rooms out set, onto the tile behind it across the wall, clearing the flag on either
// outcome. A window keeps the objects' main tree and has no passage. The house has a door into the bathroom,
// so that the people may route there.
TEST_F(SampleObjects, EachDoorLetsPeopleOverItsPartsAndItsPassageWalksThemAcrossTheWall)
{
    std::vector<sampledisc::ObjectSource> objects;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadObjectSources(treepaths::SampleDiscSources(), &objects, &problem)) << problem;
    const std::vector<sampledisc::OpeningObject> openings = Openings(objects);
    sampledisc::HouseSource house;
    ASSERT_TRUE(sampledisc::ReadHouseSource(treepaths::SampleDiscSources(), &house, &problem)) << problem;
    auto roomOf = [&house](s32 x, s32 y) {
        for (size_t i = 0; i < house.rooms.size(); ++i)
            if (x >= house.rooms[i].x0 && x <= house.rooms[i].x1 && y >= house.rooms[i].y0 && y <= house.rooms[i].y1)
                return s32(i);
        return -1;
    };
    const auto toilet = std::find_if(objects.begin(), objects.end(), [](const auto& o) { return o.name == "toilet"; });
    ASSERT_NE(toilet, objects.end());
    bool intoTheBathroom = false;
    for (const sampledisc::OpeningObject& opening : openings)
        if (opening.passage != 0 && roomOf(opening.AcrossX(), opening.AcrossY()) == roomOf(toilet->x, toilet->y) &&
            roomOf(opening.x, opening.y) >= 0)
            intoTheBathroom = true;
    EXPECT_TRUE(intoTheBathroom) << "a door between the toilet's room and another room";

    LoadGenerated();
    TreeLookup::Install();
    auto node = [](ObjectType* type, s16 tree, u32 n) {
        TreeNode out{};
        EXPECT_TRUE(TreeLookup::CopyNode(type->GetTreeSource(), tree, n, &out)) << tree << " node " << n;
        return out;
    };
    constexpr u16 kExpression = 2, kGotoRelative = 27;
    constexpr s16 kSetBit = 9, kClearBit = 10, kMineAndLiteral = 0x0307, kPersonDataAndLiteral = 0x1207;
    for (const sampledisc::OpeningObject& opening : openings) {
        SCOPED_TRACE(opening.name);
        for (u32 k = 0; k < 2; ++k) {
            ObjectType* type = gObjectDatabase->FindTypeById(opening.typeId + k);
            ASSERT_NE(type, nullptr);
            const s16 main = TypeAttributes(type).Get(TypeAttributes::kMainTree);
            const TreeNode first = node(type, main, 0);
            const bool letsOver = first.opcode == kExpression && first.operands[0] == 8 && first.operands[1] == 5 &&
                                  first.operands[2] == kSetBit && first.operands[3] == kMineAndLiteral;
            EXPECT_EQ(letsOver, opening.passage != 0) << "part " << k;
        }
        if (opening.passage == 0)
            continue;
        ObjectType* lead = gObjectDatabase->FindTypeById(opening.typeId);
        const s16 passage = opening.passage;
        const TreeNode onto = node(lead, passage, 0), set = node(lead, passage, 1), across = node(lead, passage, 2);
        EXPECT_EQ(onto.opcode, kGotoRelative);
        EXPECT_EQ(u16(onto.operands[1]), 0xFEFFu) << "on the door's own tile, keeping the facing";
        EXPECT_EQ(onto.falseTarget, 255) << "a door not reached fails the passage";
        EXPECT_EQ(set.opcode, kExpression);
        EXPECT_EQ(set.operands[0], 74);
        EXPECT_EQ(set.operands[1], 3) << "bit 3, value 4: routes leave rooms out";
        EXPECT_EQ(set.operands[2], kSetBit);
        EXPECT_EQ(set.operands[3], kPersonDataAndLiteral);
        EXPECT_EQ(across.opcode, kGotoRelative);
        EXPECT_EQ(u16(across.operands[1]), 0x04FFu) << "side 4 of the door: the tile across the wall";
        for (u8 end : {across.trueTarget, across.falseTarget}) {
            const TreeNode clear = node(lead, passage, end);
            EXPECT_EQ(clear.opcode, kExpression);
            EXPECT_EQ(clear.operands[0], 74);
            EXPECT_EQ(clear.operands[2], kClearBit);
            EXPECT_EQ(clear.trueTarget, end == across.trueTarget ? 254 : 255);
        }
    }
}

// A door's or window's facing turns its model's +y across its edge, toward the partner's tile: the game's portal
// code puts the opening's front side there (the rooms it divides, the portal light of side 0) and its back on
// the lead's tile, so the two sides find the two rooms. The box it shows, given in the turned model's space,
// stands on the edge's line whichever edge holds it.
TEST(SampleOpenings, TheFacingTurnsTheModelAcrossItsEdgeAndTheBoxOntoTheWallsLine)
{
    sampledisc::LotSource lot;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadLotSource(treepaths::SampleDiscSources(), &lot, &problem)) << problem;
    ASSERT_FALSE(lot.openings.empty());
    for (u32 edge : {TileWalls::kEdge1, TileWalls::kEdge2, TileWalls::kEdge4, TileWalls::kEdge8}) {
        SCOPED_TRACE(testing::Message() << "edge " << edge);
        sampledisc::OpeningObject opening;
        opening.x = 10;
        opening.y = 20;
        opening.edge = edge;
        opening.kind = lot.openings.front().kind;
        opening.depth = 0.25f;
        const s16 facing = opening.Facing();
        EXPECT_EQ(facing % 2, 0) << "a quarter turn";
        // The model as the game places it: at the lead tile's centre, turned by the facing.
        const f32 centre[3] = {f32(opening.x) + 0.5f, f32(opening.y) + 0.5f, 0.0f}, unit[3] = {1.0f, 1.0f, 1.0f};
        const EMatrix4 m = IKinsObjectModel::BuildTileMatrix(centre, unit, f32(facing) * ObjectData::kDirectionStep);
        auto place = [&m](f32 x, f32 y, f32* out) {   // model point to engine x, y (tile y, tile x)
            out[0] = x * m.At(0, 0) + y * m.At(1, 0) + m.At(3, 0);
            out[1] = x * m.At(0, 1) + y * m.At(1, 1) + m.At(3, 1);
        };
        f32 front[2];
        place(0.0f, 0.8f, front);
        EXPECT_EQ(s32(std::floor(front[1])), opening.AcrossX()) << "model +y lies on the partner's tile";
        EXPECT_EQ(s32(std::floor(front[0])), opening.AcrossY());
        const sampledisc::ObjectSource look = sampledisc::OpeningLook(opening, lot);
        ASSERT_EQ(look.parts.size(), 1u);
        const f32* box = look.parts[0].box;
        f32 middle[2];
        place(0.5f * (box[0] + box[3]), 0.5f * (box[1] + box[4]), middle);
        const f32 line[2] = {0.5f * f32(opening.y + opening.AcrossY()) + 0.5f,
                             0.5f * f32(opening.x + opening.AcrossX()) + 0.5f};
        EXPECT_NEAR(middle[0], line[0], 1e-5f) << "the box's middle on the edge's line";
        EXPECT_NEAR(middle[1], line[1], 1e-5f);
        EXPECT_NEAR(box[4] - box[1], opening.depth, 1e-6f) << "its thickness across the line";
    }
}

// The body-parts catalogue of bodyparts.txt, read back through the quick-data set the database keeps it in and
// the catalogue's own queries.
TEST_F(SampleObjects, TheCatalogueReadsBackThroughTheQuickDataSetWithThePartsOfTheSource)
{
    sampledisc::BodyPartsSource source;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadBodyPartsSource(treepaths::SampleDiscSources(), &source, &problem)) << problem;
    LoadGenerated();
    ASSERT_NE(gObjectDatabase->GetKinPartsData(), nullptr) << "the database keeps the catalogue resident";
    struct Count {
        u32 category;
        u32 word;
    } counts[] = {{0, kinpartstest::kGlasses}, {1, kinpartstest::kHead},   {2, kinpartstest::kHair},
                  {7, kinpartstest::kInner},   {9, kinpartstest::kMiddle}, {12, kinpartstest::kOuter},
                  {15, kinpartstest::kLower},  {16, kinpartstest::kShoes}, {18, kinpartstest::kFacial},
                  {19, kinpartstest::kHat},    {20, kinpartstest::kNecklace}, {21, kinpartstest::kArm},
                  {22, kinpartstest::kBelt},   {25, kinpartstest::kVest}};
    KinParts parts;
    for (u32 male : {0u, 1u}) {
        SCOPED_TRACE(male);
        ASSERT_TRUE(parts.Load(male));
        for (const Count& c : counts)
            EXPECT_EQ(parts.GetPartCount(c.category), source.genders[male].arrays[c.word].size()) << c.category;
        EXPECT_EQ(parts.GetTattooRecordCount(), source.genders[male].arrays[kinpartstest::kTattoo].size());
        EXPECT_GT(parts.GetPartCount(1), 0u);
    }
    // A few parts by name, as the source gives them.
    KinPartStyle longSleeve;
    longSleeve.second = 3;
    EXPECT_EQ(parts.GetModel(8, 0, longSleeve), EResourceNameToId("am_tshirt_long"));
    EXPECT_EQ(parts.GetUnlockId(12, 1), 6u);
    KinPartStyle style;
    EXPECT_EQ(parts.GetModel(2, 0, style), EResourceNameToId("am_hair_short"));
    parts.SetGameAssets(1);
    EXPECT_EQ(parts.GetModel(2, 0, style), EResourceNameToId("am_hair_short_LOD"));
    ASSERT_TRUE(parts.Load(0));
    EXPECT_EQ(parts.GetUnlockId(2, 1), 3u);
    EXPECT_EQ(parts.GetTattooCount(1), 1u);
}

// Each person's description, written into DEFAULT.NGH's 'User' records, loaded by the database as the
// neighbourhood's load does: the person type of the object data takes it, and it validates against the
// catalogue without a report.
TEST_F(SampleObjects, EveryPersonTypeTakesTheDescriptionOfItsUserRecordWhichValidatesWithoutAReport)
{
    sampledisc::NeighborhoodSource source;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(treepaths::SampleDiscSources(), &source, &problem)) << problem;
    const sampledisc::Bytes ngh =
        sampletest::ReadFile(treepaths::SampleDisc() + "/" + sampledisc::kDefaultNeighborhoodFile);
    ASSERT_FALSE(ngh.empty());
    disc.Put(sampledisc::kDefaultNeighborhoodFile, ngh);
    LoadGenerated();
    NghResFile file;
    ASSERT_EQ(file.ReadFromFile(sampledisc::kDefaultNeighborhoodFile), 0);
    EXPECT_EQ(file.CountResources(MakeResType("User")), source.people.size());
    const u32 types = gObjectDatabase->GetTypeCount();
    heaptest::LogCapture log;
    ASSERT_EQ(gObjectDatabase->LoadUserTypes(file), 0);
    EXPECT_EQ(gObjectDatabase->GetTypeCount(), types) << "the people stay the object data's types";
    const auto stored = [](KinDescription d) {
        std::vector<u8> bytes(512, 0);
        Recon recon;
        recon.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
        d.Serialize(recon);
        bytes.resize(recon.GetPosition());
        return bytes;
    };
    for (const auto& person : source.people) {
        SCOPED_TRACE(person.name);
        ASSERT_FALSE(person.description.empty()) << "neighborhood.txt describes every person";
        ObjectType* type = gObjectDatabase->FindTypeById(person.personId);
        ASSERT_NE(type, nullptr);
        const KinDescription* description = type->GetDescription();
        ASSERT_NE(description, nullptr);
        KinDescription expected;
        ASSERT_TRUE(sampledisc::ReadDescriptionFields(person.description, person.name, &expected, &problem));
        EXPECT_EQ(stored(*description), stored(expected));
        EXPECT_EQ(Narrow(type->GetNameString()), person.name) << "the names stay those of the NPC record";
        KinDescription copy = *description;
        copy.Validate();
        EXPECT_EQ(stored(copy), stored(expected));
    }
    EXPECT_EQ(log.Text().find(" Sample\n"), std::string::npos) << "no validation report: " << log.Text();
}

// The people's main tree is the event table's default, a global tree of trees.txt: read back through the
// game's tree lookup from each person type's own tree source, node for node as the source gives it.
TEST_F(SampleObjects, EveryPersonRunsTheMainTreeOfTheTreeSource)
{
    sampledisc::NeighborhoodSource people;
    std::vector<sampledisc::TreeSetSource> sets;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(treepaths::SampleDiscSources(), &people, &problem)) << problem;
    ASSERT_TRUE(sampledisc::ReadTreeSources(treepaths::SampleDiscSources(), &sets, &problem)) << problem;
    const treetest::Tree* main = nullptr;
    for (const auto& set : sets)
        for (const auto& tree : set.trees)
            if (set.name == "global" && tree.id == TypeAttributes::kDefaultMainTree)
                main = &tree;
    ASSERT_NE(main, nullptr) << "trees.txt gives the global set the people's main tree";
    LoadGenerated();
    TreeLookup::Install();
    for (const auto& person : people.people) {
        SCOPED_TRACE(person.name);
        ObjectType* type = gObjectDatabase->FindTypeById(person.personId);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(TypeAttributes(type).Get(TypeAttributes::kMainTree), TypeAttributes::kDefaultMainTree);
        TreeSource* source = type->GetTreeSource();
        ASSERT_NE(source, nullptr);
        for (size_t n = 0; n < main->nodes.size(); ++n) {
            TreeNode node{};
            ASSERT_TRUE(TreeLookup::CopyNode(source, main->id, s32(n), &node)) << n;
            EXPECT_EQ(node.opcode, main->nodes[n].opcode) << n;
            EXPECT_EQ(node.trueTarget, main->nodes[n].trueTarget) << n;
            EXPECT_EQ(node.falseTarget, main->nodes[n].falseTarget) << n;
            for (int w = 0; w < 4; ++w)
                EXPECT_EQ(node.operands[w], main->nodes[n].operands[w]) << n << " word " << w;
        }
        TreeNode past{};
        EXPECT_FALSE(TreeLookup::CopyNode(source, main->id, s32(main->nodes.size()), &past)) << "no node more";
        EXPECT_EQ(source->FindTreeIdByName(main->name.c_str()), main->id);
    }
}

// Each person type's own tree set holds its "starting motives" tree, read back through the game's tree lookup
// from the type's tree source: one assignment a motive its "motives" line gives, and the two people of the
// sample start their day differently.
TEST_F(SampleObjects, EveryPersonStartsWithTheMotivesAndTraitsOfItsOwnLines)
{
    sampledisc::NeighborhoodSource people;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(treepaths::SampleDiscSources(), &people, &problem)) << problem;
    ASSERT_EQ(people.lives.size(), 4u) << "neighborhood.txt describes both people, and free play's copies of them";
    EXPECT_NE(std::vector<s16>(people.lives[0].traits, people.lives[0].traits + 6),
              std::vector<s16>(people.lives[1].traits, people.lives[1].traits + 6));
    EXPECT_NE(people.lives[0].motives, people.lives[1].motives);
    LoadGenerated();
    TreeLookup::Install();
    // Each household's first member also starts its day: the clock (simulator globals 0 hour, 5 minute, 6
    // second) at "morning", in the day period (global 4: 0).
    ASSERT_GE(people.morningMinute, 7 * 60);
    ASSERT_EQ(people.people.front().personId, people.lives.front().personId);
    std::set<u32> firsts = {people.people.front().personId};
    for (const auto& person : people.people)
        if (person.copyOf != 0) {
            firsts.insert(person.personId);
            break;
        }
    ASSERT_EQ(firsts.size(), 2u) << "free play's household";
    for (const auto& life : people.lives) {
        SCOPED_TRACE(life.personId);
        std::vector<std::array<s16, 4>> expected;
        if (firsts.count(life.personId) != 0)
            expected = {{0, s16(people.morningMinute / 60), 5, 0x0607}, {5, s16(people.morningMinute % 60), 5, 0x0607},
                        {6, 0, 5, 0x0607}, {4, 0, 5, 0x0607}};
        for (const auto& [motive, level] : life.motives)
            expected.push_back({s16(motive), level, 5, 0x0E07});   // my motive := a literal
        ObjectType* type = gObjectDatabase->FindTypeById(life.personId);
        ASSERT_NE(type, nullptr);
        TreeSource* source = type->GetTreeSource();
        ASSERT_NE(source, nullptr);
        ASSERT_FALSE(life.motives.empty());
        for (size_t n = 0; n < expected.size(); ++n) {
            TreeNode node{};
            ASSERT_TRUE(TreeLookup::CopyNode(source, sampledisc::kStartingMotivesTree, s32(n), &node)) << n;
            EXPECT_EQ(node.opcode, 2) << n;
            for (int w = 0; w < 4; ++w)
                EXPECT_EQ(node.operands[w], expected[n][size_t(w)]) << n << " word " << w;
            const u8 next = n + 1 == expected.size() ? 254 : u8(n + 1);
            EXPECT_EQ(node.trueTarget, next) << n;
        }
        TreeNode past{};
        EXPECT_FALSE(TreeLookup::CopyNode(source, sampledisc::kStartingMotivesTree, s32(expected.size()), &past));
    }
}

// Every object of objects.txt is an ordinary type under its id, named as its source, whose main tree is the
// global "object main" of trees.txt and whose one interaction (read through the game's interaction table)
// advertises its motive, is open to autonomy, and runs the action tree its own tree set holds as trees.txt
// gives it: the interaction's animation, then the motive raised.
// Each house object's type carries its catalogue icon: the icon word of its graphics record, which the HUD shows
// for its queued actions and its menu level (`ObjectText::GetIconId` of an object of the type), names the shader
// "NAME-icon" that the disc holds: the object's icon shader (read back in sample_disc_test.cpp).
TEST_F(SampleObjects, EveryHouseObjectsCatalogueIconIsItsOwnIconShader)
{
    std::vector<sampledisc::ObjectSource> objects;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadObjectSources(treepaths::SampleDiscSources(), &objects, &problem)) << problem;
    ASSERT_TRUE(sampledisc::ReadObjectShapes(treepaths::SampleDiscSources(), &objects, &problem)) << problem;
    LoadGenerated();
    const auto resources = sampletest::SampleResources();
    std::vector<u32> icons;
    for (const sampledisc::ObjectSource& object : objects) {
        SCOPED_TRACE(object.name);
        ObjectType* type = gObjectDatabase->FindTypeById(object.typeId);
        ASSERT_NE(type, nullptr);
        RecordingObject shown(type);
        ERShader* thumbnail = nullptr;
        const u32 icon = ObjectText::GetIconId(&shown, &thumbnail);
        EXPECT_EQ(icon, sampledisc::ObjectIconId(object.name));
        EXPECT_EQ(thumbnail, nullptr);
        EXPECT_EQ(std::count(icons.begin(), icons.end(), icon), 0) << "each object's own";
        icons.push_back(icon);
        const auto on = std::find_if(resources.begin(), resources.end(), [icon](const sampledisc::Resource& r) {
            return std::string(r.set) == "shaders" && r.id == icon;
        });
        ASSERT_NE(on, resources.end()) << "the disc holds the icon";
        EXPECT_EQ(on->bytes, sampledisc::ObjectIconShader(object));
    }
}

// The buy catalogue's texts and pictures of the sample objects, read back through the object data's reader:
// every object catalog.txt gives texts to shows them as its catalogue name and description (the record its
// definition names in its source; no extra text), the catalogue's entry of it answers them with its price, and
// its cell picture is its own icon. An object without texts would read "?": every object has them.
TEST_F(SampleObjects, EveryOfferedObjectShowsItsCatalogueTextsPriceAndThumbnail)
{
    std::vector<sampledisc::ObjectSource> objects;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadObjectSources(treepaths::SampleDiscSources(), &objects, &problem)) << problem;
    ASSERT_TRUE(sampledisc::ReadObjectCatalogue(treepaths::SampleDiscSources(), &objects, &problem)) << problem;
    LoadGenerated();
    auto units = [](const PreparedWideText& text) {
        std::u16string out;
        for (u32 i = 0; i < text.length; ++i)
            out.push_back(text.At(i));
        return out;
    };
    std::set<std::u16string> names;
    for (const sampledisc::ObjectSource& object : objects) {
        SCOPED_TRACE(object.name);
        ASSERT_FALSE(object.catalogueName.empty()) << "catalog.txt gives it texts";
        ObjectType* type = gObjectDatabase->FindTypeById(object.typeId);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(units(type->GetCatalogName()), object.catalogueName);
        EXPECT_EQ(units(type->GetCatalogText()), object.catalogueDescription);
        EXPECT_EQ(units(type->GetCatalogExtraText()), u"");
        EXPECT_TRUE(names.insert(object.catalogueName).second) << "each its own name";
        const CatalogEntry entry = CatalogEntry::ForObject(type, nullptr);
        EXPECT_EQ(entry.GetName(), object.catalogueName);
        EXPECT_EQ(entry.GetDescription(), object.catalogueDescription);
        EXPECT_EQ(entry.imageId, sampledisc::ObjectIconId(object.name));
        const auto price = std::find_if(object.catalogueWords.begin(), object.catalogueWords.end(),
                                        [](const auto& word) { return word.first == Objd::kPrice; });
        ASSERT_NE(price, object.catalogueWords.end());
        EXPECT_EQ(entry.GetPrice(), s32(price->second));
    }
    const auto chair = std::find_if(objects.begin(), objects.end(), [](const auto& o) { return o.name == "chair"; });
    ASSERT_NE(chair, objects.end());
    EXPECT_EQ(chair->catalogueName, u"Kitchen chair");
}

// The objects only the catalogue offers: the generator gives them types like the house's objects (a model, an
// icon, an interaction), and the house holds none of them.
TEST_F(SampleObjects, TheCatalogueOnlyObjectsHaveTypesButNoPlaceInTheHouse)
{
    std::vector<sampledisc::ObjectSource> objects;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadObjectSources(treepaths::SampleDiscSources(), &objects, &problem)) << problem;
    std::vector<std::string> offered;
    for (const sampledisc::ObjectSource& object : objects)
        if (!object.inHouse)
            offered.push_back(object.name);
    EXPECT_EQ(offered, (std::vector<std::string>{"armchair", "counter"}));
    LoadGenerated();
    for (const std::string& name : offered) {
        const auto object = std::find_if(objects.begin(), objects.end(), [&](const auto& o) { return o.name == name; });
        ObjectType* type = gObjectDatabase->FindTypeById(object->typeId);
        ASSERT_NE(type, nullptr) << name;
        EXPECT_EQ(std::string(type->GetName()), name);
    }
}

TEST_F(SampleObjects, EveryHouseObjectOffersItsInteractionWithItsAdvertAndActionTree)
{
    std::vector<sampledisc::ObjectSource> objects;
    std::vector<sampledisc::TreeSetSource> sets;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadObjectSources(treepaths::SampleDiscSources(), &objects, &problem)) << problem;
    ASSERT_TRUE(sampledisc::ReadTreeSources(treepaths::SampleDiscSources(), &sets, &problem)) << problem;
    ASSERT_EQ(objects.size(), 9u) << "a bed, a fridge, a chair, a sink and a toilet; outdoors a bench and a grill; "
                                     "the catalogue's armchair and counter";
    sampledisc::AnimationSource animations;
    ASSERT_TRUE(sampledisc::ReadAnimationSource(treepaths::SampleDiscSources(), &animations, &problem)) << problem;
    std::vector<u32> kinAnimations;
    for (const sampledisc::AnimationSource::Animation& animation : animations.animations)
        kinAnimations.push_back(animation.id);
    auto findTree = [&sets](const std::string& set, auto matches) -> const treetest::Tree* {
        for (const auto& s : sets)
            for (const auto& tree : s.trees)
                if (s.name == set && matches(tree))
                    return &tree;
        return nullptr;
    };
    const treetest::Tree* objectMain =
        findTree("global", [](const treetest::Tree& tree) { return tree.name == "object main"; });
    ASSERT_NE(objectMain, nullptr);
    LoadGenerated();
    TreeLookup::Install();
    for (const sampledisc::ObjectSource& object : objects) {
        SCOPED_TRACE(object.name);
        ObjectType* type = gObjectDatabase->FindTypeById(object.typeId);
        ASSERT_NE(type, nullptr);
        EXPECT_FALSE(type->IsPerson());
        EXPECT_EQ(std::string(type->GetName()), object.name);
        EXPECT_EQ(TypeAttributes(type).Get(TypeAttributes::kMainTree), objectMain->id);
        TreeSource* source = type->GetTreeSource();
        ASSERT_NE(source, nullptr);
        TreeNode node{};
        EXPECT_TRUE(TreeLookup::CopyNode(source, objectMain->id, 0, &node)) << "the global tree is reached";

        InteractionTableView* table = type->GetInteractionTable();
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->CountInteractions(), 1u);
        Interaction* entry = table->GetInteraction(0);
        ASSERT_NE(entry, nullptr);
        const PreparedWideText name = entry->GetName();
        std::u16string text;
        for (u32 i = 0; i < name.length; ++i)
            text.push_back(name.At(i));
        EXPECT_TRUE(text == object.interaction);
        EXPECT_EQ(entry->GetMotiveLow(u32(object.motive)), object.advert);
        for (u32 motive = 0; motive < Interaction::kMotiveCount; ++motive)
            if (motive != u32(object.motive)) {
                EXPECT_EQ(entry->GetMotiveLow(motive), 0) << motive;
            }
        EXPECT_EQ(entry->GetFlag(Interaction::kFlagAutonomous), 1u);
        EXPECT_EQ(entry->IsHidden(), 0u);
        EXPECT_EQ(entry->GetAutonomy(), 0);

        // The action tree, from the object's own set, node for node.
        EXPECT_EQ(entry->GetSecondTree(), object.tree);
        const treetest::Tree* action =
            findTree(object.name, [&object](const treetest::Tree& tree) { return tree.id == object.tree; });
        ASSERT_NE(action, nullptr);
        for (size_t n = 0; n < action->nodes.size(); ++n) {
            ASSERT_TRUE(TreeLookup::CopyNode(source, action->id, s32(n), &node)) << n;
            EXPECT_EQ(node.opcode, action->nodes[n].opcode) << n;
            for (int w = 0; w < 4; ++w)
                EXPECT_EQ(node.operands[w], action->nodes[n].operands[w]) << n << " word " << w;
        }
        // It first walks the person up to the object (the go-to-relative primitive, 27: any side a tile or
        // two away, facing the object, on to the animation either way), then plays the interaction's animation
        // through the animate primitive (44), an entry of the global "glob" table (word 2 0x0100) that names
        // one of animations.txt's animations, then raises the motive the interaction advertises: word 0 of its
        // last node names it.
        ASSERT_GE(action->nodes.size(), 3u);
        const treetest::Node& walk = action->nodes[0];
        EXPECT_EQ(walk.opcode, 27);
        EXPECT_EQ(u16(walk.operands[1]), 0xFDFEu);
        EXPECT_EQ(walk.trueTarget, 1);
        EXPECT_EQ(walk.falseTarget, 1);
        const treetest::Node& animate = action->nodes[1];
        EXPECT_EQ(animate.opcode, 44);
        EXPECT_EQ(animate.operands[2], 0x0100);
        EXPECT_EQ(animate.trueTarget, 2);
        u32 id = 0;
        EXPECT_EQ(AnimationIdTable::FindGlob(nullptr, animate.operands[0], &id), 1);
        EXPECT_TRUE(std::count(kinAnimations.begin(), kinAnimations.end(), id) == 1) << std::hex << id;
        EXPECT_EQ(action->nodes.back().operands[0], object.motive);
    }
}

// The people's animation table (150) of the global object data, read through the game's tables: every entry
// the animation controllers' idles, fidgets, gestures, carry pose, walks, turns, steps, hops and rest look up
// names one of animations.txt's animations, the one its "entries" line gives; and the poses they name by id are animations.txt's too.
TEST_F(SampleObjects, EveryEntryTheIdlesLookUpNamesAnAnimationOfThePeoplesTable)
{
    sampledisc::AnimationSource animations;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadAnimationSource(treepaths::SampleDiscSources(), &animations, &problem)) << problem;
    auto made = [&animations](u32 id) {
        return std::any_of(animations.animations.begin(), animations.animations.end(),
                           [id](const auto& animation) { return animation.id == id; });
    };
    LoadGenerated();
    const AnimationIdTable* tables = AnimationIdTable::Instance();
    ASSERT_NE(tables, nullptr);
    const TableView* people = tables->GetTable(150);
    ASSERT_NE(people, nullptr);
    const std::vector<u32> table = animations.PersonTable();
    std::vector<s32> entries = {idles::kEntryStyle1,  idles::kEntryStyle2,     idles::kEntryDesperate,
                                idles::kEntryCarry,   idles::kEntryStyle3Late, idles::kEntryFidgetA,
                                idles::kEntryFidgetB, idles::kEntryFidgetC,    idles::kEntryIdle};
    for (u8 motive : {5, 7, 8, 9, 14, 15})
        entries.push_back(idles::DesperateEntry(motive));
    for (s32 gesture : idles::kGestureEntries)
        entries.push_back(gesture);
    // The walks, turns, single steps, hops and the rest of route walking and the postures.
    for (s32 entry : {routewalk::kEntryWalk, routewalk::kEntryRun, routewalk::kEntryTiredWalk,
                      routewalk::kEntryBladderWalk, routewalk::kEntryAltWalk, routewalk::kEntryAltRun,
                      postures::kEntryRest, postures::kEntryStepEarly, postures::kEntryStepMid})
        entries.push_back(entry);
    for (s32 entry = postures::kEntryHopRight; entry <= postures::kEntryHopBehindLeft; ++entry)
        entries.push_back(entry);
    for (s32 step = -5; step <= 5; ++step)
        for (bool setB : {false, true})
            if (step != 0)
                entries.push_back(routewalk::TurnEntry(step, setB));
    for (s32 entry : entries) {
        SCOPED_TRACE(entry);
        const u32 id = people->GetAt(entry);
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(made(id)) << std::hex << id;
        ASSERT_LT(size_t(entry), table.size());
        EXPECT_EQ(id, table[size_t(entry)]);
    }
    EXPECT_EQ(people->GetAt(0), 0u);
    EXPECT_EQ(people->GetAt(10), 0u) << "an entry no line names";
    for (u32 pose : {idles::kGoodMoodPose, idles::kBadMoodPose, idles::kHoldPose35, idles::kHoldPose36,
                     idles::kHoldPose37})
        EXPECT_TRUE(made(pose)) << std::hex << pose;
}

// The sample disc carries no motive tuning of its own, so the tuning read through the game's database is the
// table's defaults, and with them every need the house's objects serve runs down while a person is awake: the
// objects stay worth choosing.
TEST_F(SampleObjects, TheSampleTuningMakesTheNeedsRunDown)
{
    LoadGenerated();
    MotiveTuning tuning;
    tuning.Load();
    EXPECT_TRUE(tuning.IsLoaded());
    EXPECT_LT(tuning.energyAwake, 0.0f) << "energy falls while awake";
    EXPECT_GT(tuning.hungerRatio, 0.0f);
    EXPECT_GT(tuning.hygieneAwake, 0.0f);
    EXPECT_GT(tuning.bladderAwake, 0.0f);
    EXPECT_GT(tuning.funAwake, 0.0f);
    EXPECT_GT(tuning.socialBase, 0.0f);
    EXPECT_GT(tuning.comfortLazy, 0.0f);
    for (s32 level = 0; level < 4; ++level)
        EXPECT_GT(tuning.DecayMultiplier(level), 0.0f) << level;
}

// The live-mode start empties the resource sets once the database has let go of its tree sets; the lot's
// preload data sets bring them back, so the people's main tree is found again.
TEST_F(SampleObjects, TheLotsPreloadDataSetsBringTheTreeSetsBackAfterAPurge)
{
    sampledisc::NeighborhoodSource people;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(treepaths::SampleDiscSources(), &people, &problem)) << problem;
    LoadGenerated();
    TreeLookup::Install();
    ObjectType* type = gObjectDatabase->FindTypeById(people.people.front().personId);
    ASSERT_NE(type, nullptr);
    TreeNode node{};
    gResourceLoader->PurgeAllSets();
    EXPECT_FALSE(TreeLookup::CopyNode(type->GetTreeSource(), TypeAttributes::kDefaultMainTree, 0, &node))
        << "nothing holds the tree set once it is purged";
    for (const char* suffix : {"", "b", "c"}) {
        SCOPED_TRACE(suffix);
        char name[16];
        std::snprintf(name, sizeof name, "housepre%02d%s", int(people.lot), suffix);
        auto* preload = EStorableCast<ERDataset>(gDatasetSet.GetAndWait(EResourceNameToId(name)));
        ASSERT_NE(preload, nullptr) << name;
        bool holdsTrees = false;
        for (const EDatasetEntry& entry : preload->entries)
            holdsTrees |= entry.set == &gQuillTreeSetSet && entry.id == sampledisc::TreeSetId("global") &&
                          entry.resource != nullptr;
        EXPECT_TRUE(holdsTrees) << name << " holds the global tree set";
        EXPECT_TRUE(TreeLookup::CopyNode(type->GetTreeSource(), TypeAttributes::kDefaultMainTree, 0, &node));
        preload->Release();
    }
}

// A tree source the generator cannot honour is refused, the reason naming the line (a tree left without nodes
// at the end of the file names the file's last line).
TEST(SampleTreeSource, ASourceTheGeneratorCannotHonourIsRefusedNamingTheLine)
{
    const std::string good = "# trees\nset\tglobal\ntree\t271\t0\t1\tmain\n17\t254\t255\t0\t1\t0\t0\n";
    struct Case {
        const char* what;
        std::string text;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"a node before any tree", "set\tglobal\n17\t254\t255\t0\t1\t0\t0\n", "trees.txt:2: a node before any tree"},
        {"a tree before any set", "tree\t271\t0\t1\tmain\n", "trees.txt:1: a tree before any set"},
        {"a set twice", good + "set\tglobal\n", "trees.txt:5: not \"set"},
        {"a tree without nodes at the end", good + "tree\t272\t0\t0\tidle\n", "trees.txt:5: tree 272 has no nodes"},
        {"a target past the tree", good + "tree\t272\t0\t0\tidle\n17\t3\t255\t0\t1\t0\t0\n",
         "trees.txt:6: a target of tree 272"},
        {"a node that is not one", good + "17\t254\n", "trees.txt:5: not a node"},
    };
    // A folder of this process alone: the whole program may run beside this case.
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("tree-source-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<sampledisc::TreeSetSource> sets;
    std::string problem;
    std::ofstream(dir / "trees.txt") << good;
    ASSERT_TRUE(sampledisc::ReadTreeSources(dir.string(), &sets, &problem)) << problem;
    ASSERT_EQ(sets.size(), 1u);
    ASSERT_EQ(sets[0].trees.size(), 1u);
    EXPECT_EQ(sets[0].trees[0].nodes.size(), 1u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir / "trees.txt", std::ios::trunc) << c.text;
        problem.clear();
        EXPECT_FALSE(sampledisc::ReadTreeSources(dir.string(), &sets, &problem));
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    std::filesystem::remove_all(dir);
}

// The want and fear object (wants.txt) as the game's object data reads it: its type, without graphics, and the
// text lists the wants' texts come from, one a category with texts, whose strings 1 to 4 are the long and short
// texts without and with a target (the numbers the want's text expansion asks for).
TEST_F(SampleObjects, TheWantAndFearObjectsTextListsHoldEachCategorysTexts)
{
    sampledisc::WantsSource wants;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadWantsSource(treepaths::SampleDiscSources(), &wants, &problem)) << problem;
    ASSERT_FALSE(wants.texts.empty());
    LoadGenerated();
    ASSERT_NE(gObjectDatabase, nullptr);
    ObjectType* type = gObjectDatabase->FindTypeById(WantFear::kWantFearObjectType);
    ASSERT_NE(type, nullptr);
    ASSERT_NE(type->GetTreeSource(), nullptr);
    const s32 fileId = type->GetTreeSource()->GetPrivateFileId();
    for (const wftest::Category& category : wants.database.categories) {
        SCOPED_TRACE(category.id);
        const auto texts = std::find_if(wants.texts.begin(), wants.texts.end(),
                                        [&category](const auto& list) { return list.first == category.id; });
        ASSERT_NE(texts, wants.texts.end()) << "every sample category has its texts";
        ASSERT_EQ(category.textList, category.id);
        const ResourceKey key{u32(fileId), category.textList};
        StringTable* table = ObjectResourceFactory::Instance()->Create<StringTable>(key);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->LoadKey(key), 1);
        ASSERT_EQ(table->GetStringCount(), 4u);
        for (u32 n = 1; n <= 4; ++n)
            EXPECT_STREQ(table->GetString(n), texts->second[n - 1].c_str()) << n;
        EXPECT_STRNE(table->GetString(1), table->GetString(2)) << "a long form and a short one";
        static_cast<ObjectDataFace*>(table)->Release();
    }
}

} // namespace sample_objects_test
