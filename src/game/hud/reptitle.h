// The reputation title texts of a player: the "RepTitleTable" record for the reputation of the neighbour
// record behind the player's selected person, as the HUD and the go-to-lot map show it.
//
// A record holds seven big-endian words: threshold, level text, title text, threshold A, title text A,
// threshold C, title text C. The registry's `FindRepTitle` finds the record for a reputation (the greatest
// threshold not above it; below the first threshold the first record).
//
// Players above 1 count as player 0. Nothing fails: without a selected person, its neighbour record or a
// record, every text is the title text of the record for reputation 0 and the threshold that record's; with an
// empty or absent table the texts are the UI string "ok" and the threshold 0. Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"

namespace RepTitle {

enum Field : s32 { kTitle = 0, kTitleA = 1, kTitleC = 2, kLevel = 3 };

u32        GetThreshold(s32 player);
RefWString GetField(s32 player, s32 field);
RefWString GetTitleText(s32 player);
RefWString GetTitleTextA(s32 player);
RefWString GetTitleTextC(s32 player);
RefWString GetLevelText(s32 player);
// Title A when the neighbour's high-class count reaches a nonzero threshold A, title C when its class-two
// count reaches a nonzero threshold C; with both, the one passed by the wider margin (a tie gives C).
RefWString GetTitleTextForPerson(s32 player);
// That choice for counts a and c and the record's thresholds: kTitle, kTitleA or kTitleC.
s32        ChooseTitle(s32 a, s32 c, u32 thresholdA, u32 thresholdC);

} // namespace RepTitle
