/*
 * Checks the arithmetic that places a sound around a listener. A camera gives a listener position
 * and facing, each listener adds four gains for a source, and the summed gains become one volume
 * and one pan. The expected numbers are whole because fractions are cut off on the way.
 */
#include <gtest/gtest.h>

#include "audio/soundpositional.h"

namespace soundpositional_test {

namespace P = SoundPositional;

TEST(SoundPositional, GainsToVolumeAndPanFoldTheSourcesBehindTheListener)
{
    // Volume is the larger of a and b, capped at 1024, while the pan uses their uncapped ratio:
    // 600 and 300 give 512 * 300 / 600 = 256. When d exceeds c the pan is mirrored outwards, 256
    // to -256 and 768 to 1280.
    const struct {
        SoundGains gains;
        s32 volume, pan;
    } cases[] = {
        {{600, 300, 0, 0}, 600, 256},    {{600, 300, 10, 20}, 600, -256}, {{300, 600, 0, 5}, 600, 1280},
        {{0, 0, 7, 9}, 0, 512},          {{579, 579, 819, 0}, 579, 512},  {{0, 716, 506, 506}, 716, 1024},
        {{716, 0, 506, 506}, 716, 0},    {{2000, 1000, 0, 0}, 1024, 256},
    };
    for (const auto& c : cases) {
        s32 volume = -1, pan = -1;
        P::GainsToVolumePan(c.gains, &volume, &pan);
        EXPECT_EQ(volume, c.volume) << c.gains.a << " " << c.gains.b;
        EXPECT_EQ(pan, c.pan) << c.gains.a << " " << c.gains.b;
    }
}

TEST(SoundPositional, OneListenerAtTheOriginFacingAlongY)
{
    const SoundVec origin{0, 0, 0};
    const SoundVec facing{0, 2, 0};   // normalised for the sides
    // Gain falls in a line from 1024 at distance 1 to 0 at distance 11. At distance 3 it is 0.8 *
    // 1024 = 819.2, so c is 819, and a and b are 819.2 * 0.7071, cut to 579. Up to distance 1 the
    // direction does not count.
    const struct {
        SoundVec source;
        bool heard;
        SoundGains gains;
    } cases[] = {
        {{0, 3, 0}, true, {579, 579, 819, 0}},
        {{4, 0, 0}, true, {0, 716, 506, 506}},
        {{-4, 0, 0}, true, {716, 0, 506, 506}},
        {{0, 12, 0}, true, {0, 0, 0, 0}},          // heard, silent
        {{0, 22.9f, 0}, true, {0, 0, 0, 0}},
        {{0, 30, 0}, false, {0, 0, 0, 0}},         // not heard at all
        {{0, 23, 0}, false, {0, 0, 0, 0}},
        {{0.5f, 0.5f, 0.5f}, true, {1024, 1024, 1024, 1024}},
        {{0, -1, 0}, true, {1024, 1024, 1024, 1024}},
    };
    for (const auto& c : cases) {
        SoundGains g;
        EXPECT_EQ(P::AddListenerGains(origin, facing, c.source, 1.0f, 11.0f, &g), c.heard) << c.source.y;
        EXPECT_EQ(g.a, c.gains.a) << c.source.x << " " << c.source.y;
        EXPECT_EQ(g.b, c.gains.b) << c.source.x << " " << c.source.y;
        EXPECT_EQ(g.c, c.gains.c) << c.source.x << " " << c.source.y;
        EXPECT_EQ(g.d, c.gains.d) << c.source.x << " " << c.source.y;
    }
}

TEST(SoundPositional, GainsAddUpAndTheDistancesAreRaised)
{
    SoundGains g{1, 2, 3, 4};
    P::AddListenerGains({0, 0, 0}, {0, 1, 0}, {0, 3, 0}, 1.0f, 11.0f, &g);
    // 1 + 579, and below 3 + 819: the call adds to what g already holds.
    EXPECT_EQ(g.a, 580);
    EXPECT_EQ(g.c, 822);
    SoundGains raised;
    // min 0 becomes 1, max 0 becomes 2: at distance 1.5 a = 0.5
    EXPECT_TRUE(P::AddListenerGains({0, 0, 0}, {0, 1, 0}, {0, 1.5f, 0}, 0.0f, 0.0f, &raised));
    EXPECT_EQ(raised.c, 512);
    SoundGains none;
    EXPECT_FALSE(P::AddListenerGains({0, 0, 0}, {0, 1, 0}, {0, 14.5f, 0}, 0.0f, 0.0f, &none));
}

TEST(SoundPositional, AListenerStandsTwoAlongTheViewAndTwoBelowTheEyeNeverUnderground)
{
    SoundVec position, facing;
    P::ListenerOfCamera({1, 2, 10}, {0, 0, -4}, &position, &facing);
    EXPECT_FLOAT_EQ(position.x, 1.0f);
    EXPECT_FLOAT_EQ(position.y, 2.0f);
    EXPECT_FLOAT_EQ(position.z, 6.0f);
    EXPECT_FLOAT_EQ(facing.z, -1.0f);
    // The view normalises to (0.6, 0, -0.8), so two units along it give x = 1.2.
    P::ListenerOfCamera({0, 0, 3}, {3, 0, -4}, &position, &facing);
    EXPECT_FLOAT_EQ(position.x, 1.2f);
    EXPECT_FLOAT_EQ(position.z, 0.0f);   // 3 - 1.6 - 2 is below the ground
    EXPECT_FLOAT_EQ(facing.x, 0.6f);
}

}   // namespace soundpositional_test
