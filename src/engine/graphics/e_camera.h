// Cameras: where the render device draws (a render target or the screen), which rectangle of it, and with
// which matrices.
//
// `ECamera` is the plain camera of 2D and full-target work. It keeps a chain of rectangles: a logical
// rectangle (the unit square by default) that its screen matrix maps onto the pixel rectangle of its target,
// a viewport in logical units, that viewport in pixels and the scissor (the pixel viewport clipped to the
// target). `Apply` makes it the current camera and hands render target, scissor and screen matrix to the
// device. `EViewCamera` adds a 3D view: projection, view matrix and its inverse, their product, the
// viewport transforms and the world-space frustum that culling and the screen projections use
// (e_frustum.cpp).
//
// Conventions: matrices are row-major with row vectors and the translation in row 3; the camera looks down
// its own -z; after the projection a point at the near distance has clip z = -w and one at the far distance
// clip z = 0. A rectangle is (x0, y0, x1, y1), top-left first, y growing downwards.
//
// The current camera (`GetCurrent`) is the one applied last; the renderer clears it at every frame start and
// a camera's destructor clears it when it dies. The current view camera (`GetCurrentView`) is what the
// applied camera's `GetViewCamera` answered (null for a plain camera); only a destructor clears it. Screen
// tiles (`SetScreenTile`) shift every screen camera so that one tile of a larger image covers the screen.
//
// Cameras come from MainHeap, 16-byte aligned; a camera never owns its render target. Application thread.
#pragma once

#include <cstddef>

#include "base/e_types.h"
#include "math/e_matrix.h"
#include "math/e_vector.h"

class ERenderDevice;
class ERenderTargetBase;
class EViewCamera;

class ECamera {
public:
    static constexpr s32 kDefaultTargetMode = 5;

    ECamera();
    virtual ~ECamera();

    static void* operator new(std::size_t size);
    static void  operator delete(void* block);

    virtual void         Apply(ERenderDevice* device);
    virtual void         OnScreenMatrixChanged() {}
    virtual void         OnLogicalRectChanged() {}
    virtual void         OnTargetRectChanged() {}
    virtual void         SetTarget(ERenderTargetBase* target, s32 mode);   // null: the screen
    virtual EViewCamera* GetViewCamera() { return nullptr; }

    void SetViewport(const f32* rect);
    void SetLogicalRect(const f32* rect);                // an identical rectangle changes nothing
    void SetTargetRect(const f32* rect);                 // likewise
    void SetLogicalRectAndViewport(const f32* rect);
    void SetAllRects(const f32* rect);
    bool ContainsPoint(f32 x, f32 y) const;             // inside the viewport: x0 <= x < x1, y0 <= y < y1
    bool ContainsPoint(const f32* point) const { return ContainsPoint(point[0], point[1]); }

    const EMatrix4& GetScreenMatrix() const { return mScreenMatrix; }
    const f32*      GetLogicalRect() const { return mLogicalRect; }
    const f32*      GetTargetRect() const { return mTargetRect; }
    const f32*      GetViewport() const { return mViewport; }
    const f32*      GetTargetViewport() const { return mTargetViewport; }
    const f32*      GetScissorRect() const { return mScissorRect; }
    ERenderTargetBase* GetTarget() const { return mTarget; }
    s32             GetTargetMode() const { return mTargetMode; }
    // The viewport's scale in pixels: the x and y scale of the screen matrix.
    f32             GetPixelWidth() const { return mScreenMatrix.m[0]; }
    f32             GetPixelHeight() const { return mScreenMatrix.m[5]; }

    static ECamera*     GetCurrent() { return sCurrent; }
    static EViewCamera* GetCurrentView() { return sCurrentView; }
    // The renderer clears the current camera at a frame's start; tests and the game's own views set them.
    static void         SetCurrent(ECamera* camera) { sCurrent = camera; }
    static void         SetCurrentView(EViewCamera* camera) { sCurrentView = camera; }

    // Tiled rendering: with enable set, the screen becomes tile (indexX, indexY) of countX x countY tiles.
    static void SetScreenTile(bool enable, s32 countX, s32 countY, s32 indexX, s32 indexY);
    static void TileTargetRect(f32* rect);
    static void TileViewportRect(f32* rect, const f32* bounds);

protected:
    void UpdateScreenMatrix();
    void UpdateTargetViewport();
    void UpdateViewportFromTarget();
    void QueryTargetRect(f32* rect) const;   // the render target's rectangle, or the screen's

    EMatrix4       mScreenMatrix;
    f32            mLogicalRect[4];
    f32            mTargetRect[4];
    f32            mViewport[4];
    f32            mTargetViewport[4];
    f32            mScissorRect[4];
    ERenderTargetBase* mTarget = nullptr;
    s32            mTargetMode = kDefaultTargetMode;
    u32            mDirty = 1;

    static ECamera*     sCurrent;
    static EViewCamera* sCurrentView;
    static f32          sTileCount[3];
    static f32          sTileIndex[3];
};

// The eight-float viewport transform of a rectangle ({scale x, y, z, 1, offset x, y, z, 0}): clip x -w..+w
// maps to x0..x1, clip y +w to y0, clip z over the renderer's depth range.
void EBuildViewportTransform(f32* out, const f32* rect);

class EViewCamera : public ECamera {
public:
    // Frustum planes, in order; a positive distance of a side plane is outside, the depth plane's distance
    // is the depth in front of the eye.
    enum Plane { kLeft, kRight, kTop, kBottom, kDepth, kPlaneCount };
    // What IsBoxCulled and ClassifyPoints answer: culled, or bits for geometry close to the eye.
    static constexpr s32 kCulled = 1;
    static constexpr s32 kWithinCullNear = 2;
    static constexpr s32 kReachesEyePlane = 4;
    static constexpr f32 kCullNearLimit = 3.2f;

    EViewCamera();
    ~EViewCamera() override;

    void         Apply(ERenderDevice* device) override;
    void         OnLogicalRectChanged() override { UpdateLogicalViewport(); }
    void         OnTargetRectChanged() override { UpdatePixelViewport(); }
    EViewCamera* GetViewCamera() override { return this; }

    // Projections.
    void SetPerspective(f32 fieldOfView, f32 aspect, f32 nearZ, f32 farZ);   // degrees
    void SetOrthographic(f32 left, f32 right, f32 bottom, f32 top, f32 nearZ, f32 farZ);
    void SetOrthographicScaled(f32 left, f32 right, f32 bottom, f32 top, f32 nearZ, f32 farZ, f32 sx, f32 sy,
                               f32 sz, f32 tx, f32 ty);
    void CopyProjection(const EViewCamera& other);
    // The view.
    void SetViewMatrix(const EMatrix4& view);       // a singular matrix leaves the camera matrix as it was
    void SetCameraMatrix(const EMatrix4& camera);   // likewise for the view matrix
    void SetLookAt(const EVector3& eye, const EVector3& target, const EVector3& up);
    void SetViewport(const f32* rect);

    void GetProjectionTextureMatrix(EMatrix4& out) const;
    void GetInverseProjectionScale(f32* outX, f32* outY) const;

    // ---- Frustum, culling and projection (e_frustum.cpp) ----
    void UpdateFrustum();
    void SetFrustumMode(s32 mode);                  // 1 full, 2 and 3 diagonal halves
    s32  IsSphereCulled(const f32* sphere) const;   // {x, y, z, r}: 1 culled, 0 visible
    s32  IsBoxCulled(const f32* box) const;         // {min xyz, max xyz}: kCulled, else near bits
    s32  IsBoxCulledXY(const f32* box) const;       // the side planes in x and y only
    s32  ClassifyPoints(const f32* points, s32 count) const;
    s32  ClampToFrustum(f32* point) const;          // 1 when the point was moved
    bool ProjectToScreen(const f32* point, f32* out) const;   // logical x, y; false at or behind the eye plane
    bool ProjectToScreenDepth(const f32* point, f32* out, f32 depthBias) const;
    void ProjectCameraPoint(const f32* point, f32* out) const;
    bool IsBackFacing(const f32* p0, const f32* p1, const f32* p2) const;
    bool ScreenToWorldRay(const f32* screen, f32* outDirection) const;   // false outside the viewport
    void GetFrustumCorner(s32 index, f32* out) const;
    void IntersectGround(f32* out, const f32* point, f32 height) const;
    void GetGroundDirection(f32* out, const f32* point, f32 height) const;
    void GetGroundQuad(const f32* trapezoid, f32* out, f32 height) const;   // out: four points
    void GetFrustumGroundQuad(f32* out, f32 height) const;

    const EMatrix4& GetViewMatrix() const { return mViewMatrix; }
    const EMatrix4& GetCameraMatrix() const { return mCameraMatrix; }
    const EMatrix4& GetViewProjection() const { return mViewProjection; }
    const EMatrix4& GetProjectionMatrix() const { return mProjectionMatrix; }
    const EMatrix4& GetInverseProjection() const { return mInverseProjection; }
    const EMatrix4& GetTextureProjection() const { return mTextureProjection; }
    const f32*      GetLogicalViewport() const { return mLogicalViewport; }
    const f32*      GetPixelViewport() const { return mPixelViewport; }
    const f32*      GetLogicalViewportTransform() const { return mLogicalViewportTransform; }
    const f32*      GetPixelViewportTransform() const { return mPixelViewportTransform; }
    const EVector3& GetEyePosition() const { return mEyePosition; }
    const EVector3& GetForward() const { return mForward; }
    f32             GetFieldOfView() const { return mFieldOfView; }
    f32             GetAspect() const { return mAspect; }
    const f32*      GetPlane(s32 plane) const { return mFrustumPlanes[plane]; }
    f32             GetNear() const { return mNear; }
    f32             GetCullNear() const { return mCullNear; }
    f32             GetFar() const { return mFar; }
    s32             GetFrustumMode() const { return mFrustumMode; }

protected:
    void UpdateProjection();
    void UpdateView();
    void UpdateViewProjection();
    void UpdatePixelViewport();
    void UpdateLogicalViewport();
    void BuildPlane(s32 plane, const f32* a, const f32* b);

    EMatrix4 mViewMatrix;
    EMatrix4 mCameraMatrix;
    EMatrix4 mViewProjection;
    EMatrix4 mProjectionMatrix;
    EMatrix4 mInverseProjection;
    EMatrix4 mTextureProjection;
    f32      mLogicalViewport[4];
    f32      mPixelViewport[4];
    f32      mLogicalViewportTransform[8];
    f32      mPixelViewportTransform[8];
    EVector3 mEyePosition{0.0f, 0.0f, 0.0f};
    f32      mFieldOfView = 0.0f;
    EVector3 mForward{0.0f, 0.0f, -1.0f};
    f32      mAspect = 1.0f;
    f32      mFrustumPlanes[kPlaneCount][4] = {};
    f32      mNear = 0.0f;
    f32      mCullNear = 0.0f;
    f32      mFar = 0.0f;
    u8       mNearCornerIndex[kPlaneCount][3] = {};
    u8       mFarCornerIndex[kPlaneCount][3] = {};
    s32      mFrustumMode = 1;
    f32      mFrustumCorners[4][3] = {};
};
