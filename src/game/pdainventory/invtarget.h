// The handheld's inventory application (`INVTarget`, "INVTarget", application 2): one player's view of the
// active family's inventory, or, when the UI variable "INV_Mode" ("INV_ModeP2" for player 1) holds 1, the
// handheld's shop. The mode is fixed when the screen is made.
//
// Inventory mode lists the family's inventory in three tabs of up to twelve cells (tab t shows inventory
// category t + 1: objects, build items, special objects), tells the selected item's name, description, motive
// and sale value, sells one unit or the whole stack, and puts items back into the world through the cursor
// tools (objects with the place tool, fences and walls with the wall tool, wallpaper and floors with their
// painters); the grab tool takes objects from the lot into the inventory. Build items are category-2 entries
// keyed by (subtype, id): 1 a door or window (id its type id), 2 a fence style, 3 a floor, 4 the wall tool
// (id 0xFFFFFFFF), 5 a wallpaper (ids are positions in the catalogue's record tables).
//
// Shop mode offers the object types of the database and the build records of the catalogue in 14 categories,
// one tab a page of twelve cells, and buys into the inventory from the household funds. With the debug option
// "enable_object_catalog" the inventory screen also gathers the 14 category lists, this time with every
// object type and every floor, wallpaper and fence style whatever the house (the build catalogue,
// pda/buildcatalog/catalogtarget.h, browses them).
//
// Per-player names carry the player digit; "INV_SHP_budget", "INV_motive_text", "INV_SHP_motive_text" and
// "INV_BLD_display_info" are registered without one, so the screen made first answers them. The tab and cell
// of each player survive the screen. While the screen browses the game registry's catalogue-open word is 9,
// while a tool it started runs 8, and 0 once it has gone. Application thread only.
#pragma once

#include <string>
#include <vector>

#include "base/e_types.h"
#include "buildbuy/catalogrecords.h"
#include "hudmenu/hudmenucontroller.h"
#include "interactors/interactorutil.h"
#include "pda/screen/pdascreen.h"
#include "ui/base/uidialogdata.h"

class Inventory;
class InventoryItem;
class IKinInstance;
class InteractorEvent;
class ObjectType;

class INVTarget : public PDAScreen {
public:
    static constexpr s32 kApplicationId = 2;
    static constexpr u32 kCells = 12;
    static constexpr u32 kTabs = 3;
    static constexpr u32 kCategories = 14;
    static constexpr u32 kShopCategoryNames = 20;

    // Categories of the offer.
    enum Category : u32 {
        kMiscellaneous = 0, kSkill = 1, kDecorative = 2, kElectronics = 3, kAppliances = 4, kLighting = 5,
        kSurfaces = 6, kSeating = 7, kPlumbing = 8, kWalls = 9, kWallpapers = 10, kFloorTiles = 11,
        kDoors = 12, kWindows = 13, kNoCategory = 0xFFFFFFFF
    };
    // Subtypes of the build items (inventory category 2).
    enum BuildSubtype : s8 {
        kDoorOrWindow = 1, kFence = 2, kFloor = 3, kWallTool = 4, kWallpaper = 5
    };
    static constexpr u32 kWallToolId = 0xFFFFFFFF;
    static constexpr s32 kWallToolPrice = 20;
    static constexpr s32 kPackUnits = 20;
    static constexpr u32 kDefaultThumbnail = 0xD59C7BB5;
    static constexpr u32 kWallToolThumbnail = 0xDF1A8E83;
    static constexpr u32 kLocalisedThumbnailFrom = 0xA2A9FBCD;
    static constexpr u32 kLocalisedThumbnailTo = 0xDC7790B3;
    static constexpr u32 kBrowsing = 9;
    static constexpr u32 kToolRunning = 8;
    static constexpr u32 kInventoryFullIcon = 0xFA990DA2;
    static const u32 kFireCodeIcons[4];
    static const f32 kFireCodeThresholds[4];
    static const u32 kExitResetTypes[6];
    static constexpr u32 kSoundOutOfBounds = 0x6E2778B7;

    // One entry of an offer category: an object type, or a build record by its table position (the wall
    // tool has no record and index 0xFFFFFFFF).
    struct Offer {
        ObjectType* type = nullptr;
        u32         index = 0;
    };
    struct Page {
        u32 category;
        u32 page;
    };

    // Where the localisation shader list comes from (the game installs it): true while it is loaded.
    typedef bool (*LocalisationListHook)();
    static void SetLocalisationListHook(LocalisationListHook hook);
    // The shell's pending fire (the game installs it): the shell starts a fire as it closes.
    typedef void (*PendingFireHook)(s32 player, u32 flag);
    static void SetPendingFireHook(PendingFireHook hook);

    explicit INVTarget(s32 player);
    ~INVTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;                       // the screen's menu controller steps
    void      Render(ERenderDevice* renderer) override;   // nothing of its own to draw

    // ---- Helpers every mode shares ----
    static u32  CategoryOf(const ObjectType* type);                // kNoCategory when none
    static u32  ObjectThumbnail(ObjectType* type);
    static s32  ObjectPrice(const ObjectType* type);
    static s32  SaleValue(s32 price, s32 units);
    static s32  PackSaleValue(s32 price, s32 units);
    static std::u16string MotiveText(const ObjectType* type);
    static s32  FirstRating(const ObjectType* type, s32* value);   // the attribute 0..13, -1 when none
    std::u16string MoneyText(s32 value, bool shop) const;
    u32  ShowObjectInfo(ObjectType* type, s32 count, bool shop, u8 colour);
    u32  ShowRecordInfo(s32 price, s32 count, bool shop);   // a build record: sale value by the pack
    void ClearObjectInfo();
    void ShowFireCodeDialog(u32 level);
    void ShowInventoryFullDialog(u32 source);
    void ShowRefusedDialog();
    virtual void PlaceSelectedItem();
    virtual void OnFireCodeDialogShown() {}
    virtual void OnRejectDialogSelection(s32 result);
    virtual void OnRejectDialogShown() {}

    // ---- Inventory items ----
    void SetTab(s32 tab);
    void FillCells(s32 category);
    void ClearCells();
    InventoryItem* CurrentItem() const;
    void SelectItem();
    void Sell(s32 cell, bool all);
    // A focus layer "Inventory: Grab Mode Filter" (priority 100) on the player's controller that takes the
    // main stick, A and B, and the control pad unless every object may be moved; none of the screen's own
    // flows uses it.
    void PushGrabModeFilter();
    // Lists the owners of a chain of model instances (each by its catalogue name and icon) in the screen's
    // menu and opens it; false for an empty chain.
    bool OpenObjectMenu(const std::vector<IKinInstance*>& models);
    void PopGrabModeFilter();
    u32  GetGrabFilterHandle() const { return mGrabFilterHandle; }
    std::u16string ItemName(const InventoryItem* item) const;
    std::u16string ItemDescription(const InventoryItem* item) const;
    std::u16string ItemMotiveText(const InventoryItem* item) const;

    // ---- Shop ----
    void BuildOffer(bool shop);   // the shop's offer and tabs, or without `shop` the whole catalogue
    void DrawShopTab();
    bool ResolveShopCell(u32* category, Offer* offer) const;
    u32  ShopCellCount(u32 tab) const;
    std::string CanPurchase();
    void Purchase();
    s32  PackSize(s8 subtype, u32 id) const;
    void SelectShopCategory(s32 value);
    void StepShopTab(s32 step);

    // ---- Tools ----
    void PlaceFromCatalogue(ObjectType* type);
    void PlaceFromInventory(ObjectType* type, u8 colour);
    void StartGrabTool();
    void StartWallTool(const u32* fenceIndex, u32 mode);   // null: no fence style
    void StartWallpaperTool(const u32* index, u32 mode);
    void StartFloorTool(const u32* index, u32 mode);
    void OnPlaceResult(InteractorEvent& event);
    void OnGrabResult(InteractorEvent& event);
    void OnWallResult(const InteractorEvent& event);
    void OnWallpaperResult(const InteractorEvent& event);
    void OnFloorResult(const InteractorEvent& event);
    void EndFloorTool(bool exit);
    static INVTarget* FindLive(const void* user);

    // ---- What tests read ----
    s32  GetPlayerNumber() const { return Player(); }
    bool IsShop() const { return mShop; }
    Inventory* GetInventory() const { return mInventory; }
    u32  GetCellCount() const { return mCellCount; }
    InventoryItem* GetCell(u32 i) const { return i < kCells ? mCells[i] : nullptr; }
    const std::vector<Offer>& GetCategory(u32 c) const { return mCategoryItems[c < kCategories ? c : 0]; }
    const std::vector<Page>& GetPages() const { return mPageList; }
    bool IsOfferBuilt() const { return mShopBuilt; }
    u32  GetShopPage() const { return mShopPage; }
    u32  GetShopCell() const { return mShopCell; }
    u8   GetShopColor() const { return mShopColor; }
    u8   GetItemCount() const { return mItemCount; }
    s32  GetFunds() const { return mFunds; }
    u32  IsToolActive() const { return mToolActive; }
    s32  GetToolItemCount() const { return mToolItemCount; }
    u32  GetExitPlaceMode() const { return mExitPlaceMode; }
    const u32* GetFireCodeWarned() const { return mFireCodeWarned; }
    const UIDialogData& GetDialog() const { return mDialog; }
    const HUDMenuController& GetMenu() const { return mMenu; }
    u32  GetDialogsShown() const { return mDialogsShown; }
    std::vector<InteractorUtil::CountedId>& GetFloorDeltas() { return mFloorDeltas; }
    static u32 GetCurrentTab(s32 player) { return sCurrentTab[player == 1 ? 1 : 0]; }
    static u32 GetCurrentCell(s32 player) { return sCurrentCell[player == 1 ? 1 : 0]; }

protected:
    // What the build catalogue drives of the screen: the player's current cell, the count the movie shows
    // and the thumbnail of one of the player's twelve cells.
    static void SetCurrentCell(s32 player, u32 cell) { sCurrentCell[player == 1 ? 1 : 0] = cell; }
    void SetCellCount(u32 count) { mCellCount = count; }
    void BindCell(u32 cell, u32 thumbnail);
    static bool CatalogueMode();

private:
    void RegisterNames();
    void PrepareItemInfo();
    bool ExitResetOnSelect() const;
    void PrepareShopInfo();
    void SelectShopColour(s32 colour);
    bool CanColor();
    std::string    ShopAnswer(const char* name);
    std::u16string ShopText(const char* name);
    u32  RegisterView(ObjectType* type, u8 colour);
    void RemoveView();                     // the player's 3D view goes when one is shown
    void OnFireCodeSelection(s32 result);
    void PostPlace(ObjectType* type, u8 colour);
    void SetToolCount(s32 count);
    void SetToolCamera();
    void SetBrowseCamera();
    void ReleaseInteractor();
    void ExitTool();
    s32  BuildUnits(s8 subtype, u32 id) const;
    void ApplyWallResult(const InteractorEvent& event);
    void ApplyWallpaperResult(const InteractorEvent& event);
    void AddBuild(s8 subtype, u32 id, s32 delta);
    void ShowDialog(u32 iconId);
    s32  ShopPrice(u32 category, const Offer& offer) const;
    void ChangeFunds(s32 delta, bool mayGoNegative);
    static bool FreeItems();

    bool       mShop = false;
    u32        mObjectInfoReady = 0;
    Inventory* mInventory = nullptr;
    ObjectType* mInfoObjectType = nullptr;
    u32        mFireCodeWarned[4] = {0, 0, 0, 0};
    f32        mFireCodeAtOpen = 0.0f;
    std::vector<InteractorUtil::CountedId> mFloorDeltas;   // {floor index, delta}
    u32        mTabCount = kTabs;
    u32        mGrabFilterHandle = 0;
    u32        mPlacingTypeId = 0;
    u8         mPlacingColor = 0;
    u32        mCellCount = 0;
    InventoryItem* mCells[kCells] = {};
    std::vector<Offer> mCategoryItems[kCategories];
    std::vector<Page>  mPageList;
    s32        mFunds = 0;
    u32        mShopPage = 0;
    u32        mShopCell = 0;
    u8         mShopColor = 0;
    u8         mItemCount = 1;
    bool       mShopBuilt = false;
    u32        mView3DShown = 0;
    UIDialogData mDialog;
    u32        mDialogsShown = 0;
    u32        mToolActive = 0;
    s32        mToolItemCount = 0;
    u32        mExitPlaceMode = 0;
    HUDMenuController mMenu;
    u32        mFenceRecord[4] = {0, 0, 0, 0};   // the fence style handed to the wall tool (word 3 its key)

    static u32 sCurrentTab[2];
    static u32 sCurrentCell[2];
    static INVTarget* sLive[2];
    static LocalisationListHook sLocalisationHook;
    static PendingFireHook sPendingFireHook;
};
