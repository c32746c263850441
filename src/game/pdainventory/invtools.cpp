// The cursor tools the inventory starts (place, grab, walls, wallpaper, floors) and what their results do to
// the inventory and the counts the movie shows (see invtarget.h).
#include <cstdio>

#include "buildtools/floorpainter.h"
#include "buildtools/wallmanipulator.h"
#include "buildtools/wallpainter.h"
#include "camera/cameradirector.h"
#include "camera/lotcamera.h"
#include "household/inventory.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "interactors/interactormanager.h"
#include "interactors/world/interactorworld.h"
#include "objecttools/grabplaceinteractor.h"
#include "pdainventory/invshared.h"
#include "pdainventory/invtarget.h"
#include "registry/gameoptions.h"
#include "registry/gameregistry.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/worldobjectimpl.h"
#include "ui/base/uidb.h"
#include "ui/framework/targets/uishaderregistry.h"

using namespace invshared;

namespace {

// Starts the cursor tools for one player and turns their events into inventory changes. A launcher
// fills an enter record with the screen and a static receiver, then asks the interactor manager
// for the tool; the receiver looks the screen up again and calls the matching result handler.
// Placing falls back to grabbing when the stack or the fire code limit is used up. The wall,
// wallpaper and floor tools share the active flag and the displayed count, and finishing one
// starts the next. Leaving any of them goes through ExitTool, which returns the player to
// browsing.
constexpr const char* kToolThumbnailName = "InvBldItem";
constexpr u32 kWallThumbnail = 0xDED7B027;
constexpr u32 kWallpaperThumbnail = 0x40A0D40C;
constexpr u32 kFloorThumbnail = 0x743236FB;
constexpr s32 kUnlimitedWalls = -1;            // 0xFFFFFFFF: walls and wallpaper in catalogue mode
constexpr s32 kUnlimitedFloors = 0x7FFFFFFF;
constexpr s32 kFieldColour = 55;               // an object's data field: its colour index in the low byte

bool AllMoveable() { return gGameOptions && gGameOptions->enable_all_objects_moveable != 0; }
bool CatalogueOn() { return gGameOptions && gGameOptions->enable_object_catalog != 0; }

// The user pointer is passed through FindLive and not cast directly, so an event for a screen it
// does not find is dropped, as is a null event.
template <void (INVTarget::*Handler)(const InteractorEvent&)> void Receive(void* user, const void* event)
{
    INVTarget* target = INVTarget::FindLive(user);
    if (target && event)
        (target->*Handler)(*static_cast<const InteractorEvent*>(event));
}
// Used for place and grab, whose handlers write an answer into the event's result. The const is
// cast away for that, so the sender must pass an event object that is really writable.
template <void (INVTarget::*Handler)(InteractorEvent&)> void ReceiveMutable(void* user, const void* event)
{
    INVTarget* target = INVTarget::FindLive(user);
    if (target && event)
        (target->*Handler)(*static_cast<InteractorEvent*>(const_cast<void*>(event)));
}

template <class Record> void Address(Record& record, INVTarget* target, InteractorEnterParams::Listener listener)
{
    record.user = target;
    record.listener = listener;
}

} // namespace

// ---- Cameras and counts ----

void INVTarget::SetToolCamera()
{
    if (LotCamera* camera = LotCamera::ForPlayer(Player())) {
        if (InteractorUtil::IsPlayerBusy(Player()) && gGameRegistry)
            if (CameraDirector* director = gGameRegistry->GetCameraDirector(Player()))
                director->Release();
        camera->SetControlMode(0);
    }
    SetCatalogueWord(kToolRunning);
}

void INVTarget::SetBrowseCamera()
{
    if (LotCamera* camera = LotCamera::ForPlayer(Player()))
        camera->SetControlMode(2);
    SetCatalogueWord(kBrowsing);
}

// The UI name carries no player digit, so a screen of either player writes the same string. In
// catalogue mode the unlimited budgets, -1 or 0x7FFFFFFF, pass through here unchanged.
void INVTarget::SetToolCount(s32 count)
{
    mToolItemCount = count;
    UIDB::SetString("INV_BLD_item_count", Decimal(count).c_str());
}

void INVTarget::ReleaseInteractor() { InteractorManager::Instance()->RequestNone(Player()); }

// A tool ended by exit: the movie hears it once, the cells are emptied, the player goes back to browsing.
void INVTarget::ExitTool()
{
    mExitPlaceMode = 1;
    ClearCells();
    ReleaseInteractor();
    SetBrowseCamera();
}

// A missing inventory or entry counts as 0 units, which gives the tool a budget of 0 outside
// catalogue mode.
s32 INVTarget::BuildUnits(s8 subtype, u32 id) const
{
    const InventoryItem* entry = mInventory ? mInventory->FindBySubtypeAndId(subtype, id) : nullptr;
    return entry ? entry->GetCount() : 0;
}

// The sign of delta picks the direction: 5 adds five units, -3 removes three. Zero does nothing,
// so callers may pass empty results on.
void INVTarget::AddBuild(s8 subtype, u32 id, s32 delta)
{
    if (!mInventory || delta == 0)
        return;
    if (delta > 0)
        mInventory->AddIngredient(subtype, id, delta);
    else
        mInventory->RemoveBySubtypeAndId(subtype, id, -delta);
}

// ---- The grab-mode layer ----

void INVTarget::PushGrabModeFilter()
{
    EController* controller = EPlayerPorts::GetController(Player());
    // A second push is ignored while a layer is held, since overwriting the handle would leave the
    // first layer with no way to pop it.
    if (!controller || mGrabFilterHandle != 0)
        return;
    u32 claimed = kButtonStick0Group | kButtonA | kButtonB;
    if (!AllMoveable())
        claimed |= kButtonPadUp | kButtonPadRight | kButtonPadDown | kButtonPadLeft;
    mGrabFilterHandle = controller->PushFocus(claimed, "Inventory: Grab Mode Filter", 100);
}

void INVTarget::PopGrabModeFilter()
{
    if (EController* controller = EPlayerPorts::GetController(Player()))
        if (mGrabFilterHandle != 0)
            controller->PopFocus(mGrabFilterHandle);
    // Cleared even when the controller is gone, so that a later push is not blocked by a stale
    // handle.
    mGrabFilterHandle = 0;
}

bool INVTarget::OpenObjectMenu(const std::vector<IKinInstance*>& models) { return mMenu.OpenObjectList(models); }

// ---- Launchers ----

void INVTarget::PlaceFromCatalogue(ObjectType* type) { PostPlace(type, 0); }

// At a fire code usage of 1.0 or more nothing further is placed and the grab tool starts in its
// place; at 0.99 the object still goes to the place tool.
void INVTarget::PlaceFromInventory(ObjectType* type, u8 colour)
{
    if (FireCodeUsage() >= 1.0f)
        StartGrabTool();
    else
        PostPlace(type, colour);
}

void INVTarget::PostPlace(ObjectType* type, u8 colour)
{
    if (!type)
        return;
    // The tool's pick list starts from an empty, closed menu.
    mMenu.Bind(this, Player());
    // Type and colour are remembered because OnPlaceResult takes the unit out of the inventory by
    // these two fields, not by anything in the event.
    mPlacingTypeId = type->GetTypeId();
    mPlacingColor = colour;
    PlaceModeEnterParams record;
    Address(record, this, &ReceiveMutable<&INVTarget::OnPlaceResult>);
    record.catalogueId = mPlacingTypeId;
    record.variant = colour;
    record.cancellable = 1;
    InteractorManager::Instance()->RequestInteractorWith<PlaceModeEnterParams>(Player(), kInteractorPlace, record);
    SetToolCamera();
}

void INVTarget::StartGrabTool()
{
    mMenu.Bind(this, Player());
    GrabModeEnterParams record;
    Address(record, this, &ReceiveMutable<&INVTarget::OnGrabResult>);
    InteractorManager::Instance()->RequestInteractorWith<GrabModeEnterParams>(Player(), kInteractorGrab, record);
    SetToolCamera();
}

void INVTarget::StartWallTool(const u32* fenceIndex, u32 mode)
{
    WallManipulatorEnterParams record;
    Address(record, this, &Receive<&INVTarget::OnWallResult>);
    // Mode 1 asks for removal. The passThrough value is the wall tool's id for plain walls or the
    // fence's table position; ApplyWallResult tells the two apart by the same values in the
    // event's flag.
    record.remove = mode == 1 ? 1 : 0;
    record.passThrough = kWallToolId;
    s32 units = 0;
    if (fenceIndex) {
        const FenceStyleRecordView style = CatalogRecordTables::Get()->FenceStyle(*fenceIndex);
        // The style is written to a member and not a local array because the record holds only a
        // pointer to it, which must stay valid after this method returns.
        style.FillToolRecord(mFenceRecord);
        record.fence = 1;
        record.patternRecord = mFenceRecord;
        record.passThrough = *fenceIndex;
        units = BuildUnits(kFence, *fenceIndex);
    } else {
        units = BuildUnits(kWallTool, kWallToolId);
    }
    // With 7 units owned the tool may use 7 and the movie shows 7; in catalogue mode the stock is
    // not consulted.
    record.budget = CatalogueOn() ? kUnlimitedWalls : units;
    SetToolCamera();
    mToolActive = 1;
    SetToolCount(record.budget);
    BindShader(kToolThumbnailName, kWallThumbnail);
    InteractorManager::Instance()->RequestInteractorWith<WallManipulatorEnterParams>(Player(), kInteractorWall, record);
}

void INVTarget::StartWallpaperTool(const u32* index, u32 mode)
{
    WallPainterEnterParams record;
    Address(record, this, &Receive<&INVTarget::OnWallpaperResult>);
    record.sell = mode == 1 ? 1 : 0;
    record.covering = index ? *index : 0;
    record.passThrough = record.covering;
    // Units are looked up only for a given wallpaper outside mode 1. The call that follows a
    // finished wall tool, with null and mode 1, therefore gets a budget of 0 unless catalogue mode
    // is on.
    const s32 units = index && mode != 1 ? BuildUnits(kWallpaper, *index) : 0;
    record.budget = CatalogueOn() ? kUnlimitedWalls : units;
    SetToolCamera();
    mToolActive = 1;
    SetToolCount(record.budget);
    BindShader(kToolThumbnailName, kWallpaperThumbnail);
    InteractorManager::Instance()->RequestInteractorWith<WallPainterEnterParams>(Player(), kInteractorWallPainter,
                                                                                  record);
}

void INVTarget::StartFloorTool(const u32* index, u32 mode)
{
    FloorPainterEnterParams record;
    Address(record, this, &Receive<&INVTarget::OnFloorResult>);
    record.pattern = index ? *index : 0;
    // The tool reports through this list and not through event amounts, so the list has to outlive
    // the tool; EndFloorTool empties it. Paint is set for mode 0 alone.
    record.results = &mFloorDeltas;
    record.paint = mode == 0 ? 1 : 0;
    const s32 units = index ? BuildUnits(kFloor, *index) : 0;
    record.tileBudget = CatalogueOn() ? kUnlimitedFloors : units;
    SetToolCamera();
    mToolActive = 1;
    SetToolCount(record.tileBudget);
    BindShader(kToolThumbnailName, kFloorThumbnail);
    InteractorManager::Instance()->RequestInteractorWith<FloorPainterEnterParams>(Player(), kInteractorFloor, record);
}

// ---- Results ----

void INVTarget::OnPlaceResult(InteractorEvent& event)
{
    // The answer in result steers the place tool: 1 when another unit of the same type and colour
    // can follow, 0 when the grab tool takes over. Events of another type or kind are left
    // untouched.
    auto* purchase = dynamic_cast<PurchaseEvent*>(&event);
    if (!purchase)
        return;
    if (event.kind == PurchaseEvent::kCancelled) {
        ExitTool();
        return;
    }
    if (event.kind != PurchaseEvent::kBought)
        return;
    if (!CatalogueOn() && mInventory) {
        // The entry is looked up again after the removal, since the count has changed and the
        // entry may be gone. With 3 units, 2 remain and placing goes on if the fire code usage is
        // still below 1.0; with 1 unit the grab tool starts.
        mInventory->RemoveById(mPlacingTypeId, 1, mPlacingColor);
        const InventoryItem* entry = mInventory->FindById(mPlacingTypeId, mPlacingColor);
        if (entry && entry->GetCount() > 0 && FireCodeUsage() < 1.0f) {
            purchase->result = 1;
            return;
        }
    }
    purchase->result = 0;
    StartGrabTool();
}

void INVTarget::OnGrabResult(InteractorEvent& event)
{
    auto* grab = dynamic_cast<GrabPlaceEvent*>(&event);
    if (!grab)
        return;
    if (event.kind == GrabPlaceEvent::kLeave) {
        ExitTool();
        return;
    }
    // Catalogue mode takes nothing into the inventory, so the request is left unanswered there.
    if (event.kind != GrabPlaceEvent::kTakeAway || !mInventory || CatalogueOn() || !grab->object)
        return;
    WorldObjectImpl* object = grab->object;
    const ObjectType* type = object->GetObjectType();
    const u32 id = type ? type->GetTypeId() : 0;
    // The colour index is the low byte of the field: 0x0102 gives colour 2. It is part of the
    // inventory key, so the same type in another colour is a separate entry.
    const u8 colour = u8(object->GetObjectData(kFieldColour) & 0xFF);
    const bool allowed = object->IsDataField8Bit14Set() || AllMoveable();
    if (!allowed) {
        ShowRefusedDialog();
    } else if (mInventory->CanAddById(id, 1, colour)) {
        // The result is set to 1 only once the unit is in the inventory. On the refused and full
        // paths it keeps the value it came with and a dialog is shown.
        mInventory->AddById(id, 1, colour);
        grab->result = 1;
    } else {
        ShowInventoryFullDialog(1);
    }
}

void INVTarget::OnRejectDialogSelection(s32 result)
{
    // "Yes" starts the running grab tool over with its own record: the manager would not enter a tool of the
    // kind that is already active again.
    auto* grab = dynamic_cast<GrabModeInteractor*>(InteractorManager::Instance()->GetInteractor(Player(), kInteractorGrab));
    if (result != 0 || !grab)
        return;
    // Copied by value before Exit, so that Enter gets the full record whatever Exit does to the
    // tool's own state.
    const GrabModeEnterParams record = grab->GetRecord();
    grab->Exit();
    grab->Enter(record);
}

void INVTarget::ApplyWallResult(const InteractorEvent& event)
{
    const auto* wall = dynamic_cast<const WallToolEvent*>(&event);
    if (!wall)
        return;
    // The amount is a signed change to the stock the tool was working from, either plain walls or
    // one fence style.
    if (wall->flag == kWallToolId)
        AddBuild(kWallTool, kWallToolId, wall->amount);
    else
        AddBuild(kFence, wall->flag, wall->amount);
    const CatalogRecordTables* tables = CatalogRecordTables::Get();
    for (const InteractorUtil::CountedId& piece : wall->counts) {
        if (piece.count == 0)
            continue;
        // Fence pieces arrive by style id while the inventory keys fences by table position, so
        // the table is searched: a style found at position 3 is booked as entry (2, 3). An id with
        // no match changes nothing.
        for (u32 i = 0; i < tables->Count(CatalogRecordTables::kFenceStyles); ++i) {
            if (tables->FenceStyle(i).GetStyleId() == piece.id) {
                AddBuild(kFence, i, piece.count);
                break;
            }
        }
    }
    for (const InteractorUtil::CountedId& paint : wall->paints)
        if (paint.count != 0)
            AddBuild(kWallpaper, paint.id, paint.count);
    for (const InteractorUtil::CountedId& portal : wall->third)
        AddBuild(kDoorOrWindow, portal.id, portal.count);
}

void INVTarget::ApplyWallpaperResult(const InteractorEvent& event)
{
    const auto* paint = dynamic_cast<const BuildToolEvent*>(&event);
    if (!paint)
        return;
    // The first call books the change of the wallpaper in use, the loop those of the other
    // wallpapers listed in the event.
    AddBuild(kWallpaper, paint->flag, paint->amount);
    for (const InteractorUtil::CountedId& returned : paint->counts)
        if (returned.count != 0)
            AddBuild(kWallpaper, returned.id, returned.count);
}

namespace {
// In a selection event the amount is the number of units left to display; in commit, leave and
// finish events the same field is a change to the inventory.
s32 UnitsLeft(const InteractorEvent& event)
{
    const auto* build = dynamic_cast<const BuildToolEvent*>(&event);
    return build ? build->amount : 0;
}
} // namespace

// A commit books its changes while the tool keeps running; leave and finish book theirs too and
// then end it.
void INVTarget::OnWallResult(const InteractorEvent& event)
{
    switch (event.kind) {
    case InteractorEvent::kCommit: ApplyWallResult(event); break;
    case InteractorEvent::kLeave:
        mToolActive = 0;
        SetToolCount(0);
        ApplyWallResult(event);
        ExitTool();
        break;
    case InteractorEvent::kFinish:
        // Flag and count are reset before the next tool is started, because StartWallpaperTool
        // sets both again; the other order would mark the new tool as inactive with a count of 0.
        mToolActive = 0;
        SetToolCount(0);
        ApplyWallResult(event);
        StartWallpaperTool(nullptr, 1);
        break;
    case InteractorEvent::kSelection: SetToolCount(UnitsLeft(event)); break;
    default: break;
    }
}

void INVTarget::OnWallpaperResult(const InteractorEvent& event)
{
    switch (event.kind) {
    case InteractorEvent::kCommit: ApplyWallpaperResult(event); break;
    case InteractorEvent::kLeave:
        mToolActive = 0;
        SetToolCount(0);
        ApplyWallpaperResult(event);
        ExitTool();
        break;
    case InteractorEvent::kFinish:
        mToolActive = 0;
        SetToolCount(0);
        ApplyWallpaperResult(event);
        // Mode 1 starts the floor tool with painting off and no pattern, so its budget is 0
        // outside catalogue mode.
        StartFloorTool(nullptr, 1);
        break;
    case InteractorEvent::kSelection: SetToolCount(UnitsLeft(event)); break;
    default: break;
    }
}

void INVTarget::OnFloorResult(const InteractorEvent& event)
{
    // There is no commit case: floor changes gather in mFloorDeltas and are booked when the tool
    // ends.
    switch (event.kind) {
    case InteractorEvent::kLeave: EndFloorTool(true); break;
    case InteractorEvent::kFinish:
        EndFloorTool(false);
        // Closes the circle of mode 1 tools: walls, wallpaper, floors, then walls again.
        // EndFloorTool has to come first, as it resets the flag and count that this call sets.
        StartWallTool(nullptr, 1);
        break;
    case InteractorEvent::kSelection: SetToolCount(UnitsLeft(event)); break;
    default: break;
    }
}

void INVTarget::EndFloorTool(bool exit)
{
    mToolActive = 0;
    SetToolCount(0);
    if (exit)
        ExitTool();
    // The floor tool's uses and returns wait here until it ends.
    for (const InteractorUtil::CountedId& delta : mFloorDeltas)
        AddBuild(kFloor, delta.id, delta.count);
    // Emptied so that the next floor tool does not book the same changes twice. Deltas of -6 for
    // floor 4 and 3 for floor 2 take six units of one and add three of the other, once.
    mFloorDeltas.clear();
}
