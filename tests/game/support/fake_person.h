// A person as the animation id lookups of the object data see it, for their tests and fuzz target.
//
// The lookups sit below the people code and ask a person's category, second category bit, person data and
// running action through the queries the people code installs (`AnimationIdTable::SetPersonQueries`). Here a
// fake answers them: it is handed to the lookups as the opaque `Person` pointer they pass back. Call
// `InstallFakePersonQueries` before handing one over. Application thread only.
#pragma once

#include "simulator/objectdata/idtables.h"

namespace objtest {

struct FakePerson {
    s32               category = 0;
    bool              secondBit = false;
    s16               field64 = 0;
    WorldObjectImpl*  target = nullptr;     // of the running action
    s16               iconKind = 0;         // the running action's icon object's kind (2 a person)
    const FakePerson* iconPerson = nullptr; // its person, when it has one

    void SetCurrentAction(WorldObjectImpl* t, s16 kind, const FakePerson* person)
    {
        target = t;
        iconKind = kind;
        iconPerson = person;
    }
    const Person* AsPerson() const { return reinterpret_cast<const Person*>(this); }
    static const FakePerson& Of(const Person* person) { return *reinterpret_cast<const FakePerson*>(person); }
};

inline void InstallFakePersonQueries()
{
    AnimationIdTable::PersonQueries queries;
    queries.category = [](const Person* p) { return FakePerson::Of(p).category; };
    queries.secondCategoryBit = [](const Person* p) { return FakePerson::Of(p).secondBit; };
    queries.personData = [](const Person* p, s32 field) { return field == 64 ? FakePerson::Of(p).field64 : s16(0); };
    queries.runningTarget = [](const Person* p) { return FakePerson::Of(p).target; };
    queries.runningIconPerson = [](const Person* p) -> const Person* {
        const FakePerson& f = FakePerson::Of(p);
        return f.iconKind == 2 && f.iconPerson ? f.iconPerson->AsPerson() : nullptr;
    };
    AnimationIdTable::SetPersonQueries(queries);
}

} // namespace objtest
