/*
 * Reads the controllers' buttons and posts them as key events. TranslateInput picks a player for
 * each port and hands over to TranslatePort, which checks that the movie may take input and reads
 * the pressed and held masks through the player's top filter. Directions go through
 * TranslateDirections, which posts new presses and then runs the auto-repeat; the other buttons
 * are looked up in a table. Repeat counts and delays are kept per player and direction between
 * calls, so the translation relies on being run once a frame.
 */
#include "ui/framework/input/jotcontrollerkeys.h"

#include "Jot.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "loading/loadingscreen.h"
#include "ui/base/uidb.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/input/jotbuttonfilters.h"

#include <cmath>

namespace {

constexpr u32 kPlayers = 2;
constexpr u32 kDirections = 4;
// These values index the key and action tables below and the repeat arrays, so their order must
// match the tables. Right is 3 and left is 2.
enum : u32 { kUp, kDown, kLeft, kRight };

constexpr s32 kDirectionKeys[kDirections] = {JotControllerKeys::kKeyUp, JotControllerKeys::kKeyDown,
                                             JotControllerKeys::kKeyLeft, JotControllerKeys::kKeyRight};
constexpr u32 kPadActions[kDirections] = {1, 2, 3, 4};
constexpr u32 kStickFreeActions[kDirections] = {42, 43, 44, 45};   // while analog navigation is off

constexpr f32 kTickSeconds = 1.0f / 30.0f;
constexpr f32 kFractionWrap = 0.125f;
constexpr s32 kMaxTicks = 4;

struct ButtonKey {
    u32 action;
    s32 key;
};
// Each row is tested on its own, so several buttons pressed in one frame post several keys. Action
// 10 is kept out because it also has a key for being held.
constexpr ButtonKey kButtonKeys[] = {
    {8, JotControllerKeys::kKeyConfirm},   {7, JotControllerKeys::kKeyCancel},
    {5, JotControllerKeys::kKeyAction5},   {6, JotControllerKeys::kKeyAction6},
    {11, JotControllerKeys::kKeyAction11}, {12, JotControllerKeys::kKeyAction12},
    {13, JotControllerKeys::kKeyAction13}, {14, JotControllerKeys::kKeyAction14},
    {9, JotControllerKeys::kKeyAction9},
};
constexpr u32 kMenuAction = 10;

JotControllerKeys::Conditions gHooks{};
s32 gRepeatCount[kPlayers][kDirections];
s32 gRepeatDelay[kPlayers][kDirections];
f32 gFraction = 0.0f;   // shared by every player and direction

bool FrontEndScene() { return gHooks.frontEndScene && gHooks.frontEndScene(); }
// Without its own hook this falls back to the front-end test, so with both hooks null no direction
// is ever posted.
bool DirectionsAllowed() { return gHooks.directionsAllowed ? gHooks.directionsAllowed() : FrontEndScene(); }
bool LoadingScreenShowing()
{
    return gHooks.loadingScreenShowing ? gHooks.loadingScreenShowing() : LoadingScreen::IsActive();
}

void Post(s32 code, u32 player)
{
    const s32 source = s32(player) + 2;
    if (gHooks.postKey)
        gHooks.postKey(code, 0, source);
    else
        JotInputEvent(code, 0, source);
}

// Letting go of a direction gives up the shortened delay: the next hold waits the full 22 ticks
// again.
void ResetRepeat(u32 player, u32 direction)
{
    gRepeatCount[player][direction] = 0;
    gRepeatDelay[player][direction] = JotControllerKeys::kFirstRepeatDelay;
}

// Which of the four directions count: a diagonal pair when two of them are down, else the first of up, down,
// right, left.
u32 ChooseDirections(const bool on[kDirections], u32 chosen[2])
{
    // Pairs are tested before single directions, and up before down, right before left. Up, down
    // and left together give up and left; up and down alone give just up.
    if (on[kUp] && on[kRight])
        return chosen[0] = kUp, chosen[1] = kRight, 2;
    if (on[kUp] && on[kLeft])
        return chosen[0] = kUp, chosen[1] = kLeft, 2;
    if (on[kDown] && on[kRight])
        return chosen[0] = kDown, chosen[1] = kRight, 2;
    if (on[kDown] && on[kLeft])
        return chosen[0] = kDown, chosen[1] = kLeft, 2;
    for (u32 direction : {kUp, kDown, kRight, kLeft})
        if (on[direction])
            return chosen[0] = direction, 1;
    return 0;
}

void TranslateDirections(EController& controller, u32 player, u32 pressed, u32 held, f32 frameGap)
{
    const u32* actions = UIDB::GetInt("DisableAnalogNavigation") != 0 ? kStickFreeActions : kPadActions;
    bool on[kDirections];
    u32  chosen[2];

    // First pass: directions newly pressed this frame post at once, without waiting for any delay.
    for (u32 d = 0; d < kDirections; ++d)
        on[d] = controller.TestAction(actions[d], pressed, held, false);
    for (u32 i = 0, n = ChooseDirections(on, chosen); i < n; ++i)
        Post(kDirectionKeys[chosen[i]], player);

    // Second pass: the held mask stands in for the pressed one, so the test now asks what is down.
    // A direction that is down but not chosen keeps its count, neither advanced nor reset.
    for (u32 d = 0; d < kDirections; ++d) {
        on[d] = controller.TestAction(actions[d], held, held, false);
        if (!on[d])
            ResetRepeat(player, d);
    }
    for (u32 i = 0, n = ChooseDirections(on, chosen); i < n; ++i) {
        const u32 d = chosen[i];
        gFraction += frameGap;
        s32 ticks = s32(gFraction / kTickSeconds);
        // A long frame adds at most four ticks to a direction: 0.2 s would be about 6 and is cut
        // to 4, so one slow frame can't use up a fresh delay of 22.
        if (ticks > kMaxTicks)
            ticks = kMaxTicks;
        gFraction = std::fmod(gFraction, kFractionWrap);
        gRepeatCount[player][d] += ticks;
        if (gRepeatCount[player][d] >= gRepeatDelay[player][d]) {
            gRepeatCount[player][d] = 0;
            // Successive delays run 22, 19, 16, 13, then 12, since 13 - 3 = 10 is below the
            // shortest.
            const s32 shorter = gRepeatDelay[player][d] - JotControllerKeys::kRepeatDelayStep;
            gRepeatDelay[player][d] =
                shorter < JotControllerKeys::kShortestRepeatDelay ? JotControllerKeys::kShortestRepeatDelay : shorter;
            Post(kDirectionKeys[d], player);
        }
    }
}

} // namespace

namespace JotControllerKeys {

Conditions& Hooks() { return gHooks; }

void Reset()
{
    // Delays become 0 here, not 22; the first translation that finds a direction up puts the 22
    // in.
    for (u32 p = 0; p < kPlayers; ++p)
        for (u32 d = 0; d < kDirections; ++d)
            gRepeatCount[p][d] = gRepeatDelay[p][d] = 0;
    gFraction = 0.0f;
}

s32 GetRepeatDelay(u32 player, u32 direction)
{
    return player < kPlayers && direction < kDirections ? gRepeatDelay[player][direction] : 0;
}

void TranslateInput(JotViewer& host, f32 frameGap)
{
    for (s32 port = 0; port < kControllerPorts; ++port) {
        // Assignment wins over the default, and player 0 is tested first. A defaultPlayer of -1
        // leaves an unassigned port out.
        s32 player = host.defaultPlayer;
        if (EPlayerPorts::IsAssigned(0) && EPlayerPorts::GetPort(0) == port)
            player = 0;
        else if (EPlayerPorts::IsAssigned(1) && EPlayerPorts::GetPort(1) == port)
            player = 1;
        if (player != -1)
            TranslatePort(host, u32(port), u32(player), frameGap);
    }
}

void TranslatePort(JotViewer& host, u32 port, u32 player, f32 frameGap)
{
    if (!host.movieLoaded || !host.movieInputEnabled || LoadingScreenShowing())
        return;
    // The repeat arrays have two rows, so the player must be brought into range before anything
    // indexes them.
    if (player >= kPlayers)
        player = 0;
    EController* controller = EControllerManager::GetController(s32(port));
    if (!controller)
        return;
    const u32 top = JotButtonFilters::GetTop(host, player);
    const u32 pressed = controller->GetPressed(top);
    const u32 held = controller->GetDown(top);

    if (DirectionsAllowed())
        TranslateDirections(*controller, player, pressed, held, frameGap);
    else
        for (u32 d = 0; d < kDirections; ++d)
            ResetRepeat(player, d);

    for (const ButtonKey& button : kButtonKeys)
        if (controller->TestAction(button.action, pressed, held, false))
            Post(button.key, player);
    // The else keeps the held key out of the frame of the press: that frame posts 111, and later
    // frames post 117 each time while the button stays down in a front-end scene.
    if (controller->TestAction(kMenuAction, pressed, held, false))
        Post(kKeyAction10, player);
    else if (FrontEndScene() && controller->TestAction(kMenuAction, held, held, false))
        Post(kKeyAction10Held, player);
}

} // namespace JotControllerKeys
