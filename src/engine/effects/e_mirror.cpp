// The planar mirror.
#include "effects/e_mirror.h"

#include <cmath>
#include <cstring>
#include <new>

#include "graphics/e_camera.h"
#include "graphics/e_rendercommand.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_shaderpass.h"
#include "material/e_rshader.h"
#include "math/e_matrix.h"
#include "math/e_vector.h"
#include "memory/e_heap.h"
#include "resource/e_resourcesets.h"

namespace {

// Engine compare codes.
constexpr u8 kDepthAlways = 1;
constexpr u8 kDepthLessOrEqual = 2;
constexpr u8 kAlphaGreaterOrEqual = 5;

f32 Dot(const f32* a, const f32* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The angle between unit vectors; a rounded dot product just past +-1 would give NaN.
f32 Angle(const f32* a, const f32* b)
{
    const f32 d = Dot(a, b);
    return std::acos(d > 1.0f ? 1.0f : d < -1.0f ? -1.0f : d);
}

template <typename T> T* FromMainHeap(u32 count, u32 alignment)
{
    void* block = EHeap::GetMainHeap()->AllocAligned(u32(sizeof(T)) * count, alignment);
    // A failed allocation stays null through the cast, and Begin tests all three blocks before it
    // uses any of them.
    if (block)
        std::memset(block, 0, sizeof(T) * count);
    return static_cast<T*>(block);
}

} // namespace

EMirror::EMirror()
{
    mQuad = FromMainHeap<ERenderVertex>(kMaxCorners, 16);
    mSavedView = FromMainHeap<EMatrix4>(1, 16);
    mReflection = FromMainHeap<EMatrix4>(1, 16);
}

EMirror::~EMirror()
{
    mShader.Release();
    EHeap::GetMainHeap()->Free(mQuad);
    EHeap::GetMainHeap()->Free(mSavedView);
    EHeap::GetMainHeap()->Free(mReflection);
}

void EMirror::SetCornerCount(s32 count) { mCornerCount = count < 0 ? 0 : count > kMaxCorners ? kMaxCorners : count; }

void EMirror::SetCorner(u32 index, const f32* point)
{
    // The unsigned index turns a negative argument into a huge one, so this single comparison
    // rejects both ends of the range.
    if (index < u32(kMaxCorners) && point)
        std::memcpy(mCorners[index], point, sizeof mCorners[index]);
}

void EMirror::SetShader(u32 id)
{
    // The handle keeps the reference of a load still queued, so that it is given back with the shader.
    mShader.Request(gShaderSet, id);
}

ERShader* EMirror::GetShader()
{
    return EStorableCast<ERShader>(mShader.Get());
}

// Builds the reflection in three moves: carry corner 0 to the origin and turn the normal onto a
// reference axis, negate that axis, then undo the turn and the move. For a mirror lying in the
// plane z = 5, a point at z = 7 goes to 2, is flipped to -2 and comes back at z = 3.
void EMirror::ComputeReflection()
{
    if (!mReflection)
        return;
    const f32* c0 = mCorners[0];
    const f32 edge0[3] = {mCorners[1][0] - c0[0], mCorners[1][1] - c0[1], mCorners[1][2] - c0[2]};
    const f32 edge1[3] = {mCorners[2][0] - mCorners[1][0], mCorners[2][1] - mCorners[1][1],
                          mCorners[2][2] - mCorners[1][2]};
    f32 n[3];
    EVector3::Cross(edge0, edge1, n);
    EVector3::NormalizeOrKeep(n);
    f32 reference[3] = {0.0f, 0.0f, 1.0f};
    mReferenceAxis = 2;
    f32 theta = Angle(n, reference);
    // A normal of (0, 0, -1) gives an angle of pi and a zero cross product, which leaves no axis
    // to turn about. Against y the same normal gives a quarter turn about (1, 0, 0).
    if (theta > kReferenceLimit) {
        // Nearly opposite the z axis the turn about n x z is ill defined: turn onto y instead.
        reference[1] = 1.0f;
        reference[2] = 0.0f;
        mReferenceAxis = 1;
        theta = Angle(n, reference);
    }
    f32 axis[3];
    EVector3::Cross(n, reference, axis);
    EVector3::NormalizeOrKeep(axis);
    const EVector3 k{axis[0], axis[1], axis[2]};

    // The flip must act on the axis the normal was turned onto; negating another one would mirror
    // the scene through a plane perpendicular to the glass.
    EVector3 flip{1.0f, 1.0f, 1.0f};
    (mReferenceAxis == 2 ? flip.z : flip.y) = -1.0f;
    EMatrix4 toPlane, back;
    EMatrix4::SetRotationAxis(toPlane, k, theta);
    EMatrix4::PreTranslate(toPlane, EVector3{-c0[0], -c0[1], -c0[2]});
    EMatrix4::PostScale(toPlane, flip);
    EMatrix4::SetRotationAxis(back, k, -theta);
    EMatrix4::Translate(back, EVector3{c0[0], c0[1], c0[2]});
    // With row vectors the left factor acts first, so the flip happens in plane space before the
    // way back to the world.
    EMatrix4::Multiply(*mReflection, toPlane, back);
}

void EMirror::BuildQuad()
{
    if (!mQuad)
        return;
    static const f32 kUv[kMaxCorners][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (s32 i = 0; i < mCornerCount; ++i) {
        // The strip's triangles are corners 0, 1, 3 and 1, 3, 2, which together cover the outline.
        // In outline order they would be 0, 1, 2 and 1, 2, 3, which overlap and leave a part
        // uncovered.
        const s32 corner = i == 2 ? 3 : i == 3 ? 2 : i;   // outline order to strip order
        ERenderVertex& v = mQuad[i];
        std::memcpy(v.position, mCorners[corner], sizeof mCorners[corner]);
        v.position[3] = 1.0f;
        std::memset(v.normal, 0, sizeof v.normal);
        v.colour[0] = v.colour[1] = v.colour[2] = 0;
        v.colour[3] = 255;
    }
    // Texture coordinates belong to the record, not the corner: record 2 holds corner 3 and gets
    // (0, 1), record 3 holds corner 2 and gets (1, 1).
    for (s32 i = 0; i < kMaxCorners; ++i) {
        mQuad[i].uv[0] = kUv[i][0];
        mQuad[i].uv[1] = kUv[i][1];
    }
}

// Common ground for Begin and End. The depth compare has to be "always" here, because the mask's
// far depth must replace the near value just written by the rectangle.
void EMirror::SetRenderStates(ERenderDevice* device)
{
    device->SetTexture(nullptr, 0);
    device->SetStates(0);
    device->SetStates2(72, 0);
    device->SetBlendEquation(2, 2, 2, 1, 0, 0.0f);
    device->SetDepthState(1, kDepthAlways, 0);
    device->SetAlphaTest(0, kAlphaGreaterOrEqual, 0, 0.5f);
    device->SetStageOption(0, 0);
}

void EMirror::PushReflectedView(EViewCamera* camera)
{
    *mSavedView = camera->GetViewMatrix();
    EMatrix4 reflected;
    // The reflection is the left factor, so world points are mirrored first and then seen through
    // the camera's ordinary view.
    EMatrix4::Multiply(reflected, *mReflection, *mSavedView);
    camera->SetViewMatrix(reflected);
}

void EMirror::PopView(EViewCamera* camera) { camera->SetViewMatrix(*mSavedView); }

void EMirror::MaskProjection(EMatrix4& out, f32 fieldOfView, s32 width, s32 height, f32 aspect)
{
    // At 640 by 480 a field of 45 becomes 33.75. The size test also keeps a zero width out of the
    // division.
    const f32 scaled = width > 0 && height > 0 ? fieldOfView * f32(height) / f32(width) : fieldOfView;
    EMatrix4::SetPerspective(out, scaled, aspect, kNearPlane, kFarPlane);
}

void EMirror::Begin(EViewCamera* camera, ERenderDevice* device)
{
    // A refused Begin leaves the mirror inactive, so the matching End returns early too and never
    // restores a view that was not saved.
    if (mActive || !camera || !device || !mQuad || !mSavedView || !mReflection)
        return;
    mActive = 1;
    ComputeReflection();
    BuildQuad();
    PushReflectedView(camera);
    SetRenderStates(device);
    static const f32 kCorner0[2] = {0.0f, 0.0f}, kCorner1[2] = {1.0f, 1.0f}, kUv[2] = {0.0f, 0.0f};
    static const f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device->DrawRect(kCorner0, kCorner1, kUv, kUv, kWhite, 0.0f);
    EMatrix4 projection;
    MaskProjection(projection, mFieldOfView, gRenderer ? gRenderer->GetWidth() : 0,
                   gRenderer ? gRenderer->GetHeight() : 0, gRenderer ? gRenderer->GetAspectRatio() : 4.0f / 3.0f);
    device->SetProjectionMatrix(&projection);
    device->SetIdentityMatrix();
    device->DrawVertexStrip(mQuad, 4);
    // Applied after the mask is drawn, so that the caller's scene is drawn with the reflected
    // view.
    camera->Apply(device);
}

void EMirror::End(EViewCamera* camera, ERenderDevice* device)
{
    if (!mActive || !camera || !device)
        return;
    PopView(camera);
    camera->Apply(device);
    SetRenderStates(device);
    // The reflected scene's depths are wiped before the surface is drawn; otherwise they could
    // reject parts of it under the less-or-equal test below.
    device->FillDepthRect(0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    ERShader* shader = GetShader();
    if (EShaderPass* pass = shader ? shader->GetPass() : nullptr) {
        pass->Apply(device, 0);
        // Set after the pass is applied, so that this compare is the one in force for the surface.
        device->SetDepthState(1, kDepthLessOrEqual, 0);
        device->SetIdentityMatrix();
        device->DrawVertexStrip(mQuad, 4);
    }
    mActive = 0;
}
