// A person's lights: the usual look's ambient lift and scales, the special look, the flat set, the key light
// from the camera (appended, or replacing the fourth directional light), and the device's light block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphics/e_rendercommand.h"
#include "kin/kinlighting.h"
#include "math/e_matrix.h"
#include "scene/e_lightgrid.h"

namespace {

// With an unturned camera the key light's direction comes out as it is in the camera's own space,
// (1, 0, 0).
EMatrix4 Identity()
{
    EMatrix4 m;
    EMatrix4::SetIdentity(m);
    return m;
}

// Everything but the ambient starts at zero, so a test has a directional or point light only if it
// adds one.
ELightSet Gathered(f32 r, f32 g, f32 b)
{
    ELightSet set{};
    set.ambient[0] = r;
    set.ambient[1] = g;
    set.ambient[2] = b;
    return set;
}

// Used for directions as well as colours, since both are three numbers. The message tells them
// apart in a failure.
void ExpectColour(const f32* actual, f32 r, f32 g, f32 b, const char* what)
{
    EXPECT_NEAR(actual[0], r, 1e-4f) << what;
    EXPECT_NEAR(actual[1], g, 1e-4f) << what;
    EXPECT_NEAR(actual[2], b, 1e-4f) << what;
}

TEST(KinLighting, ADimAmbientIsLiftedToTheMinimumLuminanceAndTheKeyLightAdded)
{
    struct Case {
        f32 in[3], out[3];
    };
    // With weights 0.3, 0.59 and 0.11 the first case has luminance 0.015 + 0.059 + 0.022 = 0.096.
    // All channels are multiplied by 0.2 / 0.096 = 2.0833, which keeps the hue: 0.05 becomes
    // 0.1042. Black has no hue to scale and a factor would divide by zero, so it is set outright.
    const Case cases[] = {{{0.05f, 0.1f, 0.2f}, {0.1042f, 0.2083f, 0.4167f}},
                          {{0.0f, 0.0f, 0.0f}, {0.2f, 0.2f, 0.2f}},         // black: all channels the minimum
                          {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}};        // bright enough: unchanged
    for (const Case& c : cases) {
        KinLightSet lights = KinLightSet::Gathered(Gathered(c.in[0], c.in[1], c.in[2]));
        AdjustKinLights(&lights, false, Identity());
        ExpectColour(lights.ambient, c.out[0], c.out[1], c.out[2], "ambient");
        // Nothing directional was gathered, so the key light is appended at index 0 and is the
        // only one.
        ASSERT_EQ(lights.directionalCount, 1u);
        ExpectColour(lights.directional[0].colour, 0.8f, 0.8f, 0.8f, "key colour");
        ExpectColour(lights.directional[0].direction, 1.0f, 0.0f, 0.0f, "key direction");
    }
}

TEST(KinLighting, TheKeyLightReplacesTheFourthOfFourDirectionalLightsAndFollowsTheCamera)
{
    KinLightSet lights;
    lights.ambient[0] = lights.ambient[1] = lights.ambient[2] = 0.5f;
    // All four places are taken, so the key light cannot be appended. The grey of 0.25 marks the
    // lights that were there before.
    lights.directionalCount = 4;
    for (auto& d : lights.directional)
        d.colour[0] = d.colour[1] = d.colour[2] = 0.25f;
    EMatrix4 camera;
    EMatrix4::SetRotationZ(camera, 1.5707963f);   // x turns onto y
    AdjustKinLights(&lights, false, camera);
    EXPECT_EQ(lights.directionalCount, 4u);
    ExpectColour(lights.directional[2].colour, 0.25f, 0.25f, 0.25f, "third kept");
    ExpectColour(lights.directional[3].colour, 0.8f, 0.8f, 0.8f, "fourth is the key");
    // The direction is turned by the camera's matrix: a quarter turn about z takes (1, 0, 0) to
    // (0, 1, 0).
    ExpectColour(lights.directional[3].direction, 0.0f, 1.0f, 0.0f, "through the camera's rotation");
}

TEST(KinLighting, TheSpecialLookIsBluishTintedWithoutPointLightsAndItsKeyTurned)
{
    ELightSet gathered = Gathered(0.9f, 0.9f, 0.9f);
    gathered.hasDirectional = 1;
    gathered.directionalColour[0] = gathered.directionalColour[1] = gathered.directionalColour[2] = 0.5f;
    gathered.pointCount = 2;
    KinLightSet lights = KinLightSet::Gathered(gathered);
    // Checked before the adjustment, so that the zero further down is known to come from the
    // special look and not from the gathering.
    EXPECT_EQ(lights.pointCount, 2u);
    AdjustKinLights(&lights, true, Identity());
    // The luminance of this ambient is 0.0219 + 0.0861 + 0.0402 = 0.148, under the usual minimum
    // of 0.2, so the special look must not go through the lift.
    ExpectColour(lights.ambient, 0.073f, 0.146f, 0.365f, "ambient");
    // The gathered 0.5 is multiplied by a tint of (0.32, 0.34, 0.45), which leaves the most in
    // blue.
    ExpectColour(lights.directional[0].colour, 0.16f, 0.17f, 0.225f, "tinted");
    EXPECT_EQ(lights.pointCount, 0u);
    ASSERT_EQ(lights.directionalCount, 2u);
    ExpectColour(lights.directional[1].colour, 0.94f, 0.94f, 0.94f, "key");
    ExpectColour(lights.directional[1].direction, -0.99917f, 0.0f, -0.04079f, "key direction");
}

TEST(KinLighting, TheScalesMultiplyTheGatheredLights)
{
    ELightSet gathered = Gathered(0.4f, 0.4f, 0.4f);
    gathered.hasDirectional = 1;
    gathered.directionalColour[0] = 0.5f;
    gathered.pointCount = 1;
    gathered.points[0].colour[1] = 0.5f;
    KinLightingSettings settings;
    // 0.4 x 0.75 = 0.3 stays above the minimum luminance of 0.2, so the lift does not hide the
    // scale. The light scale takes 0.5 to 1.0 for the directional and the point light alike.
    settings.ambientScale = 0.75f;
    settings.lightScale = 2.0f;
    KinLightSet lights = KinLightSet::Gathered(gathered);
    AdjustKinLights(&lights, false, Identity(), settings);
    ExpectColour(lights.ambient, 0.3f, 0.3f, 0.3f, "ambient");
    EXPECT_FLOAT_EQ(lights.directional[0].colour[0], 1.0f);
    EXPECT_FLOAT_EQ(lights.points[0].colour[1], 1.0f);
}

TEST(KinLighting, TheFlatSetAndTheDevicesBlockLayout)
{
    const KinLightSet flat = KinLightSet::Flat();
    ExpectColour(flat.ambient, 0.8f, 1.8f, 0.65f, "flat");
    EXPECT_EQ(flat.directionalCount, 0u);
    EXPECT_EQ(flat.pointCount, 0u);

    // The block of a set of one directional light and no points is the grid's block of the same set.
    ELightSet gathered = Gathered(0.1f, 0.2f, 0.3f);
    gathered.hasDirectional = 1;
    gathered.directionalColour[2] = 0.7f;
    gathered.direction[0] = 1.0f;
    gathered.pointCount = 1;
    gathered.points[0].range = 5.0f;
    gathered.points[0].colour[0] = 0.25f;
    // Both blocks are zeroed first because memcmp compares every byte, including any that neither
    // conversion writes.
    ELightBlock grid{}, ours{};
    ELightGrid::ToLightBlock(gathered, &grid);
    KinLightSet::Gathered(gathered).ToLightBlock(&ours);
    EXPECT_EQ(std::memcmp(&grid, &ours, sizeof grid), 0);

    KinLightSet four;
    four.directionalCount = 4;
    four.directional[3].colour[0] = 0.5f;
    four.ToLightBlock(&ours);
    EXPECT_EQ(ours.count, 4);
    f32 read = 0.0f;
    // Each light takes 24 places and the first one's colour begins at 16, so the fourth's is at 16
    // + 3 x 24 = 88. Copying the bytes out avoids reading a float through a pointer of another
    // type.
    std::memcpy(&read, ours.lights + 16 + 3 * 24, sizeof read);
    EXPECT_EQ(read, 0.5f) << "the fourth directional light at its place in the block";
}

} // namespace
