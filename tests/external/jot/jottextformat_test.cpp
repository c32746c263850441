// TextFormat objects made by scripts with the new operator: the unset fields reading undefined, the style
// words, alignment and colour assignments, the ignored members and the constructor's arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JotValue.h"
#include "jot_script_run.h"

namespace jottextformat_test {

using jotscript::Case;
using jotscript::RunCases;

constexpr u32 kBool = kJotTypeBoolean, kStr = kJotTypeString, kUndef = kJotTypeUndefined;
constexpr u32 kInt = kJotTypeInteger, kNum = kJotTypeNumber, kObject = kJotTypeTextFormat;

// Needs no setup of its own: each case is a complete script that makes its own object.
class TextFormat : public jotscript::ScriptTest {};

// A fresh TextFormat in "tf", the assignments (member, push item), then the member read back.
std::string Made(const std::vector<std::pair<const char*, const char*>>& sets, const char* read)
{
    // The 0 is the constructor's argument count. Each script starts with a new object, so no case
    // sees another's assignments.
    std::string s = "push \"tf\" 0 \"TextFormat\"\nnewObject\nsetVariable\n";
    // Kept in the order given, with repeats allowed, since several cases assign one member twice
    // to see what the second value does to the first.
    for (const auto& [member, item] : sets)
        s += std::string("push \"tf\"\ngetVariable\npush \"") + member + "\" " + item + "\nsetMember\n";
    // The value read stays on the stack as the script's result.
    return s + "push \"tf\"\ngetVariable\npush \"" + read + "\"\ngetMember";
}

TEST_F(TextFormat, AFreshObjectAnswersUndefinedForEveryMember)
{
    EXPECT_EQ(Result("push 0 \"TextFormat\"\nnewObject").type, kObject);
    std::vector<Case> cases;
    // The list also holds names whose assignment is ignored, such as url and leading; they read
    // undefined here as well.
    for (const char* member : {"align", "blockIndent", "bold", "bullet", "color", "font", "indent", "italic",
                               "leading", "leftMargin", "rightMargin", "tabStops", "target", "size", "underline",
                               "url"})
        cases.push_back({6, Made({}, member), kUndef, ""});
    RunCases(this, cases);
}

TEST_F(TextFormat, AssignmentsFollowTheirWords)
{
    // What a member held before matters. "yes" turns an italic that was set to false, but leaves
    // an unset one undefined. The number 3 turns underline on, and a second 3 turns it off. For
    // align, "none" unsets the field while the unknown "middle" keeps "right". A colour keeps its
    // low 24 bits, so -1 reads 16777215.
    RunCases(this, {
        {6, Made({{"bold", "\"true\""}, {"bold", "\"false\""}}, "bold"), kBool, "false"},
        {6, Made({{"bold", "\"true\""}}, "bold"), kBool, "true"},
        {6, Made({{"bold", "1"}}, "bold"), kUndef, ""},
        {6, Made({{"bold", "true"}, {"bold", "\"True\""}}, "bold"), kBool, "true"},
        {6, Made({{"underline", "3"}}, "underline"), kBool, "true"},
        {6, Made({{"underline", "3"}, {"underline", "3"}}, "underline"), kBool, "false"},
        {6, Made({{"italic", "\"true\""}, {"italic", "\"yes\""}}, "italic"), kBool, "false"},
        {6, Made({{"italic", "\"yes\""}}, "italic"), kUndef, ""},
        {6, Made({{"align", "\"center\""}}, "align"), kStr, "center"},
        {6, Made({{"align", "\"true\""}}, "align"), kStr, "left"},
        {6, Made({{"align", "\"center\""}, {"align", "\"none\""}}, "align"), kUndef, ""},
        {6, Made({{"align", "\"right\""}, {"align", "\"middle\""}}, "align"), kStr, "right"},
        {6, Made({{"color", "-1"}}, "color"), kInt, "16777215"},
        {6, Made({{"color", "\"255\""}}, "color"), kInt, "255"},
        {6, Made({{"size", "12.5"}}, "size"), kNum, "12.5"},
        {6, Made({{"font", "\"Serif\""}}, "font"), kStr, "Serif"},
        {6, Made({{"indent", "7"}}, "indent"), kInt, "7"},
        {6, Made({{"url", "\"x\""}}, "url"), kUndef, ""},
        {6, Made({{"leading", "4"}}, "leading"), kUndef, ""},
        {6, Made({{"own", "4"}}, "own"), kInt, "4"},   // a name outside the table is an ordinary member
    });
}

TEST_F(TextFormat, TheConstructorTakesItsArgumentsInOrder)
{
    // new TextFormat ("Arial", 12, 255, 1, 0, 2, "u", "t", "true", 1, 2, 3): the arguments pushed last first.
    const std::string made =
        "push \"tf\" 3 2 1 \"true\" \"t\" \"u\" 2 0 1 255 12 \"Arial\" 12 \"TextFormat\"\nnewObject\nsetVariable\n";
    // Runs the whole construction again for each member, so the reads are independent of one
    // another.
    auto read = [&](const char* member) { return made + "push \"tf\"\ngetVariable\npush \"" + member + "\"\ngetMember"; };
    // The constructor takes bold 1 as true and italic 0 as false, where assigning 1 to the bold
    // member leaves it undefined. Underline gets 2, which is neither, and stays unset.
    RunCases(this, {
        {6, read("font"), kStr, "Arial"},   {6, read("size"), kNum, "12"},     {6, read("color"), kInt, "255"},
        {6, read("bold"), kBool, "true"},   {6, read("italic"), kBool, "false"}, {6, read("underline"), kUndef, ""},
        {6, read("align"), kStr, "left"},   {6, read("leftMargin"), kInt, "1"}, {6, read("rightMargin"), kInt, "2"},
        {6, read("indent"), kInt, "3"},
    });
    // An alignment argument that names nothing, and arguments not given, leave their fields unset.
    const std::string few = "push \"tf\" \"middle\" 0 0 0 0 0 0 0 0 9 \"TextFormat\"\nnewObject\nsetVariable\n";
    // Nine arguments, of which "middle", pushed first, is the ninth: the alignment. Indent would
    // be the twelfth and is not given. Bold is given as 0, so it reads false and not undefined.
    RunCases(this, {
        {6, few + "push \"tf\"\ngetVariable\npush \"align\"\ngetMember", kUndef, ""},
        {6, few + "push \"tf\"\ngetVariable\npush \"indent\"\ngetMember", kUndef, ""},
        {6, few + "push \"tf\"\ngetVariable\npush \"bold\"\ngetMember", kBool, "false"},
    });
}

}   // namespace jottextformat_test
