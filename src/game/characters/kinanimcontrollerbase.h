// The abstract base of a person's animation controller.
//
// A person drives its drawn character through one controller object. This base fixes the controller's
// operations and their order; it has no data and no behaviour of its own (its destructor does nothing). The
// character code's controller implements every operation in this order and adds its own after them (going
// back to the idle pose, and what the person code reads and writes of it: the selected bit, the route byte,
// the stored facing). Operations that the person code does not name yet (the hold frame, the draws, the
// points and matrices: their real forms are the character code's, which the person code does not call) keep
// their slot's number as their name.
//
// A person gets its controller from the maker the game installs (`SetMaker`; the game's is the character
// code's controller); without one (a program or test that runs the simulation alone) a person has none, and
// the person code does without. The words below the operations are kept beside the controller for the person
// code (a record it answers, the burn word a burning person keeps across a restart, whether a person may be
// asked to step aside). Application thread only.
#pragma once

#include "base/e_types.h"

class PersonInterface;
class Recon;
class StackFrame;
class WorldObject;

class KinAnimControllerBase {
public:
    KinAnimControllerBase() = default;
    virtual ~KinAnimControllerBase() = default;
    KinAnimControllerBase(const KinAnimControllerBase&) = delete;
    KinAnimControllerBase& operator=(const KinAnimControllerBase&) = delete;

    virtual void Attach(PersonInterface* person) = 0;                       // binds the controller to a person
    virtual void OnOwnerNotify(u32 value) = 0;
    virtual void Update() = 0;                                              // once a frame
    virtual void Reset() = 0;                                               // back to a neutral state
    virtual void OnResetDone() = 0;
    virtual void RequestPositionSync() = 0;
    virtual void SyncPosition() = 0;                                        // after a load or a move
    virtual s64  Animate(StackFrame* frame, const s16* operands) = 0;
    virtual s64  IdleAnimate(StackFrame* frame, const s16* operands) = 0;
    virtual s64  WaitForOutfit() = 0;                                       // 1 done, 2 yield
    virtual void OnSnap() = 0;
    virtual void StartRoute(f32 distance) = 0;
    virtual s32  StepRoute() = 0;                                           // 1 arrived, 0 blocked, 2 walking
    virtual s32  StopRoute() = 0;                                           // nonzero once standing
    virtual bool IsRouting() = 0;
    virtual bool CanRoute() = 0;
    virtual bool PopEventValue(u32* out) = 0;                               // false: none queued
    virtual void Stream(Recon& stream, s32 version) = 0;
    virtual void OnStreamed() = 0;
    virtual void OnSuspend() = 0;
    virtual void AttachModel(s32 suit) = 0;
    virtual s32  HasModel(s32 suit) = 0;                                    // nonzero when the suit applies
    virtual void DetachModel(s32 suit) = 0;
    virtual void Operation25() = 0;                                         // the hold frame
    virtual void Operation26() = 0;                                         // the attached models' draw
    virtual void Operation27() = 0;                                         // the censor boxes' draw
    virtual void Operation28() = 0;                                         // a tracked point
    virtual void Operation29() = 0;                                         // the position
    virtual void Operation30() = 0;                                         // a bone's matrix
    virtual void StartEffect(s32 bone, u32 emitter, s32 flags) = 0;        // an effect on a bone, kept
    virtual void ToggleEffect(s32 bone, u32 emitter, s32 flags) = 0;       // made, or ended when it runs
    virtual s32  StartParticleEffect(u32 effect, u32 attachment) = 0;      // the primitive's; 1 when started
    virtual void SetIdleStyleApplied(s32 applied) = 0;
    virtual f32  GetFacing() = 0;
    // Another person's look at this one begins, is released, ends: true when the look target changed.
    virtual bool SetLookTarget(WorldObject* object) = 0;
    virtual bool ReleaseLookTarget(WorldObject* object) = 0;
    virtual bool ClearLookTarget(WorldObject* object) = 0;

    // Added behind the interface's operations.
    virtual s64  StartIdle() = 0;                                            // back to the idle pose
    virtual bool IsSelected() const = 0;                                     // the selected person of a player
    virtual void SetRouteByte(s8 value) = 0;                                 // the route planner's mode
    virtual f32  GetStoredFacingAngle() const = 0;
    virtual void SetFacingAngle(f32 angle) = 0;

    static constexpr u32 kOperationCount = 37;

    // The facing angle in radians of a direction 0..7: (d - 2) x -pi/4, wrapped to [-pi, pi] (direction 6
    // answers -pi, as the person code has always stored it; the same way as pi).
    static f32 GetFacingAngle(s32 direction)
    {
        constexpr f32 kPi = 3.14159265358979f;
        f32 angle = f32(direction - 2) * -(kPi / 4.0f);
        while (angle > kPi)
            angle -= 2.0f * kPi;
        while (angle < -kPi)
            angle += 2.0f * kPi;
        return angle;
    }

    using Maker = KinAnimControllerBase* (*)();
    static void  SetMaker(Maker maker) { sMaker = maker; }
    static Maker GetMaker() { return sMaker; }
    static KinAnimControllerBase* Make() { return sMaker ? sMaker() : nullptr; }

    const void* recordWord = nullptr;     // person operation 43 answers it when set
    u32         burnWord = 0;             // kept by a burning person across a restart
    bool        freeToAnimate = true;     // may be asked to step aside
    bool        IsFreeToAnimate() const { return freeToAnimate; }

private:
    static inline Maker sMaker = nullptr;
};
