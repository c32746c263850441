// A loaded lot level over a level of its own whose object manager counts the rebuilds of walls and floors
// (each tells it that every object moved): for the tests of the cursor tools that change structural objects.
// `Load` publishes the lot level as the game's (the lot level does so itself); `Reset` takes it away.
#pragma once

#include <memory>

#include "lot/lotlevel.h"
#include "lot/lotobjectmanager.h"
#include "scene/e_level.h"
#include "simulator/navigation/roomscorer.h"

namespace interactortest {

class RebuildCountingLot {
public:
    class CountingObjects : public LotObjectManager {
    public:
        void Init() override {}
        void RefreshModels() override {}
        void RemoveAllFromLevel(ERLevel*) override {}
        void NotifyAllMoved() override { ++rebuilds; }
        void DropStaleEntries() override {}
        u32 rebuilds = 0;
    };

    ~RebuildCountingLot() { Reset(); }

    CountingObjects* Load()
    {
        LotObjectManager::SetMaker([](LotLevel*) -> LotObjectManager* { return new CountingObjects; });
        scorer = std::make_unique<RoomScorer>();
        ERLevel* level = new ERLevel;
        lot = std::make_unique<LotLevel>(0.5f, 0.5f, 2, level, 1, 1, 1, 0);
        level->Release();
        lot->Load();
        LotObjectManager::SetMaker(nullptr);
        return static_cast<CountingObjects*>(lot->GetObjectManager());
    }
    void Reset()
    {
        lot.reset();
        scorer.reset();
    }

    std::unique_ptr<RoomScorer> scorer;
    std::unique_ptr<LotLevel> lot;
};

} // namespace interactortest
