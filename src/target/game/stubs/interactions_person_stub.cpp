// Stand-in person (see stubs/interactions_person_stub.h).
#include "stubs/interactions_person_stub.h"

#include "simulator/objectdata/tuningtable.h"

namespace {

// Keeps one set of six attenuation values shared by all persons, indexed by visitor set and level.
// Loading overwrites them from a tuning table, resetting copies the starting row into both sets,
// and the getter reads whatever is current. The person data accessors work on each person's own
// fields and check the index first.
constexpr f32 kStartingAttenuation[3] = {0.002f, 0.02f, 0.1f};
// Indexed like gAttenuation, so rows must follow the visitor set and columns the AttenuationLevel
// order.
constexpr const char* kTuningNames[2][3] = {
    {"low attenuation", "moderate attenuation", "high attenuation"},
    {"visitor low attenuation", "visitor moderate attenuation", "visitor high attenuation"}};

f32 gAttenuation[2][3] = {{0.002f, 0.02f, 0.1f}, {0.002f, 0.02f, 0.1f}};

} // namespace

f32 Person::GetAttenuation(u32 isVisitor, AttenuationLevel level)
{
    // Any nonzero isVisitor selects row 1.
    return level <= kAttenuationHigh ? gAttenuation[isVisitor ? 1 : 0][level] : 0.0f;
}

void Person::LoadAutonomyTuning(const TuningTable& table)
{
    for (u32 set = 0; set < 2; ++set)
        for (u32 level = 0; level < 3; ++level)
            gAttenuation[set][level] = table.GetValue(kTuningNames[set][level], gAttenuation[set][level]);
}

void Person::ResetAutonomyTuning()
{
    for (u32 set = 0; set < 2; ++set)
        for (u32 level = 0; level < 3; ++level)
            gAttenuation[set][level] = kStartingAttenuation[level];
}

s16 Person::GetPersonData(s32 field) const
{
    return field >= 0 && u32(field) < kPersonDataFields ? mPersonData[field] : 0;
}

void Person::SetPersonData(s32 field, s16 value)
{
    if (field >= 0 && u32(field) < kPersonDataFields)
        mPersonData[field] = value;
}

s16* Person::GetPersonDataAddress(s32 field)
{
    return field >= 0 && u32(field) < kPersonDataFields ? &mPersonData[field] : nullptr;
}
