// The create-a-character edit controller: the description of one family member being edited, and the
// editor's requests turned into changes of it.
//
// A listener of the editor's dispatcher (cakdispatcher.h). The pickers post `CakEventChangeKin` with "next",
// "previous" or "set" for one numbered edit part (the table below); the controller works out the value with
// the body-parts catalogue of the description's gender, writes it, repairs the fields that depend on it,
// validates the description, and for a step posts the change it applied as a "set" (with the value before
// it), so that the previews rebuild exactly that part. It hears its own "set" too and applies it again,
// which changes nothing. The working description is valid after every change it handles.
//
// It keeps a saved copy that a reset returns to (the names typed since excepted), taken on init and store;
// it applies the morph sliders and the typed names, and tells the editor whether an edit part offers more
// than one choice (the arrows are greyed out otherwise).
//
// The catalogue is the create-a-character quick data of the "quickdatas" set, opened for each request.
// Numbers that are no edit part and unknown change types are ignored; out-of-range values that come with a
// "set" are repaired by validation. Application thread only.
#pragma once

#include "base/e_types.h"
#include "cak/cakevents.h"
#include "description/kindescription.h"

class KinParts;

// The edit parts: one editable feature of a description each, as `CakEventChangeKin` names them.
enum CakEditPart : s32 {
    kCakInnerTorso = 0,            // parts of the inner layer (category 7)
    kCakInnerSleeveStyle = 1,      // sleeve picker, category 8
    kCakInnerTexture = 2,
    kCakMidTorso = 3,              // parts of the middle layer (category 9)
    kCakMidTorsoStyle = 4,         // middle torso picker
    kCakMidCollarStyle = 5,        // ring of 2, category 10, always forward
    kCakMidSleeveStyle = 6,        // sleeve picker, category 11
    kCakMidTexture = 7,
    kCakOuterTorso = 8,            // parts of the outer layer (category 12)
    kCakOuterTorsoStyle = 9,       // ring of 2, category 12, always forward
    kCakOuterCollarStyle = 10,     // ring of 4, category 13
    kCakOuterSleeveStyle = 11,     // outer sleeve picker, category 14
    kCakOuterTexture = 12,
    kCakLowerBody = 13,
    kCakLowerBodyStyle = 14,       // ring of 4, category 15
    kCakLowerBodyTexture = 15,
    kCakShoes = 16,
    kCakShoesTexture = 17,
    kCakHair = 18,
    kCakHairStyle = 19,            // hair picker
    kCakHairTexture = 20,
    kCakHead = 21,
    kCakFacialFeature = 22,
    kCakTattooArm = 23,            // 0 (none) up to the region's tattoo count
    kCakTattooTorso = 24,
    kCakTattooLowerBody = 25,
    kCakHat = 26,
    kCakHatStyle = 27,             // ring of 4, category 19
    kCakHatTexture = 28,
    kCakGlasses = 29,
    kCakGlassesTexture = 30,
    kCakArmAccessory = 31,
    kCakArmAccessoryStyle = 32,    // ring of 3, category 21
    kCakArmAccessoryTexture = 33,
    kCakVestScarf = 34,
    kCakVestScarfTexture = 35,
    kCakNecklace = 36,
    kCakNecklaceTexture = 37,
    kCakBelt = 38,
    kCakBeltAccessories = 39,      // music player and ear buds together, 0..1
    kCakBeltTexture = 40,
    kCakBodyType = 41,             // 0..2
    kCakSkinColor = 45,            // 0..10; 42..44 are no edit parts
};

class CakEditController : public CakListener {
public:
    static constexpr u8 kBodyTypes = 3;
    static constexpr u8 kSkinColors = 11;

    CakEditController() = default;

    void OnChangeKin(const CakEventChangeKin& event) override;
    void OnInitKin(const CakEventInitKin& event) override;       // working and saved := the event's
    void OnResetKin(const CakEventResetKin& event) override;     // working := saved, names kept
    void OnStoreKin(const CakEventStoreKin& event) override;     // saved := working
    void OnMorphKin(const CakEventMorphKin& event) override;

    u8   StepValue(s32 part, bool forward) const;   // the next or previous value of an edit part
    bool HasChoices(s32 part) const;                // more than one choice; false for no edit part
    // Each non-null name copied into the working description: at most 32 units, the 32nd always 0.
    void SetNames(const char16_t* first, const char16_t* last);

    KinDescription&       GetWorking() { return mWorking; }
    const KinDescription& GetWorking() const { return mWorking; }
    KinDescription&       GetSaved() { return mSaved; }
    const KinDescription& GetSaved() const { return mSaved; }

    // The style pickers: from the current style, the first candidate of the picker's cycle whose model the
    // catalogue has for the description's style tuple with the candidate in place; the current style when
    // the walk comes back to it, or when it lies outside the cycle.
    s32 PickSleeveStyle(const KinParts& parts, u32 category, s32 partIndex, bool forward) const;   // 8, 11, 14
    s32 PickMidTorsoStyle(const KinParts& parts, bool forward) const;
    s32 PickMidCollarStyle(const KinParts& parts) const;        // always forward
    s32 PickOuterTorsoStyle(const KinParts& parts) const;       // always forward
    s32 PickOuterCollarStyle(const KinParts& parts, bool forward) const;
    s32 PickLowerBodyStyle(const KinParts& parts, bool forward) const;
    s32 PickHairStyle(const KinParts& parts, bool forward) const;
    s32 PickHatStyle(const KinParts& parts, bool forward) const;
    s32 PickArmAccessoryStyle(const KinParts& parts, bool forward) const;

private:
    u8   StepValue(const KinParts& parts, s32 part, bool forward) const;
    s32  PickStyle(const KinParts& parts, s32 part, bool forward) const;   // the picker of a style part
    bool WriteField(const KinParts& parts, s32 part, u8 value, u8* oldValue);   // false: no edit part

    KinDescription mWorking;
    KinDescription mSaved;
};
