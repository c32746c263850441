// Stand-in character services (see stubs/nbr_character_stub.h).
#include "stubs/nbr_character_stub.h"

namespace CharacterServices {

// Keeps a first texture and a character record for each person type, keyed by its address.
// SetModelPart only logs the change; the record's own modelPart is untouched.
std::map<const ObjectType*, u32> sTextures;
ERing<std::pair<ObjectType*, u32>> sModelParts;
std::map<const ObjectType*, CharacterRecord> sRecords;

u32 GetFirstModelTexture(const ObjectType* type)
{
    const auto found = sTextures.find(type);
    return found == sTextures.end() ? 0 : found->second;
}

void SetModelPart(ObjectType* type, u32 part)
{
    sModelParts.emplace_back(type, part);
}

// Map entries do not move, so the pointer stays good while records for other types are added.
CharacterRecord* GetRecord(const ObjectType* type) { return type ? &sRecords[type] : nullptr; }

} // namespace CharacterServices
