// Grabbing, dropping, snapping and killing objects through the generic object's dispatcher: what ends up in
// the running object's hands and on the floor in front of it, where each snap mode puts the running object
// and how a refused snap reports why, the drawn place a snap may keep, and killing an object now or at the
// end of the running object's own tree.
#include "kin_double.h"
#include "kinanim_double.h"
#include "creation_fixture.h"

#include <deque>

#include "characters/kininstance.h"
#include "moved_instance.h"
#include "../../support/shown_presentation.h"
#include "simulator/interpreter/treerunner.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"

namespace grabsnap_test {

using namespace creationtest;

// Opcodes handed to Run, which executes the primitive for me, the running object that the base
// fixture supplies.
constexpr s16 kGrab = 4;
constexpr s16 kDrop = 5;
constexpr s16 kKillObject = 18;
constexpr s16 kSnap = 46;

// Indices for GetObjectData and SetObjectData. An object that has to hold another gets capacity 5
// in these tests. The outcome field reads 2 after a floor place is found unusable and 0 after a
// success; the blocker field gets the id of the object in the way, or 0 when a refusal has no such
// object.
constexpr s32 kFieldCapacity = 28;
constexpr s32 kFieldSnapOutcome = 52;
constexpr s32 kFieldSnapBlocker = 54;
// Routing slot flags. 0x800 lets a snap use a floor place on the lot's outermost row. 0x1000 makes
// the snapped object face the owner's direction plus the number of the lowest direction bit set in
// the same flags, modulo 8; without it the object keeps its own direction.
constexpr u32 kSlotSkipApproach = 0x800;
constexpr u32 kSlotTurnWithOwner = 0x1000;

// An object whose routing slots a test sets.
class SlotOwner : public RecordingObject {
public:
    using RecordingObject::RecordingObject;
    // Slots are numbered from 0 in the order they are added, and that number is what word 0 of
    // snap mode 3, or the argument read by mode 0, must hold.
    void AddRoutingSlot(const RoutingSlot& slot) { mRoutingSlots.push_back(slot); }
};

using Shown = ShownPresentation;

// Offsets are in fine units, 16 to a tile, relative to an owner facing direction 0: x then runs
// east and y south. FloorSlot(0, -16) is therefore one tile north of such an owner.
RoutingSlot FloorSlot(f32 x, f32 y, u32 flags = 0)
{
    RoutingSlot slot;
    slot.offsetX = x;
    slot.offsetY = y;
    slot.flags = flags;
    return slot;
}

// The number is the zero-based index of a container slot on the owner. If the owner lacks that
// slot, the snap stops the tree with error 32.
RoutingSlot ContainerSlotRecord(s32 number, u32 flags = 0)
{
    RoutingSlot slot;
    slot.slotValue = number;
    slot.flags = flags;
    return slot;
}

// Frame(id, arguments) gives me a frame whose stack object is that id. Id 44 belongs to no object,
// which is how the tests get a missing stack object. Run then returns the primitive's answer: 0
// false, 1 true, 2 yield, or an Error value.
class GrabSnapTest : public CreationFixture {
protected:
    // Objects hold plain pointers into presentations, so they are detached before the base fixture
    // tears down its objects. Everything listed in shown must still be alive at this point; a test
    // that kills such an object has to empty the list itself.
    void TearDown() override
    {
        // This is a global that one test sets to 0, so it is restored here to keep later tests
        // able to yield.
        TreeYieldAllowed = 1;
        for (WorldObjectImpl* object : shown)
            object->SetPresentation(nullptr);
        CreationFixture::TearDown();
    }

    // An object that can hold another in its first container slot.
    template <class T = RecordingObject> T* Holder(s16 id)
    {
        T* object = Make<T>(id);
        // The second argument is the id of the occupant: 0 leaves the slot free, while a test that
        // wants a full slot passes another object's id.
        object->AddSlot(1, 0);
        object->SetObjectData(kFieldCapacity, 5);
        return object;
    }
    // The stack object S: standing registered at the centre of a tile, facing a direction.
    SlotOwner* Owner(s16 id, s32 x, s32 y, s32 direction)
    {
        SlotOwner* owner = Make<SlotOwner>(id);
        owner->SetObjectData(ObjectData::kFieldDirection, s16(direction));
        // A null container with slot -1 puts the object on the floor. To place it in a container,
        // pass the holder and a slot index instead.
        owner->PlaceAt(Centre(x, y), 1, nullptr, -1);
        return owner;
    }
    // The instance is taken by reference and stays in use through the presentation, so the caller
    // must keep it alive until the object is detached.
    void Show(WorldObjectImpl* object, IKinInstance& instance, u32 flags)
    {
        instance.kinOwner = object;
        instance.SetCursorFlags(flags);
        presentations.emplace_back(&instance);
        object->SetPresentation(&presentations.back());
        shown.push_back(object);
    }
    // Word 0 is the slot number, or the argument index in mode 0; word 1 is the mode and word 2
    // the check flags.
    s32 Snap(u8 mode, s16 word0 = 0, u16 flags = 0) { return Run(kSnap, word0, mode, s16(flags)); }
    // The pair is (first, second), with first running along y and second along x. Centre(12, 13)
    // gives (216, 200): 13 * 16 + 8 and 12 * 16 + 8.
    static std::pair<s32, s32> FinePosition(WorldObjectImpl* object)
    {
        return {object->GetPosition()->first, object->GetPosition()->second};
    }

    // A deque, because emplace_back leaves references to its earlier elements valid. A vector
    // could move them when it grows and leave objects pointing at freed presentations.
    std::deque<Shown> presentations;
    std::vector<WorldObjectImpl*> shown;
};

// ---- kGrab ---------------------------------------------------------------------------------------------

TEST_F(GrabSnapTest, GrabPutsTheStackObjectIntoMyFirstContainerSlot)
{
    me->AddSlot(1, 0);
    me->SetObjectData(kFieldCapacity, 5);
    RecordingObject* cup = Standing(2, 12, 10);
    Frame(2);
    EXPECT_EQ(Run(kGrab), 1);
    EXPECT_EQ(cup->GetContainer(), me);
    EXPECT_EQ(me->GetContainerSlotOccupant(0), cup);
    EXPECT_EQ(Registered(12, 10), 0) << "taken off the floor";
    EXPECT_EQ(FinePosition(cup), FinePosition(me));
}

TEST_F(GrabSnapTest, GrabAnswersFalseWithoutAStackObjectOrWhenMyHandsRefuseIt)
{
    // One cup serves all three refusals, so the container check at the end shows that none of them
    // took it.
    RecordingObject* cup = Standing(2, 12, 10);
    Frame(44);
    EXPECT_EQ(Run(kGrab), 0) << "no stack object";
    Frame(2);
    EXPECT_EQ(Run(kGrab), 0) << "I have no container slot";
    EXPECT_EQ(Registered(12, 10), 2) << "the object stays where it stood";
    me->AddSlot(1, 3);   // the slot holds another object
    EXPECT_EQ(Run(kGrab), 0);
    EXPECT_EQ(cup->GetContainer(), nullptr);
}

TEST_F(GrabSnapTest, AGrabbedInstanceIsDrawnLiftedWithTheObjectsStackedOnItWhileIHaveARegisteredPresentation)
{
    me->AddSlot(1, 0);
    me->SetObjectData(kFieldCapacity, 5);
    // Only the address of this variable matters: a non-null pointer is enough to give me a
    // registered presentation.
    int registered = 0;
    const struct {
        const char* what;
        bool registeredPresentation;
        u8 high;
        // The tray starts with 0x1 and the plate with 0x8, yet both must end with the same value.
        // The plate's 0x8 has to go and 0x1 has to appear, so the flags are replaced by the tray's
        // result and not merely added to.
        u32 flags;   // of both instances afterwards
    } cases[] = {
        {"lifted", true, 0, 0x1 | 0x40 | 0x80},
        {"lifted and raised", true, 1, 0x1 | 0x40 | 0x80 | 0x100},
        {"another high byte does not raise", true, 2, 0x1 | 0x40 | 0x80},
        {"no registered presentation: drawn as set down", false, 1, 0x1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        me->SetRegisteredPresentation(c.registeredPresentation ? &registered : nullptr);
        RecordingObject* tray = Holder(2);
        RecordingObject* plate = Make(3);
        // The plate sits in the tray's slot 0 and is not grabbed itself. Its flags can change only
        // if the grab walks on from the tray to what the tray holds.
        plate->PlaceAt(Centre(12, 10), 1, tray, 0);
        tray->PlaceAt(Centre(12, 10), 1, nullptr, -1);
        MovedInstance trayInstance, plateInstance;
        Show(tray, trayInstance, 0x1);
        Show(plate, plateInstance, 0x8);
        Frame(2);
        // The raise option is the high byte of word 0, and only the value 1 raises; the row with 2
        // gives the same flags as 0.
        ASSERT_EQ(Run(kGrab, Word(c.high, 0)), 1);
        EXPECT_EQ(trayInstance.GetCursorFlags(), c.flags);
        EXPECT_EQ(trayInstance.movedFlags, c.flags);
        EXPECT_EQ(plateInstance.GetCursorFlags(), c.flags) << "what stands on it is drawn alike";
        EXPECT_EQ(plateInstance.movedFlags, c.flags);
        // Both instances are locals of this pass, so their objects must let go of them before the
        // pass ends.
        tray->SetPresentation(nullptr);
        plate->SetPresentation(nullptr);
        // Emptied before the kill, since TearDown would otherwise call into objects that no longer
        // exist.
        shown.clear();
        tray->Kill();   // and the plate it holds
        EXPECT_EQ(Found(3), nullptr);
    }
    // The pointer refers to a local variable, so it is cleared before the test body returns.
    me->SetRegisteredPresentation(nullptr);
}

// ---- kDrop ---------------------------------------------------------------------------------------------

TEST_F(GrabSnapTest, DropPutsWhatIHoldOnTheTileInFrontOfMe)
{
    me->AddSlot(1, 0);
    me->SetObjectData(kFieldCapacity, 5);
    const FinePoint at = Centre(10, 10);
    // (first, second) steps of the eight directions.
    const std::pair<s32, s32> steps[8] = {{-16, 0}, {-16, 16}, {0, 16}, {16, 16}, {16, 0}, {16, -16}, {0, -16}, {-16, -16}};
    for (s32 direction = 0; direction < 8; ++direction) {
        SCOPED_TRACE(direction);
        me->SetObjectData(ObjectData::kFieldDirection, s16(direction));
        RecordingObject* cup = Make(2);
        // The cup goes straight into my slot 0, so this test does not depend on kGrab working.
        cup->PlaceAt(at, 1, me, 0);
        Frame(0);
        ASSERT_EQ(Run(kDrop), 1);
        EXPECT_EQ(cup->GetContainer(), nullptr);
        EXPECT_EQ(me->GetContainerSlotOccupant(0), nullptr);
        EXPECT_EQ(FinePosition(cup), std::make_pair(at.first + steps[direction].first, at.second + steps[direction].second));
        // Registered takes x then y, hence second before first, and a shift by 4 turns fine units
        // into tiles. From (168, 168), direction 1 leads to (152, 184), which is tile (11, 9).
        EXPECT_EQ(Registered((at.second + steps[direction].second) >> 4, (at.first + steps[direction].first) >> 4), 2);
        // Removing the cup lets the next direction make object 2 again and start with an empty
        // slot.
        cup->Kill();
    }
}

TEST_F(GrabSnapTest, DropAnswersFalseWhenIHoldNothingOrTheTileRefusesIt)
{
    me->AddSlot(1, 0);
    me->SetObjectData(kFieldCapacity, 5);
    me->SetObjectData(ObjectData::kFieldDirection, 6);
    Frame(0);
    EXPECT_EQ(Run(kDrop), 0) << "nothing held";

    RecordingObject* cup = Make(2);
    cup->PlaceAt(*me->GetPosition(), 1, me, 0);
    RecordingObject* there = Standing(3, 9, 10);   // fills the tile in front (west)
    EXPECT_EQ(Run(kDrop), 0);
    EXPECT_EQ(me->GetContainerSlotOccupant(0), cup) << "still held";
    there->Kill();
    // SetFinePosition takes x before y, the reverse of the pair's order. Centre(1, 10) has second
    // 24; a step west gives 8, which lies in column 0, outside the lot.
    me->SetFinePosition(Centre(1, 10).second, Centre(1, 10).first);
    EXPECT_EQ(Run(kDrop), 0) << "the tile in front is off the lot";
    EXPECT_EQ(me->GetContainerSlotOccupant(0), cup);
}

// ---- kSnap: errors -------------------------------------------------------------------------------------

TEST_F(GrabSnapTest, SnapStopsTheTreeForAMissingObjectABadIndexOrSlotOrAnUnknownMode)
{
    // The owner ends up with two routing slots, 0 and 1, so 2 is the first slot number out of
    // range. Slot 1 is a valid routing slot whose container slot is missing, which separates error
    // 32 from error 27.
    SlotOwner* owner = Owner(2, 5, 5, 0);
    owner->AddRoutingSlot(FloorSlot(16, 0));
    owner->AddRoutingSlot(ContainerSlotRecord(1));   // the owner has no container slots
    const struct {
        const char* what;
        s16 stackObject;
        std::vector<s16> arguments;
        u8 mode;
        s16 word0;
        // In these rows 21 is a missing stack object, 8 a bad argument index, 27 a bad routing
        // slot number, 32 a missing container slot and 36 an unknown mode.
        s32 error;
    } cases[] = {
        {"no stack object", 44, {}, 3, 0, 21},
        {"mode 0: argument index at the argument count", 2, {0}, 0, 1, 8},
        {"mode 0: a negative argument index", 2, {0}, 0, -1, 8},
        {"mode 0: the argument holds the slot count", 2, {2}, 0, 0, 27},
        {"mode 3: word 0 at the slot count", 2, {}, 3, 2, 27},
        {"mode 3: word 0 of -1", 2, {}, 3, -1, 27},
        {"mode 4 without global slots", 2, {}, 4, 0, 27},
        {"a slot naming a container slot the owner lacks", 2, {}, 3, 1, 32},
        {"mode 5", 2, {}, 5, 0, 36},
        {"mode 255", 2, {}, 255, 0, 36},
    };
    const auto before = FinePosition(me);
    for (const auto& c : cases) {
        Frame(c.stackObject, c.arguments);
        // Mode 255 is passed as the word -1, so both bytes of word 1 are 0xFF; the other modes go
        // in unchanged.
        EXPECT_EQ(Run(kSnap, c.word0, s16(s8(c.mode) < 0 ? -1 : c.mode)), Error(c.error)) << c.what;
        EXPECT_EQ(FinePosition(me), before) << c.what;
    }
}

TEST_F(GrabSnapTest, ASnapToAContainerSlotTheContainerLacksStopsBeforeAnythingMoves)
{
    // The slot record used to be looked up after the move: the tree stopped with the object already moved.
    RecordingObject* box = Holder(2);
    box->PlaceAt(Centre(5, 5), 1, nullptr, -1);
    me->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    const auto before = FinePosition(me);
    // Clears what an earlier call may have left, so that the code read below belongs to this snap.
    me->ClearErrorCode();
    EXPECT_EQ(me->SnapTo(Centre(5, 5), 1, box, 1, false, 4, false), TreeRunner::kResultError);
    EXPECT_EQ(me->GetErrorCode(), 32);
    EXPECT_EQ(me->treeErrorReports, 1u);
    EXPECT_EQ(FinePosition(me), before);
    EXPECT_EQ(Registered(10, 10), 1) << "still standing on its tile";
    EXPECT_EQ(box->GetContainerSlotOccupant(0), nullptr);
    EXPECT_EQ(me->GetObjectData(ObjectData::kFieldDirection), 2) << "not turned";

    me->ClearErrorCode();
    EXPECT_EQ(me->SnapTo(Centre(12, 10), 1, nullptr, 2, false, 4, false), TreeRunner::kResultError)
        << "a slot other than 0 without a container";
    EXPECT_EQ(FinePosition(me), before);
}

// ---- kSnap: where each mode puts me --------------------------------------------------------------------

TEST_F(GrabSnapTest, SnapModesOneAndTwoPutMeInsideOrInFrontOfTheStackObjectKeepingMyDirection)
{
    // No routing slot is added because modes 1 and 2 do not use one: they work from the box's
    // place, its direction and its first container slot.
    RecordingObject* box = Holder<SlotOwner>(2);
    box->SetObjectData(ObjectData::kFieldDirection, 4);   // facing south: +first
    box->PlaceAt(Centre(5, 5), 1, nullptr, -1);
    Frame(2);
    ASSERT_EQ(Snap(2), 1);
    EXPECT_EQ(FinePosition(me), std::make_pair(Centre(5, 6).first, Centre(5, 6).second));
    EXPECT_EQ(Registered(5, 6), 1);
    EXPECT_EQ(me->GetObjectData(ObjectData::kFieldDirection), 2);
    EXPECT_EQ(me->GetObjectData(kFieldSnapOutcome), 0);

    ASSERT_EQ(Snap(1), 1);
    EXPECT_EQ(me->GetContainer(), box);
    EXPECT_EQ(box->GetContainerSlotOccupant(0), me);
    EXPECT_EQ(Registered(5, 6), 0);
    EXPECT_EQ(me->GetObjectData(ObjectData::kFieldDirection), 2);
}

TEST_F(GrabSnapTest, AFloorSlotsOffsetTurnsWithItsOwnerAndMayTurnMeToo)
{
    // Offset (x 32, y 0): two tiles along the second coordinate when the owner faces 0.
    const struct {
        s32 ownerDirection;
        u32 flags;
        std::pair<s32, s32> step;   // (first, second)
        // Each pass starts me at direction 2, so rows without the turn flag expect 2. The last row
        // shows the fallback to the owner's direction, because its 6 differs from my 2.
        s32 myDirection;
    } cases[] = {
        {0, 0, {0, 32}, 2},
        {2, 0, {32, 0}, 2},
        {4, 0, {0, -32}, 2},
        {6, 0, {-32, 0}, 2},
        {1, 0, {23, 23}, 2},          // 32 x cos 45 and sin 45 (22.6), rounded
        {2, kSlotTurnWithOwner, {32, 0}, 2},                   // no direction bit: the owner's direction
        {2, kSlotTurnWithOwner | 0x08 | 0x20, {32, 0}, 5},     // lowest bit 3: 2 + 3
        {6, kSlotTurnWithOwner | 0x40, {-32, 0}, 4},           // 6 + 6, modulo 8
        {6, 0x80 | kSlotTurnWithOwner, {-32, 0}, 6},           // bit 7 is no direction bit here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "owner " << c.ownerDirection << " flags " << c.flags);
        SlotOwner* owner = Owner(2, 20, 20, c.ownerDirection);
        owner->AddRoutingSlot(FloorSlot(32, 0, c.flags));
        // An earlier row may have turned me, so the direction is set again before each snap.
        me->SetObjectData(ObjectData::kFieldDirection, 2);
        Frame(2);
        ASSERT_EQ(Snap(3), 1);
        EXPECT_EQ(FinePosition(me), std::make_pair(Centre(20, 20).first + c.step.first, Centre(20, 20).second + c.step.second));
        EXPECT_EQ(me->GetObjectData(ObjectData::kFieldDirection), c.myDirection);
        EXPECT_EQ(me->GetContainer(), nullptr);
        // Frees id 2 and the tile for the next row's owner.
        owner->Kill();
    }
}

TEST_F(GrabSnapTest, SlotModesFindTheirSlotByArgumentByNumberOrAmongTheGlobalSlots)
{
    SlotOwner* owner = Holder<SlotOwner>(2);
    owner->AddSlot(1, 0);   // container slot 1 too
    owner->SetObjectData(ObjectData::kFieldDirection, 0);
    owner->PlaceAt(Centre(20, 20), 1, nullptr, -1);
    owner->AddRoutingSlot(FloorSlot(0, -16));     // routing slot 0: one tile north
    owner->AddRoutingSlot(ContainerSlotRecord(1));
    module.AddGlobalRoutingSlot(FloorSlot(-16, 0));   // one tile west

    // Mode 0 goes through the argument: word 0 = 0 reads argument 0, whose value 1 names routing
    // slot 1, which in turn names container slot 1.
    Frame(2, {1, 0});
    ASSERT_EQ(Snap(0, 0), 1) << "argument 0 holds slot 1";
    EXPECT_EQ(owner->GetContainerSlotOccupant(1), me);
    ASSERT_EQ(Snap(0, 1), 1) << "argument 1 holds slot 0";
    EXPECT_EQ(me->GetContainer(), nullptr);
    EXPECT_EQ(FinePosition(me), std::make_pair(Centre(20, 19).first, Centre(20, 19).second));
    // Mode 3 takes word 0 as the slot number itself. The snap before this one took me out of the
    // container, so being in slot 1 again is the work of this call.
    ASSERT_EQ(Snap(3, 1), 1);
    EXPECT_EQ(owner->GetContainerSlotOccupant(1), me);
    // A global slot belongs to the module, but its offset still counts from the stack object: 16
    // units west of tile (20, 20) is (19, 20).
    ASSERT_EQ(Snap(4, 0), 1);
    EXPECT_EQ(FinePosition(me), std::make_pair(Centre(19, 20).first, Centre(19, 20).second));
    EXPECT_EQ(Snap(4, 1), Error(27)) << "one global slot";
}

// ---- kSnap: refusals -----------------------------------------------------------------------------------

TEST_F(GrabSnapTest, AFloorPlaceOnTheLotsOutermostRowIsUnusableUnlessTheSlotSkipsTheApproachTests)
{
    me->PlaceAt(Centre(10, 3), 1, nullptr, -1);
    for (u32 flags : {0u, kSlotSkipApproach}) {
        SCOPED_TRACE(flags);
        SlotOwner* owner = Owner(2, 10, 2, 0);
        owner->AddRoutingSlot(FloorSlot(0, -16, flags));   // row 1, the lot's outermost
        // Both fields start at 7, a value no case here expects, so a zero read later must have
        // been written by the snap.
        me->SetObjectData(kFieldSnapOutcome, 7);
        me->SetObjectData(kFieldSnapBlocker, 7);
        Frame(2);
        if (flags == 0) {
            EXPECT_EQ(Snap(3), 0);
            EXPECT_EQ(me->GetObjectData(kFieldSnapOutcome), 2);
            EXPECT_EQ(me->GetObjectData(kFieldSnapBlocker), 0);
            EXPECT_EQ(Registered(10, 3), 1) << "not moved";
        } else {
            EXPECT_EQ(Snap(3), 1);
            EXPECT_EQ(me->GetObjectData(kFieldSnapOutcome), 0);
            EXPECT_EQ(Registered(10, 1), 1);
        }
        owner->Kill();
    }
}

TEST_F(GrabSnapTest, AStepWithinMyRoomThroughAWallIsRefused)
{
    me->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    Owner(2, 12, 10, 6);   // its front is (11, 10), east of me
    rooms.SetTileWalls(TileLocation(10, 10, 1), roomtest::Walls(0, 0, 1, 0));   // edge 0x4 closes east of my tile
    Frame(2);
    EXPECT_EQ(Snap(2), 0);
    EXPECT_EQ(me->GetObjectData(kFieldSnapOutcome), 0) << "no unusable place, no person asked";
    EXPECT_EQ(Registered(10, 10), 1);

    // The first wall is removed so that the next refusal can come only from the wall recorded on
    // the target tile.
    rooms.SetTileWalls(TileLocation(10, 10, 1), roomtest::Walls(0, 0, 0, 0));
    // Edge 0x1 closes direction 6 (west) of the target tile: the side facing me, written from that tile.
    rooms.SetTileWalls(TileLocation(11, 10, 1), roomtest::Walls(1, 0, 0, 0));
    EXPECT_EQ(Snap(2), 0);
    // The far side of the target tile does not matter.
    rooms.SetTileWalls(TileLocation(11, 10, 1), roomtest::Walls(0, 0, 1, 0));
    EXPECT_EQ(Snap(2), 1);
    EXPECT_EQ(Registered(11, 10), 1);
}

TEST_F(GrabSnapTest, ARefusedSnapNamesTheObjectInTheWay)
{
    me->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    Owner(2, 12, 10, 6);
    RecordingObject* chair = Standing(3, 11, 10);
    Frame(2);
    EXPECT_EQ(Snap(2, 0, 0x02), 0);
    // The field holds the id of the chair. As a later success does not clear it, the value tells
    // something only straight after a refusal.
    EXPECT_EQ(me->GetObjectData(kFieldSnapBlocker), 3);
    EXPECT_EQ(me->GetObjectData(kFieldSnapOutcome), 0) << "an object that is no person is not asked to move";
    chair->Kill();
    EXPECT_EQ(Snap(2), 1);
    EXPECT_EQ(me->GetObjectData(kFieldSnapBlocker), 3) << "a snap that succeeds leaves field 54 alone";
}

TEST_F(GrabSnapTest, TheFootprintCheckRefusesAContainerPlaceWhereMyFootprintCrossesAWall)
{
    RecordingObject* box = Holder(2);
    box->PlaceAt(Centre(5, 5), 1, nullptr, -1);
    TileWalls diagonal;   // a solid diagonal through the box's tile
    diagonal.AddEdge(TileWalls::kDiagonal32);
    diagonal.SetEdgePattern(1, TileWalls::kDiagonal32);
    rooms.SetTileWalls(TileLocation(5, 5, 1), diagonal);
    // A start value other than 0 shows that the refusal writes 0 here, since a wall and not an
    // object is in the way.
    me->SetObjectData(kFieldSnapBlocker, 9);
    Frame(2);
    // Flag 0x04 asks for the footprint check. The same call succeeds below once the wall is gone,
    // so the wall is the sole cause of the refusal.
    EXPECT_EQ(Snap(1, 0, 0x04), 0);
    EXPECT_EQ(me->GetContainer(), nullptr);
    EXPECT_EQ(me->GetObjectData(kFieldSnapBlocker), 0);
    EXPECT_EQ(me->GetObjectData(ObjectData::kFieldDirection), 2) << "the direction tried is put back";
    rooms.SetTileWalls(TileLocation(5, 5, 1), TileWalls());
    EXPECT_EQ(Snap(1, 0, 0x04), 1) << "the same check with the wall gone";
    EXPECT_EQ(me->GetContainer(), box);
}

// ---- kSnap: a person's drawn place and facing ----------------------------------------------------------

class PersonSnapTest : public GrabSnapTest {
protected:
    void SetUp() override
    {
        GrabSnapTest::SetUp();
        person = Make<RecordingPerson>(7, {{kWordFrameCapacity, 4}}, 2);
        person->SetObjectData(ObjectData::kFieldDirection, 2);
        person->PlaceAt(Centre(10, 10), 1, nullptr, -1);
        // The person is the running object in these tests, so it needs a frame of its own. The
        // frame names its stack object by id, which lets each test create object 2 afterwards.
        StackFrame header;
        header.SetStackObject(2);
        person->GetStack().Push(header, nullptr, 0);
    }
    // Takes its operands in the order mode, slot, flags but packs them as Snap does, with the slot
    // number in word 0 and the mode in word 1.
    s32 SnapPerson(u8 mode, s16 word0, u16 flags)
    {
        const s16 operands[4] = {word0, mode, s16(flags), 0};
        return RunPrimitiveOn(person, kSnap, operands);
    }
    RecordingPerson* person = nullptr;
};

// Where a character is drawn follows its animation controller, so a snap that keeps the drawn place (flag 0x01)
// moves the person exactly as a plain snap does and writes nothing to its character.
TEST_F(PersonSnapTest, ASnapThatKeepsTheDrawnPlaceMovesThePersonAsAPlainSnapAndLeavesItsCharacterAlone)
{
    SlotOwner* owner = Holder<SlotOwner>(2);
    owner->SetObjectData(ObjectData::kFieldDirection, 2);
    owner->PlaceAt(Centre(12, 13), 1, nullptr, -1);
    owner->AddRoutingSlot(FloorSlot(16, 0, kSlotTurnWithOwner | 0x10));   // one tile south; facing 2 + 4
    KinDouble* kin = KinDoubleOf(person->GetKin());
    ASSERT_NE(kin, nullptr);
    EMatrix4 before;
    kin->GetMatrix(before);

    for (u16 flags : {u16(0), u16(0x01)}) {
        // Both passes start from the same place and direction, so the plain snap and the one that
        // keeps the drawn place can be held to the same numbers.
        person->PlaceAt(Centre(10, 10), 1, nullptr, -1);
        person->SetObjectData(ObjectData::kFieldDirection, 2);
        ASSERT_EQ(SnapPerson(3, 0, flags), 1) << flags;
        // From (first 168, second 168) to one tile south of (first 216, second 200): (232, 200), facing 6.
        EXPECT_EQ(person->GetPosition()->first, 232) << flags;
        EXPECT_EQ(person->GetPosition()->second, 200) << flags;
        EXPECT_EQ(person->GetObjectData(ObjectData::kFieldDirection), 6) << flags;
    }
    EMatrix4 after;
    kin->GetMatrix(after);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(after.At(row, column), before.At(row, column)) << "the character is not moved by the snap";
    EXPECT_EQ(kin->refreshes, 0u);

    // The person is moved off the target first, so that object 3 alone fills tile (12, 14), the
    // place the slot points to.
    person->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    Standing(3, 12, 14);   // fills the floor place
    EXPECT_EQ(SnapPerson(3, 0, 0x01), 0) << "a refused snap that keeps the drawn place is still refused";
}

TEST_F(PersonSnapTest, ASnappedPersonIsFacedTheNewWayUnlessTheContainerSlotKeepsItsAnimation)
{
    SlotOwner* owner = Holder<SlotOwner>(2);
    owner->AddSlot(1, 0);
    // Flag 0x02 on the container slot, not on the routing slot, is what keeps the animation. Slot
    // 0 is left without it for comparison.
    owner->GetContainerSlot(1)->flags = 0x02;
    owner->SetObjectData(ObjectData::kFieldDirection, 0);
    owner->PlaceAt(Centre(12, 13), 1, nullptr, -1);
    owner->AddRoutingSlot(ContainerSlotRecord(0, kSlotTurnWithOwner | 0x40));   // facing 6
    owner->AddRoutingSlot(ContainerSlotRecord(1, kSlotTurnWithOwner | 0x10));   // facing 4, keeps animation
    KinAnimDouble* controller = AnimDouble(person);
    ASSERT_NE(controller, nullptr);

    controller->calls.clear();
    ASSERT_EQ(SnapPerson(3, 0, 0), 1);
    EXPECT_EQ(person->GetObjectData(ObjectData::kFieldDirection), 6);
    // Call number 5 is the reset. The list was emptied just before the snap, so the count covers
    // this snap alone.
    EXPECT_EQ(controller->CountCalls(5), 1u) << "the controller is reset";
    EXPECT_FLOAT_EQ(controller->GetStoredFacingAngle(), KinAnimControllerBase::GetFacingAngle(6));

    controller->calls.clear();
    // A value put in by hand, so that finding it unchanged afterwards shows the snap did not set a
    // facing angle.
    controller->SetFacingAngle(0.5f);
    ASSERT_EQ(SnapPerson(3, 1, 0), 1);
    EXPECT_EQ(owner->GetContainerSlotOccupant(1), person);
    // Keeping the animation does not keep the direction: the object data still turns to 4 while
    // the controller's angle stays as it was.
    EXPECT_EQ(person->GetObjectData(ObjectData::kFieldDirection), 4);
    EXPECT_EQ(controller->CountCalls(5), 0u);
    EXPECT_EQ(controller->GetStoredFacingAngle(), 0.5f);
}

// ---- kKillObject ---------------------------------------------------------------------------------------

TEST_F(GrabSnapTest, KillingMyselfInAnOrdinaryTickYieldsOnceThenAnswersTrue)
{
    me->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    // The frame is kept because its primitive state links the two runs. The first run queues the
    // kill, sets the state to 1 and yields; the second finds the state set and answers true
    // without queueing again.
    StackFrame* frame = Frame(0);
    EXPECT_EQ(Run(kKillObject, 0, 0), 2);
    EXPECT_EQ(frame->GetPrimitiveState(), 1u);
    EXPECT_EQ(module.GetKillQueue(), std::vector<s16>{1});
    EXPECT_EQ(Registered(10, 10), 0) << "out of the world at once";
    EXPECT_FALSE(me->TestFlags(WorldObjectImpl::kFlagQueuedForKill)) << "a clean kill";
    EXPECT_EQ(Run(kKillObject, 0, 0), 1) << "the node runs again";
    EXPECT_EQ(module.GetKillQueue(), std::vector<s16>{1}) << "queued once";
}

TEST_F(GrabSnapTest, KillingAnObjectAnswersTrueAtOnceWhenTheTreeMayGoOn)
{
    const struct {
        const char* what;
        s16 word0;
        // This byte travels as the high byte of word 1. Bit 0x01 lets the tree go on without a
        // yield, and bit 0x02 leaves flag 0x1000 as it was.
        u8 flags;
        bool immediate;
        bool flag1000;
    } cases[] = {
        {"myself with flag 0x01", 0, 0x01, false, false},
        {"myself in an immediate run", 0, 0, true, false},
        {"the stack object", 1, 0, false, false},
        {"the stack object, flag 0x1000 kept", 1, 0x02, false, true},
        {"myself with both flags", 0, 0x03, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        module.ClearKillQueue();
        RecordingObject* other = Standing(2, 12, 10);
        WorldObjectImpl* target = c.word0 == 0 ? static_cast<WorldObjectImpl*>(me) : other;
        // The flag is set beforehand so that the rows without 0x02 show it being cleared and the
        // rows with 0x02 show it being kept.
        target->SetFlags(WorldObjectImpl::kFlagQueuedForKill, true);
        me->PlaceAt(Centre(10, 10), 1, nullptr, -1);
        StackFrame* frame = Frame(2);
        // With yielding off, killing myself must be answered at once, as the yield of an ordinary
        // tick is not possible.
        TreeYieldAllowed = c.immediate ? 0 : 1;
        EXPECT_EQ(Run(kKillObject, c.word0, Word(c.flags, 0)), 1);
        TreeYieldAllowed = 1;
        EXPECT_EQ(frame->GetPrimitiveState(), 0u);
        EXPECT_EQ(module.GetKillQueue(), std::vector<s16>{target->GetObjectId()});
        EXPECT_EQ(target->TestFlags(WorldObjectImpl::kFlagQueuedForKill), c.flag1000);
        EXPECT_EQ(target->GetPosition()->first, kParkedFineCoordinate);
        module.ClearKillQueue();
        other->Kill();
    }
}

TEST_F(GrabSnapTest, KillingNobodyOrAMissingObjectAnswersFalseAndChangesNothing)
{
    me->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    RecordingObject* other = Standing(2, 12, 10);
    // Word 0 = 2 names nobody and 1 names the stack object, which is missing here. Both are a
    // plain false, not an error.
    for (s16 word0 : {s16(2), s16(1)}) {
        StackFrame* frame = Frame(44);
        EXPECT_EQ(Run(kKillObject, word0, 0), 0) << word0;
        EXPECT_EQ(frame->GetPrimitiveState(), 0u);
    }
    EXPECT_TRUE(module.GetKillQueue().empty());
    EXPECT_EQ(Registered(10, 10), 1);
    EXPECT_EQ(Registered(12, 10), 2);
    EXPECT_EQ(other->log.back(), "RunEventTree 9") << "no removal";
    // With a stack object that exists, error 9 can come only from word 0 lying outside 0 to 2.
    Frame(2);
    EXPECT_EQ(Run(kKillObject, 3, 0), Error(9));
    EXPECT_EQ(Run(kKillObject, -1, 0), Error(9));
    EXPECT_TRUE(module.GetKillQueue().empty());
}

} // namespace grabsnap_test
