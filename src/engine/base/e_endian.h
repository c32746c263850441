// Byte order, named at every access.
//
// The engine's stored formats (resource payloads, the disc index, archives, object graphs) are big-endian;
// some game formats are little-endian. Readers and writers go field by field through these helpers and
// never cast a struct over bytes. Each helper takes a byte pointer that must have the bytes available; the
// caller checks the length first.
#pragma once

#include <cstring>
#include "sdk_types.h"

namespace EBE {
inline u16 Read16(const void* p) { const u8* b = static_cast<const u8*>(p); return u16((b[0] << 8) | b[1]); }
inline u32 Read32(const void* p)
{
    const u8* b = static_cast<const u8*>(p);
    return (u32(b[0]) << 24) | (u32(b[1]) << 16) | (u32(b[2]) << 8) | u32(b[3]);
}
inline u64 Read64(const void* p) { return (u64(Read32(p)) << 32) | Read32(static_cast<const u8*>(p) + 4); }
inline s16 ReadS16(const void* p) { return s16(Read16(p)); }
inline s32 ReadS32(const void* p) { return s32(Read32(p)); }
inline f32 ReadF32(const void* p) { u32 v = Read32(p); f32 f; std::memcpy(&f, &v, 4); return f; }

inline void Write16(void* p, u16 v) { u8* b = static_cast<u8*>(p); b[0] = u8(v >> 8); b[1] = u8(v); }
inline void Write32(void* p, u32 v)
{
    u8* b = static_cast<u8*>(p);
    b[0] = u8(v >> 24); b[1] = u8(v >> 16); b[2] = u8(v >> 8); b[3] = u8(v);
}
inline void Write64(void* p, u64 v) { Write32(p, u32(v >> 32)); Write32(static_cast<u8*>(p) + 4, u32(v)); }
inline void WriteF32(void* p, f32 f) { u32 v; std::memcpy(&v, &f, 4); Write32(p, v); }
} // namespace EBE

namespace ELE {
inline u16 Read16(const void* p) { const u8* b = static_cast<const u8*>(p); return u16(b[0] | (b[1] << 8)); }
inline u32 Read32(const void* p)
{
    const u8* b = static_cast<const u8*>(p);
    return u32(b[0]) | (u32(b[1]) << 8) | (u32(b[2]) << 16) | (u32(b[3]) << 24);
}
inline u64 Read64(const void* p) { return u64(Read32(p)) | (u64(Read32(static_cast<const u8*>(p) + 4)) << 32); }
inline s16 ReadS16(const void* p) { return s16(Read16(p)); }
inline s32 ReadS32(const void* p) { return s32(Read32(p)); }
inline f32 ReadF32(const void* p) { u32 v = Read32(p); f32 f; std::memcpy(&f, &v, 4); return f; }

inline void Write16(void* p, u16 v) { u8* b = static_cast<u8*>(p); b[0] = u8(v); b[1] = u8(v >> 8); }
inline void Write32(void* p, u32 v)
{
    u8* b = static_cast<u8*>(p);
    b[0] = u8(v); b[1] = u8(v >> 8); b[2] = u8(v >> 16); b[3] = u8(v >> 24);
}
inline void Write64(void* p, u64 v) { Write32(p, u32(v)); Write32(static_cast<u8*>(p) + 4, u32(v >> 32)); }
inline void WriteF32(void* p, f32 f) { u32 v; std::memcpy(&v, &f, 4); Write32(p, v); }
} // namespace ELE

// Big-endian fields read through any byte source with `u32 Read(void* buffer, u32 count)` (the engine's
// streams). A short read sets the value to 0 and answers false.
namespace EBE {
template <typename Source> bool ReadFrom(Source& source, u8& value)
{
    if (source.Read(&value, 1) == 1)
        return true;
    value = 0;
    return false;
}

template <typename Source, typename T, T (*Decode)(const void*), u32 N> bool ReadFieldFrom(Source& source, T& value)
{
    u8 bytes[N];
    if (source.Read(bytes, N) == N) {
        value = Decode(bytes);
        return true;
    }
    value = T(0);
    return false;
}

template <typename Source> bool ReadFrom(Source& s, u16& v) { return ReadFieldFrom<Source, u16, Read16, 2>(s, v); }
template <typename Source> bool ReadFrom(Source& s, u32& v) { return ReadFieldFrom<Source, u32, Read32, 4>(s, v); }
template <typename Source> bool ReadFrom(Source& s, f32& v) { return ReadFieldFrom<Source, f32, ReadF32, 4>(s, v); }
} // namespace EBE
