// The shape drawer (see uishapedrawer.h).
#include "ui/framework/drawing/uishapedrawer.h"

#include <cstring>

#include "graphics/e_rendercommand.h"
#include "graphics/e_materialstate.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_texture.h"
#include "graphics/e_shaderpass.h"
#include "material/e_rshader.h"
#include "ui/framework/drawing/ui3dview.h"
#include "ui/framework/host/uishapegeometry.h"
#include "ui/framework/targets/uirendercallbackregistry.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace uishapedrawer {

f32 Clamp01(f32 v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

u32 Channel(u32 byte, f32 multiply, f32 add, f32 scale)
{
    // The multiply and add work on the 0..1 value, and the scale comes last. Byte 0x80 at scale
    // 128 with multiply 1 and add 0 gives 64.25, cut to 64. The limit is 255 whatever the scale,
    // so a colour channel may go above 128. Clamping comes before the cast because converting a
    // negative float to unsigned is undefined.
    f32 v = (f32(byte & 0xFF) / 255.0f * multiply + add) * scale;
    v = v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v;
    return u32(v);
}

void SetVertex(ERenderVertex& vertex, f32 x, f32 y, f32 z, const u32* rgba)
{
    // The vertex is reset first, so untextured callers leave uv at its default and not at whatever
    // the stack held.
    vertex = ERenderVertex{};
    vertex.position[0] = x;
    vertex.position[1] = y;
    vertex.position[2] = z;
    vertex.position[3] = 1.0f;
    std::memcpy(vertex.colour, rgba, 4 * sizeof(u32));
}

// The part of the path after its last '/'.
const char* LastName(const char* path)
{
    // A path without a slash is returned whole, and one ending in a slash gives an empty name. The
    // result points into the caller's string.
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The bounding box of a custom shape's rectangle: one item holding two triangles, else false.
bool RectangleOf(const UIShapeRecord* shape, f32* box)
{
    if (!shape || shape->itemCount != 1 || !shape->items)
        return false;
    const UIShapeItem& item = shape->items[0];
    // Two triangles are six points of two floats, hence 12. The box is written only after these
    // checks, so a false return leaves it untouched.
    if (item.count != 2 || !item.vertices || item.vertexFloats != 12)
        return false;
    box[0] = box[2] = item.vertices[0];
    box[1] = box[3] = item.vertices[1];
    for (u32 i = 1; i < 6; ++i) {
        const f32 x = item.vertices[2 * i], y = item.vertices[2 * i + 1];
        box[0] = x < box[0] ? x : box[0];
        box[1] = y < box[1] ? y : box[1];
        box[2] = x > box[2] ? x : box[2];
        box[3] = y > box[3] ? y : box[3];
    }
    return true;
}

// Solid and line items draw with one unlit, blended stage. Its texture is bound whatever it is (the white
// texture, or none without a renderer): a stage left without one would sample what a draw before bound (a
// bitmap's, a text field's font page).
void DescribeColourPass(EMaterialState* pass, ETexture* texture)
{
    pass->TextureCount = 1;
    pass->MaterialFlags &= ~EMaterialState::kLit;
    pass->Stages[0].BlendFlags |= EShaderStage::kBlend;
    pass->Stages[0].StateFlags = 0;
    pass->Stages[0].Texture = texture;
}

EShaderPass& UntexturedColourPass()
{
    // This is the fallback for when no white pass can be had. It is described on first use and
    // then shared, so callers must not change it.
    static EShaderPass pass;
    static bool made = false;
    if (!made) {
        DescribeColourPass(&pass, nullptr);
        made = true;
    }
    return pass;
}

constexpr u16 kWhiteSide = 4;   // one tile of the device's 32-bit layout

}   // namespace uishapedrawer

using namespace uishapedrawer;

UIShapeDrawer& UIShapeDrawer::Get()
{
    static UIShapeDrawer drawer;
    return drawer;
}

void UIShapeDrawer::SetScreen(f32 scaleX, f32 scaleY, f32 width, f32 height)
{
    mScreen[0] = scaleX;
    mScreen[1] = scaleY;
    // DrawCustomShape divides by the width and height, so values that are not positive are
    // replaced.
    mScreen[2] = width > 0.0f ? width : 640.0f;
    mScreen[3] = height > 0.0f ? height : 448.0f;
}

void UIShapeDrawer::SetViewTransform(const f32* matrix)
{
    // Null keeps the transform already set. Both transforms stay in force for later draws until
    // they are set again or reset.
    if (matrix)
        std::memcpy(mView, matrix, sizeof mView);
}

void UIShapeDrawer::SetColourTransform(const f32* colour)
{
    if (colour)
        std::memcpy(mColour, colour, sizeof mColour);
}

void UIShapeDrawer::ResetTransforms()
{
    static constexpr f32 kView[6] = {1, 0, 0, 1, 0, 0};
    static constexpr f32 kColour[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    std::memcpy(mView, kView, sizeof mView);
    std::memcpy(mColour, kColour, sizeof mColour);
}

void UIShapeDrawer::ApplyColourTransform(u32 argb, u32* rgba) const
{
    // The transform holds alpha first, then red, green and blue, with the four adds after the four
    // multiplies, while the output is red, green, blue, alpha. Colour is scaled to 128 and alpha
    // to 255: with the reset transform, 0xFF804000 becomes 64, 32, 0, 255. Channel masks the low
    // byte, so the shifts need no mask.
    rgba[0] = Channel(argb >> 16, mColour[1], mColour[5], 128.0f);
    rgba[1] = Channel(argb >> 8, mColour[2], mColour[6], 128.0f);
    rgba[2] = Channel(argb, mColour[3], mColour[7], 128.0f);
    rgba[3] = Channel(argb >> 24, mColour[0], mColour[4], 255.0f);
}

// The matrix is stored by columns with the translation last. For example, {2, 0, 0, 3, 10, 20}
// takes (5, 5) to (20, 35).
void UIShapeDrawer::TransformPoint(f32 x, f32 y, f32* outX, f32* outY) const
{
    *outX = mView[0] * x + mView[2] * y + mView[4];
    *outY = mView[1] * x + mView[3] * y + mView[5];
}

void UIShapeDrawer::DrawShape(const UIShapeRecord* shape, s32 maskMode)
{
    if (!mDevice || !shape || !shape->items)
        return;
    // Items draw in stored order, so later ones lie over earlier ones. In a mask mode each drawn
    // item changes the mask count by itself: a shape with three such items opens three levels and
    // needs a close with three items to bring the count back.
    for (u32 i = 0; i < shape->itemCount; ++i) {
        const UIShapeItem& item = shape->items[i];
        if (item.kind == UIShapeItem::kSolid)
            DrawSolidItem(item, maskMode);
        else if (item.IsBitmap())
            DrawBitmapItem(item, maskMode);
        else if (item.kind == UIShapeItem::kLines)
            DrawLineItem(item, maskMode);
    }
}

// The triangles of an item at `depth`, one device draw each; textured items take their coordinates from the
// item's four floats in the fixed pattern of a rectangle's two triangles.
void UIShapeDrawer::DrawTriangles(const UIShapeItem& item, f32 depth, const u32* rgba, bool textured)
{
    // A triangle takes six floats. An item whose float count does not fit is dropped here, before
    // anything is read past its end.
    if (!item.vertices || item.vertexFloats != 6 * item.count)
        return;
    const f32* t = item.texture;
    // The item's four floats are two opposite corners of the texture rectangle, and the table
    // lists them in the order of the six vertices. It repeats every two triangles: corner 2 of
    // triangle 1 is entry 5, (t[0], t[3]).
    const f32 pattern[6][2] = {{t[0], t[3]}, {t[0], t[1]}, {t[2], t[1]}, {t[2], t[1]}, {t[2], t[3]}, {t[0], t[3]}};
    for (u32 tri = 0; tri < item.count; ++tri) {
        ERenderVertex corners[3];
        for (u32 c = 0; c < 3; ++c) {
            const f32* point = item.vertices + 6 * tri + 2 * c;
            f32 x, y;
            TransformPoint(point[0], point[1], &x, &y);
            SetVertex(corners[c], x, y, depth, rgba);
            if (textured) {
                const f32* uv = pattern[(3 * tri + c) % 6];
                corners[c].uv[0] = uv[0];
                corners[c].uv[1] = uv[1];
            }
        }
        // Three vertices per call keep the triangles apart; one longer strip would join neighbours
        // that share no edge.
        mDevice->DrawVertexStrip(corners, 3);
    }
}

void UIShapeDrawer::RestoreWriteMode()
{
    // This must run after the mask count has changed, because the count picks the mode: plain
    // colour outside a mask, colour weighted by the alpha already on the screen inside one.
    if (mShapeMaskDepth == 0)
        mDevice->SetBlendMode(kColourOnly, kNoBlend, kNoConstantAlpha);
    else
        mDevice->SetBlendMode(kColourOnly, kWeightedByDestinationAlpha, kNoConstantAlpha);
}

EShaderPass* UIShapeDrawer::WhitePass()
{
    // The pass is made on first use and kept. Without a renderer, or after a failed attempt, the
    // answer is null and the next call tries again.
    if (mWhitePass || !gRenderer)
        return mWhitePass;
    ETextureDesc description;
    description.width = description.height = kWhiteSide;
    description.format = 1;
    description.bitsPerTexel = 32;
    mWhite = gRenderer->CreateTexture(&description);
    if (!mWhite)
        return nullptr;
    u32 pitch = 0, rows = 0;
    mWhite->BeginAccess(ETexture::kAccessWrite);
    // Pitch times rows also fills any padding at the end of a row. All bits set makes each texel
    // opaque white, so the vertex colour comes through unchanged.
    if (u8* texels = static_cast<u8*>(mWhite->GetLevelPixels(0, &pitch, &rows)))
        std::memset(texels, 0xFF, size_t(pitch) * rows);
    mWhite->EndAccess();
    EMaterialState pass;
    DescribeColourPass(&pass, mWhite);
    mWhitePass = gRenderer->CreateShaderPass(&pass);
    // Dropping the texture as well keeps the next attempt from overwriting mWhite and losing the
    // one just made.
    if (!mWhitePass)
        ReleaseDeviceObjects();
    return mWhitePass;
}

void UIShapeDrawer::ReleaseDeviceObjects()
{
    if (gRenderer) {
        // The pass goes before the texture it refers to. Clearing both pointers afterwards makes
        // WhitePass build them afresh at the next draw.
        gRenderer->DestroyShaderPass(mWhitePass);
        if (mWhite)
            gRenderer->DestroyTexture(mWhite);
    }
    mWhitePass = nullptr;
    mWhite = nullptr;
}

void UIShapeDrawer::PrepareColourPass()
{
    // The vertices are already transformed in TransformPoint, so the device must not apply a
    // matrix of its own.
    mDevice->SetIdentityMatrix();
    if (EShaderPass* white = WhitePass()) {
        white->BindAndApply(mDevice, 0);
        return;
    }
    mDevice->SetTexture(nullptr, 0);
    mDevice->SetPassState(&UntexturedColourPass(), 0);
}

void UIShapeDrawer::DrawSolidItem(const UIShapeItem& item, s32 maskMode)
{
    PrepareColourPass();
    f32 depth;
    // A mask is kept in the depth buffer. Opening one writes kMaskDepth over its area whatever was
    // there, and closing writes kUnmaskDepth back over the same area. While a mask is open, items
    // are drawn at kMaskDepth with an equal test, so they appear only where the mask stands.
    if (maskMode == 1) {
        mDevice->SetDepthState(1, kAlways, 0);
        mDevice->SetBlendMode(kAlphaOnly, kNoBlend, kConstantAlpha64);
        mDevice->SetFullViewport(0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
        depth = kMaskDepth;
        // The count changes even if DrawTriangles then rejects the item's vertices, so an open and
        // a close of the same item still balance.
        ++mShapeMaskDepth;
    } else if (maskMode == -1) {
        mDevice->SetDepthState(1, kAlways, 0);
        mDevice->SetBlendMode(kAlphaOnly, kNoBlend, kConstantAlpha64);
        depth = kUnmaskDepth;
        // A close without its open would leave the count below zero and every later shape masked.
        if (mShapeMaskDepth > 0)
            --mShapeMaskDepth;
    } else if (mShapeMaskDepth == 0) {
        mDevice->SetDepthState(0, kLessOrEqual, 1);
        depth = kUnmaskDepth;
    } else {
        mDevice->SetDepthState(1, kEqual, 1);
        depth = kMaskDepth;
    }
    u32 rgba[4];
    ApplyColourTransform(item.colour, rgba);
    DrawTriangles(item, depth, rgba, false);
    // By now the count includes this item, so the blend mode left behind suits whatever is drawn
    // next.
    RestoreWriteMode();
    mDevice->SetDepthState(1, kLessOrEqual, 0);
}

void UIShapeDrawer::DrawBitmapItem(const UIShapeItem& item, s32 maskMode)
{
    // For a mask only the covered area matters, so the bitmap is drawn as a solid and its material
    // is not looked up.
    if (maskMode != 0) {
        DrawSolidItem(item, maskMode);
        return;
    }
    EShaderPass* material = mMaterials ? mMaterials(item.linkedEntry) : nullptr;
    // Nothing on the device has been changed yet, so an item without a material can simply be
    // skipped.
    if (!material)
        return;
    mDevice->SetIdentityMatrix();
    material->BindAndApply(mDevice, 0);   // the bitmap's texture bound with its pass
    f32 depth;
    if (mShapeMaskDepth == 0) {
        mDevice->SetBlendMode(kColourAndAlpha, kBlendUnchanged, kNoConstantAlpha);
        mDevice->SetDepthState(0, kLessOrEqual, 1);
        depth = kUnmaskDepth;
    } else {
        mDevice->SetDepthState(1, kEqual, 1);
        depth = kMaskDepth;
    }
    u32 rgba[4];
    ApplyColourTransform(item.colour, rgba);
    DrawTriangles(item, depth, rgba, true);
    mDevice->SetDepthState(1, kLessOrEqual, 0);
}

void UIShapeDrawer::DrawLineItem(const UIShapeItem& item, s32 maskMode)
{
    PrepareColourPass();
    if (maskMode == 1) {
        // Only the outermost mask clears the alpha; clearing for a nested one would wipe out the
        // mask already drawn. The write mode is alpha only, so the full-screen rectangle leaves
        // the picture alone.
        if (mShapeMaskDepth == 0) {
            // Lines write no depth: the mask is the alpha they leave, so the screen's alpha starts clear.
            mDevice->SetBlendMode(kAlphaOnly, kNoBlend, kNoConstantAlpha);
            mDevice->SetTexture(nullptr, 0);
            const f32 corner0[2] = {0.0f, 0.0f}, corner1[2] = {1.0f, 1.0f}, uv[2] = {0.0f, 0.0f};
            const f32 clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            mDevice->DrawRect(corner0, corner1, uv, uv, clear, kLineDepth);
        }
        mDevice->SetBlendMode(kAlphaOnly, kNoBlend, kConstantAlpha64);
        ++mShapeMaskDepth;
    } else if (maskMode == -1) {
        mDevice->SetBlendMode(kAlphaOnly, kNoBlend, kNoConstantAlpha);
        if (mShapeMaskDepth > 0)
            --mShapeMaskDepth;
    } else if (mShapeMaskDepth == 0) {
        mDevice->SetBlendMode(kColourOnly, kNoBlend, kNoConstantAlpha);
    } else {
        mDevice->SetBlendMode(kColourOnly, kWeightedByDestinationAlpha, kNoConstantAlpha);
    }
    mDevice->SetDepthState(0, kLessOrEqual, 1);
    u32 rgba[4];
    ApplyColourTransform(item.colour, rgba);
    // A segment takes four floats, x and y for each end. The mask count has already changed above,
    // so a malformed item still keeps opens and closes balanced.
    if (item.vertices && item.vertexFloats == 4 * item.count) {
        ERenderVertex batch[2 * kLineBatch];
        for (u32 first = 0; first < item.count; first += kLineBatch) {
            // The last batch takes what is left: with kLineBatch + 3 segments the second pass
            // draws 3 segments as 6 vertices. This bound keeps the writes inside the fixed array.
            const u32 segments = item.count - first < kLineBatch ? item.count - first : kLineBatch;
            for (u32 s = 0; s < segments; ++s) {
                const f32* segment = item.vertices + 4 * (first + s);
                f32 x, y;
                TransformPoint(segment[0], segment[1], &x, &y);
                SetVertex(batch[2 * s], x, y, kLineDepth, rgba);
                TransformPoint(segment[2], segment[3], &x, &y);
                SetVertex(batch[2 * s + 1], x, y, kLineDepth, rgba);
            }
            mDevice->DrawVertexLines(batch, 2 * segments);
        }
    }
    mDevice->SetDepthState(1, kLessOrEqual, 0);
    RestoreWriteMode();
}

void UIShapeDrawer::DrawCustomShape(const char* kind, const char* instancePath, const UIShapeRecord* shape)
{
    if (!mDevice || !kind || !instancePath)
        return;
    const char* name = LastName(instancePath);
    f32 multiply[4], add[4];   // red, green, blue, alpha
    for (u32 i = 0; i < 4; ++i) {
        // The rotated index moves alpha from first to last: entries 0 to 2 read red, green and
        // blue from places 1 to 3, and entry 3 wraps round to alpha at place 0. Unlike the shape
        // colours, these values stay within 0..1.
        multiply[i] = Clamp01(mColour[(i + 1) % 4]);
        add[i] = Clamp01(mColour[4 + (i + 1) % 4]);
    }
    f32 box[4];
    if (!RectangleOf(shape, box))
        return;
    // The corners on the stage, then as screen fractions.
    f32 stage[4], screen[4];
    // Only two opposite corners are transformed, so the branches below work with an upright
    // rectangle.
    TransformPoint(box[0], box[1], &stage[0], &stage[1]);
    TransformPoint(box[2], box[3], &stage[2], &stage[3]);
    for (u32 i = 0; i < 4; ++i)
        screen[i] = stage[i] * mScreen[i & 1] / mScreen[2 + (i & 1)];
    const bool maskAdd = std::strcmp(kind, "CCRMA") == 0, maskSubtract = std::strcmp(kind, "CCRMS") == 0;
    if (maskAdd || maskSubtract || std::strcmp(kind, "CCR2D") == 0) {
        ERShader* shader = static_cast<ERShader*>(UIShaderRegistry::Get()->Find(name));
        // Leaving here comes before the mask count is touched, so an add whose shader is not
        // registered opens no mask.
        if (!shader)
            return;
        f32 depth;
        if (maskAdd || maskSubtract) {
            mDevice->SetBlendMode(kAlphaOnly, kNoBlend, kConstantAlpha64);
            shader->ApplyPass(mDevice);
            mDevice->SetDepthState(1, kAlways, 0);
            // The two depths play the part of mask and unmask: an add writes 0.25, and a subtract
            // writes back the 0.5 that unmasked quads use. While only custom masks are open, quads
            // draw at 0.25 with an equal test and so show only on the added area. This count is
            // kept apart from the one for ordinary shapes.
            depth = maskAdd ? 0.25f : 0.5f;
            if (maskAdd)
                ++mCustomMaskDepth;
            else if (mCustomMaskDepth > 0)   // a subtract without its add leaves the count at 0
                --mCustomMaskDepth;
        } else if (mShapeMaskDepth == 0 && mCustomMaskDepth == 0) {
            mDevice->SetBlendMode(kColourOnly, kNoBlend, kNoConstantAlpha);
            shader->ApplyPass(mDevice);
            mDevice->SetDepthState(0, kLessOrEqual, 1);
            depth = 0.5f;
        } else {
            mDevice->SetBlendMode(kColourOnly, kNoBlend, kConstantAlpha64);
            shader->ApplyPass(mDevice);
            mDevice->SetDepthState(1, mShapeMaskDepth > 0 ? kGreaterOrEqual : kEqual, 1);
            depth = 0.25f;
        }
        f32 colour[4];
        for (u32 i = 0; i < 4; ++i)
            colour[i] = Clamp01(multiply[i] + add[i]);
        // The quad is the rectangle on the screen: its centre where the 2D matrix puts the rectangle's centre,
        // its half sizes the rectangle's scaled by the matrix and the camera.
        mDevice->SetIdentityMatrix();
        mDevice->DrawSpriteQuad(depth, 1, screen, colour);
        return;
    }
    if (std::strcmp(kind, "CCR3D") == 0) {
        // The last part of the instance path is the name the view is looked up by, so it must
        // match the registered one. The rectangle goes over as screen fractions, the unit the
        // view's edges are kept in.
        UI3DView* view = UI3DView::Find(name);
        if (!view)
            return;
        view->SetTop(screen[1]);
        view->SetLeft(screen[0]);
        view->SetBottom(screen[3]);
        view->SetRight(screen[2]);
        view->Draw(mDevice);
        return;
    }
    if (std::strcmp(kind, "CCRCB") == 0) {
        // A callback gets the corners in stage units, not screen fractions, and the multiply and
        // add separately, so it can apply the colour itself. The block points at locals of this
        // call, so a callback must copy whatever it wants to keep.
        const f32 topLeft[3] = {stage[0], stage[1], 0.0f}, bottomRight[3] = {stage[2], stage[3], 0.0f};
        const UIRenderCallbackBlock block{topLeft, bottomRight, multiply, add};
        UIRenderCallbackRegistry::Get()->Invoke(mDevice, name, &block);
    }
}
