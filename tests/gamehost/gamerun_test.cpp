// The game run in the test's own process through the game's host application, on the sample disc with the
// virtual clock: the player's press of START on the first pad takes it from the start screen into the main
// menu through the real main machine (the menu's entry starts the simulator on the sample disc's data). The
// console starts once a process, so each case runs the game in a child process (a death test) and reads the
// main machine's path from the log lines the child passes on. SIGINT that comes while another console thread
// holds the heaps' locks ends the run with its summary.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "e_system.h"
#include "modes/consolidateheaps.h"
#include "flow/maingamestatemachine.h"
#include "game_host.h"
#include "game_log.h"
#include "host_options.h"
#include "memory/e_heap.h"
#include "sdk_pad.h"
#include "sub_host.h"
#include "tree_paths.h"

int ConsoleMain(int argc, char** argv);

namespace gamerun_test {

// The running game, for the pad to see which state it is in.
GameHostApplication* gRunning = nullptr;
s32 gPressOnState = -1;

// Passes on the main machine's changes of state, the changes of the players' cursor tools, the interaction
// menus the HUD opens and the summary line, which names the last state (stderr is what the death test reads);
// with gPassCaptureLines also the pictures the camera-capture slots took.
bool gPassCaptureLines = false;
void StateLinesToStderr(const char* text, void*)
{
    if (std::strstr(text, "main machine state") != nullptr || std::strncmp(text, "Interactors: ", 13) == 0 ||
        (std::strncmp(text, "HUD: player ", 12) == 0 && std::strstr(text, " menu opened: ") != nullptr) ||
        (gPassCaptureLines && std::strncmp(text, "EyeCapture: ", 12) == 0)) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}

// The first pad is plugged in; while the main machine is in the chosen state, START goes down every other
// read (so each press is a new one) and otherwise nothing is held.
void PressStartOnState(PADStatus* status, void*)
{
    static u32 reads = 0;
    ++reads;
    std::memset(status, 0, sizeof(PADStatus) * PAD_MAX_CONTROLLERS);
    for (s32 port = 1; port < PAD_MAX_CONTROLLERS; ++port)
        status[port].err = PAD_ERR_NO_CONTROLLER;
    const MainGameStateMachine* main = gRunning ? gRunning->GetMainMachine() : nullptr;
    if (main && main->CurrentStateId() == gPressOnState && reads % 2 == 0)
        status[0].button = PAD_BUTTON_START;
}

// Runs the game for `frames` frames with the console arguments "-lot 1" (after the host options given, when
// any: the host's own parse takes them, as the program's command line would); never returns (the run ends
// the process with its status).
[[noreturn]] void RunGame(s32 frames, s32 pressOnState, std::vector<std::string> hostOptions = {})
{
    char cards[] = "/tmp/gamerun-cards-XXXXXX";
    if (!mkdtemp(cards))
        std::exit(3);
    if (!hostOptions.empty())
        gamehosttest::ParseHostOptions(cards, hostOptions);
    SubHostConfig& config = SubConfig();
    config.discRoot = treepaths::SampleDisc();
    config.cardsDir = cards;
    config.virtualClock = true;
    config.frameLimit = frames;
    SubSetLogSink(&StateLinesToStderr, nullptr);
    gPressOnState = pressOnState;
    SubPadSetProvider(&PressStartOnState, nullptr);
    static GameHostApplication game;
    gRunning = &game;
    char arg0[] = "game", lot[] = "-lot", one[] = "1";
    char* argv[] = {arg0, lot, one, nullptr};
    ConsoleMain(3, argv);
    std::exit(4);   // the console's idle loop does not return
}

constexpr s32 kFrames = 800;
// A run past the recorded road's last press in live play, which the lot's arrival shot puts off.
constexpr s32 kPastTheRoad = gamelog::AfterShot(800);

TEST(GameRunDeathTest, StartPressedOnThePadTakesTheRunFromTheStartScreenThroughTheMenuEntryToTheMainMenu)
{
    EXPECT_EXIT(RunGame(kFrames, MainGameStateMachine::kStartScreen), testing::ExitedWithCode(0),
                "game: main machine state 5 at frame [0-9]+\n"
                "game: main machine state 6 at frame [0-9]+\n"
                "game: main machine state 7 at frame [0-9]+\n"
                "game: 800 frames, .*; main machine state 7; no lot\n$");
}

// The recorded road through the main menu (gamelog::ToTheLot) takes the run into the game; entering it sets up the
// players, which makes player 1's lot camera (the summary names it), at the tuning's starting zoom.
TEST(GameRunDeathTest, TheRecordedRoadEntersTheGameWithPlayerOnesLotCamera)
{
    EXPECT_EXIT(RunGame(kFrames, -1, gamelog::ToTheLot()), testing::ExitedWithCode(0),
                "game: 800 frames, .*; main machine state 13; camera zoom [0-9]+\\.[0-9]+ yaw [0-9]+\\.[0-9]; "
                "lot [0-9]+[^\n]*\n$");
}

// The live-mode start gives player 1 its live tool, direct control by default: requested when the game mode
// is entered, it becomes active at the tools' first update. The recorded road then goes on to the fridge: Z
// hands over to the character cursor, the main stick moves it from Ben across the living room onto the fridge,
// and A opens the HUD's interaction menu with the fridge's one interaction, once, and no other tool change
// follows.
TEST(GameRunDeathTest, TheRecordedRoadSteersTheCursorToTheFridgeAndOpensItsInteractionMenu)
{
    EXPECT_EXIT(RunGame(kPastTheRoad, -1, gamelog::ToTheLot()), testing::ExitedWithCode(0),
                "game: main machine state 13 at frame [0-9]+\n"
                "(game: main machine state [0-9]+ at frame [0-9]+\n)*"
                "Interactors: player 0 tool 0 \\(frame 1\\)\n"
                "(game: main machine state [0-9]+ at frame [0-9]+\n)*"
                "Interactors: player 0 tool 1 \\(frame [0-9]+\\)\n"
                "HUD: player 0 menu opened: \"Have a snack\"\n"
                "(game: the input replay ended after [0-9]+ reads; the controllers are live again\n)?"
                "game: " + std::to_string(kPastTheRoad) + " frames, [^\n]*; main machine state 13; [^\n]*\n$");
}

// The second A of the recorded road chooses the menu's "Have a snack": the choice goes onto Ben's queue (person
// 14) and, once his walk to the toilet has given way and its animation has played, starts: at the end of the
// recording's run (make run's frames: its 720 and the lot's arrival shot) the summary names it as his action.
TEST(GameRunDeathTest, TheRecordedChoiceOfTheFridgesSnackBecomesBensAction)
{
    constexpr s32 kRunFrames = gamelog::AfterShot(720);
    EXPECT_EXIT(RunGame(kRunFrames, -1, gamelog::ToTheLot()), testing::ExitedWithCode(0),
                "HUD: player 0 menu opened: \"Have a snack\"\n"
                "(game: the input replay ended after [0-9]+ reads; the controllers are live again\n)?"
                "game: " + std::to_string(kRunFrames) + " frames, [^\n]*; person 16 action \"Have a snack\" [^\n]*\n$");
}

// The recorded switch (tools/sample_disc/switch_input.txt): once the first player has taken a person, Z (the
// direct control's command 17) hands over to the character cursor, and Z again (the cursor's command 16) brings
// the direct control back.
TEST(GameRunDeathTest, ZTakesPlayerOneToTheCharacterCursorAndBackToTheDirectControl)
{
    constexpr s32 kSwitchFrames = gamelog::AfterShot(760);
    EXPECT_EXIT(RunGame(kSwitchFrames, -1, gamelog::Replaying("switch")), testing::ExitedWithCode(0),
                "Interactors: player 0 tool 0 \\(frame 1\\)\n"
                "(game: main machine state [0-9]+ at frame [0-9]+\n)*"
                "Interactors: player 0 tool 1 \\(frame [0-9]+\\)\n"
                "Interactors: player 0 tool 0 \\(frame [0-9]+\\)\n"
                "(game: the input replay ended after [0-9]+ reads; the controllers are live again\n)?"
                "game: " + std::to_string(kSwitchFrames) + " frames, [^\n]*; main machine state 13; [^\n]*\n$");
}

// As live play starts, player 1's person is drawn by the portrait maker into a 128 x 128 picture for each of
// the camera-capture slots, all of which ask for one, once.
TEST(GameRunDeathTest, TheLiveModeStartHandsPlayerOnesCapturePicturesToTheSlots)
{
    EXPECT_EXIT(
        {
            gPassCaptureLines = true;
            RunGame(kFrames, -1, gamelog::ToTheLot());
        },
        testing::ExitedWithCode(0),
        "game: main machine state 13 at frame [0-9]+\n"
        "(game: main machine state [0-9]+ at frame [0-9]+\n|Interactors: [^\n]*\n)*"
        "EyeCapture: slot 0 took a 128 x 128 picture\n"
        "EyeCapture: slot 1 took a 128 x 128 picture\n"
        "EyeCapture: slot 2 took a 128 x 128 picture\n"
        "EyeCapture: slot 3 took a 128 x 128 picture\n"
        "EyeCapture: slot 4 took a 128 x 128 picture\n"
        "(game: main machine state [0-9]+ at frame [0-9]+\n|Interactors: [^\n]*\n|HUD: [^\n]*\n|"
        "game: the input replay ended[^\n]*\n)*"
        "game: 800 frames, [^\n]*; main machine state 13; [^\n]*\n$");
}

TEST(GameRunDeathTest, WithoutAPressTheRunStaysOnTheStartScreen)
{
    EXPECT_EXIT(RunGame(kFrames, -1), testing::ExitedWithCode(0),
                "game: main machine state 5 at frame [0-9]+\n"
                "game: 800 frames, .*; main machine state 5; no lot\n$");
}

// A console thread that takes every heap's lock and keeps it, suspended: what another thread may hold at the
// instant SIGINT ends a run (the loader reading into a heap, the worker allocating).
OSThread gHolder;
alignas(32) u8 gHolderStack[16384];

void* HoldEveryHeapLock(void*)
{
    const HeapGetter* heaps = ConsolidationOrder();
    for (u32 i = 0; i < kConsolidatedHeapCount; ++i)
        if (EHeap* heap = heaps[i](); heap->IsLockingOn())
            OSLockMutex(heap->GetMutex());
    OSSuspendThread(OSGetCurrentThread());
    return nullptr;
}

// On frame 30 the holder takes the heaps' locks, then SIGINT comes.
class InterruptedWhileTheHeapsAreHeld : public GameHostApplication {
public:
    void GameUpdate() override
    {
        GameHostApplication::GameUpdate();
        if (ESystem::sFrameCount != 30)
            return;
        OSCreateThread(&gHolder, HoldEveryHeapLock, nullptr, gHolderStack + sizeof gHolderStack,
                       sizeof gHolderStack, 10, OS_THREAD_ATTR_DETACH);
        OSResumeThread(&gHolder);
        std::raise(SIGINT);
    }
};

[[noreturn]] void RunInterruptedWhileTheHeapsAreHeld()
{
    alarm(30);   // a run that hangs at its end fails the case instead of holding up the suite
    SubInstallInterruptHandler();
    char cards[] = "/tmp/gamerun-cards-XXXXXX";
    if (!mkdtemp(cards))
        std::exit(3);
    SubHostConfig& config = SubConfig();
    config.discRoot = treepaths::SampleDisc();
    config.cardsDir = cards;
    config.virtualClock = true;
    config.frameLimit = -1;
    SubSetLogSink(&StateLinesToStderr, nullptr);
    static InterruptedWhileTheHeapsAreHeld game;
    char arg0[] = "game";
    char* argv[] = {arg0, nullptr};
    ConsoleMain(1, argv);
    std::exit(4);
}

// The summary at the end reads figures noted at the end of the last frame: before, it took each heap's lock
// while the host held the CPU for the end, and waited for ever for a lock another thread held.
TEST(GameRunDeathTest, SigintWhileAnotherThreadHoldsTheHeapsLocksEndsTheRunWithItsSummary)
{
    EXPECT_EXIT(RunInterruptedWhileTheHeapsAreHeld(), testing::ExitedWithCode(130),
                "game: 30 frames, [0-9.]+ s console time, [0-9.]+ s host time; heap peaks \\(KB used of KB\\): "
                "RootHeap [0-9]+/[0-9]+, MainHeap [0-9]+/[0-9]+[^\n]*; main machine state 0; no lot\n$");
}

} // namespace gamerun_test
