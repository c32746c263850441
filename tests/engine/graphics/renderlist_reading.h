// Reading a recorded render list back: its opcodes in order and the first command of an opcode, following
// the jumps between blocks.
#pragma once

#include <vector>

#include "base/e_endian.h"
#include "graphics/e_rendercommand.h"
#include "graphics/e_renderlist.h"
#include "sdk_memory.h"

namespace listread {

// Calls `visit` with each command of a list in order (its first byte is the opcode), following jumps, up to
// and with its end.
template <typename Visit> void ForEachCommand(const ERenderList* list, Visit visit)
{
    using namespace ERenderCmd;
    const u8* at = list->mFirstBlock;
    for (int guard = 0; at && guard < 100000; ++guard) {
        const u8 op = at[0];
        if (op == kJump) {
            at = static_cast<const u8*>(FromAddr32(EBE::Read32(at + 4)));
            continue;
        }
        visit(at);
        if (op == kEnd)
            break;
        at += UnitsOf(op) * kUnitBytes;
    }
}

// The opcodes of a list in order, following jumps, up to its end.
inline std::vector<u8> Opcodes(const ERenderList* list)
{
    std::vector<u8> ops;
    ForEachCommand(list, [&](const u8* command) { ops.push_back(command[0]); });
    return ops;
}

// The first command with the opcode, or null.
inline const u8* Find(const ERenderList* list, u8 wanted)
{
    using namespace ERenderCmd;
    const u8* at = list->mFirstBlock;
    for (int guard = 0; at && guard < 100000; ++guard) {
        const u8 op = at[0];
        if (op == wanted)
            return at;
        if (op == kEnd)
            return nullptr;
        at = op == kJump ? static_cast<const u8*>(FromAddr32(EBE::Read32(at + 4))) : at + UnitsOf(op) * kUnitBytes;
    }
    return nullptr;
}

// The mosaic commands of a list in order, each as (x0, y0, x1, y1, threshold).
inline std::vector<std::vector<f32>> Mosaics(const ERenderList* list)
{
    std::vector<std::vector<f32>> out;
    ForEachCommand(list, [&](const u8* c) {
        if (c[0] == ERenderCmd::kMosaicRegion)
            out.push_back({EBE::ReadF32(c + 8), EBE::ReadF32(c + 12), EBE::ReadF32(c + 16), EBE::ReadF32(c + 20),
                           EBE::ReadF32(c + 4)});
    });
    return out;
}

} // namespace listread
