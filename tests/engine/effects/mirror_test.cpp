// The planar mirror: its reflection, quad, reference axis, the device calls of Begin and End, and the
// camera's view saved and restored once per pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/e_mirror.h"
#include "graphics/e_camera.h"
#include "graphics/e_rendercommand.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "heap_test_support.h"
#include "material/e_rshader.h"
#include "material_builders.h"
#include "resource/e_resourcesets.h"
#include "resource_test_support.h"   // the loader stops after each case
#include "sdk_os.h"
#include "stream_test_support.h"
#include "math/e_matrix.h"
#include "math/e_vector.h"

namespace mirror_test {

// A device that names the calls made on it, with the projection and the strips it was given.
class CallLog : public ERenderDevice {
public:
    void SetTexture(ETexture*, u32 stage) override { Add("SetTexture " + std::to_string(stage)); }
    void SetStates(u32 bits) override { Add("SetStates " + std::to_string(bits)); }
    void SetStates2(u32 bits, u32 value) override { Add("SetStates2 " + std::to_string(bits) + " " + std::to_string(value)); }
    // The four small arguments are written as digits side by side, so 2, 2, 2, 1 is logged as
    // "2221". The last two arguments are left out of the log and no case checks them.
    void SetBlendEquation(u8 a, u8 b, u8 c, u8 d, u16, f32) override
    {
        Add("SetBlendEquation " + std::to_string(a) + std::to_string(b) + std::to_string(c) + std::to_string(d));
    }
    void SetDepthState(u8 enable, u8 compare, u8 write) override
    {
        Add("SetDepthState " + std::to_string(enable) + std::to_string(compare) + std::to_string(write));
    }
    void SetAlphaTest(u8 enable, u8 compare, u32, f32) override
    {
        Add("SetAlphaTest " + std::to_string(enable) + std::to_string(compare));
    }
    void SetStageOption(u32, u16) override { Add("SetStageOption"); }
    // Only one coordinate of each corner and the depth are logged. std::to_string prints six
    // decimals, which is why the expected text reads "0.000000 1.000000 0.000000".
    void DrawRect(const f32* c0, const f32* c1, const f32*, const f32*, const f32*, f32 depth) override
    {
        Add("DrawRect " + std::to_string(c0[0]) + " " + std::to_string(c1[1]) + " " + std::to_string(depth));
    }
    // The matrix is copied, since the caller's may be gone or changed by the time a case compares
    // it.
    void SetProjectionMatrix(const EMatrix4* m) override
    {
        projections.push_back(*m);
        Add("SetProjectionMatrix");
    }
    void SetIdentityMatrix() override { Add("SetIdentityMatrix"); }
    void SetViewMatrix(const EMatrix4*) override { Add("SetViewMatrix"); }
    // This call and the viewport leave no trace in the log, so the expected sequences below do not
    // mention them.
    void SetCameraMatrix(const EMatrix4*) override {}
    void SetViewport(const f32*) override {}
    // The vertices are copied for later checks. In the cases below the first strip is the outline
    // from Begin, and a second one is the surface from End.
    void DrawVertexStrip(const void* v, u32 n) override
    {
        const ERenderVertex* r = static_cast<const ERenderVertex*>(v);
        strips.emplace_back(r, r + n);
        Add("DrawVertexStrip " + std::to_string(n));
    }
    void FillDepthRect(f32, f32, f32, f32, f32 depth) override { Add("FillDepthRect " + std::to_string(depth)); }

    void Add(std::string call) { calls.push_back(std::move(call)); }

    std::vector<std::string>                calls;
    std::vector<EMatrix4>                   projections;
    std::vector<std::vector<ERenderVertex>> strips;
};

class Mirror : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        // This pointer is static and outlives a case, so it is cleared to give each case the same
        // start.
        ERenderer::sPlayList = nullptr;
    }
    // The order of the corners matters as well as their places: it fixes which way the mirror's
    // normal points.
    static void Corners(EMirror& m, const std::vector<std::vector<f32>>& corners)
    {
        for (u32 i = 0; i < corners.size(); ++i)
            m.SetCorner(i, corners[i].data());
    }
    static EVector3 Reflect(const EMirror& m, EVector3 p)
    {
        EVector3 out;
        EMatrix4::TransformPoint(out, p, *m.GetReflection());
        return out;
    }
};

// The reflection is computed in floating point, so points are compared within 1e-5 and not
// exactly.
void ExpectNear(const EVector3& a, const EVector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(Mirror, AMirrorInTheYZPlaneNegatesX)
{
    EMirror m;
    Corners(m, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}});
    m.ComputeReflection();
    ExpectNear(Reflect(m, {2, 3, 4}), {-2, 3, 4});
    EXPECT_EQ(m.GetReferenceAxis(), 2u);
}

TEST_F(Mirror, ATiltedMirrorKeepsItsPlaneAndTurnsItsNormalOver)
{
    EMirror m;
    // The plane x + y = 2 (normal (1, 1, 0) / sqrt 2 by the corner order), through (1, 1, 0).
    Corners(m, {{1, 1, 0}, {0, 2, 0}, {0, 2, 1}, {1, 1, 1}});
    m.ComputeReflection();
    // This point satisfies x + y = 2, so it must not move. For (2, 2, 3) below, the distance to
    // the plane is (2 + 2 - 2) / sqrt 2 = sqrt 2. Going back twice that along the normal takes 2
    // off both x and y, giving (0, 0, 3).
    ExpectNear(Reflect(m, {2, 0, 5}), {2, 0, 5});   // on the plane
    ExpectNear(Reflect(m, {1, 1, 0}), {1, 1, 0});
    ExpectNear(Reflect(m, {2, 2, 3}), {0, 0, 3});   // one unit of sqrt 2 in front goes behind
}

TEST_F(Mirror, ANormalAlmostOppositeZIsBuiltAboutY)
{
    EMirror m;
    // Corners in the plane z = 3 wound so that the normal is (0, 0, -1).
    Corners(m, {{0, 0, 3}, {0, 1, 3}, {1, 1, 3}, {1, 0, 3}});
    m.ComputeReflection();
    // The other mirror uses axis 2. Here the normal lies along z, and a cross product of parallel
    // vectors has no length to normalise, so axis 1 is used instead and the loop below looks for
    // NaN. Across z = 3, a point at z = 5 lands on 2 * 3 - 5 = 1.
    EXPECT_EQ(m.GetReferenceAxis(), 1u);
    ExpectNear(Reflect(m, {1, 2, 5}), {1, 2, 1});
    for (f32 value : m.GetReflection()->m)
        EXPECT_FALSE(std::isnan(value));
}

TEST_F(Mirror, TheQuadTakesCornersInStripOrder)
{
    EMirror m;
    Corners(m, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    m.BuildQuad();
    const ERenderVertex* q = m.GetQuad();
    ASSERT_NE(q, nullptr);
    // A strip forms its triangles from records 0, 1, 2 and 1, 2, 3. Swapping the last two corners
    // makes these cover the square, where the plain order 0, 1, 2, 3 would overlap them and leave
    // a part open. The corners form a unit square, so the texture coordinates equal the positions.
    const f32 expected[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};   // corners 0, 1, 3, 2
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(q[i].position[0], expected[i][0]) << i;
        EXPECT_EQ(q[i].position[1], expected[i][1]) << i;
        EXPECT_EQ(q[i].position[3], 1.0f);
        EXPECT_EQ(q[i].uv[0], expected[i][0]);
        EXPECT_EQ(q[i].uv[1], expected[i][1]);
        EXPECT_EQ(q[i].colour[3], 255u);
        EXPECT_EQ(q[i].colour[0], 0u);
    }
}

TEST_F(Mirror, TheMaskProjectionNarrowsTheFieldOfViewByTheScreensShape)
{
    EMatrix4 mask, expected;
    // The field of view is scaled by height over width: 448 / 640 = 0.7, and 45 * 0.7 = 31.5
    // degrees. A size of 0 by 0 has no such ratio, so the angle is then used unscaled.
    EMirror::MaskProjection(mask, 45.0f, 640, 448, 4.0f / 3.0f);
    EMatrix4::SetPerspective(expected, 31.5f, 4.0f / 3.0f, 0.0001f, 1000.0f);
    for (u32 i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(mask.m[i], expected.m[i]) << i;
    EMirror::MaskProjection(mask, 45.0f, 0, 0, 4.0f / 3.0f);
    EMatrix4::SetPerspective(expected, 45.0f, 4.0f / 3.0f, 0.0001f, 1000.0f);
    EXPECT_FLOAT_EQ(mask.m[0], expected.m[0]) << "no size: the field of view as it is";
}

TEST_F(Mirror, BeginMasksTheOutlineAndEndRestoresTheViewAndTheDepth)
{
    EViewCamera camera;
    camera.SetLookAt(EVector3{5, 1, 2}, EVector3{0, 1, 2}, EVector3{0, 0, 1});
    // A copy is needed because Begin replaces the camera's view. End has to bring back exactly
    // this one.
    const EMatrix4 view = camera.GetViewMatrix();
    EMirror m;
    Corners(m, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}});
    CallLog device;

    m.Begin(&camera, &device);
    // Were the view saved again here, the reflected view would overwrite the original and End
    // could not restore it. The single strip counted below also shows that the outline is not
    // drawn twice.
    m.Begin(&camera, &device);   // a second Begin changes nothing
    EXPECT_TRUE(m.IsActive());
    const std::vector<std::string> states = {"SetTexture 0",      "SetStates 0",     "SetStates2 72 0",
                                             "SetBlendEquation 2221", "SetDepthState 110", "SetAlphaTest 05",
                                             "SetStageOption"};
    std::vector<std::string> begin = states;
    for (const char* call : {"DrawRect 0.000000 1.000000 0.000000", "SetProjectionMatrix", "SetIdentityMatrix",
                             "DrawVertexStrip 4"})
        begin.push_back(call);
    ASSERT_GE(device.calls.size(), begin.size());
    // Only the start of the log is compared in order. What follows comes from applying the camera,
    // and of that only SetViewMatrix is looked for.
    EXPECT_EQ(std::vector<std::string>(device.calls.begin(), device.calls.begin() + long(begin.size())), begin);
    EXPECT_NE(std::find(device.calls.begin() + long(begin.size()), device.calls.end(), "SetViewMatrix"),
              device.calls.end())
        << "the camera applied with the reflected view";
    EXPECT_EQ(device.strips.size(), 1u);
    EMatrix4 mask;
    EMirror::MaskProjection(mask, 45.0f, gRenderer->GetWidth(), gRenderer->GetHeight(), gRenderer->GetAspectRatio());
    EXPECT_EQ(std::vector<f32>(device.projections[0].m, device.projections[0].m + 16),
              std::vector<f32>(mask.m, mask.m + 16));

    // The camera sees (2, 3, 4) where it saw (-2, 3, 4).
    EVector3 seen, mirrored;
    // The mirror lies in the plane x = 0, so reflecting swaps the sign of x. The camera's new view
    // must therefore take (2, 3, 4) to where the old one took (-2, 3, 4).
    EMatrix4::TransformPoint(seen, EVector3{2, 3, 4}, camera.GetViewMatrix());
    EMatrix4::TransformPoint(mirrored, EVector3{-2, 3, 4}, view);
    ExpectNear(seen, mirrored);

    // The log is emptied so that the checks below see only what End does.
    device.calls.clear();
    m.End(&camera, &device);
    m.End(&camera, &device);   // a second End changes nothing
    EXPECT_FALSE(m.IsActive());
    for (u32 i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(camera.GetViewMatrix().m[i], view.m[i]) << i;
    ASSERT_FALSE(device.calls.empty());
    EXPECT_EQ(device.calls.back(), "FillDepthRect 1.000000") << "no shader: no surface";
    EXPECT_EQ(std::count(device.calls.begin(), device.calls.end(), "FillDepthRect 1.000000"), 1);
    // Still only the outline from Begin: without a shader, End resets the depth and draws no
    // strip.
    EXPECT_EQ(device.strips.size(), 1u);
}

TEST_F(Mirror, SettingTheCornerCountHoldsItToFour)
{
    EMirror m;
    EXPECT_EQ(m.GetFieldOfView(), 45.0f);
    EXPECT_EQ(m.GetCornerCount(), 4);
    // Counts are held to the range 0 to 4, so 9 becomes 4 and -1 becomes 0.
    m.SetCornerCount(9);
    EXPECT_EQ(m.GetCornerCount(), 4);
    m.SetCornerCount(-1);
    EXPECT_EQ(m.GetCornerCount(), 0);
    m.SetShader(0);
    EXPECT_EQ(m.GetShader(), nullptr);
}

TEST_F(Mirror, EndLaysTheSurfaceWithTheShadersPassAndGivesTheShaderBackOnDestruction)
{
    ERShader::InstallReader();
    gShaderSet.Init("shaders");
    ERShader* shader = new ERShader();
    streamtest::ByteStream stream(mattest::ShaderFile(mattest::Record(mattest::RecordSpec{})));
    shader->ReadFromFile(stream);
    ASSERT_NE(shader->GetPass(), nullptr);
    gShaderSet.AddResource(shader, 900);
    // The mirror lives in the inner block, so its destructor has run by the time the count is
    // compared with this value again.
    const s32 references = shader->GetRefCount();
    {
        EViewCamera camera;
        EMirror m;
        Corners(m, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}});
        m.SetShader(900);
        EXPECT_EQ(m.GetShader(), shader);
        EXPECT_EQ(shader->GetRefCount(), references + 1);
        CallLog device;
        m.Begin(&camera, &device);
        device.calls.clear();
        m.End(&camera, &device);
        ASSERT_GE(device.calls.size(), 3u);
        const std::vector<std::string> tail(device.calls.end() - 3, device.calls.end());
        // The surface is the last thing End draws. Its depth compare value is 2, where Begin's
        // mask used 1, and depth writing stays off in both.
        EXPECT_EQ(tail, (std::vector<std::string>{"SetDepthState 120", "SetIdentityMatrix", "DrawVertexStrip 4"}));
        ASSERT_EQ(device.strips.size(), 2u);
        // Corner 3 is (0, 0, 1), and the strip order puts it in record 2, so a z of 1 there tells
        // the quad from the plain corner order.
        EXPECT_EQ(device.strips[1][2].position[2], 1.0f) << "the quad, corner 3 in record 2";
    }
    EXPECT_EQ(shader->GetRefCount(), references);
    gShaderSet.Shutdown();
}

TEST_F(Mirror, AShaderStillLoadingIsTakenOnceItArrivesAndItsReferenceGivenBackWithTheMirror)
{
    constexpr u32 kQueued = 0x3100, kGivenUp = 0x3200;
    ERShader::InstallReader();
    streamtest::ScratchDisc disc;
    disctest::Archive shaders;
    for (u32 id : {kQueued, kGivenUp})
        shaders.Add(id, mattest::ShaderFile(mattest::Record(mattest::RecordSpec{})));
    disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"shaders", shaders.Table()}}));
    disc.Put("DATA/SHADERS.ARC", shaders.bytes);
    ASSERT_TRUE(gResourceLoader->Start());
    gShaderSet.Init("shaders");
    // More urgent than the loader: a request stays queued until this thread waits.
    OSSetThreadPriority(OSGetCurrentThread(), 16);
    // Declared outside the block so that the count can still be read after the mirror is
    // destroyed.
    ERShader* arrived = nullptr;
    {
        EViewCamera camera;
        EMirror m;
        Corners(m, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}});
        m.SetShader(kQueued);
        EXPECT_TRUE(gResourceLoader->IsLoadPending(&gShaderSet, kQueued));
        EXPECT_EQ(m.GetShader(), nullptr) << "still loading: no surface yet";
        // Waits for the queued load to finish. No second SetShader follows, so GetShader itself
        // has to pick up the shader that arrived.
        gResourceLoader->Flush();
        arrived = EStorableCast<ERShader>(gShaderSet.FindById(kQueued));
        ASSERT_NE(arrived, nullptr);
        EXPECT_EQ(arrived->GetRefCount(), 1) << "the load's reference, the mirror's";
        EXPECT_EQ(m.GetShader(), arrived);
        CallLog device;
        m.Begin(&camera, &device);
        m.End(&camera, &device);
        // Without a shader the last call would be FillDepthRect, as in the earlier case.
        EXPECT_EQ(device.calls.back(), "DrawVertexStrip 4") << "the surface, with the shader that arrived";
        EXPECT_EQ(arrived->GetRefCount(), 1);

        // Another shader asked for and given up before its load ran: the load is taken back.
        m.SetShader(kGivenUp);
        EXPECT_EQ(arrived->GetRefCount(), 0) << "the first shader went back to the cache";
        // The request is dropped before Flush lets the loader work, so the shader must not turn up
        // in the set afterwards.
        m.SetShader(0);
        gResourceLoader->Flush();
        EXPECT_FALSE(gShaderSet.IsLoaded(kGivenUp));

        // No Flush is needed this time: the shader sits unused in the set with a count of 0, and
        // asking for it raises the count to 1 straight away.
        m.SetShader(kQueued);
        EXPECT_EQ(m.GetShader(), arrived) << "revived from the cache at once";
        EXPECT_EQ(arrived->GetRefCount(), 1);
    }
    EXPECT_EQ(arrived->GetRefCount(), 0) << "the mirror gave its reference back";
    OSSetThreadPriority(OSGetCurrentThread(), 24);
    // With a count of 0 the shader is still kept in the set, so it is purged before the set shuts
    // down. The pointer held in arrived must not be used after this.
    gShaderSet.PurgeAll();
    gShaderSet.Shutdown();
}

} // namespace mirror_test
