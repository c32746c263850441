// --window as a user gives it: refused at once with one line where there is no display or the display named
// does not answer, and on a virtual display (xvfb-run, where installed) a run that shows its frames in the
// window and ends at its frame limit.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"
#include "scratch_run.h"
#include "tree_paths.h"

namespace window_option_test {

namespace fs = std::filesystem;

using WindowOption = ScratchRun;

TEST_F(WindowOption, WithoutADisplayTheRunEndsAtOnceWithOneLine)
{
    // env(1) takes the display variables out of the program's environment, whatever the test's has.
    const programtest::Outcome run = programtest::RunProgram(
        "/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", treepaths::SmokeProgram(), "--window", "--frames",
                         "3", "--disc", disc, "--cards", scratch + "/cards"});
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.out == "engine_smoke: --window: no display to open a window on (neither DISPLAY nor "
                           "WAYLAND_DISPLAY is set)\n"
                || run.out == "engine_smoke: --window: this program was built without SDL2 (libsdl2-dev), so it "
                              "has no window\n")
        << run.out;
    EXPECT_FALSE(fs::exists(scratch + "/cards")) << "nothing of the console started";
}

// A display variable that names no server (X11's, or Wayland's socket) is no display either: SDL would fall
// back to a driver that shows nothing and the run would go on without a window.
TEST_F(WindowOption, ADisplayNoServerAnswersIsRefusedAtOnceWithOneLine)
{
    const struct {
        std::vector<std::string> env;
        const char*              names;
    } displays[] = {
        // The local socket only: for ":31999" the X library tries TCP port 37999 on this machine after the
        // socket, a port in the range the system hands out for outgoing connections, where a busy machine may
        // have something that answers (or the connection meets itself) and the run then waits for a server.
        {{"-u", "WAYLAND_DISPLAY", "DISPLAY=unix:31999"}, "DISPLAY=unix:31999"},
        // The runtime folder is where the socket would be (the Wayland client library complains without one).
        {{"-u", "DISPLAY", "WAYLAND_DISPLAY=no-such-wayland-socket", "XDG_RUNTIME_DIR=" + scratch},
         "WAYLAND_DISPLAY=no-such-wayland-socket"},
    };
    // Something that answers on that port and never speaks: the runs still end at once.
    struct Listener {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        Listener()
        {
            sockaddr_in at = {};
            at.sin_family = AF_INET;
            at.sin_port = htons(6000 + 31999);
            at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (fd >= 0 && (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(fd, 4) != 0)) {
                close(fd);   // taken: whatever holds it plays the same part
                fd = -1;
            }
        }
        ~Listener()
        {
            if (fd >= 0)
                close(fd);
        }
    } listener;
    for (const auto& display : displays) {
        SCOPED_TRACE(display.names);
        std::vector<std::string> args = display.env;
        // SDL2 and D-Bus keep a few blocks when their start-up fails; the sanitizer tree's leak check would
        // end the program with its own status for them.
        args.push_back("LSAN_OPTIONS=suppressions=" + std::string(std::getenv("ENGINE_TEST_DATA"))
                       + "/lsan-system-libraries.supp:print_suppressions=0");
        args.insert(args.end(), {treepaths::SmokeProgram(), "--window", "--frames", "3", "--disc", disc, "--cards",
                                 scratch + "/cards"});
        const programtest::Outcome run = programtest::RunProgram("/usr/bin/env", args);
        ASSERT_TRUE(run.exited) << run.out;
        EXPECT_EQ(run.code, 2) << run.out;
        EXPECT_TRUE(run.out.rfind(std::string("engine_smoke: --window: no display answers at ") + display.names
                                      + " (SDL could ", 0) == 0
                    || run.out == "engine_smoke: --window: this program was built without SDL2 (libsdl2-dev), so "
                                  "it has no window\n")
            << run.out;
        EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line:\n" << run.out;
        EXPECT_FALSE(fs::exists(scratch + "/cards")) << "nothing of the console started";
    }
}

TEST_F(WindowOption, OnAVirtualDisplayTheRunShowsItsFramesAndEnds)
{
    std::string xvfb;
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (access((std::string(dir) + "/xvfb-run").c_str(), X_OK) == 0)
            xvfb = std::string(dir) + "/xvfb-run";
    if (xvfb.empty())
        GTEST_SKIP() << "no xvfb-run (Debian's xvfb) for a virtual display";
    programtest::Launch launch;
    launch.limitSeconds = 120;
    const programtest::Outcome run = programtest::RunProgram(
        xvfb.c_str(), {"-a", treepaths::SmokeProgram(), "--window", "--raster", "--frames", "20", "--virtual-clock",
                       "--disc", disc, "--cards", scratch + "/cards"}, launch);
    ASSERT_TRUE(run.exited) << run.out;
    if (run.out.find("built without SDL2") != std::string::npos)
        GTEST_SKIP() << "built without SDL2";
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("frame 20 "), std::string::npos) << run.out;
    EXPECT_EQ(programtest::LastLine(run.out).rfind("engine_smoke: 20 frames, ", 0), 0u) << run.out;
}

} // namespace window_option_test
