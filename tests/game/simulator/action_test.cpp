// Actions: copies, construction for an interaction and from another person's running action, names, unique
// ids and the saved record.
#include "simulator/action.h"

#include <gtest/gtest.h>

#include <string>

#include "../support/action_fixture.h"
#include "../support/recon_bytes.h"
#include "heap_test_support.h"
#include "simulator/core/recon.h"
#include "simulator/core/tilelocation.h"
#include "world/objectmodule_fixture.h"

namespace action_test {

// Follows one action as a value and as a stored record. The ActionCopy tests fill fields by hand
// and compare the two sides of a copy, the ActionFixture tests build actions on the fixture's
// person, other and target, and the ActionRecord tests pass actions through SaveRecord and
// LoadRecord as bytes. On the way out objects become ids, and on the way back the module given to
// the load turns the ids into objects again. The counter behind the unique ids is shared by all
// actions, so the test that depends on it sets it before each case.
class ActionCopy : public heaptest::WithMainHeap {};

// Gives an action whose argument list is 10, 11, 12 and so on. The local array holds eight values,
// so count must not be above 8. The tests read the list after this array is gone, so they rely on
// SetArgumentList taking its own copy.
Action WithArguments(s32 count)
{
    Action a;
    s16 values[8];
    for (s32 i = 0; i < count; ++i)
        values[i] = s16(10 + i);
    a.SetArgumentList(values, count);
    return a;
}

TEST_F(ActionCopy, CopyOwnsItsArgumentsSharesTheNameAndDropsTheQueueWord)
{
    Action source = WithArguments(3);
    // The fields set here all get different values, so one that the copy skips or mixes up with
    // another shows in the checks below.
    source.queueWord = 0x1234;
    source.kind = 1;
    source.interaction = 4;
    source.arguments[2] = -7;
    source.priority = 50;
    source.tree = 4097;
    source.value = 0.25f;
    source.uniqueId = 9;
    source.flags = 0x402;
    source.name = u"Eat";

    Action copy;
    // The destination starts with a queue word of its own, so the 0 expected below shows that
    // assignment clears the word: it neither keeps 77 nor takes 0x1234.
    copy.queueWord = 77;
    copy = source;
    EXPECT_EQ(copy.queueWord, 0u);
    EXPECT_EQ(copy.kind, 1u);
    EXPECT_EQ(copy.interaction, 4);
    EXPECT_EQ(copy.arguments[2], -7);
    EXPECT_EQ(copy.priority, 50);
    EXPECT_EQ(copy.tree, 4097);
    EXPECT_EQ(copy.value, 0.25f);
    EXPECT_EQ(copy.uniqueId, 9u);
    EXPECT_EQ(copy.flags, 0x402u);
    EXPECT_EQ(copy.name.Representation(), source.name.Representation());   // one shared text

    ASSERT_EQ(copy.GetArgumentCount(), 3);
    EXPECT_NE(copy.GetArgumentList(), source.GetArgumentList());
    // Element 1 is 10 + 1 = 11 on both sides until this write. The source must still read 11
    // afterwards, which fails if the two actions share one array.
    copy.GetArgumentList()[1] = 99;
    EXPECT_EQ(source.GetArgumentList()[1], 11);
    EXPECT_EQ(copy.GetArgumentList()[2], 12);

    Action constructed(source);   // the copy constructor follows the same rules
    EXPECT_EQ(constructed.queueWord, 0u);
    EXPECT_NE(constructed.GetArgumentList(), source.GetArgumentList());
}

TEST_F(ActionCopy, CopyWithoutArgumentsClearsTheDestinationsList)
{
    // Five arguments beforehand make the empty list below the work of the assignment and not the
    // state of a fresh action.
    Action destination = WithArguments(5);
    Action empty;
    destination = empty;
    EXPECT_EQ(destination.GetArgumentCount(), 0);
    EXPECT_EQ(destination.GetArgumentList(), nullptr);
}

TEST_F(ActionCopy, CopyOntoItselfChangesNothing)
{
    Action a = WithArguments(4);
    a.queueWord = 5;
    // The address is kept to show that the array is neither freed nor allocated again. An
    // assignment that emptied its destination first would lose the source's arguments too, since
    // both are the same object.
    const s16* list = a.GetArgumentList();
    Action& alias = a;
    a = alias;
    EXPECT_EQ(a.GetArgumentList(), list);
    ASSERT_EQ(a.GetArgumentCount(), 4);
    EXPECT_EQ(a.GetArgumentList()[3], 13);
    // Copying from another action sets this word to 0; assigning an action to itself must not get
    // as far as that step.
    EXPECT_EQ(a.queueWord, 5u);
}

// Copies exactly Length() characters into a standard string, so that gtest compares and prints the
// text itself.
std::u16string Text(const RefWString& text) { return std::u16string(text.CStr(), text.Length()); }

using actiontest::ActionFixture;

TEST_F(ActionFixture, AnActionForAnInteractionTakesItsTreeValueAndFlags)
{
    // Tree, value and flags come from the target's entry for the id. An unknown id is still stored
    // (999) but leaves those three at 0, while without a target the interaction itself becomes -1.
    struct Case {
        const char* what;
        WorldObject* target;
        s32 id;
        s32 interaction;
        s16 tree;
        f32 value;
        u32 flags;
    } cases[] = {
        {"plain", &target, actiontest::kEat, actiontest::kEat, actiontest::kEatTree, 0.5f, 0},
        {"kept", &target, actiontest::kKeep, actiontest::kKeep, 0, 0.0f, Action::kFlagKept},
        {"own property", &target, actiontest::kOwn, actiontest::kOwn, 0, 0.0f, Action::kFlagOwnProperty},
        {"no such interaction", &target, 999, 999, 0, 0.0f, 0},
        {"no target", nullptr, actiontest::kEat, -1, 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        Action action(&person, c.target, c.id, 70);
        // This constructor gives kind 0; an action made from what another person is doing gets
        // kind 1.
        EXPECT_EQ(action.kind, 0u) << c.what;
        EXPECT_EQ(action.GetStackObject(), &person) << c.what;
        EXPECT_EQ(action.GetTargetObject(), c.target) << c.what;
        // The icon object starts out as the target, also when the target is null.
        EXPECT_EQ(action.GetIconObject(), c.target) << c.what;
        EXPECT_EQ(action.interaction, c.interaction) << c.what;
        EXPECT_EQ(action.priority, 70) << c.what;
        EXPECT_EQ(action.tree, c.tree) << c.what;
        EXPECT_EQ(action.value, c.value) << c.what;
        EXPECT_EQ(action.flags, c.flags) << c.what;
        EXPECT_EQ(action.GetArgumentCount(), 0) << c.what;
        EXPECT_EQ(action.uniqueId, 0u) << c.what;
        for (s16 argument : action.arguments)
            EXPECT_EQ(argument, 0) << c.what;
    }
}

TEST_F(ActionFixture, JoiningARunningActionTakesItsCounterpartOrLosesTheTarget)
{
    // The running action carries flags, an id, arguments and a list, so the checks can tell what
    // passes into the joined action and what starts again from 0.
    Action running(&other, &target, actiontest::kSit, 90);
    running.flags = Action::kFlagFront | Action::kFlagTested | Action::kFlagPassed | Action::kFlagKept |
                    Action::kFlagOwnProperty;
    running.uniqueId = 7;
    running.SetArguments(1, 2, 3, 4);
    const s16 list[] = {5, 6};
    running.SetArgumentList(list, 2);
    running.SetName(u"Sitting");
    // An icon object other than the target separates a copied icon from the constructor's default,
    // which is the target.
    running.SetIconObject(&noIcon);
    other.currentAction = &running;

    // The person names the other person but ends up acting on that person's target. The entry is
    // kJoin, the counterpart of the running kSit, and the priority is 50 whatever the running
    // action had (90 here).
    Action joined(&person, &other);
    EXPECT_EQ(joined.kind, 1u);
    EXPECT_EQ(joined.GetStackObject(), &person);
    EXPECT_EQ(joined.GetTargetObject(), &target);
    EXPECT_EQ(joined.GetIconObject(), &noIcon) << "the icon object is the running action's";
    EXPECT_EQ(joined.interaction, actiontest::kJoin);
    EXPECT_EQ(joined.priority, 50);
    EXPECT_EQ(joined.tree, actiontest::kJoinTree);
    EXPECT_EQ(joined.value, 0.25f);
    // Of the five running flags Front and Tested are dropped. Named is new: it is the flag that a
    // name set explicitly carries.
    EXPECT_EQ(joined.flags, Action::kFlagPassed | Action::kFlagKept | Action::kFlagOwnProperty | Action::kFlagNamed)
        << "0x2 and 0x4 go; 0x1 comes from the counterpart; the rest is copied";
    EXPECT_EQ(Text(joined.name), u"Join");
    EXPECT_EQ(joined.uniqueId, 0u);
    EXPECT_EQ(joined.GetArgumentCount(), 0);
    for (s16 argument : joined.arguments)
        EXPECT_EQ(argument, 0);

    // A counterpart the table lacks, and a person running nothing: no target, no tree, "???".
    Action lonely(&other, &target, actiontest::kLonely, 90);
    // The flag is set beforehand so that the check below sees it removed when no counterpart is
    // found.
    lonely.flags = Action::kFlagOwnProperty;
    struct Case {
        const char* what;
        Action* running;
    } cases[] = {{"missing counterpart", &lonely}, {"nothing runs", nullptr}};
    for (const Case& c : cases) {
        other.currentAction = c.running;
        Action action;
        action.FromObjectAction(&person, &other);
        EXPECT_EQ(action.kind, 1u) << c.what;
        EXPECT_EQ(action.GetStackObject(), &person) << c.what;
        EXPECT_EQ(action.GetTargetObject(), nullptr) << c.what;
        EXPECT_EQ(action.GetInteraction(), nullptr) << c.what;
        EXPECT_EQ(action.priority, 50) << c.what;
        EXPECT_EQ(action.tree, 0) << c.what;
        EXPECT_EQ(action.value, 0.0f) << c.what;
        EXPECT_EQ(action.flags & Action::kFlagOwnProperty, 0u) << c.what;
        EXPECT_EQ(Text(action.name), u"???") << c.what;
    }
    // The running actions are locals of this test, so the fixture's person must not keep the
    // address of one after the test returns.
    other.currentAction = nullptr;
}

TEST_F(ActionFixture, ANameIsMadeFromTheInteractionUntilOneIsSet)
{
    struct Case {
        const char* what;
        WorldObject* target;
        s32 id;
        std::u16string name;
    } cases[] = {
        {"plain", &target, actiontest::kEat, u"Eat"},
        {"hidden entry", &target, actiontest::kDebug, u"*!Debug"},
        {"no interaction", nullptr, actiontest::kEat, u""},
    };
    for (const Case& c : cases) {
        Action action(&person, c.target, c.id, 50);
        // Setting Named by hand shows what GetName does to it. Making a name from the entry clears
        // the flag, but without an interaction there is no name to make, and the flag stays.
        action.flags = Action::kFlagNamed;
        EXPECT_EQ(Text(action.GetName()), c.name) << c.what;
        EXPECT_EQ(action.flags, c.name.empty() ? Action::kFlagNamed : 0u) << c.what;
    }

    Action named(&person, &target, actiontest::kEat, 50);
    named.SetName(u"Dinner");
    EXPECT_EQ(named.flags, Action::kFlagNamed);
    EXPECT_EQ(Text(named.GetName()), u"Dinner");
    EXPECT_EQ(named.flags, Action::kFlagNamed) << "a set name stays explicit";
}

TEST_F(ActionFixture, ResetEmptiesEverythingButTheQueueWord)
{
    // Values other than the empty ones go in first, so the zeros and nulls below are the work of
    // Reset.
    Action action(&person, &target, actiontest::kKeep, 80);
    const s16 list[] = {1, 2, 3};
    action.SetArgumentList(list, 3);
    action.SetArguments(4, 5, 6, 7);
    action.SetName(u"x");
    action.AssignUniqueId();
    action.kind = 1;
    action.queueWord = 12;
    action.Reset();
    EXPECT_EQ(action.queueWord, 12u);
    EXPECT_EQ(action.kind, 0u);
    EXPECT_EQ(action.GetStackObject(), nullptr);
    EXPECT_EQ(action.GetTargetObject(), nullptr);
    EXPECT_EQ(action.GetIconObject(), nullptr);
    // No interaction is -1 and not 0, the same value that an action built without a target holds.
    EXPECT_EQ(action.interaction, -1);
    EXPECT_EQ(action.priority, 0);
    EXPECT_EQ(action.tree, 0);
    EXPECT_EQ(action.value, 0.0f);
    EXPECT_EQ(action.flags, 0u);
    EXPECT_EQ(action.uniqueId, 0u);
    EXPECT_TRUE(action.name.IsEmpty());
    EXPECT_EQ(action.GetArgumentCount(), 0);
    EXPECT_EQ(action.GetArgumentList(), nullptr);
    for (s16 argument : action.arguments)
        EXPECT_EQ(argument, 0);
}

TEST_F(ActionFixture, TheTargetsTileIsAskedAtTheTimeOfTheCall)
{
    Action action(&person, &target, actiontest::kEat, 50);
    // The target moves after the action is made, so a tile remembered at construction would fail.
    // A tile is 16 fine units wide: 5 * 16 + 8 = 88 is the middle of tile 5, and 9 * 16 + 8 = 152
    // the middle of tile 9.
    target.SetFinePosition(5 * 16 + 8, 9 * 16 + 8);
    TileLocation tile;
    action.GetTargetTileLocation(&tile);
    TileLocation expected;
    target.GetTileLocation(&expected);
    EXPECT_EQ(tile.GetX(), expected.GetX());
    EXPECT_EQ(tile.GetY(), expected.GetY());
    EXPECT_EQ(tile.GetX(), 5);
    EXPECT_EQ(tile.GetY(), 9);
}

// ---- The saved record ----

class ActionRecord : public objmtest::ObjectModuleTest {};

// Streams the action into a 64-byte buffer, ample for the 40-byte record, and cuts the buffer to
// the stream's position, so the result has exactly the bytes written. The 0xEE filling keeps bytes
// that were never written from passing as zeros.
recontest::Bytes SaveRecord(Action& action, ObjectModule* module)
{
    recontest::Bytes bytes(64, 0xEE);
    Recon save;
    save.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
    action.Stream(save, module);
    // gtest's ASSERT macros need a function returning void, so an error is reported here and the
    // bytes are returned all the same.
    EXPECT_EQ(save.GetError(), 0);
    bytes.resize(save.GetPosition());
    return bytes;
}

// Takes the bytes by value, so the stream works on its own buffer and the caller's record can be
// used again. Returns the stream's error, 0 when the whole record could be read.
s32 LoadRecord(Action& action, recontest::Bytes bytes, ObjectModule* module)
{
    Recon load;
    load.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
    action.Stream(load, module);
    return load.GetError();
}

TEST_F(ActionRecord, TheRecordHoldsItsFieldsInOrderWithObjectReferences)
{
    WorldObjectImpl* person = PlaceGeneric(5);
    WorldObjectImpl* target = PlaceGeneric(9);
    ASSERT_TRUE(person && target);
    Action action;
    action.kind = 1;
    action.uniqueId = 0x01020304;
    action.actor = person;
    action.target = target;
    action.iconObject = nullptr;
    action.interaction = -2;
    action.SetArguments(1, -1, 3, 4);
    action.priority = 100;
    action.tree = 4100;
    action.value = 1.5f;
    action.flags = 0x8402;
    // The name and the argument list are filled in so that the byte comparison fails if either
    // gets into the record.
    action.name = u"not saved";
    const s16 list[] = {9};
    action.SetArgumentList(list, 1);

    // Kind and id come first, then three 16-bit object ids with 0 for the missing icon, the
    // interaction, four 16-bit arguments, and priority, tree, value and flags: 40 bytes without
    // padding. The interaction -2 is stored as 0xFFFFFFFE, the argument -1 as 0xFFFF, and 1.5f as
    // its bit pattern 0x3FC00000.
    const recontest::Bytes expected = recontest::LE()
                                          .u32v(1).u32v(0x01020304)
                                          .u16v(5).u16v(9).u16v(0)
                                          .u32v(0xFFFFFFFE)
                                          .u16v(1).u16v(0xFFFF).u16v(3).u16v(4)
                                          .u32v(100).u16v(4100).u32v(0x3FC00000).u32v(0x8402)
                                          .bytes;
    EXPECT_EQ(SaveRecord(action, &module), expected);

    Action loaded;
    loaded.name = u"kept";
    ASSERT_EQ(LoadRecord(loaded, expected, &module), 0);
    EXPECT_EQ(loaded.kind, 1u);
    EXPECT_EQ(loaded.uniqueId, 0x01020304u);
    EXPECT_EQ(loaded.GetStackObject(), person);
    EXPECT_EQ(loaded.GetTargetObject(), target);
    EXPECT_EQ(loaded.GetIconObject(), nullptr);
    EXPECT_EQ(loaded.interaction, -2);
    EXPECT_EQ(loaded.arguments[1], -1);
    EXPECT_EQ(loaded.priority, 100);
    EXPECT_EQ(loaded.tree, 4100);
    EXPECT_EQ(loaded.value, 1.5f);
    EXPECT_EQ(loaded.flags, 0x8402u);
    EXPECT_EQ(loaded.GetArgumentCount(), 0) << "the argument list is not saved";
}

TEST_F(ActionRecord, ALoadedIdRaisesTheCounterAndAShortRecordFailsWithZeros)
{
    struct Case {
        const char* what;
        u32 counter, loaded, next;
    } cases[] = {
        {"larger id", 10, 500, 501},
        {"smaller id", 600, 500, 601},
        {"id 0", 7, 0, 8},
    };
    for (const Case& c : cases) {
        // Loading lifts the counter to the loaded id if that is larger, and the next id is the
        // counter plus one. From 10, loading 500 leads to 501; from 600 the same record changes
        // nothing and leads to 601.
        Action::SetUniqueIdCounter(c.counter);
        Action saved;
        // Writing the field directly leaves the counter alone, so what moves it is the streaming.
        saved.uniqueId = c.loaded;
        Action loaded;
        ASSERT_EQ(LoadRecord(loaded, SaveRecord(saved, &module), &module), 0) << c.what;
        EXPECT_EQ(loaded.uniqueId, c.loaded) << c.what;
        Action fresh;
        fresh.AssignUniqueId();
        EXPECT_EQ(fresh.uniqueId, c.next) << c.what;
    }

    // Cut after the unique id: the rest reads as zeros (no objects) and the stream says so.
    Action saved(nullptr, PlaceGeneric(4), 3, 77);
    recontest::Bytes bytes = SaveRecord(saved, &module);
    // Kind and unique id take four bytes each, so the read runs out at the first object reference.
    bytes.resize(8);
    Action loaded;
    // The 5 shows that a field missing from the record is overwritten with 0 and not left as it
    // was.
    loaded.priority = 5;
    EXPECT_EQ(LoadRecord(loaded, bytes, &module), kReconErrorShort);
    EXPECT_EQ(loaded.GetTargetObject(), nullptr);
    EXPECT_EQ(loaded.priority, 0);
}

TEST_F(ActionRecord, WithoutAModuleTheIdsMoveButNoObjectIsFound)
{
    WorldObjectImpl* target = PlaceGeneric(9);
    Action action(nullptr, target, 3, 60);
    const recontest::Bytes withModule = SaveRecord(action, &module);
    // An object's id can be written without the module; turning the id back into an object needs
    // it. Saving with null therefore gives the same bytes, while loading with null finds no
    // target.
    EXPECT_EQ(SaveRecord(action, nullptr), withModule);
    Action loaded;
    ASSERT_EQ(LoadRecord(loaded, withModule, nullptr), 0);
    EXPECT_EQ(loaded.GetTargetObject(), nullptr);
    EXPECT_EQ(loaded.priority, 60);
}

} // namespace action_test
