// The window (--window): the frames the video interface shows, drawn through SDL2 on the host's event
// thread, which also reads the keyboard and the gamepads into the console's controller ports. This is the
// only file that includes SDL, and its library (platform_window) is linked only into the programs that can
// show a window; SubLinkWindow hands the rest of the substitute its entries. Built without SDL2, linking it
// changes nothing and the program refuses --window.
#include "sub_window.h"

#include "sub_internal.h"
#include "sub_yuv.h"

#include <cstdlib>
#include <cstring>

#if !SUB_HAVE_SDL

void SubLinkWindow() {}

#else

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A display to open the window on: SDL's X11 or Wayland driver needs one of these.
bool HasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value)
            return true;
    return false;
}

// The display the variables name, as the message that refuses it says it.
std::string DisplayNames()
{
    std::string names;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value)
            names += std::string(names.empty() ? "" : " or ") + name + "=" + value;
    return names;
}

// SDL's drivers for the displays the variables name, in SDL's own order of preference.
std::string DisplayDrivers()
{
    std::string drivers;
    for (const auto& [variable, driver] : {std::pair<const char*, const char*>{"WAYLAND_DISPLAY", "wayland"},
                                           std::pair<const char*, const char*>{"DISPLAY", "x11"}})
        if (const char* value = std::getenv(variable); value && *value)
            drivers += std::string(drivers.empty() ? "" : ",") + driver;
    return drivers;
}

// SDL's video drivers that open no window anyone can see.
bool IsHeadlessDriver(const char* driver)
{
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0
        || std::strcmp(driver, "evdev") == 0;
}

constexpr int kWindowWidth = 640, kWindowHeight = 480;
constexpr u32 kRumbleMs = 250;            // each rumble request lasts this long; renewed while the motor runs
constexpr u32 kRumbleRenewMs = 100;
constexpr u16 kRumbleStrength = 0xC000;

struct Window {
    std::mutex              m;            // everything below but the surface
    std::mutex              drawM;        // the window's surface, drawn on the event thread
    std::condition_variable drawnCv;
    std::thread             thread;
    bool                    open = false;
    bool                    closing = false;
    SubHostPads             pads;
    std::vector<u8>         xfb;          // the frame waiting to be drawn (its capacity kept from frame to frame)
    u32                     width = 0, height = 0;
    bool                    black = false;
    bool                    framePending = false;
    u32                     drawn = 0;
    SDL_Window*             window = nullptr;
    u32                     motor[PAD_MAX_CONTROLLERS] = {};
    Uint32                  wakeEvent = 0;
};

Window& W()
{
    // Never destroyed: the event thread and retraces may still run while the process exits.
    static Window* w = SubHostNew<Window>();
    return *w;
}

void Wake(Window& w)
{
    if (w.wakeEvent == 0)
        return;
    SDL_Event e;
    SDL_zero(e);
    e.type = w.wakeEvent;
    SDL_PushEvent(&e);
}

// The PAD substitute's reads: the ports as the event thread last left them.
void ReadPads(PADStatus* status, void*)
{
    Window& w = W();
    SubHostLock g(w.m);
    PADStatus ports[PAD_MAX_CONTROLLERS];
    w.pads.Read(ports);
    std::memcpy(status, ports, sizeof ports);
}

void OnMotor(s32 channel, u32 command, void*)
{
    Window& w = W();
    {
        SubHostLock g(w.m);
        if (channel < 0 || channel >= PAD_MAX_CONTROLLERS)
            return;
        w.motor[channel] = command;
    }
    Wake(w);
}

// The last frame, as the window draws it (kept for redrawing after a resize). The event thread owns it; its
// buffers live from frame to frame, so that showing a frame takes no block from the host's heap.
struct Frame {
    std::vector<u8> xfb;                  // swapped with the window's: each side keeps a buffer's capacity
    SDL_Surface*    pixels = nullptr;     // the decoded frame, 32-bit XRGB
    bool            black = true;
};

// One pixel of a pair as 0x00RRGGBB: SubYuvToRgb's sums, the pair's chroma terms worked out once.
inline u32 Xrgb(int y, int red, int green, int blue)
{
    const int c = 298 * (y - 16);
    return u32(SubClampByte((c + red) >> 8)) << 16 | u32(SubClampByte((c + green) >> 8)) << 8
         | SubClampByte((c + blue) >> 8);
}

// Decodes the YUV 4:2:2 frame buffer into the frame's surface, with the colours the frame dump gives (the
// same conversion), a row at a time straight into the surface's own pixels: SDL's RGB888 is a packed word in
// the host's own order, 0x00RRGGBB, so a pixel is one store of that word.
bool Decode(Frame& frame, u32 width, u32 height)
{
    if (!frame.pixels || u32(frame.pixels->w) != width || u32(frame.pixels->h) != height) {
        SDL_FreeSurface(frame.pixels);
        frame.pixels = SDL_CreateRGBSurfaceWithFormat(0, int(width), int(height), 32, SDL_PIXELFORMAT_RGB888);
        if (!frame.pixels)
            return false;
    }
    // Each pixel pair is Y0 Cb Y1 Cr; a row of an odd width still takes whole pairs, its last pixel the first.
    const u32 stride = ((width + 1) & ~1u) * 2;
    if (frame.xfb.size() < size_t(stride) * height)
        return false;
    for (u32 y = 0; y < height; ++y) {
        const u8* in = frame.xfb.data() + size_t(y) * stride;
        u32*      row = reinterpret_cast<u32*>(static_cast<u8*>(frame.pixels->pixels)
                                               + size_t(y) * size_t(frame.pixels->pitch));
        for (u32 x = 0; x < width; x += 2, in += 4) {
            const int d = in[1] - 128, e = in[3] - 128;
            const int red = 409 * e + 128, green = -100 * d - 208 * e + 128, blue = 516 * d + 128;
            row[x] = Xrgb(in[0], red, green, blue);
            if (x + 1 < width)
                row[x + 1] = Xrgb(in[2], red, green, blue);
        }
    }
    return true;
}

void Draw(Window& w, const Frame& frame)
{
    SubHostLock g(w.drawM);
    SDL_Surface* surface = SDL_GetWindowSurface(w.window);
    if (!surface)
        return;
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    if (frame.black || !frame.pixels) {
        SDL_FillRect(surface, nullptr, black);
    } else {
        // The bars beside or above and below the frame, then the frame: each pixel is written once.
        const SubRect r = SubWindowFrameRect(surface->w, surface->h);
        const SDL_Rect bars[] = {{0, 0, surface->w, r.y},
                                 {0, r.y + r.h, surface->w, surface->h - r.y - r.h},
                                 {0, r.y, r.x, r.h},
                                 {r.x + r.w, r.y, surface->w - r.x - r.w, r.h}};
        for (const SDL_Rect& bar : bars)
            if (bar.w > 0 && bar.h > 0)
                SDL_FillRect(surface, &bar, black);
        SDL_Rect to = {r.x, r.y, r.w, r.h};
        SDL_BlitScaled(frame.pixels, nullptr, surface, &to);
    }
    SDL_UpdateWindowSurface(w.window);
}

struct Gamepads {
    std::vector<SDL_GameController*> open;

    SDL_GameController* Find(SDL_JoystickID id) const
    {
        for (SDL_GameController* c : open)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id)
                return c;
        return nullptr;
    }

    void Add(Window& w, int deviceIndex)
    {
        if (!SDL_IsGameController(deviceIndex) || Find(SDL_JoystickGetDeviceInstanceID(deviceIndex)))
            return;
        SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
        if (!c)
            return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        bool placed;
        {
            SubHostLock g(w.m);
            placed = w.pads.AddGamepad(id);
        }
        if (placed)
            open.push_back(c);
        else
            SDL_GameControllerClose(c);   // every port is taken
    }

    void Remove(Window& w, SDL_JoystickID id)
    {
        {
            SubHostLock g(w.m);
            w.pads.RemoveGamepad(id);
        }
        for (size_t i = 0; i < open.size(); ++i)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open[i])) == id) {
                SDL_GameControllerClose(open[i]);
                open.erase(open.begin() + long(i));
                return;
            }
    }
};

// Applies the console's motor commands to the gamepads that have a rumble: a running motor is renewed before
// its request runs out, a stopped one is stopped once.
void Rumble(Window& w, const Gamepads& pads, u32 now, u32& lastRenew, u32 (&applied)[PAD_MAX_CONTROLLERS])
{
    const bool renew = now - lastRenew >= kRumbleRenewMs;
    if (renew)
        lastRenew = now;
    for (s32 port = 0; port < PAD_MAX_CONTROLLERS; ++port) {
        s32 device;
        u32 command;
        {
            SubHostLock g(w.m);
            device = w.pads.DeviceOnPort(port);
            command = w.motor[port];
        }
        SDL_GameController* c = device >= 0 ? pads.Find(device) : nullptr;
        if (!c) {
            applied[port] = PAD_MOTOR_STOP;
            continue;
        }
        if (command == PAD_MOTOR_RUMBLE && (renew || applied[port] != PAD_MOTOR_RUMBLE))
            SDL_GameControllerRumble(c, kRumbleStrength, kRumbleStrength, kRumbleMs);
        else if (command != PAD_MOTOR_RUMBLE && applied[port] == PAD_MOTOR_RUMBLE)
            SDL_GameControllerRumble(c, 0, 0, 0);
        applied[port] = command == PAD_MOTOR_RUMBLE ? PAD_MOTOR_RUMBLE : PAD_MOTOR_STOP;
    }
}

void HandleEvent(Window& w, Gamepads& pads, const SDL_Event& e, bool& redraw)
{
    switch (e.type) {
    case SDL_QUIT:
        // Closing the window is the power switch: a clean end, as SIGINT gives, with status 0.
        SubRequestExit(0);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            SubHostLock g(w.m);
            w.pads.ReleaseKeyboard();   // keys let go while another window has the keyboard stay held otherwise
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            redraw = true;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (!e.key.repeat) {
            SubHostLock g(w.m);
            w.pads.Key(SDL_GetScancodeName(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
        }
        break;
    case SDL_CONTROLLERDEVICEADDED:
        pads.Add(w, e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        pads.Remove(w, e.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (const char* name = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(e.cbutton.button))) {
            SubHostLock g(w.m);
            w.pads.GamepadButton(e.cbutton.which, name, e.type == SDL_CONTROLLERBUTTONDOWN);
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (const char* name = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(e.caxis.axis))) {
            SubHostLock g(w.m);
            w.pads.GamepadAxis(e.caxis.which, name, e.caxis.value);
        }
        break;
    default:
        break;
    }
}

// Takes the frame the retrace left (only the last one left since the window last drew is decoded), decoded
// as the frame dump decodes it.
bool TakeFrame(Window& w, Frame& frame)
{
    u32 width, height;
    {
        SubHostLock g(w.m);
        if (!w.framePending)
            return false;
        w.framePending = false;
        frame.xfb.swap(w.xfb);
        width = w.width;
        height = w.height;
        frame.black = w.black;
    }
    if (!frame.black && !Decode(frame, width, height))
        frame.black = true;
    return true;
}

// The event thread: opens the window, then reads events and draws frames until the process ends or a test
// closes the window. `started` gets "" or why the window could not open.
void EventThread(std::promise<std::string>* started)
{
    SubHostSection host;
    Window& w = W();
    // Only the drivers of the displays the variables name are tried (unless the user chose with
    // SDL_VIDEODRIVER): SDL would otherwise probe the others too, and a probe may print on stderr.
    if (!std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, DisplayDrivers().c_str());
    // The window's surface goes to the display as it is: SDL would otherwise draw it through a GL renderer
    // as a texture each frame, which on a display without a GPU (a virtual one) is a software GL pipeline
    // converting and drawing every shown frame again. The user's own SDL_FRAMEBUFFER_ACCELERATION wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        started->set_value("no display answers at " + DisplayNames() + " (SDL could not start its video: "
                           + SDL_GetError() + ")");
        return;
    }
    // Where no display server answers, SDL falls back to a driver that draws into memory and shows nothing:
    // the run would go on without a window, as if it had one.
    if (const char* driver = SDL_GetCurrentVideoDriver(); IsHeadlessDriver(driver)) {
        started->set_value("no display answers at " + DisplayNames() + " (SDL could start only its \"" + driver
                           + "\" video driver, which shows nothing)");
        SDL_Quit();
        return;
    }
    const std::string title = SubConfig().program;
    w.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWindowWidth,
                                kWindowHeight, SDL_WINDOW_RESIZABLE);
    if (!w.window) {
        started->set_value(std::string("the window could not be opened (") + SDL_GetError() + ")");
        SDL_Quit();
        return;
    }
    w.wakeEvent = SDL_RegisterEvents(1);
    Gamepads pads;
    // The gamepads already there take their ports first, then the keyboard takes the next one.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        pads.Add(w, i);
    Frame frame;
    {
        SubHostLock g(w.m);
        w.pads.AttachKeyboard();
        w.open = true;
    }
    Draw(w, frame);
    started->set_value("");
    u32 lastRenew = 0;
    u32 applied[PAD_MAX_CONTROLLERS] = {};
    for (;;) {
        SDL_Event e;
        bool redraw = false;
        if (SDL_WaitEventTimeout(&e, int(kRumbleRenewMs))) {
            HandleEvent(w, pads, e, redraw);
            while (SDL_PollEvent(&e))
                HandleEvent(w, pads, e, redraw);
        }
        {
            SubHostLock g(w.m);
            if (w.closing)
                break;
        }
        const bool took = TakeFrame(w, frame);
        if (took || redraw)
            Draw(w, frame);
        if (took) {
            SubHostLock g(w.m);
            ++w.drawn;
            w.drawnCv.notify_all();
        }
        Rumble(w, pads, SDL_GetTicks(), lastRenew, applied);
    }
    for (SDL_GameController* c : pads.open)
        SDL_GameControllerClose(c);
    SDL_FreeSurface(frame.pixels);
    {
        SubHostLock d(w.drawM);
        SubHostLock g(w.m);
        SDL_DestroyWindow(w.window);
        w.window = nullptr;
        w.open = false;
        w.drawnCv.notify_all();
    }
    SDL_Quit();
}

std::string Start()
{
    if (!HasDisplay())
        return "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    Window& w = W();
    {
        SubHostLock g(w.m);
        if (w.open)
            return "";
    }
    std::promise<std::string> started;
    std::future<std::string> result = started.get_future();
    {
        SubHostSection host;
        w.thread = std::thread(EventThread, &started);
    }
    std::string wrong = result.get();
    if (!wrong.empty()) {
        w.thread.join();
        return wrong;
    }
    SubPadSetProvider(&ReadPads, nullptr);
    SubPadSetMotorListener(&OnMotor, nullptr);
    return "";
}

bool IsOpen()
{
    Window& w = W();
    SubHostLock g(w.m);
    return w.open;
}

void ShowFrame(const void* xfb, u32 width, u32 height, bool black)
{
    Window& w = W();
    {
        SubHostLock g(w.m);
        if (!w.open || width == 0 || height == 0)
            return;
        // The frame buffer is copied now: the console draws the next frame into it once it is off screen.
        w.black = black || !xfb;
        w.width = width;
        w.height = height;
        // A frame the window has not drawn yet is replaced: only the last one is decoded and drawn. The
        // buffer keeps its capacity (the event thread hands back the one it drew from).
        const size_t bytes = size_t((width + 1) & ~1u) * height * 2;
        if (w.black) {
            w.xfb.clear();
        } else {
            w.xfb.resize(bytes);
            std::memcpy(w.xfb.data(), xfb, bytes);
        }
        w.framePending = true;
    }
    Wake(w);
}

bool WaitDrawn(u32 frames)
{
    Window& w = W();
    SubHostSection host;
    std::unique_lock<std::mutex> lk(w.m);
    w.drawnCv.wait(lk, [&] { return !w.open || w.drawn >= frames; });
    return w.open;
}

bool Pixel(s32 x, s32 y, u32* rgb)
{
    Window& w = W();
    SubHostLock d(w.drawM);
    if (!IsOpen() || !w.window)
        return false;
    SDL_Surface* surface = SDL_GetWindowSurface(w.window);
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h)
        return false;
    const u8* p = static_cast<const u8*>(surface->pixels) + size_t(y) * size_t(surface->pitch)
                + size_t(x) * surface->format->BytesPerPixel;
    Uint32 value = 0;
    std::memcpy(&value, p, surface->format->BytesPerPixel);   // the surface's own byte order, the host's
    u8 r, g8, b;
    SDL_GetRGB(value, surface->format, &r, &g8, &b);
    *rgb = u32(r) << 16 | u32(g8) << 8 | b;
    return true;
}

void PostQuit()
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_QUIT;
    if (IsOpen())
        SDL_PushEvent(&e);
}

void Close()
{
    Window& w = W();
    {
        SubHostLock g(w.m);
        if (!w.open)
            return;
        w.closing = true;
    }
    Wake(w);
    w.thread.join();
    SubPadSetProvider(nullptr, nullptr);
    SubPadSetMotorListener(nullptr, nullptr);
    SubHostLock g(w.m);
    w.closing = false;
    w.drawn = 0;
    w.framePending = false;
    w.pads = SubHostPads{};
}

constexpr SubWindowBackend kSdlWindow = {Start, IsOpen, ShowFrame, WaitDrawn, Pixel, PostQuit, Close};

} // namespace

void SubLinkWindow()
{
    SubSetWindowBackend(&kSdlWindow);
}

#endif
