// The user-interface primitives of the generic object: kTutorial (opcode 10), kUIEffect (34), kUserEvent
// (35), kSetBalloon (41) and kMakeActionString (50) (see worldobjectimpl.h, "User-interface primitives").
// Through them a tree talks to the player: an icon balloon over an object, the name of an interaction in the
// menu being gathered or of the person's current action, a user event, and the claim on the tutorial.
//
// A balloon carries a priority; a balloon showing with a higher priority than a new request keeps showing,
// and a request to hide it only marks it to hide (kind code bit 0x20), which the presentation honours when
// it is done with it.
#include "simulator/objects/worldobjectimpl.h"

#include "foundation/refstring.h"
#include "simulator/actiontest.h"
#include "simulator/core/iconidtable.h"
#include "simulator/core/messagelistener.h"
#include "simulator/interpreter/stackframe.h"
#include "simulator/objectdata/treesource.h"
#include "simulator/people/person.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"

namespace {

// Tree error codes of these primitives besides the operands' own.
constexpr s16 kErrorNoUserEventObject = 23;   // kUserEvent: no stack object
constexpr s16 kErrorIconLocal = 52;           // kSetBalloon: the icon object's local is not the frame's
constexpr s16 kErrorTutorialOperand = 54;     // kTutorial: neither claim nor release

// kSetBalloon word 0.
constexpr u16 kOverStackObject = 0x0001;
constexpr u16 kIconLocalBits = 0x07E0;
// kSetBalloon word 3: the low byte selects the effect, the high bits are flags.
constexpr u16 kFlagWordSet = 0x0100;
constexpr u16 kSecondaryIcon = 0x0200;
constexpr u16 kBackwards = 0x0400;
constexpr u16 kDurationInLoops = 0x0800;
constexpr u16 kIndexPlusTemp = 0x1000;
constexpr u16 kCountdownFromTemp = 0x2000;
constexpr u16 kShowForever = 0xFFFF;
constexpr s32 kDefaultCountdown = 500;
constexpr s32 kCountdownMode = 1;
constexpr s32 kIconAnimationMode = 1;
constexpr s32 kOneFrame = 1;

// Icon kinds (rows of the icon id table) that the balloon treats apart.
constexpr s32 kKindMoneyRow = 2;
constexpr s32 kKindUrgent = 4;
constexpr s32 kKindSixRow = 6;
constexpr s32 kKindObjectIcon = 7;
constexpr s32 kKindDirect = 9;
constexpr s32 kKindQuiet = 10;
constexpr s32 kKindPlain = 11;
constexpr s32 kSecondaryRow = 1;
constexpr s32 kSecondaryIndex = 3;
constexpr s32 kFirstLookedUpDirect = 20;   // kind 9 from this index on goes through the table

// kind 7: whose icon.
enum ObjectIconSource : s32 { kIconOfStackObject = 0, kIconOfNeighbor = 1, kIconOfLocalObject = 2 };

// kUserEvent word 2, high byte.
constexpr u8 kEventFromLocal = 0x20;
constexpr u8 kEventQuiet = 0x40;
constexpr u32 kUserEventMessage = 264;
enum UserEventState : u32 { kEventStart = 0, kEventMarked = 1 };

// kTutorial word 0, high byte.
enum TutorialRequest : u8 { kClaim = 0, kRelease = 1 };

// kMakeActionString: the priority the menu action takes.
constexpr s32 kActionPriorityField = 50;

// The balloon's look by icon kind and index: its effect flags (Balloon::kRise ...) and grow peak.
struct Appearance {
    s32  effects;
    f32  scale;
    bool urgent;   // the priority becomes 2
};

Appearance AppearanceOf(s32 kind, s32 index)
{
    switch (kind) {
    case kKindDirect:
        return index < kFirstLookedUpDirect ? Appearance{16, 1.5f, false} : Appearance{13, 1.5f, true};
    case kKindMoneyRow:
        return {index == 70 || index == 71 ? 13 : 4, 1.5f, false};
    case kKindSixRow:
        return {index >= 15 && index <= 18 ? 13 : 4, 1.5f, false};
    case kKindQuiet:
    case kKindPlain:
        return {0, 1.2f, false};
    default:
        return {4, 1.2f, false};
    }
}

s32 PriorityOf(s32 kind) { return kind == kKindUrgent ? 2 : kind == kKindQuiet ? 0 : 1; }

ObjectType* TypeOf(WorldObjectImpl* object) { return object ? object->GetObjectType() : nullptr; }

} // namespace

s64 WorldObjectImpl::PrimSetBalloon(StackFrame* frame, const s16 operands[4])
{
    WorldObjectImpl* target = this;
    if (u16(operands[0]) & kOverStackObject) {
        target = FindObjectById(frame->GetStackObject());
        if (!target) {
            RaiseError(kErrorNoStackObject);
            return kResultError;
        }
    }
    Balloon* balloon = target->GetBalloons();
    if (!balloon)
        return kResultTrue;

    const s32 kind = High(operands[1]);
    const s32 priority = PriorityOf(kind);
    const u16 duration = u16(operands[2]);
    if (balloon->IsShowing() && balloon->priority > priority) {
        if (duration == 0)
            balloon->flags |= Balloon::kSwitchOffWhenFaded;
        return kResultTrue;
    }
    balloon->priority = priority;
    if (duration == 0) {
        balloon->SetDuration(0);
        return kResultTrue;
    }

    const u16 flags = u16(operands[3]);
    s32 index = Low(operands[1]);
    if (flags & kIndexPlusTemp)
        index += GetDefaultArgument(0);
    balloon->Reset();
    const Appearance look = AppearanceOf(kind, index);
    balloon->flags = u32(look.effects);
    balloon->peakScale = look.scale;
    if (look.urgent)
        balloon->priority = 2;

    IconIdTable icons;
    if (kind == kKindObjectIcon) {
        ObjectType* type = nullptr;
        if (index == kIconOfStackObject) {
            type = TypeOf(FindObjectById(frame->GetStackObject()));
        } else if (index == kIconOfNeighbor) {
            Neighbor* neighbor = gNeighborhood ? gNeighborhood->FindNeighborByPersonId(u32(frame->GetStackObject())) : nullptr;
            type = neighbor ? neighbor->GetPersonType() : nullptr;
        } else if (index == kIconOfLocalObject) {
            const s32 local = (u16(operands[0]) & kIconLocalBits) >> 1;
            if (local >= frame->GetLocalCount()) {
                RaiseError(kErrorIconLocal);
                return kResultError;
            }
            type = TypeOf(FindObjectById(frame->GetLocals()[local]));
        }
        if (!type)
            return kResultTrue;
        balloon->SetObjectIcon(type);
    } else {
        s16 icon = s16(index);
        if (kind != kKindDirect || index >= kFirstLookedUpDirect) {
            icons.Select(u32(kind));
            icon = icons.GetId(index);
        }
        if (icon == 0)
            return kResultTrue;
        balloon->SetIconAnimation(kIconAnimationMode, icon, kOneFrame, (flags & kBackwards) != 0);
    }

    if (flags & kCountdownFromTemp) {
        const s16 ticks = GetDefaultArgument(0);
        balloon->SetCountdown(kCountdownMode, ticks > 0 ? ticks : kDefaultCountdown);
    }
    balloon->secondLayer = IconIdTable::QueryDefault(Low(operands[3]));
    if (flags & kSecondaryIcon) {
        icons.Select(kSecondaryRow);
        balloon->thirdLayer = icons.GetId(kSecondaryIndex);
    } else {
        balloon->thirdLayer = -1;
    }
    balloon->fadeValue = (flags & kFlagWordSet) ? 1 : 0;

    if (duration == kShowForever)
        balloon->SetDuration(Balloon::kForever);
    else if (flags & kDurationInLoops)
        balloon->SetDurationLoops(duration);
    else
        balloon->SetDuration(duration);
    target->WakeInModule();
    return kResultTrue;
}

s64 WorldObjectImpl::PrimMakeActionString(StackFrame* frame, const s16 operands[4])
{
    const bool gathering = ActionTest::IsCollecting() != 0;
    // An immediate run outside a menu build (a test tree run for autonomy, say) has no one to show it to.
    if (!gathering && TreeYieldAllowed == 0)
        return kResultTrue;

    TreeSource* source = frame->GetTreeSource();
    bool tableFound = false;
    const char* entry = FindFileString(source ? source->GetPrivateFileId() : TreeSource::kNoFile, u16(operands[0]),
                                       High(operands[2]), &tableFound);
    RefWString text;
    if (entry)
        text.AssignNarrow(entry);
    s16 neighborId = 0;
    ObjectType* named = nullptr;
    ExpandTokens(text, frame, &neighborId, &named, false);

    if (gathering) {
        const s16 parameters[4] = {neighborId != 0 ? neighborId : frame->GetStackObject(), 0, 0, 0};
        ActionTest::AddSubAction(text.CStr(), parameters, frame, GetObjectData(kActionPriorityField));
    } else if (Person* person = PersonFacetOf(this)) {
        person->GetActionQueue().SetEntryName(text, 0);
    }
    return kResultTrue;
}

s64 WorldObjectImpl::PrimUserEvent(StackFrame* frame, const s16 operands[4])
{
    switch (frame->GetPrimitiveState()) {
    case kEventStart:
        if (WorldGlobals* globals = GetWorldGlobals())
            globals->SetGlobal(kGlobalSingleStep, 1);
        frame->SetPrimitiveState(kEventMarked);
        return kResultYield;
    case kEventMarked: {
        frame->SetPrimitiveState(kEventMarked + 1);
        if (!FindObjectById(frame->GetStackObject())) {
            RaiseError(kErrorNoUserEventObject);
            return kResultError;
        }
        const u8 eventFlags = High(operands[2]);
        s16 value = 0;
        const s32 scope = (eventFlags & kEventFromLocal) ? kScopeLocal : kScopeLiteral;
        if (GetOperand(scope, operands[0], nullptr, nullptr, &value) != kResultTrue)
            return kResultError;
        if (!(eventFlags & kEventQuiet))
            MessageListener::Broadcast(kUserEventMessage, 0);
        return kResultYield;
    }
    default:
        return kResultTrue;
    }
}

s64 WorldObjectImpl::PrimTutorial(StackFrame*, const s16 operands[4])
{
    ObjectModuleImpl* module = GetOwnerModule();
    switch (High(operands[0])) {
    case kClaim:
        // Refused while anyone holds it, the claimant included.
        return module && module->SetFocusObject(this) != 0 ? kResultTrue : kResultFalse;
    case kRelease:
        if (!module || module->GetFocusObject() != this)
            return kResultFalse;
        module->SetFocusObject(nullptr);
        return kResultTrue;
    default:
        RaiseError(kErrorTutorialOperand);
        return kResultError;
    }
}

s64 WorldObjectImpl::PrimUIEffect(StackFrame*, const s16*) { return kResultTrue; }
