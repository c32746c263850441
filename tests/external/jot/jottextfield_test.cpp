// Text fields run by the player from movies written in the movie source: the binding to a timeline's
// variable, the TextField members scripts read and write, the layout handed to the test host's
// CreateTextRender (jot_render_host.h) and drawn through RenderText, the release of every render, and the
// format methods.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JotCharacterInst.h"
#include "JotRender.h"
#include "JotTextField.h"
#include "JotTextFormat.h"
#include "JotValue.h"
#include "jot_render_host.h"
#include "jot_script_run.h"
#include "jot_stage.h"

namespace jottextfield_test {

using jotdraw::Call;
constexpr u32 kBool = kJotTypeBoolean, kStr = kJotTypeString, kUndef = kJotTypeUndefined;
constexpr u32 kInt = kJotTypeInteger, kNum = kJotTypeNumber;

// titled: bound to "title"; keyed: a "$" name; plain (a and b): one character, multiline on; empty: no text.
const char* const kFields = R"(
text titled
  bounds 0 0 100 20
  initial "Start"
  variable title
end
text keyed
  bounds 0 0 100 20
  initial "unused"
  variable $TITLE
end
text plain
  bounds 10 20 110 40
  initial "abc"
  multiline 1
end
text empty
  bounds 5 6 100 20
end
text inner
  bounds 0 0 50 10
  initial "Inside"
  variable innerText
end
sprite box
  frame
    place 1 inner name inner
  end
end
movie
  frame
    place 1 titled name titled
    place 2 keyed name keyed
    place 3 plain name a
    place 4 plain name b
    place 5 empty name empty
    place 6 box name box
  end
end
)";

// Fixture with the movie of kFields shown anew at root for each test. Scripts run on root, the
// fields are read straight from the C++ side, and the recorder notes what the player asks of the
// drawing host. Many tests put kJotTextLaidOut into a field's change word first, so that the exact
// word found afterwards comes from the one step under test.
class TextFields : public jotscript::ScriptTest {
protected:
    void SetUp() override
    {
        jotscript::ScriptTest::SetUp();
        jotdraw::InstallDrawing();
        gJotCallbacks.Trace = jotscript::HostTrace;
        JotSetScriptVersion(6);
        jotsource::Parsed parsed;
        std::string problem;
        ASSERT_TRUE(jotsource::Parse(kFields, &parsed, &problem)) << problem;
        root = jotstage::Show(jotsource::WriteMovie(parsed.source), 1, &problem);
        ASSERT_NE(root, nullptr) << problem;
        // Field and Instance use what Find answers without a check of their own, so a name that
        // failed to place stops the test here instead of at a null pointer later. The box's inner
        // field is not in this list.
        for (const char* name : {"titled", "keyed", "a", "b", "empty", "box"})
            ASSERT_NE(jotdraw::Find(root, name), nullptr) << name;
        // Only the calls are emptied, so that tests count the drawing they cause themselves.
        // Requests() is left as it is.
        Calls().clear();
    }
    void TearDown() override
    {
        JotSetScriptVersion(6);
        jotscript::ScriptTest::TearDown();
    }

    static std::vector<Call>& Calls() { return jotdraw::TheRecorder().calls; }
    // A reference to the recorder's own vector. A pointer to one of its elements goes stale when a
    // later layout appends a request, so tests finish with such a pointer before they render
    // again.
    static std::vector<jotdraw::TextRequestSeen>& Requests() { return jotdraw::TheRecorder().requests; }
    // The cast is unchecked: the name has to be that of a text field, not of box. Find also
    // reaches into sprites, since inner is looked up this way too.
    JotTextFieldInst* Field(const char* name) { return static_cast<JotTextFieldInst*>(jotdraw::Find(root, name)->Data()); }
    JotCIH* Instance(const char* name) { return jotdraw::Find(root, name); }

    // Runs the actions on the movie's root; the probe's note of the value they leave.
    jotscript::Noted On(const std::string& actions)
    {
        // Emptied first, so that the note taken below belongs to this run and not to an earlier
        // one.
        jotscript::TheSeen().probes.clear();
        // Opcode 0x01 is the probe. It comes last, so the actions have to leave their value on the
        // stack for it.
        Run(actions + "\nop 0x01", root);
        EXPECT_EQ(jotscript::TheSeen().probes.size(), 1u) << actions;
        // The EXPECT above reports a wrong count but lets the test go on, so an empty list is
        // answered with a blank note: calling back() on an empty vector is undefined.
        return jotscript::TheSeen().probes.empty() ? jotscript::Noted{0, "", 0} : jotscript::TheSeen().probes.back();
    }
    // For actions that leave nothing to look at; no probe is appended, so there is no note to
    // read.
    void Do(const std::string& actions) { Run(actions, root); }
    // Actions that leave the member's value on the stack, ready for On to probe.
    static std::string Get(const char* field, const char* member)
    {
        return std::string("push \"") + field + "\"\ngetVariable\npush \"" + member + "\"\ngetMember";
    }
    // The item is pasted in as movie source, so a string has to bring its own quotes: "\"Mine\""
    // pushes text while "1" pushes a number.
    static std::string Set(const char* field, const char* member, const std::string& item)
    {
        return std::string("push \"") + field + "\"\ngetVariable\npush \"" + member + "\" " + item + "\nsetMember";
    }
    static std::string Text(const JotNativeString& s) { return s.c_str(); }

    // Set by SetUp. Scripts run on it, so a bare name such as a or box finds the instance placed
    // on the movie's own timeline.
    JotCIH* root = nullptr;
};

// The steps build on one another: title goes from "Start" to "Later" to "Mine", and the last check
// needs that "Mine" to be still there after the field has been bound elsewhere.
TEST_F(TextFields, ABoundFieldShowsItsVariableAndWritesItsTextBack)
{
    // Bound to an undefined variable: the initial text, which defines the variable.
    EXPECT_EQ(Text(Field("titled")->text), "Start");
    jotscript::Noted v = On("push \"title\"\ngetVariable");
    EXPECT_EQ(v.type, kStr);
    EXPECT_EQ(v.text, "Start");

    // A later assignment shows on the next read, and as a change of the text for the next layout.
    Field("titled")->change = kJotTextLaidOut;
    Do("push \"title\" \"Later\"\nsetVariable");
    v = On(Get("titled", "text"));
    EXPECT_EQ(v.text, "Later");
    // The whole word is compared, so no other change bit may be set beside this one.
    EXPECT_EQ(Field("titled")->change, u32(kJotTextFromVariable));

    // Setting the text to new text writes the variable; the same text again changes nothing.
    Field("titled")->change = kJotTextLaidOut;
    Do(Set("titled", "text", "\"Mine\""));
    EXPECT_EQ(On("push \"title\"\ngetVariable").text, "Mine");
    EXPECT_EQ(Field("titled")->change, u32(kJotTextChangedText));
    Field("titled")->change = kJotTextLaidOut;
    Do(Set("titled", "text", "\"Mine\""));
    // Had the equal text been taken as a change, the word would differ here and the next draw
    // would lay the field out for nothing.
    EXPECT_EQ(Field("titled")->change, u32(kJotTextLaidOut));

    // Bound again to a variable that is defined: its value, and the variable keeps it.
    Do("push \"other\" 42\nsetVariable");
    Do(Set("titled", "variable", "\"other\""));
    // The variable holds the number 42 and the field takes its text form. The value flows from
    // variable to field here, the opposite of the undefined variable at the top of the test.
    EXPECT_EQ(Text(Field("titled")->text), "42");
    // 0x204 is 4 | 0x200, the same word that a new text gives in the layout test.
    EXPECT_EQ(Field("titled")->change, 0x204u);
    EXPECT_EQ(On(Get("titled", "variable")).text, "other");
    // Binding to another variable leaves the former one alone, with the last text the field wrote
    // into it.
    EXPECT_EQ(On("push \"title\"\ngetVariable").text, "Mine");
}

TEST_F(TextFields, AFieldInsideASpriteBindsToTheSpritesVariable)
{
    JotCIH* box = Instance("box");
    // Looked up in the sprite's own hash and not by a script, so that a value found through some
    // other scope cannot pass for the binding.
    JotValue* bound = box->GetNativeHash()->Lookup(JotNativeString("innerText"));
    ASSERT_NE(bound, nullptr);
    JotNativeString text;
    bound->toString(text);
    EXPECT_EQ(Text(text), "Inside");
    // The counterpart of the lookup above: a field that bound to the movie instead of to the
    // sprite holding it would have defined the variable here.
    EXPECT_EQ(root->GetNativeHash()->Lookup(JotNativeString("innerText")), nullptr);
    // The assignment goes to the sprite's member and the field is not touched. The read below then
    // has to fetch the new value through the binding.
    Do("push \"box\"\ngetVariable\npush \"innerText\" \"Changed\"\nsetMember");
    EXPECT_EQ(On("push \"box\"\ngetVariable\npush \"inner\"\ngetMember\npush \"text\"\ngetMember").text, "Changed");
}

TEST_F(TextFields, ADollarNameShowsItselfAndNeverBinds)
{
    // The name itself is the text, although the character also has the initial text "unused".
    EXPECT_EQ(Text(Field("keyed")->text), "$TITLE");
    EXPECT_EQ(root->GetNativeHash()->Lookup(JotNativeString("$TITLE")), nullptr);
    Do(Set("keyed", "text", "\"typed\""));
    EXPECT_EQ(On(Get("keyed", "text")).text, "typed");   // no variable takes it back
    // Checked again because writing the text is the other moment at which a bound field defines
    // its variable.
    EXPECT_EQ(root->GetNativeHash()->Lookup(JotNativeString("$TITLE")), nullptr);
    EXPECT_EQ(On(Get("keyed", "variable")).text, "$TITLE");
    // A field without a variable name answers undefined, not an empty string.
    EXPECT_EQ(On(Get("a", "variable")).type, kUndef);
}

TEST_F(TextFields, AutoSizeTakesItsWordLowerCasedAndMarksEveryAssignment)
{
    // One assignment to autoSize: the mode the field starts in, the pushed item as movie source,
    // the word the member reads afterwards, and the exact change word.
    struct AutoSizeCase {
        s32         from;
        const char* word;
        const char* reads;
        u32         bits;
    };
    // Mode 3 reads "none" and mode 0 reads "left". A word that names no mode keeps the old one:
    // "yes" reads none from 3 and left from 0, yet both rows mark the field. The second bit
    // depends on the start: rows from mode 3 give 8, except "false", which gives 0x10 like the
    // rows from the other modes.
    const AutoSizeCase cases[] = {
        {3, "\"TRUE\"", "left", 4 | 8},  {3, "\"yes\"", "none", 4 | 8},   {0, "\"yes\"", "left", 4 | 0x10},
        {3, "\"Center\"", "center", 4 | 8}, {1, "\"none\"", "none", 4 | 0x10}, {3, "\"false\"", "none", 4 | 0x10},
        {2, "\"right\"", "right", 4 | 0x10}, {0, "false", "none", 4 | 0x10},
    };
    for (const AutoSizeCase& c : cases) {
        SCOPED_TRACE(c.word);
        // Written directly, so that a row does not depend on the mode the row before it left
        // behind.
        Field("a")->autoSize = c.from;
        Field("a")->change = kJotTextLaidOut;
        Do(Set("a", "autoSize", c.word));
        EXPECT_EQ(Field("a")->change, c.bits);
        const jotscript::Noted v = On(Get("a", "autoSize"));
        EXPECT_EQ(v.type, kStr);
        EXPECT_EQ(v.text, c.reads);
    }
}

TEST_F(TextFields, TheLayoutHandsTheFieldToTheHostAndDrawsWhatItAnswers)
{
    // The first draw of the fresh movie, in which the layout and the drawing both happen.
    JotRender();
    ASSERT_EQ(Requests().size(), 5u);   // titled, keyed, a, b and the box's inner have text; empty has none
    const jotdraw::TextRequestSeen* a = nullptr;
    // a and b come from one character and have the same bounds, so xmin 10 matches both; the test
    // for a null pointer keeps the first match.
    for (const jotdraw::TextRequestSeen& r : Requests())
        if (r.in.xmin == 10.0f && !a)
            a = &r;   // a is drawn before b
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text, "abc");
    EXPECT_FALSE(a->hasFont);
    EXPECT_EQ(a->in.ymin, 20.0f);
    EXPECT_EQ(a->in.xmax, 110.0f);
    EXPECT_EQ(a->in.ymax, 40.0f);
    EXPECT_EQ(a->in.autoSize, 3);
    EXPECT_EQ(a->in.multiline, 1u);
    EXPECT_EQ(a->in.wordWrap, 0u);
    EXPECT_EQ(a->in.change, kJotTextChangePlaced);
    // There was no render before this first layout, so none is handed over as the previous one.
    EXPECT_EQ(a->in.previous, nullptr);
    EXPECT_EQ(a->in.styleFlags, 0u);
    EXPECT_EQ(a->in.indent, -1);
    // The host gets colours with 0xFF in the top byte. Scripts read the same two colours without
    // it, as 16777215 (0xFFFFFF) and 0.
    EXPECT_EQ(a->in.backgroundColour, 0xFFFFFFFFu);
    EXPECT_EQ(a->in.borderColour, 0xFF000000u);
    // The pointer the host answered is kept as it came, and it is what the host gets back when the
    // render is released.
    EXPECT_EQ(Field("a")->render, a->answer);
    EXPECT_EQ(Field("a")->change, kJotTextLaidOut);
    // The recorder measures 10 for a character, so "abc" is 30 wide. The sizing test builds on the
    // same measure.
    EXPECT_EQ(Field("a")->textWidth, 30.0f);
    EXPECT_EQ(Field("a")->layoutValue, 0.5f);
    // The host was not asked for this field. The marker keeps render from being null, so a
    // laid-out field with no text differs from one whose render was released.
    EXPECT_EQ(Field("empty")->render, JotEmptyTextMarker());
    size_t texts = 0;
    for (const Call& c : Calls())
        texts += c.kind == Call::kText ? 1 : 0;
    EXPECT_EQ(texts, Requests().size());   // every laid-out field is drawn, the empty one is not

    // Laid out once: the next frame only draws. A new text releases the old render with the change word.
    const size_t before = Requests().size();
    // Taken before the text changes, because the next layout overwrites render.
    void* old = Field("a")->render;
    JotRender();
    EXPECT_EQ(Requests().size(), before);
    // Emptied so that the first kDestroyText found below is the one the new text causes.
    Calls().clear();
    Do(Set("a", "text", "\"abcd\""));
    JotRender();
    ASSERT_EQ(Requests().size(), before + 1);
    EXPECT_EQ(Requests().back().text, "abcd");
    EXPECT_EQ(Requests().back().in.change, 0x204u);
    EXPECT_EQ(Requests().back().in.previous, old);
    // An assertion, because the next two lines index the first element.
    ASSERT_FALSE(jotdraw::Only(Call::kDestroyText).empty());
    EXPECT_EQ(jotdraw::Only(Call::kDestroyText)[0].render, old);
    // The release carries the same word as the new request, so the host sees the reason for the
    // change in both calls.
    EXPECT_EQ(jotdraw::Only(Call::kDestroyText)[0].mode, 0x204);
}

TEST_F(TextFields, ASizedFieldKeepsItsReferenceEdgeWhenItsTextGrows)
{
    // The mode, a text longer than "abc", and how far the instance's x has to move when that text
    // replaces "abc".
    struct EdgeCase {
        const char* mode;
        const char* longer;
        float       moves;
    };
    // At 10 a character "abc" is 30 wide. "abcdef" is 60, so holding the right edge moves x by
    // -30. "abcde" is 50, so holding the centre moves x by half of the 20 gained, -10. Holding the
    // left edge moves nothing.
    const EdgeCase cases[] = {{"\"right\"", "\"abcdef\"", -30.0f}, {"\"center\"", "\"abcde\"", -10.0f},
                              {"\"left\"", "\"abcdefgh\"", 0.0f}};
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        // The row before left its longer text and a shifted x. The text goes back to "abc" and is
        // laid out in the new mode before x is read, so only the growth that follows is measured.
        Do(Set("a", "text", "\"abc\""));
        Do(Set("a", "autoSize", c.mode));
        JotRender();   // the first sized layout: 30 wide from xmin
        // The rectangle is xmin, ymin, xmax, ymax. The character's bounds are 100 wide, so 30
        // shows that the layout shrank the field to its text.
        EXPECT_EQ(Field("a")->rectangle[2] - Field("a")->rectangle[0], 30.0f);
        const float x = Instance("a")->GetProperty(0);
        // Same mode, more text: the difference in x measured below comes from this change alone.
        Do(Set("a", "text", c.longer));
        JotRender();
        EXPECT_FLOAT_EQ(Instance("a")->GetProperty(0), x + c.moves);
    }
}

TEST_F(TextFields, AnEmptySizedFieldIsAFourByFourCornerAndDrawsNothing)
{
    Do(Set("empty", "autoSize", "\"left\""));
    JotRender();
    const JotTextFieldInst* f = Field("empty");
    EXPECT_EQ(f->render, JotEmptyTextMarker());
    // The corner stays at the 5, 6 of the bounds, and the far corner is 5 + 4 = 9 and 6 + 4 = 10
    // in place of 100 and 20.
    EXPECT_EQ(f->rectangle[0], 5.0f);
    EXPECT_EQ(f->rectangle[1], 6.0f);
    EXPECT_EQ(f->rectangle[2], 9.0f);
    EXPECT_EQ(f->rectangle[3], 10.0f);
    // No other field's bounds start at x 5, so a request with that xmin could only come from this
    // one.
    for (const jotdraw::TextRequestSeen& r : Requests())
        EXPECT_NE(r.in.xmin, 5.0f);
    // The width of the text is 0 although the rectangle is 4 wide. It is compared as a number, so
    // the test does not depend on how a zero is written out.
    const jotscript::Noted w = On(Get("empty", "textWidth"));
    EXPECT_EQ(w.type, kNum);
    EXPECT_EQ(std::stof(w.text), 0.0f);
}

TEST_F(TextFields, ScrollStaysBetweenOneAndTheLinesTheHostReported)
{
    // Set before the first assignment, because that assignment already lays the field out and
    // takes the line count from the host's answer.
    jotdraw::TheRecorder().lines = 3;
    struct ScrollCase {
        const char* value;
        s32         reads;
    };
    // With three lines, 0 and -5 are raised to 1, 99 is lowered to 3, and 2 is kept. The last row
    // leaves the field at 1.
    for (const ScrollCase& c : std::vector<ScrollCase>{{"0", 1}, {"99", 3}, {"2", 2}, {"-5", 1}}) {
        SCOPED_TRACE(c.value);
        Do(Set("a", "scroll", c.value));   // a field never laid out is laid out first
        const jotscript::Noted v = On(Get("a", "scroll"));
        EXPECT_EQ(v.type, kInt);
        EXPECT_EQ(v.text, std::to_string(c.reads));
    }
    EXPECT_EQ(On(Get("a", "maxscroll")).text, "3");
    Field("a")->change = kJotTextLaidOut;
    // From 1 to 3 is a real move, and it marks the field with the same word as a new text does.
    Do(Set("a", "scroll", "3"));
    EXPECT_EQ(Field("a")->change, 0x204u);
}

TEST_F(TextFields, MembersReadAsTheirKindsAndTheCharacterWordsAreShared)
{
    struct ReadCase {
        const char* member;
        u32         type;
        const char* text;
    };
    // The members as a field reads before any script has written to it. Colours are integers
    // without their top byte, and maxChars is undefined because nothing has set it.
    const ReadCase cases[] = {
        {"type", kStr, "dynamic"},  {"maxChars", kUndef, ""},  {"length", kInt, "3"},
        {"text", kStr, "abc"},      {"background", kBool, "false"}, {"border", kBool, "false"},
        {"backgroundColor", kInt, "16777215"}, {"borderColor", kInt, "0"}, {"multiline", kBool, "true"},
        {"wordWrap", kBool, "false"}, {"autoSize", kStr, "none"}, {"_name", kStr, "a"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.member);
        const jotscript::Noted v = On(Get("a", c.member));
        EXPECT_EQ(v.type, c.type);
        // For an undefined value only the type is checked.
        if (c.type != kUndef) {
            EXPECT_EQ(v.text, c.text);
        }
    }

    Do(Set("a", "textColor", "1193046"));   // 0x123456
    EXPECT_EQ(On(Get("a", "textColor")).text, "1193046");
    // The script gives three colour bytes; the field stores them with 0xFF on top.
    EXPECT_EQ(Field("a")->textColour, 0xFF123456u);
    Do(Set("a", "type", "\"input\""));
    // The assignment of "input" is accepted without effect: the field still reads as dynamic.
    EXPECT_EQ(On(Get("a", "type")).text, "dynamic");
    Do(Set("a", "border", "1"));
    EXPECT_EQ(On(Get("a", "border")).text, "true");

    // a and b are made from one character: its multiline and wordWrap words are theirs together.
    Do(Set("a", "multiline", "0"));
    EXPECT_EQ(On(Get("b", "multiline")).text, "false");
    Field("a")->change = kJotTextLaidOut;
    Do(Set("a", "wordWrap", "1"));
    EXPECT_EQ(On(Get("b", "wordWrap")).text, "true");
    EXPECT_EQ(Field("a")->change, 4u | 0x1000u);

    Field("a")->change = kJotTextLaidOut;
    Do(Set("a", "_width", "50"));
    // The width is counted from the left edge, so xmax becomes 10 + 50 = 60.
    EXPECT_EQ(Field("a")->rectangle[2], 60.0f);
    EXPECT_EQ(Field("a")->change, 4u | 0x4000u);
    Field("a")->change = kJotTextLaidOut;
    Do(Set("a", "_height", "-1"));
    // A negative height is refused as a whole: ymax keeps the 40 of the bounds and no change is
    // marked.
    EXPECT_EQ(Field("a")->rectangle[3], 40.0f);
    EXPECT_EQ(Field("a")->change, kJotTextLaidOut);
}

TEST_F(TextFields, ReleasingTheRendersHandsEachBackAndTheNextDrawLaysEveryFieldOutAgain)
{
    JotRender();
    // Each field with the render it holds now; the release sets the field's own pointer to null,
    // so the handles have to be noted first.
    std::vector<std::pair<JotTextFieldInst*, void*>> handles;
    for (const char* name : {"titled", "keyed", "a", "b", "inner"})   // in the order of the display lists
        handles.push_back({Field(name), Field(name)->render});
    const size_t laidOut = Requests().size();
    // Leaves only the releases in the record, so that their number and order can be compared one
    // to one.
    Calls().clear();
    JotReleaseTextRenders();
    const std::vector<Call> destroyed = jotdraw::Only(Call::kDestroyText);
    ASSERT_EQ(destroyed.size(), handles.size());   // never the empty marker
    for (size_t i = 0; i < handles.size(); ++i) {
        EXPECT_EQ(destroyed[i].render, handles[i].second);
        EXPECT_EQ(destroyed[i].mode, 2);
        EXPECT_EQ(handles[i].first->render, nullptr);
        // The same word a newly placed field hands over with its first layout.
        EXPECT_EQ(handles[i].first->change, kJotTextChangePlaced);
    }
    // The marker is dropped as well, but without a call to the host, which did not make it.
    EXPECT_EQ(Field("empty")->render, nullptr);
    JotRender();
    // All five fields with text are asked for a second time, which doubles the count from 5 to 10.
    EXPECT_EQ(Requests().size(), laidOut * 2);
    for (const auto& [field, old] : handles)
        EXPECT_NE(field->render, nullptr);
    EXPECT_EQ(Field("empty")->render, nullptr);   // its layout was current: it stays without a render
}

TEST_F(TextFields, SetTextFormatChangesTheFieldAndTheGettersReadItBack)
{
    Do("push \"tf\" 0 \"TextFormat\"\nnewObject\nsetVariable");
    // 16711680 is 0xFF0000, which reaches the host below as 0xFFFF0000.
    Do("push \"tf\"\ngetVariable\npush \"color\" 16711680\nsetMember");
    Do("push \"tf\"\ngetVariable\npush \"size\" 20\nsetMember");
    Do("push \"tf\"\ngetVariable\npush \"align\" \"center\"\nsetMember");
    Do("push \"tf\"\ngetVariable\npush \"bold\" \"true\"\nsetMember");
    Field("a")->change = kJotTextLaidOut;
    // The argument is pushed first, then the argument count 1, the field and the method name. The
    // pop drops the method's answer.
    Do("push \"tf\"\ngetVariable\npush 1 \"a\"\ngetVariable\npush \"setTextFormat\"\ncallMethod\npop");
    // One call marks all its changes together, so the four bits have to be there at once.
    EXPECT_EQ(Field("a")->change, 4u | 0x400u | 0x10000u | 0x20000u);
    EXPECT_EQ(Field("a")->fontHeight, 20.0f);
    EXPECT_EQ(Field("a")->alignment, 2);
    JotRender();
    const jotdraw::TextRequestSeen* a = nullptr;
    // b has the same text and the same corner as a, and earlier requests stay in the list. The
    // height of 20 from the format tells the right request apart.
    for (const jotdraw::TextRequestSeen& r : Requests())
        if (r.text == "abc" && r.in.xmin == 10.0f && r.in.fontHeight == 20.0f)
            a = &r;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->in.textColour, 0xFFFF0000u);
    EXPECT_EQ(a->in.alignment, 2);
    // A field without a format hands over 0 here. With one, the flags say that bold was set and
    // also that it is on.
    EXPECT_EQ(a->in.styleFlags, kJotStyleUnset | kJotStyleBoldSet | kJotStyleBold);

    struct FormatCase {
        const char* method;
        const char* member;
        u32         type;
        const char* text;
    };
    // The two getters differ on what the format leaves unset: getTextFormat answers italic as
    // false and indent as 0, while getNewTextFormat answers undefined for both. What was set, such
    // as bold and the size 20, reads alike from either.
    const FormatCase cases[] = {
        {"getTextFormat", "color", kInt, "16711680"}, {"getTextFormat", "align", kStr, "center"},
        {"getTextFormat", "size", kNum, "20"},        {"getTextFormat", "bold", kBool, "true"},
        {"getTextFormat", "italic", kBool, "false"},  {"getTextFormat", "indent", kInt, "0"},
        {"getTextFormat", "font", kUndef, ""},        {"getNewTextFormat", "italic", kUndef, ""},
        {"getNewTextFormat", "bold", kBool, "true"},  {"getNewTextFormat", "size", kNum, "20"},
        {"getNewTextFormat", "indent", kUndef, ""},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::string(c.method) + "." + c.member);
        const jotscript::Noted v =
            On(std::string("push 0 \"a\"\ngetVariable\npush \"") + c.method + "\"\ncallMethod\npush \"" + c.member +
               "\"\ngetMember");
        EXPECT_EQ(v.type, c.type);
        // Numbers are compared by value, so the test does not depend on how many decimals their
        // text has.
        if (c.type == kNum) {
            EXPECT_FLOAT_EQ(std::stof(v.text), std::stof(c.text));
        } else if (c.type != kUndef) {
            EXPECT_EQ(v.text, c.text);
        }
    }
    // The b field has no format of its own: its colour is its text colour.
    EXPECT_EQ(On("push 0 \"b\"\ngetVariable\npush \"getNewTextFormat\"\ncallMethod\npush \"color\"\ngetMember").text, "0");
}

TEST_F(TextFields, TheFormatMethodsOnAnythingButATextFieldAnswerUndefined)
{
    Do("push \"tf\" 0 \"TextFormat\"\nnewObject\nsetVariable");
    for (const char* method : {"getTextFormat", "getNewTextFormat"}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(On(std::string("push 0 \"box\"\ngetVariable\npush \"") + method + "\"\ncallMethod").type, kUndef);
    }
    // The format is a real one here, so the undefined answer is due to the sprite alone.
    EXPECT_EQ(On("push \"tf\"\ngetVariable\npush 1 \"box\"\ngetVariable\npush \"setTextFormat\"\ncallMethod").type,
              kUndef);
    EXPECT_EQ(jotdraw::Find(root, "box")->GetType(), u32(kJotTypeSprite));
    // Nor does a text field take anything but a TextFormat, or the indexed forms.
    Field("a")->change = kJotTextLaidOut;
    // A plain string in place of the format object.
    Do("push \"x\" 1 \"a\"\ngetVariable\npush \"setTextFormat\"\ncallMethod\npop");
    // The count is 4, and the last item pushed is the first argument: the call passes 0, 1, 2 and
    // then the format.
    Do("push \"tf\"\ngetVariable\npush 2 1 0 4 \"a\"\ngetVariable\npush \"setTextFormat\"\ncallMethod\npop");
    EXPECT_EQ(Field("a")->change, kJotTextLaidOut);
    // Checked beside the change word, because a format stored without a mark would show up only
    // here.
    EXPECT_EQ(Field("a")->format, nullptr);
}

}   // namespace jottextfield_test
