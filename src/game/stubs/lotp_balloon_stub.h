// Stand-in for the balloon record of the lot presentation: one balloon shown over an object.
//
// A balloon is an entry of the game registry's display list and of a simulation object's balloon list (the
// first one is the one used); the object advances each of its balloons by one simulation tick after its tree
// yielded. A balloon made from an object's routing-slot set takes its priority, kind code (bit 0x20 marks it
// to hide), scale, effect id, secondary icon id and flag word from the set's record and belongs to that
// object; it is not showing and its three state words are 0. The real record (timers, icons and drawing)
// comes with the lot presentation; until then a balloon keeps its id, counts its ticks, and keeps what the
// record operations set: the icon (an animation of icon frames, or a type's own icon), the display time,
// which each tick counts down until the balloon stops showing (-1: without end), and the countdown.
// Application thread only.
#pragma once

#include "base/e_types.h"

class ObjectType;
class WorldObjectImpl;

class Balloon {
public:
    static constexpr s32 kForever = -1;                // display time without end
    static constexpr s32 kTicksPerFrame = 12;          // of an icon animation

    explicit Balloon(u32 id = 0) : id(id) {}
    void    Tick()
    {
        ++ticks;
        if (showing && duration > 0 && --duration == 0)
            showing = 0;
        if (countdown > 0)
            --countdown;
    }
    // Clears the display time, the icon and the flag word; scale 1.0; nothing shows.
    void    Reset()
    {
        duration = 0;
        icon = 0;
        iconFrames = 1;
        animated = false;
        backwards = false;
        objectIcon = nullptr;
        flags = 0;
        scale = 1.0f;
        showing = 0;
    }
    // Remaining display ticks: kForever without end; 0 hides the balloon.
    void    SetDuration(s32 ticks)
    {
        duration = ticks;
        if (ticks == 0)
            showing = 0;
    }
    void    SetDurationLoops(s32 loops) { SetDuration(iconFrames * kTicksPerFrame * loops); }
    // Shows an animated icon of `frames` frames and registers the balloon for display.
    void    SetIconAnimation(s32 mode, s16 iconId, s32 frames, bool reversed)
    {
        iconMode = mode;
        icon = iconId;
        iconFrames = frames > 0 ? frames : 1;
        animated = true;
        backwards = reversed;
        objectIcon = nullptr;
        showing = 1;
    }
    // Shows the type's own icon.
    void    SetObjectIcon(ObjectType* type)
    {
        objectIcon = type;
        icon = 0;
        iconFrames = 1;
        animated = false;
        showing = 1;
    }
    void    SetCountdown(s32 mode, s32 ticks)
    {
        countdownMode = mode;
        countdown = ticks;
    }

    u32 id;
    u32 ticks = 0;   // stand-in: the ticks run

    WorldObjectImpl* owner = nullptr;   // the object whose list holds the balloon
    f32 offset[3] = {0.0f, 0.0f, 0.0f}; // the anchor offset from the owner (z: the height above its base)
    f32 defaultHeight = 0.0f;           // the height a reset restores
    s32 priority = 0;
    s32 kindCode = 0;
    f32 scale = 1.0f;
    u32 effectId = 0;
    u32 secondaryIconId = 0;
    u32 flags = 0;
    u32 showing = 0;
    u32 state[3] = {0, 0, 0};
    // ---- person: what a money balloon sets besides ----
    s16  icon = 0;
    bool animated = false;
    s32  duration = 0;   // ticks
    // ---- end person ----
    // ---- what the record operations set besides ----
    s32         iconMode = 0;
    s32         iconFrames = 1;
    bool        backwards = false;
    ObjectType* objectIcon = nullptr;
    s32         countdownMode = 0;
    s32         countdown = 0;   // ticks
    // ---- end record operations ----
};
