// The text bubble: its display time, the show sequence callback by callback, the hide after it, a text given
// before the movie asked for the bubble, and blank texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/textbubble.h"
#include "hud_fixture.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace textbubble_test {

using Strings = std::vector<std::string>;

// The cases stand in for the movie: they set the callback variables that the tweens name and read
// the commands the bubble sent. Update sends commands and Tick counts the time, so a case can
// drive the two apart.
class TextBubbleTest : public hud_fixture::HudWorld {
protected:
    static DialogSnapshot Message(const std::u16string& text)
    {
        // Value-initialised, so every field but the text is zero or empty.
        DialogSnapshot message{};
        message.bodyText = text;
        return message;
    }
    // The commands sent since the last look, without the "cmdProc " in front.
    Strings TakeCommands()
    {
        Strings commands;
        for (const std::string& call : TakeMovieCalls())
            if (call.rfind("cmdProc ", 0) == 0)
                commands.push_back(call.substr(8));
        return commands;
    }
    // The bubble counts as loaded once the movie has asked for this variable; until then updates
    // send nothing. The answer belongs to the caller and is freed here.
    void Load(ITBTarget& bubble)
    {
        char* answer = bubble.GetVariable("0ITB_exists");
        ASSERT_NE(answer, nullptr);
        EXPECT_STREQ(answer, "loaded");
        JotViewer::Free(answer);
    }
    // Runs the whole show sequence of a loaded bubble that wants to show.
    void RunShowSequence(ITBTarget& bubble)
    {
        // Only updates and callbacks, no ticks, so the bubble still has its full time afterwards.
        bubble.Update();   // starts it
        bubble.Update();   // step 1
        for (const char* callback : {"0ITB_show_bubble_callback", "0ITB_show_big_bubble_callback",
                                     "0ITB_show_text_callback"}) {
            // A callback marks the step as done and the next update sends the following one.
            bubble.SetVariable(callback, "1");
            bubble.Update();
        }
        // The last callback ends the animation and has no further step to send, so no update
        // follows. Until it comes, a bubble whose time is up can't hide.
        bubble.SetVariable("0ITB_finish_text_callback", "1");
    }
};

// Ends in the "0" that starts each clip's name, so the cases append the name without it:
// "ITB_text" becomes "0ITB_text".
constexpr const char* kTween = "Tween <tween><id>0";

TEST_F(TextBubbleTest, TheDisplayTimeGrowsWithTheTextAndABlankTextHidesAtOnce)
{
    struct Case {
        std::u16string text;
        f32            time;
        s32            wanted;
    } cases[] = {
        {std::u16string(40, u'a'), 5.0f, 1},
        {std::u16string(60, u'a'), 5.5f, 1},
        {u"Hi", 4.05f, 1},
        {u" ", 0.0f, 0},
        {u"_", 0.0f, 0},
    };
    for (const Case& c : cases) {
        ITBTarget bubble;
        // Shown first, so that the blank texts have a wanted bubble to turn off.
        bubble.Show();
        bubble.ShowText(Message(c.text));
        EXPECT_FLOAT_EQ(bubble.GetTimeLeft(), c.time) << c.text.size();
        EXPECT_EQ(bubble.IsWanted(), c.wanted) << c.text.size();
        EXPECT_EQ(std::u16string(bubble.GetText().CStr()), c.text);
    }
    // A bubble that was never given a text has a start time and a text of its own.
    ITBTarget fresh;
    EXPECT_FLOAT_EQ(fresh.GetTimeLeft(), ITBTarget::kStartTime);
    EXPECT_EQ(std::u16string(fresh.GetText().CStr()), u"text");
}

// The show sequence, callback by callback, then the hide once the time has run out.
TEST_F(TextBubbleTest, TheShowSequenceRunsCallbackByCallbackAndTheHideComesAfterIt)
{
    ITBTarget bubble;
    Load(bubble);
    // Drops what the construction and the loading sent, so that the next look holds only the
    // text's own reflow.
    TakeCommands();
    bubble.ShowText(Message(std::u16string(60, u'a')));
    EXPECT_EQ(TakeCommands(), (Strings{"Reflow <reflow><id>0ITB_text</id><fnt>12</fnt></reflow>"}));
    bubble.Update();
    EXPECT_TRUE(TakeCommands().empty()) << "the sequence starts; its first reflow goes out next update";
    EXPECT_EQ(bubble.IsShown(), 1);
    EXPECT_EQ(bubble.IsAnimating(), 1);
    bubble.Update();
    // Step 1 makes the bubble visible but each piece transparent, with both small bubbles at 1 by
    // 1, and then grows the first one. Only its tween names a callback, and that callback is what
    // moves the sequence on.
    EXPECT_EQ(TakeCommands(), (Strings{
        "Reflow <reflow><id>0ITB</id><vis>1</vis><alpha>100</alpha><id>0ITB_text_shdr</id><alpha>0</alpha>"
        "<id>0ITB_text</id><alpha>0</alpha><w>330</w><h>137</h><id>0ITB_bubble_shdr</id><alpha>0</alpha><w>1</w>"
        "<h>1</h><id>0ITB_bubble_shdr2</id><alpha>0</alpha><w>1</w><h>1</h></reflow>",
        std::string(kTween) + "ITB_bubble_shdr2</id><dur>125</dur><method>0</method>"
                              "<cb>0ITB_show_bubble_callback</cb><alpha>100</alpha><w>36</w><h>36</h></tween>"}));
    bubble.Update();
    EXPECT_TRUE(TakeCommands().empty()) << "nothing until the callback";

    struct Step {
        const char* callback;
        Strings     commands;
    } steps[] = {
        {"0ITB_show_bubble_callback",
         {std::string(kTween) + "ITB_bubble_shdr2</id><dur>125</dur><method>0</method><cb>0NO_CALLBACK</cb>"
                                "<w>24</w><h>24</h></tween>",
          std::string(kTween) + "ITB_bubble_shdr</id><dur>125</dur><method>0</method>"
                                "<cb>0ITB_show_big_bubble_callback</cb><alpha>100</alpha><w>72</w><h>72</h></tween>"}},
        {"0ITB_show_big_bubble_callback",
         {std::string(kTween) + "ITB_bubble_shdr</id><dur>125</dur><method>0</method><cb>0NO_CALLBACK</cb>"
                                "<w>48</w><h>48</h></tween>",
          std::string(kTween) + "ITB_text_shdr</id><dur>125</dur><method>0</method>"
                                "<cb>0ITB_show_text_callback</cb><alpha>100</alpha><w>495</w><h>205</h></tween>"}},
        {"0ITB_show_text_callback",
         {std::string(kTween) + "ITB_text</id><dur>125</dur><method>0</method><cb>0NO_CALLBACK</cb>"
                                "<alpha>100</alpha></tween>",
          std::string(kTween) + "ITB_text_shdr</id><dur>125</dur><method>0</method>"
                                "<cb>0ITB_finish_text_callback</cb><w>378</w><h>137</h></tween>"}},
    };
    for (const Step& step : steps) {
        bubble.SetVariable(step.callback, "1");
        bubble.Update();
        EXPECT_EQ(TakeCommands(), step.commands) << step.callback;
    }

    // The time runs out while the sequence still runs: the hide waits for the sequence's last callback.
    s32 ticks = 0;
    // Ticks alone use up the time; the last callback has not been sent, so the bubble is still
    // animating. The limit of 400 keeps a time that doesn't run from hanging the case.
    while (bubble.GetTimeLeft() >= 0.0f && ticks < 400) {
        bubble.Tick();
        ++ticks;
    }
    EXPECT_EQ(bubble.IsWanted(), 1) << "not while the sequence runs";
    bubble.Update();
    EXPECT_TRUE(TakeCommands().empty());
    bubble.SetVariable("0ITB_finish_text_callback", "1");
    // The time is already below zero, so the first tick after the sequence's end clears the wanted
    // flag; the update after it sends the hide.
    bubble.Tick();
    EXPECT_EQ(bubble.IsWanted(), 0);
    bubble.Update();
    EXPECT_EQ(TakeCommands(), (Strings{std::string(kTween) + "ITB</id><dur>250</dur><method>0</method>"
                                                             "<cb>0ITB_hide_callback</cb><alpha>0</alpha></tween>"}));
    bubble.Update();
    EXPECT_TRUE(TakeCommands().empty()) << "one hide";
    bubble.SetVariable("0ITB_hide_callback", "1");
    // The bubble counts as shown and animating through the whole fade-out; only the hide's
    // callback clears both.
    EXPECT_EQ(bubble.IsShown(), 0);
    EXPECT_EQ(bubble.IsAnimating(), 0);
}

// A 60-character text: 5.5 s; the wanted flag clears on the 166th tick of a bubble shown and settled.
TEST_F(TextBubbleTest, TheWantedFlagClearsOnTheTickThatTakesTheTimeBelowZero)
{
    ITBTarget bubble;
    Load(bubble);
    bubble.ShowText(Message(std::u16string(60, u'a')));
    RunShowSequence(bubble);
    s32 ticks = 0;
    while (bubble.IsWanted() && ticks < 400) {
        bubble.Tick();
        ++ticks;
    }
    // A tick is a thirtieth of a second: 165 ticks use up the 5.5 seconds and bring the time to
    // about zero, and the 166th takes it below.
    EXPECT_EQ(ticks, 166);
}

TEST_F(TextBubbleTest, TheTimeStopsAtMinusSixty)
{
    ITBTarget bubble;
    bubble.ShowText(Message(u"Hi"));
    // 3000 ticks are 100 seconds, well past the 4.05 + 60 that it takes to reach the stop.
    for (s32 i = 0; i < 3000; ++i)
        bubble.Tick();
    EXPECT_LE(bubble.GetTimeLeft(), -60.0f);
    // The time stops after the first tick that reaches -60, so it may lie below that by less than
    // one tick.
    EXPECT_GT(bubble.GetTimeLeft(), -60.0f - ITBTarget::kTick);
    const f32 stopped = bubble.GetTimeLeft();
    bubble.Tick();
    // Compared exactly, since a stopped time is left untouched.
    EXPECT_EQ(bubble.GetTimeLeft(), stopped);
}

// A text given before the movie asked for the bubble shows once it has, its time already running.
TEST_F(TextBubbleTest, ATextBeforeTheMovieLoadedShowsOnceItHas)
{
    ITBTarget bubble;
    TakeCommands();
    bubble.ShowText(Message(u"Early"));
    TakeCommands();
    // 30 ticks are one second: five characters give 4 + 0.125 = 4.125, and 3.125 is left. The
    // updates in between send nothing, as the movie has not asked for the bubble yet.
    for (s32 i = 0; i < 30; ++i) {
        bubble.Tick();
        bubble.Update();
    }
    EXPECT_TRUE(TakeCommands().empty());
    EXPECT_EQ(bubble.IsShown(), 0);
    EXPECT_NEAR(bubble.GetTimeLeft(), 4.125f - 1.0f, 1e-4f);
    Load(bubble);
    // The first update starts the sequence and the second sends step 1, one reflow and one tween.
    bubble.Update();
    bubble.Update();
    const Strings commands = TakeCommands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].rfind("Reflow <reflow><id>0ITB</id><vis>1</vis>", 0), 0u);
    EXPECT_EQ(bubble.IsShown(), 1);
}

TEST_F(TextBubbleTest, TheShadersAndTheTextAreTheBubbles)
{
    {
        // The inner block ends the bubble's life before the last check, which needs its destructor
        // to have run.
        ITBTarget bubble;
        UIShaderRegistry* shaders = UIShaderRegistry::Get();
        EXPECT_EQ(shaders->GetShaderId("0ITB_text_shdr"), ITBTarget::kTextPanelTexture);
        EXPECT_EQ(shaders->GetShaderId("0ITB_bubble_shdr"), ITBTarget::kBubbleTexture);
        // Both small bubbles share one texture; the text's panel has its own.
        EXPECT_EQ(shaders->GetShaderId("0ITB_bubble_shdr2"), ITBTarget::kBubbleTexture);
        EXPECT_STREQ(shaders->GetGroup("0ITB_bubble_shdr2"), "0ITBTarget");
        EXPECT_TRUE(mScreens->IsScreenOpen(ITBTarget::kScreen));
        bubble.ShowText(Message(u"Time for dinner"));
        char16_t* text = bubble.GetLocalizable("0ITB_text");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::u16string(text), u"Time for dinner");
        JotViewer::Free(text);
    }
    EXPECT_EQ(UIShaderRegistry::Get()->Contains("0ITB_text_shdr"), 0u) << "unregistered with the bubble";
}

} // namespace textbubble_test
