// The door test of opcode 19 through the generic object's dispatcher: where a person must stand (one of
// the door's two rooms, within the limit, within 30 degrees of the door's axis) and which way it must face,
// the person filters, the person that stops the search, and what a missing or wrong door answers.
#include <gtest/gtest.h>

#include "kinanim_double.h"
#include "../navigation/door_fixture.h"
#include "simulator/interpreter/stackframe.h"
#include "simulator/interpreter/treeerrors.h"
#include "../../support/registry_selection_double.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"
#include "interactor_tools.h"

namespace doortest_test {

using doortest::TestDoor;

constexpr s16 kDoorTest = 19;
constexpr s16 kLiteral = WorldObjectImpl::kScopeLiteral;
// Rooms A and B lie on the two sides of the door. Room C is not one of the door's rooms, so a
// person there does not count, however close it stands.
constexpr u16 kRoomA = 1, kRoomB = 2, kRoomC = 3;

// A person whose "a player's own character" answer a test chooses.
class DoorwayPerson : public RecordingPerson {
public:
    // WorldObjectImpl is a virtual base, so the most derived class has to construct it itself. The
    // call that RecordingPerson makes is not used here.
    DoorwayPerson(ObjectType* type, ObjectModuleImpl* module)
        : WorldObjectImpl(type, module), RecordingPerson(type, module)
    {
    }
    // Player -1 asks about any player and 0 about the first. For player 1 the answer is no even
    // when the flag is set.
    bool IsPlayerCharacter(s32 player) override { return own && (player == -1 || player == 0); }

    bool own = false;
};

// A door across the wall between tiles (10, 10), in room A, and (10, 11), in room B, facing along tile y:
// its centre is fine point (176, 168). A generic object runs the test.
class DoorTestPrimitive : public doortest::DoorTest {
protected:
    // A tile is 16 fine units wide. 176 = 11 * 16 is the edge between tiles 10 and 11 along y, and
    // 168 = 10 * 16 + 8 is the middle of tile 10 along x. A positive first offset therefore leads
    // into room B and a negative one into room A.
    static constexpr s32 kCentreFirst = 176, kCentreSecond = 168;

    void SetUp() override
    {
        DoorTest::SetUp();
        std::tie(door, partner) = MakeDoorPair(30, 10, 10, kRoomA, kRoomB);
        ASSERT_NE(door, nullptr);
        ASSERT_NE(partner, nullptr);
        // Direction 0 puts the door's axis along the first coordinate, on which the offsets in the
        // tests rely.
        door->SetObjectData(1, 0);
        runner = new WorldObjectImpl(TypeWith({}), &module);
        ASSERT_EQ(module.AddObject(runner, 1, 1), 1);
        runner->InitAfterCreate();
        // The primitive is run on the top frame, so the runner needs one, even without arguments
        // or locals.
        StackFrame header;
        header.SetCounts(0, 0);
        ASSERT_NE(runner->GetStack().Push(header, nullptr, 0), nullptr);
        personType = AddType({.typeId = 0x200, .kind = 2});
    }
    void TearDown() override
    {
        // The selections and the tools are global and may refer to people of this test, so they
        // are dropped before the base fixture tears down the module.
        for (s32 player : {0, 1}) {
            RegistrySelection::SetPlayerSelection(player, nullptr);
        }
        interactor_tools::ShutdownTools();
        DoorTest::TearDown();
    }

    // A person in the room at (first, second) fine units from the door's centre, facing the direction.
    DoorwayPerson* Stand(s32 id, u16 room, s32 first, s32 second, s32 direction)
    {
        DoorwayPerson* person = new DoorwayPerson(personType, &module);
        EXPECT_NE(module.AddObject(person, id, 1), 0);
        person->InitAfterCreate();
        EXPECT_NE(AnimDouble(person), nullptr);
        Move(person, room, first, second, direction);
        return person;
    }
    // The position is written directly and the room is set apart from it, so a case can put a
    // person right in front of the door and still in room C.
    static void Move(DoorwayPerson* person, u16 room, s32 first, s32 second, s32 direction)
    {
        person->SetObjectData(29, s16(room));
        person->UpdateRoom();
        person->SetObjectData(1, s16(direction));
        *person->GetPosition() = FinePoint{kCentreFirst + first, kCentreSecond + second};
        // The controller's angle is set along with the direction, because the door test takes the
        // facing from the controller. With the direction alone, a moved person would keep its old
        // facing.
        if (KinAnimDouble* controller = AnimDouble(person))
            controller->SetFacingAngle(KinAnimControllerBase::GetFacingAngle(direction));
    }

    // The test on the door under that id with the filter, temp 0 the limit: the primitive's answer.
    s64 Ask(s16 doorId = 30, u8 filter = 0, s16 limit = 0)
    {
        runner->SetDefaultArgument(0, limit);
        // An error left by an earlier call would otherwise show up in the checks after this one.
        runner->ClearErrorCode();
        // Word 1 holds the scope of the door's id in its high byte and the filter in its low byte.
        // With the literal scope, word 0 is the id itself.
        const s16 operands[4] = {doorId, s16(u16((kLiteral << 8) | filter)), 0, 0};
        return runner->ExecutePrimitive(runner->GetTopFrame(), kDoorTest, operands);
    }

    TestDoor*        door = nullptr;
    TestDoor*        partner = nullptr;
    WorldObjectImpl* runner = nullptr;
    ObjectType*      personType = nullptr;
};

// ---- Where the person stands and which way it faces --------------------------------------------------------

TEST_F(DoorTestPrimitive, APersonCountsInFrontOfTheDoorFacingIt)
{
    // Directions go in steps of 45 degrees, and 0 looks towards smaller first coordinates, which
    // is towards the door from room B. Offset (20, 8) is atan(8/20), about 22 degrees off the
    // axis, and (20, 14) about 35. Both are within the default limit of 28 (distances of about
    // 21.5 and 24.4), so the angle alone decides. Up to 5 units from the centre neither the axis
    // nor the facing matters, but from 6 on they do. A limit of 0 stands for the default, while a
    // negative one rules out even a person 3 units away.
    struct Case {
        const char* what;
        u16         room;
        s32         first, second;   // from the door's centre
        s32         direction;
        s16         limit;
        s64         result;
    } cases[] = {
        {"room B side, facing the door", kRoomB, 20, 0, 0, 0, 1},
        {"room A side, facing the door", kRoomA, -20, 0, 4, 0, 1},
        {"facing away", kRoomB, 20, 0, 4, 0, 0},
        {"facing along the wall", kRoomB, 20, 0, 2, 0, 0},
        {"facing 45 degrees off", kRoomB, 20, 0, 1, 0, 0},
        {"another room", kRoomC, 20, 0, 0, 0, 0},
        {"beside the door", kRoomB, 0, 20, 6, 0, 0},
        {"22 degrees off the axis", kRoomB, 20, 8, 0, 0, 1},
        {"35 degrees off the axis", kRoomB, 20, 14, 0, 0, 0},
        {"at the default limit of 28", kRoomB, 28, 0, 0, 0, 1},
        {"beyond the default limit", kRoomB, 29, 0, 0, 0, 0},
        {"within a limit of 40", kRoomB, 39, 0, 0, 40, 1},
        {"beyond a limit of 10", kRoomB, 11, 0, 0, 10, 0},
        {"5 from the centre, facing away", kRoomB, 5, 0, 4, 0, 1},
        {"5 from the centre, beside it", kRoomA, 0, -5, 6, 0, 1},
        {"6 from the centre, facing away", kRoomB, 6, 0, 4, 0, 0},
        {"a negative limit", kRoomB, 3, 0, 0, -1, 0},
    };
    DoorwayPerson* person = Stand(40, kRoomC, 0, 0, 0);
    for (const Case& c : cases) {
        Move(person, c.room, c.first, c.second, c.direction);
        EXPECT_EQ(Ask(30, 0, c.limit), c.result) << c.what;
        // A person who does not count is an ordinary answer of 0 and must not leave an error code.
        EXPECT_EQ(runner->GetErrorCode(), 0) << c.what;
    }
}

TEST_F(DoorTestPrimitive, TheDoorCanBeAskedThroughEitherPart)
{
    Stand(40, kRoomB, 20, 0, 0);
    EXPECT_EQ(Ask(30), 1);
    // The partner gets the same direction as the door, so both questions are about the same axis.
    partner->SetObjectData(1, 0);
    EXPECT_EQ(Ask(31), 1);
}

TEST_F(DoorTestPrimitive, TheFacingComesFromTheAnimationController)
{
    DoorwayPerson* person = Stand(40, kRoomB, 20, 0, 4);   // its direction faces away
    // Controller and direction now disagree. If the direction were used, the answer would be 0, as
    // for any person 20 units away with its back to the door.
    AnimDouble(person)->SetFacingAngle(KinAnimControllerBase::GetFacingAngle(0));
    EXPECT_EQ(Ask(), 1);
}

TEST_F(DoorTestPrimitive, TheFirstCountingPersonAnswersInTheModulesOrder)
{
    // The first person fails by its room and the second by its facing, so the search has to go on
    // past people who do not count.
    Stand(40, kRoomC, 20, 0, 0);
    Stand(41, kRoomB, 20, 0, 4);
    Stand(42, kRoomA, -20, 0, 4);
    EXPECT_EQ(Ask(), 1) << "the third person counts";
}

// ---- Filters and the person that stops the search ----------------------------------------------------------

TEST_F(DoorTestPrimitive, TheFilterChoosesWhichPeopleAreLookedAt)
{
    DoorwayPerson* own = Stand(40, kRoomB, 20, 0, 0);
    own->own = true;
    DoorwayPerson* visitor = Stand(41, kRoomA, -20, 0, 4);

    struct Case {
        const char* what;
        u8          filter;
        bool        ownCounts, visitorCounts;
        s64         result;
    } cases[] = {
        {"everybody", 0, true, true, 1},
        {"filter 4 is everybody", 4, false, true, 1},
        {"a player's own: only the own one", 2, true, false, 1},
        {"a player's own, which does not count", 2, false, true, 0},
        {"not a player's own: only the visitor", 1, false, true, 1},
        {"not a player's own, which does not count", 1, true, false, 0},
    };
    // At 60 units a person is beyond the default limit of 28 but keeps its room and facing, so
    // distance alone switches it off. Where just one of the two counts, the answer tells whether
    // the filter let that one through.
    for (const Case& c : cases) {
        *own->GetPosition() = FinePoint{kCentreFirst + (c.ownCounts ? 20 : 60), kCentreSecond};
        *visitor->GetPosition() = FinePoint{kCentreFirst - (c.visitorCounts ? 20 : 60), kCentreSecond};
        EXPECT_EQ(Ask(30, c.filter), c.result) << c.what;
    }
}

TEST_F(DoorTestPrimitive, FilterThreeTakesOnlyAPersonAPlayerDirectsWithAnIdleTool)
{
    // The person would count without a filter, so each 0 below comes from filter 3. The steps meet
    // its conditions one at a time: selected, then a tool of the right kind, then that tool idle
    // in its stop mode.
    DoorwayPerson* person = Stand(40, kRoomB, 20, 0, 0);
    interactor_tools::ResetTools();
    EXPECT_EQ(Ask(30, 3), 0) << "nobody selected";
    RegistrySelection::SetPlayerSelection(1, person);
    EXPECT_EQ(Ask(30, 3), 0) << "selected, but player 2 has no tool";
    // Players are numbered from 0 here, so 1 is the second player, the same one that has the
    // person selected.
    ASSERT_NE(interactor_tools::Activate(1, kInteractorWall), nullptr);
    EXPECT_EQ(Ask(30, 3), 0) << "a tool of another kind";
    DirectControlTool* tool = interactor_tools::Activate<DirectControlTool>(1, kInteractorDirect);
    ASSERT_NE(tool, nullptr);
    tool->mode = DirectControlTool::kModeStop;
    EXPECT_EQ(Ask(30, 3), 1);
    tool->mode = DirectControlTool::kModeJump;
    EXPECT_EQ(Ask(30, 3), 0) << "the tool is busy";
}

TEST_F(DoorTestPrimitive, APersonWithFlagFourStopsTheSearch)
{
    // People are met in the order 40, 41, 42. The first and last stand in room C and could not
    // count themselves, so any effect they have comes from their flags.
    DoorwayPerson* early = Stand(40, kRoomC, 0, 0, 0);
    Stand(41, kRoomB, 20, 0, 0);
    DoorwayPerson* late = Stand(42, kRoomC, 0, 0, 0);
    late->SetPersonData(74, 0x4);
    EXPECT_EQ(Ask(), 1) << "met after the counting person";
    // 0x3 | 0x8 is 0xB, which sets all of the low four bits except 0x4.
    early->SetPersonData(74, 0x3 | 0x8);
    EXPECT_EQ(Ask(), 1) << "other flags do not stop it";
    early->SetPersonData(74, 0x4);
    EXPECT_EQ(Ask(), 0) << "met before the counting person";
    // Filter 1 passes over a player's own character, so an answer of 0 means that the flag is
    // looked at before the filter.
    early->own = true;
    EXPECT_EQ(Ask(30, 1), 0) << "it stops the search even where the filter would pass it over";
}

// ---- The door itself ---------------------------------------------------------------------------------------

TEST_F(DoorTestPrimitive, NoObjectStopsTheTickWithoutAnErrorCode)
{
    // Someone stands where a door would count them, so the -1 can only come from the missing
    // object. It also differs from the 0 for an existing object that is no usable door.
    Stand(40, kRoomB, 20, 0, 0);
    TreeErrorFlag = 0;
    EXPECT_EQ(Ask(99), -1);
    EXPECT_EQ(Ask(0), -1);
    EXPECT_EQ(runner->GetErrorCode(), 0);
    EXPECT_EQ(TreeErrorFlag, 0u);
    EXPECT_FALSE(runner->TestFlags(TreeErrors::kFlagTreeError));
}

TEST_F(DoorTestPrimitive, OnlyAPortalWithItsOtherPartCanCount)
{
    Stand(40, kRoomB, 20, 0, 0);
    RecordingObject* chair = MakeThing(60, 10, 12, kRoomB);
    EXPECT_EQ(Ask(60), 0) << "not a portal";
    // The lone door is moved to the centre of the real one, in front of the person, so the
    // geometry fits and what it lacks is the other part.
    TestDoor* lone = MakeDoor(61, 12, 10, kRoomB);
    *lone->GetPosition() = FinePoint{kCentreFirst, kCentreSecond};
    EXPECT_EQ(Ask(61), 0) << "a portal without its other part";
    // Door 30 answered 1 for a person standing like this in the tests above. Changing its partner
    // alone turns that into 0.
    partner->doorPart = false;
    EXPECT_EQ(Ask(30), 0) << "the other part is not a door part";
    EXPECT_NE(chair, nullptr);
}

TEST_F(DoorTestPrimitive, TheDoorsIdComesThroughItsOperand)
{
    Stand(40, kRoomB, 20, 0, 0);
    // Word 0 is now the number of a temp and not an id: temp 3 holds 30, which leads to the same
    // door.
    runner->SetDefaultArgument(3, 30);
    const s16 throughTemp[4] = {3, s16(WorldObjectImpl::kScopeTemp << 8), 0, 0};
    EXPECT_EQ(runner->ExecutePrimitive(runner->GetTopFrame(), kDoorTest, throughTemp), 1);
    // Temp 9 cannot be read, so the failure comes before any door is looked up. The result is -1
    // as for a missing object, but here an error code is left behind.
    const s16 badTemp[4] = {9, s16(WorldObjectImpl::kScopeTemp << 8), 0, 0};
    EXPECT_EQ(runner->ExecutePrimitive(runner->GetTopFrame(), kDoorTest, badTemp), -1);
    EXPECT_EQ(runner->GetErrorCode(), 2) << "the operand's own error";
}

} // namespace doortest_test
