// The material record: everything a shader pass is built from.
//
// Shader payloads store it (228 bytes, big-endian, read field by field by the shader resource); the
// renderer's pass creation takes it and the pass keeps a copy. In memory a stage's texture is the platform
// texture (null for none) and stage 0 of an animated pass points at the frame textures (frame count
// entries) and the frame sequence (sequence length frame indexes); those arrays belong to the shader that
// made the record. Fields marked renderer state are only interpreted by the renderer.
#pragma once

#include "base/e_types.h"

class ETexture;

struct EMaterialStage {
    // flags1
    static constexpr u32 kBlend = 1u << 6;
    // flags2
    static constexpr u32 kAlphaTest  = 1u << 2;
    static constexpr u32 kDepthTest  = 1u << 3;
    static constexpr u32 kDepthWrite = 1u << 4;
    static constexpr u32 kSelectable = 1u << 5;      // the pass offers its selectable words
    static constexpr u32 kScrolls    = 1u << 6;      // texture coordinates scroll

    ETexture*  texture = nullptr;
    ETexture** frameTextures = nullptr;             // stage 0 of an animated pass
    u8*        frameSequence = nullptr;             // stage 0 of an animated pass
    u32        flags1 = 8;
    u32        flags2 = 24;
    f32        alphaThreshold = 0.5f;               // 0..1
    f32        value = 0.0f;                        // renderer state
    u8         blend[4] = {0, 1, 0, 1};             // renderer state, codes 0..3
    u8         reference = 255;                     // renderer state
    u8         textureColourOnly = 0;
    u8         coordKind = 0;                       // kinds 4, 5 and 6 use a texture matrix
    u8         projection = 0;
    u8         frameCount = 0;                      // stage 0: frame textures of an animated pass
    u8         framesPerTexture = 0;                // stage 0: update steps each sequence entry stays
    u16        sequenceLength = 0;                  // stage 0: entries of the frame sequence
    f32        scrollU = 0.0f;                      // texture-coordinate scroll speeds
    f32        scrollV = 0.0f;
    f32        scaleOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};   // scale u, scale v, offset u, offset v
};

struct EMaterialState {
    static constexpr u32 kStages = 2;
    static constexpr u32 kSelectableWords = 9;

    // passFlags
    static constexpr u32 kScrolls       = 1u << 31;  // some stage scrolls its texture coordinates
    static constexpr u32 kTextureMatrix = 1u << 27;  // some stage uses coordinate kind 4, 5 or 6
    static constexpr u32 kAnimated      = 1u << 26;  // the pass cycles frame textures
    static constexpr u32 kHeld          = 1u << 25;  // with kAnimated: the animation is held
    // materialFlags
    static constexpr u32 kLit = 1u << 3;             // colours 1-3 and the value are the lighting material

    u8             stageCount = 1;                   // stages in use, 1 or 2
    u8             state1 = 0;
    u16            state2 = 0;
    u32            passFlags = 0;
    u32            materialFlags = 8;
    u32            state12 = 0;
    f32            colour1[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    f32            colour2[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    f32            colour3[3] = {1.0f, 1.0f, 1.0f};
    f32            materialValue = 10.0f;
    u32            selectable[kSelectableWords] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                                   0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    EMaterialStage stages[kStages];

    // The stages the record uses: the stage count, never more than the two it has.
    u32  StagesInUse() const { return stageCount < kStages ? stageCount : kStages; }
    bool IsAnimated() const { return (passFlags & kAnimated) != 0; }
};
