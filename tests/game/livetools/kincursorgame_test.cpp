// The character cursor with the game's own answers on real persons of the object module: the model of what
// the person holds leads the menu of A, the frame hands a person back while its pending-release flag is set
// (and nothing more of the two-player hand-over), and Y's camera jump aims the player's real lot camera.
#include <gtest/gtest.h>

#include "../support/shown_presentation.h"
#include "cursor_module_fixture.h"
#include "simulator/people/person.h"

namespace kincursorgame_test {

using livetools_test::Pickable;

// The recording world with the selection of a real person and the game's own held model and release.
class GameWorld : public livetools_test::CursorWorld {
public:
    WorldObjectImpl* Selection(s32 player) override { return player == 0 ? selected : nullptr; }
    IKinInstance* HeldModel(WorldObjectImpl* p) override { return KinCursorWorld::HeldModel(p); }
    void  RunPendingRelease(WorldObjectImpl* p) override { KinCursorWorld::RunPendingRelease(p); }
    WorldObjectImpl* selected = nullptr;
};

class KinCursorGameTest : public livetools_test::ModuleCursorTest<GameWorld> {
protected:
    void SetUp() override
    {
        ModuleCursorTest::SetUp();
        person = PlacePerson(1);
        cup = PlaceGeneric(2);
        ASSERT_TRUE(person && cup);
        world.selected = person;
        world.stand = {20.5f, 20.5f, 0.0f};
    }
    void TearDown() override
    {
        if (cup)
            cup->SetPresentation(nullptr);
        ModuleCursorTest::TearDown();
    }
    void Frame(f32 dt = 1.0f / 60.0f) { livetools_test::RunFrame(cursor, &camera, dt); }

    RecordingPerson* person = nullptr;
    RecordingObject* cup = nullptr;
    LotCamera camera{0};
};

TEST_F(KinCursorGameTest, TheHeldModelIsTheModelOfWhatThePersonHoldsInItsFirstSlot)
{
    KinCursorWorld game;
    Pickable model(0, 0, 0, 1, 1, 1);
    ShownPresentation shown(&model);
    EXPECT_EQ(game.HeldModel(person), nullptr) << "empty hands";
    person->AddSlot(1, cup->GetObjectId());
    EXPECT_EQ(game.HeldModel(person), nullptr) << "held, but drawn by nothing";
    cup->SetPresentation(&shown);
    EXPECT_EQ(game.HeldModel(person), &model);
    RecordingObject* plate = PlaceGeneric(3);
    ASSERT_NE(plate, nullptr);
    Pickable plateModel(0, 0, 0, 1, 1, 1);
    ShownPresentation plateShown(&plateModel);
    plate->SetPresentation(&plateShown);
    cup->AddSlot(1, plate->GetObjectId());
    EXPECT_EQ(game.HeldModel(cup), nullptr) << "only a person holds things for the menu";
    plate->SetPresentation(nullptr);
    EXPECT_EQ(game.HeldModel(nullptr), nullptr);
}

TEST_F(KinCursorGameTest, AOpensTheMenuWithTheModelOfWhatThePersonHoldsFirst)
{
    Pickable plain(0, 0, 0, 1, 1, 1), held(0, 0, 0, 1, 1, 1), other(0, 0, 0, 1, 1, 1);
    ShownPresentation shown(&held);
    cup->SetPresentation(&shown);
    person->AddSlot(1, cup->GetObjectId());
    tools.models = {&plain, &other, &held};
    Frame();
    plain.SetCursorFlags(1);
    held.SetCursorFlags(1);
    other.SetCursorFlags(8);   // player 1's
    cursor->OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
    Frame();
    ASSERT_EQ(world.menus.size(), 1u);
    EXPECT_EQ(world.menus[0], (std::vector<IKinInstance*>{&held, &plain}));
    EXPECT_EQ(world.sounds, (std::vector<u32>{KinInteractor::kSoundMenuOpened}));
}

TEST_F(KinCursorGameTest, EachFrameHandsThePersonBackWhileItsPendingReleaseIsSetAndLeavesItsPendingStop)
{
    person->SetBusy(1);
    person->SetPendingRelease(1);
    person->SetPendingStop(1);
    person->SetObjectData(40, 7);
    Frame();
    EXPECT_EQ(person->GetPendingRelease(), 0u);
    EXPECT_EQ(person->IsBusy(), 0u) << "the hand-shake's busy word goes";
    EXPECT_EQ(person->GetPendingStop(), 1u) << "stopping is the direct control's part";
    EXPECT_EQ(person->GetObjectData(40), 7);

    // Nothing pending: a busy person stays busy.
    person->SetBusy(1);
    Frame();
    EXPECT_EQ(person->IsBusy(), 1u);
}

TEST(KinCursorCamera, TheCameraJumpTakesThePointAsTheFocusOfThePlayersLotCameraAtOnce)
{
    heaptest::GiveMainHeap();
    LotCamera camera(0);
    LotCamera::sPlayerCameras[0] = &camera;
    const EVector3 before = camera.GetTarget().focus;
    const f32 point[3] = {9.5f, 2.5f, 0.0f};
    KinCursorWorld game;
    game.FocusCamera(0, point);
    const EVector3 focus = camera.GetTarget().focus;
    EXPECT_FLOAT_EQ(focus.x, 9.5f);
    EXPECT_FLOAT_EQ(focus.y, 2.5f);
    EXPECT_TRUE(focus.x != before.x || focus.y != before.y);
    const EVector3 smoothed = camera.GetSmoothed().focus;
    EXPECT_FLOAT_EQ(smoothed.x, 9.5f) << "the view is there at once, not smoothed towards it";
    EXPECT_FLOAT_EQ(smoothed.y, 2.5f);
    game.FocusCamera(1, point);   // player 1 has no camera: nothing happens
    LotCamera::sPlayerCameras[0] = nullptr;
}

} // namespace kincursorgame_test
