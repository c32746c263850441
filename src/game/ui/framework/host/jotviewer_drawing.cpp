// The host's drawing callbacks: the player's rendering walk hands over its view transform and colour transform
// as they change and then each shape to draw. A shape's geometry word is the console address of the host's
// record of it (uimovieloader.h). Shapes and custom shapes go to the installed shape drawing
// (jotviewershapes.h) with the render device of the frame being drawn (the one Render was last given); without
// one, the solid-triangle items of unmasked shapes are drawn here with the UI's pass (below), one strip of
// three records a triangle, their corners mapped by the last view transform and each channel of their colour
// by the last colour transform. Before the first frame (no device) nothing is drawn.
#include <cstring>

#include "Jot.h"
#include "JotRenderContext.h"
#include "graphics/e_rendercommand.h"
#include "graphics/e_materialstate.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_shaderpass.h"
#include "sdk_memory.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/jotviewerdrawstate.h"
#include "ui/framework/host/jotviewershapes.h"
#include "ui/framework/host/uishapegeometry.h"

namespace {

constexpr float kIdentityView[6] = {1, 0, 0, 1, 0, 0};
constexpr float kIdentityColour[8] = {1, 1, 1, 1, 0, 0, 0, 0};

float gView[6];
float gColour[8];
s32   gMaskDepth;
JotViewerShapeDrawing gDrawing;

void SetViewTransform(const float* matrix)
{
    if (matrix)
        std::memcpy(gView, matrix, sizeof gView);
}

void SetRenderState(const JotRenderingContext* context)
{
    if (context)
        std::memcpy(gColour, context->Colour(), sizeof gColour);
}

void RenderGeometry(u32 geometry, int maskOperation)
{
    JotViewer* viewer = JotViewer::Get();
    ERenderDevice* device = viewer ? viewer->GetRenderDevice() : nullptr;
    const UIShapeRecord* shape = FromAddr32As<const UIShapeRecord>(geometry);
    // What draws under a mask (text fields) is told that one is open.
    if (maskOperation > 0)
        ++gMaskDepth;
    else if (maskOperation < 0 && gMaskDepth > 0)
        --gMaskDepth;
    if (!device || !shape)
        return;
    if (gDrawing.draw)
        gDrawing.draw(device, *shape, maskOperation, gView, gColour);
    else if (maskOperation == 0)
        JotViewerDrawShape(device, *shape, gView, gColour);
}

void RenderShape(const char* kind, const char* instancePath, u32 geometry, const char*)
{
    JotViewer* viewer = JotViewer::Get();
    ERenderDevice* device = viewer ? viewer->GetRenderDevice() : nullptr;
    if (device && gDrawing.custom)
        gDrawing.custom(device, kind, instancePath, FromAddr32As<const UIShapeRecord>(geometry), gView, gColour);
}

// The pass a shape is drawn with: one stage without a texture (a pass of no stages would leave the stage state of
// the draw before it: its texture, its alpha), unlit (the records' colours pass through), blended by their alpha,
// with no depth test and nothing written to depth, so that the movie lies over everything drawn before it.
EShaderPass& ShapePass()
{
    static EShaderPass pass;
    static bool made = false;
    if (!made) {
        pass.TextureCount = 1;
        pass.MaterialFlags &= ~EMaterialState::kLit;
        pass.Stages[0].BlendFlags |= EShaderStage::kBlend;
        pass.Stages[0].StateFlags = 0;
        made = true;
    }
    return pass;
}

// The pass's stage without a texture does not unbind the texture a draw before it bound (a text field's font
// page): the shapes after it sampled the page and drew nothing where it is clear. Stage 0 is unbound here.
void PrepareShapeState(ERenderDevice* device)
{
    device->SetIdentityMatrix();
    device->SetTexture(nullptr, 0);
    device->SetPassState(&ShapePass(), 0);
}

} // namespace

void JotViewerDrawShape(ERenderDevice* device, const UIShapeRecord& shape, const float* view, const float* colour)
{
    PrepareShapeState(device);
    for (u32 i = 0; i < shape.itemCount; ++i) {
        const UIShapeItem& item = shape.items[i];
        if (item.kind != UIShapeItem::kSolid || !item.vertices || item.vertexFloats != 6 * item.count)
            continue;
        const u32 argb = item.colour;
        const u32 rgba[4] = {JotTransformChannel(argb >> 16, colour[1], colour[5]),
                             JotTransformChannel(argb >> 8, colour[2], colour[6]),
                             JotTransformChannel(argb, colour[3], colour[7]),
                             JotTransformChannel(argb >> 24, colour[0], colour[4])};
        for (u32 t = 0; t < item.count; ++t) {
            ERenderVertex corners[3] = {};
            for (u32 c = 0; c < 3; ++c) {
                const f32* point = item.vertices + 6 * t + 2 * c;
                JotTransformPoint(view, point[0], point[1], &corners[c].position[0], &corners[c].position[1]);
                corners[c].position[3] = 1.0f;
                std::memcpy(corners[c].colour, rgba, sizeof rgba);
            }
            device->DrawVertexStrip(corners, 3);
        }
    }
}

void JotViewerDrawStageRect(ERenderDevice* device, const f32 rect[4], const u32 rgba[4])
{
    if (!device)
        return;
    PrepareShapeState(device);
    const f32 x[4] = {rect[0], rect[0], rect[2], rect[2]};
    const f32 y[4] = {rect[1], rect[3], rect[1], rect[3]};
    ERenderVertex corners[4] = {};
    for (u32 c = 0; c < 4; ++c) {
        corners[c].position[0] = x[c];
        corners[c].position[1] = y[c];
        corners[c].position[3] = 1.0f;
        std::memcpy(corners[c].colour, rgba, sizeof corners[c].colour);
    }
    device->DrawVertexStrip(corners, 3);
    device->DrawVertexStrip(corners + 1, 3);
}

const float* JotViewerViewTransform() { return gView; }
const float* JotViewerColourTransform() { return gColour; }
s32          JotViewerMaskDepth() { return gMaskDepth; }

void JotViewerResetDrawState()
{
    std::memcpy(gView, kIdentityView, sizeof gView);
    std::memcpy(gColour, kIdentityColour, sizeof gColour);
    gMaskDepth = 0;
}

void JotViewerFillDrawing(JotGameCallbacks& table)
{
    JotViewerResetDrawState();
    table.SetViewTransform = SetViewTransform;
    table.SetRenderState = SetRenderState;
    table.RenderGeometry = RenderGeometry;
    table.RenderShape = RenderShape;
}

void JotViewerSetShapeDrawing(const JotViewerShapeDrawing& drawing) { gDrawing = drawing; }

const JotViewerShapeDrawing& JotViewerGetShapeDrawing() { return gDrawing; }

void JotViewerBeginShapes(ERenderDevice* device)
{
    if (gDrawing.beginFrame)
        gDrawing.beginFrame(device);
}
