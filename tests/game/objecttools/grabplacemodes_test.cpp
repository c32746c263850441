// The grab tool and the place tool on the real object module, room manager and lot level: the pick list for
// several highlighted objects, taking away with the owner's answer and the rebuild of a structural object,
// putting back and leaving, the enter records, buying with the mark and the next copy facing the same way,
// and cancelling a purchase.
#include "objecttools_fixture.h"

#include "../interactors/world/rebuild_counting_lot.h"

namespace objecttools_test {
namespace {

// Adds to the base fixture a lot that counts its wall and floor rebuilds, loaded only by the cases
// that ask for it, and ready-made enter records whose events all end in the fixture's owner.
class ObjectModesTest : public ObjectToolTest {
protected:
    using CountingObjects = interactortest::RebuildCountingLot::CountingObjects;
    CountingObjects* LoadedLot() { return loaded.Load(); }
    void TearDown() override
    {
        // The lot is dropped before the base tears down; as a member it would otherwise outlive
        // that step and be destroyed only with the fixture object.
        loaded.Reset();
        ObjectToolTest::TearDown();
    }

    // Receive casts the user pointer straight back to Owner, so user and listener must be set as
    // this pair. The other fields keep their defaults, and a case changes what it needs before
    // Enter.
    GrabModeEnterParams GrabRecord()
    {
        GrabModeEnterParams record;
        record.user = &owner;
        record.listener = &Owner::Receive;
        return record;
    }
    PlaceModeEnterParams PlaceRecord(u32 catalogueId)
    {
        PlaceModeEnterParams record;
        record.user = &owner;
        record.listener = &Owner::Receive;
        record.catalogueId = catalogueId;
        // Cancelling is allowed by default here; the case about fixed purchases sets this back to
        // 0.
        record.cancellable = 1;
        return record;
    }
    // A catalogue entry: a type of its own whose objects may be picked up, deleted and turned.
    u32 CatalogueEntry(u32 typeId)
    {
        AddType({.typeId = typeId});
        return typeId;
    }

    interactortest::RebuildCountingLot loaded;
};

TEST_F(ObjectModesTest, TwoHighlightedObjectsGoToTheCataloguesPickListInsteadOfBeingPicked)
{
    ModelledObject* cup = Standing(1, 5, 5);
    ModelledObject* plate = Standing(2, 5, 5);
    ModelledObject* far = Standing(3, 9, 9);
    ASSERT_TRUE(cup && plate && far);
    InteractorManagerWorld tools;   // the lot's models come from the case
    struct Lot : InteractorManagerWorld {
        bool LotModels(std::vector<IKinInstance*>* out) const override
        {
            *out = models;
            return true;
        }
        std::vector<IKinInstance*> models;
    } lotModels;
    // The far model sits between the other two, so the expected list {cup, plate} shows both that
    // it is filtered out and that the order of the rest is kept.
    lotModels.models = {&cup->model, &far->model, &plate->model};
    InteractorManagerWorld::Install(&lotModels);
    GrabModeInteractor grab;
    grab.Enter(GrabRecord());
    // Standing gives each model a box one tile wide: (5.5, 5.5) lies inside the boxes of cup and
    // plate, which span 5 to 6, and outside the far one, which spans 9 to 10.
    grab.position[0] = 5.5f, grab.position[1] = 5.5f;
    grab.UpdateHighlights(lotModels.models);
    grab.OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
    ASSERT_EQ(world.pickLists.size(), 1u);
    EXPECT_EQ(world.pickLists[0], (std::vector<IKinInstance*>{&cup->model, &plate->model})) << "in the lot's order";
    EXPECT_FALSE(grab.GetHeld().IsHolding());
    EXPECT_EQ(Registered(5, 5) != 0, true) << "nothing picked";

    // The player chooses the plate from the HUD menu's list.
    grab.ChooseTarget(2);
    EXPECT_EQ(grab.GetHeld().GetObject(), plate);

    grab.GetHeld().Return();
    // Standing set field 43 to 2 | 8. Bit value 2 is what the grab test needs; value 8 alone does
    // not let the plate be picked.
    plate->SetObjectData(43, 8);   // now only the cup passes the grab test
    // The object was returned through GetHeld and not by a command to the tool, so the case sets
    // the cursor state itself before highlighting again.
    grab.SetShowCursor(1);
    grab.UpdateHighlights(lotModels.models);
    grab.OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
    EXPECT_EQ(grab.GetHeld().GetObject(), cup) << "one highlighted: picked at once";
    EXPECT_EQ(world.pickLists.size(), 1u);
    // The installed world is a local of this case, so it is taken out before it goes out of scope.
    InteractorManagerWorld::Install(nullptr);
}

TEST_F(ObjectModesTest, TakingAwayNeedsAMovableObjectAndTheOwnersYes)
{
    CountingObjects* objects = LoadedLot();
    // Each row gives the two object fields and the owner's answer, then the outcome. Bit value 8
    // in field 43 permits the taking away, answer 1 confirms it, and field 16 set to 1 makes the
    // deletion rebuild walls and floors.
    struct Case {
        const char* name;
        s16 field43;
        u32 answer;
        s16 field16;
        bool deleted;
        u32 rebuilds;
    } cases[] = {
        {"may not be moved", 2, 1, 0, false, 0},
        {"the owner says no", 2 | 8, 0, 0, false, 0},
        {"taken", 2 | 8, 1, 0, true, 0},
        {"taken, structural: walls and floors rebuilt", 2 | 8, 1, 1, true, 1},
    };
    s32 id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The id grows by 2 a round, so the four shelves have ids 1, 3, 5 and 7 and stand on tiles
        // (5, 8), (7, 8), (9, 8) and (11, 8), apart from each other.
        ModelledObject* shelf = Standing(id, 4 + id, 8);
        ASSERT_TRUE(shelf);
        GrabModeInteractor grab;
        grab.Enter(GrabRecord());
        grab.PickUpById(s16(id));
        ASSERT_TRUE(grab.GetHeld().IsHolding());
        // The fields change only after the pick-up, so every row starts with an object in hand and
        // the row's values bear on the taking away alone.
        shelf->SetObjectData(43, c.field43);
        shelf->SetObjectData(16, c.field16);
        // Clears the events of the previous row. The record holds the owner's address, which
        // assignment leaves the same, so the tool still reports here.
        owner = Owner();
        owner.result = c.answer;
        world.sounds.clear();
        // The counter runs on across rows, so only the difference from this point is compared.
        const u32 before = objects->rebuilds;
        grab.OnCommandPressed(EICMD_ACCEPT_2, 1.0f);
        EXPECT_EQ(module.GetObjectById(id) == nullptr, c.deleted);
        EXPECT_EQ(world.sounds, std::vector<u32>{c.deleted ? HeldObject::kSoundPickedUp : HeldObject::kSoundRefused});
        EXPECT_EQ(grab.GetHeld().IsHolding(), !c.deleted);
        EXPECT_EQ(grab.GetShowCursor(), c.deleted ? 1u : 0u);
        EXPECT_EQ(objects->rebuilds - before, c.rebuilds);
        // Without bit value 8 the tool refuses before it calls the listener, so no event may be
        // recorded.
        if (c.field43 & 8) {
            EXPECT_EQ(owner.kinds, std::vector<s32>{GrabPlaceEvent::kTakeAway});
            EXPECT_EQ(owner.objects, std::vector<WorldObjectImpl*>{shelf});
        } else {
            EXPECT_TRUE(owner.kinds.empty()) << "the owner is not asked";
        }
        // A refused object is still in hand and goes back to the lot before the tool goes out of
        // scope.
        if (!c.deleted)
            grab.GetHeld().Return();
        id += 2;
    }
}

TEST_F(ObjectModesTest, AnOwnerThatDiscardsTheObjectDuringTheCallIsNotFollowedByASecondDeletion)
{
    ModelledObject* lamp = Standing(1, 5, 5);
    ASSERT_TRUE(lamp);
    GrabModeInteractor grab;
    grab.Enter(GrabRecord());
    grab.PickUpById(1);
    owner.result = 0;
    // Receive writes the answer into the event before it runs this callback, so the tool comes
    // back to answer 0 with its hand already empty.
    owner.during = [&] { grab.DiscardHeld(); };   // the catalogue sells it from its dialog
    world.sounds.clear();
    grab.OnCommandPressed(EICMD_ACCEPT_2, 1.0f);
    EXPECT_EQ(module.GetObjectById(1), nullptr);
    EXPECT_FALSE(grab.GetHeld().IsHolding());
    EXPECT_EQ(grab.GetShowCursor(), 1u);
    // Neither sound is played: the answer 0 is not treated as a refusal once the object is gone.
    EXPECT_TRUE(world.sounds.empty());
}

TEST_F(ObjectModesTest, CancelPutsTheHeldObjectBackOrLeaves)
{
    ModelledObject* chair = Standing(1, 5, 5);
    ASSERT_TRUE(chair);
    GrabModeInteractor grab;
    grab.Enter(GrabRecord());
    grab.PickUpById(1);
    grab.position[0] = 10.5f, grab.position[1] = 10.5f;
    // Setting the position moves nothing by itself; the held object follows the cursor in the
    // tool's update.
    Frame(grab);
    ASSERT_TRUE(StandsOn(chair, 10, 10));
    // The owner's answer is still the default 0, and the object goes back all the same. The next
    // cancel finds the hand empty and sends kLeave instead.
    grab.OnCommandPressed(EICMD_CANCEL, 1.0f);
    EXPECT_EQ(owner.kinds, std::vector<s32>{GrabPlaceEvent::kPutBack});
    EXPECT_TRUE(StandsOn(chair, 5, 5)) << "back where it was";
    EXPECT_EQ(Registered(10, 10), 0);
    EXPECT_FALSE(grab.GetHeld().IsHolding());
    EXPECT_EQ(grab.GetShowCursor(), 1u);
    grab.OnCommandPressed(EICMD_CANCEL, 1.0f);
    EXPECT_EQ(owner.kinds, (std::vector<s32>{GrabPlaceEvent::kPutBack, GrabPlaceEvent::kLeave}));
}

TEST_F(ObjectModesTest, TheGrabRecordPlacesTheCursorAndTakesItsObjectIntoHand)
{
    ModelledObject* vase = Standing(1, 7, 7);
    ASSERT_TRUE(vase);
    GrabModeEnterParams record = GrabRecord();
    record.usePosition = 1;
    record.x = 3.25f, record.y = 4.5f, record.z = 0.75f;
    GrabModeInteractor grab;
    grab.AttachVisuals();
    EXPECT_STREQ(grab.GetInputName(), "Interactor-Grabmode");
    grab.Enter(record);
    EXPECT_FLOAT_EQ(grab.position[0], 3.25f);
    EXPECT_FLOAT_EQ(grab.position[1], 4.5f);
    EXPECT_FLOAT_EQ(grab.position[2], 0.75f);
    EXPECT_FALSE(grab.GetHeld().IsHolding());

    GrabModeInteractor other;
    // With usePosition at 0 the coordinates still in the record are ignored, and taking the vase
    // at (7, 7) does not move the cursor to it either.
    record.usePosition = 0;
    record.objectId = 1;
    other.Enter(record);
    EXPECT_EQ(other.GetHeld().GetObject(), vase);
    EXPECT_FLOAT_EQ(other.position[0], 1.0f) << "without a camera the cursor starts at the lot's corner";
    other.DetachVisuals();
    grab.DetachVisuals();
}

TEST_F(ObjectModesTest, AGrabToolHoldingAnObjectTakesNoSecond)
{
    ModelledObject* a = Standing(1, 5, 5);
    ModelledObject* b = Standing(2, 7, 5);
    ASSERT_TRUE(a && b);
    GrabModeInteractor grab;
    // Picking up by id works without Enter, so this tool has no owner to report to.
    grab.PickUpById(1);
    world.sounds.clear();
    grab.ChooseTarget(2);
    EXPECT_EQ(grab.GetHeld().GetObject(), a);
    EXPECT_EQ(world.sounds, std::vector<u32>{HeldObject::kSoundRefused});
    EXPECT_EQ(Registered(7, 5), 2) << "the second still stands";
}

TEST_F(ObjectModesTest, ABuyMarksTheObjectAndAYesBringsTheNextCopyFacingTheSameWay)
{
    const u32 entry = CatalogueEntry(0x7100);
    PlaceModeInteractor place;
    place.AttachVisuals();
    EXPECT_STREQ(place.GetInputName(), "Interactor-Placemode");
    place.Enter(PlaceRecord(entry));
    WorldObjectImpl* first = place.GetHeld().GetObject();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetObjectType()->GetTypeId(), entry);
    EXPECT_EQ(place.GetShowCursor(), 0u);
    EXPECT_EQ(MarkerParts().size(), 1u);
    // The tool makes the copy itself, so the fields that let it stand on the ground floor are set
    // afterwards, before the purchase is tried.
    MakePlaceable(first);
    first->SetObjectData(23, 2);
    place.OnCommandPressed(EICMD_CURSOR_ROTATE_CW, 1.0f);
    // Field 1 holds the direction in eighths of a turn, and field 23 the step. One clockwise step
    // of 2 from 0 wraps round to 6.
    ASSERT_EQ(first->GetObjectData(1), 6);
    place.position[0] = 6.5f, place.position[1] = 6.5f;
    Frame(place);
    // For a purchase the answer says whether another copy is wanted: 1 brings the next one, and 0
    // further down empties the tool though that purchase is reported too.
    owner.result = 1;
    place.OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
    EXPECT_TRUE(StandsOn(first, 6, 6));
    EXPECT_NE(first->GetObjectData(8) & 0x4000, 0) << "marked as bought from the catalogue";
    EXPECT_EQ(owner.kinds, std::vector<s32>{PurchaseEvent::kBought});
    EXPECT_EQ(owner.catalogueIds, std::vector<u32>{entry});
    WorldObjectImpl* second = place.GetHeld().GetObject();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "a new copy";
    EXPECT_EQ(second->GetObjectData(1), 6) << "facing as the first was placed";
    // The case left keepDirection unset; the tool wrote it and the direction into its own record
    // when the first copy was bought.
    EXPECT_EQ(place.GetRecord().keepDirection, 1u);
    EXPECT_EQ(place.GetRecord().direction, 6);
    EXPECT_EQ(MarkerParts().size(), 1u) << "one marker, the new copy's";

    MakePlaceable(second);
    place.position[0] = 8.5f;
    Frame(place);
    owner.result = 0;
    place.OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
    EXPECT_FALSE(place.GetHeld().IsHolding()) << "no more: the tool is empty";
    EXPECT_EQ(place.GetShowCursor(), 1u);
    place.OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
    place.OnCommandPressed(EICMD_CANCEL, 1.0f);
    // The two events are the two purchases; the accept and cancel after them add none.
    EXPECT_EQ(owner.kinds.size(), 2u) << "with nothing held A and B do nothing";
    place.DetachVisuals();
}

TEST_F(ObjectModesTest, APlaceRecordThatKeepsTheDirectionTurnsTheNewObjectCounterClockwise)
{
    // Enter makes the object and turns it in one call, so the case cannot set the step in between.
    // This type sets field 23 while it is being initialised.
    struct Turning : recording::RecordingObject {
        using RecordingObject::RecordingObject;
        void InitAfterCreate() override
        {
            RecordingObject::InitAfterCreate();
            SetObjectData(23, 2);
        }
    };
    InstallObjectMakers([](ObjectType* type, ObjectModuleImpl* owner) -> WorldObjectImpl* { return new Turning(type, owner); });
    const u32 entry = CatalogueEntry(0x7200);
    PlaceModeEnterParams record = PlaceRecord(entry);
    record.keepDirection = 1;
    record.direction = 6;
    PlaceModeInteractor place;
    place.Enter(record);
    ASSERT_TRUE(place.GetHeld().IsHolding());
    EXPECT_EQ(place.GetHeld().GetObject()->GetObjectData(1), 6);
    // Each step adds 2, so the direction goes 0, 2, 4, 6 with one sound a step.
    EXPECT_EQ(std::count(world.sounds.begin(), world.sounds.end(), HeldObject::kSoundRotated), 3)
        << "three counter-clockwise quarter turns from 0";
}

TEST_F(ObjectModesTest, APurchaseIsCancelledOnlyWhenTheRecordAllowsIt)
{
    CountingObjects* objects = LoadedLot();
    const u32 entry = CatalogueEntry(0x7300);
    PlaceModeEnterParams record = PlaceRecord(entry);
    record.cancellable = 0;
    PlaceModeInteractor place;
    place.Enter(record);
    WorldObjectImpl* held = place.GetHeld().GetObject();
    ASSERT_NE(held, nullptr);
    // The object itself may be deleted, so only the record's cancellable flag can be what stops
    // the cancel.
    held->SetObjectData(43, 2 | 8);
    held->SetObjectData(16, 1);
    place.OnCommandPressed(EICMD_CANCEL, 1.0f);
    EXPECT_TRUE(place.GetHeld().IsHolding()) << "a fixed entry cannot be cancelled";
    EXPECT_TRUE(owner.kinds.empty());

    PlaceModeInteractor cancellable;
    cancellable.Enter(PlaceRecord(entry));
    WorldObjectImpl* other = cancellable.GetHeld().GetObject();
    ASSERT_NE(other, nullptr);
    // The id is kept because the cancel deletes the object, and the pointer may not be used after
    // that.
    const s16 otherId = other->GetObjectId();
    other->SetObjectData(43, 2 | 8);
    other->SetObjectData(16, 1);
    const u32 before = objects->rebuilds;
    cancellable.OnCommandPressed(EICMD_CANCEL, 1.0f);
    EXPECT_EQ(owner.kinds, std::vector<s32>{PurchaseEvent::kCancelled});
    EXPECT_FALSE(cancellable.GetHeld().IsHolding());
    EXPECT_EQ(module.GetObjectById(otherId), nullptr) << "deleted";
    EXPECT_EQ(cancellable.GetShowCursor(), 1u);
    EXPECT_GE(objects->rebuilds - before, 1u) << "a structural object: walls and floors rebuilt";
    // The first tool still holds the object whose cancel was refused, so it is discarded here.
    place.GetHeld().Discard();
}

TEST_F(ObjectModesTest, AFixedEntrysObjectTakesTheSelectionsValueAsItsAttributeZero)
{
    const u32 entry = CatalogueEntry(0x7400);
    world.fixedEntry = true;
    PlaceModeInteractor place;
    place.Enter(PlaceRecord(entry));
    ASSERT_TRUE(place.GetHeld().IsHolding());
    // 77 is what the fixture's SelectionValue returns; the second tool, entered with fixedEntry
    // off, leaves the attribute at 0.
    EXPECT_EQ(place.GetHeld().GetObject()->GetAttribute(0), 77);
    world.fixedEntry = false;
    PlaceModeInteractor plain;
    plain.Enter(PlaceRecord(entry));
    ASSERT_TRUE(plain.GetHeld().IsHolding());
    EXPECT_EQ(plain.GetHeld().GetObject()->GetAttribute(0), 0);
}

TEST_F(ObjectModesTest, AnUnknownCatalogueEntryLeavesThePlaceToolEmptyWithThePlainCursor)
{
    PlaceModeInteractor place;
    // No type was added under this id, so no object can be made, and no footprint marker appears
    // either.
    place.Enter(PlaceRecord(0x7FFF));
    EXPECT_FALSE(place.GetHeld().IsHolding());
    EXPECT_EQ(place.GetShowCursor(), 1u);
    EXPECT_TRUE(MarkerParts().empty());
}

TEST(ObjectToolMaker, TheGameMakesTheGrabAndPlaceToolsForKinds2And6)
{
    std::unique_ptr<Interactor> grab(MakeObjectTool(kInteractorGrab));
    std::unique_ptr<Interactor> place(MakeObjectTool(kInteractorPlace));
    // A dynamic_cast of a null pointer gives null, so this check fails both when nothing is made
    // and when the wrong tool is.
    EXPECT_NE(dynamic_cast<GrabModeInteractor*>(grab.get()), nullptr);
    EXPECT_NE(dynamic_cast<PlaceModeInteractor*>(place.get()), nullptr);
    for (s32 kind : {0, 1, 3, 4, 5, 7})
        EXPECT_EQ(std::unique_ptr<Interactor>(MakeObjectTool(kind)), nullptr) << kind;
}

} // namespace
} // namespace objecttools_test
