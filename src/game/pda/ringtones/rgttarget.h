// The handheld's ringtone chooser (`RGTTarget`, "RGTTarget", application id 9): made by the shell for one
// player, it lists the ten ringtones in twelve rows, plays one as a preview, and makes the chosen one the
// player's ringtone by storing its sound id in "P1RingtoneSample" (player 0) or "P2RingtoneSample"
// (player 1), where the ringing phone and the player's saved record find it.
//
// Its names carry the player digit ("0RGT_scroll", "1RGT_scroll"). List position 0 is the default
// ringtone; a position n >= 1 the n-th available ringtone of 1..9 (all ten are made available for the
// player when the screen opens); a position with none maps to 99, which is never played and shows as
// ringtone 0. The rows ("Item_Count00" .. "Item_Count11", "P2" after them for player 1) show the
// "PDAStrings" texts "ringtone_00" .. "ringtone_09" from the scroll position, which wraps within 0..11.
// While it lives the player's "RGTTarget" button layer takes the pad's directions, A, B and the C-stick.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "pda/screen/pdascreen.h"

class RGTTarget : public PDAScreen {
public:
    static constexpr s32 kId = 9;
    static constexpr s32 kRingtones = 10;
    static constexpr s32 kRows = 12;
    static constexpr s32 kLastScroll = 11;

    explicit RGTTarget(s32 player);

    void  SetVariable(const char* name, const char* value) override;
    char* GetVariable(const char* name) override;

    static u32 GetSoundId(s32 ringtone);     // 0 outside 0..9
    s32        RingtoneAt(s32 position) const;

    s32 GetScroll() const { return mScroll; }
    s32 GetAvailableCount() const { return mAvailableCount; }

private:
    void ShowRows();
    void Play(s32 position, bool choose);

    s32 mAvailableCount = 0;
    s32 mScroll = 0;
};
