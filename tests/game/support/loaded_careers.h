// A career table for tests that run on careers: the quick-data resource built from career records
// (career_builders.h) is added to the quick-data set under the name the career manager looks for, and a
// manager that has loaded it is published in gCareerManager. Leaving the scope (or `Unload`) takes the
// manager down and releases the resource.
#pragma once

#include <vector>

#include "career_builders.h"
#include "data/e_quickdata.h"
#include "resource/e_resourcesets.h"
#include "simulator/world/careermanager.h"

namespace careertest {

class LoadedCareers {
public:
    LoadedCareers() = default;
    LoadedCareers(const LoadedCareers&) = delete;
    LoadedCareers& operator=(const LoadedCareers&) = delete;
    ~LoadedCareers() { Unload(); }

    // True when the published manager holds the table.
    bool Load(const std::vector<Career>& careers)
    {
        Unload();
        const Bytes resource = Build(careers).Resource();
        streamtest::ByteStream stream(resource);
        const u32 id = EResourceNameToId(CareerManager::kQuickDataName);
        data = EStorableCast<ERQuickData>(gQuickDataSet.Create(&stream, u32(resource.size()), id));
        if (!data)
            return false;
        gQuickDataSet.AddResource(data, id);
        manager = CareerManager::Create();
        if (!manager)
            return false;
        gCareerManager = manager;
        manager->LoadTables("", 0);
        return manager->IsLoaded();
    }

    void Unload()
    {
        if (manager) {
            delete manager;
            gCareerManager = nullptr;
        }
        manager = nullptr;
        if (data)
            gQuickDataSet.Release(data, false);
        data = nullptr;
    }

    CareerManager* manager = nullptr;
    ERQuickData*   data = nullptr;
};

} // namespace careertest
