// The personality (screen 21, movie "CPR") and aspiration (20, "CAP") screens of create-a-character.
//
// `CAKPersonalTarget` answers the person's five trait values and aspiration, keeps the values the player is
// setting (pending, until the accept step copies them into the person when they add up to 25), tells the
// movie the zodiac sign that the values give ("cprSetSign"), supplies the trait, sign and aspiration texts,
// plays a preview animation per trait word, and shows the five icons of the highlighted aspiration. The
// traits, in the description's order: 0 outgoing, 1 nice, 2 playful, 3 neat, 4 active.
//
// Owned by the create-a-character screen; Application thread only.
#pragma once

#include "ui/cak/caksubscreen.h"

class CAKPersonalTarget : public CakSubScreen {
public:
    static constexpr s32 kTraits = 5;
    static constexpr s32 kAspirations = 5;
    static constexpr s32 kSigns = 12;
    static constexpr u32 kDefaultIconShader = 0x9F93FF74;
    static const u32 kAspirationIcons[kAspirations][kAspirations];   // by aspiration, the five icons
    static const char* const kIconShaderNames[kAspirations];

    explicit CAKPersonalTarget(CAKTarget* screen);
    ~CAKPersonalTarget() override;

    char*     GetVariable(const char* name) override;
    void      SetVariable(const char* name, const char* value) override;
    char16_t* GetLocalizable(const char* name) override;
    // On the aspiration screen a plain highlight (change 0) of aspiration 0..4 shows its five icons.
    void      OnSubnav(s32 screen, s32 option, s32 change) override;

    s32  GetTrait(s32 trait) const { return trait >= 0 && trait < kTraits ? pending[trait] : 0; }
    void SendSign(const s8 traits[kTraits]) const;   // "cprSetSign" with the nearest sign 1..12
    // The animation number of a trait word: "Sloppy" 0 .. "Nice" 9 (exact letter case); any other word 5.
    static s32 AnimationOf(const char* word);

    s8 pending[kTraits] = {0, 0, 0, 0, 0};

private:
    void ShowIcons(s32 aspiration);
};
