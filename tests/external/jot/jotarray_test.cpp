// Arrays: element storage with its growth and holes, the member rules for index names, the bound on indices,
// the methods through the interpreter's calls (the comparators of sort among them), and the arrays that live
// through a collection.
#include "JotArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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


// An array of the texts in order ("~" leaves a hole).
JotArray* Strings(std::initializer_list<const char*> texts)
{
    JotArray* array = JotArray::Create();
    s32 i = 0;
    for (const char* text : texts) {
        if (std::string(text) != "~")
            array->SetAt(i, JotString::Create(text));
        ++i;
    }
    return array;
}

std::string Joined(JotArray* array)
{
    JotNativeString text;
    array->Join(",", text);
    return text.c_str();
}

JotValue* I(s32 v) { return JotInteger::Create(v); }
JotValue* S(const char* v) { return JotString::Create(v); }

TEST_F(Arrays, MethodsThatReshapeTheArray)
{
    const char* kSame = "this";   // the result is the array itself
    struct Case {
        std::initializer_list<const char*> elements;
        const char*                        method;
        std::vector<JotValue*>             arguments;
        const char*                        result;   // its text; nullptr: undefined
        const char*                        after;
    };
    const Case cases[] = {
        {{"c"}, "unshift", {S("a"), S("b")}, "3", "a,b,c"},
        {{"a", "b"}, "unshift", {}, "2", "a,b"},
        {{"a", "b", "c"}, "splice", {I(1), I(1), S("x"), S("y")}, kSame, "a,x,y,c"},
        {{"a", "b", "c", "d", "e"}, "splice", {I(1), I(2)}, kSame, "a,d,e"},
        {{"a", "b", "c", "d", "e"}, "splice", {I(-2)}, kSame, "a,b,c"},
        {{"a", "b", "c"}, "splice", {I(-9), I(1)}, kSame, "b,c"},            // still negative: from 0
        {{"a", "b", "c"}, "splice", {I(1), I(-3), S("x")}, kSame, "a,x,b,c"},   // a negative count deletes nothing
        {{"a", "b", "c"}, "splice", {I(5), I(0), S("x")}, kSame, "a,b,c,,,x"},  // past the end
        {{"a", "b", "c"}, "splice", {I(3), I(1), S("x")}, kSame, "a,b,c,x"},
        {{"a", "b", "c"}, "splice", {}, nullptr, "a,b,c"},
        {{"a", "b", "c"}, "reverse", {}, kSame, "c,b,a"},
        {{"a", "b", "c", "d"}, "reverse", {}, kSame, "d,c,b,a"},
        {{"10", "9", "1"}, "sort", {}, nullptr, "1,10,9"},
        {{"b", "~", "a", "B"}, "sort", {}, nullptr, ",B,a,b"},   // the hole sorts as undefined (text "")
        {{"a", "b", "c", "d", "e"}, "slice", {I(1), I(-1)}, "b,c,d", "a,b,c,d,e"},
        {{"a", "b", "c", "d", "e"}, "slice", {I(-2)}, "d,e", "a,b,c,d,e"},
        {{"a", "b", "c", "d", "e"}, "slice", {I(3), I(1)}, nullptr, "a,b,c,d,e"},
        {{"a", "b", "c"}, "slice", {I(1), I(99)}, "b,c", "a,b,c"},
        {{"a", "b", "c"}, "slice", {I(-5)}, nullptr, "a,b,c"},
        {{"a", "~", "c"}, "slice", {}, "a,,c", "a,,c"},
        {{"~", "a"}, "concat", {S("x"), Strings({"y", "~", "z"})}, ",a,x,y,,z", ",a"},
        {{"a", "b"}, "join", {S("+")}, "a+b", "a,b"},
        {{"a", "b"}, "toString", {S("+")}, "a+b", "a,b"},
    };
    for (const Case& c : cases) {
        JotArray* array = Strings(c.elements);
        JotGetGlobalObject()->Hash().Set(JotNativeString("held"), array);
        SCOPED_TRACE(std::string(c.method) + " on " + Joined(array));
        std::initializer_list<JotValue*> none{};
        JotValue* result = nullptr;
        switch (c.arguments.size()) {   // the helper takes an initializer list
        case 0: result = CallMethod(array, c.method, none); break;
        case 1: result = CallMethod(array, c.method, {c.arguments[0]}); break;
        case 2: result = CallMethod(array, c.method, {c.arguments[0], c.arguments[1]}); break;
        case 3: result = CallMethod(array, c.method, {c.arguments[0], c.arguments[1], c.arguments[2]}); break;
        default: result = CallMethod(array, c.method, {c.arguments[0], c.arguments[1], c.arguments[2], c.arguments[3]}); break;
        }
        if (c.result == kSame)
            EXPECT_EQ(result, array);
        else if (!c.result)
            EXPECT_EQ(result, JotUndefined());
        else
            EXPECT_EQ(Text(result), c.result);
        EXPECT_EQ(Joined(array), c.after);
        JotGetGlobalObject()->Hash().Unset(JotNativeString("held"));
    }
    // A method on something that is no array does nothing.
    for (const char* method : {"concat", "pop", "shift", "unshift", "reverse", "sort", "sortOn", "splice", "slice"}) {
        JotValue* function = JotArray::Create()->objectMemberLookup(JotNativeString(method));
        ASSERT_NE(function, nullptr) << method;
        JotGetInterpreter()->Push(JotInteger::Create(1));
        JotGetInterpreter()->callFunction(JotObject::Create(), function, 1);
        EXPECT_EQ(JotGetInterpreter()->Values().Top(), JotUndefined()) << method;
        JotGetInterpreter()->Values().PopTo(0);
    }
}

// pop and shift hand the array's reference on the element over to the caller, which releases it once the
// result is on the stack; the element's count then is what it was before it entered the array.
TEST_F(Arrays, PopAndShiftHandTheElementOver)
{
    JotObject* first = JotObject::Create();
    JotObject* last = JotObject::Create();
    first->AddRef(JOT_HERE);
    last->AddRef(JOT_HERE);
    const u32 before = first->GetRefCount();
    JotArray* array = JotArray::Create();
    array->AddRef(JOT_HERE);
    EXPECT_EQ(Text(CallMethod(array, "push", {first, S("mid"), last})), "3");
    for (const char* method : {"pop", "shift"}) {
        JotValue* expected = std::string(method) == "pop" ? static_cast<JotValue*>(last) : first;
        JotValue* result = CallMethod(array, method, {});
        EXPECT_EQ(result, expected) << method;
        EXPECT_EQ(result->GetRefCount(), before + 1) << method;   // the handed-over reference
        result->Release(JOT_HERE);                                 // as the method call does
        EXPECT_EQ(result->GetRefCount(), before) << method;
    }
    EXPECT_EQ(Joined(array), "mid");
    EXPECT_EQ(array->Length(), 1);
    array->SetAt(3, S("x"));   // a hole at the end of the shift, then the element
    EXPECT_EQ(Text(CallMethod(array, "shift", {})), "mid");
    EXPECT_EQ(CallMethod(array, "shift", {}), JotUndefined());   // a hole hands nothing over
    EXPECT_EQ(Joined(array), ",x");
    CallMethod(array, "pop", {})->Release(JOT_HERE);
    EXPECT_EQ(CallMethod(array, "pop", {}), JotUndefined());
    EXPECT_EQ(CallMethod(array, "pop", {}), JotUndefined());   // empty
    EXPECT_EQ(array->Length(), 0);
    array->Release(JOT_HERE);
    first->Release(JOT_HERE);
    last->Release(JOT_HERE);
}

JotValue* Descending(JotValue*, int)
{
    return JotInteger::Create(JotNativeArgument(1)->toInteger() - JotNativeArgument(0)->toInteger());
}

// A comparator that answers at random and changes the array it sorts.
JotArray* gMeddled = nullptr;
u32 gCalls = 0;
JotValue* Meddling(JotValue*, int)
{
    ++gCalls;
    if (gCalls % 3 == 0 && gMeddled->Length() > 0)
        gMeddled->RemoveRange(0, 1);
    if (gCalls % 5 == 0)
        gMeddled->SetAt(gMeddled->Length() + 2, JotString::Create("late"));
    static const s32 kAnswers[] = {1, -1, 0, 7, -100000, 2};
    return JotInteger::Create(kAnswers[gCalls % 6]);
}

TEST_F(Arrays, SortWithAComparator)
{
    JotArray* array = JotArray::Create();
    JotGetGlobalObject()->Hash().Set(JotNativeString("held"), array);
    for (s32 v : {3, 10, -4, 7, 7, 0, 25})
        array->SetAt(array->Length(), I(v));
    JotValue* comparator = JotNativeFunction::Create(Descending);
    EXPECT_EQ(CallMethod(array, "sort", {comparator}), JotUndefined());
    EXPECT_EQ(Joined(array), "25,10,7,7,3,0,-4");
    EXPECT_EQ(JotGetInterpreter()->Values().Count(), 0u);

    // A comparator that is no function compares everything equal; the order stays.
    CallMethod(array, "sort", {S("nothing")});
    EXPECT_EQ(Joined(array), "25,10,7,7,3,0,-4");

    // Whatever a comparator answers or changes, the sort stays in range and writes its copy back.
    JotArray* meddled = JotArray::Create();
    JotGetGlobalObject()->Hash().Set(JotNativeString("meddled"), meddled);
    for (s32 v = 0; v < 40; ++v)
        meddled->SetAt(v, I(v));
    gMeddled = meddled;
    gCalls = 0;
    CallMethod(meddled, "sort", {JotNativeFunction::Create(Meddling)});
    EXPECT_GT(gCalls, 39u);
    EXPECT_GE(meddled->Length(), 40);
    std::vector<int> seen(40, 0);
    for (s32 i = 0; i < 40; ++i) {
        const s32 v = meddled->At(i)->toInteger();
        ASSERT_TRUE(v >= 0 && v < 40);
        ++seen[size_t(v)];
    }
    for (int count : seen)
        EXPECT_EQ(count, 1);   // every element of the copy came back, once
    gMeddled = nullptr;
    JotGetGlobalObject()->Hash().Unset(JotNativeString("meddled"));
    JotGetGlobalObject()->Hash().Unset(JotNativeString("held"));
}

TEST_F(Arrays, SortOnComparesAFieldsStringForms)
{
    auto record = [](const char* name, JotValue* n) {
        JotObject* object = JotObject::Create();
        object->Hash().Set(JotNativeString("name"), JotString::Create(name));
        if (n)
            object->Hash().Set(JotNativeString("n"), n);
        return object;
    };
    JotArray* array = JotArray::Create();
    JotGetGlobalObject()->Hash().Set(JotNativeString("held"), array);
    for (JotValue* element : {record("ten", I(10)), record("nine", I(9)), record("one", I(1))})
        array->SetAt(array->Length(), element);
    auto names = [&] {
        std::string out;
        for (s32 i = 0; i < array->Length(); ++i)
            out += (i ? "," : "") + Text(array->At(i)->GetNativeHash()->Lookup(JotNativeString("name")));
        return out;
    };
    EXPECT_EQ(CallMethod(array, "sortOn", {S("n")}), JotUndefined());
    EXPECT_EQ(names(), "one,ten,nine");   // "1" < "10" < "9"
    CallMethod(array, "sortOn", {S("name")});
    EXPECT_EQ(names(), "nine,one,ten");
    CallMethod(array, "sortOn", {});   // no field: nothing
    EXPECT_EQ(names(), "nine,one,ten");
    CallMethod(array, "sortOn", {S("missing")});
    EXPECT_EQ(names(), "nine,one,ten");

    // Arrays compare by the element the field names as an index.
    JotArray* rows = JotArray::Create();
    JotGetGlobalObject()->Hash().Set(JotNativeString("rows"), rows);
    rows->SetAt(0, Strings({"x", "b"}));
    rows->SetAt(1, Strings({"y", "a"}));
    rows->SetAt(2, Strings({"z", "c"}));
    CallMethod(rows, "sortOn", {S("1")});
    EXPECT_EQ(Text(rows), "y,a,x,b,z,c");
    JotGetGlobalObject()->Hash().Unset(JotNativeString("rows"));
    JotGetGlobalObject()->Hash().Unset(JotNativeString("held"));
}

TEST_F(Arrays, GrowingMethodsKeepTheBoundOnIndices)
{
    JotArray* array = JotArray::Create();
    JotGetGlobalObject()->Hash().Set(JotNativeString("held"), array);
    array->SetAt(kJotArrayMaxElements - 1, S("last"));
    EXPECT_EQ(Text(CallMethod(array, "unshift", {S("a")})), std::to_string(kJotArrayMaxElements));
    EXPECT_EQ(Text(array->At(kJotArrayMaxElements - 1)), "last");
    CallMethod(array, "splice", {I(0), I(0), S("x")});
    EXPECT_EQ(array->At(0), JotUndefined());
    EXPECT_EQ(Text(CallMethod(array, "push", {S("p")})), std::to_string(kJotArrayMaxElements));
    JotValue* copy = CallMethod(array, "concat", {S("c")});
    EXPECT_EQ(static_cast<JotArray*>(copy)->Length(), kJotArrayMaxElements);
    JotGetGlobalObject()->Hash().Unset(JotNativeString("held"));
}

}   // namespace jotarray_test
