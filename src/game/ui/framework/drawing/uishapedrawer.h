// Drawing a movie's shapes through the render device.
//
// The player's rendering walk hands the host the current 2D matrix and colour transform as they change, then
// each shape with its mask operation: 0 draws it, 1 opens a mask with it (its area becomes where the shapes
// after it show), -1 closes that mask again. Masks are kept in the frame buffer's alpha and depth: a mask
// shape writes a constant alpha of 64 and depth 10 (or 20 to close), masked content draws at depth 10 with an
// equal depth compare, weighted by the destination alpha. Lines cannot write depth, so a line mask clears the
// screen's alpha first and leaves only its alpha behind.
//
// Item colours are ARGB words. Each channel c becomes c / 255 x multiply + add, then alpha x 255 and red,
// green and blue x 128 (the UI's colour pass doubles them, so 128 is full intensity), each cut to 0..255. The
// device doubles a vertex colour only in a textured stage, so solid and line items draw through a pass over a
// white texture the drawer makes once a renderer is up (ReleaseDeviceObjects frees it); without a renderer
// they draw through an untextured pass.
//
// Custom shapes are named by the instance's kind ("CCRMA" and "CCRMS" open and close a shader mask, "CCR2D"
// draws a shader, "CCR3D" a 3D view, "CCRCB" calls a game callback), under the name after the last '/' of
// the instance's path; they must be one item of two triangles (a rectangle), anything else draws nothing.
//
// One drawer for the host; the device is the frame's (none: nothing is drawn). Application thread only.
#pragma once

#include "base/e_types.h"

class ERenderDevice;
class EShaderPass;
class ETexture;
struct UIShapeItem;
struct UIShapeRecord;

class UIShapeDrawer {
public:
    // Write masks, blend modes and depth compares as the render device takes them.
    static constexpr u8 kColourAndAlpha = 0, kColourOnly = 1, kAlphaOnly = 2;
    static constexpr u8 kNoBlend = 0, kWeightedByDestinationAlpha = 2, kBlendUnchanged = 3;
    static constexpr u8 kNoConstantAlpha = 0, kConstantAlpha64 = 1;
    static constexpr u8 kAlways = 1, kLessOrEqual = 2, kEqual = 4, kGreaterOrEqual = 5;
    static constexpr f32 kMaskDepth = 10.0f, kUnmaskDepth = 20.0f, kLineDepth = 30.0f;
    static constexpr u32 kLineBatch = 20;   // segments a line draw

    // The material a bitmap item's linked entry draws with; null draws nothing.
    using MaterialLookup = EShaderPass* (*)(u32 linkedEntry);

    static UIShapeDrawer& Get();

    void SetDevice(ERenderDevice* device) { mDevice = device; }
    void SetMaterialLookup(MaterialLookup lookup) { mMaterials = lookup; }
    // Stage pixels to screen pixels (the host camera's scale) and the screen's size in pixels, for the
    // rectangles custom shapes hand on as screen fractions.
    void SetScreen(f32 scaleX, f32 scaleY, f32 width, f32 height);

    void SetViewTransform(const f32* matrix);   // a, b, c, d, tx, ty; null ignored
    void SetColourTransform(const f32* colour); // four multipliers then four offsets, alpha first; null ignored
    void ResetTransforms();                     // identity matrix and colour transform
    const f32* GetViewTransform() const { return mView; }

    // Four values red, green, blue, alpha of the packed colour under the current colour transform.
    void ApplyColourTransform(u32 argb, u32* rgba) const;

    void BeginFrame() { mShapeMaskDepth = 0; }   // movie masks never outlive a frame
    void DrawShape(const UIShapeRecord* shape, s32 maskMode);
    void DrawCustomShape(const char* kind, const char* instancePath, const UIShapeRecord* shape);

    s32 ShapeMaskDepth() const { return mShapeMaskDepth; }
    s32 CustomMaskDepth() const { return mCustomMaskDepth; }
    void ResetCustomMasks() { mCustomMaskDepth = 0; }

    void ReleaseDeviceObjects();   // the white texture and its pass, before the renderer goes

private:
    void PrepareColourPass();   // identity world, one unlit stage doubling the vertex colours
    EShaderPass* WhitePass();   // made on first use; null without a renderer
    void DrawSolidItem(const UIShapeItem& item, s32 maskMode);
    void DrawBitmapItem(const UIShapeItem& item, s32 maskMode);
    void DrawLineItem(const UIShapeItem& item, s32 maskMode);
    void RestoreWriteMode();   // as after a solid item: weighted by the destination alpha under a mask
    void DrawTriangles(const UIShapeItem& item, f32 depth, const u32* rgba, bool textured);
    void TransformPoint(f32 x, f32 y, f32* outX, f32* outY) const;

    ERenderDevice* mDevice = nullptr;
    MaterialLookup mMaterials = nullptr;
    f32            mView[6] = {1, 0, 0, 1, 0, 0};
    f32            mColour[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    f32            mScreen[4] = {1.0f, 1.0f, 640.0f, 448.0f};
    s32            mShapeMaskDepth = 0;
    s32            mCustomMaskDepth = 0;
    ETexture*      mWhite = nullptr;
    EShaderPass*   mWhitePass = nullptr;
};
