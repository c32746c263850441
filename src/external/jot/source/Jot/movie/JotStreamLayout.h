// The operand layout of the actions of a stream: what follows each opcode byte. Byte operands (1, 2 or 4
// bytes, big-endian) follow the opcode unaligned; word operands start at the next multiple of 4 after the
// opcode byte. Every opcode the table leaves out has no operand. The stream check, the relocation walk and
// the interpreter step through a stream with this one table.
#pragma once

#include "base/e_types.h"

enum class JotOperandKind : u8 {
    kNone,
    kBytes,           // `bytes` unaligned operand bytes
    kWords,           // `words` aligned words; bit i of `pointers` marks word i as a pointer to a string
    kList,            // Push, ConstantPool: count, pointer to count item indices
    kWith,            // the block length, relocated into the end address
    kTry,             // five words: three block lengths, flags and register, catch name pointer
    kFunction,        // DefineFunction: name, count, name array, body length, two run-time words
    kFunction2,       // DefineFunction2: name, count, halves, record array, body length, two run-time words
};

struct JotOperandShape {
    JotOperandKind kind;
    u8             bytes;      // kBytes: the operand bytes
    u8             words;      // every aligned kind: the operand words
    u8             pointers;   // kWords: the string pointer words
};

JotOperandShape JotOperandShapeOf(u8 opcode);

namespace JotStream {
constexpr u8 kEnd             = 0x00;
constexpr u8 kConstantPool    = 0x88;
constexpr u8 kDefineFunction2 = 0x8E;
constexpr u8 kTry             = 0x8F;
constexpr u8 kWith            = 0x94;
constexpr u8 kPush            = 0x96;
constexpr u8 kDefineFunction  = 0x9B;
constexpr u8 kTryCatchInRegister = 0x04;   // Try flag: the catch name word is a register, not a pointer
constexpr u32 kFunction2RecordSize = 8;    // {register, name pointer}

// Where the aligned words of the action whose opcode is at `offset` begin.
inline u32 WordStart(u32 offset) { return (offset + 1 + 3) & ~3u; }
}   // namespace JotStream
