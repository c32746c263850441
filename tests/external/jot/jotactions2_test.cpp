// The actions of the upper range run by the interpreter from streams written in the movie source: the typed
// operators, conversions, bit operations, stack and register actions, Push with its slots, the branches,
// the URL actions and SetTarget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JotLinker.h"
#include "JotString.h"
#include "JotValue.h"
#include "jot_script_run.h"

namespace jotactions2_test {

using jotscript::Case;
using jotscript::RunCases;

constexpr u32 kBool = kJotTypeBoolean, kStr = kJotTypeString, kUndef = kJotTypeUndefined;
constexpr u32 kInt = kJotTypeInteger, kNum = kJotTypeNumber;

std::vector<std::string>& Commands()
{
    static std::vector<std::string> commands;
    return commands;
}

void HostCommand(const char* command, const char* target)
{
    Commands().push_back(std::string(command) + "|" + target);
}

class UpperActions : public jotscript::ScriptTest {
protected:
    void SetUp() override
    {
        jotscript::ScriptTest::SetUp();
        Commands().clear();
        gJotCallbacks.FSCommand = HostCommand;
        JotSetScriptVersion(6);
    }
    void TearDown() override
    {
        JotSetScriptVersion(6);
        jotscript::ScriptTest::TearDown();
    }
};

TEST_F(UpperActions, Add2JoinsStringsAndAddsNumbersWithTheIntegerWrap)
{
    RunCases(this, {
        {6, "push \"3\" 4\nadd2", kStr, "34"},
        {6, "push 4 \"3\"\nadd2", kStr, "43"},
        {6, "push true 1\nadd2", kInt, "2"},
        {6, "push 2147483647 1\nadd2", kInt, "-2147483648"},
        {6, "push 1 0.5\nadd2", kNum, "1.5"},
        {7, "push \"a\" undefined\nadd2", kStr, "aundefined"},
        {7, "push undefined \"a\"\nadd2", kStr, "undefineda"},
        {7, "push 1 undefined\nadd2", kUndef, ""},
        {6, "push 1 undefined\nadd2", kInt, "1"},
    });
}

TEST_F(UpperActions, Less2AndGreaterCompareStringsByBytesAndNumbersByValue)
{
    RunCases(this, {
        {6, "push \"10\" \"9\"\nless2", kBool, "true"},
        {6, "push \"9\" \"10\"\nless2", kBool, "false"},
        {6, "push \"abc\" 1\nless2", kUndef, ""},
        {6, "push \"abc\" 1\ngreater", kBool, "false"},
        {6, "push 1 2.5\nless2", kBool, "true"},
        {6, "push 3 2\nless2", kBool, "false"},
        {6, "push 3 2\ngreater", kBool, "true"},
        {6, "push \"9\" \"10\"\ngreater", kBool, "true"},
        {7, "push undefined 1\nless2", kUndef, ""},
        {7, "push 1 undefined\ngreater", kUndef, ""},
    });
}

TEST_F(UpperActions, Equals2AndStrictEqualsFollowTheirOwnRules)
{
    RunCases(this, {
        {6, "push 2 \"2.0004\"\nequals2", kBool, "true"},
        {6, "push 2 \"2.002\"\nequals2", kBool, "false"},
        {6, "push 1 \"1\"\nequals2", kBool, "true"},
        {6, "push 1 true\nequals2", kBool, "true"},    // true on top
        {6, "push true 1\nequals2", kBool, "false"},   // 1 on top
        {6, "push true \"true\"\nequals2", kBool, "false"},
        {6, "push \"ABC\" \"abc\"\nequals2", kBool, "false"},
        {6, "push \"ABC\" \"abc\"\nstrictEquals", kBool, "true"},
        {6, "push \"AB\" \"abc\"\nstrictEquals", kBool, "false"},
        {6, "push 0.5 0.5001\nequals2", kBool, "false"},
        {6, "push 0.5 0.5001\nstrictEquals", kBool, "true"},
        {6, "push 1.0 1.0005\nstrictEquals", kBool, "true"},
        {6, "push 1 1.0\nstrictEquals", kBool, "true"},
        {6, "push \"1\" 1\nstrictEquals", kBool, "false"},
        {6, "push undefined undefined\nequals2", kBool, "true"},
        {6, "push undefined 0\nequals2", kBool, "false"},
        {7, "push undefined undefined\nstrictEquals", kBool, "true"},
        {7, "push undefined 0\nstrictEquals", kBool, "false"},
    });
}

TEST_F(UpperActions, ConversionsAndSteps)
{
    RunCases(this, {
        {6, "push \"12\"\ntoNumber", kInt, "12"},
        {6, "push \"7.25\"\ntoNumber", kNum, "7.25"},
        {6, "push \"12.\"\ntoNumber", kNum, "12"},
        {6, "push \"abc\"\ntoNumber", kUndef, ""},
        {6, "push \"1e\"\ntoNumber", kUndef, ""},   // an "e" second
        {6, "push \"+5\"\ntoNumber", kInt, "5"},
        {6, "push \"1.2.3\"\ntoNumber", kUndef, ""},
        {6, "push \"0x1F\"\ntoNumber", kInt, "31"},
        {6, "push 2.5\ntoNumber", kNum, "2.5"},
        {7, "push undefined\ntoNumber", kUndef, ""},
        {6, "push 12\ntoString", kStr, "12"},
        {7, "push undefined\ntoString", kStr, "undefined"},
        {6, "push 2147483647\nincrement", kInt, "-2147483648"},
        {6, "push 0\ndecrement", kInt, "-1"},
        {6, "push 1.5\nincrement", kNum, "2.5"},
        {7, "push undefined\nincrement", kUndef, ""},
    });
}

TEST_F(UpperActions, BitOperationsTakeTheCountModulo64)
{
    RunCases(this, {
        {6, "push 5 3\nbitAnd", kInt, "1"},
        {6, "push 5 3\nbitOr", kInt, "7"},
        {6, "push 5 3\nbitXor", kInt, "6"},
        {6, "push 1 33\nbitLShift", kInt, "0"},
        {6, "push 1 31\nbitLShift", kInt, "-2147483648"},
        {6, "push 1 65\nbitLShift", kInt, "2"},
        {6, "push -8 40\nbitRShift", kInt, "-1"},
        {6, "push 8 40\nbitRShift", kInt, "0"},
        {6, "push -8 1\nbitRShift", kInt, "-4"},
        {6, "push -1 28\nbitURShift", kInt, "15"},
        {6, "push -1 32\nbitURShift", kInt, "0"},
        {7, "push undefined 1\nbitAnd", kUndef, ""},
    });
}

TEST_F(UpperActions, BitURShiftTakesItsTwoOperands)
{
    const jotscript::Noted noted = Result("push \"below\" -1 28\nbitURShift\npop");
    EXPECT_EQ(noted.text, "below");
    EXPECT_EQ(noted.above, 1u);
}

TEST_F(UpperActions, StackActions)
{
    RunCases(this, {
        {6, "push 4\npushDuplicate\nadd2", kInt, "8"},
        {6, "push 2 1\nstackSwap\nsubtract", kInt, "-1"},
        {6, "push \"a\"\nstackSwap", kStr, "a"},
    });
    const jotscript::Noted one = Result("push 5\nstackSwap");
    EXPECT_EQ(one.above, 1u);
    EXPECT_EQ(one.text, "5");
}

TEST_F(UpperActions, PushReadsPoolEntriesAndRegisters)
{
    RunCases(this, {
        {6, "constants \"p\" \"q\"\npush c:1", kStr, "q"},
        {6, "constants \"p\" \"q\"\npush c:0 c:1\nadd2", kStr, "pq"},
        {6, "constants \"p\"\npush c:5", kUndef, ""},
        {6, "push 42\nstoreRegister 1\npop\npush r:1", kInt, "42"},
    });
    // StoreRegister leaves the top where it was.
    EXPECT_EQ(Result("push 42\nstoreRegister 1").above, 1u);
}

TEST_F(UpperActions, BranchesJumpOverAndLoop)
{
    RunCases(this, {
        {6, "push 1\njump L\npush 2\nL:", kInt, "1"},
        {6, "push 1 true\nif L\npush 2\nL:", kInt, "1"},
        {6, "push 1 false\nif L\npush 2\nL:", kInt, "2"},
        {6,
         "push \"n\" 0\nsetVariable\nL:\npush \"n\" \"n\"\ngetVariable\nincrement\nsetVariable\n"
         "push \"n\"\ngetVariable\npush 1000\nless2\nif L\npush \"n\"\ngetVariable",
         kInt, "1000"},
    });
    // If pops its condition either way.
    EXPECT_EQ(Result("push 7 true\nif L\nL:").above, 1u);
    EXPECT_EQ(Result("push 7 false\nif L\nL:").above, 1u);
}

TEST_F(UpperActions, AnEndlessLoopStopsAtTheActionBudgetAndTheNextRunGoesOn)
{
    interpreter->SetActionBudget(500);
    jotscript::TheSeen().traces.clear();
    Run("L:\njump L");
    EXPECT_EQ(jotscript::TheSeen().traces.size(), 1u);
    EXPECT_EQ(Result("push 3").text, "3");
}

TEST_F(UpperActions, GetURLHandsCommandsToTheHostAndMoviesToTheLoader)
{
    Run("getURL \"FSCommand:quit\" \"_level0\"");
    EXPECT_EQ(Commands(), std::vector<std::string>{"quit|_level0"});
    EXPECT_EQ(JotLinker::PendingCount(), 0u);

    Run("getURL \"menu.txt\" \"_level1\"");
    EXPECT_EQ(JotLinker::PendingCount(), 0u);
    Run("getURL \"menu.SWF\" \"_level1\"");
    EXPECT_EQ(JotLinker::PendingCount(), 1u);
    EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(UpperActions, GetURL2TakesItsOperandsAndRefusesLongURLs)
{
    const jotscript::Noted noted = Result("push \"kept\" \"FSCommand:save\" \"slot\"\ngetURL2");
    EXPECT_EQ(noted.text, "kept");
    EXPECT_EQ(Commands(), std::vector<std::string>{"save|slot"});
    const std::string longCommand = "FSCommand:" + std::string(1100, 'x');
    Run("push \"" + longCommand + "\" \"slot\"\ngetURL2");
    EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(UpperActions, SetTargetWithParentStepsGoesUpOnceAndAnEmptyPathClears)
{
    JotCIH* a = PlaceSprite(1, "a");
    ASSERT_NE(a, nullptr);
    const JotNativeString name("b");
    JotPlaceArgs args;
    args.depth = 1;
    args.character = records->Add(5);
    args.parent = a;
    args.name = &name;
    ASSERT_NE(a->Data(), nullptr);
    JotCIH* b = JotPlace(*a->Data()->DisplayList(), nullptr, args);
    ASSERT_NE(b, nullptr);
    b->GetNativeHash()->Set(JotNativeString("where"), JotString::Create("b"));
    a->GetNativeHash()->Set(JotNativeString("where"), JotString::Create("a"));
    level->GetNativeHash()->Set(JotNativeString("where"), JotString::Create("root"));

    // Run from b: "../.." honours only the leading "..", so the override is a.
    const std::string script =
        "setTarget \"../..\"\npush \"where\"\ngetVariable\nop 0x01\nsetTarget \"\"\npush \"where\"\ngetVariable\nop 0x01";
    jotscript::TheSeen().probes.clear();
    Run(script, b);
    ASSERT_EQ(jotscript::TheSeen().probes.size(), 2u);
    EXPECT_EQ(jotscript::TheSeen().probes[0].text, "a");
    EXPECT_EQ(jotscript::TheSeen().probes[1].text, "b");
}

}   // namespace jotactions2_test
