// Object creation through the generic object's dispatcher: where each placement mode puts the new object,
// the tile tests that refuse a spot before anything is made, a person moved to a neighbouring tile and a
// refused object deleted again, the new object's facing and first frame, the visitor's set-up tree,
// preloading type data, and moving a held object into a slot of the stack object.
#include "creation_fixture.h"

#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/world/neighborhood.h"

namespace objectcreation_test {

using namespace creationtest;

// These numbers go to Run as its first argument and select the primitive under test. In these
// tests Run answers 1 for true, 0 for false, 2 for a yield and Error(n) when the tree stops.
constexpr s16 kCreateObject = 42;
constexpr s16 kDropOnto = 43;
constexpr s16 kPreloadObject = 51;

// Bits of the flag byte that Create packs beside the mode in one operand word, so they can be
// combined with |. The one combination refused below is kPassCaller with kPassTemp, which ends in
// Error(55).
constexpr u8 kNoSameType = 0x01, kPassCaller = 0x02, kNeighborPerson = 0x04, kNoObject = 0x08, kPassTemp = 0x10,
             kFaceStackObject = 0x20;

class CreateObjectTest : public CreationFixture {
protected:
    // Creates an object of the type with the mode, flags and word 3's local index.
    s32 Create(u8 mode, u8 flags = 0, u32 typeId = kPlainType, s8 local = 0)
    {
        // The type id travels as two 16-bit halves. The cast to u8 keeps a negative local within
        // its own byte, so -1 goes in as 0xFF and leaves the rest of word 3 alone.
        return Run(kCreateObject, High(typeId), Low(typeId), Word(mode, flags), Word(u8(local), 0));
    }
    // The object the running frame now works on.
    WorldObjectImpl* Made() { return me->GetTopFrame() ? Found(me->GetTopFrame()->GetStackObject()) : nullptr; }
};

// ---- Where the modes put the new object --------------------------------------------------------------------

TEST_F(CreateObjectTest, EachModePlacesTheNewObjectAtItsPositionAndLevelAndMakesItTheStackObject)
{
    RecordingObject* stack = Make(2);
    // SetFinePosition takes the pair's second coordinate first, so the two halves of Centre are
    // passed in swapped order.
    stack->SetFinePosition(Centre(5, 5).second, Centre(5, 5).first);
    stack->SetObjectData(ObjectData::kFieldDirection, 4);
    stack->SetObjectData(29, 3);   // its room
    // Mode 3 goes ahead only if the target tile lies in the stack object's room, so (5, 6), one
    // tile south of (5, 5), gets room 3 as well.
    rooms.SetRoomId(Tile(5, 6), 3);
    // Modes 7 and 8 find this object by its id 3, which the loop supplies as argument 0 and as
    // locals 1 and 2.
    RecordingObject* marker = Make(3);
    marker->SetFinePosition(Centre(20, 21).second, Centre(20, 21).first);

    // In mode 9 the sum of my direction and the local gives the way to go, and the new object
    // faces the opposite way. With local 0 the sum is 2 + 4 = 6, one tile west, and the facing is
    // (6 + 4) & 7 = 2. With local 2 it is 2 + 3 = 5, which is odd, so the tile does not change and
    // the facing is (5 + 4) & 7 = 1.
    const struct {
        const char* what;
        u8 mode;
        s8 local;
        std::pair<s32, s32> tile;
        s16 facing;   // -1: untouched
    } cases[] = {
        {"0: one tile ahead of me (facing east)", 0, 0, {11, 10}, -1},
        {"3: one tile ahead of the stack object (facing south), in its room", 3, 0, {5, 6}, -1},
        {"5: where I stand", 5, 0, {10, 10}, -1},
        {"7: at the object of argument 0", 7, 0, {20, 21}, -1},
        {"8: at the object of local 1", 8, 1, {20, 21}, -1},
        {"9: my direction 2 turned by local 0's 4 is 6: west, facing back east", 9, 0, {9, 10}, 2},
        {"9: an odd sum (2 + 3) stays on my tile, facing 1", 9, 2, {10, 10}, 1},
    };
    for (const auto& c : cases) {
        // A new frame for each case, because a successful creation overwrites the stack object and
        // mode 3 needs object 2 there again.
        Frame(2, {3}, {4, 3, 3});
        ASSERT_EQ(Create(c.mode, 0, kPlainType, c.local), 1) << c.what;
        WorldObjectImpl* made = Made();
        ASSERT_NE(made, nullptr) << c.what;
        ASSERT_NE(made, stack) << c.what << ": the stack object is the new object";
        EXPECT_EQ(made->GetObjectType()->GetTypeId(), kPlainType) << c.what;
        EXPECT_EQ(TileOf(made), c.tile) << c.what;
        EXPECT_EQ(made->GetLevel(), 1) << c.what;
        EXPECT_EQ(Registered(c.tile.first, c.tile.second), made->GetObjectId()) << c.what << ": placed on the floor";
        if (c.facing >= 0) {
            EXPECT_EQ(made->GetObjectData(ObjectData::kFieldDirection) & 7, c.facing) << c.what;
        }
        // Several cases share a tile, such as (20, 21) for modes 7 and 8, so the object must be
        // gone before the next one is made and looked up there.
        made->Kill();
    }
}

TEST_F(CreateObjectTest, ModesOneTwoAndFourPutTheNewObjectIntoItsContainersFirstSlot)
{
    RecordingObject* box = Standing(2, 5, 5);
    // Mode 4 also compares the room of the stack object's tile with the stack object's own room.
    // Without this line the tile would be in no room and the spot would be refused.
    rooms.SetRoomId(Tile(5, 5), box->GetRoomId());
    box->AddSlot(1, 0);
    box->SetObjectData(28, 5);   // capacity
    me->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    me->AddSlot(1, 0);
    me->SetObjectData(28, 5);
    for (u8 mode : {u8(1), u8(2), u8(4)}) {
        // Modes 1 and 2 both put the object into me; only mode 4 uses the stack object as
        // container.
        WorldObjectImpl* holder = mode == 4 ? static_cast<WorldObjectImpl*>(box) : me;
        Frame(2);
        ASSERT_EQ(Create(mode), 1) << int(mode);
        WorldObjectImpl* made = Made();
        EXPECT_EQ(made->GetContainer(), holder) << int(mode);
        EXPECT_EQ(holder->GetContainerSlot(0)->occupant, made->GetObjectId()) << int(mode);
        // Modes 1 and 2 both need my slot 0, so its occupant has to go before the next round.
        made->Kill();
    }
}

TEST_F(CreateObjectTest, ModeSixMakesAnUnplacedObjectOffTheLotWithoutTileTests)
{
    RoomManager none(0, 0);   // a size it refuses: no lot at all, every tile is off it
    gRoomManager = &none;
    Frame(0);
    // Both occupancy flags are set on purpose: they would ask for tile tests in other modes, and
    // here the creation must still succeed although no tile is on a lot.
    ASSERT_EQ(Create(6, kNoSameType | kNoObject), 1);
    gRoomManager = &rooms;
    WorldObjectImpl* made = Made();
    ASSERT_NE(made, nullptr);
    // An object that stands nowhere has the parked value in both coordinates, while its level is
    // still set to 1.
    EXPECT_EQ(made->GetPosition()->first, kParkedFineCoordinate);
    EXPECT_EQ(made->GetPosition()->second, kParkedFineCoordinate);
    EXPECT_EQ(made->GetLevel(), 1);
}

TEST_F(CreateObjectTest, ModesThatFindNoPositionAnswerFalseAndMakeNothing)
{
    const s32 before = LiveObjects();
    // No object has id 44, so modes 7 and 8 read a valid argument or local that leads nowhere.
    // That is an answer of false, unlike a bad index, which is an error. The mode 0xF0 is -16 when
    // read as a signed byte.
    const struct {
        const char* what;
        u8 mode;
        s16 stackObject;
        std::vector<s16> arguments;
    } cases[] = {
        {"3 without a stack object", 3, 0, {}},
        {"4 without a stack object", 4, 0, {}},
        {"7 naming no object", 7, 0, {44}},
        {"8 naming no object", 8, 0, {}},
        {"an unknown mode", 10, 0, {}},
        {"a negative mode", 0xF0, 0, {}},
    };
    for (const auto& c : cases) {
        Frame(c.stackObject, c.arguments, {44});
        EXPECT_EQ(Create(c.mode), 0) << c.what;
        EXPECT_EQ(LiveObjects(), before) << c.what;
    }
    Frame(0);
    // The mode and the spot would do here, so the unknown type id alone causes the refusal.
    EXPECT_EQ(Run(kCreateObject, High(0x7C0000FF), Low(0x7C0000FF), Word(0, 0), 0), 0) << "no such type";
    EXPECT_EQ(LiveObjects(), before);
}

TEST_F(CreateObjectTest, BadArgumentsAndLocalsStopTheTree)
{
    // There are no arguments and a single local. That local holds 1, my own id and so a live
    // object, which means that only the index can be at fault in the calls below.
    Frame(0, {}, {1});
    EXPECT_EQ(Create(7), Error(8)) << "mode 7 without arguments";
    EXPECT_EQ(Create(8, 0, kPlainType, 1), Error(8)) << "local 1 of one";
    EXPECT_EQ(Create(8, 0, kPlainType, -1), Error(8)) << "a negative local";
    EXPECT_EQ(Create(9, 0, kPlainType, 1), Error(8)) << "mode 9 reads the local as an operand";
    EXPECT_EQ(LiveObjects(), 1);
}

// ---- The tile tests --------------------------------------------------------------------------------------

TEST_F(CreateObjectTest, TileTestsRefuseTheSpotBeforeAnythingIsMade)
{
    // The target is the tile ahead of me in mode 0, (11, 10). The rows that succeed matter as much
    // as the refusals: they show that a flag or wall is not applied more widely than its rule
    // says.
    const struct {
        const char* what;
        u8 flags;
        u32 standing;   // the type of an object standing on the target tile (11, 10); 0 none
        u8 tileFlags;
        bool blockedWest;
        bool made;
    } cases[] = {
        {"a free tile", 0, 0, 0, false, true},
        {"0x01 with an object of the same type there", kNoSameType, kPlainType, 0, false, false},
        {"0x01 with an object of another type there", kNoSameType, kOtherType, 0, false, true},
        {"0x08 with any object there", kNoObject, kOtherType, 0, false, false},
        {"0x08 on an empty tile", kNoObject, 0, 0, false, true},
        {"tile flag 0x10", 0, 0, 0x10, false, false},
        {"tile flag 0x20 is no concern here", 0, 0, 0x20, false, true},
        {"a wall on the side facing me only matters in mode 9", 0, 0, 0, true, true},
    };
    for (const auto& c : cases) {
        rooms.SetTileFlags(Tile(11, 10), c.tileFlags);
        // Edge 0x1 closes direction 6 (west).
        rooms.SetTileWalls(TileLocation(11, 10, 1), roomtest::Walls(c.blockedWest ? 1 : 0, 0, 0, 0));
        RecordingObject* there = c.standing != 0 ? Standing(5, 11, 10, c.standing) : nullptr;
        // The row with another type under 0x01 must end in a creation, so the object already there
        // has to let a second one onto its tile.
        if (there)
            there->SetObjectData(8, 0x4);   // shares the tile
        // Counted after the standing object is made, so the difference is due to the primitive
        // alone.
        const s32 before = LiveObjects();
        Frame(0);
        EXPECT_EQ(Create(0, c.flags), c.made ? 1 : 0) << c.what;
        EXPECT_EQ(LiveObjects(), before + (c.made ? 1 : 0)) << c.what;
        if (c.made)
            Made()->Kill();
        if (there)
            there->Kill();
    }
}

TEST_F(CreateObjectTest, ModeNineRefusesATileClosedTowardsTheNewObjectsFacing)
{
    // Mode 9 with local 0 = 0 goes east to (11, 10); the new object faces west, back towards me.
    rooms.SetTileWalls(TileLocation(11, 10, 1), roomtest::Walls(1, 0, 0, 0));   // edge 0x1 closes direction 6
    Frame(0, {}, {0});
    EXPECT_EQ(Create(9), 0);
    EXPECT_EQ(LiveObjects(), 1);
    // Edge 0x4 closes direction 2, away from me.
    rooms.SetTileWalls(TileLocation(11, 10, 1), roomtest::Walls(0, 0, 1, 0));
    // The same frame serves again, since the refused call left its local 0 in place.
    EXPECT_EQ(Create(9), 1);
    EXPECT_EQ(Made()->GetObjectData(ObjectData::kFieldDirection) & 7, 6);
}

TEST_F(CreateObjectTest, TheLotBorderAndTheStackObjectsRoomRefuseTheSpot)
{
    // From tile (1, 10), facing 6 (west), the tile ahead is (0, 10).
    me->SetFinePosition(Centre(1, 10).second, Centre(1, 10).first);
    me->SetObjectData(ObjectData::kFieldDirection, 6);
    Frame(0);
    EXPECT_EQ(Create(0), 0) << "tile (0, 10) is on the lot's outer ring";

    // This object's direction is not set, so it looks along direction 0 and the tile ahead of (5,
    // 5) is (5, 4). The first attempt finds room 4 there against the object's room 3; changing
    // only the tile's room makes the second succeed.
    RecordingObject* stack = Make(2);
    stack->SetFinePosition(Centre(5, 5).second, Centre(5, 5).first);
    stack->SetObjectData(29, 3);
    rooms.SetRoomId(Tile(5, 4), 4);
    Frame(2);
    EXPECT_EQ(Create(3), 0) << "the tile ahead lies in another room";
    rooms.SetRoomId(Tile(5, 4), 3);
    EXPECT_EQ(Create(3), 1);
    EXPECT_EQ(Create(4), 0) << "the stack object's own tile is in no room";
    // The three are me, the stack object and the one object that mode 3 made.
    EXPECT_EQ(LiveObjects(), 3);
}

// ---- Placement after creation ------------------------------------------------------------------------------

TEST_F(CreateObjectTest, APersonThatCannotStandThereTakesTheFirstFreeNeighbouringTileCorner)
{
    // Open tiles (a floor of category 8) refuse objects without placement bit 0x2: the target (11, 10) and
    // the first tile tried, (11, 9), are open; the second, (11, 11), is not.
    sMade.personPlacementBits = 0x1;
    buildSets.Floor(6, 0, 8);
    rooms.SetFloor(Tile(11, 10), 6);
    rooms.SetFloor(Tile(11, 9), 6);
    Frame(0);
    ASSERT_EQ(Create(0, 0, kPersonType), 1);
    WorldObjectImpl* person = Made();
    ASSERT_TRUE(person->IsPerson());
    // A tile is 16 fine units wide, so the corner of tile 11 is 176, whereas its centre would be
    // 184. The exact value tells this fallback apart from an ordinary centred placement.
    EXPECT_EQ(person->GetPosition()->first, 11 * 16) << "the tile's corner";
    EXPECT_EQ(person->GetPosition()->second, 11 * 16);
    EXPECT_EQ(Registered(11, 11), person->GetObjectId());
}

TEST_F(CreateObjectTest, ARefusedObjectIsDeletedAgainAndAPersonWithNoFreeNeighbourToo)
{
    roomtest::SetEdgeMask(rooms, Tile(11, 10), 0x20);   // a diagonal: the wall rule refuses every object but persons
    const s32 before = LiveObjects();
    // LiveObjects shows that the object has left the simulation; this second count shows that its
    // recorded state is gone too, so it was destroyed and not just unlisted.
    const s32 alive = recording::State::sLiveCount;
    Frame(0);
    EXPECT_EQ(Create(0), 0);
    EXPECT_EQ(LiveObjects(), before);
    EXPECT_EQ(recording::State::sLiveCount, alive) << "the object was destroyed";
    EXPECT_EQ(Registered(11, 10), 0);
    EXPECT_EQ(me->GetTopFrame()->GetStackObject(), 0) << "the stack object stays";

    sMade.personPlacementBits = 0x1;
    buildSets.Floor(6, 0, 8);
    // The open floor covers the 5 by 5 tiles around the target (11, 10), which takes in all its
    // neighbours. The diagonal wall does not stop a person, so it is the floor that refuses here.
    for (s32 x = 9; x <= 13; ++x)
        for (s32 y = 8; y <= 12; ++y)
            rooms.SetFloor(Tile(x, y), 6);
    EXPECT_EQ(Create(0, 0, kPersonType), 0);
    EXPECT_EQ(LiveObjects(), before);
}

TEST_F(CreateObjectTest, AGroupAskingForCentredPlacementIsCentredOnItsTileAndToldWhenItIsPlaced)
{
    RecordingObject* marker = Make(3);
    // The arguments are 323 and 333 and come back from GetPosition as second and first. The centre
    // of the tile is 328 in both directions, so either outcome can be told from the other.
    marker->SetFinePosition(20 * 16 + 3, 20 * 16 + 13);   // tile (20, 20), off its centre
    for (bool centred : {false, true}) {
        sMade.centred = centred;
        sCentredEnds.clear();
        Frame(0, {3});
        // Mode 7 takes over the marker's exact fine position, so without centring the lead ends up
        // just as far off centre as the marker.
        ASSERT_EQ(Create(7, 0, kSofaLead), 1) << centred;
        WorldObjectImpl* lead = Made();
        ASSERT_NE(MultiTileFacetOf(lead), nullptr);
        EXPECT_EQ(lead->GetPosition()->first, centred ? 20 * 16 + 8 : 20 * 16 + 13) << centred;
        EXPECT_EQ(lead->GetPosition()->second, centred ? 20 * 16 + 8 : 20 * 16 + 3) << centred;
        // Two steps along the chain reach the group's third part, which stands two tiles from the
        // lead, at (22, 20).
        EXPECT_EQ(Registered(22, 20), MultiTileFacetOf(lead)->GetNextPart()->GetNextPart()->GetObjectId())
            << "the whole group is placed";
        // Only the lead is told, and just once; without centring the list stays empty.
        EXPECT_EQ(sCentredEnds, centred ? std::vector<s32>{lead->GetObjectId()} : std::vector<s32>{}) << centred;
        lead->Kill();
    }
}

// ---- The new object's facing and first frame --------------------------------------------------------------

TEST_F(CreateObjectTest, TheNewObjectTurnsTowardsTheStackObjectsDirectionAtMostFourTimes)
{
    // New objects turn two eighths a step (data field 23 starts at 2): an odd direction is never reached.
    RecordingObject* stack = Make(2);
    // Starting from 0 in steps of 2, direction 0 needs no turn, 4 needs two and 6 needs three.
    // Direction 5 is passed over: 2, 4, 6, 0, and there the limit of four turns ends the search.
    for (s16 direction : {s16(0), s16(4), s16(6), s16(5)}) {
        stack->SetObjectData(ObjectData::kFieldDirection, direction);
        Frame(2);
        ASSERT_EQ(Create(5, kFaceStackObject), 1);
        const s32 expected = direction % 2 == 0 ? direction : 0;   // four turns of two: round to 0 again
        EXPECT_EQ(Made()->GetObjectData(ObjectData::kFieldDirection), expected) << direction;
        Made()->Kill();
    }
}

TEST_F(CreateObjectTest, FlagsHandTheCallerOrTempZeroToTheNewObjectsFirstFrame)
{
    me->SetDefaultArgument(0, 77);
    // The values -5 and -7 are what the first frame holds before the primitive touches it, so
    // finding them afterwards proves that the field was left alone. My id is 1 and my frame's
    // stack object is 2.
    const struct {
        const char* what;
        u8 flags;
        u8 frameArguments;
        s16 argument;      // the first frame's argument 0 afterwards
        s16 stackObject;   // the first frame's stack object afterwards
    } cases[] = {
        {"0x02: my id and my frame's stack object", kPassCaller, 2, 1, 2},
        {"0x10: my temp 0", kPassTemp, 2, 77, -7},
        {"neither", 0, 2, -5, -7},
    };
    Make(2);
    for (const auto& c : cases) {
        sMade.frameArguments = c.frameArguments;
        Frame(2);
        ASSERT_EQ(Create(5, c.flags), 1) << c.what;
        StackFrame* first = Made()->GetFrameAt(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetArguments()[0], c.argument) << c.what;
        // Whatever the flags, only argument 0 is ever filled in.
        EXPECT_EQ(first->GetArguments()[1], -5) << c.what;
        EXPECT_EQ(first->GetStackObject(), c.stackObject) << c.what;
        Made()->Kill();
    }
    // The flags are checked once the object is made and placed: it stays, off the lot here.
    sMade.frameArguments = 0xFF;
    Frame(2);
    const s32 before = LiveObjects();
    EXPECT_EQ(Create(6, kPassCaller | kPassTemp), Error(55));
    EXPECT_EQ(LiveObjects(), before + 1);
    // The error comes before the stack object is replaced, so the frame still names object 2
    // although a new object exists.
    EXPECT_EQ(me->GetTopFrame()->GetStackObject(), 2);
    // With frameArguments at 0xFF the new object has no frame at all, and handing over the caller
    // is then skipped without an error.
    EXPECT_EQ(Create(6, kPassCaller), 1) << "a new object without frames gets nothing";
}

TEST_F(CreateObjectTest, AFirstFrameWithoutArgumentsGetsOnlyTheStackObject)
{
    // Its argument 0 would be the next frame's header: that frame must stay whole.
    sMade.frameArguments = 0;
    // The second frame lies directly behind the first, so a stray write to argument 0 would damage
    // its tree id, 4097, or its stack object, -7. Both are checked below.
    sMade.secondFrame = true;
    Make(2);
    Frame(2);
    ASSERT_EQ(Create(5, kPassCaller), 1);
    ASSERT_EQ(Made()->GetFrameCount(), 2);
    EXPECT_EQ(Made()->GetFrameAt(0)->GetStackObject(), 2);
    EXPECT_EQ(Made()->GetFrameAt(1)->GetTreeId(), 4097);
    EXPECT_EQ(Made()->GetFrameAt(1)->GetStackObject(), -7);
    Made()->Kill();
    // The same check for the temp flag, which would write to the same place.
    Frame(2);
    ASSERT_EQ(Create(5, kPassTemp), 1);
    EXPECT_EQ(Made()->GetFrameAt(1)->GetTreeId(), 4097);
}

// ---- Persons of neighbours ---------------------------------------------------------------------------------

TEST_F(CreateObjectTest, TheNeighboursPersonTypeIsMadeAndAVisitorRunsItsSetUpTreeAtOnce)
{
    Neighborhood neighborhood;
    gNeighborhood = &neighborhood;
    Neighbor* neighbor = neighborhood.AddNeighborForType(database.FindTypeById(kPersonType));
    ASSERT_NE(neighbor, nullptr);
    for (bool visitor : {false, true}) {
        sMade.visitor = visitor;
        // With flag 0x04 the stack object is read as a neighbour's id, not as an object's id.
        Frame(s16(neighbor->GetId()));
        // The type id is left at 0, because the type comes from the neighbour.
        ASSERT_EQ(Run(kCreateObject, 0, 0, Word(5, kNeighborPerson), 0), 1) << visitor;
        WorldObjectImpl* person = Made();
        ASSERT_NE(person, nullptr);
        EXPECT_EQ(person->GetObjectType()->GetTypeId(), kPersonType);
        const auto* runs = &recording::Recorded(person)->treeRuns;
        EXPECT_EQ(runs->size(), visitor ? 1u : 0u) << visitor;
        if (visitor) {
            EXPECT_EQ(runs->front().first, 4321);
        }
        person->Kill();
    }
    sMade.visitor = true;
    Frame(0);
    ASSERT_EQ(Create(5, 0, kPersonType), 1);
    EXPECT_TRUE(recording::Recorded(Made())->treeRuns.empty()) << "only with flag 0x04";
    // An id ten above that of the only neighbour matches nobody, so the answer is false.
    Frame(s16(neighbor->GetId() + 10));
    EXPECT_EQ(Run(kCreateObject, 0, 0, Word(5, kNeighborPerson), 0), 0) << "no such neighbour";
    // The neighbourhood is a local variable, so the global pointer must not keep pointing at it
    // after the test.
    gNeighborhood = nullptr;
}

// ---- kPreloadObject ---------------------------------------------------------------------------------------

TEST_F(CreateObjectTest, PreloadYieldsUntilTheTypesDataIsLoaded)
{
    // The graphics record gives the type something to load; the next line makes sure of that, as
    // the yields depend on it.
    ObjectType* type = TypeWith({{kWordGraphicsRecordLow, 1}}, 4, 0x7C000050);
    ASSERT_TRUE(type->HasGraphicsRecord());
    Frame(0);
    EXPECT_EQ(Run(kPreloadObject, High(0x7C000050), Low(0x7C000050)), 2);
    // Asking again does not finish the load, so the tree keeps yielding until the state changes.
    // The test sets the loaded state by hand.
    EXPECT_EQ(Run(kPreloadObject, High(0x7C000050), Low(0x7C000050)), 2);
    type->SetLoadState(ObjectType::kLoaded);
    EXPECT_EQ(Run(kPreloadObject, High(0x7C000050), Low(0x7C000050)), 1);
    EXPECT_EQ(Run(kPreloadObject, 0, 0), 0) << "type id 0";
    EXPECT_EQ(Run(kPreloadObject, High(0x7C0000FF), Low(0x7C0000FF)), 0) << "no such type";
}

TEST_F(CreateObjectTest, PreloadWithBitZeroReleasesTheDataNoObjectUses)
{
    ObjectType* unused = TypeWith({{kWordGraphicsRecordLow, 1}}, 4, 0x7C000051);
    ObjectType* used = TypeWith({{kWordGraphicsRecordLow, 1}}, 4, 0x7C000052);
    // The registered use is the only difference between the two types and is what protects this
    // one from the release. It is given back at the end of the test.
    database.AddTypeUse(used);
    unused->SetLoadQueued(1);
    used->SetLoadQueued(1);
    Frame(0);
    // Type id 0 would be false without the bit, as the test above shows. With bit 0 set the call
    // works on all unused types and answers true.
    EXPECT_EQ(Run(kPreloadObject, 0, 0, 1), 1);
    EXPECT_EQ(unused->GetLoadQueued(), 0u);
    EXPECT_EQ(used->GetLoadQueued(), 1u);
    database.ReleaseTypeUse(used);
}

// ---- kDropOnto --------------------------------------------------------------------------------------------

class DropOntoTest : public CreationFixture {
protected:
    // The base set-up has to run first, because it provides me and the world. Afterwards object 3
    // is in my slot 1, my slot 0 is empty, and the shelf, object 2, has free slots 0 and 1.
    void SetUp() override
    {
        CreationFixture::SetUp();
        held = Make(3);
        shelf = Standing(2, 12, 10);
        shelf->SetObjectData(28, 5);
        shelf->AddSlot(1, 0);
        shelf->AddSlot(1, 0);
        me->SetObjectData(28, 5);
        me->AddSlot(1, 0);
        me->AddSlot(1, 0);
        held->PlaceAt(Centre(10, 10), 1, me, 1);
        ASSERT_EQ(me->GetContainerSlotOccupant(1), held);
    }
    RecordingObject* held = nullptr;
    RecordingObject* shelf = nullptr;
};

TEST_F(DropOntoTest, TheHeldObjectMovesIntoTheStackObjectsSlotByNumberOrByArgument)
{
    // The words form two pairs, the source slot in me and then the target slot in the stack
    // object. The first word of a pair says whether the second is the slot itself or the index of
    // an argument. In the second row the source is argument 2, which is 1, and the target is
    // argument 0, also 1; the 9 in between would name a slot that does not exist.
    const struct {
        const char* what;
        s16 words[4];
        std::vector<s16> arguments;
    } cases[] = {
        {"literal slots", {0, 1, 0, 1}, {}},
        {"slots from arguments", {1, 2, 1, 0}, {1, 9, 1}},
    };
    for (const auto& c : cases) {
        held->PlaceAt(Centre(10, 10), 1, me, 1);
        // The previous round left the held object in this slot, and a slot that is taken refuses
        // the move, so it is cleared by hand.
        shelf->GetContainerSlot(1)->occupant = 0;
        Frame(2, c.arguments);
        EXPECT_EQ(Run(kDropOnto, c.words[0], c.words[1], c.words[2], c.words[3]), 1) << c.what;
        EXPECT_EQ(held->GetContainer(), shelf) << c.what;
        EXPECT_EQ(shelf->GetContainerSlotOccupant(1), held) << c.what;
        EXPECT_EQ(me->GetContainerSlotOccupant(1), nullptr) << c.what;
    }
}

TEST_F(DropOntoTest, AnEmptySourceOrARefusedTargetIsFalseAndMovesNothing)
{
    Frame(2);
    EXPECT_EQ(Run(kDropOnto, 0, 0, 0, 0), 0) << "my slot 0 is empty";
    // Any id other than 0 marks the slot as taken; the shelf's own id serves here.
    shelf->GetContainerSlot(0)->occupant = 2;   // taken
    EXPECT_EQ(Run(kDropOnto, 0, 1, 0, 0), 0) << "the target slot is taken";
    // A missing target slot is merely false, whereas a missing source slot stops the tree with
    // Error(27).
    EXPECT_EQ(Run(kDropOnto, 0, 1, 0, 7), 0) << "the stack object has no slot 7";
    EXPECT_EQ(held->GetContainer(), me);
}

TEST_F(DropOntoTest, ErrorsForABadArgumentAMissingSourceSlotAndNoStackObject)
{
    Frame(2, {1});
    EXPECT_EQ(Run(kDropOnto, 1, 1, 0, 0), Error(8)) << "argument 1 of one";
    // The source is a valid literal here, so the error must come from the target's argument index.
    EXPECT_EQ(Run(kDropOnto, 0, 0, 1, -1), Error(8)) << "a negative argument index";
    EXPECT_EQ(Run(kDropOnto, 0, 2, 0, 0), Error(27)) << "I have no slot 2";
    // No object has id 9. My slot 1 is filled, so in the next call the missing stack object is the
    // only thing wrong.
    Frame(9);
    EXPECT_EQ(Run(kDropOnto, 0, 1, 0, 0), Error(21));
    Frame(9);
    // Both the source slot and the stack object are bad here; getting 27 and not 21 fixes the
    // order of the tests.
    EXPECT_EQ(Run(kDropOnto, 0, 5, 0, 0), Error(27)) << "the source slot is tested first";
    EXPECT_EQ(held->GetContainer(), me);
}

} // namespace objectcreation_test
