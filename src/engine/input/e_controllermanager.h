// The controller manager: the four controllers (one per console port), the player-to-port table, queries
// over all ports and rumble by port; and EPlayerRumble, which pauses and resumes rumble for the players.
//
// One manager exists, the console's (ENgcControllerManager, a static object that sets gControllerManager
// before main). Its Init creates the controllers and points gControllers at them; until then every port is
// empty. Update reads the pads and steps every controller; the System calls it once per frame.
//
// Ports and players are numbered 0..3. Out-of-range ports give null controllers and -1 ports; rumble for
// them answers 0; assignments for out-of-range players are ignored. Players start unbound, each on port 0.
//
// Everything runs on the Application thread inside the System's frame; nothing is locked.
#pragma once

#include "base/e_types.h"
#include "input/e_controller.h"

constexpr s32 kControllerPorts = 4;

class EControllerManager;

extern EControllerManager* gControllerManager;
extern EController**       gControllers;      // four controllers by port, null before the manager's Init

class EControllerManager {
public:
    EControllerManager();

    // Virtual operations, by slot: 1 destructor, 2 Update (here: step every controller), 3 Init (here:
    // player i on port i, assigned), 4 Shutdown, 5 ClearEdgesAll.
    virtual ~EControllerManager();
    virtual void Update();
    virtual u32  Init();                        // 1
    virtual void Shutdown();
    virtual void ClearEdgesAll();

    void    StepControllers();                  // EController::Update of each controller, in port order
    // Clears held, pressed and released of the four controllers, so that presses made during a long
    // operation are dropped.
    static void ResetAllInput();
    // Nonzero when a button of the mask is pressed on the controller; 0 for a null controller. The other
    // arguments are the caller's and are not used.
    static u32  TestButtons(EController* controller, const void* buttonRecord, u32 unused0, u32 unused1, u32 mask,
                            u32 unused2, u32 unused3);

    static EController* GetController(s32 port);
    // Gives every controller the table (sorted in place) and releases players 0..3.
    static void SetActionMapAll(EControllerAction* table, u32 count);

    // The first port 0..3 whose controller passes the test; the port goes to outPort when it is not null.
    static bool TestActionAnyPort(u32 actionId, EController::MaskGetter trigger, EController::MaskGetter hold,
                                  bool consume, s32* outPort, u32 handle);
    static bool TestAnyPort(EController::MaskGetter getter, bool consume, u32 mode, u32 required, s32* outPort,
                            u32 handle);        // mode 0: all required bits, 1: any

    // Action shorthands (trigger / hold masks): held (down / down), pressed (pressed / down), released
    // (released / up), up (up / up), repeated (repeated / down). Take* consume the frame of the matching
    // controller.
    static bool AnyActionHeld(u32 actionId, s32* outPort, u32 handle);
    static bool AnyActionPressed(u32 actionId, s32* outPort, u32 handle);
    static bool AnyActionReleased(u32 actionId, s32* outPort, u32 handle);
    static bool AnyActionUp(u32 actionId, s32* outPort, u32 handle);
    static bool AnyActionRepeated(u32 actionId, s32* outPort, u32 handle);
    static bool TakeActionHeld(u32 actionId, s32* outPort, u32 handle);
    static bool TakeActionPressed(u32 actionId, s32* outPort, u32 handle);
    static bool TakeActionReleased(u32 actionId, s32* outPort, u32 handle);
    static bool TakeActionUp(u32 actionId, s32* outPort, u32 handle);
    static bool TakeActionRepeated(u32 actionId, s32* outPort, u32 handle);

    // Button shorthands: all or any of the required bits in the named mask.
    static bool AnyDownAll(u32 required, s32* outPort, u32 handle);
    static bool AnyPressedAll(u32 required, s32* outPort, u32 handle);
    static bool AnyReleasedAll(u32 required, s32* outPort, u32 handle);
    static bool AnyUpAll(u32 required, s32* outPort, u32 handle);
    static bool AnyRepeatedAll(u32 required, s32* outPort, u32 handle);
    static bool AnyDownAny(u32 required, s32* outPort, u32 handle);
    static bool AnyPressedAny(u32 required, s32* outPort, u32 handle);
    static bool AnyReleasedAny(u32 required, s32* outPort, u32 handle);
    static bool AnyUpAny(u32 required, s32* outPort, u32 handle);
    static bool AnyRepeatedAny(u32 required, s32* outPort, u32 handle);
    static bool TakeDownAll(u32 required, s32* outPort, u32 handle);
    static bool TakePressedAll(u32 required, s32* outPort, u32 handle);
    static bool TakeReleasedAll(u32 required, s32* outPort, u32 handle);
    static bool TakeUpAll(u32 required, s32* outPort, u32 handle);
    static bool TakeRepeatedAll(u32 required, s32* outPort, u32 handle);
    static bool TakeDownAny(u32 required, s32* outPort, u32 handle);
    static bool TakePressedAny(u32 required, s32* outPort, u32 handle);
    static bool TakeReleasedAny(u32 required, s32* outPort, u32 handle);
    static bool TakeUpAny(u32 required, s32* outPort, u32 handle);
    static bool TakeRepeatedAny(u32 required, s32* outPort, u32 handle);

    // Rumble by port: the controller's answer, 0 when the port has no controller.
    static u32 SetRumble0(s32 port, f32 strength);
    static u32 Rumble0(s32 port, f32 strength, f32 seconds);
    static u32 SetRumble1(s32 port, f32 strength);
    static u32 Rumble1(s32 port, f32 strength, f32 seconds);
    static u32 SetRumbleBoth(s32 port, f32 strength0, f32 strength1);
    static u32 Rumble(s32 port, f32 strength0, f32 strength1, f32 seconds0, f32 seconds1);
    static u32 StopRumble0(s32 port);
    static u32 SetRumbleTime0(s32 port, f32 seconds);
    static u32 StopRumble1(s32 port);
    static u32 SetRumbleTime1(s32 port, f32 seconds);
    static u32 StopRumble(s32 port);

    EControllerManager(const EControllerManager&) = delete;
    EControllerManager& operator=(const EControllerManager&) = delete;

private:
    friend class EPlayerPorts;

    u32 mPorts[kControllerPorts];       // the port of each player
    u32 mAssigned[kControllerPorts];    // 1 while the player is bound
};

// The player-to-port table of the manager.
class EPlayerPorts {
public:
    static void         Assign(s32 player, s32 port);
    static void         Release(s32 player);            // the port stays recorded
    static u32          IsAssigned(s32 player);
    static s32          GetPort(s32 player);            // -1 for a player outside 0..3
    static EController* GetController(s32 player);      // the controller of the player's port; null unbound
    static s32          FindActivePort();               // first port with any input, else -1
    // Rebinds the players of port a to b and those of b to a, and exchanges the two controllers' focus
    // stacks, so each player keeps the layers they pushed.
    static void         SwapPorts(s32 a, s32 b);
};

// Rumble of the players' controllers (ports 0 and 1), owned by game code: which ports accept rumble, and
// pausing, resuming or stopping it for all of them.
class EPlayerRumble {
public:
    EPlayerRumble();

    void    Init();                     // first call only: nothing enabled, not paused
    u32     IsInitialised() const { return mInitialised; }
    void    Shutdown();
    void    RefreshPort(s32 port);      // enabled = the port's controller has a motor
    u32     IsEnabled(s32 port) const;  // 0 for ports other than 0 and 1
    void    Disable(s32 port);
    void    PauseAll();
    void    ResumeAll();                // only after PauseAll
    void    StopAll();
    void    Update();                   // the game's per-frame call: nothing, the pad step counts rumble down
    u32     IsAvailable() const { return 1; }

private:
    static constexpr s32 kPorts = 2;

    u32 mInitialised;
    u32 mPaused;
    u32 mEnabled[kPorts];
};
