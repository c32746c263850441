// The System: start-up order, the frame semaphore and the frame clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/e_audiodevice.h"
#include "base/e_subsystem.h"
#include "case_reset.h"
#include "e_application.h"
#include "e_system.h"
#include "effects/e_particles.h"
#include "effects/e_particlepacket.h"
#include "graphics/e_linkedlist.h"
#include "graphics/e_renderer.h"
#include "heap_test_support.h"
#include "fake_camera_driver.h"
#include "input/e_cameradevice.h"
#include "input/e_controllermanager.h"
#include "io/e_discstream.h"
#include "io/e_filesystem.h"
#include "memory/e_heap.h"
#include "resource/e_archivecopier.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "resource/e_resprefetch.h"
#include "sdk_test.h"
#include "threads/e_backgroundworker.h"
#include "call_trace.h"
#include "sub_host.h"

namespace system_test {

// What a case's start of the System leaves for the process: the Background worker's pointer (its Stop
// clears it, and the System starts the worker only through it), the read-ahead buffer (allocated once for
// the program's life) and the file system's start-up.
EBackgroundWorker* const kWorker = gBackgroundWorker;

// MainHeap for cases that start the graphics device. Each start of the device takes new frame buffers, copy
// buffers and a command FIFO without giving the last ones back, so MainHeap is sized for every start a whole
// run of this program makes.
constexpr u32 kMainHeapForStarts = 20u << 20;

void ForgetSystemStart()
{
    if (!gBackgroundWorker)
        gBackgroundWorker = kWorker;
    EPrefetchBuffer::ResetForTest();
    gFileSystem.Shutdown();
    // The two sets the System's shutdown leaves to their destructors.
    gEmitterSet.Shutdown();
    gQuillTreeSetSet.Shutdown();
}
const bool kSystemStartReset = casereset::AfterEachCase(&ForgetSystemStart);

class ClockSystem : public ESystem {
public:
    // A frame presented late in the case reaches the screen while this System's semaphore still exists.
    ~ClockSystem() override { SubAdvanceTime(OSMillisecondsToTicks(200)); }
    void StartClock() { gTimer->Reset(&mFrameTimer); }
};

TEST(FrameClock, MeasuredIntervalsBecomeWholeNominalPeriods)
{
    struct Case {
        u32 ms;
        s32 steps;
        f32 frameTime;
        f32 max30;
    } cases[] = {
        {29, 1, 0.02f, 0.02f},
        {31, 2, 0.04f, 0.033333335f},
        {1000, 15, 0.3f, 1.0f / 30.0f},
        {0, 1, 0.02f, 0.02f},
    };
    ClockSystem system;
    system.StartClock();
    s32 totalSteps = ESystem::sTotalSteps;
    const u32 frames = ESystem::sFrameCount;
    const u32 parity = ESystem::sFrameParity;
    for (const Case& c : cases) {
        system.GetFrameSemaphore().Signal();
        SubAdvanceTime(OSMillisecondsToTicks(c.ms));
        system.FrameBegin();
        EXPECT_EQ(ESystem::sFrameSteps, c.steps) << c.ms << " ms";
        EXPECT_FLOAT_EQ(ESystem::sFrameTime, c.frameTime) << c.ms << " ms";
        EXPECT_FLOAT_EQ(ESystem::sFrameTimeMax30, c.max30) << c.ms << " ms";
        EXPECT_FLOAT_EQ(ESystem::sFrameRate, 1.0f / c.frameTime);
        totalSteps += c.steps;
        EXPECT_EQ(ESystem::sTotalSteps, totalSteps);
    }
    EXPECT_EQ(ESystem::sFrameCount, frames + 4);
    EXPECT_EQ(ESystem::sFrameParity, parity) << "four frames flip the parity back";
}

TEST(FrameClock, FrameBeginSetsTheStepsAndTheRealDeltaAndAdvancesTheEngineClock)
{
    ClockSystem system;
    system.StartClock();
    const f64 before = EClock::Now();
    system.GetFrameSemaphore().Signal();
    SubAdvanceTime(OSMillisecondsToTicks(31));     // two nominal periods
    system.FrameBegin();
    EXPECT_FLOAT_EQ(ESystem::sAnimTimeStep, 0.04f) << "animation advances by the frame time";
    EXPECT_FLOAT_EQ(ESystem::sParticleTimeStep, 0.04f);
    EXPECT_FLOAT_EQ(ESystem::sRealFrameDelta, 0.031f) << "the measured delta, not rounded to periods";
    EXPECT_NEAR(EClock::Now() - before, 0.031, 1e-6);
}

TEST(FrameClock, BusyTimeIsMeasuredFromFrameBeginToFrameEnd)
{
    // The clock alone, without the renderer: a display an earlier case of the process opened would wait
    // at the present for retraces that went with that case.
    ERenderer* const renderer = gRenderer;
    gRenderer = nullptr;
    ClockSystem system;
    system.StartClock();
    system.GetFrameSemaphore().Signal();
    system.FrameBegin();
    const f32 previous = ESystem::sBusyTime[0];
    SubAdvanceTime(OSMillisecondsToTicks(7));
    system.FrameEnd();
    EXPECT_FLOAT_EQ(ESystem::sBusyTime[0], 0.007f);
    EXPECT_FLOAT_EQ(ESystem::sBusyTime[1], previous) << "the last frame's busy time moves down";
    gRenderer = renderer;
}

TEST(FrameClock, AFrameShownWhileTheNextRunsLeavesTheRunningFramesStepCount)
{
    heaptest::GiveMainHeap(kMainHeapForStarts);  // the graphics device's frame buffers
    ClockSystem system;
    ASSERT_EQ(gRenderer->InitGraphics(), 1);   // the device's retrace now gives the frame semaphore back
    system.StartClock();
    system.GetFrameSemaphore().Signal();
    system.GetFrameSemaphore().Signal();
    system.FrameBegin();
    SubAdvanceTime(OSMillisecondsToTicks(41));
    system.FrameEnd();                           // presented, shown at the next retrace
    system.FrameBegin();                         // the second frame measures 41 ms: 2 steps
    ASSERT_EQ(ESystem::sFrameSteps, 2);
    SubAdvanceTime(OSMillisecondsToTicks(30));   // the first frame is shown while the second runs
    EXPECT_EQ(gRenderer->mShownFrameRetraces, 3) << "the display records the retraces the shown frame took";
    EXPECT_EQ(ESystem::sFrameSteps, 2) << "the running frame keeps the count its frame begin set";
}

std::vector<uintptr_t> gParticleEnds;

TEST(FrameClock, EachFrameRefreshesTheParticleWordsAndAgesTheLevelsParticleSystems)
{
    heaptest::GiveMainHeap();
    EParticleSystem::ShutdownSystems();
    ASSERT_EQ(EParticleSystem::InitSystems(), 0);
    ELocalEmitter* finished = nullptr;
    ELocalEmitter* running = nullptr;
    ASSERT_EQ(EParticleSystem::CreateLocalEmitter(&finished, "finished", nullptr, RParticleData(), nullptr, nullptr,
                                                  nullptr, 0),
              0);
    ASSERT_EQ(EParticleSystem::CreateLocalEmitter(&running, "running", nullptr, RParticleData(), nullptr, nullptr,
                                                  nullptr, 0),
              0);
    gParticleEnds.clear();
    finished->onEnd = [](uintptr_t word) { gParticleEnds.push_back(word); };
    finished->endWord = 5;
    finished->flags |= ELocalEmitter::kFinished;
    EParticleSystem::AttachEmitter(globalpsys, finished);
    EParticleSystem::AttachEmitter(modelspsys, running);

    EParticleRandom& words = EParticleManager::Get()->GetRandom();
    ClockSystem system;
    system.StartClock();
    for (int frame = 0; frame < 3; ++frame) {
        words.NextWord();
        const u32 first = words.GetWord(0);
        system.GetFrameSemaphore().Signal();
        SubAdvanceTime(OSMillisecondsToTicks(20));
        system.FrameBegin();
        EXPECT_EQ(words.GetCursor(), 0u) << "a fresh table each frame";
        EXPECT_NE(words.GetWord(0), first);
    }
    EXPECT_EQ(gParticleEnds, std::vector<uintptr_t>{5}) << "released in the third frame";
    EXPECT_EQ(globalpsys->emitters->GetCount(), 0);
    EXPECT_NEAR(running->age, 3 * ESystem::sFrameTime, 1e-6f);
    EParticleSystem::ShutdownSystems();
}

// Takes the console controller manager's place while it lives, so that its start and stop show in the trace
// and its Init can fail.
class TracingControllerManager : public EControllerManager {
public:
    TracingControllerManager() : mSaved(gControllerManager) { gControllerManager = this; }
    ~TracingControllerManager() override { gControllerManager = mSaved; }
    u32 Init() override
    {
        CallTrace("controller manager Init");
        return initResult;
    }
    void Shutdown() override { CallTrace("controller manager shutdown"); }

    u32 initResult = 1;

private:
    EControllerManager* mSaved;
};

class StartupTrace : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap(kMainHeapForStarts);   // the loader's thread stack, the set tables, the device
        CallTraceLog().clear();
        // The memory-card manager loads its pictures from the disc during start-up.
        SubConfig().discRoot = std::string(std::getenv("ENGINE_TEST_DATA")) + "/disc";
    }
    // A case that started the System and left it running has it shut down, so that the next one starts it
    // from the beginning.
    void TearDown() override
    {
        SubAdvanceTime(OSMillisecondsToTicks(200));   // the frames presented reach the screen
        if (gResourceLoader->IsRunning())
            system.Shutdown(1);
    }
    TracingControllerManager controllers;
    ESystem system;   // the System under test is the global one while it lives
};

// The names of the sets registered with the loader, in order.
std::vector<std::string> RegisteredSets()
{
    std::vector<std::string> names;
    for (EResourceSet* set = gResourceLoader->GetFirstSet(); set; set = set->mNextSet)
        names.push_back(set->GetName());
    return names;
}

const std::vector<std::string> kRegistrationOrder = {
    "shaders", "textures", "animations", "models", "characters", "datasets", "quickdatas", "flashes", "emitters",
    "effectsAttachments", "effectsEmitters", "effectsSequencers", "fonts", "quilltreesets", "audiostreams",
    "movies", "binaries", "ambientscores", "soundtrackdatas", "soundevents",
};

TEST_F(StartupTrace, InitBringsTheServicesUpInOrder)
{
    ASSERT_EQ(gSystem, &system);
    ESubsystem::InitAll();   // as start-up does before the System's Init
    CallTraceLog().clear();
    ASSERT_FALSE(gFileSystem.IsInitialised());
    EParticleSystem::ShutdownSystems();
    const u32 epoch = EHeap::GetEpoch();
    ASSERT_EQ(gSystem->InitSystem(), 1);
    EXPECT_TRUE(gFileSystem.IsInitialised());
    for (const char* mode : {"rb", "wb", "r+"}) {
        const EStreamOpener* copyDevice =
            gFileSystem.ChooseOpener(EArchiveCopier::kCopyDevice, EModeAccessKey(mode), kStreamKeyUnset, "");
        ASSERT_NE(copyDevice, nullptr) << mode;
        EXPECT_EQ(copyDevice->factory, &EHostStream::Open) << "the copy device's opens go to the host: " << mode;
    }
    const EStreamOpener* discRead = gFileSystem.ChooseOpener(gFileSystem.GetDefaultDevice(), 1, kStreamKeyUnset, "");
    ASSERT_NE(discRead, nullptr);
    EXPECT_EQ(discRead->factory, &EDiscStream::Open) << "reads elsewhere stay on the disc";
    std::vector<std::string> expected = {"controller manager Init"};
    EXPECT_EQ(CallTraceLog(), expected);
    EXPECT_TRUE(EParticleManager::Get()->IsActive()) << "the heap set-up starts the particle manager";
    ASSERT_NE(EParticlePackets::GetPool(), nullptr);
    EXPECT_EQ(EParticlePackets::GetCount(), 278u);
    ASSERT_NE(globalpsys, nullptr) << "the particle systems are made";
    EXPECT_STREQ(transpsys->emitters->GetName(), "transpsys");
    EXPECT_EQ(EParticleSystem::GetGravity()[2], 1.0f);
    ASSERT_NE(LLNode::GetListPool(), nullptr) << "the particle systems' list pools";
    ASSERT_NE(LLNode::GetNodePool(), nullptr);
    EXPECT_EQ(LLNode::GetListPool()->GetRecordCount(), 133u);
    EXPECT_EQ(LLNode::GetNodePool()->GetRecordCount(), 133u);
    EXPECT_TRUE(gResourceLoader->IsRunning()) << "started before the sets";
    ASSERT_NE(gBackgroundWorker, nullptr);
    EXPECT_TRUE(gBackgroundWorker->IsRunning());
    EXPECT_TRUE(gResourcePrefetcher->IsRunning()) << "started after the sets";
    EXPECT_EQ(EPrefetchBuffer::GetSize(), 0u) << "the application asks for no prefetch buffer";
    EXPECT_EQ(EPrefetchBuffer::GetBuffer(), nullptr);
    // The audio system's sample set (which publishes itself) follows the models.
    std::vector<std::string> withSamples = kRegistrationOrder;
    withSamples.insert(withSamples.begin() + 4, "samples");
    EXPECT_EQ(RegisteredSets(), withSamples);
    EXPECT_NE(gAnimationSet.GetReader(), nullptr) << "the animation kind installs its reader";
    EXPECT_EQ(EHeap::GetEpoch(), epoch + 2) << "consolidated and advanced before and after the services";
    EXPECT_EQ(CameraDevice::GetFrameRate(), 50u) << "the camera device gets the video rate";
    EXPECT_EQ(CameraDevice::GetCapacity(), 1u);
    EXPECT_FALSE(CameraDevice::IsInitialised()) << "this console has no camera driver";
}

// With a driver installed the System starts the camera device, ticks it with the nominal frame time
// whatever the frame measured, suspends it around a full-motion movie and stops it at shutdown.
TEST_F(StartupTrace, TheSystemDrivesTheCameraDevice)
{
    FakeCameraDriver driver;
    CameraDevice::Shutdown();
    CameraDevice::InstallDriver(&driver);
    ASSERT_EQ(gSystem->InitSystem(), 1);
    ASSERT_TRUE(CameraDevice::IsInitialised());
    EXPECT_EQ(driver.calls.front(), "Start 50 1");
    ASSERT_EQ(CameraDevice::Open(0, nullptr, 1, 0, nullptr), 0);
    SubAdvanceTime(OSMillisecondsToTicks(45));
    gSystem->FrameBegin();
    ASSERT_EQ(driver.ticks.size(), 1u);
    EXPECT_FLOAT_EQ(driver.ticks[0], ESystem::sNominalFrameTime);
    gSystem->BeginMovie();
    EXPECT_TRUE(CameraDevice::IsSuspended());
    gSystem->EndMovie();
    EXPECT_FALSE(CameraDevice::IsSuspended());
    gSystem->Shutdown(1);
    EXPECT_FALSE(CameraDevice::IsInitialised());
    EXPECT_EQ(driver.calls.back(), "Stop");
    CameraDevice::InstallDriver(nullptr);
}

TEST_F(StartupTrace, TheAudioSystemsSampleSetFollowsTheModels)
{
    class SampleSet : public ESampleSet {
        EResource* Create(EStream*, u32, u32) override { return nullptr; }
    } samples;
    ESampleSet* const published = gSampleSet;
    gSampleSet = &samples;
    ASSERT_EQ(gSystem->InitSystem(), 1);
    std::vector<std::string> expected = kRegistrationOrder;
    expected.insert(expected.begin() + 4, "samples");
    EXPECT_EQ(RegisteredSets(), expected);
    EXPECT_EQ(samples.GetTable().Capacity(), 150);

    gSystem->Shutdown(1);
    EXPECT_FALSE(samples.IsInitialised());
    gSampleSet = published;
}

TEST_F(StartupTrace, AFailingControllerManagerStopsStartUp)
{
    controllers.initResult = 0;
    EXPECT_EQ(gSystem->InitSystem(), 0);
    const auto& log = CallTraceLog();
    EXPECT_EQ(log.back(), "controller manager Init");
}

TEST_F(StartupTrace, ShutdownStopsTheSetsThenTheLoaderAndLeavesTwoSetsToTheirDestructors)
{
    ASSERT_EQ(gSystem->InitSystem(), 1);
    CallTraceLog().clear();
    gSystem->Shutdown(1);
    EXPECT_EQ(CallTraceLog(), (std::vector<std::string>{"controller manager shutdown"}));
    EXPECT_EQ(EParticleManager::ShutDown(), 0) << "the System's shutdown cleared the particle manager's start";
    EXPECT_TRUE(EParticleManager::Get()->IsActive()) << "the manager and its emitters stay";
    EXPECT_FALSE(gResourcePrefetcher->IsRunning());
    EXPECT_EQ(gBackgroundWorker, nullptr) << "the Background worker stopped";
    EXPECT_FALSE(gResourceLoader->IsRunning());
    EXPECT_EQ(RegisteredSets(), (std::vector<std::string>{"emitters", "quilltreesets"}));
    for (EResourceSet* set = EResourceSet::GetFirstSet(); set; set = set->GetNextConstructed()) {
        bool leftOver = set == &gEmitterSet || set == &gQuillTreeSetSet;
        EXPECT_EQ(set->IsInitialised(), leftOver) << set->GetKindName();
    }
}

TEST_F(StartupTrace, TheApplicationSizesThePrefetchBufferAndStepOnce)
{
    class PrefetchingApplication : public EApplication {
    public:
        u32 GetPrefetchStepSize() override { return 16 * 1024; }
        u32 GetPrefetchBufferSize() override { return 64 * 1024; }
    } application;
    ASSERT_EQ(gSystem->InitSystem(), 1);
    void* buffer = EPrefetchBuffer::GetBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(EPrefetchBuffer::GetSize(), 64u * 1024);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 16, 0u);
    EXPECT_EQ(EHeap::GetMainHeap()->FindOwner(buffer), EHeap::GetMainHeap());
    EXPECT_EQ(gResourcePrefetcher->GetBufferSize(), 64u * 1024);
    EXPECT_EQ(gResourcePrefetcher->GetStepSize(), 16u * 1024);
    EXPECT_EQ(gResourcePrefetcher->GetBufferSteps(), 4u);

    EPrefetchBuffer::Allocate();
    EXPECT_EQ(EPrefetchBuffer::GetBuffer(), buffer) << "one buffer for the program's life";
    gSystem->Shutdown(1);
    EXPECT_FALSE(gResourcePrefetcher->IsRunning());
}

TEST_F(StartupTrace, TwoFramesMayBeginBeforeAnyIsShown)
{
    ASSERT_EQ(gSystem->InitSystem(), 1);
    gSystem->FrameBegin();
    gSystem->FrameBegin();
    EXPECT_EQ(gSystem->GetFrameSemaphore().GetCount(), 0);
    SubAdvanceTime(OSMillisecondsToTicks(200));
    EXPECT_EQ(gSystem->GetFrameSemaphore().GetCount(), 0) << "retraces alone give no frame back";
    // A presented frame reaches the screen at a later retrace, and that gives one frame back.
    gRenderer->EndFrame();
    SubAdvanceTime(OSMillisecondsToTicks(60));
    EXPECT_EQ(gSystem->GetFrameSemaphore().GetCount(), 1);
    gSystem->FrameBegin();
    EXPECT_EQ(gSystem->GetFrameSemaphore().GetCount(), 0);
}

TEST(System, ASystemThatGoesTakesItsFrameSemaphoreBackFromTheRenderer)
{
    ESemaphore* const before = gRenderer->GetFrameSemaphore();
    {
        ESystem system;
        ERenderer::sRequestFrameSemaphore();   // as the renderer's start asks for it
        ASSERT_EQ(gRenderer->GetFrameSemaphore(), &system.GetFrameSemaphore());
    }
    EXPECT_EQ(gRenderer->GetFrameSemaphore(), nullptr);

    // Another System's semaphore stays where it is.
    ESemaphore other;
    gRenderer->SetFrameSemaphore(&other);
    {
        ESystem system;
    }
    EXPECT_EQ(gRenderer->GetFrameSemaphore(), &other);
    gRenderer->SetFrameSemaphore(before);
}

TEST(System, ReleaseLevelClearsOnlyTheCurrentLevel)
{
    ESystem system;
    int a = 0, b = 0;
    gSystem->SetCurrentLevel(&a);
    gSystem->ReleaseLevel(&b);
    EXPECT_EQ(gSystem->GetCurrentLevel(), &a);
    gSystem->ReleaseLevel(&a);
    EXPECT_EQ(gSystem->GetCurrentLevel(), nullptr);
}

TEST(System, DescribeOperationsNameTheirRegions)
{
    ESystem system;
    struct Case {
        void (ESystem::*describe)(EMemoryRegionInfo*);
        const char* name;
        u32 flag;
    } cases[] = {
        {&ESystem::DescribeDmaPages, "DMA Pages", 1},   {&ESystem::DescribeSystemHeap, "System Heap", 1},
        {&ESystem::DescribeDmaRing, "DMA Ring", 0},     {&ESystem::DescribeTextureRing, "Texture Ring", 0},
        {&ESystem::DescribeMatrixRing, "Matrix Ring", 0},
    };
    for (const Case& c : cases) {
        EMemoryRegionInfo info{nullptr, 9, 9, 9, 9};
        (gSystem->*c.describe)(&info);
        EXPECT_STREQ(info.name, c.name);
        EXPECT_EQ(info.flag, c.flag);
        EXPECT_EQ(info.size, 0u);
    }
}

} // namespace system_test
