// A person on a lot for the people tests: the object module's fixture with the simulation globals made,
// and persons of a person type of their own, set up as the module makes them, standing on the lot with a
// tree runner that yields (so that each tick goes on past the tree).
#pragma once

#include "../world/objectmodule_fixture.h"
#include "simulator/people/motivetuning.h"
#include "simulator/people/person.h"
#include "simulator/world/worldglobals.h"

namespace persontest {

class PersonTest : public objmtest::ObjectModuleTest {
protected:
    static constexpr u32 kPersonType = 0x300;

    void SetUp() override
    {
        ObjectModuleTest::SetUp();
        globals = WorldGlobals::New();
        gWorldGlobals = globals;
        Person::SetHooks(PersonHooks{});
    }
    void TearDown() override
    {
        Person::SetHooks(PersonHooks{});
        ObjectModuleTest::TearDown();
        delete globals;
        gWorldGlobals = nullptr;
    }

    // A person under the id, made by the module's own maker and set up: on the lot, every motive 0, green.
    Person* MakePerson(s16 id, u32 typeId = kPersonType)
    {
        ObjectType* type = database.FindTypeById(typeId);
        if (!type)
            type = AddType({.typeId = typeId, .kind = 2});
        recording::RemoveMakers();
        WorldObjectImpl* object = module.CreateObject(type, nullptr);
        recording::InstallMakers();
        Person* person = PersonFacetOf(object);
        EXPECT_NE(person, nullptr);
        if (!person)
            return nullptr;
        EXPECT_EQ(module.AddObject(object, id, 1), id);
        person->Init();
        *person->GetPosition() = {40, 40};
        person->SetWaitFlag(1);
        return person;
    }

    void SetHour(s16 hour) { globals->SetGlobal(kGlobalHour, hour); }

    WorldGlobals* globals = nullptr;
};

} // namespace persontest
