// A running house for the simulation globals' tests: an object module and a neighbourhood (a stand-in), the
// globals initialised and published, and a listener that records every broadcast.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "e_system.h"
#include "foundation/random.h"
#include "heap_test_support.h"
#include "simulator/core/messagelistener.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/neighborhood.h"
#include "stubs/ngbh_records_stub.h"
#include "stubs/world_people_stub.h"
#include "stubs/world_treeobject_stub.h"

// Records every broadcast it hears, in order; handles none.
class MessageRecorder : public MessageListener {
public:
    u32 HandleMessage(u32 message, u32 argument) override
    {
        heard.emplace_back(message, argument);
        return 0;
    }
    std::vector<u32> Messages() const
    {
        std::vector<u32> numbers;
        for (const auto& entry : heard)
            numbers.push_back(entry.first);
        return numbers;
    }
    u32 Count(u32 message) const
    {
        u32 n = 0;
        for (const auto& entry : heard)
            n += entry.first == message ? 1 : 0;
        return n;
    }
    std::vector<std::pair<u32, u32>> heard;
};

class WorldGlobalsTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();   // blobs of the saved record come from MainHeap
        gObjectModule = &module;
        gNeighborhood = &neighborhood;
        gNgbhStubs.Reset();
        TreeInterruptFlag = 0;
        Random::SetSeed(0);
        globals.Init();
        gWorldGlobals = &globals;
        recorder.heard.clear();
    }

    void TearDown() override
    {
        gObjectModule = nullptr;
        gNeighborhood = nullptr;
        WorldGlobals::SetHooks(WorldGlobalsHooks{});
    }

    // The globals after Init are paused at normal speed; this lets the clock run.
    void Run() { globals.Resume(); recorder.heard.clear(); }

    // One frame of the live-mode state: Update, then the frame time put back.
    void Frame(f32 seconds)
    {
        ESystem::sFrameTime = seconds;
        globals.Update();
        globals.RestoreFrameTime();
    }

    // Places an object under the id with the given id flags (1: scheduled) and an awake sleep counter.
    void Place(WorldObjectImpl& object, s16 id, u32 flags = 1)
    {
        ASSERT_EQ(module.AddObject(&object, id, 1), id);
        module.SetIdFlags(id, flags, 1);
        module.SetSleepTicks(id, 0);
    }

    // Sets the clock to the given time of day without a broadcast.
    void SetClock(s16 hour, s16 minute, s16 second)
    {
        globals.SetGlobal(kGlobalHour, hour);
        globals.SetGlobal(kGlobalMinute, minute);
        globals.SetGlobal(kGlobalSecond, second);
    }

    ObjectModuleImpl module;
    Neighborhood neighborhood;
    WorldGlobals globals;
    MessageRecorder recorder;   // made after the globals: it hears each broadcast first
};
