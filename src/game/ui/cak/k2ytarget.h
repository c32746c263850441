// The name keyboard (screen 23, movie "K2Y"): the on-screen keyboard on which names are typed.
//
// It edits one of seven UTF-16 UI variables, chosen by the keyboard mode (a player's first or last name, the
// family name, a family member's first or last name), tells the movie which keys exist on its three
// keyboards of four rows of twelve (from the string table, "k2y_KRNN", so each language has its layout), the
// mode, the title and the length of the text, and types, deletes and adds spaces. Enter and exit move between
// the first and the last name and end the keyboard (mode 0 finished, 1 left).
//
// The mode and the saved names are global: they persist between uses of the keyboard and the create-a-
// character actions set and read them (`SetMode`, `SaveNames`, `RestoreNames`). A typed key that would take
// the text past the variable's 63 units is refused with the error sound (nothing appended). Application
// thread only.
#pragma once

#include "base/e_types.h"
#include "cak/cakevents.h"
#include "ui/framework/targets/uitarget.h"

class K2YTarget : public UITarget, public CakListener {
public:
    static constexpr const char* kName = "K2YTarget";
    static constexpr u32 kSoundSelect = 0x374BDCEA;
    static constexpr u32 kSoundBack = 0x048AE94F;
    static constexpr u32 kSoundError = 0x3804219F;       // create-a-character's error sound
    static constexpr u32 kTextUnits = 63;                // a UI variable's text, without the terminator
    static constexpr u32 kSavedUnits = 32;
    static constexpr f32 kMeasureSize = 12.0f;
    static constexpr f32 kWidestName = 140.0f;
    static constexpr s32 kLengthOfWideName = 15;

    K2YTarget();
    ~K2YTarget() override;

    char*     GetVariable(const char* name) override;
    void      SetVariable(const char* name, const char* value) override;
    char16_t* GetLocalizable(const char* name) override;

    static void SetMode(s32 requested);
    static s32  GetMode();
    static const char* EditedVariable(s32 mode);   // null outside modes 2..8
    // Copies the first and last name of the player in "PlayerNumber" (0 or 1) into the saved names, and
    // back into the same player's variables.
    static void SaveNames();
    static void RestoreNames();
    static void Reset();                            // mode 0, saved names empty (program start)

    // The row mask of keyboard `keyboard`, row `row`: 12 characters, "1" where the key exists.
    static void RowMask(s32 keyboard, s32 row, char* out13);
};
