// The window on a virtual display: a frame the video interface shows reaches the window's surface, scaled to
// it, and a blanked screen turns it black. The case runs itself again under xvfb-run (Debian's xvfb), so that
// it needs no display of the machine's; where xvfb-run is missing it is skipped. Each case links the window's
// library first, as a host program's main does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "program_run.h"
#include "sdk_picture.h"
#include "sdk_test.h"
#include "sdk_vi.h"
#include "sub_host.h"
#include "sub_window.h"
#include "sub_yuv.h"

namespace window_test {

constexpr const char* kChildVariable = "SUB_WINDOW_TEST_ON_DISPLAY";

std::string InPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t at = 0;
    while (at <= dirs.size()) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(at, end - at) + "/" + program;
        if (end > at && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        at = end + 1;
    }
    return "";
}

// A frame buffer of `w` x `h` pixels, the left half `left` and the right half `right` (0xRRGGBB), in the
// display copy's YUV 4:2:2.
std::vector<u8> TwoHalves(u32 w, u32 h, u32 left, u32 right)
{
    std::vector<u8> xfb(size_t(w) * h * 2);
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; x += 2) {
            const u32 c = x < w / 2 ? left : right;
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            u8* p = &xfb[(size_t(y) * w + x) * 2];
            p[0] = p[2] = SubRgbToY(r, g, b);
            p[1] = SubRgbToCb(r, g, b);
            p[3] = SubRgbToCr(r, g, b);
        }
    return xfb;
}

void ExpectNear(u32 got, u32 want, const std::string& where)
{
    for (int shift : {16, 8, 0}) {
        const int a = int(got >> shift & 0xFF), b = int(want >> shift & 0xFF);
        EXPECT_LE(std::abs(a - b), 4) << where << std::hex << ": got " << got << ", want " << want;
    }
}

// On the display: frames shown through the video interface's retrace, read back from the window.
void ShowFramesInTheWindow()
{
    ASSERT_EQ(SubWindowStart(), "");
    ASSERT_TRUE(SubWindowOpen());
    constexpr u16 w = 640, h = 528;   // a PAL frame buffer: taller than 4:3, drawn squeezed into it
    GXRenderModeObj mode{};
    mode.fbWidth = w;
    mode.efbHeight = mode.xfbHeight = h;
    VIConfigure(&mode);
    VIInit();
    std::vector<u8> xfb = TwoHalves(w, h, 0xFF0000, 0x0000FF);
    VISetNextFrameBuffer(xfb.data());
    VIFlush();
    SubAdvanceTime(OSMillisecondsToTicks(20));
    ASSERT_TRUE(SubWindowWaitDrawn(1));
    // The window is 640 x 480: the frame fills it.
    struct Probe {
        s32 x, y;
        u32 rgb;
    };
    for (const Probe& p : {Probe{4, 4, 0xFF0000}, Probe{300, 470, 0xFF0000}, Probe{340, 10, 0x0000FF},
                           Probe{636, 476, 0x0000FF}}) {
        u32 rgb = 0;
        ASSERT_TRUE(SubWindowPixel(p.x, p.y, &rgb));
        ExpectNear(rgb, p.rgb, "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
    }
    // A frame of the window's own size is drawn pixel for pixel, in exactly the colours the frame dump decodes.
    constexpr u16 h2 = 480;
    mode.efbHeight = mode.xfbHeight = h2;
    VIConfigure(&mode);
    std::vector<u8> mixed(size_t(w) * h2 * 2);
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i] = u8(i * 7 + i / 1280 * 13);   // lumas and chromas of every sort, in and out of range
    VISetNextFrameBuffer(mixed.data());
    VIFlush();
    SubAdvanceTime(OSMillisecondsToTicks(20));
    ASSERT_TRUE(SubWindowWaitDrawn(2));
    const SubPicture dumped = SubDecodeFrameBuffer(mixed.data(), w, h2);
    int wrong = 0;
    for (u32 y = 0; y < h2; y += 7)
        for (u32 x = 0; x < w; x += 3) {
            u32 rgb = 0;
            ASSERT_TRUE(SubWindowPixel(s32(x), s32(y), &rgb));
            const u8* d = &dumped.rgb[(size_t(y) * w + x) * 3];
            const u32 want = u32(d[0]) << 16 | u32(d[1]) << 8 | d[2];
            if (rgb != want && ++wrong <= 5)
                ADD_FAILURE() << std::hex << "(" << std::dec << x << ", " << y << "): got " << std::hex << rgb
                              << ", the frame dump's " << want;
        }
    EXPECT_EQ(wrong, 0);
    VISetBlack(TRUE);
    VIFlush();
    SubAdvanceTime(OSMillisecondsToTicks(20));
    ASSERT_TRUE(SubWindowWaitDrawn(3));
    u32 rgb = 1;
    ASSERT_TRUE(SubWindowPixel(4, 4, &rgb));
    EXPECT_EQ(rgb, 0u) << "a blanked screen";
    // Closing the window is the power switch, with status 0. This is the case's last step: the switch ends the
    // process at the console's next wait.
    EXPECT_FALSE(SubExitRequested());
    SubWindowPostQuit();
    while (!SubExitRequested())
        usleep(1000);
    EXPECT_EQ(SubExitCode(), 0);
    SubWindowClose();
    EXPECT_FALSE(SubWindowOpen());
}

TEST(Window, AFrameShownReachesTheWindowSurface)
{
    SubLinkWindow();
    if (!SubWindowAvailable())
        GTEST_SKIP() << "built without SDL2";
    if (std::getenv(kChildVariable)) {
        ShowFramesInTheWindow();
        return;
    }
    const std::string xvfb = InPath("xvfb-run");
    if (xvfb.empty())
        GTEST_SKIP() << "no xvfb-run (Debian's xvfb) for a virtual display";
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    programtest::Launch launch;
    // The host's D-Bus library, which SDL's video starts, keeps blocks to the end of the process that the
    // sanitizer tree's leak check cannot tell from ours (their stacks end in the interceptor): the child that
    // opens the window runs without the leak check; the address and undefined-behaviour checks stay on.
    launch.environment = {std::string(kChildVariable) + "=1", "LSAN_OPTIONS=detect_leaks=0"};
    launch.limitSeconds = 120;
    const programtest::Outcome run = programtest::RunProgram(
        xvfb.c_str(), {"-a", self, "--gtest_filter=Window.AFrameShownReachesTheWindowSurface"}, launch);
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("SKIPPED"), std::string::npos) << run.out;
}

TEST(Window, WithoutADisplayTheWindowIsRefused)
{
    SubLinkWindow();
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string savedDisplay = display ? display : "", savedWayland = wayland ? wayland : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const std::string wrong = SubWindowStart();
    if (display)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    if (wayland)
        setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
    EXPECT_FALSE(wrong.empty());
    EXPECT_NE(wrong.find(SubWindowAvailable() ? "no display" : "without SDL2"), std::string::npos) << wrong;
    EXPECT_FALSE(SubWindowOpen());
}

// The test programs and every other program without the window's library: --window is refused as in a
// program built without SDL2, and nothing of the window is reached.
TEST(Window, WithoutTheWindowsLibraryTheWindowIsRefused)
{
    SubSetWindowBackend(nullptr);
    EXPECT_FALSE(SubWindowAvailable());
    const std::string wrong = SubWindowStart();
    EXPECT_NE(wrong.find("without SDL2"), std::string::npos) << wrong;
    EXPECT_FALSE(SubWindowOpen());
    EXPECT_FALSE(SubWindowWaitDrawn(1));
    u32 rgb = 7;
    EXPECT_FALSE(SubWindowPixel(0, 0, &rgb));
    EXPECT_EQ(rgb, 7u);
    SubWindowShowFrame(nullptr, 640, 480, true);   // nothing to show it on
    SubLinkWindow();
}

} // namespace window_test
