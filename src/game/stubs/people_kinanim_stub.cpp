// Stand-in character services (see stubs/people_kinanim_stub.h).
#include "stubs/people_kinanim_stub.h"

#include <cmath>

#include "math/e_angles.h"
#include "simulator/core/recon.h"

namespace {
} // namespace

f32 KinAnimController::GetFacingAngle(s32 direction)
{
    // Each direction step is an eighth of a turn, with direction 2 at angle 0. Direction 7 gives
    // -5/4 pi, which the second loop below brings to 3/4 pi.
    f32 angle = f32(direction - 2) * -(EMath::kPi / 4.0f);
    while (angle > EMath::kPi)
        angle -= 2.0f * EMath::kPi;
    while (angle < -EMath::kPi)
        angle += 2.0f * EMath::kPi;
    return angle;
}

void KinAnimController::Attach(PersonInterface* owner)
{
    Record(2);
    person = owner;
}

void KinAnimController::AbortAsyncLoads()
{
    Record(5);
    burnWord = 0;
}

s64 KinAnimController::Animate(StackFrame*, const s16*) { return Answer(9); }

s64 KinAnimController::IdleAnimate(StackFrame*, const s16*) { return Answer(10); }

void KinAnimController::BeginWalk(f32 distance)
{
    // The recorded argument loses its fraction, so 2.75 is logged as 2; walkDistance keeps the
    // exact value.
    Record(13, s64(distance));
    walking = true;
    walkDistance = distance;
}

s32 KinAnimController::WalkStep()
{
    Record(14);
    // Queued steps are used up first, one per call; once the queue is empty, the fixed answer is
    // returned every time.
    if (walkSteps.empty())
        return s32(answers[14]);
    const s32 step = walkSteps.front();
    walkSteps.pop_front();
    return step;
}

s32 KinAnimController::StopWalk()
{
    const s32 stopped = s32(Answer(15));
    // A zero answer means the walk has not stopped yet, so the flag stays set and IsWalking
    // remains true.
    if (stopped != 0)
        walking = false;
    return stopped;
}

// The answer is fetched before the flag is tested, so it is asked for even during a walk.
bool KinAnimController::IsWalking() { return Answer(16) != 0 || walking; }

void KinAnimController::Stream(Recon&, s32 version) { Record(19, version); }

void KinAnimController::TakeCarryValue(u32 value)
{
    Record(36, value);
    // The first nonzero value is kept; later ones change nothing until carryValue is 0 again.
    if (carryValue == 0 && value != 0)
        carryValue = value;
}

s32 KinAnimController::StartParticleEffect(u32 effect, u32 attachment)
{
    particleRequests.push_back({effect, attachment});
    return particleAnswer;
}

u32 KinAnimController::CountCalls(u32 operation) const
{
    u32 n = 0;
    for (const Call& call : calls)
        n += call.operation == operation ? 1 : 0;
    return n;
}
