// The card operations the memory-card flows call, in the terms the flows use: each answers 1 when the card
// call completed and reports its finding through its out word, as the save-game layer does.
//
// The default set runs the save-game layer (registry/savegame.h) on the flows' slot; a test may install its
// own set. Application thread only, except `WriteAll`, which the save-with-format flow runs on the
// Background thread.
#pragma once

#include "base/e_types.h"

struct CardOps {
    s32 (*getCardState)(s32 slot, s32* state);      // state 0: no usable card
    s32 (*getFreeBlocks)(s32 slot, u32* tooFull);   // tooFull: the save does not fit
    s32 (*queryFile)(s32 slot, u32* exists);
    s32 (*isFileMissing)(s32 slot, u32* missing);
    s32 (*isCardBroken)(s32 slot, u32* broken);
    s32 (*accessSaveFile)(s32 slot, u32* ok);       // ok: the save file can be opened or created
    s32 (*checkSaveFile)(s32 slot, u32* unusable);
    s32 (*formatCard)(s32 slot);
    s32 (*mountCard)(s32 slot);                     // 1 when mounted
    s32 (*loadSettings)(s32 slot, u32* refused);
    s32 (*loadFromCard)(s32 slot);                  // the settings block and the neighbourhood; 1 on success
    s32 (*saveToCard)(s32 slot, u32 resetFirst);    // 1 on success
    s32 (*writeAll)(s32 slot);                      // the same write without the reset; 1 on success
    s32 (*reloadSettings)(s32 slot);
    s32 (*reloadCurrentHouse)();
};

namespace CardOpsSet {
const CardOps& SaveGameOps();       // the save-game layer's
const CardOps& Get();               // the installed set (the save-game layer's unless a test installed one)
void Install(const CardOps* ops);   // null: the save-game layer's again
} // namespace CardOpsSet
