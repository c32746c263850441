// Cameras: the rectangle chain, target selection, screen tiles, projections and views, and Apply.
#include "graphics/e_camera.h"

#include <cmath>
#include <cstring>

#include "graphics/e_cameramath.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_rendertarget.h"
#include "memory/e_heap.h"

using namespace ecam;

// Turns a camera's rectangles, target and view into the matrices, scissor and viewport handed to
// the render device. A new logical or target rectangle rebuilds the screen matrix, then the
// viewport that depends on it, then calls a virtual hook through which a view camera refreshes its
// own viewports and frustum. Projection and view setters likewise end in one view-projection
// product and a frustum update. Apply re-reads the target where needed, publishes the camera in
// these statics and sends its state to the device. The tile statics are shared, so one setting
// affects every camera that draws to the screen.
ECamera*     ECamera::sCurrent;
EViewCamera* ECamera::sCurrentView;
f32          ECamera::sTileCount[3] = {1.0f, 1.0f, 1.0f};
f32          ECamera::sTileIndex[3] = {0.0f, 0.0f, 0.0f};

namespace {

// The screen's rectangle (0, 0, width, height) as the renderer gives it; 640 x 480 before the display opens
// (the renderer's size is unknown until then), as the font's layout assumes too.
void ScreenRect(f32* out)
{
    // A renderer that reports a zero size takes the fallback too, so the screen matrix is not
    // built from an empty rectangle.
    if (gRenderer && gRenderer->GetWidth() > 0 && gRenderer->GetHeight() > 0) {
        gRenderer->GetScreenRect(out);
        return;
    }
    const f32 fallback[4] = {0.0f, 0.0f, 640.0f, 480.0f};
    std::memcpy(out, fallback, sizeof fallback);
}

// The comparison is exact, so the smallest change counts as a new rectangle, and a NaN never
// matches.
bool SameRect(const f32* a, const f32* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3]; }
void CopyRect(f32* out, const f32* in) { std::memcpy(out, in, 4 * sizeof(f32)); }

} // namespace

void EBuildViewportTransform(f32* out, const f32* rect)
{
    // Without a renderer the depth range is the renderer's default, 0 to 1.
    if (gRenderer)
        gRenderer->BuildViewportTransform(out, rect);
    else
        ERenderer::ViewportTransform(out, rect, 0.0f, 1.0f);
}

// ---- ECamera --------------------------------------------------------------------------------------------

ECamera::ECamera()
{
    const f32 unit[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    CopyRect(mLogicalRect, unit);
    CopyRect(mTargetRect, unit);
    CopyRect(mViewport, unit);
    CopyRect(mTargetViewport, unit);
    CopyRect(mScissorRect, unit);
    // The rectangles have no initialisers and must be filled before this reads them. During
    // construction the hook it calls is ECamera's empty one, even for a view camera.
    UpdateScreenMatrix();
    UpdateTargetViewport();
}

ECamera::~ECamera()
{
    if (sCurrent == this)
        sCurrent = nullptr;
}

void* ECamera::operator new(std::size_t size) { return EHeap::GetMainHeap()->AllocAligned(u32(size), 16); }

void ECamera::operator delete(void* block)
{
    if (block)
        EHeap::GetMainHeap()->Free(block);
}

// Maps logical to pixel units as pixel = logical * scale + offset. It updates no viewport: the
// caller must next convert in one direction, depending on whether logical units or pixels are to
// stay fixed.
void ECamera::UpdateScreenMatrix()
{
    const f32 logicalWidth = mLogicalRect[2] - mLogicalRect[0];
    const f32 logicalHeight = mLogicalRect[3] - mLogicalRect[1];
    // An empty logical rectangle gets scale 1 instead of a division by zero.
    const f32 sx = logicalWidth == 0.0f ? 1.0f : (mTargetRect[2] - mTargetRect[0]) / logicalWidth;
    const f32 sy = logicalHeight == 0.0f ? 1.0f : (mTargetRect[3] - mTargetRect[1]) / logicalHeight;
    EMatrix4::SetIdentity(mScreenMatrix);
    mScreenMatrix.m[0] = sx;
    mScreenMatrix.m[5] = sy;
    // The offset puts logical x0 on target x0. Logical 100..300 onto pixels 0..400 gives scale 2
    // and offset -200, so 100 lands on 0 and 300 on 400.
    mScreenMatrix.m[12] = -mLogicalRect[0] * sx + mTargetRect[0];
    mScreenMatrix.m[13] = -mLogicalRect[1] * sy + mTargetRect[1];
    OnScreenMatrixChanged();
}

void ECamera::UpdateTargetViewport()
{
    const EMatrix4& m = mScreenMatrix;
    mTargetViewport[0] = mViewport[0] * m.m[0] + m.m[12];
    mTargetViewport[1] = mViewport[1] * m.m[5] + m.m[13];
    mTargetViewport[2] = mViewport[2] * m.m[0] + m.m[12];
    mTargetViewport[3] = mViewport[3] * m.m[5] + m.m[13];
    // A mirrored target (x1 < x0) clips the other way round.
    for (int axis = 0; axis < 2; ++axis) {
        const f32 v0 = mTargetViewport[axis], v1 = mTargetViewport[axis + 2];
        const f32 t0 = mTargetRect[axis], t1 = mTargetRect[axis + 2];
        // The scissor is the overlap of viewport and target. Target 0..640 with viewport -10..700
        // gives 0..640; mirrored, target 640..0 with viewport 700..-10 gives 640..0.
        if (t1 > t0) {
            mScissorRect[axis] = v0 > t0 ? v0 : t0;
            mScissorRect[axis + 2] = v1 < t1 ? v1 : t1;
        } else {
            mScissorRect[axis] = v0 < t0 ? v0 : t0;
            mScissorRect[axis + 2] = v1 > t1 ? v1 : t1;
        }
    }
}

// The inverse of UpdateTargetViewport: the pixel viewport stays and the logical one is recomputed.
// The scissor needs no update, as neither pixel rectangle changed. An axis with zero scale cannot
// be inverted and keeps its old values.
void ECamera::UpdateViewportFromTarget()
{
    const EMatrix4& m = mScreenMatrix;
    if (m.m[0] != 0.0f) {
        mViewport[0] = (mTargetViewport[0] - m.m[12]) / m.m[0];
        mViewport[2] = (mTargetViewport[2] - m.m[12]) / m.m[0];
    }
    if (m.m[5] != 0.0f) {
        mViewport[1] = (mTargetViewport[1] - m.m[13]) / m.m[5];
        mViewport[3] = (mTargetViewport[3] - m.m[13]) / m.m[5];
    }
}

void ECamera::SetViewport(const f32* rect)
{
    CopyRect(mViewport, rect);
    UpdateTargetViewport();
}

// Keeps the picture in place: the viewport covers the same pixels in new units. With a 640-pixel
// target and a full viewport, changing logical 0..1 to 0..320 makes the scale 2 and the viewport
// 0..320. The hook comes last because overrides read the new matrix.
void ECamera::SetLogicalRect(const f32* rect)
{
    if (SameRect(mLogicalRect, rect))
        return;
    CopyRect(mLogicalRect, rect);
    UpdateScreenMatrix();
    UpdateViewportFromTarget();
    OnLogicalRectChanged();
}

// Here the logical viewport stays and its pixels move: viewport 0..0.5 covers 320 pixels of a
// 640-pixel target and 640 of a 1280-pixel one.
void ECamera::SetTargetRect(const f32* rect)
{
    if (SameRect(mTargetRect, rect))
        return;
    CopyRect(mTargetRect, rect);
    UpdateScreenMatrix();
    UpdateTargetViewport();
    OnTargetRectChanged();
}

void ECamera::SetLogicalRectAndViewport(const f32* rect)
{
    SetLogicalRect(rect);
    // SetViewport is not virtual, so this call sets the base viewport even on a view camera, whose
    // own logical viewport changes only through the hook in SetLogicalRect.
    SetViewport(rect);
}

// Equal logical and target rectangles make the screen matrix the identity, so logical units are
// pixels. The viewport must come last because SetLogicalRect recomputes it from the old pixels.
void ECamera::SetAllRects(const f32* rect)
{
    SetLogicalRect(rect);
    SetTargetRect(rect);
    SetViewport(rect);
}

bool ECamera::ContainsPoint(f32 x, f32 y) const
{
    return mViewport[0] <= x && x < mViewport[2] && mViewport[1] <= y && y < mViewport[3];
}

// The screen's rectangle is returned untiled; callers apply the tile themselves.
void ECamera::QueryTargetRect(f32* rect) const
{
    if (mTarget)
        mTarget->GetRect(rect, mTargetMode);
    else
        ScreenRect(rect);
}

// Setting the same target and mode again returns early, without re-reading the target's rectangle.
void ECamera::SetTarget(ERenderTargetBase* target, s32 mode)
{
    if (target == mTarget && mode == mTargetMode)
        return;
    mTarget = target;
    mTargetMode = mode;
    f32 rect[4];
    QueryTargetRect(rect);
    if (!mTarget)
        TileTargetRect(rect);
    SetTargetRect(rect);
}

// Disabling restores one tile at index 0, whatever the other arguments are. Existing screen
// cameras pick up a change at their next Apply.
void ECamera::SetScreenTile(bool enable, s32 countX, s32 countY, s32 indexX, s32 indexY)
{
    sTileCount[0] = enable ? f32(countX) : 1.0f;
    sTileCount[1] = enable ? f32(countY) : 1.0f;
    sTileCount[2] = 1.0f;
    sTileIndex[0] = enable ? f32(indexX) : 0.0f;
    sTileIndex[1] = enable ? f32(indexY) : 0.0f;
    sTileIndex[2] = 0.0f;
}

// Enlarges the rectangle to the whole tiled image, then shifts it so the chosen tile covers the
// screen. With 2 x 2 tiles and tile (1, 0), 0,0,640,480 becomes -640,0,640,960. The input must be
// untiled, since a second call would enlarge it again.
void ECamera::TileTargetRect(f32* r)
{
    const f32 w = r[2] - r[0];
    const f32 h = r[3] - r[1];
    r[2] += w * (sTileCount[0] - 1.0f);
    r[3] += h * (sTileCount[1] - 1.0f);
    r[0] -= w * sTileIndex[0];
    r[2] -= w * sTileIndex[0];
    r[1] -= h * sTileIndex[1];
    r[3] -= h * sTileIndex[1];
}

// Scales about pixel 0, then steps back by whole tiles. With bounds 0..640, two columns and index
// 1, 160..480 becomes 320..960, then -321..319 after a step of 641.
void ECamera::TileViewportRect(f32* r, const f32* bounds)
{
    r[0] *= sTileCount[0];
    r[2] *= sTileCount[0];
    r[1] *= sTileCount[1];
    r[3] *= sTileCount[1];
    // Unlike the target rectangle, a tile's step here counts the pixel at the far edge as well.
    const f32 stepX = (bounds[2] - bounds[0] + 1.0f) * sTileIndex[0];
    const f32 stepY = (bounds[3] - bounds[1] + 1.0f) * sTileIndex[1];
    r[0] -= stepX;
    r[2] -= stepX;
    r[1] -= stepY;
    r[3] -= stepY;
}

void ECamera::Apply(ERenderDevice* device)
{
    // Filled and read for screen cameras only; having no target always enters the block below.
    f32 screenBounds[4] = {}, screenScissor[4] = {};
    // A screen camera refreshes its rectangle every time (the screen or its tiling may have changed); a
    // target camera only the first time.
    if (mDirty || !mTarget) {
        f32 rect[4];
        QueryTargetRect(rect);
        // The untiled rectangle goes in first so that the bounds and scissor saved below refer to
        // the plain screen; the tiled one then gives the final screen matrix. With tiling on, the
        // two differ and the change hook runs for both.
        SetTargetRect(rect);
        if (!mTarget) {
            CopyRect(screenBounds, mTargetRect);
            CopyRect(screenScissor, mScissorRect);
            TileTargetRect(rect);
            SetTargetRect(rect);
        }
        mDirty = 0;
    }
    // Set before the device check, so applying with a null device still makes this camera current.
    sCurrent = this;
    sCurrentView = GetViewCamera();
    if (!device)
        return;
    device->SetRenderTarget(mTarget, u8(mTargetMode));
    f32 scissor[4];
    if (mTarget) {
        CopyRect(scissor, mScissorRect);
    } else if (SameRect(screenBounds, screenScissor)) {
        ScreenRect(scissor);   // the viewport covers the whole screen: no tiling of the scissor
    } else {
        CopyRect(scissor, screenScissor);
        TileViewportRect(scissor, screenBounds);
    }
    device->SetScissor(scissor);
    device->SetCameraMatrix(&mScreenMatrix);
}

// ---- EViewCamera ----------------------------------------------------------------------------------------

EViewCamera::EViewCamera()
{
    EMatrix4::SetIdentity(mViewMatrix);
    EMatrix4::SetIdentity(mCameraMatrix);
    EMatrix4::SetIdentity(mViewProjection);
    EMatrix4::SetIdentity(mProjectionMatrix);
    EMatrix4::SetIdentity(mInverseProjection);
    EMatrix4::SetIdentity(mTextureProjection);
    CopyRect(mLogicalViewport, mLogicalRect);
    CopyRect(mPixelViewport, mTargetRect);
    UpdateFrustum();
}

EViewCamera::~EViewCamera()
{
    if (sCurrentView == this)
        sCurrentView = nullptr;
}

// The angle is the full vertical one: 90 degrees gives cot 1, and aspect 2 then gives an x scale
// of 0.5. With near 1 and far 3, m[10] is -0.5 and m[14] is -1.5, so z = -1 gives clip z -1 with w
// 1, and z = -3 gives 0. Near must differ from far, and angle and aspect must not be zero.
void EViewCamera::SetPerspective(f32 fieldOfView, f32 aspect, f32 nearZ, f32 farZ)
{
    const f32 cot = 1.0f / std::tan(fieldOfView * 0.017453292f / 2.0f);
    EMatrix4& p = mProjectionMatrix;
    EMatrix4::SetIdentity(p);
    p.m[0] = cot / aspect;
    p.m[5] = cot;
    p.m[10] = nearZ / (nearZ - farZ);
    p.m[11] = -1.0f;
    p.m[14] = nearZ * farZ / (nearZ - farZ);
    p.m[15] = 0.0f;
    mFieldOfView = fieldOfView;
    mAspect = aspect;
    mNear = nearZ;
    mFar = farZ;
    // Culling uses the near distance up to the limit: near 1 stays 1, near 10 becomes 3.2.
    mCullNear = nearZ < kCullNearLimit ? nearZ : kCullNearLimit;
    UpdateProjection();
}

void EViewCamera::SetOrthographic(f32 l, f32 r, f32 b, f32 t, f32 n, f32 f)
{
    SetOrthographicScaled(l, r, b, t, n, f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
}

void EViewCamera::SetOrthographicScaled(f32 l, f32 r, f32 b, f32 t, f32 n, f32 f, f32 sx, f32 sy, f32 sz, f32 tx,
                                        f32 ty)
{
    EMatrix4& p = mProjectionMatrix;
    EMatrix4::SetIdentity(p);
    p.m[0] = 2.0f / (r - l);
    p.m[5] = 2.0f / (t - b);
    p.m[10] = -1.0f / (f - n);
    p.m[12] = -(r + l) / (r - l);
    p.m[13] = -(t + b) / (t - b);
    p.m[14] = -f / (f - n);
    p.m[15] = 1.0f;
    // Scale(sx, sy, sz) x O, then Scale(tx, ty, 1) x O: the first three rows scaled.
    const f32 rowScale[3] = {sx * tx, sy * ty, sz};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 4; ++c)
            p.m[4 * row + c] *= rowScale[row];
    mFieldOfView = 0.0f;
    mAspect = (r - l) / (b - t);
    // Unlike a perspective camera, the cull distance follows near without the limit.
    mNear = mCullNear = n;
    mFar = f;
    UpdateProjection();
    // Clip space to texture space: x -1..1 to 0..1, y +1..-1 to 0..1.
    EMatrix4& tp = mTextureProjection;
    tp = p;
    // Rows 0 and 1 hold only their diagonal entries here, so scaling them scales the resulting x
    // and y. The translation is scaled as well before the half is added.
    for (int c = 0; c < 4; ++c) {
        tp.m[c] *= 0.5f;
        tp.m[4 + c] *= -0.5f;
    }
    tp.m[12] = tp.m[12] * 0.5f + 0.5f;
    tp.m[13] = tp.m[13] * -0.5f + 0.5f;
}

// The inverse and the view-projection product are rebuilt, the latter with this camera's own view.
// The texture projection is not copied.
void EViewCamera::CopyProjection(const EViewCamera& other)
{
    mFieldOfView = other.mFieldOfView;
    mAspect = other.mAspect;
    mNear = other.mNear;
    mCullNear = other.mCullNear;
    mFar = other.mFar;
    mProjectionMatrix = other.mProjectionMatrix;
    UpdateProjection();
}

void EViewCamera::SetViewMatrix(const EMatrix4& view)
{
    mViewMatrix = view;
    EMatrix4::InvertAffine(mCameraMatrix, view);   // singular: the camera matrix stays as it was
    UpdateView();
}

void EViewCamera::SetCameraMatrix(const EMatrix4& camera)
{
    mCameraMatrix = camera;
    EMatrix4::InvertAffine(mViewMatrix, camera);
    UpdateView();
}

void EViewCamera::SetLookAt(const EVector3& eye, const EVector3& target, const EVector3& up)
{
    // Points from target to eye, because the camera looks down its own -z. Eye and target must
    // differ, and up must not be parallel to this line, or no side direction exists.
    f32 back[3] = {eye.x - target.x, eye.y - target.y, eye.z - target.z};
    Normalise3(back);
    const f32 upIn[3] = {up.x, up.y, up.z};
    f32 side[3];
    Cross3(side, upIn, back);
    Normalise3(side);
    f32 upOut[3];
    // Up is derived again because the given one need not be perpendicular to the view direction.
    Cross3(upOut, back, side);
    Normalise3(upOut);
    EMatrix4& c = mCameraMatrix;
    const f32 rows[4][3] = {{side[0], side[1], side[2]}, {upOut[0], upOut[1], upOut[2]},
                            {back[0], back[1], back[2]}, {eye.x, eye.y, eye.z}};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col)
            c.m[4 * row + col] = rows[row][col];
        c.m[4 * row + 3] = row == 3 ? 1.0f : 0.0f;
    }
    EMatrix4::InvertAffine(mViewMatrix, c);
    UpdateView();
}

// Hides the base method instead of overriding it, so a call through an ECamera reference sets only
// the base viewport. The logical viewport is stored first because UpdatePixelViewport converts it.
void EViewCamera::SetViewport(const f32* rect)
{
    CopyRect(mLogicalViewport, rect);
    ECamera::SetViewport(rect);
    UpdatePixelViewport();
}

void EViewCamera::UpdateProjection()
{
    // A singular projection leaves the inverse as far as the elimination got.
    mInverseProjection = mProjectionMatrix;
    f32* rows[4] = {&mInverseProjection.m[0], &mInverseProjection.m[4], &mInverseProjection.m[8],
                    &mInverseProjection.m[12]};
    // A perspective matrix has a last column other than 0, 0, 0, 1, so the general inversion is
    // used here and not the affine one.
    EInvertSquareMatrix(rows, 4);
    UpdateViewProjection();
}

// Eye and direction are read from the camera matrix, so setters must update it before this call.
void EViewCamera::UpdateView()
{
    mEyePosition = EVector3{mCameraMatrix.m[12], mCameraMatrix.m[13], mCameraMatrix.m[14]};
    mForward = EVector3{-mCameraMatrix.m[8], -mCameraMatrix.m[9], -mCameraMatrix.m[10]};
    UpdateViewProjection();
}

void EViewCamera::UpdateViewProjection()
{
    // With row vectors the view comes first: point x view x projection.
    EMatrix4::Multiply(mViewProjection, mViewMatrix, mProjectionMatrix);
    UpdateFrustum();
}

void EViewCamera::UpdatePixelViewport()
{
    const EMatrix4& m = mScreenMatrix;
    mPixelViewport[0] = mLogicalViewport[0] * m.m[0] + m.m[12];
    mPixelViewport[1] = mLogicalViewport[1] * m.m[5] + m.m[13];
    mPixelViewport[2] = mLogicalViewport[2] * m.m[0] + m.m[12];
    mPixelViewport[3] = mLogicalViewport[3] * m.m[5] + m.m[13];
    UpdateFrustum();
}

// Goes from pixels back to logical units, the reverse of UpdatePixelViewport; an axis with zero
// scale keeps its values.
void EViewCamera::UpdateLogicalViewport()
{
    const EMatrix4& m = mScreenMatrix;
    if (m.m[0] != 0.0f) {
        mLogicalViewport[0] = (mPixelViewport[0] - m.m[12]) / m.m[0];
        mLogicalViewport[2] = (mPixelViewport[2] - m.m[12]) / m.m[0];
    }
    if (m.m[5] != 0.0f) {
        mLogicalViewport[1] = (mPixelViewport[1] - m.m[13]) / m.m[5];
        mLogicalViewport[3] = (mPixelViewport[3] - m.m[13]) / m.m[5];
    }
    UpdateFrustum();
}

void EViewCamera::Apply(ERenderDevice* device)
{
    ECamera::Apply(device);
    CopyRect(mPixelViewport, mTargetRect);
    // Called directly because SetTargetRect skips the hook for an unchanged rectangle. It rebuilds
    // the pixel viewport from the logical one with the current screen matrix.
    OnTargetRectChanged();
    UpdateLogicalViewport();
    if (device) {
        device->SetViewport(mPixelViewportTransform);
        device->SetViewMatrix(&mViewMatrix);
        device->SetProjectionMatrix(&mProjectionMatrix);
    }
    // Render target, scissor and screen matrix go to the device a second time, after the view.
    ECamera::Apply(device);
}

// Takes world points to texture coordinates after the divide by w. For w = 1, clip x -1..1 becomes
// 0..1, y 1..-1 becomes 0..1, and m[14] adds w to z, turning depth -1..0 into 0..1.
void EViewCamera::GetProjectionTextureMatrix(EMatrix4& out) const
{
    EMatrix4 s;
    EMatrix4::SetIdentity(s);
    s.m[0] = 0.5f;
    s.m[5] = -0.5f;
    s.m[12] = 0.5f;
    s.m[13] = 0.5f;
    s.m[14] = 1.0f;
    EMatrix4::Multiply(out, mViewProjection, s);
}

// For a perspective camera these are the half width and half height of the view at distance 1: 90
// degrees with aspect 2 gives 2 and 1. Both scales must be non-zero.
void EViewCamera::GetInverseProjectionScale(f32* outX, f32* outY) const
{
    *outX = 1.0f / mProjectionMatrix.m[0];
    *outY = 1.0f / mProjectionMatrix.m[5];
}
