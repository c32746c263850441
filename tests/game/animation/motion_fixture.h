// A person of the sample skeleton on a lot with a room manager (so that the person's places can be tested
// and taken), the simulation running at its normal speed, the route and posture code installed through the
// animate primitives, and a table of animation entries whose animations are resident.
#pragma once

#include <map>
#include <vector>

#include "../support/room_builders.h"
#include "animation/carryattention.h"
#include "animation/postures.h"
#include "animation/routewalk.h"
#include "animation_fixture.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/world/worldglobals.h"

namespace motiontest {

using namespace animationtest;
using namespace routewalk;

// The people's animation table of the cases: entry -> id.
inline std::map<s32, u32> gEntries;
inline u32 EntryOf(Person*, s32 entry)
{
    const auto found = gEntries.find(entry);
    return found == gEntries.end() ? 0 : found->second;
}

// A person on the lot with the route code installed and a table of entries whose animations are resident.
class RouteWalkTest : public PersonAnimationTest {
protected:
    static constexpr u32 kWalkAnim = 0xB020, kRunAnim = 0xB021, kTurnA = 0xB007, kTurnB = 0xB032;
    void SetUp() override
    {
        PersonAnimationTest::SetUp();
        gEntries = {{kEntryWalk, kWalkAnim}, {kEntryRun, kRunAnim}, {7, kTurnA}, {32, kTurnB}};
        for (const auto& [entry, id] : gEntries)
            MakeAnim(id)->framesPerSecond = 60.0f;
        SetEntryLookup(&EntryOf);
        person = persons[0];
        gWorldGlobals = &running;
        gRoomManager = &rooms;
        person->SetObjectData(4, 1);
        person->SetObjectData(42, 0x3);
        person->PlaceAt(FinePoint{40, 40}, 1, nullptr, WorldObjectImpl::kNoSlot);
        person->SetObjectData(1, 2);   // facing 0
    }
    void TearDown() override
    {
        gRoomManager = nullptr;
        gWorldGlobals = globals;
        SetEntryLookup(nullptr);
        CarryController::SetAutoCarry(0);
        PersonAnimationTest::TearDown();
    }
    void Route(std::vector<RoutePoint> points) { person->GetRoutePoints() = std::move(points); }
    // Frames of the controller until the route step answers something other than "walking".
    s32 WalkToTheEnd(s32 limit = 2000)
    {
        for (s32 i = 0; i < limit; ++i) {
            c->Update();
            const s32 step = c->StepRoute();
            if (step != 2)
                return step;
        }
        return -1;
    }

    Person*               person = nullptr;
    RunningGlobals        running;
    roomtest::GridStorage gridStorage;
    RoomManager           rooms;
};

} // namespace motiontest
