// The handheld's build catalogue (`BuildCatalogTarget`): the inventory application (pdainventory/invtarget.h)
// as the shell makes it in inventory mode while the developer option "enable_object_catalog" is on. Its tab
// and cell commands browse the screen's 14 category lists (every object type of the database and every
// floor, wallpaper and fence style, whatever the house) instead of the family's inventory, and selecting an
// item places it or starts a build tool with unlimited units, taking nothing from the inventory or the funds.
//
// Three panel levels: 0 the category list (two groups: the nine buy categories, the five build ones), 1 the
// pages of one category (twelve cells a page; in Walls cell 0 of the first page is the wall tool and item
// k >= 1 is fence style k - 1), 2 a detail level that the next tab command leaves for level 1. Each opening
// starts at level 0 with the buy group; the movie enters a category with "INV_select_exitreset" and comes
// back with "INV_back_exitreset". "INV_next_tab" and "INV_prev_tab" still page the inventory's own tabs, and
// the information panel and sales act on the inventory's cells. Application thread only.
#pragma once

#include "base/e_types.h"
#include "pdainventory/invtarget.h"

class BuildCatalogTarget : public INVTarget {
public:
    static constexpr u32 kBuyCategories = 9;
    static constexpr u32 kBuildCategories = 5;
    static constexpr u32 kBuyGroup = 0;
    static constexpr u32 kBuildGroup = 1;
    static constexpr u32 kFirstBuildCategory = kWalls;
    // The picture of each category in the category list.
    static const u32 kCategoryThumbnails[kCategories];

    // Whether the player's inventory application opens as the build catalogue.
    static bool Wanted(s32 player);

    explicit BuildCatalogTarget(s32 player);

    void  SetVariable(const char* name, const char* value) override;
    char* GetVariable(const char* name) override;

    // Items of a category: its list, with the wall tool in front of the fence styles in Walls; 0 beyond 13.
    u32  ItemCount(u32 category) const;
    // A tab command with the tab value the movie sends.
    void StepTab(s32 value);
    // Draws the current category's page `step` pages on (wrapping), binding its cells' thumbnails.
    void DrawPage(s32 step);
    // Places item 12 x page + current cell of the current category, or starts its build tool.
    void ActOnItem();

    // ---- What tests read ----
    u32 GetLevel() const { return mLevel; }
    u32 GetPage() const { return mPage; }
    u32 GetMaxPage() const { return mMaxPage; }
    u32 GetCategoryIndex() const { return mCategory; }
    u32 GetLastTab() const { return mLastTab; }

private:
    void ShowGroup();
    void SelectCell(s32 cell);
    u32  ItemThumbnail(u32 k) const;

    u32 mLevel = 0;      // 0 the category list, 1 a category's pages, 2 the detail level
    u32 mLastTab = 0;    // the last tab value received
    u32 mPage = 0;       // the page, or at level 0 the group
    u32 mMaxPage = 1;    // the current category's last page
    u32 mCategory = 0;   // the current category 0..13
};
