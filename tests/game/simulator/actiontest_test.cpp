// Interaction availability: action lists, the test of one action and its flags, the interaction menu (linked
// positions, debug entries, sub-entries, limits, the common test, directed persons, joining), the
// autonomy candidates, the out entry's room motive and the guard of the test temporaries.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../support/interaction_builders.h"
#include "../support/objectdata_test_support.h"
#include "../support/recording_footprints.h"
#include "simulator/action.h"
#include "simulator/actionlist.h"
#include "simulator/actiontest.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/objectresourcefactory.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/interpreter/treestack.h"
#include "simulator/objectstateguard.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "../support/registry_selection_double.h"
#include "interactor_tools.h"
#include "simulator/objects/treecontext.h"
#include "../support/recording_object.h"

using namespace objtest;

namespace actiontest_test {

// Runs ActionTest on interaction tables built in memory, with recording objects as person and
// target. The fixture loads the object types and table 7 and gives the person a tree context whose
// hook notes each run, applies an effect chosen by the test and returns a result chosen by the
// test. A test sets those up, passes in an action or an empty list, and then checks flags, ids and
// the trees that ran. The debug option, the player selections and the tools outlive a single test,
// so TearDown resets them.
constexpr u32 kPlainType = 0x100;
constexpr u32 kLeadFlagType = 0x101;   // 'OBJD' byte 122 set
constexpr u32 kTilePartType = 0x102;   // a group part with tile role 1

// Trees here are just numbers that the fixture looks up in its results and effects. 4200 is the
// common test of table 7 as a whole, and the others belong to single entries.
constexpr s16 kCommonTree = 4200;
constexpr s16 kEatTree = 4100;
constexpr s16 kDebugTree = 4101;
constexpr s16 kDanceTree = 4103;

// Table 7: position 0 offers entry 2 ("Sit"), 1 entry 1 ("!Debug"), 2 entry 0 ("Eat"), 3 "Dance" (passes a
// failed common test), 4 "Nap" (kept out of autonomy), and position 5 links nowhere.
// Table 8: "Fail" (its tree fails), then "Read" and "Wash" without trees, each at its own position.
std::vector<InteractionTableSpec> Tables()
{
    EntrySpec eat;
    eat.id = 10;
    eat.testTree = kEatTree;
    // A link belongs to the position, not to the entry: position 0 carries 2 and so offers Sit,
    // and Eat itself comes up at position 2, whose link is 0.
    eat.linked = 2;
    // A threshold: Eat is a candidate for a person whose values[36] is 30 or more. Dance needs 60.
    eat.autonomy = 30;
    eat.name = u"Eat";
    // Each row holds first, low, span and the motive's number. Motive 13 has 3, 40 and 25, and
    // motive 4 has a span of 3, which the out entry's test reads back.
    eat.motives = {{3, 40, 25, 13}, {1, 2, 3, 4}};
    EntrySpec debug;
    debug.id = 20;
    debug.testTree = kDebugTree;
    debug.linked = 1;
    debug.flags = 0x1;
    debug.name = u"!Debug";
    EntrySpec sit;
    sit.id = 30;
    sit.linked = 0;
    sit.flags = 0x1 | 0x2 | 0x10;   // admits visitors, joinable, takes parameter objects
    sit.followUp = 40;               // one who joins a sitter dances
    sit.name = u"Sit";
    EntrySpec dance;
    dance.id = 40;
    dance.testTree = kDanceTree;
    dance.flags = 0x400;
    dance.linked = 3;
    dance.autonomy = 60;
    dance.name = u"Dance";
    EntrySpec nap;
    nap.id = 50;
    // Bit 6 (0x40) makes the test refuse Nap, which keeps it out of the menu as well as out of the
    // candidates. Bit 0 admits visitors, so a visitor's list without Nap is due to bit 6.
    nap.flags = 0x40 | 0x1;
    nap.linked = 4;
    nap.name = u"Nap";
    EntrySpec lost;
    lost.id = 60;
    lost.linked = 99;
    lost.name = u"Lost";

    EntrySpec fail;
    // This tree fails only when a test sets its result to 0; like any tree without a prepared
    // result it passes otherwise.
    fail.testTree = 4300;
    fail.id = 1;
    fail.linked = 0;
    EntrySpec read;
    read.id = 2;
    read.linked = 1;
    EntrySpec wash;
    wash.id = 3;
    wash.linked = 2;
    // Table 8 has 0 in place of a common test, so its entries are judged on their own trees alone.
    return {{7, 0, kCommonTree, {eat, debug, sit, dance, nap, lost}}, {8, 0, 0, {fail, read, wash}}};
}

// Builds two sources: a global one with a single definition, and one for objects that carries the
// three test types and, through its extra hook, both interaction tables.
Kins WithTables()
{
    Kins kins;
    Source global;
    global.definitions = {{0x11110005, 1, 4}};
    Source objects;
    Definition plain{kPlainType, 2, 4};
    Definition leadFlag{kLeadFlagType, 3, 4};
    // Each pair is an offset in the definition and the value stored there. A parameter object of
    // this type is accepted only by entries with bit 4.
    leadFlag.halves = {{122, 1}};
    Definition tilePart{kTilePartType, 4, 4};
    tilePart.halves = {{16, 1}, {20, 5}};
    objects.definitions = {plain, leadFlag, tilePart};
    objects.extra = [](Area& image, u32 record) { AddInteractions(image, record, Tables()); };
    kins.sources = {global, objects};
    return kins;
}

class ActionTestTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to be ready before anything is loaded, and a table can be made only
        // after its source is loaded.
        ObjectDataFixture::SetUp();
        Load(WithTables());
        table = MakeTable(7);
        person.treeContext = &context;
        context.contextObject = &person;
        // Takes the place of running a real tree. The run is noted first, then the effect happens,
        // then the result is returned, so whatever the effect writes is already there when
        // ActionTest sees the result. A tree without a prepared result returns 1 and passes.
        context.onRun = [this](const TreeContext::Run& run) -> u32 {
            runs.push_back(run);
            const auto effect = effects.find(run.tree);
            if (effect != effects.end())
                effect->second();
            const auto result = results.find(run.tree);
            return result != results.end() ? result->second : 1;
        };
    }
    void TearDown() override
    {
        // The option is held by address, and in the tests that address is a local variable, so it
        // must be taken back before another test builds a menu.
        ActionTest::SetDebugInteractionsOption(nullptr);
        RegistrySelection::SetPlayerSelection(0, nullptr);
        RegistrySelection::SetPlayerSelection(1, nullptr);
        interactor_tools::ShutdownTools();
        // The views go before the base fixture tears down the loaded data they were made from.
        for (InteractionTableView* t : tables)
            t->Release();
        ObjectDataFixture::TearDown();
    }

    // Makes a view through the resource factory and loads it as a second step. The view is also
    // kept in the fixture's list, and TearDown releases it, so a caller must not.
    InteractionTableView* MakeTable(u16 id)
    {
        ObjectDataObject* object = nullptr;
        EXPECT_EQ(ObjectResourceFactory::Instance()->CreateFor(0x6BF32230, ResourceKey{1, id}, &object), 1);
        InteractionTableView* made = static_cast<InteractionTableView*>(object);
        EXPECT_EQ(made->Load(ResourceKey{1, id}), 1);
        tables.push_back(made);
        return made;
    }

    // The ids of the list's actions, in order.
    static std::vector<s32> Ids(const ActionList& list)
    {
        std::vector<s32> ids;
        for (ActionList::Node* node = list.Head(); node; node = node->next)
            ids.push_back(node->action.interaction);
        return ids;
    }

    std::vector<s16> TreesRun() const
    {
        std::vector<s16> trees;
        for (const TreeContext::Run& run : runs)
            trees.push_back(run.tree);
        return trees;
    }

    // Uses the member table, so a test that wants another table assigns that member first. The
    // default limit is far above the number of entries and so never cuts a menu short.
    void Menu(ActionList& list, s32 limit = 100)
    {
        target.interactionTable = table;
        ActionTest::BuildInteractionMenu(ActionContext{&person, &target}, list, limit);
    }

    std::vector<InteractionTableView*> tables;
    InteractionTableView* table = nullptr;
    RecordingObject person;
    RecordingObject target;
    TreeContext context;
    std::vector<TreeContext::Run> runs;               // every tree the context ran, in order
    std::map<s16, u32> results;                        // a tree's result; 1 when absent
    std::map<s16, std::function<void()>> effects;      // what a tree does while it runs
};

TEST(ActionListTest, NodesAreAppendedRemovedAndPoppedInOrder)
{
    ActionList list;
    EXPECT_EQ(list.PopFront(), nullptr) << "an empty list gives nothing";
    EXPECT_EQ(list.Count(), 0);

    Action a;
    a.interaction = 1;
    ActionList::Node* first = list.PushBackCopy(a);
    ActionList::Node* second = list.PushBackNew(nullptr, nullptr, 2, 50);
    a.interaction = 3;
    ActionList::Node* third = list.PushBackCopy(a);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(second->action.priority, 50);

    ActionList other;
    ActionList::Node* stranger = other.PushBackCopy(a);
    list.Remove(stranger);
    list.Remove(nullptr);
    EXPECT_EQ(list.Count(), 3) << "a node of another list is left alone";
    EXPECT_EQ(other.Count(), 1);

    list.Remove(third);   // the tail: the next append follows the new tail
    EXPECT_EQ(list.Tail(), second);
    a.interaction = 4;
    list.PushBackCopy(a);
    list.Remove(first);
    ASSERT_EQ(list.Head(), second);
    // With 3 and 1 removed and 4 appended, the list reads 2, 4. Had Remove left the tail on the
    // third node, the 4 would hang behind a node that is no longer in the list.
    EXPECT_EQ(list.Head()->next->action.interaction, 4);

    ActionList::Node* popped = list.PopFront();
    EXPECT_EQ(popped, second);
    EXPECT_EQ(popped->next, nullptr);
    // PopFront cuts the node loose and hands it to the caller, who has to delete it.
    delete popped;
    delete list.PopFront();
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    a.interaction = 5;
    list.PushBackCopy(a);   // taking the last node left the list ready for appends
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Head(), list.Tail());
}

TEST_F(ActionTestTest, AnActionWithoutTargetEntryOrContextKeepsOnlyTheTestedFlag)
{
    target.interactionTable = table;
    // One guard serves all the cases. None of them gets as far as running a tree, so at the end it
    // must still have saved nothing.
    ObjectStateGuard guard(&person, 0);
    RecordingObject noContext;
    struct Case {
        const char* what;
        WorldObject* person;
        WorldObject* target;
        s32 id;
    } cases[] = {
        {"no target", &person, nullptr, 10},
        {"no such interaction", &person, &target, 999},
        {"no interaction", &person, &target, -1},
        {"no tree context", &noContext, &target, 10},
        {"no stack object", nullptr, &target, 10},
    };
    for (const Case& c : cases) {
        Action action(c.person, c.target, c.id, 50);
        // An old Passed flag is put in to show that the test clears the previous answer before it
        // gives up.
        action.flags = Action::kFlagPassed;
        // After the guard and the action come flag A, whether to run the common test, whether to
        // run the entry's own test, and where to put the tested entry.
        ActionTest::Test(guard, action, 0, 1, 1, nullptr);
        EXPECT_EQ(action.flags, Action::kFlagTested) << c.what;
    }
    EXPECT_TRUE(runs.empty());
    EXPECT_FALSE(guard.HasSaved());
}

TEST_F(ActionTestTest, TheTestRunsTheCommonAndOwnTreesAndTakesTheResultField)
{
    target.interactionTable = table;
    target.SetObjectId(77);
    // The common tree runs first, and its failure ends the test, so the second row never reaches
    // Eat's tree. When Eat's tree has passed, the person's data field 50 is the result: 1 adds
    // 0x10 and 2 adds 0x800, so the fourth row ends with 4 | 8 | 0x10.
    struct Case {
        const char* what;
        u32 flagA, checkCommon, runTest, kind;
        u32 commonResult, ownResult;
        s16 resultField;
        std::vector<s16> trees;
        u32 flags;
    } cases[] = {
        {"both pass", 0, 1, 1, 0, 1, 1, 0, {kCommonTree, kEatTree}, 4 | 8},
        {"the common test fails", 0, 1, 1, 0, 0, 1, 0, {kCommonTree}, 4},
        {"the own test fails", 0, 1, 1, 0, 1, 0, 0, {kCommonTree, kEatTree}, 4},
        {"result 1", 0, 0, 1, 0, 1, 1, 1, {kEatTree}, 4 | 8 | 0x10},
        {"result 2", 1, 0, 1, 1, 1, 1, 2, {kEatTree}, 4 | 8 | 0x800},
        {"no trees asked for", 0, 0, 0, 0, 0, 0, 1, {}, 4 | 8},
    };
    for (const Case& c : cases) {
        runs.clear();
        results[kCommonTree] = c.commonResult;
        results[kEatTree] = c.ownResult;
        // The effect refers to the current row and is therefore set anew on each pass. It writes
        // the result while the tree runs, as a real test tree would.
        effects[kEatTree] = [&] { person.SetObjectData(50, c.resultField); };
        person.SetObjectData(50, 9);
        Action action(&person, &target, 10, 50);
        action.kind = c.kind;
        // Both result bits are set beforehand. A test that runs replaces them with its own result;
        // with runTest 0 they stay, which is why the last row expects them on top of Tested and
        // Passed.
        action.flags = 0x10 | 0x800;
        ObjectStateGuard guard(&person, 0);
        ActionTest::Test(guard, action, c.flagA, c.checkCommon, c.runTest, nullptr);
        EXPECT_EQ(TreesRun(), c.trees) << c.what;
        EXPECT_EQ(action.flags, c.runTest ? c.flags : c.flags | 0x10 | 0x800) << c.what;
        // Trees run with the target's id and three parameters: flag A, whether the action's kind
        // is 1 (an action joined from another person), and 0.
        for (const TreeContext::Run& run : runs) {
            EXPECT_EQ(run.objectId, 77);
            ASSERT_TRUE(run.withParameters);
            EXPECT_EQ(run.parameters[0], s16(c.flagA));
            EXPECT_EQ(run.parameters[1], s16(c.kind == 1));
            EXPECT_EQ(run.parameters[2], 0);
        }
    }
    // An entry with bit 10 skips the common test.
    runs.clear();
    Action dance(&person, &target, 40, 50);
    ObjectStateGuard guard(&person, 0);
    ActionTest::Test(guard, dance, 0, 1, 1, nullptr);
    EXPECT_EQ(TreesRun(), std::vector<s16>{kDanceTree});
}

TEST_F(ActionTestTest, ATargetInUseOrFlaggedOrARefusedParameterObjectIsUnavailable)
{
    target.interactionTable = table;
    RecordingObject leadFlagged(gObjectDatabase->FindTypeById(kLeadFlagType), nullptr);
    RecordingObject plain(gObjectDatabase->FindTypeById(kPlainType), nullptr);
    // All of this is settled before a tree runs. Bit 0x200 in the target's field 8 refuses by
    // itself, while a 1 in field 25 refuses only together with flag A. Bit 6 of the entry refuses
    // with or without a parameter object, and a lead-flag parameter object needs bit 4, which Sit
    // (30) has and Eat (10) lacks.
    struct Case {
        const char* what;
        s16 field8, field25;
        u32 flagA;
        WorldObjectImpl* parameterObject;
        s32 id;
        bool passes;
    } cases[] = {
        {"free", 0, 0, 0, nullptr, 10, true},
        {"flag 0x200", 0x200, 0, 0, nullptr, 10, false},
        {"in use, flag A", 0, 1, 1, nullptr, 10, false},
        {"in use without flag A", 0, 1, 0, nullptr, 10, true},
        {"bit 6 set", 0, 0, 0, nullptr, 50, false},
        {"bit 6 set, plain parameter object", 0, 0, 0, &plain, 50, false},
        {"lead flag: bit 4 missing", 0, 0, 0, &leadFlagged, 10, false},
        {"lead flag: bit 4 set", 0, 0, 0, &leadFlagged, 30, true},
        {"lead flag: bit 4 missing, bit 6 set", 0, 0, 0, &leadFlagged, 50, false},
    };
    for (const Case& c : cases) {
        target.SetObjectData(8, c.field8);
        target.SetObjectData(25, c.field25);
        // The parameter object is not an argument of the test; it is read from the person's tree
        // context.
        context.parameterObject = c.parameterObject;
        runs.clear();
        Action action(&person, &target, c.id, 50);
        ObjectStateGuard guard(&person, 0);
        ActionTest::Test(guard, action, c.flagA, 0, 1, nullptr);
        EXPECT_EQ((action.flags & Action::kFlagPassed) != 0, c.passes) << c.what;
        if (!c.passes) {
            EXPECT_TRUE(runs.empty()) << c.what << ": no tree runs for an unavailable action";
        }
    }
}

TEST_F(ActionTestTest, ADebugActionPassesWhenItsTreeFails)
{
    target.interactionTable = table;
    results[kEatTree] = 0;
    effects[kEatTree] = [&] { person.SetObjectData(50, 1); };
    Action debug(&person, &target, 10, 50);
    // The flag sits on the action and not on the table's entry, so the same Eat can be tested as a
    // debug action here and as an ordinary one below.
    debug.flags = Action::kFlagDebug;
    ObjectStateGuard guard(&person, 0);
    ActionTest::Test(guard, debug, 0, 0, 1, nullptr);
    EXPECT_EQ(debug.flags, Action::kFlagDebug | Action::kFlagTested | Action::kFlagPassed) << "its result is dropped";
    // The tree wrote 1 here and the field reads 0 again, so the dropped result cannot be picked up
    // later. The ordinary action keeps its Result1 flag even though its tree failed.
    EXPECT_EQ(person.GetObjectData(50), 0);

    Action ordinary(&person, &target, 10, 50);
    ActionTest::Test(guard, ordinary, 0, 0, 1, nullptr);
    EXPECT_EQ(ordinary.flags, Action::kFlagTested | Action::kFlagResult1);
}

TEST_F(ActionTestTest, SetResultMarksResultsOneAndTwoOnly)
{
    struct Case {
        s32 result;
        u32 flags;
    } cases[] = {{0, 0x4}, {1, 0x14}, {2, 0x804}, {3, 0x4}, {-1, 0x4}};
    for (const Case& c : cases) {
        Action action;
        // Both marks start out set, so each case also shows that the old one is cleared: result 2
        // turns 0x10 | 0x800 into 0x800 alone, and 3 leaves neither.
        action.flags = 0x4 | 0x10 | 0x800;
        ActionTest::SetResult(action, c.result);
        EXPECT_EQ(action.flags, c.flags) << c.result;
    }
}

TEST_F(ActionTestTest, TheOutEntryOfATargetInAnotherRoomHasNoHighRoomMotive)
{
    target.interactionTable = table;
    for (s16 room : {s16(5), s16(6)}) {
        // Field 29 holds the room. The target stays in room 5 while the person is first in 5 and
        // then in 6.
        target.SetObjectData(29, 5);
        person.SetObjectData(29, room);
        Action action(&person, &target, 10, 50);
        ObjectStateGuard guard(&person, 0);
        Interaction* out = nullptr;
        ActionTest::Test(guard, action, 0, 0, 1, &out);
        // The pointer leads to ActionTest's own record of the last test and not to a new object,
        // so read it before testing again.
        ASSERT_EQ(out, &ActionTest::GetLastTestedRecord());
        EXPECT_EQ(out->GetInteractionId(), 10);
        MotiveAd* motive = out->GetMotive(13);
        EXPECT_EQ(motive->GetFirst(), 3);
        EXPECT_EQ(motive->GetLow(), 40);
        if (room == 5) {
            EXPECT_EQ(motive->GetSpan(), 25) << "same room: the table's values";
        } else {
            // With the low end left at 40, a high end of 0 makes the span 0 - 40 = -40, where the
            // table has 25.
            EXPECT_EQ(motive->GetHigh(), 0);
            EXPECT_EQ(motive->GetSpan(), -40);
        }
        EXPECT_EQ(out->GetMotive(4)->GetSpan(), 3) << "other motives keep the table's values";
    }
}

TEST_F(ActionTestTest, TheMenuOffersLinkedEntriesAndDebugEntriesOnlyWithTheOption)
{
    ActionList list;
    Menu(list);
    EXPECT_EQ(Ids(list), (std::vector<s32>{30, 10, 40})) << "entry 0 links to entry 2; '!Debug' left out; Nap refused";
    for (ActionList::Node* node = list.Head(); node; node = node->next) {
        EXPECT_EQ(node->action.priority, 50);
        EXPECT_EQ(node->action.GetStackObject(), &person);
        EXPECT_EQ(node->action.GetTargetObject(), &target);
        // 0xC is Tested (4) plus Passed (8). Debug is in the mask so that a debug entry among the
        // offers would fail the comparison.
        EXPECT_EQ(node->action.flags & (Action::kFlagTested | Action::kFlagPassed | Action::kFlagDebug), 0xCu);
    }
    // The common tree runs once for the whole menu and not once per entry. Sit and Nap have no
    // tree of their own, so just Eat's and Dance's follow.
    EXPECT_EQ(TreesRun(), (std::vector<s16>{kCommonTree, kEatTree, kDanceTree}));
    EXPECT_FALSE(runs[0].withParameters) << "the menu's common test runs without parameters";

    u32 option = 1;
    ActionTest::SetDebugInteractionsOption(&option);
    // The debug tree is made to fail, and the entry is offered all the same, because a failing
    // debug action passes. Position 1 links to it, so it comes second.
    results[kDebugTree] = 0;
    ActionList withDebug;
    Menu(withDebug);
    ASSERT_EQ(Ids(withDebug), (std::vector<s32>{30, 20, 10, 40}));
    EXPECT_EQ(withDebug.Head()->next->action.flags & (Action::kFlagDebug | Action::kFlagPassed),
              Action::kFlagDebug | Action::kFlagPassed);

    option = 0;   // the game reads the option's word as it is now
    ActionList again;
    Menu(again);
    EXPECT_EQ(Ids(again), (std::vector<s32>{30, 10, 40}));
}

TEST_F(ActionTestTest, ATestTreeThatAddsEntriesReplacesItsActionAndCountsAgainstTheLimit)
{
    TreeStack stack;
    StackFrame header;
    // The counts are two arguments and three locals; the locals are then filled with 7, 8 and 9.
    header.SetCounts(2, 3);
    const s16 arguments[2] = {1, 2};
    StackFrame& frame = *stack.Push(header, arguments, 2);
    for (s16 i = 0; i < 3; ++i)
        frame.GetLocals()[i] = s16(7 + i);
    // While a menu is being built, entries added by a tree take the place of the action under
    // test. Sit is the first of the three allowed, Cake and Salad fill the rest, and Eat itself is
    // not listed. Cake passes no frame and so gets no parameter array.
    effects[kEatTree] = [&] {
        EXPECT_EQ(ActionTest::IsCollecting(), 1u);
        const s16 first[4] = {1, 2, 3, 4};
        ActionTest::AddSubAction(u"Eat/Cake", first, nullptr, 2);
        ActionTest::AddSubAction(u"Eat/Salad", first, &frame, 0);
    };
    ActionList list;
    Menu(list, 3);
    ASSERT_EQ(Ids(list), (std::vector<s32>{30, 10, 10})) << "Eat answered 2 and filled the limit: no Dance";
    const Action& cake = list.Head()->next->action;
    EXPECT_TRUE(cake.name == u"Eat/Cake");
    EXPECT_EQ(cake.arguments[3], 4);
    // The last argument of AddSubAction is the result, and Cake's 2 becomes the Result2 flag just
    // as a result in field 50 would.
    EXPECT_EQ(cake.flags & (Action::kFlagTested | Action::kFlagResult2), Action::kFlagTested | Action::kFlagResult2);
    EXPECT_EQ(cake.GetArgumentCount(), 0);
    const Action& salad = list.Tail()->action;
    EXPECT_TRUE(salad.name == u"Eat/Salad");
    ASSERT_EQ(salad.GetArgumentCount(), 3) << "the frame's locals become the parameter array";
    EXPECT_EQ(salad.GetArgumentList()[2], 9);
    EXPECT_EQ(ActionTest::IsCollecting(), 0u);

    // Outside a menu build nothing is added.
    const s16 none[4] = {0, 0, 0, 0};
    ActionTest::AddSubAction(u"Stray", none, nullptr, 0);
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(ActionTestTest, WithLimitOneTheMenuStopsAfterTheFirstEntryThatAddsAnything)
{
    // Menu reads the member, so this is what switches it from table 7 to table 8. TearDown
    // releases both.
    table = MakeTable(8);
    results[4300] = 0;
    ActionList list;
    Menu(list, 1);
    EXPECT_EQ(Ids(list), std::vector<s32>{2}) << "Fail adds nothing, Read fills the limit, Wash is not tried";
    ActionList all;
    // A limit of 0 means no entries at all, not an unlimited menu.
    Menu(all, 0);
    EXPECT_EQ(all.Count(), 0);
}

TEST_F(ActionTestTest, AFailedCommonTestLeavesOnlyTheEntriesThatPassWithoutIt)
{
    // Only Dance has bit 10. Sit goes as well, although it has no tree of its own that could fail.
    results[kCommonTree] = 0;
    ActionList list;
    Menu(list);
    EXPECT_EQ(Ids(list), std::vector<s32>{40});
    RecordingObject noContext;
    ActionList none;
    target.interactionTable = table;
    ActionTest::BuildInteractionMenu(ActionContext{&noContext, &target}, none, 10);
    EXPECT_EQ(none.Count(), 0) << "a person without a tree context gets no menu";
}

TEST_F(ActionTestTest, TheMenuAndTheCandidatesLeaveOutTilePartsAndObjectsWithoutATable)
{
    RecordingObject part(gObjectDatabase->FindTypeById(kTilePartType), nullptr);
    part.interactionTable = table;
    RecordingObject bare;
    // 100 is above both thresholds, 30 and 60, so an empty candidate list cannot be put down to
    // the person's autonomy value.
    person.values[36] = 100;
    for (WorldObjectImpl* object : {&part, &bare}) {
        ActionList menu, candidates;
        ActionTest::BuildInteractionMenu(ActionContext{&person, object}, menu, 10);
        ActionTest::CollectAutonomyCandidates(ActionContext{&person, object}, candidates);
        EXPECT_EQ(menu.Count(), 0);
        EXPECT_EQ(candidates.Count(), 0);
    }
    EXPECT_TRUE(runs.empty());
}

TEST_F(ActionTestTest, ADirectedPersonIsOfferedOnlyWhatItStandsInside)
{
    RecordingFootprints::Install();
    RoomManager rooms;
    gRoomManager = &rooms;
    // The ends are stored before the starts. The rectangle is x 20 to 40 and y 60 to 80, with
    // starts inside and ends outside: (20, 60) is offered the menu, (40, 60) and (39, 80) are not.
    RecordingFootprints::interactionRect[0] = 40;   // x end
    RecordingFootprints::interactionRect[1] = 80;   // y end
    RecordingFootprints::interactionRect[2] = 20;   // x start
    RecordingFootprints::interactionRect[3] = 60;   // y start
    struct Case {
        const char* what;
        s16 x, y;
        s32 interactor;   // player 2's active tool
        bool selected;
        size_t offered;
    } cases[] = {
        {"inside", 20, 60, kInteractorDirect, true, 3},      {"x at its end", 40, 60, kInteractorDirect, true, 0},
        {"y at its end", 39, 80, kInteractorDirect, true, 0}, {"below the x start", 19, 79, kInteractorDirect, true, 0},
        {"not directing", 0, 0, kInteractorGrab, true, 3},    {"not selected", 0, 0, kInteractorDirect, false, 3},
    };
    for (const Case& c : cases) {
        person.SetFinePosition(c.x, c.y);
        // A person counts as directed when player 2 (index 1) has it selected and that player's
        // tool is kInteractorDirect. If either is missing, no rectangle is asked for, and even a
        // person at (0, 0) is offered all three entries.
        RegistrySelection::SetPlayerSelection(1, c.selected ? &person : nullptr);
        ASSERT_NE(interactor_tools::Activate<Interactor>(1, c.interactor), nullptr) << c.what;
        // Cleared after the selection and the tool are set, so that the requests left at the end
        // come from the menu.
        RecordingFootprints::rectRequests.clear();
        ActionList list;
        Menu(list);
        EXPECT_EQ(size_t(list.Count()), c.offered) << c.what;
        if (c.selected && c.interactor == kInteractorDirect) {
            ASSERT_FALSE(RecordingFootprints::rectRequests.empty());
            EXPECT_EQ(RecordingFootprints::rectRequests[0].target, &target);
        } else {
            EXPECT_TRUE(RecordingFootprints::rectRequests.empty()) << c.what;
        }
    }
    // The room manager is a local of this test, so the global pointer has to let go of it before
    // the test returns.
    gRoomManager = nullptr;
    RecordingFootprints::Uninstall();
}

TEST_F(ActionTestTest, TheTestTemporariesComeBackWhenTheMenuIsBuilt)
{
    // The slots start as 100 to 107, and Eat's tree turns them into 0 to -7. Dance runs after Eat
    // and still sees -3 in slot 3, so the originals are saved once, before the trees run, and
    // written back only when the whole menu is done.
    for (s16 i = 0; i < 8; ++i)
        person.SetDefaultArgument(i, s16(100 + i));
    RecordingObject parameter;
    context.parameterObject = &parameter;
    s16 seenDuringDance = 0;
    effects[kEatTree] = [&] {
        for (s16 i = 0; i < 8; ++i)
            person.SetDefaultArgument(i, s16(-i));
    };
    effects[kDanceTree] = [&] { seenDuringDance = person.GetDefaultArgument(3); };
    ActionList list;
    Menu(list);
    EXPECT_EQ(seenDuringDance, -3) << "nothing is restored between the tests of one menu";
    for (s16 i = 0; i < 8; ++i)
        EXPECT_EQ(person.GetDefaultArgument(i), 100 + i);

    // A guard saves once and restores in its destructor; one that saved nothing writes nothing.
    person.guardValue = 42;
    {
        // The first object becomes the owner. The second is asked for the value, and null in its
        // place gives 0.
        ObjectStateGuard guard(&target, &person);
        EXPECT_EQ(guard.GetValue(), 42);
        EXPECT_EQ(guard.GetOwner(), &target);
        guard.Save(&person, &parameter);
        person.SetDefaultArgument(0, 5);
        // By now slot 0 holds 5. This second call must be ignored: if it saved again, the
        // destructor would put back 5 in place of 100, and the parameter object would be lost.
        guard.Save(&person, nullptr);
        EXPECT_EQ(guard.GetSavedTemporary(0), 100);
        EXPECT_EQ(guard.GetParameterObject(), &parameter);
    }
    EXPECT_EQ(person.GetDefaultArgument(0), 100);
    {
        ObjectStateGuard unsaved(&target, nullptr);
        EXPECT_EQ(unsaved.GetValue(), 0);
        person.SetDefaultArgument(0, 5);
    }
    EXPECT_EQ(person.GetDefaultArgument(0), 5);
}

TEST_F(ActionTestTest, CandidatesAreTakenFromTheLastPositionAndFilteredForAutonomy)
{
    target.interactionTable = table;
    u32 option = 1;
    ActionTest::SetDebugInteractionsOption(&option);   // debug entries are never candidates anyway
    // Positions are walked from the last to the first: Nap is refused, then come Dance (40), Eat
    // (10), the debug entry, which is left out, and Sit (30). Value 30 still admits Eat and 29
    // does not. A visitor gets only entries with bit 0, so Sit alone remains.
    struct Case {
        const char* what;
        bool visitor;
        s32 value;
        std::vector<s32> ids;
    } cases[] = {
        {"family, value 100", false, 100, {40, 10, 30}},
        {"family, value 30", false, 30, {10, 30}},
        {"family, value 29", false, 29, {30}},
        {"visitor, value 100", true, 100, {30}},
    };
    for (const Case& c : cases) {
        person.visitor = c.visitor;
        person.values[36] = c.value;
        ActionList list;
        ActionTest::CollectAutonomyCandidates(ActionContext{&person, &target}, list);
        EXPECT_EQ(Ids(list), c.ids) << c.what;
        for (ActionList::Node* node = list.Head(); node; node = node->next) {
            EXPECT_EQ(node->action.priority, 0);
            EXPECT_EQ(node->action.flags, 0u) << "candidates are not tested here";
        }
    }
    EXPECT_TRUE(runs.empty());
}

TEST_F(ActionTestTest, WhatAnotherPersonIsDoingMayBeJoined)
{
    // The other person sits on a chair whose table offers "Sit" (joinable, follow-up "Dance") and "Eat" (not
    // joinable); joining a sitter means dancing at the chair.
    ObjectType* personType = gObjectDatabase->FindTypeById(kPlainType);
    RecordingPerson other(personType, nullptr);
    other.interactionTable = table;
    other.kindValue = 2;
    RecordingObject chair;
    chair.interactionTable = table;
    Action sitting(&other, &chair, 30, 100);
    other.currentAction = &sitting;
    person.values[36] = 100;

    ActionList candidates;
    ActionTest::CollectAutonomyCandidates(ActionContext{&person, &other}, candidates);
    // The other person's own table gives Dance, Eat and Sit, and the join is added behind them as
    // the fourth.
    ASSERT_EQ(candidates.Count(), 4);
    const Action& join = candidates.Tail()->action;
    EXPECT_EQ(join.GetStackObject(), &person);
    EXPECT_EQ(join.GetTargetObject(), &chair);
    EXPECT_EQ(join.interaction, 40);

    // Each of the first two rows takes away one condition of the join and leaves the three
    // ordinary candidates. A value of -1 is below the ordinary entries' thresholds too, so the
    // last row gives 0 and not 3.
    struct Case {
        const char* what;
        s32 kind;
        Action* current;
        s32 value;
        s32 count;
    } cases[] = {
        {"not a joinable kind", 0, &sitting, 100, 3},
        {"doing nothing", 2, nullptr, 100, 3},
        {"Sit's autonomy value above the person's", 2, &sitting, -1, 0},
    };
    Action eating(&other, &chair, 10, 100);
    for (const Case& c : cases) {
        other.kindValue = c.kind;
        other.currentAction = c.current;
        person.values[36] = c.value;
        ActionList list;
        ActionTest::CollectAutonomyCandidates(ActionContext{&person, &other}, list);
        EXPECT_EQ(list.Count(), c.count) << c.what;
    }
    // The last row of the loop left the person's value at -1, so the value is set again along with
    // the kind; otherwise the list would be empty for the wrong reason.
    other.kindValue = 2;
    other.currentAction = &eating;
    person.values[36] = 100;
    ActionList eatingCandidates;
    ActionTest::CollectAutonomyCandidates(ActionContext{&person, &other}, eatingCandidates);
    EXPECT_EQ(eatingCandidates.Count(), 3) << "Eat lacks bit 1";

    // The menu offers the join first when the person's own current interaction has bit 1 and the target has
    // a person facet that is not the person; it counts against the limit.
    other.currentAction = &sitting;
    person.currentAction = &sitting;
    ActionList menu;
    ActionTest::BuildInteractionMenu(ActionContext{&person, &other}, menu, 1);
    // The join takes the single place, so Sit, the first entry of the other person's table, is no
    // longer offered.
    ASSERT_EQ(Ids(menu), std::vector<s32>{40});
    EXPECT_EQ(menu.Head()->action.GetTargetObject(), &chair);

    person.currentAction = &eating;
    ActionList noJoin;
    ActionTest::BuildInteractionMenu(ActionContext{&person, &other}, noJoin, 1);
    // Eat is what the person is doing now, and it lacks bit 1. No join is offered, and the single
    // place goes to Sit at position 0.
    EXPECT_EQ(Ids(noJoin), std::vector<s32>{30});

    // The other person now plays both parts. It needs a tree context, since without one the menu
    // is empty in any case. Its current action is Sit, which has bit 1, so only the rule about
    // joining oneself keeps entry 40 out.
    other.treeContext = &context;
    ActionList self;
    ActionTest::BuildInteractionMenu(ActionContext{&other, &other}, self, 1);
    EXPECT_EQ(Ids(self), std::vector<s32>{30}) << "no joining oneself";
}

} // namespace actiontest_test
