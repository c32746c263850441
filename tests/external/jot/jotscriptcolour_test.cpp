// The script Color: bound to the sprite, movie or text field its argument names, it sets the instance's RGB
// offsets (clearing the colour multipliers), reads them back, and reads and writes the whole colour transform
// as an object of percentages and offsets; bound to anything else it answers undefined and changes nothing.
// Scripts make and use it through the interpreter.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "JotCIH.h"
#include "JotDisplayList.h"
#include "JotObject/JotScriptColour.h"
#include "JotPrimitive.h"
#include "jot_script_run.h"

namespace jotscriptcolour_test {

using jotscript::Case;
using jotscript::RunCases;

// Short names for the expected result types in the case tables below. A row that expects kUndef
// gives an empty text beside it.
constexpr u32 kInt = kJotTypeInteger, kStr = kJotTypeString, kUndef = kJotTypeUndefined;

// Adds named placement on level 0 to the script fixture, so that a script can reach an instance by
// its name. The level and the character records come from the base class.
class Colours : public jotscript::ScriptTest {
protected:
    JotCIH* Place(u32 characterType, s32 depth, const char* name)
    {
        // args holds only the address of this string, so it has to be a local that lives until
        // JotPlace returns.
        const JotNativeString text(name);
        JotPlaceArgs args;
        args.depth = depth;
        args.character = records->Add(characterType);
        args.parent = level;
        args.name = &text;
        return JotPlace(*level->Data()->DisplayList(), nullptr, args);
    }
};

// `c = new Color (argument)` and `c.method (args)`.
std::string Make(const std::string& argument)
{
    // The name "c" goes down first and waits beneath the new object, because setVariable takes the
    // value from the top and the name under it. An empty argument pushes the count 0 and so calls
    // the constructor with nothing.
    return "push \"c\"\n" + (argument.empty() ? "push 0" : "push " + argument + " 1") + " \"Color\"\nnewObject\nsetVariable\n";
}
std::string Call(const std::string& method, const std::string& args = "", int count = 0)
{
    // Pushes the arguments, their count, the object and the method name, in that order. The result
    // stays on the stack and the text ends without a newline, so a caller that appends further
    // actions has to begin with one. With a count of 0, args is ignored.
    return (count ? "push " + args + "\n" : std::string()) + "push " + std::to_string(count) +
           "\npush \"c\"\ngetVariable\npush \"" + method + "\"\ncallMethod";
}
// `t = c.getTransform (); t.member`.
std::string TransformMember(const std::string& member)
{
    // Fetches a new transform object each time, so the member shows the instance's colour at that
    // moment and not at an earlier call.
    return "push \"t\"\n" + Call("getTransform") + "\nsetVariable\npush \"t\"\ngetVariable\npush \"" + member +
           "\"\ngetMember";
}

TEST_F(Colours, SetRGBSetsTheOffsetsAndClearsTheColourMultipliers)
{
    JotCIH* sprite = Place(5, 1, "s");
    // The alpha multiplier comes first, then the red, green and blue ones, then the four offsets
    // in the same order. Offsets are stored as fractions of 255, so 10 / 255 reads back as 10 in
    // "ab".
    const float start[8] = {0.5f, 0.75f, 0.5f, 0.25f, 10.0f / 255.0f, 0.1f, 0.2f, 0.3f};
    sprite->SetColourTransform(start);
    Run(Make("\"s\"") + Call("setRGB", "3368652", 1));   // 0x3366CC
    const float* colour = sprite->ColourTransform();
    // Both alpha entries survive, as setRGB touches only the red, green and blue ones.
    EXPECT_FLOAT_EQ(colour[0], 0.5f);
    EXPECT_FLOAT_EQ(colour[4], 10.0f / 255.0f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_EQ(colour[2], 0.0f);
    EXPECT_EQ(colour[3], 0.0f);
    EXPECT_TRUE(sprite->Flags() & kJotFlagScriptTransform);
    // The rows run in order on the same "c" and build on one another. 0x3366CC gives the offsets
    // 51, 102 and 204, and the alpha multiplier 0.5 reads as 50 percent. After 0xFF8000 the red
    // and green offsets read 255 and 128.
    RunCases(this, {
        {6, Call("getRGB"), kInt, "3368652"},
        {6, TransformMember("rb"), kInt, "51"},
        {6, TransformMember("gb"), kInt, "102"},
        {6, TransformMember("bb"), kInt, "204"},
        {6, TransformMember("ra"), kInt, "0"},
        {6, TransformMember("ga"), kInt, "0"},
        {6, TransformMember("ba"), kInt, "0"},
        {6, TransformMember("aa"), kInt, "50"},
        {6, TransformMember("ab"), kInt, "10"},
        {6, Call("setRGB", "16744448", 1), kUndef, ""},   // 0xFF8000
        {6, Call("getRGB"), kInt, "16744448"},
        {6, TransformMember("rb"), kInt, "255"},
        {6, TransformMember("gb"), kInt, "128"},
        // Only the low 24 bits count; the names match in any letter case.
        {6, Call("SETRGB", "-1", 1) + "\npop\n" + Call("getrgb"), kInt, "16777215"},
        {6, Call("GetTransform", "1", 1), kUndef, ""},   // getTransform takes no argument
    });
}

TEST_F(Colours, EveryComponentComesBackFromItsOffset)
{
    // The offsets are kept as floats, so a component could come back one too low if the way back
    // to an integer cut it off. The loop therefore tries each possible byte in each of the three
    // places.
    JotCIH* sprite = Place(5, 1, "s");
    JotScriptColour* colour = JotScriptColour::Create(sprite);
    colour->AddRef(JOT_HERE);
    JotNativeFunction* setRGB = static_cast<JotNativeFunction*>(colour->objectMemberLookup(JotNativeString("setRGB")));
    JotNativeFunction* getRGB = static_cast<JotNativeFunction*>(colour->objectMemberLookup(JotNativeString("getRGB")));
    ASSERT_NE(setRGB, nullptr);
    ASSERT_NE(getRGB, nullptr);
    for (s32 c = 0; c < 256; ++c) {
        // Red climbs, green falls, and blue steps by 7, which meets each byte once because 7 is
        // odd. For c = 1 the colour is 0x01FE07.
        const s32 rgb = (c << 16) | ((255 - c) << 8) | ((c * 7) & 255);
        JotValue* argument = JotInteger::Create(rgb);
        // A native function finds its arguments in this global, which has to be filled before the
        // call. It is emptied again before getRGB, which is called with none.
        gJotNativeArgs = JotNativeCallArgs{&argument, 1};
        setRGB->Function()(colour, 1);
        gJotNativeArgs = JotNativeCallArgs{};
        JotValue* back = getRGB->Function()(colour, 0);
        ASSERT_EQ(back->GetType(), u32(kJotTypeInteger));
        EXPECT_EQ(back->toInteger(), rgb) << c;
    }
    colour->Release(JOT_HERE);
}

TEST_F(Colours, SetTransformSetsOnlyTheMembersTheObjectHolds)
{
    JotCIH* sprite = Place(5, 1, "s");
    const std::string object = "push \"o\" 0 \"Object\"\nnewObject\nsetVariable\n";
    // Writes the actions for one assignment to a member of "o". The value is inserted as source
    // text, so a string value brings its own quotes.
    auto member = [](const char* name, const char* value) {
        return std::string("push \"o\"\ngetVariable\npush \"") + name + "\" " + value + "\nsetMember\n";
    };
    const std::string setTransform =
        "push \"o\"\ngetVariable\npush 1\npush \"c\"\ngetVariable\npush \"setTransform\"\ncallMethod\n";
    // 25 percent lands in the green multiplier, entry 2, as 0.25. The other entries keep their
    // defaults because "o" has no member for them.
    Run(Make("\"s\"") + object + member("ga", "25") + setTransform);
    EXPECT_FLOAT_EQ(sprite->ColourTransform()[2], 0.25f);
    EXPECT_FLOAT_EQ(sprite->ColourTransform()[1], 1.0f);
    EXPECT_FLOAT_EQ(sprite->ColourTransform()[0], 1.0f);
    EXPECT_EQ(sprite->ColourTransform()[6], 0.0f);
    EXPECT_FALSE(sprite->Flags() & kJotFlagScriptTransform);   // setTransform leaves the flag alone

    // A new "o" replaces the first, so it has no "ga" and green keeps its 0.25. The string "51" is
    // converted to a number, 20.9 counts as 20 and gives 0.2, and the unknown member "x" has no
    // effect.
    Run(object + member("ra", "50") + member("rb", "-255") + member("bb", "\"51\"") + member("aa", "20.9") +
        member("x", "7") + setTransform);
    const float* colour = sprite->ColourTransform();
    EXPECT_FLOAT_EQ(colour[1], 0.5f);
    EXPECT_FLOAT_EQ(colour[5], -1.0f);
    EXPECT_FLOAT_EQ(colour[7], 51.0f / 255.0f);
    EXPECT_FLOAT_EQ(colour[0], 0.2f);
    EXPECT_FLOAT_EQ(colour[2], 0.25f);   // kept

    // Anything but a plain object changes nothing.
    const float before[8] = {colour[0], colour[1], colour[2], colour[3], colour[4], colour[5], colour[6], colour[7]};
    // Four calls in turn: with an array, with a number, with the sprite itself and with no
    // argument.
    Run("push 1 1\ninitArray\npush 1\npush \"c\"\ngetVariable\npush \"setTransform\"\ncallMethod\n"
        "push 5 1\npush \"c\"\ngetVariable\npush \"setTransform\"\ncallMethod\n"
        "push \"s\"\ngetVariable\npush 1\npush \"c\"\ngetVariable\npush \"setTransform\"\ncallMethod\n" +
        Call("setTransform"));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(sprite->ColourTransform()[i], before[i]) << i;
}

TEST_F(Colours, AreBoundOnlyToSpritesMoviesAndTextFields)
{
    JotCIH* sprite = Place(5, 1, "s");
    Place(1, 2, "shape");
    Place(4, 3, "button");
    Place(2, 4, "field");
    // The target may be given as a path or as the instance itself, as in the fourth row. A Color
    // without a target still has its methods, but they answer undefined.
    RunCases(this, {
        {6, Make("\"s\"") + Call("getRGB"), kInt, "0"},
        {6, Make("\"s\"") + Call("getTransform") + "\ntypeOf", kStr, "object"},
        {6, Make("\"_level0\"") + Call("getRGB"), kInt, "0"},
        {6, "push \"c\" \"s\"\ngetVariable\npush 1 \"Color\"\nnewObject\nsetVariable\n" + Call("getRGB"), kInt, "0"},
        {6, Make("\"shape\"") + Call("getRGB"), kUndef, ""},
        {6, Make("\"button\"") + Call("getRGB"), kUndef, ""},
        {6, Make("\"nothing\"") + Call("getRGB"), kUndef, ""},
        {6, Make("12") + Call("getRGB"), kUndef, ""},
        {6, Make("") + Call("getRGB"), kUndef, ""},
        {6, Make("") + Call("getTransform"), kUndef, ""},
        {6, Make("\"button\"") + Call("setRGB", "255", 1), kUndef, ""},
        {6, Make("\"s\"") + "push \"c\"\ngetVariable\npush \"other\"\ngetMember", kUndef, ""},
    });
    // A text field is a target like a sprite; a shape or a button is none.
    for (const auto& [type, bound] : {std::pair<u32, bool>{2, true}, {5, true}, {1, false}, {4, false}, {10, false}}) {
        // Depths from 11 up keep clear of the four instances placed above, and the name is made
        // from the type, such as "k2".
        JotCIH* instance = Place(type, 10 + s32(type), ("k" + std::to_string(type)).c_str());
        JotScriptColour* colour = JotScriptColour::Create(instance);
        EXPECT_EQ(colour->Target() != nullptr, bound) << type;
        EXPECT_EQ(colour->GetType(), u32(kJotTypeColor));
        // The test holds no reference of its own to colour, so the object is not used after this
        // flush.
        gJotTempList->Flush();
    }
    // setRGB without an argument does nothing.
    Run(Make("\"s\"") + Call("setRGB"));
    EXPECT_EQ(sprite->ColourTransform()[1], 1.0f);
    EXPECT_FALSE(sprite->Flags() & kJotFlagScriptTransform);
}

TEST_F(Colours, HoldTheirInstanceUntilTheyGo)
{
    JotCIH* sprite = Place(5, 1, "s");
    const u32 before = sprite->GetRefCount();
    JotScriptColour* colour = JotScriptColour::Create(sprite);
    colour->AddRef(JOT_HERE);
    EXPECT_EQ(colour->Target(), sprite);
    EXPECT_EQ(sprite->GetRefCount(), before + 1);
    // A removed instance answers nothing more.
    sprite->AddRef(JOT_HERE);
    sprite->Remove();
    JotValue* getRGB = colour->objectMemberLookup(JotNativeString("GETRGB"));
    ASSERT_NE(getRGB, nullptr);
    EXPECT_EQ(static_cast<JotNativeFunction*>(getRGB)->Function()(colour, 0), JotUndefined());
    // Counted after the removal, which may drop references of its own. The difference measured
    // below is then the Color's single reference.
    const u32 held = sprite->GetRefCount();
    colour->Release(JOT_HERE);
    // The temporary list may still hold the Color, so it is flushed before the count is read.
    gJotTempList->Flush();
    EXPECT_EQ(sprite->GetRefCount(), held - 1);
    sprite->Release(JOT_HERE);
}

}   // namespace jotscriptcolour_test
