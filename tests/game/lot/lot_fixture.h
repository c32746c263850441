// A lot level over a level of its own, a room scorer, simulation globals whose clock a test sets, and the
// shared words the lot level touches put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "heap_test_support.h"
#include "lot/floors.h"
#include "lot/lotlevel.h"
#include "scene/e_istaticmodel.h"
#include "scene/e_level.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/world/lotlevelhooks.h"
#include "simulator/world/worldglobals.h"
#include "lot/lotrainshower.h"
#include "lot/walls.h"
#include "simulator/world/gameflowflags.h"

namespace lottest {

// A shower that keeps what it was made with and the time it was advanced by; `sLive` counts those in existence.
class RecordedShower : public LotRainShower {
public:
    RecordedShower(s32 kind, f32 fadeIn, f32 hold, f32 fadeOut) : kind(kind), fadeIn(fadeIn), hold(hold), fadeOut(fadeOut)
    {
        ++sLive;
    }
    ~RecordedShower() override { --sLive; }
    void Update(f32 timeStep) override { advanced += timeStep; }
    static LotRainShower* Make(s32 kind, f32 fadeIn, f32 hold, f32 fadeOut)
    {
        return new RecordedShower(kind, fadeIn, hold, fadeOut);
    }
    s32 kind;
    f32 fadeIn, hold, fadeOut;
    f32 advanced = 0.0f;
    static inline s32 sLive = 0;
};
inline RecordedShower* ShowerOf(const LotLevel* l) { return static_cast<RecordedShower*>(l->GetRainEffect()); }

// An object manager that records what the lot level asks of it.
class RecordingObjects : public LotObjectManager {
public:
    explicit RecordingObjects(LotLevel* owner) : owner(owner) {}
    void Init() override { ++inits; }
    void RefreshModels() override { ++modelRefreshes; }
    void RemoveAllFromLevel(ERLevel* level) override { removedFrom.push_back(level); }
    void NotifyAllMoved() override { ++moves; }
    void DropStaleEntries() override { ++drops; }
    LotLevel* owner;
    u32 inits = 0, modelRefreshes = 0, moves = 0, drops = 0;
    std::vector<ERLevel*> removedFrom;
};

class LotTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        globals.Init();
        gWorldGlobals = &globals;
        LotRainShower::SetMaker(&RecordedShower::Make);
        gGameFlowFlags = GameFlowFlags();
        sForceRain = 0;
        LotLevel::SetForceRainSource([] { return sForceRain; });
        scorer = std::make_unique<RoomScorer>();
        LotObjectManager::SetMaker([](LotLevel* owner) -> LotObjectManager* { return new RecordingObjects(owner); });
    }
    static RecordingObjects* Objects(LotLevel* l) { return static_cast<RecordingObjects*>(l->GetObjectManager()); }
    void TearDown() override
    {
        lot.reset();
        scorer.reset();
        LotObjectManager::SetMaker(nullptr);
        LotLevel::SetForceRainSource(nullptr);
        gWorldGlobals = nullptr;
        gGameFlowFlags = GameFlowFlags();
        LotRainShower::SetMaker(nullptr);
        EIStaticModel::sWallMode = 1;
    }

    // A lot level for a house over a new level: the lot level takes a reference and the test lets go of
    // its own, so that the lot level's unload destroys the level.
    LotLevel* Make(s32 house, u32 emptyLot = 0)
    {
        lot.reset();
        level = new ERLevel;
        lot = std::make_unique<LotLevel>(0.5f, 0.5f, house, level, 1, 1, 1, emptyLot);
        level->Release();
        return lot.get();
    }

    void SetClock(s32 hour, s32 minute, s32 second = 0)
    {
        globals.SetGlobal(0, s16(hour));
        globals.SetGlobal(5, s16(minute));
        globals.SetGlobal(6, s16(second));
    }
    void SetMinute(s32 minuteOfDay) { SetClock(minuteOfDay / 60, minuteOfDay % 60); }

    // A room of the scorer: indoors with two tiles, outdoors with one.
    void AddRoom(u16 id, bool indoors)
    {
        Room* room = scorer->GetOrCreateRoom(id);
        ASSERT_NE(room, nullptr);
        room->AddTile(TileLocation(s32(id), 0, 1));
        if (indoors)
            room->AddTile(TileLocation(s32(id), 1, 1));
    }

    static inline s32 sForceRain = 0;
    WorldGlobals globals;
    std::unique_ptr<RoomScorer> scorer;
    ERLevel* level = nullptr;
    std::unique_ptr<LotLevel> lot;
};

} // namespace lottest
