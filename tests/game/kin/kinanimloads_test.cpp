// The controllers' animation loads in flight: counted once each, and an abort that gives the reference back,
// logs once when asked and leaves nothing counted.
#include <gtest/gtest.h>

#include "../../support/resource_test_support.h"
#include "heap_test_support.h"
#include "kin/kinanimloads.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"

namespace {

constexpr u32 kAnim = 0xC00A15D1;

class KinAnimLoadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        KinAnimLoads::ResetCount();
        gAnimationSet.Init("animations");
    }
    void TearDown() override
    {
        gAnimationSet.PurgeAll();
        gAnimationSet.Shutdown();
        KinAnimLoads::ResetCount();
    }
};

TEST_F(KinAnimLoadsTest, ALoadIsCountedOnceAndAnAbortLogsOnceAndLeavesNothingCounted)
{
    u32 pending = 0;
    KinAnimLoads::Begin(kAnim, &pending);
    KinAnimLoads::Begin(0x1234, &pending);   // one in flight already
    EXPECT_EQ(pending, kAnim);
    EXPECT_EQ(KinAnimLoads::Count(), 1u);
    EXPECT_TRUE(KinAnimLoads::AnyPending());
    {
        heaptest::LogCapture log;
        KinAnimLoads::Abort(&pending, true);
        KinAnimLoads::Abort(&pending, true);   // nothing left to abort
        EXPECT_EQ(log.Text(), "Async load aborted due to reset: C00A15D1\n");
    }
    EXPECT_EQ(pending, 0u);
    EXPECT_EQ(KinAnimLoads::Count(), 0u);
    EXPECT_FALSE(gResourceLoader->IsLoadPending(&gAnimationSet, kAnim)) << "the queued load is taken back";
}

TEST_F(KinAnimLoadsTest, AnAbortWithoutLogWritesNothing)
{
    u32 pending = 0;
    KinAnimLoads::Begin(kAnim, &pending);
    heaptest::LogCapture log;
    KinAnimLoads::Abort(&pending, false);
    EXPECT_TRUE(log.Text().empty());
    EXPECT_EQ(KinAnimLoads::Count(), 0u);
}

} // namespace
