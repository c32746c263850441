// The render command stream: what a render list holds and what the list players read.
//
// A list's commands live in command blocks of 4096 bytes (512 units of 8 bytes), 32-byte aligned. A command
// is one or more consecutive units; its first byte is the opcode, the rest of the first unit and the units
// after it are its payload. Multi-byte payload words are big-endian. A payload slot that holds a pointer
// holds the 32-bit console address of the object (ToAddr32): scratch data, lists, textures, render targets
// and streams all live in console memory. Opcodes 0 to 74 exist; opcode 10 has no meaning. The last unit of
// every block is kept free for the jump (opcode 7) to the next block; opcode 8 ends a list, or returns to
// the list that called it (opcode 6).
#pragma once

#include "base/e_types.h"

namespace ERenderCmd {

constexpr u32 kUnitBytes  = 8;
constexpr u32 kBlockBytes = 4096;
constexpr u32 kBlockUnits = kBlockBytes / kUnitBytes;
constexpr u32 kBlockAlign = 32;
constexpr u32 kOpcodeCount = 75;   // 0..74
constexpr u8  kNoMeaning  = 10;

enum Op : u8 {
    kDrawVertexStrip     = 0,
    kDrawQuadsConsole    = 3,    // written only by the console device
    kDrawVertexListB     = 5,
    kCall                = 6,
    kJump                = 7,
    kEnd                 = 8,
    kSetViewport         = 9,
    kSetScissor          = 11,
    kMatrixPalette       = 12,
    kSetViewMatrix       = 13,
    kSetProjectionMatrix = 14,
    kSetCameraMatrix     = 15,
    kSetTextureProjection = 16,
    kSetTexture          = 17,
    kEnableStates        = 18,
    kDisableStates       = 19,
    kSetStates           = 20,
    kEnableStates2       = 21,
    kDisableStates2      = 22,
    kSetStates2          = 23,
    kSetLights           = 24,
    kDrawVertexLines     = 26,
    kDrawVertexListA     = 27,
    kPushState           = 28,
    kPopState            = 29,
    kOptionPairHigh      = 30,
    kOptionPairLow       = 31,
    kDrawRect            = 33,
    kMatrixIndices       = 34,
    kSetMaterial         = 35,
    kSetByteOptions      = 37,
    kSetPointerOption    = 38,
    kSetFloatOption      = 39,
    kBeginDrawing        = 40,
    kDrawSolidRect       = 41,
    kDrawStrip           = 42,
    kSetDepthState       = 43,
    kSetAlphaTest        = 44,
    kSetRenderTarget     = 45,
    kDrawStreamsInPlace  = 46,
    kSetWordPairOption   = 47,
    kSetWordOption       = 48,
    kDrawStreams         = 49,
    kDrawQuadStreams     = 50,
    kSetStageOption      = 51,
    kSetBlendEquation    = 52,
    kMarkOption          = 53,
    kSetFourWordOption   = 54,
    kDrawMovieFrame      = 55,
    kDrawCompactStrip    = 56,
    kDrawRectList        = 58,
    kDrawRectListXf      = 59,
    kDrawSprites         = 60,
    kDrawSpritesAlt      = 61,
    kDrawSpriteBatch     = 62,
    kSetOpacity          = 63,
    kSetRectOption       = 64,
    kSetBlendMode        = 65,
    kInvalidateTextureCache = 66,  // the console-only commands from here on
    kDrawPrecompiledCompact = 67,
    kDrawPrecompiled     = 68,
    kDrawCompactTriangles = 69,
    kDrawTriangles       = 70,   // no operation writes 70, 71 or 73; the console plays them
    kDrawScreenTriangles = 71,
    kSampleCounters      = 72,
    kApplyPass           = 73,
    kMosaicRegion        = 74,   // written by MosaicRegion (the screen boxes)
    kLastOpcode          = 74,
};

// Units each command spans (1 for every opcode not listed).
constexpr u32 UnitsOf(u8 op)
{
    switch (op) {
    case kDrawRect:           return 8;
    case kDrawSolidRect:      return 6;
    case kDrawSpriteBatch:    return 5;
    case kDrawStrip: case kDrawStreamsInPlace: case kDrawStreams: case kDrawQuadStreams: case kDrawCompactStrip:
    case kDrawRectList: case kDrawRectListXf: case kSetRectOption: case kDrawQuadsConsole:
    case kDrawPrecompiledCompact: case kDrawPrecompiled: case kDrawCompactTriangles: case kDrawTriangles:
                              return 4;
    case kSetFourWordOption: case kDrawScreenTriangles: case kMosaicRegion:
                              return 3;
    default:                  return 1;
    }
}

} // namespace ERenderCmd

// One command unit.
struct ERenderUnit {
    u8 bytes[ERenderCmd::kUnitBytes];
};
static_assert(sizeof(ERenderUnit) == 8, "a command unit is 8 bytes");

// A vertex of the vertex-record draws: position (x, y, z, w), the normal as four words, four floats of
// texture coordinates, the colour as four words (red, green, blue, alpha) and four spare words.
struct ERenderVertex {
    f32 position[4];
    s32 normal[4];
    f32 uv[4];
    u32 colour[4];
    u32 spare[4];
};
static_assert(sizeof(ERenderVertex) == 80, "the players read vertex records of 80 bytes");

// The light block of SetLights: the lights' records, then the two light counts.
struct ELightBlock {
    u8  lights[240];
    s32 count;          // byte 240
    s32 secondCount;    // byte 244
};
static_assert(sizeof(ELightBlock) == 248, "the players read light blocks of 248 bytes");

// The material block of SetMaterial: twelve floats (colours and factors of the material stages).
struct EMaterialBlock {
    f32 values[12];
};
static_assert(sizeof(EMaterialBlock) == 48, "the players read material blocks of 48 bytes");

// A rectangle of DrawRectList: the corners (x0, y0) and (x1, y1) and the texture coordinates at each.
struct EQuadRecord {
    f32 x0, y0, x1, y1;
    f32 u0, v0, u1, v1;
};
static_assert(sizeof(EQuadRecord) == 32, "the players read rectangles as eight packed floats");

// A rectangle of DrawRectListXf with its 2-D transform: the x and y of the two axis rows and of the
// translation row.
struct ETransformedQuadRecord {
    EQuadRecord quad;
    f32 m00, m01, m30, pad0;
    f32 m10, m11, m31, pad1;
};
static_assert(sizeof(ETransformedQuadRecord) == 64, "the players read transformed rectangles as sixteen floats");
