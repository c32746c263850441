// The heads-up display of live mode: the screen target of the HUD movie.
//
// One exists while a house is played; the game flow makes it at the live-mode start, after a house change and
// when the HUD flow returns, and destroys it on the way to other screens. It answers the HUD movie's
// variables (reputation, quit state, house name, clock), runs the game-speed control on the shoulder
// buttons (L pauses, R runs fast), forwards game pauses to the 2D HUD host, owns each player's interaction-
// menu controller, and makes the 2D HUD host, whose construction sends "HUD_initialized" back through the UI
// root and so completes the HUD's start.
//
// The show handshake: the movie reports "HUD_state" 0 hidden, 1 moving, 2 shown; while the HUD is active for
// player 0 "showHud" goes out on every frame whose last state is 0, while inactive "hideHud" on every frame
// whose state is 2. Speeds are those of the simulation: 0 normal, -2 fast, -3 fastest (nobody to play),
// -4 paused (a game pause, the simulation's speed left as it was).
//
// Reached through `gHUDTarget`, null while none exists; the world reaches it through `gHUDLink`, which it
// installs while it lives (the message and notice calls go on to its host).
//
// Bars and job modes (hudbars.cpp): six bars a player. Outside a job they show the selected person's bladder,
// hygiene, hunger, fun and energy and its mood, each as (motive + 100) / 2 percent. A job mode (1 "sushi" ..
// 9 "bartender") belongs to one player, the job player: its bars 0..4 show the values the behaviour trees set
// within their ranges (-100..100 until set), and bar 5 either the value set (range 0..100) or, once job score
// curves are loaded (job level + 2 of them), the job score: the mean of the bars' percentages weighted by the
// curves' values at them. Every change of mode or level resets the bars and frees the curves and tells the
// movie ("setHUDMode" job player, mode); the job player's five motive icons show the job's pictures once the
// movie rebinds them ("HUD_playerState" 0). Application thread only.
#pragma once

#include <memory>

#include "base/e_types.h"
#include "hudmenu/hudmenucontroller.h"
#include "ui/base/hudlink.h"
#include "ui/framework/targets/uitarget.h"

class Curve;
class EResource;
class H2DTarget;

class HUDTarget : public UITarget, public HUDLink {
public:
    static constexpr s32 kPlayers = 2;
    static constexpr u8  kClockReload = 30;
    static constexpr s32 kTutorialLevel = 10;
    static constexpr s16 kNextRepUnlock = 999;
    enum QuitState : u8 { kQuitNone = 0, kQuitToMenu = 1, kQuitToCreateAKin = 3 };
    enum ShowState : u8 { kHidden = 0, kMoving = 1, kShown = 2 };
    enum Speed : s16 { kNormal = 0, kFast = -2, kFastest = -3, kPaused = -4 };
    enum TriggerBits : u8 { kL0 = 1, kR0 = 2, kL1 = 4, kR1 = 8, kFastToggle = 16 };
    static constexpr u32 kActionL = 34;
    static constexpr u32 kActionR = 35;
    static constexpr u32 kLayerPriority = 100;
    // The sounds the speed control plays.
    static constexpr u32 kSoundSpeed0To1 = 0xE1327588;
    static constexpr u32 kSoundSpeed1To2 = 0xB367F797;
    static constexpr u32 kSoundSpeed2To1 = 0xACFAD483;
    static constexpr u32 kSoundSpeed1To0 = 0x5D6996BB;

    struct SoundName {
        const char* name;
        u32         id;
    };
    static const SoundName kSounds[20];

    HUDTarget();
    ~HUDTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;
    void      Render(ERenderDevice* renderer) override;

    void AttachControllers();
    void DetachControllers();
    void PushGamePause(s32 pauseMusic);
    void PopGamePause(s32 resumeMusic);
    bool IsActive(s32 player) const;
    void Show();
    void Hide();
    void QuitToMainMenu() override;
    void GotoCreateAKin(s32 mode, s32 houseNumber, s32 neighbor, s32 player);
    void LinkQueueDisplay(s32 player, s32 on);

    // ---- The world's link (the host's message dialog and notices; nothing without a host) ----
    bool IsMessageOpen() const override;
    void CloseMessage() override;
    void ShowRelationshipChange(s32 player, s32 value, s32 kind) override;
    void ShowRelationshipChangeWithBonus(s32 player, s32 value, s32 bonus, s32 kind) override;
    bool IsHandedOver() const override { return mQuitState == kQuitToCreateAKin; }
    void QueueMessage(const DialogSnapshot& message) override;
    void ShowTextBubble(const DialogSnapshot& message) override;
    bool RequestNotice(s32 kind, s32 value) override;   // true without a host: nothing to wait for
    void SetWantSlot(s32 player, s32 slot, u32 iconId, u32 overlayId, s32 kind, Neighbor* owner) override;
    void OnSelectionChanged(s32 player, WorldObjectImpl* person) override;
    // The selected person's action queue, to the player's queue panel (nothing without a host).
    void AddQueuedAction(s32 player, const Action* action, const RefWString& name, u32 iconId, ERShader* icon,
                         u32 insertBefore) override;
    void RemoveQueuedAction(s32 player, const Action* action) override;
    void RefreshActionQueue(s32 player) override;
    bool IsActionQueueReady(s32 player) const override;

    // ---- The players' interaction menus, forwarded to their controllers (player 0 or 1) ----
    // Whether the player's menu can be filled and opened: its controller Closed and the HUD active for the
    // player. The forwarding operations do not ask: the cursor tools do, before they fill a menu.
    bool CanUseMenu(s32 player) const override;
    void PushMenuLevel(s32 player, WorldObjectImpl* owner, const RefWString& name, u32 iconId, ERShader* icon) override;
    void AddMenuItem(s32 player, WorldObjectImpl* owner, const Action& action, const RefWString& label, u32 iconId,
                     ERShader* icon, u32 reserved, u32 disabled) override;
    void PopMenuLevel(s32 player) override;
    bool OpenActionMenu(s32 player) override;
    void CloseActionMenu(s32 player) override;
    void CloseMenusOwnedBy(WorldObject* object) override;

    // ---- Job modes and bars ----
    static constexpr s32 kBars = 6;
    static constexpr s32 kRangedBars = 5;
    static constexpr s32 kScoreBar = 5;
    static constexpr s32 kJobModes = 9;
    static constexpr s32 kMotiveIcons = 5;
    static constexpr s32 kCurvePoints = 8;
    static const char* const kJobModeNames[kJobModes + 1];          // 0: the empty text
    static const u32 kMotiveIconIds[kJobModes + 1][kMotiveIcons];   // row 0: "none"
    static const u32 kBarMotives[kBars];                            // outside a job
    struct BarRange {
        s16 minimum;
        s16 maximum;
    };
    s32  SetHUDMode(s32 mode, s32 level, s32 player) override;
    s32  RunHUDCommand(s32 player, s32 command, s32 value) override;
    s32  SetBarValue(s32 bar, s32 value) override;
    s32  SetBarRange(s32 bar, s32 minimum, s32 maximum) override;
    s32  GetBarPercent(s32 bar, u16* out) override;
    void AnimateElement(s32 element, s32 animation) override;
    s32  LoadJobScoreCurves(u32 fileIndex, u16 stringSetId) override;
    s32  ReturnItemId(s32 itemId, s32 ignored, u16* out) override;
    s32  AcceptItemId(s32 ignored, s32 itemId) override;
    // The job's curves from texts (one a curve, as in "(0;1) (100;1)"), as a string set would give them.
    s32  LoadJobScoreCurveTexts(const char* const* texts, s32 count);
    void RefreshBar(s32 player, s32 bar);
    void BindMotiveIcons(s32 player);
    void ResetBars();
    s32  ComputeJobScore() const;
    u16  GetJobMode() const { return mJobMode; }
    u16  GetJobLevel() const { return mJobLevel; }
    s32  GetJobPlayer() const { return mJobPlayer; }
    s32  GetJobCurveCount() const { return mJobCurveCount; }
    u8   GetBarPercentOf(s32 player, s32 bar) const { return Valid(player) && BarValid(bar) ? mPercent[player][bar] : 0; }
    s16  GetBarRawValue(s32 player, s32 bar) const { return Valid(player) && BarValid(bar) ? mRaw[player][bar] : 0; }
    BarRange GetBarRange(s32 bar) const { return BarValid(bar) ? mRanges[bar] : BarRange{0, 0}; }

    s16  ReadReputation(s32 player);
    s16  GetNextReputationUnlock(s32 player);

    // ---- What tests and the host read ----
    u8   GetQuitState() const { return mQuitState; }
    s32  IsInitialized() const { return mInitialized; }
    u8   GetShowState() const { return mShowState; }
    s16  GetSpeed() const { return mSpeed; }
    u8   GetTriggerFlags() const { return mTriggers; }
    s16  GetReputation(s32 player) const { return Valid(player) ? mReputation[player] : 0; }
    s16  GetBaseReputation(s32 player) const { return Valid(player) ? mBaseReputation[player] : 0; }
    HUDMenuController& GetMenuController(s32 player) { return mMenus[player == 1 ? 1 : 0]; }
    H2DTarget* GetHost() const { return mHost; }
    u32  GetLayer(s32 player) const { return Valid(player) ? mLayers[player] : 0; }

private:
    static bool Valid(s32 player) { return player == 0 || player == 1; }
    static bool BarValid(s32 bar) { return bar >= 0 && bar < kBars; }
    bool InJob() const { return mJobMode >= 1 && mJobMode <= kJobModes; }
    void FreeJobCurves();
    s32  PlayerCount() const;
    void ResetReputation();
    void WriteClock();
    void UpdateSpeed();
    void ApplyPlayerState(s32 player, s32 state);

    u8   mClockCountdown = 1;
    u8   mQuitState = kQuitNone;
    s32  mInitialized = 0;
    u8   mShowState = kHidden;
    u8   mPlayerState[kPlayers] = {};
    s32  mTutorialLevel[kPlayers] = {};
    u8   mPreviousTriggers = 0;
    u8   mTriggers = 0;
    s16  mPreviousSpeed = 0;
    s16  mSpeed = 0;
    u32  mLayers[kPlayers] = {};
    u32  mQueueLayers[kPlayers] = {};
    HUDMenuController mMenus[kPlayers];
    s16  mBaseReputation[kPlayers] = {};
    s16  mReputation[kPlayers] = {};
    s16  mNextUnlock[kPlayers] = {};
    BarRange mRanges[kBars] = {};
    std::unique_ptr<Curve[]> mJobCurves;
    s32  mJobCurveCount = 0;
    u8   mPercent[kPlayers][kBars] = {};
    s16  mRaw[kPlayers][kBars] = {};
    u16  mJobMode = 0;
    u16  mJobLevel = 0;
    s32  mJobPlayer = 0;
    EResource* mGlobalUILevel = nullptr;
    H2DTarget* mHost = nullptr;
};

extern HUDTarget* gHUDTarget;
