// The String class's methods, called by scripts on plain strings, on String objects and on the name String:
// positions counted in UTF-8 characters, the argument rules of each method, split by bytes and by characters,
// the letter-case changes that leave other characters alone, and the method values kept until shutdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JotArray.h"
#include "JotObject/JotStringObject.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "jot_script_run.h"

namespace jotstringmethods_test {

using jotscript::Case;
using jotscript::RunCases;

// Short names for the result types, so that each row below fits on a line.
constexpr u32 kInt = kJotTypeInteger, kStr = kJotTypeString, kUndef = kJotTypeUndefined, kArr = kJotTypeArray;

// The actions of receiver.method (arguments...): the arguments pushed last first, their count, the receiver
// (an action script that leaves it on the stack) and the name.
std::string Call(const std::string& receiver, const std::string& method, const std::vector<std::string>& arguments)
{
    // Arguments go in as script text, so a string needs its own quotes: `"\"l\""` pushes a string
    // and `"3"` a number. For slice (1, -1) on "hello" the pushes are -1, 1, the count 2, "hello"
    // and "slice".
    std::string s;
    // Walking backwards leaves the first argument on top of the others.
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
        s += "push " + *it + "\n";
    // The text ends without a newline, so whatever is appended to it has to begin with one, as
    // kLength does.
    s += "push " + std::to_string(arguments.size()) + "\n" + receiver + "\npush \"" + method + "\"\ncallMethod";
    return s;
}

// Makes a receiver for Call: a script that leaves the plain string on the stack.
std::string On(const char* text) { return std::string("push \"") + text + "\""; }

const std::string kHello = On("hello");
const std::string kAbcde = On("abcde");
// Appended to a script that leaves a value on the stack, it replaces that value with its length.
const std::string kLength = "\npush \"length\"\ngetMember";

class StringMethods : public jotscript::ScriptTest {};

// A negative slice position counts from the end: (1, -1) on "hello" is 1 to 4, "ell". slice does
// not swap reversed positions, so (3, 1) is empty, while substring swaps them and cuts them to the
// text: (9, -9) on five characters becomes 0 to 5.
TEST_F(StringMethods, CutTextsByCharacterPositions)
{
    // substr takes a start and a count. Start -6 on five characters lies one before the text, so a
    // count of 3 covers -1, 0 and 1 and yields "ab". The pair of smallest 32-bit integers guards
    // the sum of start and count against overflow.
    RunCases(this, {
        {6, Call(kHello, "slice", {"1", "-1"}), kStr, "ell"},
        {6, Call(kHello, "substring", {"4", "1"}), kStr, "ell"},
        {6, Call(kHello, "substr", {"1", "3"}), kStr, "ell"},
        {6, Call(kAbcde, "slice", {"-2"}), kStr, "de"},
        {6, Call(kAbcde, "slice", {"3", "1"}), kStr, ""},
        {6, Call(kAbcde, "slice", {"-99", "99"}), kStr, "abcde"},
        {6, Call(kAbcde, "slice", {}), kUndef, ""},
        {6, Call(kAbcde, "substr", {"-3", "2"}), kStr, "cd"},
        {6, Call(kAbcde, "substr", {"-6", "3"}), kStr, "ab"},   // starts one character before the text
        {6, Call(kAbcde, "substr", {"-9", "2"}), kStr, ""},
        {6, Call(kAbcde, "substr", {"2"}), kStr, "cde"},
        {6, Call(kAbcde, "substr", {"7", "2"}), kStr, ""},
        {6, Call(kAbcde, "substr", {"-2147483648", "-2147483648"}), kStr, ""},
        {6, Call(kAbcde, "substr", {}), kUndef, ""},
        {6, Call(kAbcde, "substring", {"3", "1"}), kStr, "bc"},
        {6, Call(kAbcde, "substring", {"-5", "2"}), kStr, "ab"},
        {6, Call(kAbcde, "substring", {"2"}), kStr, "cde"},
        {6, Call(kAbcde, "substring", {"9", "-9"}), kStr, "abcde"},
        {6, Call(kAbcde, "substring", {}), kUndef, ""},
        // Two-byte characters count once.
        {6, Call(On("h\xC3\xA9llo"), "slice", {"1", "3"}), kStr, "\xC3\xA9l"},
        {6, Call(On("\xC3\xA9\xC3\xA8x"), "substr", {"1"}), kStr, "\xC3\xA8x"},
        {6, Call(On("\xC3\xA9\xC3\xA8x"), "substring", {"2", "1"}), kStr, "\xC3\xA8"},
    });
}

// The position equal to the character count is a case of its own: charAt gives the empty string
// and charCodeAt "0", whereas one position further, or a negative one, gives undefined.
TEST_F(StringMethods, AnswerCharactersAndTheirCodesAsText)
{
    // Codes are whole characters decoded from UTF-8: C3 A9 is 3 * 64 + 41 = 233, and E2 82 AC is
    // 8364. In fromCharCode the string "66" is converted to a number and the code 0 adds nothing,
    // so "66", 0, 67 gives "BC".
    RunCases(this, {
        {6, Call(kAbcde, "charAt", {"1"}), kStr, "b"},
        {6, Call(kAbcde, "charAt", {"5"}), kStr, ""},       // at the count: the empty string
        {6, Call(kAbcde, "charAt", {"6"}), kUndef, ""},
        {6, Call(kAbcde, "charAt", {"-1"}), kUndef, ""},
        {6, Call(kAbcde, "charAt", {}), kUndef, ""},
        {6, Call(On("h\xC3\xA9llo"), "charAt", {"1"}), kStr, "\xC3\xA9"},
        {6, Call(On("A"), "charCodeAt", {"0"}), kStr, "65"},   // a string, not a number
        {6, Call(On("\xC3\xA9"), "charCodeAt", {"0"}), kStr, "233"},
        {6, Call(On("\xE2\x82\xAC!"), "charCodeAt", {"0"}), kStr, "8364"},
        {6, Call(kAbcde, "charCodeAt", {"5"}), kStr, "0"},
        {6, Call(kAbcde, "charCodeAt", {"6"}), kUndef, ""},
        {6, Call(kAbcde, "charCodeAt", {"-1"}), kUndef, ""},
        {6, Call(kAbcde, "charCodeAt", {}), kUndef, ""},
        {6, Call("push \"String\"\ngetVariable", "fromCharCode", {"104", "233", "8364"}), kStr, "h\xC3\xA9\xE2\x82\xAC"},
        {6, Call("push \"String\"\ngetVariable", "fromCharCode", {"\"66\"", "0", "67"}), kStr, "BC"},
        {6, Call("push \"String\"\ngetVariable", "fromCharCode", {}), kStr, ""},
        {6, Call(kHello, "concat", {"1", "\"-\"", "true"}), kStr, "hello1-true"},
        {6, Call(kHello, "concat", {}), kStr, "hello"},
    });
}

// In "hello" the letter l stands at 2 and 3. With the start 3 the answer is 3, but a third
// argument makes the start be ignored and the answer is 2 again. A negative start acts as 0, and
// one past the end finds nothing.
TEST_F(StringMethods, FindTextFromAStartOnlyWhenExactlyTwoArgumentsAreGiven)
{
    // lastIndexOf answers undefined even when it is given a text that occurs in the receiver.
    RunCases(this, {
        {6, Call(kHello, "indexOf", {"\"l\"", "3"}), kInt, "3"},
        {6, Call(kHello, "indexOf", {"\"l\"", "3", "0"}), kInt, "2"},   // a third argument: from 0
        {6, Call(kHello, "indexOf", {"\"l\""}), kInt, "2"},
        {6, Call(kHello, "indexOf", {"\"l\"", "-4"}), kInt, "2"},
        {6, Call(kHello, "indexOf", {"\"z\""}), kInt, "-1"},
        {6, Call(kHello, "indexOf", {"\"o\"", "9"}), kInt, "-1"},
        {6, Call(On("h\xC3\xA9llo"), "indexOf", {"\"l\""}), kInt, "2"},   // characters, not bytes
        {6, Call(kHello, "indexOf", {}), kUndef, ""},
        {6, Call(kHello, "lastIndexOf", {"\"l\""}), kUndef, ""},
        {6, Call(kHello, "lastIndexOf", {}), kUndef, ""},
    });
}

// An array's expected text is its elements joined with commas, which cannot tell "a,b," left whole
// from the pieces a, b and an empty one. The rows that read the length settle it: 1 for the
// separator ";" and 3 for ",".
TEST_F(StringMethods, SplitBySeparatorsAndIntoCharacters)
{
    // The text ends in a separator, so the split has an empty last piece: a, b and "". A limit of
    // 2 drops that piece, and the rest of the text is not added to b.
    const std::string dashes = On("a--b--");
    RunCases(this, {
        {6, Call(dashes, "split", {"\"--\""}), kArr, "a,b,"},
        {6, Call(dashes, "split", {"\"--\""}) + kLength, kInt, "3"},
        {6, Call(dashes, "split", {"\"--\""}) + "\npush \"2\"\ngetMember", kStr, ""},
        {6, Call(dashes, "split", {"\"--\"", "2"}) + kLength, kInt, "2"},
        {6, Call(dashes, "split", {"\"--\"", "2"}), kArr, "a,b"},
        {6, Call(On("a,b,"), "split", {"\",\""}) + kLength, kInt, "3"},
        {6, Call(On("a,b,"), "split", {"\",\"", "1"}), kArr, "a"},
        {6, Call(On("a,b,"), "split", {"\",\"", "0"}) + kLength, kInt, "0"},
        {6, Call(On("a,b,"), "split", {"\";\""}), kArr, "a,b,"},
        {6, Call(On("a,b,"), "split", {"\";\""}) + kLength, kInt, "1"},
        {6, Call(On("x\xC3\xA9y"), "split", {"\"\""}) + kLength, kInt, "3"},
        {6, Call(On("x\xC3\xA9y"), "split", {"\"\""}), kArr, "x,\xC3\xA9,y"},
        {6, Call(On("abc"), "split", {"\"\"", "2"}), kArr, "a,b"},
        {6, Call(kHello, "split", {}) + kLength, kInt, "1"},
        {6, Call(kHello, "split", {}), kArr, "hello"},
        {6, Call(kHello, "split", {}) + "\npush \"0\"\ngetMember", kStr, "hello"},
    });
}

// An Array holds at most its bound on indices: a longer split stops there.
TEST_F(StringMethods, SplitNoFurtherThanTheArrayCanHold)
{
    // Both texts have to give more pieces than kJotArrayMaxElements, or the bound would never be
    // reached; raising the bound past 20000 means longer texts here.
    SetVariable("chars", JotString::Create(std::string(20000, 'x').c_str()));
    std::string commas;
    // 20000 commas make 20001 pieces, counting the empty one after the last comma.
    for (int i = 0; i < 20000; ++i)
        commas += "y,";
    SetVariable("commas", JotString::Create(commas.c_str()));
    // A named string, because the rows keep only its c_str () and it has to outlive the RunCases
    // call.
    const std::string bound = std::to_string(kJotArrayMaxElements);
    RunCases(this, {
        {6, Call("push \"chars\"\ngetVariable", "split", {"\"\""}) + kLength, kInt, bound.c_str()},
        {6, Call("push \"commas\"\ngetVariable", "split", {"\",\""}) + kLength, kInt, bound.c_str()},
        {6, Call("push \"commas\"\ngetVariable", "split", {"\",\"", "3"}), kArr, "y,y,y"},
    });
}

// The accented letters differ only in their second byte, A9 for the small one and 89 for the
// capital, so a change of case that touched them would show in the expected bytes.
TEST_F(StringMethods, ChangeTheCaseOfAsciiLettersOnly)
{
    // Kept in a variable so that the last row can read the same string again after toUpperCase has
    // run on it.
    SetVariable("word", JotString::Create("h\xC3\xA9llo"));
    const std::string word = "push \"word\"\ngetVariable";
    RunCases(this, {
        {6, Call(word, "toUpperCase", {}), kStr, "H\xC3\xA9LLO"},
        {6, Call(On("\xC3\x89T\xC3\x89 Ab"), "toLowerCase", {}), kStr, "\xC3\x89t\xC3\x89 ab"},
        {6, On("\xC3\xA9\xC3\xA9") + kLength, kInt, "2"},
        {6, word, kStr, "h\xC3\xA9llo"},   // the receiver keeps its text
    });
}

// A String object reaches the same methods through its wrapped string, and is itself the this they see.
TEST_F(StringMethods, AnswerThroughStringObjects)
{
    // "s" stays at the bottom of the stack for setVariable; above it lie the argument 12, the
    // argument count 1 and the class name that newObject takes.
    Run("push \"s\" 12 1 \"String\"\nnewObject\nsetVariable");
    ASSERT_NE(Variable("s"), nullptr);
    // The rows are only worth something if `s` is the wrapper object and not a plain string, which
    // would pass them as well.
    ASSERT_EQ(Variable("s")->GetType(), u32(kJotTypeStringObject));
    const std::string s = "push \"s\"\ngetVariable";
    // The object was made from the number 12 but works as the text "12": concat with 3 gives
    // "123", and the code at 0 is 49, the character 1.
    RunCases(this, {
        {6, Call(s, "charAt", {"1"}), kStr, "2"},
        {6, Call(s, "charCodeAt", {"0"}), kStr, "49"},
        {6, Call(s, "concat", {"3"}), kStr, "123"},
        {6, Call(s, "split", {}) + "\npush \"0\"\ngetMember", kStr, "12"},
        {6, Call(s, "slice", {"-1"}), kStr, "2"},
        {6, s + kLength, kInt, "2"},
    });
}

// Letter case counts in member names: a name that differs from a member only in case is left to the caller.
TEST_F(StringMethods, AreFoundByTheirExactNamesAndKeptUntilShutdown)
{
    // The test's own reference keeps this string alive across all the lookups, and the Release at
    // the end gives it back.
    JotString* text = JotString::Create("abc");
    text->AddRef(JOT_HERE);
    // Besides wrong letter case, the names include a shortened and a lengthened "length", so a
    // match on part of a name would be caught, and "join", which is no member of a string.
    for (const char* name : {"LENGTH", "Length", "touppercase", "toUppercase", "join", "len", "lengths"})
        EXPECT_EQ(text->objectMemberLookup(JotNativeString(name)), nullptr) << name;
    JotValue* upper = text->objectMemberLookup(JotNativeString("toUpperCase"));
    JotValue* lower = text->objectMemberLookup(JotNativeString("toLowerCase"));
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(upper->GetType(), u32(kJotTypeNativeFunction));
    // The one lock is what keeps the method value alive between calls.
    EXPECT_EQ(upper->GetLockCount(), 1u);
    // Method values belong to the class: another string answers with the very same pointer.
    EXPECT_EQ(JotString::Create("xyz")->objectMemberLookup(JotNativeString("toUpperCase")), upper);
    // MethodValue goes by index; index 1 is "length", which has no function value, and 14 yields
    // none either.
    EXPECT_EQ(JotString::MethodValue(1), nullptr);   // "length" is no method
    EXPECT_EQ(JotString::MethodValue(14), nullptr);
    // From here on `upper` and `lower` must not be used, since the class has given up its hold on
    // them.
    JotString::CleanNativeFunctions();
    // A lookup after the clean-up makes the method value anew. It is not compared with `upper`,
    // because a new value may land at the old address.
    JotValue* again = text->objectMemberLookup(JotNativeString("toUpperCase"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetType(), u32(kJotTypeNativeFunction));
    text->Release(JOT_HERE);
}

}   // namespace jotstringmethods_test
