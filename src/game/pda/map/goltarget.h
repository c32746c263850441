// The handheld's go-to-lot map (`GOLTarget`, "GOLTarget", application 5): the neighbourhood map, which houses,
// map areas and extras are unlocked, the picked house's name and goal legend, the current family's
// statistics, the player's reputation titles and three skill titles of the player's selected person. It only
// presents: the house the player picks ("GOL_select_lot", 0-based) names the house and its legend.
//
// Unlocks (map areas 1..14, houses 1..12, machines 1..9, apartments 1..3) read "1" while family 1 exists and
// carries the player's progress (its unlock record), else "0"; the five camera extras read "1". The map
// texture 0x13E8E443 is bound to "0GOL_map" / "1GOL_map" while the map mode is 1 and unbound otherwise.
// Without a selected person the skill numbers read 0.
//
// At most one map exists at a time (the shell refuses a second), so its names live in one set of static
// buffers, formatted with the player's digit when it is made. Construction and destruction consolidate the
// heaps and advance the heap epoch. Application thread only.
#pragma once

#include "base/e_types.h"
#include "pda/screen/pdascreen.h"

class GOLTarget : public PDAScreen {
public:
    static constexpr s32 kApplicationId = 5;
    static constexpr u32 kMapTexture = 0x13E8E443;
    static constexpr s32 kProgressFamily = 1;
    static constexpr s32 kLegendTexts = 14;
    static constexpr s32 kStatistics = 22;
    // Person data fields of the three skills shown, and the points a skill title step takes.
    static constexpr u32 kMentalField = 18;
    static constexpr u32 kPhysicalField = 17;
    static constexpr u32 kCreativeField = 15;
    static constexpr s32 kTitleStep = 30;

    explicit GOLTarget(s32 player);
    ~GOLTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;

    // The legend field legend n (1..14) shows; -1 outside.
    static s32 LegendField(s32 n);

    s32 GetMapMode() const { return mMapMode; }
    s32 GetSelectedLot() const { return mSelectedLot; }

private:
    void RefreshMapTexture();

    s32 mMapMode = 1;
    s32 mSelectedLot = 0;
};
