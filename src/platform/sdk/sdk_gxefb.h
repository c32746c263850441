// Graphics processor (GX): processor access to the embedded frame buffer (peeks and pokes with their own
// pixel-engine modes), pixel-mode synchronisation, texture and colour-table (TLUT) objects, signed TEV colour
// registers, swap-mode tables, the colour channel count and the performance-metric counters.
//
// Peeks and pokes reach only pixels inside the EFB: a peek outside answers 0, a poke outside is ignored. A
// poke goes through the poke modes, not through the drawing state: the alpha compare (function against the
// threshold, on the poked colour's alpha), the blend (none or a source factor of one and destination zero
// replace the pixel; a blend mixes it with the pixel by the factors; a logic clear writes 0), the colour and
// alpha update masks, and for depth the poke Z mode (compare function, update).
//
// Texel and TLUT data are big-endian byte streams in the GX-native tiled layout; the register model keeps,
// for each texture map, the object last loaded (image address, size, format) and for each TLUT its entries.
#pragma once

#include "sdk_gxstate.h"

enum GXTexFmtExt : u32 {
    GX_TF_I4 = 0, GX_TF_I8 = 1, GX_TF_IA4 = 2, GX_TF_IA8 = 3, GX_TF_RGB5A3 = 5, GX_TF_C4 = 8, GX_TF_C8 = 9,
    GX_TF_C14X2 = 10, GX_TF_CMPR = 14
};
constexpr u32 GX_CLAMP = 0, GX_REPEAT = 1, GX_MIRROR = 2;
constexpr u32 GX_NEAR = 0, GX_LINEAR = 1, GX_NEAR_MIP_NEAR = 2, GX_LIN_MIP_NEAR = 3, GX_NEAR_MIP_LIN = 4,
              GX_LIN_MIP_LIN = 5;
constexpr u32 GX_ANISO_1 = 0, GX_ANISO_2 = 1, GX_ANISO_4 = 2;
constexpr u32 GX_TL_IA8 = 0, GX_TL_RGB565 = 1, GX_TL_RGB5A3 = 2;
constexpr u32 GX_BM_LOGIC = 2;
constexpr u32 GX_LO_COPY = 3;
constexpr u32 GX_CH_RED = 0, GX_CH_GREEN = 1, GX_CH_BLUE = 2, GX_CH_ALPHA = 3;
constexpr u32 GX_MAX_TLUT = 20;

// A texture object: image, size, format and wrap; with a colour table, the TLUT it reads. The pixel
// pipeline samples level 0 with the filter (bilinear unless set to GX_NEAR after the init call). `bytes` (the
// init calls' last argument) is the substitute's check, like an array's element count: the size of the
// buffer the image lies in (0: not known; an image in console memory must then end inside it). An image
// larger than its buffer samples black and is a validator finding ("tex-size").
struct GXTexObj {
    const void* image;
    u16         width, height;
    u32         format;
    u32         wrapS, wrapT;
    GXBool      mipmap;
    u32         tlut;            // GX_MAX_TLUT: none
    u32         filter = GX_LINEAR;
    u32         bytes = 0;
    // Level of detail (GXInitTexObjLOD); the pixel pipeline samples level 0 with `filter` only.
    u32         minFilter = GX_LINEAR, magFilter = GX_LINEAR;
    f32         minLod = 0.0f, maxLod = 0.0f, lodBias = 0.0f;
    GXBool      biasClamp = 0, edgeLod = 0;
    u32         maxAniso = GX_ANISO_1;
};

// A colour-table object: big-endian entries of 16 bits.
struct GXTlutObj {
    const void* table;
    u32         format;
    u16         entries;
};

void GXInitTexObj(GXTexObj* obj, const void* image, u16 width, u16 height, u32 format, u32 wrapS, u32 wrapT,
                  GXBool mipmap, u32 bytes = 0);
void GXInitTexObjCI(GXTexObj* obj, const void* image, u16 width, u16 height, u32 format, u32 wrapS, u32 wrapT,
                    GXBool mipmap, u32 tlut, u32 bytes = 0);
// The level-of-detail settings of a texture object; the magnification filter becomes its sampling filter.
void GXInitTexObjLOD(GXTexObj* obj, u32 minFilter, u32 magFilter, f32 minLod, f32 maxLod, f32 lodBias,
                     GXBool biasClamp, GXBool edgeLod, u32 maxAniso);
// Points a colour-index texture object at another TLUT.
void GXInitTexObjTlut(GXTexObj* obj, u32 tlut);
u16  GXGetTexObjHeight(const GXTexObj* obj);
void GXInitTlutObj(GXTlutObj* obj, const void* table, u32 format, u16 entries);
void GXLoadTlut(const GXTlutObj* obj, u32 tlut);

// Signed colour register (each channel -1024..1023) and konst colour.
struct GXColorS10 {
    s16 r, g, b, a;
};
void GXSetTevColorS10(u32 reg, GXColorS10 colour);
// Swap-mode table `table` (0..3): which channel feeds red, green, blue and alpha.
void GXSetTevSwapModeTable(u32 table, u32 red, u32 green, u32 blue, u32 alpha);
void GXSetNumChans(u8 count);

// ---- EFB access ----------------------------------------------------------------------------------------
void GXPeekARGB(u16 x, u16 y, u32* colour);       // 0xAARRGGBB
void GXPokeARGB(u16 x, u16 y, u32 colour);
void GXPeekZ(u16 x, u16 y, u32* z);               // 24-bit
void GXPokeZ(u16 x, u16 y, u32 z);
void GXPokeBlendMode(u32 type, u32 sourceFactor, u32 destinationFactor, u32 logicOp);
void GXPokeAlphaMode(GXCompare function, u8 threshold);
void GXPokeZMode(GXBool compare, GXCompare function, GXBool update);
void GXPokeColorUpdate(GXBool update);
void GXPokeAlphaUpdate(GXBool update);
// The processor waits until the pixel-mode changes before it have reached the pixel engine.
void GXPixModeSync();

// ---- Performance metrics -------------------------------------------------------------------------------
// The two counters of the selected metrics (GXSetGPMetric).
void GXReadGPMetric(u32* count0, u32* count1);
