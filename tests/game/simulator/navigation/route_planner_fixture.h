// The route fixture's lot with the real planner and search: room 5 over tiles 0..15 builds its obstacles on
// first request, a person at the centre of tile (3, 3) and a target at the centre of tile (8, 8). Beside
// the route fixture's types it has a chair type: usable (its pass-through and exit trees are entries 26 and
// 27), with exits only to its front (definition word 66 = 0x01); a chair is solid for people and a test
// may seat an object in it (record 0 of its container slots).
#pragma once

#include <gtest/gtest.h>

#include "../people/route_fixture.h"
#include "simulator/navigation/roomobstacles.h"

namespace plannertest {

using namespace routetest;

constexpr u32 kChairType = 0x7EE50060;
constexpr s16 kChairResource = 14;
constexpr u16 kChairExits = 0x01;

// A chair whose record-0 occupant a test sets.
class Chair : public Scripted {
public:
    using Scripted::Scripted;
    void Seat(s16 id)
    {
        mContainerSlots.assign(1, BalloonRecordC{});
        mContainerSlots[0].occupant = id;
    }
};

class RoutePlannerTest : public RouteFixture {
protected:
    void AdjustKins(objtest::Kins& kins) override
    {
        RouteFixture::AdjustKins(kins);
        auto& own = kins.sources[treetest::kPrivateFile];
        objtest::Definition chair{kChairType, kChairResource, 4};
        chair.halves = {{2 * 66, kChairExits}};
        own.definitions.push_back(chair);
        std::vector<s16> events(30, 0);
        events[26] = kSeatPassTree;
        events[27] = kSeatExitTree;
        own.functions.push_back({u32(kChairResource), events});
    }
    void SetUp() override
    {
        RouteFixture::SetUp();
        SteerRoutes(false);
        InstallRoomObstacles();
        person = MakePerson(1, Centre(3, 3));
        target = MakeObject(3, Centre(8, 8));
        ASSERT_TRUE(person && target);
    }
    void TearDown() override
    {
        Room::SetRegionFill(nullptr);
        RouteFixture::TearDown();
    }
    static FinePoint Centre(s32 x, s32 y) { return {(y << 4) | 8, (x << 4) | 8}; }
    // A slot with direction 0 only (in front of the target), at exactly one tile.
    static RoutingSlot Front()
    {
        RoutingSlot slot;
        slot.flags = 0x1;
        slot.SetDistances(16, 16, 16);
        slot.standWeight = 1;
        return slot;
    }
    RouteRequest Planned(const RoutingSlot& slot)
    {
        RouteRequest request = RoutePlanner::MakeRequest(person, target, &slot);
        RoutePlanner::Plan(request);
        return request;
    }
    // A chair at the centre of the tile, facing that way, solid for people.
    Chair* MakeChair(s16 id, s32 x, s32 y, s16 facing)
    {
        Chair* chair = Place<Chair>(id, kChairType);
        if (!chair)
            return nullptr;
        MadeObject::AllowFloor(chair);
        chair->SetObjectData(1, facing);
        chair->PlaceAt(Centre(x, y), 1, nullptr, -1);
        chair->SetObjectData(8, 0);
        chair->SetObjectData(29, kRoom);
        return chair;
    }
    // Puts the person into the chair: held (posture 1), contained by it, at its position.
    void SitIn(Person* who, Chair* chair)
    {
        *who->GetPosition() = *chair->GetPosition();
        who->SetObjectData(14, 1);
        who->SetObjectData(26, chair->GetObjectId());
        who->SetPersonData(0, 1);
        chair->Seat(who->GetObjectId());
    }

    RoutingPerson* person = nullptr;
    Scripted*      target = nullptr;
};

} // namespace plannertest
