// Script functions: what DefineFunction and DefineFunction2 make, their calls (arguments, preloaded registers,
// locals and closures, register frames, return values), their defining instance and level, queued calls,
// the onUnload handler and the bounds of a run. The movies are written in the movie source and relocated
// into console memory; the few actions the scripts need besides the two definitions get small handlers here.
#include "JotObject/JotScriptFunction.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotActionQueue.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotDisplayList.h"
#include "JotFrameStack.h"
#include "JotMemoryPool.h"
#include "JotNativeHash.h"
#include "JotPrimitive.h"
#include "JotSlotValue.h"
#include "JotString.h"
#include "JotTimers.h"
#include "JotObject/JotBuiltinObjects.h"
#include "base/e_endian.h"
#include "jot_character_records.h"
#include "jot_movie_source.h"
#include "jot_test_host.h"
#include "movie/JotRelocate.h"
#include "movie/JotStreamFixup.h"
#include "sdk_memory.h"

namespace jotscriptfunction_test {

using Context = JotActionInterpreter::LocalContextT;

// Both are actions of a single byte without operand words. Scripts write them as `op 0x01` and `op
// 0x02`.
constexpr u8 kProbe = 0x01;   // records the value-stack count, its top and the current frame's bucket count
constexpr u8 kKeep = 0x02;    // keeps the top value (one reference, released when the case ends)

// What the handlers below record for the test to check. They are plain functions without access to
// the fixture, so they share this one record. Only `kept` owns references: the pointers in
// tracedValues and stackTops may outlive their values, so compare them by address and follow them
// only when something else keeps the value alive.
struct Seen {
    std::vector<std::string> traced;      // the text of each traced value
    std::vector<JotValue*>   tracedValues;
    std::vector<std::string> diagnostics;
    std::vector<u32>         stackCounts;
    std::vector<JotValue*>   stackTops;
    std::vector<s32>         buckets;     // -1: no frame stack
    std::vector<bool>        constructing;
    std::vector<JotValue*>   kept;
};
Seen& TheSeen()
{
    // One object for the whole test program. SetUp assigns an empty Seen to it, otherwise a test
    // would start with the records of the one before.
    static Seen seen;
    return seen;
}

const u8* Words(const u8* pc)
{
    // Rounds up to the next multiple of four, where an action's operand words begin. An address
    // ending in 1 moves on to 4, and one that is aligned already stays.
    return reinterpret_cast<const u8*>((reinterpret_cast<std::uintptr_t>(pc) + 3) & ~std::uintptr_t(3));
}

JotValue* TakeTop(JotActionInterpreter& interpreter)
{
    JotValue* top = interpreter.Values().Top();
    if (!top)
        return JotUndefined();
    // The reference is taken before the pop, because the stack's own may be the last one. The
    // caller has to release the value when done with it.
    top->AddRef(JOT_HERE);
    interpreter.Pop();
    return top;
}

std::string Text(JotValue* value)
{
    JotNativeString text;
    value->toString(text);
    return text.c_str();
}

// ---- The test's actions ----
void Push(JotActionInterpreter& interpreter, Context& context)
{
    // The operands are a count and the console address of a table of item addresses. The items are
    // pushed in table order, so the last one written in the script ends on top.
    const u8* words = Words(context.pc);
    const u32 count = EBE::Read32(words);
    const u8* items = static_cast<const u8*>(FromAddr32(EBE::Read32(words + 4)));
    // Steps over both operand words, or the interpreter would read them as actions.
    context.pc = words + 8;
    for (u32 i = 0; i < count; ++i) {
        JotValue* item = static_cast<JotValue*>(FromAddr32(EBE::Read32(items + 4 * i)));
        // A register item stands for the register's content at this moment, so the value is pushed
        // and not the item that names the slot.
        if (item->GetType() == kJotTypeRegister)
            item = JotScriptFunctionBase::GetRegisterValue(static_cast<JotSlotValue*>(item)->Slot());
        interpreter.Push(item);
    }
}
void StoreRegister(JotActionInterpreter& interpreter, Context& context)
{
    // The value stays on the stack after it is stored, which is why the scripts follow this action
    // with a pop. On an empty stack nothing is stored, but pc still moves past the operand.
    const u8* words = Words(context.pc);
    context.pc = words + 4;
    if (JotValue* top = interpreter.Values().Top())
        JotScriptFunctionBase::SetRegisterValue(EBE::Read32(words), top);
}
void Pop(JotActionInterpreter& interpreter, Context&) { interpreter.Pop(); }
void Trace(JotActionInterpreter& interpreter, Context&)
{
    JotValue* value = TakeTop(interpreter);
    // Undefined is recognised by its address and written out as a word, so that it cannot be
    // mistaken for an empty string.
    TheSeen().traced.push_back(value == JotUndefined() ? "undefined" : Text(value));
    TheSeen().tracedValues.push_back(value);
    value->Release(JOT_HERE);
}
void GetVariable(JotActionInterpreter& interpreter, Context& context)
{
    JotValue* name = TakeTop(interpreter);
    JotNativeString text;
    name->toString(text);
    // The result takes the place of the name, which TakeTop has already removed from the stack.
    interpreter.Push(interpreter._getVariable(context.target, context.override, text, 1, 1, 0));
    name->Release(JOT_HERE);
}
void Set(JotActionInterpreter& interpreter, Context& context, int assign)
{
    // The value lies on top and the name beneath it. With assign at 1 an existing local is
    // updated, or else the target's member is set; with 0 the variable is defined in the running
    // call's own frame.
    JotValue* value = TakeTop(interpreter);
    JotValue* name = TakeTop(interpreter);
    JotNativeString text;
    name->toString(text);
    interpreter._setVariable(context.target, context.override, text, value, assign, assign, 0);
    name->Release(JOT_HERE);
    value->Release(JOT_HERE);
}
void SetVariable(JotActionInterpreter& interpreter, Context& context) { Set(interpreter, context, 1); }
void DefineLocal(JotActionInterpreter& interpreter, Context& context) { Set(interpreter, context, 0); }
void CallFunction(JotActionInterpreter& interpreter, Context& context)
{
    // The name is on top, then the argument count, then the arguments with the first one
    // uppermost. Only the name and the count are taken here; callFunction removes the arguments
    // and leaves the result in their place.
    JotValue* name = TakeTop(interpreter);
    JotValue* count = TakeTop(interpreter);
    JotNativeString text;
    name->toString(text);
    JotValue* function = interpreter._getVariable(context.target, context.override, text, 1, 1, 0);
    // Holds the function during its call, since the body may overwrite the variable it was found
    // in.
    function->AddRef(JOT_HERE);
    interpreter.callFunction(context.target, function, u32(count->toInteger()));
    function->Release(JOT_HERE);
    name->Release(JOT_HERE);
    count->Release(JOT_HERE);
}
// Only raises the flag that ends the body. The value to return stays on top of the stack for the
// caller to pick up.
void Return(JotActionInterpreter&, Context& context) { context.returnFlag = 1; }
void Probe(JotActionInterpreter& interpreter, Context&)
{
    // Counted from the base of the current run, so entries that belong to callers further out are
    // left out.
    TheSeen().stackCounts.push_back(interpreter.Values().Count() - interpreter.StackBase());
    TheSeen().stackTops.push_back(interpreter.Values().Top());
    JotFrameStack* frame = JotScriptFunctionBase::CurrentFrameStack();
    TheSeen().buckets.push_back(frame ? frame->Hash().BucketCount() : -1);
    // The mark is read only when `this` is a plain object. A movie instance or an empty `this`
    // stack records false.
    JotValue* self = gJotScriptTops.thisTop;
    TheSeen().constructing.push_back(self && self->GetType() == kJotTypeObject &&
                                     static_cast<JotObject*>(self)->IsConstructing());
}
void Keep(JotActionInterpreter& interpreter, Context&)
{
    if (JotValue* top = interpreter.Values().Top()) {
        top->AddRef(JOT_HERE);
        TheSeen().kept.push_back(top);
    }
}
void HostTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 511 characters.
    char line[512];
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    TheSeen().diagnostics.push_back(line);
}

// SetUp saves the replaced handlers in this order and TearDown puts them back by index.
const std::pair<u8, JotActionInterpreter::Handler> kHandlers[] = {
    {0x96, Push}, {0x87, StoreRegister}, {0x17, Pop}, {0x26, Trace}, {0x1C, GetVariable}, {0x1D, SetVariable},
    {0x3C, DefineLocal}, {0x3D, CallFunction}, {0x3E, Return}, {kProbe, Probe}, {kKeep, Keep},
};

// Runs each test with the handlers above installed and with level 0 set up as a movie that has a
// display list. At most one loaded movie image exists at a time, and the fixture owns it.
class ScriptFunctions : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        TheSeen() = Seen();
        gJotCallbacks.Trace = HostTrace;
        for (const auto& h : kHandlers) {
            // The old handler is read before it is replaced. The table is static, so a handler
            // left behind would reach later tests.
            saved.push_back(JotActionInterpreter::GetHandler(h.first));
            JotActionInterpreter::SetHandler(h.first, h.second);
        }
        interpreter = JotGetInterpreter();
        level = static_cast<JotCIH*>(JotGetLevel(0));
        // The instance data brings the display list that PlaceSprite places into.
        level->SetData(JotCharacterInst::Create(9));
        level->SetType(kJotTypeMovie);
        records = std::make_unique<jottest::CharacterRecords>();
    }
    void TearDown() override
    {
        // The kept values are released while the movie image is still loaded and before the base
        // class takes the player down.
        for (JotValue* value : TheSeen().kept)
            value->Release(JOT_HERE);
        TheSeen().kept.clear();
        Unload();
        for (size_t i = 0; i < std::size(kHandlers); ++i)
            JotActionInterpreter::SetHandler(kHandlers[i].first, saved[i]);
        records.reset();
        jottest::PlayerTest::TearDown();
    }

    // Writes the movie whose own first frame runs `actions` (one action a line), relocates it into console
    // memory and answers that frame's stream.
    const u8* Load(const std::string& actions)
    {
        // Frees the image of the previous Load. Functions defined from it have their bodies there,
        // so they must not be called after another Load or Run.
        Unload();
        parsed = jotsource::Parsed();
        const std::string text = "movie\n  frame\n    actions\n" + actions + "\n    end\n  end\nend\n";
        std::string problem;
        if (!jotsource::Parse(text, &parsed, &problem)) {
            // A script that does not parse fails the test here, and the null result tells the
            // caller to stop.
            ADD_FAILURE() << problem;
            return nullptr;
        }
        files = jotsource::WriteMovie(parsed.source);
        imageSize = u32(files.image.size());
        // The image is copied into console memory because relocation turns its offsets into 32-bit
        // console addresses, which the handlers resolve with FromAddr32.
        image = static_cast<u8*>(JotAlloc(imageSize));
        std::memcpy(image, files.image.data(), imageSize);
        const JotConstItems items{files.constFile.data(), u32(files.constFile.size()), files.at.itemTable};
        JotRelocateMovie(image, imageSize, files.at.movieRecord, items, 1);
        // Tells the interpreter where the image begins and how long it is. The run uses these
        // bounds to refuse a function body that leaves the image.
        interpreter->SetHostImage(image, imageSize);
        return image + files.at.streams.at(0);
    }
    void Unload()
    {
        if (image) {
            // Relocation is undone before the memory is freed, with the same record offset that
            // Load used. `files` therefore has to stay unchanged while the image is loaded.
            JotUnrelocateMovie(image, imageSize, files.at.movieRecord);
            JotFree(image);
        }
        // Lets Unload be called again without harm, as Load and TearDown both call it.
        image = nullptr;
    }
    void Run(const std::string& actions, JotCIH* target = nullptr)
    {
        const u8* stream = Load(actions);
        // A failed assertion leaves only this helper. The test that called it goes on, with the
        // failure recorded.
        ASSERT_NE(stream, nullptr);
        interpreter->runStream(stream, target ? target : level);
    }
    JotCIH* PlaceSprite(s32 depth, const char* name)
    {
        // Has to outlive the JotPlace call, which receives only its address.
        const JotNativeString text(name);
        JotPlaceArgs args;
        args.depth = depth;
        args.character = records->Add(5);
        args.parent = level;
        args.name = &text;
        return JotPlace(*level->Data()->DisplayList(), nullptr, args);
    }
    // Answers null when there is no such member, and takes no reference. A test that is about to
    // remove the owner has to add one first.
    JotValue* Member(JotValue* object, const char* name) { return object->GetNativeHash()->Lookup(JotNativeString(name)); }

    JotActionInterpreter*                      interpreter = nullptr;
    JotCIH*                                    level = nullptr;
    // The handlers found before the test, index for index with kHandlers.
    std::vector<JotActionInterpreter::Handler> saved;
    std::unique_ptr<jottest::CharacterRecords> records;
    jotsource::Parsed                          parsed;
    jotmovie::MovieFiles                       files;
    u8*                                        image = nullptr;
    u32                                        imageSize = 0;
};

TEST_F(ScriptFunctions, DefineFunction2PreloadsItsRegistersFromOneInTheOrderOfItsFlags)
{
    struct Case {
        const char* flags;
        // The expected values are functions and not pointers, because each case rebuilds the
        // player and the level is known only after that.
        JotValue* (*first)(JotCIH* level);
        JotValue* (*second)(JotCIH* level);
    };
    auto self = [](JotCIH* l) -> JotValue* { return l; };
    auto global = [](JotCIH*) -> JotValue* { return JotGetGlobalObject(); };
    auto undefined = [](JotCIH*) -> JotValue* { return JotUndefined(); };
    const Case cases[] = {
        {"257", self, global},        // 0x0001 | 0x0100: this, then _global
        {"256", global, undefined},   // 0x0100 alone: _global in register 1
        {"4", undefined, undefined},  // arguments: undefined
        {"64", self, undefined},      // _root of an instance under level 0: the level root
        {"2", undefined, undefined},  // a flag without effect stores nothing
    };
    for (const Case& c : cases) {
        // Gives each case a fresh player. The pair is called in this order so that it fits between
        // the SetUp before the test and the TearDown after it.
        TearDown();
        SetUp();
        // The registers are read inside the body, where the preloaded frame is in force. Flag 256
        // alone puts _global in register 1, whereas 257 puts `this` there and moves _global to
        // register 2.
        Run(std::string("function2 f ") + c.flags + "\n push r:1\n trace\n push r:2\n trace\nendfunction\n"
            "push 0 \"f\"\ncallFunction\npop");
        ASSERT_EQ(TheSeen().tracedValues.size(), 2u) << c.flags;
        EXPECT_EQ(TheSeen().tracedValues[0], c.first(level)) << c.flags;
        EXPECT_EQ(TheSeen().tracedValues[1], c.second(level)) << c.flags;
    }
}

TEST_F(ScriptFunctions, ArgumentsBeyondTheParametersAreDroppedAndMissingOnesAreUndefined)
{
    struct Case {
        const char*              call;     // the pushes of the arguments, last first, and their count
        std::vector<std::string> traced;
    };
    // In "push 2 1 2" the last number is the count, so a is 1, b is 2 and c is missing. In the
    // second row the fourth argument, 4, has no parameter and is dropped.
    const Case cases[] = {
        {"push 2 1 2", {"1", "2", "undefined"}},
        {"push 4 3 2 1 4", {"1", "2", "3"}},
        {"push 0", {"undefined", "undefined", "undefined"}},
    };
    // The same function in both forms. In the second, a goes to register 1 and c to register 2,
    // while b, written with a 0, becomes a named local.
    const char* definitions[] = {
        "function f a b c\n push \"a\"\n getVariable\n trace\n push \"b\"\n getVariable\n trace\n"
        " push \"c\"\n getVariable\n trace\nendfunction\n",
        // Registers and a local alike.
        "function2 f 0 1:a 0:b 2:c\n push r:1\n trace\n push \"b\"\n getVariable\n trace\n push r:2\n trace\n"
        "endfunction\n",
    };
    for (const char* definition : definitions)
        for (const Case& c : cases) {
            TearDown();
            SetUp();
            // The probe runs between the call and the pop, so it sees exactly what the call left
            // behind.
            Run(std::string(definition) + c.call + "\npush \"f\"\ncallFunction\nop 0x01\npop");
            EXPECT_EQ(TheSeen().traced, c.traced) << definition << c.call;
            // Only the result is left where the arguments were.
            ASSERT_EQ(TheSeen().stackCounts.size(), 1u);
            EXPECT_EQ(TheSeen().stackCounts[0], 1u) << c.call;
            EXPECT_EQ(TheSeen().stackTops[0], JotUndefined());
        }
}

TEST_F(ScriptFunctions, AReturnedValueReplacesTheArguments)
{
    // a receives 8, and the surplus argument 9 is removed with it. The second trace finds the
    // stack empty, which TakeTop reports as undefined; a leftover 9 would show up there.
    Run("function f a\n push \"a\"\n getVariable\n return\nendfunction\n"
        "push 9 8 2 \"f\"\ncallFunction\ntrace\ntrace");
    EXPECT_EQ(TheSeen().traced, (std::vector<std::string>{"8", "undefined"}));
}

TEST_F(ScriptFunctions, ADefineFunction2FunctionsRegistersGoAtItsReturnAndTheCallersKeepTheirValues)
{
    // The function writes 5 to its own registers 1 and 2. Back in the caller, register 1 still
    // holds 7 and register 2 was never set.
    Run("function2 f 0\n push 5\n storeRegister 1\n storeRegister 2\n pop\nendfunction\n"
        "push 7\nstoreRegister 1\npop\npush 0 \"f\"\ncallFunction\npop\npush r:1\ntrace\npush r:2\ntrace");
    EXPECT_EQ(TheSeen().traced, (std::vector<std::string>{"7", "undefined"}));
    // The extent is one more than the highest register in use, here the caller's register 1.
    EXPECT_EQ(JotScriptFunctionBase::RegisterExtent(), 2u);
    // The slots the function used, just above the caller's, hold nothing.
    const u32 base = JotScriptFunctionBase::PushStaticData();
    EXPECT_EQ(JotScriptFunctionBase::GetRegisterValue(1), JotUndefined());
    EXPECT_EQ(JotScriptFunctionBase::GetRegisterValue(2), JotUndefined());
    JotScriptFunctionBase::PopStaticData(base);
}

TEST_F(ScriptFunctions, StoreRegisterInsideADefineFunctionFunctionWritesTheCallersFrame)
{
    // A function made by this form opens no register frame, so its store to register 3 is still
    // visible after the call. The caller's extent grows to 4 accordingly.
    Run("function f\n push 5\n storeRegister 3\n pop\nendfunction\n"
        "push 7\nstoreRegister 1\npop\npush 0 \"f\"\ncallFunction\npop\npush r:1\ntrace\npush r:3\ntrace");
    EXPECT_EQ(TheSeen().traced, (std::vector<std::string>{"7", "5"}));
    EXPECT_EQ(JotScriptFunctionBase::RegisterExtent(), 4u);
}

TEST_F(ScriptFunctions, AStoreBeyondTheRegisterStorageIsDroppedAndReadsUndefined)
{
    const u32 capacity = JotScriptFunctionBase::RegisterCapacity();
    ASSERT_EQ(capacity, 128u);
    // The capacity itself is the first index outside the storage. The largest u32 is tried as
    // well, because adding even a small base to it would wrap round to a valid index.
    JotScriptFunctionBase::SetRegisterValue(capacity, JotInteger::Create(1));
    JotScriptFunctionBase::SetRegisterValue(0xFFFFFFFFu, JotInteger::Create(1));
    EXPECT_EQ(JotScriptFunctionBase::RegisterExtent(), 0u);
    EXPECT_EQ(JotScriptFunctionBase::GetRegisterValue(capacity), JotUndefined());
    EXPECT_EQ(JotScriptFunctionBase::GetRegisterValue(0xFFFFFFFFu), JotUndefined());
}

TEST_F(ScriptFunctions, AFunctionDefinedInsideACallSeesThatCallsLocalsAfterItReturned)
{
    // x is a local of outer, while inner, being a named definition, becomes a member of the level.
    // The second call can therefore find inner by name, but finds 42 only through the frame that
    // inner holds on to.
    Run("function outer\n push \"x\" 42\n op 0x3C\n"
        " function inner\n  push \"x\"\n  getVariable\n  return\n endfunction\n"
        "endfunction\n"
        "push 0 \"outer\"\ncallFunction\npop\npush 0 \"inner\"\ncallFunction\ntrace");
    EXPECT_EQ(TheSeen().traced, (std::vector<std::string>{"42"}));
    EXPECT_EQ(Member(level, "x"), nullptr);   // a local, never a member
    auto* inner = JotAsScriptFunction(Member(level, "inner"));
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(inner->EnclosingFrameStack(), nullptr);
    // No call is running any more, so the frame lives on only because inner refers to it.
    EXPECT_EQ(JotScriptFunctionBase::CurrentFrameStack(), nullptr);
}

TEST_F(ScriptFunctions, AnAssignmentInsideAFunctionUpdatesAnExistingLocalAndOtherwiseTheTargetsMember)
{
    // x exists as a local when it is assigned, so the local changes to 2 and the level gets no x.
    // y has no local, so it becomes a member of the level.
    Run("function f\n push \"x\" 1\n op 0x3C\n push \"x\" 2\n setVariable\n push \"x\"\n getVariable\n trace\n"
        " push \"y\" 3\n setVariable\nendfunction\n"
        "push 0 \"f\"\ncallFunction\npop");
    EXPECT_EQ(TheSeen().traced, (std::vector<std::string>{"2"}));
    EXPECT_EQ(Member(level, "x"), nullptr);
    ASSERT_NE(Member(level, "y"), nullptr);
    EXPECT_EQ(Member(level, "y")->toInteger(), 3);
}

TEST_F(ScriptFunctions, TheSecondCallStartsItsFrameStackWithTheBucketCountTheFirstReached)
{
    // The body defines 24 locals, enough to make the frame's hash grow beyond its first size.
    std::string body = "function f\n";
    for (int i = 0; i < 24; ++i) {
        body += " push \"v" + std::to_string(i) + "\" " + std::to_string(i) + "\n op 0x3C\n";
        // Probes right after the first local, before growth can blur the starting size. The first
        // call shows 4 buckets, and the second shows the size remembered from the first.
        if (i == 0)
            body += " op 0x01\n";
    }
    body += "endfunction\npush 0 \"f\"\ncallFunction\npop\npush 0 \"f\"\ncallFunction\npop";
    Run(body);
    auto* f = JotAsScriptFunction(Member(level, "f"));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(TheSeen().buckets.size(), 2u);
    EXPECT_EQ(TheSeen().buckets[0], 4);
    EXPECT_GT(f->FrameSizeHint(), 4u);
    EXPECT_EQ(TheSeen().buckets[1], s32(f->FrameSizeHint()));
}

TEST_F(ScriptFunctions, AnAnonymousDefinitionLeavesTheFunctionOnTheStackANamedOneAssignsIt)
{
    // The first probe sees the anonymous function as the only entry. The second, after g is
    // defined, must still count one, since g went to a variable and left nothing on the stack.
    Run("function \"\" a\nendfunction\nop 0x01\nop 0x02\nfunction g\nendfunction\nop 0x01");
    ASSERT_EQ(TheSeen().stackCounts.size(), 2u);
    EXPECT_EQ(TheSeen().stackCounts[0], 1u);
    ASSERT_NE(TheSeen().stackTops[0], nullptr);
    // Following this pointer is allowed because the Keep action took a reference to the same
    // function.
    EXPECT_EQ(TheSeen().stackTops[0]->GetType(), u32(kJotTypeFunction));
    EXPECT_EQ(TheSeen().stackCounts[1], 1u);   // still only the anonymous one
    ASSERT_NE(Member(level, "g"), nullptr);
    EXPECT_EQ(Member(level, "g")->GetType(), u32(kJotTypeFunction));
    // The function keeps its record: name, parameters and constant-pool words.
    ASSERT_EQ(TheSeen().kept.size(), 1u);
    auto* anonymous = JotAsScriptFunction(TheSeen().kept[0]);
    ASSERT_NE(anonymous, nullptr);
    EXPECT_STREQ(anonymous->GetName(), "");
    EXPECT_EQ(anonymous->GetParameterCount(), 1);
    EXPECT_EQ(anonymous->GetConstantPool().count, 0u);
    EXPECT_EQ(anonymous->GetConstantPool().items, nullptr);
}

TEST_F(ScriptFunctions, AFunctionWhoseDefiningInstanceWasRemovedYieldsUndefinedAndRunsNothing)
{
    JotCIH* sprite = PlaceSprite(16390, "clip");
    ASSERT_NE(sprite, nullptr);
    Run("function f\n push \"ran\"\n trace\n push 1\n return\nendfunction", sprite);
    JotValue* f = Member(sprite, "f");
    ASSERT_NE(f, nullptr);
    // The sprite's member goes with the sprite, so the test needs its own reference to call the
    // function afterwards.
    f->AddRef(JOT_HERE);
    level->Data()->DisplayList()->RemoveAtDepth(16390);
    // The call is made from outside a run, so the test opens a call state itself. It has to clear
    // the stack and close the state with the saved value afterwards.
    const u32 save = interpreter->PushCallState();
    interpreter->Push(JotInteger::Create(3));
    interpreter->callFunction(level, f, 1);
    // The argument 3 has been consumed although the body did not run; a single undefined stands in
    // its place.
    ASSERT_EQ(interpreter->Values().Count(), 1u);
    EXPECT_EQ(interpreter->Values().Top(), JotUndefined());
    interpreter->Values().PopTo(0);
    interpreter->PopCallState(save);
    EXPECT_TRUE(TheSeen().traced.empty());
    EXPECT_EQ(static_cast<JotScriptFunctionBase*>(f)->DefiningInstance(), JotUndefined());
    f->Release(JOT_HERE);
}

TEST_F(ScriptFunctions, AnIntervalTimerCallsAScriptFunctionUntilItsDefiningInstanceIsRemoved)
{
    JotCIH* sprite = PlaceSprite(16390, "clip");
    ASSERT_NE(sprite, nullptr);
    Run("function f\n push \"tick\"\n trace\nendfunction", sprite);
    JotValue* f = Member(sprite, "f");
    ASSERT_NE(f, nullptr);
    JotTimerTable& timers = JotGetPlayerObject()->Timers();
    // Without a target this is the function form, which runs on the defining instance. With a
    // period of 50, the first tick of 40 is too short, and the second brings the total to 80.
    const u32 id = timers.Set(f, nullptr, 50, nullptr, 0);
    ASSERT_LT(id, timers.Capacity());
    timers.Tick(40);
    EXPECT_TRUE(TheSeen().traced.empty());
    timers.Tick(40);   // 20 ms overdue: it fires
    ASSERT_EQ(TheSeen().traced.size(), 1u);
    EXPECT_EQ(TheSeen().traced[0], "tick");
    EXPECT_EQ(timers.ActiveCount(), 1u);
    // Once the sprite that defined it is gone, the timer is cleared when it next comes due, without a call.
    level->Data()->DisplayList()->RemoveAtDepth(16390);
    timers.Tick(40);
    EXPECT_EQ(TheSeen().traced.size(), 1u);
    EXPECT_EQ(timers.ActiveCount(), 0u);
    EXPECT_EQ(timers.Entry(id)->inUse, 0u);
}

TEST_F(ScriptFunctions, FunctionsHoldTheirLevelAndOnlyTheLastToGoProcessesTheLevelUnloads)
{
    Run("function f\nendfunction\nfunction g\nendfunction");
    EXPECT_EQ(level->LevelHolds(), 2u);
    const u32 passes = JotLevelUnloadPasses();
    // Overwriting the variable drops the level's reference to f. The flush that follows clears
    // what the temporary list may still hold, so the function is really gone before the holds are
    // counted.
    Run("push \"f\" undefined\nsetVariable");
    gJotTempList->Flush();
    EXPECT_EQ(level->LevelHolds(), 1u);
    // g still holds the level, so no unload pass may have run yet. Only when g goes and the holds
    // reach 0 does the count of passes rise by one.
    EXPECT_EQ(JotLevelUnloadPasses(), passes);
    Run("push \"g\" undefined\nsetVariable");
    gJotTempList->Flush();
    EXPECT_EQ(level->LevelHolds(), 0u);
    EXPECT_EQ(JotLevelUnloadPasses(), passes + 1);
}

TEST_F(ScriptFunctions, RemovingASpriteCallsItsOnUnloadFunctionOnceWithNoArgumentsButNotDuringReset)
{
    JotCIH* sprite = PlaceSprite(16390, "clip");
    ASSERT_NE(sprite, nullptr);
    // Run with the sprite as its target, so the handler becomes the sprite's own member. It traces
    // its parameter, which shows that no argument was passed, and then `this`.
    Run("function onUnload a\n push \"a\"\n getVariable\n trace\n push \"this\"\n getVariable\n trace\nendfunction",
        sprite);
    level->Data()->DisplayList()->RemoveAtDepth(16390);
    ASSERT_EQ(TheSeen().traced.size(), 2u);
    EXPECT_EQ(TheSeen().traced[0], "undefined");
    // The removed sprite is only compared by address here and not read.
    EXPECT_EQ(TheSeen().tracedValues[1], sprite);
    EXPECT_EQ(interpreter->Values().Count(), 0u);

    TheSeen() = Seen();
    JotCIH* other = PlaceSprite(16391, "other");
    // Runs the stream still loaded from above a second time, so the other sprite gets an onUnload
    // of its own.
    interpreter->runStream(image + files.at.streams.at(0), other);
    ASSERT_NE(Member(other, "onUnload"), nullptr);
    JotReset();
    EXPECT_TRUE(TheSeen().traced.empty());
    // Fetched again, so that the fixture does not keep a level pointer from before the reset.
    level = static_cast<JotCIH*>(JotGetLevel(0));
}

TEST_F(ScriptFunctions, NewWithAScriptConstructorRunsItOnAnObjectOfItsPrototypeWithTheMarkSetMeanwhile)
{
    // The probe sits inside the constructor, the only place where the construction mark can be
    // seen set.
    Run("function C\n op 0x01\nendfunction");
    auto* constructor = JotAsScriptFunction(Member(level, "C"));
    ASSERT_NE(constructor, nullptr);
    // The definition has already created this prototype object. The instance made below must point
    // to that same object, and the object in turn to the common Object prototype.
    JotValue* prototype = constructor->GetNativeHash()->GetPrototype();
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->GetNativeHash()->Get__Proto__(), JotGetObjectPrototype());
    JotValue* made = interpreter->_createObject(level, nullptr, JotNativeString("C"));
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(TheSeen().constructing.size(), 1u);
    EXPECT_TRUE(TheSeen().constructing[0]);
    EXPECT_EQ(made->GetNativeHash()->Get__Proto__(), prototype);
    EXPECT_FALSE(static_cast<JotObject*>(made)->IsConstructing());
    EXPECT_EQ(interpreter->Values().Count(), 0u);
    // _createObject hands over a reference that belongs to the caller.
    made->Release(JOT_HERE);
}

TEST_F(ScriptFunctions, AQueuedCallRunsOnItsContextWithTheArgumentsPushedWhenItWasQueued)
{
    Run("function f a\n push \"a\"\n getVariable\n trace\n push \"this\"\n getVariable\n trace\nendfunction");
    JotValue* f = Member(level, "f");
    ASSERT_NE(f, nullptr);
    JotAnimationPoolData* player = JotGetPlayerObject();
    // Queuing takes the argument from the value stack, so it has to be pushed first. The 1 in the
    // call below says how many to take.
    interpreter->Push(JotInteger::Create(7));
    ASSERT_TRUE(player->ActionQueue().AddFunctionBack(level, f, 1));
    player->RunActionQueue();
    EXPECT_EQ(TheSeen().traced, (std::vector<std::string>{"7", "_level0"}));
    EXPECT_EQ(TheSeen().tracedValues[1], level);
    // Neither the argument nor the unused result may stay behind once the queue has run.
    EXPECT_EQ(interpreter->Values().Count(), 0u);
    EXPECT_EQ(interpreter->ThisStack().Count(), 0u);
}

TEST_F(ScriptFunctions, EndlessRecursionStopsAtTheThisStacksCapacityWithOneDiagnostic)
{
    // "after" would be traced if the stop ended only the innermost call and let the outer ones
    // carry on. It has to end the whole run.
    Run("function f\n push 0 \"f\"\n callFunction\n push \"after\"\n trace\nendfunction\n"
        "push 0 \"f\"\ncallFunction\npop");
    EXPECT_TRUE(TheSeen().traced.empty());
    // One message in total, not one for each nested call that is abandoned.
    ASSERT_EQ(TheSeen().diagnostics.size(), 1u);
    EXPECT_EQ(TheSeen().diagnostics[0], "script stopped: runs are nested too deeply");
    // The abandoned calls must still restore what they changed, or the next run would start on top
    // of their leftovers.
    EXPECT_EQ(interpreter->Values().Count(), 0u);
    EXPECT_EQ(interpreter->ThisStack().Count(), 0u);
    EXPECT_EQ(JotScriptFunctionBase::CurrentFrameStack(), nullptr);
    EXPECT_EQ(JotScriptFunctionBase::RegisterBase(), 0u);
}

TEST_F(ScriptFunctions, AnActionBudgetStopsAQueuedRunAndTheNextEntryRunsNormally)
{
    // Six definitions in a row, each a single action, so the budget can be counted off by which
    // names exist afterwards.
    const u8* five = Load("function f1\nendfunction\nfunction f2\nendfunction\nfunction f3\nendfunction\n"
                          "function f4\nendfunction\nfunction f5\nendfunction\nfunction g\nendfunction");
    ASSERT_NE(five, nullptr);
    // The second entry runs the last definition alone: the sixth action of the same stream.
    const u8* last = five;
    // Steps over five definitions. Each is an action byte followed, after alignment, by a 24-byte
    // record whose word at offset 12 gives the length of the body; the next action begins right
    // behind that body. After five steps `last` stands at the definition of g.
    for (int i = 0; i < 5; ++i) {
        const u8* record = Words(last + 1);
        last = record + 24 + EBE::Read32(record + 12);
    }
    // The queue is given the addresses of these blocks, so they have to live until RunActionQueue
    // returns.
    JotActionBlock first{};
    JotActionBlock second{};
    EBE::Write32(first.streamWord, ToAddr32(five));
    EBE::Write32(second.streamWord, ToAddr32(last));
    // Three actions let f1, f2 and f3 through and stop the first entry before f4. The second entry
    // starts with a fresh budget, so g is defined.
    interpreter->SetActionBudget(3);
    JotAnimationPoolData* player = JotGetPlayerObject();
    ASSERT_TRUE(player->ActionQueue().AddActionBack(&first, level));
    ASSERT_TRUE(player->ActionQueue().AddActionBack(&second, level));
    player->RunActionQueue();
    for (const char* name : {"f1", "f2", "f3"})
        EXPECT_NE(Member(level, name), nullptr) << name;
    for (const char* name : {"f4", "f5"})
        EXPECT_EQ(Member(level, name), nullptr) << name;
    EXPECT_NE(Member(level, "g"), nullptr);
    ASSERT_EQ(TheSeen().diagnostics.size(), 1u);
    EXPECT_EQ(TheSeen().diagnostics[0], "script stopped: the action budget is spent");
}

TEST_F(ScriptFunctions, FourHundredAnonymousDefinitionsStopAtTheValueStacksCapacity)
{
    // Each anonymous definition leaves one function on the stack, and 400 of them exceed the
    // capacity of 384. The run stops before it reaches the trace.
    std::string actions;
    for (int i = 0; i < 400; ++i)
        actions += "function \"\"\nendfunction\n";
    actions += "push \"after\"\ntrace";
    Run(actions);
    EXPECT_TRUE(TheSeen().traced.empty());
    ASSERT_EQ(TheSeen().diagnostics.size(), 1u);
    EXPECT_EQ(TheSeen().diagnostics[0], "script stopped: the value stack is full");
    EXPECT_EQ(interpreter->Values().Capacity(), 384u);
    // The stop also removes the functions that had already been pushed.
    EXPECT_EQ(interpreter->Values().Count(), 0u);
}

TEST_F(ScriptFunctions, ABodyRunningPastItsMovieImageStopsTheRun)
{
    const u8* stream = Load("function f\n push 1\nendfunction\npush \"after\"\ntrace");
    ASSERT_NE(stream, nullptr);
    // The body length claims more bytes than the image holds.
    u8* record = const_cast<u8*>(Words(stream + 1));
    const u32 written = EBE::Read32(record + 12);
    // The body starts inside the image, so a length equal to the whole image must end beyond it.
    EBE::Write32(record + 12, imageSize);
    interpreter->runStream(stream, level);
    EXPECT_EQ(Member(level, "f"), nullptr);
    EXPECT_TRUE(TheSeen().traced.empty());
    ASSERT_EQ(TheSeen().diagnostics.size(), 1u);
    EXPECT_EQ(TheSeen().diagnostics[0], "script stopped: a function body runs past its movie image");
    EBE::Write32(record + 12, written);   // the release walks the body again
}

}   // namespace jotscriptfunction_test

namespace jotscriptfunction_test {

TEST_F(ScriptFunctions, ARunStopsBetweenActionsOnceThePoolsPassTheHostsCeiling)
{
    // The probe after each definition counts how many of the forty were completed.
    std::string actions;
    for (int i = 0; i < 40; ++i)
        actions += "function \"\"\nendfunction\nop 0x01\n";
    const u8* stream = Load(actions);
    ASSERT_NE(stream, nullptr);
    // Room for a few functions and their prototypes, not for forty.
    JotSetMemoryCeiling(u32(JotPoolLiveBytes()) + 1024);
    interpreter->runStream(stream, level);
    // Some definitions must succeed and some must not, which shows that the ceiling is checked
    // during the run and not just at its start.
    EXPECT_GT(TheSeen().stackCounts.size(), 0u);
    EXPECT_LT(TheSeen().stackCounts.size(), 40u);
    ASSERT_EQ(TheSeen().diagnostics.size(), 1u);
    EXPECT_EQ(TheSeen().diagnostics[0], "script stopped: the player's memory passed its ceiling");

    // Without the ceiling the same stream runs to its end.
    TheSeen() = Seen();
    // Zero removes the ceiling. The image is still loaded, so the same stream can run again.
    JotSetMemoryCeiling(0);
    interpreter->runStream(stream, level);
    EXPECT_EQ(TheSeen().stackCounts.size(), 40u);
    EXPECT_TRUE(TheSeen().diagnostics.empty());
}

}   // namespace jotscriptfunction_test

namespace jotscriptfunction_test {

TEST_F(ScriptFunctions, TheTimersCallRunsAFunctionOnItsTargetOrDefiningInstanceWithTheSavedArguments)
{
    // The timers call through this hook, so the test checks what is installed and then uses the
    // hook directly.
    EXPECT_EQ(gJotTimerCall, JotCallTimerFunction);
    Run("function f a b\n push \"a\"\n getVariable\n trace\n push \"b\"\n getVariable\n trace\n"
        " push \"this\"\n getVariable\n trace\n push 5\n return\nendfunction");
    JotValue* f = Member(level, "f");
    ASSERT_NE(f, nullptr);
    // The array lists the arguments first to last, unlike the pushes in a script: 1 goes to a and
    // "two" to b.
    JotValue* arguments[] = {JotInteger::Create(1), JotString::Create("two")};
    for (JotValue* a : arguments)
        a->AddRef(JOT_HERE);
    JotObject* other = JotObject::Create();
    other->AddRef(JOT_HERE);
    gJotTimerCall(f, nullptr, arguments, 2);   // the function form: on the defining instance
    gJotTimerCall(f, other, arguments, 1);     // the method form: on its object
    // Each call traces a, b and `this`, so entries 0 to 2 belong to the first call and 3 to 5 to
    // the second. The second passes one argument, which leaves b undefined.
    ASSERT_EQ(TheSeen().traced.size(), 6u);
    EXPECT_EQ(TheSeen().traced[0], "1");
    EXPECT_EQ(TheSeen().traced[1], "two");
    EXPECT_EQ(TheSeen().tracedValues[2], level);
    EXPECT_EQ(TheSeen().traced[3], "1");
    EXPECT_EQ(TheSeen().traced[4], "undefined");
    EXPECT_EQ(TheSeen().tracedValues[5], other);
    // The body returns 5, but a timer has no use for it, so the result must not stay on the stack.
    EXPECT_EQ(interpreter->Values().Count(), 0u);
    EXPECT_EQ(JotScriptFunctionBase::RegisterBase(), 0u);
    other->Release(JOT_HERE);
    for (JotValue* a : arguments)
        a->Release(JOT_HERE);
}

}   // namespace jotscriptfunction_test

namespace jotscriptfunction_test {

TEST_F(ScriptFunctions, ACloneRunsTheSameRecordForAnotherInstance)
{
    JotCIH* sprite = PlaceSprite(16390, "clip");
    ASSERT_NE(sprite, nullptr);
    // f is defined inside a call, so it has an enclosing frame that the clone can be checked to
    // share.
    Run("function outer\n function f\n  push \"this\"\n  getVariable\n  trace\n endfunction\nendfunction\n"
        "push 0 \"outer\"\ncallFunction\npop");
    auto* f = JotAsScriptFunction(Member(level, "f"));
    ASSERT_NE(f, nullptr);
    JotScriptFunctionBase* clone = f->Clone(sprite);
    ASSERT_NE(clone, nullptr);
    clone->AddRef(JOT_HERE);
    EXPECT_EQ(clone->GetType(), f->GetType());
    EXPECT_EQ(clone->GetCode(), f->GetCode());
    EXPECT_EQ(clone->DefiningInstance(), sprite);
    // The clone belongs to the sprite, but its movie is still the level. That is why it counts as
    // a third hold on the level below.
    EXPECT_EQ(clone->ParentMovie(), level);
    EXPECT_EQ(clone->EnclosingFrameStack(), f->EnclosingFrameStack());
    EXPECT_EQ(clone->GetNativeHash()->GetPrototype(), f->GetNativeHash()->GetPrototype());
    EXPECT_EQ(level->LevelHolds(), 3u);   // outer, f and the clone
    const u32 save = interpreter->PushCallState();
    interpreter->callFunction(sprite, clone, 0);
    interpreter->Values().PopTo(0);
    interpreter->PopCallState(save);
    ASSERT_EQ(TheSeen().tracedValues.size(), 1u);
    EXPECT_EQ(TheSeen().tracedValues[0], sprite);
    clone->Release(JOT_HERE);
    gJotTempList->Flush();
    EXPECT_EQ(level->LevelHolds(), 2u);
}

TEST_F(ScriptFunctions, AnActionBlockFunctionRunsItsBlockUpToItsEndWithItsInstanceAsTarget)
{
    // The frame's own stream serves as the block. It contains no return action, so its last push
    // decides the result.
    const u8* block = Load("push \"name\"\ngetVariable\ntrace\npush 3");
    ASSERT_NE(block, nullptr);
    JotCIH* sprite = PlaceSprite(16390, "clip");
    ASSERT_NE(sprite, nullptr);
    // The length -1 means that the block runs up to its end action.
    JotActionBlockFunction* function =
        JotActionBlockFunction::Create(block, -1, JotConstantPool{}, "onEnterFrame", sprite, nullptr);
    function->AddRef(JOT_HERE);
    // The function was not made by a run, so the test gives it the bounds of its image by hand.
    function->SetImage(image, image + imageSize);
    // Only the sprite has this member, while the call below passes the level. Tracing the sprite's
    // text therefore shows which instance the block runs on.
    sprite->GetNativeHash()->Set(JotNativeString("name"), JotString::Create("clip's"));
    EXPECT_STREQ(function->GetName(), "onEnterFrame");
    EXPECT_EQ(function->GetParameterCount(), 0);
    EXPECT_EQ(function->Clone(level), nullptr);
    EXPECT_EQ(function->GetNativeHash()->GetPrototype(), nullptr);
    const u32 save = interpreter->PushCallState();
    interpreter->Push(JotInteger::Create(9));   // an argument it has no parameter for
    interpreter->callFunction(level, function, 1);
    ASSERT_EQ(interpreter->Values().Count(), 1u);
    EXPECT_EQ(interpreter->Values().Top()->toInteger(), 3);   // what the block left
    interpreter->Values().PopTo(0);
    interpreter->PopCallState(save);
    EXPECT_EQ(TheSeen().traced, (std::vector<std::string>{"clip's"}));
    function->Release(JOT_HERE);
}

TEST_F(ScriptFunctions, AFunctionStoredInTheObjectPrototypeNoLongerLeadsBackToIt)
{
    Run("function f\nendfunction");
    auto* f = JotAsScriptFunction(Member(level, "f"));
    ASSERT_NE(f, nullptr);
    JotValue* prototype = f->GetNativeHash()->GetPrototype();
    ASSERT_EQ(prototype->GetNativeHash()->Get__Proto__(), JotGetObjectPrototype());
    // Without the cut checked below, the Object prototype would hold f, f its own prototype, and
    // that one the Object prototype again. Such a ring of references would keep itself alive.
    EXPECT_EQ(interpreter->_setVariable(JotGetObjectPrototype(), nullptr, JotNativeString("f"), f, 1, 1, 0), 1);
    EXPECT_EQ(prototype->GetNativeHash()->Get__Proto__(), nullptr);
    EXPECT_EQ(JotGetObjectPrototype()->Hash().Lookup(JotNativeString("f")), f);
}

}   // namespace jotscriptfunction_test

namespace jotscriptfunction_test {

TEST_F(ScriptFunctions, TheHostCallsAScriptFunctionAndGetsItsResultsText)
{
    Run("function echo a b\n push \"b\"\n getVariable\n return\nendfunction");
    // The starting text makes it visible that an undefined result really overwrites the buffer
    // with an empty string.
    char result[16] = "unchanged";
    // The 2 is the number of C strings that follow, given in the order of the parameters.
    JotCallFunction("echo", result, sizeof(result), nullptr, 2, "first", "second");
    EXPECT_STREQ(result, "second");
    JotCallFunction("echo", result, sizeof(result), nullptr, 1, "only");
    EXPECT_STREQ(result, "");   // the missing second argument is undefined
    EXPECT_EQ(interpreter->Values().Count(), 0u);
    EXPECT_EQ(JotScriptFunctionBase::RegisterBase(), 0u);
}

}   // namespace jotscriptfunction_test

namespace jotscriptfunction_test {

void CallF(JotActionInterpreter& interpreter, Context& context)
{
    // Calls the target's f without arguments and leaves its result on the stack.
    JotValue* f = context.target->GetNativeHash()->Lookup(JotNativeString("f"));
    interpreter.callFunction(context.target, f, 0);
}

TEST_F(ScriptFunctions, ABodyRunsInTheImageItWasDefinedInNotInItsCallers)
{
    // f is defined by a run whose image nobody knows: its body is not bounded by the image of a run calling it.
    const u8* definition = Load("function f\n push \"ran\"\n trace\nendfunction");
    ASSERT_NE(definition, nullptr);
    // Cleared after Load has set it, so f is defined by a run without known bounds.
    interpreter->SetHostImage(nullptr, 0);
    interpreter->runStream(definition, level);
    ASSERT_NE(Member(level, "f"), nullptr);
    // Another image whose stream calls f.
    u8* other = static_cast<u8*>(JotAlloc(8));
    // One action, 0x03, followed by the zero byte that ends the stream.
    const u8 stream[8] = {0x03, 0x00};
    std::memcpy(other, stream, sizeof(stream));
    // f's body lies outside these eight bytes, so it would be refused if the caller's bounds were
    // applied to it.
    interpreter->SetHostImage(other, 8);
    JotActionInterpreter::SetHandler(0x03, CallF);
    interpreter->runStream(other, level);
    // 0x03 is not in kHandlers, so TearDown would not take this handler away.
    JotActionInterpreter::SetHandler(0x03, nullptr);
    EXPECT_EQ(TheSeen().traced, (std::vector<std::string>{"ran"}));
    EXPECT_TRUE(TheSeen().diagnostics.empty());
    // The interpreter must forget the image before its memory is freed.
    interpreter->SetHostImage(nullptr, 0);
    JotFree(other);
}

}   // namespace jotscriptfunction_test
