// Builders of texture and shader files for the tests and the fuzz seeds: TXFL images and SHDR records and
// switch tables written field by field in big-endian order. No test framework here, so that the fuzz build
// can use them.
#pragma once

#include <cstring>
#include <initializer_list>

#include "byte_builders.h"
#include "io/e_resourceheader.h"

namespace mattest {

using streamtest::BE;
using streamtest::Bytes;
using streamtest::ByteStream;

inline BE& F32(BE& out, f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return out.u32v(bits);
}

// A resource header without name.
inline Bytes Header(u32 version, u32 signature, u32 variant, u32 payloadSize)
{
    return BE().u32v(version).u32v(signature).u32v(variant).u32v(0).u32v(payloadSize).bytes;
}

// ---- Textures -----------------------------------------------------------------------------------------

struct TextureSpec {
    u16 width = 8;
    u16 height = 8;
    u16 paletteEntries = 0;
    u16 levelCount = 0;
    u8  format = 1;
    u8  hasPalette = 0;
    u8  bitsPerTexel = 32;
    u8  paletteBits = 0;
    u32 flags = 0;
    u32 nameWord = 0;
};

inline Bytes Descriptor(const TextureSpec& t)
{
    return BE().u32v(0).u32v(0).u32v(t.flags).u32v(0).u16v(t.width).u16v(t.height).u16v(t.paletteEntries)
        .u16v(t.levelCount).u8v(t.format).u8v(t.hasPalette).u8v(t.bitsPerTexel).u8v(t.paletteBits)
        .u32v(t.nameWord).bytes;
}

// Descriptor, then `body` (levels and palette) counting from `seed` so that every byte can be told apart.
inline Bytes Image(const TextureSpec& t, size_t bodyBytes, u8 seed = 1)
{
    Bytes image = Descriptor(t);
    for (size_t i = 0; i < bodyBytes; ++i)
        image.push_back(u8(seed + i * 7));
    return image;
}

inline Bytes TextureFile(const Bytes& payload, u32 version = 9)
{
    Bytes file = Header(version, ESignature("TXFL"), 0xFFFFFFFFu, u32(payload.size()));
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

// ---- Shaders ------------------------------------------------------------------------------------------

struct StageSpec {
    u32 Texture = 0;
    u32 BlendFlags = 8;
    u32 StateFlags = 24;
    f32 AlphaTestThreshold = 0.5f;
    f32 value = 0.0f;
    u8  BlendEquation[4] = {0, 1, 0, 1};
    u8  BlendFix = 255;            // as stored: half scale
    u8  TextureColourOnly = 0;     // 1: the texture's colour alone, not doubled with the rasterised colour
    u8  TextureCoordinateSource = 0;
    u8  SequenceTextureCount = 0;
    u8  FramesPerTexture = 0;
    u16 SequenceCount = 0;
    f32 UScroll = 0.0f;
    f32 VScroll = 0.0f;
};

struct RecordSpec {
    u8        TextureCount = 1;
    u8        SequenceMode = 0;      // the texture-sequence mode byte, read with an animated pass
    u32       PassFlags = 0;
    u32       MaterialFlags = 8;
    f32       DiffuseColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    f32       AmbientColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    f32       ThirdColor[3] = {1.0f, 1.0f, 1.0f};
    f32       ColorParam = 10.0f;
    u32       IndexTable[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    StageSpec Stages[2];
};

inline void WriteStage(BE& out, const StageSpec& s)
{
    out.u32v(s.Texture).u32v(0xDEADBEEFu).u32v(0xDEADBEEFu).u32v(s.BlendFlags).u32v(s.StateFlags);
    F32(out, s.AlphaTestThreshold);
    F32(out, s.value);
    for (u8 b : s.BlendEquation)
        out.u8v(b);
    out.u8v(s.BlendFix).u8v(s.TextureColourOnly).u8v(s.TextureCoordinateSource).u8v(0).u8v(s.SequenceTextureCount).u8v(s.FramesPerTexture)
        .u16v(s.SequenceCount);
    F32(out, s.UScroll);
    F32(out, s.VScroll);
    for (int i = 0; i < 4; ++i)
        F32(out, 0.25f * f32(i));
}

// The 228-byte record; `version20` writes the older 192-byte form without the selectable words.
inline Bytes Record(const RecordSpec& r, bool version20 = false)
{
    BE out;
    out.u8v(r.TextureCount).u8v(r.SequenceMode).u16v(0).u32v(r.PassFlags).u32v(r.MaterialFlags).u32v(0);
    for (f32 c : r.DiffuseColor)
        F32(out, c);
    for (f32 c : r.AmbientColor)
        F32(out, c);
    for (f32 c : r.ThirdColor)
        F32(out, c);
    F32(out, r.ColorParam);
    if (!version20) {
        for (u32 w : r.IndexTable)
            out.u32v(w);
    }
    WriteStage(out, r.Stages[0]);
    WriteStage(out, r.Stages[1]);
    return out.bytes;
}

inline Bytes ShaderFile(const Bytes& payload, u32 variant = 0)
{
    Bytes file = Header(22, ESignature("SHDR"), variant, u32(payload.size()));
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

// A switch shader's payload: kind, fade duration, count, the case values, then the shader ids.
struct SwitchCase {
    u8  value;
    u32 shaderId;
};

inline Bytes SwitchPayload(u8 kind, f32 fadeDuration, std::initializer_list<SwitchCase> cases)
{
    BE out;
    out.u8v(kind);
    F32(out, fadeDuration);
    out.u8v(u8(cases.size()));
    for (const SwitchCase& c : cases)
        out.u8v(c.value);
    for (const SwitchCase& c : cases)
        out.u32v(c.shaderId);
    return out.bytes;
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace mattest
