// GX texture and colour-table objects, signed colour registers, swap tables and the channel count: traced
// and written into the register model.
#include "sdk_gxefb.h"
#include "sdk_gxregs.h"
#include "sub_internal.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Fills texture and colour-table objects supplied by the caller, and applies colour-table, colour,
// swap-table and channel-count calls to the shared register model. The initialisers touch only the
// object and leave no trace. The other calls are traced first, so a call with an out-of-range
// number is still recorded although it stores nothing. A trace text longer than 255 characters is
// cut short.
__attribute__((format(printf, 2, 3))) void Call(const char* name, const char* fmt, ...)
{
    char text[256];
    std::va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    SubGxTrace(name, text);
}

} // namespace

void GXInitTexObj(GXTexObj* obj, const void* image, u16 width, u16 height, u32 format, u32 wrapS, u32 wrapT,
                  GXBool mipmap)
{
    // GX_MAX_TLUT marks a texture without a colour table: it is the first number GXLoadTlut
    // refuses.
    if (obj)
        *obj = {image, width, height, format, wrapS, wrapT, mipmap, GX_MAX_TLUT};
}

void GXInitTexObjCI(GXTexObj* obj, const void* image, u16 width, u16 height, u32 format, u32 wrapS, u32 wrapT,
                    GXBool mipmap, u32 tlut)
{
    if (obj)
        *obj = {image, width, height, format, wrapS, wrapT, mipmap, tlut};
}

void GXInitTlutObj(GXTlutObj* obj, const void* table, u32 format, u16 entries)
{
    // Only the pointer is kept, and GXLoadTlut reads the entries through it, so the table must
    // outlive that call.
    if (obj)
        *obj = {table, format, entries};
}

// The table's entries are read as big-endian 16-bit words.
void GXLoadTlut(const GXTlutObj* obj, u32 tlut)
{
    Call("GXLoadTlut", "%u, %u", tlut, obj ? u32(obj->entries) : 0u);
    if (!obj || tlut >= GX_MAX_TLUT)
        return;
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        r.tlutFormat[tlut] = obj->format;
        // Sizing and zeroing first means a null table still leaves `entries` zero words.
        r.tlut[tlut].assign(obj->entries, 0);
        const u8* bytes = static_cast<const u8*>(obj->table);
        // Bytes 0x12, 0x34 become 0x1234, whatever the host's byte order.
        for (u32 i = 0; bytes && i < obj->entries; ++i)
            r.tlut[tlut][i] = u16(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    });
}

void GXSetTevColorS10(u32 reg, GXColorS10 colour)
{
    Call("GXSetTevColorS10", "%u, %d, %d, %d, %d", reg, colour.r, colour.g, colour.b, colour.a);
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        if (reg < 4)
            r.tevColourS10[reg] = colour;
    });
}

void GXSetTevSwapModeTable(u32 table, u32 red, u32 green, u32 blue, u32 alpha)
{
    Call("GXSetTevSwapModeTable", "%u, %u, %u, %u, %u", table, red, green, blue, alpha);
    SubGxWriteRegisters([&](SubGxRegisterModel& r) {
        if (table < 4) {
            r.swapTable[table][0] = red, r.swapTable[table][1] = green;
            r.swapTable[table][2] = blue, r.swapTable[table][3] = alpha;
        }
    });
}

void GXSetNumChans(u8 count)
{
    // Widened to match %u, since a u8 would be passed as int.
    Call("GXSetNumChans", "%u", u32(count));
    SubGxWriteRegisters([&](SubGxRegisterModel& r) { r.numChans = count; });
}
