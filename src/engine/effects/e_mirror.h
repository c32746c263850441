// A planar mirror: the scene drawn once more, reflected through the plane of a four-cornered mirror and
// masked to its outline with the depth buffer alone (no stencil).
//
// Between Begin and End the caller draws the scene. Begin reflects the camera's view through the mirror's
// plane, clears the depth buffer to the near value everywhere with a whole-screen rectangle and then draws
// the mirror's outline at the far depth under a mask projection, so that only pixels inside the outline
// pass the depth test. End gives the camera its own view back, fills the depth buffer with the far value
// and lays the mirror's surface over the reflection with the mirror's shader (none: no surface).
//
// Corners are in world space, in order around the outline; their first three give the plane's normal. A
// second Begin while active, or an End while inactive, does nothing, so the camera's view is saved and
// restored once per pair. Matrices are row-major with row vectors (p' = p x M). Application thread.
#pragma once

#include "base/e_types.h"
#include "resource/e_resourcehandle.h"

class ERenderDevice;
class ERShader;
class EViewCamera;
struct EMatrix4;
struct ERenderVertex;

class EMirror {
public:
    static constexpr s32 kMaxCorners = 4;
    static constexpr f32 kNearPlane = 0.0001f;
    static constexpr f32 kFarPlane = 1000.0f;
    // Beyond this angle between the normal and the z axis the reference axis is y.
    static constexpr f32 kReferenceLimit = 175.0f * 0.017453292f;

    // Field of view 45, four corners, inactive, no shader. The quad and the two matrices come from
    // MainHeap; a mirror that could not have them draws nothing.
    EMirror();
    ~EMirror();   // gives the shader back

    EMirror(const EMirror&) = delete;
    EMirror& operator=(const EMirror&) = delete;

    void SetCornerCount(s32 count);                   // held to 0..4
    void SetCorner(u32 index, const f32* point);      // index 0..3, three floats
    // From the "shaders" set, without waiting: a shader still loading is used from the first End after it
    // has arrived; 0: none.
    void SetShader(u32 id);
    void SetFieldOfView(f32 degrees) { mFieldOfView = degrees; }

    void Begin(EViewCamera* camera, ERenderDevice* device);
    void End(EViewCamera* camera, ERenderDevice* device);

    // The reflection through the plane of corners 0..2, and the reference axis it was built about (2: z,
    // 1: y).
    void ComputeReflection();
    // Records 0..3 of the quad from the corners in strip order (corners 0, 1, 3, 2).
    void BuildQuad();
    void SetRenderStates(ERenderDevice* device);
    void PushReflectedView(EViewCamera* camera);
    void PopView(EViewCamera* camera);
    // The mask projection: the field of view scaled by height / width (unscaled without a size), the
    // renderer's aspect ratio.
    static void MaskProjection(EMatrix4& out, f32 fieldOfView, s32 width, s32 height, f32 aspect);

    f32                  GetFieldOfView() const { return mFieldOfView; }
    s32                  GetCornerCount() const { return mCornerCount; }
    const ERenderVertex* GetQuad() const { return mQuad; }
    const EMatrix4*      GetReflection() const { return mReflection; }
    u32                  GetReferenceAxis() const { return mReferenceAxis; }
    ERShader*            GetShader();           // null while it is loading
    bool                 IsActive() const { return mActive != 0; }

private:
    f32            mFieldOfView = 45.0f;
    f32            mCorners[kMaxCorners][3] = {};
    ERenderVertex* mQuad = nullptr;
    s32            mCornerCount = kMaxCorners;
    EMatrix4*      mSavedView = nullptr;
    EMatrix4*      mReflection = nullptr;
    EResourceHandle mShader;
    s32            mActive = 0;
    u32            mReferenceAxis = 2;
};
