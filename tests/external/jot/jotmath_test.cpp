// The Math object: its functions called by scripts (single-precision results, the integer results of round
// and of abs on an integer, undefined for missing arguments), random drawn from the player's generator, and
// names that are no function of the table left to the ordinary member lookup.
#include "JotMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "JotObject/JotBuiltinObjects.h"
#include "JotPrimitive.h"
#include "JotRandom.h"
#include "jot_script_run.h"

namespace jotmath_test {

using jotscript::Case;
using jotscript::RunCases;

constexpr u32 kInt = kJotTypeInteger, kNum = kJotTypeNumber, kUndef = kJotTypeUndefined;

// Math.name (arguments...), each argument a push item.
std::string Math(const std::string& name, const std::vector<std::string>& arguments)
{
    // Arguments go on in reverse, so the first one ends up nearest the count. Math("pow", {"2",
    // "10"}) pushes 10, then 2, then the count 2. With no arguments the loop adds nothing and the
    // count is 0.
    std::string s;
    // Items are pasted in as source text, so a string argument must bring its own quotes: "7" is
    // pushed as an integer, "\"2.6\"" as a string.
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
        s += "push " + *it + "\n";
    // callMethod finds the name on top, then the object, the count and the arguments. The text
    // ends without a newline, so a caller that appends more script has to start with one.
    return s + "push " + std::to_string(arguments.size()) + "\npush \"Math\"\ngetVariable\npush \"" + name +
           "\"\ncallMethod";
}

class MathObject : public jotscript::ScriptTest {};

TEST_F(MathObject, RoundsHalvesAwayFromZeroInSinglePrecisionToIntegers)
{
    // The rows fit adding a half with the argument's sign and then cutting the fraction: -1.5
    // becomes -2.0 and gives -2, while -0.4 becomes -0.9 and gives 0. round answers an integer;
    // floor and ceil stay numbers even for a whole argument.
    RunCases(this, {
        {6, Math("round", {"-1.5"}), kInt, "-2"},
        {6, Math("round", {"1.49999"}), kInt, "1"},
        {6, Math("round", {"0.49999997"}), kInt, "1"},   // the float just below 0.5: the sum rounds to 1
        {6, Math("round", {"2.5"}), kInt, "3"},
        {6, Math("round", {"-2.5"}), kInt, "-3"},
        {6, Math("round", {"-0.4"}), kInt, "0"},
        {6, Math("round", {"0.5"}), kInt, "1"},
        {6, Math("round", {"7"}), kInt, "7"},
        {6, Math("round", {"\"2.6\""}), kInt, "3"},
        {6, Math("round", {"3e10"}), kInt, "2147483647"},   // saturates
        {6, Math("round", {}), kUndef, ""},
        {6, Math("floor", {"-2.5"}), kNum, "-3"},
        {6, Math("floor", {"2"}), kNum, "2"},
        {6, Math("ceil", {"-2.5"}), kNum, "-2"},
        {6, Math("ceil", {"1.2"}), kNum, "2"},
        {6, Math("ceil", {}), kUndef, ""},
    });
}

TEST_F(MathObject, KeepsIntegersIntegerOnlyInAbs)
{
    // The argument's type picks the result's type, not its value: the integer -7 gives the integer
    // 7, but the string "-7" and the boolean true are converted first and give numbers.
    RunCases(this, {
        {6, Math("abs", {"-7"}), kInt, "7"},
        {6, Math("abs", {"5"}), kInt, "5"},
        {6, Math("abs", {"\"-7\""}), kNum, "7"},
        {6, Math("abs", {"-2.5"}), kNum, "2.5"},
        {6, Math("abs", {"true"}), kNum, "1"},
        {6, Math("abs", {"-2147483648"}), kInt, "-2147483648"},   // no 32-bit absolute value: kept as it is
        {6, Math("abs", {}), kUndef, ""},
    });
}

TEST_F(MathObject, ComparesOnceInMinAndMax)
{
    // NaN is made natively and fetched through a variable, which takes two actions. The Math
    // helper writes one push item per argument, so the NaN rows below spell out their call.
    SetVariable("nan", JotNumber::Create(std::nanf("")));
    const std::string nan = "push \"nan\"\ngetVariable\n";
    // Fewer than two arguments answer undefined. In the NaN rows the fetched value lies deepest,
    // then 1, then the count 2, so a is 1 and b is NaN.
    RunCases(this, {
        {6, Math("min", {"3", "2"}), kNum, "2"},
        {6, Math("min", {"2", "3"}), kNum, "2"},
        {6, Math("min", {"3", "2", "1"}), kNum, "2"},   // surplus arguments are ignored
        {6, Math("max", {"\"5\"", "3"}), kNum, "5"},
        {6, Math("max", {"3", "\"5\""}), kNum, "5"},
        {6, Math("min", {"1"}), kUndef, ""},
        {6, Math("max", {"1"}), kUndef, ""},
        // Either one NaN: the comparison fails and both answer the number of a.
        {6, nan + "push 1 2\npush \"Math\"\ngetVariable\npush \"min\"\ncallMethod", kNum, "1"},
        {6, nan + "push 1 2\npush \"Math\"\ngetVariable\npush \"max\"\ncallMethod", kNum, "1"},
    });
}

TEST_F(MathObject, ComputesTheStandardFunctionsInSinglePrecision)
{
    // Angles are in radians, so asin of 1 is half of pi, 1.570796. The atan2 rows would catch
    // swapped arguments: (1, -1) gives 2.356194, where the swapped pair would give -0.785398.
    RunCases(this, {
        {6, Math("sqrt", {"16"}), kNum, "4"},
        {6, Math("pow", {"2", "10"}), kNum, "1024"},
        {6, Math("pow", {"2"}), kUndef, ""},
        {6, Math("sin", {"0"}), kNum, "0"},
        {6, Math("cos", {"0"}), kNum, "1"},
        {6, Math("tan", {"0.5"}), kNum, "0.546302"},
        {6, Math("asin", {"1"}), kNum, "1.570796"},
        {6, Math("acos", {"1"}), kNum, "0"},
        {6, Math("atan", {"1"}), kNum, "0.785398"},
        {6, Math("atan2", {"1", "-1"}), kNum, "2.356194"},   // a is the y term
        {6, Math("atan2", {"-1", "0"}), kNum, "-1.570796"},
        {6, Math("atan2", {"1"}), kUndef, ""},
        {6, Math("exp", {"1"}), kNum, "2.718282"},
        {6, Math("log", {"1"}), kNum, "0"},
        {6, Math("sin", {}), kUndef, ""},
    });
}

// random is the next word of the player's generator times 2^-32, whatever its arguments.
TEST_F(MathObject, DrawsRandomNumbersFromThePlayersGenerator)
{
    // The copy must be taken before the script runs. Drawing from it foretells the next two words
    // while the player's own generator stays where it is.
    JotRandom copy = JotPlayerRandom();
    const float first = float(copy.Next()) * (1.0f / 4294967296.0f);
    const float second = float(copy.Next()) * (1.0f / 4294967296.0f);
    // Each name is pushed before its call, so it lies under the result when setVariable takes
    // both. r1 is drawn before r2, matching first and second; the surplus 7 must neither change
    // the result nor cost another word.
    Run("push \"r1\"\n" + Math("random", {}) + "\nsetVariable\npush \"r2\"\n" + Math("random", {"7"}) + "\nsetVariable");
    ASSERT_NE(Variable("r1"), nullptr);
    ASSERT_NE(Variable("r2"), nullptr);
    // The type checks stop the test before the casts to JotNumber below.
    ASSERT_EQ(Variable("r1")->GetType(), u32(kJotTypeNumber));
    ASSERT_EQ(Variable("r2")->GetType(), u32(kJotTypeNumber));
    EXPECT_EQ(static_cast<JotNumber*>(Variable("r1"))->Value(), first);
    EXPECT_EQ(static_cast<JotNumber*>(Variable("r2"))->Value(), second);
    EXPECT_GE(first, 0.0f);
    // The bound includes 1: a float keeps 24 significant bits, so a word such as 4294967295 rounds
    // up to 4294967296 and the product is exactly 1.
    EXPECT_LE(first, 1.0f);
}

// No constants: PI is whatever the object's own members hold.
TEST_F(MathObject, LeavesOtherNamesToTheOrdinaryLookup)
{
    // These cases must run before PI is stored below. They also show that names are matched by
    // case: "Round" is neither found as a member nor callable.
    RunCases(this, {{6, "push \"Math\"\ngetVariable\npush \"PI\"\ngetMember", kUndef, ""},
                    {6, "push \"Math\"\ngetVariable\npush \"Round\"\ngetMember", kUndef, ""},
                    {6, Math("Round", {"1.5"}), kUndef, ""}});
    Run("push \"Math\"\ngetVariable\npush \"PI\" 3.14\nsetMember");
    // The second case leaves the stored 3.14 on the stack as the argument of round, showing that a
    // member added to the object does not hide its functions.
    RunCases(this, {{6, "push \"Math\"\ngetVariable\npush \"PI\"\ngetMember", kNum, "3.14"},
                    {6, "push \"Math\"\ngetVariable\npush \"PI\"\ngetMember\npush 1\npush \"Math\"\ngetVariable\n"
                        "push \"round\"\ncallMethod", kInt, "3"}});
}

TEST_F(MathObject, IsOneLockedObjectWhoseFunctionsAreKeptUntilShutdown)
{
    JotObject* math = JotGetMathObject();
    ASSERT_NE(math, nullptr);
    EXPECT_EQ(math->GetType(), u32(kJotTypeMath));
    EXPECT_EQ(math->GetLockCount(), 1u);
    JotValue* round = math->objectMemberLookup(JotNativeString("round"));
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->GetType(), u32(kJotTypeNativeFunction));
    EXPECT_EQ(round->GetLockCount(), 1u);
    // A repeated lookup answers the same value, so the function is made once and kept rather than
    // created at each lookup.
    EXPECT_EQ(math->objectMemberLookup(JotNativeString("round")), round);
    EXPECT_NE(math->objectMemberLookup(JotNativeString("floor")), round);
    EXPECT_EQ(math->objectMemberLookup(JotNativeString("ROUND")), nullptr);
    // Both ends of the index range: the tests here call eighteen different functions by name, and
    // 0 and 19 answer null.
    EXPECT_EQ(JotMathObj::MethodValue(0), nullptr);
    EXPECT_EQ(JotMathObj::MethodValue(19), nullptr);
    // The pointer in round may be dead after this call and is not used again. The next lookup has
    // to supply a function anew; just its type is checked, since its address may or may not be the
    // old one.
    JotMathObj::CleanNativeFunctions();
    JotValue* again = math->objectMemberLookup(JotNativeString("round"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetType(), u32(kJotTypeNativeFunction));
}

}   // namespace jotmath_test
