// The operand table of the actions (see JotStreamLayout.h).
#include "JotStreamLayout.h"

namespace jotstreamlayout {

constexpr JotOperandShape Words(u8 words, u8 pointers) { return {JotOperandKind::kWords, 0, words, pointers}; }
constexpr JotOperandShape Bytes(u8 bytes) { return {JotOperandKind::kBytes, bytes, 0, 0}; }

}   // namespace jotstreamlayout

JotOperandShape JotOperandShapeOf(u8 opcode)
{
    using jotstreamlayout::Bytes;
    using jotstreamlayout::Words;
    switch (opcode) {
    case 0x81: return Words(1, 0);     // GotoFrame
    case 0x83: return Words(2, 0x3);   // GetURL: URL, target
    case 0x87: return Words(1, 0);     // StoreRegister
    case 0x88: return {JotOperandKind::kList, 0, 2, 0};
    case 0x8B: return Words(1, 0x1);   // SetTarget
    case 0x8C: return Words(1, 0x1);   // GoToLabel
    case 0x8E: return {JotOperandKind::kFunction2, 0, 7, 0};
    case 0x8F: return {JotOperandKind::kTry, 0, 5, 0};
    case 0x94: return {JotOperandKind::kWith, 0, 1, 0};
    case 0x96: return {JotOperandKind::kList, 0, 2, 0};
    case 0x99: return Words(1, 0);     // Jump
    case 0x9B: return {JotOperandKind::kFunction, 0, 6, 0};
    case 0x9D: return Words(1, 0);     // If
    case 0x9F: return Words(1, 0);     // GotoFrame2
    case 0xA1: return Words(1, 0x1);   // push string
    case 0xA2: return Bytes(1);        // push constant, 8-bit index
    case 0xA3: return Bytes(2);        // push constant, 16-bit index
    case 0xA4: case 0xA5: case 0xA6: case 0xA7:
        return Words(1, 0x1);          // the named variable's value, GetMember, SetVariable, SetMember
    case 0xAE: case 0xAF: case 0xB0: case 0xB1: case 0xB2: case 0xB3:
        return Bytes(1);               // pool-entry variable and call forms
    case 0xB4: return Bytes(4);        // push number
    case 0xB5: return Bytes(1);        // push 8-bit integer
    case 0xB6: return Bytes(2);        // push 16-bit integer
    case 0xB7: return Bytes(4);        // push 32-bit integer
    case 0xB8: return Words(1, 0);     // branch if false
    default:   return {JotOperandKind::kNone, 0, 0, 0};
    }
}
