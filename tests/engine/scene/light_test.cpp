// Light instances: class records and construction values, the intensity fall-off, the strength the grid
// ranks by, moving a point light, the spot light's box, portal lights following their portal, the room
// tint, and the stored bodies (round trips, other versions, bodies cut short).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "byte_builders.h"
#include "heap_test_support.h"
#include "io/e_classregistry.h"
#include "io/e_storable.h"
#include "math/e_matrix.h"
#include "math/e_vector.h"
#include "scene/e_light.h"
#include "scene_probes.h"
#include "text/e_crc.h"

namespace light_test {

// Every test here runs inside this fixture, which puts the static EILight::sLightsMoved back to
// zero around it. SetPosition writes that static and it outlives each light, so without the reset
// one test's moves would show up in the next test's count.
class LightTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        // The base set-up comes first and the base tear-down last, so the code between them runs
        // within the base fixture's lifetime.
        heaptest::WithMainHeap::SetUp();
        EILight::sLightsMoved = 0;
    }
    void TearDown() override
    {
        EILight::sLightsMoved = 0;
        heaptest::WithMainHeap::TearDown();
    }
};

// A door or window standing at a place, turned about z: what portal lights follow.
class Portal : public EIGameInstance {
public:
    void GetMatrix(EMatrix4& out) const override
    {
        // The rotation is written first and the translation after it, into elements 12 to 14, so
        // the place is not turned along with the axes. With no turn, a point 0.8 along the
        // portal's +y lands at at[1] + 0.8.
        EMatrix4::SetRotationZ(out, turn);
        out.m[12] = at[0];
        out.m[13] = at[1];
        out.m[14] = at[2];
    }
    f32 at[3] = {0.0f, 0.0f, 0.0f};
    // In radians; a quarter turn is 1.5707964.
    f32 turn = 0.0f;
};

std::vector<u8> Bytes(const EMemoryStream& stream)
{
    // The buffer is sized once from the stream and filled by index, which gives the tests a
    // contiguous copy they can compare, cut and read again.
    std::vector<u8> out(stream.GetSize());
    for (u32 i = 0; i < stream.GetSize(); ++i)
        out[i] = stream.ByteAt(i);
    return out;
}

// The light written as a graph and read back; null when the read failed.
template <typename T> T* RoundTrip(const T& light)
{
    // The caller owns the copy and must call Destroy on it. The result is also null when the graph
    // held an object that is not a T.
    EMemoryStream stream;
    stream.WriteObjectRef(&light);
    const std::vector<u8> bytes = Bytes(stream);
    EMemoryReadStream reader(bytes.data(), u32(bytes.size()));
    // Starts at null, so a read that stores no object ends in a null result and not in an
    // uninitialised pointer.
    EStorable* read = nullptr;
    reader.ReadObjectRef(read);
    T* copy = EStorableCast<T>(read);
    // The object exists but has another class. The caller only gets null and could never release
    // it, so it is destroyed here.
    if (!copy && read)
        read->Destroy();
    return copy;
}

// Reads `bytes` (an instance body and a light body) with every class of the chain at `version`.
template <typename T> void ReadAtVersion(T& light, const std::vector<u8>& bytes, s16 version)
{
    // loadedVersion lives in the static class records and not in the stream or the light, so it
    // has to be set before Read and put back afterwards, or the next test would read with these
    // versions.
    const EClassRecord* chain[] = {&EInstance::sClassRecord, &EILight::sClassRecord, &T::sClassRecord};
    s16 saved[3];
    for (u32 i = 0; i < 3; ++i) {
        saved[i] = chain[i]->loadedVersion;
        // The instance part is held at version 1 whatever is asked for, so only the light classes
        // see the requested version. Version 0 gives the chain 1, 0, 0 and version 1 gives 1, 1,
        // 1.
        const_cast<EClassRecord*>(chain[i])->loadedVersion = i == 0 ? 1 : version;
    }
    EMemoryReadStream reader(bytes.data(), u32(bytes.size()));
    light.Read(reader);
    for (u32 i = 0; i < 3; ++i)
        const_cast<EClassRecord*>(chain[i])->loadedVersion = saved[i];
}

TEST_F(LightTest, EveryLightClassIsRegisteredUnderItsParentAtVersionZero)
{
    struct Case {
        const char*         name;
        const EClassRecord* record;
        const EClassRecord* parent;
    } cases[] = {
        {"EILight", &EILight::sClassRecord, &EInstance::sClassRecord},
        {"EIAmbLight", &EIAmbLight::sClassRecord, &EILight::sClassRecord},
        {"EIDirLight", &EIDirLight::sClassRecord, &EILight::sClassRecord},
        {"EIPointAmbLight", &EIPointAmbLight::sClassRecord, &EILight::sClassRecord},
        {"EIPointLight", &EIPointLight::sClassRecord, &EILight::sClassRecord},
        // Built on the point light, but registered directly under the light.
        {"EIPortalPointLight", &EIPortalPointLight::sClassRecord, &EILight::sClassRecord},
        {"EISpotLight", &EISpotLight::sClassRecord, &EILight::sClassRecord},
    };
    // The lookup goes by the CRC-32 of the class name, so a renamed class or a changed checksum
    // fails here, as does a record left out of the registry.
    for (const Case& c : cases) {
        EXPECT_EQ(EClassRecord::FindById(ECrc32::OfString(c.name)), c.record) << c.name;
        EXPECT_EQ(c.record->parent, c.parent) << c.name;
        EXPECT_EQ(c.record->version, 0) << c.name;
    }
}

TEST_F(LightTest, ConstructorsSetTheLightBitTheirDefaultsAndTheirBoxes)
{
    EIPointLight point;
    EXPECT_TRUE(point.flags & EInstance::kLight);
    EXPECT_EQ(point.flagA, 1u);
    EXPECT_EQ(point.enabled, 1u);
    EXPECT_EQ(point.intensity, 1.0f);
    EXPECT_EQ(point.tintChanged, 1u);
    EXPECT_EQ(point.lightRoom, -1);
    EXPECT_EQ(point.GetLightType(), EILight::kKindPoint);
    EXPECT_EQ(point.GetRange(), 20.0f);
    // Minimum corner first, then maximum: the position at the origin minus and plus the radius of
    // 20. The comparison is by bytes, so even the sign of a zero would count.
    const f32 sphere[6] = {-20.0f, -20.0f, -20.0f, 20.0f, 20.0f, 20.0f};
    EXPECT_EQ(std::memcmp(point.GetBounds(), sphere, sizeof sphere), 0);

    EIDirLight sun;
    EXPECT_TRUE(sun.flags & EInstance::kLight);
    EXPECT_EQ(sun.direction[2], -1.0f);
    EXPECT_EQ(sun.GetLightType(), EILight::kKindDirectional);
    EXPECT_EQ(sun.GetRange(), 0.0f);

    EISpotLight spot;
    EXPECT_FLOAT_EQ(spot.innerAngle, 30.0f * 0.017453292f);
    // The stored cosine is that of half the outer angle: the default of 45 degrees gives 22.5
    // degrees, times pi / 180.
    EXPECT_FLOAT_EQ(spot.cosOuterHalf, std::cos(22.5f * 0.017453292f));
    EXPECT_EQ(spot.GetLightType(), EILight::kKindNone);

    EIPortalPointLight portal;
    EXPECT_EQ(portal.GetLightType(), EILight::kKindPortal);
    // Radius 7 and intensity 0.24 are also what SetPortal gives for portal kind 0 with room 0 on
    // its own side.
    EXPECT_EQ(portal.outerRadius, 7.0f);
    EXPECT_EQ(portal.innerRadius, 0.0f);
    EXPECT_FLOAT_EQ(portal.intensity, 0.24f);
    EXPECT_EQ(portal.lightRoom, 0) << "placed through SetPosition with no locate: room 0";
    EXPECT_EQ(portal.IsPortalLight(), 1u);
}

TEST_F(LightTest, IntensityFallsWithTheHorizontalDistanceAndStopsAtOne)
{
    // For a bounded light the expected value is intensity x (radius / (4 x distance))^2, held at
    // 1, with the default radius of 20. In the bounded rows an intensity of 0 counts as 0.5. The
    // last row has distance 10, so (20 / 40)^2 = 0.25 multiplies the intensity of 0.25.
    struct Case {
        f32  intensity;
        u32  bounded;
        f32  point[3];
        f32  expected;
    } cases[] = {
        {0.0f, 1, {2.5f, 0.0f, 0.0f}, 1.0f},            // 0.5 x (20 / 10)^2 = 2, held at 1
        {0.0f, 1, {0.0f, 0.0f, 0.0f}, 0.5f},            // at the light: the intensity alone
        {0.0f, 1, {12.0f, 0.0f, 0.0f}, 0.0868056f},     // 0.5 x (20 / 48)^2
        {0.0f, 1, {0.0f, 12.0f, 9.0f}, 0.0868056f},     // height does not count
        {1.0f, 0, {100.0f, 40.0f, 0.0f}, 1.0f},         // unbounded: everywhere the same
        {0.25f, 0, {3.0f, 0.0f, 0.0f}, 0.25f},
        {0.25f, 1, {10.0f, 0.0f, 0.0f}, 0.25f * 0.25f},
    };
    for (const Case& c : cases) {
        EIPointLight light;
        light.intensity = c.intensity;
        light.bounded = c.bounded;
        // No row expects a negative value, so a call that leaves the result unwritten fails.
        f32 result = -1.0f;
        light.GetIntensityAt(c.point, &result);
        EXPECT_NEAR(result, c.expected, 1e-5f) << c.intensity << " at " << c.point[0] << ", " << c.point[1];
    }
}

TEST_F(LightTest, StrengthIsIntensityTimesTheSquaredQuarterRadius)
{
    EIPointLight light;
    light.intensity = 1.0f;
    light.outerRadius = 20.0f;
    // (20 / 4)^2 = 25 times 1, and below (8 / 4)^2 = 4 times 0.5 = 2. These values are exact in
    // binary, so plain equality holds.
    EXPECT_EQ(light.GetStrength(), 25.0f);
    light.intensity = 0.5f;
    light.outerRadius = 8.0f;
    EXPECT_EQ(light.GetStrength(), 2.0f);
}

TEST_F(LightTest, MovingAPointLightSetsTheMovedFlagOnlyForANewTileOrRoom)
{
    // Each row moves a light away from (3.9, 4.2) in room 2, which is tile 3, 4. The point (3.1,
    // 4.8) truncates to the same tile, while x = 4.0 is just over the edge into tile 4.
    struct Case {
        const char* what;
        f32         to[3];
        u32         toRoom;
        u32         moved;
    } cases[] = {
        {"same tile, same room", {3.1f, 4.8f, 0.0f}, 2, 0},
        {"next tile", {4.0f, 4.8f, 0.0f}, 2, 1},
        {"same tile, other room", {3.1f, 4.8f, 0.0f}, 5, 1},
    };
    for (const Case& c : cases) {
        EIPointLight light;
        // RoomLocate answers with the context value as the room number, so changing locateContext
        // is enough to change the room.
        light.locate = scenetest::RoomLocate;
        light.locateContext = 2;
        const f32 from[3] = {3.9f, 4.2f, 0.0f};
        light.SetPosition(from);
        EXPECT_EQ(light.tileX, 3);
        EXPECT_EQ(light.tileY, 4);
        EXPECT_EQ(light.lightRoom, 2);
        // The first placement already took the light from room -1 to room 2, so the flag is
        // cleared to leave only the second move under test.
        EILight::sLightsMoved = 0;
        light.locateContext = c.toRoom;
        light.SetPosition(c.to);
        EXPECT_EQ(EILight::sLightsMoved, c.moved) << c.what;
        // The position is stored even when the flag stays down; the flag only reports a change of
        // tile or room.
        EXPECT_EQ(light.position[0], c.to[0]) << c.what;
        EXPECT_EQ(light.lightRoom, s32(c.toRoom)) << c.what;
    }
}

TEST_F(LightTest, ASpotLightPointingDownKeepsItsSidesAndEndsAtItsOwnHeight)
{
    EISpotLight spot;
    spot.direction[0] = 0.0f;
    spot.direction[1] = 0.0f;
    spot.direction[2] = -1.0f;
    // The fields are written directly, so the box has to be recomputed before GetBounds is read.
    spot.UpdateBounds();
    // The light points down from height 0, so the box reaches from -20 up to 0 in z and keeps the
    // full 20 to each side. The byte comparison needs that top to be a positive zero.
    const f32 down[6] = {-20.0f, -20.0f, -20.0f, 20.0f, 20.0f, 0.0f};
    EXPECT_EQ(std::memcmp(spot.GetBounds(), down, sizeof down), 0);

    // The direction's length does not matter, nor its sign on an axis the cone can reach.
    spot.position[0] = 5.0f;
    spot.direction[0] = 3.0f;
    spot.direction[2] = 0.0f;
    spot.UpdateBounds();
    // Now the light at x = 5 points along +x: the box starts at 5 and ends at 5 + 20 = 25, while y
    // and z get the full radius both ways.
    const f32 along[6] = {5.0f, -20.0f, -20.0f, 25.0f, 20.0f, 20.0f};
    EXPECT_EQ(std::memcmp(spot.GetBounds(), along, sizeof along), 0);
}

TEST_F(LightTest, ASpotLightWithoutADirectionKeepsTheWholeSphereBox)
{
    EISpotLight spot;
    // With z cleared the direction is the zero vector. Dividing by its length would give NaN, and
    // a box of NaN fails every ordered comparison made with it, so the full sphere box is required
    // instead.
    spot.direction[2] = 0.0f;
    spot.UpdateBounds();
    const f32 sphere[6] = {-20.0f, -20.0f, -20.0f, 20.0f, 20.0f, 20.0f};
    EXPECT_EQ(std::memcmp(spot.GetBounds(), sphere, sizeof sphere), 0);
    for (u32 i = 0; i < 6; ++i)
        EXPECT_FALSE(std::isnan(spot.GetBounds()[i]));
}

TEST_F(LightTest, AnUnboundedLightHasTheUnboundedBox)
{
    EIPointLight light;
    light.bounded = 0;
    light.UpdateBounds();
    EXPECT_EQ(light.GetBounds()[0], -EILight::kMaxExtent);
    EXPECT_EQ(light.GetBounds()[5], EILight::kMaxExtent);
    // The ambient light gets the same box with no flag changed first.
    EIAmbLight ambient;
    ambient.UpdateBounds();
    EXPECT_EQ(ambient.GetBounds()[3], EILight::kMaxExtent);
}

TEST_F(LightTest, APortalLightTakesTheRadiusHeightAndIntensityOfItsPortalKind)
{
    // The radius and intensity depend on the kind and on whether the light's own room is 0. The
    // radii are 6, 7 and 12 for room 0 and 8, 14 and 24 otherwise; the intensity is 0.4 in every
    // row with another room. The height depends on the kind alone.
    struct Case {
        u32 kind;
        u32 ownRoom;
        f32 radius;
        f32 height;
        f32 intensity;
    } cases[] = {
        {2, 3, 8.0f, 2.5f, 0.4f},  {2, 0, 6.0f, 2.5f, 0.22f}, {1, 3, 14.0f, 2.0f, 0.4f},
        {0, 0, 7.0f, 2.0f, 0.24f}, {3, 0, 12.0f, 1.0f, 0.28f}, {3, 1, 24.0f, 1.0f, 0.4f},
    };
    for (const Case& c : cases) {
        // Declared before the light so that it is destroyed after it: the light keeps following
        // the portal it was given.
        Portal portal;
        portal.reservedA = c.kind;
        portal.at[0] = 10.0f;
        portal.at[1] = 6.0f;
        portal.at[2] = 0.5f;
        portal.locate = scenetest::RoomLocate;
        portal.locateContext = c.ownRoom;
        portal.locate2 = scenetest::RoomLocate;
        // Room 7 differs from every ownRoom in the table, so no row has the same room on both
        // sides.
        portal.locate2Context = 7;
        EIPortalPointLight light;
        light.SetPortal(&portal, 0);
        EXPECT_EQ(light.outerRadius, c.radius) << c.kind << "/" << c.ownRoom;
        EXPECT_FLOAT_EQ(light.intensity, c.intensity) << c.kind << "/" << c.ownRoom;
        EXPECT_FLOAT_EQ(light.position[0], 10.0f);
        // Side 0 stands 0.8 along the portal's +y: 6 + 0.8.
        EXPECT_FLOAT_EQ(light.position[1], 6.8f);
        // The height replaces the portal's own: at[2] = 0.5 is neither kept nor added.
        EXPECT_EQ(light.position[2], c.height);
        EXPECT_EQ(light.lightRoom, s32(c.ownRoom));
    }
}

TEST_F(LightTest, APortalLightOfAnotherKindKeepsItsValuesAndTheTransformedHeight)
{
    Portal portal;
    // No row of the kind table applies to 9, so the constructed radius of 7 stays and the height
    // is what the portal's matrix gives, 1.25.
    portal.reservedA = 9;
    portal.at[2] = 1.25f;
    EIPortalPointLight light;
    light.SetPortal(&portal, 0);
    EXPECT_EQ(light.outerRadius, 7.0f);
    EXPECT_EQ(light.position[2], 1.25f);
}

TEST_F(LightTest, ASideOnePortalLightStandsBehindTheWallAndSwapsTheRooms)
{
    Portal portal;
    portal.reservedA = 1;
    portal.turn = 1.5707964f;   // the portal's +y turns to -x
    portal.at[0] = 10.0f;
    portal.at[1] = 6.0f;
    portal.locate = scenetest::RoomLocate;
    portal.locateContext = 4;
    portal.locate2 = scenetest::RoomLocate;
    portal.locate2Context = 0;
    EIPortalPointLight light;
    light.SetPortal(&portal, 1);
    // Side 1 stands 0.8 along the portal's -y, which the quarter turn carries to +x: 10 + 0.8. The
    // turn is a rounded pi / 2, hence the tolerance.
    EXPECT_NEAR(light.position[0], 10.8f, 1e-5f);
    EXPECT_NEAR(light.position[1], 6.0f, 1e-5f);
    // The light's first side is now the portal's second. Its own room is therefore 0, and kind 1
    // takes radius 7 instead of 14.
    EXPECT_EQ(light.locateContext, 0u);
    EXPECT_EQ(light.locate2Context, 4u);
    EXPECT_EQ(light.lightRoom, 0);
    EXPECT_EQ(light.outerRadius, 7.0f) << "its own side is the outdoors";
    EXPECT_TRUE(light.IsOn());
}

TEST_F(LightTest, APortalLightWithBothSidesInOneRoomIsOffAndBlack)
{
    Portal portal;
    portal.locate = scenetest::RoomLocate;
    portal.locateContext = 2;
    portal.locate2 = scenetest::RoomLocate;
    portal.locate2Context = 2;
    EIPortalPointLight light;
    light.colour[0] = light.colour[1] = light.colour[2] = 0.9f;
    light.SetPortal(&portal, 0);
    EXPECT_FALSE(light.IsOn());
    // The colour starts at white, so reading black proves that GetLightParams wrote it.
    f32 direction[3], range = 0.0f, position[3], colour[3] = {1.0f, 1.0f, 1.0f};
    light.GetLightParams(direction, &range, position, colour);
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_EQ(colour[2], 0.0f);
    // The range handed out is a quarter of the outer radius. The own room is 2, so the radius is
    // the larger one, 14.
    EXPECT_EQ(range, 14.0f * 0.25f);

    // Only the portal changes. Update has to fetch its rooms again, find 2 and 0 on the two sides
    // and turn the light back on without another SetPortal.
    portal.locate2Context = 0;
    light.Update();
    EXPECT_TRUE(light.IsOn());
    light.enabled = 0;
    EXPECT_FALSE(light.IsOn());
    light.GetLightParams(direction, &range, position, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.9f * 0.4f) << "the colour does not depend on enabled; no tint";
}

TEST_F(LightTest, AWhiteOrBlackTintLeavesAPointLightsColourAlone)
{
    // The result is colour x intensity x tint for each channel; with intensity 2, the base (0.2,
    // 0.4, 0.3) becomes (0.4, 0.8, 0.6). An all-black tint counts as no tint, but a single zero
    // channel does count: the last row loses its red.
    struct Case {
        f32 tint[3];
        f32 colour[3];
    } cases[] = {
        {{1.0f, 1.0f, 1.0f}, {0.4f, 0.8f, 0.6f}},
        {{0.0f, 0.0f, 0.0f}, {0.4f, 0.8f, 0.6f}},
        {{1.0f, 0.5f, 0.5f}, {0.4f, 0.4f, 0.3f}},
        {{0.0f, 1.0f, 1.0f}, {0.0f, 0.8f, 0.6f}},
    };
    for (const Case& c : cases) {
        EIPointLight light;
        light.intensity = 2.0f;
        light.colour[0] = 0.2f;
        light.colour[1] = 0.4f;
        light.colour[2] = 0.3f;
        // Lowered first, since construction leaves it at 1 and SetTint could not be seen to raise
        // it.
        light.tintChanged = 0;
        light.SetTint(c.tint);
        EXPECT_EQ(light.tintChanged, 1u);
        // The nines show that a point light writes a zero direction and does not leave the
        // argument alone.
        f32 direction[3] = {9.0f, 9.0f, 9.0f}, range = 0.0f, position[3], colour[3];
        light.GetLightParams(direction, &range, position, colour);
        for (u32 i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(colour[i], c.colour[i]) << c.tint[0] << c.tint[1] << c.tint[2] << " channel " << i;
        EXPECT_EQ(direction[0], 0.0f);
        // A quarter of the default radius of 20, although GetRange returns the whole 20.
        EXPECT_EQ(range, 5.0f);
    }
}

TEST_F(LightTest, TheAmbientColourIsBlackWhileTheLightIsOff)
{
    EIAmbLight light;
    light.intensity = 0.5f;
    light.colour[1] = 0.6f;
    f32 out[3];
    // Colour times intensity: 0.6 x 0.5 = 0.3. The ambient light accepts null as the first
    // argument.
    light.GetAmbientColour(nullptr, out);
    EXPECT_FLOAT_EQ(out[1], 0.3f);
    light.enabled = 0;
    light.GetAmbientColour(nullptr, out);
    EXPECT_EQ(out[1], 0.0f);
}

// Every class with its fields away from their construction values.
void Dress(EILight& light)
{
    // The values differ from one another as well as from the defaults, so two fields swapped
    // between writing and reading would be noticed.
    light.nameId = 0x1234u;
    light.enabled = 0;
    light.flagA = 7;
    light.flagB = 9;
    light.wordC = 0xCAFEF00Du;
    light.intensity = 0.75f;
    light.colour[0] = 0.1f;
    light.colour[1] = 0.2f;
    light.colour[2] = 0.3f;
}

void ExpectLightFields(const EILight& a, const EILight& b)
{
    EXPECT_EQ(a.nameId, b.nameId);
    EXPECT_EQ(a.enabled, b.enabled);
    EXPECT_EQ(a.flagA, b.flagA);
    EXPECT_EQ(a.flagB, b.flagB);
    EXPECT_EQ(a.wordC, b.wordC);
    // Exact equality is right for these floats: storing moves their bits and does no arithmetic.
    EXPECT_EQ(a.intensity, b.intensity);
    EXPECT_EQ(std::memcmp(a.colour, b.colour, sizeof a.colour), 0);
}

TEST_F(LightTest, EveryLightClassComesBackThroughAnObjectGraph)
{
    EIAmbLight ambient;
    Dress(ambient);
    EIAmbLight* ambientCopy = RoundTrip(ambient);
    ASSERT_NE(ambientCopy, nullptr);
    ExpectLightFields(*ambientCopy, ambient);
    // RoundTrip hands over ownership, so each copy is destroyed once its fields have been
    // compared. The ASSERT before it stops the test on a null copy.
    ambientCopy->Destroy();

    EIDirLight sun;
    Dress(sun);
    sun.direction[0] = 0.6f;
    sun.direction[2] = -0.8f;
    EIDirLight* sunCopy = RoundTrip(sun);
    ASSERT_NE(sunCopy, nullptr);
    ExpectLightFields(*sunCopy, sun);
    EXPECT_EQ(std::memcmp(sunCopy->direction, sun.direction, sizeof sun.direction), 0);
    sunCopy->Destroy();

    EIPointAmbLight glow;
    Dress(glow);
    glow.position[1] = 3.0f;
    glow.innerRadius = 2.0f;
    glow.outerRadius = 5.0f;
    glow.bounded = 0;
    EIPointAmbLight* glowCopy = RoundTrip(glow);
    ASSERT_NE(glowCopy, nullptr);
    ExpectLightFields(*glowCopy, glow);
    EXPECT_EQ(glowCopy->position[1], 3.0f);
    EXPECT_EQ(glowCopy->innerRadius, 2.0f);
    EXPECT_EQ(glowCopy->outerRadius, 5.0f);
    EXPECT_EQ(glowCopy->bounded, 0u);
    glowCopy->Destroy();

    EIPointLight point;
    Dress(point);
    const f32 at[3] = {6.5f, 2.25f, 1.5f};
    point.SetPosition(at);
    point.innerRadius = 1.0f;
    point.outerRadius = 12.0f;
    // The position serves as a tint only because it is not white; the copy must come back with the
    // default of 1.
    point.SetTint(at);   // the tint is not stored
    EIPointLight* pointCopy = RoundTrip(point);
    ASSERT_NE(pointCopy, nullptr);
    ExpectLightFields(*pointCopy, point);
    EXPECT_EQ(std::memcmp(pointCopy->position, at, sizeof at), 0);
    EXPECT_EQ(pointCopy->outerRadius, 12.0f);
    EXPECT_EQ(pointCopy->innerRadius, 1.0f);
    EXPECT_EQ(pointCopy->tint[0], 1.0f);
    EXPECT_EQ(pointCopy->tileX, 0) << "the tile is not stored; a point light's read does not place it";
    pointCopy->Destroy();

    EIPortalPointLight portal;
    Dress(portal);
    portal.outerRadius = 24.0f;
    portal.SetPosition(at);
    EIPortalPointLight* portalCopy = RoundTrip(portal);
    ASSERT_NE(portalCopy, nullptr);
    ExpectLightFields(*portalCopy, portal);
    EXPECT_EQ(std::memcmp(portalCopy->position, at, sizeof at), 0);
    EXPECT_EQ(portalCopy->outerRadius, 24.0f);
    // The tile follows from the stored position: 6.5 gives 6 and 2.25 gives 2.
    EXPECT_EQ(portalCopy->tileX, 6) << "read through SetPosition";
    EXPECT_EQ(portalCopy->tileY, 2);
    EXPECT_EQ(portalCopy->portal, nullptr);
    portalCopy->Destroy();

    EISpotLight spot;
    Dress(spot);
    spot.direction[0] = 1.0f;
    spot.position[2] = 2.0f;
    spot.innerAngle = 0.25f;
    spot.outerAngle = 0.5f;
    spot.outerRadius = 9.0f;
    spot.bounded = 0;
    EISpotLight* spotCopy = RoundTrip(spot);
    ASSERT_NE(spotCopy, nullptr);
    ExpectLightFields(*spotCopy, spot);
    EXPECT_EQ(std::memcmp(spotCopy->direction, spot.direction, sizeof spot.direction), 0);
    EXPECT_EQ(spotCopy->position[2], 2.0f);
    EXPECT_EQ(spotCopy->innerAngle, 0.25f);
    EXPECT_EQ(spotCopy->outerAngle, 0.5f);
    EXPECT_EQ(spotCopy->outerRadius, 9.0f);
    EXPECT_EQ(spotCopy->bounded, 0u);
    spotCopy->Destroy();
}

TEST_F(LightTest, ThePointLightBodyIsBigEndianInItsOrder)
{
    EIPointLight light;
    // Any non-zero value is written as 1, so the 5 becomes the first byte of the light part; flagA
    // and flagB keep their 2 and 3.
    light.enabled = 5;
    light.flagA = 2;
    light.flagB = 3;
    light.intensity = 2.0f;
    light.wordC = 0x01020304u;
    light.position[0] = 1.0f;
    // A negative radius goes out unchanged: Write does not clamp it.
    light.outerRadius = -2.0f;
    EMemoryStream stream;
    light.Write(stream);
    const std::vector<u8> bytes = Bytes(stream);
    // In order: three flag bytes, the intensity, the colour, wordC, the position, the inner and
    // outer radius, and the bounded byte, 44 bytes after the instance part. Reordering any of them
    // changes the stored format.
    ASSERT_EQ(bytes.size(), EInstance::kBodyBytes + 3 + 4 + 12 + 4 + 12 + 8 + 1);
    const u8* body = bytes.data() + EInstance::kBodyBytes;
    const u8 expected[] = {1, 2, 3, 0x40, 0, 0, 0, 0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0,
                           1, 2, 3, 4, 0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x41, 0x20, 0, 0,
                           0xC0, 0, 0, 0, 1};
    // The sizes have to agree before memcmp, which would otherwise read past the shorter of the
    // two.
    ASSERT_EQ(sizeof expected, bytes.size() - EInstance::kBodyBytes);
    EXPECT_EQ(std::memcmp(body, expected, sizeof expected), 0);
}

TEST_F(LightTest, ABodyOfVersionOneLeavesTheLightAsConstructed)
{
    EISpotLight source;
    Dress(source);
    source.outerAngle = 1.0f;
    EMemoryStream stream;
    source.Write(stream);
    const std::vector<u8> bytes = Bytes(stream);
    EISpotLight light;
    // The light classes are at version 0, so a body marked 1 is not taken: neither EILight nor
    // EISpotLight changes a field, though the bytes themselves are complete.
    ReadAtVersion(light, bytes, 1);
    EXPECT_EQ(light.nameId, 0x1234u) << "the instance part is of its own version";
    EXPECT_EQ(light.enabled, 1u);
    EXPECT_EQ(light.flagA, 1u);
    EXPECT_EQ(light.wordC, 0u);
    EXPECT_EQ(light.intensity, 1.0f);
    EXPECT_FLOAT_EQ(light.outerAngle, 45.0f * 0.017453292f);

    // The same bytes at version 0 are taken in full, which shows that the version alone made the
    // difference above.
    EISpotLight taken;
    ReadAtVersion(taken, bytes, 0);
    EXPECT_EQ(taken.wordC, 0xCAFEF00Du);
    EXPECT_EQ(taken.outerAngle, 1.0f);
}

TEST_F(LightTest, ABodyCutShortLeavesTheCutClassAndThoseAfterItAlone)
{
    EIDirLight source;
    Dress(source);
    // The source points along +x and a new light along -z, so a direction that was only partly
    // read would show in element 0 or 2.
    source.direction[0] = 1.0f;
    source.direction[2] = 0.0f;
    EMemoryStream stream;
    source.Write(stream);
    const std::vector<u8> whole = Bytes(stream);
    // The end of the EILight part: 3 flag bytes, 4 for the intensity, 12 for the colour and 4 for
    // wordC, 23 bytes after the instance part. The direction follows.
    const u32 lightEnd = EInstance::kBodyBytes + 3 + 4 + 12 + 4;
    // The instance part is whole at every length and the last byte is missing at every length.
    // Each class is taken whole or not at all: one byte short of lightEnd leaves the intensity at
    // 1, and a cut after two of the three direction floats still leaves the direction as
    // constructed.
    for (u32 length = EInstance::kBodyBytes; length < whole.size(); ++length) {
        const std::vector<u8> cut(whole.begin(), whole.begin() + length);
        EIDirLight light;
        ReadAtVersion(light, cut, 0);
        EXPECT_EQ(light.direction[0], 0.0f) << length;
        EXPECT_EQ(light.direction[2], -1.0f) << length;
        EXPECT_EQ(light.wordC, length >= lightEnd ? 0xCAFEF00Du : 0u) << length;
        EXPECT_EQ(light.intensity, length >= lightEnd ? 0.75f : 1.0f) << length;
    }
}

TEST_F(LightTest, APlainFileStreamReadsTheSameBody)
{
    EISpotLight source;
    Dress(source);
    source.position[1] = 4.0f;
    source.outerAngle = 0.75f;
    EMemoryStream stream;
    source.Write(stream);
    const s16 saved[2] = {EInstance::sClassRecord.loadedVersion, EILight::sClassRecord.loadedVersion};
    const s16 savedSpot = EISpotLight::sClassRecord.loadedVersion;
    // A bare body is read without the graph around it, so the test states the versions itself: 1
    // for the instance part and 0 for both light classes.
    EInstance::sClassRecord.loadedVersion = 1;
    EILight::sClassRecord.loadedVersion = 0;
    EISpotLight::sClassRecord.loadedVersion = 0;
    streamtest::ByteStream file(Bytes(stream));
    EISpotLight light;
    light.ReadFromFile(file);
    // Put back straight after the read, because the records are shared by all tests.
    EInstance::sClassRecord.loadedVersion = saved[0];
    EILight::sClassRecord.loadedVersion = saved[1];
    EISpotLight::sClassRecord.loadedVersion = savedSpot;
    ExpectLightFields(light, source);
    EXPECT_EQ(light.position[1], 4.0f);
    EXPECT_EQ(light.outerAngle, 0.75f);
}

TEST_F(LightTest, APositionBeyondAnyTileIsHeldAtTheEndsOfTheTileRange)
{
    // Positions come from level files: no float may make the tile conversion undefined.
    EIPortalPointLight light;
    // Both values lie far outside a 32-bit integer, and in C++ converting such a float is
    // undefined, so the range has to be applied before the conversion.
    const f32 far[3] = {1.279e18f, -1.0e30f, 0.0f};
    light.SetPosition(far);
    // The largest float below 2^31: floats there are 128 apart, so 2147483648 - 128. The lower
    // end, -2^31, is itself a float and is reached exactly.
    EXPECT_EQ(light.tileX, 2147483520);
    // Written as a subtraction because 2147483648 does not fit in an int before the minus sign is
    // applied.
    EXPECT_EQ(light.tileY, -2147483647 - 1);
    const f32 nan = std::nanf("");
    // NaN fails every ordered comparison, so limits alone may let it through; it must give tile 0.
    // The tile was 2147483520 before this call, so the 0 is freshly written, and y still converts
    // normally from 3.5 to 3.
    const f32 unknown[3] = {nan, 3.5f, 0.0f};
    light.SetPosition(unknown);
    EXPECT_EQ(light.tileX, 0);
    EXPECT_EQ(light.tileY, 3);
}

} // namespace light_test
