// The social mode primitive through the person's dispatcher: pairing a player's selected person with a
// partner (both sides, or one), parting with the relationships written back from motive 4, the menu of the
// partner's social interactions with its choice and time-out, closing, and every refusal.
#include "kin_double.h"
#include <gtest/gtest.h>

#include "kinanim_double.h"
#include "../../support/interaction_builders.h"
#include "../objects/operand_fixture.h"
#include "simulator/action.h"
#include "simulator/primitives/locationsearch.h"
#include "simulator/world/neighbor.h"
#include "../../support/registry_selection_double.h"
#include "simulator/people/personkin.h"
#include "interactor_tools.h"
#include "stubs/unlk_interactors_stub.h"

namespace socialmode_test {

using namespace optest;
using treetest::Node;
using treetest::Tree;

constexpr s16 kSocialMode = 62;
constexpr s16 kTreeBreak = 15;   // answers true
constexpr u8 kPair = 0, kPart = 1, kMenu = 2, kClose = 3, kPairOneSided = 4;
constexpr u8 kFromLocal = 0x01;

// The partner's type and its social interactions: Greet (its check passes), Insult (its check fails), Hug
// (no check).
constexpr u32 kPartnerType = 0x7EE50040;
constexpr s16 kTableId = 22;
constexpr s16 kGreet = 30, kInsult = 31, kHug = 32, kAbsent = 99;
constexpr s16 kPassTree = 4200, kFailTree = 4201;
// Menu lists: local value 1 names constants 8207, 2 names 8208 (only failing entries), 3 names none.
constexpr s16 kFullMenu = 1, kFailingMenu = 2, kNoMenu = 3;

// Errors come back as numbers below -1000, apart from the ordinary answers 0, 1 and 2: Error(86)
// is -1086.
constexpr s32 Error(s32 code) { return -1000 - code; }
constexpr s16 Word(u8 high, u8 low) { return s16(u16((high << 8) | low)); }

class SocialModeTest : public OperandFixture {
protected:
    std::vector<Tree> ExtraTrees() override
    {
        // The one node in each tree answers true, and its true exit decides the result: 254 ends
        // the first tree with true, 255 ends the second with false.
        return {Tree(kPassTree, {Node(kTreeBreak, 254, 255)}), Tree(kFailTree, {Node(kTreeBreak, 255, 255)})};
    }

    void AdjustKins(objtest::Kins& kins) override
    {
        auto& own = kins.sources[treetest::kPrivateFile];
        objtest::Definition partner{kPartnerType, 4, 2};
        // Half 14 links the type to its interaction table. The 16 attributes make number 13 exist
        // on a partner, which the last test needs.
        partner.halves = {{14, u16(kTableId)}, {116, 16}};   // 16 attributes
        own.definitions.push_back(partner);
        own.extra = [](objtest::Area& image, u32 record) {
            objtest::EntrySpec greet, insult, hug;
            greet.id = kGreet;
            greet.testTree = kPassTree;
            insult.id = kInsult;
            insult.testTree = kFailTree;
            // No test tree is set for Hug, and an interaction without a check is offered like one
            // whose check passes.
            hug.id = kHug;
            objtest::AddInteractions(image, record, {{kTableId, 0, 0, {greet, insult, hug}}});
        };
        auto& semi = kins.sources[treetest::kSemiGlobalFile].constants;
        // The order differs from the table's, and one entry names no interaction, so the menu test
        // can tell that the list sets the order and that unknown entries are skipped.
        semi.push_back({8206 + kFullMenu, {kInsult, kHug, kAbsent, kGreet}});
        semi.push_back({8206 + kFailingMenu, {kInsult, kAbsent}});
    }

    void SetUp() override
    {
        OperandFixture::SetUp();
        interactor_tools::ResetTools();
        RegistrySelectionDouble::Install();
        gNeighborhood = &hood;
        person = PlacePerson(1);
        partner = Place<Person>(2, kPartnerType);
        third = Place<Person>(3, kPartnerType);
        plain = Place(4);
        ASSERT_TRUE(person && partner && third && plain);
        for (Person* p : {person, partner, third}) {
            p->Init();
            // Until the drawn character is ready the primitive answers 2 in every mode and does
            // nothing else.
            KinDoubleOf(p->GetKin())->ready = true;
        }
        // Neighbour records of their own for the relationships.
        person->SetPersonNeighborId(hood.AddNeighborForType(TypeOf(kPersonType))->GetId());
        // The two people need different records: with a shared one, the two directions of the
        // relationship could not be told apart.
        partner->SetPersonNeighborId(hood.AddNeighborForType(TypeOf(kPartnerType))->GetId());
        ASSERT_NE(person->GetPersonNeighborId(), partner->GetPersonNeighborId());
        // The person must be some player's selection, or the modes that need a player answer error
        // 85.
        RegistrySelection::SetPlayerSelection(0, person);
        // Two locals: local 0 the menu list, local 1 a partner's id.
        PushFrame(person, 2, {}, 2);
    }
    void TearDown() override
    {
        // The tools, the selection and the menu hook outlive a test, so they are put back before
        // the next one can see them.
        interactor_tools::ResetTools();
        RegistrySelectionDouble::Install();
        LocationSearch::SetCloseActionMenuHook(nullptr);
        hood.Clear();
        OperandFixture::TearDown();
    }

    // Word 1 is the number of the temp with the time-out, word 2 the number of a local, and word 3
    // has the mode in its high byte and the flags in its low byte.
    s32 Social(u8 mode, u8 flags = 0, u16 local = 0, u16 temp = 0)
    {
        const s16 operands[4] = {0, s16(temp), s16(local), Word(mode, flags)};
        return RunPrimitive(person, kSocialMode, operands);
    }
    // Gives the object id of the partner, or 0 without one. The cast is there for a getter that is
    // not const; nothing is changed.
    s16 Partner(const Person* p) const { return const_cast<Person*>(p)->GetPersonData(Person::kFieldSocialPartner); }
    void Pair()
    {
        ASSERT_EQ(Social(kPair), 1);
        // Pairing merely files a request for the tool. Without this update no social-mode tool is
        // active, and a menu answers false.
        InteractorManager::Instance()->Update(0.0f);   // the social-mode tool becomes player 0's
    }
    interactor_tools::SocialToolDouble* Tool()
    {
        // Looked up anew on each call because the active tool changes during a test. It is null
        // when no social-mode tool is active, so a test may use it after Pair() but not after
        // Deactivate().
        return dynamic_cast<interactor_tools::SocialToolDouble*>(ActiveSocialModeTool(0));
    }

    Neighborhood hood;
    Person*      person = nullptr;
    Person*      partner = nullptr;
    Person*      third = nullptr;
    Scripted*    plain = nullptr;
};

// ---- Pairing and parting ------------------------------------------------------------------------------

TEST_F(SocialModeTest, PairingLinksBothLoadsTheRelationshipsAndAsksForTheSocialTool)
{
    // Two different values, so that a swap of the two directions would show in motive 4.
    person->SetRelationshipTo(partner, 40.0f);
    partner->SetRelationshipTo(person, -25.0f);
    partner->SetSocialWord3(5);
    ASSERT_EQ(Social(kPair), 1);
    EXPECT_EQ(Partner(person), 2);
    EXPECT_EQ(Partner(partner), 1);
    EXPECT_EQ(person->GetSocialWord1(), 1u);
    EXPECT_EQ(partner->GetSocialWord3(), 0u);
    EXPECT_FLOAT_EQ(person->GetMotive(4), 40.0f);
    EXPECT_FLOAT_EQ(partner->GetMotive(4), -25.0f);
    const auto& requests = interactor_tools::PendingRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].player, 0);
    EXPECT_EQ(requests[0].kind, kInteractorSocial);

    // Parting: each relationship becomes the motive 4 it has now; the ordinary tool waits behind the pending
    // request for the social-mode tool.
    person->SetMotive(4, 55.0f);
    partner->SetMotive(4, -10.0f);
    partner->SetSocialWord2(3);
    KinAnimDouble* controller = AnimDouble(partner);
    // Forgets the calls made so far, so that exactly one call, operation 39, can be expected from
    // the parting.
    controller->calls.clear();
    ASSERT_EQ(Social(kPart), 1);
    EXPECT_EQ(Partner(person), 0);
    EXPECT_EQ(Partner(partner), 0);
    EXPECT_EQ(person->GetSocialWord1(), 0u);
    EXPECT_EQ(partner->GetSocialWord2(), 0u);
    EXPECT_FLOAT_EQ(person->GetRelationshipTo(partner), 55.0f);
    EXPECT_FLOAT_EQ(partner->GetRelationshipTo(person), -10.0f);
    ASSERT_EQ(controller->calls.size(), 1u);
    EXPECT_EQ(controller->calls[0].operation, 39u) << "the partner returns to idle";
    EXPECT_EQ(interactor_tools::PendingRequests().size(), 1u) << "one pending switch a player";
    // Delivers the waiting request first. The pair is then made and parted again with an update in
    // between, so that the parting finds nothing pending and its own request for the ordinary tool
    // can be seen.
    InteractorManager::Instance()->Update(0.0f);
    ASSERT_EQ(Social(kPair), 1);
    InteractorManager::Instance()->Update(0.0f);
    ASSERT_EQ(Social(kPart), 1);
    ASSERT_EQ(interactor_tools::PendingRequests().size(), 1u);
    EXPECT_EQ(interactor_tools::PendingRequests()[0].kind, kInteractorDirect);
}

TEST_F(SocialModeTest, BrokenPairingsAreRefusedAndChangeNothing)
{
    struct Case {
        const char* what;
        s16         mine, partners;
        u8          mode;
        s32         expected;
    };
    // The ids are 1 for the person, 2 for the partner and 3 for the third person. Both sides are
    // written directly, which allows half-made pairs that the primitive itself would not leave.
    const Case cases[] = {
        {"the partner is paired with somebody else", 0, 3, kPair, Error(86)},
        {"I am paired with somebody else", 3, 0, kPair, Error(86)},
        {"a second pairing with the same partner", 2, 1, kPair, Error(86)},
        {"one-sided while paired", 3, 0, kPairOneSided, Error(86)},
        {"parting without a pair", 0, 1, kPart, Error(86)},
        {"parting from a partner paired elsewhere", 2, 3, kPart, Error(86)},
        {"a menu without a pair", 0, 0, kMenu, Error(86)},
        {"a menu whose partner forgot me", 2, 0, kMenu, Error(86)},
    };
    for (const Case& c : cases) {
        person->SetPersonData(Person::kFieldSocialPartner, c.mine);
        partner->SetPersonData(Person::kFieldSocialPartner, c.partners);
        // Pairing loads motive 4 from the relationship, so an unchanged 7 shows that the refusal
        // came before any of that work.
        person->SetMotive(4, 7.0f);
        EXPECT_EQ(Social(c.mode), c.expected) << c.what;
        EXPECT_EQ(Partner(person), c.mine) << c.what;
        EXPECT_EQ(Partner(partner), c.partners) << c.what;
        EXPECT_FLOAT_EQ(person->GetMotive(4), 7.0f) << c.what;
        EXPECT_TRUE(interactor_tools::PendingRequests().empty()) << c.what;
    }
    // Paired with the partner already on my side only: the partner's side completes the pair.
    person->SetPersonData(Person::kFieldSocialPartner, 2);
    partner->SetPersonData(Person::kFieldSocialPartner, 0);
    // Differs from the refused second pairing in the partner's side alone: with 2 and 1 the pair
    // is complete and gives error 86, with 2 and 0 it is completed.
    EXPECT_EQ(Social(kPair), 1);
    EXPECT_EQ(Partner(partner), 1);
}

TEST_F(SocialModeTest, ThePartnerComesFromTheStackObjectOrALocal)
{
    StackFrame* frame = person->GetTopFrame();
    frame->SetStackObject(0);
    EXPECT_EQ(Social(kPair), Error(21));
    frame->SetStackObject(77);
    EXPECT_EQ(Social(kPairOneSided), Error(21)) << "no such object";
    frame->SetStackObject(4);
    EXPECT_EQ(Social(kPair), Error(28)) << "not a person";

    frame->GetLocals()[1] = 77;
    // A missing object gives error 21 when it comes from the stack object, but 28 when it comes
    // from a local. A local number outside the frame's two gives 52.
    EXPECT_EQ(Social(kPair, kFromLocal, 1), Error(28)) << "a local naming no object";
    EXPECT_EQ(Social(kPair, kFromLocal, 2), Error(52));
    EXPECT_EQ(Partner(person), 0);

    frame->GetLocals()[1] = 3;
    // The stack object is still number 4, which is no person, so the success shows that the flag
    // makes the local replace it.
    EXPECT_EQ(Social(kPairOneSided, kFromLocal, 1), 1);
    EXPECT_EQ(Partner(person), 3);
    EXPECT_EQ(Partner(third), 0) << "one-sided: the partner is left alone";
    EXPECT_EQ(person->GetSocialWord1(), 1u);
    EXPECT_TRUE(interactor_tools::PendingRequests().empty());

    // A pair whose partner has gone to an object that is no person.
    person->SetPersonData(Person::kFieldSocialPartner, 4);
    EXPECT_EQ(Social(kPart), Error(28));
    EXPECT_EQ(Social(kMenu), Error(28));
}

TEST_F(SocialModeTest, OnlyASelectedPersonWhoseDrawnCharacterIsReady)
{
    KinDoubleOf(person->GetKin())->ready = false;
    // The check comes before the mode is looked at, so even closing and one-sided pairing wait.
    for (u8 mode : {kPair, kPart, kMenu, kClose, kPairOneSided})
        EXPECT_EQ(Social(mode), 2) << "mode " << int(mode);
    EXPECT_EQ(Partner(person), 0);
    EXPECT_EQ(Partner(partner), 0);
    EXPECT_TRUE(interactor_tools::PendingRequests().empty());

    KinDoubleOf(person->GetKin())->ready = true;
    RegistrySelection::SetPlayerSelection(0, nullptr);
    person->GetTopFrame()->SetStackObject(0);
    // The stack object is 0 and temp 9 is out of range, so error 85 shows that the selection is
    // checked before both.
    EXPECT_EQ(Social(kMenu, 0, 0, 9), Error(85)) << "before the pair, the temp or the stack object";
    EXPECT_EQ(Social(kPair), Error(85));

    // Player 1's selected person asks for player 1's tool.
    RegistrySelection::SetPlayerSelection(1, person);
    person->GetTopFrame()->SetStackObject(2);
    EXPECT_EQ(Social(kPair), 1);
    ASSERT_EQ(interactor_tools::PendingRequests().size(), 1u);
    EXPECT_EQ(interactor_tools::PendingRequests()[0].player, 1);
}

TEST_F(SocialModeTest, ClosingSetsTheSocialWordsAndClosesThePlayersMenu)
{
    // Static so that the hook, a lambda without captures, can reach it. It is emptied first
    // because it keeps its content between runs.
    static std::vector<s32> closed;
    closed.clear();
    LocationSearch::SetCloseActionMenuHook([](s32 player) { closed.push_back(player); });
    // No pair has been made: closing works without one, resets the first social word and sets the
    // other two to 1.
    person->SetSocialWord1(1);
    EXPECT_EQ(Social(kClose), 1);
    EXPECT_EQ(person->GetSocialWord1(), 0u);
    EXPECT_EQ(person->GetSocialWord2(), 1u);
    EXPECT_EQ(person->GetSocialWord3(), 1u);
    EXPECT_EQ(closed, std::vector<s32>{0});
    EXPECT_EQ(Social(5), 0) << "no such mode";
}

// ---- The menu -----------------------------------------------------------------------------------------

TEST_F(SocialModeTest, TheMenuOffersTheListedInteractionsWhoseChecksPass)
{
    Pair();
    ASSERT_NE(Tool(), nullptr);
    StackFrame* frame = person->GetTopFrame();
    // Local 0 holds the number of the list. This one names Insult, Hug, an unknown interaction and
    // Greet; Insult fails its check and the unknown one is skipped, which leaves Hug and Greet.
    frame->GetLocals()[0] = kFullMenu;
    ASSERT_EQ(Social(kMenu), 2);
    EXPECT_EQ(person->GetTopFrame()->GetPrimitiveState(), 2u);
    ASSERT_EQ(Tool()->shown.size(), 2u);
    EXPECT_EQ(Tool()->shown[0].interaction, kHug) << "in the list's order";
    EXPECT_EQ(Tool()->shown[1].interaction, kGreet);
    for (const Action& action : Tool()->shown) {
        EXPECT_EQ(action.actor, static_cast<WorldObject*>(person));
        EXPECT_EQ(action.target, static_cast<WorldObject*>(partner));
        EXPECT_EQ(action.priority, 50);
    }
    // The check trees ran on the person inside the call and have left no frame behind, so the
    // menu's frame is on top again.
    EXPECT_EQ(person->GetFrameCount(), 1) << "the checks ran at once";

    EXPECT_EQ(Social(kMenu), 2) << "no choice yet";
    // A choice is taken once: its interaction goes into default argument 0, the tool's choice is
    // emptied and the state returns to 0. The next call therefore opens a new menu instead of
    // answering with the old choice.
    Tool()->SetChoice(kGreet);
    EXPECT_EQ(Social(kMenu), 1);
    EXPECT_EQ(person->GetDefaultArgument(0), kGreet);
    EXPECT_EQ(Tool()->GetChoice(), SocialModeTool::kNoChoice);
    EXPECT_EQ(person->GetTopFrame()->GetPrimitiveState(), 0u);

    // Cancelled.
    ASSERT_EQ(Social(kMenu), 2);
    // Cancelling is used up in the same way, but answers false.
    Tool()->SetChoice(SocialModeTool::kCancelled);
    EXPECT_EQ(Social(kMenu), 0);
    EXPECT_EQ(Tool()->GetChoice(), SocialModeTool::kNoChoice);
    EXPECT_EQ(person->GetTopFrame()->GetPrimitiveState(), 0u);
}

TEST_F(SocialModeTest, AMenuThatCannotBeShownAnswersFalse)
{
    Pair();
    StackFrame* frame = person->GetTopFrame();
    frame->GetLocals()[0] = kNoMenu;
    EXPECT_EQ(Social(kMenu), 0) << "no constants";
    frame->GetLocals()[0] = kFailingMenu;
    EXPECT_EQ(Social(kMenu), 0) << "every check fails";
    frame->GetLocals()[0] = kFullMenu;
    Tool()->menuAnswer = false;
    EXPECT_EQ(Social(kMenu), 0) << "the tool does not show it";
    // A menu that was not shown must not leave state 2 behind, or the next call would wait for a
    // choice that cannot come.
    EXPECT_EQ(person->GetTopFrame()->GetPrimitiveState(), 0u);
    interactor_tools::Deactivate(0);
    EXPECT_EQ(Social(kMenu), 0) << "no social-mode tool";

    // The tool is gone at this point, so the errors instead of 0 show that the temp and the local
    // are checked before the tool.
    EXPECT_EQ(Social(kMenu, 0, 0, 8), Error(2));
    EXPECT_EQ(Social(kMenu, 0, 2, 0), Error(52));
}

TEST_F(SocialModeTest, TheMenuTimesOutAfterTwentyTicksATempUnit)
{
    Pair();
    person->GetTopFrame()->GetLocals()[0] = kFullMenu;
    person->SetPersonData(Person::kFieldTickCounter, 32740);
    // Three units of 20 ticks make 60. The end is (32740 + 60) & 0x7FFF = 32800 - 32768 = 32, and
    // it is kept as the tool's tag.
    person->SetDefaultArgument(5, 3);
    ASSERT_EQ(Social(kMenu, 0, 0, 5), 2);
    EXPECT_EQ(Tool()->GetTag(), u32((32740 + 60) & 0x7FFF)) << "wraps with the 15-bit tick counter";
    person->SetPersonData(Person::kFieldTickCounter, 32767);
    // At 32767 only 27 of the 60 ticks have passed. A plain comparison with 32 would end the menu
    // here, so the wrap has to be allowed for.
    EXPECT_EQ(Social(kMenu, 0, 0, 5), 2);
    person->SetPersonData(Person::kFieldTickCounter, 32);
    EXPECT_EQ(Social(kMenu, 0, 0, 5), 0) << "60 ticks later";
    EXPECT_EQ(person->GetTopFrame()->GetPrimitiveState(), 0u);

    // A time-out of 0 never ends the menu.
    person->SetDefaultArgument(5, 0);
    ASSERT_EQ(Social(kMenu, 0, 0, 5), 2);
    EXPECT_EQ(Tool()->GetTag(), SocialModeTool::kNoTag);
    // Includes 32, the end of the menu before, so an old end time left in the tool would show.
    for (s16 tick : {0, 32, 100, 32767}) {
        person->SetPersonData(Person::kFieldTickCounter, tick);
        EXPECT_EQ(Social(kMenu, 0, 0, 5), 2) << tick;
    }
}

TEST_F(SocialModeTest, TheStackObjectsAttributeThirteenEndsAWaitingMenu)
{
    Pair();
    person->GetTopFrame()->GetLocals()[0] = kFullMenu;
    ASSERT_EQ(Social(kMenu), 2);
    // Makes sure the attribute exists, so that the answer below comes from its value.
    ASSERT_GT(partner->GetAttributeCount(), 13);
    partner->SetAttribute(13, 1);
    EXPECT_EQ(Social(kMenu), 0);

    // A stack object with fewer attributes is not read beyond them.
    ASSERT_EQ(Social(kMenu), 2);
    // The partner's attribute 13 is still 1, yet the menu opened again, so a new menu does not
    // look at it. With the plain object as stack object the waiting menu ignores the partner's
    // attribute and goes on waiting.
    person->GetTopFrame()->SetStackObject(4);
    ASSERT_LE(plain->GetAttributeCount(), 13);
    EXPECT_EQ(Social(kMenu), 2);
}

} // namespace socialmode_test
