// Display lists precompiled from vertex streams when a stream draw is recorded (see e_gxdevice.h): played
// later, the draw costs one display-list call over the recorded streams instead of sending every vertex.
//
// The list is written with the display-list builder, whose state is global: one mutex serialises the
// builders. The block is sized exactly, so the builder's overflow callback means a wrong size and stops the
// program. An index at or beyond the streams' vertex count is refused (no list is made), as the graphics
// processor would read past the arrays.
#include "ngc/e_gxdevice.h"

#include "graphics/e_renderdevice.h"
#include "memory/e_heap.h"
#include "sdk_gd.h"
#include "sync/e_sync.h"

namespace {

EMutex& BuilderLock()
{
    static EMutex lock;
    return lock;
}

void Overflow() { OSFatal("display-list builder: a precompiled list overflows its block"); }

struct Source {
    GXPrimitive kind;
    u32         format;
    u32         indexCount;
    const u16*  indices;        // null: 0, 1, .. indexCount - 1
    u32         count;          // the streams' vertex count
    const void* positions;
    const void* uvs;
    const void* colours;
    const void* normals;
    u32         twoSets;
};

u8* Compile(ERenderDevice* owner, const Source& src, u32* bytes)
{
    if (bytes)
        *bytes = 0;
    if (!owner || !src.positions || src.count == 0 || src.indexCount == 0 || src.indexCount > 0xFFFF)
        return nullptr;
    for (u32 k = 0; src.indices && k < src.indexCount; ++k)
        if (src.indices[k] >= src.count)
            return nullptr;
    const u32 attributes = 1 + (src.normals ? 1 : 0) + (src.colours ? 1 : 0) + (src.uvs ? 1 : 0) +
                           (src.uvs && src.twoSets ? 1 : 0);
    const u32 width = src.count <= 254 ? 1 : 2;
    const u32 size = EGXDevice::PrecompiledSize(attributes, width, src.indexCount);
    EHeap* heap = EHeap::GetMainHeap();
    u8*    block = heap ? static_cast<u8*>(heap->AllocAligned(size, 32)) : nullptr;
    if (!block)
        return nullptr;
    if (!owner->AdoptScratchBlock(block)) {
        heap->Free(block);
        return nullptr;
    }
    BuilderLock().Lock(-1);
    GDLObj dl;
    GDInitGDLObj(&dl, block, size);
    GDSetCurrent(&dl);
    const GDOverflowCallback previous = GDSetOverflowCallback(&Overflow);
    GDWrite_u8(u8(src.kind | src.format));
    GDWrite_u16(u16(src.indexCount));
    for (u32 k = 0; k < src.indexCount; ++k) {
        const u32 index = src.indices ? src.indices[k] : k;
        for (u32 a = 0; a < attributes; ++a) {
            if (width == 1)
                GDWrite_u8(u8(index));
            else
                GDWrite_u16(u16(index));
        }
    }
    GDPadCurr32();
    GDFlushCurrToMem();
    GDSetCurrent(nullptr);
    GDSetOverflowCallback(previous);
    BuilderLock().Unlock();
    if (bytes)
        *bytes = size;
    return block;
}

} // namespace

u32 EGXDevice::PrecompiledSize(u32 attributes, u32 indexWidth, u32 indices)
{
    return (attributes * indexWidth * indices + 34) & ~31u;
}

u8* EGXDevice::CompileStrip(ERenderDevice* owner, GXPrimitive kind, u32 count, const void* positions,
                            const void* uvs, const void* colours, const void* normals, u32* bytes, u32 twoSets)
{
    return Compile(owner, {kind, GX_VTXFMT7, count, nullptr, count, positions, uvs, colours, normals, twoSets}, bytes);
}

u8* EGXDevice::CompileCompactStrip(ERenderDevice* owner, GXPrimitive kind, u32 count, const void* positions,
                                   const void* uvs, const void* colours, const void* normals, u32* bytes,
                                   u32 twoSets)
{
    return Compile(owner, {kind, GX_VTXFMT6, count, nullptr, count, positions, uvs, colours, normals, twoSets}, bytes);
}

u8* EGXDevice::CompileIndexedStrip(ERenderDevice* owner, GXPrimitive kind, u32 indexCount, const u16* indices,
                                   u32 count, const void* positions, const void* uvs, const void* colours,
                                   const void* normals, u32* bytes, u32 twoSets)
{
    if (!indices)
        return nullptr;
    return Compile(owner, {kind, GX_VTXFMT7, indexCount, indices, count, positions, uvs, colours, normals, twoSets},
                   bytes);
}

u8* EGXDevice::CompileIndexedCompactStrip(ERenderDevice* owner, GXPrimitive kind, u32 indexCount,
                                          const u16* indices, u32 count, const void* positions, const void* uvs,
                                          const void* colours, const void* normals, u32* bytes, u32 twoSets)
{
    if (!indices)
        return nullptr;
    return Compile(owner, {kind, GX_VTXFMT6, indexCount, indices, count, positions, uvs, colours, normals, twoSets},
                   bytes);
}
