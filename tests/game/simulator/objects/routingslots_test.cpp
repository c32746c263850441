// An object's slot lists made at set-up from the routing-slot set its definition names (word 20): the carry
// record first, then container slots, routing slots and balloons by the set's record kinds, the set taken
// from the type's own file below id 1000 and from its shared file from 1000 up; and what the slots made so
// allow when objects are put into them; the routing slot's conversions from and to a slot record, and its
// setters.
#include <gtest/gtest.h>

#include <cstring>

#include "../../support/memory_resfile.h"
#include "../../support/routingslot_builders.h"
#include "placement_fixture.h"
#include "simulator/core/recon.h"
#include "simulator/objectdata/routingslotset.h"

namespace routingslots_test {

using placementtest::Centre;
using placementtest::PlacementTest;
using recontest::MemoryResFile;
using recording::RecordingObject;
using slottest::Slot;
using slottest::SlotSet;

// Index into the definition's words. MakeWithSlots writes the set's id there, and 0 in this word
// means the object names no set.
constexpr s32 kWordSlotResource = 20;
// Object data field holding a mask of the container slot kinds the object may be put into. Kind k
// needs bit k - 1, so a kind 3 slot needs 0x4 and a kind 2 slot needs 0x2.
constexpr s32 kFieldSlotKinds = 4;
// Object data field that mirrors the number of container slots. The carry record is not counted,
// so it reads 0 for an object without a set.
constexpr s32 kFieldSlotCount = 67;

// An object whose type's two resource files are the test's.
class SlotObject : public RecordingObject {
public:
    using RecordingObject::RecordingObject;
    // The two files are static because set-up runs while the object is being made: its slots exist
    // as soon as MakeWithSlots returns. Both pointers must therefore be in place before that call,
    // and they serve every SlotObject at once.
    static inline ResFile* sOwnFile = nullptr;
    static inline ResFile* sSharedFile = nullptr;

    ResFile* GetTypeResourceFile(bool shared) override { return shared ? sSharedFile : sOwnFile; }
    // The carry record is element 0 of the same list that holds the container slots, while
    // GetContainerSlot(0) answers the first slot after it. at() throws if set-up ever left the
    // list without its carry record.
    const BalloonRecordC& CarryRecord() const { return mContainerSlots.at(0); }
    size_t BalloonCount() const { return mBalloons.size(); }
};

class RoutingSlotsTest : public PlacementTest {
protected:
    // Each test starts with two empty files and fills them before it makes its object, since the
    // set is read during set-up.
    void SetUp() override
    {
        PlacementTest::SetUp();
        SlotObject::sOwnFile = &own;
        SlotObject::sSharedFile = &shared;
    }
    // The static pointers outlive the fixture, whose members they point to, so they are cleared
    // before own and shared are destroyed.
    void TearDown() override
    {
        SlotObject::sOwnFile = nullptr;
        SlotObject::sSharedFile = nullptr;
        PlacementTest::TearDown();
    }

    SlotObject* MakeWithSlots(s32 id, s16 resource) { return Make<SlotObject>(id, {{kWordSlotResource, resource}}); }

    MemoryResFile own;
    MemoryResFile shared;
};

TEST_F(RoutingSlotsTest, SetUpAppendsTheSetsRecordsByKindAfterTheCarryRecord)
{
    // A record's kind picks the list it goes to, and for kind 0 the extras describe the container
    // slot: extra2 becomes its flags and extra3 its own kind. This shelf therefore ends up as a
    // container slot of kind 2, although the record's kind is 0.
    const Slot shelf{.kind = 0, .offsetX = 4.0f, .offsetY = -3.5f, .height = 2.25f, .extra2 = 0x2, .extra3 = 2};
    const Slot seat{.kind = 3, .standWeight = 1, .seatWeight = 3, .flags = 0x4011, .minDistance = 8,
                    .maxDistance = 48, .optimalDistance = 20, .facingMode = 6, .resolution = 12};
    const Slot thought{.kind = 1, .offsetX = 0.5f, .offsetY = -1.0f, .height = 3.0f};
    const Slot floor{.kind = 0, .extra3 = 1};
    // No list takes records of kind 2, so this one must vanish without shifting its neighbours.
    // The six records give 2 container slots, 1 routing slot and 2 balloons.
    const Slot unused{.kind = 2, .extra3 = 9};
    const Slot money{.kind = 1, .height = 2.5f};
    own.Put(RoutingSlotSet::kResourceType, 130, SlotSet({shelf, seat, thought, floor, unused, money}));

    SlotObject* object = MakeWithSlots(1, 130);
    ASSERT_NE(object, nullptr);
    // The second round runs set-up again on the same object. The lists have to be rebuilt rather
    // than extended, otherwise the counts would double to 4, 2 and 4.
    for (s32 pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "made" : "set up again, as before a saved record is read");
        if (pass == 1)
            object->InitAfterCreate();

        EXPECT_EQ(object->CarryRecord().occupant, 0);
        EXPECT_EQ(object->CarryRecord().kind, 0) << "the carry record is the default one, not the set's first";
        ASSERT_EQ(object->GetContainerSlotCount(), 2);
        EXPECT_EQ(object->GetObjectData(kFieldSlotCount), 2) << "the data fields count the slots made";
        const BalloonRecordC* first = object->GetContainerSlot(0);
        EXPECT_EQ(first->occupant, 0);
        EXPECT_EQ(first->kind, 2);
        EXPECT_EQ(first->offset[0], 4.0f);
        EXPECT_EQ(first->offset[1], -3.5f);
        EXPECT_FLOAT_EQ(first->height, 1.0206207f) << "kind 2 sets its own height over the record's";
        EXPECT_EQ(first->flags, 0x2u);
        EXPECT_FLOAT_EQ(object->GetSlotHeight(0), 1.0206207f);
        // Slots are numbered within their own list, in record order: floor is the fourth record
        // but container slot 1.
        EXPECT_EQ(object->GetContainerSlot(1)->kind, 1);

        ASSERT_EQ(object->GetUserSlotCount(), 1);
        const RoutingSlot* goal = object->GetUserSlot(0);
        EXPECT_EQ(goal->flags, 0x4011u);
        EXPECT_EQ(goal->minDistance, 8);
        EXPECT_EQ(goal->maxDistance, 48);
        EXPECT_EQ(goal->optimalDistance, 20);
        EXPECT_EQ(goal->facingMode, 6);
        EXPECT_EQ(goal->standWeight, 1);
        EXPECT_EQ(goal->seatWeight, 3);
        EXPECT_EQ(goal->resolution, 12);
        // The seat record above leaves slotValue and gradient to the builder. A default
        // RoutingSlot has -1 and 0.1875 there, so 7 and 0.5 can only have come through the set.
        EXPECT_EQ(goal->slotValue, 7);
        EXPECT_EQ(goal->gradient, 0.5f);

        ASSERT_EQ(object->BalloonCount(), 2u);
        const Balloon& used = object->GetBalloons()[0];
        EXPECT_EQ(used.owner, object);
        EXPECT_EQ(used.offset[0], 0.5f);
        EXPECT_EQ(used.offset[1], -1.0f);
        // The record's height serves twice in a balloon, as the third offset and as the default
        // height.
        EXPECT_EQ(used.offset[2], 3.0f);
        EXPECT_EQ(used.defaultHeight, 3.0f);
        EXPECT_FALSE(used.IsShowing());
        EXPECT_EQ(object->GetBalloons()[1].defaultHeight, 2.5f);
    }
}

TEST_F(RoutingSlotsTest, IdsBelow1000ComeFromTheOwnFileAndFrom1000UpFromTheSharedOne)
{
    // Each file holds a set under every id, the own file's with one container slot, the shared file's with
    // three: the count made tells which file was read.
    const s16 ids[] = {-3, 1, 999, 1000, 1001, 32767};
    for (s16 id : ids) {
        own.Put(RoutingSlotSet::kResourceType, id, SlotSet({Slot{.kind = 0}}));
        shared.Put(RoutingSlotSet::kResourceType, id, SlotSet({Slot{.kind = 0}, Slot{.kind = 0}, Slot{.kind = 0}}));
    }
    const struct {
        s16 id;
        s32 slots;
    } cases[] = {{-3, 1}, {1, 1}, {999, 1}, {1000, 3}, {1001, 3}, {32767, 3}};
    // Object ids run on their own count, 1 to 6, so that they stay apart from the resource ids
    // under test.
    s32 objectId = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        SlotObject* object = MakeWithSlots(objectId++, c.id);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetContainerSlotCount(), c.slots);
    }
}

TEST_F(RoutingSlotsTest, WithoutAUsableSetTheObjectKeepsOnlyItsCarryRecordAndIsParkedOnLevel1)
{
    // Set 0 holds one record for each list, so looking it up for a zero word would show in all
    // three counts.
    own.Put(RoutingSlotSet::kResourceType, 0, SlotSet({Slot{.kind = 0}, Slot{.kind = 3}, Slot{.kind = 1}}));
    // The kind 0 record comes ahead of the cut, yet no container slot is expected: a set that
    // cannot be read to its end is refused whole, not used up to the break.
    slottest::Bytes cut = SlotSet({Slot{.kind = 0}, Slot{.kind = 3}});
    cut.resize(cut.size() - 10);
    own.Put(RoutingSlotSet::kResourceType, 78, cut);
    // The id is over 999, so this goes into the shared file, where the search really looks. Only
    // the resource type differs, which shows that the id alone is not enough.
    shared.Put(MakeResType("OBJD"), 1200, SlotSet({Slot{.kind = 0}}));

    const struct {
        const char* what;
        s16         resource;
        bool        files;
    } cases[] = {
        {"word 20 is 0, though the file has a set 0", 0, true},
        {"no set of the id", 77, true},
        {"a set cut short", 78, true},
        {"another resource type under the id", 1200, true},
        {"the type has no files", 77, false},
    };
    s32 id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The files change before the object is made, because its set-up asks for them. With both
        // null, set-up has to cope with having no file to search.
        SlotObject::sOwnFile = c.files ? &own : nullptr;
        SlotObject::sSharedFile = c.files ? &shared : nullptr;
        SlotObject* object = MakeWithSlots(id++, c.resource);
        ASSERT_NE(object, nullptr);
        object->InitAfterCreate();   // as the module sets up a new object, without the placement defaults
        EXPECT_EQ(object->GetContainerSlotCount(), 0);
        EXPECT_EQ(object->CarryRecord().occupant, 0);
        EXPECT_EQ(object->GetObjectData(kFieldSlotCount), 0);
        EXPECT_EQ(object->GetUserSlotCount(), 0);
        EXPECT_EQ(object->BalloonCount(), 0u);
        EXPECT_EQ(object->GetPosition()->first, kParkedFineCoordinate);
        EXPECT_EQ(object->GetPosition()->second, kParkedFineCoordinate);
        EXPECT_EQ(object->GetLevel(), 1);
    }
}

TEST_F(RoutingSlotsTest, ATypeOutsideTheObjectFilesFindsNoSetInEitherFile)
{
    // The object data answers no file for a type made without a file record, for either id range.
    for (s16 resource : {s16(12), s16(1500)}) {
        SCOPED_TRACE(resource);
        RecordingObject* object = Make(resource, {{kWordSlotResource, resource}});
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetContainerSlotCount(), 0);
        EXPECT_EQ(object->GetUserSlotCount(), 0);
    }
}

TEST_F(RoutingSlotsTest, ASlotMadeFromTheSetTakesWhatItsKindAllows)
{
    // extra3 = 3 makes a container slot of kind 3, which an object accepts only with bit 0x4 in
    // its mask.
    own.Put(RoutingSlotSet::kResourceType, 40,
            SlotSet({Slot{.kind = 0, .offsetX = 2.0f, .offsetY = 0.0f, .height = 1.5f, .extra3 = 3}}));
    SlotObject* counter = MakeWithSlots(1, 40);
    RecordingObject* plate = Make(2);
    ASSERT_TRUE(counter && plate);
    counter->SetObjectData(28, 10);
    counter->PlaceAt(Centre(10, 10), 1, nullptr, -1);

    const struct {
        s16  allowedKinds;
        bool placed;
        s32  code;
    } cases[] = {{0x1, false, 24}, {0x2, false, 24}, {0x4, true, 0}, {0x7, true, 0}};
    // Masks 0x1 and 0x2 allow kinds 1 and 2 and are refused with code 24; 0x4 and 0x7 both contain
    // the bit for kind 3. The counter stands at (10, 10) while the position asked for is (30, 30),
    // and that does not stop the placing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.allowedKinds);
        // The result is global and outlasts a call, so it is cleared to keep one case's code from
        // being read as the next one's.
        gPlacementResult.Clear();
        plate->SetObjectData(kFieldSlotKinds, c.allowedKinds);
        EXPECT_EQ(plate->CanPlaceAt(Centre(30, 30), 1, counter, 0), c.placed);
        EXPECT_EQ(gPlacementResult.code, c.code);
    }
    // Slot numbers start at 0, so 1 is already past the end. The index has its own code, 13, apart
    // from the 24 for a kind that is not allowed.
    EXPECT_FALSE(plate->CanPlaceAt(Centre(30, 30), 1, counter, 1));
    EXPECT_EQ(gPlacementResult.code, 13) << "the set made one slot only";

    plate->PlaceAt(Centre(30, 30), 1, counter, 0);
    EXPECT_EQ(counter->GetContainerSlotOccupant(0), plate);
    EXPECT_EQ(plate->GetSlotHeight(-1), 0.0f);
    EXPECT_FLOAT_EQ(counter->GetSlotHeight(0), 1.6329931f) << "kind 3 sets its own height over the record's";
}

TEST_F(RoutingSlotsTest, ASavedObjectReloadsItsOccupantsIntoTheSlotsItsSetMakesAgain)
{
    // The routing record stands between the two container records on purpose: the third record
    // becomes container slot 1, so slot numbers and record positions differ.
    own.Put(RoutingSlotSet::kResourceType, 41,
            SlotSet({Slot{.kind = 0, .offsetX = 1.0f, .offsetY = 0.0f, .extra3 = 1},
                     Slot{.kind = 3},
                     Slot{.kind = 0, .offsetX = -1.0f, .offsetY = 0.0f, .extra3 = 2}}));
    SlotObject* counter = MakeWithSlots(1, 41);
    RecordingObject* plate = Make(2);
    ASSERT_TRUE(counter && plate);
    counter->SetObjectData(28, 10);
    // 0x2 allows kind 2 only, which fits slot 1 and not slot 0, whose kind is 1.
    plate->SetObjectData(kFieldSlotKinds, 0x2);
    counter->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    plate->PlaceAt(Centre(10, 10), 1, counter, 1);
    ASSERT_EQ(counter->GetContainerSlot(1)->occupant, 2);

    std::vector<u8> bytes(256, 0);
    Recon save;
    save.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
    counter->StreamContainerSlots(&save, 97);
    ASSERT_EQ(save.GetError(), 0);

    // A load sets the object up first, then reads the occupants into the lists the set made.
    SlotObject* reloaded = MakeWithSlots(3, 41);
    ASSERT_NE(reloaded, nullptr);
    Recon load;
    // The load gets only the bytes the save wrote, not the whole buffer, so the error check after
    // it also covers reading more than was saved.
    load.Init(bytes.data(), save.GetPosition(), Recon::kLoad);
    reloaded->StreamContainerSlots(&load, 97);
    EXPECT_EQ(load.GetError(), 0);
    EXPECT_FALSE(reloaded->IsRecordCorrupt());
    ASSERT_EQ(reloaded->GetContainerSlotCount(), 2) << "the saved count matched the slots made: none added";
    EXPECT_EQ(reloaded->GetContainerSlot(0)->occupant, 0);
    // Nothing was ever put into object 3, so the occupant must come from the stream. It is stored
    // as an object id, here the plate's 2.
    EXPECT_EQ(reloaded->GetContainerSlot(1)->occupant, 2);
    EXPECT_EQ(reloaded->GetContainerSlot(1)->kind, 2);
    EXPECT_EQ(reloaded->GetContainerSlot(1)->offset[0], -1.0f);
    // The routing slot comes from set-up, and streaming the container slots leaves that list as it
    // was.
    EXPECT_EQ(reloaded->GetUserSlotCount(), 1);
}

TEST(RoutingSlotRecord, ARoutingSlotTakesEveryFieldButTheKindAndTheExtrasAndWritesBackKindThree)
{
    SlotRecord record;
    // Kind 7 and the extras 91 to 93 have no place in a RoutingSlot. They are set to values that
    // would stand out if they came back from the conversion.
    record.kind = 7;
    record.offsetX = 1.0f;
    record.offsetY = 2.0f;
    record.offsetZ = 3.0f;
    record.extra1 = 91;
    record.extra2 = 92;
    record.extra3 = 93;
    record.standWeight = 4;
    record.seatWeight = 5;
    record.standWeight2 = 6;
    record.flags = 0x10081;
    record.slotValue = 2;
    record.minDistance = 8;
    record.maxDistance = 64;
    record.optimalDistance = 24;
    record.gradient = 0.5f;
    record.facingMode = 3;
    record.resolution = 8;
    const RoutingSlot slot = RoutingSlot::FromSlotRecord(record);
    EXPECT_EQ(slot.offsetX, 1.0f);
    EXPECT_EQ(slot.offsetY, 2.0f);
    EXPECT_EQ(slot.offsetZ, 3.0f);
    EXPECT_EQ(slot.standWeight, 4u);
    EXPECT_EQ(slot.seatWeight, 5u);
    EXPECT_EQ(slot.standWeight2, 6u);
    EXPECT_EQ(slot.flags, 0x10081u);
    EXPECT_EQ(slot.slotValue, 2);
    EXPECT_EQ(slot.minDistance, 8);
    EXPECT_EQ(slot.maxDistance, 64);
    EXPECT_EQ(slot.optimalDistance, 24);
    EXPECT_EQ(slot.gradient, 0.5f);
    EXPECT_EQ(slot.facingMode, 3);
    EXPECT_EQ(slot.resolution, 8);

    SlotRecord back;
    // ToSlotRecord writes into a record the caller supplies and leaves extra2 alone: the 55 put in
    // beforehand must survive, and the source's 92 must not appear.
    back.extra2 = 55;
    slot.ToSlotRecord(back);
    SlotRecord expected = record;
    expected.kind = 3;
    expected.extra1 = 0;
    expected.extra2 = 55;
    expected.extra3 = 0;
    // Comparing bytes covers every field at once, including any added to SlotRecord later. It also
    // takes in padding, so the record must have no gaps between its fields.
    EXPECT_EQ(std::memcmp(&back, &expected, sizeof back), 0);
}

TEST(RoutingSlotRecord, TheSettersKeepToTheirRanges)
{
    RoutingSlot slot;
    EXPECT_EQ(slot.slotValue, -1);
    EXPECT_EQ(slot.gradient, 0.1875f);
    EXPECT_EQ(slot.facingMode, -2);
    EXPECT_EQ(slot.resolution, 16);
    slot.flags = 0x4000;
    // Direction d sets bit d, for 0 to 7 only. From 0x4000, directions 0 and 7 add 0x01 and 0x80,
    // giving 0x4081. Direction 8 must be ignored, as its bit would be 0x100, the one
    // SetFacesTargetPoint uses.
    for (const s32 d : {0, 7, 8, -1})
        slot.AddDirection(d);
    EXPECT_EQ(slot.flags, 0x4081u);
    slot.SetFacesTargetPoint();
    // Clearing drops the low eight bits and keeps the rest, so 0x4181 becomes 0x4100.
    slot.ClearDirections();
    EXPECT_EQ(slot.flags, 0x4100u);
    slot.SetFacing(5);
    // 8 and -1 lie outside the eight facings and leave the earlier 5 in place. The negative modes,
    // -2 and -3, are reached through their own setters.
    slot.SetFacing(8);
    slot.SetFacing(-1);
    EXPECT_EQ(slot.facingMode, 5);
    slot.SetFacingKeep();
    EXPECT_EQ(slot.facingMode, -3);
    slot.SetFacingTarget();
    EXPECT_EQ(slot.facingMode, -2);
    // A tile is 16 distance units: 0.5 gives 8, 1.0 gives 16, and 2.99 gives 47.84, which is cut
    // to 47 rather than rounded to 48.
    slot.SetDistancesInTiles(0.5f, 2.99f, 1.0f);
    EXPECT_EQ(slot.minDistance, 8);
    EXPECT_EQ(slot.maxDistance, 47) << "truncated";
    EXPECT_EQ(slot.optimalDistance, 16);
    slot.SetWeight(1, 9);
    // Index 1 picks seatWeight. Index 3 is out of range and is dropped, not moved to a
    // neighbouring weight, so standWeight2 stays 0.
    slot.SetWeight(3, 9);
    EXPECT_EQ(slot.seatWeight, 9u);
    EXPECT_EQ(slot.standWeight2, 0u);
}

} // namespace routingslots_test
