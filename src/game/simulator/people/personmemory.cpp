// A person's memories of another person (see person.h): eight values 0 to 7 that the neighbourhood keeps in
// the relationship record of the pair of neighbours. The person only names the pair by the two neighbour ids
// (person data 31); the object module reads and writes the record and announces a change for the pair.
#include "simulator/people/person.h"

#include "simulator/world/objectmodule.h"

s32 Person::GetMemory(PersonInterface* other, s32 index)
{
    if (!other || !gObjectModule)
        return 0;
    return gObjectModule->GetRelationshipMemory(GetPersonNeighborId(), other->GetPersonNeighborId(), index);
}

void Person::SetMemory(PersonInterface* other, s32 index, s32 value)
{
    if (!other || !gObjectModule)
        return;
    gObjectModule->SetRelationshipMemory(GetPersonNeighborId(), other->GetPersonNeighborId(), index, value);
}

s32 Person::FindMemoryAtLeast(PersonInterface* other, s32 minimum)
{
    if (!other || !gObjectModule)
        return -1;
    return gObjectModule->FindRelationshipMemory(GetPersonNeighborId(), other->GetPersonNeighborId(), minimum);
}
