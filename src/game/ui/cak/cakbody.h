// The body-related sub-screens of create-a-character: the body menu (screen 5), the body-shape and face-shape
// sliders (6 and 8), the tattoo area (9) and the plain option menus (4, 11, 12, 13, 14).
//
// `CAKBodyTarget` turns left and right on the body menu into editor steps of skin tone, body type and hair.
// `CAKMorphTarget` follows the highlighted slider, posts each new slider value as a morph of its part (the
// value scaled to the part's range) and keeps a copy of the description taken as a shape screen opens, so
// that leaving with "prev" puts it back. `CAKTattooTarget` shows the character in underwear while the tattoo
// area is open and then puts the outfit back with the new tattoos. `CAKMiscTarget` only answers option
// labels. All four belong to the create-a-character screen; Application thread only.
#pragma once

#include "description/kindescription.h"
#include "ui/cak/caksubscreen.h"

class CAKBodyTarget : public CakSubScreen {
public:
    explicit CAKBodyTarget(CAKTarget* screen) : CakSubScreen("CAKBodyTarget", screen, {5}) {}
    // Option 0 steps the skin tone, 1 the body type (change 1 forward, -1 back, anything else nothing), 4
    // the hair (1 forward, any other non-zero change back).
    void OnSubnav(s32 screen, s32 option, s32 change) override;
};

class CAKMorphTarget : public CakSubScreen {
public:
    static constexpr s32 kParts = 8;   // 0 torso, 1 arms, 2 head, 3 legs, 4 eyes, 5 nose, 6 lips, 7 chin

    explicit CAKMorphTarget(CAKTarget* screen);
    ~CAKMorphTarget() override;

    char* GetVariable(const char* name) override;
    void  SetVariable(const char* name, const char* value) override;
    // A plain highlight (change 0) picks the slider's part: screen 6 options 0, 1, 2 are parts 0, 1, 3;
    // screen 8 options 0..4 are parts 2, 4, 6, 5, 7.
    void  OnSubnav(s32 screen, s32 option, s32 change) override;
    void  BeginEdit();    // the description kept
    void  CancelEdit();   // the kept description posted back to the editor, once
    void  AcceptEdit();   // the kept description dropped

    static f32 RangeOf(s32 part);   // the part's largest value: 7 for the head, 3 for the face, else 2

    s32            part = 0;
    s32            lastPart = 0;
    f32            lastValue = 0.0f;
    KinDescription backup;
    u32            backupValid = 0;

private:
    void OnSlider(const char* value);
};

class CAKTattooTarget : public CakSubScreen {
public:
    explicit CAKTattooTarget(CAKTarget* screen);
    ~CAKTattooTarget() override;

    void SetVariable(const char* name, const char* value) override;   // "CAK_cta_clothingChange": ignored
    void Undress();   // the outfit kept and the underwear put on (identity and hair stay)
    void Redress();   // back to the kept outfit, with the tattoos chosen since

    KinDescription saved;
};

class CAKMiscTarget : public CakSubScreen {
public:
    explicit CAKMiscTarget(CAKTarget* screen) : CakSubScreen("CAKMiscTarget", screen, {4, 11, 12, 13, 14}) {}
};
