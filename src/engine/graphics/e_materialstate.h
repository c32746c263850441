// The shader pass record: everything a shader pass is built from.
//
// Shader payloads store it (228 bytes, big-endian, read field by field by the shader resource); the
// renderer's pass creation takes it and the pass keeps a copy. In memory a stage's texture is the platform
// texture (null for none) and stage 0 of a sequenced pass points at the sequence textures
// (SequenceTextureCount entries) and the sequence order (SequenceCount indexes into them); those arrays
// belong to the shader that made the record. Fields marked device state are only interpreted by the device.
#pragma once

#include "base/e_types.h"

class ETexture;

// One texture stage of a pass (64 bytes in the stored record).
struct EShaderStage {
    // BlendFlags
    static constexpr u32 kBlend = 1u << 6;           // AlphaBlendEnabled
    // StateFlags
    static constexpr u32 kAlphaTest  = 1u << 2;
    static constexpr u32 kDepthTest  = 1u << 3;
    static constexpr u32 kDepthWrite = 1u << 4;
    static constexpr u32 kSelectable = 1u << 5;      // the pass offers its IndexTable words
    static constexpr u32 kScrolls    = 1u << 6;      // texture coordinates scroll

    ETexture*  Texture = nullptr;
    ETexture** SequenceTextures = nullptr;          // stage 0 of a sequenced pass
    u8*        SequenceOrder = nullptr;             // stage 0 of a sequenced pass
    u32        BlendFlags = 8;
    u32        StateFlags = 24;
    f32        AlphaTestThreshold = 0.5f;           // 0..1
    f32        value = 0.0f;                        // device state
    u8         BlendEquation[4] = {0, 1, 0, 1};     // terms A, B, C, D of (A - B) x C + D, codes 0..3
    u8         BlendFix = 255;                      // fixed blend factor, 255 = 1.0
    u8         textureColourOnly = 0;
    u8         TextureCoordinateSource = 0;         // sources 4, 5 and 6 use a texture matrix
    u8         Projection = 0;                      // source 4: 0 top, nonzero side projection
    u8         SequenceTextureCount = 0;            // stage 0: textures of a sequenced pass
    u8         FramesPerTexture = 0;                // stage 0: update steps each sequence entry stays
    u16        SequenceCount = 0;                   // stage 0: entries of the sequence order
    f32        UScroll = 0.0f;                      // texture-coordinate scroll speeds per second
    f32        VScroll = 0.0f;
    f32        UScale = 0.0f;
    f32        VScale = 0.0f;
    f32        UOffset = 0.0f;
    f32        VOffset = 0.0f;
};

struct EMaterialState {
    static constexpr u32 kStages = 2;
    static constexpr u32 kIndexTableWords = 9;

    // PassFlags
    static constexpr u32 kScrolls       = 1u << 31;  // some stage scrolls its texture coordinates
    static constexpr u32 kTextureMatrix = 1u << 27;  // some stage uses coordinate source 4, 5 or 6
    static constexpr u32 kAnimated      = 1u << 26;  // the pass cycles sequence textures
    static constexpr u32 kHeld          = 1u << 25;  // with kAnimated: the sequence is held
    // MaterialFlags
    static constexpr u32 kLit = 1u << 3;             // the colour block goes to the device with the pass

    u8           TextureCount = 1;                   // stages in use, 1 or 2
    u8           state1 = 0;
    u16          state2 = 0;
    u32          PassFlags = 0;
    u32          MaterialFlags = 8;
    u32          state12 = 0;
    f32          DiffuseColor[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    f32          AmbientColor[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    f32          ThirdColor[3] = {1.0f, 1.0f, 1.0f};
    f32          ColorParam = 10.0f;
    u32          IndexTable[kIndexTableWords] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                                 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    EShaderStage Stages[kStages];

    // The stages the record uses: the texture count, never more than the two it has.
    u32  StagesInUse() const { return TextureCount < kStages ? TextureCount : kStages; }
    bool IsAnimated() const { return (PassFlags & kAnimated) != 0; }
};
