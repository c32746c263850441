// The Key object: its constants and methods through scripts, each answering from the interpreter's current
// event word, the listener set it keeps, and the word it reads outside any queued event.
#include "JotKey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotAnimation.h"
#include "JotObject/JotBuiltinObjects.h"
#include "jot_script_run.h"

namespace jotkey_test {

using jotscript::Case;
using jotscript::ScriptTest;

// A call of a Key method with the pushed arguments (first argument last pushed) and their count.
std::string KeyCall(const char* method, const std::string& arguments = "", int count = 0)
{
    return (arguments.empty() ? "" : "push " + arguments + "\n") + "push " + std::to_string(count) +
           " \"Key\"\ngetVariable\npush \"" + method + "\"\ncallMethod";
}

class Key : public ScriptTest {
protected:
    void SetWord(int code, int state, int source) { interpreter->SetEventWord(JotInputEventWord(code, state, source)); }
};

TEST_F(Key, TheMethodsAnswerFromTheCurrentEventWord)
{
    struct WordCase {
        int         code;
        int         source;
        std::string actions;
        u32         type;
        const char* text;
    };
    const WordCase cases[] = {
        // A lower-case letter reads as its capital, except through getAscii with source 0.
        {98, 0, KeyCall("getCode"), kJotTypeInteger, "66"},
        {98, 0, KeyCall("isDown", "66", 1), kJotTypeBoolean, "true"},
        {98, 0, KeyCall("isDown", "98", 1), kJotTypeBoolean, "false"},
        {98, 0, KeyCall("isDown", "\"66\"", 1), kJotTypeBoolean, "true"},
        {98, 0, KeyCall("getAscii"), kJotTypeInteger, "98"},
        {98, 2, KeyCall("getAscii"), kJotTypeInteger, "98"},   // no letter-case folding
        // The navigation codes 0 to 19 as key codes.
        {16, 2, KeyCall("getCode"), kJotTypeInteger, "33"},
        {3, 2, KeyCall("getCode"), kJotTypeInteger, "36"},
        {14, 2, KeyCall("getCode"), kJotTypeInteger, "38"},
        {7, 2, KeyCall("getCode"), kJotTypeInteger, "-1"},
        {0, 2, KeyCall("getCode"), kJotTypeInteger, "-1"},
        {19, 2, KeyCall("getCode"), kJotTypeInteger, "27"},
        {14, 2, KeyCall("isDown", "38", 1), kJotTypeBoolean, "true"},
        {14, 2, KeyCall("getAscii"), kJotTypeInteger, "38"},
        {14, 0, KeyCall("getAscii"), kJotTypeInteger, "14"},   // source 0: the raw code
        {300, 2, KeyCall("getCode"), kJotTypeInteger, "300"},
        {'Z', 2, KeyCall("getCode"), kJotTypeInteger, "90"},
        // The controller is the source less 2.
        {98, 5, KeyCall("getController"), kJotTypeInteger, "3"},
        {98, 3, KeyCall("getController"), kJotTypeInteger, "1"},
        {98, 0, KeyCall("getController"), kJotTypeInteger, "-2"},
        {98, 2, KeyCall("isToggled", "66", 1), kJotTypeBoolean, "false"},
    };
    for (const WordCase& c : cases) {
        SetWord(c.code, 0, c.source);
        SCOPED_TRACE(c.actions + " for code " + std::to_string(c.code) + " source " + std::to_string(c.source));
        const jotscript::Noted noted = Result(c.actions);
        EXPECT_EQ(noted.type, c.type);
        EXPECT_EQ(noted.text, c.text);
    }
}

TEST_F(Key, IsDownWithoutAnArgumentIsFalse)
{
    SetWord(98, 0, 2);
    // 66 lies on the stack just below the call's window: a read of the missing argument would find it.
    const jotscript::Noted noted = Result("push 66\n" + KeyCall("isDown"));
    EXPECT_EQ(noted.type, kJotTypeBoolean);
    EXPECT_EQ(noted.text, "false");
}

TEST_F(Key, IsDownNeedsAKeyEventWord)
{
    interpreter->SetEventWord(JotInputEventWord(98, 0, 2) & ~3u);   // not a key event
    EXPECT_EQ(Result(KeyCall("isDown", "66", 1)).text, "false");
    EXPECT_EQ(Result(KeyCall("getCode")).text, "66");   // getCode reads the code whatever the kind
}

TEST_F(Key, TheConstantsAreIntegersOfTheKeyObjectOnly)
{
    const std::vector<Case> cases = {
        {7, "push \"Key\"\ngetVariable\npush \"LEFT\"\ngetMember", kJotTypeInteger, "37"},
        {7, "push \"Key\"\ngetVariable\npush \"ENTER\"\ngetMember", kJotTypeInteger, "13"},
        {7, "push \"Key\"\ngetVariable\npush \"ESCAPED\"\ngetMember", kJotTypeInteger, "27"},
        {7, "push \"Key\"\ngetVariable\npush \"SPACE\"\ngetMember", kJotTypeInteger, "32"},
        {7, "push \"Key\"\ngetVariable\npush \"UP\"\ngetMember", kJotTypeInteger, "38"},
        {7, "push \"Key\"\ngetVariable\npush \"BACKSPACE\"\ngetMember", kJotTypeInteger, "8"},
        // Letter case counts.
        {7, "push \"Key\"\ngetVariable\npush \"left\"\ngetMember", kJotTypeUndefined, ""},
        // An object made with the Key object as its prototype does not answer them.
        {7, "push \"o\" 0 \"Object\"\nnewObject\nsetVariable\npush \"o\"\ngetVariable\npush \"__proto__\"\n"
            "push \"Key\"\ngetVariable\nsetMember\npush \"o\"\ngetVariable\npush \"LEFT\"\ngetMember",
         kJotTypeUndefined, ""},
    };
    jotscript::RunCases(this, cases);
}

TEST_F(Key, AListenerIsKeptOnceAndRemovedOnce)
{
    JotValueSet& listeners = JotGetPlayerObject()->ListenerSet();
    Run("push \"l\" 0 \"Object\"\nnewObject\nsetVariable");
    const std::string add = KeyCall("addListener", "\"l\"\ngetVariable", 1) + "\npop";
    Run(add);
    Run(add);
    EXPECT_EQ(listeners.Count(), 1u);
    EXPECT_TRUE(listeners.Contains(Variable("l")));
    const std::string remove = KeyCall("removeListener", "\"l\"\ngetVariable", 1);
    EXPECT_EQ(Result(remove).text, "true");
    EXPECT_EQ(Result(remove).text, "false");
    EXPECT_EQ(listeners.Count(), 0u);
}

TEST_F(Key, AddListenerTakesExactlyOneDefinedValue)
{
    JotValueSet& listeners = JotGetPlayerObject()->ListenerSet();
    Run("push \"l\" 0 \"Object\"\nnewObject\nsetVariable");
    struct ListenerCase {
        std::string actions;
        u16         count;
    };
    const ListenerCase cases[] = {
        {KeyCall("addListener") + "\npop", 0},
        {KeyCall("addListener", "undefined", 1) + "\npop", 0},
        {KeyCall("addListener", "\"l\"\ngetVariable\npush \"l\"\ngetVariable", 2) + "\npop", 0},
        {KeyCall("addListener", "\"l\"\ngetVariable", 1) + "\npop", 1},
    };
    for (const ListenerCase& c : cases) {
        Run(c.actions);
        EXPECT_EQ(listeners.Count(), c.count) << c.actions;
    }
    EXPECT_EQ(Result(KeyCall("removeListener", "undefined", 1)).text, "false");
    EXPECT_EQ(Result(KeyCall("removeListener")).text, "false");
    EXPECT_EQ(listeners.Count(), 1u);
}

TEST_F(Key, GetAnalogStickInfoOutsideAnyEventHasOnlyTheController)
{
    interpreter->SetEventWord(0);
    Run("push \"info\"\n" + KeyCall("getAnalogStickInfo") + "\nsetVariable");
    JotValue* info = Variable("info");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetType(), u32(kJotTypeObject));
    JotValue* controller = Member(info, "controller");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetType(), u32(kJotTypeInteger));
    EXPECT_EQ(controller->toInteger(), -2);
    EXPECT_EQ(Member(info, "fXAxisValue"), nullptr);
    EXPECT_EQ(Member(info, "fYAxisValue"), nullptr);
}

TEST_F(Key, GetAnalogStickInfoReadsTheStickOfTheEventsCode)
{
    JotAnimationPoolData* player = JotGetPlayerObject();
    player->SetStick(0, 0.5f, -0.25f, 4);
    player->SetStick(1, -1.0f, 1.0f, 4);
    struct StickCase {
        int   code;
        bool  axes;
        float x;
        float y;
    };
    const StickCase cases[] = {{501, true, 0.5f, -0.25f}, {502, true, -1.0f, 1.0f}, {98, false, 0, 0}};
    for (const StickCase& c : cases) {
        SetWord(c.code, 0, 4);
        Run("push \"info\"\n" + KeyCall("getAnalogStickInfo") + "\nsetVariable");
        JotValue* info = Variable("info");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(Member(info, "controller")->toInteger(), 2) << c.code;
        JotValue* x = Member(info, "fXAxisValue");
        JotValue* y = Member(info, "fYAxisValue");
        EXPECT_EQ(x != nullptr, c.axes) << c.code;
        if (c.axes && x && y) {
            EXPECT_EQ(x->GetType(), u32(kJotTypeNumber));
            EXPECT_FLOAT_EQ(x->toNumber(), c.x);
            EXPECT_FLOAT_EQ(y->toNumber(), c.y);
        }
    }
}

// Outside a queued entry, Key reads the word of the last entry that ran: a queued action run with an input
// word leaves it for the scripts after it.
TEST_F(Key, OutsideAQueuedEventKeyReadsTheLastEntrysWord)
{
    Run("function f\n  push \"seen\" 1\n  setVariable\nendfunction");
    JotAnimationPoolData* player = JotGetPlayerObject();
    ASSERT_TRUE(player->ActionQueue().AddFunctionBack(level, Variable("f"), 0, JotInputEventWord(15, 0, 6)));
    player->RunActionQueue();
    EXPECT_NE(Variable("seen"), nullptr);
    EXPECT_EQ(Result(KeyCall("getCode")).text, "40");
    EXPECT_EQ(Result(KeyCall("getController")).text, "4");
}

} // namespace jotkey_test
