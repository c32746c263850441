// Graphics processor (GX) vertex path: vertex formats, attribute arrays, immediate primitives between
// GXBegin and GXEnd, and display-list calls.
//
// A primitive is opened with GXBegin (primitive, vertex format, vertex count); each vertex then writes its
// attributes in GX order (matrix index, position, normal, colour 0, colour 1, texture coordinates 0..7),
// each one in the form its descriptor (GXSetVtxDesc) names: direct data in the component type of the vertex
// format (GXSetVtxAttrFmt), or an 8- or 16-bit index into the array GXSetArray set for it. GXEnd closes
// the primitive after exactly the declared count. A display list holds primitive commands (a byte of
// primitive OR format, a big-endian 16-bit count, then per vertex one big-endian index per indexed
// attribute) and zero bytes of padding; its address and size are multiples of 32.
//
// The substitute checks every rule above and records a finding with the validator (sdk_gxregs.h) for each
// fault: "vtx-outside" (a write or GXEnd outside a primitive, GXBegin inside one), "vtx-count" (more or
// fewer vertices than declared), "vtx-order" (an attribute out of order or not described), "vtx-format"
// (direct data of another component type), "vtx-index-width" (an index of the other width or where the
// descriptor is direct), "vtx-index-range" (an index at or beyond its array's element count), "array-missing"
// (an indexed attribute with no array), and the display-list codes of SubGxParseDisplayList. What was drawn
// is kept for tests (sdk_test.h: SubGxPrimitives).
#pragma once

#include "sdk_gx.h"
#include "sdk_gxstate.h"

// Component types of GXSetVtxAttrFmt.
constexpr u32 GX_U8 = 0, GX_S8 = 1, GX_U16 = 2, GX_S16 = 3, GX_F32 = 4;
constexpr u32 GX_RGBA8 = 5;                        // colour attributes
constexpr u32 GX_POS_XYZ = 1, GX_NRM_XYZ = 0, GX_CLR_RGBA = 1, GX_TEX_ST = 1;
constexpr u32 GX_VA_CLR1 = 12;
constexpr u32 GX_MAX_VTXFMT = 8;
constexpr u8  GX_NOP = 0x00;                       // a display-list byte that does nothing (padding)
constexpr u8  GX_PRIMITIVE_MASK = 0xF8;            // of a display-list command byte: the primitive
constexpr u8  GX_VTXFMT_MASK = 0x07;               // and the vertex format

// The component type and fraction bits of one attribute in one vertex format.
void GXSetVtxAttrFmt(u32 format, u32 attribute, u32 componentCount, u32 componentType, u8 fractionBits);
// The array an indexed attribute reads: base, element stride in bytes. `elements` is the substitute's
// check: how many elements the array holds (0: not known; immediate indices go unchecked, and a display list
// over the array is refused).
void GXSetArray(u32 attribute, const void* base, u8 stride, u32 elements = 0);

void GXBegin(GXPrimitive type, GXVtxFmt format, u16 vertices);
void GXEnd();
void GXMatrixIndex1x8(u8 index);
void GXPosition3f32(f32 x, f32 y, f32 z);
void GXPosition3s16(s16 x, s16 y, s16 z);
void GXPosition1x8(u8 index);
void GXPosition1x16(u16 index);
void GXNormal3s8(s8 x, s8 y, s8 z);
void GXNormal1x8(u8 index);
void GXNormal1x16(u16 index);
void GXColor4u8(u8 r, u8 g, u8 b, u8 a);
void GXColor1u32(u32 rgba);
void GXColor1x8(u8 index);
void GXColor1x16(u16 index);
// Texture coordinates of the next described set (0, then 1, ...).
void GXTexCoord2f32(f32 s, f32 t);
void GXTexCoord2s16(s16 s, s16 t);
void GXTexCoord1x8(u8 index);
void GXTexCoord1x16(u16 index);

// Plays a display list (its primitives are checked and kept as if sent vertex by vertex).
void GXCallDisplayList(const void* list, u32 bytes);
