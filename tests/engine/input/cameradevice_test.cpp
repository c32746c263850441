// The camera device: what it answers without a driver (this console's case), and how it drives one.
#include <gtest/gtest.h>

#include "fake_camera_driver.h"
#include "input/e_cameradevice.h"

namespace cameradevice_test {

// Brings the static CameraDevice back to one known state before each test, since an earlier test
// in the same process may have left it initialised, with a driver or suspended.
class NoDriver : public testing::Test {
protected:
    void SetUp() override
    {
        // Shutdown goes first, while whatever driver is installed can still be told to close and
        // stop; only then is the driver taken away. Resume undoes a leftover suspension, and its
        // answer is ignored because 0 just means nothing was suspended.
        CameraDevice::Shutdown();
        CameraDevice::InstallDriver(nullptr);
        CameraDevice::Resume();
    }
};

TEST_F(NoDriver, InitAnswersZeroAndKeepsNoTable)
{
    EXPECT_EQ(CameraDevice::Init(60, 1, 0), 0u);
    EXPECT_FALSE(CameraDevice::IsInitialised());
    EXPECT_FALSE(CameraDevice::HasTable()) << "nothing stays allocated";
    EXPECT_EQ(CameraDevice::GetFrameRate(), 60u) << "the rate and capacity are stored before the driver starts";
    EXPECT_EQ(CameraDevice::GetCapacity(), 1u);
}

TEST_F(NoDriver, EveryQueryAnswersNoCamera)
{
    CameraDevice::Init(60, 1, 0);
    EXPECT_EQ(CameraDevice::GetCount(), 0);
    EXPECT_EQ(CameraDevice::IsPresent(0), 0u);
    // The failed open yields -1, and the calls below pass that same -1 on, as a caller would that
    // never checked the result. Close still answers 1 for it.
    EXPECT_EQ(CameraDevice::Open(0, nullptr, 1, 0, nullptr), -1);
    EXPECT_EQ(CameraDevice::Close(-1), 1u);
    EXPECT_EQ(CameraDevice::IsLost(-1), 0u);
    EXPECT_EQ(CameraDevice::GetParameter(-1).value, -1.0f) << "automatic exposure";
    // Starting from 7 proves that GetFrameSize writes zeros for a bad handle instead of leaving
    // the outputs untouched.
    u32 width = 7, height = 7;
    CameraDevice::GetFrameSize(-1, &width, &height);
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(height, 0u);
    CameraDevice::Tick(1.0f / 60.0f);   // nothing open: nothing to do, and nothing to crash on
    CameraDevice::Flush();
}

TEST_F(NoDriver, SuspendAndResumeAnswerTheFormerState)
{
    // The answer tells whether the call changed anything. Suspensions do not nest: two Suspend
    // calls are undone by a single Resume.
    EXPECT_EQ(CameraDevice::Suspend(), 1u) << "it was running";
    EXPECT_EQ(CameraDevice::Suspend(), 0u) << "already suspended";
    EXPECT_TRUE(CameraDevice::IsSuspended());
    EXPECT_EQ(CameraDevice::Resume(), 1u) << "it was suspended";
    EXPECT_EQ(CameraDevice::Resume(), 0u);
    EXPECT_FALSE(CameraDevice::IsSuspended());
}

// The callbacks are plain functions, so what they saw is kept in globals, which the fixture's
// SetUp has to clear for every test.
void* gFrameSeen;
u32   gLostCalls;
void  OnFrame(void* frame) { gFrameSeen = frame; }
void  OnLost(u32, u32, u32, u32, u32, u32, u32, u32) { ++gLostCalls; }

// Adds a fake driver that records the calls it gets. It is a fixture member, so it outlives the
// Installed object each test body holds, and it starts with an empty log every time.
class WithDriver : public NoDriver {
protected:
    void SetUp() override
    {
        NoDriver::SetUp();
        gFrameSeen = nullptr;
        gLostCalls = 0;
    }
    FakeCameraDriver driver;
};

TEST_F(WithDriver, ADriverThatStartsMakesTheTableAndOneDeviceOpens)
{
    // Constructing Installed also starts the device; the 50 shows up in the log as the frame rate,
    // followed by the capacity of 1.
    FakeCameraDriver::Installed installed(driver, 50);
    EXPECT_TRUE(CameraDevice::IsInitialised());
    EXPECT_EQ(driver.calls.front(), "Start 50 1");
    EXPECT_EQ(CameraDevice::GetCount(), 1);
    EXPECT_EQ(CameraDevice::IsPresent(0), 1u);
    EXPECT_EQ(CameraDevice::IsPresent(1), 0u);
    const s32 handle = CameraDevice::Open(0, OnFrame, 1, 0, OnLost);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(CameraDevice::GetOpenCount(), 1u);
    EXPECT_EQ(CameraDevice::Open(0, OnFrame, 1, 0, OnLost), -1) << "the table holds one entry";
    EXPECT_EQ(CameraDevice::Close(handle), 1u);
    EXPECT_EQ(CameraDevice::GetOpenCount(), 0u);
    EXPECT_EQ(driver.calls.back(), "Close 0");
}

TEST_F(WithDriver, ADriverThatFailsToStartLeavesNothing)
{
    // Must be set before Installed is constructed, because that is when the driver is started.
    driver.starts = false;
    FakeCameraDriver::Installed installed(driver);
    EXPECT_FALSE(CameraDevice::IsInitialised());
    EXPECT_FALSE(CameraDevice::HasTable());
    EXPECT_EQ(CameraDevice::Open(0, OnFrame, 1, 0, OnLost), -1);
}

TEST_F(WithDriver, TickDeliversFramesAndOneLossUnlessSuspended)
{
    FakeCameraDriver::Installed installed(driver);
    const s32 handle = CameraDevice::Open(0, OnFrame, 1, 0, OnLost);
    ASSERT_EQ(handle, 0);
    // Only the address of this buffer is compared, so its contents need no value.
    u8 frame[4];
    driver.nextFrame = frame;
    CameraDevice::Suspend();
    CameraDevice::Tick(0.02f);
    EXPECT_TRUE(driver.ticks.empty()) << "a suspended device updates nothing";
    EXPECT_EQ(gFrameSeen, nullptr);
    CameraDevice::Resume();
    CameraDevice::Tick(0.02f);
    ASSERT_EQ(driver.ticks.size(), 1u);
    // The time that passed while suspended is not made up: the one recorded tick is 0.02, not
    // 0.04.
    EXPECT_FLOAT_EQ(driver.ticks[0], 0.02f);
    EXPECT_EQ(gFrameSeen, frame);
    driver.lost = true;
    CameraDevice::Tick(0.02f);
    CameraDevice::Tick(0.02f);
    EXPECT_EQ(gLostCalls, 1u) << "a lost device is reported once";
    EXPECT_EQ(CameraDevice::IsLost(handle), 1u);
}

TEST_F(WithDriver, HandleOperationsReachTheDriverOnlyForAnOpenHandle)
{
    FakeCameraDriver::Installed installed(driver);
    // Handle 0 is refused here although the Open below will return that same number: a handle
    // counts only while it is open.
    CameraDevice::StartStream(0);
    CameraDevice::SetParameter(-1, CameraDevice::kExposure, CameraParameter{0, 0.4f});
    EXPECT_EQ(driver.calls.size(), 1u) << "only the start: no handle is open";
    const s32 handle = CameraDevice::Open(0, OnFrame, 1, 0, OnLost);
    CameraDevice::StartStream(handle);
    CameraDevice::SetParameter(handle, CameraDevice::kExposure, CameraParameter{0, 0.4f});
    EXPECT_FLOAT_EQ(CameraDevice::GetParameter(handle).value, 0.4f);
    CameraDevice::ResetParameter(handle, -1);
    CameraDevice::AcquireFrame(handle);
    CameraDevice::ReleaseFrame(handle);
    CameraDevice::StopStream(handle);
    // Comparing the whole log catches an extra or reordered call as well as a missing one. The 8
    // is kExposure as the driver receives it, and the read by GetParameter leaves no entry.
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"Start 60 1", "Open 0", "StartStream", "SetParameter 8 0.4",
                                                       "ResetParameter", "AcquireFrame", "ReleaseFrame",
                                                       "StopStream"}));
}

TEST_F(WithDriver, ShutdownClosesWhatIsOpenAndStopsTheDriver)
{
    {
        // The inner scope ends Installed before the checks, and its end shuts the device down. The
        // handle is never closed by the test, so "Close 0" comes from the shutdown, ahead of
        // "Stop".
        FakeCameraDriver::Installed installed(driver);
        CameraDevice::Open(0, OnFrame, 1, 0, OnLost);
    }
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"Start 60 1", "Open 0", "Close 0", "Stop"}));
    EXPECT_FALSE(CameraDevice::IsInitialised());
    EXPECT_FALSE(CameraDevice::HasTable());
}

} // namespace cameradevice_test
