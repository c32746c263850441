// The render device's thin forms for the vector UI (see graphics/e_renderdevice.h): each is a few of the
// device's own operations, so the console device and the recorder both run them.
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"

namespace {

constexpr f32 kDefaultScreenWidth = 640.0f;
constexpr f32 kDefaultScreenHeight = 448.0f;

// Screen fractions as the pixel rectangle (left, top, right, bottom) of the renderer's screen. A renderer whose
// graphics are not up yet has no size (-1): its screen is taken as the default one, as without a renderer,
// since a viewport of negative size would hide every draw after it until the viewport is set again.
void PixelRect(f32 left, f32 top, f32 right, f32 bottom, f32* rect)
{
    const bool sized = gRenderer && gRenderer->GetWidth() > 0 && gRenderer->GetHeight() > 0;
    const f32 width = sized ? f32(gRenderer->GetWidth()) : kDefaultScreenWidth;
    const f32 height = sized ? f32(gRenderer->GetHeight()) : kDefaultScreenHeight;
    rect[0] = left * width;
    rect[1] = top * height;
    rect[2] = right * width;
    rect[3] = bottom * height;
}

} // namespace

void ERenderDevice::ResetFrameState(u32 states, u32 states2)
{
    SetStates(states);
    SetStates2(states2, 0);
}

void ERenderDevice::BeginUI()
{
    SetIdentityMatrix();
    SetDepthState(0, 1, 1);
    SetTexture(nullptr, 0);
}

void ERenderDevice::SetViewportFractions(u32, f32 left, f32 top, f32 right, f32 bottom)
{
    f32 rect[4];
    PixelRect(left, top, right, bottom, rect);
    f32 transform[8];
    if (gRenderer)
        gRenderer->BuildViewportTransform(transform, rect);
    else
        ERenderer::ViewportTransform(transform, rect, 0.0f, 1.0f);
    SetViewport(transform);
}

void ERenderDevice::SetFullViewport(f32 left, f32 top, f32 right, f32 bottom, f32 farDepth)
{
    f32 rect[4];
    PixelRect(left, top, right, bottom, rect);
    f32 transform[8];
    ERenderer::ViewportTransform(transform, rect, 0.0f, farDepth);
    SetViewport(transform);
}

void ERenderDevice::DrawSpriteQuad(f32 depth, u32 textured, const f32* rect, const f32* colour)
{
    if (!rect || !colour)
        return;
    const f32 corner0[2] = {rect[0], rect[1]}, corner1[2] = {rect[2], rect[3]};
    const f32 uv0[2] = {0.0f, 0.0f};
    const f32 uv1[2] = {textured ? 1.0f : 0.0f, textured ? 1.0f : 0.0f};
    DrawRect(corner0, corner1, uv0, uv1, colour, depth);
}
