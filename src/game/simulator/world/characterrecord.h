// The create-a-character record: what a neighbour record and create-a-character exchange about one person
// (`Neighbor::FromCharacterRecord`, `Neighbor::ToCharacterRecord`).
//
// It holds six personality values (person data fields 2..7), the aspiration (a byte), the values of fields
// 9..18 and of fields 24, 56, 57, 63 and 58, two UTF-16 names of 32 units with their terminator, the 292-byte
// character description, the first texture of the person type's model and the model part the type takes. A
// plain value: copying it copies everything.
#pragma once

#include "base/e_types.h"
#include "description/kindescription.h"

struct CharacterRecord {
    static constexpr u32 kNameUnits = 32;
    static constexpr s32 kOtherFields[5] = {24, 56, 57, 63, 58};

    s16            personality[6] = {};
    u8             aspiration = 0;
    s16            skills[10] = {};           // fields 9..18
    s16            others[5] = {};            // fields 24, 56, 57, 63, 58
    char16_t       firstName[kNameUnits] = {};
    char16_t       secondName[kNameUnits] = {};
    KinDescription description = {};
    u32            textureId = 0;
    u32            modelPart = 0;
};
