// The animation player's tracks: layouts, starting and fading main tracks, looping and end modes, set times,
// blends, time links, and the refusals that keep a bad skeleton or animation from reaching past its tables.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/e_animplayer.h"
#include "anim_player_builders.h"

namespace animplayer_test {

using animtest::SetFrame;

constexpr u32 kSkeleton = 0xC1;
constexpr u32 kWalk = 0xA1;
constexpr u32 kRun = 0xA2;

// Gives each test a chain of three bones and a clock at a known frame. The skeleton is the first
// resource made, so whatever a test makes first is made.mMade[1].
class AnimPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame counter is a static shared by the whole process, so it is put back to a fixed
        // value before each test.
        SetFrame(100);
        made.Character(kSkeleton, {{-1, {0, 0, 0}}, {0, {1, 0, 0}}, {1, {2, 0, 0}}});
    }
    void TearDown() override
    {
        // The player holds references to the character and the animations, so it lets go of them
        // before they are released.
        player.FreeAll();
        made.Release();
    }

    // Frames count from 0: the default 30 frames end at time 29, which is the length that wraps,
    // fractions and durations below are worked out from.
    ERAnim* Anim(u32 id, u32 frames = 30) { return made.Anim(id, frames, 3); }

    // One frame: the clock moves on and the player advances.
    void Frame(EVector3* position = nullptr)
    {
        // The counter has to move before Update, because a time stamped in the current frame is
        // kept instead of advanced.
        SetFrame(EFrameClock::sFrameCount + 1);
        player.Update(position, nullptr, EVector3{1.0f, 1.0f, 1.0f});
    }

    animtest::Resources made;
    EAnimPlayer player;
};

TEST_F(AnimPlayerTest, TheLayoutFixesTheFreeTracksAndNamedSlots)
{
    // Layout 9 is outside the run of 0 to 5 and is expected to behave like layout 0.
    struct Case { u32 layout; s32 free, named; } const cases[] = {
        {0, 6, 8}, {1, 3, 0}, {2, 3, 0}, {3, 3, 0}, {4, 3, 0}, {5, 1, 0}, {9, 6, 8}};
    for (const Case& c : cases) {
        ASSERT_TRUE(player.SetCharacter(kSkeleton, c.layout, 0)) << c.layout;
        EXPECT_EQ(player.GetFreeTrackCount(), c.free) << c.layout;
        EXPECT_EQ(player.GetNamedSlotCount(), c.named) << c.layout;
        EXPECT_EQ(player.GetTrackCount(), c.free + c.named) << c.layout;
        // Named slots follow the free tracks and own one mask bit each from 0x100 up, so with
        // eight slots the last one has 0x8000.
        for (s32 slot = 0; slot < c.named; ++slot)
            EXPECT_EQ(player.GetTrackAt(c.free + slot)->mask, 0x100u << slot) << c.layout;
        EXPECT_EQ(player.GetTrackAt(c.free + c.named), nullptr);
        EXPECT_EQ(player.GetBoneCount(), 3u);
        EXPECT_TRUE(player.IsAnimating());
    }
}

TEST_F(AnimPlayerTest, MasksSelectTheMainTrackOrExactlyOneNamedSlot)
{
    Anim(kWalk);
    Anim(kRun);
    player.SetCharacter(kSkeleton, 0, 0);
    EAnimTrack* main = player.StartTrack(1, kWalk);
    // 0x400 is 0x100 shifted by 2, so this is named slot 2, and with six free tracks ahead of it
    // its index is 8.
    EAnimTrack* slot = player.StartTrack(0x400, kRun);
    player.SetTrackWeight(slot, true, 1.0f);
    EXPECT_EQ(player.GetTrack(1), main);
    EXPECT_EQ(player.GetTrack(EAnimPlayer::kMainTrack), main) << "through the main bit";
    EXPECT_EQ(player.GetTrack(2), nullptr) << "the main track shares no bit with 2";
    EXPECT_EQ(player.GetTrack(0x400), slot);
    EXPECT_EQ(slot->index, 6 + 2);
    // 0x600 carries the bits of two slots and 0x20000 lies above the slot bits, so neither names a
    // single slot.
    EXPECT_EQ(player.GetTrack(0x600), nullptr);
    EXPECT_EQ(player.GetTrack(0x20000), nullptr);
    EXPECT_EQ(player.GetTrackAnimId(0x400), kRun);
    EXPECT_TRUE(player.IsTrackFinished(0x800)) << "no such active track";
}

TEST_F(AnimPlayerTest, StartingWhatTheMainTrackPlaysChangesNothing)
{
    Anim(kWalk);
    player.SetCharacter(kSkeleton, 0, 0);
    EAnimTrack* first = player.StartTrack(1, kWalk);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsActive());
    EXPECT_EQ(first->weight, 1.0f) << "the start weight";
    Frame();
    Frame();
    EXPECT_EQ(player.StartTrack(1, kWalk), first);
    // Two frames have passed, so a time of 2 shows that the second start did not rewind the track.
    EXPECT_EQ(first->time, 2.0f);
    EXPECT_EQ(player.GetStackCount(), 0);
    EXPECT_EQ(player.GetMainTrackIndex(), first->index);
}

TEST_F(AnimPlayerTest, TwoMainStartsInOneFrameReuseOneTrack)
{
    Anim(kWalk);
    Anim(kRun);
    player.SetCharacter(kSkeleton, 0, 0);
    EAnimTrack* first = player.StartTrack(1, kWalk);
    // No frame has passed since the first start, so the track is taken over in place instead of
    // being demoted to the stack.
    EAnimTrack* second = player.StartTrack(1, kRun);
    EXPECT_EQ(second, first);
    EXPECT_EQ(player.GetStackCount(), 0);
    EXPECT_EQ(player.GetTrackAnimId(1), kRun);
    // A count of 1 means the player's own reference is gone and just the one from making the
    // resource is left.
    EXPECT_EQ(made.mMade[1]->GetRefCount(), 1) << "the first animation was released";
}

TEST_F(AnimPlayerTest, ACrossFadeOverAFullStackStopsTheOldest)
{
    // Six animations fill the six free tracks of layout 0; the seventh has to take a track from
    // one of them.
    for (u32 i = 0; i < 7; ++i)
        Anim(0xB0 + i);
    player.SetCharacter(kSkeleton, 0, 0);
    std::vector<EAnimTrack*> started;
    EAnimTrack* previous = nullptr;
    for (u32 i = 0; i < 6; ++i) {
        // The fade is long enough that no demoted track goes out during these six frames, so the
        // stack can fill up.
        started.push_back(player.StartTrack(1, 0xB0 + i, 2, &previous, 10.0f));
        if (i > 0) {
            EXPECT_EQ(previous, started[i - 1]) << "the demoted main track is handed back";
        }
        // Without a frame between the starts, the next one would reuse the same track and nothing
        // would be stacked.
        Frame();
    }
    // Six tracks are active: one is the main track and the other five are on the stack.
    EXPECT_EQ(player.GetStackCount(), 5);
    EXPECT_EQ(player.GetStackEntry(0), started[4]->index) << "newest on top";
    EXPECT_EQ(player.GetStackEntry(4), started[0]->index);
    for (EAnimTrack* t : started)
        EXPECT_TRUE(t->IsActive());

    EAnimTrack* next = player.StartTrack(1, 0xB6, 2, nullptr, 10.0f);
    EXPECT_EQ(next, started[0]) << "the oldest fading track was stopped and taken";
    EXPECT_EQ(player.GetStackCount(), 5);
    EXPECT_EQ(player.GetStackEntry(0), started[5]->index);
    EXPECT_EQ(player.GetStackEntry(4), started[1]->index);
    // A demoted track loses its main bit and keeps its stack position in the mask bits from
    // kStackShift up: 0 for the newest, 4 for the oldest. Each push moves the older entries one
    // place down.
    EXPECT_EQ(started[5]->mask & EAnimTrack::kMain, 0u);
    EXPECT_EQ(started[5]->mask >> EAnimTrack::kStackShift, 0u);
    EXPECT_EQ(started[1]->mask >> EAnimTrack::kStackShift, 4u);
}

TEST_F(AnimPlayerTest, ALoopAdvancesAFrameAFrameAndCarriesTheRootMotionOverTheWrap)
{
    ERAnim* a = Anim(kWalk);
    // The root moves 0.1 along x with each frame of the animation.
    animtest::SetTranslationRamp(*a, 0, 0.1f);
    player.SetCharacter(kSkeleton, 0, 0);
    EAnimTrack* track = player.StartTrack(1, kWalk);
    // Thirty frames have 29 steps between them, played at 60 a second.
    EXPECT_NEAR(player.GetTrackDuration(1), 29.0f / 60.0f, 1e-6f);
    EVector3 position{0.0f, 0.0f, 0.0f};
    Frame(&position);
    EXPECT_EQ(track->time, 1.0f);
    EXPECT_NEAR(position.x, 0.1f, 1e-3f);
    player.SetTrackTime(1, true, 28.0f);
    // The clock has not moved since the time was stamped, so this update must not step it to 29.
    player.Update(&position, nullptr, EVector3{1.0f, 1.0f, 1.0f});
    EXPECT_EQ(track->time, 28.0f) << "a time set this frame is kept";

    player.SetTrackSpeed(track, 2.0f);
    // Taken after the jump to 28, so whatever that update did to the position stays out of the
    // measured step.
    const f32 before = position.x;
    // 28 + 2 = 30 passes the end at 29 and wraps to 1. The root motion is the sum of 28 to 29 and
    // 0 to 1, or 0.2; subtracting the two poses directly would throw the character back by 2.7.
    Frame(&position);
    EXPECT_EQ(track->time, 1.0f) << "30 wraps to 30 - 29";
    // The flag is set by the wrap itself, so a looping track can report finished while it goes on
    // playing.
    EXPECT_EQ(track->finished, 1u);
    EXPECT_NEAR(position.x - before, 0.2f, 1e-3f) << "0.1 up to the end, then 0.1 from frame 0";
    EXPECT_TRUE(player.IsTrackFinished(1));
    EXPECT_EQ(position.y, 0.0f);
}

TEST_F(AnimPlayerTest, PlayingBackwardsFinishesAtFrameZeroAndEndModesHoldOrStop)
{
    ERAnim* a = Anim(kWalk);
    player.SetCharacter(kSkeleton, 0, 0);
    EAnimTrack* track = player.StartTrack(1, kWalk);
    player.SetTrackSpeed(track, -1.0f);
    EXPECT_NE(track->mask & EAnimTrack::kReverse, 0u);
    // The track starts at 0, so one step back gives -1, and adding the length of 29 gives 28.
    Frame();
    EXPECT_EQ(track->finished, 1u);
    EXPECT_EQ(track->time, 28.0f) << "-1 wraps to 28";
    player.StopAllTracks();

    // Both modes clamp 28.5 + 1 = 29.5 to the last frame, 29. Mode 1 holds there with the track
    // still active, mode 2 stops the track.
    struct Case { u8 endMode; f32 time; bool active; } const cases[] = {{1, 29.0f, true}, {2, 29.0f, false}};
    for (const Case& c : cases) {
        // The end mode is set on the animation before the start, since the track takes it into its
        // playback settings when it starts.
        a->byteG = c.endMode;
        track = player.StartTrack(1, kWalk);
        player.SetTrackTime(1, false, 28.5f);
        Frame();
        EXPECT_EQ(track->time, c.time) << int(c.endMode);
        EXPECT_EQ(track->IsActive(), c.active) << int(c.endMode);
        EXPECT_TRUE(player.IsTrackFinished(1)) << int(c.endMode);
        player.StopAllTracks();
    }
}

TEST_F(AnimPlayerTest, ASetFractionWithStampSurvivesTheNextUpdate)
{
    Anim(kWalk);
    player.SetCharacter(kSkeleton, 0, 0);
    EAnimTrack* track = player.StartTrack(1, kWalk);
    Frame();
    // Half of the length 29 is 14.5; the true argument stamps the time with the current frame.
    player.SetTrackFraction(track, true, 0.5f);
    player.Update(nullptr, nullptr, EVector3{1, 1, 1});
    EXPECT_EQ(track->time, 14.5f) << "set in this frame: kept";
    EXPECT_NEAR(player.GetTrackFraction(1), 0.5f, 1e-6f);
    Frame();
    EXPECT_EQ(track->time, 15.5f) << "the next frame advances from it";
    // This puts the time back to 14.5 unstamped, so the update in the same frame steps it to 15.5,
    // the same value it had before the call.
    player.SetTrackFraction(track, false, 0.5f);
    player.Update(nullptr, nullptr, EVector3{1, 1, 1});
    EXPECT_EQ(track->time, 15.5f) << "without a stamp the time advances";
}

TEST_F(AnimPlayerTest, BlendsReachTheirTargetAndAZeroWeightStops)
{
    Anim(kWalk);
    Anim(kRun);
    player.SetCharacter(kSkeleton, 0, 0);
    EAnimTrack* main = player.StartTrack(1, kWalk);
    EAnimTrack* slot = player.StartTrack(0x100, kRun);
    player.SetTrackWeight(slot, true, 1.0f);
    Frame();

    // The weight is 1 already, so no blend is begun.
    player.BlendTrackTo(slot, 1.0f, 0.5f, 0.01f);
    EXPECT_EQ(slot->blendState, EAnimTrack::kNoBlend) << "already the target";
    player.BlendTrackTo(slot, 0.0f, 0.1f, 0.01f);
    EXPECT_EQ(slot->blendState, EAnimTrack::kApproach);
    // The blend lasts 0.1 seconds, about six frames. The limit of ten ends the loop even if the
    // weight never gets to zero, and the checks after it then fail.
    for (int i = 0; i < 10 && slot->IsActive(); ++i)
        Frame();
    EXPECT_FALSE(slot->IsActive());
    EXPECT_EQ(slot->anim, nullptr);
    EXPECT_TRUE(main->IsActive()) << "a named slot stops alone";

    // The slot is brought back at full weight so that the main track has something to take down
    // with it.
    slot = player.StartTrack(0x100, kRun);
    player.SetTrackWeight(slot, true, 1.0f);
    Frame();
    player.BlendTrackByMask(1, 0.0f, 0.05f, 0.01f);
    for (int i = 0; i < 10 && main->IsActive(); ++i)
        Frame();
    EXPECT_FALSE(main->IsActive());
    EXPECT_FALSE(slot->IsActive()) << "the advanced main track going out stops every track";
    EXPECT_EQ(player.GetMainTrackIndex(), -1);
}

TEST_F(AnimPlayerTest, AnEasedBlendFollowsItsCurve)
{
    Anim(kRun);
    player.SetCharacter(kSkeleton, 0, 0);
    EAnimTrack* slot = player.StartTrack(0x100, kRun);
    player.SetTrackWeight(slot, true, 1.0f);
    // 4/60 of a second is four frames, so one frame brings the progress to 0.25.
    player.BlendTrackEased(slot, 0.0f, 4.0f / 60.0f, 0.0f, 0.0f);
    EXPECT_EQ(slot->blendState, EAnimTrack::kEased);
    Frame();
    EXPECT_NEAR(slot->blendProgress, 0.25f, 1e-6f);
    // With both ease arguments zero the curve is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 =
    // 0.15625 of the way from 1 to 0.
    EXPECT_NEAR(slot->weight, 1.0f - 0.15625f, 1e-6f);
}

TEST_F(AnimPlayerTest, ZeroDurationBlendsSetTheWeightAtOnce)
{
    Anim(kRun);
    player.SetCharacter(kSkeleton, 0, 0);
    EAnimTrack* slot = player.StartTrack(0x100, kRun);
    player.SetTrackWeight(slot, true, 1.0f);
    player.BlendTrackTo(slot, 0.5f, 0.0f, 0.01f);
    EXPECT_EQ(slot->weight, 0.5f);
    // A negative duration is treated like zero: the weight jumps to the target, and the frame
    // after it shows that no blend was left running.
    player.BlendTrackEased(slot, 0.25f, -1.0f, 0.0f, 0.0f);
    EXPECT_EQ(slot->weight, 0.25f);
    Frame();
    EXPECT_EQ(slot->weight, 0.25f);
    EXPECT_EQ(slot->blendState, EAnimTrack::kNoBlend);
}

TEST_F(AnimPlayerTest, ALinkedTrackRunsAtItsMastersFractionPlusThePhase)
{
    // The lengths are 30 and 20, different on purpose, so that a link copying times instead of
    // fractions would show.
    Anim(kWalk, 31);
    Anim(kRun, 21);
    player.SetCharacter(kSkeleton, 0, 0);
    EAnimTrack* master = player.StartTrack(1, kWalk);
    EAnimTrack* linked = player.StartTrack(0x200, kRun);
    player.SetTrackWeight(linked, true, 1.0f);
    player.LinkTrack(linked, master, 0.75f);
    player.SetTrackTime(1, true, 15.0f);
    player.Update(nullptr, nullptr, EVector3{1, 1, 1});
    EXPECT_EQ(master->time, 15.0f);
    // The master is at 15/30 = 0.5; adding the phase of 0.75 gives 1.25, which wraps to 0.25, and
    // 0.25 of 20 is 5.
    EXPECT_NEAR(linked->time, 5.0f, 1e-5f);

    // Syncing rewinds the master to 0 but keeps the phase, so the linked track lands at 0.75 of
    // its length and not at 0.
    player.SyncTrackTimes(1);
    EXPECT_EQ(master->time, 0.0f);
    EXPECT_NEAR(linked->time, 0.75f * 20.0f, 1e-5f);
    player.StopTrack(master);
    EXPECT_EQ(linked->master, -1) << "stopping the master frees its linked tracks";
}

TEST_F(AnimPlayerTest, MaskTwoLoopsAndAnUnknownAnimationLeavesTheTrackStopped)
{
    ERAnim* a = Anim(kWalk);
    // End mode 2 would stop the track at its end; a start through mask 2 overrides it with 0,
    // which loops.
    a->byteG = 2;
    player.SetCharacter(kSkeleton, 0, 0);
    EAnimTrack* track = player.StartTrack(2, kWalk);
    EXPECT_EQ(track->playback.endMode, 0);
    player.StopAllTracks();

    // No resource has this id. The track is still returned, so a non-null result does not mean
    // that anything plays; IsActive tells.
    EAnimTrack* slot = player.StartTrack(0x100, 0xDEAD);
    ASSERT_NE(slot, nullptr);
    EXPECT_FALSE(slot->IsActive());
    EXPECT_EQ(slot->anim, nullptr);
    EAnimTrack* main = player.StartTrack(1, 0xDEAD);
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->IsActive());
    EXPECT_EQ(player.GetMainTrackIndex(), -1);
}

TEST_F(AnimPlayerTest, ASkeletonBeyondTheScratchTablesIsRefused)
{
    std::vector<animtest::BoneSpec> bones;
    // A single chain: bone 0 gets parent -1 and each later bone hangs from the one before it. 65
    // is one more than the player accepts.
    for (s32 i = 0; i < 65; ++i)
        bones.push_back({i - 1, {0, 0, 0}});
    made.Character(0xC2, bones);
    Anim(kWalk);
    EXPECT_FALSE(player.SetCharacter(0xC2, 0, 0));
    // A refusal leaves the player without tracks, which is why the start below has none to return.
    EXPECT_EQ(player.GetTrackCount(), 0);
    EXPECT_EQ(player.StartTrack(1, kWalk), nullptr);
    EXPECT_EQ(made.mMade[1]->GetRefCount(), 1) << "the refused character was released";

    bones.pop_back();
    made.Character(0xC3, bones);
    EXPECT_TRUE(player.SetCharacter(0xC3, 0, 0)) << "64 bones fit";
}

TEST_F(AnimPlayerTest, AnAnimationOfOneFrameStaysAtTimeZero)
{
    // With 0 or 1 frames the length is zero, so a fraction has nothing to be divided by: the time,
    // fraction and duration must all come out as 0.
    for (u32 frames : {0u, 1u}) {
        Anim(kWalk + frames, frames);
        player.SetCharacter(kSkeleton, 0, 0);
        EAnimTrack* track = player.StartTrack(1, kWalk + frames);
        player.SetTrackFraction(track, true, 0.5f);
        EXPECT_EQ(track->time, 0.0f);
        Frame();
        Frame();
        EXPECT_EQ(track->time, 0.0f) << frames;
        EXPECT_EQ(player.GetTrackFraction(1), 0.0f) << frames;
        EXPECT_EQ(player.GetTrackDuration(1), 0.0f) << frames;
    }
}

TEST_F(AnimPlayerTest, ASingleTrackPlayerHandsItsMainTrackOver)
{
    Anim(kWalk);
    Anim(kRun);
    // Layout 5 has a single free track, so there is no other track on which the old animation
    // could fade out.
    player.SetCharacter(kSkeleton, 5, 0);
    EXPECT_EQ(player.GetTrackCount(), 1);
    EAnimTrack* first = player.StartTrack(1, kWalk);
    Frame();
    for (s32 mode : {-1, 2, 4, 5}) {
        // Set to a real track beforehand, so the null expected below proves that StartTrack wrote
        // to it.
        EAnimTrack* previous = first;
        EAnimTrack* next = player.StartTrack(1, kRun, mode, &previous);
        EXPECT_EQ(next, first) << mode;
        EXPECT_EQ(previous, nullptr) << mode;
        EXPECT_TRUE(next->IsActive()) << mode;
        EXPECT_EQ(player.GetStackCount(), 0) << mode;
        EXPECT_EQ(player.GetMainTrackIndex(), 0) << mode;
        Frame();
        player.StopAllTracks();
        // Returns to the walk for the next mode, and the frame after it makes sure the track has
        // advanced before it is handed over.
        first = player.StartTrack(1, kWalk);
        Frame();
    }
}

TEST_F(AnimPlayerTest, CallsBeforeACharacterDoNothing)
{
    // No character has been set, so there are no tracks: lookups answer null, finished or 0, and
    // the other calls must simply return.
    EXPECT_EQ(player.StartTrack(1, kWalk), nullptr);
    EXPECT_TRUE(player.IsTrackFinished(EAnimPlayer::kMainTrack));
    player.SyncTrackTimes(EAnimPlayer::kMainTrack);
    player.StopAllTracks();
    player.Update(nullptr, nullptr, EVector3{1, 1, 1});
    EXPECT_EQ(player.GetTrackTime(1), 0.0f);
}

} // namespace animplayer_test
