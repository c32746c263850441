// The controller's event cursors: whole units per frame with the fraction carried, the fx cursor's whole
// units, and the wrap of a looping main animation, after which every event fires once a pass.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "kin/kinanimevents.h"
#include "kin/kinanimpose.h"

namespace {

struct Fired {
    std::vector<KinEventWindow> windows;
    static void Record(void* user, const KinEventWindow& w) { static_cast<Fired*>(user)->windows.push_back(w); }
};

TEST(KinEventCursors, TheMainCursorAdvancesByWholeUnitsCarryingTheFraction)
{
    struct Case {
        f32              factor;
        std::vector<s32> steps;
    };
    const Case cases[] = {{1.0f, {15, 16, 15, 16, 16, 15, 16, 16}}, {2.0f, {31, 31, 31, 32}}};
    for (const Case& c : cases) {
        KinEventCursors cursors;
        Fired fired;
        s32 expected = 0;
        for (s32 step : c.steps) {
            cursors.AdvanceMain(kinpose::EventAdvance(1.0f / 64.0f, 1.0f, c.factor), 100000, false, false,
                                &Fired::Record, &fired);
            ASSERT_FALSE(fired.windows.empty());
            EXPECT_EQ(fired.windows.back().start, expected) << c.factor;
            EXPECT_EQ(fired.windows.back().length, step) << c.factor;
            expected += step;
            EXPECT_EQ(cursors.mainCursor, expected);
        }
        EXPECT_EQ(cursors.mainCursor, 125) << "eight frames at speed 1, four at factor 2";
        EXPECT_EQ(cursors.remainder, 0.0f);
    }
}

TEST(KinEventCursors, NothingFiresWhileTheFrameStandsStill)
{
    KinEventCursors cursors;
    Fired fired;
    cursors.AdvanceMain(0.0f, 100, true, false, &Fired::Record, &fired);
    cursors.AdvanceMain(0.4f, 100, true, false, &Fired::Record, &fired);
    cursors.AdvanceFx(0.9f, false, &Fired::Record, &fired);
    EXPECT_TRUE(fired.windows.empty());
    EXPECT_NEAR(cursors.remainder, 0.4f, 1e-6f);
}

// Events at every unit of a 100-unit loop: over many frames of odd lengths, each fires once a pass.
TEST(KinEventCursors, ALoopingMainAnimationFiresEachEventOnceAPass)
{
    KinEventCursors cursors;
    Fired fired;
    const s32 length = 100;
    for (int frame = 0; frame < 60; ++frame)
        cursors.AdvanceMain(16.66f, length, true, frame % 2 == 1, &Fired::Record, &fired);
    std::map<s32, s32> counts;
    for (const KinEventWindow& w : fired.windows)
        for (s32 t = w.start; t < w.start + w.length; ++t)
            if (t < length)
                ++counts[t];
    const s32 passes = counts[0];
    EXPECT_GE(passes, 9);
    for (s32 t = 0; t < length; ++t)
        EXPECT_LE(std::abs(counts[t] - passes), 1) << "time " << t;
    EXPECT_LE(cursors.mainCursor, length);
    EXPECT_TRUE(fired.windows[1].backwards);

    // An advance longer than a whole pass still leaves the cursor inside the animation.
    cursors.AdvanceMain(1234.0f, length, true, false, &Fired::Record, &fired);
    EXPECT_GE(cursors.mainCursor, 0);
    EXPECT_LE(cursors.mainCursor, length);
}

TEST(KinEventCursors, TheFxCursorDropsTheFractionAndANewMainAnimationStartsAtZero)
{
    KinEventCursors cursors;
    Fired fired;
    cursors.AdvanceFx(15.625f, true, &Fired::Record, &fired);
    cursors.AdvanceFx(15.625f, true, &Fired::Record, &fired);
    EXPECT_EQ(cursors.fxCursor, 30);
    ASSERT_EQ(fired.windows.size(), 2u);
    EXPECT_EQ(fired.windows[1].start, 15);
    EXPECT_TRUE(fired.windows[1].backwards);
    cursors.AdvanceMain(10.5f, 0, false, false, nullptr, nullptr);
    cursors.StartMain();
    EXPECT_EQ(cursors.mainCursor, 0);
    EXPECT_EQ(cursors.remainder, 0.0f);
    EXPECT_EQ(cursors.fxCursor, 30);
}

} // namespace
