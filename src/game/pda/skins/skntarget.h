// The handheld's skin chooser (`SKNTarget`, "SKNTarget", application id 7): made by the shell for one player,
// it shows the nineteen skins of the shell's table as pages of twelve thumbnail cells and, when the player
// picks one, has the shell dress that player's handheld in it (which also stores the choice in "PDA_skin" /
// "PDA_skinP2").
//
// Its names carry the player digit ("0SKN_page", "1SKN_page"); its cells are the shader names
// "0SKN_Item_0" .. "0SKN_Item_11" (player 1: "1SKN_Item_..."), each bound to a skin's thumbnail (word 0 of
// its record, pda/application/pdaskins.h). List position 0 is skin 0, a position n >= 1 the n-th available skin of 1..18 (all are made
// available for the player when the screen opens); a position with none maps to 99: its cell keeps the
// thumbnail it had, and choosing it changes nothing. While it lives the player's "SKNTarget" button layer
// takes the pad's directions, A, B and the C-stick. Application thread only.
#pragma once

#include "base/e_types.h"
#include "pda/application/pdaskins.h"
#include "pda/screen/pdascreen.h"

class SKNTarget : public PDAScreen {
public:
    static constexpr s32 kId = 7;
    static constexpr s32 kSkins = PdaSkins::kSkins;
    static constexpr s32 kCells = 12;

    explicit SKNTarget(s32 player);

    void  SetVariable(const char* name, const char* value) override;
    char* GetVariable(const char* name) override;

    s32 SkinAt(s32 position) const;
    static const char* CellName(s32 player, s32 cell);   // "0SKN_Item_0" ..; null outside the cells

    s32 GetPage() const { return mPage; }
    s32 GetItemSelected() const { return mItemSelected; }
    s32 GetAvailableCount() const { return mAvailableCount; }

private:
    void ShowPage(s32 page);   // binds the cells of the page's list positions

    s32 mPage = 0;
    s32 mItemSelected = 0;
    s32 mAvailableCount = 0;
};
