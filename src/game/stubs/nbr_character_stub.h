// Stand-in for the create-a-character record and the character services that neighbour records exchange
// with create-a-character: the record itself, and the model part and first model texture of a person type.
//
// The record holds six personality values (person data fields 2..7), the aspiration (a byte), the values of
// fields 9..18 and of fields 24, 56, 57, 63 and 58, two UTF-16 names, the 292-byte character description
// and a texture id. Until the characters subsystem comes, a type's model part, first texture and character
// record are kept here by type (tests set them), and every model-part change is recorded. Application
// thread only.
#pragma once

#include <map>
#include <vector>

#include "base/e_types.h"
#include "description/kindescription.h"
#include "base/e_ring.h"

class ObjectType;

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

namespace CharacterServices {
u32  GetFirstModelTexture(const ObjectType* type);     // 0 when the type has no model
void SetModelPart(ObjectType* type, u32 part);
// The character record create-a-character keeps for a person type (made empty on first use; null for no type).
CharacterRecord* GetRecord(const ObjectType* type);

// Stand-in only.
extern std::map<const ObjectType*, u32> sTextures;
extern ERing<std::pair<ObjectType*, u32>> sModelParts;
extern std::map<const ObjectType*, CharacterRecord> sRecords;
} // namespace CharacterServices
