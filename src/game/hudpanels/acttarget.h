// The action queue panel: the per-player column of icons that shows the actions queued for the player's
// selected person, with a selector through which the player cancels one of them.
//
// The 2D HUD host makes one per player with the HUD ("0ACTTarget" on screen 60, "1ACTTarget" on 61) and
// forwards the selected person's queue to it: an add waits in a pending list until a slot is free and the
// movie has asked for "ACT_exists", and is dropped when its person is no longer the selection by then; a
// removal fades its icon out (the slot is free again once the fade's tween reports). Eighteen slots hold the
// icons; the display order stacks them from y 246 upwards, 41 apart, seven in view, the eighth and ninth place
// above the column's mask (later entries share the ninth). The host calls `ApplySlotMovements` every sixth
// frame, which tweens every entry whose place changed.
//
// Cancel mode (held cancel button): the selector sits on an entry (its frame red), moves with the d-pad among
// the first nine slots, and `CancelSelected` asks the person to cancel the action under it. The panel hides
// (tween to x offset + 22) while the player's direct interactor is active or the selected person is engaged,
// and while the player's HUD is not active. Player 0's panel sits at x -320 in a two-player game.
// Application thread only.
#pragma once

#include <deque>
#include <memory>

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/targets/uitarget.h"

class Action;
class ERShader;
class WorldObject;

class ACTTarget : public UITarget {
public:
    static constexpr s32 kScreens[2] = {60, 61};
    static constexpr s32 kSlots = 18;
    static constexpr s32 kPositions = 9;
    static constexpr s32 kSelectableSlots = 8;     // the selector stays on slots 0..8
    static constexpr s32 kTweenTime = 250;
    static constexpr s32 kFadeTime = 125;
    static constexpr s32 kEnterOffset = 128;       // entries come in and leave 128 to the right
    static constexpr s32 kHideOffset = 22;
    static constexpr s32 kTwoPlayerOffset = -320;
    static constexpr u32 kFrameTexture = 0xDD35680E;
    static constexpr u32 kWhite = 0xffffff;
    static constexpr u32 kSelected = 0xff6666;
    static constexpr u32 kSoundCancel = 0x374BDCEA;
    static constexpr u32 kSoundAlreadyCancelled = 0x2AAFF358;
    static constexpr u32 kSoundFlash = 0x048AE94F;

    struct Position {
        f32 x;
        f32 y;
    };
    struct Slot {
        s32 number = 0;
        s32 inUse = 0;
        s32 leaving = 0;
        s32 layoutIndex = -1;
        s32 targetX = 0;
        s32 targetY = 0;
        s32 shownX = 0;
        s32 shownY = 0;
        s32 tweenRunning = 0;
        u32 actionId = 0;
        Action*      action = nullptr;        // refreshed on lookups; not owned
        WorldObject* stackObject = nullptr;   // the person whose tree runs it
        Slot* next = nullptr;
        Slot* previous = nullptr;
    };
    // An add that waits for a free slot; holds one reference on its icon resource.
    class PendingQueueEntry {
    public:
        PendingQueueEntry(WorldObject* stackObject, Action* action, const RefWString& name, u32 iconId,
                          ERShader* icon, u32 insertBefore);
        virtual ~PendingQueueEntry();
        PendingQueueEntry(const PendingQueueEntry&) = delete;
        PendingQueueEntry& operator=(const PendingQueueEntry&) = delete;

        WorldObject* stackObject;
        Action*      action;
        u32          actionId;
        RefWString   name;
        u32          iconId;
        ERShader*    icon;
        u32          insertBefore;
    };

    explicit ACTTarget(s32 player);
    ~ACTTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;

    void AddItem(s32 player, const Action* action, const RefWString& name, u32 iconId, ERShader* icon,
                 u32 insertBefore);
    void RemoveItem(s32 player, const Action* action);
    void RemoveAll(s32 player);
    s32  IsReady() const { return 1; }
    void ApplySlotMovements();
    s32  SetCancelMode(s32 on);
    void SelectNext();
    void SelectPrevious();
    void CancelSelected();
    void FlashLastEntry();

    // ---- State, as the host and tests read it ----
    s32   GetPlayer() const { return mPlayer; }
    bool  IsLoaded() const { return mLoaded != 0; }
    bool  IsShown() const { return mShown != 0; }
    bool  IsWantedVisible() const { return mWantedVisible != 0; }
    bool  IsCancelMode() const { return mCancelMode != 0; }
    s32   GetXOffset() const { return mXOffset; }
    const Slot& GetSlot(s32 n) const { return mSlots[n]; }
    const Slot* GetHead() const { return mHead; }
    const Slot* GetTail() const { return mTail; }
    const Slot* GetSelected() const { return mCurrent; }
    size_t PendingCount() const { return mPending.size(); }
    Position GetPosition(s32 n) const { return mPositions[n]; }

private:
    Slot* FindFreeSlot();
    void  FillSlot(Slot& slot, const PendingQueueEntry& entry);
    void  LayoutSlots();
    void  Unlink(Slot& slot);
    void  LeaveCancelMode();
    void  UpdateSelector();
    Action* FindQueuedAction(u32 actionId) const;
    void  Send(const char* id, const char* pattern, s32 slot);

    JotCommandBuilder mCommands;
    Position mPositions[kPositions] = {};
    s32   mLoaded = 0;
    s32   mShown = 0;
    s32   mPanelTween = 0;
    s32   mWantedVisible = 0;
    s32   mPlayer = 0;
    s32   mXOffset = 0;
    Slot* mHead = nullptr;
    Slot* mTail = nullptr;
    Slot  mSlots[kSlots];
    s32   mCancelMode = 0;
    Slot* mCurrent = nullptr;
    Slot* mPrevious = nullptr;
    std::deque<std::unique_ptr<PendingQueueEntry>> mPending;
};
