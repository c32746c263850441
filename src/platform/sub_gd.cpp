// The display-list builder (see sdk_gd.h).
#include "sdk_gd.h"

#include "sub_internal.h"

namespace {

// Appends big-endian values to display lists in memory the caller supplies. One shared builder
// holds the current list, the overflow callback and a flag for dropped writes, and the write
// functions go through Room before touching the list. A list is initialised, made current,
// written, padded and then flushed.
struct Builder {
    GDLObj*            current = nullptr;
    GDOverflowCallback overflow = nullptr;
    bool               overflowed = false;
};

Builder& B()
{
    static Builder* builder = SubHostNew<Builder>();
    return *builder;
}

// Room for `bytes` more in the current list: the overflow callback runs first when they would pass its
// end, and may set another list; false (the write dropped) when there is still no room.
GDLObj* Room(u32 bytes)
{
    Builder& b = B();
    if (b.current && u32(b.current->top - b.current->ptr) < bytes && b.overflow)
        b.overflow();
    // Checked afresh, since the callback may have changed the list. A value is never split: four
    // bytes with three left writes none.
    if (!b.current || u32(b.current->top - b.current->ptr) < bytes) {
        b.overflowed = true;
        return nullptr;
    }
    return b.current;
}

void ResetBuilder() { B() = Builder{}; }

const bool kResetBuilderAdded = SubAddCaseReset(&ResetBuilder);

} // namespace

void GDInitGDLObj(GDLObj* dl, void* start, u32 length)
{
    if (!dl)
        return;
    dl->start = static_cast<u8*>(start);
    // A null start gives an empty list, so writes to it find no room.
    dl->length = start ? length : 0;
    dl->ptr = dl->start;
    dl->top = dl->start + dl->length;
}

void GDSetCurrent(GDLObj* dl)
{
    B().current = dl;
    // The list's own position is kept, so writing resumes where it stopped.
    B().overflowed = false;
}

GDLObj* GDGetCurrent() { return B().current; }

GDOverflowCallback GDSetOverflowCallback(GDOverflowCallback callback)
{
    GDOverflowCallback previous = B().overflow;
    B().overflow = callback;
    return previous;
}

void GDWrite_u8(u8 value)
{
    if (GDLObj* dl = Room(1))
        *dl->ptr++ = value;
}

void GDWrite_u16(u16 value)
{
    if (GDLObj* dl = Room(2)) {
        *dl->ptr++ = u8(value >> 8);
        *dl->ptr++ = u8(value);
    }
}

void GDWrite_u32(u32 value)
{
    if (GDLObj* dl = Room(4)) {
        *dl->ptr++ = u8(value >> 24);
        *dl->ptr++ = u8(value >> 16);
        *dl->ptr++ = u8(value >> 8);
        *dl->ptr++ = u8(value);
    }
}

void GDPadCurr32()
{
    // At offset 40 this writes 24 zeros. A dropped write leaves the offset unchanged, so without
    // the overflow test the loop would not end.
    while (B().current && GDGetCurrOffset() % 32 != 0 && !B().overflowed)
        GDWrite_u8(0);
}

void GDFlushCurrToMem()
{
    // Covers only the bytes written so far, not the whole buffer.
    if (GDLObj* dl = B().current)
        DCFlushRange(dl->start, GDGetCurrOffset());
}

u32 GDGetCurrOffset()
{
    const GDLObj* dl = B().current;
    return dl ? u32(dl->ptr - dl->start) : 0;
}

bool GDOverflowed() { return B().overflowed; }
