// The host's power switch reaches the console's retry loops: a run with a frame limit cannot reach its
// limit while the console waits for the disc, so it ends there; SIGINT ends any run at its next wait, or at
// the next SDK call of a thread that never waits, and a second SIGINT ends the program at once.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "ngc/e_ngcmemorycard.h"
#include "ngc/e_ngcsystem.h"
#include "ngc/e_tpl.h"
#include "ngc_fixture.h"
#include "sdk_dvd.h"
#include "sdk_test.h"
#include "sub_host.h"

namespace powerswitch_test {

using PowerSwitchDeathTest = NgcFixture;

void WaitForTheIndex()
{
    SubDvdHideFile(ENgcSystem::kIndexFile, ~0u);
    ENgcSystem::StartConsole();
}

void WaitToOpenTheIcon()
{
    SubDvdHideFile("ngcicon.tpl", ~0u);
    ETplFile file;
    ENgcMemoryCard::LoadFile(&file, "ngcicon.tpl");
}

void WaitToReadTheBanner()
{
    SubDvdFailReads(~0u);
    ETplFile file;
    ENgcMemoryCard::LoadFile(&file, "ngcbanner.tpl");
}

TEST_F(PowerSwitchDeathTest, AFrameLimitedRunEndsWhileTheConsoleWaitsForTheDisc)
{
    // The wait lasts as long as the run's frames would at 50 Hz, and at least a second.
    struct Case { void (*wait)(); s32 frames; const char* message; } cases[] = {
        {WaitForTheIndex, 3, "waited 1.0 s for data/index.ind; a run of 3 frames ends here"},
        {WaitForTheIndex, 100, "waited 2.0 s for data/index.ind; a run of 100 frames ends here"},
        {WaitToOpenTheIcon, 3, "waited 1.0 s for ngcicon.tpl"},
        {WaitToReadTheBanner, 3, "waited 1.0 s for ngcbanner.tpl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto scenario = [&c] {
            SubConfig().frameLimit = c.frames;
            c.wait();
            std::exit(3);   // the wait ended without the power switch
        };
        EXPECT_EXIT(scenario(), testing::ExitedWithCode(1), c.message);
    }
}

TEST_F(PowerSwitchDeathTest, AnInterruptEndsAnUnlimitedRunAtItsNextWait)
{
    auto scenario = [] {
        SubInstallInterruptHandler();
        std::raise(SIGINT);
        WaitForTheIndex();
        std::exit(3);
    };
    EXPECT_EXIT(scenario(), testing::ExitedWithCode(130), "");
}

// A run that never lets the CPU idle (a long load) still ends at once: at the next SDK call of the thread that
// holds the CPU.
TEST_F(PowerSwitchDeathTest, AnInterruptEndsARunThatNeverWaitsAtItsNextSdkCall)
{
    auto scenario = [] {
        SubInstallInterruptHandler();
        std::raise(SIGINT);
        for (int i = 0; i < 1000000; ++i)
            (void)OSGetTime();
        std::exit(3);
    };
    EXPECT_EXIT(scenario(), testing::ExitedWithCode(130), "");
}

// The first SIGINT asks for a clean end; a second one, before that end, ends the program at once.
TEST_F(PowerSwitchDeathTest, ASecondInterruptEndsTheProgramAtOnce)
{
    auto scenario = [] {
        SubInstallInterruptHandler();
        std::raise(SIGINT);
        std::raise(SIGINT);
        std::exit(3);
    };
    EXPECT_EXIT(scenario(), testing::KilledBySignal(SIGINT), "");
}

} // namespace powerswitch_test
