// The oblique view and the lit boxes of the lit picture tests (tools/make_reference_pictures.py holds the
// same numbers): world (x, y, z) lands on pixel (kLeft + kUnit (x + y / 2), kBottom - kUnit (z + y / 2)) of a
// 640 x 512 frame, the depth growing with -x / 2 + y - z / 2. kLeft lies a quarter pixel off the pixel
// corners, so that no pixel centre falls on an edge of a box whose corners lie on tenths of a unit.
#pragma once

#include <algorithm>
#include <iterator>
#include <vector>

#include "../engine/model/model_test_support.h"
#include "material/e_rshader.h"
#include "math/e_matrix.h"
#include "ngc/e_gxdevice.h"
#include "ngc/e_ngcrenderdevice.h"
#include "resource/e_resourcesets.h"
#include "sdk_gxregs.h"
#include "sdk_raster.h"
#include "sdk_test.h"

namespace obliqueview {

constexpr u32 kWidth = 640, kHeight = 512;
constexpr f32 kUnit = 40.0f, kLeft = 80.25f, kBottom = 400.0f, kDepthStep = 0.01f;

// Opens the GX device and turns the substitute's rasteriser on over a black frame at the far depth; false
// when there is no device or it does not open. The caller turns the rasteriser off again.
inline bool OpenBlackFrame()
{
    u32 w = 0, h = 0;
    if (!gGXDevice || !gGXDevice->Init(&w, &h))
        return false;
    SubRasterEnable(true);
    SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
    SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0xFFFFFF);
    return true;
}

// The identity view and the oblique projection, column-major (element (row r, column c) at 4 c + r).
inline void SetView(ENgcRenderDevice* device)
{
    EMatrix4 view{}, projection{};
    for (u32 i = 0; i < 4; ++i)
        view.m[5 * i] = 1.0f;
    projection.m[0] = 2.0f * kUnit / kWidth;
    projection.m[4] = kUnit / kWidth;
    projection.m[12] = 2.0f * kLeft / kWidth - 1.0f;
    projection.m[5] = kUnit / kHeight;
    projection.m[9] = 2.0f * kUnit / kHeight;
    projection.m[13] = 1.0f - 2.0f * kBottom / kHeight;
    projection.m[2] = -0.5f * kDepthStep;
    projection.m[6] = kDepthStep;
    projection.m[10] = -0.5f * kDepthStep;
    projection.m[14] = -0.5f;
    projection.m[15] = 1.0f;
    device->SetViewMatrix(&view);
    device->SetProjectionMatrix(&projection);
}

// A lit, untextured shader of white material colours that tests and writes depth, in the shaders set.
inline void AddLitShader(u32 id)
{
    mattest::RecordSpec spec;
    spec.TextureCount = 0;
    spec.Stages[0].StateFlags = EShaderStage::kDepthTest | EShaderStage::kDepthWrite;
    ERShader* shader = new ERShader();
    mattest::ByteStream stream(mattest::ShaderFile(mattest::Record(spec)));
    shader->ReadFromFile(stream);
    gShaderSet.AddResource(shader, id);
}

// A box from `low` to `high` through the shader: one group a face (front -y, back, top, bottom, right +x,
// left), each face a strip of four corners with the face's normal; the box is its bounds. Scale 1. `faces`
// keeps only the faces of its set bits (bit 0 the front, in the order above): a box seen from a perspective
// view leaves out the faces turned away from the eye, whose edges would otherwise meet the shown faces' edges
// at equal depth.
constexpr u32 kAllFaces = 0x3F;
inline modeltest::ModelSpec LitBox(u32 shader, const f32 low[3], const f32 high[3], u32 faces = kAllFaces)
{
    const f32 x0 = low[0], y0 = low[1], z0 = low[2], x1 = high[0], y1 = high[1], z1 = high[2];
    struct Face {
        f32 corners[4][3];
        s8  normal[3];
    };
    const Face all[6] = {
        {{{x0, y0, z0}, {x1, y0, z0}, {x0, y0, z1}, {x1, y0, z1}}, {0, -127, 0}},
        {{{x1, y1, z0}, {x0, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}, {0, 127, 0}},
        {{{x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}}, {0, 0, 127}},
        {{{x0, y1, z0}, {x1, y1, z0}, {x0, y0, z0}, {x1, y0, z0}}, {0, 0, -127}},
        {{{x1, y0, z0}, {x1, y1, z0}, {x1, y0, z1}, {x1, y1, z1}}, {127, 0, 0}},
        {{{x0, y1, z0}, {x0, y0, z0}, {x0, y1, z1}, {x0, y0, z1}}, {-127, 0, 0}},
    };
    modeltest::ModelSpec spec;
    spec.scale = 1.0f;
    spec.bones = {-1};
    const f32 box[6] = {x0, y0, z0, x1, y1, z1};
    std::copy(std::begin(box), std::end(box), spec.box);
    spec.entries.emplace_back();
    for (u32 i = 0; i < 6; ++i) {
        if (!(faces & 1u << i))
            continue;
        const Face& f = all[i];
        std::vector<f32> xyz;
        std::vector<s8>  normals;
        for (const auto& c : f.corners) {
            xyz.insert(xyz.end(), {c[0], c[1], c[2]});
            normals.insert(normals.end(), {f.normal[0], f.normal[1], f.normal[2]});
        }
        spec.entries[0].push_back(modeltest::Entry(shader, xyz, normals));
    }
    return spec;
}

} // namespace obliqueview
