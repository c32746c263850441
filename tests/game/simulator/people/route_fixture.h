// A lot for the route-request and step-aside tests: the operand fixture's files with a step-aside marker type
// (1988, interaction 3 repeatable), a seat type whose pass-through and exit trees are entries 26 and 27 of
// its event table, the three named route trees of the person's files and two goto trees, a room manager
// whose first 16 x 16 tiles are room 5, a room scorer that knows room 5, a clock a test sets, and persons
// that may route (object data 8 bit 8) with their drawn characters ready. The route search is the test's
// steering (the planner's seam) unless a test takes it out; it and the camera followers are reset around
// each test.
#pragma once

#include "kin_double.h"
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "../../support/interaction_builders.h"
#include "../../support/room_builders.h"
#include "../objects/operand_fixture.h"
#include "camera/lotcamera.h"
#include "lot/arrayhooks.h"
#include "simulator/action.h"
#include "simulator/navigation/door.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/navigation/routeplanner.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/people/personkin.h"
#include "interactor_tools.h"
#include "interactors/interactormanager.h"

namespace routetest {

using namespace optest;

constexpr u32 kMarkerType = 1988;
constexpr u32 kSeatType = 0x7EE50030;
constexpr s16 kMarkerTable = 40;
constexpr s32 kStepAside = 3;
constexpr s32 kOtherInteraction = 4;
constexpr s16 kAskTree = 4110;
constexpr s16 kWaitTree = 4111;
constexpr s16 kFeedbackTree = 4112;
constexpr s16 kSeatPassTree = 4113;
constexpr s16 kSeatExitTree = 4114;
constexpr s16 kGotoTree = 4115;          // kGotoRoutingSlot to the stack object's slot 0, with feedback
constexpr s16 kQuietGotoTree = 4116;     // the same without feedback
constexpr s16 kGotoRoutingSlot = 45;
constexpr s16 kDoorTree = 4117;
constexpr u32 kDoorLeadType = 0x7EE50040;      // a door part leading its door (tile offset 0, 0)
constexpr u32 kDoorPartnerType = 0x7EE50050;   // the part one tile further in y
constexpr s16 kRoom = 5;
constexpr s16 kRoutingBit = 0x8;

// What a test makes the route search answer in place of the region search: routes to answer in turn (a
// straight line from the person to its goal point when none is queued), no route at all, the waypoints, the
// failure reason and detail to leave in a request whose search fails; it counts the plans and searches.
struct Steering {
    bool                                 noRoute = false;
    std::deque<std::vector<RoutePoint>>  routes;
    std::vector<RouteWaypoint>           waypoints;
    s32                                  currentWaypoint = -1;
    s32                                  failureReason = 0;
    s16                                  failureDetail = 0;
    u32                                  plans = 0;
    u32                                  searches = 0;
};
inline Steering& Steer()
{
    static Steering steering;
    return steering;
}

// The straight line's goal point: the target's position moved the slot's optimal distance towards its first
// allowed direction (bit d means (target facing + d) mod 8).
inline FinePoint GoalPoint(const RouteRequest& request)
{
    const FinePoint target = *request.target->GetPosition();
    const u32 bits = request.goal.flags & RoutingSlot::kDirectionBits;
    if (bits == 0)
        return target;
    s32 d = 0;
    while (!(bits & (1u << d)))
        ++d;
    const FinePoint step = RouteDirectionStep(request.target->GetImpl()->GetObjectData(1) + d);
    const s32 distance = request.goal.optimalDistance;
    return {target.first + step.first * distance / 16, target.second + step.second * distance / 16};
}

inline void SteeredPlan(RouteRequest&) { ++Steer().plans; }

inline bool SteeredSearch(RouteRequest& request, std::vector<RoutePoint>& points)
{
    Steering& steering = Steer();
    ++steering.searches;
    points.clear();
    if (steering.noRoute || !request.person || !request.target) {
        if (request.failureReason == 0 || request.failureReason == 1)   // none, or the request's mark
            request.failureReason = steering.failureReason;
        request.failureDetail = steering.failureDetail;
        return false;
    }
    if (!steering.routes.empty()) {
        points = steering.routes.front();
        steering.routes.pop_front();
    } else {
        const FinePoint from = *request.person->GetPosition();
        const FinePoint to = GoalPoint(request);
        points.push_back({from.first, from.second});
        points.push_back({to.first, to.second});
    }
    request.waypoints = steering.waypoints;
    request.currentWaypoint = steering.currentWaypoint;
    return true;
}

// The steering installed as the planner's seam (the real planning runs, the search is the test's), or
// taken out (the real search runs).
inline void SteerRoutes(bool on)
{
    Steer() = Steering{};
    RoutePlanner::SetSeam(on ? RoutePlanner::Seam{&SteeredSearch, &SteeredPlan} : RoutePlanner::Seam{});
}

// The simulation clock, set by the test.
class TestClock : public WorldGlobals {
public:
    u32 GetTickCount() const override { return tick; }
    u32 tick = 1;
};

// A person whose primitive 200 a test scripts (yield when nothing is scripted), so that the trees the route
// pushes onto it run and return as the test says.
class RoutingPerson : public Person {
public:
    // The person's generic object is a virtual base: this class, the most derived one, makes it.
    RoutingPerson(ObjectType* type, ObjectModuleImpl* module) : WorldObjectImpl(type, module), Person(type, module) {}

    s64 ExecutePrimitive(StackFrame* frame, s16 opcode, const s16 operands[4]) override
    {
        if (opcode != kScriptedOpcode)
            return Person::ExecutePrimitive(frame, opcode, operands);
        if (answers.empty())
            return kResultYield;
        const s64 answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<s64> answers;
};

// A door part whose passage tree (event entry 15) is the fixture's door tree.
class RouteDoor : public Door {
public:
    RouteDoor(ObjectType* type, IMultiTileObject* lead, ObjectModuleImpl* module)
        : WorldObjectImpl(type, module), Door(type, lead, module)
    {
    }
    s16 GetTypeAttribute(s32 n) override { return n == 15 ? kDoorTree : Door::GetTypeAttribute(n); }
};

// An object the module makes: what the object data of the marker type gives its objects, the fixture gives
// every object the module makes: it may stand on an indoor tile (data field 42 bit 0x1) and on the floor
// (data field 4 bit 0x1), and people may overlap it (data field 8 bit 0x10).
class MadeObject : public Scripted {
public:
    using Scripted::Scripted;

    void ResetState(bool tickNow) override
    {
        Scripted::ResetState(tickNow);
        SetObjectData(kFieldPlacement, s16(GetObjectData(kFieldPlacement) | kIndoors));
        SetObjectData(8, s16(GetObjectData(8) | 0x10));
        SetObjectData(kFieldSlotKinds, 1);
    }
    // What every object that stands on the floor needs: floor kind 1 allowed, indoor tiles allowed.
    static void AllowFloor(WorldObjectImpl* object)
    {
        object->SetObjectData(kFieldSlotKinds, 1);
        object->SetObjectData(kFieldPlacement, s16(object->GetObjectData(kFieldPlacement) | kIndoors));
    }

    static constexpr s32 kFieldPlacement = 42;
    static constexpr s16 kIndoors = 0x1;
    static constexpr s32 kFieldSlotKinds = 4;
};

class RouteFixture : public OperandFixture {
protected:
    std::vector<treetest::Tree> ExtraTrees() override
    {
        using treetest::Node;
        using treetest::Tree;
        return {Tree(kAskTree, {Node(kScriptedOpcode)}, "sg_route ask to move animation"),
                Tree(kWaitTree, {Node(kScriptedOpcode)}, "sg_route waiting animation"),
                Tree(kFeedbackTree, {Node(kScriptedOpcode)}, "gl_route failure feedback").Arguments(4),
                Tree(kSeatPassTree, {Node(kScriptedOpcode)}), Tree(kSeatExitTree, {Node(kScriptedOpcode)}).Arguments(4),
                Tree(kGotoTree, {Node(kGotoRoutingSlot, 254, 255, 0, 1, 0, 0)}),
                Tree(kQuietGotoTree, {Node(kGotoRoutingSlot, 254, 255, 0, 1, 0x0100, 0)}),
                Tree(kDoorTree, {Node(kScriptedOpcode)})};
    }
    void AdjustKins(objtest::Kins& kins) override
    {
        auto& own = kins.sources[treetest::kPrivateFile];
        objtest::Definition marker{kMarkerType, 10, 4};
        marker.halves = {{14, u16(kMarkerTable)}};
        own.definitions.push_back(marker);
        own.definitions.push_back(objtest::Definition{kSeatType, 11, 4});
        // Portals (category 8) of one tile, in a wall of pattern 5: words 10 (group), 11 (tile offset), 46.
        objtest::Definition lead{kDoorLeadType, 12, 8};
        lead.halves = {{20, 1}, {22, 0}, {92, 5}};
        objtest::Definition partner{kDoorPartnerType, 13, 8};
        partner.halves = {{20, 1}, {22, 0x0001}, {92, 5}};
        own.definitions.push_back(lead);
        own.definitions.push_back(partner);
        std::vector<s16> seatEvents(30, 0);
        seatEvents[26] = kSeatPassTree;
        seatEvents[27] = kSeatExitTree;
        own.functions.push_back({11, seatEvents});
        own.extra = [](objtest::Area& image, u32 record) {
            objtest::EntrySpec step;
            step.id = s16(kStepAside);
            step.name = u"Step aside";
            step.flags = 0x8;   // repeatable
            objtest::EntrySpec other = step;
            other.id = s16(kOtherInteraction);
            other.name = u"Other";
            objtest::AddInteractions(image, record, {{kMarkerTable, 0, 0, {step, other}}});
        };
    }

    void SetUp() override
    {
        OperandFixture::SetUp();
        gWorldGlobals = &clock;
        InstallArrayAllocator();
        gRoomManager = &rooms;
        ObjectModuleImpl::ObjectMakers makers;
        makers.generic = [](ObjectType* type, ObjectModuleImpl* owner) -> WorldObjectImpl* {
            return new MadeObject(type, owner);
        };
        ObjectModuleImpl::SetObjectMakers(makers);
        SteerRoutes(true);
        interactor_tools::ResetTools();
        LotCamera::sFollowedPersons[0] = LotCamera::sFollowedPersons[1] = nullptr;
        ASSERT_NE(scorer.GetOrCreateRoom(u16(kRoom)), nullptr);
        for (s32 x = 0; x < 16; ++x)   // placing an object takes the room of its tile
            for (s32 y = 0; y < 16; ++y)
                rooms.SetRoomId(TileLocation(x, y, 1), u16(kRoom));
        Action::SetUniqueIdCounter(0);
    }
    void TearDown() override
    {
        SteerRoutes(false);
        interactor_tools::ResetTools();
        LotCamera::sFollowedPersons[0] = LotCamera::sFollowedPersons[1] = nullptr;
        gRoomManager = nullptr;
        ObjectModuleImpl::SetObjectMakers(ObjectModuleImpl::ObjectMakers{});
        OperandFixture::TearDown();
    }

    // A person that may route, standing at the fine point in room 5, its character ready, running its own
    // loop tree.
    RoutingPerson* MakePerson(s16 id, FinePoint at)
    {
        RoutingPerson* person = Place<RoutingPerson>(id, kPersonType);
        if (!person)
            return nullptr;
        person->Init();
        person->PlaceAt(at, 1, nullptr, -1);
        person->SetObjectData(8, kRoutingBit);
        MadeObject::AllowFloor(person);
        person->SetObjectData(29, kRoom);
        KinDoubleOf(person->GetKin())->ready = true;
        PushFrame(person, id, {}, 0, source);
        return person;
    }
    Scripted* MakeObject(s16 id, FinePoint at, u32 typeId = kPlainType)
    {
        Scripted* object = Place(id, typeId);
        MadeObject::AllowFloor(object);
        // People may overlap it, so that a goal spot on it (a slot without sides) can be planned.
        object->SetObjectData(8, s16(object->GetObjectData(8) | 0x10));
        object->PlaceAt(at, 1, nullptr, -1);
        object->SetObjectData(29, kRoom);
        return object;
    }

    // A door from room a (its lead at the centre of tile (x, y)) to room b (one tile further in y).
    std::pair<RouteDoor*, RouteDoor*> MakeDoorPair(s16 id, s32 x, s32 y, u16 a, u16 b)
    {
        RouteDoor* lead = MakeDoorPart(id, kDoorLeadType, nullptr, x, y, a);
        RouteDoor* partner = MakeDoorPart(s16(id + 1), kDoorPartnerType, lead, x, y + 1, b);
        lead->UpdatePartOffsets();
        return {lead, partner};
    }
    RouteDoor* MakeDoorPart(s16 id, u32 typeId, RouteDoor* lead, s32 x, s32 y, u16 room)
    {
        RouteDoor* door = new RouteDoor(TypeOf(typeId), lead, &module);
        EXPECT_EQ(module.AddObject(door, id, 1), id);
        door->InitAfterCreate();
        door->SetObjectData(4, 1);
        door->SetObjectData(42, 0x3);
        door->SetObjectData(13, 1);
        door->SetObjectData(29, s16(room));
        *door->GetPosition() = {(y << 4) | 8, (x << 4) | 8};
        return door;
    }

    // The step-aside markers on the lot.
    std::vector<WorldObjectImpl*> Markers()
    {
        std::vector<WorldObjectImpl*> markers;
        for (WorldObjectImpl* object = module.GetFirstObject(); object; object = object->GetNextObject())
            if (object->GetObjectType() && object->GetObjectType()->GetTypeId() == kMarkerType)
                markers.push_back(object);
        return markers;
    }
    // Pushes a goto tree onto the person towards the object's routing slot 0.
    void PushGoto(Person* person, WorldObjectImpl* target, s16 tree = kGotoTree)
    {
        StackFrame header;
        header.SetTreeId(tree);
        header.SetStackObject(target->GetObjectId());
        header.SetTreeSource(source);
        person->GetStack().Push(header, nullptr, 0);
    }
    // One tick of the person's trees: 1 when it yielded, 0 when it stopped.
    s32 Tick(Person* person)
    {
        ++clock.tick;
        return person->WorldObjectImpl::RunTick(clock.tick);
    }
    // Queues an action of the interaction on the first marker made for it.
    bool QueueOn(Person* person, WorldObjectImpl* target, s32 interaction)
    {
        Action action(person, target, interaction, 30);
        return person->QueueAction(&action);
    }

    TestClock   clock;
    RoomScorer  scorer;
    roomtest::GridStorage gridStorage;   // before the room manager, which takes its grids at once
    RoomManager rooms;
};

} // namespace routetest
