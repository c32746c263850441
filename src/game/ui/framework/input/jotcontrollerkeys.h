// The controllers' buttons as key events of the vector-UI player.
//
// Once a frame, right before the host's update, every port is translated for the player it belongs to: the
// player assigned to it, else the host's defaultPlayer (a port nobody drives is skipped). The port's
// directions and buttons, as the controller's actions see them through the player's top button filter,
// become the movie's key codes, posted with source player + 2. Held directions repeat: a count of 1/30 s
// ticks (from a fraction of a second shared by all players and directions) reaches the direction's delay,
// which starts at 22 and shrinks by 3 per repeat down to 12. Directions are translated only while the game's
// UI state lets screens navigate; otherwise their repeat starts over. Nothing is posted without a root movie,
// while the host's movie input is off, or while a loading screen shows. Application thread only.
#pragma once

#include "base/e_types.h"

class JotViewer;

namespace JotControllerKeys {

// Key codes of the movie's key events.
enum : s32 {
    kKeyLeft = 1, kKeyRight = 2, kKeyUp = 14, kKeyDown = 15,
    kKeyConfirm = 300, kKeyCancel = 301, kKeyAction5 = 120, kKeyAction6 = 116, kKeyAction11 = 306,
    kKeyAction12 = 307, kKeyAction13 = 308, kKeyAction14 = 309, kKeyAction9 = 99, kKeyAction10 = 111,
    kKeyAction10Held = 117,
};

constexpr s32 kFirstRepeatDelay = 22;
constexpr s32 kRepeatDelayStep = 3;
constexpr s32 kShortestRepeatDelay = 12;

// What the translation reads of the game above the UI framework, installed by the game at start-up. An
// entry left null answers its default.
struct Conditions {
    bool (*frontEndScene)();       // a front-end scene is present; null: none
    // Screens may navigate: the front end, the HUD, the PDA screen or the generic dialog is up; null: as
    // frontEndScene
    bool (*directionsAllowed)();
    bool (*loadingScreenShowing)();   // null: the loading screen's own state
    // Posts one key event to the player; null: the player's own input entry.
    void (*postKey)(s32 code, s32 state, s32 source);
};

Conditions& Hooks();   // to fill

// Every port, for the player it belongs to; `frameGap` is the seconds since the previous frame's update.
void TranslateInput(JotViewer& host, f32 frameGap);
// One port as one player's (a player above 1 counts as player 0).
void TranslatePort(JotViewer& host, u32 port, u32 player, f32 frameGap);

// The repeat state as at program start: counts, delays and the shared fraction 0.
void Reset();
s32  GetRepeatDelay(u32 player, u32 direction);   // directions 0 up, 1 down, 2 left, 3 right

} // namespace JotControllerKeys
