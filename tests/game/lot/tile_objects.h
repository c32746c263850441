// Objects standing on lot tiles for the lot tests: an object database and a real object module installed as
// the globals, types made from definition records, and recording objects entered on a tile's object list.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../support/recording_object.h"
#include "../support/type_record.h"
#include "simulator/core/tilelocation.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/world/objectmodule.h"

namespace lottest {

class TileObjects {
public:
    void Install()
    {
        gObjectDatabase = &database;
        gObjectModule = &module;
        module.Init();
        recording::InstallMakers();
    }
    void Remove()
    {
        module.Shutdown();
        recording::RemoveMakers();
        gObjectModule = nullptr;
        gObjectDatabase = nullptr;
    }

    // An object of the type (made from `spec` the first time its id is asked for) on tile (x, y), level 1;
    // null (and a failure) when the module refuses it.
    recording::RecordingObject* Stand(s32 x, s32 y, const objmtest::TypeSpec& spec)
    {
        if (!database.FindTypeById(spec.typeId)) {
            records.push_back(std::make_unique<std::vector<u8>>(spec.Record()));
            database.AddType(records.back()->data(), "type", "file", nullptr, 1, nullptr);
        }
        auto* object = new recording::RecordingObject(database.FindTypeById(spec.typeId), &module);
        if (module.AddObject(object, 0, 1) == 0) {
            ADD_FAILURE() << "the module refused the object";
            return nullptr;
        }
        module.SetTileObjectId(TileLocation(x, y, 1), object->GetObjectId());
        return object;
    }

    std::vector<std::unique_ptr<std::vector<u8>>> records;
    ObjectDatabase   database;
    ObjectModuleImpl module;
};

} // namespace lottest
