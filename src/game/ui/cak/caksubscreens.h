// The create-a-character sub-screens: the targets of the screens the main screen opens (genetics, shapes,
// body, the catalogue grid, the plain option menus, fashion, personality and aspiration, tattoos, the
// household), each also a listener of the editor's events.
//
// Until they are built these are their least forms: each is a target under its own name that registers
// nothing, answers the option labels of the screens it owns (`OptionLabelKey`, the label table of the
// navigation) and records every operation the main screen calls on it (`calls`, one line a call, as
// "BeginEdit" or "OnSubnav 6 2 1"). The genetics screen keeps its two flags and the personality screen its
// five pending trait values, which the main screen's actions read and write. Application thread only.
#pragma once

#include <string>
#include <vector>

#include "base/e_types.h"
#include "cak/cakevents.h"
#include "ui/framework/targets/uitarget.h"

class CAKTarget;

class CakSubScreen : public UITarget, public CakListener {
public:
    static constexpr u32 kMostScreens = 5;

    // `owned`: the screen ids whose option labels this sub-screen answers (0 ends the list).
    CakSubScreen(const char* targetName, CAKTarget* screen, const s32 (&owned)[kMostScreens]);

    bool Owns(s32 screen) const;
    // The string-table key of option `option` of screen `screen` when this sub-screen owns the screen and
    // the option has a label (by the mode and the "CAK_gender" variable); null otherwise.
    const char* OptionLabelKey(s32 screen, s32 option) const;
    void        OnSubnav(s32 screen, s32 option, s32 change);

    std::vector<std::string> calls;

protected:
    void Note(const std::string& call) { calls.push_back(call); }
    CAKTarget* mScreen;

private:
    s32 mOwned[kMostScreens];
};

class CGETarget : public CakSubScreen {
public:
    explicit CGETarget(CAKTarget* screen) : CakSubScreen("CGETarget", screen, {3}) {}
    void Update() override { Note("Update"); }
    void Render(ERenderDevice*) override { Note("Render"); }
    void Generate() { Note("Generate"); }
    void LoadPortraitTextures() { Note("LoadPortraitTextures"); }   // both grandparent lists'

    u32 returned = 0;          // the player came back from the main screen (a second generation warns)
    u32 mayRegenerate = 0;
};

class CAKMorphTarget : public CakSubScreen {
public:
    explicit CAKMorphTarget(CAKTarget* screen) : CakSubScreen("CAKMorphTarget", screen, {6, 8}) {}
    void BeginEdit() { Note("BeginEdit"); }
    void CancelEdit() { Note("CancelEdit"); }
    void AcceptEdit() { Note("AcceptEdit"); }
};

class CAKBodyTarget : public CakSubScreen {
public:
    explicit CAKBodyTarget(CAKTarget* screen) : CakSubScreen("CAKBodyTarget", screen, {5}) {}
};

class CAKSelectionTarget : public CakSubScreen {
public:
    explicit CAKSelectionTarget(CAKTarget* screen) : CakSubScreen("CAKSelectionTarget", screen, {16}) {}
    void Open() { Note("Open"); }
};

class CAKMiscTarget : public CakSubScreen {
public:
    explicit CAKMiscTarget(CAKTarget* screen) : CakSubScreen("CAKMiscTarget", screen, {4, 11, 12, 13, 14}) {}
};

class CAKFashionTarget : public CakSubScreen {
public:
    explicit CAKFashionTarget(CAKTarget* screen) : CakSubScreen("CAKFashionTarget", screen, {10, 17}) {}
};

class CAKPersonalTarget : public CakSubScreen {
public:
    static constexpr s32 kTraits = 5;    // outgoing, nice, playful, neat, active
    explicit CAKPersonalTarget(CAKTarget* screen) : CakSubScreen("CAKPersonalTarget", screen, {20, 21}) {}
    s32 GetTrait(s32 trait) const { return trait >= 0 && trait < kTraits ? traits[trait] : 0; }

    s32 traits[kTraits] = {5, 5, 5, 5, 5};   // the pending values the screen's sliders hold
};

class CAKTattooTarget : public CakSubScreen {
public:
    explicit CAKTattooTarget(CAKTarget* screen) : CakSubScreen("CAKTattooTarget", screen, {9}) {}
    void Undress() { Note("Undress"); }
    void Redress() { Note("Redress"); }
};

class CAKRoommateTarget : public CakSubScreen {
public:
    explicit CAKRoommateTarget(CAKTarget* screen) : CakSubScreen("CAKRoommateTarget", screen, {24}) {}
    void Render(ERenderDevice*) override { Note("Render"); }
    void DeleteMember() { Note("DeleteMember"); }

    s32 selectedMember = 0;   // the household slot the screen highlights
};
