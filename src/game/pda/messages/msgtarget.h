// The handheld's message inbox (`MSGTarget`, "MSGTarget", application 4): one player's list of at most 20
// messages (pda/pdalists.h keeps both lists whether or not an inbox is open) shown twelve rows at a time from
// a scroll position; opening a message marks it read and shows its text, its sender's two names and a
// portrait.
//
// Rows: row i shows list slot (scroll + i) mod 20 as the "MessagesTable" record's list text in the UI
// variable "Item_Count<ii>" ("Item_Count<ii>P2" for player 1), a single space for an empty slot or an id
// without a record. Every name is registered with the player digit in front ("0MSG_scroll"). The portrait is
// the shader name "0MSG_kin" / "1MSG_kin", the default picture until a message names one.
//
// Opening a slot outside 0..19 or an empty slot changes nothing: the movie only sends filled slots, and a read
// bit set on an empty slot would make it a message id 0 that is neither empty nor a message.
//
// The shell makes one for a player and destroys it; construction and destruction consolidate the heaps and
// advance the heap epoch. Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "pda/screen/pdascreen.h"

class MSGTarget : public PDAScreen {
public:
    static constexpr s32 kApplicationId = 4;
    static constexpr s32 kRows = 12;
    static constexpr u32 kDefaultPortrait = 0x397197D0;

    explicit MSGTarget(s32 player);
    ~MSGTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;

    // The behaviour trees' call: player number 1 is player 0's list, any other number player 1's.
    static void AddMessage(s32 playerNumber, u16 id);

    s32 GetScroll() const { return mScroll; }
    s32 GetItemCount() const { return mItemCount; }
    using PDAScreen::GetButtonFilter;
    const RefWString& GetFirstName() const { return mFirstName; }
    const RefWString& GetLastName() const { return mLastName; }
    const RefWString& GetMessageText() const { return mMessageText; }

private:
    void RefreshRows(s32 firstSlot);
    void Open(s32 slot);
    void BindPortrait(u32 textureId);

    s32        mItemCount = 0;
    s32        mScroll = 0;
    RefWString mFirstName;
    RefWString mLastName;
    RefWString mMessageText;
};
