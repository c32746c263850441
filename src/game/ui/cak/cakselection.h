// The catalogue grid (screen 16, movie "CSL") and the fashion screens (10 and the customise screen 17, "CFC")
// of create-a-character.
//
// `CAKSelectionTarget` fills a grid of four rows of four cells from the catalogue list of the menu entry
// that opened it (its focus number): each cell shows its item's thumbnail through a named cell shader; it
// answers the items' lock and new marks, follows the highlight the movie reports, scrolls by rows, and on a
// selection applies the item to the character and moves on to the customise screen. Cells are named by a
// row letter "A".."D" and a column digit "1".."4"; the item in cell c at scroll position p is c + 4 (p - 2),
// so that at position 1 the first row shows nothing and rows B..D show items 0..11.
//
// `CAKFashionTarget` remembers which menu entry is being customised (the saved focus of the last focus
// change) and turns left and right on the customise options into editor steps; `CakModifierList` says which
// of those options apply to the chosen item.
//
// Both belong to the create-a-character screen; Application thread only.
#pragma once

#include "resource/e_resourcehandle.h"
#include "ui/cak/caksubscreen.h"

class CakUnlockFlags;
class ERTexture;
class ERShader;

// The editor field that option `option` (0..7) of the customise screen changes for the menu entry
// `savedFocus`, or -1 for none.
s32 CakFieldForCustomise(s32 savedFocus, s32 option);
// The customise screen's option mask as eight characters and a terminator: character N "1" when option N
// has a field for `savedFocus` and `hasChoices` says that field offers a choice, the last always "1".
void CakModifierList(s32 savedFocus, bool (*hasChoices)(s32 field, const void* context), const void* context,
                     char out[9]);

class CAKSelectionTarget : public CakSubScreen {
public:
    static constexpr s32 kItems = 600;
    static constexpr s32 kCells = 16;
    static constexpr u8  kLocked = 2;
    static constexpr u8  kNew = 4;
    static constexpr u32 kDefaultTileShader = 0x9F93FF74;
    static constexpr u32 kEmptyCellShader = 0x2DF01676;
    static const u32     kCellShaderIds[kCells];
    static const char* const kCellShaderNames[kCells];

    explicit CAKSelectionTarget(CAKTarget* screen);
    ~CAKSelectionTarget() override;

    char*     GetVariable(const char* name) override;
    void      SetVariable(const char* name, const char* value) override;
    char16_t* GetLocalizable(const char* name) override;

    void Open();          // the grid filled for the main screen's focus, at position 1
    void ScrollDown();    // one row, while below the last position
    void ScrollUp();      // one row, while above the first
    void Select(const char* cell);
    void Highlight(const char* cell);
    void RefreshIndicator() const;   // the movie's "SetScrollIndicatorState"
    // The cell's item at the current position (it may lie outside the list), or -1 for no cell name.
    s32  ItemOfCell(const char* cell) const;
    s32  ItemOfCell(s32 cell) const { return cell + 4 * (position - 2); }

    // Where a selection clears an item's new mark: the unlock flags of the player's progress record, or
    // null while there is none (then only the grid's own mark goes).
    static void SetProgressSource(CakUnlockFlags* (*source)()) { sProgress = source; }

    s32  count = 0;
    s32  highlighted = -1;
    u8   items[kItems] = {};
    u8   itemFlags[kItems] = {};
    s32  lastPosition = 1;
    s32  position = 1;
    s32  focus = 0;
    char cellName[3] = {'B', '1', 0};

    // The thumbnail each cell shows (its id holds one reference of the textures set), 0 for none.
    u32        CellTextureId(s32 cell) const { return cell >= 0 && cell < kCells ? mCellTextures[cell].id : 0; }
    ERShader*  CellShader(s32 cell);

private:
    struct CellTexture {
        u32        id = 0;
        ERTexture* texture = nullptr;   // null while the load is still to come
    };
    struct GridList {
        s32 focus;
        s32 list;          // the parts category, or the tattoo region
        u32 tattoo;        // the list is a tattoo list
        s32 field;         // the editor field a selection sets
        u32 tile;          // the tile shader, or the female one
        u32 tileMale;
    };
    static const GridList* ListFor(s32 focus);

    void Fill(s32 first, s32 last);
    void Clear(s32 first, s32 last);
    void ShowTexture(s32 cell, ERTexture* texture);
    ERTexture* EmptyTexture();
    bool Male() const;

    CellTexture     mCellTextures[kCells];
    EResourceHandle mCellShaders[kCells];
    EResourceHandle mEmptyShader;

    static CakUnlockFlags* (*sProgress)();
};

class CAKFashionTarget : public CakSubScreen {
public:
    explicit CAKFashionTarget(CAKTarget* screen);
    ~CAKFashionTarget() override;

    char*     GetVariable(const char* name) override;   // "CAK_cfc_getModList"
    void      SetVariable(const char* name, const char* value) override;   // "CAK_cfa_randomize": no effect
    char16_t* GetLocalizable(const char* name) override;   // "CAK_cfa_randName"
    void      OnChangeFocus(const CakEventChangeFocus& event) override;
    // On the customise screen a change steps the option's field for the saved focus (1 forward, any other
    // back); nothing for an option without a field.
    void      OnSubnav(s32 screen, s32 option, s32 change) override;

    s32 savedFocus = 0;
};
