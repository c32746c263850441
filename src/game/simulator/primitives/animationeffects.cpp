// Object animation, particle and room-light primitives: kRoomEffect (opcode 52), kAnimateObject (55) and
// kStartParticleEffect (61) of the generic object (see worldobjectimpl.h). They change how the world looks,
// not its state: an object model's animation, a particle effect on a person's character, the light colour of
// a room and the lot level's lighting effect mode.
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/people/person.h"
#include "simulator/world/lotlevelhooks.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"

namespace {

// Tree error codes of these primitives.
constexpr s16 kErrorChannel = 13;          // kRoomEffect 1: a colour channel of 3.0 or more

// kAnimateObject flags (operand byte 0).
constexpr u8 kAnimateStackObject = 0x01;
constexpr u8 kAnimateNoEventLocal = 0x02;
constexpr u8 kAnimatePrepare = 0x04;
constexpr u8 kAnimateSetWaitTarget = 0x08;

// kRoomEffect flags (operand byte 1) and effects (byte 0).
constexpr u8 kRoomAllOthers = 0x01;
constexpr u8 kRoomOfStackObject = 0x02;
enum RoomEffect : u8 { kEffectColour = 0, kEffectChannel = 1, kEffectHook = 2, kEffectRainOn = 3, kEffectRainOff = 4 };
constexpr u16 kOutsideRoomsBit = 0x8000;
constexpr f32 kColourScale = 512.0f;
constexpr f32 kChannelCount = 3.0f;

} // namespace

s64 WorldObjectImpl::PrimAnimateObject(StackFrame* frame, const s16 operands[4])
{
    const u8 flags = High(operands[0]);
    WorldObjectImpl* target = this;
    if ((flags & kAnimateStackObject) && !(target = FindObjectById(frame->GetStackObject()))) {
        RaiseError(kErrorNoStackObject);
        return kResultError;
    }
    s16 animation = 0;
    if (GetOperand(operands[1], operands[2], nullptr, nullptr, &animation) != kResultTrue)
        return kResultError;
    TreePresentation* presentation = target->GetPresentation();
    PrimitiveAnimation* model = presentation ? presentation->GetPrimitiveAnimation() : nullptr;
    if (!model) {
        RaiseError(kErrorNoStackObject);
        return kResultError;
    }

    if (!(flags & kAnimatePrepare)) {
        s16* eventLocal = nullptr;
        if (!(flags & kAnimateNoEventLocal)) {
            // The local is written by the model; one past the frame's locals would land in the next frame.
            const u8 local = Low(operands[0]);
            if (local >= frame->GetLocalCount()) {
                RaiseError(kErrorLocalIndex);
                return kResultError;
            }
            eventLocal = &frame->GetLocals()[local];
        }
        return model->BeginPrimitiveAnimation(animation, eventLocal);
    }

    const u8 waitOperand = High(operands[3]);
    if (!(flags & kAnimateSetWaitTarget) || waitOperand == 0)
        ClearWaitTarget();
    else
        StartWait(waitOperand);
    return model->PollPrimitiveAnimation(animation) == PrimitiveAnimation::kReady ? kResultTrue : kResultFalse;
}

s64 WorldObjectImpl::PrimStartParticleEffect(StackFrame*, const s16 operands[4])
{
    Person* person = PersonFacetOf(this);
    if (!person) {
        RaiseError(kErrorNotPerson);
        return kResultError;
    }
    const u32 effect = u32(u16(operands[0])) << 16 | u16(operands[1]);
    const u32 attachment = u32(u16(operands[2])) << 16 | u16(operands[3]);
    KinAnimControllerBase* controller = person->GetAnimController();
    return controller && controller->StartParticleEffect(effect, attachment) == 1 ? kResultTrue : kResultFalse;
}

s64 WorldObjectImpl::PrimRoomEffect(StackFrame* frame, const s16 operands[4])
{
    const u8 effect = High(operands[0]);
    const u8 flags = Low(operands[0]);
    u16 room = GetRoomId();
    if (flags & kRoomOfStackObject)
        if (WorldObjectImpl* stackObject = FindObjectById(frame->GetStackObject()))
            room = stackObject->GetRoomId();

    // Each value is the operand's 16-bit value, or a motive's own float.
    f32 values[2] = {0.0f, 0.0f};
    const s32 scopes[2] = {s8(High(operands[1])), s8(Low(operands[1]))};
    for (s32 i = 0; i < 2; ++i) {
        s16 value = 0;
        f32* motive = nullptr;
        if (GetOperand(scopes[i], operands[2 + i], nullptr, &motive, &value) != kResultTrue)
            return kResultError;
        values[i] = motive ? *motive : f32(value);
    }

    if (room & kOutsideRoomsBit)
        return kResultFalse;
    RoomScorer* scorer = RoomScorer::GetActive();
    if (!scorer || !scorer->FindRoom(room)) {
        RaiseError(kErrorRoomMissing);
        return kResultError;
    }
    const u32 allOthers = flags & kRoomAllOthers;
    switch (effect) {
    case kEffectColour:
        scorer->SetRoomColour(room, allOthers, values[0] / kColourScale);
        break;
    case kEffectChannel:
        if (!(values[0] < kChannelCount)) {
            RaiseError(kErrorChannel);
            return kResultError;
        }
        scorer->SetRoomColourChannel(room, allOthers, s32(values[0]), values[1] / kColourScale);
        break;
    case kEffectHook:
        if (gLotLevelHooks.roomEffect)
            gLotLevelHooks.roomEffect();
        break;
    case kEffectRainOn:
        if (gLotLevelHooks.startRain)
            gLotLevelHooks.startRain();
        break;
    case kEffectRainOff:
        if (gLotLevelHooks.stopRain)
            gLotLevelHooks.stopRain();
        break;
    default:
        return kResultFalse;
    }
    return kResultTrue;
}
