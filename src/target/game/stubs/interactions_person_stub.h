// Stand-in for the person object of the people subsystem, as far as the interaction tables and the id
// lookups use it: the six attenuation values of the autonomy tuning, the person's category queries and
// person data fields, and the person's current action as far as its target and icon object go.
//
// The real person reads the six values from its autonomy tuning table; until it comes, `LoadAutonomyTuning`
// reads them from a tuning table it is given, and both sets start at low 0.002, moderate 0.02 and high 0.1.
// A person's category value (1 to 4), its second category bit and its person data fields are plain values
// here, set by whoever makes the person, and so is the current action: the object it targets, and its icon
// object's kind (2 a person) and person facet. Application thread only.
#pragma once

#include "base/e_types.h"

class TuningTable;
class WorldObjectImpl;

// Attenuation levels of the autonomy tuning.
enum AttenuationLevel : u32 { kAttenuationLow = 0, kAttenuationModerate = 1, kAttenuationHigh = 2 };

class Person {
public:
    static constexpr u32 kPersonDataFields = 128;

    // The attenuation value of a level for family members (isVisitor 0) or visitors.
    static f32  GetAttenuation(u32 isVisitor, AttenuationLevel level);
    // Takes the six values "low attenuation", "moderate attenuation", "high attenuation", "visitor low
    // attenuation", "visitor moderate attenuation" and "visitor high attenuation" from the table, each
    // keeping its current value when the table has none.
    static void LoadAutonomyTuning(const TuningTable& table);
    static void ResetAutonomyTuning();   // stand-in only: back to the starting values

    s32 GetCategory() const { return mCategory; }                             // 1 to 4
    u32 IsCategory(s32 value) const { return mCategory == value ? 1 : 0; }
    u32 GetSecondCategoryBit() const { return mSecondCategoryBit; }
    s16 GetPersonData(s32 field) const;                                      // 0 outside the fields
    void SetPersonData(s32 field, s16 value);                                // nothing outside the fields

    // The current action: the object it targets (null without an action), its icon object's kind (0 without
    // an icon object) and the icon object's person facet (null when it has none).
    WorldObjectImpl* GetCurrentActionTarget() const { return mActionTarget; }
    s16              GetCurrentActionIconKind() const { return mActionIconKind; }
    const Person*    GetCurrentActionIconPerson() const { return mActionIconPerson; }

    // Stand-in only: what the people subsystem will work out.
    void SetCategory(s32 value) { mCategory = value; }
    void SetSecondCategoryBit(u32 bit) { mSecondCategoryBit = bit ? 1 : 0; }
    void SetCurrentAction(WorldObjectImpl* target, s16 iconKind, const Person* iconPerson)
    {
        mActionTarget = target;
        mActionIconKind = iconKind;
        mActionIconPerson = iconPerson;
    }

private:
    s32 mCategory = 1;
    u32 mSecondCategoryBit = 0;
    s16 mPersonData[kPersonDataFields] = {};
    WorldObjectImpl* mActionTarget = nullptr;
    s16              mActionIconKind = 0;
    const Person*    mActionIconPerson = nullptr;
};
