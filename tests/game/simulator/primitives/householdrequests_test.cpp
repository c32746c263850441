// Dialog, debug text, inventory, goal and wake-up primitives through the generic object's dispatcher: when a
// dialog is shown, held or skipped and how its answer comes back, the debug line of a string-table entry, the
// household inventory's commands, completing and testing goals with their notice and unlock, and waking the
// stack object from its waiting primitive.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../objects/operand_fixture.h"
#include "simulator/core/messagelistener.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/primitives/dialog.h"
#include "simulator/primitives/householdrequests.h"
#include "household/inventory.h"
#include "simulator/world/cakprogress.h"
#include "unlock_catalogue.h"
#include "../../support/recording_dialog_screen.h"
#include "../../support/recording_hud_link.h"
#include "simulator/world/gameflowflags.h"

namespace householdrequests_test {

using namespace optest;
using Scope = WorldObjectImpl::OperandScope;

// Opcodes passed to Run, one for each group of tests below.
constexpr s16 kShowString = 21;
constexpr s16 kDialog = 36;
constexpr s16 kInventoryCommand = 39;
constexpr s16 kNotifyStackObject = 49;
constexpr s16 kCompleteGoal = 56;

// The person's object id. Objects 1 and 2 are me and other, so it must differ from both.
constexpr s16 kPersonId = 3;
// SetUp makes this the current family, and the inventory primitive works on that family's
// inventory alone.
constexpr s32 kHouseholdFamily = 7;
constexpr u16 kDebugTable = 500;
// Ids of the trees built in ExtraTrees. Each has a single node holding the waiting primitive that
// kNotifyStackObject is to find there.
constexpr s16 kIdleAnimateTree = 4110;
constexpr s16 kBadIdleTree = 4111;
constexpr s16 kOtherWaitTree = 4112;
constexpr s16 kIdleForInputTree = 4113;

// The result of a run that stops with an error: Error(79) is -1079, well clear of the ordinary
// answers 0, 1 and 4.
constexpr s32 Error(s32 code) { return -1000 - code; }
// Packs two operand bytes into a word: Word(2, 1) is 0x0201, or 513. A high byte of 0x80 or more
// gives a negative word with the same bits.
constexpr s16 Word(u8 high, u8 low) { return s16(u16(high << 8 | low)); }

// Table 301 of the private file, strings 1 to 7.
const std::vector<std::string> kDialogTexts = {"One", "Two", "Three", "Four", "Five", "Six", "Seven"};

// The hooks are set to the addresses of free functions, which cannot see the fixture, so their
// answers are kept in globals that TearDown puts back.
bool gBusy[2] = {false, false};
u32 gQuillDisabled = 0;
u32 gRequirementsDisabled = 0;
bool TestBusy(s32 player) { return gBusy[player]; }
u32 TestQuillDisabled() { return gQuillDisabled; }
u32 TestRequirementsDisabled() { return gRequirementsDisabled; }

// Records messages from the moment it is declared. The shown line is copied while its message is
// being handled, so lines[i] always belongs to heard[i].
class Heard : public MessageListener {
public:
    u32 HandleMessage(u32 message, u32 argument) override
    {
        heard.emplace_back(message, argument);
        lines.emplace_back(HouseholdRequests::GetShownLine());
        return 0;
    }
    std::vector<std::pair<u32, u32>> heard;
    std::vector<std::string>         lines;
};

class HouseholdRequestsTest : public OperandFixture {
protected:
    // Table 500 exists in both the private and the global file with different text, so the line
    // that comes out shows which file was read. The empty second private entry serves the case of
    // a line with nothing to send.
    void AdjustKins(objtest::Kins& kins) override
    {
        auto& own = kins.sources[treetest::kPrivateFile];
        own.strings.push_back({QuillDialogPrimitive::kTextTable, kDialogTexts});
        own.strings.push_back({kDebugTable, {"Hello there", ""}});
        kins.sources[treetest::kGlobalFile].strings.push_back({kDebugTable, {"Global line"}});
    }
    std::vector<treetest::Tree> ExtraTrees() override
    {
        using treetest::Node;
        using treetest::Tree;
        // The first value of a Node is its opcode. The kIdle node names argument 1 although its
        // tree takes one argument, so the index is out of range; the kIdleForInput node names
        // argument 1 of two, which is valid.
        return {Tree(kIdleAnimateTree, {Node(64, 0, 0)}), Tree(kBadIdleTree, {Node(0, 254, 255, 1)}).Arguments(1),
                Tree(kOtherWaitTree, {Node(8, 0, 0)}), Tree(kIdleForInputTree, {Node(17, 0, 0, 1)}).Arguments(2)};
    }
    void SetUp() override
    {
        OperandFixture::SetUp();
        me = Place(1);
        other = Place(2);
        person = PlacePerson(kPersonId);
        // On the lot and directed by the first player: a person that may see dialogs.
        person->SetPersonData(Person::kFieldPlayerMask, 1);
        person->GetPosition()->first = 40;
        person->GetPosition()->second = 40;
        // The primitives find their stack object in the frame of whoever runs them, so both me and
        // the person get a frame that names object 2.
        PushFrame(me, 2, {}, 0, source);
        PushFrame(person, 2, {}, 0, source);
        HouseholdRequestHooks hooks;
        hooks.playerControlBusy = &TestBusy;
        hooks.quillDialogsDisabled = &TestQuillDisabled;
        hooks.inventoryRequirementsDisabled = &TestRequirementsDisabled;
        HouseholdRequests::SetHooks(hooks);
        dialogs.Reset();
        gHUDLink = &link;
        gModalScreenResult = kModalScreenIdle;
        gGameFlowFlags.currentFamily = kHouseholdFamily;
        // The person has no neighbour record: with the game-mode switch on, its player mask decides whether
        // a player directs it.
        gGameFlowFlags.scenarioA = 1;
    }
    // Hooks, flags, the HUD link and the modal result are globals that outlive the fixture, and
    // the link points at one of its members. They are reset before the base fixture goes down.
    void TearDown() override
    {
        HouseholdRequests::SetHooks({});
        gBusy[0] = gBusy[1] = false;
        gQuillDisabled = gRequirementsDisabled = 0;
        gGameFlowFlags = GameFlowFlags();
        dialogs.Reset();
        gHUDLink = nullptr;
        gModalScreenResult = kModalScreenIdle;
        OperandFixture::TearDown();
    }

    // Operands left out are 0, and all four words are always passed.
    static s32 Run(WorldObjectImpl* object, s16 opcode, s16 a = 0, s16 b = 0, s16 c = 0, s16 d = 0)
    {
        const s16 operands[4] = {a, b, c, d};
        return RunPrimitive(object, opcode, operands);
    }
    // kDialog on me of class c with the other bytes given (byte 5's low nibble 0).
    s32 Dialog(u8 dialogClass, u8 byte0 = 0, u8 byte3 = 0, u8 byte7 = 0)
    {
        // Bytes are counted high half first: byte 0 is the high byte of word 0 and byte 7 the low
        // byte of word 3. Class 3 therefore puts 0x30 into byte 5.
        return Run(me, kDialog, Word(byte0, 0), Word(0, byte3), Word(0, u8(dialogClass << 4)), Word(0, byte7));
    }
    // kInventoryCommand of a literal object id and count.
    s32 Inventory(WorldObjectImpl* object, u8 command, s16 objectId, s16 count = 0)
    {
        // The scope bytes say how to read the operands. Both are literal here, so the id and the
        // count are the numbers themselves; the command sits in the high byte of word 2.
        return Run(object, kInventoryCommand, Word(0, Scope::kScopeLiteral), objectId, Word(command, Scope::kScopeLiteral),
                   count);
    }
    // kCompleteGoal of a literal goal index.
    s32 Goal(u8 set, s16 goal, u8 flags, s16 word0 = 0, u8 byte4 = 0)
    {
        // The set is the low byte and the flags the high byte of word 3. Flag 0x01 only tests the
        // goal and 0x02 announces it.
        return Run(me, kCompleteGoal, word0, goal, Word(byte4, Scope::kScopeLiteral), Word(flags, set));
    }
    // Temps are the object's default arguments: temp 3 is default argument 3.
    s16 Temp(WorldObjectImpl* object, s32 index) { return object->GetDefaultArgument(index); }

    Scripted*            me = nullptr;
    Scripted*            other = nullptr;
    Person*              person = nullptr;
    // Used to hand in an answer through OnAnswer; the dialogs themselves are opened by the
    // dispatcher.
    QuillDialogPrimitive dialog;
    RecordingHUDLink      link;     // the dialog's messages and the goals' notices
    RecordingDialogScreen dialogs;  // its modal questions
};

// ---- kDialog -----------------------------------------------------------------------------------------------

TEST_F(HouseholdRequestsTest, DialogNeedsAPersonThatMaySeeIt)
{
    ASSERT_TRUE(module.AnyPersonAvailable());
    // Answer 4 keeps the tree on this node, so the same primitive runs again until the dialog has
    // been closed.
    EXPECT_EQ(Dialog(0, 5, 0), 4) << "a modal dialog holds the node";
    EXPECT_EQ(dialogs.shown.size(), 1u);

    // With a mask of 0 no player directs the person, and it is the only one here, so nobody is
    // left to see a dialog.
    person->SetPersonData(Person::kFieldPlayerMask, 0);
    ASSERT_FALSE(module.AnyPersonAvailable());
    struct Case {
        const char* what;
        u8          dialogClass;
        u8          byte0;
        u8          byte3;
        s16         temp0;
    } cases[] = {
        {"class 0 with selections: skipped, temp 0 := 0", 0, 5, 0, 0},
        {"class 4: skipped, temp 0 := 0", 4, 0, 0, 0},
        {"class 0 without selections: nothing", 0, 0xFE, 0xFE, 9},
        {"a message: nothing", 1, 0, 0, 9},
        {"a bubble: nothing", 5, 0, 0, 9},
    };
    for (const Case& c : cases) {
        // Starting from 9 separates the rows that write 0 into temp 0 from those that leave it
        // alone.
        me->SetDefaultArgument(0, 9);
        EXPECT_EQ(Dialog(c.dialogClass, c.byte0, c.byte3), 1) << c.what;
        EXPECT_EQ(Temp(me, 0), c.temp0) << c.what;
    }
    // The one dialog counted here is the first of the test; none of the skipped rows adds another.
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(link.dialogMessages.empty());
    EXPECT_TRUE(link.bubbles.empty());
}

TEST_F(HouseholdRequestsTest, ABusyControlObjectStopsAllButMessages)
{
    struct Case {
        const char* what;
        bool        busy[2];
        u32         twoPlayer;
        u8          dialogClass;
        u8          byte0;
        u8          byte3;
        s32         result;
        s16         temp0;
        // The recorders are not emptied between rows, so these totals run on and the order of the
        // rows matters. One modal dialog is shown in row five and stays counted in the three rows
        // after it.
        size_t      modals;       // dialogs shown afterwards, in all
        size_t      messages;
    } cases[] = {
        {"class 4, player 1 busy", {true, false}, 0, 4, 0, 0, 1, 0, 0, 0},
        {"class 0, player 1 busy", {true, false}, 0, 0, 5, 0, 1, 0, 0, 0},
        {"class 3, player 1 busy", {true, false}, 0, 3, 0, 0, 1, 9, 0, 0},
        {"class 1, player 1 busy: shown", {true, false}, 0, 1, 0, 0, 1, 9, 0, 1},
        {"class 3, player 2 busy, one player: shown", {false, true}, 0, 3, 0, 0, 4, 9, 1, 1},
        {"class 3, player 2 busy, two players", {false, true}, 1, 3, 0, 0, 1, 9, 1, 1},
        {"class 4, player 2 busy, two players", {false, true}, 1, 4, 0, 0, 1, 0, 1, 1},
        {"class 2, nobody busy: shown", {false, false}, 1, 2, 0, 0, 1, 9, 1, 2},
    };
    for (const Case& c : cases) {
        gBusy[0] = c.busy[0];
        gBusy[1] = c.busy[1];
        // The second player's control object counts only while this switch is on, which is why the
        // same busy state shows the dialog in one row and stops it in the next.
        gGameFlowFlags.twoPlayer = c.twoPlayer;
        me->SetDefaultArgument(0, 9);
        EXPECT_EQ(Dialog(c.dialogClass, c.byte0, c.byte3), c.result) << c.what;
        EXPECT_EQ(Temp(me, 0), c.temp0) << c.what;
        EXPECT_EQ(dialogs.shown.size(), c.modals) << c.what;
        EXPECT_EQ(link.dialogMessages.size(), c.messages) << c.what;
    }
}

TEST_F(HouseholdRequestsTest, AClosedDialogsAnswerGoesIntoTheTempNamedByByte7)
{
    // The high nibble of byte 7 names the temp, so 0x30 sends the answer to temp 3.
    ASSERT_EQ(Dialog(0, 5, 0, 0x30), 4);
    dialog.OnAnswer(2);
    ASSERT_EQ(gModalScreenResult, 1);
    // The second run finds a closed screen. It returns the modal result, 1, stores the answer 2
    // and sets the result back to idle, so that the next run can open a new dialog.
    EXPECT_EQ(Dialog(0, 5, 0, 0x30), 1) << "the word's old value";
    EXPECT_EQ(Temp(me, 3), 2);
    EXPECT_EQ(gModalScreenResult, kModalScreenIdle);
    EXPECT_EQ(dialogs.shown.size(), 1u) << "no new dialog while reading the answer";

    gModalScreenResult = 0;
    // Player 1 is busy, which would normally end class 4 with 1 and temp 0 set to 0. Getting 0
    // shows that a closed screen is read before the busy test.
    gBusy[0] = true;
    EXPECT_EQ(Dialog(4, 0, 0, 0xF0), 0) << "a screen that closed with 0; byte 7 bit 7 is not part of the temp";
    // Of the nibble 0xF three bits remain, giving temp 7. The value is still the 2 passed to
    // OnAnswer, as no newer answer was given.
    EXPECT_EQ(Temp(me, 7), 2);
    EXPECT_EQ(gModalScreenResult, kModalScreenIdle);
}

TEST_F(HouseholdRequestsTest, DialogBytesAt255TakeTheirTempsPlusOne)
{
    // A byte of 255 reads a temp and adds 1 because strings count from 1. Byte 3 uses temp 2,
    // where 6 leads to string 7; byte 6 uses temp 1, where 0 leads to string 1.
    me->SetDefaultArgument(2, 6);   // byte 3: the one selection of class 3 is string 7
    me->SetDefaultArgument(1, 0);   // byte 6: body string 1
    EXPECT_EQ(Run(me, kDialog, 0, Word(0, 255), Word(0, 3 << 4), Word(255, 0)), 4);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].selectionText[0], u"Seven");
    EXPECT_EQ(dialogs.shown[0].bodyText, u"One");
}

TEST_F(HouseholdRequestsTest, DisabledDialogsAndRetiredClassesAnswerTrue)
{
    gQuillDisabled = 1;
    EXPECT_EQ(Dialog(0, 5, 0), 1);
    EXPECT_EQ(Dialog(1), 1);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(link.dialogMessages.empty());

    gQuillDisabled = 0;
    EXPECT_EQ(Dialog(9, 255, 255), 1) << "a retired class";
    // The list was still empty after the disabled calls, so this single message comes from the
    // retired class, which shows a fixed body in place of a table entry.
    ASSERT_EQ(link.dialogMessages.size(), 1u);
    EXPECT_EQ(link.dialogMessages[0].bodyText, QuillDialogPrimitive::kRetiredBody);
}

// ---- kShowString -------------------------------------------------------------------------------------------

TEST_F(HouseholdRequestsTest, ShowStringSendsTheTypeNameAndTheEntry)
{
    Heard heard;
    // The type name may be null; the expected line then starts with the separator.
    const char* typeName = me->GetTypeWord5();
    const std::string expected = std::string(typeName ? typeName : "") + " : Hello there";
    EXPECT_EQ(Run(me, kShowString, s16(kDebugTable), 1), 1);
    ASSERT_EQ(heard.heard.size(), 1u);
    EXPECT_EQ(heard.heard[0].first, 231u);
    // The message's argument is the length of the whole line, with the type name and separator
    // included.
    EXPECT_EQ(heard.heard[0].second, expected.size());
    EXPECT_EQ(heard.lines[0], expected);

    // The private table has two entries, the second of them empty, so 3 is the first number past
    // its end. All three calls answer true without sending anything.
    EXPECT_EQ(Run(me, kShowString, s16(kDebugTable), 2), 1) << "an empty entry";
    EXPECT_EQ(Run(me, kShowString, s16(kDebugTable), 3), 1) << "past the table";
    EXPECT_EQ(Run(me, kShowString, 501, 1), 1) << "no such table";
    EXPECT_EQ(heard.heard.size(), 1u) << "none of those sends a line";
}

// ---- kInventoryCommand -------------------------------------------------------------------------------------

// The household's inventory, kept by its progress family in the neighbourhood.
class InventoryCommandTest : public HouseholdRequestsTest {
protected:
    void SetUp() override
    {
        HouseholdRequestsTest::SetUp();
        // The primitives reach the household through this global. It points at a member of the
        // fixture, so TearDown clears it before that member is destroyed.
        gNeighborhood = &neighborhood;
    }
    void TearDown() override
    {
        gNeighborhood = nullptr;
        HouseholdRequestsTest::TearDown();
    }
    ::Inventory* Household(s32 number)
    {
        // The return type is written ::Inventory because the fixture's helper function Inventory
        // hides the type's name inside this class.
        Family* family = neighborhood.CreateProgressFamily(number);
        return family ? family->GetInventory() : nullptr;
    }

    Neighborhood neighborhood;
};

TEST_F(InventoryCommandTest, InventoryCommandsOnTheHouseholdsInventory)
{
    ::Inventory* inventory = Household(kHouseholdFamily);
    ASSERT_NE(inventory, nullptr);
    // Ids 100 to 134 take 35 slots. One more new id still fits, and after that adding a further
    // one finds no room.
    for (u32 id = 100; id < 135; ++id)
        inventory->AddById(id, 1);   // one slot left
    // The steps share one inventory, so each row depends on those before it. With 5 held, adding
    // 150 makes 155: 99 stay and 56 goes to temp 0. After the removals the free slot takes 99 of
    // another id, leaving 51.
    struct Step {
        const char* what;
        u8          command;
        s16         objectId;
        s16         count;
        s32         result;
        s16         temp0;       // -99: unchanged
    } steps[] = {
        {"test, absent", 0, 40, 0, 0, -99},
        {"add 5 answers the count added", 3, 40, 5, 1, 5},
        {"test, present", 0, 40, 0, 1, -99},
        {"count", 1, 40, 0, 1, 5},
        {"add 150 of another: no slot is free", 3, 41, 150, 1, 0},
        {"add 150 of the first: the part above 99", 3, 40, 150, 1, 56},
        {"count of the first", 1, 40, 0, 1, 99},
        {"remove 3", 4, 40, 3, 1, 3},
        {"remove 99 of 96", 4, 40, 99, 1, 96},
        {"test after removing all", 0, 40, 0, 0, -99},
        {"add 150 of another, now with a slot", 3, 41, 150, 1, 51},
        {"count of the other", 1, 41, 0, 1, 99},
        {"command 2", 2, 40, 1, 0, -99},
        {"command 6", 6, 40, 1, 0, -99},
        {"command 63", 63, 40, 1, 0, -99},
        {"clear", 5, 0, 0, 1, -99},
        {"count after clear", 1, 41, 0, 1, 0},
        {"clear an empty inventory", 5, 0, 0, 1, -99},
        {"test of id 0", 0, 0, 0, Error(79), -99},
        {"count of id 0", 1, 0, 0, Error(79), -99},
        {"bit 0x80 makes the id 0", 0x80, 40, 0, Error(79), -99},
        {"add of 0", 3, 40, 0, Error(78), -99},
        {"remove of -1", 4, 40, -1, Error(78), -99},
    };
    for (const Step& s : steps) {
        // A value that no command reports, so -99 afterwards means the temp was not written.
        person->SetDefaultArgument(0, -99);
        EXPECT_EQ(Inventory(person, s.command, s.objectId, s.count), s.result) << s.what;
        EXPECT_EQ(Temp(person, 0), s.temp0) << s.what;
    }
    // The clear must have removed the 35 fillers too, not just the ids the steps used.
    EXPECT_EQ(inventory->CountItems(), 0);
}

TEST_F(InventoryCommandTest, InventoryNeedsAPersonAndTheHouseholdsInventory)
{
    ::Inventory* elsewhere = Household(kHouseholdFamily + 1);
    ASSERT_NE(elsewhere, nullptr);
    elsewhere->AddById(40, 1);
    EXPECT_EQ(Inventory(me, 0, 40), Error(77)) << "I am no person";
    // Family 7 has no inventory yet, and the one that does hold item 40 belongs to family 8, so
    // the test is false and the clear below has nothing to empty.
    EXPECT_EQ(Inventory(person, 0, 40), 0) << "another family's inventory is not the household's";
    EXPECT_EQ(Inventory(person, 5, 0), 0);
    EXPECT_EQ(elsewhere->CountById(40), 1);

    ASSERT_NE(Household(kHouseholdFamily), nullptr);
    EXPECT_EQ(Inventory(person, 0, 40), 0);
    // With this option a test succeeds although the inventory is empty, but the id is checked
    // first, so id 0 remains an error.
    gRequirementsDisabled = 1;
    EXPECT_EQ(Inventory(person, 0, 40), 1) << "the option passes every test";
    EXPECT_EQ(Inventory(person, 0, 0), Error(79)) << "but not one of id 0";
}

// ---- kCompleteGoal -----------------------------------------------------------------------------------------

class GoalTest : public HouseholdRequestsTest {
protected:
    void SetUp() override
    {
        HouseholdRequestsTest::SetUp();
        catalogue.emplace();   // entered before the family's flags open it
        gNeighborhood = &neighborhood;
        Family* family = neighborhood.CreateProgressFamily(1);
        ASSERT_NE(family, nullptr);
        goals = family->GetGoalList();
        ASSERT_NE(goals, nullptr);
        // Set 0 has three goals and set 1 has four, so the valid indices are 0 to 2 and 0 to 3.
        goals->sets = {std::vector<u8>(3), std::vector<u8>(4)};
        unlocks = family->GetUnlockFlags();
        ASSERT_NE(unlocks, nullptr);
    }
    void TearDown() override
    {
        catalogue.reset();
        HouseholdRequestsTest::TearDown();
    }

    // The flag byte of the catalogue's hair-top part of unlock id 2, for the male record.
    u8 GoalTwoPart() const { return unlocks->GetPartFlags(1, unlocktest::kHairTop, 3); }

    // Optional so that the catalogue can be entered at a chosen point in SetUp and dropped in
    // TearDown, and not when the fixture object is built.
    std::optional<unlocktest::EnteredCatalogue> catalogue;
    Neighborhood    neighborhood;
    GoalList*       goals = nullptr;
    CakUnlockFlags* unlocks = nullptr;
};

TEST_F(GoalTest, CompletingAGoalOfSet1UnlocksItsItems)
{
    EXPECT_EQ(Goal(1, 2, 0x01), 0) << "test: not complete";
    EXPECT_EQ(Goal(1, 2, 0), 1);
    EXPECT_TRUE(goals->IsComplete(1, 2));
    EXPECT_EQ(GoalTwoPart(), CakUnlockFlags::kNew) << "unlocked and marked new";
    EXPECT_EQ(unlocks->GetPartFlags(0, unlocktest::kHairTop, 3), CakUnlockFlags::kNew) << "both genders";
    EXPECT_EQ(unlocks->GetPartFlags(1, unlocktest::kHairTop, 2), CakUnlockFlags::kLocked) << "id 7 stays locked";
    // The new mark is cleared by hand, so that a repeat which unlocked the items again would be
    // seen to set it.
    unlocks->ClearPartNew(1, unlocktest::kHairTop, 3);
    EXPECT_EQ(Goal(1, 2, 0x01), 1) << "test: complete";
    EXPECT_EQ(Goal(1, 2, 0), 0) << "already complete";
    EXPECT_EQ(GoalTwoPart(), 0x00) << "the repeat marked nothing new";
    // Locks everything again, so that completing goal 2 of set 0 can be seen to unlock nothing.
    unlocks->Reset();
    EXPECT_EQ(Goal(0, 2, 0), 1);
    EXPECT_TRUE(goals->IsComplete(0, 2));
    EXPECT_EQ(GoalTwoPart(), CakUnlockFlags::kLocked) << "only set 1 unlocks";
    EXPECT_TRUE(link.requests.empty());
}

TEST_F(GoalTest, GoalIndexMustLieInTheSet)
{
    // The first three pairs miss the range of an existing set, at its end or below 0; the last two
    // name sets that do not exist.
    struct Case {
        u8  set;
        s16 goal;
    } cases[] = {{0, 3}, {0, -1}, {1, 4}, {2, 0}, {255, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Goal(c.set, c.goal, 0), Error(73)) << "set " << int(c.set) << ", goal " << c.goal;
    me->SetDefaultArgument(1, 3);
    // With the temp scope the operand 1 is the number of a temp and not the goal. Temp 1 holds 3,
    // the last goal of set 1.
    EXPECT_EQ(Run(me, kCompleteGoal, 0, 1, Word(0, Scope::kScopeTemp), Word(0, 1)), 1) << "goal from temp 1";
    EXPECT_TRUE(goals->IsComplete(1, 3));
}

TEST_F(GoalTest, AnAnnouncedGoalWaitsForTheHud)
{
    link.pending = true;
    EXPECT_EQ(Goal(1, 1, 0x02), 4) << "another notice is pending";
    // The goal must stay open while the notice is held back. If it were completed already, the
    // next run would answer 0 and the notice would be lost.
    EXPECT_FALSE(goals->IsComplete(1, 1));
    link.pending = false;
    EXPECT_EQ(Goal(1, 1, 0x02), 1);
    EXPECT_TRUE(goals->IsComplete(1, 1));
    // The link records the refused request as well, so the accepted one is the second entry.
    ASSERT_EQ(link.requests.size(), 2u);
    EXPECT_EQ(link.requests[1].kind, 1);
    EXPECT_EQ(link.requests[1].value, 1);

    gHUDLink = nullptr;
    EXPECT_EQ(Goal(0, 0, 0x02), 1) << "no HUD: completed without a notice";
    EXPECT_TRUE(goals->IsComplete(0, 0));
}

TEST_F(GoalTest, OtherFormsAndMissingGoalListsChangeNothing)
{
    EXPECT_EQ(Goal(1, 1, 0, 5), 1) << "word 0 = 5";
    EXPECT_EQ(Goal(1, 1, 0, 0, 1), 1) << "byte 4 = 1";
    // Goal 9 lies outside the set and would give error 73, so the true answer shows that the form
    // is looked at before the index.
    EXPECT_EQ(Goal(1, 9, 0, 5), 1) << "not even the index is checked";
    EXPECT_FALSE(goals->IsComplete(1, 1));
    EXPECT_EQ(GoalTwoPart(), CakUnlockFlags::kLocked);

    Neighborhood plain;
    // CreateFamily, unlike CreateProgressFamily, makes a family without goal lists.
    ASSERT_NE(plain.CreateFamily(), nullptr);
    gNeighborhood = &plain;
    EXPECT_EQ(Goal(1, 1, 0), 0) << "a household without goal lists";
    gNeighborhood = nullptr;
    EXPECT_EQ(Goal(1, 1, 0), 0) << "no neighbourhood";
}

// ---- kNotifyStackObject ------------------------------------------------------------------------------------

TEST_F(HouseholdRequestsTest, NotifyEndsTheStackObjectsIdleOnItsNextTick)
{
    // The stack object idles for the 40 ticks held in its frame's argument 0, the count that the
    // notification has to end.
    ASSERT_TRUE(other->PushTree(source, std::vector<s16>{40}.data(), kIdleTree, 1));
    module.SetSleepTicks(2, -1);   // not sleeping
    EXPECT_EQ(other->RunTick(1), 1) << "the idle yields";
    ASSERT_EQ(other->GetTopFrame()->GetArguments()[0], 40);
    ASSERT_GT(module.GetSleepTicks(2), 0);
    ASSERT_EQ(other->scriptedRuns, 0);

    // Two values have to be zeroed: the count in the frame and the module's sleep counter for
    // object 2. With 40 still in the count the idle would not be over.
    EXPECT_EQ(Run(me, kNotifyStackObject), 1);
    EXPECT_EQ(other->GetTopFrame()->GetArguments()[0], 0);
    EXPECT_EQ(module.GetSleepTicks(2), 0);
    other->answers = {1};
    other->RunTick(2);
    EXPECT_GE(other->scriptedRuns, 1) << "the idle ended and the next node ran";
}

TEST_F(HouseholdRequestsTest, NotifyByTheStackObjectsWaitingPrimitive)
{
    const s16 twoArguments[2] = {7, 8};
    ASSERT_TRUE(other->PushTree(source, twoArguments, kIdleForInputTree, 2));
    // A sleep count of 5 is set so that the check below can show that waking kIdleForInput leaves
    // it alone.
    module.SetSleepTicks(2, 5);
    EXPECT_EQ(Run(me, kNotifyStackObject), 1) << "kIdleForInput";
    EXPECT_EQ(other->GetTopFrame()->GetArguments()[1], 0);
    EXPECT_EQ(other->GetTopFrame()->GetArguments()[0], 7);
    EXPECT_EQ(module.GetSleepTicks(2), 5) << "the sleep counter is kIdle's only";

    // Drops the frames of the previous case, so the tree pushed next is the one the notification
    // looks at.
    other->ResetToTree(nullptr, 0);
    const s16 oneArgument[1] = {7};
    ASSERT_TRUE(other->PushTree(source, oneArgument, kBadIdleTree, 1));
    EXPECT_EQ(Run(me, kNotifyStackObject), Error(8)) << "kIdle on argument 1 of one";

    other->ResetToTree(nullptr, 0);
    ASSERT_TRUE(other->PushTree(source, oneArgument, kOtherWaitTree, 1));
    EXPECT_EQ(Run(me, kNotifyStackObject), 1) << "another primitive";
    EXPECT_EQ(other->GetTopFrame()->GetArguments()[0], 7);

    other->ResetToTree(nullptr, 0);
    ASSERT_TRUE(other->PushTree(source, nullptr, kIdleAnimateTree, 0));
    EXPECT_EQ(Run(me, kNotifyStackObject), Error(28)) << "kIdleAnimate on no person";

    person->ResetToTree(nullptr, 0);
    ASSERT_TRUE(person->PushTree(source, nullptr, kIdleAnimateTree, 0));
    person->SetAnimationWait(12);
    // A new frame on me makes the person the stack object in place of object 2.
    PushFrame(me, kPersonId, {}, 0, source);
    EXPECT_EQ(Run(me, kNotifyStackObject), 1) << "kIdleAnimate";
    EXPECT_EQ(person->GetAnimationWait(), 0u);

    other->ResetToTree(nullptr, 0);
    PushFrame(me, 2, {}, 0, source);
    // With no frame there is no primitive to wake, and that counts as success; a missing stack
    // object, tried next, stops the tree with error 21.
    EXPECT_EQ(Run(me, kNotifyStackObject), 1) << "a stack object without frames";
    PushFrame(me, 0, {}, 0, source);
    EXPECT_EQ(Run(me, kNotifyStackObject), Error(21));
}

} // namespace householdrequests_test
