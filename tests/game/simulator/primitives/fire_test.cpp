// Fire through the generic object's dispatcher: a fire object on the stack object's tile or the tile in front
// of it, walls that stop fire or let it through, the limit of 30 fires on the lot, flammable objects that
// are ready or told to burn, a burning person restarted at its tile's centre, a flammable group set alight
// part by part, and a fire made on one object's tile.
#include "kinanim_double.h"
#include "creation_fixture.h"

#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/people/person.h"

namespace fire_test {

using namespace creationtest;

constexpr s16 kBurn = 9;
constexpr u8 kFront = 1;
constexpr u8 kIgnoreReadiness = 0x01;
constexpr s16 kFlammable = 0x20;   // data field 40
constexpr s16 kFireProof = 0x800;  // data field 8

class BurnTest : public CreationFixture {
protected:
    void SetUp() override
    {
        CreationFixture::SetUp();
        // The stack object stands registered at the centre of tile (10, 12), facing east.
        stack = Standing(2, 10, 12);
        stack->SetObjectData(ObjectData::kFieldDirection, 2);
        stack->SetObjectData(8, 0x4);   // shares its tile with a fire
        Frame(2);
    }

    s32 Burn(u8 where = 0, u8 how = 0) { return Run(kBurn, Word(where, how)); }

    // Fire objects made without a place, which count all the same.
    void MakeFires(s32 count)
    {
        for (s32 i = 0; i < count; ++i)
            ASSERT_NE(module.NewObject(database.FindTypeById(kFireType), nullptr), 0);
    }
    s32 Fires() const { return CountOfType(kFireType); }
    // The fire registered on a tile, or null.
    WorldObjectImpl* FireAt(s32 x, s32 y)
    {
        ObjectIterator walk;
        for (WorldObjectImpl* at = walk.Begin(Tile(x, y), 0); at; at = walk.Next())
            if (at->GetObjectType()->GetTypeId() == kFireType)
                return at;
        return nullptr;
    }
    // A flammable object standing at the centre of a tile, sharing it with fire.
    RecordingObject* Flammable(s16 id, s32 x, s32 y)
    {
        RecordingObject* object = Standing(id, x, y);
        object->SetObjectData(40, kFlammable);
        object->SetObjectData(8, 0x4);
        return object;
    }

    RecordingObject* stack = nullptr;
};

TEST_F(BurnTest, AnEmptyTileGetsAFireAtTheTargetPosition)
{
    EXPECT_EQ(Burn(), 1);
    ASSERT_NE(FireAt(10, 12), nullptr) << "the stack object's own tile";
    EXPECT_EQ(FireAt(10, 12)->GetPosition()->first, Centre(10, 12).first);
    EXPECT_EQ(Burn(kFront), 1);
    ASSERT_NE(FireAt(11, 12), nullptr) << "the tile in front";
    EXPECT_EQ(Burn(), 0) << "a tile that already burns";
    EXPECT_EQ(Burn(kFront), 0);
    EXPECT_EQ(Fires(), 2);
}

TEST_F(BurnTest, TheLotHoldsAtMostThirtyFires)
{
    MakeFires(29);
    EXPECT_EQ(Burn(), 1) << "the thirtieth";
    EXPECT_EQ(Burn(kFront), 0) << "a thirty-first";
    EXPECT_EQ(Fires(), 30);
}

TEST_F(BurnTest, AWallInFrontStopsFireUnlessItsPatternLetsItThroughAndADiagonalAlwaysDoes)
{
    // The front tile's edge back towards the stack object (facing east) is edge 8 turned by one quarter.
    const u32 backEdge = TileWalls::RotateMask(0x8, 1);
    s32 edgeIndex = 0;
    while ((backEdge >> edgeIndex) != 1)
        ++edgeIndex;
    const struct {
        const char* what;
        u16 pattern;
        s32 edge;
        u8 diagonals;
        s32 expected;
    } cases[] = {
        {"no wall", 0, edgeIndex, 0, 1},
        {"a plain wall", 1, edgeIndex, 0, 0},
        {"pattern 2", 2, edgeIndex, 0, 0},
        {"pattern 3", 3, edgeIndex, 0, 1},
        {"pattern 5", 5, edgeIndex, 0, 1},
        {"pattern 6", 6, edgeIndex, 0, 1},
        {"pattern 15", 15, edgeIndex, 0, 1},
        {"pattern 23", 23, edgeIndex, 0, 1},
        {"pattern 24", 24, edgeIndex, 0, 0},
        {"a plain wall on the far edge", 1, edgeIndex ^ 2, 0, 1},
        {"a diagonal wall", 0, edgeIndex, 0x10, 0},
        {"the other diagonal", 0, edgeIndex, 0x20, 0},
    };
    for (const auto& c : cases) {
        u16 kinds[4] = {0, 0, 0, 0};
        kinds[c.edge] = c.pattern;
        rooms.SetTileWalls(TileLocation(11, 12, 1), roomtest::Walls(kinds[0], kinds[1], kinds[2], kinds[3]));
        if (c.diagonals != 0)
            roomtest::SetEdgeMask(rooms, Tile(11, 12), c.diagonals);
        EXPECT_EQ(Burn(kFront), c.expected) << c.what;
        if (WorldObjectImpl* fire = FireAt(11, 12))
            fire->Kill();
        EXPECT_EQ(Burn(), 1) << c.what << ": walls matter only in front";
        FireAt(10, 12)->Kill();
    }
}

TEST_F(BurnTest, FireProofObjectsTheLotBorderAndAnObjectOffTheLotStopIt)
{
    RecordingObject* safe = Standing(3, 11, 12);
    safe->SetObjectData(8, kFireProof | 0x4);
    EXPECT_EQ(Burn(kFront), 0) << "a fire-proof object in front";
    EXPECT_EQ(Burn(), 1);

    stack->PlaceAt(Centre(37, 5), 1, nullptr, -1);
    EXPECT_EQ(Burn(kFront), 0) << "tile (38, 5) is on the outer ring";
    stack->RemoveFromWorld();
    EXPECT_EQ(Burn(), 0) << "the stack object is off the lot";
    EXPECT_EQ(Fires(), 1);
}

TEST_F(BurnTest, ErrorsWithoutAStackObjectAndWhenTheFireTypeIsNotLoadedForAnEmptyTile)
{
    Frame(9);
    EXPECT_EQ(Burn(), Error(21));

    ObjectType* fireType = database.FindTypeById(kFireType);
    fireType->SetLoadState(0);   // its graphics are not in yet
    Frame(2);
    EXPECT_EQ(Burn(), Error(69));
    fireType->SetLoadState(ObjectType::kLoaded);
    EXPECT_EQ(Burn(), 1);

    // Only a fire on an empty tile asks whether the type is available: a flammable object is lit anyway.
    fireType->SetLoadState(0);
    FireAt(10, 12)->Kill();
    Flammable(3, 11, 12);
    EXPECT_EQ(Burn(kFront), 1) << "made before the type's graphics are in";
}

// ---- Flammable objects -----------------------------------------------------------------------------------

TEST_F(BurnTest, AFlammableObjectBurnsWhenReadyOrWhenToldToIgnoreReadiness)
{
    RecordingObject* rug = Flammable(3, 11, 12);
    const struct {
        const char* what;
        s16 state;   // data field 8 besides its tile sharing
        s16 inUse;   // data field 62
        u8 how;
        s32 expected;
    } cases[] = {
        {"ready", 0, 0, 0, 1},
        {"in use (field 62 = 2)", 0, 2, 0, 0},
        {"in use, readiness ignored", 0, 2, kIgnoreReadiness, 1},
        {"busy (field 8 flag 0x20)", 0x20, 0, 0, 0},
        {"busy, readiness ignored", 0x20, 0, kIgnoreReadiness, 1},
    };
    for (const auto& c : cases) {
        rug->SetObjectData(8, s16(0x4 | c.state));
        rug->SetObjectData(62, c.inUse);
        EXPECT_EQ(Burn(kFront, c.how), c.expected) << c.what;
        WorldObjectImpl* fire = FireAt(11, 12);
        EXPECT_EQ(fire != nullptr, c.expected == 1) << c.what;
        if (fire) {
            EXPECT_EQ(fire->GetPosition()->first, Centre(11, 12).first) << c.what << ": at the tile's centre";
            fire->Kill();
        }
    }
}

TEST_F(BurnTest, ABurningPersonIsRestartedAtItsTilesCentreKeepingItsBurningWord)
{
    WorldObjectImpl* made = Found(module.NewObject(database.FindTypeById(kPersonType), nullptr));
    ASSERT_NE(made, nullptr);
    auto* person = static_cast<MadePerson*>(PersonFacetOf(made));
    person->SetObjectData(40, kFlammable);
    person->PlaceAt({Centre(11, 12).first - 5, Centre(11, 12).second + 3}, 1, nullptr, -1);
    ASSERT_EQ(Registered(11, 12), person->GetObjectId());
    AnimDouble(person)->burnWord = 0xB0B0CAFE;
    person->restarts.clear();

    EXPECT_EQ(Burn(kFront), 1);
    EXPECT_EQ(person->restarts, std::vector<s32>{0});
    EXPECT_EQ(AnimDouble(person)->burnWord, 0xB0B0CAFEu) << "kept across the controller's reset";
    EXPECT_EQ(person->GetPosition()->first, Centre(11, 12).first);
    EXPECT_EQ(person->GetPosition()->second, Centre(11, 12).second);
    EXPECT_NE(FireAt(11, 12), nullptr);
}

TEST_F(BurnTest, AFlammableGroupGetsAFireOnEveryPartWhileTheLotHasRoomForAllOfThem)
{
    for (const auto& [already, lit] : {std::pair{20, true}, std::pair{29, false}}) {
        SCOPED_TRACE(already);
        WorldObjectImpl* lead = Found(module.NewObject(database.FindTypeById(kSofaLead), nullptr));
        ASSERT_NE(lead, nullptr);
        for (MultiTileWorldObject* part = MultiTileFacetOf(lead); part; part = part->GetNextPart()) {
            part->SetObjectData(40, kFlammable);
            part->SetObjectData(8, 0x4);
        }
        ASSERT_TRUE(lead->CanPlaceAt(Centre(11, 12), 1, nullptr, 0));
        lead->PlaceAt(Centre(11, 12), 1, nullptr, 0);
        MakeFires(already);

        EXPECT_EQ(Burn(kFront), lit ? 1 : 0);
        EXPECT_EQ(Fires(), already + (lit ? 3 : 0));
        for (s32 x : {11, 12, 13})
            EXPECT_EQ(FireAt(x, 12) != nullptr, lit) << x;

        lead->Kill();
        for (WorldObjectImpl* at = module.GetFirstObject(); at;) {
            WorldObjectImpl* next = at->GetNextObject();
            if (at->GetObjectType()->GetTypeId() == kFireType)
                at->Kill();
            at = next;
        }
    }
}

TEST_F(BurnTest, AGroupAskingForCentredPlacementDoesNotCatchFire)
{
    sMade.centred = true;
    WorldObjectImpl* lead = Found(module.NewObject(database.FindTypeById(kSofaLead), nullptr));
    ASSERT_NE(lead, nullptr);
    for (MultiTileWorldObject* part = MultiTileFacetOf(lead); part; part = part->GetNextPart())
        part->SetObjectData(40, kFlammable);
    lead->PlaceAt(Centre(11, 12), 1, nullptr, 0);
    EXPECT_EQ(Burn(kFront), 0);
    EXPECT_EQ(Fires(), 0);
}

// ---- One fire on an object's tile ----------------------------------------------------------------------------

TEST_F(BurnTest, SpawnFireAtMakesOneFireAtTheCentreOfTheObjectsTile)
{
    ObjectType* fireType = database.FindTypeById(kFireType);
    stack->PlaceAt({Centre(10, 12).first + 4, Centre(10, 12).second - 6}, 1, nullptr, -1);
    EXPECT_TRUE(WorldObjectImpl::SpawnFireAt(stack, fireType));
    WorldObjectImpl* fire = FireAt(10, 12);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->GetPosition()->first, Centre(10, 12).first);
    EXPECT_EQ(fire->GetPosition()->second, Centre(10, 12).second);
    EXPECT_FALSE(WorldObjectImpl::SpawnFireAt(stack, fireType)) << "the tile already burns";
    EXPECT_FALSE(WorldObjectImpl::SpawnFireAt(nullptr, fireType));
    EXPECT_FALSE(WorldObjectImpl::SpawnFireAt(me, nullptr));

    roomtest::SetEdgeMask(rooms, Tile(14, 12), 0x20);   // a diagonal: fire cannot stand there, made and deleted again
    RecordingObject* other = Standing(30, 14, 12);
    const s32 alive = recording::State::sLiveCount;
    EXPECT_FALSE(WorldObjectImpl::SpawnFireAt(other, fireType));
    EXPECT_EQ(Fires(), 1);
    EXPECT_EQ(recording::State::sLiveCount, alive);
}

} // namespace fire_test
