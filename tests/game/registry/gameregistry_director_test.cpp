// What the registry installs for the players' camera directors: a camera animation's events, fired by a
// director's frame, reach the game's receivers (the sound controller, the registry's camera-event word), and
// the receivers go when the registry takes them away.
#include "registry_fixture.h"

#include <memory>

#include "camera/cameradirector.h"
#include "camera/cameradirectoreffects.h"
#include "camera_animation_builders.h"
#include "kin/kindraw.h"
#include "text/e_crc.h"
#include "../support/recording_sound_controller.h"
#include "simulator/world/soundcontroller.h"
#include "threads/e_frameclock.h"

namespace gameregistry_director_test {

using registrytest::RegistryFixture;

// Runs a camera director's frames against a recording sound controller. The clock and the sound
// controller are globals, so TearDown puts both back for later cases, and it removes the
// registry's receivers before destroying the registry.
class DirectorServicesTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        gAnimationSet.Init("animations");   // the marker lists' heap
        savedFrameTime = EFrameClock::sFrameTime;
        // A fixed step of about 16.7 ms decides which markers fall into a single Update.
        EFrameClock::sFrameTime = 1.0f / 60.0f;
        gSoundController = &sound;
        owner = std::make_unique<GameRegistry>();
    }
    void TearDown() override
    {
        gSoundController = nullptr;
        EFrameClock::sFrameTime = savedFrameTime;
        owner->InstallCameraDirectorServices(false);
        owner.reset();
        RegistryFixture::TearDown();
    }

    RecordingSoundController               sound;
    std::unique_ptr<GameRegistry> owner;
    f32                           savedFrameTime = 0.0f;
};

TEST_F(DirectorServicesTest, ABusyDirectorsEventsReachTheSoundControllerAndTheRegistrysWord)
{
    owner->InstallCameraDirectorServices(true);
    // Any value other than -1 would do; it makes the reset by the second marker visible.
    owner->SetCameraEventWord(7);
    // The markers at 0 and 5 fall inside the first frame, the one at 500 does not. The first, of
    // kind 5, queues a sound; the second, of kind 6, sets the registry's word to -1 and queues
    // none.
    const auto markers = cameraanimtest::Markers({{0, 5, "doorbell"}, {5, 6, "102"}, {500, 5, "later"}});
    ASSERT_NE(markers, nullptr);
    CameraDirector director(0);
    director.HoldFor(10.0f);
    director.SetEventSource(markers.get());
    director.Update();
    ASSERT_EQ(sound.queuedSounds.size(), 1u) << "only the events of the frame's first milliseconds";
    // The sound is queued under the CRC of the marker's name, not under the text.
    EXPECT_EQ(sound.queuedSounds[0].nameId, ECrc32::OfString("doorbell"));
    EXPECT_EQ(sound.queuedSounds[0].owner, 0) << "a camera's sound belongs to no object";
    EXPECT_EQ(owner->GetCameraEventWord(), -1);

    // An idle director fires nothing.
    director.state = 0;
    // Sixty frames make one second, well past the marker at 500, so "later" would be queued if an
    // idle director still played its events.
    for (int frame = 0; frame < 60; ++frame)
        director.Update();
    EXPECT_EQ(sound.queuedSounds.size(), 1u);
}

TEST_F(DirectorServicesTest, TheReceiversGoWithTheRegistryThatInstalledThem)
{
    owner->InstallCameraDirectorServices(true);
    // This registry never installed anything, so its removal call must leave the receivers of the
    // first one in place.
    GameRegistry other;
    other.InstallCameraDirectorServices(false);
    EXPECT_NE(GetCameraDirectorWorld().queueSound, nullptr) << "another registry takes nothing away";
    owner->InstallCameraDirectorServices(false);
    EXPECT_EQ(GetCameraDirectorWorld().queueSound, nullptr);
    EXPECT_EQ(GetCameraDirectorWorld().clearRegistryWord, nullptr);

    // The marker is due at time 0, so the very first Update would queue it if a receiver were
    // left.
    const auto markers = cameraanimtest::Markers({{0, 5, "doorbell"}});
    ASSERT_NE(markers, nullptr);
    CameraDirector director(0);
    director.HoldFor(10.0f);
    director.SetEventSource(markers.get());
    director.Update();
    EXPECT_TRUE(sound.queuedSounds.empty()) << "no receiver: the event goes nowhere";
}

TEST_F(DirectorServicesTest, APersonsDrawReadsTheViewsDirectorWhileTheRegistryServesIt)
{
    // The same call also installs the hook that a person's drawing uses to ask about its view.
    owner->InstallCameraDirectorServices(true);
    ASSERT_NE(KinDrawing::GetViewHook(), nullptr);
    owner->CreateCameraDirectors();
    CameraDirector* first = owner->GetCameraDirector(0);
    CameraDirector* second = owner->GetCameraDirector(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The view picks the director that is read: state 6 there means a scripted camera. The ring
    // flags are indexed by player, not by view.
    struct Case {
        s32  firstState, secondState, view;
        bool scripted, ringShown[2];
    };
    // In the third row the first director is in state 6, but view 1 reads the second one, which is
    // in state 0, so its camera is not scripted.
    const Case cases[] = {
        {0, 0, 0, false, {true, true}},
        {6, 0, 0, true, {true, true}},     // view 0's director plays a camera animation
        {6, 0, 1, false, {true, true}},    // the other view's does
        {8, 0, 0, false, {false, true}},   // a close-up holds player 1's ring back
        {0, 8, 1, false, {true, false}},
    };
    for (const Case& c : cases) {
        // The three inputs are packed into one number: states 6 and 0 with view 1 show as 601.
        SCOPED_TRACE(c.firstState * 100 + c.secondState * 10 + c.view);
        first->state = c.firstState;
        second->state = c.secondState;
        // A new view for each case keeps one row's answers from passing for the next row's.
        KinDrawView view;
        ASSERT_TRUE(KinDrawing::GetViewHook()(c.view, &view));
        EXPECT_EQ(view.scriptedCamera, c.scripted);
        EXPECT_EQ(view.ringShown[0], c.ringShown[0]);
        EXPECT_EQ(view.ringShown[1], c.ringShown[1]);
        EXPECT_EQ(view.selected, nullptr);
    }
    first->state = second->state = 0;
    owner->InstallCameraDirectorServices(false);
    EXPECT_EQ(KinDrawing::GetViewHook(), nullptr);
}

} // namespace gameregistry_director_test
