// The icon balloon of a simulation object or person: the simulation side of the balloon shown over it. It
// holds the icon (a sprite, a two-digit number, or an object type's own icon), its animation frames, the
// remaining display time in simulation ticks and the rise, sink, grow and fade effects; the owner advances
// it once per simulation tick (`Tick`). The drawn balloon reads these fields every frame.
//
// A balloon is off while `remaining` is 0. Turning it on is an icon call (`SetIcon`, `SetIconAnimation`,
// `SetObjectIcon`) followed by `SetDuration` or `SetDurationLoops`; it turns itself off when its time runs
// out, or after a full fade with kSwitchOffWhenFaded. The drawn side learns of a new balloon and of an icon
// change through the presentation the lot view installs (`BalloonPresentation`; none: nothing is told).
// The balloon primitive keeps a priority and a countdown in it besides. Application thread only.
#pragma once

#include "balloons/slotobjects.h"

class Balloon;
class ObjectType;
class WorldObjectImpl;

// What the drawn side of the balloons offers the simulation side.
class BalloonPresentation {
public:
    virtual ~BalloonPresentation() = default;
    virtual void OnBalloonCreated(Balloon& balloon) = 0;    // a balloon came into being for its owner
    virtual void OnIconChanged(WorldObjectImpl* owner) = 0;  // the owner's drawn balloon is to be rebuilt
};
extern BalloonPresentation* gBalloonPresentation;   // null: none installed

class Balloon : public SlotObject {
public:
    static constexpr s32 kForever = -1;             // display time without end
    static constexpr s32 kTicksPerFrame = 12;       // of an icon animation
    static constexpr s32 kObjectIcon = -1;          // icon: the object type's own
    static constexpr s32 kFirstNumberIcon = 1000;   // icons 1000..1099 show a two-digit number
    static constexpr s32 kLastNumberIcon = 1099;
    static constexpr s32 kDefaultPeriodMs = 400;
    // Effect flags.
    static constexpr u32 kRise = 0x01;
    static constexpr u32 kSink = 0x02;
    static constexpr u32 kGrow = 0x04;
    static constexpr u32 kFade = 0x08;
    static constexpr u32 kHeadEffect = 0x10;        // shown by the owner person's head effect, not drawn
    static constexpr u32 kSwitchOffWhenFaded = 0x20;
    static constexpr u32 kAlternate = 0x40;

    explicit Balloon(WorldObjectImpl* owner = nullptr);
    Balloon(const SlotRecord& record, WorldObjectImpl* owner);

    void WriteRecord(SlotRecord& record) const override;   // kind 1 and the anchor offset

    bool IsShowing() const { return remaining != 0; }

    void SetIcon(s32 id);
    // `mode` is not read; a reversed animation starts at its last frame and steps back.
    void SetIconAnimation(s32 mode, s32 iconId, s32 frames, bool reversed);
    void SetObjectIcon(ObjectType* type);
    void SetAlternateIcon(s32 id, s32 periodMs);
    // Remaining display ticks: kForever without end; 0 turns the balloon off.
    void SetDuration(s32 ticks);
    void SetDurationLoops(s32 loops) { SetDuration(frameCount * kTicksPerFrame * loops); }
    void SetCountdown(s32 mode, s32 ticks)
    {
        countdownMode = mode;
        countdown = ticks;
    }
    // Off: no time, no icons, no effects; the default height and full scale and alpha again.
    void Reset();
    // One simulation tick: true when the animation frame moved on.
    bool Tick(bool unused = false);

    f32 offset[3] = {0.0f, 0.0f, 0.0f};   // the anchor offset; z the current height above the owner's base
    s32 remaining = 0;                    // ticks (0 off, kForever)
    s32 elapsed = 0;                      // ticks shown of a forever balloon, else the initial display time
    s32 icon = 0;                         // 0 none, kObjectIcon, a two-digit number, or a sprite id
    s32 alternateIcon = 0;
    s32 alternatePeriodMs = kDefaultPeriodMs;
    s32 alternateMs = 0;                  // milliseconds since the last swap
    ObjectType* objectType = nullptr;     // whose icon kObjectIcon shows
    s32 frameCount = 1;
    s32 frame = 0;
    s32 frameStep = 1;                    // +1 or -1
    s32 frameTicks = 0;                   // ticks since the last frame step
    s32 secondLayer = -1;                 // sprite id of the second layer (-1: none)
    s32 thirdLayer = -1;                  // sprite id of the third layer (-1: none)
    s32 fadeValue = 0;                    // cleared when the fade ends
    u32 flags = 0;                        // effect flags
    f32 defaultHeight = 0.0f;             // the z a reset restores
    f32 scaleX = 1.0f;
    f32 scaleY = 1.0f;
    f32 alpha = 1.0f;
    f32 peakScale = 1.0f;                 // of the grow effect
    s32 priority = 0;                     // set by the balloon primitive and the money feedback
    WorldObjectImpl* owner = nullptr;
    // ---- the balloon primitive's countdown (read by nobody yet) ----
    s32 countdownMode = 0;
    s32 countdown = 0;

private:
    void Begin();
};
