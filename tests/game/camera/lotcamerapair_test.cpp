/*
 * Tests the single shared pair that holds one camera for each of two players. Cameras are
 * registered by index, and Update then runs them in order, making each player's control active in
 * turn and restoring the earlier one at the end.
 */
#include "camera_fixture.h"

#include "camera/lotcamerapair.h"

namespace lotcamerapair_test {

// The pair outlives each test while the cameras are locals of the test body. Releasing it here
// stops the next test from finding pointers to destroyed cameras. They are already gone at this
// point, so Release may only forget them.
class PairTest : public CameraTest {
protected:
    void TearDown() override
    {
        LotCameraPair::Instance()->Release();
        CameraTest::TearDown();
    }
};


TEST_F(PairTest, GetBeforeAnySetAnswersNull)
{
    LotCameraPair* pair = LotCameraPair::Instance();
    EXPECT_EQ(pair, LotCameraPair::Instance()) << "one pair";
    EXPECT_EQ(pair->Get(0), nullptr);
    EXPECT_EQ(pair->Get(1), nullptr);
    EXPECT_EQ(pair->Get(2), nullptr);
    EXPECT_EQ(pair->Get(-1), nullptr);
}

TEST_F(PairTest, SetKeepsIndexesZeroAndOneOnly)
{
    LotCamera first(0), second(1), other(0);
    LotCameraPair* pair = LotCameraPair::Instance();
    pair->Set(0, &first);
    pair->Set(1, &second);
    // Indexes outside 0 and 1 must be dropped, not clamped; otherwise other would replace one of
    // the two cameras.
    pair->Set(2, &other);
    pair->Set(-1, &other);
    EXPECT_EQ(pair->Get(0), &first);
    EXPECT_EQ(pair->Get(1), &second);
    pair->Release();
    EXPECT_EQ(pair->Get(0), nullptr);
}

TEST_F(PairTest, InAOnePlayerGameCameraOneIsNeverUpdated)
{
    LotCamera first(0), second(1);
    first.ResetControl();
    second.ResetControl();
    LotCameraPair::Instance()->Set(0, &first);
    LotCameraPair::Instance()->Set(1, &second);
    world.stickX = 1.0f;   // each update turns its camera
    world.secondActive = false;
    LotCameraPair::Instance()->Update();
    EXPECT_GT(first.GetTarget().yaw, 0.0f);
    EXPECT_FLOAT_EQ(second.GetTarget().yaw, 0.0f);
    ASSERT_EQ(world.yawsShared.size(), 1u);
    EXPECT_FLOAT_EQ(world.yawsShared[0], first.GetTarget().yaw) << "player 1's yaw is shared";

    world.secondActive = true;
    LotCameraPair::Instance()->Update();
    EXPECT_GT(second.GetTarget().yaw, 0.0f);
}

TEST_F(PairTest, TheActiveControlIsTheSameAfterTheUpdate)
{
    LotCamera first(0), second(1);
    LotCameraPair::Instance()->Set(0, &first);
    LotCameraPair::Instance()->Set(1, &second);
    world.secondActive = true;
    void* const p1 = &world.controls[0];
    void* const p2 = &world.controls[1];
    world.activeControl = p2;
    LotCameraPair::Instance()->Update();
    EXPECT_EQ(world.activeControl, p2);
    // The last entry is the restore, made even though p2 is already active. The second half shows
    // that a null control is put back as well.
    EXPECT_EQ(world.controlsSet, (std::vector<void*>{p1, p2, p2}));
    world.activeControl = nullptr;
    world.controlsSet.clear();
    LotCameraPair::Instance()->Update();
    EXPECT_EQ(world.activeControl, nullptr);
    EXPECT_EQ(world.controlsSet, (std::vector<void*>{p1, p2, nullptr}));
}

} // namespace lotcamerapair_test
