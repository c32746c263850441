// The build and buy catalogue's tools and their results (see pcttarget.h): the requests that hand the player
// to the grab, place, wall and floor tools, and what each tool's events do to the funds, the HUD, the
// neighbourhood and the fire-code warnings.
#include <cstdio>

#include "buildbuy/bbhtarget.h"
#include "buildbuy/catalogrecords.h"
#include "buildbuy/pcttarget.h"
#include "buildtools/floorpainter.h"
#include "buildtools/wallmanipulator.h"
#include "buildtools/wallpainter.h"
#include "camera/cameradirector.h"
#include "characters/kininstance.h"
#include "camera/lotcamera.h"
#include "hudmenu/hudmenucontroller.h"
#include "interactors/interactormanager.h"
#include "interactors/world/interactorworld.h"
#include "lot/lotlevel.h"
#include "objecttools/grabplaceinteractor.h"
#include "registry/gameoptions.h"
#include "registry/gameregistry.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objecttype.h"
#include "material/e_rshader.h"
#include "simulator/action.h"
#include "simulator/objects/worldobjectimpl.h"
#include "ui/base/uiframework.h"

namespace pcttools {

// The event codes the neighbourhood hears of a placement and of walls built.
constexpr u16 kPlacedA = 19571;
constexpr u16 kPlacedB = 40917;
constexpr u16 kPlacedC = 12283;
constexpr u16 kPlacedFiftyEight = 38600;
constexpr u16 kPlacedTwentyFour = 46399;
constexpr u16 kWallsBuilt = 1023;
constexpr u32 kWordArgument = 2 * 5;   // the definition word the placement events carry
constexpr s32 kFieldStructural = 16;   // an object's data field: 1 when it changes walls or floors
// The largest s32, used as the budget for an entry without a price and, with free items on, for
// the wallpaper and floor tools.
constexpr s32 kNoLimit = 0x7FFFFFFF;
// With free items on, the wall manipulator gets -1 as its budget where the two painters get
// kNoLimit.
constexpr s32 kWallsFree = -1;

// HUD modes: place, grab, wall, floor, wallpaper and the three removals.
enum HudMode : s32 {
    kHudPlace = 0, kHudGrab = 1, kHudWall = 2, kHudFloor = 3, kHudWallpaper = 4,
    kHudWallRemove = 5, kHudFloorRemove = 6, kHudWallpaperRemove = 7
};

// Missing options count as free items off.
bool FreeItems() { return gGameOptions && gGameOptions->enable_free_items != 0; }

// Without a registry the funds read as 0, so Limit gives a priced entry a budget of 0 pieces.
s32 Funds() { return gGameRegistry ? gGameRegistry->GetHouseholdFunds() : 0; }

// What the tool may spend: everything with free items, else the funds over the price (no limit for a free
// entry); nothing without an entry (removal).
s32 Limit(const CatalogEntry* entry, s32 freeLimit)
{
    // Tested before the null entry, so a removal with free items on gets freeLimit and not 0.
    if (FreeItems())
        return freeLimit;
    if (!entry)
        return 0;
    const s32 price = entry->GetPrice();
    // The result is a number of whole pieces, not money: funds of 500 at a price of 70 give 7. The
    // test for price 0 also keeps the division from dividing by zero.
    return price == 0 ? kNoLimit : Funds() / price;
}

s32 Abs(s32 value) { return value < 0 ? -value : value; }

// The refund of the pieces a removal counted: count x the unit price of each piece's id (indices outside a
// table price 0).
template <class UnitPrice> s32 SumOfPieces(const BuildToolEvent& build, UnitPrice price)
{
    // For example, 3 pieces priced 7 and 2 priced 10 give 41.
    s32 sum = 0;
    for (const InteractorUtil::CountedId& piece : build.counts)
        sum += s32(piece.count) * price(piece.id);
    return sum;
}

// Without a registry the usage is 0, so the test against 1.0 in OnPlaceResult fails and placing
// goes on.
f32 FireCodeUsage() { return gGameRegistry ? gGameRegistry->GetFireCodeUsage(1) : 0.0f; }

// Each enter record gets its return path here before it is handed to the interactor manager. The
// catalogue travels as a plain pointer, which the Receive functions below turn back into a
// PCTTarget through FindLive.
template <class Record> void Address(Record& record, PCTTarget* catalogue, InteractorEnterParams::Listener listener)
{
    record.user = catalogue;
    record.listener = listener;
}

// The event is dropped when FindLive finds no target. The const is cast away because OnPlaceResult
// writes its answer into the event. A cast from void* adjusts nothing, so the sender must pass the
// address of the InteractorEvent base itself.
void ReceivePlace(void* user, const void* event)
{
    PCTTarget* target = PCTTarget::FindLive(user);
    auto* base = static_cast<InteractorEvent*>(const_cast<void*>(event));
    if (target && base)
        target->OnPlaceResult(*base);
}
void ReceiveGrab(void* user, const void* event)
{
    PCTTarget* target = PCTTarget::FindLive(user);
    auto* base = static_cast<InteractorEvent*>(const_cast<void*>(event));
    if (target && base)
        target->OnGrabResult(*base);
}
// The build tools' events are only read, so this receiver and the two after it keep the const that
// the place and grab receivers cast away.
void ReceiveWallManipulator(void* user, const void* event)
{
    PCTTarget* target = PCTTarget::FindLive(user);
    if (target && event)
        target->OnWallManipulatorResult(*static_cast<const InteractorEvent*>(event));
}
void ReceiveWallPainter(void* user, const void* event)
{
    PCTTarget* target = PCTTarget::FindLive(user);
    if (target && event)
        target->OnWallPainterResult(*static_cast<const InteractorEvent*>(event));
}
void ReceiveFloorPainter(void* user, const void* event)
{
    PCTTarget* target = PCTTarget::FindLive(user);
    if (target && event)
        target->OnFloorPainterResult(*static_cast<const InteractorEvent*>(event));
}

} // namespace pcttools

using namespace pcttools;

void PCTTarget::ReportEvent(u16 code, u16 argument, u16 amount) const
{
    // The hook is optional; without one the event is dropped.
    if (sEventHook)
        sEventHook({code, argument, amount});
}

void PCTTarget::ChangeFunds(s32 delta)
{
    // The household's funds never go below 0: a charge larger than the funds leaves them at 0.
    if (!gGameRegistry)
        return;
    // The sum is made in 64 bits so that a large refund can't overflow before the clamp: funds of
    // 50 with a delta of -80 give -30, stored as 0, and a sum above the s32 maximum is stored as
    // that maximum.
    const s64 funds = s64(gGameRegistry->GetHouseholdFunds()) + delta;
    gGameRegistry->SetHouseholdFunds(funds < 0 ? 0 : funds > 0x7FFFFFFF ? 0x7FFFFFFF : s32(funds));
}

// An amount of 0 also hides the piggy bank, which is how the wall and wallpaper commits clear the
// display.
void PCTTarget::ShowHudAmount(s32 amount)
{
    if (!mHud)
        return;
    mHud->SetPrice(amount);
    mHud->SetPiggyVisible(amount != 0 ? 1 : 0);
}

// ---- Starting the tools ----

void PCTTarget::SetCameraForTool()
{
    if (LotCamera* camera = LotCamera::ForPlayer(s32(mPlayer))) {
        // The camera director is released only for a player who is busy; the control mode is reset
        // either way.
        if (InteractorUtil::IsPlayerBusy(s32(mPlayer)) && gGameRegistry)
            if (CameraDirector* director = gGameRegistry->GetCameraDirector(s32(mPlayer)))
                director->Release();
        camera->SetControlMode(0);
    }
    // Set outside the camera test, so the catalogue is marked as having a tool running even when
    // the player has no lot camera.
    if (gGameRegistry)
        gGameRegistry->Leave().catalogOpen = kToolRunning;
}

void PCTTarget::StartGrabTool(u32 fromPlacement)
{
    if (mHud)
        mHud->SetMode(kHudGrab);
    // The grab tool's pick list starts from an empty menu.
    if (mMenuController)
        mMenuController->Bind(mMenuController->GetOwnerTarget(), s32(mPlayer));
    InteractorManager* manager = InteractorManager::Instance();
    GrabModeEnterParams record;
    Address(record, this, &ReceiveGrab);
    if (fromPlacement) {
        // The place tool's position is copied before the grab tool is requested below. If the slot
        // holds no GrabPlaceInteractor the cast gives null and the record keeps its default start.
        if (auto* place = dynamic_cast<GrabPlaceInteractor*>(manager->GetInteractor(s32(mPlayer), kInteractorPlace))) {
            // The grab tool's cursor starts where the place tool's was.
            record.usePosition = 1;
            record.x = place->position[0];
            record.y = place->position[1];
            record.z = place->position[2];
        }
    }
    SetCameraForTool();
    manager->RequestInteractorWith<GrabModeEnterParams>(s32(mPlayer), kInteractorGrab, record);
}

// Starts the tab's tool with no entry: grabbing for objects, removal for the other three. An
// unknown tab returns 0, but by then the HUD has been cleared and the sound played.
u32 PCTTarget::StartToolWithoutItem(u32 tabKind, u32 fromPlacement)
{
    if (mHud) {
        mHud->SetPrice(0);
        mHud->SetPiggyVisible(0);
    }
    UIPlaySound(kSoundToolStart);
    switch (tabKind) {
    case CatalogEntry::kObject: StartGrabTool(fromPlacement); return 1;
    case CatalogEntry::kWall: return StartWallManipulator(nullptr, 0);
    case CatalogEntry::kWallpaper: return StartWallPainter(nullptr, 0);
    case CatalogEntry::kFloor: return StartFloorPainter(nullptr, 0);
    default: return 0;
    }
}

u32 PCTTarget::StartToolWithItem(const CatalogEntry* entry)
{
    // Mode 2 refuses a new item; OnPlaceResult ends that mode after one purchase.
    if (mMode == 2 || !entry)
        return 0;
    if (mHud) {
        mHud->Show();
        mHud->SetPiggyVisible(0);
    }
    UIPlaySound(kSoundToolStartWithItem);
    switch (entry->kind) {
    case CatalogEntry::kObject: {
        if (mHud)
            mHud->SetMode(kHudPlace);
        PlaceModeEnterParams record;
        Address(record, this, &ReceivePlace);
        // An entry without an object type is requested by its index instead of a type id.
        record.catalogueId = entry->type ? entry->type->GetTypeId() : u32(entry->index);
        record.cancellable = 1;
        SetCameraForTool();
        InteractorManager::Instance()->RequestInteractorWith<PlaceModeEnterParams>(s32(mPlayer), kInteractorPlace,
                                                                                    record);
        return 1;
    }
    case CatalogEntry::kWall: return StartWallManipulator(entry, 1);
    case CatalogEntry::kWallpaper: return StartWallPainter(entry, 1);
    case CatalogEntry::kFloor: return StartFloorPainter(entry, 1);
    default: return 0;
    }
}

// Places one fixed type instead of a chosen entry. Unlike StartToolWithItem, it hides the
// catalogue itself and marks the placement as not cancellable.
void PCTTarget::StartSinglePlacement()
{
    mToolWithItem = 1;
    RequestVisible(0);
    PlaceModeEnterParams record;
    Address(record, this, &ReceivePlace);
    record.catalogueId = kSinglePlacementType;
    record.cancellable = 0;
    InteractorManager::Instance()->RequestInteractorWith<PlaceModeEnterParams>(s32(mPlayer), kInteractorPlace, record);
    SetCameraForTool();
    if (mHud)
        mHud->SetMode(kHudPlace);
}

u32 PCTTarget::StartWallManipulator(const CatalogEntry* entry, u32 withItem)
{
    // A null entry passes this test, since removal has none: StartToolWithoutItem and the floor
    // painter's finish both call with null and 0.
    if (entry && entry->kind != CatalogEntry::kWall)
        return 0;
    WallManipulatorEnterParams record;
    Address(record, this, &ReceiveWallManipulator);
    // The plain wall needs no style, so the record keeps its default fence fields.
    if (entry && entry->index != CatalogEntry::kPlainWall) {
        const FenceStyleRecordView style = CatalogRecordTables::Get()->FenceStyle(entry->record);
        // An invalid style gives up before the HUD, the camera and the running tool are touched.
        if (!style.IsValid())
            return 0;
        style.FillToolRecord(mFenceRecord);
        record.fence = 1;
        record.patternRecord = mFenceRecord;
    }
    record.remove = withItem ? 0 : 1;
    // A removal passes null, so its budget is 0 or, with free items on, kWallsFree.
    record.budget = Limit(withItem ? entry : nullptr, kWallsFree);
    if (mHud)
        mHud->SetMode(withItem ? kHudWall : kHudWallRemove);
    SetCameraForTool();
    InteractorManager::Instance()->RequestInteractorWith<WallManipulatorEnterParams>(s32(mPlayer),
                                                                                      kInteractorWall, record);
    return 1;
}

u32 PCTTarget::StartWallPainter(const CatalogEntry* entry, u32 withItem)
{
    WallPainterEnterParams record;
    Address(record, this, &ReceiveWallPainter);
    // The sense is the reverse of withItem: 1 takes wallpaper off. The floor painter's record uses
    // the opposite sense, with paint set to 1 when there is an item.
    record.sell = withItem ? 0 : 1;
    // Without an entry the covering is 0, and the sell flag tells the tool that this is a removal.
    record.covering = entry ? u32(entry->index) : 0;
    record.budget = Limit(withItem ? entry : nullptr, kNoLimit);
    if (mHud)
        mHud->SetMode(withItem ? kHudWallpaper : kHudWallpaperRemove);
    SetCameraForTool();
    InteractorManager::Instance()->RequestInteractorWith<WallPainterEnterParams>(s32(mPlayer), kInteractorWallPainter,
                                                                                  record);
    return 1;
}

u32 PCTTarget::StartFloorPainter(const CatalogEntry* entry, u32 withItem)
{
    FloorPainterEnterParams record;
    Address(record, this, &ReceiveFloorPainter);
    record.pattern = entry ? u32(entry->index) : 0;
    // The budget counts tiles: funds of 95 at a price of 10 allow 9.
    record.tileBudget = Limit(withItem ? entry : nullptr, kNoLimit);
    record.paint = withItem ? 1 : 0;
    if (mHud)
        mHud->SetMode(withItem ? kHudFloor : kHudFloorRemove);
    SetCameraForTool();
    InteractorManager::Instance()->RequestInteractorWith<FloorPainterEnterParams>(s32(mPlayer), kInteractorFloor,
                                                                                   record);
    return 1;
}

// The common way out for a cancelled placement and for a leave event from the grab, wall,
// wallpaper and floor tools: the player's tool is dropped, then the panel is shown again.
void PCTTarget::BackToCatalogue()
{
    InteractorManager::Instance()->RequestNone(s32(mPlayer));
    RequestVisible(1);
    UIPlaySound(kSoundToolCancelled);
}

// ---- Results ----

u32 PCTTarget::OnPlaceResult(InteractorEvent& event)
{
    auto* purchase = dynamic_cast<PurchaseEvent*>(&event);
    if (!purchase)
        return 0;
    if (event.kind == PurchaseEvent::kCancelled) {
        BackToCatalogue();
        return 1;
    }
    if (event.kind != PurchaseEvent::kBought)
        return 0;
    u32 keepPlacing = 1;
    // An id the database doesn't know gives price 0 and argument 0; the purchase is still handled
    // as a free one.
    ObjectType* type = gObjectDatabase ? gObjectDatabase->FindTypeById(purchase->catalogueId) : nullptr;
    const s32 price = type ? type->GetDefinition().Field16(Objd::kPrice) : 0;
    const u16 argument = type ? u16(type->GetDefinition().Field16(kWordArgument)) : 0;
    ReportEvent(kPlacedA, argument, u16(price));
    ReportEvent(kPlacedB, argument, u16(price));
    ReportEvent(kPlacedC, argument, 0);
    if (argument == 58)
        ReportEvent(kPlacedFiftyEight, 58, 0);
    if (argument == 24)
        ReportEvent(kPlacedTwentyFour, 24, 0);
    // Read once, so the test that stops placing and the warning steps below work on the same
    // value.
    const f32 usage = FireCodeUsage();
    // Mode 2 is charged even with free items on, because only the other modes take the free
    // branch.
    if (FreeItems() && mMode != 2) {
        mCanAfford = 1;
    } else {
        ChangeFunds(-price);
        // Compared after the charge, so it asks whether another one can be paid. At a price of 40,
        // funds of 100 leave 60 and placing goes on; funds of 70 leave 30 and it stops.
        if (Funds() < price)
            keepPlacing = 0;
        // Needs the new funds, so it follows the charge.
        mCanAfford = CanAffordCurrent();
        // Mode 2 covers a single purchase: it is reset here and placing ends, without the purchase
        // sound.
        if (mMode == 2) {
            mMode = 0;
            keepPlacing = 0;
        } else {
            UIPlaySound(kSoundPurchase);
        }
    }
    // Full usage ends placing. The first warning is raised only if placing would otherwise have
    // gone on, not when the funds or mode 2 have already stopped it.
    if (keepPlacing && usage >= 1.0f) {
        mFireWarning1 = 1;
        keepPlacing = 0;
    }
    // At most one step is taken per purchase. The first purchase above kWarnHigh raises the second
    // warning even if usage is already above kWarnFull; a later one above kWarnFull raises the
    // third, and one after that sets mOverFull. The mWarned flags carry the step from one purchase
    // to the next.
    if (usage > kWarnHigh) {
        if (!mWarnedHigh) {
            mFireWarning2 = 1;
            mWarnedHigh = 1;
        } else if (usage > kWarnFull) {
            if (!mWarnedFull) {
                mFireWarning3 = 1;
                mWarnedFull = 1;
            } else {
                mOverFull = 1;
            }
        }
    }
    // Written before the grab tool is requested, so the sender's event already holds the answer
    // when the tools change.
    purchase->result = keepPlacing;
    if (!keepPlacing) {
        if (mHud)
            mHud->SetPrice(0);
        // The 1 lets the grab cursor start where the place cursor was.
        StartToolWithoutItem(CatalogEntry::kObject, 1);
    }
    return 1;
}

u32 PCTTarget::OnGrabResult(InteractorEvent& event)
{
    auto* grab = dynamic_cast<GrabPlaceEvent*>(&event);
    if (!grab)
        return 0;
    // Only taking an object away goes past this switch, to the question whether to sell or delete
    // it.
    switch (event.kind) {
    case GrabPlaceEvent::kDropped:
    case GrabPlaceEvent::kPutBack:
        if (mHud) {
            mHud->SetPrice(0);
            mHud->SetPiggyVisible(0);
        }
        return 1;
    case GrabPlaceEvent::kLeave: BackToCatalogue(); return 1;
    case GrabPlaceEvent::kTakeAway: break;
    default: return 0;
    }
    // With nothing held there is nothing to ask about, but the event still counts as handled.
    if (!grab->object)
        return 1;
    // Free items make any object sellable here; OnSellDialogClosed then pays nothing for it.
    const bool sellable = grab->object->IsDataField8Bit14Set() || FreeItems();
    mDialog.number_of_selections = 2;
    mDialog.preselection = 1;
    mDialog.continueType = 1;
    mDialog.autoCloseEnabled = 0;
    if (gGameRegistry) {
        // Answer 0 is yes and 1 is no, and both closing handlers discard the object only on 0.
        gGameRegistry->GetUIString(mDialog.selectionText[0], "yes");
        gGameRegistry->GetUIString(mDialog.selectionText[1], "no");
        gGameRegistry->GetPDAString(mDialog.titleText, sellable ? "cat_sell_dialog_title" : "inv_add_reject_delete_title");
        gGameRegistry->GetPDAString(mDialog.bodyText, sellable ? "cat_sell_dialog_body" : "inv_add_reject_delete_query");
    }
    // The callbacks are bound again for each question, since the same mDialog serves both and
    // would otherwise keep the handlers of the last one.
    if (sellable) {
        mDialog.selectionCallback.Bind(this, &PCTTarget::OnSellDialogClosed);
        mDialog.shownCallback.Bind(&mDialog, &UIDialogData::OnShown);
        mDialog.DialogClosedCallback.Bind(&mDialog, &UIDialogData::OnClosed);
    } else {
        mDialog.selectionCallback.Bind(this, &PCTTarget::OnDeleteDialogClosed);
        mDialog.shownCallback.Bind(this, &PCTTarget::ClearPendingA);
        mDialog.DialogClosedCallback.Bind(this, &PCTTarget::ClearPendingB);
    }
    UIPlaySound(kSoundQuestion);
    // Set before the dialog is shown, so that a handler clearing the flag comes after this line.
    mDialogOpen = 1;
    mDialog.ShowDialog();
    return 1;
}

void PCTTarget::OnSellDialogClosed(s32 result)
{
    mDialogOpen = 0;
    // Any answer but yes leaves the object in hand and the HUD as it is.
    if (result != 0)
        return;
    // The held object is fetched anew rather than kept from the event that opened the dialog. If
    // the tool or its object is gone by now, nothing is sold or paid.
    auto* grab = dynamic_cast<GrabPlaceInteractor*>(InteractorManager::Instance()->GetInteractor(s32(mPlayer),
                                                                                                 kInteractorGrab));
    WorldObjectImpl* object = grab ? grab->GetHeld().GetObject() : nullptr;
    if (!object)
        return;
    UIPlaySound(kSoundSale);
    const ObjectType* type = object->GetObjectType();
    // The same computation as in OnGrabSelectionChanged, so the sum paid matches the price shown
    // for the held object.
    const s32 value = CatalogEntry::SaleValue(type ? type->GetDefinition().Field16(Objd::kPrice) : 0, 1);
    if (!FreeItems())
        ChangeFunds(value);
    mCanAfford = CanAffordCurrent();
    // Read before DiscardHeld, as the object is not to be used after it.
    const s16 structural = object->GetObjectData(kFieldStructural);
    grab->DiscardHeld();
    // The rebuild follows the discard, so walls and floors are made without the sold object.
    if (structural == 1 && gGameRegistry && gGameRegistry->GetLotLevel())
        gGameRegistry->GetLotLevel()->RebuildWallsAndFloors();
    if (mHud) {
        mHud->SetPiggyVisible(0);
        mHud->SetPrice(0);
    }
    FireCodeUsage();
}

// Like the sale but with no refund, and the HUD is cleared whatever the answer.
void PCTTarget::OnDeleteDialogClosed(s32 result)
{
    mDialogOpen = 0;
    if (result == 0)
        if (auto* grab = dynamic_cast<GrabPlaceInteractor*>(
                InteractorManager::Instance()->GetInteractor(s32(mPlayer), kInteractorGrab)))
            grab->DiscardHeld();
    if (mHud) {
        mHud->SetPiggyVisible(0);
        mHud->SetPrice(0);
    }
    FireCodeUsage();
}

u32 PCTTarget::ShowPickMenu(const std::vector<IKinInstance*>& models)
{
    // Returns 0 both without a menu controller and when the controller doesn't open the list.
    return mMenuController && mMenuController->OpenObjectList(models) ? 1 : 0;
}

void PCTTarget::OnGrabSelectionChanged(WorldObjectImpl* held)
{
    if (!mHud)
        return;
    // An empty hand shows the piggy bank with a price of 0, while an object that fails the test
    // below hides it.
    if (!held) {
        mHud->SetPiggyVisible(1);
        mHud->SetPrice(0);
        return;
    }
    if (held->IsDataField8Bit14Set()) {
        const ObjectType* type = held->GetObjectType();
        mHud->SetPiggyVisible(1);
        mHud->SetPrice(CatalogEntry::SaleValue(type ? type->GetDefinition().Field16(Objd::kPrice) : 0, 1));
    } else {
        mHud->SetPiggyVisible(0);
        mHud->SetPrice(0);
    }
}

// The value of the pieces for both showing and committing. When building, it is pieces times the
// current price without a sign: -4 pieces at 70 give 280. When removing, each counted piece is
// valued by its own style.
s32 PCTTarget::GetWallManipulatorAmount(const InteractorEvent& event) const
{
    const auto* build = dynamic_cast<const BuildToolEvent*>(&event);
    if (!build)
        return 0;
    if (mToolWithItem)
        return Abs(build->amount * mCurrentPrice);
    // Removed pieces: the plain wall (style 1) refunds 1 a piece, a fence style its price.
    return SumOfPieces(*build, [](u32 style) {
        const CatalogRecordTables* tables = CatalogRecordTables::Get();
        if (style == 1)
            return 1;
        // The counted id is a style id, not a table index, so the table is searched for it; an id
        // not found refunds 0. Three plain walls and two fences priced 50 refund 103.
        for (u32 s = 0; s < tables->Count(CatalogRecordTables::kFenceStyles); ++s)
            if (tables->FenceStyle(s).GetStyleId() == style)
                return tables->FenceStyle(s).GetPrice();
        return 0;
    });
}

// The event handling shared by the wall, wallpaper and floor tools, with their differences given
// as method pointers in steps. Each finish starts the next tool in a ring: walls, wallpaper,
// floors and walls again.
u32 PCTTarget::OnBuildToolResult(const InteractorEvent& event, const BuildToolSteps& steps)
{
    switch (event.kind) {
    case InteractorEvent::kLeave: BackToCatalogue(); return 1;
    case InteractorEvent::kFinish: (this->*steps.next)(nullptr, 0); return 1;   // the next tool, removing
    case InteractorEvent::kCommit:
        (this->*steps.commit)(event, (this->*steps.amount)(event));
        // Recomputed after the commit, which has changed the funds.
        mCanAfford = CanAffordCurrent();
        return 1;
    // A selection only shows its amount; the funds stay untouched until a commit.
    case InteractorEvent::kSelection: {
        const s32 amount = (this->*steps.amount)(event);
        const auto* build = dynamic_cast<const BuildToolEvent*>(&event);
        // The log text is a format string, so each steps table must give it exactly two %d, first
        // for the pieces and then for the money.
        GameDebugPrintf(steps.log, build ? build->amount : 0, amount);
        ShowHudAmount(amount);
        return 1;
    }
    default: return 0;
    }
}

// The amount has no sign when building, so mToolWithItem decides whether it is charged or
// refunded. The sound is played even for an amount of 0, unlike in the two painters' commits.
void PCTTarget::CommitWalls(const InteractorEvent&, s32 amount)
{
    if (mToolWithItem) {
        ChangeFunds(-amount);
        UIPlaySound(kSoundPurchase);
        ReportEvent(kWallsBuilt, 0, 0);
    } else {
        ChangeFunds(amount);
        UIPlaySound(kSoundRefund);
    }
    ShowHudAmount(0);
}

u32 PCTTarget::OnWallManipulatorResult(const InteractorEvent& event)
{
    // The next entry must take an entry and a withItem flag, because OnBuildToolResult calls it
    // with null and 0.
    static const BuildToolSteps steps = {&PCTTarget::GetWallManipulatorAmount, &PCTTarget::StartWallPainter,
                                         &PCTTarget::CommitWalls, "WallManipulator: %d segments, $%d\n"};
    return OnBuildToolResult(event, steps);
}

s32 PCTTarget::GetWallPainterAmount(const InteractorEvent& event) const
{
    const auto* build = dynamic_cast<const BuildToolEvent*>(&event);
    if (!build)
        return 0;
    if (mToolWithItem)
        return Abs(build->amount * mCurrentPrice);
    // Here the counted id is the wallpaper's table index, so no search is needed as for fences.
    return SumOfPieces(*build, [](u32 index) { return CatalogRecordTables::Get()->Wallpaper(index).GetPrice(); });
}

void PCTTarget::CommitWallpaper(const InteractorEvent&, s32 amount)
{
    // A commit worth nothing changes no funds and plays no sound, but the HUD is still cleared.
    if (amount != 0) {
        ChangeFunds(mToolWithItem ? -amount : amount);
        // Paint taken off is refunded with the purchase sound too.
        UIPlaySound(kSoundPurchase);
    }
    ShowHudAmount(0);
}

u32 PCTTarget::OnWallPainterResult(const InteractorEvent& event)
{
    static const BuildToolSteps steps = {&PCTTarget::GetWallPainterAmount, &PCTTarget::StartFloorPainter,
                                         &PCTTarget::CommitWallpaper, "WallPainter: %d segments, $%d\n"};
    return OnBuildToolResult(event, steps);
}

// Removal is told by the event's flag, not by mToolWithItem as for walls and wallpaper.
// CommitFloors reads the same flag to choose the sign, so the two must agree.
s32 PCTTarget::GetFloorPainterAmount(const InteractorEvent& event) const
{
    const auto* build = dynamic_cast<const BuildToolEvent*>(&event);
    if (!build)
        return 0;
    // A removal without counted pieces falls through to tiles times the current price.
    if (build->flag && !build->counts.empty())
        return SumOfPieces(*build, [](u32 index) { return CatalogRecordTables::Get()->Floor(index).GetPrice(); });
    return build->amount * mCurrentPrice;
}

void PCTTarget::CommitFloors(const InteractorEvent& event, s32 amount)
{
    if (amount != 0) {
        const auto* build = dynamic_cast<const BuildToolEvent*>(&event);
        const bool removal = build && build->flag;
        // For example, laying 12 tiles at 5 charges 60, and lifting 12 counted tiles of that price
        // refunds 60.
        ChangeFunds(removal ? amount : -amount);
        UIPlaySound(removal ? kSoundRefund : kSoundPurchase);
    }
    // The piggy bank stays as it was.
    if (mHud)
        mHud->SetPrice(0);
}

u32 PCTTarget::OnFloorPainterResult(const InteractorEvent& event)
{
    // Finishing floors leads back to the wall manipulator and closes the ring of tools.
    static const BuildToolSteps steps = {&PCTTarget::GetFloorPainterAmount, &PCTTarget::StartWallManipulator,
                                         &PCTTarget::CommitFloors, "FloorPainter: %d tiles, $%d\n"};
    return OnBuildToolResult(event, steps);
}
