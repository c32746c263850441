// Controller input replayed into a headless run of the start-up program: the controller states the game
// reads follow the log frame by frame, and a run that records while it replays writes the log it read, so that
// replaying that recording gives the same run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "input/e_controller.h"
#include "program_run.h"
#include "scratch_run.h"
#include "sub_padlog.h"
#include "tree_paths.h"

namespace input_replay_test {

using programtest::Outcome;

PADStatus Missing()
{
    PADStatus s{};
    s.err = PAD_ERR_NO_CONTROLLER;
    return s;
}

PADStatus Held(u16 buttons, s8 stickX = 0, s8 stickY = 0)
{
    PADStatus s{};
    s.button = buttons;
    s.stickX = stickX;
    s.stickY = stickY;
    return s;
}

// A span of reads during which ports 0 and 1 answer the same, and the button words the game should then see
// on each (-1: the port is not connected).
struct Span {
    int       reads;
    PADStatus port0, port1;
    s64       buttons0, buttons1;
};

const std::vector<Span>& Script()
{
    static const std::vector<Span> spans = {
        {4, Missing(), Missing(), -1, -1},
        {6, Held(PAD_BUTTON_A), Missing(), kButtonA, -1},
        {5, Held(0), Held(PAD_BUTTON_B | PAD_TRIGGER_Z), 0, kButtonB | kButtonZ},
        {7, Held(PAD_BUTTON_START, 100, 0), Held(PAD_BUTTON_UP), kButtonStart | kButtonStick0Right, kButtonPadUp},
        {3, Held(PAD_BUTTON_X, 0, -100), Missing(), kButtonX | kButtonStick0Down, -1},
        {5, Missing(), Missing(), -1, -1},
    };
    return spans;
}

std::vector<u8> ScriptLog()
{
    std::vector<u8> bytes;
    SubPadLogWriteHeader(bytes);
    for (const Span& s : Script())
        for (int i = 0; i < s.reads; ++i)
            SubPadLogWriteRecord(SubPadRead{{s.port0, s.port1, Missing(), Missing()}}, bytes);
    return bytes;
}

void WriteFile(const std::string& path, const std::vector<u8>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<u8> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Change {
    int port;
    s64 buttons;     // -1: removed
    int frame;
};

std::vector<Change> ChangesIn(const std::string& log)
{
    std::vector<Change> changes;
    const std::regex line("engine_smoke: controller ([0-3]) (?:buttons ([0-9A-F]{6})|removed) at frame ([0-9]+)");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
        const std::smatch& m = *it;
        changes.push_back(Change{std::stoi(m[1]), m[2].matched ? s64(std::stoll(m[2], nullptr, 16)) : -1,
                                 std::stoi(m[3])});
    }
    return changes;
}

class InputReplay : public ScratchRun {
protected:
    Outcome Run(int frames, const std::vector<std::string>& more)
    {
        std::vector<std::string> args = {"--frames", std::to_string(frames), "--virtual-clock", "--disc", disc,
                                         "--cards", scratch + "/cards"};
        args.insert(args.end(), more.begin(), more.end());
        return programtest::RunProgram(treepaths::SmokeProgram(), args, {});
    }
};

TEST_F(InputReplay, TheGameReadsTheReplayedStatesFrameByFrame)
{
    const std::string in = scratch + "/script.padlog";
    WriteFile(in, ScriptLog());
    int reads = 0;
    for (const Span& s : Script())
        reads += s.reads;
    const Outcome run = Run(reads + 10, {"--replay-input", in});
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("the input replay ended after " + std::to_string(reads) + " reads"), std::string::npos)
        << run.out;

    // What each port should show from each read on, where it differs from the read before.
    std::vector<Change> expected;
    s64 last[2] = {-1, -1};
    int read = 0;
    for (const Span& s : Script()) {
        const s64 now[2] = {s.buttons0, s.buttons1};
        for (int port = 0; port < 2; ++port)
            if (now[port] != last[port]) {
                expected.push_back(Change{port, now[port], read});
                last[port] = now[port];
            }
        read += s.reads;
    }
    const std::vector<Change> seen = ChangesIn(run.out);
    ASSERT_EQ(seen.size(), expected.size()) << run.out;
    // The game reads once a frame: a change at read R shows at the frame of the first read plus R.
    const int firstFrame = seen[0].frame - expected[0].frame;
    EXPECT_GE(firstFrame, 1);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].port, expected[i].port) << i;
        EXPECT_EQ(seen[i].buttons, expected[i].buttons) << i;
        EXPECT_EQ(seen[i].frame, firstFrame + expected[i].frame) << i;
    }
}

TEST_F(InputReplay, ARecordingOfAReplayReplaysAsTheSameRun)
{
    const std::string script = scratch + "/script.padlog", first = scratch + "/first.padlog",
                      second = scratch + "/second.padlog";
    WriteFile(script, ScriptLog());
    const int frames = 20;   // fewer frames than the script has reads: the recording is the part read
    const Outcome a = Run(frames, {"--replay-input", script, "--record-input", first});
    ASSERT_TRUE(a.exited && a.code == 0) << a.out;
    const Outcome b = Run(frames, {"--replay-input", first, "--record-input", second});
    ASSERT_TRUE(b.exited && b.code == 0) << b.out;

    const std::vector<u8> original = ScriptLog(), recorded = ReadFile(first);
    ASSERT_GT(recorded.size(), SUB_PADLOG_HEADER + size_t(frames - 5) * SUB_PADLOG_RECORD);
    ASSERT_LT(recorded.size(), original.size());
    EXPECT_TRUE(std::equal(recorded.begin(), recorded.end(), original.begin())) << "the reads as replayed";
    EXPECT_EQ(ReadFile(second), recorded);
    // Both runs log the same, but for the host's own time in the summary.
    const std::regex hostTime("[0-9]+\\.[0-9]+ s host time");
    EXPECT_EQ(std::regex_replace(b.out, hostTime, "host time"), std::regex_replace(a.out, hostTime, "host time"));
    EXPECT_FALSE(ChangesIn(a.out).empty()) << a.out;
}

TEST_F(InputReplay, AMalformedLogEndsTheProgramAtOnceNamingTheByte)
{
    std::vector<u8> bytes = ScriptLog();
    bytes[SUB_PADLOG_HEADER + SUB_PADLOG_RECORD + 10] = 0x7F;   // read 1, port 0: no pad error code
    const std::string in = scratch + "/bad.padlog";
    WriteFile(in, bytes);
    const Outcome run = Run(5, {"--replay-input", in});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "engine_smoke: --replay-input " + in + ": byte "
                           + std::to_string(SUB_PADLOG_HEADER + SUB_PADLOG_RECORD + 10)
                           + ": a port status that is no pad error code; accepted: a pad log written by "
                             "--record-input\n");
}

} // namespace input_replay_test
