// Multi-tile parts: the group chain, placed offsets by facing, placement, rotation and removal of the whole
// group, connections between same-type neighbours, the presentation answer and the saved group fields.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "../../support/memory_resfile.h"
#include "../../support/room_builders.h"
#include "../../support/object_record_builders.h"
#include "../../support/recon_bytes.h"
#include "../../support/typeindex_builders.h"
#include "../world/objectmodule_fixture.h"
#include "base/e_endian.h"
#include "characters/kininstance.h"
#include "moved_instance.h"
#include "simulator/core/recon.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/objects/placement.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "lot/arrayhooks.h"

// Fine points compare coordinate by coordinate.
inline bool operator==(const FineCoords& a, const FineCoords& b) { return a.first == b.first && a.second == b.second; }

namespace multitileworldobject_test {

using objmtest::ObjectModuleTest;
using objmtest::TypeSpec;
using recontest::LE;

// A part whose own placement test answers a set code, whose event runs are written down with their first
// argument, and whose type is connectable on request.
class TestPart : public MultiTileWorldObject {
public:
    struct Event {
        s32 event;
        s16 argument;
        bool operator==(const Event&) const = default;
    };

    TestPart(ObjectType* type, IMultiTileObject* lead, ObjectModuleImpl* module)
        : WorldObjectImpl(type, module), MultiTileWorldObject(type, lead, module)
    {
    }

    bool RunEventTree(s32 event, s16, s16* arguments) override
    {
        events.push_back({event, arguments ? arguments[0] : s16(0)});
        return true;
    }
    s16 GetTypeAttribute(s32 n) override { return n == 8 && connectable ? 1 : 0; }
    std::vector<s16> EventArguments(s32 event) const
    {
        std::vector<s16> out;
        for (const Event& e : events)
            if (e.event == event)
                out.push_back(e.argument);
        return out;
    }
    u32 CountEvents(s32 event) const { return u32(EventArguments(event).size()); }
    // Holds the object of that id in a new container slot.
    void Hold(s16 id)
    {
        if (mContainerSlots.empty())
            mContainerSlots.emplace_back();
        BalloonRecordC slot;
        slot.occupant = id;
        mContainerSlots.push_back(slot);
    }

    s32  placeCode = 0;               // nonzero: the own test fails with it
    s32  failFacing = -1;             // the own test fails with 12 while data field 1 has this value
    bool connectable = false;
    std::vector<FinePoint> tested;    // the points of the own tests, in order
    std::vector<Event> events;

protected:
    bool CanPlacePartAt(const FinePoint& point, s32, s32) override
    {
        tested.push_back(point);
        const s32 code = GetObjectData(1) == failFacing ? 12 : placeCode;
        if (code == 0)
            return true;
        gPlacementResult.code = code;
        return false;
    }
};

class MultiTileTest : public ObjectModuleTest {
protected:
    void SetUp() override
    {
        ObjectModuleTest::SetUp();
        InstallArrayAllocator();
        gRoomManager = &rooms;
        gPlacementResult.code = 0;
    }
    void TearDown() override
    {
        gRoomManager = nullptr;
        ObjectModuleTest::TearDown();
    }

    // A part type: tile offset x (signed byte) and y (unsigned byte), level offset.
    ObjectType* PartType(u32 typeId, s32 x, s32 y, s16 level = 0)
    {
        if (ObjectType* type = database.FindTypeById(typeId))
            return type;
        ObjectType* type = AddType({.typeId = typeId, .group = 1, .groupPosition = s16(u16((u8(x) << 8) | u8(y)))});
        std::vector<u8>& record = *records.back();
        record[112] = u8(u16(level) >> 8);   // definition word 56
        record[113] = u8(level);
        return type;
    }
    // A part of that type under the id, joined to the lead (none: it leads), set up from its definition.
    TestPart* Make(s32 id, ObjectType* type, TestPart* lead = nullptr)
    {
        TestPart* part = new TestPart(type, lead, &module);
        if (module.AddObject(part, id, 1) == 0) {
            delete part;
            return nullptr;
        }
        part->InitAfterCreate();
        return part;
    }
    // A connectable one-tile part standing at the centre of the tile, registered on the tile map.
    TestPart* MakeAt(s32 id, u32 typeId, s32 tileX, s32 tileY)
    {
        TestPart* part = Make(id, PartType(typeId, 0, 0));
        part->connectable = true;
        module.SetTileObjectId(TileLocation(tileX, tileY, 1), s16(id));
        part->PlaceAt({tileY * 16 + 8, tileX * 16 + 8}, 1, nullptr, 0);
        return part;
    }
    static std::vector<MultiTileWorldObject*> Chain(MultiTileWorldObject* part)
    {
        std::vector<MultiTileWorldObject*> out;
        for (MultiTileWorldObject* at = part->GetLeadPart(); at && out.size() < 16; at = at->GetNextPart())
            out.push_back(at);
        return out;
    }

    roomtest::GridStorage gridStorage;   // before the room manager, which takes its grids at once
    RoomManager rooms;
};

// ---- Chain -------------------------------------------------------------------------------------------

TEST_F(MultiTileTest, PartsJoinTheirLeadsChainInOrderAndLeaveItWhenDestroyed)
{
    TestPart* lead = Make(1, PartType(0x10, 0, 0));
    TestPart* second = Make(2, PartType(0x11, 1, 0), lead);
    TestPart* third = Make(3, PartType(0x12, 2, 0), second);   // named after a follower: joins the lead
    EXPECT_EQ(lead->GetTypeTag(), 0x584D544Fu);   // 'XMTO'
    EXPECT_EQ(Chain(third), (std::vector<MultiTileWorldObject*>{lead, second, third}));
    EXPECT_TRUE(lead->IsLead());
    EXPECT_EQ(third->GetLeadPart(), lead);
    EXPECT_EQ(MultiTileFacetOf(second), second);
    EXPECT_EQ(MultiTileFacetOf(PlaceGeneric(4)), nullptr);
    EXPECT_TRUE(second->IsSame(lead));
    EXPECT_TRUE(lead->IsSame(third));
    EXPECT_FALSE(lead->IsSame(module.GetObjectById(4)));

    module.RemoveObject(2, 1);   // a follower goes
    EXPECT_EQ(Chain(lead), (std::vector<MultiTileWorldObject*>{lead, third}));
    module.RemoveObject(1, 1);   // the lead goes: the next part leads
    EXPECT_TRUE(third->IsLead());
    EXPECT_EQ(Chain(third), (std::vector<MultiTileWorldObject*>{third}));
}

TEST_F(MultiTileTest, BaseOffsetsComeFromTheDefinitionAndTheTileSpanFromTheLargest)
{
    struct Case {
        s32 x, y;
        s16 level;
    };
    const Case cases[] = {{2, 1, 0}, {-1, 3, 1}, {1, 255, -2}};
    TestPart* lead = Make(1, PartType(0x20, 0, 0));
    u32 typeId = 0x21;
    for (const Case& c : cases) {
        TestPart* part = Make(s32(typeId - 0x1F), PartType(typeId, c.x, c.y, c.level), lead);
        ++typeId;
        EXPECT_EQ(part->GetBaseOffsets()[0], c.x);
        EXPECT_EQ(part->GetBaseOffsets()[1], c.y);
        EXPECT_EQ(part->GetBaseOffsets()[2], c.level);
    }
    s32 x = 0, y = 0;
    lead->GetTileSpan(&x, &y);
    EXPECT_EQ(x, 3);     // base x 2 + 1
    EXPECT_EQ(y, 256);   // base y 255 + 1
    TestPart* alone = Make(9, PartType(0x30, -3, 0));
    alone->GetTileSpan(&x, &y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
}

// ---- Placed offsets ------------------------------------------------------------------------------------

TEST_F(MultiTileTest, PlacedOffsetsTurnWithTheLeadsFacingAndAreZeroForOddFacings)
{
    struct Case {
        s16 facing;
        s32 x, y;
    };
    // The part stands 2 tiles along x and 1 along y from the lead within the object, one level up.
    const Case cases[] = {{0, 2, 1}, {2, -1, 2}, {4, -2, -1}, {6, 1, -2}, {1, 0, 0}, {3, 0, 0}, {5, 0, 0}, {7, 0, 0}};
    TestPart* lead = Make(1, PartType(0x10, 1, 0, 1));
    TestPart* part = Make(2, PartType(0x11, 3, 1, 2), lead);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facing);
        lead->SetObjectData(1, c.facing);
        part->UpdatePartOffsets();
        EXPECT_EQ(part->GetPlacedOffsets()[0], c.x);
        EXPECT_EQ(part->GetPlacedOffsets()[1], c.y);
        EXPECT_EQ(part->GetPlacedOffsets()[2], 1);
        EXPECT_EQ(lead->GetPlacedOffsets()[0], 0);
        EXPECT_EQ(lead->GetPlacedOffsets()[1], 0);
    }
}

// ---- Placement ----------------------------------------------------------------------------------------

TEST_F(MultiTileTest, PlacingAPartPutsTheLeadAtTheOriginAndEveryPartAtItsOffset)
{
    TestPart* lead = Make(1, PartType(0x10, 0, 0));
    TestPart* part = Make(2, PartType(0x11, 2, 0, 1), lead);
    lead->UpdatePartOffsets();
    part->PlaceAt({96, 160}, 2, nullptr, 0);
    EXPECT_EQ(*lead->GetPosition(), (FinePoint{96, 128}));
    EXPECT_EQ(lead->GetLevel(), 1);
    EXPECT_EQ(*part->GetPosition(), (FinePoint{96, 160}));
    EXPECT_EQ(part->GetLevel(), 2);
    EXPECT_EQ(lead->CountEvents(9), 1u);
    EXPECT_EQ(part->CountEvents(9), 1u);

    // The placement test looks at each part at its own point.
    EXPECT_TRUE(part->CanPlaceAt({96, 160}, 2, nullptr, 0));
    EXPECT_EQ(lead->tested, (std::vector<FinePoint>{{96, 128}}));
    EXPECT_EQ(part->tested, (std::vector<FinePoint>{{96, 160}}));
}

TEST_F(MultiTileTest, APlacementTestReportsTheContainerTheLotEdgeOrTheCodeThatMattersMost)
{
    struct Case {
        bool container;
        FinePoint point;   // where the second part is asked to go
        s32 codes[3];
        bool passes;
        s32 result;
        u32 tested;        // own tests run
        const char* what;
    };
    const Case cases[] = {
        {true, {96, 160}, {0, 0, 0}, false, 16, 0, "a container"},
        {false, {96, 24}, {0, 0, 0}, false, 1, 0, "the origin off the lot"},
        {false, {96, 160}, {0, 0, 0}, true, 99, 3, "every part fits"},
        {false, {96, 160}, {12, 30, 5}, false, 30, 3, "30 outranks an earlier code"},
        {false, {96, 160}, {12, 5, 0}, false, 12, 3, "the first code"},
        {false, {96, 160}, {12, 31, 5}, false, 31, 3, "31 outranks an earlier code"},
        {false, {96, 160}, {5, 31, 30}, false, 30, 3, "a later 30 replaces 31"},
        {false, {96, 160}, {0, 7, 0}, false, 7, 3, "a failing follower"},
    };
    TestPart* lead = Make(1, PartType(0x10, 0, 0));
    TestPart* second = Make(2, PartType(0x11, 1, 0), lead);
    TestPart* third = Make(3, PartType(0x12, 2, 0), lead);
    TestPart* holder = Make(4, PartType(0x13, 0, 0));
    lead->UpdatePartOffsets();
    TestPart* parts[] = {lead, second, third};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (s32 i = 0; i < 3; ++i) {
            parts[i]->placeCode = c.codes[i];
            parts[i]->tested.clear();
        }
        gPlacementResult.code = 99;
        EXPECT_EQ(second->CanPlaceAt(c.point, 1, c.container ? holder : nullptr, 0), c.passes);
        EXPECT_EQ(gPlacementResult.code, c.result);
        EXPECT_EQ(lead->tested.size() + second->tested.size() + third->tested.size(), c.tested);
    }
}

TEST_F(MultiTileTest, AQuarterTurnTurnsTheGroupInPlaceAFullTurnNothingAndATurnThatDoesNotFitIsUndone)
{
    TestPart* lead = Make(1, PartType(0x10, 0, 0));
    TestPart* part = Make(2, PartType(0x11, 1, 0), lead);
    lead->SetObjectData(23, 2);
    lead->UpdatePartOffsets();
    lead->PlaceAt({96, 96}, 1, nullptr, 0);

    lead->Rotate(4);
    EXPECT_EQ(lead->GetObjectData(1), 0);
    EXPECT_EQ(lead->CountEvents(10), 0u);   // not even taken out
    EXPECT_EQ(*part->GetPosition(), (FinePoint{96, 112}));

    lead->Rotate(1);
    EXPECT_EQ(lead->GetObjectData(1), 2);
    EXPECT_EQ(part->GetObjectData(1), 2);
    EXPECT_EQ(part->GetPlacedOffsets()[0], 0);
    EXPECT_EQ(part->GetPlacedOffsets()[1], 1);
    EXPECT_EQ(*lead->GetPosition(), (FinePoint{96, 96}));
    EXPECT_EQ(*part->GetPosition(), (FinePoint{112, 96}));
    EXPECT_EQ(part->CountEvents(10), 1u);

    // Facing 4 does not fit here: the group turns back and is placed as it was.
    part->failFacing = 4;
    lead->Rotate(1);
    EXPECT_EQ(lead->GetObjectData(1), 2);
    EXPECT_EQ(part->GetObjectData(1), 2);
    EXPECT_EQ(*part->GetPosition(), (FinePoint{112, 96}));
    EXPECT_EQ(part->CountEvents(9), 3u);   // placed three times
}

TEST_F(MultiTileTest, ThePositionOfTheLeadIsTheTruncatedMeanOfThePartsPositions)
{
    TestPart* lead = Make(1, PartType(0x10, 0, 0));
    TestPart* second = Make(2, PartType(0x11, 1, 0), lead);
    TestPart* third = Make(3, PartType(0x12, 2, 0), lead);
    *lead->GetPosition() = {16, -16};
    *second->GetPosition() = {32, -16};
    *third->GetPosition() = {32, -17};
    FinePoint mean{0, 0};
    third->GetPositionOfLead(&mean);
    EXPECT_EQ(mean.first, 26);
    EXPECT_EQ(mean.second, -16);   // -49 / 3 truncates towards zero
}

TEST_F(MultiTileTest, ResettingAnyPartResetsTheWholeGroupFromItsLead)
{
    TestPart* lead = Make(1, PartType(0x10, 0, 0));
    TestPart* part = Make(2, PartType(0x11, 0, 1), lead);
    lead->SetObjectData(1, 2);
    part->ResetState(false);
    EXPECT_EQ(part->GetPlacedOffsets()[0], -1);   // turned with the lead's facing
    EXPECT_EQ(lead->CountEvents(0), 1u);
    EXPECT_EQ(part->CountEvents(0), 1u);

    part->SetDataOnAllParts(40, 7);
    EXPECT_EQ(lead->GetObjectData(40), 7);
    EXPECT_EQ(part->GetObjectData(40), 7);
}

TEST_F(MultiTileTest, NotificationsReachEveryPartAndWhatEachHoldsAndARemovalTakesTheWholeGroup)
{
    TestPart* lead = Make(1, PartType(0x10, 0, 0));
    TestPart* part = Make(2, PartType(0x11, 1, 0), lead);
    TestPart* held = Make(3, PartType(0x13, 0, 0));
    part->Hold(3);
    lead->UpdatePartOffsets();
    lead->PlaceAndNotify({96, 96}, 1, nullptr, 0);
    EXPECT_EQ(*part->GetPosition(), (FinePoint{96, 112}));
    for (TestPart* heard : {lead, part, held})
        EXPECT_EQ(heard->CountEvents(11), 1u);
    lead->NotifyAndRemove(true);   // not connectable: the group stays whole
    for (TestPart* heard : {lead, part, held})
        EXPECT_EQ(heard->CountEvents(12), 1u);
    EXPECT_EQ(part->CountEvents(10), 1u);   // taken out with the lead
    EXPECT_EQ(held->CountEvents(10), 0u);
    EXPECT_EQ(Chain(lead).size(), 2u);

    // Picking up and selling ask every part of the group: each must allow it (field 43 bits 0x2 and 0x8),
    // and a part that holds something cannot be sold.
    for (TestPart* each : {lead, part, held})
        each->SetObjectData(43, 0x2 | 0x8);
    EXPECT_TRUE(lead->CanPickUp());
    EXPECT_TRUE(part->CanPickUp());
    EXPECT_FALSE(lead->CanSell());   // the part still holds the third object
    part->SetObjectData(43, 0x8);
    EXPECT_FALSE(lead->CanPickUp());   // one part refuses for the whole group
}

// ---- Connections -------------------------------------------------------------------------------------

TEST_F(MultiTileTest, ConnectableNeighboursJoinUnderTheEarlierOneAndSplitWhenOneIsPickedUp)
{
    TestPart* first = MakeAt(1, 0x40, 3, 3);
    TestPart* other = MakeAt(3, 0x41, 3, 4);   // another type below it stays apart
    TestPart* second = MakeAt(2, 0x40, 4, 3);
    EXPECT_EQ(second->GetLeadPart(), first);
    EXPECT_EQ(Chain(first), (std::vector<MultiTileWorldObject*>{first, second}));
    EXPECT_EQ(other->GetLeadPart(), other);
    EXPECT_EQ(second->GetPlacedOffsets()[0], 1);
    EXPECT_EQ(second->GetPlacedOffsets()[1], 0);
    // Each hears which neighbouring tiles hold its group: the second lies in direction 2 of the first.
    EXPECT_EQ(first->EventArguments(8).back(), 0x04);
    EXPECT_EQ(second->EventArguments(8).back(), 0x40);

    second->NotifyAndRemove(true);
    EXPECT_EQ(first->GetLeadPart(), first);
    EXPECT_EQ(first->GetNextPart(), nullptr);
    EXPECT_EQ(second->GetLeadPart(), second);
    EXPECT_EQ(first->EventArguments(8).back(), 0);
    EXPECT_EQ(second->EventArguments(8).back(), 0);
    EXPECT_EQ(second->CountEvents(12), 1u);
    EXPECT_EQ(first->CountEvents(12), 0u);
}

TEST_F(MultiTileTest, ConnectionMasksCountFromThePartsOwnFacing)
{
    TestPart* first = MakeAt(1, 0x40, 3, 3);
    first->SetObjectData(1, 2);
    TestPart* second = MakeAt(2, 0x40, 4, 3);   // takes the lead's facing
    EXPECT_EQ(second->GetObjectData(1), 2);
    EXPECT_EQ(first->EventArguments(8).back(), 0x01);   // direction 2, counted from facing 2
    EXPECT_EQ(second->EventArguments(8).back(), 0x10);
    // Its base offsets are its placed ones turned back by the facing.
    EXPECT_EQ(second->GetBaseOffsets()[0], 0);
    EXPECT_EQ(second->GetBaseOffsets()[1], -1);
}

TEST_F(MultiTileTest, WhenTheLeadOfAConnectedGroupLeavesTheNextPartLeads)
{
    TestPart* a = MakeAt(1, 0x40, 3, 3);
    TestPart* b = MakeAt(2, 0x40, 4, 3);
    TestPart* c = MakeAt(3, 0x40, 5, 3);
    ASSERT_EQ(Chain(a), (std::vector<MultiTileWorldObject*>{a, b, c}));
    a->LeaveGroup();
    EXPECT_TRUE(b->IsLead());
    EXPECT_EQ(c->GetLeadPart(), b);
    EXPECT_EQ(Chain(c), (std::vector<MultiTileWorldObject*>{b, c}));
    EXPECT_EQ(Chain(a), (std::vector<MultiTileWorldObject*>{a}));
    EXPECT_EQ(b->EventArguments(8).back(), 0x04);   // only c is still its group
    EXPECT_EQ(a->EventArguments(8).back(), 0);
}

// ---- Presentation ------------------------------------------------------------------------------------

class FixedPresentation : public TreePresentation {
public:
    explicit FixedPresentation(s32 answer) : answer(answer) {}
    s32 Query(s32) override { return answer; }
    s32 answer;
};

TEST_F(MultiTileTest, APartWithoutAPresentationAnswersWithTheFirstPartThatHasOne)
{
    FixedPresentation leadView(0), secondView(5), ownView(9);
    TestPart* lead = Make(1, PartType(0x10, 0, 0));
    TestPart* second = Make(2, PartType(0x11, 1, 0), lead);
    TestPart* third = Make(3, PartType(0x12, 2, 0), lead);
    lead->SetPresentation(&leadView);
    second->SetPresentation(&secondView);
    EXPECT_EQ(third->QueryPresentation(0), 5);
    third->SetPresentation(&ownView);
    EXPECT_EQ(third->QueryPresentation(0), 9);
    third->SetPresentation(nullptr);
    third->connectable = true;   // connected parts answer only for themselves
    EXPECT_EQ(third->QueryPresentation(0), 0);
    // Types 1079 and 1081 also draw each part alone.
    TestPart* own = Make(4, PartType(1079, 0, 0));
    TestPart* follower = Make(5, PartType(0x14, 1, 0), own);
    own->SetPresentation(&secondView);
    EXPECT_EQ(own->QueryPresentation(0), 5);
    EXPECT_EQ(follower->QueryPresentation(0), 5);   // its own type is not one of them
    TestPart* alone = Make(6, PartType(1081, 0, 0));
    TestPart* alonePart = Make(7, PartType(1081, 0, 0), alone);
    alone->SetPresentation(&secondView);
    EXPECT_EQ(alonePart->QueryPresentation(0), 0);
    for (TestPart* viewed : {lead, second, own, alone})
        viewed->SetPresentation(nullptr);
}

// A presentation that shows an instance.
class ShownInstance : public TreePresentation {
public:
    explicit ShownInstance(IKinInstance* instance) : instance(instance) {}
    s32 Query(s32) override { return 0; }
    IKinInstance* GetInstance() override { return instance; }
    IKinInstance* instance;
};

TEST_F(MultiTileTest, PlacingTheGroupClearsTheLiftedBitsOfThePresentingInstanceAndOfWhatItsOwnerHolds)
{
    // The lead shows the group; the placed part has no instance of its own. The lead holds object 9.
    MovedInstance leadInstance, heldInstance;
    ShownInstance leadView(&leadInstance), heldView(&heldInstance);
    TestPart* lead = Make(1, PartType(0x10, 0, 0));
    TestPart* part = Make(2, PartType(0x11, 1, 0), lead);
    RecordingObject* held = PlaceGeneric(9);
    lead->Hold(9);
    leadInstance.kinOwner = lead;
    leadInstance.SetCursorFlags(0xC2);
    heldInstance.kinOwner = held;
    heldInstance.SetCursorFlags(0x40);
    lead->SetPresentation(&leadView);
    held->SetPresentation(&heldView);

    part->PlaceAt({56, 72}, 1, nullptr, 0);
    EXPECT_EQ(leadInstance.GetCursorFlags(), 0x02u);
    EXPECT_EQ(leadInstance.moves, 1u) << "once for the group, not once a part";
    EXPECT_EQ(heldInstance.GetCursorFlags(), 0x02u);
    EXPECT_EQ(heldInstance.moves, 1u);
    EXPECT_EQ(lead->CountEvents(9), 1u) << "the placement events still follow";

    // The same when the group is set down off the lot (its parts are taken out).
    leadInstance.SetCursorFlags(0x82);
    part->PlaceAt({-16, -16}, 1, nullptr, 0);
    EXPECT_EQ(leadInstance.GetCursorFlags(), 0x02u);
    EXPECT_EQ(leadInstance.moves, 2u);
    lead->SetPresentation(nullptr);
    held->SetPresentation(nullptr);
}

// ---- Saved group fields ------------------------------------------------------------------------------

// One pass of the group fields over the bytes.
s32 StreamTail(MultiTileWorldObject* part, recontest::Bytes& bytes, u32 mode, s32 version)
{
    Recon recon;
    recon.Init(bytes.data(), u32(bytes.size()), mode);
    part->StreamGroupFields(&recon, version);
    return recon.GetError();
}

recontest::Bytes Tail(s32 version, std::vector<s32> placed, std::vector<s32> base, s16 leadId)
{
    LE le;
    le.u32v(u32(placed[0])).u32v(u32(placed[1]));
    if (version >= 58)
        le.u32v(u32(placed[2]));
    if (version >= 40)
        le.u32v(u32(base[0])).u32v(u32(base[1])).u32v(u32(base[2]));
    le.u16v(u16(leadId));
    return le.bytes;
}

TEST_F(MultiTileTest, TheGroupFieldsAreSavedInOrderAndLoadedIntoTheLeadsGroup)
{
    TestPart* lead = Make(1, PartType(0x10, 0, 0));
    TestPart* part = Make(2, PartType(0x11, 1, 2, 1), lead);
    lead->SetObjectData(1, 2);
    lead->UpdatePartOffsets();   // placed (-2, 1, 1)
    recontest::Bytes saved(26, 0xEE);
    EXPECT_EQ(StreamTail(part, saved, Recon::kSave, 58), 0);
    EXPECT_EQ(saved, Tail(58, {-2, 1, 1}, {1, 2, 1}, 1));

    TestPart* loaded = Make(3, PartType(0x11, 1, 2, 1));
    EXPECT_EQ(StreamTail(loaded, saved, Recon::kLoad, 58), 0);
    EXPECT_EQ(loaded->GetLeadPart(), lead);
    EXPECT_EQ(Chain(lead), (std::vector<MultiTileWorldObject*>{lead, part, loaded}));
    EXPECT_EQ(loaded->GetPlacedOffsets()[0], -2);
    EXPECT_EQ(loaded->GetPlacedOffsets()[2], 1);
}

TEST_F(MultiTileTest, OlderRecordsReadFewerFieldsAndVersion50RecomputesThePlacedOffsetsAfterLoading)
{
    TestPart* lead = Make(1, PartType(0x10, 0, 0));
    lead->SetObjectData(1, 4);

    // Version 50: two placed offsets, three base offsets, the lead id.
    TestPart* part = Make(2, PartType(0x11, 0, 0));
    recontest::Bytes v50 = Tail(50, {7, 7}, {2, 1, 3}, 1);
    ASSERT_EQ(v50.size(), 22u);
    EXPECT_EQ(StreamTail(part, v50, Recon::kLoad, 50), 0);
    EXPECT_EQ(part->GetPlacedOffsets()[0], 7);
    EXPECT_EQ(part->GetBaseOffsets()[2], 3);
    part->AfterLoad(50, false);
    EXPECT_EQ(part->GetPlacedOffsets()[0], -2);   // facing 4 turns (2, 1) round
    EXPECT_EQ(part->GetPlacedOffsets()[1], -1);
    EXPECT_EQ(part->GetPlacedOffsets()[2], 3);

    // Version 39: the placed x and y and the lead id; the base offsets stay the definition's.
    TestPart* older = Make(3, PartType(0x12, 3, 4));
    recontest::Bytes v39 = Tail(39, {1, 1}, {}, 1);
    ASSERT_EQ(v39.size(), 10u);
    EXPECT_EQ(StreamTail(older, v39, Recon::kLoad, 39), 0);
    EXPECT_EQ(older->GetBaseOffsets()[0], 3);
    EXPECT_EQ(older->GetBaseOffsets()[1], 4);
    EXPECT_EQ(older->GetLeadPart(), lead);
}

TEST_F(MultiTileTest, LoadedOffsetsAndLeadIdsAreBoundedSoThatTheChainStaysWhole)
{
    struct Case {
        s32 offset;
        s16 leadId;
        s32 wantOffset;
        s32 wantLead;   // id of the part's lead after loading
        const char* what;
    };
    // Parts 1 (a lead with follower 2) and 3 (loaded into) exist; 5 does not.
    const Case cases[] = {
        {63, 1, 63, 1, "the largest offset and a lead"},
        {64, 1, 0, 1, "an offset past the lot map"},
        {INT_MIN, 0, 0, 3, "the lowest offset, no lead"},
        {-63, 5, -63, 3, "a lead that is missing"},
        {1, 3, 1, 3, "itself as lead"},
        {1, 2, 1, 1, "a follower as lead: its lead"},
    };
    TestPart* lead = Make(1, PartType(0x10, 0, 0));
    Make(2, PartType(0x11, 1, 0), lead);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPart* part = Make(3, PartType(0x12, 2, 0));
        recontest::Bytes bytes = Tail(58, {c.offset, 0, c.offset}, {c.offset, 0, 0}, c.leadId);
        EXPECT_EQ(StreamTail(part, bytes, Recon::kLoad, 58), 0);
        EXPECT_EQ(part->GetPlacedOffsets()[0], c.wantOffset);
        EXPECT_EQ(part->GetPlacedOffsets()[2], c.wantOffset);
        EXPECT_EQ(part->GetBaseOffsets()[0], c.wantOffset);
        EXPECT_EQ(part->GetLeadPart()->GetObjectId(), c.wantLead);
        EXPECT_LE(Chain(lead).size(), 3u);
        module.RemoveObject(3, 1);
        EXPECT_EQ(Chain(lead).size(), 2u);
    }

    // A lead told to follow its own follower keeps its group; a short record joins nothing.
    recontest::Bytes loop = Tail(58, {0, 0, 0}, {0, 0, 0}, 2);
    EXPECT_EQ(StreamTail(lead, loop, Recon::kLoad, 58), 0);
    EXPECT_TRUE(lead->IsLead());
    EXPECT_EQ(Chain(lead).size(), 2u);
    TestPart* cut = Make(3, PartType(0x12, 2, 0));
    recontest::Bytes shortTail = Tail(58, {0, 0, 0}, {0, 0, 0}, 1);
    shortTail.resize(25);
    EXPECT_NE(StreamTail(cut, shortTail, Recon::kLoad, 58), 0);
    EXPECT_TRUE(cut->IsLead());
}


// A whole part record at version 97: a generic body, then the group fields. A body that stores more container
// records than its bytes can hold is corrupt; its group fields are written right after the count, where a
// reader that went on would take them.
recontest::Bytes PartRecord(bool corruptBody, const recontest::Bytes& tail)
{
    recordtest::ObjectRecord body;
    body.enable = {};
    if (corruptBody) {
        body.occupants = {};
        body.slotCount = 32767;
    }
    recontest::Bytes bytes = body.Bytes(97);
    if (corruptBody)
        bytes.resize(bytes.size() - 2);   // the enable-table count, which the corrupt body never reaches
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

TEST_F(MultiTileTest, AfterACorruptBodyTheGroupFieldsAreNotReadAndThePartKeepsItsOffsetsAndGroup)
{
    struct Case {
        const char* what;
        bool corrupt;
        std::vector<s32> placed;   // after the load
        std::vector<s32> base;
        bool keepsLead;
    };
    const Case cases[] = {
        {"a sound body: the stored fields are taken", false, {5, 6, 7}, {3, 4, 5}, false},
        {"a corrupt body: nothing after it is taken", true, {-2, 1, 1}, {1, 2, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPart* lead = Make(1, PartType(0x10, 0, 0));
        TestPart* part = Make(2, PartType(0x11, 1, 2, 1), lead);
        lead->SetObjectData(1, 2);
        lead->UpdatePartOffsets();   // placed (-2, 1, 1)
        // Stored: other offsets, and no lead (the part would lead a group of its own).
        recontest::Bytes bytes = PartRecord(c.corrupt, Tail(97, {5, 6, 7}, {3, 4, 5}, 0));
        Recon load;
        load.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
        part->Stream(&load, 97, false);
        EXPECT_EQ(part->IsRecordCorrupt(), c.corrupt);
        EXPECT_EQ(std::vector<s32>(part->GetPlacedOffsets(), part->GetPlacedOffsets() + 3), c.placed);
        EXPECT_EQ(std::vector<s32>(part->GetBaseOffsets(), part->GetBaseOffsets() + 3), c.base);
        EXPECT_EQ(part->GetLeadPart(), c.keepsLead ? lead : part);
        EXPECT_EQ(Chain(lead).size(), c.keepsLead ? 2u : 1u);
        if (!c.corrupt) {
            EXPECT_EQ(load.GetPosition(), bytes.size()) << "a sound record is read to its end";
        }
        module.RemoveObject(2, 1);
        module.RemoveObject(1, 1);
    }
}

// An 'ObjM' blob of version 97 (12-byte header, then the packed Recon payload) whose entries are parts of the
// saved type 1: each record is the body, the group fields and the id state word, closed by a record marker.
struct SavedPart {
    s16 id;
    s16 fineX;
    bool corruptBody;
    std::vector<s32> placed;
    std::vector<s32> base;
    s16 leadId;
};

recontest::Bytes PartsBlob(const std::vector<SavedPart>& parts)
{
    recontest::Bytes bytes(8192, 0);
    ELE::Write32(&bytes[4], 97);
    ELE::Write32(&bytes[8], kObjectModuleTypeId);
    Recon recon;
    recon.Init(bytes.data() + 12, u32(bytes.size() - 12), Recon::kSave);
    u32 packed = 1;
    recon.StreamBool(packed);
    recon.EnablePacking();
    for (SavedPart p : parts) {
        s16 typeIndex = 1;
        recon.StreamShorts(&p.id, 1);
        recon.StreamShorts(&typeIndex, 1);
    }
    s16 end = 0;
    recon.StreamShorts(&end, 1);
    recon.BeginRecord();
    for (SavedPart p : parts) {
        recordtest::ObjectRecord body;
        body.second = p.fineX;
        if (p.corruptBody) {
            body.occupants = {};
            body.slotCount = 32767;
        }
        body.Write(recon, 97);
        recon.StreamLongs(p.placed.data(), 3);
        recon.StreamLongs(p.base.data(), 3);
        recon.StreamShorts(&p.leadId, 1);
        u32 state = 0x0001FFFF;
        recon.StreamWords(&state, 1);
        recon.BeginRecord();
    }
    s16 focus = 0;
    recon.StreamShorts(&focus, 1);
    u32 registered = 0;
    recon.StreamWords(&registered, 1);
    RefWString text;
    recon.StreamWideString(text);
    EXPECT_EQ(recon.GetError(), 0);
    bytes.resize(12 + recon.GetPosition());
    return bytes;
}

TEST_F(MultiTileTest, ACorruptPartRecordIsSkippedByItsMarkerAndTheNextPartReadsItsOwn)
{
    PartType(0x10, 0, 0);
    recontest::MemoryResFile file;
    // Part 1's body is corrupt; its stored fields name part 2 as its lead. Part 2 follows part 1.
    file.Put(kObjectModuleTypeId, 1,
             PartsBlob({{1, 11, true, {5, 6, 7}, {3, 4, 5}, 2}, {2, 22, false, {1, 0, 0}, {1, 0, 0}, 1}}));
    recontest::PutTypeIndex(file, {0x10});
    ASSERT_EQ(module.Load(file), 0);

    MultiTileWorldObject* first = MultiTileFacetOf(module.GetObjectById(1));
    MultiTileWorldObject* second = MultiTileFacetOf(module.GetObjectById(2));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->IsRecordCorrupt());
    EXPECT_EQ(first->GetPosition()->second, 11);
    EXPECT_EQ(std::vector<s32>(first->GetPlacedOffsets(), first->GetPlacedOffsets() + 3), (std::vector<s32>{0, 0, 0}));
    EXPECT_EQ(std::vector<s32>(first->GetBaseOffsets(), first->GetBaseOffsets() + 3), (std::vector<s32>{0, 0, 0}));
    EXPECT_FALSE(second->IsRecordCorrupt());
    EXPECT_EQ(second->GetPosition()->second, 22) << "the next record is read from its own marker";
    EXPECT_EQ(second->GetPlacedOffsets()[0], 1);
    EXPECT_EQ(second->GetBaseOffsets()[0], 1);
    EXPECT_EQ(Chain(first), (std::vector<MultiTileWorldObject*>{first, second}))
        << "part 1 kept its own group, which part 2 joined as its stored lead id says";
}

} // namespace multitileworldobject_test
