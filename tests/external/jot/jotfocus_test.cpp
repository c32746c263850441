// Input focus and navigation: the frame's input words through the player's own input entry and frame update,
// over a movie served as the host serves it: grid names, the distance rule and the search's move to the
// parent, named directions, the button events of a focus change (states, condition actions, handler members,
// sounds), buttons waiting for a key, key listeners and the input mask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Jot.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotNativeHash.h"
#include "JotNativeString.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "jot_serving_host.h"
#include "jot_test_host.h"

namespace jotfocus_test {

constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kUp = 14;
constexpr int kDown = 15;
constexpr u32 kFramePeriodMs = 40;   // the movies below play at 25 frames a second

// A panel sprite (grid position 5_5 in the root) holding grid-named buttons around b_2_2, and the root's own
// button r_4_5 one column left of the panel. Each button's roll-over condition traces "over", its roll-out
// "out"; its key condition (key 13, condition word 13 << 9) counts "hits" on its parent. The panel's "nav"
// answers 5, its "navTo" the button b_5_2.
const char* kGridMovie = R"(
stage 640 448 25 0xFF000000
shape dot
  fill 0xFFFFFFFF 0 0 4 0 4 4 0 4
end
button btn
  state 1 dot
  state 2 dot at 1 1
  on 1
    push "over"
    trace
  end
  on 2
    push "out"
    trace
  end
  on 6656
    push "hits"
    push "hits"
    getVariable
    increment
    setVariable
  end
end
sprite panel
  frame
    place 1 btn name b_2_2
    place 2 btn name b_3_2
    place 3 btn name b_4_3
    place 4 btn name b_5_2
    place 5 btn name b_2_0
    place 6 btn name b_3_1
    place 7 btn name ok
    actions
      push "hits" 0
      setVariable
      function nav
        push 5
        return
      endfunction
      function navTo
        push "b_5_2"
        getVariable
        return
      endfunction
      stop
    end
  end
end
movie
  frame
    place 1 panel name panel_5_5
    place 2 btn name r_4_5
    actions
      push "hits" 0
      setVariable
      stop
    end
  end
end
)";

JotValue* Member(JotValue* object, const char* name)
{
    JotNativeHash* hash = object ? object->GetNativeHash() : nullptr;
    return hash ? hash->Lookup(JotNativeString(name)) : nullptr;
}

JotCIH* Instance(JotValue* parent, const char* name) { return static_cast<JotCIH*>(Member(parent, name)); }

std::string FocusName()
{
    JotCIH* focus = JotGetPlayerObject()->Focus();
    return focus ? focus->Name().c_str() : "";
}

// The script's traces, as the player words them ("JotTrace: TEXT" and a line end), by their text.
std::vector<std::string> Traces()
{
    std::vector<std::string> texts;
    for (std::string line : jotserve::TheServed().traces) {
        const std::string prefix = "JotTrace: ";
        if (line.rfind(prefix, 0) == 0)
            line.erase(0, prefix.size());
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        texts.push_back(line);
    }
    return texts;
}

u32 StateOf(JotCIH* button) { return static_cast<JotButtonInst*>(button->Data())->stateMask; }

std::string Text(JotValue* value)
{
    if (!value)
        return "(none)";
    JotNativeString text;
    value->toString(text);
    return text.c_str();
}

class Focus : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        jotserve::Install();
    }

    // Loads the movie and plays its first frame, so that the panel's buttons are placed.
    void Load(const std::string& source)
    {
        jotserve::ServeSource("root", source);
        root = jotserve::LoadLevel("root");
        ASSERT_NE(root, nullptr);
        Frame();
        panel = Instance(root, "panel_5_5");
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(Instance(panel, "b_2_2"), nullptr);
        jotserve::TheServed().traces.clear();
    }
    // Gives a button the focus as navigation leaves it: held, in the over state.
    void FocusOn(JotCIH* button)
    {
        JotGetPlayerObject()->SetFocus(button);
        button->SetButtonState(2);
    }
    // One frame of the movie with the words queued since the last.
    void Frame() { JotUpdate(kFramePeriodMs); }
    void Press(int code, int source = 2)
    {
        JotInputEvent(code, 0, source);
        Frame();
    }

    JotCIH* root = nullptr;
    JotCIH* panel = nullptr;
};

TEST_F(Focus, GridNamesAreDigitsAnUnderscoreAndDigitsAtTheEnd)
{
    struct Case {
        const char* name;
        bool        grid;
        int         x;
        int         y;
    };
    const Case cases[] = {
        {"a12_7", true, 12, 7}, {"3_5", true, 3, 5}, {"b_2_0", true, 2, 0}, {"12_", false, 0, 0},
        {"_7", false, 0, 0},    {"x_3", false, 0, 0}, {"ok", false, 0, 0},  {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        int x = -1, y = -1;
        EXPECT_EQ(JotParseGridSuffix(JotNativeString(c.name), &x, &y), c.grid) << c.name;
        if (c.grid) {
            EXPECT_EQ(x, c.x) << c.name;
            EXPECT_EQ(y, c.y) << c.name;
        }
    }
}

TEST_F(Focus, TheDistanceRuleWeighsTheCrossAxisTenfold)
{
    struct Case {
        u32   direction;
        s32   x1;
        s32   y1;
        float distance;
    };
    // From (2, 2).
    const Case cases[] = {
        {kRight, 3, 2, 1},   {kRight, 5, 2, 3},  {kRight, 3, 1, 11}, {kRight, 4, 3, 12}, {kRight, 2, 0, -1},
        {kUp, 2, 0, 2},      {kUp, 3, 1, 11},    {kUp, 3, 2, -1},    {kDown, 4, 3, 21},  {kDown, 2, 0, -1},
        {kLeft, 1, 2, 1},    {kLeft, 3, 2, -1},  {kLeft, 2, 2, -1},  {7, 3, 2, -1},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(JotAnimationPoolData::NavigationDistance(c.direction, 2, 2, c.x1, c.y1), c.distance)
            << c.direction << " to " << c.x1 << "_" << c.y1;
}

TEST_F(Focus, ADirectionMovesTheFocusToTheNearestGridNamedButton)
{
    Load(kGridMovie);
    struct Case {
        int         code;
        const char* focus;
    };
    const Case cases[] = {
        {kRight, "b_3_2"},   // distance 1 against b_5_2's 3, b_3_1's 11 and b_4_3's 12
        {kUp, "b_2_0"},      // 2 against b_3_1's 11
        {kDown, "b_4_3"},    // 21
        // Nothing lies left in the panel: the search goes on in the root from the panel's own 5_5.
        {kLeft, "r_4_5"},
    };
    for (const Case& c : cases) {
        FocusOn(Instance(panel, "b_2_2"));
        Press(c.code);
        EXPECT_EQ(FocusName(), c.focus) << "code " << c.code;
    }
}

TEST_F(Focus, AFocusChangeSetsTheStatesAndRaisesRollOutThenRollOver)
{
    Load(kGridMovie);
    JotCIH* from = Instance(panel, "b_2_2");
    JotCIH* to = Instance(panel, "b_3_2");
    FocusOn(from);
    EXPECT_EQ(StateOf(to), 1u);
    Press(kRight);
    EXPECT_EQ(StateOf(from), 1u);
    EXPECT_EQ(StateOf(to), 2u);
    EXPECT_EQ(Traces(), (std::vector<std::string>{"out", "over"}));
    // The over state places its record: the button's display list shows it.
    EXPECT_NE(static_cast<JotButtonInst*>(to->Data())->list.State()->First(), nullptr);
}

TEST_F(Focus, ReleasedInputNeverMovesTheFocus)
{
    Load(kGridMovie);
    FocusOn(Instance(panel, "b_2_2"));
    for (int code : {kLeft, kRight, kUp, kDown}) {
        JotInputEvent(code, 1, 2);
        Frame();
        EXPECT_EQ(FocusName(), "b_2_2") << code;
    }
    EXPECT_TRUE(Traces().empty());
}

TEST_F(Focus, AFocusWithoutAGridNameGoesToTheFirstGridNamedButton)
{
    Load(kGridMovie);
    // The first grid-named member of the button set: the root's own button, placed before the panel's.
    JotCIH* first = nullptr;
    JotValueSet& buttons = JotGetPlayerObject()->ButtonSet();
    for (u16 slot = 0; slot < buttons.Capacity() && !first; ++slot)
        if (JotValue* member = buttons.Slot(slot))
            if (JotParseGridSuffix(static_cast<JotCIH*>(member)->Name(), nullptr, nullptr))
                first = static_cast<JotCIH*>(member);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Name().c_str(), "r_4_5");

    JotCIH* ok = Instance(panel, "ok");
    FocusOn(ok);
    JotValidateFocus();
    EXPECT_EQ(FocusName(), "r_4_5");
    EXPECT_EQ(StateOf(ok), 1u);
    EXPECT_EQ(StateOf(first), 2u);
    EXPECT_EQ(Traces(), (std::vector<std::string>{"out", "over"}));

    // A grid-named focus stays.
    JotValidateFocus();
    EXPECT_EQ(FocusName(), "r_4_5");

    // Without a focus, the first navigation starts from that button: right of r_4_5 lies the panel's
    // grid position, into which the search descends to its first grid-named member.
    JotGetPlayerObject()->SetFocus(nullptr);
    Press(kRight);
    EXPECT_NE(FocusName(), "");
    EXPECT_EQ(Instance(panel, FocusName().c_str()) != nullptr, true) << FocusName();
}

TEST_F(Focus, TheParentNamesWhereADirectionLeads)
{
    Load(kGridMovie);
    JotNativeHash* members = panel->GetNativeHash();
    struct Case {
        const char* member;
        JotValue*   value;
        int         code;
        const char* focus;
    };
    const Case cases[] = {
        // A text path: down goes to b_5_2 rather than to the nearest b_4_3.
        {"_down", JotString::Create("b_5_2"), kDown, "b_5_2"},
        // A path through the parent's own members.
        {"_down", JotString::Create("_level0.panel_5_5.b_3_1"), kDown, "b_3_1"},
        // A function answering an instance.
        {"_right", Member(panel, "navTo"), kRight, "b_5_2"},
        // A function answering no instance ends the navigation: the focus stays.
        {"_right", Member(panel, "nav"), kRight, "b_2_2"},
        // A member holding the instance itself.
        {"_up", Member(panel, "b_4_3"), kUp, "b_4_3"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.value, nullptr) << c.member;
        members->Set(JotNativeString(c.member), c.value);
        FocusOn(Instance(panel, "b_2_2"));
        Press(c.code);
        EXPECT_EQ(FocusName(), c.focus) << c.member << " = " << Text(c.value);
        members->Unset(JotNativeString(c.member));
    }
}

TEST_F(Focus, AKeyConditionQueuesTheFirstWaitingButtonsActionOnceForItsParent)
{
    Load(kGridMovie);
    FocusOn(Instance(panel, "b_2_2"));
    Press(13);
    // Every button waits for key 13; only the first of the button set runs, for its parent (the root).
    EXPECT_EQ(Text(Member(root, "hits")), "1");
    EXPECT_EQ(Text(Member(panel, "hits")), "0");
    // Released, the key runs nothing.
    JotInputEvent(13, 1, 2);
    Frame();
    EXPECT_EQ(Text(Member(root, "hits")), "1");
    EXPECT_EQ(FocusName(), "b_2_2");
}

TEST_F(Focus, TheInputMaskKeepsNavigationInsideItsSubtree)
{
    Load(kGridMovie);
    ASSERT_EQ(JotSetInputMask("_level0.panel_5_5"), 1);
    FocusOn(Instance(panel, "b_2_2"));
    Press(kLeft);   // r_4_5 lies outside the mask
    EXPECT_EQ(FocusName(), "b_2_2");
    Press(kRight);
    EXPECT_EQ(FocusName(), "b_3_2");
    // The key condition of the root's own button is outside too: a panel button's runs, for the panel.
    Press(13);
    EXPECT_EQ(Text(Member(root, "hits")), "0");
    EXPECT_EQ(Text(Member(panel, "hits")), "1");
    JotSetInputMask(nullptr);
}

TEST_F(Focus, TheAutoNavigationHoldStopsTheSearch)
{
    Load(kGridMovie);
    FocusOn(Instance(panel, "b_2_2"));
    JotGetPlayerObject()->SetAutoNavigationHold(1);
    Press(kRight);
    EXPECT_EQ(FocusName(), "b_2_2");
    JotGetPlayerObject()->SetAutoNavigationHold(0);
    Press(kRight);
    EXPECT_EQ(FocusName(), "b_3_2");
}

// A sprite whose clip actions take key down (0x40), key up (0x80) and the press of key 13 (0x20000), and
// a button waiting for keys 13 and 2 that counts "hits" on the root.
const char* kKeyClipMovie = R"(
stage 640 448 25 0xFF000000
shape dot
  fill 0xFFFFFFFF 0 0 4 0 4 4 0 4
end
button waiter
  state 1 dot
  on 6656
    push "hits"
    push "hits"
    getVariable
    increment
    setVariable
  end
  on 1024
    push "hits"
    push "hits"
    getVariable
    increment
    setVariable
  end
end
sprite keys
  frame
  end
end
movie
  frame
    place 1 keys name keys
    clip 64
      push "down"
      trace
    end
    clip 128
      push "up"
      trace
    end
    clip 131072 key 13
      push "enter"
      trace
    end
    place 2 waiter name w
    actions
      push "hits" 0
      setVariable
      stop
    end
  end
end
)";

TEST_F(Focus, KeyEventsReachTheClipsThatTakeThemBeforeTheWaitingButtons)
{
    jotserve::ServeSource("root", kKeyClipMovie);
    root = jotserve::LoadLevel("root");
    ASSERT_NE(root, nullptr);
    Frame();
    struct Case {
        int                      code;
        int                      state;
        std::vector<std::string> traces;
        const char*              hits;   // the root's count after the word
    };
    const Case cases[] = {
        // Key 13's press clip action goes to the queue's front, and it handles the word: the button waiting
        // for the key does not run.
        {13, 0, {"enter", "down"}, "0"},
        // A press clip action matches every press (only its run waits for its own key): key 2 is handled too.
        {2, 0, {"down"}, "0"},
        {13, 1, {"up"}, "0"},
    };
    for (const Case& c : cases) {
        jotserve::TheServed().traces.clear();
        JotInputEvent(c.code, c.state, 2);
        Frame();
        EXPECT_EQ(Traces(), c.traces) << c.code << " " << c.state;
        EXPECT_EQ(Text(Member(root, "hits")), c.hits) << c.code << " " << c.state;
    }
    // Without the clip taking input, the button's condition for key 2 runs once, for its parent.
    JotCIH* keys = Instance(root, "keys");
    ASSERT_NE(keys, nullptr);
    keys->Remove();
    Frame();
    jotserve::TheServed().traces.clear();
    JotInputEvent(2, 0, 2);
    Frame();
    EXPECT_TRUE(Traces().empty());
    EXPECT_EQ(Text(Member(root, "hits")), "1");
}

// ---- Handler members and sounds --------------------------------------------------------------------------------

// The grid movie with the button's roll-out and roll-over sounds: two sound characters after the others.
u32 ResolveSound(u32, int character, const char*) { return 700 + u32(character); }

TEST_F(Focus, RollOutAndRollOverPlayTheButtonsSounds)
{
    gJotCallbacks.ResolveSound = ResolveSound;
    jotsource::Parsed parsed;
    std::string problem;
    ASSERT_TRUE(jotsource::Parse(kGridMovie, &parsed, &problem)) << problem;
    jotmovie::Movie& movie = parsed.source.movie;
    jotmovie::Character sound;
    sound.type = 6;
    movie.characters.push_back(sound);
    const u32 outSound = u32(movie.characters.size());
    movie.characters.push_back(sound);
    const u32 overSound = u32(movie.characters.size());
    jotmovie::Character& button = movie.characters[parsed.source.characters.at("btn") - 1];
    button.hasSounds = true;
    button.sounds[0] = outSound;    // roll out
    button.sounds[1] = overSound;   // roll over
    jotserve::TheServed().movies["root"] = jotsource::WriteMovie(parsed.source);
    root = jotserve::LoadLevel("root");
    Frame();
    panel = Instance(root, "panel_5_5");
    ASSERT_NE(panel, nullptr);
    jotserve::TheServed().sounds.clear();

    FocusOn(Instance(panel, "b_2_2"));
    Press(kRight);
    EXPECT_EQ(FocusName(), "b_3_2");
    EXPECT_EQ(jotserve::TheServed().sounds, (std::vector<u32>{700 + outSound, 700 + overSound}));
    // The key condition is no button event: no sound.
    jotserve::TheServed().sounds.clear();
    Press(13);
    EXPECT_TRUE(jotserve::TheServed().sounds.empty());
}

// The handler members of the new focus run with the input word (state << 10) | 5: source 1, so that Key
// reads controller -1; onRollOver and onRollOut carry state 1.
TEST_F(Focus, HandlerMembersRunWithTheButtonsInputWord)
{
    const std::string source = std::string(kGridMovie).replace(
        std::string(kGridMovie).find("movie\n  frame\n"), 14,
        "movie\n  frame\n    actions\n"
        "      function seen\n"
        "        push \"seen \"\n"
        "        push 0 \"Key\"\n"
        "        getVariable\n"
        "        push \"getController\"\n"
        "        callMethod\n"
        "        add2\n"
        "        trace\n"
        "      endfunction\n"
        "    end\n");
    Load(source);
    JotCIH* to = Instance(panel, "b_3_2");
    JotCIH* from = Instance(panel, "b_2_2");
    ASSERT_TRUE(to->SetHandlerMember(JotNativeString("onRollOver"), Member(root, "seen")));
    ASSERT_TRUE(from->SetHandlerMember(JotNativeString("onRollOut"), Member(root, "seen")));
    FocusOn(from);
    Press(kRight);
    EXPECT_EQ(FocusName(), "b_3_2");
    // Each event's handler is queued at the front, its condition actions at the back, and each event runs
    // the queue before the next.
    EXPECT_EQ(Traces(), (std::vector<std::string>{"seen -1", "out", "seen -1", "over"}));
}

// ---- Key listeners ---------------------------------------------------------------------------------------------

// The root's frame makes a listener object with onKeyDown and onKeyUp that trace their name and Key.getCode,
// and one that stores Key.getAnalogStickInfo in "stick".
const char* kListenerMovie = R"(
stage 640 448 25 0xFF000000
movie
  frame
    actions
      function down
        push "down "
        push 0 "Key"
        getVariable
        push "getCode"
        callMethod
        add2
        trace
      endfunction
      function up
        push "up "
        push 0 "Key"
        getVariable
        push "getCode"
        callMethod
        add2
        trace
      endfunction
      function stickDown
        push "stick"
        push 0 "Key"
        getVariable
        push "getAnalogStickInfo"
        callMethod
        setVariable
      endfunction
      push "keys" 0 "Object"
      newObject
      setVariable
      push "keys"
      getVariable
      push "onKeyDown"
      push "down"
      getVariable
      setMember
      push "keys"
      getVariable
      push "onKeyUp"
      push "up"
      getVariable
      setMember
      push "keys"
      getVariable
      push 1 "Key"
      getVariable
      push "addListener"
      callMethod
      pop
      push "sticks" 0 "Object"
      newObject
      setVariable
      push "sticks"
      getVariable
      push "onKeyDown"
      push "stickDown"
      getVariable
      setMember
      stop
    end
  end
end
)";

TEST_F(Focus, KeyListenersHearOnKeyDownForPressesAndOnKeyUpForReleases)
{
    jotserve::ServeSource("root", kListenerMovie);
    root = jotserve::LoadLevel("root");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(JotGetPlayerObject()->ListenerSet().Count(), 1u);
    jotserve::TheServed().traces.clear();
    struct Case {
        int         code;
        int         state;
        const char* trace;
    };
    const Case cases[] = {
        {kRight, 0, "down 39"}, {kRight, 1, "up 39"}, {'a', 0, "down 65"}, {300, 0, "down 300"}, {13, 1, "up 13"},
    };
    for (const Case& c : cases) {
        jotserve::TheServed().traces.clear();
        JotInputEvent(c.code, c.state, 2);
        Frame();
        EXPECT_EQ(Traces(), (std::vector<std::string>{c.trace})) << c.code << " " << c.state;
    }
    // Another state reaches no listener.
    jotserve::TheServed().traces.clear();
    JotInputEvent(kRight, 2, 2);
    Frame();
    EXPECT_TRUE(Traces().empty());
}

TEST_F(Focus, AnAnalogEventGivesItsSticksReadingsToGetAnalogStickInfo)
{
    jotserve::ServeSource("root", kListenerMovie);
    root = jotserve::LoadLevel("root");
    ASSERT_NE(root, nullptr);
    JotValue* sticks = Member(root, "sticks");
    ASSERT_NE(sticks, nullptr);
    JotGetPlayerObject()->ListenerSet().Add(sticks);

    JotAnalogSample sample{};
    sample.code = 501;
    sample.x = 0.5f;
    sample.y = -0.25f;
    sample.source = 3;
    JotInputAnalog(&sample);
    Frame();
    JotValue* info = Member(root, "stick");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Text(Member(info, "controller")), "1");
    ASSERT_NE(Member(info, "fXAxisValue"), nullptr);
    EXPECT_FLOAT_EQ(Member(info, "fXAxisValue")->toNumber(), 0.5f);
    EXPECT_FLOAT_EQ(Member(info, "fYAxisValue")->toNumber(), -0.25f);

    // The second stick's own reading for code 502.
    sample.code = 502;
    sample.x = -1.0f;
    sample.y = 0.75f;
    JotInputAnalog(&sample);
    Frame();
    info = Member(root, "stick");
    ASSERT_NE(info, nullptr);
    EXPECT_FLOAT_EQ(Member(info, "fXAxisValue")->toNumber(), -1.0f);
    EXPECT_FLOAT_EQ(Member(info, "fYAxisValue")->toNumber(), 0.75f);
}

} // namespace jotfocus_test
