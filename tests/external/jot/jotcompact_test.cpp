// The compact actions run by the interpreter from streams written in the movie source: their unaligned byte
// operands, pool entries by inline index, the branch taken on false and the fused call, member and variable
// forms, each against the standard sequence it stands for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JotValue.h"
#include "jot_script_run.h"

namespace jotcompact_test {

using jotscript::Case;
using jotscript::RunCases;

// Drives the interpreter with short sources and checks the type and text of the value each one
// leaves on the stack. A case row carries its own script version, while Run and Result take none
// and use the one fixed at set-up. Variables and functions defined by Run stay visible to the rows
// after it, so the preparing script has to come first.
constexpr u32 kBool = kJotTypeBoolean, kStr = kJotTypeString, kUndef = kJotTypeUndefined;
constexpr u32 kInt = kJotTypeInteger, kNum = kJotTypeNumber;

class Compact : public jotscript::ScriptTest {
protected:
    void SetUp() override
    {
        jotscript::ScriptTest::SetUp();
        JotSetScriptVersion(6);
    }
    std::string Text(const char* name)
    {
        JotValue* value = Variable(name);
        if (!value)
            return "<none>";
        JotNativeString text;
        value->toString(text);
        return text.c_str();
    }
};

// Operands are read high byte first and sign-extended: 0xFF 0xFE after 0xB6 gives -2, and 0xC0
// 0x00 0x00 0x00 after 0xB4 is the float -2. 0xA2 takes a one-byte pool index and 0xA3 a two-byte
// one, both from zero, so 0x00 0x05 picks the sixth entry, "f". An index past the pool, such as 2
// with two entries, pushes undefined.
TEST_F(Compact, PushesOfIntegersNumbersAndConstants)
{
    // "op 0x59" before a push moves the operand of the push after it to an odd offset.
    RunCases(this, {
        {6, "op 0xB5 0x80", kInt, "-128"},
        {6, "op 0xB5 0xFF", kInt, "-1"},
        {6, "op 0xB6 0x80 0x00", kInt, "-32768"},
        {6, "op 0xB6 0xFF 0xFE", kInt, "-2"},
        {6, "op 0xB7 0x7F 0xFF 0xFF 0xFF", kInt, "2147483647"},
        {6, "op 0xB7 0x80 0x00 0x00 0x00", kInt, "-2147483648"},
        {6, "op 0xB4 0xC0 0x00 0x00 0x00", kNum, "-2"},
        {6, "op 0xB5 1\nop 0xB4 0xC0 0x00 0x00 0x00", kNum, "-2"},
        {6, "op 0xB5 1\nop 0xB5 1\nop 0xB4 0x3F 0x80 0x00 0x00", kNum, "1"},
        {6, "op 0x59", kInt, "0"},
        {6, "op 0x5A", kInt, "1"},
        {6, "op 0x73", kBool, "true"},
        {6, "op 0x74", kBool, "false"},
        {6, "op 0x75", kUndef, ""},
        {6, "op 0x76", kUndef, ""},
        {6, "op 0x58", kStr, "_global"},
        {6, "pushText \"hello\"", kStr, "hello"},
        {6, "constants \"a\" \"b\" \"c\" \"d\" \"e\" \"f\"\nop 0xA3 0x00 0x05", kStr, "f"},
        {6, "constants \"a\" \"b\"\nop 0xA2 0x01", kStr, "b"},
        {6, "constants \"a\" \"b\"\nop 0xA2 0x02", kUndef, ""},
        {6, "constants \"a\"\nop 0xA3 0x01 0x00", kUndef, ""},
    });
}

TEST_F(Compact, BranchIfFalseFollowsTheBooleanConversionOfTheVersion)
{
    // The branch consumes the condition, so the 1 beneath it is the result when the jump is taken,
    // and the 2 pushed over it when not. Only the text "0" differs by version: false in 6, true in
    // 7.
    RunCases(this, {
        {6, "push 1 \"\"\nbranchIfFalse L\npush 2\nL:", kInt, "1"},
        {7, "push 1 \"\"\nbranchIfFalse L\npush 2\nL:", kInt, "1"},
        {6, "push 1 \"0\"\nbranchIfFalse L\npush 2\nL:", kInt, "1"},
        {7, "push 1 \"0\"\nbranchIfFalse L\npush 2\nL:", kInt, "2"},
        {6, "push 1 0\nbranchIfFalse L\npush 2\nL:", kInt, "1"},
        {6, "push 1 false\nbranchIfFalse L\npush 2\nL:", kInt, "1"},
        {6, "push 1 undefined\nbranchIfFalse L\npush 2\nL:", kInt, "1"},
        {6, "push 1 1\nbranchIfFalse L\npush 2\nL:", kInt, "2"},
        {6, "push 1 true\nbranchIfFalse L\npush 2\nL:", kInt, "2"},
    });
}

TEST_F(Compact, NamesAndVariablesMatchTheirStandardSequences)
{
    Run("push \"v\" 12\nsetVariable");
    // The strictEquals rows compare a shortcut's value with the one found by name.
    RunCases(this, {
        {6, "op 0x56\ngetVariable\nop 0x70\nstrictEquals", kBool, "true"},
        {6, "getNamed \"v\"", kInt, "12"},
        {6, "constants \"v\"\nop 0xAE 0x00", kInt, "12"},
        {6, "push \"w\"\nsetToText \"seven\"\npush \"w\"\ngetVariable", kStr, "seven"},
        {6, "push \"z\"\nop 0x72\npush \"z\"\ngetVariable", kInt, "0"},
        {6, "op 0x71\npush \"_global\"\ngetVariable\nstrictEquals", kBool, "true"},
    });
}

TEST_F(Compact, MemberFormsReadAndWriteMembers)
{
    // The object and member name come from the stack, the text from the action's own operand.
    Run("push \"o\" 0\ninitObject\nsetVariable\npush \"o\"\ngetVariable\npush \"k\"\nsetMemberToText \"text\"");
    RunCases(this, {
        {6, "push \"o\"\ngetVariable\ngetNamedMember \"k\"", kStr, "text"},
        {6, "constants \"k\"\npush \"o\"\ngetVariable\nop 0xAF 0x00", kStr, "text"},
    });
}

TEST_F(Compact, FusedCallsPopOrAssignTheResult)
{
    // f answers its argument plus one; g returns nothing, so only its count in "calls" shows that
    // it ran.
    Run("function f a\n push \"a\"\n getVariable\n push 1\n add2\n return\nendfunction\n"
        "push \"calls\" 0\nsetVariable\n"
        "function g\n push \"calls\" \"calls\"\n getVariable\n increment\n setVariable\nendfunction");
    // 0x5B leaves the stack as it was before the name and arguments were pushed.
    const jotscript::Noted popped = Result("push \"base\" 4 1 \"f\"\nop 0x5B");
    // A result left unpopped would make this 2.
    EXPECT_EQ(popped.above, 1u);
    EXPECT_EQ(popped.text, "base");
    // The target name lies below the arguments and their count: with "r" 4 1 "f", f(4) gives 5,
    // stored in r. The pool form takes the function's name from entry 0, so the count is on top.
    RunCases(this, {
        {6, "push \"r\" 4 1 \"f\"\nop 0x5C\npush \"r\"\ngetVariable", kInt, "5"},
        {6, "constants \"f\"\npush \"r2\" 9 1\nop 0xB1 0x00\npush \"r2\"\ngetVariable", kInt, "10"},
    });
    const jotscript::Noted poolPopped = Result("constants \"g\"\npush \"base\" 0\nop 0xB0 0x00");
    EXPECT_EQ(poolPopped.above, 1u);
    EXPECT_EQ(Text("calls"), "1");
}

TEST_F(Compact, AFusedCallThatThrowsAssignsNothing)
{
    Run("function t\n push \"boom\"\n throw\nendfunction\n"
        "try\n push \"q\" \"r\" 0 \"t\"\n op 0x5C\ncatch e\nendtry");
    // Without a result the assignment would take "r" for q's value.
    EXPECT_EQ(Text("q"), "<none>");
    // The target itself must stay unset too, so neither undefined nor the thrown "boom" may be
    // stored as the result.
    EXPECT_EQ(Text("r"), "<none>");
}

}   // namespace jotcompact_test
