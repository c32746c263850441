// The render device: the one interface all drawing of the engine and the game goes through.
//
// Every operation either executes at once on the graphics hardware (the console device) or is written as
// a compact command into the device's current render list (graphics/e_rendercommand.h), to be played later
// any number of times. This base class is the platform-neutral recorder: each operation writes commands.
//
// A list is begun with BeginList (kind 0: the frame list the renderer plays and deletes when the device is
// flushed; kind 1: a recorded list returned to its maker and drawn with CallList) and ended with EndList.
// Matrix edits (SetMatrixPalette, SetMatrixIndex) are gathered and written once, when the next state or draw
// command arrives; every run of draws is opened by one BeginDrawing command. Draws with a count of 0 do
// nothing. Data a command points to is copied into the list's scratch memory first.
//
// Failures report nothing to the caller, as drawing never does: with no list, no command block or no
// scratch memory left, or a pointer argument outside console memory, the operation writes nothing and
// GetDroppedCommands counts it. Recording never calls the general heap per command. Application thread.
//
// The device remembers the three depth-state bytes it was last given (the default render state until
// then: test on, less or equal, writes on), which a caller that applies a pass may read first and set back
// afterwards.
#pragma once

#include "base/e_types.h"
#include "graphics/e_rendercommand.h"
#include "math/e_matrix.h"
#include "text/e_string.h"

struct EMaterialState;
class EMovieBase;
class EShaderPass;
class ERenderList;
class ETexture;

class ERenderDevice {
public:
    static constexpr u32 kPrimitiveVertexBytes = sizeof(ERenderVertex);
    static constexpr s32 kNoMatrix = 255;          // a matrix slot that selects nothing
    static constexpr s32 kPaletteCapacity = 248;   // indices 254 and 255 select the identity
    // The render-state flag of a shader pass's shadow form (flat black at half opacity): on from a pass's
    // untextured apply until it is disabled.
    static constexpr u32 kShadowState = 16384;

    ERenderDevice();
    virtual ~ERenderDevice();

    virtual void Flush();
    // Vertex-record draws: count records of 80 bytes.
    virtual void DrawVertexStrip(const void* vertices, u32 count);
    virtual void DrawStrip(u32 count, const void* positions, const void* uvs, const void* colours, const void* normals,
                           const void* weights, u32 twoSets);
    virtual void DrawStripInPlace(u32 count, const void* positions, const void* uvs, const void* colours,
                                  const void* normals, const void* weights, u32 twoSets);
    virtual void DrawCompactStrip(u32 count, const void* positions, const void* uvs, const void* colours,
                                  const void* normals, const void* weights, u32 twoSets);
    virtual void DrawCompactStripInPlace(u32 count, const void* positions, const void* uvs, const void* colours,
                                         const void* normals, const void* weights, u32 twoSets);
    // A caller-built GX display list (16-bit indices) drawn over streams in place; only the console device
    // draws these lists, the recorder has no command for them.
    virtual void DrawPrecompiledInPlace(const void*, s32, s32, const void*, const void*, const void*, const void*,
                                        u32) {}
    virtual void DrawPrecompiledCompactInPlace(const void*, s32, s32, const void*, const void*, const void*,
                                               const void*, u32) {}
    virtual void SetWordPairOption(u16 a, u32 b);
    virtual void DrawStreamsInPlace(u32 count, u32 value, const void* s0, const void* s1, const void* s2,
                                    const void* s3, const void* s4);
    virtual void DrawQuads(u32 count, const void* positions, const void* uvs, const void* colours, const void* normals,
                           u32 twoSets);                                // nothing: the console device draws quads
    virtual void DrawVertexLines(const void* vertices, u32 count);
    virtual void DrawVertexListA(const void* vertices, u32 count);
    virtual void DrawStreams(u32 count, const void* positions, const void* uvs, const void* s0, const void* s1,
                             const void* s2);
    virtual void DrawVertexListB(const void* vertices, u32 count);
    virtual void DrawSprites(const void* items, u32 count);             // items of 64 bytes
    virtual void DrawSpritesAlt(const void* items, u32 count);
    virtual void DrawSpriteBatch(u32 count, const u32* words, const f32* floats, const void* items);
    virtual void DrawQuadStreams(u32 count, const void* positions, const void* uvs, const void* s0, const void* s1,
                                 const void* s2);
    virtual void CallList(ERenderList* list);
    virtual void SetViewport(const f32* eightFloats);
    virtual void SetFourWordOption(u32 a, u32 b, u32 c, u32 d);
    // Pixelates the screen rectangle (x0, y0)-(x1, y1) (fractions of the screen) where the frame lies deeper
    // than threshold + 1 (the console's mosaic; what is drawn before the command is what it pixelates).
    void MosaicRegion(f32 x0, f32 y0, f32 x1, f32 y1, f32 threshold);
    virtual void SetScissor(const f32* leftTopRightBottom);
    virtual void SetMatrixPalette(const EMatrix4* matrices, u32 count);
    virtual void SetMatrixIndex(u32 slot, s32 index);                  // slot 0..3
    virtual void SetMatrices(const EMatrix4* matrices, u32 count);
    virtual void SetIdentityMatrix();
    virtual void SetViewMatrix(const EMatrix4* matrix);
    virtual void SetProjectionMatrix(const EMatrix4* matrix);
    virtual void SetCameraMatrix(const EMatrix4* matrix);
    virtual void SetTextureProjection(const EMatrix4* matrix, u8 stage, bool a, bool b, u32 c);
    // On: projects the renderer's clip-to-texture matrix onto stage 4 (mode set) or 1; the flag selects the
    // second projection state. Off: disables that projection state.
    virtual void EnableTextureProjection(u32 on, u32 mode, u32 flag);
    virtual void SetTexture(ETexture* texture, u32 stage);
    virtual void EnableStates(u32 mask);
    virtual void DisableStates(u32 mask);
    virtual void SetStates(u32 bits);
    virtual void EnableStates2(u32 mask, u32 value);
    virtual void DisableStates2(u32 mask, u32 value);
    virtual void SetStates2(u32 bits, u32 value);
    virtual void PushState();
    virtual void PopState();
    virtual void SetLights(const ELightBlock* lights);                 // null: none
    virtual void SetMaterial(const EMaterialBlock* material);
    virtual void SetOptionPair(u32 a, u32 b, u16 c, u8 d);
    virtual void DrawRect(const f32* corner0, const f32* corner1, const f32* uv0, const f32* uv1, const f32* colour,
                          f32 depth);
    virtual void DrawRectAlt(const f32* corner0, const f32* corner1, const f32* colour, const f32* uv0, const f32* uv1,
                             f32 depth);
    // Count rectangles of 32 bytes (EQuadRecord) or 64 bytes (ETransformedQuadRecord) in one colour at depth.
    virtual void DrawRectList(u32 count, const void* rects, const f32* colour, f32 depth);
    virtual void DrawRectListXf(u32 count, const void* rects, const f32* colour, f32 depth);
    virtual void DrawSolidRect(const f32* position, const f32* scales, const f32* colour, f32 depth);
    virtual void SetFloatOption(u8 a, f32 value);
    virtual void SetByteOptions(u8 a, u8 b);
    virtual void SetDepthState(u8 enable, u8 compare, u8 writeDisable);
    virtual void SetAlphaTest(u8 enable, u8 compare, u32 word, f32 reference);
    virtual void SetBlendMode(u8 writeMask, u8 mode, u8 destinationAlpha);
    virtual void SetRenderTarget(const void* target, u8 flags);
    virtual void SetPointerOption(u32 value, u8 byte);
    virtual void SetWordOption(u32 value);
    virtual void SetStageOption(u32 value, u16 stage);
    virtual void SetMaterialHint(u32 flag) { (void)flag; }
    // The blend (A - B) x C + D of a stage, terms 2 bits each, with a 16-bit value and the fixed factor.
    virtual void SetBlendEquation(u8 a, u8 b, u8 c, u8 d, u16 value, f32 fixedFactor);
    virtual void MarkOption();
    virtual void FillDepthRect(f32 x, f32 y, f32 width, f32 height, f32 depth);
    virtual void FillAlphaRect(u8 alpha, f32 x, f32 y, f32 width, f32 height);
    virtual void DrawMovieFrame(EMovieBase* movie);   // the device has the movie draw its current frame
    virtual void SetOpacity(f32 opacity);
    virtual void SetRectOption(u32 count, const f32* a, const f32* b);  // a[4], b[2]
    virtual u32  GetCapability() { return 0; }
    virtual u32  CreateBillboardBuffer(u32 count, u32 flag) { (void)count; (void)flag; return 0; }
    virtual void DrawBillboardBuffer(u32 value) { (void)value; }
    virtual void BeginList(u32 kind);
    virtual void EndList();
    virtual u8*  AllocCommand(u32 units);                               // the first unit, or null
    virtual void SetMode(u32 mode, u32 hint = 0);
    virtual void EndCommand();
    virtual void BeginDrawing();
    virtual void FlushMatrixState();

    // A shader pass's device state (its index picks the tint of a pass with an index table), applied as one
    // call by the console device; the recorder has no command for it.
    virtual void SetPassState(const EShaderPass* pass, u32 index) { (void)pass; (void)index; }
    virtual void SetFixedState() {}
    // Hands the renderer's environment values to the graphics device (ERenderer::ApplyEnvironment).
    virtual void ApplyEnvironment();

    // ---- Sprite batches, particle set-up and the texture-coordinate matrix ---------------------------------
    // Emitters write their particles straight into a batch of sixteen-word sprite records (position x, y, z,
    // angle, half width, half height, flip, an unused word, red, green, blue and alpha as integer words,
    // texture rectangle uMin, vMin, uMax, vMax). OpenSpriteBatch answers room for `count` records in the
    // list's scratch memory (null for no room, a count of 0 or more than kMaxSprites), CloseSpriteBatch
    // turns the first `written` of them into quads: each corner (+-half width, +-half height) turned by the
    // angle, then carried into the world by the first two rows of the texture-coordinate matrix (row 0 the
    // sprite's x direction, row 1 its y direction), added to the position; local +y shows the rectangle's
    // vMin edge. A flipped sprite shows its rectangle turned half a turn. The colour words are the vertex
    // colour bytes as written. The quads draw with the identity world matrix, so positions are world
    // positions; the recorder has no quad command (DrawQuads), the console device draws them.
    struct ParticleSetup {
        f32 gravity[4];     // negated gravity terms
        f32 frame[4];       // frame time, frame count, cell width, cell height
        f32 size[4];        // sizes times the emitter's size scale
        f32 colour[4];
        f32 offset[4];      // the emitter's position (particles kept relative to it) or (0, 0, 0, 1)
        f32 half;           // 0.5
    };
    static constexpr u32 kSpriteWords = 16;
    static constexpr u32 kMaxSprites  = 0xFFFF / 4;                  // four vertices a sprite, 16-bit counts

    // The matrix that orients sprite corners (slot 1); null loads the identity. Other slots are kept apart.
    virtual void LoadTextureMatrix(const EMatrix4* matrix, u32 slot);
    // Four-value blend: source factor, destination factor (0 zero, 1 source alpha, 2 inverse source alpha,
    // 3 one), blending on, and a word kept for the caller: (1, 2, 1, 0) translucent, (1, 2, 0, 0) opaque.
    virtual void SetBlendState(u32 source, u32 destination, u32 blending, u32 extra);
    // Keeps the emitter's parameter block, matrix, description values and flags for the batches that
    // follow (GetParticleSetup); the records an emitter writes already hold final positions and colours.
    virtual void SetupParticles(const ParticleSetup* block, const EMatrix4* emitterMatrix, u32 descriptionFlags,
                                u32 emitterFlags);
    virtual u32* OpenSpriteBatch(u32 count, u32 kind, u32 flags);
    virtual void CloseSpriteBatch(u32 written);

    const EMatrix4&      GetTextureMatrix() const { return mTextureMatrix; }
    const EMatrix4&      GetParticleMatrix() const { return mParticleMatrix; }
    const ParticleSetup& GetParticleSetup() const { return mParticleSetup; }
    u32                  GetParticleFlags() const { return mParticleEmitterFlags; }
    u32                  GetSpriteBatchKind() const { return mSpriteKind; }
    const u32*           GetBlendState() const { return mBlendState; }
    // Builds the four corners of record `sprite` as quad vertices: positions (x, y, z, 1), texture
    // coordinates and RGBA colour bytes, with the sprite axes `axisX` and `axisY`.
    static void SpriteCorners(const u32* sprite, const f32* axisX, const f32* axisY, f32* positions, f32* uvs,
                              u8* colours);

    // ---- Thin forms the vector UI draws through (e_renderdevice_ui.cpp) ------------------------------------
    // The two state words set outright; the UI passes 0 and 0 (no culling, unlit, no texture projection, no
    // shadow form, no blend flag).
    void ResetFrameState(u32 states, u32 states2);
    // The UI's own drawing state: the identity world matrix, no depth test and no depth writes (the UI draws
    // in its own order), no texture on stage 0.
    void BeginUI();
    // The viewport over a rectangle of screen fractions of the renderer's screen (640 x 448 without one or
    // before its graphics are up),
    // with the renderer's depth range. The first argument names a view of a split screen; this device has
    // one viewport, so it is not used.
    void SetViewportFractions(u32 view, f32 left, f32 top, f32 right, f32 bottom);
    // The same with the depth range 0 .. farDepth.
    void SetFullViewport(f32 left, f32 top, f32 right, f32 bottom, f32 farDepth);
    // A quad over `rect` (left, top, right, bottom as fractions of the viewport, as DrawRect) in `colour`
    // (four floats) at `depth`, through the current shader: texture coordinates 0 .. 1 across it when
    // `textured`, else 0 at every corner.
    void DrawSpriteQuad(f32 depth, u32 textured, const f32* rect, const f32* colour);

    // Helpers.
    void* AllocScratch(u32 size, u32 alignment);          // from the list's scratch memory; null without
    void* CopyToScratch(const void* source, u32 size);    // 32-aligned copy; null source: null, nothing taken
    u8*   AllocCommandBlock();                            // 4096 bytes, 32-aligned, from the command memory
    bool  AdoptScratchBlock(void* block);                 // a MainHeap block, freed with the list
    bool  AdoptCommandBlock(void* block);
    void  SetDebugLabel(const char* text) { mLabel.Assign(text); }
    void  SetWorldMatrix(const EMatrix4* matrix) { SetMatrices(matrix, 1); }
    void  PrepareList();

    ERenderList* GetList() const { return mList; }
    // Hands the current list over (a recorded list to its maker); the device holds none afterwards.
    ERenderList* TakeList();
    u32          GetDroppedCommands() const { return mDroppedCommands; }
    // The depth state last given: test enable, compare code, write disable.
    u8           GetDepthEnable() const { return mDepthEnable; }
    u8           GetDepthFunction() const { return mDepthFunction; }
    u8           GetDepthWriteDisable() const { return mDepthWriteDisable; }
    const char*  GetDebugLabel() const { return mLabel.CStr(); }

    ERenderList* mList = nullptr;
    s32          mUnitsLeft = 0;
    u8*          mWritePos = nullptr;
    u32          mListKind = 0;
    u32          mEnded = 0;
    u32          mHasCommands = 0;
    u8           mDepth = 0;
    u32          mMode = 0;
    u32          mBlockCount = 0;
    s32          mMatrixIndex[4];
    u32          mIndicesDirty = 0;
    const EMatrix4* mPalette = nullptr;
    s32          mPaletteCount = 0;
    u32          mPaletteDirty = 0;
    s32          mHighestIndex = -1;
    EString      mLabel;

    ERenderDevice(const ERenderDevice&) = delete;
    ERenderDevice& operator=(const ERenderDevice&) = delete;

protected:
    // A command of `units` units with its opcode, the rest zeroed; null (and counted) when it cannot be
    // written. StateCommand switches to state mode first, DrawCommand to draw mode (adding `primitives` to
    // the list's count).
    u8*  Command(u8 op, u32 units);
    u8*  StateCommand(u8 op, u32 units = 1);
    u8*  DrawCommand(u8 op, u32 units, u32 primitives);
    // The console address of an object a command points to; false (and counted) outside console memory.
    bool AddressOf(const void* object, u32* address);
    // Copies `size` bytes to scratch and gives their console address (0 for a null source); false (and
    // counted) when scratch memory is used up.
    bool ScratchAddress(const void* source, u32 size, u32* address);
    void Drop();
    // One vertex-record draw: opcode, 16-bit count and the copied records.
    void RecordVertices(u8 op, const void* vertices, u32 count);
    void RecordSprites(u8 op, const void* items, u32 count);
    void RecordStreams(u8 op, u32 count, const void* positions, u32 positionBytes, const void* uvs, u32 uvBytes,
                       const void* s0, const void* s1, const void* s2, u32 compactTail);
    void RecordRect(const f32* corner0, const f32* corner1, const f32* uv0, const f32* uv1, const f32* colour,
                    f32 depth);
    void CompactList();
    // A fraction 0..1 as a byte (clamped first: 1.5 gives 255); the packed word of SetBlendEquation.
    static u8  FractionByte(f32 fraction);
    static u32 BlendEquationWord(u8 a, u8 b, u8 c, u8 d, f32 fixedFactor);
    // The state bits a texture projection sets: 128, or 256 when c is 1; a adds 512; b adds 1024. Switching a
    // projection off (a null matrix) clears 256 for any non-zero c, else 128.
    static u32 TextureProjectionFlags(bool a, bool b, u32 c);
    static u32 TextureProjectionOffMask(u32 c) { return c ? 256 : 128; }

    // Sprite batches (see above).
    EMatrix4      mTextureMatrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    ParticleSetup mParticleSetup = {};
    EMatrix4      mParticleMatrix = {};
    u32           mParticleDescriptionFlags = 0;
    u32           mParticleEmitterFlags = 0;
    u32*          mSpriteBatch = nullptr;
    u32           mSpriteRoom = 0;
    u32           mSpriteKind = 0;
    u32           mBlendState[4] = {1, 2, 0, 0};

    u32          mDroppedCommands = 0;
    u8           mDepthEnable = 1;
    u8           mDepthFunction = 2;
    u8           mDepthWriteDisable = 0;
};
