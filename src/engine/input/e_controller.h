// One game controller as the game sees it.
//
// A controller turns the pad samples of a frame into button masks (down, up, pressed, released and
// auto-repeated), two analog sticks, an action map that names button combinations by id, and two rumble
// channels. The controller manager feeds it once per frame: UpdateRumble, then BeginSample, UpdateButtons
// and four RecordAxis calls while the pad answers (ResetSampling while it does not), then Update. Queries
// read the frame state that Update copies from the samples.
//
// Focus layers let a screen claim buttons from everything below it: each query takes the handle of the
// caller's layer (or kNoFocus for no filtering) and loses the buttons claimed by the layers above that
// layer; claiming a stick's direction bits also hides the stick's values. A handle that is not on the stack
// sees only what no layer claims. The frame in which a layer is pushed or popped reports no input to anyone.
//
// Controllers live on the Application thread only; nothing is locked.
#pragma once

#include "base/e_types.h"
#include "input/e_controllerstate.h"

// Bits of the button word.
constexpr u32 kButtonZ           = 0x2;
constexpr u32 kButtonL           = 0x4;
constexpr u32 kButtonR           = 0x8;
constexpr u32 kButtonY           = 0x10;
constexpr u32 kButtonX           = 0x20;
constexpr u32 kButtonA           = 0x40;
constexpr u32 kButtonB           = 0x80;
constexpr u32 kButtonStart       = 0x800;
constexpr u32 kButtonPadUp       = 0x1000;
constexpr u32 kButtonPadRight    = 0x2000;
constexpr u32 kButtonPadDown     = 0x4000;
constexpr u32 kButtonPadLeft     = 0x8000;
constexpr u32 kButtonStick0Up    = 0x10000;
constexpr u32 kButtonStick0Right = 0x20000;
constexpr u32 kButtonStick0Down  = 0x40000;
constexpr u32 kButtonStick0Left  = 0x80000;
constexpr u32 kButtonStick1Up    = 0x100000;
constexpr u32 kButtonStick1Right = 0x200000;
constexpr u32 kButtonStick1Down  = 0x400000;
constexpr u32 kButtonStick1Left  = 0x800000;
constexpr u32 kButtonStick0Group = 0xF0000;    // claiming any of these hides stick 0's values
constexpr u32 kButtonStick1Group = 0xF00000;

// Bits of EController::GetFlags.
constexpr u32 kControllerConnected = 0x7;      // all three set while the pad answers
constexpr u32 kControllerPresent   = 0x5;      // both set while the pad answers, ready or not
constexpr u32 kControllerReady     = 0x2;      // cleared while the pad is not ready or a transfer failed

constexpr u32 kNoFocus        = 0xFFFFFFFFu;  // query handle that filters nothing
constexpr int kMaxFocusLayers = 32;

// One entry of a caller's action map: an action id and the buttons that make it.
struct EControllerAction {
    u32 id;
    u32 mask;
};

struct EFocusLayer {
    u32 handle;
    u32 priority;
    u32 claimed;        // buttons hidden from the layers below
};

// The focus stack of a controller: layers sorted by ascending priority from index 0 up.
struct EFocusStack {
    s32         top;    // index of the top layer, -1 when empty
    EFocusLayer layers[kMaxFocusLayers];
};

class EController {
public:
    // A getter of one of the frame's button masks, as the manager's any-port tests take it.
    typedef u32 (EController::*MaskGetter)(u32 handle) const;

    EController();                       // numbered in order of construction
    explicit EController(u32 index);     // numbered as given (a console port's controller made again)

    // Virtual operations, by slot: 1 destructor, 2 GetFlags, 3 IsReady, 4 HasRumble, 5 SetRumble0,
    // 6 Rumble0, 7 SetRumble1, 8 Rumble1, 9 SetRumbleBoth, 10 RumbleBoth, 11 StopRumble0,
    // 12 SetRumbleTime0, 13 StopRumble1, 14 SetRumbleTime1, 15 StopRumble, 16 UpdateRumble, 17 IsRumbling0,
    // 18 IsRumbling1, 19 PauseRumble, 20 ResumeRumble, 21 ClearEdges, 22 Update.
    // Rumble calls answer 1 on success and 0 when refused (controller idle or pad not ready).
    virtual ~EController();
    virtual u32  GetFlags() const;
    virtual u32  IsReady() const;
    virtual u32  HasRumble() const;                         // 0: a plain controller has no motor
    virtual u32  SetRumble0(f32 strength);
    virtual u32  Rumble0(f32 strength, f32 seconds);        // the time is stored even when refused for readiness
    virtual u32  SetRumble1(f32 strength);
    virtual u32  Rumble1(f32 strength, f32 seconds);
    virtual u32  SetRumbleBoth(f32 strength0, f32 strength1);
    virtual u32  RumbleBoth(f32 strength0, f32 strength1, f32 seconds0, f32 seconds1);
    virtual u32  StopRumble0();
    virtual u32  SetRumbleTime0(f32 seconds);               // 1: only stores the time
    virtual u32  StopRumble1();
    virtual u32  SetRumbleTime1(f32 seconds);
    virtual u32  StopRumble();
    virtual void UpdateRumble();                            // counts the channel timers down by the frame time
    virtual u32  IsRumbling0() const;
    virtual u32  IsRumbling1() const;
    virtual void PauseRumble();
    virtual void ResumeRumble();
    virtual void ClearEdges();                              // pressed and released of both states zeroed
    virtual void Update();                                  // the frame step: copy the samples, auto-repeat

    // ---- Sampling (the controller manager) -------------------------------------------------------------
    void    BeginSample(bool ready);
    void    UpdateButtons(u32 word);
    void    RecordAxis(int stick, int axis, f32 value);
    void    ResetSampling();
    void    ClearButtons();                 // held, pressed and released of both states zeroed
    void    InjectPress(u32 mask);
    void    InjectRelease(u32 mask);
    void    SetFlagBits(u32 bits) { mFlags |= bits; }
    void    ClearFlagBits(u32 bits) { mFlags &= ~bits; }
    u32     GetOverrideActive() const { return mOverrideActive; }
    u32     GetOverrideButtons() const { return mOverrideButtons; }
    void    SetOverride(u32 active, u32 buttons) { mOverrideActive = active; mOverrideButtons = buttons; }

    // ---- Buttons ----------------------------------------------------------------------------------------
    u32     GetDown(u32 handle) const;
    u32     GetUp(u32 handle) const;
    u32     GetPressed(u32 handle) const;
    u32     GetReleased(u32 handle) const;
    u32     GetRepeated(u32 handle) const;
    // With consume set the test also fails once the frame is consumed, and a success consumes it.
    bool    TestAll(u32 mask, bool consume, u32 required);   // every required bit is in mask
    bool    TestAny(u32 mask, bool consume, u32 required);   // some required bit is in mask
    bool    IsDownAll(u32 required, u32 handle);
    bool    IsDownAny(u32 required, u32 handle);
    bool    IsUpAll(u32 required, u32 handle);
    bool    IsUpAny(u32 required, u32 handle);
    bool    IsPressedAll(u32 required, u32 handle);
    bool    IsPressedAny(u32 required, u32 handle);
    bool    IsReleasedAll(u32 required, u32 handle);
    bool    IsReleasedAny(u32 required, u32 handle);
    bool    IsRepeatedAll(u32 required, u32 handle);
    bool    IsRepeatedAny(u32 required, u32 handle);
    bool    HasInput() const;                                // anything down or changing, or a stick off centre

    // ---- Sticks (stick 0 main, 1 C-stick; axis 0 x, 1 y) -------------------------------------------
    f32     GetStick(int stick, int axis, u32 handle) const;
    f32     GetPreviousStick(int stick, int axis, u32 handle) const;
    bool    IsStickClaimed(int stick, u32 handle) const;
    bool    StickMoved(int stick, u32 handle, f32 threshold) const;   // either axis moved by >= threshold
    void    SetAxisSwap(int stick, u32 swap);
    void    SetAxisScale(int stick, int axis, s32 scale);

    // ---- Focus ------------------------------------------------------------------------------------------
    u32     PushFocus(u32 claimed, const char* name, u32 priority);   // handle, or 0 with 32 layers
    s32     PopFocus(u32 handle);           // index of the top layer before the removal, or -1
    s32     RaiseFocus(u32 handle);         // new index, or -1
    void    SetClaim(u32 handle, u32 mask);
    void    AddClaim(u32 handle, u32 mask);
    void    RemoveClaim(u32 handle, u32 mask);
    void    ClaimAction(u32 handle, u32 actionId);
    void    ClaimActions(u32 handle, const u32* actionIds, u32 count);
    void    ReleaseAction(u32 handle, u32 actionId);
    u32     GetClaimedAbove(u32 handle) const;
    EFocusStack&       GetFocusStack() { return mFocus; }
    const EFocusStack& GetFocusStack() const { return mFocus; }

    // ---- Actions ----------------------------------------------------------------------------------------
    // Keeps the caller's table (which must outlive the controller's use of it) and sorts it by id in place.
    void    SetActionMap(EControllerAction* table, u32 count);
    u32     ActionMask(u32 actionId) const;     // OR of every entry of the id; 0 when absent (always for 0)
    // True when an entry of the id has a button in triggerMask and all its buttons in holdMask.
    bool    TestAction(u32 actionId, u32 triggerMask, u32 holdMask, bool consume);
    bool    IsActionHeld(u32 actionId, u32 handle);
    bool    IsActionPressed(u32 actionId, u32 handle);
    bool    IsActionReleased(u32 actionId, u32 handle);
    bool    IsActionUp(u32 actionId, u32 handle);
    bool    IsActionRepeated(u32 actionId, u32 handle);

    // ---- State ------------------------------------------------------------------------------------------
    u32     GetIndex() const { return mIndex; }
    u32     IsActive() const { return mActive; }
    f32     GetRumbleStrength(int channel) const { return mRumbleStrength[channel]; }
    f32     GetRumbleTime(int channel) const { return mRumbleTime[channel]; }
    const EControllerState& GetFrameState() const { return *mFrame; }
    const EControllerState& GetSamplingState() const { return *mSampling; }

    // Seconds since start-up at which controller `index` last had a button held beyond its press frame
    // (entries for controllers 0..3; the manager stamps each at creation).
    static f32  GetActivityTime(u32 index);
    static void SetActivityTime(u32 index, f32 seconds);
    // Seconds since start-up by the System's clock, and the System's frame time.
    static f32  CurrentSeconds();
    static f32  FrameSeconds();

    EController(const EController&) = delete;
    EController& operator=(const EController&) = delete;

private:
    s32     FindLayer(u32 handle) const;     // index in the stack, or -1
    s32     FirstActionIndex(u32 actionId) const;
    void    ResetFrameForFocusChange();
    int     AxisSlot(int stick, int axis) const;
    u32     SetChannelStrength(int channel, f32 strength);   // SetRumble0 / SetRumble1 of this class
    u32     RumbleChannel(int channel, f32 strength, f32 seconds);
    u32     StopChannel(int channel);                        // StopRumble0 / StopRumble1 of this class

    u32               mIndex;
    u32               mFlags;
    EFocusStack       mFocus;
    u32               mAxisSwap[2];
    s32               mAxisScale[4];
    EControllerAction* mActionMap;
    u32               mActionCount;
    u32               mOverrideActive;
    u32               mOverrideButtons;
    u32               mRepeated;
    u8                mRepeatCount[32];
    u8                mRepeatDelay;
    u8                mRepeatRate;
    f32               mRumbleStrength[2];
    f32               mRumbleTime[2];
    f32               mRumbleSaved[4];      // strengths 0 and 1, then times 0 and 1
    EControllerState* mSampling;
    EControllerState* mFrame;
    u32               mActive;
};
