// The interpreter's core: the run loop over top-level and body runs with its bounds (action budget, stack
// capacities, empty opcodes), and the resolution of names and target paths from the levels' instances.
#include "JotActionInterpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Jot.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotDisplayList.h"
#include "JotLinker.h"
#include "JotNativeHash.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "JotObject/JotScriptFunction.h"
#include "base/e_endian.h"
#include "jot_character_records.h"
#include "jot_test_host.h"

namespace jotactioninterpreter_test {

// Opcodes the tests give handlers of their own; no action of the stream format uses them.
constexpr u8 kPushNext = 0x01;   // pushes the integers 1, 2, 3 ... in turn
constexpr u8 kReturn = 0x02;     // sets the return flag
constexpr u8 kNest = 0x03;       // runs the same stream again, top-level, for the same target
constexpr u8 kEmpty = 0x16;      // never given a handler

struct Seen {
    int                      pushes = 0;
    int                      nests = 0;
    std::vector<std::string> traces;
    std::vector<std::string> undefined;
};
Seen& TheSeen()
{
    static Seen seen;
    return seen;
}

void PushNext(JotActionInterpreter& interpreter, JotActionInterpreter::LocalContextT&)
{
    interpreter.Push(JotInteger::Create(++TheSeen().pushes));
}
void Return(JotActionInterpreter&, JotActionInterpreter::LocalContextT& context) { context.returnFlag = 1; }
void Nest(JotActionInterpreter& interpreter, JotActionInterpreter::LocalContextT& context)
{
    ++TheSeen().nests;
    interpreter.runStream(context.start, context.target);
}
void Trace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char line[512];
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    TheSeen().traces.push_back(line);
}
void UndefinedVariable(const char* name) { TheSeen().undefined.push_back(name); }

class Interpreter : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        TheSeen() = Seen();
        gJotCallbacks.Trace = Trace;
        gJotCallbacks.UndefinedVariable = UndefinedVariable;
        JotActionInterpreter::SetHandler(kPushNext, PushNext);
        JotActionInterpreter::SetHandler(kReturn, Return);
        JotActionInterpreter::SetHandler(kNest, Nest);
        interpreter = JotGetInterpreter();
        level = static_cast<JotCIH*>(JotGetLevel(0));
        records = std::make_unique<jottest::CharacterRecords>();
    }
    void TearDown() override
    {
        JotActionInterpreter::SetHandler(kPushNext, nullptr);
        JotActionInterpreter::SetHandler(kReturn, nullptr);
        JotActionInterpreter::SetHandler(kNest, nullptr);
        records.reset();   // the records are blocks of the player's pools
        jottest::PlayerTest::TearDown();
    }

    // Level 0 shows a movie: a movie root with its member hash and display list.
    void LevelShowsAMovie()
    {
        level->SetData(JotCharacterInst::Create(9));
        level->SetType(kJotTypeMovie);
    }
    JotCIH* PlaceSprite(JotCIH* parent, s32 depth, const char* name)
    {
        const JotNativeString text(name ? name : "");
        JotPlaceArgs args;
        args.depth = depth;
        args.character = records->Add(5);
        args.parent = parent;
        args.name = name ? &text : nullptr;
        return JotPlace(*parent->Data()->DisplayList(), nullptr, args);
    }
    JotValue* Get(JotValue* target, const char* name, JotValue* scope = nullptr)
    {
        return interpreter->_getVariable(target, scope, JotNativeString(name), 1, 1, 0);
    }

    JotActionInterpreter*      interpreter = nullptr;
    JotCIH*                    level = nullptr;
    std::unique_ptr<jottest::CharacterRecords> records;
};

TEST_F(Interpreter, ATopLevelStreamOfOneEndLeavesTheStacksAndReturnsTheAddressAfterIt)
{
    const u8 stream[] = {0x00, 0x00};
    const u32 values = interpreter->Values().Count();
    const u32 thisCount = interpreter->ThisStack().Count();
    EXPECT_EQ(interpreter->runStream(stream, level), stream + 1);
    EXPECT_EQ(interpreter->Values().Count(), values);
    EXPECT_EQ(interpreter->ThisStack().Count(), thisCount);
    EXPECT_EQ(interpreter->InstanceCalls().Count(), 0u);
}

TEST_F(Interpreter, RunsEndWithTheValuesTheirKindLeaves)
{
    struct Case {
        const char*     what;
        std::vector<u8> stream;
        s32             length;
        u32             left;       // values left
        s32             lowest;     // the value left: an integer, or 0 for undefined
        u32             pushes;     // handler calls
        u32             end;        // offset of the address returned
    };
    const Case cases[] = {
        {"top level pops what it pushed", {kPushNext, kPushNext, 0x00}, -1, 0, 0, 2, 3},
        {"a body leaves its lowest value", {kPushNext, kPushNext, 0x00}, 8, 1, 1, 2, 3},
        {"a body ending at 0x00 gives undefined", {0x00}, 8, 1, 0, 0, 1},
        {"a body running past its length gives undefined", {kPushNext, 0x00}, 0, 1, 0, 0, 1},
        {"a body stops at its length", {kPushNext, kPushNext, kPushNext, 0x00}, 1, 1, 1, 1, 2},
        {"an empty opcode stops a top-level run", {kEmpty, kPushNext, 0x00}, -1, 0, 0, 0, 1},
        {"an empty opcode ends a body as 0x00", {kEmpty, kPushNext, 0x00}, 8, 1, 0, 0, 1},
        {"a return stops at the next opcode", {kPushNext, kReturn, kPushNext, 0x00}, 8, 1, 1, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TheSeen().pushes = 0;
        const u8* end = interpreter->runStream(c.stream.data(), level, c.length);
        EXPECT_EQ(end, c.stream.data() + c.end);
        EXPECT_EQ(u32(TheSeen().pushes), c.pushes);
        ASSERT_EQ(interpreter->Values().Count(), c.left);
        if (c.left) {
            JotValue* left = interpreter->Values().Top();
            if (c.lowest)
                EXPECT_EQ(left->toInteger(), c.lowest);
            else
                EXPECT_EQ(left, JotUndefined());
        }
        interpreter->Values().PopTo(0);
        EXPECT_EQ(interpreter->ThisStack().Count(), 0u);
    }
    EXPECT_TRUE(TheSeen().traces.empty());
}

// Counts its calls and leaves the stack as Add2 would: the two operands replaced by the integer 99.
u32 gHostAdds = 0;
void HostAdd(JotActionInterpreter& interpreter, JotActionInterpreter::LocalContextT&)
{
    ++gHostAdds;
    interpreter.Values().Pop(2);
    interpreter.Push(JotInteger::Create(99));
}

TEST_F(Interpreter, TheLoopsActionsRunInPlaceOnlyWhileTheTableHoldsTheirOwnHandlers)
{
    // 5 + 1, kept by a body run as its result (0xB5: a byte integer, 0x47: Add2).
    const u8 stream[] = {0xB5, 0x05, 0xB5, 0x01, 0x47, 0x00};
    ASSERT_NE(JotActionInterpreter::GetHandler(0x47), nullptr);
    interpreter->runStream(stream, level, sizeof(stream));
    ASSERT_EQ(interpreter->Values().Count(), 1u);
    EXPECT_EQ(interpreter->Values().Top()->toInteger(), 6);
    interpreter->Values().PopTo(0);

    const JotActionInterpreter::Handler standard = JotActionInterpreter::GetHandler(0x47);
    JotActionInterpreter::SetHandler(0x47, HostAdd);
    gHostAdds = 0;
    interpreter->runStream(stream, level, sizeof(stream));
    JotActionInterpreter::SetHandler(0x47, standard);
    EXPECT_EQ(gHostAdds, 1u);
    ASSERT_EQ(interpreter->Values().Count(), 1u);
    EXPECT_EQ(interpreter->Values().Top()->toInteger(), 99);
    interpreter->Values().PopTo(0);
}

TEST_F(Interpreter, TheLoopsActionsLeaveWhatIsNoIntegerToTheirFullHandlers)
{
    struct Case {
        const char*     what;
        std::vector<u8> stream;
        std::string     text;        // of the value the body leaves
    };
    const Case cases[] = {
        // (0x73 pushes true, 0xB4 a number, 0x9D is If with its offset word at the next multiple of 4, 0x17 Pop.)
        {"Add2 of true and 1", {0x73, 0xB5, 0x01, 0x47, 0x00}, "2"},
        {"If on the number 1.0 branches", {0xB5, 0x07, 0xB4, 0x3F, 0x80, 0x00, 0x00, 0x9D, 0, 0, 0, 1, 0x17, 0x00}, "7"},
        {"If on the integer 0 does not", {0xB5, 0x07, 0xB5, 0x00, 0x9D, 0, 0, 0, 0, 0, 0, 1, 0x17, 0x00}, ""},
        {"Less2 of 2 and 1", {0xB5, 0x02, 0xB5, 0x01, 0x48, 0x00}, "false"},
        {"Less2 of -1 and 1", {0xB5, 0xFF, 0xB5, 0x01, 0x48, 0x00}, "true"},
        {"Add2 wraps", {0xB7, 0x7F, 0xFF, 0xFF, 0xFF, 0xB5, 0x01, 0x47, 0x00}, "-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        interpreter->runStream(c.stream.data(), level, s32(c.stream.size()));
        ASSERT_EQ(interpreter->Values().Count(), 1u);
        JotNativeString text;
        interpreter->Values().Top()->toString(text);
        EXPECT_EQ(std::string(text.c_str()), c.text);
        interpreter->Values().PopTo(0);
    }
}

TEST_F(Interpreter, Add2LeavesAnOperandSomethingElseHoldsAsItIsAndLetsGoOfOneOnlyTheStackHolds)
{
    // 5 + 1 with the 5 a value: held elsewhere too (a second reference, as a variable's) it stays 5 with that
    // reference; held by the stack alone it goes to the temporaries with no reference. The sum is 6 either way.
    JotValueStack& values = interpreter->Values();
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held elsewhere" : "held by the stack alone");
        JotInteger* five = JotInteger::Create(5);
        five->AddRef(JOT_HERE);
        gJotTempList->Flush();   // not parked, one reference
        ASSERT_TRUE(values.Push(five));
        if (!held)
            five->Release(JOT_HERE);
        const u8 one[] = {0x01};
        const u32 saved = values.Count();
        JotActionInterpreter::LocalContextT context;
        context.pc = one;
        JotActionInterpreter::GetHandler(0xB5)(*interpreter, context);   // pushes 1
        JotActionInterpreter::GetHandler(0x47)(*interpreter, context);   // Add2
        ASSERT_EQ(values.Count(), saved);
        EXPECT_EQ(five->Value(), 5);
        EXPECT_EQ(five->GetRefCount(), held ? 1u : 0u);
        EXPECT_EQ(five->IsParked(), !held);
        EXPECT_EQ(values.Top()->toInteger(), 6);
        EXPECT_NE(values.Top(), five);
        values.PopTo(0);
        if (held)
            five->Release(JOT_HERE);
    }
}

// i = 0; do i = i + 1 while (i < 1000) as a body's stream (If's word at the next multiple of 4 from the start).
alignas(4) constexpr u8 kCountingLoop[] = {
    0xB5, 0x00,                    // 0: push 0
    0xB5, 0x01,                    // 2: L: push 1
    0x47,                          // 4: Add2
    0x4C,                          // 5: PushDuplicate
    0xB6, 0x03, 0xE8,              // 6: push 1000
    0x48,                          // 9: Less2
    0x9D, 0x00,                    // 10: If (two bytes to the word at 12)
    0xFF, 0xFF, 0xFF, 0xF2,        // 12: back to 2 from 16
    0x00,
};

TEST_F(Interpreter, ACountingLoopMakesNoValueAndWhatItLeavesIsARealIntegerOnceAskedFor)
{
    const u32 serial = JotValue::NextSerial();
    interpreter->runStream(kCountingLoop, level, s32(sizeof(kCountingLoop)));
    EXPECT_EQ(JotValue::NextSerial(), serial);   // nothing made on the way
    JotValueStack& values = interpreter->Values();
    ASSERT_EQ(values.Count(), 1u);
    EXPECT_EQ(values.SlotAt(0), JotValueStack::IntegerSlot(1000));
    JotValue* top = values.Top();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(JotValue::NextSerial(), serial + 1);
    EXPECT_EQ(top->GetType(), u32(kJotTypeInteger));
    EXPECT_EQ(top->toInteger(), 1000);
    EXPECT_EQ(top->GetRefCount(), 1u);   // the stack's
    EXPECT_EQ(values.Top(), top);        // made once: the slot now holds it
    EXPECT_EQ(values.At(0), top);
    EXPECT_EQ(JotValue::NextSerial(), serial + 1);
    values.PopTo(0);
    EXPECT_EQ(top->GetRefCount(), 0u);
}

TEST_F(Interpreter, ACountingLoopKeepsTheActionBudgetToTheAction)
{
    // 100 actions: the push of 0, 16 rounds of six, then push 1, Add2 and PushDuplicate; the 101st stops.
    interpreter->SetActionBudget(100);
    interpreter->runStream(kCountingLoop, level, s32(sizeof(kCountingLoop)));
    EXPECT_EQ(interpreter->ActionsRun(), 101u);
    ASSERT_EQ(TheSeen().traces.size(), 1u);
    EXPECT_EQ(TheSeen().traces[0], "script stopped: the action budget is spent");
    ASSERT_EQ(interpreter->Values().Count(), 1u);   // the body's lowest value
    EXPECT_EQ(interpreter->Values().Top()->toInteger(), 17);
    interpreter->Values().PopTo(0);
    interpreter->SetActionBudget(JotActionInterpreter::kDefaultActionBudget);
}

TEST_F(Interpreter, ACountingLoopEndsAtItsBodysLengthAndLeavesItsImageOnlyToStop)
{
    struct Case {
        const char* what;
        s32         length;
        s32         left;   // the body's value
    };
    // Cut before Less2, and within 16-bit push's operand (which the push still reads, as every push does).
    const Case cases[] = {{"cut before Less2", 9, 1}, {"cut within a push's operand", 7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        interpreter->runStream(kCountingLoop, level, c.length);
        ASSERT_EQ(interpreter->Values().Count(), 1u);
        EXPECT_EQ(interpreter->Values().Top()->toInteger(), c.left);
        EXPECT_TRUE(TheSeen().traces.empty());
        interpreter->Values().PopTo(0);
    }
    // A branch out of a host's image stops the run at the next action.
    alignas(4) const u8 away[] = {0xB5, 0x01, 0xB5, 0x01, 0x9D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00};
    interpreter->SetHostImage(away, sizeof(away));
    interpreter->runStream(away, level);
    ASSERT_EQ(TheSeen().traces.size(), 1u);
    EXPECT_EQ(TheSeen().traces[0], "script stopped: the program counter left the movie image");
    EXPECT_EQ(interpreter->Values().Count(), 0u);
    interpreter->SetHostImage(nullptr, 0);
}

TEST_F(Interpreter, SlotsHoldingTheirOwnValuesAreMadeRealAsTheRightKindAndCountedLikeValues)
{
    JotValueStack& values = interpreter->Values();
    ASSERT_TRUE(values.PushBoolean(true));
    ASSERT_TRUE(values.PushBoolean(false));
    ASSERT_TRUE(values.PushInteger(-2147483647 - 1));
    JotInteger* held = JotInteger::Create(42);
    ASSERT_TRUE(values.Push(held));
    // A duplicate of a value's slot is one more reference; of a slot holding its own, a copy.
    ASSERT_TRUE(values.PushSlot(values.SlotAt(3)));
    EXPECT_EQ(held->GetRefCount(), 2u);
    ASSERT_TRUE(values.PushSlot(values.SlotAt(0)));
    EXPECT_EQ(values.SlotAt(5), JotValueStack::BooleanSlot(true));
    struct Expected {
        u32         type;
        const char* text;
    };
    const Expected expected[] = {{kJotTypeBoolean, "true"}, {kJotTypeBoolean, "false"},
                                 {kJotTypeInteger, "-2147483648"}, {kJotTypeInteger, "42"},
                                 {kJotTypeInteger, "42"}, {kJotTypeBoolean, "true"}};
    for (u32 i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        JotValue* value = values.At(i);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetType(), expected[i].type);
        JotNativeString text;
        value->toString(text);
        EXPECT_EQ(std::string(text.c_str()), expected[i].text);
        EXPECT_EQ(values.SlotAt(i) & JotValueStack::kTagMask, 0u);
    }
    EXPECT_NE(values.At(0), values.At(5));   // two values, as two pushes of true made before
    EXPECT_EQ(values.At(0)->GetRefCount(), 1u);
    values.PopTo(0);
    EXPECT_EQ(held->GetRefCount(), 0u);
}

TEST_F(Interpreter, TheLoopsActionsStopTheRunWhenTheirPushFindsTheStackFull)
{
    struct Case {
        const char*     what;
        u32             room;   // free slots before the run
        std::vector<u8> stream;
    };
    // (A body run leaves its lowest value: one above the room's bottom when it pushed any.)
    const Case cases[] = {
        {"an 8-bit push", 0, {0xB5, 0x01, 0x00}},
        {"a 16-bit push", 0, {0xB6, 0x00, 0x01, 0x00}},
        {"PushDuplicate of an integer", 1, {0xB5, 0x07, 0x4C, 0x00}},
        {"Less2's operands and PushDuplicate of its boolean", 2, {0xB5, 0x01, 0xB5, 0x02, 0x48, 0x4C, 0x4C, 0x00}},
    };
    JotValueStack& values = interpreter->Values();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TheSeen().traces.clear();
        while (values.Count() < values.Capacity() - c.room)
            ASSERT_TRUE(values.PushInteger(1));
        interpreter->runStream(c.stream.data(), level, s32(c.stream.size()));
        EXPECT_EQ(values.Count(), values.Capacity() - c.room + (c.room ? 1 : 0));
        ASSERT_EQ(TheSeen().traces.size(), 1u);
        EXPECT_EQ(TheSeen().traces[0], "script stopped: the value stack is full");
        values.PopTo(0);
    }
}

TEST_F(Interpreter, AnEntryStopsAtItsActionBudgetWithOneLineAndTheNextEntryRunsWhole)
{
    interpreter->SetActionBudget(3);
    const u8 stream[] = {kPushNext, kPushNext, kPushNext, kPushNext, kPushNext, 0x00};
    interpreter->runStream(stream, level);
    EXPECT_EQ(TheSeen().pushes, 3);
    EXPECT_EQ(TheSeen().traces.size(), 1u);
    EXPECT_EQ(interpreter->Values().Count(), 0u);
    EXPECT_FALSE(interpreter->Stopping());

    interpreter->SetActionBudget(JotActionInterpreter::kDefaultActionBudget);
    TheSeen().pushes = 0;
    interpreter->runStream(stream, level);
    EXPECT_EQ(TheSeen().pushes, 5);
    EXPECT_EQ(TheSeen().traces.size(), 1u);
}

TEST_F(Interpreter, PushesStopAtTheValueStacksCapacityInsteadOfWritingPastIt)
{
    const u32 capacity = interpreter->Values().Capacity();
    ASSERT_EQ(capacity, 384u);
    std::vector<u8> stream(400, kPushNext);
    stream.push_back(0x00);
    // A body run keeps what it pushed until its end: the stack is full when the run stops.
    interpreter->runStream(stream.data(), level, s32(stream.size()));
    EXPECT_EQ(TheSeen().pushes, 385);   // the 385th found no room
    EXPECT_EQ(TheSeen().traces.size(), 1u);
    EXPECT_EQ(interpreter->Values().Count(), 1u);
    EXPECT_EQ(interpreter->Values().Top()->toInteger(), 1);
    interpreter->Values().PopTo(0);
}

TEST_F(Interpreter, NestedRunsStopAtTheThisStacksCapacity)
{
    const u8 stream[] = {kNest, 0x00};
    interpreter->runStream(stream, level);
    EXPECT_EQ(u32(TheSeen().nests), interpreter->ThisStack().Capacity());
    EXPECT_EQ(TheSeen().traces.size(), 1u);
    EXPECT_EQ(interpreter->ThisStack().Count(), 0u);
    EXPECT_EQ(interpreter->Depth(), 0u);
}

TEST_F(Interpreter, NamesResolveThroughPathsFromTheTarget)
{
    LevelShowsAMovie();
    JotCIH* a = PlaceSprite(level, 16385, "a");
    JotCIH* b = PlaceSprite(a, 16386, "b");
    JotNativeHash* members = b->GetNativeHash();
    members->Set(JotNativeString("v"), JotInteger::Create(7));
    a->GetNativeHash()->Set(JotNativeString("w"), JotInteger::Create(8));

    // "$abc" is itself.
    JotValue* dollar = Get(level, "$abc");
    ASSERT_EQ(dollar->GetType(), u32(kJotTypeString));
    EXPECT_STREQ(static_cast<JotString*>(dollar)->Text().c_str(), "$abc");

    struct Case {
        const char* name;
        JotCIH*     target;
        s32         integer;   // 0: the instance `instance`
        JotValue*   instance;
    };
    const Case cases[] = {
        {"a.b.v", level, 7, nullptr},      {"a.w", level, 8, nullptr},  {"/a.b.v", b, 7, nullptr},
        {"/a/b.v", b, 7, nullptr},         {"a:w", level, 8, nullptr},  {"a.b:v", level, 7, nullptr},
        {"b.v", a, 7, nullptr},            {"a.b", level, 0, b},        {"_level0.a", b, 0, a},
        {"/", b, 0, level},                {"w", a, 8, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JotValue* got = Get(c.target, c.name);
        if (c.integer)
            EXPECT_EQ(got->toInteger(), c.integer);
        else
            EXPECT_EQ(got, c.instance);
    }
    EXPECT_TRUE(TheSeen().undefined.empty());

    // A name ending in "." names nothing, and nothing is reported.
    EXPECT_EQ(Get(level, "a."), JotUndefined());
    EXPECT_TRUE(TheSeen().undefined.empty());
    // A member missing from an object that exists is reported once; a path whose object part names nothing
    // is not.
    EXPECT_EQ(Get(level, "a.missing"), JotUndefined());
    EXPECT_EQ(TheSeen().undefined, (std::vector<std::string>{"a.missing"}));
    EXPECT_EQ(Get(level, "nothing.here"), JotUndefined());
    EXPECT_EQ(TheSeen().undefined.size(), 1u);
}

TEST_F(Interpreter, AssignmentsSetMembersOfThePathsObject)
{
    LevelShowsAMovie();
    JotCIH* a = PlaceSprite(level, 16385, "a");
    struct Case {
        const char* name;
        int         result;
        JotCIH*     holder;    // where the value lands (null: nowhere)
        const char* member;
    };
    const Case cases[] = {
        {"x", 1, level, "x"},     {"a.y", 1, a, "y"},   {"/a.z", 1, a, "z"},
        {"nothing.q", 0, nullptr, nullptr},              {"a.", 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JotValue* value = JotInteger::Create(42);
        EXPECT_EQ(interpreter->_setVariable(level, nullptr, JotNativeString(c.name), value, 1, 0, 0), c.result);
        if (c.holder) {
            EXPECT_EQ(c.holder->GetNativeHash()->Lookup(JotNativeString(c.member)), value);
        }
    }
    // A shape takes nothing.
    JotPlaceArgs args;
    args.depth = 16390;
    args.character = records->Add(1);
    args.parent = level;
    const JotNativeString shapeName("s");
    args.name = &shapeName;
    JotPlace(*level->Data()->DisplayList(), nullptr, args);
    EXPECT_EQ(interpreter->_setVariable(level, nullptr, JotNativeString("s.v"), JotInteger::Create(1), 1, 0, 0), 0);
}

TEST_F(Interpreter, AnUnnamedInstanceIsNamedByItsDepthOnItsPaths)
{
    LevelShowsAMovie();
    JotCIH* unnamed = PlaceSprite(level, 16389, nullptr);
    JotCIH* inner = PlaceSprite(unnamed, 16385, "inner");
    JotNativeString path;
    interpreter->_getDotPath(unnamed, path);
    EXPECT_STREQ(path.c_str(), "_level0.instance16389");
    EXPECT_STREQ(unnamed->Name().c_str(), "instance16389");
    EXPECT_EQ(level->GetNativeHash()->Lookup(JotNativeString("instance16389")), unnamed);
    interpreter->_getSlashPath(unnamed, path);
    EXPECT_STREQ(path.c_str(), "/instance16389");
    interpreter->_getSlashPath(inner, path);
    EXPECT_STREQ(path.c_str(), "/instance16389/inner");
    interpreter->_getSlashPath(level, path);
    EXPECT_STREQ(path.c_str(), "/");
    JotCIH* level2 = static_cast<JotCIH*>(JotGetLevel(2));
    interpreter->_getSlashPath(level2, path);
    EXPECT_STREQ(path.c_str(), "_level2");
    interpreter->_getDotPath(level2, path);
    EXPECT_STREQ(path.c_str(), "_level2");
    // The path reads back as the instance.
    EXPECT_EQ(Get(level, "_level0.instance16389.inner"), inner);
}

TEST_F(Interpreter, TargetsResolveToObjectsOnly)
{
    LevelShowsAMovie();
    JotCIH* a = PlaceSprite(level, 16385, "a");
    level->GetNativeHash()->Set(JotNativeString("n"), JotInteger::Create(3));
    EXPECT_EQ(interpreter->_resolveTarget(level, nullptr, JotNativeString("")), level);
    EXPECT_EQ(interpreter->_resolveTarget(level, nullptr, JotNativeString("a")), a);
    EXPECT_EQ(interpreter->_resolveTarget(a, nullptr, JotNativeString("/a")), a);
    EXPECT_EQ(interpreter->_resolveTarget(level, nullptr, JotNativeString("n")), nullptr);
    EXPECT_EQ(interpreter->_resolveTarget(level, nullptr, JotNativeString("none")), nullptr);
    EXPECT_EQ(interpreter->_toTargetObject(level, nullptr, JotString::Create("a")), a);
    EXPECT_EQ(interpreter->_toTargetObject(level, nullptr, a), a);
    EXPECT_EQ(interpreter->_toTargetObject(level, nullptr, JotInteger::Create(1)), nullptr);
    // The loader resolves its targets the same way.
    EXPECT_EQ(JotLinker::ResolveTarget(JotNativeString("_level0.a")), a);
}

TEST_F(Interpreter, TheHostsVariableAndMaskEntriesResolveFromLevelZero)
{
    LevelShowsAMovie();
    JotCIH* menu = PlaceSprite(level, 16385, "menu");
    JotSetInternalVariable("_level0.menu.title", "Options");
    JotSetInternalVariable("score", "12");
    char buffer[16];
    JotGetInternalVariable("_level0.menu.title", buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "Options");
    JotGetInternalVariable("/:score", buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "12");
    JotGetInternalVariable("menu.title", buffer, 4);
    EXPECT_STREQ(buffer, "Opt");
    // A path that names nothing reads as the undefined value's text; the mask needs an instance.
    JotGetInternalVariable("nothing.here", buffer, sizeof(buffer));
    char undefinedText[16];
    JotUndefined()->toCString(undefinedText, sizeof(undefinedText));
    EXPECT_STREQ(buffer, undefinedText);
    EXPECT_EQ(JotSetInputMask("_level0.menu"), 1);
    EXPECT_EQ(JotGetPlayerObject()->InputMask(), menu);
    EXPECT_EQ(JotSetInputMask("_level0.menu.title"), 0);
    EXPECT_EQ(JotGetPlayerObject()->InputMask(), menu);
    EXPECT_EQ(JotSetInputMask(nullptr), 1);
    EXPECT_EQ(JotGetPlayerObject()->InputMask(), nullptr);
}

}   // namespace jotactioninterpreter_test

namespace jotactioninterpreter_test {

// An image that ends where its block ends, so that a read past it is a read past the block. The block is the
// host allocator's (operator new serves the engine's heaps here), whose bounds the sanitizers know exactly;
// malloc answers an address aligned to at least 8.
struct ImageAtBlockEnd {
    explicit ImageAtBlockEnd(const std::vector<u8>& bytes)
        : size(u32(bytes.size())), block(static_cast<u8*>(std::malloc(bytes.size())))
    {
        std::copy(bytes.begin(), bytes.end(), block.get());
    }
    const u8* begin() const { return block.get(); }
    struct Free {
        void operator()(u8* p) const { std::free(p); }
    };
    u32                     size;
    std::unique_ptr<u8, Free> block;
};

TEST_F(Interpreter, AnActionWhoseOperandsPassTheImagesEndStopsTheRunBeforeItsHandlerReadsThem)
{
    struct Case {
        const char*     what;
        std::vector<u8> action;   // whole, starting at the image's (aligned) start
    };
    // A record of `words` words after its opcode (an opcode at a multiple of 4 is followed by 3 padding bytes).
    auto record = [](u8 opcode, u32 words) {
        std::vector<u8> bytes(4 + 4 * words, 0);
        bytes[0] = opcode;
        return bytes;
    };
    // Word operands start at the next multiple of 4 after the opcode byte; the byte ones follow it directly.
    const Case cases[] = {
        {"If", {0x9D, 0, 0, 0, 0, 0, 0, 0}},
        {"Jump", {0x99, 0, 0, 0, 0, 0, 0, 0}},
        {"the 8-bit push", {0xB5, 0x05}},
        {"the 16-bit push", {0xB6, 0x01, 0x02}},
        {"the 32-bit push", {0xB7, 0, 0, 0, 7}},
        {"the number push", {0xB4, 0x3F, 0x80, 0, 0}},
        {"the push of constants", {0x96, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"the 8-bit pool push", {0xA2, 0}},
        {"the 16-bit pool push", {0xA3, 0, 0}},
        {"GotoFrame", {0x81, 0, 0, 0, 0, 0, 0, 0}},
        {"With", {0x94, 0, 0, 0, 0, 0, 0, 0}},
        {"the string push", {0xA1, 0, 0, 0, 0, 0, 0, 0}},
        {"the branch if false", {0xB8, 0, 0, 0, 0, 0, 0, 0}},
        {"GotoFrame2", {0x9F, 0, 0, 0, 0, 0, 0, 0}},
        {"Try's record", record(0x8F, 5)},
        {"DefineFunction's record with its body length", record(0x9B, 6)},
        {"DefineFunction2's record with its body length", record(0x8E, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<u8>& action = c.action;
        // Each cut, from the opcode alone to one byte short, as a top-level run and as a body run.
        for (u32 cut = 1; cut < action.size(); ++cut) {
            SCOPED_TRACE(cut);
            const ImageAtBlockEnd image(std::vector<u8>(action.begin(), action.begin() + cut));
            interpreter->SetHostImage(image.begin(), image.size);
            for (const s32 length : {s32(-1), s32(cut)}) {
                TheSeen().traces.clear();
                interpreter->runStream(image.begin(), level, length);
                ASSERT_EQ(TheSeen().traces.size(), 1u);
                EXPECT_EQ(TheSeen().traces[0], "script stopped: an action's operands run past the movie image");
                interpreter->Values().PopTo(0);
            }
        }
        // Whole, the action runs; the next opcode would lie past the image.
        const ImageAtBlockEnd image(action);
        interpreter->SetHostImage(image.begin(), image.size);
        TheSeen().traces.clear();
        interpreter->runStream(image.begin(), level);
        ASSERT_EQ(TheSeen().traces.size(), 1u);
        EXPECT_EQ(TheSeen().traces[0], "script stopped: the program counter left the movie image");
        interpreter->SetHostImage(nullptr, 0);
    }
}

TEST_F(Interpreter, TheOperandsOfActionsAfterAPushAreCheckedWhereTheCountingRunLeavesThem)
{
    // Pushes and an If whose offset word is cut: the counting run leaves the If to the loop, which stops.
    const ImageAtBlockEnd image({0xB5, 0x01, 0xB6, 0x00, 0x02, 0x47, 0x9D, 0x00, 0x00, 0x00});
    interpreter->SetHostImage(image.begin(), image.size);
    interpreter->runStream(image.begin(), level);
    ASSERT_EQ(TheSeen().traces.size(), 1u);
    EXPECT_EQ(TheSeen().traces[0], "script stopped: an action's operands run past the movie image");
    EXPECT_EQ(interpreter->Values().Count(), 0u);
    interpreter->SetHostImage(nullptr, 0);
}

TEST_F(Interpreter, AFunctionsBodyAtTheImagesEndStopsAtAnActionTheEndCuts)
{
    // A DefineFunction2 record (no name, no parameters) whose body of two bytes is a 16-bit push, one byte
    // short, at the image's end.
    std::vector<u8> bytes(4 + 28 + 2, 0);
    bytes[0] = 0x8E;
    EBE::Write32(&bytes[4 + 16], 2);
    bytes[32] = 0xB6;
    bytes[33] = 0x01;
    const ImageAtBlockEnd image(bytes);
    interpreter->SetHostImage(image.begin(), image.size);
    LevelShowsAMovie();   // a function of a placeholder level is not callable
    JotScriptFunction2* function = JotScriptFunction2::Create(nullptr, image.begin() + 4, level);
    function->SetImage(image.begin(), image.begin() + image.size);
    function->AddRef(JOT_HERE);
    interpreter->callFunction(nullptr, function, 0);
    ASSERT_EQ(TheSeen().traces.size(), 1u);
    EXPECT_EQ(TheSeen().traces[0], "script stopped: an action's operands run past the movie image");
    interpreter->Values().PopTo(0);
    function->Release(JOT_HERE);
    interpreter->SetHostImage(nullptr, 0);
}

}   // namespace jotactioninterpreter_test
