// String objects: made from a value's text, answering the wrapped string's members first and their own member
// hash after, used by scripts as a string and as an object, and letting their string go when they go; and the
// "length" member of plain strings.
#include <gtest/gtest.h>

#include <string>

#include "JotObject/JotStringObject.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "JotValue.h"
#include "jot_script_run.h"

namespace jotstringobject_test {

using jotscript::Case;
using jotscript::RunCases;

constexpr u32 kInt = kJotTypeInteger, kNum = kJotTypeNumber, kBool = kJotTypeBoolean, kStr = kJotTypeString;

class StringObjects : public jotscript::ScriptTest {};

TEST_F(StringObjects, AreMadeFromTheTextOfTheirValue)
{
    JotStringObject* twelve = JotStringObject::Create(JotInteger::Create(12));
    ASSERT_NE(twelve, nullptr);
    EXPECT_EQ(twelve->GetType(), u32(kJotTypeStringObject));
    EXPECT_TRUE(twelve->IsObject());
    ASSERT_NE(twelve->GetString(), nullptr);
    EXPECT_STREQ(twelve->GetString()->Text().c_str(), "12");
    JotNativeString text;
    twelve->toString(text);
    EXPECT_STREQ(text.c_str(), "12");
    EXPECT_EQ(twelve->toInteger(), 12);
    JotValue* length = twelve->objectMemberLookup(JotNativeString("length"));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->GetType(), u32(kJotTypeInteger));
    EXPECT_EQ(length->toInteger(), 2);
    EXPECT_EQ(twelve->GetExtendsFlag(), 0u);
    EXPECT_EQ(twelve->Flags(), 0u);

    JotStringObject* empty = JotStringObject::Create(nullptr);
    EXPECT_STREQ(empty->GetString()->Text().c_str(), "");
    EXPECT_EQ(empty->objectMemberLookup(JotNativeString("length"))->toInteger(), 0);
}

TEST_F(StringObjects, ScriptsUseThemAsStringsAndAsObjects)
{
    SetVariable("s", JotStringObject::Create(JotInteger::Create(12)));
    SetVariable("word", JotStringObject::Create(JotString::Create("h\xC3\xA9llo")));
    Run("push \"s\"\ngetVariable\npush \"flag\" true\nsetMember");
    JotValue* flag = Member(Variable("s"), "flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(flag->toBoolean());
    const std::string s = "push \"s\"\ngetVariable\n";
    RunCases(this, {
        {6, s + "push \"flag\"\ngetMember", kBool, "true"},
        {6, s + "push \"length\"\ngetMember", kInt, "2"},
        {6, s + "push 1\nadd", kNum, "13"},
        {6, s + "typeOf", kStr, "string"},
        {6, s + "push \"!\"\nstringAdd", kStr, "12!"},
        {6, "push \"word\"\ngetVariable\npush \"length\"\ngetMember", kInt, "5"},
        {6, "push \"abc\" \"length\"\ngetMember", kInt, "3"},
        // Strictly a String object is no plain string, whatever its text.
        {6, s + "push \"12\"\nstrictEquals", kBool, "false"},
        {6, "push \"12\" \"12\"\nstrictEquals", kBool, "true"},
    });
}

TEST_F(StringObjects, LetTheirStringGoWhenTheyGo)
{
    JotStringObject* object = JotStringObject::Create(JotString::Create("kept"));
    object->AddRef(JOT_HERE);
    JotString* inner = object->GetString();
    inner->AddRef(JOT_HERE);   // shared with the test
    const u32 shared = inner->GetRefCount();
    object->Release(JOT_HERE);
    gJotTempList->Flush();
    EXPECT_EQ(inner->GetRefCount(), shared - 1);
    EXPECT_STREQ(inner->Text().c_str(), "kept");
    inner->Release(JOT_HERE);
}

}   // namespace jotstringobject_test
