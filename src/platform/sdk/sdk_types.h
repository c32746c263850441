// Basic console types shared by the SDK substitute and the engine.
//
// The console is a 32-bit big-endian machine; the host is 64-bit little-endian. Sizes here are the
// console's: u32 is 32 bits everywhere. Pointers are host pointers; a field that the console stores as a
// 32-bit address holds an EAddr32 (see sdk_memory.h) instead.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint8_t  u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int8_t   s8;
typedef int16_t  s16;
typedef int32_t  s32;
typedef int64_t  s64;
typedef float    f32;
typedef double   f64;

typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A console address: the 32-bit value the console would hold for a pointer into main memory or the
// virtual-memory window. Convert with ToAddr32 and FromAddr32.
typedef u32 EAddr32;
