// The 2D HUD host: the screen target that holds the per-player panels of live mode.
//
// The HUD makes it when the HUD is made and destroys it with itself. It opens screen 49 (the host's button
// screen) for both players, makes each player's panels (mode, motives, skills, wants and fears, action
// queue, context menu, relationship notice) and the message dialog, and sets "HUD_initialized" through the
// UI root, which completes the HUD's start. It turns the d-pad into panel switches, runs the hold-B-to-cancel
// gesture of the action queue, counts game pauses (one process-wide count: the first push pauses the
// simulation and the sound, the pop that reaches 0 resumes them; a pop at 0 resumes again), shows reward
// notices, text bubbles and messages, and forwards the simulation's calls to the right player's panel.
//
// It is reached through `gH2DTarget`, null while none exists; every caller tests it. Operations for a player
// without a panel do nothing; the queue forwards refuse players above 1. Application thread only.
#pragma once

#include "base/e_types.h"
#include "hudpanels/contextmenu.h"
#include "hudpanels/panelhost.h"
#include "ui/base/uidialogdata.h"
#include "ui/framework/targets/uitarget.h"

class ACTTarget;
class Action;
class ERShader;
class EResource;
class INTTarget;
class ITBTarget;
class UIMessageBox;
class MODTarget;
class MOTTarget;
class Neighbor;
class RMDTarget;
class SKLTarget;
class WAFTarget;
class WorldObjectImpl;
class RefWString;
struct DialogSnapshot;

class H2DTarget : public UITarget, public CXMHost, public HUDPanelHost {
public:
    static constexpr s32 kPlayers = 2;
    static constexpr s32 kScreen = 49;
    static constexpr s32 kScreenPlayer = 2;       // the host's screen serves both players
    static constexpr s32 kCancelHoldFrames = 30;   // B held this long starts the queue's cancel mode
    static constexpr f32 kBubbleGrace = -5.0f;     // a bubble this far past its time is taken down
    enum OpenPanel : s32 { kNone = 0, kWantsFears = 1, kMotives = 2, kSkills = 3 };
    // Controller actions the host reads.
    static constexpr u32 kActionCancelConfirm = 5;   // A, claimed by the cancel-mode filter
    static constexpr u32 kActionB = 6;
    static constexpr u32 kActionX = 9;
    static constexpr u32 kActionDpad[4] = {42, 43, 44, 45};   // up, down, left, right

    H2DTarget();
    ~H2DTarget() override;

    void  SetVariable(const char* name, const char* value) override;
    char* GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void  Update() override;

    // ---- Game pause (process-wide count) ----
    static void PushGamePause(s32 pauseMusic);
    static void PopGamePause(s32 resumeMusic);
    static s32  GetPauseCount();

    // Both players' panels back to how a new HUD starts them: the open panel closed and the mode panel's view
    // collapsed. The card selector calls it when a loaded game starts; without a host there is nothing to
    // reset (the next host makes its panels afresh).
    static void ResetPanels();

    s32  GetPausePlayer() const { return mPausePlayer; }
    void OnSelectionChanged(s32 player, WorldObjectImpl* person);
    s32  RequestNotice(s32 kind, s32 value);   // 1 queued; 0 while one is pending or shown
    void OnRewardFinished() { mRewardFinished = 1; }
    void ShowTextBubble(const DialogSnapshot& message);
    void QueueMessage(const DialogSnapshot& message);
    void CloseMessage();
    bool IsMessageOpen() const;
    bool IsMessageVisible() const;      // the message box is on screen (a modal box is up)
    void SetWantSlot(s32 player, s32 slot, u32 iconId, u32 overlayId, s32 kind, Neighbor* owner);
    void AddQueuedAction(s32 player, const Action* action, const RefWString& name, u32 iconId, ERShader* icon,
                         u32 insertBefore);
    void RemoveQueuedAction(s32 player, const Action* action);
    void RefreshActionQueue(s32 player);
    bool IsActionQueueReady(s32 player) const;
    void EndQueueSelection(s32 player) override;
    bool IsHudActive(s32 player) const override;
    void SetModeArrows(s32 player, s32 on) override;
    void SetSkillNotice(s32 player, s32 state) override;
    void SetMotiveIndicator(s32 player, s32 state);
    void FlashWantsHint(s32 player, s32 state, s32 extra) override;
    void SetMoodMeter(s32 player, f32 value, s32 animate);
    void ShowRelationshipChange(s32 player, s32 value, s32 kind);
    void ShowRelationshipChangeWithBonus(s32 player, s32 value, s32 bonus, s32 kind);
    void ShowPausedMode();
    void ShowFastMode();
    void SetMenuIconVisible(s32 player, s32 on) override;
    void SetNoticeArrowUp(s32 player, s32 on) override;

    // ---- What tests and the HUD read ----
    MODTarget* GetModePanel(s32 player) const override { return Valid(player) ? mMode[player] : nullptr; }
    MOTTarget* GetMotivesPanel(s32 player) const { return Valid(player) ? mMotives[player] : nullptr; }
    SKLTarget* GetSkillsPanel(s32 player) const { return Valid(player) ? mSkills[player] : nullptr; }
    WAFTarget* GetWantsPanel(s32 player) const { return Valid(player) ? mWants[player] : nullptr; }
    ACTTarget* GetQueuePanel(s32 player) const { return Valid(player) ? mQueue[player] : nullptr; }
    CXMTarget* GetContextMenu(s32 player) const { return Valid(player) ? mMenu[player] : nullptr; }
    INTTarget* GetNotice(s32 player) const { return Valid(player) ? mNotice[player] : nullptr; }
    UIMessageBox* GetMessageDialog() const { return mMessages; }
    ITBTarget* GetTextBubble() const { return mBubble; }
    RMDTarget* GetRewardDisplay() const { return mReward; }
    s32  GetOpenPanel(s32 player) const { return Valid(player) ? mOpenPanel[player] : 0; }
    s32  IsQueueCancelMode(s32 player) const { return Valid(player) ? mCancelMode[player] : 0; }
    u32  GetCancelFilter(s32 player) const { return Valid(player) ? mCancelFilter[player] : 0; }
    s32  GetDetailsHeld(s32 player) const { return Valid(player) ? mDetailsHeld[player] : 0; }
    // The host's dialog record, lent to the pause menu for the questions it asks while the HUD lives.
    UIDialogData* GetDialogData() { return &mDialogData; }
    // Set by the catalogue when its purchases took the fire-code usage above 0.95; the in-game flow reads it
    // on its way back to the HUD, clears it and starts a fire.
    s32  firePending = 0;

private:
    static bool Valid(s32 player) { return player == 0 || player == 1; }
    s32  PlayerCount() const;
    void HidePanels(s32 player);
    void ClosePanel(s32 player);
    void OpenPanel(s32 player, s32 panel);
    void OnDpad(s32 player, s32 direction);
    void StepDetails(s32 player);
    void StepCancel(s32 player);
    void Pause(s32 player);

    MODTarget* mMode[kPlayers] = {};
    CXMTarget* mMenu[kPlayers] = {};
    MOTTarget* mMotives[kPlayers] = {};
    SKLTarget* mSkills[kPlayers] = {};
    WAFTarget* mWants[kPlayers] = {};
    ACTTarget* mQueue[kPlayers] = {};
    INTTarget* mNotice[kPlayers] = {};
    ITBTarget* mBubble = nullptr;
    UIMessageBox* mMessages = nullptr;   // made through the UI framework's hook; none without it
    RMDTarget* mReward = nullptr;
    EResource* mGlobalUILevel = nullptr;
    UIDialogData mDialogData;
    s32  mPausePlayer = 0;
    s32  mNoticeKind = 0;
    s32  mNoticeValue = 0;
    s32  mNoticePending = 0;
    s32  mRewardFinished = 0;
    s32  mDetailsHeld[kPlayers] = {};
    u32  mFilter[kPlayers] = {};
    s32  mCancelLatch[kPlayers] = {};
    s32  mCancelHold[kPlayers] = {};
    s32  mCancelMode[kPlayers] = {};
    u32  mCancelFilter[kPlayers] = {};
    s32  mOpenPanel[kPlayers] = {};
};

extern H2DTarget* gH2DTarget;
