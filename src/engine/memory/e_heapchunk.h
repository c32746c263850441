// Chunk words of the heap core, shared by its source files only.
//
// A chunk is addressed by a host pointer to its first word. Every word is 32 bits; links are console
// addresses, converted here without a range check because every chunk and bin header lies in console memory
// (the core checks that of itself when it is built).
#pragma once

#include "base/e_types.h"
#include "memory/e_heapcore.h"

namespace EChunk {

constexpr u32 kPrevInUse = 1;
constexpr u32 kMapped    = 2;
constexpr u32 kInternal  = 4;
constexpr u32 kFlags     = 7;
constexpr u32 kMinSize   = 16;
constexpr u32 kSmallEnd  = 512;        // first large chunk size
constexpr u32 kFencepost = 8;          // size of each of the two chunks that close a segment
// Requests of 2 GiB or more are refused at once: no segment can hold them (the console range is 256 MiB),
// and the bound keeps every sum of sizes and alignments inside 32 bits.
constexpr u32 kLargestRequest = 0x80000000u;

// Host address of console address SUB_CONSOLE_BASE, fixed once the range is reserved.
inline u8* gBase = nullptr;

inline u8* Ptr(EAddr32 a) { return a ? gBase + (a - SUB_CONSOLE_BASE) : nullptr; }
inline EAddr32 Addr(const void* p)
{
    return p ? EAddr32(SUB_CONSOLE_BASE + u32(static_cast<const u8*>(p) - gBase)) : 0;
}

inline u32&     PrevSize(u8* c) { return *reinterpret_cast<u32*>(c); }
inline u32&     Head(u8* c)     { return *reinterpret_cast<u32*>(c + 4); }
inline EAddr32& Fd(u8* c)       { return *reinterpret_cast<EAddr32*>(c + 8); }
inline EAddr32& Bk(u8* c)       { return *reinterpret_cast<EAddr32*>(c + 12); }
inline u8*      FdPtr(u8* c)    { return Ptr(Fd(c)); }
inline u8*      BkPtr(u8* c)    { return Ptr(Bk(c)); }

inline u32  Size(u8* c)        { return Head(c) & ~kFlags; }
inline u8*  Next(u8* c)        { return c + Size(c); }
inline bool PrevInUse(u8* c)   { return (Head(c) & kPrevInUse) != 0; }
inline bool InUse(u8* c)       { return (Head(Next(c)) & kPrevInUse) != 0; }
inline bool IsMapped(u8* c)    { return (Head(c) & kMapped) != 0; }
inline bool IsInternal(u8* c)  { return (Head(c) & kInternal) != 0; }

inline void SetHead(u8* c, u32 word)        { Head(c) = word; }
inline void SetSizeKeepFlags(u8* c, u32 s)  { Head(c) = (Head(c) & kFlags) | s; }
inline void SetFoot(u8* c, u32 s)           { PrevSize(c + s) = s; }
inline void SetInUseAt(u8* c, u32 off)      { Head(c + off) |= kPrevInUse; }
inline void ClearInUseAt(u8* c, u32 off)    { Head(c + off) &= ~kPrevInUse; }

inline u8*   FromUser(const void* p) { return const_cast<u8*>(static_cast<const u8*>(p)) - 8; }
inline void* ToUser(u8* c)           { return c + 8; }

} // namespace EChunk

// Takes a core's lock for one public operation. The mutex in use at entry is the one released at exit, so
// switching locking off or on inside the operation stays balanced.
class EHeapCoreLock {
public:
    explicit EHeapCoreLock(EHeapCore& core) : mMutex(core.mLock) { if (mMutex) OSLockMutex(mMutex); }
    ~EHeapCoreLock() { if (mMutex) OSUnlockMutex(mMutex); }
    EHeapCoreLock(const EHeapCoreLock&) = delete;
    EHeapCoreLock& operator=(const EHeapCoreLock&) = delete;

private:
    OSMutex* mMutex;
};
