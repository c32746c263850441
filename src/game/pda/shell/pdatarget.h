// The handheld's shell (`PDATarget`, "PDATarget"): the host screen of the in-game handheld while it is open,
// for one player or both. It answers the shell movie's variables, creates and destroys the application
// screens when the movie or the in-game flow changes application, keeps each player's six skin textures
// bound to the skin shader names, pauses a running simulation while it lives, owns each player's button
// layer, publishes the household funds as "dovrelins" / "dovrelinsP2", and raises one dialog at a time: an
// application's first-use message and the button help ("LopaButtons" records).
//
// It is a UI target and, as a second base, the dialog record it raises; a prepared dialog shows at the next
// update. Application ids: 1 phone, 2 inventory and shop, 3 relationships, 4 messages, 5 go-to-lot map,
// 6 customise menu, 7 skins, 8 camera, 9 ringtones, 10 main menu. The in-game flow keeps the one shell
// (`gPDATarget` while it lives); constructing and destroying it consolidate the thirteen heaps and advance
// the heap epoch. Application thread only.
#pragma once

#include <memory>

#include "base/e_types.h"
#include "pda/application/pdaskins.h"
#include "ui/base/uidialogdata.h"
#include "ui/framework/targets/uitarget.h"

class PDAApplication;

class PDATarget : public UITarget, public UIDialogData {
public:
    static constexpr s32 kPlayers = 2;
    static constexpr s32 kApplicationIds = 14;   // ids 0..13
    static constexpr s32 kMainMenu = 10;
    static constexpr s32 kSkins = PdaSkins::kSkins;
    static constexpr s32 kSkinShaders = 6;
    static constexpr u32 kFireTypeId = 0x24C95F99;
    static constexpr s32 kFireAttempts = 100;

    // The slot kinds, one application target each per player.
    enum Slot : s32 { kPhone, kRelationships, kRingtones, kSkinsSlot, kMessages, kInventory, kCamera, kMap, kSlots };

    PDATarget();
    ~PDATarget() override;

    static std::unique_ptr<PDATarget> Create() { return std::make_unique<PDATarget>(); }

    void  SetVariable(const char* name, const char* value) override;
    char* GetVariable(const char* name) override;
    void  Update() override;
    void  OnSelection(s32 selection) override;   // the dialog's result

    void OpenApplication(s32 request);             // flow requests 11..20, for player 0
    void ChangeFlow(s32 player, s32 flow);         // flows 1..9
    void SetSkin(s32 player, s32 skin);
    bool ShowOpenMessage(s32 player);
    void ShowButtonHelp(s32 player, s32 helpIndex);
    void UpdateFundsVariables();
    s32  SetPendingFire(s32 value);                // the old value

    static void SetCurrentApplication(s32 player, s32 id);   // player 2: both; ids above 13 ignored
    static s32  GetCurrentApplication(s32 player);
    // Word 1..6 of a skin's record (the texture ids of its six shader names); word 0 is its thumbnail.
    static u32  GetSkinTexture(s32 skin, s32 word);

    PDAApplication* GetApplication(s32 player, Slot slot) const;
    s32  GetMode(s32 player) const { return mMode[player & 1]; }
    s32  GetItemSelected(s32 player) const { return mItemSelected[player & 1]; }
    bool IsPausingSimulation() const { return mPausedByPda != 0; }
    u32  GetButtonFilter(s32 player) const { return mButtonFilter[player & 1]; }
    bool IsDialogShowPending() const { return mDialogShowPending != 0; }
    bool IsHelpPending() const { return mHelpPending != 0; }

private:
    s32  PlayerCount() const;
    void DestroyApplications(s32 player);
    bool AnyApplication(Slot slot) const;
    void Create(s32 player, Slot slot);
    void PrepareDialog(s32 player, u32 selectButtonConfirms);
    void HelpRequest(s32 player);
    s32  HelpIndex(s32 player) const;

    PDAApplication* mApplications[kSlots][kPlayers] = {};
    s32 mMode[kPlayers] = {};
    s32 mItemSelected[kPlayers] = {};
    u32 mPausedByPda = 0;
    u32 mButtonFilter[kPlayers] = {};
    u32 mDialogShowPending = 0;
    u32 mPendingFire = 0;
    u32 mHelpPending = 0;
    s32 mHelpPendingPlayer = 0;
    u32 mTwoPlayer = 0;   // the game's player count when the shell was made
};

// The shell while it lives, else null.
extern PDATarget* gPDATarget;

// Sets a random burnable object of the lot on fire: at most 100 tiles drawn with the game's generator
// (x = random mod width, y = random mod height, level 1); false without the fire type, on a lot of width or
// height 0, or when no drawn tile holds an object that burns.
bool StartFireOnRandomObject();
