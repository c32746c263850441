// Zero-terminated UTF-16 text routines, narrow/wide conversion copies and in-place byte-order swaps.
//
// The game's player-visible text is UTF-16 (char16_t units); these are the C-library-style routines game
// code calls on such texts directly. Lengths and counts are in units. The routines trust their arguments:
// null pointers and unterminated texts are the caller's fault, and destinations must be large enough.
//
// The byte swaps reverse a 2, 4 or 8-byte value in memory. They are for data whose byte order is known to
// be the other one; a reader of stored bytes names the order at each access instead (base/e_endian.h).
#pragma once

#include "base/e_types.h"

u32             WStrLen(const char16_t* s);
s32             WStrCmp(const char16_t* a, const char16_t* b);             // first differing units' difference
s32             WStrNCmp(const char16_t* a, const char16_t* b, u32 n);     // over at most n units; n 0: 0
char16_t*       WStrCpy(char16_t* destination, const char16_t* source);    // terminator included
char16_t*       WStrNCpy(char16_t* destination, const char16_t* source, u32 n);  // zero-fills the rest of n
const char16_t* WStrChr(const char16_t* s, char16_t c);                    // null when absent or c is 0
char16_t*       WStrChr(char16_t* s, char16_t c);
const char16_t* WStrStr(const char16_t* s, const char16_t* pattern);       // null when absent or pattern empty
char16_t*       WStrStr(char16_t* s, const char16_t* pattern);
char16_t*       WStrCat(char16_t* destination, const char16_t* source);

// Cross-width copies, terminator included: narrowing keeps the low byte of each unit (so a unit whose low
// byte is 0 ends the text), widening zero-extends each byte.
void            NarrowCopy(char* destination, const char16_t* source);
void            WidenCopy(char16_t* destination, const char* source);
// The same, bounded: at most `capacity` - 1 units (or bytes) are copied and the destination is always
// terminated; a capacity of 0 writes nothing. A null source gives the empty text.
void            WideToUtf8(const char16_t* source, char* destination, u32 capacity);
void            Utf8ToWide(const char* source, char16_t* destination, u32 capacity);

void            ByteSwap16(void* value);
void            ByteSwap32(void* value);
void            ByteSwap64(void* value);                                   // each half reversed, halves exchanged
