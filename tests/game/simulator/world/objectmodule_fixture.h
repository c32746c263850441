// An object module on a lot for the module's tests: an object database holding the types a test adds (made
// from 'OBJD' records written big-endian), the module initialised and published, a listener that records
// every broadcast, and the stand-ins' shared state reset before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "heap_test_support.h"
#include "../../support/category_defaults_reset.h"
#include "../../support/house_world.h"
#include "../../support/module_text_reset.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/lotflowstate.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "../../support/registry_selection_double.h"
#include "simulator/world/gameflowflags.h"
#include "simulator/world/neighborhood.h"
#include "../../support/recording_object.h"
#include "../../support/type_record.h"
#include "worldglobals_fixture.h"
#include "kinanim_double.h"

namespace objmtest {

class ObjectModuleTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        ResetShared();
        gObjectDatabase = &database;
        gObjectModule = &module;
        module.Init();
        recording::InstallMakers();
        recorder.heard.clear();
        // Earlier cases' category defaults would change what this case's objects save.
        ASSERT_EQ(ObjectDataDefaults::Instance().Count(), 0u);
    }

    void TearDown() override
    {
        module.Shutdown();
        recording::RemoveMakers();
        gObjectModule = nullptr;
        gObjectDatabase = nullptr;
        ResetShared();
    }

    static void ResetShared() { houseworld::ResetModuleShared(); }

    // Adds a type to the database and answers it.
    ObjectType* AddType(const TypeSpec& spec)
    {
        records.push_back(std::make_unique<std::vector<u8>>(spec.Record()));
        database.AddType(records.back()->data(), "type", "file", nullptr, 1, nullptr);
        return database.FindTypeById(spec.typeId);
    }

    // A generic object of a fresh type placed under the id (0: the next free one); answers the object.
    RecordingObject* PlaceGeneric(s32 id, u32 typeId = 0x100)
    {
        ObjectType* type = database.FindTypeById(typeId);
        if (!type)
            type = AddType({.typeId = typeId});
        RecordingObject* object = new RecordingObject(type, &module);
        if (module.AddObject(object, id, 1) == 0) {
            delete object;
            return nullptr;
        }
        return object;
    }

    // Persons without neighbour records are directable only by their player mask while the game-mode switch
    // is on (no world manager counts them as household members).
    static void LetPlayerMasksDecide() { gGameFlowFlags.scenarioA = 1; }

    RecordingPerson* PlacePerson(s32 id, u32 typeId = 0x200)
    {
        ObjectType* type = database.FindTypeById(typeId);
        if (!type)
            type = AddType({.typeId = typeId, .kind = 2});
        RecordingPerson* person = new RecordingPerson(type, &module);
        person->SetFinePosition(40, 40);
        if (module.AddObject(person, id, 1) == 0) {
            delete person;
            return nullptr;
        }
        return person;
    }

    std::vector<std::unique_ptr<std::vector<u8>>> records;   // the types' records outlive the database
    ObjectDatabase   database;
    ObjectModuleImpl module;
    MessageRecorder  recorder;   // made last: it hears each broadcast first
};

} // namespace objmtest
