// LoadVars, Error and Stage: LoadVars sends its members as query text through the host's LoadVarsRequest and
// loads the host's variable text into itself or a target object; Error carries a message and a name; Stage
// answers the host's stage size. Scripts use them through the interpreter over the test host.
#include <gtest/gtest.h>

#include <string>

#include "JotMiscObjects.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotPrimitive.h"
#include "jot_host_answers.h"
#include "jot_script_run.h"

namespace jotmiscobjects_test {

using jothost::TheAnswers;
using jotscript::Case;
using jotscript::RunCases;

// The value types that a script's result is compared with, next to its text, in the case rows
// below.
constexpr u32 kInt = kJotTypeInteger, kNum = kJotTypeNumber, kBool = kJotTypeBoolean, kStr = kJotTypeString,
              kUndef = kJotTypeUndefined;

// Gives each test the script runner of the base class and the recorded host answers. The base is
// set up before the answers are installed.
class LibraryObjects : public jotscript::ScriptTest {
protected:
    void SetUp() override
    {
        jotscript::ScriptTest::SetUp();
        jothost::Install();
    }
};

// Each helper returns whole script lines with a line break at the end, so that the pieces can be
// joined with + in any number.
std::string Var(const std::string& name) { return "push \"" + name + "\"\ngetVariable\n"; }
// `name = new Class (args)`.
std::string Make(const std::string& name, const std::string& cls, const std::string& args = "", int count = 0)
{
    // The variable's name is pushed first and waits under the object until setVariable takes both,
    // so nothing stays on the stack. Make("lv", "LoadVars") pushes "lv", then 0 and "LoadVars".
    // Several arguments must be given last first, and `count` must match them.
    return "push \"" + name + "\"\n" + (count ? "push " + args + "\n" : std::string()) + "push " +
           std::to_string(count) + " \"" + cls + "\"\nnewObject\nsetVariable\n";
}
// `object.method (args)`, its result left on the stack.
std::string Call(const std::string& object, const std::string& method, const std::string& args = "", int count = 0)
{
    // Stack order is arguments, their count, the object, the method name. As in Make(), the
    // arguments are written last first: "POST" "_self" "u" with count 3 calls send("u", "_self",
    // "POST").
    return (count ? "push " + args + "\n" : std::string()) + "push " + std::to_string(count) + "\n" + Var(object) +
           "push \"" + method + "\"\ncallMethod\n";
}
std::string Get(const std::string& object, const std::string& member)
{
    // Leaves the member's value on the stack, undefined if there is none.
    return Var(object) + "push \"" + member + "\"\ngetMember\n";
}
std::string Set(const std::string& object, const std::string& member, const std::string& value)
{
    // `value` is pasted in as script text: 5 is a number, and a string needs its own quotes.
    // Nothing is left on the stack.
    return Var(object) + "push \"" + member + "\" " + value + "\nsetMember\n";
}

TEST_F(LibraryObjects, LoadVarsSendsItsMembersAsQueryText)
{
    const std::string lv = Make("lv", "LoadVars") + Set("lv", "n", "5");
    // Each row is script version, script, expected type and expected text of the result. One to
    // three arguments send; none or four answer false without reaching the host. The method
    // toString gives the members as text, while the toString action gives "[object Object]".
    RunCases(this, {
        {6, lv + Call("lv", "send", "\"http://host/in\"", 1), kBool, "true"},
        {6, lv + Call("lv", "send", "\"POST\" \"_self\" \"u\"", 3), kBool, "true"},
        {6, lv + Call("lv", "send"), kBool, "false"},
        {6, lv + Call("lv", "send", "4 3 2 1", 4), kBool, "false"},
        {6, lv + Call("lv", "toString"), kStr, "n=5"},
        {6, lv + Var("lv") + "toString", kStr, "[object Object]"},
        {6, lv + Get("lv", "contentType"), kStr, "application/x-www-form-urlencoded"},
        {6, lv + Get("lv", "loaded"), kBool, "false"},
        {6, lv + Call("lv", "getBytesTotal"), kNum, "0"},
    });
    // Nine rows ran, but just the two successful sends produced a request.
    ASSERT_EQ(TheAnswers().requests.size(), 2u);
    const jothost::LoadVarsCall& first = TheAnswers().requests[0];
    EXPECT_EQ(first.url, "http://host/in");
    EXPECT_EQ(first.target, "");
    // The one-argument call leaves target and method empty; no default is filled in before the
    // host sees them.
    EXPECT_EQ(first.method, "");
    EXPECT_EQ(first.members, "n=5");
    EXPECT_EQ(first.sendAndLoad, 0);
    const jothost::LoadVarsCall& second = TheAnswers().requests[1];
    EXPECT_EQ(second.url, "u");
    EXPECT_EQ(second.target, "_self");
    EXPECT_EQ(second.method, "POST");
    EXPECT_TRUE(TheAnswers().loadUrls.empty());   // send loads nothing
    // The one query comes from the getBytesTotal row, so neither send nor a member read asks the
    // host for byte counts.
    ASSERT_EQ(TheAnswers().byteQueries.size(), 1u);
    EXPECT_EQ(TheAnswers().byteQueries[0], (std::pair<std::string, int>{"(null)", 3}));

    // Two members, in hash order, joined by "&" without a trailing one.
    TheAnswers().requests.clear();
    Run(lv + Set("lv", "b", "\"x\"") + Call("lv", "send", "\"u\"", 1));
    ASSERT_EQ(TheAnswers().requests.size(), 1u);
    const std::string members = TheAnswers().requests[0].members;
    EXPECT_TRUE(members == "n=5&b=x" || members == "b=x&n=5") << members;
}

TEST_F(LibraryObjects, LoadVarsLoadReplacesItsMembersWithTheHostsVariables)
{
    TheAnswers().answerLoads = true;
    TheAnswers().variableText = "x=1&y=two";
    TheAnswers().bytesLoaded = 7;
    // Ends with the result of load on the stack. The rows that go on to call a method pop it
    // first; the others read the value on top of it.
    const std::string lv = Make("lv", "LoadVars") + Set("lv", "a", "1") + Call("lv", "load", "\"vars.txt\"", 1);
    // The load throws away "a" and stores the host's variables as strings, so x is "1" and not a
    // number. A later load without a URL answers false and also turns `loaded` back to false,
    // although the first one had succeeded.
    RunCases(this, {
        {6, lv, kBool, "true"},
        {6, lv + Get("lv", "loaded"), kBool, "true"},
        {6, lv + Get("lv", "a"), kUndef, ""},
        {6, lv + Get("lv", "x"), kStr, "1"},
        {6, lv + Get("lv", "y"), kStr, "two"},
        {6, lv + "pop\n" + Call("lv", "load"), kBool, "false"},
        {6, lv + "pop\n" + Call("lv", "load") + "pop\n" + Get("lv", "loaded"), kBool, "false"},
        {6, lv + "pop\n" + Call("lv", "getBytesLoaded"), kNum, "7"},
        // A member named like a built-in is stored, but the built-in answers.
        {6, lv + "pop\n" + Set("lv", "load", "5") + Get("lv", "load") + "typeOf", kStr, "function"},
    });
    EXPECT_EQ(TheAnswers().loadUrls.front(), "vars.txt");
}

TEST_F(LibraryObjects, SendAndLoadEmptiesTheSenderAndFillsTheTarget)
{
    TheAnswers().answerLoads = true;
    TheAnswers().variableText = "k=v";
    // The arguments pushed last first: method, target, URL.
    const std::string call = Make("lv", "LoadVars") + Set("lv", "m", "1") + Make("t", "LoadVars") +
                             "push \"POST\"\n" + Var("t") + "push \"u\" 3\n" + Var("lv") +
                             "push \"sendAndLoad\"\ncallMethod\n";
    // The members go out with the request, then the sender is emptied and the host's text is put
    // into t. The loaded flag is nevertheless set on the sender: lv answers true and has no k,
    // while t holds k and still answers false.
    RunCases(this, {
        {6, call, kBool, "true"},
        {6, call + Get("t", "k"), kStr, "v"},
        {6, call + Get("lv", "m"), kUndef, ""},
        {6, call + Get("lv", "k"), kUndef, ""},
        {6, call + Get("lv", "loaded"), kBool, "true"},
        {6, call + Get("t", "loaded"), kBool, "false"},
    });
    ASSERT_FALSE(TheAnswers().requests.empty());
    const jothost::LoadVarsCall& request = TheAnswers().requests[0];
    EXPECT_EQ(request.url, "u");
    // The second argument is the object to fill, not a window name, so the request's target stays
    // empty.
    EXPECT_EQ(request.target, "");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.members, "m=1");
    EXPECT_EQ(request.sendAndLoad, 1);
    // The URL went out with the request; the load that follows is recorded as "(none)", not as
    // "u".
    EXPECT_EQ(TheAnswers().loadUrls.front(), "(none)");

    // Without a target object the answer goes nowhere: nothing is loaded, the sender is still emptied.
    TheAnswers().loadUrls.clear();
    const std::string alone = Make("lv", "LoadVars") + Set("lv", "m", "1") + Call("lv", "sendAndLoad", "\"u\"", 1);
    RunCases(this, {
        {6, alone, kBool, "true"},
        {6, alone + Get("lv", "m"), kUndef, ""},
        {6, alone + Get("lv", "k"), kUndef, ""},
        {6, alone + Var("k"), kUndef, ""},   // nor on the running instance
        {6, Make("lv", "LoadVars") + Call("lv", "sendAndLoad"), kBool, "false"},
    });
    EXPECT_TRUE(TheAnswers().loadUrls.empty());
}

TEST_F(LibraryObjects, ErrorsCarryAMessageAndAName)
{
    // Only a call with exactly one argument sets the message, converted to text (12 gives "12");
    // with none or two it stays "Error". The toString action gives the message, but the method of
    // that name lists added members as query text: empty at first, "x=1" after setting x. Message
    // and name can be replaced but do not count as members, so setting message leaves that text
    // empty.
    RunCases(this, {
        {6, Make("e", "Error", "\"boom\"", 1) + Get("e", "message"), kStr, "boom"},
        {6, Make("e", "Error", "\"boom\"", 1) + Get("e", "name"), kStr, "Error"},
        {6, Make("e", "Error", "\"boom\"", 1) + Var("e") + "toString", kStr, "boom"},
        {6, Make("e", "Error") + Get("e", "message"), kStr, "Error"},
        {6, Make("e", "Error", "\"b\" \"a\"", 2) + Get("e", "message"), kStr, "Error"},
        {6, Make("e", "Error", "12", 1) + Get("e", "message"), kStr, "12"},
        {6, Make("e", "Error", "\"boom\"", 1) + Call("e", "toString"), kStr, ""},
        {6, Make("e", "Error") + Set("e", "x", "1") + Call("e", "toString"), kStr, "x=1"},
        {6, Make("e", "Error") + Set("e", "message", "5") + Get("e", "message"), kStr, "5"},
        {6, Make("e", "Error") + Set("e", "message", "5") + Call("e", "toString"), kStr, ""},
        {6, Make("e", "Error") + Set("e", "name", "\"Range\"") + Get("e", "name"), kStr, "Range"},
        {6, Make("e", "Error") + Get("e", "Message"), kUndef, ""},
        {6, Make("e", "Error") + Var("e") + "typeOf", kStr, ""},
    });
}

TEST_F(LibraryObjects, StageAnswersTheHostsStageSize)
{
    // Only the two sizes have values. align, scaleMode and addListener are known names with ids,
    // yet read as undefined, and "Width" fails because letter case counts.
    RunCases(this, {
        {6, Get("Stage", "width"), kNum, "640"},
        {6, Get("Stage", "height"), kNum, "448"},
        {6, Get("Stage", "align"), kUndef, ""},
        {6, Get("Stage", "scaleMode"), kUndef, ""},
        {6, Get("Stage", "addListener"), kUndef, ""},
        {6, Get("Stage", "Width"), kUndef, ""},
    });
    // Changed after the first reads, which shows that the size is asked from the host anew and
    // that a fraction survives.
    TheAnswers().stageWidth = 800.5f;
    RunCases(this, {{6, Get("Stage", "width"), kNum, "800.5"}});
    EXPECT_EQ(JotGetStageObject()->GetType(), u32(kJotTypeStage));
    // The scripts above read the object many times; a count still at 1 shows that they gave back
    // each reference they took.
    EXPECT_EQ(JotGetStageObject()->GetLockCount(), 1u);
}

TEST_F(LibraryObjects, CachedMethodsAreOneValueEachUntilShutdown)
{
    JotLoadVars* vars = JotLoadVars::Create();
    // The test holds its own reference while it looks up members; the matching Release is at the
    // end.
    vars->AddRef(JOT_HERE);
    JotValue* send = vars->objectMemberLookup(JotNativeString("send"));
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->GetType(), u32(kJotTypeNativeFunction));
    // The single reference belongs to the cache. A lookup adds none, so the caller must not
    // release what it gets.
    EXPECT_EQ(send->GetLockCount(), 1u);
    EXPECT_EQ(vars->objectMemberLookup(JotNativeString("send")), send);
    EXPECT_NE(vars->objectMemberLookup(JotNativeString("contentType")),
              vars->objectMemberLookup(JotNativeString("contentType")));   // a new string each time
    EXPECT_EQ(vars->objectMemberLookup(JotNativeString("Send")), nullptr);
    JotError* error = JotError::Create();
    error->AddRef(JOT_HERE);
    JotValue* toString = error->objectMemberLookup(JotNativeString("toString"));
    // Error keeps its method value in the same way as LoadVars: the second lookup gives the same
    // pointer.
    EXPECT_EQ(error->objectMemberLookup(JotNativeString("toString")), toString);
    error->Release(JOT_HERE);
    vars->Release(JOT_HERE);
}

}   // namespace jotmiscobjects_test
