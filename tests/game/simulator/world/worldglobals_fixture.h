// A running house for the simulation globals' tests: an object module, a neighbourhood that records the
// want/fear events passed to the lot and a want/fear database, the globals initialised and published, a
// listener that records every broadcast, and a neighbour on the lot that hears the events passed to it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "e_system.h"
#include "foundation/random.h"
#include "heap_test_support.h"
#include "simulator/core/messagelistener.h"
#include "simulator/navigation/influencesources.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "../../support/wantfear_builders.h"
#include "simulator/core/calendar.h"
#include "simulator/objects/worldobjectimpl.h"
#include "../../support/recording_object.h"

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

// A neighbourhood that records every want/fear event passed to the lot, then passes it on.
class EventRecordingNeighborhood : public Neighborhood {
public:
    s32 PassWantFearEventOnLot(const WantFearEvent& event, Neighbor* except) override
    {
        passedOnLot.push_back(event);
        return Neighborhood::PassWantFearEventOnLot(event, except);
    }
    std::vector<WantFearEvent> passedOnLot;
};

class WorldGlobalsTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();   // blobs of the saved record come from MainHeap
        gObjectModule = &module;
        gNeighborhood = &neighborhood;
        wftest::Want& funds = book.Define(1);
        funds.definitions[0].category = kFundsRoseEvent;
        book.CategoryOf(kFundsRoseEvent);
        book.Rebuild();
        TreeInterruptFlag = 0;
        recording::InstallMakers();
        Random::SetSeed(0);
        globals.Init();
        gWorldGlobals = &globals;
        recorder.heard.clear();
    }

    void TearDown() override
    {
        gObjectModule = nullptr;
        gNeighborhood = nullptr;
        book.Drop();
        WorldGlobals::SetHooks(WorldGlobalsHooks{});
        recording::RemoveMakers();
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

    // Neighbour 1, whose person is on the lot under id 40, with one hidden want for the first funds event
    // (category 5764) that needs 100 more of them: each funds event shows in its count. Answers the
    // neighbour.
    Neighbor* ListenOnLot()
    {
        Neighbor* neighbor = new Neighbor();
        neighbor->SetId(1);
        neighborhood.SetNeighborSlot(1, neighbor);
        WantFear& entry = neighbor->GetWantsFears().GetEntry(0);
        entry = book.Entry(1);
        entry.SetCount(kListenerCount);
        personOnLot.SetNeighborId(1);
        EXPECT_EQ(module.AddObject(&personOnLot, 40, 1), 40);
        return neighbor;
    }

    // The events passed to the lot so far, in order.
    std::vector<WantFearEvent> EventsOnLot() const { return neighborhood.passedOnLot; }

    static constexpr u16 kFundsRoseEvent = 5764;
    static constexpr u16 kFundsRoseAgainEvent = 47362;
    static constexpr u16 kListenerCount = 100;

    ObjectModuleImpl module;
    EventRecordingNeighborhood neighborhood;
    wftest::Book book;
    RecordingObject personOnLot;
    WorldGlobals globals;
    MessageRecorder recorder;   // made after the globals: it hears each broadcast first
};
