// The console's render device: the render device (graphics/e_renderdevice.h) over the GX device.
//
// The renderer uses one static instance as the frame device (list kind 0) and a new one for every recorded
// list (kind 1). State operations (viewport, scissor, matrices, textures, render-state bits, lights,
// material, depth, alpha, blend, render target) and CallList act at once on the GX device on every device,
// recording or not: each builds the command record the recorder would write, in local memory, and hands it
// to the GX device's handler of its opcode (EGXDevice::Execute). What a recorded list holds is therefore
// geometry, drawn with whatever state is current when it is played.
//
// Stream draws record on a recording device: the streams are copied into one scratch block (each stream
// 32-byte aligned), written back from the data cache, and, unless the draw carries weights, compiled once
// into a display list (EGXDevice::Compile*) so that playing the draw costs one list call. On the frame
// device most draws act at once; the operations that only record (the in-place and compact draws, the
// indexed and precompiled draws, and the recorder's own operations) end with EndCommand, which flushes the
// frame list, so that they are played at once as well, in order with the rest. InvalidateTextureCache and
// SampleCounters record without that flush. No BeginDrawing command is written.
//
// Payloads a record points to are console addresses. The caller's data is used where it lies when it is in
// console memory, as on the console; data elsewhere (the substitute's host stacks) is copied for the call
// into a main-heap block, or, for what a list keeps, into the list's scratch memory. A texture or pass whose
// validity marker does not hold is ignored. Application thread only.
#pragma once

#include "base/e_types.h"
#include "graphics/e_renderdevice.h"

class EShaderPass;

class ENgcRenderDevice : public ERenderDevice {
public:
    static constexpr u32 kPrecompile = 1;   // build switch: display lists are compiled for recorded draws

    ENgcRenderDevice() = default;
    ~ENgcRenderDevice() override = default;

    void DrawVertexStrip(const void* vertices, u32 count) override;
    void DrawStrip(u32 count, const void* positions, const void* uvs, const void* colours, const void* normals,
                   const void* weights, u32 twoSets) override;
    void DrawStripInPlace(u32 count, const void* positions, const void* uvs, const void* colours,
                          const void* normals, const void* weights, u32 twoSets) override;
    void DrawCompactStrip(u32 count, const void* positions, const void* uvs, const void* colours,
                          const void* normals, const void* weights, u32 twoSets) override;
    void DrawCompactStripInPlace(u32 count, const void* positions, const void* uvs, const void* colours,
                                 const void* normals, const void* weights, u32 twoSets) override;
    void DrawQuads(u32 count, const void* positions, const void* uvs, const void* colours, const void* normals,
                   u32 twoSets) override;
    void DrawVertexLines(const void* vertices, u32 count) override;
    void DrawQuadStreams(u32 count, const void* positions, const void* uvs, const void* s0, const void* s1,
                         const void* s2) override;                  // at once on every device, never recorded
    void CallList(ERenderList* list) override;                     // played at once; no call is recorded
    void SetViewport(const f32* eightFloats) override;
    void SetFourWordOption(u32 a, u32 b, u32 c, u32 d) override;
    void SetScissor(const f32* leftTopRightBottom) override;
    void SetMatrixPalette(const EMatrix4* matrices, u32 count) override;
    void SetMatrixIndex(u32 slot, s32 index) override;
    void SetViewMatrix(const EMatrix4* matrix) override;
    void SetProjectionMatrix(const EMatrix4* matrix) override;
    void SetCameraMatrix(const EMatrix4* matrix) override;
    void SetTextureProjection(const EMatrix4* matrix, u8 stage, bool a, bool b, u32 c) override;
    void SetTexture(ETexture* texture, u32 stage) override;
    void EnableStates(u32 mask) override;
    void DisableStates(u32 mask) override;
    void SetStates(u32 bits) override;
    void EnableStates2(u32 mask, u32 value) override;
    void DisableStates2(u32 mask, u32 value) override;
    void SetStates2(u32 bits, u32 value) override;
    void PushState() override;
    void PopState() override;
    void SetLights(const ELightBlock* lights) override;
    void SetMaterial(const EMaterialBlock* material) override;
    void DrawRect(const f32* corner0, const f32* corner1, const f32* uv0, const f32* uv1, const f32* colour,
                  f32 depth) override;
    void DrawRectList(u32 count, const void* rects, const f32* colour, f32 depth) override;
    void DrawRectListXf(u32 count, const void* rects, const f32* colour, f32 depth) override;
    void DrawSolidRect(const f32* position, const f32* scales, const f32* colour, f32 depth) override;
    void SetFloatOption(u8, f32) override {}
    void SetByteOptions(u8 a, u8 b) override;
    void SetDepthState(u8 enable, u8 compare, u8 writeDisable) override;
    void SetAlphaTest(u8 enable, u8 compare, u32 word, f32 reference) override;   // reference clamped to 0..1
    void SetBlendMode(u8 writeMask, u8 mode, u8 destinationAlpha) override;
    void SetRenderTarget(const void* target, u8 flags) override;
    void SetPointerOption(u32, u8) override {}
    void SetStageOption(u32 value, u16 stage) override;
    void SetBlendEquation(u8 a, u8 b, u8 c, u8 d, u16 value, f32 fixedFactor) override;
    void FillDepthRect(f32 x, f32 y, f32 width, f32 height, f32 depth) override;
    void SetOpacity(f32 opacity) override;
    u32  CreateBillboardBuffer(u32 count, u32 flag) override;     // the buffer's console address, 0 when none
    void DrawBillboardBuffer(u32 value) override;
    void EndCommand() override;                                    // the frame device flushes its list
    void BeginDrawing() override {}
    void SetPassState(const EShaderPass* pass, u32 index) override { ApplyPass(pass, s32(index)); }

    // ---- Sprite batches (graphics/e_renderdevice.h) ----
    // The blend factors go to the GX state shadow; the blending bit as the recorder switches it.
    void SetBlendState(u32 source, u32 destination, u32 blending, u32 extra) override;
    // The quads draw through an unlit pass that modulates the bound texture by the vertex colours.
    void CloseSpriteBatch(u32 written) override;

    // Console-only operations. Indexed draws: 16-bit indices into count vertices; nothing for a negative
    // count. Precompiled draws: a caller-built display list over the streams; nothing for a negative size.
    void DrawIndexedStrip(s32 indexCount, s32 count, const u16* indices, const void* positions, const void* uvs,
                          const void* normals, const void* colours, const void* weights);
    void DrawIndexedStripInPlace(s32 indexCount, s32 count, const u16* indices, const void* positions,
                                 const void* uvs, const void* normals, const void* colours, const void* weights);
    void DrawIndexedCompactStrip(s32 indexCount, s32 count, const u16* indices, const void* positions,
                                 const void* uvs, const void* normals, const void* colours, const void* weights);
    void DrawIndexedCompactStripInPlace(s32 indexCount, s32 count, const u16* indices, const void* positions,
                                        const void* uvs, const void* normals, const void* colours,
                                        const void* weights);
    void DrawPrecompiled(const void* list, s32 bytes, s32 count, const void* positions, const void* uvs,
                         const void* colours, const void* normals);
    void DrawPrecompiledInPlace(const void* list, s32 bytes, s32 count, const void* positions, const void* uvs,
                                const void* colours, const void* normals, u32 twoSets) override;
    void DrawPrecompiledCompact(const void* list, s32 bytes, s32 count, const void* positions, const void* uvs,
                                const void* colours, const void* normals);
    void DrawPrecompiledCompactInPlace(const void* list, s32 bytes, s32 count, const void* positions,
                                       const void* uvs, const void* colours, const void* normals,
                                       u32 twoSets) override;
    void DrawCompactTriangles(u32 count, const void* positions, const void* uvs, const void* colours,
                              const void* normals, const void* weights, u32 twoSets);
    void InvalidateTextureCache();                                 // recorded; played at the next flush
    void SampleCounters();                                         // recorded; played at the next flush
    void ApplyPass(const EShaderPass* pass, s32 index);            // -1: no tint
    // The EFB mosaic between two screen points (fractions of the screen) behind a depth threshold.
    void AccessEfb(f32 x0, f32 y0, f32 x1, f32 y1, f32 value);

private:
    // One stream draw as the device sees it; the weights stream is the last of the five.
    struct StreamDraw;
    bool IsFrame() const { return mListKind == 0; }
    void CountPrimitives(u32 count);
    void RecordStreamDraw(u8 op, const StreamDraw& draw);
    void DrawAtOnce(u8 op, const StreamDraw& draw);
    void VerticesAtOnce(u8 op, const void* vertices, u32 count);
    void RecordIndexed(bool compact, bool copy, s32 indexCount, s32 count, const u16* indices, const void* positions,
                       const void* uvs, const void* normals, const void* colours, const void* weights);
    void RecordPrecompiled(bool compact, bool copy, const void* list, s32 bytes, s32 count, const void* positions,
                           const void* uvs, const void* colours, const void* normals, u32 twoSets);
    void RecordStateOnly(u8 op);
    // Runs a one-unit record with bytes 1 to 3 and the word at byte 4.
    void RunWord(u8 op, u8 b1, u8 b2, u8 b3, u32 word);
    // Runs a one-unit record whose word at byte 4 is the console address of `size` bytes of `data`.
    void RunBlock(u8 op, const void* data, u32 size, u8 b1 = 0, u8 b2 = 0);
};
