// The social mode primitive (see person.h): a player's selected person and a partner are paired, the
// player's cursor tool becomes the social-mode tool, and the person's trees offer the player a menu of social
// interactions. While paired, each keeps its relationship towards the other in motive 4, which the HUD
// shows; parting writes motive 4 back into the relationship.
//
// Operand bytes: byte 6 the mode; byte 7 bit 0 the partner is named by a local (else it is the frame's
// stack object); the u16 at byte 4 that local's index; the u16 at byte 2 the temp that holds the menu's
// time-out in units of 20 ticks.
#include "simulator/people/person.h"

#include <vector>

#include "simulator/action.h"
#include "simulator/interpreter/treelookup.h"
#include "simulator/objectdata/behaviorconstants.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/primitives/locationsearch.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"
#include "interactors/interactormanager.h"
#include "interactors/socialmodetool.h"

namespace {

enum SocialMode : u8 { kModePair = 0, kModePart = 1, kModeMenu = 2, kModeClose = 3, kModePairOneSided = 4 };
constexpr u8 kPartnerFromLocal = 0x01;

constexpr s16 kErrorNotSelected = 85;
constexpr s16 kErrorPairing = 86;

constexpr u32 kRelationshipMotive = 4;

// The menu's state in the frame's primitive-state word: 2 waits for the player's choice; any other value (1,
// or 0 in a fresh frame) builds the menu.
constexpr u32 kMenuWaiting = 2;
constexpr s32 kMenuConstantsBase = 8206;   // behaviour constants c + 8206 list the menu's interactions
constexpr s32 kMenuPriority = 50;
constexpr s32 kTicksPerTimeOutUnit = 20;
constexpr s32 kTickCounterMask = 0x7FFF;   // person data 27 counts 0..32767
// The stack object's attribute that ends a waiting menu when it is 1.
constexpr s32 kAttributeEndsMenu = 13;

} // namespace

s64 Person::PrimSocialMode(StackFrame* frame, const s16 operands[4])
{
    if (!IsDrawnObjectReady())
        return kResultYield;
    const s32 player = GetSelectingPlayer();
    if (player < 0) {
        RaiseError(kErrorNotSelected);
        return kResultError;
    }
    const u8 mode = High(operands[3]);
    switch (mode) {
    case kModePair:
    case kModePairOneSided: {
        Person* partner = nullptr;
        const s64 found = FindSocialPartnerOperand(frame, operands, &partner);
        if (found != kResultTrue)
            return found;
        return mode == kModePair ? PairWith(partner, player) : PairOneSided(partner);
    }
    case kModePart:
    case kModeMenu: {
        Person* partner = nullptr;
        const s64 checked = CheckSocialPair(&partner);
        if (checked != kResultTrue)
            return checked;
        return mode == kModePart ? PartFrom(partner, player) : RunSocialMenu(frame, operands, partner, player);
    }
    case kModeClose:
        SetSocialWord1(0);
        SetSocialWord2(1);
        SetSocialWord3(1);
        // The HUD's menu closes through the hook the game registry installs, which does nothing without a HUD.
        LocationSearch::CloseActionMenu(player);
        return kResultTrue;
    default:
        // No mode beyond 4 is defined: the pair is left as it is.
        return kResultFalse;
    }
}

s64 Person::FindSocialPartnerOperand(StackFrame* frame, const s16 operands[4], Person** out)
{
    WorldObjectImpl* object = nullptr;
    if (Low(operands[3]) & kPartnerFromLocal) {
        const u32 local = u16(operands[2]);
        if (local >= frame->GetLocalCount()) {
            RaiseError(kErrorLocalIndex);
            return kResultError;
        }
        object = FindObjectById(frame->GetLocals()[local]);
        if (!object) {
            RaiseError(kErrorNotPerson);
            return kResultError;
        }
    } else {
        object = FindObjectById(frame->GetStackObject());
        if (!object) {
            RaiseError(kErrorNoStackObject);
            return kResultError;
        }
    }
    Person* partner = object->IsPerson() ? PersonFacetOf(object) : nullptr;
    if (!partner) {
        RaiseError(kErrorNotPerson);
        return kResultError;
    }
    *out = partner;
    return kResultTrue;
}

s64 Person::CheckSocialPair(Person** out)
{
    const s16 partnerId = mPersonData[kFieldSocialPartner];
    if (partnerId == 0) {
        RaiseError(kErrorPairing);
        return kResultError;
    }
    WorldObjectImpl* object = FindObjectById(partnerId);
    Person* partner = object && object->IsPerson() ? PersonFacetOf(object) : nullptr;
    if (!partner) {
        RaiseError(kErrorNotPerson);
        return kResultError;
    }
    if (partner->GetPersonData(kFieldSocialPartner) != GetObjectId()) {
        RaiseError(kErrorPairing);
        return kResultError;
    }
    *out = partner;
    return kResultTrue;
}

s64 Person::PairWith(Person* partner, s32 player)
{
    const s16 partnerId = partner->GetObjectId();
    const s16 mine = mPersonData[kFieldSocialPartner];
    if ((mine != 0 && mine != partnerId) || partner->GetPersonData(kFieldSocialPartner) != 0) {
        RaiseError(kErrorPairing);
        return kResultError;
    }
    mPersonData[kFieldSocialPartner] = partnerId;
    SetSocialWord1(1);
    partner->SetPersonData(kFieldSocialPartner, GetObjectId());
    partner->SetSocialWord3(0);
    // One pending switch a player: a switch already asked for stays the one carried out.
    InteractorManager::Instance()->RequestInteractor(player, kInteractorSocial);
    partner->SetMotive(kRelationshipMotive, partner->GetRelationshipTo(this));
    SetMotive(kRelationshipMotive, GetRelationshipTo(partner));
    return kResultTrue;
}

s64 Person::PairOneSided(Person* partner)
{
    if (mPersonData[kFieldSocialPartner] != 0) {
        RaiseError(kErrorPairing);
        return kResultError;
    }
    mPersonData[kFieldSocialPartner] = partner->GetObjectId();
    SetSocialWord1(1);
    return kResultTrue;
}

s64 Person::PartFrom(Person* partner, s32 player)
{
    mPersonData[kFieldSocialPartner] = 0;
    SetSocialWord1(0);
    partner->SetPersonData(kFieldSocialPartner, 0);
    partner->SetSocialWord2(0);
    if (KinAnimControllerBase* controller = partner->GetAnimController())
        controller->StartIdle();
    InteractorManager::Instance()->RequestInteractor(player, kInteractorDirect);
    partner->SetRelationshipTo(this, partner->GetMotive(kRelationshipMotive));
    SetRelationshipTo(partner, GetMotive(kRelationshipMotive));
    return kResultTrue;
}

s64 Person::RunSocialMenu(StackFrame* frame, const s16 operands[4], Person* partner, s32 player)
{
    // The check trees below run on this stack and may move its frames: the frame is found again by its index.
    TreeStack& stack = GetStack();
    s32 index = stack.Count() - 1;
    while (index >= 0 && stack.At(index) != frame)
        --index;
    s64 result = kResultFalse;
    if (frame->GetPrimitiveState() == kMenuWaiting)
        result = WaitForSocialChoice(frame, player);
    else
        result = BuildSocialMenu(frame, operands, partner, player);
    if (StackFrame* again = index >= 0 ? stack.At(index) : nullptr)
        again->SetPrimitiveState(result == kResultYield ? kMenuWaiting : 0);
    return result;
}

s64 Person::BuildSocialMenu(StackFrame* frame, const s16 operands[4], Person* partner, s32 player)
{
    const u32 temp = u16(operands[1]);
    if (temp >= u32(kDefaultArgumentCount)) {
        RaiseError(kErrorTemp);
        return kResultError;
    }
    SocialModeTool* tool = ActiveSocialModeTool(player);
    const s32 units = GetDefaultArgument(s32(temp));
    // The tool's tag keeps the tick at which the menu times out (none: the tool's no-tag word, -1).
    const u32 timeOut = units < 1 ? SocialModeTool::kNoTag
                                  : u32((units * kTicksPerTimeOutUnit + mPersonData[kFieldTickCounter]) & kTickCounterMask);
    if (tool)
        tool->SetTag(timeOut);
    const u32 local = u16(operands[2]);
    if (local >= frame->GetLocalCount()) {
        RaiseError(kErrorLocalIndex);
        return kResultError;
    }
    const s32 listId = s32(frame->GetLocals()[local]) + kMenuConstantsBase;
    TreeSource* source = GetTypeTreeSource();
    QdBcon* constants = nullptr;
    if (!TreeLookup::FindConstants(source, listId, &constants))
        return kResultFalse;
    std::vector<s16> interactions;
    for (u32 i = 0; i < constants->GetCount(); ++i)
        interactions.push_back(constants->GetValue(i));
    constants->Release();

    // Each listed interaction of the partner's table whose check passes on this person becomes an action.
    std::vector<Action> actions;
    const s16 partnerId = partner->GetObjectId();
    for (s16 number : interactions) {
        InteractionTableView* table = partner->GetTypeExtraResource();
        Interaction* entry = table ? table->FindInteraction(number) : nullptr;
        if (!entry)
            continue;
        const s16 check = entry->GetTestTree();
        // An interaction without a check is always offered, as everywhere else interactions are tested.
        if (check != 0 && !RunTreeImmediate(source, partnerId, check, nullptr)) {
            // A check that stopped with a tree error ends the menu (it may have restarted this person).
            if (GetErrorCode() != 0)
                return kResultError;
            continue;
        }
        actions.emplace_back(this, partner, s32(number), kMenuPriority);
    }
    tool = ActiveSocialModeTool(player);
    if (actions.empty() || !tool)
        return kResultFalse;
    return tool->ShowSocialMenu(actions.data(), s32(actions.size())) ? kResultYield : kResultFalse;
}

s64 Person::WaitForSocialChoice(StackFrame* frame, s32 player)
{
    SocialModeTool* tool = ActiveSocialModeTool(player);
    // The player's tool was switched away from the menu: nothing can be chosen any more.
    if (!tool)
        return kResultFalse;
    const s16 choice = tool->GetChoice();
    const s32 timeOut = s32(tool->GetTag());
    // The stack object's attribute is read only where the object has one.
    WorldObjectImpl* stackObject = FindObjectById(frame->GetStackObject());
    const bool ended = stackObject && kAttributeEndsMenu < stackObject->GetAttributeCount() &&
                       stackObject->GetAttribute(kAttributeEndsMenu) == 1;
    if (choice == SocialModeTool::kCancelled || (timeOut > 0 && timeOut == mPersonData[kFieldTickCounter]) ||
        ended) {
        tool->ClearChoice();
        return kResultFalse;
    }
    if (choice == SocialModeTool::kNoChoice)
        return kResultYield;
    SetDefaultArgument(0, choice);
    tool->ClearChoice();
    return kResultTrue;
}
