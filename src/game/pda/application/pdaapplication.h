// The handheld's applications as its shell owns them, and what they share below the shell.
//
// The shell (pda/shell/pdatarget.h) makes one application screen a player at a time and deletes it when the
// player changes application or the handheld closes; each application tells, as it is made, that its id is
// the player's current application (1 phone, 2 inventory and shop, 3 relationships, 4 messages, 5 go-to-lot
// map, 6 customise menu, 7 skins, 8 camera, 9 ringtones, 10 main menu). The current application of each
// player is process-wide and zero at start-up; ids above 13 (or negative) are not taken.
//
// The current application ids live here, below the shell and its applications, because both write them: the
// shell sets the main menu for both players, each application its own id. The applications reach the live
// shell only through what it installs here while it lives (`SetSkinChange`); without a shell those calls do
// nothing. Every handheld screen consolidates the named heaps and advances the heap epoch as it starts and as
// it ends (`ConsolidateHeaps`; pda/screen/pdascreen.h is the screens' base). Application thread only.
#pragma once

#include "base/e_types.h"

class PDAApplication {
public:
    static constexpr s32 kLastId = 13;
    static constexpr s32 kPlayers = 2;
    static constexpr s32 kBothPlayers = 2;   // the player number that sets both players' ids

    PDAApplication(s32 player, s32 id);   // makes `id` the player's current application
    virtual ~PDAApplication() = default;
    PDAApplication(const PDAApplication&) = delete;
    PDAApplication& operator=(const PDAApplication&) = delete;

    s32 GetPlayer() const { return mPlayer; }
    s32 GetId() const { return mId; }

    static void SetCurrent(s32 player, s32 id);   // player 2: both players
    static s32  GetCurrent(s32 player);           // a player other than 1 reads player 0's

    // The shell's skin change for a player, installed by the shell while it lives (null: none).
    using SkinChange = void (*)(s32 player, s32 skin);
    static void SetSkinChange(SkinChange change);
    static bool ChangeSkin(s32 player, s32 skin);   // false: no shell to tell

    static void ConsolidateHeaps();

    // The list the ringtones and skins show: position 0 is entry 0, a position n >= 1 the n-th entry of
    // 1..count-1 whose `available` flag is set; `kNone` past the last one and for a negative position.
    static constexpr s32 kNone = 99;
    static s32 ListEntry(const u8* available, s32 count, s32 position);
    static s32 MakeAllAvailable(u8* available, s32 count);   // the count

private:
    s32 mPlayer;
    s32 mId;
};
