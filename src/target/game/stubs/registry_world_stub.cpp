// Stand-in for the simulation objects' person state, the object module's persons and the neighbourhood's
// families, as the registry reads them.
#include "stubs/registry_world_stub.h"

#include <map>

#include "simulator/world/objectmodule.h"
#include "simulator/world/neighborhood.h"

std::vector<std::vector<WorldObjectImpl*>> RegistryWorld::sFamilies;
bool RegistryWorld::sLotSettled;

namespace {
// Building the map on the first call keeps it usable whatever order the globals of other files are
// initialised in.
std::map<WorldObjectImpl*, RegistryPerson>& Persons()
{
    static std::map<WorldObjectImpl*, RegistryPerson> persons;
    return persons;
}
} // namespace

// Indexing inserts a default record for an unknown object, so even a plain query adds one. Map
// nodes do not move, so the reference stays good until Reset.
RegistryPerson& RegistryWorld::PersonOf(WorldObjectImpl* object) { return Persons()[object]; }

s16 RegistryWorld::GetDataField(WorldObjectImpl* object, s32 field)
{
    // The sign is tested before the cast to unsigned. Fields -1 and 64 both give 0 without
    // touching the person's record.
    return field >= 0 && u32(field) < RegistryPerson::kFields ? PersonOf(object).fields[field] : 0;
}

bool RegistryWorld::TestFlags(WorldObjectImpl* object, u32 mask) { return (PersonOf(object).flags & mask) != 0; }

void RegistryWorld::SetStateFlags(WorldObjectImpl* object, u32 mask, u32 on)
{
    RegistryPerson& person = PersonOf(object);
    // Clearing first lets one path serve both cases: with state flags 6 and mask 2, off leaves 4
    // and on gives 6 again.
    person.stateFlags &= ~mask;
    if (on)
        person.stateFlags |= mask;
}

bool RegistryWorld::IsOnLot(WorldObjectImpl* object) { return PersonOf(object).onLot; }

bool RegistryWorld::IsSelectableBy(WorldObjectImpl* object, s32 player)
{
    return player >= 0 && player <= 1 && PersonOf(object).selectable[player];
}

bool RegistryWorld::IsPerson(WorldObjectImpl* object) { return PersonOf(object).person; }

KinModel* RegistryWorld::GetModel(WorldObjectImpl* object) { return PersonOf(object).model; }

void* RegistryWorld::GetCharacterPresentation(WorldObjectImpl* object) { return PersonOf(object).presentation; }

bool RegistryWorld::HasObjectModule() { return gObjectModule != nullptr; }

bool RegistryWorld::HasNeighborhood() { return gNeighborhood != nullptr; }

bool RegistryWorld::IsLotSettled() { return sLotSettled; }

s32 RegistryWorld::GetFamilyCount() { return s32(sFamilies.size()); }

s32 RegistryWorld::GetMemberCount(s32 family)
{
    return family >= 0 && family < GetFamilyCount() ? s32(sFamilies[family].size()) : 0;
}

WorldObjectImpl* RegistryWorld::GetMemberObject(s32 family, s32 member)
{
    // A bad family has a member count of 0, so the range test fails before sFamilies is indexed.
    return member >= 0 && member < GetMemberCount(family) ? sFamilies[family][member] : nullptr;
}

// Ends every reference handed out by PersonOf. The models and instances that the records point to
// are not deleted.
void RegistryWorld::Reset()
{
    Persons().clear();
    sFamilies.clear();
    sLotSettled = false;
}
