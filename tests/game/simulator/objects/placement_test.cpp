// Placing generic objects: the placement test and its failure codes, moves with the tile registration and
// carried objects, the room at a fine point, rotation, position bookkeeping and the free-tile search.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "characters/kininstance.h"
#include "moved_instance.h"
#include "placement_fixture.h"
#include "simulator/core/messagelistener.h"
#include "simulator/navigation/influencesources.h"

namespace placement_test {

// A presentation showing one drawn instance.
class ShownInstance : public TreePresentation {
public:
    // The instance is kept as a plain pointer and not owned, so it must outlive this presentation
    // and whatever object shows it.
    explicit ShownInstance(IKinInstance* instance) : instance(instance) {}
    s32 Query(s32) override { return 1; }
    IKinInstance* GetInstance() override { return instance; }
    IKinInstance* instance;
};

using placementtest::Centre;
using placementtest::PlacementTest;
using placementtest::Tile;

// ---- The placement test ---------------------------------------------------------------------------------

// What a placement case starts from: the object to place at the centre of tile (10, 10), level 1, on the floor,
// and a second object a case may use (another type, also placeable).
struct Scene {
    // The test fills both pointers before a setup runs. A setup may put another object here, as
    // the tile sharing cases do, and the test then works with the pointer it finds.
    RecordingObject* mover = nullptr;
    RecordingObject* other = nullptr;
    FinePoint        point = Centre(10, 10);
    s32              level = 1;
    // Null with slot -1 means placing on the floor itself. Shelf fills both fields in for the
    // cases that place into a container.
    WorldObject*     container = nullptr;
    s32              slot = -1;
};

// One row of the placement table: how the scene differs from the plain allowed one, and what the
// test must answer and leave behind. The plain scene passes, so a row should change just what its
// refusal depends on; otherwise an earlier rule may refuse first and leave a different code.
struct CodeCase {
    const char* name;
    // Runs after mover (id 1) and other (id 2) are made and before the placement result is
    // cleared, so its own PlaceAt calls can't leave a code that is mistaken for the tested one.
    // New objects need ids other than 1 and 2.
    std::function<void(PlacementTest&, Scene&)> setup;
    bool        allowed;
    s32         code;   // the placement result after the test (0: untouched)
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class PlacementCodes : public PlacementTest, public testing::WithParamInterface<CodeCase> {};

// An open tile: (10, 10) carries a floor of category 8.
void OpenTile(PlacementTest& t)
{
    // The floor set gets its entry 7 before the tile refers to it. Tile() gives level 1, so the
    // floor is laid there even in the case that places on level 2.
    t.buildSets.Floor(7, 0, 8);
    t.rooms.SetFloor(Tile(10, 10), 7);
}

// A solid diagonal wall (kind 1) from corner (10, 10) to corner (11, 11).
void DiagonalThroughTheTile(PlacementTest& t)
{
    // The tile covers fine units 160 to 176 on both axes, so a wall from corner to corner runs
    // through its centre (168, 168), which is where the mover is tried. That is why it cuts the
    // mover's footprint.
    TileWalls walls;
    walls.AddEdge(TileWalls::kDiagonal32);
    walls.SetEdgePattern(1, TileWalls::kDiagonal32);
    t.rooms.SetTileWalls(Tile(10, 10), walls);
}

// A container holding `slots` slots of kind 1 at the mover's point; the mover may go into kind 1.
RecordingObject* Shelf(PlacementTest& t, Scene& s, s32 slots = 1)
{
    // Id 9 keeps clear of the ids 1 to 4 used by the scene and its setups.
    RecordingObject* shelf = t.Make(9);
    for (s32 i = 0; i < slots; ++i)
        shelf->AddSlot(1, 0);
    // Field 28 is the room the container offers, compared with field 27 of the object going in: 3
    // into 3 passes, 3 into 2 gives code 14. Ten leaves enough for the cases that test something
    // else.
    shelf->SetObjectData(28, 10);
    shelf->PlaceAt(s.point, 1, nullptr, -1);
    // The scene is pointed at slot 0 here, so a case that wants another slot must set it after
    // calling Shelf.
    s.container = shelf;
    s.slot = 0;
    return shelf;
}

// Runs one row. CanPlaceAt is a question, so besides the answer and the code this checks that the
// tile registration and the mover's position are as they were before the call.
TEST_P(PlacementCodes, ATestLeavesItsCode)
{
    const CodeCase& c = GetParam();
    Scene scene;
    scene.mover = Make(1);
    scene.other = Make(2);
    ASSERT_TRUE(scene.mover && scene.other);
    c.setup(*this, scene);
    // Setups may leave a result of their own. Clearing it here makes code 0 in an allowed row mean
    // that the tested call wrote no failure.
    gPlacementResult.Clear();
    const s16 registered = Registered(10, 10);
    // The position is copied, since GetPosition returns a pointer and comparing through it later
    // would compare the object with itself.
    const FinePoint before = *scene.mover->GetPosition();
    EXPECT_EQ(scene.mover->CanPlaceAt(scene.point, scene.level, scene.container, scene.slot), c.allowed);
    EXPECT_EQ(gPlacementResult.code, c.code);
    EXPECT_EQ(Registered(10, 10), registered) << "a test moves nothing";
    EXPECT_EQ(scene.mover->GetPosition()->second, before.second);
}

// Rows are grouped by rule: lot and level, floor, tile rule, overlap and walls, tile sharing,
// container slots, slot kinds. One code may serve several rules: 11 covers overlapping footprints,
// a taken slot and a containment loop alike. The code alone therefore does not say which check
// refused.
const CodeCase kCodeCases[] = {
    {"Allowed", [](PlacementTest&, Scene&) {}, true, 0},
    {"OffTheLot", [](PlacementTest&, Scene& s) { s.point = Centre(0, 10); }, false, 1},
    {"OnTheOuterRing", [](PlacementTest&, Scene& s) { s.point = Centre(10, 38); }, false, 1},
    {"LevelFour", [](PlacementTest&, Scene& s) { s.level = 4; }, false, 2},
    {"LevelZero", [](PlacementTest&, Scene& s) { s.level = 0; }, false, 2},
    {"UpstairsWithGroundFloorOnlyBit",
     [](PlacementTest&, Scene& s) {
         // The value 0x1003 keeps the usual 0x1 and 0x2, so the added 0x1000 is what refuses level
         // 2, with code 31.
         s.level = 2;
         s.mover->SetObjectData(42, 0x1003);
     },
     false, 31},
    {"WallRuleLeavesItsOwnCode",
     [](PlacementTest& t, Scene& s) {
         // Arguments one to four of Walls stand for edges 0x1, 0x2, 0x4 and 0x8. This sets 0x1 and
         // 0x2, two edges that meet in a corner.
         t.rooms.SetTileWalls(Tile(10, 10), roomtest::Walls(1, 1, 0, 0));   // a corner
         s.mover->SetObjectData(13, 16);                                    // no corner wanted
     },
     false, 5},
    {"UpstairsOpenTileWithout0x200",
     [](PlacementTest& t, Scene& s) {
         // The mover still has 0x3 in field 42. That is enough for an open tile on level 1, as
         // OpenTileWith0x2 shows, but on level 2 bit 0x200 is needed as well, and its absence
         // gives 41.
         OpenTile(t);
         s.level = 2;
     },
     false, 41},
    {"GroundFloorClosedTileWithout0x1", [](PlacementTest&, Scene& s) { s.mover->SetObjectData(42, 0x2); }, false, 19},
    {"UpstairsClosedTileWithout0x1",
     [](PlacementTest&, Scene& s) {
         // Taking 0x1 away refuses a closed tile on both levels, with a code for each: 19 on the
         // ground floor, 42 upstairs.
         s.mover->SetObjectData(42, 0x2);
         s.level = 2;
     },
     false, 42},
    {"GroundFloorOpenTileWithout0x2",
     [](PlacementTest& t, Scene& s) {
         OpenTile(t);
         s.mover->SetObjectData(42, 0x1);
     },
     false, 20},
    {"OpenTileWith0x2", [](PlacementTest& t, Scene&) { OpenTile(t); }, true, 0},
    {"TileRuleOneWithoutFlag4", [](PlacementTest&, Scene& s) { s.mover->SetObjectData(30, 1); }, false, 9},
    {"TileRuleOneWithFlag4",
     [](PlacementTest& t, Scene& s) {
         // Value 1 in field 30 demands tile flag 4 and value 2 refuses it, so the same flagged
         // tile passes here and gives code 10 in the next case.
         s.mover->SetObjectData(30, 1);
         t.rooms.SetTileFlags(Tile(10, 10), RoomManager::kTileOutdoors);
     },
     true, 0},
    {"TileRuleTwoWithFlag4",
     [](PlacementTest& t, Scene& s) {
         s.mover->SetObjectData(30, 2);
         t.rooms.SetTileFlags(Tile(10, 10), RoomManager::kTileOutdoors);
     },
     false, 10},
    {"OverlappingFootprints",
     [](PlacementTest&, Scene& s) {
         // The second coordinate of tile 11's centre is 11 * 16 + 8 = 184. Less 6 it is 178, and
         // 178 >> 4 is still 11. The two objects are thus registered on different tiles, and only
         // a comparison of footprints can find the clash.
         FinePoint near = Centre(11, 10);
         near.second -= 6;   // still on tile (11, 10), two units into the mover's footprint
         s.other->PlaceAt(near, 1, nullptr, -1);
     },
     false, 11},
    {"FootprintsThatOnlyTouch", [](PlacementTest&, Scene& s) { s.other->PlaceAt(Centre(11, 10), 1, nullptr, -1); }, true, 0},
    {"WallThroughTheFootprint",
     [](PlacementTest& t, Scene& s) {
         DiagonalThroughTheTile(t);
         s.mover->SetObjectData(13, 128);   // the wall rule lets it stand on a diagonal tile
     },
     false, 7},
    {"WallIgnoredWith0x400",
     [](PlacementTest& t, Scene& s) {
         DiagonalThroughTheTile(t);
         s.mover->SetObjectData(13, 128);
         // 0x403 adds 0x400 to the usual 0x3. Setting 0x400 alone would drop the floor bits, and
         // the closed tile would then refuse the mover with 19.
         s.mover->SetObjectData(42, 0x403);
     },
     true, 0},
    {"WallObjectsSharingLayerBitOne",
     [](PlacementTest&, Scene& s) {
         // State bit 0x4 is put on the other object alone. The mover lacks it in this case and the
         // next, and a layer bit shared in field 63 is then enough for code 11. The two cases
         // after those give it to both objects.
         s.other->PlaceAt(s.point, 1, nullptr, -1);
         s.other->SetObjectData(8, 0x4);
         s.other->SetObjectData(63, 1);
         s.mover->SetObjectData(63, 1);
     },
     false, 11},
    {"OneWallObjectSharingLayerBitTwo",
     [](PlacementTest&, Scene& s) {
         s.other->PlaceAt(s.point, 1, nullptr, -1);
         s.other->SetObjectData(8, 0x4);
         s.other->SetObjectData(63, 2);
         s.mover->SetObjectData(63, 2);
     },
     false, 11},
    {"TwoWallObjectsOnTheSameSide",
     [](PlacementTest& t, Scene& s) {
         // This case and the next use the same two opposite walls, edges 0x2 and 0x8, and differ
         // in field 13 alone. With 1 on both objects they want the same side and get code 22; with
         // 1 and 4 they hang on opposite sides and may share the tile.
         t.rooms.SetTileWalls(Tile(10, 10), roomtest::Walls(0, 1, 0, 1));   // walls to hang on, edges 2 and 8
         s.other->PlaceAt(s.point, 1, nullptr, -1);
         for (RecordingObject* o : {s.mover, s.other}) {
             o->SetObjectData(8, 0x4);
             o->SetObjectData(63, 2);
             o->SetObjectData(13, 1);
         }
     },
     false, 22},
    {"TwoWallObjectsOnOppositeSides",
     [](PlacementTest& t, Scene& s) {
         t.rooms.SetTileWalls(Tile(10, 10), roomtest::Walls(0, 1, 0, 1));   // walls to hang on, edges 2 and 8
         s.other->PlaceAt(s.point, 1, nullptr, -1);
         for (RecordingObject* o : {s.mover, s.other}) {
             o->SetObjectData(8, 0x4);
             o->SetObjectData(63, 2);
         }
         s.mover->SetObjectData(13, 1);
         s.other->SetObjectData(13, 4);
     },
     true, 0},
    {"TileSharingRefused",
     [](PlacementTest& t, Scene& s) {
         // Word 91 belongs to the type, so a new object is needed to change it. The first other
         // object stays parked, away from the tile, and plays no part.
         s.other = t.Make(3, {{91, 2}});
         s.other->SetObjectData(8, 0x4);   // no footprint clash: only the sharing rule decides
         s.other->PlaceAt(s.point, 1, nullptr, -1);
     },
     false, 11},
    {"TileSharingAccepted",
     [](PlacementTest& t, Scene& s) {
         // Both objects are replaced, since words 91 of both types take part: 1 on the mover and 4
         // on the standing object agree. The test goes on with the new mover, whose id is 4.
         s.mover = t.Make(4, {{91, 1}});
         s.mover->SetObjectData(8, 0x4);
         s.other = t.Make(3, {{91, 4}});
         s.other->SetObjectData(8, 0x4);
         s.other->SetObjectData(63, 0);
         s.other->PlaceAt(s.point, 1, nullptr, -1);
     },
     true, 0},
    {"NoSuchContainerSlot",
     [](PlacementTest& t, Scene& s) {
         Shelf(t, s);
         // The shelf has one slot, so the valid indexes end at 0 and index 1 is the first one past
         // them.
         s.slot = 1;
     },
     false, 13},
    {"ContainerSlotTaken",
     [](PlacementTest& t, Scene& s) {
         Shelf(t, s);
         s.other->PlaceAt(s.point, 1, s.container, 0);
     },
     false, 11},
    {"SameKindSlotInUseWithoutOffsets",
     [](PlacementTest& t, Scene& s) {
         // The mover asks for slot 0, which is empty, while slot 1 of the same kind is occupied.
         // Slots of one kind without offsets count as the same spot, so the use of one closes the
         // other.
         Shelf(t, s, 2);
         s.other->PlaceAt(s.point, 1, s.container, 1);
     },
     false, 11},
    {"SameKindSlotInUseBothOffset",
     [](PlacementTest& t, Scene& s) {
         RecordingObject* shelf = Shelf(t, s, 2);
         // A nonzero value in one component is enough to count as an offset: slot 0 has it in
         // component 0, slot 1 in component 1. With both slots offset, the neighbour in slot 1 no
         // longer closes slot 0.
         shelf->GetContainerSlot(0)->offset[0] = 1.0f;
         shelf->GetContainerSlot(1)->offset[1] = 1.0f;
         s.other->PlaceAt(s.point, 1, s.container, 1);
     },
     true, 0},
    {"ContainerTooSmall",
     [](PlacementTest& t, Scene& s) {
         Shelf(t, s)->SetObjectData(28, 2);
         s.mover->SetObjectData(27, 3);
     },
     false, 14},
    {"ContainerJustBigEnough",
     [](PlacementTest& t, Scene& s) {
         Shelf(t, s)->SetObjectData(28, 3);
         s.mover->SetObjectData(27, 3);
     },
     true, 0},
    {"IntoAnObjectItContains",
     [](PlacementTest& t, Scene& s) {
         // Builds the chain in steps: the shelf leaves the floor, the mover is placed with a slot
         // of its own, and the shelf goes into that slot. Placing the mover into the shelf would
         // then close a loop in which both contain each other, so it is refused with 11.
         RecordingObject* shelf = Shelf(t, s);
         s.mover->AddSlot(1, 0);
         s.mover->SetObjectData(28, 10);
         shelf->RemoveFromWorld();
         s.mover->PlaceAt(Centre(12, 12), 1, nullptr, -1);
         shelf->PlaceAt(s.point, 1, s.mover, 0);   // the shelf now sits in the mover
     },
     false, 11},
    {"SlotKindNotAllowed",
     [](PlacementTest& t, Scene& s) {
         // Field 4 holds one bit per slot kind, with kind k at bit k - 1. The mover's value 1
         // allows kind 1 alone, so kind 2 is refused with 24; the next case sets 2 and passes.
         Shelf(t, s)->GetContainerSlot(0)->kind = 2;
     },
     false, 24},
    {"SlotKindTwoAllowed",
     [](PlacementTest& t, Scene& s) {
         Shelf(t, s)->GetContainerSlot(0)->kind = 2;
         s.mover->SetObjectData(4, 2);
     },
     true, 0},
    {"NoKindsAllowed", [](PlacementTest&, Scene& s) { s.mover->SetObjectData(4, 0); }, false, 24},
};

// GoogleTest requires these names to be unique within the suite and to use letters, digits and
// underscores, so a new row's name must keep to that.
INSTANTIATE_TEST_SUITE_P(Placement, PlacementCodes, testing::ValuesIn(kCodeCases),
                         [](const testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

// Code 11 has several causes, so the blocker is what tells the caller which object stands there.
// The chair is parked during both questions; the point under test is the one passed in, not the
// chair's own.
TEST_F(PlacementTest, OverlapNamesTheObjectInTheWayUnlessItsOverlapTreeAllows)
{
    RecordingObject* chair = Make(1);
    RecordingObject* table = Make(2);
    ASSERT_TRUE(chair && table);
    table->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    EXPECT_FALSE(chair->CanPlaceAt(Centre(10, 10), 1, nullptr, -1));
    EXPECT_EQ(gPlacementResult.code, 11);
    EXPECT_EQ(gPlacementResult.blocker, table);
    EXPECT_TRUE(chair->CanPlaceAt(Centre(12, 10), 1, nullptr, -1)) << "two tiles away nothing overlaps";
}

// The tile refuses the person with code 1, the same code as for a point off the lot. Bit 0x4 of
// person field 74 lifts this.
TEST_F(PlacementTest, PersonsMayNotStandOnBlockedTilesUnlessFreeOfThem)
{
    RecordingPerson* person = Make<RecordingPerson>(1, {}, 2);
    ASSERT_TRUE(person);
    rooms.SetTileFlags(Tile(10, 10), 0x10);
    EXPECT_FALSE(person->CanPlaceAt(Centre(10, 10), 1, nullptr, -1));
    EXPECT_EQ(gPlacementResult.code, 1);
    person->SetPersonData(74, 0x4);   // stands anywhere
    gPlacementResult.Clear();
    EXPECT_TRUE(person->CanPlaceAt(Centre(10, 10), 1, nullptr, -1));
    // The person still has bit 0x4 here, and with it its footprint is empty, as
    // FootprintInsetsTurnWithTheDirection shows, so there is no area for the diagonal to cut
    // either.
    DiagonalThroughTheTile(*this);
    EXPECT_TRUE(person->CanPlaceAt(Centre(10, 10), 1, nullptr, -1)) << "persons skip the wall rule";
}

// The door refuses the person as a normal blocker until the person's pending word holds the door
// itself. The exception is tied to that one object; the door has not moved or changed between the
// two questions.
TEST_F(PlacementTest, APersonPassesOverWhatItsRouteIsWaitingFor)
{
    RecordingPerson* person = Make<RecordingPerson>(1, {}, 2);
    RecordingObject* door = Make(2);
    ASSERT_TRUE(person && door);
    door->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    EXPECT_FALSE(person->CanPlaceAt(Centre(10, 10), 1, nullptr, -1));
    EXPECT_EQ(gPlacementResult.blocker, door);
    person->SetPendingWord(door);
    EXPECT_TRUE(person->CanPlaceAt(Centre(10, 10), 1, nullptr, -1));
}

// ---- Moves ---------------------------------------------------------------------------------------------

TEST_F(PlacementTest, PlacingOnARegisteredObjectCarriesItAndRemovingPutsItBack)
{
    RecordingObject* rug = Make(1);
    RecordingObject* lamp = Make(2);
    ASSERT_TRUE(rug && lamp);
    rug->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    EXPECT_EQ(Registered(10, 10), 1);
    // Field 14 is the index of the record that holds the object, and -1 means nothing holds it.
    // Zero can't serve for that, since record 0 is the one for a carried object.
    EXPECT_EQ(rug->GetObjectData(14), -1);

    lamp->PlaceAt(Centre(10, 10), 1, nullptr, 0);   // a slot without a container counts for nothing
    EXPECT_EQ(Registered(10, 10), 2);
    EXPECT_EQ(lamp->GetObjectData(2), 0);
    EXPECT_EQ(lamp->GetObjectData(3), -1);
    EXPECT_EQ(lamp->GetRecordZeroOccupant(), rug);
    // Field 26 names the holder by id, here the lamp's 2, and field 14 gives its record 0.
    // Carrying is not containment: fields 2 and 3, container and slot, stay 0 and -1 for the lamp.
    EXPECT_EQ(rug->GetObjectData(26), 2);
    EXPECT_EQ(rug->GetObjectData(14), 0);
    EXPECT_EQ(rug->GetHolder(), lamp);

    lamp->RemoveFromWorld();
    EXPECT_EQ(Registered(10, 10), 1);
    EXPECT_EQ(rug->GetObjectData(26), 0);
    EXPECT_EQ(rug->GetObjectData(14), -1);
    EXPECT_EQ(lamp->GetRecordZeroOccupant(), nullptr);
    EXPECT_EQ(lamp->GetPosition()->first, kParkedFineCoordinate);
    EXPECT_EQ(lamp->GetPosition()->second, kParkedFineCoordinate);
    EXPECT_EQ(rug->GetPosition()->second, Centre(10, 10).second) << "the rug never moved";
}

// Record 0 is for the carried object, so container slot i is record i + 1. The plate in slot 1
// therefore has field 14 at 2 while field 3 holds the slot index 1; fields 26 and 2 both hold the
// table's id, 1.
TEST_F(PlacementTest, PlacingIntoAContainerSlotFollowsTheContainer)
{
    RecordingObject* table = Make(1);
    RecordingObject* plate = Make(2);
    ASSERT_TRUE(table && plate);
    table->AddSlot(1, 0);
    table->AddSlot(1, 0);
    table->PlaceAt(Centre(10, 10), 2, nullptr, -1);
    // The point (30, 30) and level 1 differ from the table's on purpose: inside a container the
    // position and level come from the container, and the ones passed in are ignored.
    plate->PlaceAt(Centre(30, 30), 1, table, 1);
    EXPECT_EQ(table->GetContainerSlot(1)->occupant, 2);
    EXPECT_EQ(plate->GetObjectData(26), 1);
    EXPECT_EQ(plate->GetObjectData(14), 2);
    EXPECT_EQ(plate->GetObjectData(2), 1);
    EXPECT_EQ(plate->GetObjectData(3), 1);
    EXPECT_EQ(plate->GetContainerSlotIndex(), 1);
    EXPECT_EQ(plate->GetContainer(), table);
    EXPECT_EQ(plate->GetLevel(), 2) << "the container's level";
    EXPECT_EQ(plate->GetPosition()->second, Centre(10, 10).second) << "the container's point";

    // Moving the table moves what it holds.
    table->SetPosition(Centre(14, 15), 3);
    EXPECT_EQ(plate->GetPosition()->first, Centre(14, 15).first);
    EXPECT_EQ(plate->GetPosition()->second, Centre(14, 15).second);
    EXPECT_EQ(plate->GetLevel(), 3);

    // A copy taken before the removal, so that the next checks can show that exactly one entry was
    // added by it.
    const std::vector<std::string> tableLog = table->log;
    plate->RemoveFromWorld();
    EXPECT_EQ(table->GetContainerSlot(1)->occupant, 0);
    EXPECT_EQ(plate->GetObjectData(2), 0);
    EXPECT_EQ(plate->GetObjectData(3), -1);
    EXPECT_EQ(table->log.size(), tableLog.size() + 1);
    EXPECT_EQ(table->log.back(), "RunEventTree 9") << "the old container hears of it";
}

// An object carried by another reports the place of the one at the top of the chain. The cup sits
// in the tray's record 0 and the tray in slot 0 of the table, so the cup's container is the table,
// id 1, and not the tray.
TEST_F(PlacementTest, LocationFieldsClimbTheCarryChain)
{
    RecordingObject* table = Make(1);
    RecordingObject* tray = Make(2);
    RecordingObject* cup = Make(3);
    ASSERT_TRUE(table && tray && cup);
    table->AddSlot(1, 0);
    table->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    cup->PlaceAt(Centre(10, 10), 1, table, 0);
    // Slot 0 already holds the cup. PlaceAt does not refuse; it lets the newcomer take the slot
    // and carry the earlier occupant, as on a floor tile.
    tray->PlaceAt(Centre(10, 10), 1, table, 0);   // the cup is now carried by the tray
    EXPECT_EQ(tray->GetRecordZeroOccupant(), cup);

    FinePoint point;
    s32 level = 0, onFloor = 0;
    s16 slot = 0;
    u32 container = 0;
    cup->GetLocationFields(&point, &level, &slot, &container, &onFloor);
    EXPECT_EQ(container, 1u) << "the tray's container";
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(onFloor, 1);
    EXPECT_EQ(point.second, Centre(10, 10).second);

    table->GetLocationFields(&point, &level, &slot, &container, &onFloor);
    EXPECT_EQ(container, 0u);
    EXPECT_EQ(slot, -1);
    // A parked object still answers, with the parked coordinate and onFloor 0, so callers must
    // look at onFloor before they use the point.
    table->RemoveFromWorld();
    table->GetLocationFields(&point, &level, &slot, &container, &onFloor);
    EXPECT_EQ(onFloor, 0);
    EXPECT_EQ(point.first, kParkedFineCoordinate);
}

// Fixes the order of events around a placement. Placing runs tree 9 and then 11 on the table, with
// 11 passed on to the plate. Removing runs 12 on both while the table is still placed, then takes
// it out of the world, then runs 10 on the table alone.
TEST_F(PlacementTest, PlaceAndNotifyAndNotifyAndRemoveTellTheObjectAndWhatItHolds)
{
    RecordingObject* table = Make(1);
    RecordingObject* plate = Make(2);
    ASSERT_TRUE(table && plate);
    table->AddSlot(1, 0);
    table->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    plate->PlaceAt(Centre(10, 10), 1, table, 0);
    MovedInstance drawn;
    drawn.kinOwner = table;
    // 0xC1 is the lifted bits 0xC0 plus 0x01. Setting the object down must clear the first and
    // keep the second, which leaves 0x01.
    drawn.SetCursorFlags(0xC1);   // lifted
    ShownInstance shown(&drawn);
    table->SetPresentation(&shown);
    // Both logs already hold the events of the setup placements, so they are emptied to make the
    // exact comparisons below possible.
    table->log.clear();
    plate->log.clear();
    table->PlaceAndNotify(Centre(12, 12), 1, nullptr, -1);
    EXPECT_EQ(table->log, (std::vector<std::string>{"RunEventTree 9", "RunEventTree 11"}));
    EXPECT_EQ(plate->log, (std::vector<std::string>{"RunEventTree 11"}));
    EXPECT_EQ(drawn.movedFlags, 0x01u) << "set down, the object is drawn without the lifted bits";
    EXPECT_EQ(drawn.moves, 1u);
    // The presentation and the instance are locals, while the table belongs to the module and
    // outlives this function, so the pointer has to be taken back before they go.
    table->SetPresentation(nullptr);

    table->log.clear();
    plate->log.clear();
    table->NotifyAndRemove(false);
    EXPECT_EQ(table->log, (std::vector<std::string>{"RunEventTree 12", "RemoveFromWorld", "RunEventTree 10"}));
    EXPECT_EQ(plate->log, (std::vector<std::string>{"RunEventTree 12"}));
    EXPECT_EQ(Registered(12, 12), 0);
}

// ---- Position bookkeeping ------------------------------------------------------------------------------

TEST_F(PlacementTest, ARoomChangeIsBroadcastForTheOldRoomThenTheNewOneWhenAsked)
{
    RecordingObject* radio = Make(1);
    ASSERT_TRUE(radio);
    radio->placeRoom = 5;
    radio->SetPosition(Centre(10, 10), 1);
    EXPECT_EQ(radio->GetObjectData(29), 5);

    radio->SetObjectData(7, 1);
    recorder.heard.clear();
    // With field 29 at 5 and the next answer 6, the move is heard as two messages: first the one
    // with 5, then the one with 6.
    radio->placeRoom = 6;
    radio->SetPosition(Centre(20, 10), 1);
    EXPECT_EQ(radio->GetObjectData(29), 6);
    EXPECT_EQ(recorder.heard, (std::vector<std::pair<u32, u32>>{{239, 5}, {239, 6}}));

    recorder.heard.clear();
    radio->SetPosition(Centre(21, 10), 1);   // same room
    EXPECT_TRUE(recorder.heard.empty());
    radio->SetObjectData(7, 0);
    radio->placeRoom = 7;
    radio->SetPosition(Centre(22, 10), 1);
    EXPECT_TRUE(recorder.heard.empty()) << "field 7 clear: no broadcast";
    // Field 7 governs the broadcast alone; the stored room is still brought up to date without it.
    EXPECT_EQ(radio->GetObjectData(29), 7);
}

// Follows one object through its moves to check what SetPosition keeps in step: the footprint
// lists, the influence cells, the object's own rectangle and the menus. The moves go there,
// elsewhere, back, to the same point again, and finally to the parked position.
TEST_F(PlacementTest, SetPositionKeepsFootprintsAndSourcesAndClosesMenusWhenParked)
{
    // The hook's lambda captures nothing, so it can reach this list only because the list is
    // static. Being static it also survives a repeated run in the same process, hence the clear.
    static std::vector<WorldObject*> closed;
    closed.clear();
    PlacementHooks hooks;
    hooks.closeMenusOwnedBy = [](WorldObject* object) { closed.push_back(object); };
    Placement::SetHooks(hooks);
    std::unique_ptr<InfluenceSources> ownSources;
    // The test uses the existing instance if there is one. Otherwise it makes its own, which
    // registers itself as sInstance and lives until the test ends; without this the next line
    // would dereference null.
    if (!InfluenceSources::sInstance)
        ownSources = std::make_unique<InfluenceSources>();
    InfluenceSources& sources = *InfluenceSources::sInstance;
    RecordingObject* sofa = Make(1, {{67, 32}});
    ASSERT_TRUE(sofa);
    // Gives the tile the same room that the sofa reports, so that tile and emitter agree when the
    // sofa stands there.
    rooms.SetRoomId(Tile(10, 10), sofa->placeRoom);
    // A one-tile emitter, made while the sofa is parked: it covers nothing until the sofa moves.
    ASSERT_TRUE(sources.AddSource(sofa, 0, 3, 1, 0));
    EmitterSource* emitter = sources.FindEmitter(sofa);
    EXPECT_TRUE(emitter->GetCells().empty());
    // The cast is valid because the fixture installs FootprintGeometry::Make as the room manager's
    // maker.
    auto footprints = static_cast<FootprintGeometry*>(rooms.GetFootprintGeometry());
    ASSERT_TRUE(footprints);
    // Counts the entries instead of just looking for one, so that an object listed twice shows up
    // as 2.
    auto listed = [&](s32 x, s32 y, WorldObjectImpl* object) {
        const auto& objects = footprints->CellAt(x, y)->Objects();
        return std::count(objects.begin(), objects.end(), object);
    };
    // Drops whatever was recorded while the sofa was being made, since the last check wants
    // exactly one entry.
    closed.clear();
    sofa->SetPosition(Centre(10, 10), 1);
    EXPECT_EQ(listed(10, 10, sofa), 1) << "registered where it stands";
    sofa->SetPosition(Centre(20, 20), 1);
    EXPECT_EQ(listed(10, 10, sofa), 0) << "taken off before it moves";
    EXPECT_EQ(listed(20, 20, sofa), 1);
    sofa->SetPosition(Centre(10, 10), 1);
    ASSERT_FALSE(emitter->GetCells().empty()) << "the sources follow the sofa";
    EXPECT_EQ(gInfluenceMap->CellAt(10, 10)->size(), 1u);
    // Type word 67 is 32 here, so the footprint reaches 16 units each way from the centre at 168:
    // from 152 to 184.
    EXPECT_EQ(sofa->GetFootprint()->firstMax, Centre(10, 10).first + 16);
    EXPECT_EQ(sofa->GetFootprint()->secondMin, Centre(10, 10).second - 16);
    EXPECT_TRUE(closed.empty());

    // Emptying the emitter's cells by hand makes a rebuild visible. A SetPosition to the point
    // where the sofa already stands must leave them empty.
    gInfluenceMap->Unregister(emitter);
    sofa->SetPosition(Centre(10, 10), 1);   // not moved: no rebuild
    EXPECT_TRUE(emitter->GetCells().empty());
    sofa->SetPosition({kParkedFineCoordinate, kParkedFineCoordinate}, 1);
    EXPECT_EQ(closed, (std::vector<WorldObject*>{sofa}));

    RecordingPerson* person = Make<RecordingPerson>(2, {}, 2);
    person->SetPosition(Centre(5, 5), 1);
    EXPECT_EQ(listed(5, 5, person), 0) << "people have no footprint in the lists";
}

// Checks which side each inset is taken from as the object turns. The first coordinate runs along
// y and the second along x, so over directions 0, 2, 4 and 6 the first inset moves from the first
// minimum to the second maximum, the first maximum and the second minimum, a quarter turn at a
// time.
TEST_F(PlacementTest, FootprintInsetsTurnWithTheDirection)
{
    // Insets 1, 2, 3, 4 (lowest nibble first) on a 16-unit footprint at (100, 200).
    const struct {
        s16 direction;
        // In direction 0, point (100, 200) gives 92 to 108 and 192 to 208 before insets. Word
        // 0x4321 then takes 1 off the first minimum, 2 off the second maximum, 3 off the first
        // maximum and 4 off the second minimum, giving 93 to 105 and 196 to 206.
        s32 firstMax, secondMax, firstMin, secondMin;
    } cases[] = {
        {0, 108 - 3, 208 - 2, 92 + 1, 192 + 4},   // r = 4: inset[0] to the first minimum
        {2, 108 - 2, 208 - 1, 92 + 4, 192 + 3},   // r = 3
        {4, 108 - 1, 208 - 4, 92 + 3, 192 + 2},   // r = 2
        {6, 108 - 4, 208 - 3, 92 + 2, 192 + 1},   // r = 1
    };
    RecordingObject* desk = Make(1, {{77, 0x4321}});
    ASSERT_TRUE(desk);
    for (const auto& c : cases) {
        desk->SetObjectData(1, c.direction);
        FineRect rect;
        desk->ComputeFootprint({100, 200}, &rect);
        EXPECT_EQ(rect.firstMax, c.firstMax) << c.direction;
        EXPECT_EQ(rect.secondMax, c.secondMax) << c.direction;
        EXPECT_EQ(rect.firstMin, c.firstMin) << c.direction;
        EXPECT_EQ(rect.secondMin, c.secondMin) << c.direction;
    }
    RecordingPerson* person = Make<RecordingPerson>(2, {}, 2);
    FineRect rect;
    person->ComputeFootprint({100, 200}, &rect);
    EXPECT_EQ(rect.firstMax - rect.firstMin, 6) << "the person footprint";
    // Since the value is subtracted, it makes the inset smaller and the footprint larger: the
    // first minimum goes from 97 to 96.
    person->values[73] = 0x0001;   // subtracted from the first inset
    person->ComputeFootprint({100, 200}, &rect);
    EXPECT_EQ(rect.firstMin, 97 - 1);
    person->SetPersonData(74, 0x4);
    // Drops the value for field 73 set above. The flag in field 74 is not kept in this map, so it
    // still holds for the last check.
    person->values.clear();
    person->ComputeFootprint({100, 200}, &rect);
    EXPECT_EQ(rect.firstMax, rect.firstMin) << "a person free of tiles takes no room";
}

// The new direction is the old one plus field 23 times the number of steps, wrapped into 0 to 7: 6
// + 2 = 8 becomes 0, 0 - 2 becomes 6, and 7 + 3 = 10 becomes 2. A step size or a count of 0 leaves
// it alone.
TEST_F(PlacementTest, RotateTurnsByTheRotationStep)
{
    const struct {
        s16 step, direction;
        s32 steps;
        s16 expected;
    } cases[] = {{2, 6, 1, 0}, {2, 0, -1, 6}, {1, 7, 3, 2}, {0, 3, 1, 3}, {2, 3, 0, 3}};
    RecordingObject* chair = Make(1);
    ASSERT_TRUE(chair);
    for (const auto& c : cases) {
        chair->SetObjectData(23, c.step);
        chair->SetObjectData(1, c.direction);
        chair->Rotate(c.steps);
        EXPECT_EQ(chair->GetObjectData(1), c.expected) << c.step << " " << c.direction << " " << c.steps;
    }
}

// Bit 0x100 in the table's field 8 says that something faces it. It is set from the other side:
// the chair updates the table when it is placed, turned or removed, although the table itself does
// nothing.
TEST_F(PlacementTest, FacingMarksFollowWhatFacesTheTile)
{
    RecordingObject* table = Make(1);
    RecordingObject* chair = Make(2);
    ASSERT_TRUE(table && chair);
    // The two type bits give the objects their parts: bit 26 to the one that faces, bit 25 to the
    // one that is faced.
    chair->typeAttributeBits = 1u << 26;
    table->typeAttributeBits = 1u << 25;
    table->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    chair->SetObjectData(1, 0);    // facing up (y - 1)
    // With a rotation step of 2, Rotate(2) turns the chair by 4, from direction 0 to the opposite
    // one, and Rotate(-2) brings it back.
    chair->SetObjectData(23, 2);
    chair->PlaceAt(Centre(10, 11), 1, nullptr, -1);
    EXPECT_NE(table->GetObjectData(8) & 0x100, 0) << "the chair below faces the table";
    EXPECT_EQ(table->log.back(), "RunEventTree 9");

    chair->Rotate(2);   // now faces away from the table
    EXPECT_EQ(table->GetObjectData(8) & 0x100, 0);
    chair->Rotate(-2);
    EXPECT_NE(table->GetObjectData(8) & 0x100, 0);
    chair->RemoveFromWorld();
    EXPECT_EQ(table->GetObjectData(8) & 0x100, 0);
}

// The low four bits of field 5 hold the tile's wall edges as seen from the object; the bits above
// them belong to something else and must survive an update.
TEST_F(PlacementTest, WallSideBitsComeFromTheTurnedWallMask)
{
    RecordingObject* shelf = Make(1);
    ASSERT_TRUE(shelf);
    shelf->typeAttributeBits = 1u << 6;
    rooms.SetTileWalls(TileLocation(10, 10, 1), roomtest::Walls(1, 0, 0, 0));   // edge 0x1
    // A bit above the wall bits, set beforehand to show that it is kept: 0x40 becomes 0x41 on
    // placing and 0x48 after the turn.
    shelf->SetObjectData(5, 0x40);
    shelf->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    EXPECT_EQ(shelf->GetObjectData(5), 0x41);
    shelf->SetObjectData(23, 2);
    shelf->log.clear();
    shelf->Rotate(1);   // direction 2: a quarter turn back, edge 0x1 becomes 0x8
    EXPECT_EQ(shelf->GetObjectData(5), 0x48);
    EXPECT_EQ(shelf->log, (std::vector<std::string>{"RunEventTree 6"}));
}

// Type word 69 with value 6 makes the object mark the tile it stands on with flag 0x8. The mark
// must leave with the object, both on a move and on removal, or the old tile would stay marked
// with nothing on it.
TEST_F(PlacementTest, TileKindSixMarksItsTile)
{
    RecordingObject* rug = Make(1, {{69, 6}});
    ASSERT_TRUE(rug);
    rug->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    EXPECT_EQ(rooms.GetTileFlags(Tile(10, 10)) & 0x8, 0x8);
    rug->PlaceAt(Centre(11, 10), 1, nullptr, -1);
    EXPECT_EQ(rooms.GetTileFlags(Tile(10, 10)) & 0x8, 0);
    EXPECT_EQ(rooms.GetTileFlags(Tile(11, 10)) & 0x8, 0x8);
    rug->RemoveFromWorld();
    EXPECT_EQ(rooms.GetTileFlags(Tile(11, 10)) & 0x8, 0);
}

// The tray's own slot is at 0.5 and the tray stands in the table's slot at 2.5, so the sum is 3.0.
// The table stands on the floor and adds nothing more.
TEST_F(PlacementTest, SlotHeightsAddUpThroughTheContainers)
{
    RecordingObject* table = Make(1);
    RecordingObject* tray = Make(2);
    ASSERT_TRUE(table && tray);
    table->AddSlot(1, 0);
    table->AddSlot(1, 0);
    table->GetContainerSlot(1)->height = 2.5f;
    tray->AddSlot(1, 0);
    tray->GetContainerSlot(0)->height = 0.5f;
    table->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    tray->PlaceAt(Centre(10, 10), 1, table, 1);
    EXPECT_FLOAT_EQ(tray->GetSlotHeight(0), 3.0f);
    EXPECT_FLOAT_EQ(table->GetSlotHeight(1), 2.5f);
    // The tray has one slot. An index past the end or below zero gives plain 0, without even the
    // height of the container below.
    EXPECT_FLOAT_EQ(tray->GetSlotHeight(1), 0.0f);
    EXPECT_FLOAT_EQ(tray->GetSlotHeight(-1), 0.0f);
}

// ---- What closes a tile ----------------------------------------------------------------------------------

TEST_F(PlacementTest, ATilesBlockMaskJoinsItsWallsWhatStandsThereAndTheRotation)
{
    // One object on the tile. Its mask is relative to the way it faces, so 0x03 at direction 2
    // becomes 0x0C. The turn wraps within eight bits: 0x81 at direction 7 moves bits 0 and 7 to
    // bits 7 and 6, which is 0xC0.
    struct Standing {
        s16 blocked;     // data field 53
        s16 direction;   // data field 1
    };
    const struct {
        const char* name;
        u8          edges;      // wall edges of the tile (0x1, 0x2, 0x4, 0x8)
        u8          diagonals;
        std::vector<Standing> standing;   // placed in order: each carries the one before in its record 0
        // Taken modulo eight, negative values included. Edges 0x3 close 0x41; turned right by 1
        // that is 0xA0, and turned by -1, the same as by 7, it is 0x82.
        s32         rotation;
        u32         expected;
    } cases[] = {
        {"nothing", 0, 0, {}, 0, 0x00},
        {"edge 0x1 closes direction 6", 0x1, 0, {}, 0, 0x40},
        {"edge 0x2 closes direction 0", 0x2, 0, {}, 0, 0x01},
        {"edge 0x4 closes direction 2", 0x4, 0, {}, 0, 0x04},
        {"edge 0x8 closes direction 4", 0x8, 0, {}, 0, 0x10},
        {"every edge", 0xF, 0, {}, 0, 0x55},
        {"diagonals close nothing", 0, 0x30, {}, 0, 0x00},
        {"an object's mask", 0, 0, {{0x03, 0}}, 0, 0x03},
        {"turned with the object", 0, 0, {{0x03, 2}}, 0, 0x0C},
        {"turned round the top bit", 0, 0, {{0x81, 7}}, 0, 0xC0},
        {"an object with no mask", 0x2, 0, {{0, 3}}, 0, 0x01},
        {"the carried object counts too", 0, 0, {{0x01, 0}, {0x10, 0}}, 0, 0x11},
        {"walls and objects together", 0x1, 0, {{0x02, 0}}, 0, 0x42},
        {"turned right at the end", 0x3, 0, {}, 1, 0xA0},
        {"a rotation of nine is one", 0x3, 0, {}, 9, 0xA0},
        {"a rotation of minus one is seven", 0x3, 0, {}, -1, 0x82},
    };
    s32 id = 1;
    // The sixteen cases use x = 4 to 34 with neighbours up to 35. The lot's last inner column is
    // 37, so one more case fits before the tiles run off the lot and come back as 0.
    s32 x = 2;
    for (const auto& c : cases) {
        x += 2;   // a tile of its own, with an empty neighbour between
        // The tile's own mask alone: the neighbours' cells keep no wall.
        roomtest::SetEdgeMask(rooms, Tile(x, 10), u8(c.edges | c.diagonals));
        for (const Standing& s : c.standing) {
            RecordingObject* object = Make(id++);
            ASSERT_TRUE(object);
            object->SetObjectData(53, s.blocked);
            object->SetObjectData(1, s.direction);
            object->PlaceAt(Centre(x, 10), 1, nullptr, -1);
        }
        EXPECT_EQ(WorldObjectImpl::GetTileBlockMask(Tile(x, 10), c.rotation), c.expected) << c.name;
        EXPECT_EQ(WorldObjectImpl::GetTileBlockMask(Tile(x + 1, 10), 0), 0u) << c.name << ": the neighbour is open";
    }
}

// Tiles of the outer ring answer 0 even though a wall was set there. Tile (1, 1) gets the same
// wall and does answer 0x40, which shows that the wall itself would count.
TEST_F(PlacementTest, ATileOffTheLotIsNeverClosed)
{
    // The edge ring of the 39 by 39 lot is off it; (1, 1) is the lot's first tile.
    const TileWalls walls = roomtest::Walls(1, 0, 0, 0);
    for (const auto& [x, y] : std::vector<std::pair<s32, s32>>{{0, 10}, {38, 10}, {10, 0}, {10, 38}, {1, 1}}) {
        rooms.SetTileWalls(TileLocation(x, y, 1), walls);
        const u32 expected = x == 1 && y == 1 ? 0x40u : 0u;
        EXPECT_EQ(WorldObjectImpl::GetTileBlockMask(Tile(x, y), 0), expected) << x << " " << y;
    }
    // Left null for the rest of the test; TearDown sets it to null as well.
    gRoomManager = nullptr;
    EXPECT_EQ(WorldObjectImpl::GetTileBlockMask(Tile(1, 1), 0), 0u) << "no lot";
}

// ---- Build tools ---------------------------------------------------------------------------------------

TEST_F(PlacementTest, PickUpAndSellCodes)
{
    const struct {
        const char* name;
        std::function<void(RecordingObject*, RecordingObject*)> setup;
        bool pickUp;
        s32  code;
        bool sell;
    } cases[] = {
        {"allowed", [](RecordingObject*, RecordingObject*) {}, true, 0, true},
        {"no pick-up bit", [](RecordingObject* o, RecordingObject*) { o->SetObjectData(43, 0x8); }, false, 37, false},
        {"in use by count", [](RecordingObject* o, RecordingObject*) { o->SetObjectData(62, 1); }, false, 38, false},
        {"in use by state", [](RecordingObject* o, RecordingObject*) { o->SetObjectData(8, 0x20); }, false, 38, false},
        {"holds what cannot go", [](RecordingObject*, RecordingObject* held) { held->SetObjectData(43, 0); }, false, 37, false},
        {"holds what can go", [](RecordingObject*, RecordingObject*) {}, true, 0, false},
        {"no sell bit", [](RecordingObject* o, RecordingObject*) { o->SetObjectData(43, 0x2); }, true, 0, false},
    };
    s32 id = 1;
    for (const auto& c : cases) {
        RecordingObject* object = Make(id++);
        RecordingObject* held = Make(id++);
        ASSERT_TRUE(object && held);
        object->SetObjectData(43, 0xA);
        held->SetObjectData(43, 0xA);
        object->AddSlot(1, 0);
        // The counter has already moved on by two, so the cases stand two tiles apart, from x = 8
        // to 20, and don't disturb one another.
        object->PlaceAt(Centre(5 + id, 5), 1, nullptr, -1);
        const std::string name = c.name;
        // The name decides here: in cases whose name starts with "holds" the second object goes
        // into the slot, in the others it stays parked. Renaming a case can thus change what it
        // tests.
        if (name.rfind("holds", 0) == 0)
            held->PlaceAt(Centre(5 + id, 5), 1, object, 0);
        c.setup(object, held);
        // A value that no case expects, so that code 0 after an allowed pick-up proves that
        // CanPickUp wrote it. The code is compared before CanSell runs, which keeps that call out
        // of it.
        gPlacementResult.code = 99;
        EXPECT_EQ(object->CanPickUp(), c.pickUp) << c.name;
        EXPECT_EQ(gPlacementResult.code, c.code) << c.name;
        EXPECT_EQ(object->CanSell(), c.sell) << c.name;
    }
}

// Tile flag 0x20 holds the object in place with code 39 although its permissions are complete.
// Free placement then overrides both the flag and, with field 43 cleared, the missing permissions.
TEST_F(PlacementTest, AnUnusableTileKeepsItsObjectUnlessPlacementIsFree)
{
    RecordingObject* statue = Make(1);
    ASSERT_TRUE(statue);
    statue->SetObjectData(43, 0xA);
    statue->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    rooms.SetTileFlags(Tile(10, 10), 0x20);
    EXPECT_FALSE(statue->CanPickUp());
    EXPECT_EQ(gPlacementResult.code, 39);
    statue->SetObjectData(43, 0);
    PlacementHooks hooks;
    hooks.freePlacementMode = []() -> u32 { return 1; };
    Placement::SetHooks(hooks);
    EXPECT_TRUE(statue->CanPickUp());
    EXPECT_TRUE(statue->CanSell());
}

// CanPlaceOnTile is stricter than CanPlaceAt: it wants the exact centre of the tile, a tile
// without flag 0x20, and a container slot of a kind other than 5.
TEST_F(PlacementTest, CanPlaceOnTileWantsAUsableTileCentre)
{
    RecordingObject* vase = Make(1);
    RecordingObject* counter = Make(2);
    ASSERT_TRUE(vase && counter);
    counter->AddSlot(5, 0);
    counter->AddSlot(1, 0);
    counter->SetObjectData(28, 10);
    counter->PlaceAt(Centre(12, 12), 1, nullptr, -1);
    // Both kinds are allowed, at bits 0 and 4, so the refusal of slot 0 further down can't come
    // from the object's own slot kinds.
    vase->SetObjectData(4, 0x11);   // kinds 1 and 5

    EXPECT_TRUE(vase->CanPlaceOnTile(Centre(10, 10), 1, nullptr, -1));
    FinePoint offCentre = Centre(10, 10);
    offCentre.first += 1;
    // Preset so that the 0 below shows that the call reset the result, although it gives no reason
    // for its refusal.
    gPlacementResult.code = 99;
    EXPECT_FALSE(vase->CanPlaceOnTile(offCentre, 1, nullptr, -1));
    EXPECT_EQ(gPlacementResult.code, 0) << "no code for a point off the centre";
    EXPECT_FALSE(vase->CanPlaceOnTile(Centre(0, 10), 1, nullptr, -1));
    EXPECT_EQ(gPlacementResult.code, 1);
    rooms.SetTileFlags(Tile(10, 10), 0x20);
    EXPECT_FALSE(vase->CanPlaceOnTile(Centre(10, 10), 1, nullptr, -1));
    EXPECT_EQ(gPlacementResult.code, 1);

    EXPECT_FALSE(vase->CanPlaceOnTile(Centre(12, 12), 1, counter, 0));
    EXPECT_EQ(gPlacementResult.code, 11) << "slot kind 5";
    EXPECT_TRUE(vase->CanPlaceOnTile(Centre(12, 12), 1, counter, 1));
    PlacementHooks hooks;
    hooks.freePlacementMode = []() -> u32 { return 1; };
    Placement::SetHooks(hooks);
    EXPECT_TRUE(vase->CanPlaceOnTile(Centre(12, 12), 1, counter, 0));
}

// ---- The room at a fine point ----------------------------------------------------------------------------

TEST_F(PlacementTest, RoomAtAFinePointLooksPastADiagonalWall)
{
    RecordingObject* probe = Make(1);
    ASSERT_TRUE(probe);
    // Tile (10, 10) is split by a diagonal and marked as split between rooms; its neighbours each have one.
    rooms.SetRoomId(Tile(10, 10), RoomManager::kSplitTileRoom);
    rooms.SetRoomId(Tile(9, 10), 21);    // left
    rooms.SetRoomId(Tile(10, 9), 22);    // up
    rooms.SetRoomId(Tile(11, 10), 23);   // right
    rooms.SetRoomId(Tile(10, 11), 24);   // down
    rooms.SetRoomId(Tile(12, 12), 25);
    // Takes tile coordinates and offsets 0 to 15 within the tile, x before y, and swaps them into
    // the fine point's order, where y comes first.
    auto at = [](s32 x, s32 y, s32 fx, s32 fy) { return FinePoint{(y << 4) + fy, (x << 4) + fx}; };
    const struct {
        const char* name;
        u8          diagonal;
        FinePoint   point;
        u16         expected;
    } cases[] = {
        {"off the lot", 0, at(0, 10, 8, 8), 0xFFFB},
        {"a room's own tile", 0, at(12, 12, 1, 1), 25},
        {"no room, no diagonal", 0, at(10, 10, 2, 2), 0xFFFB},
        {"0x10 upper-left half", 0x10, at(10, 10, 2, 3), 21},
        {"0x10 lower-right half", 0x10, at(10, 10, 12, 9), 23},
        {"0x20 lower-left half", 0x20, at(10, 10, 2, 9), 21},
        {"0x20 upper-right half", 0x20, at(10, 10, 9, 2), 23},
    };
    for (const auto& c : cases) {
        roomtest::SetEdgeMask(rooms, Tile(10, 10), u8(c.diagonal));
        // The qualified call runs the WorldObjectImpl code directly, past any override in the
        // recording class, which would answer with placeRoom.
        EXPECT_EQ(probe->WorldObjectImpl::GetRoomAtFinePoint(c.point, 1), c.expected) << c.name;
    }
    // Without the left neighbour's room the upper one is taken (0x10), or the lower one (0x20).
    rooms.SetRoomId(Tile(9, 10), 0xFFFB);
    roomtest::SetEdgeMask(rooms, Tile(10, 10), u8(0x10));
    EXPECT_EQ(probe->WorldObjectImpl::GetRoomAtFinePoint(at(10, 10, 2, 3), 1), 22);
    roomtest::SetEdgeMask(rooms, Tile(10, 10), u8(0x20));
    EXPECT_EQ(probe->WorldObjectImpl::GetRoomAtFinePoint(at(10, 10, 2, 9), 1), 24);
    // A first candidate off the lot gives no room.
    rooms.SetRoomId(Tile(2, 1), 26);
    // The left neighbour of (1, 1) lies in the outer ring. The room 26 given to the tile on the
    // right must not be picked up instead; the answer is no room.
    rooms.SetRoomId(Tile(1, 1), RoomManager::kSplitTileRoom);
    roomtest::SetEdgeMask(rooms, Tile(1, 1), u8(0x10));
    EXPECT_EQ(probe->WorldObjectImpl::GetRoomAtFinePoint(at(1, 1, 1, 1), 1), 0xFFFB);
}

// ---- The free-tile search ---------------------------------------------------------------------------------

// Records every tile the search asks about; answers yes only at `accept` when set.
class Probe : public RecordingObject {
public:
    using RecordingObject::RecordingObject;
    // Stands in for the real placement test, so the searches below depend on the order of the walk
    // and not on what the lot holds. The fine point is turned back into tile x and y by shifting
    // out the 16 units per tile.
    bool CanPlaceAt(const FinePoint& point, s32, WorldObject*, s32) override
    {
        asked.emplace_back(point.second >> 4, point.first >> 4);
        return accept && asked.back() == *accept;
    }
    std::vector<std::pair<s32, s32>> asked;
    // Not owned: the pair it points to must live as long as the search. While it is null, each
    // tile asked about is refused.
    const std::pair<s32, s32>* accept = nullptr;
};

FreeTileSearch SearchFrom(s32 x, s32 y, s32 pattern)
{
    FreeTileSearch search;
    search.hasPoint = 1;
    search.point = Centre(x, y);
    search.pattern = pattern;
    return search;
}

// The spiral goes left, down, right, up in runs of 1, 1, 2, 2, 3, 3 tiles. Patterns 2 and 6 walk
// along x, and 0 and 4 along y, trying the positive side before the negative at each distance.
TEST_F(PlacementTest, TheSpiralAndLineSearchesVisitTilesInOrder)
{
    using Offsets = std::vector<std::pair<s32, s32>>;
    const struct {
        s32     pattern;
        Offsets expected;
    } cases[] = {
        {-1, {{0, 0}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-2, -1}, {-2, 0}, {-2, 1}, {-2, 2}}},
        {2, {{0, 0}, {1, 0}, {-1, 0}, {2, 0}, {-2, 0}, {3, 0}}},
        {6, {{0, 0}, {1, 0}, {-1, 0}, {2, 0}, {-2, 0}, {3, 0}}},
        {0, {{0, 0}, {0, 1}, {0, -1}, {0, 2}, {0, -2}, {0, 3}}},
        {4, {{0, 0}, {0, 1}, {0, -1}, {0, 2}, {0, -2}, {0, 3}}},
    };
    for (const auto& c : cases) {
        Probe probe(nullptr, &module);
        // The accepted tile is the last of the expected list, so the search stops there and the
        // whole record can be compared: a tile missed, repeated or out of order would show.
        const std::pair<s32, s32> last = {20 + c.expected.back().first, 20 + c.expected.back().second};
        probe.accept = &last;
        FinePoint out{};
        EXPECT_TRUE(probe.FindFreeTileNear(SearchFrom(20, 20, c.pattern), &out)) << c.pattern;
        Offsets visited;
        for (const auto& [x, y] : probe.asked)
            visited.emplace_back(x - 20, y - 20);
        EXPECT_EQ(visited, c.expected) << c.pattern;
        EXPECT_EQ(out.second, Centre(last.first, last.second).second);
        EXPECT_EQ(out.first, Centre(last.first, last.second).first);
    }
}

TEST_F(PlacementTest, AnUnknownPatternTriesOnlyTheStartTile)
{
    const std::vector<std::pair<s32, s32>> startOnly = {{20, 20}};
    const std::pair<s32, s32> start = {20, 20};
    // The odd values lie between the patterns that do walk, 0, 2, 4 and 6; -2 and 8 lie just
    // outside the range from -1 to 7.
    for (s32 pattern : {1, 3, 5, 7, -2, 8}) {
        // Refused at the start tile: the search ends there, without walking anywhere else.
        Probe refused(nullptr, &module);
        FinePoint out{};
        EXPECT_FALSE(refused.FindFreeTileNear(SearchFrom(20, 20, pattern), &out)) << pattern;
        EXPECT_EQ(refused.asked, startOnly) << pattern;
        // Accepted at the start tile: its centre is the answer.
        Probe accepted(nullptr, &module);
        accepted.accept = &start;
        EXPECT_TRUE(accepted.FindFreeTileNear(SearchFrom(20, 20, pattern), &out)) << pattern;
        EXPECT_EQ(accepted.asked, startOnly) << pattern;
        EXPECT_EQ(out.second, Centre(20, 20).second);
        EXPECT_EQ(out.first, Centre(20, 20).first);
    }
}

TEST_F(PlacementTest, ASearchWithNoFreeTileEndsOffTheLotOrFarAway)
{
    // An 8 by 8 lot has 36 tiles inside its ring: each is asked once, then the run of off-lot tiles ends the
    // search.
    ASSERT_EQ(rooms.Resize(8, 8, 0), 1);
    Probe small(nullptr, &module);
    FinePoint out{};
    EXPECT_FALSE(small.FindFreeTileNear(SearchFrom(2, 2, -1), &out));
    // The ring takes one tile from each side, which leaves 6 * 6 = 36. Off-lot tiles are stepped
    // over without asking the object about them.
    EXPECT_EQ(small.asked.size(), 36u);

    // A walk along x from the far edge of the widest lot keeps meeting the lot on its left, so it ends once it
    // reaches 64 tiles left, at the fallback tile.
    ASSERT_EQ(rooms.Resize(64, 64, 0), 1);
    Probe wide(nullptr, &module);
    // The probe accepts nothing, yet the search reports success: tile (4, 14) is the fixed
    // fallback, so a true result here does not mean that the object fits there.
    EXPECT_TRUE(wide.FindFreeTileNear(SearchFrom(62, 30, 2), &out));
    EXPECT_EQ(out.second, Centre(4, 14).second);
    EXPECT_EQ(out.first, Centre(4, 14).first);
}

// A filtered tile is dropped before the object is asked, so the start tile is missing from the
// record and the first question is about (19, 20), the spiral's next step. The diagonal wall
// filter works without a switch in the search.
TEST_F(PlacementTest, SearchFiltersPassOverTheStartTile)
{
    const struct {
        const char* name;
        std::function<void(PlacementTest&, FreeTileSearch&)> setup;
    } cases[] = {
        {"diagonal wall", [](PlacementTest& t, FreeTileSearch&) { roomtest::SetEdgeMask(t.rooms, Tile(20, 20), u8(0x20)); }},
        {"registered object",
         [](PlacementTest& t, FreeTileSearch& s) {
             s.avoidRegisteredObjects = 1;
             t.Make(5)->PlaceAt(Centre(20, 20), 1, nullptr, -1);
         }},
        {"not usable",
         [](PlacementTest& t, FreeTileSearch& s) {
             s.usableTilesOnly = 1;
             t.rooms.SetTileFlags(Tile(20, 20), 0x20);
         }},
    };
    for (const auto& c : cases) {
        // Undoes what the previous case did to the tile, so that one filter is at work at a time.
        // The object placed by the second case stays, but the third does not ask to avoid
        // registered objects.
        roomtest::SetEdgeMask(rooms, Tile(20, 20), u8(0));
        rooms.SetTileFlags(Tile(20, 20), 0);
        Probe probe(nullptr, &module);
        const std::pair<s32, s32> next = {19, 20};
        probe.accept = &next;
        FreeTileSearch search = SearchFrom(20, 20, -1);
        c.setup(*this, search);
        FinePoint out{};
        EXPECT_TRUE(probe.FindFreeTileNear(search, &out)) << c.name;
        EXPECT_EQ(probe.asked, (std::vector<std::pair<s32, s32>>{{19, 20}})) << c.name;
    }
    // Same room: the start tile's room is kept; other rooms are passed over.
    rooms.SetRoomId(Tile(20, 20), 4);
    rooms.SetRoomId(Tile(19, 20), 5);
    rooms.SetRoomId(Tile(19, 21), 4);
    Probe probe(nullptr, &module);
    FreeTileSearch search = SearchFrom(20, 20, -1);
    search.sameRoom = 1;
    FinePoint out{};
    EXPECT_FALSE(probe.FindFreeTileNear(search, &out));
    // An assertion, not an expectation, because the next lines index into the record and would
    // read past its end.
    ASSERT_GE(probe.asked.size(), 2u);
    EXPECT_EQ(probe.asked[0], (std::pair<s32, s32>{20, 20}));
    EXPECT_EQ(probe.asked[1], (std::pair<s32, s32>{19, 21}));
}

TEST_F(PlacementTest, ASearchWithoutAPointStartsAtTheReferencePointOrTheLotCentre)
{
    Probe probe(nullptr, &module);
    FreeTileSearch search;
    search.hasPoint = 0;
    search.level = 3;   // without a point the search is on level 1
    // The lot is 39 tiles wide and deep, and 39 / 2 rounds down to 19.
    const std::pair<s32, s32> centre = {19, 19};
    probe.accept = &centre;
    FinePoint out{};
    EXPECT_TRUE(probe.FindFreeTileNear(search, &out));
    EXPECT_EQ(probe.asked.front(), centre);

    PlacementHooks hooks;
    // When this hook is set and returns true, the point it fills in replaces the lot centre. The
    // probe accepts that tile at once, so the record holds it alone.
    hooks.referencePoint = [](FinePoint* point) {
        *point = Centre(7, 8);
        return true;
    };
    Placement::SetHooks(hooks);
    Probe pointed(nullptr, &module);
    const std::pair<s32, s32> reference = {7, 8};
    pointed.accept = &reference;
    EXPECT_TRUE(pointed.FindFreeTileNear(search, &out));
    EXPECT_EQ(pointed.asked, (std::vector<std::pair<s32, s32>>{reference}));
}

} // namespace placement_test
