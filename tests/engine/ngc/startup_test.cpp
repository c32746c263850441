// The start-up order of the console program: subsystems by priority, the threads and their names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e_application.h"
#include "graphics/e_renderer.h"
#include "input/e_controllermanager.h"
#include "io/e_filesystem.h"
#include "memory/e_arena.h"
#include "ngc/e_ngcsystem.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "sdk_test.h"
#include "call_trace.h"
#include "sub_host.h"
#include "text/e_log.h"

namespace startup_test {

struct Seen {
    s32         priority = -1;
    u32         stackSize = 0;
    std::string name;
    bool        gameInit = false;
    std::string loaderName;
    s32         loaderPriority = -1;
    bool        setsIndexed = false;
};
Seen gSeen;

class ProbeApplication : public EApplication {
public:
    void Run() override
    {
        gSeen.priority = GetPriority();
        gSeen.stackSize = GetStackSize();
        gSeen.name = GetName();
        EApplication::Run();
    }
    int GameInit() override
    {
        gSeen.gameInit = true;
        gSeen.loaderName = gResourceLoader->GetThread().GetName();
        gSeen.loaderPriority = gResourceLoader->GetThread().GetPriority();
        gSeen.setsIndexed = gAudioStreamSet.GetIndexTable() != nullptr;
        SetQuit(1);
        return 1;
    }
};

// Takes the console controller manager's place while it lives; its Init fails.
class FailingControllerManager : public EControllerManager {
public:
    FailingControllerManager() : mSaved(gControllerManager) { gControllerManager = this; }
    ~FailingControllerManager() override { gControllerManager = mSaved; }
    u32 Init() override { return 0; }

private:
    EControllerManager* mSaved;
};

// The engine starts once a process (the main thread becomes the idle thread): each case runs in a process of
// its own.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        SubConfig().discRoot = std::string(std::getenv("ENGINE_TEST_DATA")) + "/disc";
        CallTraceLog().clear();
    }
};

TEST_F(StartUp, SubsystemsInitialiseInPriorityOrderAndTheMainThreadBecomesIdle)
{
    char arg0[] = "game";
    char* argv[] = {arg0, nullptr};
    ProbeApplication app;
    EngineInit(1, argv);
    ASSERT_EQ(ESubsystem::GetInitialisedCount(), 4);
    EXPECT_EQ(ESubsystem::GetEntry(0), &gFrameArenas) << "the frame arenas first";
    EXPECT_EQ(ESubsystem::GetEntryPriority(0), 2);
    EXPECT_EQ(ESubsystem::GetEntry(1), &gFileSystem) << "the file system between the arenas and the renderer";
    EXPECT_EQ(ESubsystem::GetEntryPriority(1), 3);
    EXPECT_EQ(ESubsystem::GetEntry(2), static_cast<ESubsystem*>(gRenderer)) << "the console renderer alone";
    EXPECT_EQ(ESubsystem::GetEntryPriority(2), 4);
    EXPECT_EQ(ESubsystem::GetEntry(3), &gNgcSystem);
    EXPECT_EQ(ESubsystem::GetEntryPriority(3), 5);
    EXPECT_TRUE(gMainThread.IsCurrent());
    EXPECT_STREQ(gMainThread.GetName(), "Idle");
    EXPECT_EQ(OSGetThreadPriority(ENgcSystem::GetMonitorThread()), 0);
    EXPECT_EQ(app.GetArgc(), 1);

    // What EngineRun does before it idles: the Application thread, then the main thread drops to 30.
    ASSERT_EQ(app.StartThread(), 1);
    gMainThread.SetPriority(30);
    SubAdvanceTime(OSMillisecondsToTicks(20));   // the graphics device's start waits for a retrace
    EXPECT_EQ(gSeen.priority, 24);
    EXPECT_EQ(gSeen.stackSize, 0x18000u);
    EXPECT_EQ(gSeen.name, "Application");
    EXPECT_TRUE(gSeen.gameInit);
    EXPECT_EQ(gMainThread.GetPriority(), 30);

    // The System's Init started the Resource Loader, which read the disc index before the sets registered;
    // the System's shutdown after the game stopped it again.
    EXPECT_EQ(gSeen.loaderName, "Resource Loader");
    EXPECT_EQ(gSeen.loaderPriority, 17);
    EXPECT_TRUE(gSeen.setsIndexed);
    EXPECT_FALSE(gResourceLoader->IsRunning());
}

TEST_F(StartUp, AFailingSystemInitEndsTheApplicationBeforeTheGameStarts)
{
    std::string log;
    SubSetLogSink([](const char* text, void* user) { *static_cast<std::string*>(user) += text; }, &log);
    FailingControllerManager failing;
    char arg0[] = "game";
    char* argv[] = {arg0, nullptr};
    ProbeApplication app;
    EngineInit(1, argv);
    app.StartThread();
    gMainThread.SetPriority(30);
    SubAdvanceTime(OSMillisecondsToTicks(20));   // the graphics device's start waits for a retrace
    SubSetLogSink(nullptr, nullptr);
    EXPECT_FALSE(gSeen.gameInit);
    EXPECT_NE(log.find("System initialisation failed"), std::string::npos);
    EXPECT_TRUE(OSIsThreadTerminated(app.GetOsThread()));
}

} // namespace startup_test
