// The oblique view and the lit boxes of the lit picture tests (tools/make_reference_pictures.py holds the
// same numbers): world (x, y, z) lands on pixel (kLeft + kUnit (x + y / 2), kBottom - kUnit (z + y / 2)) of a
// 640 x 512 frame, the depth growing with -x / 2 + y - z / 2. kLeft lies a quarter pixel off the pixel
// corners, so that no pixel centre falls on an edge of a box whose corners lie on tenths of a unit. Boxes whose
// corners lie on 32nds of a unit (the cursor models) land on eighths of a pixel: their view (kFineLeft,
// kFineBottom) lies a sixteenth of a pixel off in both directions, so that none of their edges meets a pixel
// centre either.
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
constexpr f32 kFineLeft = 80.3125f, kFineBottom = 400.0625f;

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

// The identity view and the oblique projection, column-major (element (row r, column c) at 4 c + r); the
// world's origin on pixel (left, bottom).
inline void SetView(ENgcRenderDevice* device, f32 left = kLeft, f32 bottom = kBottom)
{
    EMatrix4 view{}, projection{};
    for (u32 i = 0; i < 4; ++i)
        view.m[5 * i] = 1.0f;
    projection.m[0] = 2.0f * kUnit / kWidth;
    projection.m[4] = kUnit / kWidth;
    projection.m[12] = 2.0f * left / kWidth - 1.0f;
    projection.m[5] = kUnit / kHeight;
    projection.m[9] = 2.0f * kUnit / kHeight;
    projection.m[13] = 1.0f - 2.0f * bottom / kHeight;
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

// The lit box of model_builders.h (one group a face, each with its normal).
using modeltest::kAllFaces;
using modeltest::LitBox;

} // namespace obliqueview
