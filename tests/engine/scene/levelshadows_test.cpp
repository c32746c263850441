// The level's shadows in its room passes: square floor shadows under indoor models, blob shadows under the
// casters (their own draw outdoors, the shadow quad indoors), projected shadows of the outdoor models, and
// the shadow quad the level records when it is made. The walk runs without a camera, so nothing is culled;
// a camera-less walk measures rooms from the origin looking along y.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "heap_test_support.h"
#include "material/e_rshader.h"
#include "scene/e_level.h"
#include "scene_probes.h"

namespace levelshadows_test {

using scenetest::Probe;

// A device that notes the calls the shadows make: opacity, matrices (the first one's scale and
// translation), light blocks and lists called.
class ShadowDevice : public ERenderDevice {
public:
    struct Call {
        std::string what;
        f32         values[6] = {0, 0, 0, 0, 0, 0};
        const void* list = nullptr;
    };

    void SetOpacity(f32 opacity) override
    {
        Call c{"alpha"};
        c.values[0] = opacity;
        calls.push_back(c);
    }
    void SetMatrices(const EMatrix4* matrices, u32 count) override
    {
        Call c{"matrix"};
        if (matrices && count) {
            c.values[0] = matrices->At(0, 0);
            c.values[1] = matrices->At(1, 1);
            c.values[2] = matrices->At(2, 2);
            c.values[3] = matrices->At(3, 0);
            c.values[4] = matrices->At(3, 1);
            c.values[5] = matrices->At(3, 2);
        }
        c.list = matrices;
        calls.push_back(c);
    }
    void CallList(ERenderList* list) override
    {
        Call c{"quad"};
        c.list = list;
        calls.push_back(c);
    }
    void SetLights(const ELightBlock* lights) override
    {
        Call c{"lights"};
        c.list = lights;
        calls.push_back(c);
    }

    u32 Count(const std::string& what) const
    {
        u32 n = 0;
        for (const Call& c : calls)
            n += c.what == what;
        return n;
    }
    const Call* Last(const std::string& what) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->what == what)
                return &*it;
        return nullptr;
    }

    std::vector<Call> calls;
};

// A model or caster that says where it stands and counts its own shadow draws.
class Caster : public Probe {
public:
    void DrawShadow(ERenderContext*) override { ++shadows; }
    void GetShadowCenter(f32* out) const override
    {
        for (u32 i = 0; i < 3; ++i)
            out[i] = centre[i];
    }
    void GetPosition(f32* out) const override
    {
        for (u32 i = 0; i < 3; ++i)
            out[i] = position[i];
    }

    u32 shadows = 0;
    f32 centre[3] = {0.0f, 0.0f, 0.0f};
    f32 position[3] = {0.0f, 0.0f, 0.0f};
};

class LevelShadowsTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        ASSERT_NE(gRenderer, nullptr);
        EInstance::SetActiveView(0);
        mAlpha = ERLevel::sSquareShadowAlpha;
    }
    void TearDown() override { ERLevel::sSquareShadowAlpha = mAlpha; }

    // Two rooms with room instances; room 1's box gives a camera-less cut height of 4 unless `cutBelow`.
    void MakeRooms(ERLevel& level, bool cutAbove)
    {
        level.SetRoomCount(2);
        mRoom0.flags |= EInstance::kRoomInstance;
        mRoom1.flags |= EInstance::kRoomInstance;
        mRoom0.InRoom(0);
        mRoom1.InRoom(1);
        const f32 near[6] = {3.0f, 10.0f, 0.0f, 5.0f, 20.0f, 3.0f};
        const f32 far[6] = {3.0f, 30.0f, 0.0f, 5.0f, 40.0f, 3.0f};
        mRoom1.SetBounds(cutAbove ? far : near);
        ASSERT_TRUE(level.AddInstance(&mRoom0));
        ASSERT_TRUE(level.AddInstance(&mRoom1));
    }

    // Gives the level a shader of each shadow kind that is wanted (taken back by Forget).
    void GiveShaders(ERLevel& level, bool square, bool circle)
    {
        if (square)
            level.shadowSquare = mSquare = new ERShader();
        if (circle)
            level.shadowCircle = mCircle = new ERShader();
    }
    void Forget(ERLevel& level)
    {
        level.shadowSquare = nullptr;
        level.shadowCircle = nullptr;
        delete mSquare;
        delete mCircle;
        mSquare = mCircle = nullptr;
        level.RemoveAll();
    }

    Probe     mRoom0, mRoom1;
    ERShader* mSquare = nullptr;
    ERShader* mCircle = nullptr;
    f32       mAlpha = 0.0f;
};

TEST_F(LevelShadowsTest, TheShadowQuadIsTheUnitSquareAroundTheOriginRecordedWhenTheLevelIsMade)
{
    ERLevel level;
    EXPECT_NE(level.GetShadowQuad(), nullptr);
    const f32 corners[4][2] = {{-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    const f32 uvs[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(ERLevel::kShadowQuadPositions[4 * i], corners[i][0]);
        EXPECT_EQ(ERLevel::kShadowQuadPositions[4 * i + 1], corners[i][1]);
        EXPECT_EQ(ERLevel::kShadowQuadPositions[4 * i + 2], 0.0f);
        EXPECT_EQ(ERLevel::kShadowQuadUvs[2 * i], uvs[i][0]);
        EXPECT_EQ(ERLevel::kShadowQuadUvs[2 * i + 1], uvs[i][1]);
    }
}

TEST_F(LevelShadowsTest, ASquareShadowIsTheBoxTimesTheSizeFactorAtItsAlphaOnlyForModelsOnTheirFloor)
{
    ERLevel level;
    MakeRooms(level, false);
    GiveShaders(level, true, false);
    // A 2 x 4 box standing on its floor, and one whose position is half a unit above it.
    Caster standing, raised;
    const f32 box[6] = {1.0f, 2.0f, 0.0f, 3.0f, 6.0f, 1.0f};
    for (Caster* c : {&standing, &raised}) {
        c->flags |= EInstance::kRoomListed;
        c->InRoom(1);
        c->SetBounds(box);
    }
    standing.position[2] = 0.4f;    // the tolerance itself still counts as on the floor
    raised.position[2] = 0.5f;
    ASSERT_TRUE(level.AddInstance(&standing));
    ASSERT_TRUE(level.AddInstance(&raised));

    ShadowDevice device;
    device.BeginList(1);
    level.Render(&device);
    device.EndList();
    EXPECT_EQ(device.Count("quad"), 1u) << "only the model on its floor casts a square";
    const ShadowDevice::Call* quad = nullptr;
    const ShadowDevice::Call* matrix = nullptr;
    f32 alphaAtQuad = -1.0f, alpha = 1.0f;
    for (const auto& c : device.calls) {
        if (c.what == "alpha")
            alpha = c.values[0];
        if (c.what == "matrix")
            matrix = &c;
        if (c.what == "quad" && !quad) {
            quad = &c;
            alphaAtQuad = alpha;
            ASSERT_NE(matrix, nullptr);
            const f32 expected[6] = {2.7f, 5.4f, 1.35f, 2.0f, 4.0f, 0.0f};
            for (u32 i = 0; i < 6; ++i)
                EXPECT_NEAR(matrix->values[i], expected[i], 1e-5f) << i;
        }
    }
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->list, level.GetShadowQuad());
    EXPECT_FLOAT_EQ(alphaAtQuad, 0.35f);
    EXPECT_EQ(alpha, 1.0f) << "the room pass goes on at full alpha";
    EXPECT_EQ(raised.shadows + standing.shadows, 0u) << "indoor models do not draw their own shadow";
    Forget(level);
}

TEST_F(LevelShadowsTest, TheSquareAlphaAndSizeAreGlobalsTheShadowsRead)
{
    ERLevel level;
    MakeRooms(level, false);
    GiveShaders(level, true, false);
    Caster model;
    model.flags |= EInstance::kRoomListed;
    model.InRoom(1);
    const f32 box[6] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    model.SetBounds(box);
    ASSERT_TRUE(level.AddInstance(&model));
    ERLevel::sSquareShadowAlpha = 0.6f;
    ShadowDevice device;
    device.BeginList(1);
    level.Render(&device);
    device.EndList();
    bool seen = false;
    for (const auto& c : device.calls)
        seen |= c.what == "alpha" && c.values[0] == 0.6f;
    EXPECT_TRUE(seen);
    Forget(level);
}

TEST_F(LevelShadowsTest, WithoutTheSquareShaderBlobShadowsStillDrawButNoSquares)
{
    ERLevel level;
    MakeRooms(level, false);
    GiveShaders(level, false, true);
    Caster model, character;
    model.flags |= EInstance::kRoomListed;
    model.InRoom(1);
    character.flags |= EInstance::kShadowCaster;
    character.InRoom(1);
    character.centre[0] = 4.0f;
    character.centre[1] = 15.0f;
    character.centre[2] = 0.25f;
    ASSERT_TRUE(level.AddInstance(&model));
    ASSERT_TRUE(level.AddInstance(&character));
    ShadowDevice device;
    device.BeginList(1);
    level.Render(&device);
    device.EndList();
    ASSERT_EQ(device.Count("quad"), 1u) << "the blob, and no square";
    // The blob's matrix only moves the quad to the shadow centre.
    const ShadowDevice::Call* matrix = nullptr;
    for (const auto& c : device.calls) {
        if (c.what == "quad")
            break;
        if (c.what == "matrix")
            matrix = &c;
    }
    ASSERT_NE(matrix, nullptr);
    const f32 expected[6] = {1.0f, 1.0f, 1.0f, 4.0f, 15.0f, 0.25f};
    for (u32 i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(matrix->values[i], expected[i]) << i;
    EXPECT_EQ(character.shadows, 0u) << "indoors the level draws the blob, not the caster";
    Forget(level);
}

TEST_F(LevelShadowsTest, BlobShadowsFollowTheCastersRoomItsCutAndItsAnimatedFlag)
{
    struct Case {
        const char* name;
        s32         room;
        bool        cutAbove;      // room 1 cut above the floor
        bool        animated;
        u32         quads;         // the level's blob quads
        u32         own;           // the caster's own shadow draws
    };
    const Case cases[] = {
        {"outdoors: the caster draws its own", 0, false, false, 0, 1},
        {"outdoors, animated", 0, false, true, 0, 0},
        {"indoors, room cut below the floor", 1, false, false, 1, 0},
        {"indoors, room cut above the floor", 1, true, false, 0, 0},
        {"indoors, animated", 1, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ERLevel level;
        MakeRooms(level, c.cutAbove);
        GiveShaders(level, false, true);
        Caster character;
        character.flags |= EInstance::kShadowCaster;
        if (c.animated)
            character.flags |= EInstance::kAnimated;
        character.InRoom(c.room);
        ASSERT_TRUE(level.AddInstance(&character));
        ShadowDevice device;
        device.BeginList(1);
        level.Render(&device);
        device.EndList();
        if (c.room == 1) {
            EXPECT_EQ(level.GetRoomCut(1) > 0.0f, c.cutAbove);
        }
        EXPECT_EQ(device.Count("quad"), c.quads);
        EXPECT_EQ(character.shadows, c.own);
        Forget(level);
    }
}

TEST_F(LevelShadowsTest, OutdoorModelsDrawTheirProjectedShadowsAfterTheShadowMatrixIsLoadedOnce)
{
    ERLevel level;
    MakeRooms(level, false);
    Caster a, b, indoor;
    for (Caster* c : {&a, &b, &indoor})
        c->flags |= EInstance::kRoomListed;
    a.InRoom(0);
    b.InRoom(0);
    indoor.InRoom(1);
    for (Caster* c : {&a, &b, &indoor})
        ASSERT_TRUE(level.AddInstance(c));
    ShadowDevice device;
    device.BeginList(1);
    level.Render(&device);
    device.EndList();
    EXPECT_EQ(a.shadows, 1u);
    EXPECT_EQ(b.shadows, 1u);
    EXPECT_EQ(indoor.shadows, 0u);
    u32 shadowMatrices = 0;
    for (const auto& c : device.calls)
        shadowMatrices += c.what == "matrix" && c.list == &level.renderContext.shadowMatrix;
    EXPECT_EQ(shadowMatrices, 1u);
    Forget(level);
}

TEST_F(LevelShadowsTest, TheProjectedRectangleReachesAlongTheLightSoACameraThatSeesOnlyTheShadowStillDrawsIt)
{
    // Light falling towards +x at 45 degrees: a 1-unit model 2 high throws its shadow 2 units along x. A
    // camera that sees the ground from x 2.5 on keeps the model (its rectangle reaches 3); one that sees it
    // from x 4.5 on drops it.
    ERLevel level;
    MakeRooms(level, false);
    Caster model;
    model.flags |= EInstance::kRoomListed;
    model.InRoom(0);
    const f32 box[6] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f};
    model.SetBounds(box);
    ASSERT_TRUE(level.AddInstance(&model));
    const f32 light[3] = {0.70710678f, 0.0f, -0.70710678f + ERLevel::kShadowBias};
    ERLevel::ShadowDirection(light, level.renderContext.shadowDirection);
    EXPECT_NEAR(level.renderContext.shadowDirection[0], 0.70710678f, 1e-5f);
    ShadowDevice device;
    device.BeginList(1);
    level.renderContext.device = &device;
    // Looking straight down from 10 up with a 90-degree view: the ground seen is x0 - 10 .. x0 + 10.
    EViewCamera camera;
    camera.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    camera.SetLookAt({12.5f, 0.0f, 10.0f}, {12.5f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    level.renderContext.camera = &camera;
    level.DrawProjectedShadows(level.GetRoomList(0));
    EXPECT_EQ(model.shadows, 1u);
    camera.SetLookAt({14.5f, 0.0f, 10.0f}, {14.5f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    level.DrawProjectedShadows(level.GetRoomList(0));
    EXPECT_EQ(model.shadows, 1u);
    device.EndList();
    level.renderContext.camera = nullptr;
    Forget(level);
}

} // namespace levelshadows_test
