// The handheld's phone (`FONTarget`, "FONTarget", application 1): the interactions the player's selected person
// can run on the household's telephone, as a two-level menu (hudmenu/interactionmenutree.h: "Dial/Home" is
// "Home" under the group "Dial") shown nine rows at a time; choosing a leaf queues its interaction for the
// person and tells the movie to close the phone ("FON_continue" 0).
//
// The telephone is the first object of type 0xED9977AD, else of type 0x61B89983. Without one the menu is
// never made: the rows are not written, "FON_num_items" reads "0" and choosing, scrolling and going back do
// nothing. Rows: "Item_Count00" .. "Item_Count08" ("...P2" for player 1), from the entry the level starts at;
// scrolling moves that entry only while the level has more than nine entries. Every name is registered with
// the player digit in front ("0FON_scroll").
//
// The shell makes one for a player and destroys it; construction and destruction consolidate the heaps and
// advance the heap epoch. The interaction list outlives the menu, whose entries point into it. Application
// thread only.
#pragma once

#include <memory>

#include "base/e_types.h"
#include "hudmenu/interactionmenutree.h"
#include "pda/screen/pdascreen.h"
#include "simulator/actionlist.h"

class FONTarget : public PDAScreen {
public:
    static constexpr s32 kApplicationId = 1;
    static constexpr s32 kRows = 9;
    static constexpr u32 kTelephoneType = 0xED9977AD;
    static constexpr u32 kSecondTelephoneType = 0x61B89983;
    static constexpr s32 kMaxInteractions = 10000;

    // Fills `out` with the interactions the player's selection may run on the telephone; false when the lot
    // has no telephone. The default finds the telephone in the object module and asks the game registry.
    using Collector = bool (*)(s32 player, ActionList& out);
    static bool DefaultCollector(s32 player, ActionList& out);
    static void SetCollector(Collector collector);   // null: the default

    explicit FONTarget(s32 player);
    ~FONTarget() override;

    void  SetVariable(const char* name, const char* value) override;
    char* GetVariable(const char* name) override;

    s32  GetItemCount() const { return mItemCount; }
    s32  GetContinue() const { return mContinue; }
    using PDAScreen::GetButtonFilter;
    const InteractionMenuTree* GetMenu() const { return mMenu.get(); }

private:
    void RefreshRows(const InteractionMenuTreeEntry* first, s32 count);
    void Scroll(bool forward);
    void Choose(s32 n);
    void Back();

    s32                                  mItemCount = 0;
    std::unique_ptr<InteractionMenuTree> mMenu;
    ActionList                           mInteractions;
    s32                                  mContinue = 1;
};
