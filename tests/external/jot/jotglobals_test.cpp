// Variables loaded from the host's query text, the URL escaping and unescaping, the host's command channel,
// and the global functions isNaN, escape, unescape and Boolean called by scripts through their names.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "JotObject/JotObject.h"
#include "JotString.h"
#include "JotValue.h"
#include "jot_script_run.h"

namespace jotglobals_test {

using jotscript::Case;
using jotscript::RunCases;

// Runs the variable loader, the URL coder, the command channel and the global functions against a
// fake host. The fixture installs three callbacks that note what they were asked in the one
// HostSeen record, and the two query callbacks answer with the text a test put there beforehand.
// Loader and coder tests call the interpreter directly, while the function tests build small
// action scripts with Call and hand them to RunCases with the expected type and text.
constexpr u32 kBool = kJotTypeBoolean, kStr = kJotTypeString, kUndef = kJotTypeUndefined;

struct HostSeen {
    std::string              answer;      // the query text the host answers
    std::vector<std::string> urls;        // the URLs asked for ("" for the request without one)
    std::vector<std::string> commands;
};
// The callbacks are plain functions with no context argument, so they reach the record through
// this one static object. It outlives a test, which is why SetUp assigns a new HostSeen.
HostSeen& TheHost()
{
    static HostSeen seen;
    return seen;
}

JotValue* HostQuery(const char* url, JotValue*, JotValue*, const JotNativeString*)
{
    TheHost().urls.push_back(url);
    return JotString::Create(TheHost().answer.c_str());
}

// Notes an empty URL, so that a request without one still adds an entry and can be counted.
JotValue* HostEmpty(JotActionInterpreter*, JotValue*, JotValue*)
{
    TheHost().urls.push_back("");
    return JotString::Create(TheHost().answer.c_str());
}

void HostCommand(const char* command, const char* target)
{
    TheHost().commands.push_back(std::string(command) + "|" + target);
}

class Globals : public jotscript::ScriptTest {
protected:
    void SetUp() override
    {
        jotscript::ScriptTest::SetUp();
        TheHost() = HostSeen();
        gJotCallbacks.LoadVariablesQuery = HostQuery;
        gJotCallbacks.LoadVariablesEmpty = HostEmpty;
        gJotCallbacks.FSCommand = HostCommand;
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

TEST_F(Globals, QueryTextSetsItsPairsAsStrings)
{
    struct Load {
        const char* text;
        std::vector<std::pair<const char*, const char*>> expected;   // "<none>": not set
    };
    // A pair without an equals sign ends the reading: in "a=1&b&c=3" neither b nor c is set. A
    // pair with an empty name is passed over and reading goes on, so t is still set after "=9".
    // With two equals signs the name ends at the first and the value starts after the last, so
    // "x=1=2" sets x to "2".
    const Load loads[] = {
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"a=1&b&c=3", {{"a", "1"}, {"b", "<none>"}, {"c", "<none>"}}},
        {"n=1&m=x%2By", {{"n", "1"}, {"m", "x+y"}}},
        {"x=1=2", {{"x", "2"}, {"x=1", "<none>"}}},
        {"s=a+b&=9&t=%41", {{"s", "a b"}, {"t", "A"}}},
        {"", {{"a", "<none>"}}},
    };
    for (const Load& load : loads) {
        SCOPED_TRACE(load.text);
        for (const char* name : {"a", "b", "c", "n", "m", "x", "s", "t"})
            level->GetNativeHash()->Unset(JotNativeString(name));
        TheHost().answer = load.text;
        interpreter->_loadVariables(level, nullptr, nullptr);
        for (const auto& [name, value] : load.expected) {
            EXPECT_EQ(Text(name), value) << name;
            if (Variable(name)) {
                EXPECT_EQ(Variable(name)->GetType(), u32(kJotTypeString));
            }
        }
    }
    // One empty entry for each load shows that a null URL goes to HostEmpty and not to HostQuery.
    EXPECT_EQ(TheHost().urls, std::vector<std::string>(std::size(loads), ""));
}

TEST_F(Globals, QueryTextForAUrlComesFromTheHostAndMayNamePaths)
{
    JotCIH* clip = PlaceSprite(1, "clip");
    // The name before the equals sign may be a path, so "clip.v=3" sets v on the sprite placed
    // above, while w lands on the level.
    TheHost().answer = "clip.v=3&w=4";
    JotString* url = JotString::Create("vars.txt");
    interpreter->_loadVariables(level, nullptr, url);
    ASSERT_EQ(TheHost().urls.size(), 1u);
    EXPECT_EQ(TheHost().urls[0], "vars.txt");
    ASSERT_NE(Member(clip, "v"), nullptr);
    EXPECT_EQ(Member(clip, "v")->toInteger(), 3);
    EXPECT_EQ(Text("w"), "4");
}

TEST_F(Globals, EscapingAndUnescaping)
{
    struct Pair {
        const char* in;
        const char* out;
    };
    // Codes below 16 get a single hex digit, so 5 becomes "%5" and a newline "%A". Escaping works
    // byte by byte, which turns the two-byte character into two escapes.
    const Pair escapes[] = {
        {"x/y", "x%2Fy"}, {"\x05", "%5"}, {"\xC3\xA9", "%C3%A9"}, {"a b\n", "a%20b%A"}, {"Az09", "Az09"}, {"", ""},
    };
    for (const Pair& p : escapes) {
        JotNativeString text(p.in);
        JotActionInterpreter::_urlEncode(text);
        EXPECT_STREQ(text.c_str(), p.out) << p.in;
    }
    // A text whose escaped form would pass the longest text is escaped as far as it fits, with nothing
    // skipped: unescaped again it is the start of the text.
    std::string wide;
    for (int i = 0; i < 20000; ++i)
        wide += "a/";
    JotNativeString escaped(wide.c_str());
    JotActionInterpreter::_urlEncode(escaped);
    // An escape takes three characters, so stopping before one that does not fit leaves at most
    // two unused.
    EXPECT_GT(escaped.Length(), kJotStringMaxLength - 3);
    JotActionInterpreter::_urlDecode(escaped);
    EXPECT_EQ(wide.compare(0, escaped.Length(), escaped.c_str()), 0);
    // A first character that is not a hex digit is dropped with its percent sign, so "%G1" leaves
    // "1". A bad second character is consumed too, and the first digit stands alone: "%4z" gives
    // the byte 4. A percent sign at the very end stays as it is.
    const Pair unescapes[] = {
        {"a+b%21", "a b!"}, {"%G1", "1"}, {"%41", "A"}, {"%4z", "\x04"}, {"100%", "100%"}, {"%4", "\x04"},
        {"%5A%e9", "Z\xE9"}, {"%G", ""}, {"", ""},
    };
    for (const Pair& p : unescapes) {
        JotNativeString text(p.in);
        JotActionInterpreter::_urlDecode(text);
        EXPECT_STREQ(text.c_str(), p.out) << p.in;
    }
}

TEST_F(Globals, CommandsGoToTheHostWithoutThePrefix)
{
    EXPECT_TRUE(JotActionInterpreter::IsFSCommand("FSCommand:quit"));
    // The prefix is matched with its letter case.
    EXPECT_FALSE(JotActionInterpreter::IsFSCommand("fscommand:quit"));
    EXPECT_FALSE(JotActionInterpreter::IsFSCommand("http://x"));
    EXPECT_FALSE(JotActionInterpreter::IsFSCommand(nullptr));
    EXPECT_EQ(JotActionInterpreter::SendFSCommand("FSCommand:quit", "1"), 1);
    ASSERT_EQ(TheHost().commands.size(), 1u);
    EXPECT_EQ(TheHost().commands[0], "quit|1");
    EXPECT_TRUE(TheHost().urls.empty());
}

// Pushes the argument, then the argument count 1 and the function name. The argument goes in as
// script source, so a text needs its own quotes: Call("isNaN", "7") pushes a number, and "\"7\""
// would push a text.
std::string Call(const char* function, const std::string& argument)
{
    return "push " + argument + "\npush 1 \"" + function + "\"\ncallFunction";
}

TEST_F(Globals, IsNaNReadsNumericTexts)
{
    std::vector<Case> cases;
    for (const char* text : {"12e-5", "12.5", "0x1F", "-3", "12e5", ".5"})
        cases.push_back({6, Call("isNaN", std::string("\"") + text + "\""), kBool, "false"});
    for (const char* text : {"1e-5", "+1e5", "", "1.2.3", "abc", "0x1G", "1e"})
        cases.push_back({6, Call("isNaN", std::string("\"") + text + "\""), kBool, "true"});
    cases.push_back({6, Call("isNaN", "7"), kBool, "false"});
    cases.push_back({6, Call("isNaN", "2.5"), kBool, "false"});
    cases.push_back({6, Call("isNaN", "true"), kBool, "true"});
    // The script version decides this one: undefined is not a number in version 7 but passes as
    // one in version 6.
    cases.push_back({7, Call("isNaN", "undefined"), kBool, "true"});
    cases.push_back({6, Call("isNaN", "undefined"), kBool, "false"});
    // A call with no argument answers true even in version 6, so it is not treated like a call
    // with undefined.
    cases.push_back({6, "push 0 \"isNaN\"\ncallFunction", kBool, "true"});
    RunCases(this, cases);
}

TEST_F(Globals, BooleanAndTheEscapeFunctions)
{
    // In version 6 a text is judged by its number, so "0" and "abc" are false while "0x10" is
    // true. An empty array is false but an empty object is true. Without an argument Boolean
    // returns undefined, whereas unescape returns an empty text, as escape does for the number 12.
    RunCases(this, {
        {6, Call("Boolean", "\"2\""), kBool, "true"},
        {6, Call("Boolean", "\"0\""), kBool, "false"},
        {6, Call("Boolean", "\"abc\""), kBool, "false"},
        {6, Call("Boolean", "\"0x10\""), kBool, "true"},
        {6, Call("Boolean", "0"), kBool, "false"},
        {6, Call("Boolean", "0.5"), kBool, "true"},
        {6, Call("Boolean", "true"), kBool, "true"},
        {6, Call("Boolean", "undefined"), kBool, "false"},
        {6, "push 0\ninitArray\npush 1 \"Boolean\"\ncallFunction", kBool, "false"},
        {6, "push 0\ninitObject\npush 1 \"Boolean\"\ncallFunction", kBool, "true"},
        {6, "push 0 \"Boolean\"\ncallFunction", kUndef, ""},
        {6, Call("escape", "\"x/y z\""), kStr, "x%2Fy%20z"},
        {6, Call("escape", "12"), kStr, ""},
        {6, Call("unescape", "\"a+b%21\""), kStr, "a b!"},
        {6, "push 0 \"unescape\"\ncallFunction", kStr, ""},
    });
}

}   // namespace jotglobals_test
