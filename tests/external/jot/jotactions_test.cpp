// The actions without stream operands, run by the interpreter from movies written in the movie source:
// arithmetic with its integer wrap and its undefined results, comparisons with their tolerance, the string
// actions, trace, random numbers, types, variables and properties, the timeline actions, and the pops that
// never reach below a body's base, cloning and dragging, and the push of the stream's values. A probe that
// notes the top of the stack gets a small handler here.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotAnimation.h"
#include "JotArray.h"
#include "JotCIH.h"
#include "JotCollector.h"
#include "JotCharacterInst.h"
#include "JotDisplayList.h"
#include "JotMemoryPool.h"
#include "JotNativeHash.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotObject/JotObject.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "base/e_endian.h"
#include "jot_character_records.h"
#include "jot_movie_source.h"
#include "jot_test_host.h"
#include "movie/JotRelocate.h"
#include "sdk_memory.h"

namespace jotactions_test {

using Context = JotActionInterpreter::LocalContextT;

// Scripts reach this handler by writing "op 0x01", so the number here has to match the text that
// Result appends and that some tests write out themselves.
constexpr u8 kProbe = 0x01;   // notes the top of the stack (its type and text) and how many values are above the base

// A record with type 0 and empty text stands both for an empty body stack and, in Result, for a
// probe that never ran.
struct Noted {
    u32         type;        // 0: nothing above the base
    std::string text;
    u32         above;
};

// The probe and the host's trace are plain functions with no access to the fixture, so what they
// record is kept here and the tests read it afterwards.
struct Seen {
    std::vector<Noted>       probes;
    std::vector<std::string> traces;      // the lines the host's Trace got
    std::vector<std::string> formats;
};
// The static outlives each test, which is why SetUp assigns a fresh Seen before anything runs.
Seen& TheSeen()
{
    static Seen seen;
    return seen;
}

// Reads the top without popping it, so a script may hold several probes and carry on with its
// stack unchanged.
void Probe(JotActionInterpreter& interpreter, Context&)
{
    // The count is relative to the running body's base. A probe inside a called function therefore
    // reports 0 when only its caller's values are on the stack.
    Noted noted{0, "", interpreter.Values().Count() - interpreter.StackBase()};
    if (noted.above) {
        JotValue* top = interpreter.Values().Top();
        noted.type = top->GetType();
        JotNativeString text;
        top->toString(text);
        noted.text = text.c_str();
    }
    TheSeen().probes.push_back(noted);
}

// Keeps the format apart from the finished line, so that a test can check how the text was passed
// as well as what it says. Lines longer than 511 characters are cut by vsnprintf.
void HostTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char line[512];
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    TheSeen().formats.push_back(format);
    TheSeen().traces.push_back(line);
}

// Gives every test a level 0 that can run scripts. Run turns action text into a loaded movie and
// executes its first frame, and Result does the same with a probe at the end. What a script stores
// on the level or its sprites stays there for later runs of the same test.
class Actions : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        TheSeen() = Seen();
        gJotCallbacks.Trace = HostTrace;
        JotActionInterpreter::SetHandler(kProbe, Probe);
        interpreter = JotGetInterpreter();
        level = static_cast<JotCIH*>(JotGetLevel(0));
        // The level gets an instance and the movie type before any script runs, because the
        // scripts act on its timeline, its display list and its members.
        level->SetData(JotCharacterInst::Create(9));
        level->SetType(kJotTypeMovie);
        records = std::make_unique<jottest::CharacterRecords>();
    }
    void TearDown() override
    {
        // The image is given back while Jot is still up. The character records go only after the
        // shutdown, since instances placed from them refer to them until then.
        Unload();
        JotActionInterpreter::SetHandler(kProbe, nullptr);
        JotShutdown(0);
        records.reset();
        jottest::PlayerTest::TearDown();
    }

    // Runs `actions` (one action a line) as the first frame's script of a movie on the level's root.
    void Run(const std::string& actions)
    {
        // A test may call Run many times. Dropping the previous image first means at most one is
        // loaded, and leaves image null if the parse below fails.
        Unload();
        parsed = jotsource::Parsed();
        const std::string text = "movie\n  frame\n    actions\n" + actions + "\n    end\n  end\nend\n";
        std::string problem;
        // A failed ASSERT leaves only Run, not the calling test. Result then notices the missing
        // probe.
        ASSERT_TRUE(jotsource::Parse(text, &parsed, &problem)) << problem;
        files = jotsource::WriteMovie(parsed.source);
        imageSize = u32(files.image.size());
        // Relocation changes the image in place and Unload frees it with JotFree, so the movie is
        // copied out of the vector into memory from JotAlloc.
        image = static_cast<u8*>(JotAlloc(imageSize));
        std::memcpy(image, files.image.data(), imageSize);
        // These items point into files.constFile. As files is a member and not a local, the bytes
        // stay valid until the next Run writes a new movie, which happens after Unload.
        const JotConstItems items{files.constFile.data(), u32(files.constFile.size()), files.at.itemTable};
        JotRelocateMovie(image, imageSize, files.at.movieRecord, items, 1);
        interpreter->SetHostImage(image, imageSize);
        interpreter->runStream(image + files.at.streams.at(0), level);
    }
    void Unload()
    {
        // A null image means that nothing is loaded, so Unload can be called before the first Run,
        // twice in a row, or after a failed parse.
        if (image) {
            JotUnrelocateMovie(image, imageSize, files.at.movieRecord);
            JotFree(image);
        }
        image = nullptr;
    }
public:
    // The probe after `actions`: the top's type and text.
    Noted Result(const std::string& actions)
    {
        // Only the probes are cleared. Traces gathered by earlier runs stay.
        TheSeen().probes.clear();
        Run(actions + "\nop 0x01");
        // Exactly one probe is expected, the appended one, so the actions passed in must not
        // contain an "op 0x01" of their own.
        EXPECT_EQ(TheSeen().probes.size(), 1u) << actions;
        // The empty record keeps a failed run from calling back() on an empty vector; the caller's
        // checks then fail in the usual way.
        return TheSeen().probes.empty() ? Noted{0, "", 0} : TheSeen().probes.back();
    }
protected:
    // Places the sprite straight on the level's display list, without a script. Scripts then find
    // it by its name, as in push "clip" followed by getVariable.
    JotCIH* PlaceSprite(s32 depth, const char* name)
    {
        // JotPlaceArgs takes the name by address, so this string has to live until JotPlace
        // returns.
        const JotNativeString text(name);
        JotPlaceArgs args;
        args.depth = depth;
        args.character = records->Add(5);
        args.parent = level;
        args.name = &text;
        return JotPlace(*level->Data()->DisplayList(), nullptr, args);
    }

    JotActionInterpreter*                      interpreter = nullptr;
    JotCIH*                                    level = nullptr;
    // Owns the records that PlaceSprite hands to the instances, and so must outlast them.
    std::unique_ptr<jottest::CharacterRecords> records;
    jotsource::Parsed                          parsed;
    jotmovie::MovieFiles                       files;
    // The relocated copy that the interpreter runs from, owned by the fixture; null when no movie
    // is loaded.
    u8*                                        image = nullptr;
    u32                                        imageSize = 0;
};

// The expected top of the stack after the actions. For a number the text is compared by value, and
// for undefined it is ignored.
struct Case {
    int         version;
    const char* actions;
    u32         type;
    const char* text;
};

// The cases run in order on the same level, so an earlier case's variables are visible to later
// ones. The script version of the last case stays set on return.
void RunCases(Actions* test, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        JotSetScriptVersion(c.version);
        SCOPED_TRACE(std::string(c.actions) + " under version " + std::to_string(c.version));
        const Noted noted = test->Result(c.actions);
        EXPECT_EQ(noted.type, c.type);
        // Comparing the types first keeps std::stof from throwing on text that is no number when
        // the result has the wrong type; such a case falls through to the plain text comparison.
        if (c.type == kJotTypeNumber && noted.type == c.type) {
            EXPECT_FLOAT_EQ(std::stof(noted.text), std::stof(c.text));   // numbers print with six decimals
        } else if (c.type != kJotTypeUndefined) {
            EXPECT_EQ(noted.text, c.text);
        }
    }
}

constexpr u32 kInt = kJotTypeInteger, kNum = kJotTypeNumber, kBool = kJotTypeBoolean, kStr = kJotTypeString,
              kUndef = kJotTypeUndefined;

// The value pushed last is the right operand, so 7 2 divide gives 3.5, a number even though both
// operands are integers. Modulo keeps the sign of the dividend: -7 by 3 leaves -1. One number or
// string operand is enough to make the result a number.
TEST_F(Actions, ArithmeticWrapsIntegersAndGivesUndefinedForZeroDivisors)
{
    // The wraps follow 32-bit arithmetic: -2147483648 - 1 comes round to 2147483647, and 65536 *
    // 65536 is 2^32, whose low 32 bits are 0. Undefined spoils the result under version 7 but
    // counts as 0 under version 6, so undefined + 1 gives 1 there.
    RunCases(this, {
        {6, "push -2147483648 1\nsubtract", kInt, "2147483647"},
        {6, "push 2147483647 1\nadd", kInt, "-2147483648"},
        {6, "push 65536 65536\nmultiply", kInt, "0"},
        {6, "push 7 2\ndivide", kNum, "3.5"},
        {6, "push -7 3\nmodulo", kNum, "-1"},
        {6, "push 7 2.5\nmodulo", kNum, "2"},
        {6, "push 1 0\ndivide", kUndef, "undefined"},
        {6, "push 1 0\nmodulo", kUndef, "undefined"},
        {6, "push 1 1.0\nadd", kNum, "2"},
        {6, "push 5 \"3\"\nsubtract", kNum, "2"},
        {7, "push undefined 1\nadd", kUndef, "undefined"},
        {6, "push undefined 1\nadd", kNum, "1"},
        {7, "push 2 undefined\nmultiply", kUndef, "undefined"},
    });
}

// 1.0 and 1.0009 differ by 0.0009 and count as equal, while 1.0011 lies 0.0011 away and does not.
// For less, the first value pushed is the left side, so 1 2 asks whether 1 < 2.
TEST_F(Actions, ComparisonsTolerateAThousandthAndFollowTheVersion)
{
    RunCases(this, {
        {6, "push 1.0 1.0009\nequals", kBool, "true"},
        {6, "push 1.0 1.0011\nequals", kBool, "false"},
        {6, "push 1 2\nequals", kBool, "false"},
        {6, "push 2 2\nequals", kBool, "true"},
        {6, "push 1 2\nless", kBool, "true"},
        {6, "push 2 1\nless", kBool, "false"},
        {6, "push 1.5 0.5\nless", kBool, "false"},
        {6, "push 3 0\nand", kBool, "false"},
        {6, "push 3 0\nor", kBool, "true"},
        {6, "push 0.0 0\nor", kBool, "false"},
        {7, "push undefined 0\nless", kUndef, "undefined"},
        {6, "push 0\nnot", kBool, "true"},
        {7, "push undefined\ntoInteger", kUndef, "undefined"},
        {6, "push 2.7\ntoInteger", kInt, "2"},
    });
}

// stringExtract takes the text, a 1-based start and a count. Start 2 with count 3 picks "ell" out
// of "hello". A start of 0 acts like 1, a count of -1 takes the rest, and a count past the end is
// cut short.
TEST_F(Actions, StringActions)
{
    // For asciiToChar only the low byte matters: 321 - 256 = 65, which is "A". Undefined adds no
    // text under version 6 and the word "undefined" under version 7. Comparing two undefined
    // values gives true, but a string against undefined gives undefined.
    RunCases(this, {
        {6, "push \"hello\" 2 3\nstringExtract", kStr, "ell"},
        {6, "push \"hello\" 2 -1\nstringExtract", kStr, "ello"},
        {6, "push \"hello\" 0 3\nstringExtract", kStr, "hel"},
        {6, "push \"hello\" 9 3\nstringExtract", kStr, ""},
        {6, "push \"hello\" 4 30\nstringExtract", kStr, "lo"},
        {6, "push \"hello\" 1 0\nstringExtract", kStr, ""},
        // The start's step back to 0-based wraps as the console's 32-bit arithmetic does: past the end.
        {6, "push \"hello\" -2147483648 3\nstringExtract", kStr, ""},
        {7, "push \"a\" undefined\nstringAdd", kStr, "aundefined"},
        {6, "push \"a\" undefined\nstringAdd", kStr, "a"},
        {6, "push \"a\" 12\nstringAdd", kStr, "a12"},
        {6, "push \"hello\"\nstringLength", kInt, "5"},
        {6, "push \"ab\" \"ab\"\nstringEquals", kBool, "true"},
        {6, "push \"ab\" \"abc\"\nstringEquals", kBool, "false"},
        {7, "push undefined undefined\nstringEquals", kBool, "true"},
        {7, "push \"a\" undefined\nstringEquals", kUndef, "undefined"},
        {6, "push 321\nasciiToChar", kStr, "A"},
        {6, "push undefined\nasciiToChar", kUndef, "undefined"},
    });
}

// The result is random, so only its type and range can be checked: fifty draws with a maximum of
// 10 must each land in 0 to 9.
TEST_F(Actions, RandomNumbersStayBelowTheMaximum)
{
    JotSetScriptVersion(6);
    // An undefined maximum gives the integer 0, not undefined.
    Noted noted = Result("push undefined\nrandomNumber");
    EXPECT_EQ(noted.type, kInt);
    EXPECT_EQ(noted.text, "0");
    for (int i = 0; i < 50; ++i) {
        noted = Result("push 10\nrandomNumber");
        // The type is asserted before std::stoi, which would throw on text that is no integer.
        ASSERT_EQ(noted.type, kInt);
        const int v = std::stoi(noted.text);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 10);
    }
}

TEST_F(Actions, TypeOfNamesTheKinds)
{
    JotSetScriptVersion(6);
    PlaceSprite(1, "clip");
    // These values go straight into the level's members, which is where getVariable finds them by
    // name.
    level->GetNativeHash()->Set(JotNativeString("plain"), JotObject::Create());
    level->GetNativeHash()->Set(JotNativeString("maths"), JotGetMathObject());
    level->GetNativeHash()->Set(JotNativeString("f"), JotGetGlobalFunction(kJotGlobalEscape));
    // The type name follows the kind of value, not its C++ class alone: integers and numbers are
    // both "number", and the Math object gives an empty string. A level that does not resolve
    // reads as undefined.
    RunCases(this, {
        {6, "push 1\ntypeOf", kStr, "number"},
        {6, "push 1.5\ntypeOf", kStr, "number"},
        {6, "push true\ntypeOf", kStr, "boolean"},
        {6, "push \"x\"\ntypeOf", kStr, "string"},
        {6, "push undefined\ntypeOf", kStr, "undefined"},
        {6, "push \"clip\"\ngetVariable\ntypeOf", kStr, "movieclip"},
        {6, "push \"plain\"\ngetVariable\ntypeOf", kStr, "object"},
        {6, "push \"maths\"\ngetVariable\ntypeOf", kStr, ""},
        {6, "push \"f\"\ngetVariable\ntypeOf", kStr, "function"},
        {6, "push \"_level3\"\ngetVariable\ntypeOf", kStr, "undefined"},
    });
}

TEST_F(Actions, TraceHandsTheHostOneLine)
{
    JotSetScriptVersion(6);
    Run("push 12\ntrace\npush \"a\" \"b\"\nstringAdd\ntrace");
    // Two trace actions must give two host calls. The check is an ASSERT because the lines below
    // index both entries.
    ASSERT_EQ(TheSeen().traces.size(), 2u);
    // The script's text arrives as an argument to "%s" and not as the format itself, so a percent
    // sign in it cannot be taken for a conversion.
    EXPECT_EQ(TheSeen().formats[0], "%s");
    EXPECT_EQ(TheSeen().traces[0], "JotTrace: 12\n");
    EXPECT_EQ(TheSeen().traces[1], "JotTrace: ab\n");
    JotSetScriptVersion(7);
    // Run leaves the earlier lines in place, so the new one is read with back().
    Run("push undefined\ntrace");
    EXPECT_EQ(TheSeen().traces.back(), "JotTrace: undefined\n");
}

TEST_F(Actions, VariablesAndPropertiesGoThroughTheInstances)
{
    JotSetScriptVersion(6);
    JotCIH* clip = PlaceSprite(1, "clip");
    // setProperty takes the target, the property number and the value, in that order. Property 0
    // lands in Matrix()[4], and the value written through property 10 is read back as property 6.
    Run("push \"n\" 5\nsetVariable\npush \"clip\" 0 40\nsetProperty\npush \"clip\" 10 30\nsetProperty");
    EXPECT_EQ(level->GetNativeHash()->Lookup(JotNativeString("n"))->toInteger(), 5);
    EXPECT_EQ(clip->Matrix()[4], 40.0f);
    EXPECT_NEAR(clip->GetProperty(6), 30.0f, 1e-4);
    // The first cases depend on the Run above: n and the clip's position live on the instances and
    // outlast the unloaded movie. Getting an unknown target's property or the variable named by
    // undefined gives undefined.
    RunCases(this, {
        {6, "push \"n\"\ngetVariable", kInt, "5"},
        {6, "push \"clip\" 0\ngetProperty", kNum, "40"},
        {6, "push \"clip\" 13\ngetProperty", kStr, "clip"},
        {6, "push \"clip\" 22\ngetProperty", kUndef, "undefined"},
        {6, "push \"nothing\" 0\ngetProperty", kUndef, "undefined"},
        {6, "push undefined\ngetVariable", kUndef, "undefined"},
    });
    Run("push \"clip\" 99 1\nsetProperty");   // no such property: nothing changes
    EXPECT_EQ(clip->Matrix()[4], 40.0f);
    // The unknown number must not end up as an ordinary member named "99" either.
    EXPECT_EQ(clip->GetNativeHash()->Lookup(JotNativeString("99")), nullptr);
}

TEST_F(Actions, PlayAndStopSetThePlayingFlag)
{
    // The fixture gave the level a movie instance, whose data is a timeline, so the cast holds.
    JotTimelineInst* timeline = static_cast<JotTimelineInst*>(level->Data());
    Run("stop");
    EXPECT_FALSE(timeline->flags & kJotTimelinePlaying);
    Run("play");
    EXPECT_TRUE(timeline->flags & kJotTimelinePlaying);
    // toggleQuality and stopSounds come first so that the cleared flag also shows that the stream
    // ran on past them to stop.
    Run("toggleQuality\nstopSounds\nstop");
    EXPECT_FALSE(timeline->flags & kJotTimelinePlaying);

    // Play follows the target override; Stop always acts on the target.
    JotCIH* clip = PlaceSprite(1, "clip");
    JotTimelineInst* clipTimeline = static_cast<JotTimelineInst*>(clip->Data());
    // The flag is cleared by hand so that the play below has something to change.
    clipTimeline->flags &= ~kJotTimelinePlaying;
    Run("push \"clip\"\nsetTarget2\nplay");
    EXPECT_TRUE(clipTimeline->flags & kJotTimelinePlaying);
    // The level was stopped by the earlier run and must stay so, because the play went to the
    // clip.
    EXPECT_FALSE(timeline->flags & kJotTimelinePlaying);
    // With both timelines playing, the next stop shows which one it reaches: the level, although
    // the target is set to the clip.
    timeline->flags |= kJotTimelinePlaying;
    Run("push \"clip\"\nsetTarget2\nstop");
    EXPECT_FALSE(timeline->flags & kJotTimelinePlaying);
    EXPECT_TRUE(clipTimeline->flags & kJotTimelinePlaying);
}

TEST_F(Actions, MembersAndVariablesAreDefinedAndDeleted)
{
    JotSetScriptVersion(6);
    JotCIH* clip = PlaceSprite(1, "clip");
    JotNativeHash* members = level->GetNativeHash();
    // Outside a function the local definitions land among the level's own members, which is why
    // they can be looked up there. defineLocal2 takes only a name and gives it undefined.
    Run("push \"a\" 1\nsetVariable\npush \"b\" 2\nsetVariable\npush \"d\" 4\ndefineLocal\npush \"e\"\ndefineLocal2");
    EXPECT_EQ(members->Lookup(JotNativeString("d"))->toInteger(), 4);
    // Lookup gives null for a missing member, so this tells a member that exists with the value
    // undefined from one that was never defined.
    ASSERT_NE(members->Lookup(JotNativeString("e")), nullptr);
    EXPECT_TRUE(members->Lookup(JotNativeString("e"))->IsUndefined());
    Run("push \"d\"\ndefineLocal2");   // already defined: kept
    EXPECT_EQ(members->Lookup(JotNativeString("d"))->toInteger(), 4);

    // delete2 takes a name alone, while delete below takes an object and then a name. Both leave
    // the integer 1.
    RunCases(this, {{6, "push \"a\"\ndelete2", kInt, "1"}});
    EXPECT_EQ(members->Lookup(JotNativeString("a")), nullptr);
    clip->GetNativeHash()->Set(JotNativeString("m"), JotInteger::Create(3));
    RunCases(this, {{6, "push \"clip\"\ngetVariable\npush \"m\"\ndelete", kInt, "1"},
                    {6, "push 5 \"m\"\ndelete", kInt, "1"}});   // 5 is no object: nothing removed
    EXPECT_EQ(clip->GetNativeHash()->Lookup(JotNativeString("m")), nullptr);
    // Deleting a and m must leave the neighbouring member b alone.
    EXPECT_EQ(members->Lookup(JotNativeString("b"))->toInteger(), 2);
}

// initObject takes name and value pairs with their count on top. newObject takes the arguments,
// their count and the class name on top. Arguments are read from the top down, so "b" "a" 2
// "Array" builds a,b. Undefined elements print as nothing: a length of 3 shows as two commas.
TEST_F(Actions, ObjectsAreMadeWithTheirMembers)
{
    JotSetScriptVersion(6);
    // The names "o" and "p" are pushed first and lie under the operands. Each is still there when
    // its object is ready, which leaves the name and value that setVariable needs.
    Run("push \"o\" \"x\" 1 \"y\" \"two\" 2\ninitObject\nsetVariable\npush \"p\" 0 \"Object\"\nnewObject\nsetVariable");
    JotValue* o = level->GetNativeHash()->Lookup(JotNativeString("o"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetType(), u32(kJotTypeObject));
    EXPECT_EQ(o->GetNativeHash()->Lookup(JotNativeString("x"))->toInteger(), 1);
    JotNativeString text;
    o->GetNativeHash()->Lookup(JotNativeString("y"))->toString(text);
    EXPECT_STREQ(text.c_str(), "two");
    JotValue* p = level->GetNativeHash()->Lookup(JotNativeString("p"));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsObject());
    // A count beyond what the stack holds sets the pairs that are there and pops nothing.
    RunCases(this, {{6, "push \"c\" \"b\" \"a\" 3\ninitArray", kJotTypeArray, "a,b,c"},
                    {6, "push \"c\" \"b\" \"a\" 3\ninitArray\ntypeOf", kStr, "object"},
                    {6, "push 1 5\ninitArray", kJotTypeArray, "1,,,,"},
                    {6, "push 0\ninitArray", kJotTypeArray, ""}});
    // new Array: one whole non-negative argument is the length; any other arguments are the elements.
    RunCases(this, {{6, "push 3 1 \"Array\"\nnewObject", kJotTypeArray, ",,"},
                    {6, "push 2.5 1 \"Array\"\nnewObject", kJotTypeArray, "2.500000"},
                    {6, "push 0 1 \"Array\"\nnewObject", kJotTypeArray, ""},
                    {6, "push -1 1 \"Array\"\nnewObject", kJotTypeArray, "-1"},
                    {6, "push 16385 1 \"Array\"\nnewObject", kJotTypeArray, ""},   // past the bound
                    {6, "push \"b\" \"a\" 2 \"Array\"\nnewObject", kJotTypeArray, "a,b"},
                    {6, "push 0 \"Array\"\nnewObject", kJotTypeArray, ""},
                    {6, "push \"below\" 0 \"Array\"\nnewObject\npop", kStr, "below"},
                    {6, "push 0 \"MovieClip\"\nnewObject\ntypeOf", kStr, ""}});
    // new String wraps the text of its only argument; with any other count the text is empty.
    RunCases(this, {{6, "push 12 1 \"String\"\nnewObject", kJotTypeStringObject, "12"},
                    {6, "push 12 1 \"String\"\nnewObject\ntypeOf", kStr, "string"},
                    {6, "push 12 1 \"String\"\nnewObject\npush \"length\"\ngetMember", kInt, "2"},
                    {6, "push 1 2 2 \"String\"\nnewObject", kJotTypeStringObject, ""},
                    {6, "push 0 \"String\"\nnewObject", kJotTypeStringObject, ""}});
    // The count of 40 exceeds the single pair present and an object still results. A class name
    // that is not known gives undefined.
    RunCases(this, {{6, "push \"k\" 1 40\ninitObject\ntypeOf", kStr, "object"},
                    {6, "push 0 \"NoSuchClass\"\nnewObject", kUndef, ""}});
}

TEST_F(Actions, TargetsAreSetAndInstancesRemoved)
{
    JotSetScriptVersion(6);
    JotCIH* clip = PlaceSprite(1, "clip");
    // The first variable lands on the clip and, once the target has been set back, the second
    // lands on the level.
    Run("push \"clip\"\nsetTarget2\npush \"inside\" 7\nsetVariable\npush \"\"\nsetTarget2\npush \"outside\" 8\nsetVariable");
    EXPECT_EQ(clip->GetNativeHash()->Lookup(JotNativeString("inside"))->toInteger(), 7);
    EXPECT_EQ(level->GetNativeHash()->Lookup(JotNativeString("outside"))->toInteger(), 8);
    EXPECT_EQ(level->GetNativeHash()->Lookup(JotNativeString("inside")), nullptr);
    // A name that finds nothing and an undefined value both leave the display list as it was.
    Run("push \"nothing\"\nremoveSprite\npush undefined\nremoveSprite");
    EXPECT_EQ(level->Data()->DisplayList()->State()->First(), clip);
    Run("push \"clip\"\nremoveSprite");
    EXPECT_EQ(level->Data()->DisplayList()->State()->First(), nullptr);
}

// A body's pops and reads never reach its caller's values: what lies below its base reads undefined.
TEST_F(Actions, PopsStopAtTheRunsBase)
{
    JotSetScriptVersion(6);
    // This test runs several probes through Run directly, so it has to clear the list that Result
    // would otherwise clear.
    TheSeen().probes.clear();
    // Two probes sit in the body of f and one in the caller. The caller's pop removes the call's
    // result, so the last probe should find "kept" alone.
    Run("push \"kept\"\nfunction f\npop\npop\nop 0x01\npush 1\nadd\nop 0x01\nendfunction\n"
        "push 0 \"f\"\ncallFunction\npop\nop 0x01");
    ASSERT_EQ(TheSeen().probes.size(), 3u);
    EXPECT_EQ(TheSeen().probes[0].above, 0u);            // nothing above the body's base: the pops did nothing
    // Add with one value in the body reads undefined below it and pops nothing: the integer stays under the
    // number 1.
    EXPECT_EQ(TheSeen().probes[1].above, 2u);
    // Under version 6 the undefined operand counts as 0, so the sum is a number and not an
    // integer.
    EXPECT_EQ(TheSeen().probes[1].type, u32(kJotTypeNumber));
    EXPECT_EQ(TheSeen().probes[2].above, 1u);            // the caller's value outlived the body
    EXPECT_EQ(TheSeen().probes[2].text, "kept");
}


TEST_F(Actions, CloneSpriteCopiesTheInstanceInItsParent)
{
    JotSetScriptVersion(6);
    JotCIH* clip = PlaceSprite(1, "clip");
    // The entries that matter have distinct values, so a copy that swaps or drops one of them
    // fails the loops below.
    const float matrix[6] = {2, 0, 0, 3, 40, 50};
    const float colour[8] = {0.5f, 1, 1, 1, 10, 0, 0, 0};
    clip->SetMatrix(matrix);
    clip->SetColourTransform(colour);
    TheSeen().probes.clear();
    // cloneSprite takes the source, the new name and the depth, deepest first; "kept" lies beneath
    // them to show that nothing more is popped.
    Run("push \"kept\" \"clip\" \"copy\" 16389\ncloneSprite\nop 0x01");
    ASSERT_EQ(TheSeen().probes.size(), 1u);
    EXPECT_EQ(TheSeen().probes[0].above, 1u);   // the three operands went
    EXPECT_EQ(TheSeen().probes[0].text, "kept");
    JotValue* found = level->GetNativeHash()->Lookup(JotNativeString("copy"));
    ASSERT_NE(found, nullptr);
    // Asserted before the cast, which is valid only for an instance.
    ASSERT_TRUE(found->IsInstance());
    JotCIH* copy = static_cast<JotCIH*>(found);
    EXPECT_NE(copy, clip);
    EXPECT_EQ(copy->Parent(), level);
    EXPECT_EQ(copy->Depth(), 16389);
    EXPECT_EQ(copy->Data()->character, clip->Data()->character);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(copy->Matrix()[i], matrix[i]) << i;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(copy->ColourTransform()[i], colour[i]) << i;
    EXPECT_EQ(static_cast<JotTimelineInst*>(copy->Data())->currentFrame, 0);   // its first update ran

    // The same depth again replaces what is there; values that designate no instance with a parent do nothing.
    Run("push \"clip\" \"again\" 16389\ncloneSprite\npush \"nothing\" \"x\" 3\ncloneSprite\n"
        "push \"/\" \"y\" 4\ncloneSprite\npush undefined \"z\" 5\ncloneSprite");
    // Each remaining entry must be the clip or sit at depth 16389. A count of 2 then shows that
    // "again" took the place of "copy" and did not join it.
    u32 count = 0;
    for (JotCIH* i = level->Data()->DisplayList()->State()->First(); i; i = i->Next()) {
        ++count;
        EXPECT_TRUE(i == clip || i->Depth() == 16389);
    }
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(level->GetNativeHash()->Lookup(JotNativeString("again"))->GetType(), u32(kJotTypeSprite));
    // None of the three failed clones may leave a name behind. The target "/" does resolve, but to
    // the level, which has no parent to hold a copy.
    for (const char* name : {"x", "y", "z"})
        EXPECT_EQ(level->GetNativeHash()->Lookup(JotNativeString(name)), nullptr) << name;
}

// A lock that is no integer keeps the grab offset; an integer one pins the instance to the pointer. An
// integer third value says four constraint values lie below (left deepest).
TEST_F(Actions, StartDragMovieSetsTheDragRecord)
{
    JotSetScriptVersion(6);
    JotCIH* clip = PlaceSprite(1, "clip");
    const float matrix[6] = {1, 0, 0, 1, 10, 20};
    clip->SetMatrix(matrix);
    JotAnimationPoolData* player = JotGetPlayerObject();
    // The pointer is set at 50, 70 and the clip stands at 10, 20, so an unlocked drag must store
    // the offset 40, 50.
    player->SetPointer(50, 70);
    // Taken before any drag, so the checks below can tell exactly which references the drag record
    // adds and gives back.
    const u32 references = clip->GetRefCount();
    struct Case {
        const char* actions;
        float       offsetX, offsetY, left, top, right, bottom;
    };
    // From the top down the operands are the target, the lock, the constraint flag and, if that is
    // an integer, bottom, right, top and left. The type of the lock decides and not its value: the
    // integer 0 still pins, while the boolean false keeps the offset. An unconstrained drag stores
    // -9999 on all four sides.
    const Case cases[] = {
        {"push \"kept\" false true \"clip\"\nstartDrag", 40, 50, -9999, -9999, -9999, -9999},
        {"push \"kept\" false 1 \"clip\"\nstartDrag", 0, 0, -9999, -9999, -9999, -9999},
        {"push \"kept\" 1 2 3 4 1 0 \"clip\"\nstartDrag", 0, 0, 1, 2, 3, 4},
        {"push \"kept\" 1 2 3 4 1 false \"clip\"\nstartDrag", 40, 50, 1, 2, 3, 4},
        {"push \"kept\" 1.0 true \"clip\"\nstartDrag", 40, 50, -9999, -9999, -9999, -9999},   // a number is no integer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actions);
        const Noted noted = Result(c.actions);
        EXPECT_EQ(noted.above, 1u);
        EXPECT_EQ(noted.text, "kept");
        EXPECT_EQ(player->DragTarget(), clip);
        EXPECT_EQ(clip->GetRefCount(), references + 1);   // one reference, the previous target's released
        const JotDragRecord& drag = player->Drag();
        EXPECT_EQ(drag.offsetX, c.offsetX);
        EXPECT_EQ(drag.offsetY, c.offsetY);
        EXPECT_EQ(drag.left, c.left);
        EXPECT_EQ(drag.top, c.top);
        EXPECT_EQ(drag.right, c.right);
        EXPECT_EQ(drag.bottom, c.bottom);
    }
    Run("stopDrag");
    // With no drag under way the target is the undefined value and not a null pointer.
    EXPECT_EQ(player->DragTarget(), JotUndefined());
    EXPECT_EQ(clip->GetRefCount(), references);
    // A removed instance that is still the drag target stays alive until the drag stops.
    Run("push false true \"clip\"\nstartDrag\npush \"clip\"\nremoveSprite");
    EXPECT_EQ(player->DragTarget(), clip);
    // The instance has been taken off the stage, yet the pointer may still be read because the
    // drag holds it.
    EXPECT_FALSE(clip->IsDefined());
    // The collection runs while the drag is the holder, and the stop then releases the target.
    // After that the clip may be gone, so it is not touched again.
    JotCollectGarbage();
    Run("stopDrag");
    EXPECT_EQ(player->DragTarget(), JotUndefined());
}

TEST_F(Actions, CallFunctionTakesAnArraysFirstElement)
{
    JotSetScriptVersion(6);
    // The array's first element may be a function or the name of one. With "x" 1 below the array,
    // g receives "x" as its argument a. An empty array calls nothing and gives undefined.
    RunCases(this, {
        {6, "function f\npush 7\nreturn\nendfunction\npush 0 \"f\"\ngetVariable\npush 1\ninitArray\ncallFunction", kInt, "7"},
        {6, "function f\npush 7\nreturn\nendfunction\npush 0 \"f\" 1\ninitArray\ncallFunction", kInt, "7"},
        {6, "push 0 0\ninitArray\ncallFunction", kUndef, ""},
        {6, "function g a\npush \"a\"\ngetVariable\nreturn\nendfunction\npush \"x\" 1 \"g\" 1\ninitArray\ncallFunction", kStr, "x"},
    });
}
// One push handles its items from left to right, so popping 3.5 and "two" uncovers the 1.
TEST_F(Actions, PushResolvesConstantsAndRegisters)
{
    // Without a constant pool or a stored register the references read undefined; plain items push themselves.
    RunCases(this, {
        {6, "push c:0", kUndef, ""},
        {6, "push c:7", kUndef, ""},
        {6, "push r:2", kUndef, ""},
        {6, "push 1 \"two\" 3.5\npop\npop", kInt, "1"},
        {6, "push true", kBool, "true"},
    });
}

}   // namespace jotactions_test
