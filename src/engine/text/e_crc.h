// CRC-32 name ids.
//
// Names become 32-bit ids by the standard reflected CRC-32 (polynomial 0xEDB88320, initial value
// 0xFFFFFFFF, final complement), so every id equals zlib's crc32 of the same bytes and matches ids stored in
// data. Three forms: over a buffer, over a string as stored (class ids), and over a string in identifier
// form (resource and asset ids): a-z hashed as A-Z, A-Z and 0-9 as they are, any other byte as '_'.
// The identifier form continues from a seed, so "NAME" then "_LOD" with the first result as the seed
// equals "NAME_LOD" in one call. All functions are pure and thread-safe.
#pragma once

#include "base/e_types.h"

namespace ECrc32 {
const u32* Table();                                   // the 256 entries of the standard table

u32 OfBuffer(const void* bytes, u32 length);          // 0 for length 0
// The two ways OfBuffer works, for tests and benchmarks: sixteen table look-ups a 16-byte step, and, where the
// host CPU can (FoldAvailable), carry-less multiplication over 64 bytes a step for buffers of 64 bytes or more
// (the tables take the rest). Both give OfBuffer's value; OfBuffer folds when it can.
u32  OfBufferByTables(const void* bytes, u32 length);
u32  OfBufferFolded(const void* bytes, u32 length);    // by the tables where the CPU cannot fold or may not
bool FoldAvailable();                                  // the CPU can fold and folding is allowed
// Tests run the path a CPU without the instructions takes: false makes every call take the tables until
// allowed again (true, the default).
void AllowFold(bool allowed);
u32 OfString(const char* text);                        // terminator excluded; 0 for ""
// seed 0: a fresh id, and a leading digit is hashed as if "_" stood before it. Any other seed: continues
// the computation that produced it (no "_" before a leading digit).
u32 OfIdentifier(const char* text, u32 seed = 0);
} // namespace ECrc32

// 64-bit string hash continuing from `state`: state = state * 0x100000001B3, then exclusive-or with the
// byte sign-extended to 64 bits, for each byte.
u64 EHashString64(const char* text, u64 state);
