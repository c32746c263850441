// Throw, Try and With run by the interpreter from streams written in the movie source: where a thrown value
// is caught, what finally blocks do with it, the value stack around a Try, and the override of with blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JotString.h"
#include "JotValue.h"
#include "jot_script_run.h"

namespace jottry_test {

using jotscript::Case;
using jotscript::RunCases;

constexpr u32 kStr = kJotTypeString, kInt = kJotTypeInteger, kUndef = kJotTypeUndefined;

class TryAndWith : public jotscript::ScriptTest {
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

TEST_F(TryAndWith, AThrowInAFunctionIsCaughtByTheTryAroundTheCall)
{
    // The throw leaves thrower before its return and also skips the rest of the try body, so
    // "after" keeps the "no" set before the try. In the catch, getVariable swaps the name "e" on
    // top of the stack for its value, and setVariable stores that under "caught".
    Run("function thrower\n push \"boom\"\n throw\n push 1\n return\nendfunction\n"
        "push \"after\" \"no\"\nsetVariable\n"
        "try\n push 0 \"thrower\"\n callFunction\n push \"after\" \"yes\"\n setVariable\n"
        "catch e\n push \"caught\" \"e\"\n getVariable\n setVariable\nendtry");
    EXPECT_EQ(Text("caught"), "boom");
    EXPECT_EQ(Text("after"), "no");
}

TEST_F(TryAndWith, ACallThatEndsInAThrowLeavesNoResult)
{
    Run("function thrower\n push \"boom\"\n throw\nendfunction\nfunction giver\n push 5\n return\nendfunction");
    JotValue* thrower = Variable("thrower");
    JotValue* giver = Variable("giver");
    ASSERT_NE(thrower, nullptr);
    ASSERT_NE(giver, nullptr);
    const u32 saved = interpreter->PushCallState();
    const u32 before = interpreter->Values().Count();
    // Pushed after the count was taken: an equal count after the call shows that the argument is
    // gone as well as that no result was left.
    interpreter->Push(JotString::Create("argument"));
    interpreter->callFunction(level, thrower, 1);
    EXPECT_EQ(interpreter->Values().Count(), before);
    interpreter->PopCallState(saved);
    // The same call without a throw leaves its one result.
    const u32 again = interpreter->PushCallState();
    interpreter->callFunction(level, giver, 0);
    EXPECT_EQ(interpreter->Values().Count(), before + 1);
    // The result has to go before the call state is popped, so the stack is back at the height it
    // had when that state was pushed.
    interpreter->Values().PopTo(before);
    interpreter->PopCallState(again);
}

TEST_F(TryAndWith, ACatchIntoARegisterStoresTheValueThere)
{
    // The first case reads the register after endtry, so the value must outlive the catch block.
    // The second reads it inside the block, where stackSwap puts the name under the value, the
    // order setVariable takes them in.
    RunCases(this, {
        {6, "try\n push 7\n throw\ncatch r:2\nendtry\npush r:2", kInt, "7"},
        {6, "try\n push \"v\"\n throw\ncatch r:2\n push r:2\n push \"seen\"\n stackSwap\n setVariable\nendtry\n"
            "push \"seen\"\ngetVariable",
         kStr, "v"},
    });
}

TEST_F(TryAndWith, ANamedCatchInsideAFunctionIsALocal)
{
    Run("function f\n try\n  push 3\n  throw\n catch e\n  push \"inside\" \"e\"\n  getVariable\n  setVariable\n endtry\nendfunction\n"
        "push 0 \"f\"\ncallFunction\npop");
    EXPECT_EQ(Text("inside"), "3");
    EXPECT_EQ(Text("e"), "<none>");
}

TEST_F(TryAndWith, AFinallyOnlyTryRunsItsBlockAndTheValueFliesOn)
{
    // "after" is set between the inner endtry and the outer catch. Its absence shows that control
    // goes from the finally block straight to the outer catch.
    Run("try\n try\n  push \"first\"\n  throw\n finally\n  push \"ran\" 1\n  setVariable\n endtry\n"
        " push \"after\" 1\n setVariable\ncatch e\n push \"caught\" \"e\"\n getVariable\n setVariable\nendtry");
    EXPECT_EQ(Text("ran"), "1");
    EXPECT_EQ(Text("after"), "<none>");
    EXPECT_EQ(Text("caught"), "first");
}

TEST_F(TryAndWith, AFinallyThatThrowsReplacesTheValue)
{
    // "first" is still on its way out when the finally block throws, and the outer catch receives
    // one value only.
    Run("try\n try\n  push \"first\"\n  throw\n finally\n  push \"second\"\n  throw\n endtry\n"
        "catch e\n push \"caught\" \"e\"\n getVariable\n setVariable\nendtry");
    EXPECT_EQ(Text("caught"), "second");
}

TEST_F(TryAndWith, TheStackAfterATryHoldsWhatItHeldBefore)
{
    // Three ways through a Try: no throw, a throw with both catch and finally, and a finally
    // without a throw. Each block leaves values behind; in the second, 1 2, 4 5 and 6 must all be
    // dropped.
    const std::vector<std::string> tries = {
        "try\n push 1 2 3\ncatch e\n push 4\nendtry",
        "try\n push 1 2\n push 3\n throw\ncatch e\n push 4 5\nfinally\n push 6\nendtry",
        "try\n push 1\nfinally\n push 2 3\nendtry",
    };
    for (const std::string& t : tries) {
        SCOPED_TRACE(t);
        const jotscript::Noted noted = Result("push \"base\"\n" + t);
        // One value that reads "base" rules out both leftovers and a cut that went too deep.
        EXPECT_EQ(noted.above, 1u);
        EXPECT_EQ(noted.text, "base");
    }
}

TEST_F(TryAndWith, AnUncaughtThrowEndsOnlyItsRun)
{
    Run("push \"x\" 1\nsetVariable\npush \"boom\"\nthrow\npush \"x\" 2\nsetVariable");
    EXPECT_EQ(Text("x"), "1");
    // The thrown value must not outlive its run; the next script then sets y as usual.
    EXPECT_EQ(interpreter->Thrown(), nullptr);
    Run("push \"y\" 1\nsetVariable");
    EXPECT_EQ(Text("y"), "1");
}

TEST_F(TryAndWith, WithOverridesTheTargetUntilItsEnd)
{
    JotCIH* a = PlaceSprite(1, "a");
    ASSERT_NE(a, nullptr);
    JotCIH* b = PlaceSprite(2, "b");
    ASSERT_NE(b, nullptr);
    a->GetNativeHash()->Set(JotNativeString("where"), JotString::Create("a"));
    b->GetNativeHash()->Set(JotNativeString("where"), JotString::Create("b"));
    level->GetNativeHash()->Set(JotNativeString("where"), JotString::Create("root"));
    jotscript::TheSeen().probes.clear();
    // Each op 0x01 adds the top value to the probes, four in all. The with on undefined skips its
    // body, so "skipped" is never set.
    Run("push \"a\"\nwith\n push \"where\"\n getVariable\n op 0x01\n pop\n"
        " push \"b\"\n with\n  push \"where\"\n  getVariable\n  op 0x01\n  pop\n endwith\n"
        " push \"where\"\n getVariable\n op 0x01\n pop\nendwith\n"
        "push undefined\nwith\n push \"skipped\" 1\n setVariable\nendwith\n"
        "push \"where\"\ngetVariable\nop 0x01");
    std::vector<std::string> seen;
    for (const jotscript::Noted& n : jotscript::TheSeen().probes)
        seen.push_back(n.text);
    // The inner block's end clears the override: the rest of the outer block reads the root.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "root", "root"}));
    EXPECT_EQ(Text("skipped"), "<none>");
}

TEST_F(TryAndWith, AFunctionCallingItselfStopsAtTheStacksCapacity)
{
    jotscript::TheSeen().traces.clear();
    // f has no end condition, so only the interpreter's own limit stops it. One trace is expected
    // for the whole run, not one per nested call, and the interpreter must still run the next
    // script.
    Run("function f\n push 0 \"f\"\n callFunction\nendfunction\npush 0 \"f\"\ncallFunction\npop");
    EXPECT_EQ(jotscript::TheSeen().traces.size(), 1u);
    EXPECT_EQ(Result("push 3").text, "3");
    (void)kUndef;
}

}   // namespace jottry_test
