/*
 * Fans the game's input and rumble calls out over four controller slots and keeps the table that
 * maps players to those slots. Nearly every path ends in EControllerManager::GetController, which
 * answers null for a bad port or before gControllers is set, so the callers here test for null
 * instead of checking ports themselves. The any-port queries walk the ports in ascending order and
 * stop at the first match; the macros below only fix their getters, consume flag and mode.
 * EPlayerPorts works on the table inside gControllerManager and does nothing while that pointer is
 * null. EPlayerRumble keeps its own enable flags for the first two ports and reaches the
 * controllers directly, without the player table.
 */
#include "input/e_controllermanager.h"

// Set by the console's controller manager when it is constructed.
EControllerManager* gControllerManager = nullptr;

// The manager pointer itself is defined with the console manager's static object, so that any use of it
// links that object in.
EController** gControllers = nullptr;

namespace {

// Serves ports and players alike, since both run 0..3. The index is signed, so the -1 that GetPort
// and FindActivePort answer is rejected here too.
bool ValidIndex(s32 i)
{
    return i >= 0 && i < kControllerPorts;
}

// Calls `call(port, controller)` for each of ports 0..ports-1 that has a controller, in port order.
template <class Call>
void ForEachController(s32 ports, Call call)
{
    for (s32 port = 0; port < ports; ++port) {
        // Empty ports are skipped, so the callback gets a reference and needs no null test.
        if (EController* c = EControllerManager::GetController(port))
            call(port, *c);
    }
}

// The rumble calls by port: the controller's answer, 0 for a port without one.
template <class... Params, class... Args>
u32 RumbleOnPort(s32 port, u32 (EController::*call)(Params...), Args... args)
{
    // Params comes from the method and Args from the call, so the two packs need not match
    // exactly; the arguments convert at the call. The EController rumble methods are virtual, and
    // a call through a member pointer still dispatches to the object's own override.
    EController* c = EControllerManager::GetController(port);
    return c ? (c->*call)(args...) : 0;
}

} // namespace

EControllerManager::EControllerManager()
    : mPorts{ 0, 0, 0, 0 },
      mAssigned{ 0, 0, 0, 0 }
{
}

EControllerManager::~EControllerManager() {}

void EControllerManager::Update()
{
    StepControllers();
}

u32 EControllerManager::Init()
{
    // Binds each player to the port of the same number. SetActionMapAll later undoes the binding
    // but not the port numbers.
    for (s32 i = 0; i < kControllerPorts; ++i) {
        mPorts[i] = u32(i);
        mAssigned[i] = 1;
    }
    return 1;
}

void EControllerManager::Shutdown() {}

void EControllerManager::ClearEdgesAll()
{
    // Held buttons survive this; ResetAllInput drops them as well.
    ForEachController(kControllerPorts, [](s32, EController& c) { c.ClearEdges(); });
}

void EControllerManager::ResetAllInput()
{
    ForEachController(kControllerPorts, [](s32, EController& c) { c.ClearButtons(); });
}

u32 EControllerManager::TestButtons(EController* controller, const void*, u32, u32, u32 mask, u32, u32)
{
    // One pressed bit of the mask is enough, and a zero mask gives 0. kNoFocus means buttons
    // claimed by focus layers still count here.
    return controller && (controller->GetPressed(kNoFocus) & mask) != 0 ? 1 : 0;
}

void EControllerManager::StepControllers()
{
    ForEachController(kControllerPorts, [](s32, EController& c) { c.Update(); });
}

EController* EControllerManager::GetController(s32 port)
{
    // The array pointer is tested first because it stays null until the controllers exist; an
    // entry may also be null, so callers must check the answer.
    return (gControllers && ValidIndex(port)) ? gControllers[port] : nullptr;
}

void EControllerManager::SetActionMapAll(EControllerAction* table, u32 count)
{
    // All controllers share the one table, so its entries must stay in place and sorted by id
    // while any of them uses it.
    ForEachController(kControllerPorts, [=](s32, EController& c) { c.SetActionMap(table, count); });
    for (s32 player = 0; player < kControllerPorts; ++player) {
        // Releasing only clears the bound flag: EPlayerPorts::GetController answers null for each
        // player until Assign is called again, while GetPort still gives the old port.
        EPlayerPorts::Release(player);
    }
}

bool EControllerManager::TestActionAnyPort(u32 actionId, EController::MaskGetter trigger,
                                           EController::MaskGetter hold, bool consume, s32* outPort, u32 handle)
{
    for (s32 port = 0; port < kControllerPorts; ++port) {
        EController* c = GetController(port);
        // Both masks come from the same controller, so a combination can't be completed across two
        // pads. The handle is looked up in each controller's own focus stack. With consume set,
        // only the matching controller is consumed, as the loop ends there.
        if (c && c->TestAction(actionId, (c->*trigger)(handle), (c->*hold)(handle), consume)) {
            // outPort is written only on a match; after a false answer it holds whatever the
            // caller put there.
            if (outPort) {
                *outPort = port;
            }
            return true;
        }
    }
    return false;
}

bool EControllerManager::TestAnyPort(EController::MaskGetter getter, bool consume, u32 mode, u32 required,
                                     s32* outPort, u32 handle)
{
    for (s32 port = 0; port < kControllerPorts; ++port) {
        EController* c = GetController(port);
        if (!c) {
            continue;
        }
        const u32 mask = (c->*getter)(handle);
        // Any mode other than 0 means "any bit". With required 0xC0 (A and B), port 0 showing 0x40
        // and port 1 showing 0xC0, mode 0 passes over port 0 and answers port 1, while mode 1
        // stops at port 0.
        const bool hit = mode == 0 ? c->TestAll(mask, consume, required) : c->TestAny(mask, consume, required);
        if (hit) {
            if (outPort) {
                *outPort = port;
            }
            return true;
        }
    }
    return false;
}

// ---- Shorthands ----------------------------------------------------------------------------------------

namespace {
constexpr EController::MaskGetter kDown = &EController::GetDown;
constexpr EController::MaskGetter kUp = &EController::GetUp;
constexpr EController::MaskGetter kPressed = &EController::GetPressed;
constexpr EController::MaskGetter kReleased = &EController::GetReleased;
constexpr EController::MaskGetter kRepeated = &EController::GetRepeated;
} // namespace

// The trigger needs one button of the combination, the hold mask needs all of them. For an A+B
// entry (0xC0), pressing B while A is held gives pressed 0x80 and down 0xC0, so it fires on the
// second press. Release pairs with up, because a button just released is no longer down; the entry
// then fires when the last of its buttons is let go.
#define E_ACTION_SHORTHAND(name, trigger, hold, consume)                                         \
    bool EControllerManager::name(u32 actionId, s32* outPort, u32 handle)                       \
    {                                                                                            \
        return TestActionAnyPort(actionId, trigger, hold, consume, outPort, handle);            \
    }
E_ACTION_SHORTHAND(AnyActionHeld, kDown, kDown, false)
E_ACTION_SHORTHAND(AnyActionPressed, kPressed, kDown, false)
E_ACTION_SHORTHAND(AnyActionReleased, kReleased, kUp, false)
E_ACTION_SHORTHAND(AnyActionUp, kUp, kUp, false)
E_ACTION_SHORTHAND(AnyActionRepeated, kRepeated, kDown, false)
E_ACTION_SHORTHAND(TakeActionHeld, kDown, kDown, true)
E_ACTION_SHORTHAND(TakeActionPressed, kPressed, kDown, true)
E_ACTION_SHORTHAND(TakeActionReleased, kReleased, kUp, true)
E_ACTION_SHORTHAND(TakeActionUp, kUp, kUp, true)
E_ACTION_SHORTHAND(TakeActionRepeated, kRepeated, kDown, true)
#undef E_ACTION_SHORTHAND

#define E_BUTTON_SHORTHAND(name, getter, consume, mode)                                          \
    bool EControllerManager::name(u32 required, s32* outPort, u32 handle)                       \
    {                                                                                            \
        return TestAnyPort(getter, consume, mode, required, outPort, handle);                   \
    }
E_BUTTON_SHORTHAND(AnyDownAll, kDown, false, 0)
E_BUTTON_SHORTHAND(AnyPressedAll, kPressed, false, 0)
E_BUTTON_SHORTHAND(AnyReleasedAll, kReleased, false, 0)
E_BUTTON_SHORTHAND(AnyUpAll, kUp, false, 0)
E_BUTTON_SHORTHAND(AnyRepeatedAll, kRepeated, false, 0)
E_BUTTON_SHORTHAND(AnyDownAny, kDown, false, 1)
E_BUTTON_SHORTHAND(AnyPressedAny, kPressed, false, 1)
E_BUTTON_SHORTHAND(AnyReleasedAny, kReleased, false, 1)
E_BUTTON_SHORTHAND(AnyUpAny, kUp, false, 1)
E_BUTTON_SHORTHAND(AnyRepeatedAny, kRepeated, false, 1)
E_BUTTON_SHORTHAND(TakeDownAll, kDown, true, 0)
E_BUTTON_SHORTHAND(TakePressedAll, kPressed, true, 0)
E_BUTTON_SHORTHAND(TakeReleasedAll, kReleased, true, 0)
E_BUTTON_SHORTHAND(TakeUpAll, kUp, true, 0)
E_BUTTON_SHORTHAND(TakeRepeatedAll, kRepeated, true, 0)
E_BUTTON_SHORTHAND(TakeDownAny, kDown, true, 1)
E_BUTTON_SHORTHAND(TakePressedAny, kPressed, true, 1)
E_BUTTON_SHORTHAND(TakeReleasedAny, kReleased, true, 1)
E_BUTTON_SHORTHAND(TakeUpAny, kUp, true, 1)
E_BUTTON_SHORTHAND(TakeRepeatedAny, kRepeated, true, 1)
#undef E_BUTTON_SHORTHAND

// ---- Rumble by port ------------------------------------------------------------------------------------

u32 EControllerManager::SetRumble0(s32 port, f32 strength)
{
    // Here and in the calls below, 0 may mean either an empty port or a refusal by the controller;
    // the answer doesn't tell them apart.
    return RumbleOnPort(port, &EController::SetRumble0, strength);
}

u32 EControllerManager::Rumble0(s32 port, f32 strength, f32 seconds)
{
    return RumbleOnPort(port, &EController::Rumble0, strength, seconds);
}

u32 EControllerManager::SetRumble1(s32 port, f32 strength)
{
    return RumbleOnPort(port, &EController::SetRumble1, strength);
}

u32 EControllerManager::Rumble1(s32 port, f32 strength, f32 seconds)
{
    return RumbleOnPort(port, &EController::Rumble1, strength, seconds);
}

u32 EControllerManager::SetRumbleBoth(s32 port, f32 strength0, f32 strength1)
{
    return RumbleOnPort(port, &EController::SetRumbleBoth, strength0, strength1);
}

u32 EControllerManager::Rumble(s32 port, f32 strength0, f32 strength1, f32 seconds0, f32 seconds1)
{
    return RumbleOnPort(port, &EController::RumbleBoth, strength0, strength1, seconds0, seconds1);
}

u32 EControllerManager::StopRumble0(s32 port)
{
    return RumbleOnPort(port, &EController::StopRumble0);
}

u32 EControllerManager::SetRumbleTime0(s32 port, f32 seconds)
{
    return RumbleOnPort(port, &EController::SetRumbleTime0, seconds);
}

u32 EControllerManager::StopRumble1(s32 port)
{
    return RumbleOnPort(port, &EController::StopRumble1);
}

u32 EControllerManager::SetRumbleTime1(s32 port, f32 seconds)
{
    return RumbleOnPort(port, &EController::SetRumbleTime1, seconds);
}

u32 EControllerManager::StopRumble(s32 port)
{
    return RumbleOnPort(port, &EController::StopRumble);
}

// ---- Player ports --------------------------------------------------------------------------------------
// Player indices outside 0..3 are ignored (the table has four entries).

void EPlayerPorts::Assign(s32 player, s32 port)
{
    // Only the player is checked. The port is stored as given, so it must be 0..3 if the bound
    // player is to have a controller.
    if (gControllerManager && ValidIndex(player)) {
        gControllerManager->mPorts[player] = u32(port);
        gControllerManager->mAssigned[player] = 1;
    }
}

void EPlayerPorts::Release(s32 player)
{
    if (gControllerManager && ValidIndex(player)) {
        gControllerManager->mAssigned[player] = 0;
    }
}

u32 EPlayerPorts::IsAssigned(s32 player)
{
    return (gControllerManager && ValidIndex(player)) ? gControllerManager->mAssigned[player] : 0;
}

s32 EPlayerPorts::GetPort(s32 player)
{
    // Answers the recorded port whether or not the player is bound; use IsAssigned to tell.
    return (gControllerManager && ValidIndex(player)) ? s32(gControllerManager->mPorts[player]) : -1;
}

EController* EPlayerPorts::GetController(s32 player)
{
    // Callers use the answer without a check of their own whenever the player is bound, and rely on null
    // for a player without a port.
    return IsAssigned(player) ? EControllerManager::GetController(GetPort(player)) : nullptr;
}

s32 EPlayerPorts::FindActivePort()
{
    // The lowest port wins when several pads have input. The answer is a port, not a player.
    for (s32 port = 0; port < kControllerPorts; ++port) {
        EController* c = EControllerManager::GetController(port);
        if (c && c->HasInput()) {
            return port;
        }
    }
    return -1;
}

void EPlayerPorts::SwapPorts(s32 a, s32 b)
{
    if (a == b || !gControllerManager) {
        return;
    }
    for (s32 player = 0; player < kControllerPorts; ++player) {
        u32& port = gControllerManager->mPorts[player];
        // The else matters: with two separate tests a player moved from a to b would be moved
        // straight back. Swapping 0 and 1 turns ports {0, 1, 0, 2} into {1, 0, 1, 2}. Released
        // players are renumbered too, as the bound flag isn't consulted.
        if (port == u32(a)) {
            port = u32(b);
        } else if (port == u32(b)) {
            port = u32(a);
        }
    }
    EController* ca = EControllerManager::GetController(a);
    EController* cb = EControllerManager::GetController(b);
    if (ca && cb) {
        // This must be a copy, not a reference, because the next line overwrites ca's stack.
        // Handles travel inside the layers, so a player's handles are found on the controller they
        // move to.
        const EFocusStack held = ca->GetFocusStack();
        ca->GetFocusStack() = cb->GetFocusStack();
        cb->GetFocusStack() = held;
    }
}

// ---- Player rumble -------------------------------------------------------------------------------------

EPlayerRumble::EPlayerRumble()
    : mInitialised(0),
      mPaused(0),
      mEnabled{ 0, 0 }
{
}

void EPlayerRumble::Init()
{
    // A repeated call must not wipe the enable flags or a pause in progress. After Shutdown, Init
    // runs in full again.
    if (mInitialised) {
        return;
    }
    mPaused = 0;
    mInitialised = 1;
    mEnabled[0] = mEnabled[1] = 0;
}

void EPlayerRumble::Shutdown()
{
    // The flags and pause state stay as they are until the next Init clears them.
    mInitialised = 0;
}

void EPlayerRumble::RefreshPort(s32 port)
{
    // Only ports 0 and 1 have a record; other ports are ignored.
    if (port < 0 || port >= kPorts) {
        return;
    }
    EController* c = EControllerManager::GetController(port);
    // This is a snapshot, so call it again when the port's controller or its motor may have
    // changed. It also undoes an earlier Disable if there is a motor.
    mEnabled[port] = c ? c->HasRumble() : 0;
}

u32 EPlayerRumble::IsEnabled(s32 port) const
{
    return (port >= 0 && port < kPorts) ? mEnabled[port] : 0;
}

void EPlayerRumble::Disable(s32 port)
{
    if (port >= 0 && port < kPorts) {
        // Doesn't stop a motor that is running, and PauseAll, ResumeAll and StopAll skip the port
        // from now on; to silence it, stop the rumble before disabling.
        mEnabled[port] = 0;
    }
}

void EPlayerRumble::PauseAll()
{
    ForEachController(kPorts, [this](s32 port, EController& c) {
        if (mEnabled[port])
            c.PauseRumble();
    });
    // Set even when no port was enabled, so the next ResumeAll always runs its pass.
    mPaused = 1;
}

void EPlayerRumble::ResumeAll()
{
    if (!mPaused) {
        return;
    }
    mPaused = 0;
    ForEachController(kPorts, [this](s32 port, EController& c) {
        // Uses the enable flags as they stand now, not as they were at the pause: a port disabled
        // in between is not resumed.
        if (mEnabled[port])
            c.ResumeRumble();
    });
}

void EPlayerRumble::Update()
{
    // The pad step counts every controller's rumble time down once a frame (EController::UpdateRumble);
    // counting here as well would end timed rumble twice as fast.
}

void EPlayerRumble::StopAll()
{
    // Leaves mPaused alone, so a ResumeAll after a pause and a stop still calls ResumeRumble on
    // the enabled ports.
    ForEachController(kPorts, [this](s32 port, EController& c) {
        if (mEnabled[port])
            c.StopRumble();
    });
}
