// The object module's ids, special slots, state words, lookups, tile map and facet records.
#include "objectmodule_fixture.h"
#include "../../support/recording_object.h"

namespace objectmodule_test {

using objmtest::ObjectModuleTest;
using objmtest::TypeSpec;

// Id 0 asks the module to choose. Free ids are handed out from 1 upwards and the lowest gap is
// filled first, so once id 1 is killed the third object gets 1 and not 3.
TEST_F(ObjectModuleTest, AnEmptyModuleHandsOutOneThenTwoAndReusesAKilledId)
{
    RecordingObject* first = PlaceGeneric(0);
    RecordingObject* second = PlaceGeneric(0);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetObjectId(), 1);
    EXPECT_EQ(second->GetObjectId(), 2);
    EXPECT_EQ(module.GetFirstObject(), first);   // appended: the list keeps the order
    module.KillObject(1);
    EXPECT_EQ(module.GetObjectById(1), nullptr);
    RecordingObject* third = PlaceGeneric(0);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->GetObjectId(), 1);
}

// One object is enough to bring Count to 1025, because Count gives the length of the id table and
// not the number of objects in it.
TEST_F(ObjectModuleTest, RunModeTwoStartsTheIdsAt1025)
{
    SetApplicationRunMode(ObjectModuleImpl::kRunModeHighIds);
    RecordingObject* object = PlaceGeneric(0);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetObjectId(), 1025);
    EXPECT_EQ(module.Count(), 1025);
}

// AddObject answers 0 for a refusal and leaves the object without an id and off the list. The
// intruder can live on the stack only because each request for it is refused: the module deletes
// the objects it holds when it shuts down.
TEST_F(ObjectModuleTest, ATakenIdIsRefusedAndThePresentObjectStays)
{
    RecordingObject* present = PlaceGeneric(3);
    ASSERT_TRUE(present);
    RecordingObject intruder(database.FindTypeById(0x100), &module);
    EXPECT_EQ(module.AddObject(&intruder, 3, 1), 0);
    EXPECT_EQ(module.GetObjectById(3), present);
    EXPECT_EQ(intruder.GetObjectId(), 0);
    EXPECT_FALSE(module.ContainsObject(&intruder));
    EXPECT_EQ(module.AddObject(&intruder, -4, 1), 0);   // below 1
    EXPECT_EQ(module.AddObject(nullptr, 0, 1), 0);
}

// NextFreeId searches from the id after its argument. Merely asking already lengthens the table,
// so Count is 1 although no object has id 1 yet. From 16383 the search goes into the special
// slots.
TEST_F(ObjectModuleTest, NextFreeIdGrowsTheTableAndFindsSpecialSlots)
{
    EXPECT_EQ(module.NextFreeId(0), 1);
    EXPECT_EQ(module.Count(), 1);                 // one empty entry
    EXPECT_EQ(module.GetObjectById(1), nullptr);
    EXPECT_EQ(module.NextFreeId(16383), 16384);

    // The sixteen slots are filled in ascending order, giving ids 16384 to 16399.
    for (s32 slot = 0; slot < 16; ++slot) {
        RecordingObject* object = PlaceGeneric(ObjectModuleImpl::kSpecialRequest);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->GetObjectId(), 16384 + slot);
    }
    // With every special slot taken the answer is 0, also when the search starts in the middle of
    // the range. It does not fall back to a lower ordinary id.
    EXPECT_EQ(module.NextFreeId(16383), 0);
    EXPECT_EQ(module.NextFreeId(16390), 0);
    EXPECT_EQ(PlaceGeneric(ObjectModuleImpl::kSpecialRequest), nullptr);   // all sixteen taken
}

// The special ids share their numbers with table entries (a saved house may name an ordinary object
// 16385): whichever space an object holds an id in, no other object is given it.
TEST_F(ObjectModuleTest, OneIdNamesOneObjectAcrossTheTableAndTheSpecialSlots)
{
    RecordingObject* special = PlaceGeneric(ObjectModuleImpl::kSpecialRequest);
    ASSERT_TRUE(special);
    ASSERT_EQ(special->GetObjectId(), 16384);
    RecordingObject intruder(database.FindTypeById(0x100), &module);
    // GetObjectById finds nothing under 16384, so an empty table entry alone does not make an id
    // free: the special slots have to be checked as well.
    EXPECT_EQ(module.AddObject(&intruder, 16384, 1), 0) << "the special slot holds 16384";
    EXPECT_EQ(intruder.GetObjectId(), 0);
    EXPECT_FALSE(module.ContainsObject(&intruder));
    EXPECT_EQ(module.GetObjectById(16384), nullptr);
    EXPECT_EQ(module.GetObjectBySlot(16384), special);

    RecordingObject* ordinary = PlaceGeneric(16385);
    ASSERT_TRUE(ordinary) << "an ordinary entry may take a free id of the special range";
    EXPECT_EQ(module.GetObjectById(16385), ordinary);

    // Each way of asking for a free id passes over both: 16383 itself is the special request.
    const struct {
        s32 startAfter;
        s16 id;
    } next[] = {{16383, 16386}, {16384, 16386}, {16382, 16386}, {16381, 16382}};
    // Here 16384 is held by a special slot and 16385 by a table entry, so a search from either
    // side of them ends at 16386. After 16382 the next number would be 16383, which is skipped
    // because as a request it means "any special slot". After 16381 the ordinary id 16382 is still
    // free.
    for (const auto& c : next)
        EXPECT_EQ(module.NextFreeId(c.startAfter), c.id) << "after " << c.startAfter;
    RecordingObject* second = PlaceGeneric(ObjectModuleImpl::kSpecialRequest);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetObjectId(), 16386) << "slot 1's id is held by the ordinary object";
    EXPECT_EQ(module.GetObjectBySlot(16385), nullptr);
    EXPECT_EQ(module.GetObjectById(16385), ordinary);
    EXPECT_EQ(ordinary->GetObjectId(), 16385);
}

// An object placed already keeps its one id: placing it again is refused and it stays listed once.
TEST_F(ObjectModuleTest, PlacingAnObjectTwiceIsRefused)
{
    RecordingObject* first = PlaceGeneric(0);
    RecordingObject* special = PlaceGeneric(ObjectModuleImpl::kSpecialRequest);
    ASSERT_TRUE(first && special);
    // Each object asks once for any id, once for a free ordinary id and once for a special slot.
    // The last field is the id it must still hold after the refusal.
    const struct {
        RecordingObject* object;
        s32              id;
        s16              held;
    } again[] = {{first, 0, 1}, {first, 7, 1}, {first, ObjectModuleImpl::kSpecialRequest, 1},
                 {special, 0, 16384}, {special, 3, 16384}, {special, ObjectModuleImpl::kSpecialRequest, 16384}};
    for (const auto& c : again) {
        EXPECT_EQ(module.AddObject(c.object, c.id, 1), 0) << c.held << " asking " << c.id;
        EXPECT_EQ(c.object->GetObjectId(), c.held);
    }
    // The bound of 10 ends the loop even if a second placing had linked an object to itself and
    // made the list circular.
    s32 listed = 0;
    for (WorldObjectImpl* at = module.GetFirstObject(); at && listed < 10; at = at->GetNextObject())
        ++listed;
    EXPECT_EQ(listed, 2);
    // The refused requests must not leave an entry behind either: id 7 and the next special slot
    // stay empty.
    EXPECT_EQ(module.GetObjectById(7), nullptr);
    EXPECT_EQ(module.GetObjectBySlot(16385), nullptr);
}

// GetObjectBySlot counts table entries from 0, so slot 0 is id 1 and slot 4 is id 5, while numbers
// from 16384 name the special slots directly. GetObjectById looks only in the table and therefore
// misses special objects.
TEST_F(ObjectModuleTest, SpecialIdsAreFoundBySlotButNotById)
{
    RecordingObject* one = PlaceGeneric(1);
    RecordingObject* five = PlaceGeneric(5);
    ASSERT_TRUE(one && five);
    EXPECT_EQ(module.Count(), 5);
    RecordingObject* special = PlaceGeneric(ObjectModuleImpl::kSpecialRequest);
    ASSERT_TRUE(special);
    EXPECT_EQ(special->GetObjectId(), 16384);
    EXPECT_EQ(module.GetObjectById(16384), nullptr);
    EXPECT_EQ(module.GetObjectBySlot(16384), special);
    EXPECT_EQ(module.GetObjectBySlot(0), one);
    EXPECT_EQ(module.GetObjectBySlot(4), five);
    EXPECT_EQ(module.GetObjectBySlot(5), nullptr);
    // The table is one empty entry longer than its last ordinary object, id 5. The special
    // object's 16384 does not stretch it to that length.
    EXPECT_EQ(module.Count(), 6);
    EXPECT_EQ(module.FindObjectByTypeId(0x100), one);
}

TEST_F(ObjectModuleTest, AFreshIdSleepsMinusOneWithoutFlagsAndFlagsKeepTheCounter)
{
    ASSERT_TRUE(PlaceGeneric(2));
    EXPECT_EQ(module.GetSleepTicks(2), -1);
    // A counter of -1 has all its bits set, so a 0 for each of these masks shows that the counter
    // does not spill into the flags.
    for (u32 mask : {1u, 2u, 4u})
        EXPECT_EQ(module.TestIdFlags(2, mask), 0u);
    // The counter is set first, so that switching a flag on and off again can be seen to leave the
    // 12 alone.
    module.SetSleepTicks(2, 12);
    module.SetIdFlags(2, 1, 1);
    EXPECT_EQ(module.TestIdFlags(2, 1), 1u);
    EXPECT_EQ(module.TestIdFlags(2, 2), 0u);
    EXPECT_EQ(module.GetSleepTicks(2), 12);
    module.SetIdFlags(2, 1, 0);
    EXPECT_EQ(module.TestIdFlags(2, 1), 0u);
    // Outside the table: reads 0, writes nothing.
    module.SetSleepTicks(9, 5);
    module.SetIdFlags(9, 1, 1);
    EXPECT_EQ(module.GetSleepTicks(9), 0);
    EXPECT_EQ(module.TestIdFlags(9, 1), 0u);
    // Writing to id 9 did not lengthen the table, unlike asking for a free id.
    EXPECT_EQ(module.Count(), 2);
}

// The module's start-up gives the interpreter its two services: the scheduler's mark of a failed object and
// the notice to the persons when the failed object restarts.
TEST_F(ObjectModuleTest, ATreeErrorMarksTheObjectsIdAndItsAssertionTellsThePersonsOfItsRestart)
{
    RecordingPerson* person = PlacePerson(1);
    RecordingObject* lamp = PlaceGeneric(2);
    ASSERT_TRUE(person && lamp);
    lamp->RaiseError(TreeRunner::kErrorMissing);
    // TestIdFlags answers 1 or 0 and not the masked bits, hence 1 for mask 4. The person's id 1
    // stays unmarked: only the id of the failing object is touched.
    EXPECT_EQ(module.TestIdFlags(2, 4), 1u);
    EXPECT_EQ(module.TestIdFlags(1, 4), 0u);
    EXPECT_TRUE(lamp->TestFlags(0x100));

    // The assertion ends the failed state: the person is told which object restarted, the lamp
    // restarts once with argument 0, and its flag 0x100 is cleared again.
    lamp->ReportTreeAssert();
    EXPECT_EQ(person->restartedFor, std::vector<WorldObjectImpl*>{lamp});
    EXPECT_EQ(lamp->restarts, std::vector<s32>{0});
    EXPECT_FALSE(lamp->TestFlags(0x100));
}

TEST_F(ObjectModuleTest, TilesOutsideTheMapReadZeroAndIgnoreWrites)
{
    struct Case {
        s32 x, y;
        bool inside;
    };
    // The map is 64 by 64, so 63 is the last valid coordinate. Four of the outside cases cross a
    // single edge each, and the last one is beyond both limits.
    const Case cases[] = {{0, 0, true}, {63, 63, true}, {64, 0, false}, {0, 64, false},
                          {-1, 5, false}, {5, -1, false}, {100, 100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const TileLocation tile(c.x, c.y, 1);
        module.SetTileObjectId(tile, 9);
        EXPECT_EQ(module.GetTileObjectId(tile), c.inside ? 9 : 0);
    }
    // A write outside does not land on a tile inside (x 64 would wrap onto row y + 1).
    EXPECT_EQ(module.GetTileObjectId(TileLocation(0, 1, 1)), 0);
}

TEST_F(ObjectModuleTest, InitTwiceChangesNothingAndShutdownDestroysEveryObject)
{
    // Taken before anything is placed, so that equality after Shutdown proves both the table's
    // object and the special one were destroyed.
    const s32 before = recording::State::sLiveCount;
    ASSERT_TRUE(PlaceGeneric(1));
    ASSERT_TRUE(PlaceGeneric(ObjectModuleImpl::kSpecialRequest));
    module.Init();
    EXPECT_NE(module.GetObjectById(1), nullptr);
    EXPECT_EQ(module.Count(), 2);
    EXPECT_EQ(module.BalloonRecordCount(), 0) << "no file carries the module's own slot resource";
    module.Shutdown();
    EXPECT_EQ(recording::State::sLiveCount, before);
    EXPECT_EQ(module.GetFirstObject(), nullptr);
    EXPECT_EQ(module.Count(), 0);
    EXPECT_TRUE(recorder.heard.empty());   // no notifications at shutdown
    module.Shutdown();                     // a second one does nothing
    module.Init();
}

TEST_F(ObjectModuleTest, PersonsAndPortalsAreListedAsPlacedAndIndexesOutsideAnswerNull)
{
    RecordingPerson* p1 = PlacePerson(1);
    ASSERT_TRUE(p1);
    ObjectType* doorType = AddType({.typeId = 0x300, .kind = 8, .group = 4, .groupPosition = 0});
    RecordingDoor* door = new RecordingDoor(doorType, nullptr, &module);
    door->typeAttributeBits = 1u << 15;   // a portal that counts
    ASSERT_EQ(module.AddObject(door, 0, 1), 2);
    RecordingDoor* hidden = new RecordingDoor(doorType, nullptr, &module);
    // The second door has bit 15 clear. It gets id 3 like any other object but does not count as a
    // portal, so PortalCount is 1 with two doors placed.
    ASSERT_EQ(module.AddObject(hidden, 0, 1), 3);

    EXPECT_EQ(module.PersonCount(), 1);
    EXPECT_EQ(module.GetPerson(0), p1);
    EXPECT_EQ(module.PortalCount(), 1);
    ASSERT_NE(module.GetPortal(0), nullptr);
    EXPECT_EQ(module.GetPortal(0)->owner, door);
    EXPECT_EQ(module.FindPersonByTypeId(0x200), p1);
    EXPECT_EQ(module.FindPersonByTypeId(0x100), nullptr);
    // With one person listed, index 1 is the first one past the end.
    for (s32 index : {-1, 1, 1000}) {
        EXPECT_EQ(module.GetPerson(index), nullptr);
        EXPECT_EQ(module.GetBalloonRecord(index), nullptr);
    }
    EXPECT_EQ(module.GetPortal(-1), nullptr);
    EXPECT_EQ(module.GetPortal(1), nullptr);
    EXPECT_EQ(module.GetBalloonRecord(0), nullptr) << "the module's routing list is empty";

    module.KillObject(2);   // a door part leads its own group here: it goes alone
    EXPECT_EQ(module.PortalCount(), 0);
}

TEST_F(ObjectModuleTest, TheFacetRecordAnswersByKind)
{
    RecordingPerson person(AddType({.typeId = 0x201, .kind = 2}), &module);
    struct Case {
        s32 kind;
        const void* want;
    };
    // The casts matter: the results are compared as plain addresses, and the base parts of one
    // object may lie at different addresses. Kinds 1 and 5 give the same world object, and kinds
    // without a facet give null.
    const Case cases[] = {
        {1, static_cast<WorldObject*>(&person)}, {5, static_cast<WorldObject*>(&person)},
        {2, static_cast<Person*>(&person)}, {3, nullptr}, {6, nullptr},
        {10, static_cast<ITreeRunner*>(&person)}, {7, ObjectComponents::GetEntry(person, ObjectComponents::kPersonWord)},
        {8, nullptr}, {11, nullptr}, {0, nullptr}, {4, nullptr}, {12, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(ObjectComponents::Get(person, c.kind), c.want);
    }
    // Case 7 compares against GetEntry itself and would also pass if both were null, so the entry
    // is checked separately.
    EXPECT_NE(ObjectComponents::GetEntry(person, ObjectComponents::kPersonWord), nullptr);
}

TEST_F(ObjectModuleTest, TheTileWalkVisitsWhatAnObjectHoldsDepthFirst)
{
    RecordingObject* table = PlaceGeneric(1);
    RecordingObject* tray = PlaceGeneric(2);
    RecordingObject* cup = PlaceGeneric(3);
    RecordingObject* plate = PlaceGeneric(4);
    ASSERT_TRUE(table && tray && cup && plate);
    // The second argument is the id of the object held. The 0 is an empty slot between two filled
    // ones: the walk has to step over it and still reach the plate.
    table->AddSlot(0, 2);
    table->AddSlot(0, 0);
    table->AddSlot(0, 4);
    // Data 26 is set to match the nesting: 1 for the tray and plate on the table, 2 for the cup on
    // the tray.
    tray->SetObjectData(26, 1);
    tray->AddSlot(0, 3);
    cup->SetObjectData(26, 2);
    plate->SetObjectData(26, 1);
    // Only the table is entered in the tile map; the other three can be reached only through the
    // slots.
    module.SetTileObjectId(TileLocation(5, 6, 1), 1);

    ObjectIterator walk;
    std::vector<WorldObjectImpl*> seen;
    for (WorldObjectImpl* at = walk.Begin(TileLocation(5, 6, 1), 0); at; at = walk.Next())
        seen.push_back(at);
    EXPECT_EQ(seen, (std::vector<WorldObjectImpl*>{table, tray, cup, plate}));
    // The same iterator can begin again after a finished walk, and a tile without an object gives
    // null at once.
    EXPECT_EQ(walk.Begin(TileLocation(7, 7, 1), 0), nullptr);
}

} // namespace objectmodule_test
