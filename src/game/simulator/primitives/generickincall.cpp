// The generic person-call primitive, kGenericKinCall (opcode 1), and the game-event request of the generic
// object (see worldobjectimpl.h, "Generic person call"). One node names a game service by the selector in
// operand word 0; the service reads and writes the running object's temps and the frame's stack object.
//
// Module state shared between runs: the modal-screen result word of the dialog (dialog.h), idle at 4, which
// the inventory and ingredient screens also write when they close, and the hold flag that keeps a node of
// selector 39 waiting while such a screen is up.
#include "simulator/primitives/generickincall.h"

#include <algorithm>
#include <vector>

#include "camera/lotcamera.h"
#include "interactors/interactormanager.h"
#include "pda/pdalists.h"
#include "simulator/interpreter/stackframe.h"
#include "simulator/interpreter/treelookup.h"
#include "simulator/objectdata/behaviortree.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/primitives/dialog.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectcomponents.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/players.h"
#include "simulator/world/worldglobals.h"
#include "stubs/nbr_character_stub.h"
#include "simulator/world/registryselection.h"
#include "ui/base/uiframework.h"
#include "simulator/world/playercontrol.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/hudlink.h"
#include "ui/base/uidb.h"
#include "ui/base/uiflowrequest.h"

namespace {

// Tree error codes besides the operands' own.
constexpr s16 kErrorRetired = 5;
constexpr s16 kErrorInput = 20;
constexpr s16 kErrorUndefined = 42;
constexpr s16 kErrorNoLink = 77;

enum Selector : s16 {
    kSwapPlaces = 1, kActionIcon = 2, kTombstone = 3, kMoveIn = 4, kFamilyFunds = 5, kUndoMoveIn = 6,
    kRegister = 10, kUnregister = 11, kStackObjectExists = 12, kAnnounce = 13, kSetGlobal31 = 14,
    kPersonData72 = 15, kNothingA = 16, kSetGlobal37 = 19, kSetGlobal38 = 20, kSetGlobal39 = 21,
    kGameEvent = 22, kSetGlobal41 = 24, kSetGlobal40 = 25, kPreviousPerson1 = 26, kPreviousPerson2 = 27,
    kSwapSelections = 30, kSelectPerson1 = 31, kSelectPerson2 = 32, kDialogWalk = 33, kWardrobe = 34,
    kNothingB = 35, kRingtone = 36, kPdaMessage = 37, kOnLot = 38, kScreens = 39, kRingtoneFlag = 40,
    kCheckLink = 41, kControlIdle = 42, kHUDMessageShown = 43, kCloseHUDMessage = 44, kHandToInteractor = 45,
    kRelationshipBonus = 46, kRelationshipChange = 47, kRaiseFamilyOne = 48, kRefreshNeighbor = 49,
};
constexpr bool IsRetired(s16 s) { return s == 0 || s == 8 || s == 9 || s == 17 || s == 18 || s == 29; }

// Data fields and person data read here.
constexpr s32 kFieldSeat = 2;                 // the object whose slot 0 the person takes in a swap
constexpr u32 kPersonDataPose = 72;
constexpr u32 kPersonDataPoseStep = 73;

constexpr s32 kLedgerCategory = 2;
constexpr s32 kTutorialSetting = 1;
constexpr s32 kNeighborNameUnits = s32(CharacterRecord::kNameUnits);

// Selector 39's screens: the inventory (mode 11 its lot variant) and the ingredient screens (12, 13).
constexpr u16 kLastScreenMode = 13;
constexpr s16 kIngredientMode = 12;
constexpr s16 kIngredientOtherMode = 13;
constexpr s16 kScreenAnswerYes = 1;

// Selector 40's ringtone flag table.
constexpr s16 kLastRingtoneFlag = 13;
constexpr s16 kDefaultRingtoneFlag = 10;

// Control-object modes in which a player's control counts as idle (selector 42).
constexpr s32 kControlModeFree = 0;
constexpr s32 kControlModeFreeAlt = 8;

u32 sScreenHold = 0;
GenericKinCall::ScreenRequest sScreenRequest = nullptr;

// The dialog walk: the object slot it is at, the ordinal of the next dialog within that object's trees,
// the pass (0 the modal dialogs, 1 the messages) and the identifiers of the dialogs already shown.
constexpr s32 kDialogOpcode = 36;
constexpr u32 kPrivateTextKind = 0x10000;
constexpr u32 kSemiGlobalTextKind = 0x20000;
struct DialogWalk {
    s32              index = 0;
    s32              ordinal = 0;
    s32              pass = 0;
    std::vector<u32> shown;
};
DialogWalk sWalk;

// The player a temp names as 1 or 2 (0-based), or the first player for any other value.
s32 PlayerOfNumber(s16 number) { return number == 1 || number == 2 ? number - 1 : kFirstPlayer; }

// The person a link record names, or null.
const void* LinkedPerson(WorldObjectImpl* object)
{
    const ObjectFacet* link = object ? static_cast<const ObjectFacet*>(object->GetLinkRecord()) : nullptr;
    return link ? link->iface : nullptr;
}

bool IsSelectionOf(s32 player, const void* person)
{
    WorldObjectImpl* selection = RegistrySelection::GetPlayerSelection(player);
    return person && selection && static_cast<const void*>(PersonFacetOf(selection)) == person;
}

s16 SelectedNeighborId(s32 player)
{
    Person* person = PersonFacetOf(RegistrySelection::GetPlayerSelection(player));
    return person ? person->GetPersonNeighborId() : 0;
}

// Both players' selected persons' neighbour ids go into the game's record before a movie or the wardrobe.
void RecordSelectedNeighbors()
{
    for (s32 player = kFirstPlayer; player <= kSecondPlayer; ++player)
        gGameFlowFlags.recordedNeighbor[player] = SelectedNeighborId(player);
}

void SetGlobal(s32 n, s16 value)
{
    if (gWorldGlobals)
        gWorldGlobals->SetGlobal(n, value);
}

// Where an object stood before a move, to put it back when its new place is refused.
struct FormerPlace {
    FinePoint        point;
    s32              level;
    WorldObjectImpl* container;
    s32              slot;

    explicit FormerPlace(WorldObjectImpl* object)
        : point(*object->GetPosition()), level(object->GetLevel()), container(object->GetContainer()),
          slot(object->GetContainerSlotIndex())
    {
    }
    void Restore(WorldObjectImpl* object) const
    {
        if (object->CanPlaceAt(point, level, container, slot))
            object->PlaceAt(point, level, container, slot);
    }
};

// Puts the person into slot 0 of the seat, parked off the grid until the seat takes it: true when placed.
bool PlaceInSeat(WorldObjectImpl* person, WorldObjectImpl* seat)
{
    const FinePoint parked = {kParkedFineCoordinate, kParkedFineCoordinate};
    if (!seat || !person->CanPlaceAt(parked, 1, seat, 0))
        return false;
    person->PlaceAt(parked, 1, seat, 0);
    return true;
}

bool IsPlaced(const Neighbor* neighbor)
{
    // The neighbour's own record says it has a home lot, and the family holding it does live on a lot.
    if (neighbor->GetPersonData(Neighbor::kFieldHomeLot) == 0)
        return false;
    const Family* family = neighbor->GetFamily();
    return family && family->GetLot() > 0;
}

s64 SwapPlaces(WorldObjectImpl* me, StackFrame* frame)
{
    WorldObjectImpl* other = me->FindObjectById(frame->GetStackObject());
    if (!other) {
        me->RaiseError(WorldObjectImpl::kErrorNoStackObject);
        return TreeRunner::kResultError;
    }
    if (!PersonFacetOf(me) || !PersonFacetOf(other)) {
        me->RaiseError(WorldObjectImpl::kErrorNotPerson);
        return TreeRunner::kResultError;
    }
    WorldObjectImpl* mySeat = me->FindObjectById(me->GetObjectData(kFieldSeat));
    if (!mySeat) {
        me->RaiseError(WorldObjectImpl::kErrorNoStackObject);
        return TreeRunner::kResultError;
    }
    WorldObjectImpl* otherSeat = me->FindObjectById(other->GetObjectData(kFieldSeat));

    const s16 myFacing = me->GetObjectData(ObjectData::kFieldDirection);
    const s16 otherFacing = other->GetObjectData(ObjectData::kFieldDirection);
    const FormerPlace mine(me), theirs(other);
    me->RemoveFromWorld();
    other->RemoveFromWorld();
    const bool movedMe = PlaceInSeat(me, otherSeat);
    const bool movedOther = PlaceInSeat(other, mySeat);
    // A person whose new seat is refused or missing goes back where it stood instead of staying parked off
    // the lot (the swap used to leave it there).
    if (!movedMe)
        mine.Restore(me);
    if (!movedOther)
        theirs.Restore(other);

    // Not done here yet: telling both drawn characters to update and giving them the seats' slot offsets
    // turned by the seats' facings; the character layer they belong to has no stand-in in the simulator.
    me->SetObjectData(ObjectData::kFieldDirection, otherFacing);
    other->SetObjectData(ObjectData::kFieldDirection, myFacing);
    return TreeRunner::kResultTrue;
}

s64 MoveIn(WorldObjectImpl* me, Neighbor* neighbor)
{
    if (gGameFlowFlags.familyMode == 0) {
        gNeighborhood->BorrowIntoFamilyOne(neighbor);
        return TreeRunner::kResultTrue;
    }
    Family* target = gNeighborhood->GetFamilyByNumber(gGameFlowFlags.currentFamily);
    if (IsPlaced(neighbor) || !target || gNeighborhood->AddFamilyMember(neighbor, target) != 0)
        return TreeRunner::kResultFalse;
    Neighbor* source = gNeighborhood->GetNeighborById(me->GetDefaultArgument(0));
    ObjectType* from = source ? source->GetPersonType() : nullptr;
    ObjectType* to = neighbor->GetPersonType();
    if (from && to) {
        const RefWString name = from->GetAltNameString();
        to->SetAltNameString(name);
        // The record's name holds 32 units with its terminator: a longer name is cut, never left unterminated
        // (the copy used to take 32 units and lose the terminator).
        if (CharacterRecord* record = CharacterServices::GetRecord(to)) {
            FixedWString text(record->secondName, kNeighborNameUnits);
            text.Assign(name.CStr());
        }
    }
    return TreeRunner::kResultTrue;
}

s64 UndoMoveIn(Neighbor* neighbor)
{
    if (gGameFlowFlags.familyMode != 0)
        return IsPlaced(neighbor) ? TreeRunner::kResultFalse : TreeRunner::kResultTrue;
    gNeighborhood->ReturnBorrowedMember();
    return TreeRunner::kResultTrue;
}

s64 RunScreens(WorldObjectImpl* me)
{
    if (gModalScreenResult != kModalScreenIdle) {
        sScreenHold = 0;
        me->SetDefaultArgument(0, gModalScreenResult == kScreenAnswerYes ? 1 : 0);
        gModalScreenResult = kModalScreenIdle;
        return TreeRunner::kResultTrue;
    }
    if (sScreenHold)
        return TreeRunner::kResultHalt;

    const s16 mode = me->GetDefaultArgument(1);
    const s16 player = me->GetDefaultArgument(0);
    if (u16(mode) > kLastScreenMode || u16(player) > 1) {
        me->RaiseError(kErrorInput);
        return TreeRunner::kResultError;
    }
    const bool opened = sScreenRequest && sScreenRequest(player, mode, me->GetDefaultArgument(2),
                                                         me->GetDefaultArgument(3));
    if (!opened || (mode != kIngredientMode && mode != kIngredientOtherMode)) {
        sScreenHold = 0;
        return TreeRunner::kResultTrue;
    }
    sScreenHold = 1;
    return TreeRunner::kResultHalt;
}


// The ids of the type's private trees, then of its semi-global ones, in the order its source numbers them.
std::vector<s32> TreesOfType(ObjectType* type)
{
    std::vector<s32> ids;
    TreeSource* source = type->GetTreeSource();
    for (s32 scope : {TreeSource::kScopePrivate, TreeSource::kScopeSemiGlobal}) {
        for (s32 index = 1; source; ++index) {
            ResBehavTree* tree = nullptr;
            const bool found = source->GetTreeByIndex(index, scope, &tree) && tree;
            const s32 id = found ? tree->GetId() : 0;
            if (tree)
                tree->Release();
            if (!found)
                break;
            ids.push_back(id);
        }
    }
    return ids;
}

// A dialog node's identifier: the kind of its text file (private or semi-global), its body text id and its
// title text id.
u32 DialogIdentifier(const TreeNode& node)
{
    const u32 kind = (node.OperandByte(7) & 0x80) ? kSemiGlobalTextKind : kPrivateTextKind;
    return kind | u32(node.OperandByte(6)) << 8 | node.OperandByte(2);
}

bool BelongsToPass(const TreeNode& node, s32 pass)
{
    const u8 dialogClass = node.OperandByte(5) >> 4;
    return pass == 0 ? dialogClass == 0 || dialogClass == 3 || dialogClass == 4 : dialogClass == 1 || dialogClass == 2;
}

// One step of the developer's walk over every dialog of every object: shows the dialogs of the object it is
// at from the ordinal on, each distinct one once, until one waits for the player; then the next object. The
// first pass shows the modal dialogs, the second the messages. 4 while the walk goes on, true at its end.
s64 WalkDialogs(WorldObjectImpl* me)
{
    ObjectModuleImpl* module = me->GetOwnerModule();
    const s32 count = module ? module->Count() : 0;
    if (sWalk.index >= count) {
        sWalk.index = 0;
        sWalk.ordinal = 0;
        if (sWalk.pass == 0) {
            sWalk.pass = 1;
            return TreeRunner::kResultHalt;
        }
        sWalk.pass = 0;
        sWalk.shown.clear();
        return TreeRunner::kResultTrue;
    }
    WorldObjectImpl* object = module->GetObjectBySlot(sWalk.index);
    ObjectType* type = object ? object->GetObjectType() : nullptr;
    if (object && !type)
        return TreeRunner::kResultTrue;
    if (type) {
        TreeSource* source = type->GetTreeSource();
        s32 counted = 0;
        for (s32 treeId : TreesOfType(type)) {
            ResBehavTree* tree = nullptr;
            const s32 nodes = TreeLookup::FindTree(source, treeId, &tree, true) && tree ? tree->GetNodeCount() : 0;
            if (tree)
                tree->Release();
            for (s32 n = 0; n < nodes; ++n) {
                TreeNode node;
                // Live: the entry node, or a node another one branches to.
                if (!TreeLookup::CopyNode(source, treeId, n, &node) || (node.opcode & 0x7FFF) != kDialogOpcode ||
                    (n != 0 && !TreeLookup::IsNodeTargeted(source, treeId, n)))
                    continue;
                if (counted++ < sWalk.ordinal)
                    continue;
                ++sWalk.ordinal;
                const u32 identifier = DialogIdentifier(node);
                const u8 body = node.OperandByte(6);
                if (!BelongsToPass(node, sWalk.pass) || body == 0 || body == 254 || body == 255 ||
                    std::find(sWalk.shown.begin(), sWalk.shown.end(), identifier) != sWalk.shown.end())
                    continue;
                sWalk.shown.push_back(identifier);
                // The dialog reads its texts through a frame of the walked tree.
                StackFrame frame;
                frame.SetTreeId(treeId);
                frame.SetTreeSource(source);
                if (me->PrimDialog(&frame, node.operands, true) == TreeRunner::kResultHalt)
                    return TreeRunner::kResultHalt;
            }
        }
    }
    sWalk.ordinal = 0;
    ++sWalk.index;
    return TreeRunner::kResultHalt;
}

} // namespace

void GenericKinCall::ResetScreenHold() { sScreenHold = 0; }

void GenericKinCall::SetScreenRequest(ScreenRequest request) { sScreenRequest = request; }

bool GenericKinCall::IsScreenHeld() { return sScreenHold != 0; }

void GenericKinCall::ResetDialogWalk() { sWalk = DialogWalk{}; }

void WorldObjectImpl::RequestGameEvent(u32 value, s32 kind)
{
    u32* words = gGameFlowFlags.eventRequest;   // W1 to W5
    switch (kind) {
    case 2:
        words[1] = 1;
        if (gHUDLink)
            gHUDLink->QuitToMainMenu();
        break;
    case 3:
        words[0] = 1;
        if (gNeighborhood && gNeighborhood->GetValue(kTutorialSetting) == 1)
            gNeighborhood->SetValue(kTutorialSetting, 0);
        break;
    case 4:
        RecordSelectedNeighbors();
        UIRequestFlowChange("Movie");
        break;
    case 5:
        words[3] = 1;
        words[0] = 1;
        words[4] = value;
        break;
    default:
        words[3] = 1;
        words[2] = 1;
        words[4] = 1;
        break;
    }
}

s64 WorldObjectImpl::PrimGenericKinCall(StackFrame* frame, const s16 operands[4])
{
    const s16 selector = operands[0];
    auto fail = [this](s16 code) {
        RaiseError(code);
        return kResultError;
    };
    if (IsRetired(selector))
        return fail(kErrorRetired);
    const s16 stackId = frame->GetStackObject();

    switch (selector) {
    case kSwapPlaces:
        return SwapPlaces(this, frame);

    case kActionIcon: {
        if (!FindObjectById(stackId))
            return fail(kErrorStackObject);
        Person* person = PersonFacetOf(this);
        if (!person)
            return fail(kErrorNotPerson);
        Action* action = person->GetCurrentAction();
        if (action && person->IsQueueOwnerRunning()) {
            WorldObject* icon = action->GetIconObject();
            frame->SetStackObject(icon ? icon->GetObjectId() : 0);
        }
        return kResultTrue;
    }

    case kTombstone: {
        // A missing stack object has no link to compare: reported as the neighbouring selectors do.
        WorldObjectImpl* dead = FindObjectById(stackId);
        if (!dead)
            return fail(kErrorStackObject);
        const void* person = LinkedPerson(dead);
        if (!person)
            return fail(kErrorNotPerson);
        if (IsSelectionOf(kFirstPlayer, person))
            UIRequestFlowChange("PAUSE_DEATH_TOMBSTONE_PLAYER1");
        else if (IsSelectionOf(kSecondPlayer, person))
            UIRequestFlowChange("PAUSE_DEATH_TOMBSTONE_PLAYER2");
        else
            return fail(kErrorInput);
        return kResultTrue;
    }

    case kMoveIn:
    case kUndoMoveIn: {
        Neighbor* neighbor = gNeighborhood ? gNeighborhood->GetNeighborById(stackId) : nullptr;
        if (!neighbor)
            return fail(kErrorNeighbor);
        return selector == kMoveIn ? MoveIn(this, neighbor) : UndoMoveIn(neighbor);
    }

    case kFamilyFunds: {
        Family* family = gNeighborhood ? gNeighborhood->GetFamilyByNumber(GetDefaultArgument(0)) : nullptr;
        if (!family)
            return kResultFalse;
        // Booked as money given back: a negative spending.
        if (gWorldGlobals)
            gWorldGlobals->Spend(kLedgerCategory, -family->GetMoney());
        return kResultTrue;
    }

    case kRegister:
    case kUnregister:
        if (ObjectModuleImpl* module = GetOwnerModule()) {
            if (selector == kRegister)
                module->RegisterObject(this);
            else
                module->UnregisterObject(this);
        }
        return kResultTrue;

    case kStackObjectExists:
    case kAnnounce: {
        WorldObjectImpl* other = FindObjectById(stackId);
        if (!other)
            return fail(kErrorStackObject);
        if (selector == kStackObjectExists)
            SetDefaultArgument(0, 1);
        else if (ObjectModuleImpl* module = GetOwnerModule())
            module->NotifyPersonsOfRemoval(other);
        return kResultTrue;
    }

    case kSetGlobal31: SetGlobal(31, GetDefaultArgument(0)); return kResultTrue;
    case kSetGlobal37: SetGlobal(37, GetDefaultArgument(0)); return kResultTrue;
    case kSetGlobal38: SetGlobal(38, GetDefaultArgument(0)); return kResultTrue;
    case kSetGlobal39: SetGlobal(39, GetDefaultArgument(0)); return kResultTrue;
    case kSetGlobal40: SetGlobal(40, GetDefaultArgument(0)); return kResultTrue;
    case kSetGlobal41: SetGlobal(41, GetDefaultArgument(0) == 0 ? 1 : 0); return kResultTrue;

    case kPersonData72: {
        Person* person = PersonFacetOf(this);
        if (!person)
            return fail(kErrorNotPerson);
        const s16 pose = GetDefaultArgument(0);
        person->SetPersonData(kPersonDataPose, pose);
        person->SetPersonData(kPersonDataPoseStep, 0);
        if (pose == 0)
            ComputeFootprint(*GetPosition(), GetFootprint());
        return kResultTrue;
    }

    case kNothingA:
    case kNothingB:
        return kResultTrue;

    case kGameEvent:
        RequestGameEvent(u32(s32(GetDefaultArgument(1))), GetDefaultArgument(0));
        return kResultTrue;

    case kPreviousPerson1:
    case kPreviousPerson2: {
        const s32 player = selector == kPreviousPerson1 ? kFirstPlayer : kSecondPlayer;
        RegistrySelection::SelectPreviousPerson(player);
        if (LotCamera* camera = LotCamera::ForPlayer(player))
            camera->SnapToTarget();
        return kResultTrue;
    }

    case kSwapSelections: {
        WorldObjectImpl* first = RegistrySelection::GetPlayerSelection(kFirstPlayer);
        WorldObjectImpl* second = RegistrySelection::GetPlayerSelection(kSecondPlayer);
        RegistrySelection::SetPlayerSelection(kFirstPlayer, second);
        RegistrySelection::SetPlayerSelection(kSecondPlayer, first);
        WorldObjectImpl* now[2] = {RegistrySelection::GetPlayerSelection(kFirstPlayer),
                                   RegistrySelection::GetPlayerSelection(kSecondPlayer)};
        SetGlobal(kGlobalPlayer1Selection, now[0] ? now[0]->GetObjectId() : 0);
        SetGlobal(32, now[1] ? now[1]->GetObjectId() : 0);
        return kResultTrue;
    }

    case kSelectPerson1:
    case kSelectPerson2: {
        const s32 player = selector == kSelectPerson1 ? kFirstPlayer : kSecondPlayer;
        WorldObjectImpl* object = FindObjectById(GetDefaultArgument(0));
        if (!object || !PersonFacetOf(object))
            return kResultFalse;
        RegistrySelection::SetPlayerSelection(player, object);
        return RegistrySelection::GetPlayerSelection(player) == object ? kResultTrue : kResultFalse;
    }

    case kDialogWalk:
        return WalkDialogs(this);

    case kWardrobe: {
        const s16 neighborId = GetDefaultArgument(2);
        const bool second = gGameFlowFlags.twoPlayer != 0 &&
                            (SelectedNeighborId(kSecondPlayer) == neighborId ||
                             (gGameFlowFlags.familyMode == 0 && gGameFlowFlags.referencedNeighbor == neighborId));
        if (!gHUDLink)
            return kResultTrue;
        if (gHUDLink->IsHandedOver())
            return kResultYield;
        UIDB::SetInt("CAK_mode", 1);
        UIDB::SetInt("CAK_lotnumber", GetDefaultArgument(1));
        UIDB::SetInt("CAK_neighborID", neighborId);
        UIDB::SetInt("PlayerNumber", second ? kSecondPlayer : kFirstPlayer);
        UIRequestFlowChange("Wardrobe");
        RecordSelectedNeighbors();
        return kResultTrue;
    }

    case kRingtone: {
        const s16 player = GetDefaultArgument(0);
        s32 sound = 0;
        if (player == 1)
            sound = UIDB::GetInt("P1RingtoneSample");
        else if (player == 2)
            sound = UIDB::GetInt("P2RingtoneSample");
        UIPlaySound(sound != 0 ? u32(sound) : GenericKinCall::kDefaultRingtone);
        return kResultTrue;
    }

    case kPdaMessage:
        PdaLists::AddMessage(GetDefaultArgument(0), u16(GetDefaultArgument(1)));
        return kResultTrue;

    case kOnLot: {
        WorldObjectImpl* object = FindObjectById(GetDefaultArgument(0));
        if (!object)
            return kResultFalse;
        SetDefaultArgument(1, object->IsOnLot() ? 1 : 0);
        return kResultTrue;
    }

    case kScreens:
        return RunScreens(this);

    case kRingtoneFlag: {
        const s16 index = GetDefaultArgument(1);
        const s32 flag = index >= 1 && index <= kLastRingtoneFlag ? index : kDefaultRingtoneFlag;
        SetDefaultArgument(0, PdaLists::GetFirstUseSeen(PlayerOfNumber(GetDefaultArgument(0)), flag) != 0 ? 1 : 0);
        return kResultTrue;
    }

    case kCheckLink:
        if (u16(GetDefaultArgument(0)) > 1)
            return fail(kErrorInput);
        if (!LinkedPerson(this))
            return fail(kErrorNoLink);
        return kResultTrue;

    case kControlIdle: {
        const PlayerControl* control = PlayerControl::ForPlayer(PlayerOfNumber(GetDefaultArgument(0)));
        const bool idle = control && (control->GetMode() == kControlModeFree || control->GetMode() == kControlModeFreeAlt);
        SetDefaultArgument(0, idle ? 1 : 0);
        return kResultTrue;
    }

    case kHUDMessageShown:
        SetDefaultArgument(0, gHUDLink && gHUDLink->IsMessageOpen() ? 1 : 0);
        return kResultTrue;

    case kCloseHUDMessage:
        if (gHUDLink)
            gHUDLink->CloseMessage();
        return kResultTrue;

    case kHandToInteractor: {
        s32 player = -1;
        if (RegistrySelection::GetPlayerSelection(kFirstPlayer) == this)
            player = kFirstPlayer;
        else if (RegistrySelection::GetPlayerSelection(kSecondPlayer) == this)
            player = kSecondPlayer;
        WorldObjectImpl* object = stackId != 0 ? FindObjectById(stackId) : nullptr;
        Interactor* tool = player >= 0 && object ? InteractorManager::Instance()->GetInteractor(player, -1) : nullptr;
        if (tool) {
            if (GetDefaultArgument(0) == -1)
                tool->CloseMenus();
            else
                tool->OfferActionList(object);
        }
        return kResultTrue;
    }

    case kRelationshipBonus:
        if (gHUDLink)
            gHUDLink->ShowRelationshipChangeWithBonus(GetDefaultArgument(0), GetDefaultArgument(1),
                                                      GetDefaultArgument(2), GetDefaultArgument(3));
        return kResultTrue;

    case kRelationshipChange:
        if (gHUDLink)
            gHUDLink->ShowRelationshipChange(GetDefaultArgument(0), GetDefaultArgument(1), GetDefaultArgument(2));
        return kResultTrue;

    case kRaiseFamilyOne:
        // The family's money caps itself at 999999.
        if (Family* family = gNeighborhood ? gNeighborhood->GetFamilyByNumber(Neighborhood::kHouseholdFamily) : nullptr)
            family->SetMoney(s32(s64(family->GetMoney()) + GetDefaultArgument(0)));
        return kResultTrue;

    case kRefreshNeighbor: {
        Neighbor* neighbor = gNeighborhood ? gNeighborhood->GetNeighborById(stackId) : nullptr;
        if (!neighbor)
            return fail(kErrorNeighbor);
        switch (GetDefaultArgument(0)) {
        case 1:
            neighbor->InitWantsFears();
            return kResultTrue;
        case 2:
            for (s32 slot = 0; slot < WantsFears::kFirstFearSlot; ++slot)
                neighbor->RefillSlot(slot);
            return kResultTrue;
        case 3:
            return kResultTrue;
        default:
            return fail(kErrorInput);
        }
    }

    default:
        return fail(kErrorUndefined);
    }
}

