// A recording animation controller for the simulation's tests: it stands where the character code's
// controller stands (kin/kinanimcontroller.h) under the same interface, records every operation with its
// number in the interface's order (2 to 39; the particle-effect request apart) and answers what a test set
// (can-route answers true unless `answers[17]` is set; pop-event-value answers whether `answers[18]` is).
//
// Each operation records its number in `calls` (with its argument, when it has one) and answers `answers`
// (by operation number; 0 when unset). The walk keeps only whether it runs and the steps a test scripts: a
// walk step answers the next of `walkSteps` (then `answers[14]`); a stop answers `answers[15]` and, when
// nonzero, ends the walk; is-walking answers whether a walk runs (or `answers[16]`).
//
// A test program that includes this header gives every person the double from its start (the maker is
// installed before the first case runs); `Install` puts it back after a case that installed another maker,
// and `Remove` leaves persons without a controller. No test framework here.
#pragma once

#include <deque>
#include <vector>

#include "base/e_ring.h"
#include "base/e_types.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personinterface.h"

class KinAnimDouble : public KinAnimControllerBase {
public:
    static constexpr u32 kOperations = 40;
    static constexpr u32 kFlagIdleBreakable = 0x1;   // the selected bit: an idle may be broken off

    struct Call {
        u32 operation;
        s64 argument;
    };

    static void Install() { SetMaker([]() -> KinAnimControllerBase* { return new KinAnimDouble(); }); }
    static void Remove() { SetMaker(nullptr); }

    void Attach(PersonInterface* owner) override { Record(2); person = owner; }
    void OnOwnerNotify(u32 value) override { Record(3, value); }
    void Update() override { Record(4); }
    void Reset() override { Record(5); burnWord = 0; }
    void OnResetDone() override { Record(6); }
    void RequestPositionSync() override { Record(7); }
    void SyncPosition() override { Record(8); }
    s64  Animate(StackFrame*, const s16*) override { return Answer(9); }
    s64  IdleAnimate(StackFrame*, const s16*) override { return Answer(10); }
    s64  WaitForOutfit() override { return Answer(11); }
    void OnSnap() override { Record(12); }
    void StartRoute(f32 distance) override
    {
        Record(13, s64(distance));
        walking = true;
        walkDistance = distance;
    }
    s32 StepRoute() override
    {
        Record(14);
        if (walkSteps.empty())
            return s32(answers[14]);
        const s32 step = walkSteps.front();
        walkSteps.pop_front();
        return step;
    }
    s32 StopRoute() override
    {
        const s32 stopped = s32(Answer(15));
        if (stopped != 0)
            walking = false;
        return stopped;
    }
    bool IsRouting() override { return Answer(16) != 0 || walking; }
    bool CanRoute() override { return Answer(17) == 0; }
    bool PopEventValue(u32*) override { return Answer(18) != 0; }
    void Stream(Recon&, s32 version) override { Record(19, version); }
    void OnStreamed() override { Record(20); }
    void OnSuspend() override { Record(21); }
    void AttachModel(s32 suit) override { Record(22, suit); }
    s32  HasModel(s32 suit) override { Record(23, suit); return s32(answers[23]); }
    void DetachModel(s32 suit) override { Record(24, suit); }
    void Operation25() override { Record(25); }
    void Operation26() override { Record(26); }
    void Operation27() override { Record(27); }
    void Operation28() override { Record(28); }
    void Operation29() override { Record(29); }
    void Operation30() override { Record(30); }
    void StartEffect(s32 bone, u32, s32) override { Record(31, bone); }
    void ToggleEffect(s32 bone, u32, s32) override { Record(32, bone); }
    s32  StartParticleEffect(u32 effect, u32 attachment) override
    {
        Record(33);
        particleRequests.push_back({effect, attachment});
        return particleAnswer;
    }
    void SetIdleStyleApplied(s32 value) override { Record(34, value); }
    f32  GetFacing() override { Record(35); return facingAngle; }
    bool SetLookTarget(WorldObject* object) override
    {
        Record(36);
        if (lookTarget || !object)
            return false;
        lookTarget = object;
        return true;
    }
    bool ReleaseLookTarget(WorldObject* object) override { Record(37); return object && object == lookTarget; }
    bool ClearLookTarget(WorldObject* object) override
    {
        Record(38);
        if (!object || object != lookTarget)
            return false;
        lookTarget = nullptr;
        return true;
    }
    s64  StartIdle() override { return Answer(39); }
    bool IsSelected() const override { return (flags & kFlagIdleBreakable) != 0; }
    void SetRouteByte(s8 value) override { walkStarted = u8(value); }
    f32  GetStoredFacingAngle() const override { return facingAngle; }
    void SetFacingAngle(f32 angle) override { facingAngle = angle; }

    u32 CountCalls(u32 operation) const
    {
        u32 n = 0;
        for (const Call& call : calls)
            n += call.operation == operation ? 1 : 0;
        return n;
    }

    PersonInterface* person = nullptr;
    u32              flags = 0;
    u8               walkStarted = 0;
    f32              facingAngle = 0.0f;
    s64              answers[kOperations] = {};
    ERing<Call>      calls;
    struct ParticleRequest {
        u32 effect;
        u32 attachment;
    };
    ERing<ParticleRequest> particleRequests;
    s32              particleAnswer = 1;
    bool             walking = false;
    f32              walkDistance = 0.0f;
    std::deque<s32>  walkSteps;
    WorldObject*     lookTarget = nullptr;   // the person whose look at this one began and has not ended

private:
    void Record(u32 operation, s64 argument = 0) { calls.push_back({operation, argument}); }
    s64  Answer(u32 operation) { Record(operation); return answers[operation]; }
};

namespace kinanimdouble {
inline const bool kInstalled = (KinAnimDouble::Install(), true);
} // namespace kinanimdouble

// The double behind a person's controller (null when the person has another or none).
inline KinAnimDouble* AnimDouble(PersonInterface* person)
{
    return person ? dynamic_cast<KinAnimDouble*>(person->GetAnimController()) : nullptr;
}
