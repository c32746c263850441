// The reward display through the real 2D HUD host: each kind's texts, model and sound, the plates sized to
// the texts, SELECT only once the display has fully appeared, the time-out counted in frame time, the
// pause and the button filters held until the display closes, and the destructor giving back what is held;
// through the sample disc's root movie, the plates' reflow turning and stretching the display's clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../registry/registry_fixture.h"
#include "hud/rmdtarget.h"
#include "hud_fixture.h"
#include "hud_flow_fixture.h"
#include "input/e_controller.h"
#include "simulator/world/registryselection.h"
#include "threads/e_frameclock.h"
#include "Jot.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/targets/ui3dviewregistry.h"
#include "ui/framework/text/jottextmarkup.h"
#include "ui_flow_harness.h"
#include "ui_test_font.h"

namespace rmdtarget_test {

using Calls = std::vector<std::string>;
using hud_fixture::MovieCalls;
using registrytest::RegistryFixture;

// Keeps the low byte of each UTF-16 unit, which is exact for the plain ASCII texts these cases
// use. The pointer is tested before it is read, so a null text gives an empty string.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += char(*text);
    return out;
}

// The display is reached as in the game: a HUD is made, its host is asked for a notice, and the
// host's update makes the display. The cases then play the movie's part by hand, reading and
// setting the display's variables in the order the movie would.
class RMDTest : public hud_fixture::HudWorldOn<RegistryFixture> {
protected:
    void SetUp() override
    {
        HudWorldOn::SetUp();
        // The texts the kinds look up by key. The location title is much longer than the others so
        // that, measured with a real glyph width, its plate comes out above the least size.
        gGameRegistry = &WithUIText({registrytest::Strings("NewUIStrings", {{"reward_reciple_title", u"A recipe"},
                                                              {"reward_recipe", u"Cook"},
                                                              {"reward_location_title", u"A new place to visit on the map today"},
                                                              {"reward_location", u"Go there"},
                                                              {"reward_congrats_1", u"Well done"},
                                                              {"reward_object_title", u"A new object"},
                                                              {"reward_object", u"Buy it"}})});
        // Each kind's sound has to be known to the sound system before a notice plays it, as the
        // cases read the played ids back from the device.
        for (const RMDTarget::Kind& kind : RMDTarget::kKindTable)
            mSounds->AddSound(kind.soundId);
        // The frame time is a static that the time-out case overwrites, so it is kept here and put
        // back in TearDown.
        mSavedFrameTime = EFrameClock::sFrameTime;
        RMDTarget::sFastClose = false;
    }
    void TearDown() override
    {
        // The HUD goes first: deleting it deletes a display that is still up, and that gives back
        // its pause, its screen and its 3D view while the world they belong to still exists.
        mHud.reset();
        RMDTarget::sFastClose = false;
        EFrameClock::sFrameTime = mSavedFrameTime;
        HudWorldOn::TearDown();
        // The registry's start hooked the selection into itself: its hooks go with it.
        RegistrySelection::SetHooks(RegistrySelectionHooks{});
        // The object hooks are set apart from the selection hooks, so clearing one leaves the
        // other in place; both have to go.
        RegistrySelection::SetObjectHooks(RegistrySelection::RegistryObjectHooks{});
        // The next case's disc holds other texts under the same name.
        gQuickDataSet.PurgeAll();
        gQuickDataSet.Shutdown();
    }
    H2DTarget& Host() { return *mHud->GetHost(); }
    // The HUD made, a notice of the kind asked for and the display made by the host's next update.
    RMDTarget& Notice(s32 kind, s32 value = 9)
    {
        MakeHud();
        // Cleared after the HUD is made, so that the sounds and movie calls read later come from
        // the notice alone.
        mSounds->device.calls.clear();
        MovieCalls().clear();
        // The request only records the notice and answers 1 when it is taken; the display itself
        // is made in the update that follows.
        EXPECT_EQ(Host().RequestNotice(kind, value), 1);
        Host().Update();
        EXPECT_NE(Host().GetRewardDisplay(), nullptr);
        return *Host().GetRewardDisplay();
    }
    // The movie loads the display and its fade-in ends.
    void Appear(RMDTarget& display)
    {
        // The movie asks for this variable once it has loaded. The answer is allocated for the
        // caller, who has to free it.
        JotViewer::Free(display.GetVariable("0RMD_exists"));
        // Setting the variable named in the fade-in tween is how the movie reports that tween's
        // end; the value itself is not used, so it is empty.
        display.SetVariable("0show_tween_RMD", "");
    }
    // A call matches when it contains every piece, in whatever order the pieces stand. The log is
    // read and not emptied, so a count covers everything since Notice cleared it.
    Calls CallsWith(std::initializer_list<const char*> pieces)
    {
        Calls found;
        for (const std::string& call : MovieCalls())
            if (std::all_of(pieces.begin(), pieces.end(),
                            [&](const char* piece) { return call.find(piece) != std::string::npos; }))
                found.push_back(call);
        return found;
    }
    // The answer is an allocated UTF-16 text: it is copied into the result before it is freed.
    static std::string Text(UITarget& target, const char* name)
    {
        char16_t* answer = target.GetLocalizable(name);
        const std::string text = Narrow(answer);
        JotViewer::Free(answer);
        return text;
    }

    f32 mSavedFrameTime = 0.0f;
};

// Every pass makes a new HUD, so a kind can't pass on what the kind before it left behind.
TEST_F(RMDTest, EachKindShowsItsTextsAndModelAndPlaysItsSound)
{
    struct Case {
        s32         kind;
        const char* title;
        const char* button;
        u32         sound;
        u32         model;
    };
    // Kinds 3 and 4 use one text for both title and button and differ only in their sound; kinds
    // 2, 3 and 4 share a model.
    const Case cases[] = {
        {0, "A recipe", "Cook", 3480668721u, 122588814u},
        {2, "A new place to visit on the map today", "Go there", 2833741159u, 829461296u},
        {3, "Well done", "Well done", 743794176u, 829461296u},
        {4, "Well done", "Well done", 1612284940u, 829461296u},
        {5, "A new object", "Buy it", 491333624u, 1156680324u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        RMDTarget& display = Notice(c.kind);
        EXPECT_EQ(Text(display, "0RMD_title"), c.title);
        EXPECT_EQ(Text(display, "0RMD_btn_text"), c.button);
        EXPECT_EQ(Text(display, "0RMD_bg"), "") << "other names give an empty text";
        // Compared as a whole list, so a second sound or a repeated one fails as well.
        EXPECT_EQ(mSounds->device.Played(), std::vector<u32>{c.sound});
        UIViewportCamera* view = UI3DViewRegistry::Get()->GetViewport("0RMD_model");
        ASSERT_NE(view, nullptr);
        // One model id fills all three subject slots of the view.
        EXPECT_EQ(view->subject[0], c.model);
        EXPECT_EQ(view->subject[1], c.model);
        EXPECT_EQ(view->subject[2], c.model);
        EXPECT_TRUE(mScreens->IsScreenOpen(RMDTarget::kScreen));
        EXPECT_EQ(display.GetState(), RMDTarget::kShowing);
        // The fade-in runs to full alpha and names "0show_tween_RMD" as the variable to set at its
        // end, the one Appear sets by hand.
        EXPECT_EQ(CallsWith({"Tween", "0RMD", "250", "0show_tween_RMD", "<alpha>100</alpha>"}).size(), 1u);
        mHud.reset();
        EXPECT_EQ(UI3DViewRegistry::Get()->Contains("0RMD_model"), 0u) << "the view goes with the display";
    }
}

// PlatesFor works from the two widths alone, so this case needs no HUD, font or movie.
TEST(RMDPlates, ThePlatesFollowTheWidthsOfTheirTexts)
{
    struct Case {
        f32 titleWidth, buttonWidth;
        s32 t, titleX, titleMiddleX, titleMiddleH, titleRightX, titleTextW;
        s32 b, buttonX, buttonMiddleX, buttonMiddleH, buttonRightX, buttonTextW;
    };
    // The title's size is its width less 22 and the button's its width plus 8, raised to an even
    // number and to at least 160 and 48. So 251.5 gives 229.5 and then 230, and 61.3 gives 69.3
    // and then 70. The rest follows from the size: for 230 the container stands at 297 - 115 =
    // 182, the middle piece at 23 + 115 = 138 with height 238, and the right piece at 266. As the
    // container moves left by half of what the plate grows, the plate stays centred; an even size
    // keeps that half whole.
    const Case cases[] = {
        {251.5f, 61.3f, 230, 182, 138, 238, 266, 268, 70, 259, 61, 78, 111, 70},
        {100.0f, 0.0f, 160, 217, 103, 168, 196, 198, 48, 270, 50, 56, 89, 48},   // both at their least
        {183.0f, 41.0f, 162, 216, 104, 170, 198, 200, 50, 269, 51, 58, 91, 50},   // 161 and 49 round up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titleWidth);
        const RMDTarget::Plates p = RMDTarget::PlatesFor(c.titleWidth, c.buttonWidth);
        EXPECT_EQ(p.title, c.t);
        EXPECT_EQ(p.titleContainerX, c.titleX);
        EXPECT_EQ(p.titleMiddleX, c.titleMiddleX);
        EXPECT_EQ(p.titleMiddleHeight, c.titleMiddleH);
        EXPECT_EQ(p.titleRightX, c.titleRightX);
        EXPECT_EQ(p.titleTextWidth, c.titleTextW);
        EXPECT_EQ(p.button, c.b);
        EXPECT_EQ(p.buttonContainerX, c.buttonX);
        EXPECT_EQ(p.buttonMiddleX, c.buttonMiddleX);
        EXPECT_EQ(p.buttonMiddleHeight, c.buttonMiddleH);
        EXPECT_EQ(p.buttonRightX, c.buttonRightX);
        EXPECT_EQ(p.buttonTextWidth, c.buttonTextW);
    }
}

TEST_F(RMDTest, ThePlatesAreSentForTheTextsAsTheUILaysThemOut)
{
    // Made before the notice and kept to the end of the case, so that the display's layout and the
    // measuring below see the same glyph widths.
    UITestFont font;   // each glyph half the size wide: the texts are wider than the plates' least
    Notice(2);
    static const f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    JotTextMarkup title, button;
    // The texts are measured here just as the display has to measure them, at size 14 in a box
    // wide enough for one line, so the expected numbers follow the font instead of being written
    // out.
    title.Parse(0.0f, 0.0f, 640.0f, 640.0f, kWhite, 0, u"A new place to visit on the map today", 14.0f);
    button.Parse(0.0f, 0.0f, 640.0f, 640.0f, kWhite, 0, u"Go there", 14.0f);
    const RMDTarget::Plates p = RMDTarget::PlatesFor(title.GetWidth(), button.GetWidth());
    // Above the least sizes; at 160 and 48 the comparison below would hold even if the texts had
    // never been measured.
    EXPECT_GT(p.title, 160);
    EXPECT_GT(p.button, 48);
    // The order is part of what is checked. A middle piece is set upright before its x and height
    // and turned back to 270 degrees after them, because the height is meant along the unturned
    // piece. The y values are fixed; only the x values and sizes depend on the texts.
    const std::string expected =
        "<id>0RMD_title_container</id><x>" + std::to_string(p.titleContainerX) + "</x><y>340</y>" +
        "<id>0RMD_title_A2</id><rot>0.0</rot><x>" + std::to_string(p.titleMiddleX) + "</x><h>" +
        std::to_string(p.titleMiddleHeight) + "</h><rot>270.0</rot>" + "<id>0RMD_title_A3</id><x>" +
        std::to_string(p.titleRightX) + "</x><id>0RMD_title</id><w>" + std::to_string(p.titleTextWidth) + "</w>" +
        "<id>0RMD_btn_container</id><x>" + std::to_string(p.buttonContainerX) + "</x><y>382</y>" +
        "<id>0RMD_btn_A2</id><rot>0.0</rot><x>" + std::to_string(p.buttonMiddleX) + "</x><h>" +
        std::to_string(p.buttonMiddleHeight) + "</h><rot>270.0</rot>" + "<id>0RMD_btn_A3</id><x>" +
        std::to_string(p.buttonRightX) + "</x><id>0RMD_btn_text</id><w>" + std::to_string(p.buttonTextWidth) +
        "</w>";
    // Searched as one unbroken piece, so both plates have to arrive in a single reflow and in this
    // order.
    EXPECT_EQ(CallsWith({"Reflow", expected.c_str()}).size(), 1u) << testing::PrintToString(MovieCalls());
}

TEST_F(RMDTest, SelectHidesOnlyOnceTheDisplayHasAppearedAndTheHideTweenCloses)
{
    RMDTarget& display = Notice(2);
    EXPECT_EQ(H2DTarget::GetPauseCount(), 2) << "the host's and the display's";
    JotViewer::Free(display.GetVariable("0RMD_exists"));
    // SELECT during the fade-in: the movie is loaded, but the display is still kShowing, so the
    // press is dropped and not kept for later.
    display.SetVariable("0RMD_SELECT_BUTTON", "");
    EXPECT_EQ(display.GetState(), RMDTarget::kShowing);
    EXPECT_TRUE(CallsWith({"Tween", "hide_tween_RMD"}).empty());
    display.SetVariable("0show_tween_RMD", "");
    EXPECT_EQ(display.GetState(), RMDTarget::kShown);
    // The model and both plates become visible together, when the fade-in's end is reported.
    EXPECT_EQ(CallsWith({"Reflow", "<id>0RMD_model</id><vis>1</vis><id>0RMD_btn_container</id><vis>1</vis>"
                                   "<id>0RMD_title_container</id><vis>1</vis>"}).size(), 1u);
    // The same press as before now starts the fade-out, because the state is kShown.
    display.SetVariable("0RMD_SELECT_BUTTON", "");
    EXPECT_EQ(display.GetState(), RMDTarget::kHiding);
    EXPECT_EQ(CallsWith({"Tween", "0RMD", "250", "0hide_tween_RMD", "<alpha>0</alpha>"}).size(), 1u);
    display.SetVariable("0RMD_SELECT_BUTTON", "");
    // The count runs over the whole log, so 1 is the tween of the first SELECT and the second
    // added none.
    EXPECT_EQ(CallsWith({"Tween", "hide_tween_RMD"}).size(), 1u) << "a second SELECT while hiding does nothing";
    // The fade-out's end does the closing: the state, the display's pause, the clip's visibility
    // and the screen all change inside this call, before another host update.
    display.SetVariable("0hide_tween_RMD", "");
    EXPECT_EQ(display.GetState(), RMDTarget::kClosed);
    EXPECT_EQ(display.HoldsPause(), 0);
    EXPECT_EQ(H2DTarget::GetPauseCount(), 1) << "the display's pause is given back at the close";
    EXPECT_EQ(CallsWith({"Reflow", "<id>0RMD</id><vis>0</vis>"}).size(), 1u);
    EXPECT_TRUE(mScreens->IsScreenRemoving(RMDTarget::kScreen));
    // The host finds the display closed, deletes it and gives back its own pause, which takes the
    // count from 1 to 0.
    Host().Update();
    EXPECT_EQ(Host().GetRewardDisplay(), nullptr);
    EXPECT_EQ(H2DTarget::GetPauseCount(), 0);
    EXPECT_EQ(Host().RequestNotice(3, 1), 1) << "the next notice may come";
}

TEST_F(RMDTest, WithoutInputTheDisplayHidesAfterItsTimeInFrameTime)
{
    // Half a second is exact in binary, so the countdown has no rounding and the update counts
    // below can be compared exactly: 60 / 0.5 = 120 and 1 / 0.5 = 2.
    EFrameClock::sFrameTime = 0.5f;
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast close" : "60 s");
        // Set before the notice, as the display already has its full time, 1 or 60 seconds, when
        // it is made.
        RMDTarget::sFastClose = fast;
        RMDTarget& display = Notice(3);
        // Ten updates would take off 5 seconds if the time ran during the fade-in.
        for (s32 i = 0; i < 10; ++i)
            display.Update();
        EXPECT_EQ(display.GetTimeLeft(), fast ? 1.0f : 60.0f) << "nothing counts before the display is shown";
        Appear(display);
        const s32 expected = fast ? 2 : 120;
        s32 updates = 0;
        // The limit of 1000 lets a display that never hides fail the case instead of hanging it.
        while (display.GetState() == RMDTarget::kShown && updates < 1000) {
            display.Update();
            ++updates;
        }
        EXPECT_EQ(updates, expected);
        EXPECT_EQ(display.GetState(), RMDTarget::kHiding);
        // Tells a hide by the time-out from one by SELECT, as both lead to kHiding.
        EXPECT_EQ(display.IsTimedOut(), 1);
        mHud.reset();
    }
}

// No SELECT and no hide tween here: the display is shown and holds everything when the HUD is
// deleted, so the release has to come from the destructors.
TEST_F(RMDTest, DeletingTheHostWhileTheDisplayIsUpGivesBackWhatItHolds)
{
    RMDTarget& display = Notice(5);
    Appear(display);
    EXPECT_EQ(display.HoldsPause(), 1);
    mHud.reset();
    // Both pauses are gone, the host's and the display's.
    EXPECT_EQ(H2DTarget::GetPauseCount(), 0);
    EXPECT_EQ(UI3DViewRegistry::Get()->Contains("0RMD_model"), 0u);
    EXPECT_TRUE(mScreens->IsScreenRemoving(RMDTarget::kScreen));
}

// ---- The controllers, through the flow-test harness ----

EControllerAction gActions[] = {
    {5, kButtonA}, {6, kButtonB}, {7, kButtonY}, {9, kButtonX},
};

// Runs on the flow harness because the button filters need a movie host with filter stacks and
// real controllers, which the recorded movie calls don't give.
class RMDFilterTest : public hud_fixture::HudFlowWorld {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        StartWorld(gActions, sizeof(gActions) / sizeof(gActions[0]));
        // The filters are switched on before a HUD is made, so that those the HUD and the display
        // push really land on the stacks.
        flow.Host()->filtersEnabled = 1;
    }
    static const char* TopName(const JotViewer& host, s32 player)
    {
        // The depth is a count, so the top entry is at depth - 1; an empty stack gives an empty
        // name instead of reading before the array.
        const s32 depth = host.filterDepth[player];
        return depth > 0 ? host.filterStacks[player][depth - 1].name : "";
    }
};

TEST_F(RMDFilterTest, TheDisplayHoldsEachPlayersButtonsButActionSevenUntilItCloses)
{
    for (u8 twoPlayers : {0, 1}) {
        SCOPED_TRACE(twoPlayers ? "two players" : "one player");
        // Set before the HUD is made, so that the display sees the number of players when it takes
        // its filters.
        gGameFlowFlags.twoPlayer = twoPlayers;
        hud = std::make_unique<HUDTarget>();
        // Taken after the HUD is made and before the notice, so that it includes the HUD's own
        // filters and the close has to bring back exactly this state.
        const u32 before[2] = {JotButtonFilters::GetTop(*flow.Host(), 0), JotButtonFilters::GetTop(*flow.Host(), 1)};
        ASSERT_EQ(hud->GetHost()->RequestNotice(2, 1), 1);
        hud->GetHost()->Update();
        RMDTarget* display = hud->GetHost()->GetRewardDisplay();
        ASSERT_NE(display, nullptr);
        for (s32 p = 0; p < 2; ++p) {
            // Player 0 is held in both passes, player 1 only in the two-player pass.
            const bool held = p == 0 || twoPlayers;
            EXPECT_EQ(display->GetFilter(p) != 0, held) << p;
            EXPECT_EQ(std::string(TopName(*flow.Host(), p)) == "RMDTarget", held) << p;
            if (!held)
                continue;
            EController* pad = JotButtonFilters::GetPlayerController(u32(p));
            ASSERT_NE(pad, nullptr);
            // What the layer below the display may no longer see.
            const u32 claimed = pad->GetClaimedAbove(before[p]);
            // Actions 5 and 9, buttons A and X in the table above, are kept from the layers below,
            // while action 7, button Y, still reaches them.
            EXPECT_NE(claimed & pad->ActionMask(5), 0u);
            EXPECT_NE(claimed & pad->ActionMask(9), 0u);
            EXPECT_EQ(claimed & pad->ActionMask(7), 0u) << "action 7 is left free";
        }
        // The display's whole life in the movie's order: loaded, faded in, selected, faded out.
        // The last call closes it and returns the filters without a host update.
        JotViewer::Free(display->GetVariable("0RMD_exists"));
        display->SetVariable("0show_tween_RMD", "");
        display->SetVariable("0RMD_SELECT_BUTTON", "");
        display->SetVariable("0hide_tween_RMD", "");
        EXPECT_EQ(JotButtonFilters::GetTop(*flow.Host(), 0), before[0]) << "given back at the close";
        EXPECT_EQ(JotButtonFilters::GetTop(*flow.Host(), 1), before[1]);
        hud.reset();
    }
}

// ---- The plates through the sample disc's root movie ----

// The value of the first "<tag>" after `from` in `text`, as a number; -1 when there is none.
int TagAfter(const std::string& text, const std::string& from, const std::string& tag)
{
    // A missing `from` carries npos through to the result -1. The 2 skips the "<" and ">" around
    // the tag, and atoi stops at the closing tag, so "<h>238</h>" gives 238. The search doesn't
    // end at the next id, so `from` has to name a clip that carries the tag.
    const size_t at = text.find(from);
    const size_t open = at == std::string::npos ? at : text.find("<" + tag + ">", at);
    return open == std::string::npos ? -1 : std::atoi(text.c_str() + open + tag.size() + 2);
}

class RMDRootMovieTest : public hud_fixture::HudFlowWorld {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        StartWorld(gActions, sizeof(gActions) / sizeof(gActions[0]));
        std::string problem;
        // Added before the HUD is made, so that the root movie is there to load the display when
        // the notice comes.
        ASSERT_TRUE(flow.AddMovie("q7x_rmd", &problem)) << problem;
    }
};

// The root movie loads the display's movie on "_level13"; the plates' layout reaches its "cmdProc" as one
// reflow, which places each plate, turns its middle piece upright, stretches it to the plate's width and turns
// it flat again: the middle piece ends as wide as the reflow's height and turned a quarter the other way.
TEST_F(RMDRootMovieTest, ThePlatesReflowPlacesTurnsAndStretchesTheMiddlePieces)
{
    hud = std::make_unique<HUDTarget>();
    ASSERT_EQ(hud->GetHost()->RequestNotice(2, 1), 1);
    hud->GetHost()->Update();
    RMDTarget* display = hud->GetHost()->GetRewardDisplay();
    ASSERT_NE(display, nullptr);
    flow.Frames(4);   // loaded on its level, asked whether the display exists
    ASSERT_NE(JotGetLevel(13), nullptr) << "the display's movie is loaded";
    const std::string title = "_level13.0RMD.RMD_title_container";
    const std::string before = uiflow::Property(title + ".RMD_title_A2._width");
    // Drops the calls so far, among them the layout sent when the display was made, so that the
    // reflow found below is the one LayoutPlates sends now.
    flow.TakeCalls();
    display->LayoutPlates();
    flow.Frames(1);
    std::string reflow;
    for (const uiflow::Call& call : flow.TakeCalls())
        if (call.function == "cmdProc" && !call.args.empty() && call.args[0] == "Reflow" && call.args.size() > 1 &&
            call.args[1].find("RMD_title_A2") != std::string::npos)
            reflow = call.args[1];
    ASSERT_FALSE(reflow.empty()) << "the plates' reflow reached the root movie";
    // The "<" after the name ties the match to the end of that id. The reflow's height is kept as
    // `width` because the piece shows it as its width once it is turned.
    const int width = TagAfter(reflow, "RMD_title_A2<", "h");
    const int middleX = TagAfter(reflow, "RMD_title_A2<", "x");
    ASSERT_GT(width, 0);
    // Without this the width check below could pass on a reflow that changed nothing.
    ASSERT_NE(std::to_string(width), before) << "the movie's own piece is not already that wide";
    // The first upright turn in the reflow has to come straight after the title's middle piece is
    // named, ahead of its x and height.
    EXPECT_EQ(reflow.find("<rot>0.0</rot>"), reflow.find("RMD_title_A2") + std::strlen("RMD_title_A2</id>"))
        << "turned upright first: " << reflow;
    EXPECT_EQ(uiflow::Property(title + "._x"), std::to_string(TagAfter(reflow, "RMD_title_container<", "x")));
    EXPECT_EQ(uiflow::Property(title + "._y"), "340");
    // The movie reports a rotation between -180 and 180, so 270 is read back as 270 - 360 = -90.
    EXPECT_EQ(uiflow::Property(title + ".RMD_title_A2._rotation"), "-90") << "270 degrees";
    EXPECT_EQ(uiflow::Property(title + ".RMD_title_A2._width"), std::to_string(width));
    EXPECT_EQ(uiflow::Property(title + ".RMD_title_A2._x"), std::to_string(middleX));
    EXPECT_EQ(uiflow::Property(title + ".RMD_title_A3._x"), std::to_string(TagAfter(reflow, "RMD_title_A3<", "x")));
    // The button's middle piece goes through the same turn and stretch, later in the same reflow.
    EXPECT_EQ(uiflow::Property("_level13.0RMD.RMD_btn_container.RMD_btn_A2._width"),
              std::to_string(TagAfter(reflow, "RMD_btn_A2<", "h")));
    hud.reset();
}

} // namespace rmdtarget_test
