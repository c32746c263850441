// The carry and attention controller that every person's animation controller embeds, as the animation
// controller sees it: made with the controller (through the maker the animation library installs; none
// installed, a controller has none and does without), attached when the controller is attached, updated
// once a frame and told the posture's state events with the controller's posture, reset with the
// controller and destroyed with it. Its behaviour is the animation library's (animation/carryattention.h).
// Application thread only.
#pragma once

#include "base/e_types.h"

class EAnimPlayer;
class KinAnimController;
class WorldObject;

class KinCarry {
public:
    KinCarry() = default;
    virtual ~KinCarry() = default;
    KinCarry(const KinCarry&) = delete;
    KinCarry& operator=(const KinCarry&) = delete;

    virtual void         Attach(KinAnimController* controller, EAnimPlayer* player) = 0;
    virtual void         Reset() = 0;
    virtual void         Update(s32 stateCode) = 0;                 // once a frame, the controller's posture
    virtual void         OnStateEvent(s32 stateCode) = 0;           // from the posture update
    virtual void         SetSelected(s32 on) = 0;
    virtual bool         ShouldRun(f32 distance) const = 0;         // the run rule of a route this long
    virtual bool         SetTarget(WorldObject* object) = 0;        // another person's look at this one
    virtual bool         ReleaseTarget(WorldObject* object) = 0;
    virtual bool         ClearTarget(WorldObject* object) = 0;
    virtual WorldObject* GetTarget() const = 0;

    using Maker = KinCarry* (*)();
    static void      SetMaker(Maker maker) { sMaker = maker; }
    static KinCarry* Make() { return sMaker ? sMaker() : nullptr; }
    // Automatic carrying: one switch for every person (the rain shower and the lot level set it).
    using AutoCarrySwitch = void (*)(s32 value);
    static void      SetAutoCarrySwitch(AutoCarrySwitch change) { sAutoCarry = change; }
    static void      SetAutoCarry(s32 value)
    {
        if (sAutoCarry)
            sAutoCarry(value);
    }

private:
    static inline Maker           sMaker = nullptr;
    static inline AutoCarrySwitch sAutoCarry = nullptr;
};
