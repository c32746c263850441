// Arrays: element storage with its growth and holes, the member rules for index names, the bound on indices,
// join and push through the interpreter's calls, and the arrays that live through a collection.
#include "JotArray.h"

#include <gtest/gtest.h>

#include <string>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotCollector.h"
#include "JotNativeHash.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "jot_test_host.h"

namespace jotarray_test {

using Arrays = jottest::PlayerTest;

std::string Text(JotValue* value)
{
    JotNativeString text;
    value->toString(text);
    return text.c_str();
}

// Calls the array's method by name with the arguments (first argument first) and answers its result.
JotValue* CallMethod(JotArray* array, const char* name, std::initializer_list<JotValue*> arguments)
{
    JotActionInterpreter* interpreter = JotGetInterpreter();
    JotValue* method = array->objectMemberLookup(JotNativeString(name));
    EXPECT_NE(method, nullptr) << name;
    if (!method)
        return JotUndefined();
    const u32 base = interpreter->Values().Count();
    for (auto it = std::rbegin(arguments); it != std::rend(arguments); ++it)
        interpreter->Push(*it);
    interpreter->callFunction(array, method, u32(arguments.size()));
    EXPECT_EQ(interpreter->Values().Count(), base + 1);
    JotValue* result = interpreter->Values().Top();
    result->AddRef(JOT_HERE);
    interpreter->Values().PopTo(base);
    result->Release(JOT_HERE);   // parked, alive until the temporaries are flushed
    return result;
}

TEST_F(Arrays, StoringPastTheEndLeavesHolesAndGrowsByPowersOfTwo)
{
    JotArray* array = JotArray::Create();
    EXPECT_EQ(array->Length(), 0);
    EXPECT_EQ(array->Capacity(), 0);
    array->SetAt(8, JotString::Create("x"));
    EXPECT_EQ(array->Length(), 9);
    EXPECT_EQ(array->Capacity(), 16);
    EXPECT_EQ(array->At(3), JotUndefined());
    EXPECT_EQ(array->At(9), JotUndefined());
    EXPECT_EQ(array->At(-1), JotUndefined());
    EXPECT_EQ(Text(CallMethod(array, "join", {JotString::Create("-")})), "--------x");
    EXPECT_EQ(Text(CallMethod(array, "toString", {})), ",,,,,,,,x");
    array->SetAt(1, JotInteger::Create(4));
    EXPECT_EQ(array->Capacity(), 16);
    EXPECT_EQ(Text(array->At(1)), "4");
    array->SetAt(2, nullptr);   // stored as undefined, not a hole
    EXPECT_EQ(array->At(2), JotUndefined());
}

TEST_F(Arrays, IndexNamesForReadingAndWriting)
{
    JotArray* array = JotArray::Create();
    const struct { const char* name; bool handled; s32 index; } sets[] = {
        {"02", true, 2}, {"2a", true, 2}, {"0", true, 0}, {"-1", true, -1}, {"length", false, -1},
        {"name", false, -1}, {"16384", true, -1}, {"99999999", true, -1},
    };
    s32 serial = 0;
    for (const auto& c : sets) {
        const s32 lengthBefore = array->Length();
        JotValue* value = JotInteger::Create(++serial);
        EXPECT_EQ(array->objectMemberSet(JotNativeString(c.name), value), c.handled) << c.name;
        if (c.index >= 0)
            EXPECT_EQ(array->At(c.index), value) << c.name;
        else
            EXPECT_EQ(array->Length(), lengthBefore) << c.name;
    }
    EXPECT_EQ(array->Length(), 3);
    EXPECT_EQ(array->Capacity(), 8);

    // Reading: a whole decimal name is an index; "2a" and "length" as a member come from elsewhere.
    array->Hash().Set(JotNativeString("2a"), JotString::Create("member"));
    EXPECT_EQ(Text(array->objectMemberLookup(JotNativeString("02"))), "2");
    EXPECT_EQ(Text(array->objectMemberLookup(JotNativeString("2a"))), "member");
    EXPECT_EQ(array->objectMemberLookup(JotNativeString("7")), JotUndefined());
    EXPECT_EQ(array->objectMemberLookup(JotNativeString("nothing")), nullptr);
    JotValue* length = array->objectMemberLookup(JotNativeString("length"));
    EXPECT_EQ(length->GetType(), u32(kJotTypeInteger));
    EXPECT_EQ(length->toInteger(), 3);
}

TEST_F(Arrays, PushAppendsAndAnswersTheLength)
{
    JotArray* array = JotArray::Create();
    JotValue* result = CallMethod(array, "push", {JotInteger::Create(1), JotString::Create("b"), JotUndefined()});
    EXPECT_EQ(result->GetType(), u32(kJotTypeInteger));
    EXPECT_EQ(result->toInteger(), 3);
    EXPECT_EQ(Text(CallMethod(array, "join", {})), "1,b,");
    // The method values are made once and kept.
    EXPECT_EQ(array->objectMemberLookup(JotNativeString("push")), array->objectMemberLookup(JotNativeString("push")));
    EXPECT_EQ(array->objectMemberLookup(JotNativeString("join")), array->objectMemberLookup(JotNativeString("toString")));
    // A method called on something that is no array does nothing.
    JotValue* push = array->objectMemberLookup(JotNativeString("push"));
    JotGetInterpreter()->Push(JotInteger::Create(9));
    JotGetInterpreter()->callFunction(JotObject::Create(), push, 1);
    EXPECT_EQ(JotGetInterpreter()->Values().Top(), JotUndefined());
    JotGetInterpreter()->Values().PopTo(0);
}

TEST_F(Arrays, ElementsLiveWhileTheArrayIsReachable)
{
    JotArray* array = JotArray::Create();
    JotObject* element = JotObject::Create();
    element->Hash().Set(JotNativeString("v"), JotInteger::Create(5));
    array->SetAt(0, element);
    JotGetGlobalObject()->Hash().Set(JotNativeString("kept"), array);
    JotCollectGarbage();
    ASSERT_EQ(JotGetGlobalObject()->Hash().Lookup(JotNativeString("kept")), array);
    EXPECT_EQ(array->At(0), element);
    EXPECT_EQ(Text(element->Hash().Lookup(JotNativeString("v"))), "5");
    JotGetGlobalObject()->Hash().Unset(JotNativeString("kept"));
    JotCollectGarbage();   // the array and its element go; the player's ledger checks the blocks came back
}

}   // namespace jotarray_test
