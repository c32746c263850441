// The build and buy catalogue (`PCTTarget`, screen 30): one player's catalogue of build mode (walls,
// wallpaper, floors, doors, windows, fire and landscaping) or buy mode (nine object categories), a grid of
// twelve cells that scrolls sideways in columns of six, and for the selected cell its name, price,
// description, up to three rating icons and its picture or turning model.
//
// The in-game flow makes it with a catalogue mode (0 buy, 1 build, 2 the single placement of one fixed
// object) and the player, and deletes it when another screen replaces it. Accepting an entry, or asking for
// the tab's tool, hides the catalogue and shows the build and buy HUD (buildbuy/bbhtarget.h); once the movie
// has hidden it, the matching cursor tool is requested from the interactor manager with this catalogue as the
// tool's listener. The tool's commits charge or refund the household funds, report purchases to the
// neighbourhood and note fire-code warnings, which the next update raises as dialogs; a cancelled tool brings
// the catalogue back. Reading "PCT_CancelEnabled" or setting "PCT_Cancel" closes it for good: from then on
// only its visibility still changes.
//
// The game installs what the catalogue reaches above its layer: the hook that records the catalogue's player
// in the game flow (`SetCatalogPlayerHook`) and the neighbourhood's event reporter (`SetEventHook`).
// Application thread only.
#pragma once

#include <string>
#include <vector>

#include "base/e_types.h"
#include "buildbuy/catalogentry.h"
#include "ui/base/uidialogdata.h"
#include "ui/framework/dialogs/helpdialogdata.h"
#include "ui/framework/targets/uitarget.h"

class BBHTarget;
class HUDMenuController;
class IKinInstance;
class InteractorEvent;
class UnlockRegistry;
class WorldObjectImpl;

class PCTTarget : public UITarget {
public:
    static constexpr s32 kScreen = 30;
    static constexpr u32 kCells = 12;
    static constexpr u32 kColumnCells = 6;
    static constexpr u32 kTabIcons = 10;
    static constexpr u32 kTopRatings = 3;
    static constexpr s32 kSortByName = 1;
    static constexpr s32 kSortByPrice = 2;
    static constexpr u32 kCatalogOpen = 9;
    static constexpr u32 kToolRunning = 8;
    static constexpr f32 kWarnHigh = 0.66f;
    static constexpr f32 kWarnFull = 0.95f;
    static constexpr u32 kSinglePlacementType = 0xCCF16080;

    // Image ids.
    static constexpr u32 kBlankImage = 0x9F93FF74;
    static constexpr u32 kLockedOverlay = 0x38424D2C;
    static constexpr u32 kNewOverlay = 0x90D567C2;
    static constexpr u32 kMoneyIcon = 0x917800CF;
    static const u32 kRatingIcons[CatalogEntry::kRatings];

    // Sounds.
    static constexpr u32 kSoundError = 0x3804219F;
    static constexpr u32 kSoundToolStart = 0x66DEDE72;
    static constexpr u32 kSoundToolStartWithItem = 0x374BDCEA;
    static constexpr u32 kSoundToolCancelled = 0x76D81C2A;
    static constexpr u32 kSoundPurchase = 0x87FA0F12;
    static constexpr u32 kSoundRefund = 0x75F2DD8E;
    static constexpr u32 kSoundSale = 0x590D3A50;
    static constexpr u32 kSoundQuestion = 0xCD34ABDC;

    // Neighbourhood events: {code, argument, amount}.
    struct Event {
        u16 code;
        u16 argument;
        u16 amount;
    };
    typedef void (*EventHook)(const Event& event);
    typedef void (*CatalogPlayerHook)(s32 player);   // -1: no catalogue player
    static void SetEventHook(EventHook hook);
    static void SetCatalogPlayerHook(CatalogPlayerHook hook);

    PCTTarget(s32 mode, u32 player);
    ~PCTTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;
    void      Render(ERenderDevice* renderer) override;
    virtual void ClearPendingA();
    virtual void ClearPendingB();

    // ---- Browsing ----
    void SelectTab();
    void ShowCurrentCell();
    void RefreshCells();
    void Scroll(s32 direction);   // 1 left, 3 right; 2 and 4 change nothing
    u32  CanAffordCurrent() const;
    u32  Accept();                // 0: refused
    u32  EnterToolMode();         // 0: refused
    void OnVisibleChanged(u32 flag);
    void ShowHelp();
    void RequestVisible(u32 flag);
    const CatalogEntry* SelectedEntry() const;   // null for an empty cell

    // ---- Tools and their results ----
    u32  StartToolWithoutItem(u32 tabKind, u32 fromPlacement);
    u32  StartToolWithItem(const CatalogEntry* entry);
    void StartSinglePlacement();
    u32  StartWallManipulator(const CatalogEntry* entry, u32 withItem);
    u32  StartWallPainter(const CatalogEntry* entry, u32 withItem);
    u32  StartFloorPainter(const CatalogEntry* entry, u32 withItem);
    // The listener the tools are requested with: `user` is the catalogue, `event` the tool's event.
    static void ReceiveToolEvent(void* user, const void* event);
    u32  OnPlaceResult(InteractorEvent& event);
    u32  OnGrabResult(InteractorEvent& event);
    u32  OnWallManipulatorResult(const InteractorEvent& event);
    u32  OnWallPainterResult(const InteractorEvent& event);
    u32  OnFloorPainterResult(const InteractorEvent& event);
    void OnSellDialogClosed(s32 result);
    void OnDeleteDialogClosed(s32 result);
    void OnFireCodeDialogClosed(s32 result);
    s32  GetWallManipulatorAmount(const InteractorEvent& event) const;
    s32  GetWallPainterAmount(const InteractorEvent& event) const;
    s32  GetFloorPainterAmount(const InteractorEvent& event) const;
    // The catalogue at `user` while it lives, else null: a tool still running when its catalogue has gone
    // reports to nobody.
    static PCTTarget* FindLive(const void* user);
    // The catalogue that lives now (the game has at most one), else null.
    static PCTTarget* GetLive() { return sLive; }
    // Several objects lie under the grab tool's cursor: each model's owner goes into the player's HUD menu
    // with its catalogue name and icon, and the menu opens. 0 for an empty list or without a menu controller.
    u32  ShowPickMenu(const std::vector<IKinInstance*>& models);
    // The grab tool picked up an object (or none): the HUD shows its sale value or hides the piggy bank.
    void OnGrabSelectionChanged(WorldObjectImpl* held);

    // ---- What tests read ----
    s32  GetMode() const { return mMode; }
    u32  GetPlayer() const { return mPlayer; }
    u32  IsClosing() const { return mClosing; }
    u32  GetTabCount() const { return mTabCount; }
    u32  GetCurrentTab() const { return mCurrentTab; }
    u32  GetScrollColumn() const { return mScrollColumn; }
    u32  GetCurrentCell() const { return mCurrentCell; }
    const std::vector<CatalogEntry>& GetEntries() const { return mEntries; }
    u32  IsVisible() const { return mVisible; }
    u32  GetToolWithItem() const { return mToolWithItem; }
    u32  GetCanAfford() const { return mCanAfford; }
    s32  GetCurrentPrice() const { return mCurrentPrice; }
    u32  IsDialogOpen() const { return mDialogOpen; }
    BBHTarget* GetHUD() const { return mHud; }
    const UIDialogData& GetDialog() const { return mDialog; }
    const std::vector<u16>& GetSeenNew() const { return mSeenNew; }
    u32  GetShow2D() const { return mShow2D; }
    u32  GetShow3D() const { return mShow3D; }
    const s32* GetTopRatingIndex() const { return mTopRatingIndex; }
    const s32* GetTopRatingValue() const { return mTopRatingValue; }
    // The fire-code words: warned above 0.66, above 0.95, the three pending warnings, over full.
    struct FireWords {
        u32 warnedHigh, warnedFull, warning1, warning2, warning3, overFull;
    };
    FireWords GetFireWords() const
    {
        return {mWarnedHigh, mWarnedFull, mFireWarning1, mFireWarning2, mFireWarning3, mOverFull};
    }

private:
    // What the wall and floor tools' results differ in: the amount, the tool that follows a finish, the
    // commit and the preview's log line.
    struct BuildToolSteps {
        s32 (PCTTarget::*amount)(const InteractorEvent& event) const;
        u32 (PCTTarget::*next)(const CatalogEntry* entry, u32 withItem);
        void (PCTTarget::*commit)(const InteractorEvent& event, s32 amount);
        const char* log;
    };
    u32  OnBuildToolResult(const InteractorEvent& event, const BuildToolSteps& steps);
    void CommitWalls(const InteractorEvent& event, s32 amount);
    void CommitWallpaper(const InteractorEvent& event, s32 amount);
    void CommitFloors(const InteractorEvent& event, s32 amount);
    void SetOwn(const char* name, s32 value);
    void BuildEntries();
    void BuildObjectEntries(const CatalogTab& tab);
    void BuildWallEntries();
    void BuildWallpaperEntries();
    void BuildFloorEntries();
    void ComputeTopRatings(const CatalogEntry* entry);
    u32  ShowObjectDisplay(const CatalogEntry& entry);
    const CatalogTab* CurrentTab() const;
    bool FireWarningPending() const { return mFireWarning1 || mFireWarning2 || mFireWarning3; }
    bool CancelBlocked() const;
    void ShowFireCodeWarning(const char* bodyKey);
    void StartGrabTool(u32 fromPlacement);
    void SetCameraForTool();
    void BackToCatalogue();
    void ChangeFunds(s32 delta);
    void ShowHudAmount(s32 amount);
    void ReportEvent(u16 code, u16 argument, u16 amount) const;

    u32  mPlayer = 0;
    u32  mFilterHandle[2] = {0, 0};
    s32  mMode = 0;
    u32  mClosing = 0;
    s32  mSortMode = kSortByPrice;
    std::vector<ObjectType*> mAllTypes;
    const CatalogTab* mTabs = nullptr;
    u32  mTabCount = 0;
    u32  mCurrentTab = 0;
    u32  mScrollColumn = 0;
    u32  mCurrentCell = 0;
    std::vector<CatalogEntry> mEntries;
    u32  mShow2D = 0;
    u32  mShow3D = 0;
    s32  mTopRatingIndex[kTopRatings] = {0, 0, 0};
    s32  mTopRatingValue[kTopRatings] = {0, 0, 0};
    HUDMenuController* mMenuController = nullptr;
    u32  mToolWithItem = 0;
    u32  mVisible = 1;
    u32  mDialogOpen = 0;
    UIDialogData   mDialog;
    HelpDialogData mHelpDialog;
    u32  mCanAfford = 0;
    s32  mCurrentPrice = 0;
    BBHTarget* mHud = nullptr;
    UnlockRegistry* mUnlocks = nullptr;
    std::vector<u16> mSeenNew;
    u32  mWarnedHigh = 0;
    u32  mWarnedFull = 0;
    u32  mFireWarning2 = 0;
    u32  mFireWarning3 = 0;
    u32  mFireWarning1 = 0;
    u32  mOverFull = 0;
    u32  mFenceRecord[4] = {0, 0, 0, 0};   // the fence style handed to the wall manipulator

    static PCTTarget*        sLive;
    static EventHook         sEventHook;
    static CatalogPlayerHook sCatalogPlayerHook;
};
