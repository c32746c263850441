// Display-list builder (GD): writes GX display lists into a block the caller owns.
//
// GDInitGDLObj describes the block (start, length); GDSetCurrent makes it the one the writes go to (the
// builder state is global: callers on several threads serialise around it). Writes are big-endian, as the
// graphics processor reads lists. Before a write that would pass the end of the block the overflow callback
// runs; it may set another current block. When there is still no room the write is dropped (nothing is
// ever written past a block's end) and GDOverflowed says so. GDPadCurr32 fills with zero bytes (GX_NOP) to
// the next multiple of 32; GDFlushCurrToMem writes the list back from the data cache.
#pragma once

#include "sdk_os.h"

struct GDLObj {
    u8* start;
    u32 length;
    u8* ptr;
    u8* top;       // start + length
};

typedef void (*GDOverflowCallback)();

void               GDInitGDLObj(GDLObj* dl, void* start, u32 length);
void               GDSetCurrent(GDLObj* dl);             // null: no current list, writes are dropped
GDLObj*            GDGetCurrent();
GDOverflowCallback GDSetOverflowCallback(GDOverflowCallback callback);   // the previous one
void               GDWrite_u8(u8 value);
void               GDWrite_u16(u16 value);
void               GDWrite_u32(u32 value);
void               GDPadCurr32();
void               GDFlushCurrToMem();
u32                GDGetCurrOffset();                    // bytes written into the current list
bool               GDOverflowed();                       // a write was dropped since the list was set
