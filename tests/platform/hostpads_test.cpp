// The host's keyboard and gamepads as console controller ports, without a display: the key map and the
// gamepad map as tables, the ports devices take as they come and go, and the frame's place in the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk_pad.h"
#include "sub_window.h"

namespace hostpads_test {

// What one port should read. The tables fill it by position: buttons, main stick X and Y, second
// stick X and Y, then the left and right trigger.
struct Expect {
    u16 buttons;
    s8  stickX, stickY, cX, cY;
    u8  triggerL, triggerR;
};

// Compares the whole state of the port and not just the input under test, so an input that also
// moves something else fails. Read fills one entry for each port, hence the full array.
void ExpectPort(const SubHostPads& pads, s32 port, const Expect& e, const std::string& what)
{
    PADStatus s[PAD_MAX_CONTROLLERS];
    pads.Read(s);
    EXPECT_EQ(s[port].err, PAD_ERR_NONE) << what;
    EXPECT_EQ(s[port].button, e.buttons) << what;
    EXPECT_EQ(s[port].stickX, e.stickX) << what;
    EXPECT_EQ(s[port].stickY, e.stickY) << what;
    EXPECT_EQ(s[port].substickX, e.cX) << what;
    EXPECT_EQ(s[port].substickY, e.cY) << what;
    EXPECT_EQ(s[port].triggerL, e.triggerL) << what;
    EXPECT_EQ(s[port].triggerR, e.triggerR) << what;
}

// The deflection a held stick key gives, shortened to keep the table readable. Right and up are
// positive, left and down are -F.
constexpr s8 F = SUB_KEY_STICK;

TEST(HostPads, EachKeyOfTheMapGivesItsInputAndNothingElse)
{
    struct Case {
        const char* key;
        Expect      held;
    };
    // The arrows drive the main stick, I, J, K and L the second stick, and W, A, S and D the
    // directional buttons. Keys 1 and 3 give both the trigger's button bit and its analogue value,
    // as a fully pressed trigger does.
    const Case cases[] = {
        {"Left", {0, -F, 0, 0, 0, 0, 0}},          {"Right", {0, F, 0, 0, 0, 0, 0}},
        {"Up", {0, 0, F, 0, 0, 0, 0}},             {"Down", {0, 0, -F, 0, 0, 0, 0}},
        {"J", {0, 0, 0, -F, 0, 0, 0}},             {"L", {0, 0, 0, F, 0, 0, 0}},
        {"I", {0, 0, 0, 0, F, 0, 0}},              {"K", {0, 0, 0, 0, -F, 0, 0}},
        {"A", {PAD_BUTTON_LEFT, 0, 0, 0, 0, 0, 0}}, {"D", {PAD_BUTTON_RIGHT, 0, 0, 0, 0, 0, 0}},
        {"W", {PAD_BUTTON_UP, 0, 0, 0, 0, 0, 0}},   {"S", {PAD_BUTTON_DOWN, 0, 0, 0, 0, 0, 0}},
        {"Space", {PAD_BUTTON_A, 0, 0, 0, 0, 0, 0}}, {"Backspace", {PAD_BUTTON_B, 0, 0, 0, 0, 0, 0}},
        {"E", {PAD_BUTTON_X, 0, 0, 0, 0, 0, 0}},    {"R", {PAD_BUTTON_Y, 0, 0, 0, 0, 0, 0}},
        {"Q", {PAD_TRIGGER_Z, 0, 0, 0, 0, 0, 0}},   {"Return", {PAD_BUTTON_START, 0, 0, 0, 0, 0, 0}},
        {"1", {PAD_TRIGGER_L, 0, 0, 0, 0, SUB_KEY_TRIGGER, 0}},
        {"3", {PAD_TRIGGER_R, 0, 0, 0, 0, 0, SUB_KEY_TRIGGER}},
    };
    for (const Case& c : cases) {
        // A new object for each key, so nothing held in one case can leak into the next.
        SubHostPads pads;
        pads.AttachKeyboard();
        ASSERT_TRUE(pads.Key(c.key, true)) << c.key;
        ExpectPort(pads, 0, c.held, std::string(c.key) + " held");
        ASSERT_TRUE(pads.Key(c.key, false)) << c.key;
        ExpectPort(pads, 0, {0, 0, 0, 0, 0, 0, 0}, std::string(c.key) + " let go");
    }
    SubHostPads pads;
    pads.AttachKeyboard();
    // Key reports whether the name is in the map. Names must match exactly: "left" is refused
    // although "Left" is mapped.
    for (const char* unmapped : {"Z", "Escape", "Left Shift", "", "left"})
        EXPECT_FALSE(pads.Key(unmapped, true)) << unmapped;
    ExpectPort(pads, 0, {0, 0, 0, 0, 0, 0, 0}, "unmapped keys");
}

TEST(HostPads, KeysCombineAndOpposedKeysCancel)
{
    SubHostPads pads;
    pads.AttachKeyboard();
    pads.Key("Left", true);
    pads.Key("Up", true);
    pads.Key("Space", true);
    pads.Key("Return", true);
    ExpectPort(pads, 0, {PAD_BUTTON_A | PAD_BUTTON_START, -F, F, 0, 0, 0, 0}, "left, up, A and Start");
    pads.Key("Right", true);
    // Opposed keys add up, -F + F = 0, while the vertical axis keeps its F. Neither key wins by
    // being pressed last.
    ExpectPort(pads, 0, {PAD_BUTTON_A | PAD_BUTTON_START, 0, F, 0, 0, 0, 0}, "left and right together");
    // Five keys are still down at this point and none has been reported as released. A window
    // without focus may not hear of the releases, so they are all dropped at once.
    pads.ReleaseKeyboard();
    ExpectPort(pads, 0, {0, 0, 0, 0, 0, 0, 0}, "focus lost");
}

TEST(HostPads, GamepadButtonsAndAxesMapToTheConsolePad)
{
    struct Case {
        const char* input;
        s32         value;      // an axis value, or 1 for a button press
        bool        axis;
        Expect      gives;
    };
    // Sticks scale to 100 either way, and -32768 must give -100 although it is one step further
    // out than 32767. Vertical axes change sign. Triggers scale to 255 and round: 16384 * 255 /
    // 32767 is about 127.5 and gives 128. The trigger's button bit starts at 30000; 29999 and
    // 30000 both read 233, so only the bit tells them apart.
    const Case cases[] = {
        {"a", 1, false, {PAD_BUTTON_A, 0, 0, 0, 0, 0, 0}},
        {"b", 1, false, {PAD_BUTTON_B, 0, 0, 0, 0, 0, 0}},
        {"x", 1, false, {PAD_BUTTON_X, 0, 0, 0, 0, 0, 0}},
        {"y", 1, false, {PAD_BUTTON_Y, 0, 0, 0, 0, 0, 0}},
        {"start", 1, false, {PAD_BUTTON_START, 0, 0, 0, 0, 0, 0}},
        {"leftshoulder", 1, false, {PAD_TRIGGER_Z, 0, 0, 0, 0, 0, 0}},
        {"rightshoulder", 1, false, {PAD_TRIGGER_Z, 0, 0, 0, 0, 0, 0}},
        {"dpleft", 1, false, {PAD_BUTTON_LEFT, 0, 0, 0, 0, 0, 0}},
        {"dpright", 1, false, {PAD_BUTTON_RIGHT, 0, 0, 0, 0, 0, 0}},
        {"dpup", 1, false, {PAD_BUTTON_UP, 0, 0, 0, 0, 0, 0}},
        {"dpdown", 1, false, {PAD_BUTTON_DOWN, 0, 0, 0, 0, 0, 0}},
        {"leftx", 32767, true, {0, 100, 0, 0, 0, 0, 0}},
        {"leftx", -32768, true, {0, -100, 0, 0, 0, 0, 0}},
        {"leftx", 16384, true, {0, 50, 0, 0, 0, 0, 0}},
        {"lefty", -32768, true, {0, 0, 100, 0, 0, 0, 0}},   // pushed away: up on the console
        {"lefty", 32767, true, {0, 0, -100, 0, 0, 0, 0}},
        {"rightx", -16384, true, {0, 0, 0, -50, 0, 0, 0}},
        {"righty", 32767, true, {0, 0, 0, 0, -100, 0, 0}},
        {"lefttrigger", 16384, true, {0, 0, 0, 0, 0, 128, 0}},           // half-way: analogue only
        {"lefttrigger", 32767, true, {PAD_TRIGGER_L, 0, 0, 0, 0, 255, 0}}, // all the way: a full press
        {"righttrigger", 29999, true, {0, 0, 0, 0, 0, 0, 233}},
        {"righttrigger", 30000, true, {PAD_TRIGGER_R, 0, 0, 0, 0, 0, 233}},
    };
    for (const Case& c : cases) {
        SubHostPads pads;
        // The id 7 is the host's number for the device and not a port: the first gamepad lands on
        // port 0 whatever its id.
        ASSERT_TRUE(pads.AddGamepad(7));
        const std::string what = std::string(c.input) + " " + std::to_string(c.value);
        ASSERT_TRUE(c.axis ? pads.GamepadAxis(7, c.input, c.value) : pads.GamepadButton(7, c.input, true)) << what;
        ExpectPort(pads, 0, c.gives, what);
        ASSERT_TRUE(c.axis ? pads.GamepadAxis(7, c.input, 0) : pads.GamepadButton(7, c.input, false)) << what;
        ExpectPort(pads, 0, {0, 0, 0, 0, 0, 0, 0}, what + " back");
    }
    SubHostPads pads;
    pads.AddGamepad(7);
    EXPECT_FALSE(pads.GamepadButton(7, "guide", true));
    EXPECT_FALSE(pads.GamepadAxis(7, "lefttwist", 100));
    EXPECT_FALSE(pads.GamepadButton(8, "a", true)) << "no such gamepad";
    // Two buttons of one console button: Z stays held while either is down.
    pads.GamepadButton(7, "leftshoulder", true);
    pads.GamepadButton(7, "rightshoulder", true);
    // Clearing the Z bit on this release would lose the press of the other shoulder, so what is
    // held has to be tracked for each gamepad button and not for each console button.
    pads.GamepadButton(7, "leftshoulder", false);
    ExpectPort(pads, 0, {PAD_TRIGGER_Z, 0, 0, 0, 0, 0, 0}, "one shoulder still down");
}

// Which device each port holds after a sequence of arrivals and departures.
TEST(HostPads, DevicesTakePortsInTheOrderTheyCome)
{
    const s32 K = SubHostPads::kKeyboard, N = SubHostPads::kNone;
    struct Step {
        char op;        // 'k' attach keyboard, '+' add gamepad, '-' remove gamepad
        s32  id;
        bool accepted;  // for '+'
    };
    struct Case {
        const char*       name;
        std::vector<Step> steps;
        s32               ports[PAD_MAX_CONTROLLERS];
    };
    // A device takes the lowest free port and stays there: removing gamepad 3 leaves port 0 empty
    // and does not move the others up. With four gamepads in, a fifth is refused outright, but the
    // keyboard is remembered: when gamepad 2 goes, the keyboard takes port 1 without a second
    // attach.
    const Case cases[] = {
        {"keyboard alone is port 0", {{'k', 0, true}}, {K, N, N, N}},
        {"a gamepad at the start comes before the keyboard", {{'+', 3, true}, {'k', 0, true}}, {3, K, N, N}},
        {"two gamepads", {{'+', 3, true}, {'+', 1, true}}, {3, 1, N, N}},
        {"keyboard then a gamepad plugged in", {{'k', 0, true}, {'+', 5, true}}, {K, 5, N, N}},
        {"an unplugged gamepad leaves its port empty",
         {{'+', 3, true}, {'+', 4, true}, {'k', 0, true}, {'-', 3, true}}, {N, 4, K, N}},
        {"the next gamepad takes the port freed",
         {{'+', 3, true}, {'+', 4, true}, {'-', 3, true}, {'+', 9, true}}, {9, 4, N, N}},
        {"a fifth device finds no port", {{'+', 1, true}, {'+', 2, true}, {'+', 3, true}, {'+', 4, true},
                                          {'+', 5, false}, {'k', 0, true}}, {1, 2, 3, 4}},
        {"the keyboard waits for a free port",
         {{'+', 1, true}, {'+', 2, true}, {'+', 3, true}, {'+', 4, true}, {'k', 0, true}, {'-', 2, true}},
         {1, K, 3, 4}},
        {"one gamepad id twice", {{'+', 6, true}, {'+', 6, false}}, {6, N, N, N}},
        {"removing what is not there", {{'k', 0, true}, {'-', 2, true}}, {K, N, N, N}},
    };
    for (const Case& c : cases) {
        SubHostPads pads;
        for (const Step& s : c.steps) {
            if (s.op == 'k')
                pads.AttachKeyboard();
            else if (s.op == '+')
                EXPECT_EQ(pads.AddGamepad(s.id), s.accepted) << c.name << ": gamepad " << s.id;
            else
                pads.RemoveGamepad(s.id);
        }
        // The status a game reads and the answer of DeviceOnPort must agree, so both are checked
        // against the same expected port.
        PADStatus status[PAD_MAX_CONTROLLERS];
        pads.Read(status);
        for (s32 port = 0; port < PAD_MAX_CONTROLLERS; ++port) {
            EXPECT_EQ(pads.DeviceOnPort(port), c.ports[port]) << c.name << ": port " << port;
            EXPECT_EQ(status[port].err, c.ports[port] == N ? PAD_ERR_NO_CONTROLLER : PAD_ERR_NONE)
                << c.name << ": port " << port;
            // Empty ports are left out because several can hold kNone at once, so there is no
            // single port to ask PortOf for.
            if (c.ports[port] != N) {
                EXPECT_EQ(pads.PortOf(c.ports[port]), port) << c.name;
            }
        }
    }
}

TEST(HostPads, AGamepadPluggedBackStartsWithNothingHeld)
{
    SubHostPads pads;
    pads.AddGamepad(2);
    pads.GamepadButton(2, "a", true);
    pads.GamepadAxis(2, "leftx", 32767);
    pads.RemoveGamepad(2);
    // This press arrives while the gamepad is away. It must be refused and also forgotten, or "b"
    // would show as held after the gamepad returns.
    EXPECT_FALSE(pads.GamepadButton(2, "b", true)) << "a removed gamepad has no port";
    pads.AddGamepad(2);
    ExpectPort(pads, 0, {0, 0, 0, 0, 0, 0, 0}, "plugged back");
}

TEST(HostPads, TheFrameKeepsTheConsolesAspectInAnyWindow)
{
    struct Case {
        s32     w, h;
        SubRect r;
    };
    // The frame is the largest 4:3 rectangle that fits, centred. At 800x480 the height limits it:
    // 480 * 4 / 3 = 640 wide, with (800 - 640) / 2 = 80 on the left. At 640x600 the width limits
    // it, leaving 60 above. At 3x2 the width of 2.67 rounds to 3 and fills the window, and a
    // window without width gives an empty rectangle.
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},   {800, 480, {80, 0, 640, 480}}, {640, 600, {0, 60, 640, 480}},
        {1920, 1080, {240, 0, 1440, 1080}}, {3, 2, {0, 0, 3, 2}},        {0, 480, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const SubRect r = SubWindowFrameRect(c.w, c.h);
        EXPECT_EQ(r.x, c.r.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.r.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.r.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.r.h) << c.w << "x" << c.h;
    }
}

TEST(HostPads, MotorCommandsReachTheListener)
{
    struct Heard {
        std::vector<std::pair<s32, u32>> commands;
    } heard;
    // The listener is a plain function with a user pointer, so the lambda captures nothing and
    // reaches the record through that pointer.
    SubPadSetMotorListener([](s32 channel, u32 command, void* user) {
        static_cast<Heard*>(user)->commands.emplace_back(channel, command);
    }, &heard);
    PADControlMotor(1, PAD_MOTOR_RUMBLE);
    PADControlMotor(7, PAD_MOTOR_RUMBLE);   // no such port: nobody is told
    PADControlMotor(1, PAD_MOTOR_STOP);
    // The listener must go before heard does, since it holds a pointer to this local. The command
    // that follows shows that it is no longer called: only the two for port 1 are expected.
    SubPadSetMotorListener(nullptr, nullptr);
    PADControlMotor(0, PAD_MOTOR_RUMBLE);
    const std::vector<std::pair<s32, u32>> expected = {{1, PAD_MOTOR_RUMBLE}, {1, PAD_MOTOR_STOP}};
    EXPECT_EQ(heard.commands, expected);
}

} // namespace hostpads_test
