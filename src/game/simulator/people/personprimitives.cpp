// The primitives only a person runs (see person.h): the person's dispatcher takes them and hands every other
// opcode to the generic object's dispatcher.
//
// Operand bytes: bytes 0 and 1 are the high and low bytes of word 0, 2 and 3 of word 1, 4 and 5 of word 2,
// 6 and 7 of word 3.
#include "simulator/people/person.h"

#include <cmath>

#include "simulator/action.h"
#include "simulator/actiontest.h"
#include "simulator/objectstateguard.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/treesource.h"
#include "simulator/people/keyedtableview.h"
#include "simulator/world/registryselection.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"
#include "simulator/people/registryview.h"
#include "interactors/directcontroltool.h"
#include "stubs/unlk_interactors_stub.h"

namespace {

enum Opcode : s16 {
    kIdleForInput = 17, kSetMotiveDelta = 29, kGosubFoundAction = 30, kTestInteractingWith = 37, kTwitchOMaticCommand = 38,
    kAnimateNew = 44, kSocialMode = 62, kIdleAnimate = 64, kRetiredOpcode = 100,
    kGotoRoutingSlot = 45, kGotoRelative = 27, kReach = 47,
};
enum AppearanceOpcode : s16 { kChangeSuit = 6, kLookTowards = 22 };

// Autonomy's opcode (personautonomy.cpp).
constexpr s16 kFindBestAction = 3;

constexpr s16 kErrorNoFoundInteraction = 22;
constexpr s16 kErrorInterruptWhileRunning = 82;

// Object data field 8 bit 0x40: the person is idling for input.
constexpr s32 kObjectFieldIdle = 8;
constexpr s16 kIdleBit = 0x40;
// The primitive state of an idling frame that has started an action.
constexpr u32 kStateStarted = 1;

// kSetMotiveDelta's flags.
constexpr u8 kClearChanges = 0x01;
constexpr u8 kGenericOwnerMe = 0x02;
constexpr u8 kGenericOwnerStackObject = 0x04;
// The change is per game hour; a person applies its list once a tick.

// Object data field kFindBestAction leaves the chosen interaction in.
constexpr s32 kFoundActionPriority = 2;

// kAnimateNew's kinds the generic handler animates.
constexpr s32 kAnimateKindGenericA = 7;
constexpr s32 kAnimateKindGenericB = 8;

// kIdleAnimate's count modes and flags.
enum IdleCountMode : u8 { kCountNone = 0, kCountTicks = 1, kCountLoops = 2 };
constexpr u8 kCountIsLiteral = 0x10;
constexpr u8 kCountArgumentFromOne = 0x02;
constexpr u32 kToolBusy = 1;
constexpr s32 kSelectingPlayers = 2;

// kChangeSuit's sources, flags and errors; the suits are the values of one list of a file's value lists.
enum SuitSource : u8 { kSuitGlobalFile = 0, kSuitOwn = 1, kSuitPrivateFile = 2 };
constexpr u16 kSuitTakeOff = 0x1;
constexpr u16 kSuitTestOnly = 0x2;
constexpr s16 kSuitList = 304;
constexpr s16 kErrorSuitSource = 48;
constexpr s16 kErrorNoSuit = 49;

// kLookTowards's modes and error.
enum LookMode : s16 { kLookNone = 0, kLookAtView = 1, kLookAtStackObject = 2, kLookAway = 3 };
constexpr s16 kErrorLookMode = 39;
// Postures (person data 0) in which a person may turn where it stands: free, or released from a slot.
// Object data field 9 at 0: a finished walk turns the person along its last route segment.
constexpr s32 kObjectFieldKeepFacing = 9;
// The view's look point lies this far (fine units) from the person, on its tile corner.
constexpr f32 kViewLookDistance = 100.0f;
constexpr f32 kViewHeadingOffset = 45.0f;   // degrees
constexpr f32 kDegreesToRadians = 3.14159265358979f / 180.0f;
constexpr s32 kFinePerTile = 16;
constexpr s32 kWalkWalking = 2;

// A fine coordinate truncated (towards zero) to its whole tile, back in fine units.
s32 TruncateToTile(f32 fine) { return s32(fine / f32(kFinePerTile)) * kFinePerTile; }

bool IsChangingMotive(u8 motive) { return (motive >= 4 && motive <= 9) || motive == 14 || motive == 15; }

} // namespace

s64 Person::ExecutePrimitive(StackFrame* frame, s16 opcode, const s16 operands[4])
{
    switch (opcode) {
    case kFindBestAction: return ChooseNextAction(frame);
    case kChangeSuit: return PrimChangeSuit(frame, operands);
    case kLookTowards: return PrimLookTowards(frame, operands);
    case kIdleForInput: return PrimIdleForInput(frame, operands);
    case kSetMotiveDelta: return PrimSetMotiveDelta(frame, operands);
    case kGosubFoundAction: return PrimGosubFoundAction(frame, operands);
    case kTestInteractingWith: return PrimTestInteractingWith(frame, operands);
    case kAnimateNew: return PrimPersonAnimateNew(frame, operands);
    case kIdleAnimate: return PrimIdleAnimate(frame, operands);
    case kGotoRoutingSlot: return PrimGotoRoutingSlot(frame, operands);
    case kSocialMode: return PrimSocialMode(frame, operands);
    case kGotoRelative: return PrimGotoRelative(frame, operands);
    case kReach: return PrimReach(frame, operands);
    case kTwitchOMaticCommand:
    case kRetiredOpcode:
        // Retired: a stop without a code would leave the scheduler ending its pass at this person on every
        // tick; the tree error restarts the person instead.
        RaiseError(kErrorOpcode);
        return kResultError;
    default:
        return WorldObjectImpl::ExecutePrimitive(frame, opcode, operands);
    }
}

s64 Person::PrimSetMotiveDelta(StackFrame* frame, const s16 operands[4])
{
    const u8 flags = Low(operands[1]);
    if (flags & (kGenericOwnerMe | kGenericOwnerStackObject))
        return WorldObjectImpl::PrimSetMotiveDelta(frame, operands);
    if (flags & kClearChanges) {
        mMotiveChanges.clear();
        return kResultTrue;
    }
    const u8 motive = High(operands[1]);
    if (!IsChangingMotive(motive)) {
        RaiseError(kErrorMotive);
        return kResultError;
    }
    s16 change = 0, stop = 0;
    if (GetOperand(High(operands[0]), operands[2], nullptr, nullptr, &change) != kResultTrue ||
        GetOperand(Low(operands[0]), operands[3], nullptr, nullptr, &stop) != kResultTrue)
        return kResultError;
    if (mMotiveChanges.size() < kMotiveChangeCapacity)
        mMotiveChanges.push_back({s32(motive), f32(change) / kTicksPerSecond / kStepsPerSecond, f32(stop)});
    return kResultTrue;
}

s64 Person::PrimGosubFoundAction(StackFrame* frame, const s16[4])
{
    const s16 id = frame->GetStackObject();
    if (id == 0) {
        RaiseError(kErrorNoStackObject);
        return kResultError;
    }
    WorldObjectImpl* object = FindObjectById(id);
    InteractionTableView* table = object ? object->GetTypeExtraResource() : nullptr;
    if (!table)
        return kResultFalse;
    const s32 interaction = GetObjectData(ObjectData::kFieldFoundInteraction);
    if (!table->FindInteraction(interaction)) {
        RaiseError(kErrorNoFoundInteraction);
        return kResultError;
    }
    Action action(this, object, interaction, kFoundActionPriority);
    action.SetArguments(0, 0, 0, 0);
    const s16 noArguments[4] = {0, 0, 0, 0};
    if (!PushTreeOn(object, noArguments, action.tree))
        return kResultError;
    if (RunFoundAction(action)) {
        ++mFoundActions;
        mLastFoundAction = action.GetName();
    }
    return kResultContinue;
}

s64 Person::PrimTestInteractingWith(StackFrame* frame, const s16[4])
{
    for (const InteractingWith& entry : mInteractingWith)
        if (entry.object && entry.object->GetObjectId() == frame->GetStackObject())
            return kResultTrue;
    return kResultFalse;
}

s32 Person::AnimateNewKind(const s16 operands[4])
{
    const u8 byte3 = Low(operands[1]);
    if (byte3 != 0)
        return s32(byte3) + 3;
    const u8 byte5 = Low(operands[2]);
    return ((byte5 & 0x01) ? 1 : 0) + ((byte5 & 0x10) ? 2 : 0);
}

s64 Person::PrimPersonAnimateNew(StackFrame* frame, const s16 operands[4])
{
    const s32 kind = AnimateNewKind(operands);
    if (kind == kAnimateKindGenericA || kind == kAnimateKindGenericB || !mAnimController)
        return WorldObjectImpl::PrimAnimateNew(frame, operands);
    return mAnimController->Animate(frame, operands);
}

s64 Person::PrimIdleForInput(StackFrame* frame, const s16 operands[4])
{
    const s32 index = operands[0];
    if (index < 0 || index >= frame->GetArgumentCount()) {
        RaiseError(kErrorIndex);
        return kResultError;
    }
    if (ShouldInterrupt())
        return StartNextAction(frame, index, operands[1] != 0);
    s16& count = frame->GetArguments()[index];
    if (count != 0) {
        --count;
        return kResultYield;
    }
    SetObjectData(kObjectFieldIdle, s16(GetObjectData(kObjectFieldIdle) & ~kIdleBit));
    return kResultTrue;
}

s64 Person::StartNextAction(StackFrame* frame, s32 counterArgument, bool allow)
{
    SetObjectData(kObjectFieldIdle, s16(GetObjectData(kObjectFieldIdle) | kIdleBit));
    Action* head = mActionQueue.GetEntry(0);
    if (!head)
        return kResultTrue;
    if (frame->GetPrimitiveState() == kStateStarted && !(head->flags & Action::kFlagFront))
        return kResultTrue;
    if (!(head->flags & Action::kFlagAtHead)) {
        if (!allow)
            return kResultTrue;
        if (mRunning != 0) {
            RaiseError(kErrorInterruptWhileRunning);
            return kResultError;
        }
    }
    WorldObjectImpl* target = head->target ? head->target->GetImpl() : nullptr;
    if (!target) {
        mActionQueue.RemoveAt(0);
        return kResultYield;
    }
    const bool wasShown = mActionQueue.IsEntryShown(0);
    // The test trees run at once on this person's stack, which may move the idling frame: it is found again
    // by its index afterwards.
    const s32 frameIndex = IndexOf(frame);
    // The guard gives the target's temporaries back once the start is over.
    ObjectStateGuard guard(this, target);
    ActionTest::Test(guard, *head, 0, 1, 1, nullptr);
    if (frameIndex >= 0)
        frame = GetFrameAt(s16(frameIndex));
    if ((head->flags & Action::kFlagPassed) && head->tree != 0 && frame) {
        // The idling frame is written before the push: the push may move the stack's frames. A refused push
        // puts the two words back.
        s16& counter = frame->GetArguments()[counterArgument];
        const s16 oldCounter = counter;
        const u32 oldState = frame->GetPrimitiveState();
        counter = 0;
        frame->SetPrimitiveState(kStateStarted);
        const s16 arguments[4] = {head->arguments[0], head->arguments[1], head->arguments[2], head->arguments[3]};
        const u32 headFlags = head->flags;
        if (PushTreeOn(target, arguments, head->tree)) {
            if (!(headFlags & Action::kFlagFront) && !wasShown && mActionQueue.IsEntryShown(0))
                mActionQueue.RefreshEntry(0);
            mRunning = 1;
            RefreshRunningAction();
            GetTopFrame()->SetStackObject(target->GetObjectId());
            SetObjectData(kObjectFieldIdle, s16(GetObjectData(kObjectFieldIdle) | kIdleBit));
            return kResultContinue;
        }
        counter = oldCounter;
        frame->SetPrimitiveState(oldState);
    }
    RemoveAction(head);
    return kResultYield;
}

bool Person::IsDrawnObjectReady() const { return mKin && mKin->IsReady(); }

s64 Person::PrimIdleAnimate(StackFrame* frame, const s16 operands[4])
{
    if (!IsDrawnObjectReady() || !mAnimController)
        return kResultYield;
    if (mAnimController->IsSelected()) {
        for (s32 player = 0; player < kSelectingPlayers; ++player) {
            if (RegistrySelection::GetPlayerSelection(player) != this)
                continue;
            // The activity word of the player's tool: the direct control's mode, a stand-in's state.
            const Interactor* active = InteractorManager::Instance()->GetInteractor(player, -1);
            const DirectControlTool* direct = dynamic_cast<const DirectControlTool*>(active);
            const StandInInteractor* standIn = AsStandIn(active);
            const u32 word = direct ? u32(direct->GetMode()) : standIn ? standIn->state : 0;
            if (word == kToolBusy)
                return kResultTrue;
        }
    }
    const s64 animated = mAnimController->IdleAnimate(frame, operands);
    if (animated == kResultYield || animated == kResultError)
        return animated;
    const u8 mode = High(operands[3]);
    if (mode == kCountNone)
        return kResultTrue;
    if (mIdleCountdown == kNoIdleCount) {
        const u8 flags = Low(operands[2]);
        if (flags & kCountIsLiteral) {
            mIdleCountdown = s16(Low(operands[3]));
        } else {
            const s32 index = s8(Low(operands[1]));
            const s32 lowest = (flags & kCountArgumentFromOne) ? 1 : 0;
            if (index < lowest || index >= frame->GetArgumentCount()) {
                RaiseError(kErrorIndex);
                return kResultError;
            }
            mIdleCountdown = frame->GetArguments()[index];
        }
    }
    if (mIdleCountdown == 0) {
        SetObjectData(kObjectFieldIdle, s16(GetObjectData(kObjectFieldIdle) & ~kIdleBit));
        mIdleCountdown = kNoIdleCount;
        return kResultTrue;
    }
    if (mode == kCountTicks) {
        --mIdleCountdown;
    } else if (mode == kCountLoops) {
        EAnimPlayer* player = mKin ? mKin->GetAnimPlayer() : nullptr;
        if (player && player->IsTrackFinished(EAnimPlayer::kMainTrack)) {
            --mIdleCountdown;
            player->SyncTrackTimes(EAnimPlayer::kMainTrack);
        }
    }
    return kResultYield;
}

s64 Person::PrimChangeSuit(StackFrame* frame, const s16 operands[4])
{
    const u8 number = High(operands[0]);
    const u8 source = Low(operands[0]);
    const u16 flags = u16(operands[1]);
    if (source == kSuitOwn) {
        if ((flags & kSuitTestOnly) || GetTypePersonRecordB())
            return kResultTrue;
        if (mPersonData[kFieldSuit] != number)
            SetPersonData(kFieldSuit, number);
        // The change itself runs in the controller, which answers as a primitive while it does.
        return mAnimController ? mAnimController->WaitForOutfit() : kResultTrue;
    }
    if (source != kSuitGlobalFile && source != kSuitPrivateFile) {
        RaiseError(kErrorSuitSource);
        return kResultError;
    }
    TreeSource* running = frame->GetTreeSource();
    const s32 file = source == kSuitGlobalFile ? TreeSource::GetGlobalFileId()
                     : running                 ? running->GetPrivateFileId()
                                               : TreeSource::kNoFile;
    // A view that binds nothing (no file, no list) reads 0, which is no suit.
    KeyedTableView* view = KeyedTableView::Create();
    view->Bind(u32(file), kSuitList);
    const s32 suit = view->GetValue(number);
    KeyedTableView::Destroy(view);
    if (suit == 0) {
        RaiseError(kErrorNoSuit);
        return kResultError;
    }
    if (!mAnimController)
        return kResultTrue;
    if (flags & kSuitTakeOff) {
        mAnimController->DetachModel(suit);
        return kResultTrue;
    }
    if (flags & kSuitTestOnly)
        return mAnimController->HasModel(suit) != 0 ? kResultTrue : kResultFalse;
    mAnimController->AttachModel(suit);
    return kResultTrue;
}

s64 Person::PrimLookTowards(StackFrame* frame, const s16 operands[4])
{
    if (!IsDrawnObjectReady() || !mAnimController)
        return kResultYield;
    const s16 mode = operands[0];
    if (mode == kLookNone)
        return kResultTrue;
    if (mode < kLookNone || mode > kLookAway) {
        RaiseError(kErrorLookMode);
        return kResultError;
    }
    if (frame->GetPrimitiveState() == 0) {
        const s16 posture = mPersonData[kFieldPosture];
        if (posture != kPostureFree && posture != kPostureReleased)
            return kResultFalse;
        const FinePoint at = *GetPosition();
        FinePoint look;
        if (mode == kLookAtView) {
            const f32 angle = (RegistryView::GetViewHeading() + kViewHeadingOffset) * kDegreesToRadians;
            look.first = TruncateToTile(f32(at.first) - std::cos(angle) * kViewLookDistance);
            look.second = TruncateToTile(f32(at.second) - std::sin(angle) * kViewLookDistance);
        } else {
            WorldObjectImpl* object = FindObjectById(frame->GetStackObject());
            if (!object) {
                RaiseError(kErrorNoStackObject);
                return kResultError;
            }
            look = *object->GetPosition();
            if (mode == kLookAway) {
                look.first = 2 * at.first - look.first;
                look.second = 2 * at.second - look.second;
            }
        }
        // A walk of no length from where the person stands, whose last point only gives the facing.
        mRoutePoints = {{at.first, at.second}, {at.first, at.second}, {look.first, look.second}};
        SetObjectData(kObjectFieldKeepFacing, 0);
        mAnimController->StartRoute(0.0f);
        frame->SetPrimitiveState(1);
    }
    const s32 step = mAnimController->StepRoute();
    if (step != kWalkWalking && mAnimController->StopRoute() == 0)
        return kResultYield;
    return step;
}
