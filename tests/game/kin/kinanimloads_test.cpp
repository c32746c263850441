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

// The load count and gAnimationSet are shared by the whole process. The count is reset on both
// sides of a case, so a load left behind cannot reach another test, and the set is purged before
// it is shut down.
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
    // Begin does nothing while the holder's id is non-zero: pending keeps the first animation and
    // the count stays at 1. One holder can have only one load in flight.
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
    // Capture starts after Begin, so only the abort's own output is examined.
    heaptest::LogCapture log;
    KinAnimLoads::Abort(&pending, false);
    EXPECT_TRUE(log.Text().empty());
    EXPECT_EQ(KinAnimLoads::Count(), 0u);
}

// Complete answers "nothing left to wait for": true without a load, false while the set does not
// hold the animation yet, and true once it does. A false result leaves pending as it was, so the
// call can be repeated every frame.
TEST_F(KinAnimLoadsTest, ACompletedLoadGivesTheRequestsReferenceBackLogsOnceAndCountsDown)
{
    u32 pending = 0;
    EXPECT_TRUE(KinAnimLoads::Complete(&pending)) << "nothing in flight";
    KinAnimLoads::Begin(kAnim, &pending);
    EXPECT_FALSE(KinAnimLoads::Complete(&pending)) << "not yet held by the set";
    EXPECT_EQ(pending, kAnim);
    // The load arrives: the set holds the animation with the request's reference and the holder's own.
    auto* arrived = new restest::RecordedResource();
    gAnimationSet.AddResource(arrived, kAnim);
    // This second reference stands for the holder's own. Complete gives back just one of the two,
    // so the count ends at 1 and the animation stays alive until the Release below.
    gAnimationSet.AddRef(arrived);
    {
        heaptest::LogCapture log;
        EXPECT_TRUE(KinAnimLoads::Complete(&pending));
        EXPECT_TRUE(KinAnimLoads::Complete(&pending)) << "done already";
        EXPECT_EQ(log.Text(), "Async load ended: C00A15D1\n");
    }
    EXPECT_EQ(pending, 0u);
    EXPECT_EQ(KinAnimLoads::Count(), 0u);
    EXPECT_EQ(arrived->GetRefCount(), 1) << "only the holder's reference is left";
    gAnimationSet.Release(arrived, false);
}

} // namespace
