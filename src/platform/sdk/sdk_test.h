// Test hooks of the console substitute. Only tests and the host entry point include this header.
#pragma once

#include "sdk_os.h"
#include "sdk_types.h"

// ---- Clock -------------------------------------------------------------------------------------------
// Virtual clock only: advances the clock by `ticks`, turning every timed event that falls due into a
// pending interrupt, and delivers what the calling thread may take.
void SubAdvanceTime(OSTime ticks);
bool SubIsVirtualClock();

// ---- Call counts -------------------------------------------------------------------------------------
// How many times an SDK function without a host effect was called (for example "DCFlushRange").
u32  SubGetCallCount(const char* name);
void SubResetCallCounts();

// ---- Console settings --------------------------------------------------------------------------------
void SubSetLanguage(u8 language);   // what OSGetLanguage answers (English by default)

// ---- Video -------------------------------------------------------------------------------------------
void* SubGetShownFrameBuffer();            // the buffer the last VIFlush made visible
bool  SubIsVideoBlack();
// Writes a YUV 4:2:2 frame buffer (16-bit words, console byte order) as a PPM picture.
bool  SubDumpFrameBufferPpm(const void* xfb, u32 width, u32 height, const char* path);

// ---- ARAM and virtual memory -------------------------------------------------------------------------
// While held, ARQ transfers still copy at once but their completions wait until the hold is released.
void      SubHoldArqCompletions(bool hold);
u32       SubHeldArqCompletions();
const u8* SubAramBytes(u32 address, u32 length);
void      SubFailVMAlloc(bool fail);
void      SubGetVMInitArgs(u32* poolSize, u32* aramAddress, u32* aramSize);
