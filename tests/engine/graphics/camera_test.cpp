// Cameras: the rectangle chain, screen tiles, the current-camera globals, projections and views, and what
// Apply hands the render device (read back from the recorded list).
#include <gtest/gtest.h>

#include "bare_renderer.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/e_camera.h"
#include "plain_renderer.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_rendertarget.h"
#include "heap_test_support.h"
#include "renderlist_reading.h"

namespace camera_test {

using namespace ERenderCmd;

// The four values are two corners, not a corner and a size. The first need not be the smaller one:
// a mirrored rectangle has x0 = 640 and x1 = 0.
void ExpectRect(const f32* actual, f32 x0, f32 y0, f32 x1, f32 y1)
{
    EXPECT_FLOAT_EQ(actual[0], x0);
    EXPECT_FLOAT_EQ(actual[1], y0);
    EXPECT_FLOAT_EQ(actual[2], x1);
    EXPECT_FLOAT_EQ(actual[3], y1);
}

// The floats of the block a recorded command copied (its console address at byte 4).
const f32* CopiedFloats(const u8* command) { return static_cast<const f32*>(FromAddr32(EBE::Read32(command + 4))); }

// Fixture for tests that need the main heap and the global renderer. Cameras share static state,
// namely the screen tile and the current camera and view, so each test must leave it as it found
// it.
class CameraTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        ASSERT_NE(gRenderer, nullptr);
        // A width of zero or less passes as well; the tests expect 640 x 480 from the cameras in
        // either case.
        ASSERT_TRUE(gRenderer->GetWidth() == 640 || gRenderer->GetWidth() <= 0) << "the screen is 640 x 480";
        ERenderer::sPlayList = nullptr;
    }
    void TearDown() override
    {
        // These are statics of ECamera, so a tile or a camera left set would carry over into the
        // next test.
        ECamera::SetScreenTile(false, 1, 1, 0, 0);
        ECamera::SetCurrent(nullptr);
        ECamera::SetCurrentView(nullptr);
    }

    // What Apply records on a device of its own.
    ERenderList* Record(ECamera& camera)
    {
        // The device lives only for this call. The list is ended and then taken from it, and from
        // there the caller owns it and must hand it to gRenderer->DeleteList.
        ERenderDevice device;
        device.BeginList(1);
        camera.Apply(&device);
        device.EndList();
        return device.TakeList();
    }
};

// A target with a fixed size of 256 x 128 that notes the mode it was asked with. The mode does not
// change the rectangle.
class FixedTarget : public PlainRenderTarget {
public:
    void GetRect(f32* out, u32 mode) const override
    {
        const f32 rect[4] = {0.0f, 0.0f, 256.0f, 128.0f};
        std::memcpy(out, rect, sizeof rect);
        lastMode = s32(mode);
    }
    // Mutable because GetRect is const; -1 means that no one has asked for the rectangle yet.
    mutable s32 lastMode = -1;
};

TEST_F(CameraTest, AScreenCameraTakesTheScreenAndHandsTheDeviceItsScissorAndMatrix)
{
    ECamera* camera = new ECamera();
    ASSERT_EQ(reinterpret_cast<uintptr_t>(camera) % 16, 0u) << "cameras are 16-byte aligned";
    ERenderList* list = Record(*camera);
    ASSERT_NE(list, nullptr);
    ExpectRect(camera->GetTargetRect(), 0, 0, 640, 480);
    EVector3 corner;
    // The screen matrix takes logical coordinates to target pixels. The default logical rectangle
    // is the unit square, so its far corner (1, 1) lands on (640, 480).
    EMatrix4::TransformPoint(corner, {1.0f, 1.0f, 0.0f}, camera->GetScreenMatrix());
    EXPECT_FLOAT_EQ(corner.x, 640.0f);
    EXPECT_FLOAT_EQ(corner.y, 480.0f);

    // The order is part of the check. A plain camera records no viewport, view or projection
    // command.
    EXPECT_EQ(listread::Opcodes(list), (std::vector<u8>{kSetRenderTarget, kSetScissor, kSetCameraMatrix, kEnd}));
    const u8* target = listread::Find(list, kSetRenderTarget);
    EXPECT_EQ(target[1], 5) << "the default target mode";
    EXPECT_EQ(EBE::Read32(target + 4), 0u) << "the screen";
    ExpectRect(CopiedFloats(listread::Find(list, kSetScissor)), 0, 0, 640, 480);
    // 64 bytes are the 16 floats of the matrix, compared bit for bit because the command holds a
    // plain copy.
    EXPECT_EQ(std::memcmp(CopiedFloats(listread::Find(list, kSetCameraMatrix)), &camera->GetScreenMatrix(), 64), 0);
    // The list goes back only after the last read, as the command pointers found above point into
    // it.
    gRenderer->DeleteList(list);

    // A half viewport: its pixels, and which logical points it contains.
    const f32 right[4] = {0.5f, 0.0f, 1.0f, 1.0f};
    // Viewports are given in logical coordinates: 0.5 of 640 pixels puts the left edge at 320.
    camera->SetViewport(right);
    ExpectRect(camera->GetTargetViewport(), 320, 0, 640, 480);
    // The left and top edges belong to the viewport and the right edge does not: x = 0.5 is
    // inside, x = 1.0 outside. Viewports side by side therefore never both claim a point on their
    // common edge.
    EXPECT_TRUE(camera->ContainsPoint(0.5f, 0.0f));
    EXPECT_FALSE(camera->ContainsPoint(1.0f, 0.5f));
    const f32 point[2] = {0.75f, 0.999f};
    EXPECT_TRUE(camera->ContainsPoint(point));
    delete camera;
}

TEST_F(CameraTest, AScreenCameraFollowsTheScreenOnEveryApplyAndATargetCameraKeepsItsRectangle)
{
    ECamera screen;
    ECamera::SetCurrent(nullptr);
    // Applying without a device records nothing but still updates the rectangle and the current
    // camera.
    screen.Apply(nullptr);
    ExpectRect(screen.GetTargetRect(), 0, 0, 640, 480);
    {
        BareRenderer narrow(320, 480);
        // Nothing is set on the camera between the two calls, so the new width of 320 can only
        // come from Apply reading the screen again.
        screen.Apply(nullptr);
        ExpectRect(screen.GetTargetRect(), 0, 0, 320, 480);
    }

    // In console memory, where a command may point.
    FixedTarget* target = new FixedTarget();
    ECamera bound;
    bound.SetTarget(target, 3);
    // The mode is known before any Apply, which shows that SetTarget asks for the rectangle at
    // once.
    EXPECT_EQ(target->lastMode, 3);
    ExpectRect(bound.GetTargetRect(), 0, 0, 256, 128);
    const f32 half[4] = {0.0f, 0.0f, 0.5f, 0.5f};
    bound.SetViewport(half);
    ERenderList* list = Record(bound);
    const u8* command = listread::Find(list, kSetRenderTarget);
    EXPECT_EQ(command[1], 3);
    EXPECT_EQ(FromAddr32(EBE::Read32(command + 4)), target);
    // Half of 256 x 128 gives a scissor of 128 x 64; it is cut from the target's rectangle, not
    // from the screen's.
    ExpectRect(CopiedFloats(listread::Find(list, kSetScissor)), 0, 0, 128, 64);
    // The list still names the target, so it is deleted first.
    gRenderer->DeleteList(list);
    delete target;
}

TEST_F(CameraTest, ScreenTilesShiftTheTargetRectangleAndTheScissor)
{
    // Two by two tiles, with column 1 and row 0 chosen. The picture becomes 1280 x 960 and moves
    // left by one screen, so x runs from -640 to 640, while row 0 leaves y unmoved.
    ECamera::SetScreenTile(true, 2, 2, 1, 0);
    ECamera camera;
    const f32 left[4] = {0.0f, 0.0f, 0.5f, 1.0f};
    camera.SetViewport(left);
    ERenderList* list = Record(camera);
    ExpectRect(camera.GetTargetRect(), -640, 0, 640, 960);
    // The untiled scissor (0, 0, 320, 480) doubled and moved one tile (641 pixels with the edge) left.
    ExpectRect(CopiedFloats(listread::Find(list, kSetScissor)), -641, 0, -1, 960);
    gRenderer->DeleteList(list);

    // With the flag off the other tile values have no effect, although they are the same as
    // before.
    ECamera::SetScreenTile(false, 2, 2, 1, 0);
    ECamera whole;
    whole.Apply(nullptr);
    ExpectRect(whole.GetTargetRect(), 0, 0, 640, 480);
}

TEST_F(CameraTest, TheCurrentCameraGlobalsFollowApplyAndDestruction)
{
    // Both are on the heap so that the test can choose the moment of their destruction.
    EViewCamera* view = new EViewCamera();
    ECamera*     flat = new ECamera();
    view->Apply(nullptr);
    EXPECT_EQ(ECamera::GetCurrent(), view);
    EXPECT_EQ(ECamera::GetCurrentView(), view);
    flat->Apply(nullptr);
    EXPECT_EQ(ECamera::GetCurrent(), flat);
    EXPECT_EQ(ECamera::GetCurrentView(), nullptr) << "a plain camera has no view";

    view->Apply(nullptr);
    // This camera is both the current one and the current view. Its destructor has to clear both
    // globals, or they would point at freed memory.
    delete view;
    EXPECT_EQ(ECamera::GetCurrent(), nullptr);
    EXPECT_EQ(ECamera::GetCurrentView(), nullptr);
    flat->Apply(nullptr);
    delete flat;
    EXPECT_EQ(ECamera::GetCurrent(), nullptr);
}

TEST_F(CameraTest, RectangleChangesRebuildTheScreenMatrixOnlyWhenAValueDiffers)
{
    EViewCamera camera;
    const f32 screen[4] = {0.0f, 0.0f, 640.0f, 480.0f};
    camera.SetTargetRect(screen);
    const f32 logical[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    camera.SetLogicalRect(logical);
    // Two logical units cover 640 pixels, so the scale is 640 / 2 = 320. Element 12 is the x
    // offset: -1 * 320 + 320 = 0 puts the left edge on pixel 0.
    EXPECT_FLOAT_EQ(camera.GetScreenMatrix().m[0], 320.0f);
    EXPECT_FLOAT_EQ(camera.GetScreenMatrix().m[12], 320.0f);
    // The viewport keeps its pixels: the unit square in pixels (0, 0, 640, 480) is the whole new rectangle.
    ExpectRect(camera.GetViewport(), -1, -1, 1, 1);

    // A zero-wide logical rectangle scales that axis by 1 instead of dividing by zero.
    const f32 line[4] = {5.0f, 0.0f, 5.0f, 1.0f};
    camera.SetLogicalRect(line);
    EXPECT_FLOAT_EQ(camera.GetScreenMatrix().m[0], 1.0f);
    // With a scale of 1 the offset is the target's left edge minus the logical one: 0 - 5 = -5.
    EXPECT_FLOAT_EQ(camera.GetScreenMatrix().m[12], -5.0f);

    // A mirrored target clips the other way round.
    ECamera mirrored;
    const f32 flipped[4] = {640.0f, 0.0f, 0.0f, 480.0f};
    mirrored.SetTargetRect(flipped);
    // The corners keep their flipped order; they are not sorted into a smaller and a larger x.
    ExpectRect(mirrored.GetScissorRect(), 640, 0, 0, 480);
}

TEST_F(CameraTest, PerspectiveSetsTheClipConventionAndTheCullingNearDistance)
{
    EViewCamera camera;
    camera.SetPerspective(60.0f, 4.0f / 3.0f, 1.0f, 100.0f);
    EXPECT_FLOAT_EQ(camera.GetCullNear(), 1.0f);
    // A point at the near distance has clip z = -w, one at the far distance clip z = 0.
    EVector4 nearClip, farClip;
    // The camera looks along -z, so a point at the near distance 1 has z = -1.
    EMatrix4::TransformVector4(nearClip, {0.0f, 0.0f, -1.0f, 1.0f}, camera.GetProjectionMatrix());
    EMatrix4::TransformVector4(farClip, {0.0f, 0.0f, -100.0f, 1.0f}, camera.GetProjectionMatrix());
    EXPECT_FLOAT_EQ(nearClip.z, -nearClip.w);
    EXPECT_NEAR(farClip.z, 0.0f, 1e-4);
    // The inverse projection undoes the projection.
    EMatrix4 product;
    EMatrix4::Multiply(product, camera.GetProjectionMatrix(), camera.GetInverseProjection());
    // In a 4 x 4 matrix the indices divisible by 5 (0, 5, 10, 15) are the diagonal, where the
    // identity has its ones.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product.m[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5) << i;

    camera.SetPerspective(60.0f, 4.0f / 3.0f, 10.0f, 100.0f);
    // The culling distance is kept apart from the near distance: 10 gives 3.2 here, while 1 gave 1
    // above.
    EXPECT_FLOAT_EQ(camera.GetCullNear(), 3.2f);
    EViewCamera copy;
    // The copy has to carry the culling distance and the field of view along with the matrix,
    // since these are stored values of their own.
    copy.CopyProjection(camera);
    EXPECT_FLOAT_EQ(copy.GetCullNear(), 3.2f);
    EXPECT_FLOAT_EQ(copy.GetFieldOfView(), 60.0f);
    EXPECT_EQ(std::memcmp(&copy.GetProjectionMatrix(), &camera.GetProjectionMatrix(), 64), 0);
}

TEST_F(CameraTest, OrthographicMapsItsBoxOntoClipSpaceAndTextureSpace)
{
    EViewCamera camera;
    // The order is left, right, bottom, top, near, far. The bottom (480) is greater than the top
    // (0), so y grows downwards as on the screen, yet the aspect comes out positive.
    camera.SetOrthographic(0.0f, 640.0f, 480.0f, 0.0f, 1.0f, 11.0f);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 640.0f / 480.0f);
    EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 0.0f);
    EXPECT_FLOAT_EQ(camera.GetCullNear(), 1.0f);
    // Clip z runs from -1 at the near distance to 0 at the far one. In the last row the depth 6 is
    // halfway between 1 and 11, hence -0.5. Texture coordinates follow from clip space as u = (x +
    // 1) / 2 and v = (1 - y) / 2, so the top-left corner is (0, 0).
    struct Case {
        f32 x, y, z;
        f32 clipX, clipY, clipZ, u, v;
    } cases[] = {
        {0, 0, -1, -1, 1, -1, 0, 0},        // top-left at the near distance
        {640, 480, -11, 1, -1, 0, 1, 1},    // bottom-right at the far distance
        {320, 240, -6, 0, 0, -0.5f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        EVector4 clip, texture;
        EMatrix4::TransformVector4(clip, {c.x, c.y, c.z, 1.0f}, camera.GetProjectionMatrix());
        EMatrix4::TransformVector4(texture, {c.x, c.y, c.z, 1.0f}, camera.GetTextureProjection());
        EXPECT_NEAR(clip.x, c.clipX, 1e-5);
        EXPECT_NEAR(clip.y, c.clipY, 1e-5);
        EXPECT_NEAR(clip.z, c.clipZ, 1e-5);
        EXPECT_NEAR(texture.x, c.u, 1e-5);
        EXPECT_NEAR(texture.y, c.v, 1e-5);
    }
}

TEST_F(CameraTest, TheViewMatricesStayInversesAndASingularOneLeavesTheOtherUnchanged)
{
    EViewCamera camera;
    // The arguments are the eye, the point looked at and the up direction. The eye is 10 behind
    // the point along y, so forward is (0, 1, 0).
    camera.SetLookAt({0.0f, -10.0f, 5.0f}, {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(camera.GetEyePosition().y, -10.0f);
    EXPECT_NEAR(camera.GetForward().x, 0.0f, 1e-6);
    EXPECT_NEAR(camera.GetForward().y, 1.0f, 1e-6);
    EXPECT_NEAR(camera.GetForward().z, 0.0f, 1e-6);
    // The target lies straight ahead: on the camera's -z axis, 10 away.
    EVector3 target;
    EMatrix4::TransformPoint(target, {0.0f, 0.0f, 5.0f}, camera.GetViewMatrix());
    EXPECT_NEAR(target.x, 0.0f, 1e-5);
    EXPECT_NEAR(target.y, 0.0f, 1e-5);
    EXPECT_NEAR(target.z, -10.0f, 1e-5);

    // This must be a copy; a reference would follow the camera and the comparison could not fail.
    const EMatrix4 before = camera.GetCameraMatrix();
    // All zeros, so the matrix has no inverse from which a camera matrix could be made.
    EMatrix4 singular{};
    camera.SetViewMatrix(singular);
    EXPECT_EQ(std::memcmp(&camera.GetCameraMatrix(), &before, 64), 0);
}

TEST_F(CameraTest, AViewCameraHandsTheDeviceItsViewportViewAndProjectionBetweenTwoScreenSetUps)
{
    EViewCamera camera;
    camera.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    ERenderList* list = Record(camera);
    // The three screen commands stand before and after the view's own three, so the list ends with
    // the screen set-up in force again.
    EXPECT_EQ(listread::Opcodes(list),
              (std::vector<u8>{kSetRenderTarget, kSetScissor, kSetCameraMatrix, kSetViewport, kSetViewMatrix,
                               kSetProjectionMatrix, kSetRenderTarget, kSetScissor, kSetCameraMatrix, kEnd}));
    const f32* viewport = CopiedFloats(listread::Find(list, kSetViewport));
    // Half the size comes first, then the centre: 640 / 2 = 320 and 480 / 2 = 240 for both. The y
    // scale is negative because clip y points up and pixel rows go down.
    const f32  expected[8] = {320, -240, -0.5f, 1, 320, 240, 0.5f, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(viewport[i], expected[i]) << i;
    EXPECT_EQ(std::memcmp(CopiedFloats(listread::Find(list, kSetProjectionMatrix)), &camera.GetProjectionMatrix(), 64),
              0);
    ExpectRect(camera.GetPixelViewport(), 0, 0, 640, 480);
    gRenderer->DeleteList(list);
}

TEST_F(CameraTest, TheViewportTransformMapsClipSpaceOntoTheRectangle)
{
    f32 out[8];
    const f32 rect[4] = {100.0f, 50.0f, 300.0f, 250.0f};
    EBuildViewportTransform(out, rect);
    // The rectangle is 200 x 200 with its centre at (200, 150), so the scales are 100 and -100 and
    // the offsets 200 and 150. The offsets differ from the scales here because the rectangle does
    // not start at zero.
    const f32 expected[8] = {100, -100, -0.5f, 1, 200, 150, 0.5f, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
}

TEST_F(CameraTest, TheProjectionTextureMatrixTakesTheViewToTextureCoordinates)
{
    EViewCamera camera;
    camera.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    EMatrix4 texture;
    camera.GetProjectionTextureMatrix(texture);
    // A point on the right edge of the view at depth 2: clip (2, 0, z, 2) gives u = 1, v = 0.5.
    EVector4 t;
    // At 90 degrees the view is as wide to each side as it is deep, so at depth 2 its right edge
    // is x = 2.
    EMatrix4::TransformVector4(t, {2.0f, 0.0f, -2.0f, 1.0f}, texture);
    // The matrix leaves the perspective divide to its user: u is right only after dividing by w.
    EXPECT_NEAR(t.x / t.w, 1.0f, 1e-5);
    EXPECT_NEAR(t.y / t.w, 0.5f, 1e-5);
    f32 sx, sy;
    camera.GetInverseProjectionScale(&sx, &sy);
    // The scale is the half extent of the view at depth 1, which is the tangent of 45 degrees, 1.
    EXPECT_NEAR(sx, 1.0f, 1e-6);
    EXPECT_NEAR(sy, 1.0f, 1e-6);
}

TEST_F(CameraTest, TheRendererProjectsWorldPointsThroughTheCurrentViewCamera)
{
    f32 x = -1.0f, y = -1.0f;
    // This has to run before the Apply below, while there is still no current view.
    EXPECT_FALSE(gRenderer->ProjectWorldPoint(0.0f, 0.0f, -10.0f, &x, &y)) << "no view camera: no view";
    EViewCamera camera;
    camera.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    camera.Apply(nullptr);
    ASSERT_TRUE(gRenderer->ProjectWorldPoint(5.0f, 0.0f, -10.0f, &x, &y));
    // The result is a fraction of the screen, not pixels. At depth 10 the half width is 10, so x =
    // 5 is 0.5 in clip space and (0.5 + 1) / 2 = 0.75.
    EXPECT_NEAR(x, 0.75f, 1e-5);
    EXPECT_NEAR(y, 0.5f, 1e-5);
    EXPECT_FALSE(gRenderer->ProjectWorldPoint(0.0f, 0.0f, 10.0f, &x, &y)) << "behind the eye";
}

} // namespace camera_test
