// The person operations for control, pairing and relationships: who may direct a person, the family flag
// store, the relationship values of the neighbour record and their daily drift, the pairing helpers of social
// mode, the player's menu, the first action's name and the route dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinanim_double.h"
#include "../../support/append_capture.h"
#include "person_fixture.h"
#include "simulator/primitives/locationsearch.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/people/personkin.h"
#include "interactor_tools.h"
#include "interactors/interactormanager.h"
#include "simulator/world/gameflowflags.h"

namespace personoperations_test {

using persontest::PersonTest;

// Builds small neighbourhoods of persons and checks what the person operations return, store and
// leave untouched. The fixture owns the neighbourhood and publishes it through a global pointer,
// and a person reaches its record, and from there its family and relationship table, through the
// neighbour id it carries. The game flow flags, the players' tools and the menu hook are shared
// state too, so they are put back around the tests. Many tests run one call several times while
// changing a single condition, so the order of their steps matters.
constexpr u32 kFamilyOneType = 0x310;
constexpr u32 kOtherFamilyType = 0x311;
constexpr u32 kLoneType = 0x312;

class PersonOperationsTest : public PersonTest {
protected:
    void SetUp() override
    {
        PersonTest::SetUp();
        gNeighborhood = &hood;
        gGameFlowFlags = GameFlowFlags{};
        interactor_tools::ResetTools();
    }
    // The neighbourhood is emptied while the global still points to it, and the pointer is dropped
    // before the fixture, which holds the neighbourhood by value, is destroyed. The hook must go
    // as well, or a later test would still call this file's recorder.
    void TearDown() override
    {
        gGameFlowFlags = GameFlowFlags{};
        interactor_tools::ResetTools();
        LocationSearch::SetCloseActionMenuHook(nullptr);
        hood.Clear();
        gNeighborhood = nullptr;
        PersonTest::TearDown();
    }

    // A person with a neighbour record of its own type, in the family (none: no family).
    Person* MakeMember(s16 id, u32 typeId, Family* family)
    {
        ObjectType* type = AddType({.typeId = typeId, .kind = 2});
        Neighbor* neighbor = hood.AddNeighborForType(type);
        EXPECT_NE(neighbor, nullptr);
        if (family) {
            EXPECT_EQ(hood.AddFamilyMember(neighbor, family), 0);
        }
        Person* person = MakePerson(id, typeId);
        // This id is the only link from the person to its record. A person made without this step
        // behaves like one that has no neighbour record.
        person->SetPersonNeighborId(neighbor->GetId());
        return person;
    }

    Neighborhood hood;
};

// ---- Control ---------------------------------------------------------------------------------------------

TEST_F(PersonOperationsTest, WhoMayDirectAPersonFollowsItsFamilyTheOwnCharactersAndThePlayerMask)
{
    Family* one = hood.CreateFamily();
    Family* two = hood.CreateFamily();
    ASSERT_TRUE(one && two);
    // The control rules and the flag store name a family by its number, so the test depends on the
    // first family created getting number 1.
    ASSERT_EQ(one->GetNumber(), 1);
    Person* member = MakeMember(1, kFamilyOneType, one);   // of the family the players control
    Person* other = MakeMember(2, kOtherFamilyType, two);
    Person* lone = MakePerson(3, kLoneType);               // no neighbour record
    member->SetPersonData(Person::kFieldPlayerMask, 0);
    other->SetPersonData(Person::kFieldPlayerMask, 1);     // player 0 only
    lone->SetPersonData(Person::kFieldPlayerMask, 3);

    struct Case {
        Person* person;
        s32     player;
        bool    expected;
    };
    auto check = [](const char* what, const std::vector<Case>& cases) {
        for (const Case& c : cases)
            EXPECT_EQ(c.person->IsControllable(c.player), c.expected) << what << ", player " << c.player;
    };
    // The member passes for both players although its mask is 0, because family 1 is enough. The
    // other person's mask of 1 has only bit 0 set, so player 0 passes and player 1 fails. The lone
    // person fails even with mask 3: without a record the mask does not help. Player -1 asks
    // without naming a player.
    check("family 1 and the mask", {{member, -1, true}, {member, 0, true}, {member, 1, true}, {other, -1, true},
                                    {other, 0, true}, {other, 1, false}, {lone, -1, false}, {lone, 0, false}});

    // Player 2's own character is the member: player 1 (index 0) may not direct it.
    gGameFlowFlags.currentFamily = 1;
    // Together with the current family 1, index 0 picks the first person added to that family,
    // which is the member. The reference has no effect until the two-player flag is set below.
    gGameFlowFlags.playerRef[1].index = 0;
    gGameFlowFlags.playerRefSet[1] = 1;
    EXPECT_FALSE(member->IsPlayerCharacter(1)) << "a one-player game has no second player";
    gGameFlowFlags.twoPlayer = 1;
    EXPECT_TRUE(member->IsPlayerCharacter(1));
    EXPECT_TRUE(member->IsPlayerCharacter(-1));
    EXPECT_FALSE(member->IsPlayerCharacter(0));
    // Player 0 could direct the member in the first check and now cannot, though neither its
    // family nor its mask has changed.
    check("the other player's own character", {{member, 0, false}, {member, 1, true}, {member, -1, true}});

    // Being away outranks ownership: even player 1, whose own character this is, is refused. The
    // field is reset afterwards so that the next check sees the switch alone.
    member->SetObjectData(34, 1);   // away
    check("away", {{member, -1, false}, {member, 1, false}});
    member->SetObjectData(34, 0);

    // With the game-mode switch on and no world manager, only the mask counts.
    gGameFlowFlags.scenarioA = 1;
    // The results turn round for two persons: the member, with mask 0, loses the control its
    // family gave it, and the lone person, with mask 3, gains control without a record.
    check("game-mode switch", {{member, -1, false}, {other, 0, true}, {other, 1, false}, {lone, 1, true}});
}

TEST_F(PersonOperationsTest, TheFlagStoreCallAsksTheFamilyOfTheSelector)
{
    Family* one = hood.CreateFamily();
    Person* member = MakeMember(1, kFamilyOneType, one);
    Person* lone = MakePerson(2, kLoneType);
    EXPECT_EQ(member->CallFlagStore(1), 1);
    EXPECT_EQ(lone->CallFlagStore(1), 0);
    EXPECT_EQ(member->CallFlagStore(7), 0) << "no such family";
}

// ---- Relationships ---------------------------------------------------------------------------------------

TEST_F(PersonOperationsTest, ARelationshipIsValueOneOfTheListScaledToTwoToThe31)
{
    Person* a = MakeMember(1, kFamilyOneType, nullptr);
    Person* b = MakeMember(2, kOtherFamilyType, nullptr);
    // The table belongs to a's record and is keyed by b's neighbour id, so what is read here is
    // a's view of b.
    RelationshipTableInterface* table = hood.GetNeighborById(a->GetPersonNeighborId())->GetRelationships();
    const u32 key = u32(b->GetPersonNeighborId());

    EXPECT_EQ(a->GetRelationshipTo(b), 0.0f);
    EXPECT_EQ(table->Count(key), 2) << "the read leaves a two-value list";
    // The stored word is value / 100 x 2^31 in two's complement: 50 gives 0x40000000, and -25
    // gives -0x20000000, which reads 0xE0000000 as unsigned. -100 fits exactly as the lowest
    // signed value, so only the positive end loses one unit, and that loss vanishes when the word
    // is read back as an f32.
    struct Case {
        f32 set;
        u32 stored;
        f32 read;
    } cases[] = {
        {50.0f, 0x40000000u, 50.0f},
        {-25.0f, 0xE0000000u, -25.0f},
        {-100.0f, 0x80000000u, -100.0f},
        {100.0f, 0x7FFFFFFFu, 100.0f},   // 2^31 does not fit: the top value
        {250.0f, 0x7FFFFFFFu, 100.0f},
        {-300.0f, 0x80000000u, -100.0f},
    };
    for (const Case& c : cases) {
        a->SetRelationshipTo(b, c.set);
        EXPECT_EQ(table->Get(key, 1), c.stored) << c.set;
        EXPECT_FLOAT_EQ(a->GetRelationshipTo(b), c.read) << c.set;
    }
    EXPECT_EQ(table->Count(key), 2);

    Person* c = MakeMember(3, kLoneType, nullptr);
    const u32 third = u32(c->GetPersonNeighborId());
    table->Set(third, 0, 3);   // a one-value list grows to two when written, keeping value 0
    a->SetRelationshipTo(c, 10.0f);
    EXPECT_EQ(table->Get(third, 0), 3u);
    EXPECT_EQ(table->Count(third), 2);

    Person* stranger = MakePerson(4, 0x320);   // no record: nothing to read or write
    EXPECT_EQ(stranger->GetRelationshipTo(a), 0.0f);
    stranger->SetRelationshipTo(a, 40.0f);
    EXPECT_EQ(a->GetRelationshipTo(stranger), 0.0f);
}

TEST_F(PersonOperationsTest, TheInterestIncrementMovesEachRelationshipTowardsItsGoalAndNeverBeyond)
{
    Person* person = MakeMember(1, kFamilyOneType, nullptr);
    RelationshipTableInterface* table = hood.GetNeighborById(person->GetPersonNeighborId())->GetRelationships();
    // 0.007 x 2^31 is 15032385.5, cut to a whole number. The two goals carry f32 rounding: 0.175 x
    // 2^31 is about 375809638, but floats of that size lie 32 apart, which gives 375809632. The
    // top goal is 0.35 x 2^31, rounded in the same way to a multiple of 64.
    const s32 step = 15032385;           // 0.7 of 100, scaled to 2^31
    const s32 middleGoal = 375809632;    // daily 45: (25 / 50 x 0.35) x 2^31
    const s32 topGoal = 0x2CCCCCC0;
    // Value 0 of a list (daily) selects the goal and value 1 (current) moves towards it. Below 20
    // the goal is 0, and from 20 it rises as (daily - 20) / 50 x 0.35, so 70 already reaches the
    // top goal that 71 and 90 use. A distance shorter than one step lands on the goal: 5000000 is
    // less than 15032385, so it becomes 0.
    struct Case {
        s32 daily;
        s32 current;
        s32 expected;
    } cases[] = {
        {10, 100000000, 100000000 - step},    // goal 0, from above
        {19, -100000000, -100000000 + step},  // goal 0, from below
        {10, 5000000, 0},                     // within a step: the goal
        {20, 1, 0},                           // 20 is the first daily value of the middle rule: goal 0
        {45, middleGoal + 3 * step, middleGoal + 2 * step},
        {45, middleGoal - 10, middleGoal},
        {70, 0, step},
        {71, topGoal - 1000, topGoal},
        {90, 0x7FFFFFFF, 0x7FFFFFFF - step},
    };
    // The keys need no neighbour behind them. The nine cases take 100 to 108, which leaves id at
    // 109 for the one-value list; the checking loop counts up the same way, so the final count
    // looks at 109 again.
    u32 id = 100;
    for (const Case& c : cases) {
        table->Set(id, 0, u32(c.daily));
        table->Set(id, 1, u32(c.current));
        ++id;
    }
    table->Set(id, 0, 90);   // one value only: left alone
    person->ApplyInterestIncrement(0.7f);
    id = 100;
    for (const Case& c : cases) {
        EXPECT_EQ(s32(table->Get(id, 1)), c.expected) << "daily " << c.daily << ", from " << c.current;
        ++id;
    }
    EXPECT_EQ(table->Count(id), 1);
}

// ---- Pairing ---------------------------------------------------------------------------------------------

TEST_F(PersonOperationsTest, LeavingSocialModeWaitsForTheRunningTarget)
{
    Person* person = MakePerson(1);
    Person* partner = MakePerson(2);
    person->SetPersonData(Person::kFieldSocialPartner, 2);
    person->SetSocialWord1(1);
    // The double answers call 39 with 7, a value unlike the initial -1, so the result shows
    // whether that call was made and its answer passed on.
    AnimDouble(person)->answers[39] = 7;
    ASSERT_TRUE(person->PushAction(Action(person, partner, -1, 10)));
    // A queued action aimed at the partner is not enough to hold the person back; it must also be
    // running. The call then returns the action's target and leaves the result unwritten.
    person->SetRunningFlag(1);
    s64 result = -1;
    EXPECT_EQ(person->LeaveSocialUnlessBusy(&result), static_cast<WorldObject*>(partner));
    EXPECT_EQ(person->GetPersonData(Person::kFieldSocialPartner), 2) << "busy: nothing changes";
    EXPECT_EQ(result, -1);

    person->SetRunningFlag(0);
    EXPECT_EQ(person->LeaveSocialUnlessBusy(&result), nullptr);
    EXPECT_EQ(person->GetPersonData(Person::kFieldSocialPartner), 0);
    EXPECT_EQ(person->GetSocialWord1(), 0u);
    EXPECT_EQ(result, 7) << "the controller's return to idle";
}

TEST_F(PersonOperationsTest, EndingATwoPlayerPairingFreesBothSelectedPersons)
{
    Person* first = MakePerson(1);
    Person* second = MakePerson(2);
    RegistrySelection::SetPlayerSelection(0, first);
    RegistrySelection::SetPlayerSelection(1, second);
    auto pair = [&] {
        for (Person* p : {first, second}) {
            p->SetSocialWord1(1);
            p->SetSocialWord2(1);
            p->SetSocialWord3(1);
        }
        first->SetPersonData(Person::kFieldSocialPartner, 2);
        second->SetPersonData(Person::kFieldSocialPartner, 1);
    };
    pair();
    first->EndTwoPlayerPairing();
    EXPECT_EQ(first->GetPersonData(Person::kFieldSocialPartner), 2) << "a one-player game: nothing";

    gGameFlowFlags.twoPlayer = 1;
    // Here the running action belongs to the other person, so the call on the first must look at
    // its partner's queue as well as its own state.
    ASSERT_TRUE(second->PushAction(Action(second, first, -1, 10)));
    second->SetRunningFlag(1);
    first->EndTwoPlayerPairing();
    EXPECT_EQ(first->GetSocialWord2(), 1u) << "the other person is busy: nothing";

    second->SetRunningFlag(0);
    // The two sides are not cleared alike: the caller loses words 2 and 3 and keeps word 1, while
    // the other person loses word 1 and keeps word 2. The single call 39 on each also proves that
    // the two refused attempts never reached the controllers.
    first->EndTwoPlayerPairing();
    EXPECT_EQ(first->GetSocialWord3(), 0u);
    EXPECT_EQ(first->GetSocialWord2(), 0u);
    EXPECT_EQ(first->GetSocialWord1(), 1u);
    EXPECT_EQ(first->GetPersonData(Person::kFieldSocialPartner), 0);
    EXPECT_EQ(AnimDouble(first)->CountCalls(39), 1u);
    EXPECT_EQ(second->GetSocialWord1(), 0u);
    EXPECT_EQ(second->GetSocialWord2(), 1u);
    EXPECT_EQ(second->GetPersonData(Person::kFieldSocialPartner), 0);
    EXPECT_EQ(AnimDouble(second)->CountCalls(39), 1u);
    EXPECT_EQ(second->GetActionQueue().Count(), 0) << "its actions are cancelled";
}

// The hook is a plain function pointer and cannot capture a test's local variable, so the closed
// players are collected in a global, which the test empties before use.
std::vector<s32> gClosedMenus;
void RecordClosedMenu(s32 player) { gClosedMenus.push_back(player); }

TEST_F(PersonOperationsTest, ClosingThePlayersMenuMarksTheOrdinaryToolAndClosesTheHudMenu)
{
    Person* person = MakePerson(1);
    interactor_tools::DirectToolDouble* toolAt = interactor_tools::Activate<interactor_tools::DirectToolDouble>(1, kInteractorDirect);
    ASSERT_NE(toolAt, nullptr);
    interactor_tools::DirectToolDouble& tool = *toolAt;
    gClosedMenus.clear();
    LocationSearch::SetCloseActionMenuHook(&RecordClosedMenu);
    person->ClosePlayerMenu();
    EXPECT_TRUE(gClosedMenus.empty()) << "nobody's selected person";
    EXPECT_EQ(tool.menuClosed, 0u);

    // The menu is found through the selection: the person is now player 1's, so that player's tool
    // is marked and the hook receives 1.
    RegistrySelection::SetPlayerSelection(1, person);
    person->ClosePlayerMenu();
    EXPECT_EQ(tool.menuClosed, 1u);
    EXPECT_EQ(gClosedMenus, std::vector<s32>{1});
}

// ---- The first action's name and the dump ----------------------------------------------------------------

TEST_F(PersonOperationsTest, TheFirstActionTakesTheNameGiven)
{
    Person* person = MakePerson(1);
    person->SetFirstActionName(RefWString(u"Nap"));   // nothing to name
    ASSERT_TRUE(person->PushAction(Action(person, person, -1, 10)));
    // The second action is built exactly like the first, so only its place in the queue can keep
    // the new name away from it.
    ASSERT_TRUE(person->PushAction(Action(person, person, -1, 10)));
    person->SetFirstActionName(RefWString(u"Nap"));
    EXPECT_EQ(std::u16string(person->GetActionQueue().GetEntry(0)->GetName().CStr()), u"Nap");
    EXPECT_NE(std::u16string(person->GetActionQueue().GetEntry(1)->GetName().CStr()), u"Nap");
}

using dumptest::AppendCapture;

TEST_F(PersonOperationsTest, TheDumpAppendsThePositionTheRoutePointsAndThePointsBetweenThem)
{
    Person* person = MakePerson(1);
    *person->GetPosition() = {40, 72};
    // The dump prints the second coordinate first, so {8, 11} appears as (11,8). An int Pt line
    // starts with the fraction covered of its segment: 0.17 of the way from 8 to 11 is 8.51,
    // printed as 9, and 0.26 of the way from 8 to 6 is 7.48, printed as 7.
    person->GetRoutePoints() = {{8, 8}, {8, 11}, {6, 11}};   // first coordinate, second coordinate
    AppendCapture::captured.clear();
    person->DumpDebugState("PersonDump.txt");   // the host file service opens nothing: nothing happens
    EXPECT_TRUE(AppendCapture::captured.empty());
    AppendCapture::Attach("PersonDump.txt");
    person->DumpDebugState("PersonDump.txt");
    // The text is compared character by character, so fractions such as 0.839999 also pin the
    // floating-point arithmetic; a reordered calculation could change the last digits and fail
    // here.
    EXPECT_EQ(AppendCapture::captured, "Person:1 Ticks:0\n"
                       "Location:(72,40)\n"
                       "Route Pt 0:(8,8)\n"
                       "Route Pt 1:(11,8)\n"
                       "Route Pt 2:(11,6)\n"
                       "int Pt 0.170000:(9,8)\n"
                       "int Pt 0.510000:(10,8)\n"
                       "int Pt 0.839999:(11,8)\n"
                       "int Pt 0.260000:(11,7)\n"
                       "int Pt 0.760000:(11,6)\n"
                       "\n\n");
}

} // namespace personoperations_test
