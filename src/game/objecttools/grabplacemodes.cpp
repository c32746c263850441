// The grab tool and the place tool (see objecttools/grabplaceinteractor.h).
#include "objecttools/grabplaceinteractor.h"

#include "characters/kininstance.h"
#include "interactors/interactormanager.h"
#include "interactors/world/interactorobjects.h"
#include "objecttools/objecttoolworld.h"
#include "simulator/objects/objectdata.h"
#include "simulator/objects/worldobjectimpl.h"

namespace {

// Turns button commands into the steps of two tools that each work on one held object. The grab
// tool picks up a lit object, then drops it, puts it back or gives it away; the place tool creates
// an object, drops it and may go round again with another. Both clear showCursor when an object
// comes into the hand, which hides the plain cursor, and set it again when the work ends. Outcomes
// go to the listener as events, and for a take-away or a purchase the result it leaves in the
// event decides what follows.
constexpr s32 kFieldFlags = 8;
constexpr s32 kMaxFacingTurns = 4;

bool IsStructural(const WorldObjectImpl* object)
{
    return object && object->GetObjectData(GrabPlaceInteractor::kFieldStructural) == 1;
}

template <class Record> Record CopyRecord(const InteractorEnterParams& params)
{
    // A caller may pass a plain base record instead of the tool's own type. The tool's extra
    // fields then keep their defaults, so the grab tool enters with no object id and no set
    // position.
    if (const auto* own = dynamic_cast<const Record*>(&params))
        return *own;
    Record record;
    record.player = params.player;
    record.user = params.user;
    record.listener = params.listener;
    return record;
}

} // namespace

Interactor* MakeObjectTool(s32 kind)
{
    switch (kind) {
    case kInteractorGrab:  return new GrabModeInteractor();
    case kInteractorPlace: return new PlaceModeInteractor();
    default:               return nullptr;
    }
}

// ---- Grab mode ---------------------------------------------------------------------------------------------

GrabModeInteractor::GrabModeInteractor() : GrabPlaceInteractor(kInteractorGrab, kInputName) {}

void GrabModeInteractor::Enter(const InteractorEnterParams& params)
{
    GrabPlaceInteractor::Enter(params);
    record = CopyRecord<GrabModeEnterParams>(params);
    record.kind = kInteractorGrab;
    // The base has just put the cursor at the camera's focus, so a requested position has to be
    // written after it.
    if (record.usePosition != 0)
        position[0] = record.x, position[1] = record.y, position[2] = record.z;
    if (record.objectId != 0)
        PickUpById(record.objectId);
}

void GrabModeInteractor::PickUpById(s16 id)
{
    ObjectToolWorld& world = ObjectToolWorld::Get();
    // A second object is not taken while one is in hand: the first would be left off the lot.
    if (held.IsHolding() || !held.PickUp(id)) {
        world.PlaySound(HeldObject::kSoundRefused);
        return;
    }
    showCursor = 0;
    world.PlaySound(HeldObject::kSoundPickedUp);
    if (world.HasCatalogue())
        world.ShowHeldObject(s32(player), held.GetObject());
}

void GrabModeInteractor::PickUpAtCursor()
{
    // This must match the bit UpdateHighlights sets, because what is lit for this player is
    // exactly what can be taken.
    const u32 bit = player == 0 ? kHighlightPlayer0 : kHighlightOthers;
    std::vector<IKinInstance*> all, lit;
    InteractorManagerWorld::Get().LotModels(&all);
    for (IKinInstance* model : all)
        if (model && (model->GetCursorFlags() & bit) != 0 && model->GetOwnerObject())
            lit.push_back(model);
    if (lit.size() == 1) {
        PickUpById(lit.front()->GetOwnerObject()->GetObjectId());
        return;
    }
    // With several lit objects the player chooses from a list, and the choice comes back through
    // ChooseTarget. With none lit, the press has no effect.
    if (lit.size() > 1) {
        ResetAxes();
        ObjectToolWorld& world = ObjectToolWorld::Get();
        if (world.HasCatalogue())
            world.OfferPickList(s32(player), lit);
    }
}

void GrabModeInteractor::TakeAway()
{
    ObjectToolWorld& world = ObjectToolWorld::Get();
    WorldObjectImpl* object = held.GetObject();
    // An object that may not be moved is refused before the owner hears of it.
    if (!InteractorUtil::CanMoveObject(object)) {
        world.PlaySound(HeldObject::kSoundRefused);
        return;
    }
    GrabPlaceEvent event(GrabPlaceEvent::kTakeAway, object);
    NotifyListener(event);
    // The owner may have dealt with the object itself during the call (sold and discarded it).
    if (held.GetObject() != object)
        return;
    // A zero result, which is also what remains when nobody listens, leaves the object in the
    // hand.
    if (event.result == 0) {
        world.PlaySound(HeldObject::kSoundRefused);
        return;
    }
    // Read before Discard deletes the object. The walls are refreshed afterwards, when it is gone,
    // hence the null argument.
    const bool structural = IsStructural(object);
    held.Discard();
    showCursor = 1;
    world.PlaySound(HeldObject::kSoundPickedUp);
    if (structural)
        InteractorUtil::RefreshWallsIfStructural(nullptr);
}

void GrabModeInteractor::OnCommandPressed(s32 command, f32)
{
    const bool holding = held.IsHolding();
    switch (command) {
    case EICMD_ACCEPT_1:
        if (!holding) {
            // A refused drop sends no event and leaves the object in the hand with the cursor
            // hidden, so the player can try another tile.
            PickUpAtCursor();
        } else if (held.Drop()) {
            GrabPlaceEvent event(GrabPlaceEvent::kDropped);
            NotifyListener(event);
            showCursor = 1;
        }
        break;
    case EICMD_ACCEPT_2:
        if (holding)
            TakeAway();
        break;
    case EICMD_CANCEL:
        if (holding) {
            GrabPlaceEvent event(GrabPlaceEvent::kPutBack);
            // The owner hears of the put-back while the object is still in the hand; Return then
            // restores it.
            NotifyListener(event);
            held.Return();
        } else {
            GrabPlaceEvent event(GrabPlaceEvent::kLeave);
            NotifyListener(event);
        }
        showCursor = 1;
        break;
    default:
        TurnHeld(command);
        break;
    }
}

// ---- Place mode --------------------------------------------------------------------------------------------

PlaceModeInteractor::PlaceModeInteractor() : GrabPlaceInteractor(kInteractorPlace, kInputName) {}

void PlaceModeInteractor::Enter(const InteractorEnterParams& params)
{
    GrabPlaceInteractor::Enter(params);
    const PlaceModeEnterParams copy = CopyRecord<PlaceModeEnterParams>(params);
    BeginPlacing(&copy);
}

void PlaceModeInteractor::BeginPlacing(const PlaceModeEnterParams* params)
{
    if (!params)
        return;
    // Place passes the tool's own record back in for a repeat, and that needs no copy.
    if (params != &record)
        record = *params;
    record.kind = kInteractorPlace;
    // If nothing could be created, or the hand is already full, the cursor flag is left as it was.
    if (!held.CreateForPlacement(record.catalogueId, record.variant, s32(player)))
        return;
    // A turn adds 2 to the direction and wraps after 6, so going from 0 to 4 takes two turns. Four
    // turns visit all four sides, and the limit ends the loop for a direction that is not among
    // them.
    if (record.keepDirection != 0)
        for (s32 turn = 0; turn < kMaxFacingTurns; ++turn) {
            if (held.GetObject()->GetObjectData(ObjectData::kFieldDirection) == record.direction)
                break;
            held.Rotate(false);
        }
    showCursor = 0;
}

void PlaceModeInteractor::Place()
{
    WorldObjectImpl* object = held.GetObject();
    // Read before the drop, so that a following object of the same entry can start with the facing
    // the player chose.
    const s16 direction = object->GetObjectData(ObjectData::kFieldDirection);
    if (!held.Drop())
        return;
    // Drop lets go of the object without deleting it, so the local pointer can still be used. The
    // flag is ORed in to keep the field's other bits.
    object->SetObjectData(kFieldFlags, s16(u16(object->GetObjectData(kFieldFlags)) | u16(kBoughtFromCatalogue)));
    PurchaseEvent event(PurchaseEvent::kBought, record.catalogueId);
    // The hand is already empty at this point, which BeginPlacing needs: CreateForPlacement
    // refuses while an object is held.
    NotifyListener(event);
    if (event.result == 0) {
        showCursor = 1;
        return;
    }
    record.keepDirection = 1;
    record.direction = direction;
    BeginPlacing(&record);
}

void PlaceModeInteractor::CancelPurchase()
{
    PurchaseEvent event(PurchaseEvent::kCancelled, record.catalogueId);
    // Sent before the object is deleted. The result is not read, so the owner cannot stop the
    // cancellation here.
    NotifyListener(event);
    const bool structural = IsStructural(held.GetObject());
    held.Discard();
    if (structural)
        InteractorUtil::RefreshWallsIfStructural(nullptr);
    showCursor = 1;
}

void PlaceModeInteractor::OnCommandPressed(s32 command, f32)
{
    const bool holding = held.IsHolding();
    switch (command) {
    case EICMD_ACCEPT_1:
        if (holding)
            Place();
        break;
    case EICMD_CANCEL:
        // When the record does not allow cancelling, the press is ignored and the object stays in
        // the hand.
        if (holding && record.cancellable != 0)
            CancelPurchase();
        break;
    default:
        TurnHeld(command);
        break;
    }
}
