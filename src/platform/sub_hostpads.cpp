// The console's controller ports as the host's keyboard and gamepads fill them (see sub_window.h).
#include "sub_window.h"

#include <iterator>

namespace {

// What one key or gamepad button does: holds console buttons, or pushes a stick one way.
enum class Does : u8 { Button, StickLeft, StickRight, StickUp, StickDown, CLeft, CRight, CUp, CDown };

// A row's position in its map is also its bit number in Device::held, so Key and GamepadButton
// record a press by index and ButtonsHeld and Holds decode it through the same map. Bits of one
// map mean nothing in the other.
struct Entry {
    const char* name;
    Does        does;
    u16         button;   // for Does::Button
};

// The key map, by SDL's key names (the README lists it).
constexpr Entry kKeys[] = {
    {"Left", Does::StickLeft, 0},  {"Right", Does::StickRight, 0}, {"Up", Does::StickUp, 0},
    {"Down", Does::StickDown, 0},  {"J", Does::CLeft, 0},          {"L", Does::CRight, 0},
    {"I", Does::CUp, 0},           {"K", Does::CDown, 0},
    {"A", Does::Button, PAD_BUTTON_LEFT},  {"D", Does::Button, PAD_BUTTON_RIGHT},
    {"W", Does::Button, PAD_BUTTON_UP},    {"S", Does::Button, PAD_BUTTON_DOWN},
    {"Space", Does::Button, PAD_BUTTON_A}, {"Backspace", Does::Button, PAD_BUTTON_B},
    {"E", Does::Button, PAD_BUTTON_X},     {"R", Does::Button, PAD_BUTTON_Y},
    {"Q", Does::Button, PAD_TRIGGER_Z},    {"1", Does::Button, PAD_TRIGGER_L},
    {"3", Does::Button, PAD_TRIGGER_R},    {"Return", Does::Button, PAD_BUTTON_START},
};

// The gamepad map, by SDL's game-controller button names.
constexpr Entry kGamepadButtons[] = {
    {"a", Does::Button, PAD_BUTTON_A},          {"b", Does::Button, PAD_BUTTON_B},
    {"x", Does::Button, PAD_BUTTON_X},          {"y", Does::Button, PAD_BUTTON_Y},
    {"start", Does::Button, PAD_BUTTON_START},  {"leftshoulder", Does::Button, PAD_TRIGGER_Z},
    {"rightshoulder", Does::Button, PAD_TRIGGER_Z},
    {"dpleft", Does::Button, PAD_BUTTON_LEFT},  {"dpright", Does::Button, PAD_BUTTON_RIGHT},
    {"dpup", Does::Button, PAD_BUTTON_UP},      {"dpdown", Does::Button, PAD_BUTTON_DOWN},
};
// Held bits are made with 1u << entry, so a row past the 32nd would have no bit of its own.
static_assert(std::size(kKeys) <= 32 && std::size(kGamepadButtons) <= 32, "one bit of Device::held an entry");

// The gamepad axes, in the order of Device::axis.
constexpr const char* kAxes[] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

// A trigger pulled this far (of 32767) is a full press: the digital L or R as well as the analogue value.
constexpr s32 kTriggerFullPress = 30000;

// The match is exact and case-sensitive; -1 means the name is not in the map, and callers must
// test for it before shifting by the result.
template <size_t N> int IndexOf(const Entry (&map)[N], const std::string& name)
{
    for (size_t i = 0; i < N; ++i)
        if (name == map[i].name)
            return int(i);
    return -1;
}

// Several rows may give the same console button: both shoulders give PAD_TRIGGER_Z, each with its
// own bit, so letting one go keeps Z down while the other is held.
template <size_t N> u16 ButtonsHeld(const Entry (&map)[N], u32 held)
{
    u16 buttons = 0;
    for (size_t i = 0; i < N; ++i)
        if ((held >> i) & 1 && map[i].does == Does::Button)
            buttons |= map[i].button;
    return buttons;
}

template <size_t N> bool Holds(const Entry (&map)[N], u32 held, Does does)
{
    for (size_t i = 0; i < N; ++i)
        if ((held >> i) & 1 && map[i].does == does)
            return true;
    return false;
}

// Opposite directions held together cancel to 0.
s8 KeyAxis(bool negative, bool positive)
{
    return s8((positive ? SUB_KEY_STICK : 0) - (negative ? SUB_KEY_STICK : 0));
}

// An SDL stick axis (-32768..32767) as a console stick value, -100..100.
s8 StickValue(s32 value, bool flip)
{
    // Half the divisor, with the value's sign, is added first because integer division truncates
    // towards zero. This rounds to nearest, the same on both sides of the centre: 163 gives 0, 164
    // gives 1 and -164 gives -1.
    s32 v = (value * 100 + (value < 0 ? -16383 : 16383)) / 32767;
    if (flip)
        v = -v;
    return s8(v < -100 ? -100 : v > 100 ? 100 : v);
}

u8 TriggerValue(s32 value)
{
    // Negative input counts as released; the rest is rounded to nearest, so 64 gives 0, 65 gives 1
    // and 32767 gives 255.
    const s32 v = value <= 0 ? 0 : (value * 255 + 16383) / 32767;
    return u8(v > 255 ? 255 : v);
}

// Clears the whole status first, so nothing the caller's array held before survives beside the
// error code.
void SetMissing(PADStatus& s)
{
    s = PADStatus{};
    s.err = PAD_ERR_NO_CONTROLLER;
}

} // namespace

SubHostPads::SubHostPads() = default;

// kNone marks a free port, so asking for it finds nothing instead of the first empty slot.
SubHostPads::Device* SubHostPads::Find(s32 id)
{
    for (Device& d : mPort)
        if (d.id == id && id != kNone)
            return &d;
    return nullptr;
}

// Takes the lowest free port. With none free the keyboard stays attached but unplaced, and
// RemoveGamepad tries again.
void SubHostPads::PlaceKeyboard()
{
    if (!mKeyboard || Find(kKeyboard))
        return;
    for (Device& d : mPort)
        if (d.id == kNone) {
            d = Device{};
            d.id = kKeyboard;
            return;
        }
}

void SubHostPads::AttachKeyboard()
{
    mKeyboard = true;
    PlaceKeyboard();
}

// Refuses a negative id, one already on a port, and any id when the ports are full. A placed
// keyboard is not moved: if it has port 0, the first gamepad gets port 1.
bool SubHostPads::AddGamepad(s32 id)
{
    if (id < 0 || Find(id))
        return false;
    for (Device& d : mPort)
        if (d.id == kNone) {
            d = Device{};
            d.id = id;
            return true;
        }
    return false;
}

void SubHostPads::RemoveGamepad(s32 id)
{
    if (id < 0)
        return;
    if (Device* d = Find(id)) {
        *d = Device{};
        PlaceKeyboard();   // a keyboard left without a port takes the one freed
    }
}

bool SubHostPads::Key(const std::string& name, bool down)
{
    Device* d = Find(kKeyboard);
    const int entry = IndexOf(kKeys, name);
    if (!d || entry < 0)
        return false;
    // Setting or clearing one bit makes repeated events harmless: "Up" is row 2, so each press
    // sets bit value 4 and one release clears it.
    d->held = down ? d->held | (1u << entry) : d->held & ~(1u << entry);
    return true;
}

// The keyboard keeps its port; a release arriving later for one of these keys just clears a bit
// that is already clear.
void SubHostPads::ReleaseKeyboard()
{
    if (Device* d = Find(kKeyboard))
        d->held = 0;
}

bool SubHostPads::GamepadButton(s32 id, const std::string& name, bool down)
{
    Device* d = id >= 0 ? Find(id) : nullptr;
    const int entry = IndexOf(kGamepadButtons, name);
    if (!d || entry < 0)
        return false;
    d->held = down ? d->held | (1u << entry) : d->held & ~(1u << entry);
    return true;
}

bool SubHostPads::GamepadAxis(s32 id, const std::string& name, s32 value)
{
    Device* d = id >= 0 ? Find(id) : nullptr;
    if (!d)
        return false;
    for (size_t i = 0; i < std::size(kAxes); ++i)
        if (name == kAxes[i]) {
            // Stored raw and scaled only in Status; the clamp keeps the multiplications there well
            // inside s32.
            d->axis[i] = value < -32768 ? -32768 : value > 32767 ? 32767 : value;
            return true;
        }
    return false;
}

PADStatus SubHostPads::Status(const Device& d) const
{
    PADStatus s{};
    s.err = PAD_ERR_NONE;
    if (d.id == kKeyboard) {
        s.button = ButtonsHeld(kKeys, d.held);
        s.stickX = KeyAxis(Holds(kKeys, d.held, Does::StickLeft), Holds(kKeys, d.held, Does::StickRight));
        s.stickY = KeyAxis(Holds(kKeys, d.held, Does::StickDown), Holds(kKeys, d.held, Does::StickUp));
        s.substickX = KeyAxis(Holds(kKeys, d.held, Does::CLeft), Holds(kKeys, d.held, Does::CRight));
        s.substickY = KeyAxis(Holds(kKeys, d.held, Does::CDown), Holds(kKeys, d.held, Does::CUp));
        // A key has no travel, so the digital L or R supplies the analogue value; for a gamepad it
        // is the other way round.
        s.triggerL = (s.button & PAD_TRIGGER_L) ? SUB_KEY_TRIGGER : 0;
        s.triggerR = (s.button & PAD_TRIGGER_R) ? SUB_KEY_TRIGGER : 0;
        return s;
    }
    s.button = ButtonsHeld(kGamepadButtons, d.held);
    s.stickX = StickValue(d.axis[0], false);
    s.stickY = StickValue(d.axis[1], true);    // the host's y grows downwards, the console's upwards
    s.substickX = StickValue(d.axis[2], false);
    s.substickY = StickValue(d.axis[3], true);
    s.triggerL = TriggerValue(d.axis[4]);
    s.triggerR = TriggerValue(d.axis[5]);
    // No row of kGamepadButtons gives L or R, so these bits come from the raw axis alone. The
    // threshold of 30000 is reached at an analogue value of 233, before the trigger's end.
    if (d.axis[4] >= kTriggerFullPress)
        s.button |= PAD_TRIGGER_L;
    if (d.axis[5] >= kTriggerFullPress)
        s.button |= PAD_TRIGGER_R;
    return s;
}

// Reports the state at the moment of the call and consumes nothing: a key pressed and released
// between two reads leaves no trace.
void SubHostPads::Read(PADStatus (&status)[PAD_MAX_CONTROLLERS]) const
{
    for (s32 port = 0; port < PAD_MAX_CONTROLLERS; ++port) {
        if (mPort[port].id == kNone)
            SetMissing(status[port]);
        else
            status[port] = Status(mPort[port]);
    }
}

s32 SubHostPads::DeviceOnPort(s32 port) const
{
    return port >= 0 && port < PAD_MAX_CONTROLLERS ? mPort[port].id : kNone;
}

// Asking for kNone gives -1, not the first empty port.
s32 SubHostPads::PortOf(s32 device) const
{
    for (s32 port = 0; port < PAD_MAX_CONTROLLERS; ++port)
        if (mPort[port].id == device && device != kNone)
            return port;
    return -1;
}
