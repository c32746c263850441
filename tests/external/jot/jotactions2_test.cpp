// The actions of the upper range run by the interpreter from streams written in the movie source: the typed
// operators, conversions, bit operations, stack and register actions, Push with its slots, the branches,
// the URL actions and SetTarget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JotCharacterInst.h"
#include "JotLinker.h"
#include "JotString.h"
#include "JotValue.h"
#include "jot_script_run.h"
#include "jot_stage.h"

namespace jotactions2_test {

using jotscript::Case;
using jotscript::RunCases;

// Expected result types for the case rows. A row gives the script version, the source, then the
// type and text of the value left on top; undefined goes with an empty text.
constexpr u32 kBool = kJotTypeBoolean, kStr = kJotTypeString, kUndef = kJotTypeUndefined;
constexpr u32 kInt = kJotTypeInteger, kNum = kJotTypeNumber;

// A host callback is a plain function with no object to write to, so the record is a
// function-local static that the callback and the tests share. It outlives each test, which is why
// SetUp empties it.
std::vector<std::string>& Commands()
{
    static std::vector<std::string> commands;
    return commands;
}

// Joining both parts with a bar lets one string comparison check command and target together.
// Neither pointer may be null, since std::string reads both as C strings.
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
    // Rows of version 7 appear in many tests and the version is set globally, so it goes back to 6
    // here before the base class cleans up.
    void TearDown() override
    {
        JotSetScriptVersion(6);
        jotscript::ScriptTest::TearDown();
    }
};

TEST_F(UpperActions, Add2JoinsStringsAndAddsNumbersWithTheIntegerWrap)
{
    // A string on either side joins the texts in push order; otherwise the values are added, with
    // true as 1. Version matters for undefined: beside the number 1 it counts as 0 in version 6
    // (result 1) but makes the sum undefined in version 7.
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
    // The value pushed first is the left operand. As strings "10" is less than "9", because the
    // byte of '1' is below that of '9'. With "abc" against 1 the two operators differ: less2 gives
    // undefined, greater gives false.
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
    // The numeric tolerance depends on operator and operand types: equals2 accepts 2 against
    // "2.0004" but not 0.5 against 0.5001, which strictEquals accepts. Only strictEquals ignores
    // letter case. A boolean compared with 1 by equals2 is order dependent, so swapping the
    // operands changes the answer.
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
    // The spelling decides the type: "12" becomes an integer, while the point in "12." alone makes
    // it a number. Hexadecimal text is read too, 0x1F being 16 + 15 = 31. Stepping an integer past
    // its maximum wraps to the minimum.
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
    // Counts from 32 to 63 are kept and shift every bit out: 1 by 33 gives 0, and -8 by 40 right
    // gives -1 because the sign fills in. A count of 65 becomes 1, so 1 turns into 2. The unsigned
    // shift fills with zeros: -1 by 28 leaves four set bits, 15.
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
    // Three values go in, the shift replaces the upper two with one result, and pop drops that. A
    // shift that left an operand behind would show here as a second value or a different top.
    const jotscript::Noted noted = Result("push \"below\" -1 28\nbitURShift\npop");
    EXPECT_EQ(noted.text, "below");
    EXPECT_EQ(noted.above, 1u);
}

TEST_F(UpperActions, StackActions)
{
    // After the swap the subtraction is 1 - 2 = -1; without it the result would be 1.
    RunCases(this, {
        {6, "push 4\npushDuplicate\nadd2", kInt, "8"},
        {6, "push 2 1\nstackSwap\nsubtract", kInt, "-1"},
        {6, "push \"a\"\nstackSwap", kStr, "a"},
    });
    // The row above checks only the top value. The count shows that a swap with one operand
    // neither loses it nor adds a filler.
    const jotscript::Noted one = Result("push 5\nstackSwap");
    EXPECT_EQ(one.above, 1u);
    EXPECT_EQ(one.text, "5");
}

TEST_F(UpperActions, PushReadsPoolEntriesAndRegisters)
{
    // Pool indices start at 0, and one past the pool's end reads undefined. In the register row
    // the pop takes 42 off the stack first, so the final push can only get it from register 1.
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
    // In the loop row, "n" is pushed twice: getVariable consumes the upper one and setVariable
    // uses the lower as the name. The test follows the increment, so the backward branch is last
    // refused when n reaches 1000.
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
    // This script has no exit of its own, so only the budget can end it. 500 is far below what the
    // counting loop in the branch test needs, about nine actions in each of 1000 turns.
    interpreter->SetActionBudget(500);
    // Emptied first so that the count below covers this run alone: exhausting the budget reports
    // once, not once per action.
    jotscript::TheSeen().traces.clear();
    Run("L:\njump L");
    EXPECT_EQ(jotscript::TheSeen().traces.size(), 1u);
    EXPECT_EQ(Result("push 3").text, "3");
}

TEST_F(UpperActions, GetURLHandsCommandsToTheHostAndMoviesToTheLoader)
{
    // The prefix is cut off and the rest reaches the host with the target unchanged; nothing is
    // queued for loading.
    Run("getURL \"FSCommand:quit\" \"_level0\"");
    EXPECT_EQ(Commands(), std::vector<std::string>{"quit|_level0"});
    EXPECT_EQ(JotLinker::PendingCount(), 0u);

    Run("getURL \"menu.txt\" \"_level1\"");
    EXPECT_EQ(JotLinker::PendingCount(), 0u);
    // The extension is matched without regard to case. The text file before it left the count at
    // 0, so the 1 belongs to this movie, and the host sees no new command.
    Run("getURL \"menu.SWF\" \"_level1\"");
    EXPECT_EQ(JotLinker::PendingCount(), 1u);
    EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(UpperActions, GetURL2TakesItsOperandsAndRefusesLongURLs)
{
    // The target lies on top with the URL beneath it. Both are consumed, which leaves "kept" as
    // the top value.
    const jotscript::Noted noted = Result("push \"kept\" \"FSCommand:save\" \"slot\"\ngetURL2");
    EXPECT_EQ(noted.text, "kept");
    EXPECT_EQ(Commands(), std::vector<std::string>{"save|slot"});
    // The URL is 10 + 1100 = 1110 characters long. The refused command must not reach the host
    // even in part, so the count stays at the one command from before.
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
    // The arguments hold only the address of the name, so the local string has to live until
    // JotPlace has returned.
    args.name = &name;
    ASSERT_NE(a->Data(), nullptr);
    JotCIH* b = JotPlace(*a->Data()->DisplayList(), nullptr, args);
    ASSERT_NE(b, nullptr);
    // The same variable gets a different value on b, a and the level, so the text read tells which
    // timeline the lookup used. "root" would mean that both parent steps were taken.
    b->GetNativeHash()->Set(JotNativeString("where"), JotString::Create("b"));
    a->GetNativeHash()->Set(JotNativeString("where"), JotString::Create("a"));
    level->GetNativeHash()->Set(JotNativeString("where"), JotString::Create("root"));

    // Run from b: "../.." honours only the leading "..", so the override is a.
    const std::string script =
        "setTarget \"../..\"\npush \"where\"\ngetVariable\nop 0x01\nsetTarget \"\"\npush \"where\"\ngetVariable\nop 0x01";
    // Cleared so that indices 0 and 1 are the two probes of this script: the first under the
    // override, the second after the empty path has returned lookups to b.
    jotscript::TheSeen().probes.clear();
    Run(script, b);
    ASSERT_EQ(jotscript::TheSeen().probes.size(), 2u);
    EXPECT_EQ(jotscript::TheSeen().probes[0].text, "a");
    EXPECT_EQ(jotscript::TheSeen().probes[1].text, "b");
}

// A movie on level 1: a root of three frames placing two sprites, c (frames one, two with actions, three)
// and d (its third frame labelled "far").
class FrameActions : public UpperActions {
protected:
    // A fatal assertion here makes gtest skip the test body, so the tests can use root, c and d
    // without checking them again.
    void SetUp() override
    {
        UpperActions::SetUp();
        // Only frame two of clip has actions. They set the variable "called" to 1, which is how
        // the Call test knows that they ran.
        const std::string text =
            "sprite clip\n  frame one\n  end\n  frame two\n    actions\n      push \"called\" 1\n      setVariable\n"
            "    end\n  end\n  frame three\n  end\nend\n"
            "sprite other\n  frame\n  end\n  frame\n  end\n  frame far\n  end\nend\n"
            "movie\n  frame\n    place 1 clip name c\n    place 2 other name d\n  end\n  frame\n  end\n  frame\n  end\nend\n";
        jotsource::Parsed parsed;
        std::string problem;
        ASSERT_TRUE(jotsource::Parse(text, &parsed, &problem)) << problem;
        root = jotstage::Show(jotsource::WriteMovie(parsed.source), 1, &problem);
        ASSERT_NE(root, nullptr) << problem;
        c = Child("c");
        d = Child("d");
        ASSERT_NE(c, nullptr);
        ASSERT_NE(d, nullptr);
    }
    // Finds a placed sprite by looking its name up as a variable of the root. The type check must
    // come before the cast; anything that is not an instance becomes null and fails the assertions
    // in SetUp.
    JotCIH* Child(const char* name)
    {
        JotValue* v = interpreter->_getVariable(root, nullptr, JotNativeString(name), 1, 1, 0);
        return v->IsInstance() ? static_cast<JotCIH*>(v) : nullptr;
    }
    // The cast is unchecked, so pass only instances whose data is a timeline, such as the root and
    // its two sprites.
    static JotTimelineInst* Timeline(JotCIH* instance) { return static_cast<JotTimelineInst*>(instance->Data()); }
    static bool Playing(JotCIH* instance) { return (Timeline(instance)->flags & kJotTimelinePlaying) != 0; }

    JotCIH* root = nullptr;
    JotCIH* c = nullptr;
    JotCIH* d = nullptr;
};

TEST_F(FrameActions, GotoFrameAndGoToLabelGoThereAndStop)
{
    ASSERT_TRUE(Playing(c));
    // Frame operands count from 0, so 2 is the third frame and the label "two" stands for 1.
    Run("gotoFrame 2", c);
    EXPECT_EQ(Timeline(c)->currentFrame, 2);
    EXPECT_FALSE(Playing(c));
    // The first jump cleared the flag. Setting it again lets the next check show that gotoLabel
    // stops the clip by itself.
    Timeline(c)->flags |= kJotTimelinePlaying;
    Run("gotoLabel \"two\"", c);
    EXPECT_EQ(Timeline(c)->currentFrame, 1);
    EXPECT_FALSE(Playing(c));
    // An unknown label leaves the current frame as it was.
    Run("gotoLabel \"none\"", c);
    EXPECT_EQ(Timeline(c)->currentFrame, 1);
}

TEST_F(FrameActions, GotoFrame2SetsThePlayingFlagAndTakesOnlyTheFrameNumberOfAnotherClipsLabel)
{
    // The operand after gotoFrame2 becomes the playing state, 1 to play and 0 to stop, while the
    // frame comes from the stack as a label or a number.
    Run("push \"three\"\ngotoFrame2 1", c);
    EXPECT_EQ(Timeline(c)->currentFrame, 2);
    EXPECT_TRUE(Playing(c));
    Run("push 0\ngotoFrame2 0", c);
    EXPECT_EQ(Timeline(c)->currentFrame, 0);
    EXPECT_FALSE(Playing(c));
    Run("push 2.0\ngotoFrame2 0", c);   // a number of type 6 names no frame
    EXPECT_EQ(Timeline(c)->currentFrame, 0);
    const s32 dFrame = Timeline(d)->currentFrame;
    // The label is looked up in d, where "far" has index 2, but the jump is made by root, the
    // target of the run. Root has three frames, so 2 is valid there too.
    Run("push \"d.far\"\ngotoFrame2 0", root);
    EXPECT_EQ(Timeline(root)->currentFrame, 2);
    EXPECT_EQ(Timeline(d)->currentFrame, dFrame);
    // The stack holds nothing of the frame value.
    EXPECT_EQ(Result("push \"x\" 1\ngotoFrame2 0").text, "x");
}

TEST_F(FrameActions, CallRunsAFramesActionsOfTheTargetNow)
{
    const s32 before = Timeline(c)->currentFrame;
    Run("push \"two\"\ncall", c);
    JotValue* called = c->GetNativeHash()->Lookup(JotNativeString("called"));
    ASSERT_NE(called, nullptr);
    EXPECT_EQ(called->toInteger(), 1);
    EXPECT_EQ(Timeline(c)->currentFrame, before);   // the frame itself is not entered
    // Reset to 0 before each further call, so that a 1 left by an earlier run cannot pass for a
    // new one.
    c->GetNativeHash()->Set(JotNativeString("called"), JotInteger::Create(0));
    // Frames can also be called by number, again counted from 0: 1 is frame two.
    Run("push 1\ncall", c);
    EXPECT_EQ(c->GetNativeHash()->Lookup(JotNativeString("called"))->toInteger(), 1);
    c->GetNativeHash()->Set(JotNativeString("called"), JotInteger::Create(0));
    Run("push \"s\" \"text\"\nsetVariable\npush \"s.two\"\ncall", c);   // names no sprite: nothing
    EXPECT_EQ(c->GetNativeHash()->Lookup(JotNativeString("called"))->toInteger(), 0);
}

TEST_F(FrameActions, GetURLWithAnEmptyURLUnloadsTheTarget)
{
    // The level is emptied within the run itself. It then holds a placeholder object instead of
    // null, and root, c and d should not be used after this point.
    Run("getURL \"\" \"_level1\"");
    JotValue* level1 = JotGetLevel(1);
    ASSERT_NE(level1, nullptr);
    EXPECT_EQ(level1->GetType(), u32(kJotTypeLevelPlaceholder));
}

}   // namespace jotactions2_test

namespace jotactions2_test {

TEST_F(UpperActions, AMoviesConstantPoolGoesWithIt)
{
    EXPECT_EQ(Result("constants \"p\" \"q\"\npush c:1").text, "q");
    // Checked before the unload, so that the null pointer afterwards shows the unload cleared the
    // pool and not that it was never set.
    ASSERT_NE(interpreter->ConstantPoolItems(), nullptr);
    Unload();
    EXPECT_EQ(interpreter->ConstantPoolItems(), nullptr);
    EXPECT_EQ(interpreter->ConstantPoolCount(), 0u);
    // A later script without a pool of its own reads undefined, not the released values.
    EXPECT_EQ(Result("push c:1").type, u32(kJotTypeUndefined));
}

}   // namespace jotactions2_test
