// Calls of script values from the interpreter and native code, object creation by class name with its
// prototype, and the enumeration of members for for-in loops.
#include "JotActionInterpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Jot.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotNativeHash.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "JotObject/JotObject.h"
#include "jot_test_host.h"

namespace jotcalls_test {

// What the last call of Native observed. The argument count starts at -1, so a function that never
// ran can be told from one called with no arguments.
struct Seen {
    int              argc = -1;
    std::vector<s32> arguments;
    JotValue*        self = nullptr;
    bool             constructing = false;
};
Seen gSeen;

// Stands in for both a plain function and a constructor: it copies what it can see of the call
// into gSeen and answers ten times the argument count, so a call with three arguments is
// recognised by its 30.
JotValue* Native(JotValue* self, int argc)
{
    gSeen.argc = argc;
    gSeen.self = self;
    gSeen.arguments.clear();
    // Null arguments are skipped, so the recorded list can be shorter than argc.
    for (int i = 0; i < argc; ++i)
        if (JotValue* argument = JotNativeArgument(i))
            gSeen.arguments.push_back(argument->toInteger());
    // Only a plain object gets the mark and the "made" member. The construction flag has to be
    // sampled here, during the call, because it is already cleared when _createObject returns.
    if (self && self->GetType() == kJotTypeObject) {
        gSeen.constructing = static_cast<JotObject*>(self)->IsConstructing();
        static_cast<JotObject*>(self)->Hash().Set(JotNativeString("made"), JotInteger::Create(1));
    }
    return JotInteger::Create(argc * 10);
}

class Calls : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        // gSeen is a global shared by the tests, so each one starts from a fresh record.
        gSeen = Seen();
        interpreter = JotGetInterpreter();
        scope = JotObject::Create();
        // This reference keeps the scope object alive for the whole test; TearDown gives it back.
        scope->AddRef(JOT_HERE);
    }
    void TearDown() override
    {
        // Values left on the stack and the scope's reference go before the base teardown, which
        // ends the player they belong to.
        interpreter->Values().PopTo(0);
        scope->Release(JOT_HERE);
        jottest::PlayerTest::TearDown();
    }
    // Pushes the arguments last first, so that the first is on top.
    void Arguments(std::vector<s32> values)
    {
        for (auto it = values.rbegin(); it != values.rend(); ++it)
            interpreter->Push(JotInteger::Create(*it));
    }

    JotActionInterpreter* interpreter = nullptr;
    JotObject*            scope = nullptr;
};

TEST_F(Calls, CallingAValueThatIsNoFunctionConsumesTheArgumentsAndYieldsUndefined)
{
    // Covers an integer, a string, a plain object and a null pointer; all four must behave alike.
    JotValue* notFunctions[] = {JotInteger::Create(5), JotString::Create("f"), JotObject::Create(), nullptr};
    for (JotValue* value : notFunctions) {
        interpreter->Push(JotInteger::Create(99));   // the caller's, below the arguments
        Arguments({1, 2, 3});
        interpreter->callFunction(scope, value, 3);
        // Four values went on; the call took three and left one result, which makes two.
        ASSERT_EQ(interpreter->Values().Count(), 2u);
        EXPECT_EQ(interpreter->Values().Top(), JotUndefined());
        EXPECT_EQ(interpreter->Values().At(0)->toInteger(), 99);
        interpreter->Values().PopTo(0);
    }
}

TEST_F(Calls, ANativeFunctionReadsItsArgumentsFirstOnTopAndItsResultReplacesThem)
{
    JotValue* native = JotNativeFunction::Create(Native);
    // Nothing else refers to the function, so the test holds it until its own release at the end.
    native->AddRef(JOT_HERE);
    // The returned mark must be handed to the matching PopCallState.
    const u32 save = interpreter->PushCallState();
    Arguments({1, 2, 3});
    interpreter->callFunction(scope, native, 3);
    EXPECT_EQ(gSeen.argc, 3);
    EXPECT_EQ(gSeen.arguments, (std::vector<s32>{1, 2, 3}));
    EXPECT_EQ(gSeen.self, scope);
    ASSERT_EQ(interpreter->Values().Count(), 1u);
    EXPECT_EQ(interpreter->Values().Top()->toInteger(), 30);
    interpreter->Values().Pop();
    // A throw left by the call goes at the native boundary.
    interpreter->SetThrown(JotString::Create("oops"));
    interpreter->PopCallState(save);
    // The pending throw is gone once the call state is popped, so it cannot leak into whatever
    // runs next.
    EXPECT_EQ(interpreter->Thrown(), nullptr);
    native->Release(JOT_HERE);
}

// Records the kind and the text of each argument it reads.
std::vector<std::pair<u32, std::string>> gReadArguments;
// Clears the record first, so it describes the latest call only. The null it returns reaches the
// caller's stack as undefined.
JotValue* ReadsKinds(JotValue*, int argc)
{
    gReadArguments.clear();
    for (int i = 0; i < argc; ++i) {
        JotValue* argument = JotNativeArgument(i);
        if (!argument)
            continue;
        JotNativeString text;
        argument->toString(text);
        gReadArguments.emplace_back(argument->GetType(), text.c_str());
    }
    return nullptr;
}

TEST_F(Calls, ANativeFunctionReadsIntegersAndBooleansTheStackKeptInItsSlotsAsRealValues)
{
    JotValue* native = JotNativeFunction::Create(ReadsKinds);
    native->AddRef(JOT_HERE);
    JotValueStack& values = interpreter->Values();
    const u32 save = interpreter->PushCallState();
    // The stack ends up as 7, false, "s", -3 from the bottom. With argc 3 the call owns the top
    // three, and argument 0 is the -3.
    ASSERT_TRUE(values.PushInteger(7));      // below the arguments: stays as it is
    ASSERT_TRUE(values.PushBoolean(false));  // the third argument
    ASSERT_TRUE(values.Push(JotString::Create("s")));
    ASSERT_TRUE(values.PushInteger(-3));     // the first
    interpreter->callFunction(scope, native, 3);
    const std::vector<std::pair<u32, std::string>> expected = {
        {kJotTypeInteger, "-3"}, {kJotTypeString, "s"}, {kJotTypeBoolean, "false"}};
    EXPECT_EQ(gReadArguments, expected);
    ASSERT_EQ(values.Count(), 2u);
    // Compares the raw slot, not its text, so it would notice if the call had turned the integer
    // below its arguments into a value object.
    EXPECT_EQ(values.SlotAt(0), JotValueStack::IntegerSlot(7));
    EXPECT_EQ(values.Top(), JotUndefined());
    interpreter->PopCallState(save);
    values.PopTo(0);
    native->Release(JOT_HERE);
}

TEST_F(Calls, EnumerationLeavesThePrototypesNamesAboveTheOwnNamesAboveUndefined)
{
    JotObject* proto = JotObject::Create();
    proto->Hash().Set(JotNativeString("c"), JotInteger::Create(3));
    JotObject* object = JotObject::Create();
    object->Hash().Set(JotNativeString("a"), JotInteger::Create(1));
    object->Hash().Set(JotNativeString("b"), JotInteger::Create(2));
    object->Hash().Set__Proto__(proto);
    scope->Hash().Set(JotNativeString("obj"), object);
    std::vector<std::string> own;
    // The order of the own names is read from the hash itself, so the test does not rely on
    // insertion order.
    for (JotHashItem* item = object->Hash().FirstItem(); item; item = object->Hash().NextItem(item))
        own.push_back(item->Name().c_str());
    ASSERT_EQ(own.size(), 2u);
    // Listed in popping order: the prototype's name is on top, then the own names with the last
    // enumerated first, and undefined at the bottom.
    const std::vector<std::string> expected = {"c", own[1], own[0], "(undefined)"};

    // The object can be given directly or as a string naming it; the string "obj" is resolved
    // through the scope member set above.
    for (JotValue* designated : {static_cast<JotValue*>(object), static_cast<JotValue*>(JotString::Create("obj"))}) {
        interpreter->Push(designated);
        interpreter->_doEnumerate(scope, nullptr);
        std::vector<std::string> names;
        while (interpreter->Values().Count() > 0) {
            JotValue* top = interpreter->Values().Top();
            // Undefined is recognised by identity, so the end mark cannot be mistaken for a member
            // name with the same text.
            if (top == JotUndefined()) {
                names.push_back("(undefined)");
            } else {
                JotNativeString text;
                top->toString(text);
                names.push_back(text.c_str());
            }
            interpreter->Values().Pop();
        }
        EXPECT_EQ(names, expected);
    }
    // A value without members leaves only the end mark.
    interpreter->Push(JotInteger::Create(4));
    interpreter->_doEnumerate(scope, nullptr);
    ASSERT_EQ(interpreter->Values().Count(), 1u);
    EXPECT_EQ(interpreter->Values().Top(), JotUndefined());
}

TEST_F(Calls, NewRunsTheConstructorOnAnObjectOfItsPrototypeWithTheConstructionMarkSetMeanwhile)
{
    JotValue* constructor = JotNativeFunction::Create(Native);
    // _createObject finds the constructor by name, so it has to be a member of the scope
    // beforehand.
    scope->Hash().Set(JotNativeString("Thing"), constructor);
    Arguments({7, 8});
    JotValue* made = interpreter->_createObject(scope, nullptr, JotNativeString("Thing"), 2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), u32(kJotTypeObject));
    EXPECT_EQ(made->GetRefCount(), 1u);   // the caller's
    // Both arguments are consumed, and the 20 that Native answers is dropped: the result of the
    // construction is the object.
    EXPECT_EQ(interpreter->Values().Count(), 0u);
    EXPECT_EQ(interpreter->ThisStack().Count(), 0u);
    EXPECT_EQ(gSeen.self, made);
    EXPECT_EQ(gSeen.arguments, (std::vector<s32>{7, 8}));
    EXPECT_TRUE(gSeen.constructing);
    JotObject* object = static_cast<JotObject*>(made);
    EXPECT_FALSE(object->IsConstructing());
    EXPECT_EQ(object->GetExtendsFlag(), 1u);
    // Native wrote this member through self, so what a constructor sets ends up on the object
    // handed back.
    EXPECT_NE(object->Hash().Lookup(JotNativeString("made")), nullptr);
    // The constructor had no prototype: one was made whose constructor link is the constructor.
    JotValue* prototype = constructor->GetNativeHash()->GetPrototype();
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->GetType(), u32(kJotTypePrototype));
    EXPECT_EQ(static_cast<JotPrototype*>(prototype)->GetSuperConstructor(), constructor);
    EXPECT_EQ(object->Hash().Get__Proto__(), prototype);
    // A second object shares it.
    JotValue* second = interpreter->_createObject(scope, nullptr, JotNativeString("Thing"), 0);
    EXPECT_EQ(static_cast<JotObject*>(second)->Hash().Get__Proto__(), prototype);
    second->Release(JOT_HERE);
    made->Release(JOT_HERE);
}

TEST_F(Calls, ANameThatIsNoConstructorMakesNothingAndPopsItsArguments)
{
    scope->Hash().Set(JotNativeString("n"), JotInteger::Create(3));
    // One name holds an integer, the other is not in the scope at all.
    for (const char* name : {"n", "missing"}) {
        SCOPED_TRACE(name);
        Arguments({1, 2});
        EXPECT_EQ(interpreter->_createObject(scope, nullptr, JotNativeString(name), 2), nullptr);
        EXPECT_EQ(interpreter->Values().Count(), 0u);
    }
}

// Joins the argument texts with commas; a null argument adds an empty part but keeps its comma.
JotValue* Join(JotValue*, int argc)
{
    std::string text;
    for (int i = 0; i < argc; ++i) {
        JotNativeString part;
        if (JotValue* argument = JotNativeArgument(i))
            argument->toString(part);
        text += std::string(i ? "," : "") + part.c_str();
    }
    return JotString::Create(text.c_str());
}

TEST_F(Calls, TheHostCallsAFunctionOfATargetWithTextsOrValues)
{
    JotCIH* level = static_cast<JotCIH*>(JotGetLevel(0));
    // Level 0 is given instance data and the movie type, so that it has members to hold the
    // function.
    level->SetData(JotCharacterInst::Create(9));
    level->SetType(kJotTypeMovie);
    level->GetNativeHash()->Set(JotNativeString("cmdProc"), JotNativeFunction::Create(Join));
    char buffer[32];
    // With a null target the function is found on level 0. The count precedes that many C strings.
    JotCallFunction("cmdProc", buffer, sizeof(buffer), nullptr, 3, "open", "menu", "2");
    EXPECT_STREQ(buffer, "open,menu,2");
    // The full text "abc,def" does not fit: five bytes hold four characters and the terminator.
    JotCallFunction("cmdProc", buffer, 5, "_level0", 2, "abc", "def");
    EXPECT_STREQ(buffer, "abc,");
    // This variant takes script values in place of C strings, so the integer arrives as a value
    // and Join turns it into "4".
    JotCallFunctionWithValues("cmdProc", buffer, sizeof(buffer), nullptr, 2, JotInteger::Create(4),
                              JotString::Create("x"));
    EXPECT_STREQ(buffer, "4,x");
    EXPECT_EQ(interpreter->Values().Count(), 0u);
    // A name that is no function gives the undefined value's text.
    char undefinedText[32];
    // The expected text is asked from the undefined value itself, so the test does not fix its
    // spelling.
    JotUndefined()->toCString(undefinedText, sizeof(undefinedText));
    JotCallFunction("missing", buffer, sizeof(buffer), nullptr, 1, "a");
    EXPECT_STREQ(buffer, undefinedText);
    EXPECT_EQ(interpreter->Values().Count(), 0u);
}

}   // namespace jotcalls_test
