// The camera director's dressing: the close-up and end effects, the letterbox bars, the camera animation
// events with their clock and dispatch, and the interpolated move's duration and frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "anim/e_pooledarray.h"
#include "camera/cameradirectoreffects.h"
#include "camera/cameradirectormove.h"
#include "camera_animation_builders.h"
#include "graphics/e_effectgroup.h"
#include "graphics/e_renderdevice.h"
#include "heap_test_support.h"
#include "memory/e_heap.h"
#include "resource/e_resourcesets.h"
#include "text/e_crc.h"

namespace cameradirectoreffects_test {

// ---- Effects -----------------------------------------------------------------------------------------------

TEST(CameraDirectorEffects, TheCloseUpShowsTheMotionBlurAtOnceAndFadesItOutOverAThirdOfASecond)
{
    EEffectGroup group;
    // Set to 3 beforehand, so that the 0 expected below has to be written by ShowCloseUpEffect.
    group.GetFirst()->fadeInTime = 3.0f;
    ShowCloseUpEffect(&group);
    const EMotionBlurEffect& blur = *group.GetFirst();
    EXPECT_EQ(blur.fadeInTime, 0.0f);
    EXPECT_EQ(blur.target.colorOffset, 0.12f);
    EXPECT_EQ(blur.target.previousFrameBlendAmount, 0.5f);
    EXPECT_EQ(blur.target.downSampleLevel, 0);
    EXPECT_EQ(blur.state, EEffectObject::kFadingIn);
    // Even an update of no time completes the fade-in, because its length is 0; the blur is fully
    // on from the first frame.
    group.GetFirst()->Update(nullptr, 0.0f);
    EXPECT_EQ(blur.state, EEffectObject::kOn);
    FadeOutCloseUpEffect(&group);
    EXPECT_EQ(blur.fadeOutTime, 0.3f);
    EXPECT_EQ(blur.state, EEffectObject::kFadingOut);
}

TEST(CameraDirectorEffects, TheEndEffectHidesTheDepthOfFieldOnlyWhenItIsNotOff)
{
    EEffectGroup group;
    // A new group's third effect is off. Starting a fade-out on it would bring it out of that
    // state, so the call must leave both state and timer as they are.
    HideEndEffect(&group);
    EXPECT_EQ(group.GetThird()->state, EEffectObject::kOff);
    EXPECT_EQ(group.GetThird()->timer, -1.0f) << "an effect that is off is left alone";
    group.GetThird()->SetVisible(true);
    HideEndEffect(&group);
    EXPECT_EQ(group.GetThird()->state, EEffectObject::kFadingOut);
    // A null group is accepted and nothing happens.
    HideEndEffect(nullptr);
}

// ---- Letterbox ---------------------------------------------------------------------------------------------

class RectDevice : public ERenderDevice {
public:
    struct Rect { f32 x0, y0, x1, y1, u0, v0, u1, v1, colour[4]; };
    // Keeps the corners, texture coordinates and colour of the rectangle; the last argument is
    // ignored.
    void DrawRect(const f32* c0, const f32* c1, const f32* uv0, const f32* uv1, const f32* colour, f32) override
    {
        rects.push_back({c0[0], c0[1], c1[0], c1[1], uv0[0], uv0[1], uv1[0], uv1[1],
                         {colour[0], colour[1], colour[2], colour[3]}});
        // Calls are kept as text in one list, so that a single comparison covers both the settings
        // made and their order relative to the drawing.
        calls.push_back("rect");
    }
    void SetTexture(ETexture* texture, u32 stage) override
    {
        // A null texture is logged as a clear with its stage number, which tells unbinding from
        // binding.
        calls.push_back(texture ? "texture" : "clear " + std::to_string(stage));
    }
    void SetStates(u32 bits) override { calls.push_back("states " + std::to_string(bits)); }
    // std::to_string writes six decimals, hence "float 1.000000" in the expected list.
    void SetOpacity(f32 value) override { calls.push_back("float " + std::to_string(value)); }
    void SetByteOptions(u8 a, u8 b) override { calls.push_back("pair " + std::to_string(a) + std::to_string(b)); }
    void SetFourWordOption(u32 a, u32 b, u32 c, u32 d) override
    {
        calls.push_back("quad " + std::to_string(a) + std::to_string(b) + std::to_string(c) + std::to_string(d));
    }
    std::vector<Rect>        rects;
    std::vector<std::string> calls;
};

TEST(CameraDirectorLetterbox, BarsCoverTheTopAndBottomFifthOnlyWhileBusyWithTheFlagSet)
{
    RectDevice device;
    DrawLetterbox(&device, true, true);
    // Textures are cleared and the drawing states set before the first rectangle, since they apply
    // to what is drawn after them. Both bars then share the one setup.
    EXPECT_EQ(device.calls, (std::vector<std::string>{"clear 0", "clear 1", "states 32", "float 1.000000",
                                                      "pair 00", "quad 0200", "rect", "rect"}));
    ASSERT_EQ(device.rects.size(), 2u);
    const RectDevice::Rect& top = device.rects[0];
    const RectDevice::Rect& bottom = device.rects[1];
    // Positions run from 0 to 1 across the screen with y growing downwards: the top bar covers 0
    // to 0.2, the bottom one 0.8 to 1.
    EXPECT_EQ((std::vector<f32>{top.x0, top.y0, top.x1, top.y1}), (std::vector<f32>{0, 0, 1, 0.2f}));
    EXPECT_EQ((std::vector<f32>{bottom.x0, bottom.y0, bottom.x1, bottom.y1}), (std::vector<f32>{0, 0.8f, 1, 1}));
    EXPECT_EQ((std::vector<f32>{top.u0, top.v0, top.u1, top.v1}), (std::vector<f32>{0, 1, 1, 0}));
    EXPECT_EQ((std::vector<f32>(top.colour, top.colour + 4)), (std::vector<f32>{0, 0, 0, 1}));

    // The other three combinations of busy and flag must not touch the device at all, not even to
    // set states.
    for (auto [busy, flag] : {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}}) {
        RectDevice idle;
        DrawLetterbox(&idle, busy, flag);
        EXPECT_TRUE(idle.calls.empty()) << busy << flag;
    }
}

// ---- Events ------------------------------------------------------------------------------------------------

struct Fired {
    // What the world callbacks were asked to do, in order, with the effect groups kept apart so
    // they can be compared by address.
    std::vector<std::string> log;
    std::vector<EEffectGroup*> groups;
};
// Global because the callbacks below capture nothing; SetUp replaces it, so a test starts with an
// empty log.
Fired         gFired;
EEffectGroup* gPartner = nullptr;

class CameraEvents : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
        gAnimationSet.Init("animations");   // the marker lists' heap
        gFired = {};
        gPartner = nullptr;
        CameraDirectorWorld world;
        world.queueSound = [](u32 id) { gFired.log.push_back("sound " + std::to_string(id)); };
        world.clearRegistryWord = [] { gFired.log.push_back("word"); };
        world.requestLoadingScreen = [](s32 kind) { gFired.log.push_back("loading " + std::to_string(kind)); };
        world.loadFrameEffect = [](EEffectGroup* group, s32 type, const char* name) {
            gFired.log.push_back("effect " + std::to_string(type) + " " + name);
            gFired.groups.push_back(group);
        };
        // The index is ignored and gPartner is returned, so a test chooses between a partner and
        // none by setting that pointer.
        world.partnerGroup = [](s32) { return gPartner; };
        SetCameraDirectorWorld(world);
    }
    void TearDown() override { SetCameraDirectorWorld(CameraDirectorWorld{}); }

    EEffectGroup     group;
    CameraEventClock clock;
};

TEST_F(CameraEvents, AtSpeedFiveAFrameAdvancesTheClockByWholeMillisecondsAndCarriesTheRest)
{
    const auto records = cameraanimtest::Markers({{83, 6, "101"}});
    // A sixtieth of a second at speed 5 is 83.333 ms: the clock takes 83 and the fraction keeps
    // 0.333. The window runs from 0 up to but not including 83, so the event at 83 does not fire
    // yet.
    EXPECT_EQ(clock.Step(1.0f / 60.0f, 5.0f, records.get(), 0, &group), 0u);
    EXPECT_EQ(clock.clock, 83.0f);
    EXPECT_NEAR(clock.fraction, 0.333f, 0.001f);
    EXPECT_TRUE(gFired.log.empty()) << "an event at the window's end waits for the next frame";
    // The second window starts at 83, where the first one stopped, so the event fires once and is
    // neither lost nor repeated.
    EXPECT_EQ(clock.Step(1.0f / 60.0f, 5.0f, records.get(), 0, &group), 1u);
    EXPECT_EQ(gFired.log, (std::vector<std::string>{"word"}));
}

TEST_F(CameraEvents, AtSpeedZeroNothingFiresAndTheClockStands)
{
    const auto records = cameraanimtest::Markers({{0, 6, "104"}});
    // The event sits at time 0, the clock's own position, yet does not fire: at speed 0 the window
    // has no length.
    EXPECT_EQ(clock.Step(1.0f / 60.0f, 0.0f, records.get(), 0, &group), 0u);
    EXPECT_EQ(clock.clock, 0.0f);
    EXPECT_TRUE(gFired.log.empty());
    EXPECT_EQ(clock.Step(1.0f / 60.0f, 1.0f, nullptr, 0, &group), 0u) << "no event source";
}

TEST_F(CameraEvents, EventsOfOneTimeFireInRecordOrder)
{
    const auto records = cameraanimtest::Markers({{10, 6, "105"}, {5, 5, "door"}, {10, 6, "102"}, {40, 6, "101"}});
    // 0.02 seconds at speed 1 is a window of about 20 ms, which takes in three records and leaves
    // the one at 40. The sound at 5 fires second because it is second in the list; times inside a
    // window are not sorted.
    EXPECT_EQ(clock.Step(0.02f, 1.0f, records.get(), 0, &group), 3u);
    EXPECT_EQ(gFired.log, (std::vector<std::string>{"loading 1", "sound " + std::to_string(ECrc32::OfString("door")), "word"}));
}

TEST_F(CameraEvents, TypeSixNumbersAreReadBoundedAndOnlyTheirRangesAct)
{
    struct Case { const char* text; const char* expected; };
    // 101 and 103 clear the word, 104 and 105 ask for the loading screen, and 100 and 106 lie just
    // outside. Text after the digits is ignored. Thirteen characters that would read as 101 are
    // refused, so the length is bounded as well as the value.
    for (const Case& c : {Case{"101", "word"}, Case{"103", "word"}, Case{"104", "loading 1"},
                          Case{"105 extra", "loading 1"}, Case{"100", ""}, Case{"106", ""}, Case{"", ""},
                          Case{"abc", ""}, Case{"-101", ""}, Case{"0000000000101", ""},
                          Case{"99999999999999999999", ""}}) {
        gFired = {};
        DispatchCameraEvent(0, &group, CameraEvent{0, 6, 0, c.text});
        EXPECT_EQ(gFired.log.empty() ? std::string() : gFired.log[0], c.expected) << c.text;
    }
    s32 n = 0;
    // A leading plus is allowed and reading stops at the first character that is not a digit; null
    // text returns false.
    EXPECT_TRUE(ParseEventNumber("+42x", &n));
    EXPECT_EQ(n, 42);
    EXPECT_FALSE(ParseEventNumber(nullptr, &n));
}

TEST_F(CameraEvents, FrameEffectEventsLoadIntoTheGroupAndThePartnersWhenThereIsOne)
{
    DispatchCameraEvent(0, &group, CameraEvent{0, 13, 0, "sunset"});
    EXPECT_EQ(gFired.log, (std::vector<std::string>{"effect 13 sunset"}));
    EXPECT_EQ(gFired.groups, (std::vector<EEffectGroup*>{&group}));

    EEffectGroup other;
    gPartner = &other;
    gFired = {};
    // The same event is loaded twice, first into the director's own group and then into the
    // partner's.
    DispatchCameraEvent(1, &group, CameraEvent{0, 15, 0, "disable"});
    EXPECT_EQ(gFired.log, (std::vector<std::string>{"effect 15 disable", "effect 15 disable"}));
    EXPECT_EQ(gFired.groups, (std::vector<EEffectGroup*>{&group, &other}));

    gFired = {};
    // 12 and 16 lie just outside the types 13 and 15 used above, so they mark the limits of the
    // frame effects.
    DispatchCameraEvent(0, &group, CameraEvent{0, 12, 0, "x"});
    DispatchCameraEvent(0, &group, CameraEvent{0, 16, 0, "x"});
    EXPECT_TRUE(gFired.log.empty()) << "other types are ignored";
}

// ---- Move --------------------------------------------------------------------------------------------------

EMatrix4 At(f32 x, f32 y, f32 z)
{
    EMatrix4 m;
    EMatrix4::SetIdentity(m);
    m.At(3, 0) = x;
    m.At(3, 1) = y;
    m.At(3, 2) = z;
    return m;
}

TEST(CameraDirectorMove, ASpeedTwoFlightOverFourUnitsLastsTwoSeconds)
{
    // With false the number is a speed: 4 units at speed 2 take 2 seconds. With true it is the
    // duration itself and comes back unchanged, 3.5 below.
    EXPECT_FLOAT_EQ(CameraMoveDuration(At(0, 0, 5), At(4, 0, 5), 0.8f, 0.8f, 2.0f, false), 2.0f);
    EXPECT_FLOAT_EQ(CameraMoveDuration(At(0, 0, 5), At(4, 0, 5), 0.8f, 0.8f, 3.5f, true), 3.5f) << "by duration";
    // The position does not change, so the view sets the time: a change of 1.0 at speed 0.5 takes
    // 2 seconds.
    EXPECT_FLOAT_EQ(CameraMoveDuration(At(0, 0, 5), At(0, 0, 5), 0.5f, 1.5f, 0.5f, false), 2.0f)
        << "the field of view alone";
    // A speed or duration of 0 or less arrives at once rather than dividing by zero.
    EXPECT_EQ(CameraMoveDuration(At(0, 0, 5), At(4, 0, 5), 0.8f, 0.8f, 0.0f, false), 0.0f);
    EXPECT_EQ(CameraMoveDuration(At(0, 0, 5), At(4, 0, 5), 0.8f, 0.8f, -1.0f, true), 0.0f);
}

TEST(CameraDirectorMove, TheFrameMovesThePivotPointInAStraightLineAndEndsOnTheTarget)
{
    // Looking straight down (back axis +z) from 5.5 onto the pivot plane at 0.5.
    const EMatrix4 start = At(0, 0, 5.5f), target = At(4, 2, 2.5f);
    EMatrix4 half;
    // The views meet the plane at (0, 0) and (4, 2), from 5 and 2 units above it. Halfway the
    // point is (2, 1) and the distance 3.5, so the camera stands at height 0.5 + 3.5 = 4.
    CameraMoveFrame(half, start, target, 0.5f, 0.5f);
    EXPECT_NEAR(half.At(3, 0), 2.0f, 1e-5f);
    EXPECT_NEAR(half.At(3, 1), 1.0f, 1e-5f);
    EXPECT_NEAR(half.At(3, 2), 4.0f, 1e-5f);
    EMatrix4 end;
    // At the end the target must come back exactly, element by element, with no rounding left over
    // from the interpolation; hence the comparison without a tolerance.
    CameraMoveFrame(end, start, target, 0.5f, 1.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(end.m[i], target.m[i]) << i;
}

} // namespace cameradirectoreffects_test
