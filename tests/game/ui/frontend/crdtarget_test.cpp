// The credits screen through the flow-test harness (the real UI host and player, the root dispatcher, the
// screen manager, a movie double answering screen 42, the real controllers): its registrations and its
// opening, the roll drawn by the box's render callback with a font whose lines are 16 units high (the fades,
// the speeds, the blocks in turn, the end of the text, cut lines and cut blocks), the photo, and the way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../../registry/registry_fixture.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "recording_render_device.h"
#include "registry/gameregistry.h"
#include "threads/e_frameclock.h"
#include "ui/base/uidb.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uirendercallbackregistry.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/frontend/crdtarget.h"
#include "ui/frontend/mmutarget.h"
#include "ui_flow_harness.h"
#include "ui_test_font.h"

namespace crdtarget_test {

using registrytest::Strings;
using uiflow::Call;

EControllerAction gActions[] = {{5, kButtonA}, {6, kButtonB}};

// The test font with lines two units taller than the size: 16 at the credits' size 14.
class TallFont : public UITestFont {
public:
    EVector2 Measure(const char16_t* text) override
    {
        const EVector2 m = UITestFont::Measure(text);
        return EVector2{m.x, m.y + 2.0f};
    }
};

class CRDTest : public registrytest::RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        savedFrameTime = EFrameClock::sFrameTime;
        EFrameClock::sFrameTime = 1.0f / 60.0f;
    }
    // The registry with the credit blocks given (block i the i-th text; missing blocks are empty), the harness
    // and the screen manager started, the first player's pad connected.
    void StartWith(const std::vector<std::u16string>& blocks)
    {
        std::vector<std::pair<std::string, std::u16string>> texts = {{"front_credits", u"Credits"}};
        for (size_t i = 0; i < blocks.size(); ++i)
            texts.push_back({"creditsblock" + std::to_string(i), blocks[i]});
        gQuickDataSet.Shutdown();   // texts an earlier case left resident are read afresh
        gGameRegistry = &WithUIText({Strings("NewUIStrings", texts)});
        std::string problem;
        ASSERT_TRUE(uiflow::StartWithPads(flow, gActions, 2, &problem)) << problem;
        flow.UseDouble("CRD");
        UIDB::Create();
        screens = std::make_unique<UIScreenManager>();
        Pad(0);
        started = true;
    }
    void TearDown() override
    {
        credits.reset();
        if (started) {
            screens.reset();
            UIDB::Destroy();
            uiflow::StopWithPads(flow);
        }
        EFrameClock::sFrameTime = savedFrameTime;
        RegistryFixture::TearDown();
        gQuickDataSet.Shutdown();   // and the next case's
    }
    void Pad(u16 buttons)
    {
        uiflow::Harness::Pad(0, buttons);
        gControllerManager->Update();
    }
    // The credits made, started and faded in (the double answers the tween), so that the roll runs.
    void MakeRolling()
    {
        credits = std::make_unique<CRDTarget>();
        credits->Start();
        flow.Frames(2);
        ASSERT_TRUE(credits->IsRunning());
    }
    // One call of the box's render callback, as the shape drawer makes it, for a box from (left, top) to
    // (right, bottom) with the colour transform's alpha multiplier and offset given.
    void DrawBox(f32 top = 40.0f, f32 bottom = 356.0f, f32 alphaMultiply = 1.0f, f32 alphaAdd = 0.0f,
                 f32 left = 20.0f, f32 right = 420.0f)
    {
        const f32 topLeft[3] = {left, top, 0.0f}, bottomRight[3] = {right, bottom, 0.0f};
        const f32 multiply[4] = {1.0f, 1.0f, 1.0f, alphaMultiply}, add[4] = {0.0f, 0.0f, 0.0f, alphaAdd};
        const UIRenderCallbackBlock block{topLeft, bottomRight, multiply, add};
        UIRenderCallbackRegistry::Get()->Invoke(&device, "0CRD_credits_box", &block);
    }
    std::string Read(const char* name)
    {
        char* answer = flow.Root()->GetVariable(name);
        std::string text = answer ? answer : "<null>";
        JotViewer::Free(answer);
        return text;
    }
    void Write(const char* name, const char* value = "1") { flow.Host()->OnSetMember(name, value); }
    // The "cmdProc" calls since the last take: verb and text.
    std::vector<std::pair<std::string, std::string>> Commands()
    {
        std::vector<std::pair<std::string, std::string>> found;
        for (const Call& call : flow.TakeCalls())
            if (call.function == "cmdProc" && !call.args.empty())
                found.push_back({call.args[0], call.args.size() > 1 ? call.args[1] : ""});
        return found;
    }
    // The texts the font drew since the last take.
    std::vector<std::u16string> Drawn()
    {
        std::vector<std::u16string> texts;
        for (const UITestFontDraw& d : font.draws)
            texts.push_back(d.text);
        font.draws.clear();
        return texts;
    }

    TallFont                         font;
    RecordingRenderDevice            device;
    uiflow::Harness                  flow;
    std::unique_ptr<UIScreenManager> screens;
    std::unique_ptr<CRDTarget>       credits;
    f32                              savedFrameTime = 0.0f;
    bool                             started = false;
};

TEST_F(CRDTest, ConstructionRegistersItsNamesPicturesAndBoxAndStartOpensScreen42FadingIn)
{
    StartWith({u"One"});
    credits = std::make_unique<CRDTarget>();
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    EXPECT_EQ(shaders->GetShaderId("0CRD_background"), 0x20B8427Du);
    EXPECT_EQ(shaders->GetShaderId("0CRD_team1"), 0x303F738Cu);
    EXPECT_EQ(shaders->GetShaderId("0CRD_team2"), 0xA9362236u);
    EXPECT_EQ(shaders->GetShaderId("0CRD_team3"), 0xDE3112A0u);
    EXPECT_EQ(shaders->GetShaderId("0CRD_team4"), 0x40558703u);
    EXPECT_EQ(UIRenderCallbackRegistry::Get()->Contains("0CRD_credits_box"), 1u);
    EXPECT_EQ(Read("0CRD_flipbook_mode"), "0");
    EXPECT_EQ(Read("0CRD_credits_done"), "0");
    EXPECT_FALSE(credits->IsLoaded());
    EXPECT_EQ(Read("0CRD_exists"), "loaded");
    EXPECT_TRUE(credits->IsLoaded());

    flow.TakeCalls();
    credits->Start();
    // The screen manager's own commands (the input switch) between them.
    std::vector<std::pair<std::string, std::string>> commands;
    for (const auto& command : Commands())
        if (command.first != "SetHandlesInput")
            commands.push_back(command);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].first, "LoadWidget");
    EXPECT_NE(commands[0].second.find("<scrnid>0CRD</scrnid>"), std::string::npos) << commands[0].second;
    EXPECT_EQ(commands[1],
              std::make_pair(std::string("Reflow"), std::string("<reflow><id>0CRD</id><alpha>0</alpha><id>0CRD_background"
                                                                "</id><clr>0x000000</clr><alpha>46</alpha></reflow>")));
    EXPECT_EQ(commands[2], std::make_pair(std::string("Tween"),
                                          std::string("<tween><id>0CRD</id><dur>250</dur><method>0</method><cb>0CRD_"
                                                      "show_callback</cb><alpha>100</alpha></tween>")));
    EXPECT_TRUE(credits->IsOpen());
    EXPECT_TRUE(credits->IsFading());
    credits->Start();
    EXPECT_TRUE(Commands().empty()) << "open already";
    EXPECT_FALSE(credits->IsRunning());
    flow.Frames(2);   // the show callback
    EXPECT_FALSE(credits->IsFading());
    EXPECT_TRUE(credits->IsRunning());

    credits.reset();
    EXPECT_EQ(UIRenderCallbackRegistry::Get()->Contains("0CRD_credits_box"), 0u);
    EXPECT_EQ(shaders->Contains("0CRD_team3"), 0u);
    EXPECT_EQ(Read("0CRD_exists"), "<null>");
    bool removed = false;
    for (const auto& [verb, text] : Commands())
        removed = removed || verb == "RemoveScreen";
    EXPECT_TRUE(removed) << "screen 42 unloaded";
}

// Opacity by position in a box from 40 to 356 with 16-unit lines (the lowest line's top at 340, the fully
// opaque band from 130 to 250), times the box's alpha multiplier plus offset; L held keeps the text still.
TEST_F(CRDTest, LinesFadeTowardsTheBoxsEdges)
{
    StartWith({u"Alpha\nBeta\n"});
    MakeRolling();
    Pad(PAD_TRIGGER_L);
    DrawBox();
    EXPECT_FLOAT_EQ(credits->GetLineHeight(), 16.0f);
    EXPECT_FLOAT_EQ(CRDTarget::GetScrollPosition(), 340.0f) << "the first line starts at the bottom";
    struct Case {
        f32 y, alphaMultiply, alphaAdd, opacity;
    } cases[] = {{310, 1, 0, 1.0f / 3}, {70, 1, 0, 1.0f / 3}, {280, 1, 0, 2.0f / 3}, {200, 1, 0, 1},
                 {130, 1, 0, 1},        {250, 1, 0, 1},       {40, 1, 0, 0},         {340, 1, 0, 0},
                 {200, 0.5f, 0.25f, 0.75f}, {280, 0.5f, 0.25f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        CRDTarget::SetScrollPosition(c.y);
        font.draws.clear();
        DrawBox(40.0f, 356.0f, c.alphaMultiply, c.alphaAdd);
        ASSERT_FALSE(font.draws.empty());
        EXPECT_EQ(font.draws[0].text, u"Alpha");
        EXPECT_FLOAT_EQ(font.draws[0].y, c.y + 8.0f) << "drawn at the scroll position";
        EXPECT_FLOAT_EQ(font.draws[0].x, 20.0f + 5 * 3.5f) << "from the box's left";
        EXPECT_NEAR(font.draws[0].colour[3], c.opacity, 1e-5f);
        EXPECT_FLOAT_EQ(font.draws[0].size, 14.0f);
        EXPECT_FLOAT_EQ(CRDTarget::GetScrollPosition(), c.y) << "L held";
    }
}

TEST_F(CRDTest, TheRollMovesATenthOfTheBoxASecondFasterWithRStoppedWithLAndNeverMoreThanTheTopLine)
{
    StartWith({u"Alpha\nBeta\nGamma\n"});
    MakeRolling();
    DrawBox();   // the first draw puts the text at the bottom
    struct Case {
        u16         buttons;
        bool        connected;
        f32         frameTime;
        f32         step;
        const char* what;
    } cases[] = {{0, true, 1.0f / 60, 0.5266667f, "normal"},
                 {PAD_TRIGGER_R, true, 1.0f / 60, 2.6333333f, "R"},
                 {PAD_TRIGGER_R | PAD_TRIGGER_L, true, 1.0f / 60, 2.6333333f, "both triggers: R first"},
                 {PAD_TRIGGER_L, true, 1.0f / 60, 0.0f, "L"},
                 {PAD_TRIGGER_R, true, 0.5f, 16.0f, "capped at the top line's height"},
                 {PAD_TRIGGER_L, false, 1.0f / 60, 0.5266667f, "no controller: normal"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.connected) {
            PADStatus status = {};
            status.err = PAD_ERR_NO_CONTROLLER;
            SubPadSetStatus(0, status);
            gControllerManager->Update();
            EPlayerPorts::Release(0);
        } else {
            Pad(c.buttons);
        }
        EFrameClock::sFrameTime = c.frameTime;
        CRDTarget::SetScrollPosition(200.0f);
        DrawBox();
        EXPECT_NEAR(200.0f - CRDTarget::GetScrollPosition(), c.step, 1e-4f);
    }
    // Below the box (a box that shrank): no line in view, the text moves up at the plain speed.
    CRDTarget::SetScrollPosition(400.0f);
    font.draws.clear();
    DrawBox();
    EXPECT_TRUE(font.draws.empty());
    EXPECT_NEAR(400.0f - CRDTarget::GetScrollPosition(), 0.5266667f, 1e-4f);
}

TEST_F(CRDTest, TheBlocksFollowInTurnAndStartAgainAfterTheTenth)
{
    std::vector<std::u16string> blocks;
    for (int i = 0; i < 10; ++i)
        blocks.push_back(u"B" + std::u16string(1, char16_t(u'0' + i)) + u"\n");
    StartWith(blocks);
    MakeRolling();
    EFrameClock::sFrameTime = 10.0f;   // one line a frame (the step is capped at the top line)
    // A box three lines high: each frame the top line leaves.
    std::vector<std::u16string> tops;
    for (int frame = 0; frame < 13; ++frame) {
        DrawBox(40.0f, 88.0f);
        const auto drawn = Drawn();
        ASSERT_FALSE(drawn.empty());
        tops.push_back(drawn[0]);
    }
    // The first line starts at the bottom (72) and takes three frames to leave (56, 40, gone).
    const std::vector<std::u16string> expected = {u"B0", u"B0", u"B0", u"B1", u"B2", u"B3", u"B4",
                                                  u"B5", u"B6", u"B7", u"B8", u"B9", u"B0"};
    EXPECT_EQ(tops, expected);
    EXPECT_FALSE(credits->IsDone());
    EXPECT_LT(credits->GetBufferedLength(), 16u) << "the read text is dropped as blocks are appended";
}

TEST_F(CRDTest, TheEndOfTheTextEndsTheRollAndTheMovieReadsDone)
{
    StartWith({u"Last"});   // the other nine blocks are empty
    MakeRolling();
    EFrameClock::sFrameTime = 10.0f;
    // A box one line high shows the one line; once it has left, the text is at its end.
    for (int frame = 0; frame < 4 && !credits->IsDone(); ++frame)
        DrawBox(40.0f, 56.0f);
    EXPECT_TRUE(credits->IsDone());
    EXPECT_FALSE(credits->IsRunning());
    EXPECT_EQ(Read("0CRD_credits_done"), "1");
    EXPECT_EQ(credits->GetUnreadText(), nullptr) << "the buffer is freed";
    font.draws.clear();
    DrawBox();
    EXPECT_TRUE(font.draws.empty()) << "nothing drawn once done";
}

TEST_F(CRDTest, EmptyCreditsEndTheRollAtOnceWithoutHanging)
{
    StartWith({});   // ten empty blocks
    MakeRolling();
    DrawBox();
    EXPECT_TRUE(font.draws.empty());
    EXPECT_TRUE(credits->IsDone());
}

// A font that measures no height would never fill the box: nothing is rolled.
class FlatFont : public UITestFont {
public:
    EVector2 Measure(const char16_t* text) override { return EVector2{UITestFont::Measure(text).x, 0.0f}; }
};

TEST_F(CRDTest, AFontWithoutHeightRollsNothing)
{
    StartWith({u"One\nTwo\n"});
    MakeRolling();
    FlatFont flat;
    DrawBox();
    EXPECT_TRUE(flat.draws.empty());
    EXPECT_TRUE(font.draws.empty());
    EXPECT_TRUE(credits->IsRunning());
}

TEST_F(CRDTest, ATooWideLineIsCutAtItsLastBlankOrBarAndALineWithNeitherOverflows)
{
    // The box is 70 units wide: ten glyphs of 7.
    StartWith({u"aaaa bbbb cccc\ndddd|eeee|ffff\nggggggggggggggg\nhh"});
    MakeRolling();
    Pad(PAD_TRIGGER_L);
    DrawBox(40.0f, 200.0f, 1.0f, 0.0f, 0.0f, 70.0f);   // the first line at the bottom
    CRDTarget::SetScrollPosition(40.0f);
    Drawn();
    DrawBox(40.0f, 200.0f, 1.0f, 0.0f, 0.0f, 70.0f);
    const char16_t* unread = credits->GetUnreadText();
    ASSERT_NE(unread, nullptr);
    EXPECT_EQ(std::u16string(unread).substr(0, 48), u"aaaa bbbb\ncccc\ndddd|eeee\nffff\nggggggggggggggg\nhh")
        << "the cut characters became line feeds";
    const std::vector<std::u16string> drawn = Drawn();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), u"ggggggggggggggg"), drawn.end()) << "drawn overflowing";
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), u"hh"), drawn.end()) << "the lines after it follow";
}

TEST_F(CRDTest, ABlockThatWouldNotFitTheBufferIsCutToFit)
{
    std::u16string longBlock(6000, u'x');
    StartWith({u"Head\n", longBlock});
    MakeRolling();
    Pad(PAD_TRIGGER_L);
    DrawBox();
    CRDTarget::SetScrollPosition(40.0f);   // the walk reaches the end of the first block
    DrawBox();
    EXPECT_EQ(credits->GetBufferedLength(), CRDTarget::kTextCapacity - 1) << "head, then the block cut";
    EXPECT_EQ(std::u16string(credits->GetUnreadText()).substr(0, 5), u"Head\n");
}

TEST_F(CRDTest, TheHiddenPhotoSlidesAcrossWhenTheCheatIsToggled)
{
    StartWith({u"One"});
    MakeRolling();
    Read("0CRD_exists");
    flow.TakeCalls();
    registry->ToggleCheat(CRDTarget::kPhotoCheat);
    credits->Update();
    auto commands = Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0].first, "Reflow");
    EXPECT_NE(commands[0].second.find("<id>0CRD_photo</id><vis>1</vis><x>640</x>"), std::string::npos)
        << commands[0].second;
    EXPECT_TRUE(credits->IsPhotoShown());
    while (credits->GetPhotoFrames() < 899)
        credits->Update();
    flow.TakeCalls();
    credits->Update();   // frame 900
    commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_NE(commands[0].second.find("<x>80</x><y>24</y>"), std::string::npos) << commands[0].second;
    while (credits->GetPhotoFrames() < 2699)
        credits->Update();
    flow.TakeCalls();
    credits->Update();   // frame 2700
    commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_NE(commands[0].second.find("<x>-1040</x><y>24</y>"), std::string::npos) << commands[0].second;
    while (credits->GetPhotoFrames() < 3600)
        credits->Update();
    EXPECT_TRUE(credits->IsPhotoShown()) << "until frame 3600";
    flow.TakeCalls();
    credits->Update();
    EXPECT_FALSE(credits->IsPhotoShown());
    commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_NE(commands[0].second.find("<vis>0</vis>"), std::string::npos) << commands[0].second;

    // Toggled twice in one pass: shown, then hidden at once.
    registry->ToggleCheat(CRDTarget::kPhotoCheat);
    credits->Update();
    EXPECT_TRUE(credits->IsPhotoShown());
    for (int i = 0; i < 10; ++i)
        credits->Update();
    registry->ToggleCheat(CRDTarget::kPhotoCheat);
    credits->Update();
    EXPECT_FALSE(credits->IsPhotoShown());
}

TEST_F(CRDTest, EndCreditsFadesOutAndTheHideCallbackAsksTheMenuToCloseThem)
{
    StartWith({u"One"});
    auto menu = std::make_unique<MMUTarget>();
    flow.Frames(1);
    Write("MMU_SET_CURRENT_CHOICE", "2");
    Write("MMU_X_BUTTON", "0");
    CRDTarget* made = menu->GetCredits();
    ASSERT_NE(made, nullptr);
    flow.Frames(2);
    EXPECT_TRUE(made->IsRunning());
    flow.TakeCalls();
    Write("0CRD_end_credits");
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].first, "Tween");
    EXPECT_NE(commands[0].second.find("CRD_hide_callback</cb>"), std::string::npos) << commands[0].second;
    EXPECT_NE(commands[0].second.find("<alpha>0</alpha>"), std::string::npos);
    EXPECT_TRUE(made->IsFading());
    Write("0CRD_X_BUTTON");
    EXPECT_TRUE(Commands().empty()) << "one fade at a time";
    flow.Frames(3);   // the hide callback, then the menu's update
    EXPECT_EQ(menu->GetCredits(), nullptr);
    EXPECT_EQ(menu->GetMenuState(), 0) << "back one level";
    menu.reset();
}

} // namespace crdtarget_test
