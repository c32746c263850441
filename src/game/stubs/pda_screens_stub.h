// Stand-in for the PDA screens as the behaviour trees use them: each player's list of message ids and each
// player's table of ringtone flags.
//
// `PdaMessageList` keeps 20 message ids (16-bit, 0 an empty place) per player: adding an id already present
// does nothing, otherwise the id takes the first empty place, and a full list drops its oldest entry (the
// first) to take the new id last. `PdaRingtoneFlags` keeps 14 byte flags per player. The real screens own
// both and show them; until they come, the two tables are plain program-wide instances that tests read and
// set. Players are 0 (the first player) and 1; any other player, index or id 0 changes nothing and reads
// 0. Application thread only.
#pragma once

#include "base/e_types.h"

class PdaMessageList {
public:
    static constexpr s32 kPlayers = 2;
    static constexpr s32 kMessages = 20;

    void Add(s32 player, s16 id);
    s16  Get(s32 player, s32 index) const;
    void Clear();

private:
    s16 mIds[kPlayers][kMessages] = {};
};

class PdaRingtoneFlags {
public:
    static constexpr s32 kPlayers = 2;
    static constexpr s32 kFlags = 14;

    bool IsSet(s32 player, s32 index) const;
    void Set(s32 player, s32 index, bool on);
    void Clear();

private:
    u8 mFlags[kPlayers][kFlags] = {};
};

extern PdaMessageList   gPdaMessages;
extern PdaRingtoneFlags gPdaRingtones;
