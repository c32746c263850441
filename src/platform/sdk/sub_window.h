// The host's television and controllers: a window that shows each frame the video interface puts on screen,
// and the keyboard and gamepads of the person at the host as the console's controller ports.
//
// --window opens it through SDL2 (the only code that includes SDL is the window module). Its event thread
// reads the host's events and keeps the ports' statuses in SubHostPads; the PAD substitute copies them at the
// console's reads, so the console's one-thread model and its clock stay as they are. Closing the window is
// the power switch (status 0).
#pragma once

#include <string>

#include "sdk_pad.h"
#include "sdk_types.h"

// ---- Ports from host devices (no SDL: the window module feeds it, tests drive it) --------------------------
//
// Gamepads take ports in the order they are connected, each the lowest port no other device holds, and keep
// it until unplugged (the port then answers "no controller": a controller removal). The keyboard, attached
// after the gamepads present at the start, takes the lowest free port and keeps it (or the first port freed
// when none was free): it is port 0 when no gamepad is there, and a keyboard and one gamepad, or two gamepads,
// give ports 0 and 1. Two keys or buttons of the same console button hold it while either is down. Keys and gamepad inputs are named as SDL names them
// (SDL_GetScancodeName, SDL_GameControllerGetStringForButton / ...ForAxis); the key map is in the README.
class SubHostPads {
public:
    static constexpr s32 kKeyboard = -1;   // the keyboard's device id
    static constexpr s32 kNone = -2;       // a port no device holds

    SubHostPads();

    void AttachKeyboard();
    // A gamepad with the host's id (unique while connected). False when every port is taken or the id is in use.
    bool AddGamepad(s32 id);
    void RemoveGamepad(s32 id);

    // Every key let go (the window lost the keyboard: the releases would go elsewhere).
    void ReleaseKeyboard();
    // False when the name is not in the map (or the device has no port).
    bool Key(const std::string& name, bool down);
    bool GamepadButton(s32 id, const std::string& name, bool down);
    // Axis values as SDL gives them: sticks -32768..32767 (y grows downwards), triggers 0..32767.
    bool GamepadAxis(s32 id, const std::string& name, s32 value);

    // The four ports as a PADRead answers them.
    void Read(PADStatus (&status)[PAD_MAX_CONTROLLERS]) const;
    s32  DeviceOnPort(s32 port) const;    // a gamepad id, kKeyboard, or kNone
    s32  PortOf(s32 device) const;        // -1 when the device holds no port

private:
    struct Device {
        s32       id = kNone;
        u32       held = 0;               // the entries of the device's map held down, a bit each
        s32       axis[6] = {};           // gamepad: leftx, lefty, rightx, righty, lefttrigger, righttrigger
    };
    PADStatus Status(const Device& d) const;
    Device*   Find(s32 id);

    Device mPort[PAD_MAX_CONTROLLERS];
    bool   mKeyboard = false;         // attached
    void   PlaceKeyboard();
};

// The stick and trigger values the keys give: a full deflection and a full press.
constexpr s8 SUB_KEY_STICK   = 100;
constexpr u8 SUB_KEY_TRIGGER = 255;

// ---- The window ------------------------------------------------------------------------------------------
// The window is a library of its own (platform_window, the only one that links SDL2), linked only into the
// programs that can show one: the host programs, through platform_main, and the window's tests. Every other
// program (the test programs above all) starts without loading the host's display, sound and input libraries.
// A program that links it calls SubLinkWindow once, before the host options are read; until then, or when the
// program was built without SDL2, it has no window and refuses --window.
void        SubLinkWindow();

// Opens the window and starts its event thread (before the console starts). Returns "" or, for the option's
// one-line refusal, why there is none: no display (neither DISPLAY nor WAYLAND_DISPLAY), SDL could not start,
// or the program was built without SDL2 (or without the window's library).
std::string SubWindowStart();
bool        SubWindowAvailable();          // the program has the window's library, built with SDL2
bool        SubWindowOpen();

// Called by the retrace that puts a frame on screen (as the frame dump is): the window shows it.
void        SubWindowShowFrame(const void* xfb, u32 width, u32 height, bool black);

// For tests: waits until the window has drawn `frames` frames in all (or has closed), then reads the pixel at
// (x, y) of the window's surface as 0xRRGGBB. False when the window is not open or the point is outside it.
bool        SubWindowWaitDrawn(u32 frames);
bool        SubWindowPixel(s32 x, s32 y, u32* rgb);
// Where a frame is drawn in a window of the size given: the largest 4:3 rectangle, centred.
struct SubRect {
    s32 x, y, w, h;
};
SubRect     SubWindowFrameRect(s32 windowWidth, s32 windowHeight);
// Posts the host's quit event, as the window's close button does (for tests).
void        SubWindowPostQuit();
// Closes the window and ends its thread (for tests; a run's window lasts until the process ends).
void        SubWindowClose();

// What the window's library hands the substitute (SubLinkWindow): the entries above, once it is linked.
struct SubWindowBackend {
    std::string (*start)();
    bool        (*open)();
    void        (*showFrame)(const void* xfb, u32 width, u32 height, bool black);
    bool        (*waitDrawn)(u32 frames);
    bool        (*pixel)(s32 x, s32 y, u32* rgb);
    void        (*postQuit)();
    void        (*close)();
};
void        SubSetWindowBackend(const SubWindowBackend* backend);
