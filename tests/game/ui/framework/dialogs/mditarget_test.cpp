// The message box through the flow-test harness (the real UI host and player, the root dispatcher, the
// screen manager; the movie double answers screen 66's load and tweens as its movie does): its names and
// icons at construction, the time a message stays and the box's height, the layout beside an icon, the
// queue (a message replacing the shown one, the open count, Close), and the time standing still while the
// generic dialog is up.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dialog_flow_reads.h"
#include "heap_test_support.h"
#include "registry/gameregistry.h"
#include "threads/e_frameclock.h"
#include "ui/base/hudlink.h"
#include "ui/base/uidb.h"
#include "ui/base/uidialogdata.h"
#include "ui/framework/dialogs/mditarget.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/text/jottextmarkup.h"
#include "recording_render_device.h"
#include "ui/framework/text/uitextprovider.h"
#include "ui/framework/text/uitextrender.h"
#include "ui_flow_harness.h"
#include "ui_test_font.h"

namespace mditarget_test {

using uiflow::Call;
using Strings = std::vector<std::string>;

// A generic dialog screen that only answers whether a dialog is up.
class DialogUp : public UIDialogScreen {
public:
    void ShowDialog(UIDialogData*) override {}
    void HideDialog() override {}
    void ChangeContinueType(s32) override {}
    u32  IsDialogBusy() override { return up; }
    u32  IsDialogUp() const override { return up; }
    bool Holds(const UIDialogData*) const override { return false; }
    u32  up = 0;
};

class MDITest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        std::string problem;
        ASSERT_TRUE(flow.Start(&problem)) << problem;
        flow.UseDouble("MDI");
        UIDB::Create();
        screens = std::make_unique<UIScreenManager>();
        savedFrameTime = EFrameClock::sFrameTime;
        EFrameClock::sFrameTime = 0.1f;   // 100 ms a frame
        gTheGameRegistry.shortMessages = 0;
        box = std::make_unique<MDITarget>();
    }
    void TearDown() override
    {
        box.reset();
        UIDialogScreen::Withdraw(&dialogUp);
        gTheGameRegistry.shortMessages = 0;
        EFrameClock::sFrameTime = savedFrameTime;
        screens.reset();
        UIDB::Destroy();
        flow.Stop();
    }

    std::string Read(const char* name) { return dialogflow::Read(flow, name); }
    Strings     Commands(const std::string& verb) { return dialogflow::Commands(flow, verb); }
    // Frames until the box shows its head message (at most `limit`): the frames taken.
    u32 RunUntilActive(u32 limit = 60)
    {
        u32 n = 0;
        while (!box->IsActive() && n < limit) {
            flow.Frames(1);
            ++n;
        }
        return n;
    }
    static DialogSnapshot Message(const char16_t* body, const char16_t* title = u"", s32 autoCloseMs = -1)
    {
        DialogSnapshot m{};
        m.bodyText = body;
        m.titleText = title;
        m.autoCloseMs = autoCloseMs;
        return m;
    }
    // The body's laid-out height and widest line, as the box lays it out in a body box of that size.
    static std::pair<f32, f32> Layout(const char16_t* body, f32 width, f32 height)
    {
        static const f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        JotTextMarkup layout;
        layout.Parse(0.0f, 0.0f, width, height, kWhite, 0, body, 12.0f);
        return {layout.GetHeight(), layout.GetWidth()};
    }

    uiflow::Harness               flow;
    UITestFont                    font;
    std::unique_ptr<UIScreenManager> screens;
    std::unique_ptr<MDITarget>    box;
    DialogUp                      dialogUp;
    f32                           savedFrameTime = 0.0f;
};

TEST_F(MDITest, ConstructionRegistersItsNamesBindsThePlaceholderIconsAndOpensScreen66)
{
    EXPECT_EQ(Read("0MDI_swf_boxWidth"), "468");
    EXPECT_EQ(Read("0MDI_swf_boxHeight"), "64");
    EXPECT_EQ(Read("0MDI_swf_boxHeight2"), "0");
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    ASSERT_NE(shaders, nullptr);
    EXPECT_EQ(shaders->GetShaderId("0MDI_icon_shdr"), MDITarget::kPlaceholderIcon);
    EXPECT_EQ(shaders->GetShaderId("0MDI_icon_bg_shdr"), MDITarget::kPlaceholderIcon);
    EXPECT_EQ(screens->IsScreenClosed(MDITarget::kScreen), false) << "screen 66 asked for";
    EXPECT_EQ(box->IsOpen(), 0);
    EXPECT_EQ(box->IsVisible(), 0u);
}

TEST_F(MDITest, AMessageStaysByTheSizeOfItsTextTwiceWithAnAutomaticCloseAndAtMost16Seconds)
{
    const char16_t* longBody = u"A long body that runs over several lines of the message box, "
                               u"so that its height times its widest line is well above four "
                               u"thousand and the time is taken from the text itself.";
    const char16_t* tallBody = u"a\nb\nc\nd\ne\nf\ng";
    struct Case {
        const char16_t* body;
        const char16_t* title;
        s32             autoCloseMs;
        bool            shortMessages;
    };
    const Case cases[] = {
        {u"Hi", u"Title", -1, false},     // short: 4000
        {u"Hi", u"Title", 3000, false},   // short, closing by itself: 8000
        {longBody, u"Title", -1, false},
        {longBody, u"Title", 3000, false},
        {tallBody, u"", -1, false},
        {longBody, u"Title", 3000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.body, c.body + 2) + (c.shortMessages ? " short" : ""));
        box.reset();
        box = std::make_unique<MDITarget>();
        gTheGameRegistry.shortMessages = c.shortMessages ? 1 : 0;
        box->QueueMessage(Message(c.body, c.title, c.autoCloseMs));
        ASSERT_LT(RunUntilActive(), 60u);
        const bool titled = c.title[0] != 0;
        const auto [h, w] = Layout(c.body, 428.0f, titled ? 72.0f : 94.0f);
        const s32 kind = c.autoCloseMs != -1 ? 2 : 1;
        s32 expected = kind * std::max(4000, s32(h * w));
        if (c.shortMessages)
            expected = 500;
        expected = std::min(expected, 16000);
        EXPECT_EQ(box->GetTimeLeft(), expected) << "h " << h << " w " << w;
        s32 extra = s32(std::max(h + (titled ? 22.0f : 0.0f), 32.0f) - 24.0f);
        extra += extra & 1;
        EXPECT_EQ(box->GetBoxHeight(), extra + 66);
        EXPECT_EQ(Read("0MDI_swf_boxHeight"), std::to_string(extra + 66));
        EXPECT_EQ(box->GetBoxHeight() % 2, 0);
    }
}

TEST_F(MDITest, AnIconMovesTheTextRightAndAnUnusableIconSizeIsShown32By32)
{
    const struct {
        s16               width, height;
        bool              byId;   // the icon given by its id only
        MDITarget::Box    title, body, icon;
    } cases[] = {
        {48, 48, false, {88, 24, 364, 22}, {88, 46, 364, 72}, {48, 46, 48, 48}},
        {300, 48, false, {72, 24, 380, 22}, {72, 46, 380, 72}, {40, 38, 32, 32}},
        {64, 32, true, {104, 24, 348, 22}, {104, 46, 348, 72}, {56, 38, 64, 32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        DialogSnapshot m = Message(u"Body", u"Title");
        m.iconWidth = c.width;
        m.iconHeight = c.height;
        m.iconId = 0x1234;   // not on the disc: the box binds the id
        m.icon = nullptr;
        EResource* picture = nullptr;
        if (!c.byId) {
            picture = new EResource();
            m.icon = picture;
        }
        box->QueueMessage(m);
        flow.TakeCalls();
        ASSERT_LT(RunUntilActive(), 60u);
        const auto same = [](const MDITarget::Box& a, const MDITarget::Box& b) {
            return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
        };
        EXPECT_TRUE(same(box->GetTitleBox(), c.title));
        EXPECT_TRUE(same(box->GetBodyBox(), c.body));
        EXPECT_TRUE(same(box->GetIconBox(), c.icon));
        const Strings reflows = Commands("Reflow");
        ASSERT_FALSE(reflows.empty());
        const std::string icon = "<id>0MDI_icon_shdr</id><x>" + std::to_string(c.icon.x) + "</x><y>" +
                                 std::to_string(c.icon.y) + "</y>";
        EXPECT_NE(reflows[0].find(icon), std::string::npos) << reflows[0];
        EXPECT_NE(reflows[0].find("<id>0MDI_body</id><x>" + std::to_string(c.body.x) + "</x>"), std::string::npos);
        EXPECT_EQ(UIShaderRegistry::Get()->GetShaderId("0MDI_icon_shdr"), c.byId ? 0x1234u : 0u)
            << "a picture is bound as itself";
        box->Close();
        flow.Frames(1);
        if (picture)
            picture->Release();
    }
}

TEST_F(MDITest, TheSecondMessageReplacesTheFirstWhenItsTimeHasRunOutWithoutAHideTween)
{
    gTheGameRegistry.shortMessages = 1;   // 500 ms each: five frames
    box->QueueMessage(Message(u"First"));
    box->QueueMessage(Message(u"Second"));
    EXPECT_EQ(box->IsOpen(), 2);
    ASSERT_LT(RunUntilActive(), 60u);
    ASSERT_NE(box->ShownBody(), nullptr);
    EXPECT_EQ(std::u16string(box->ShownBody()->CStr()), u"First");
    flow.TakeCalls();
    u32 frames = 0;
    while (std::u16string(box->ShownBody()->CStr()) == u"First" && frames < 20) {
        flow.Frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 6u) << "500 ms, then the frame that takes it below 0";
    EXPECT_EQ(std::u16string(box->ShownBody()->CStr()), u"Second");
    for (const std::string& tween : Commands("Tween"))
        EXPECT_EQ(tween.find("MDI_hide_callback"), std::string::npos) << tween;
    EXPECT_EQ(box->IsActive(), 1u);

    // The second runs out too: the queue is empty, yet the box counts as open until Close.
    for (int i = 0; i < 10; ++i)
        flow.Frames(1);
    EXPECT_EQ(box->QueuedCount(), 0u);
    EXPECT_NE(box->IsOpen(), 0);
    box->Close();
    EXPECT_EQ(box->IsOpen(), 0);
}

TEST_F(MDITest, WhileTheDialogScreenIsUpTheShownMessageKeepsItsTime)
{
    box->QueueMessage(Message(u"Hold on"));
    ASSERT_LT(RunUntilActive(), 60u);
    flow.Frames(2);
    const s32 left = box->GetTimeLeft();
    EXPECT_EQ(left, 4000 - 200);
    UIDialogScreen::Install(&dialogUp);
    dialogUp.up = 1;
    flow.Frames(5);
    EXPECT_EQ(box->GetTimeLeft(), left);
    dialogUp.up = 0;
    flow.Frames(1);
    EXPECT_EQ(box->GetTimeLeft(), left - 100);
}

TEST_F(MDITest, CloseEmptiesTheQueueAndTheBoxFadesOutWithTheHideCallback)
{
    for (const char16_t* body : {u"One", u"Two", u"Three"})
        box->QueueMessage(Message(body));
    ASSERT_LT(RunUntilActive(), 60u);
    for (int i = 0; i < 5 && !box->IsVisible(); ++i)
        flow.Frames(1);
    ASSERT_EQ(box->IsVisible(), 1u) << "shown after its show tween";
    for (int i = 0; i < 5 && box->IsTweenRunning(); ++i)
        flow.Frames(1);
    flow.TakeCalls();
    box->Close();
    EXPECT_EQ(box->QueuedCount(), 0u);
    EXPECT_EQ(box->IsOpen(), 0);
    flow.Frames(1);   // the empty queue ends the shown message
    EXPECT_EQ(box->IsActive(), 0u);
    flow.Frames(1);   // then the fade starts
    EXPECT_EQ(Commands("Tween"), (Strings{"<tween><id>0MDI</id><dur>250</dur><method>0</method>"
                                          "<cb>0MDI_hide_callback</cb><alpha>0</alpha></tween>"}));
    for (int i = 0; i < 5 && box->IsVisible(); ++i)
        flow.Frames(1);
    EXPECT_EQ(box->IsVisible(), 0u) << "hidden by the movie's hide callback";
    EXPECT_EQ(box->IsActive(), 0u);
}

// The sample disc's message box movie (q7x_mdi.txt) in the harness: the root movie loads it on "_level5" when
// the box opens screen 66, the movie asks "0MDI_exists", and the host's draw shows the shown message's title and
// body in the movie's text fields, which take each new message's texts when the game shows it.
class MDIMovieTest : public MDITest {
protected:
    void SetUp() override
    {
        MDITest::SetUp();
        box.reset();
        flow.UseDouble("");
        UIInstallTextProvider();
        UIInstallTextDrawing();
        JotSetTextFont(&font);   // the drawing's install names the game's font
        std::string problem;
        ASSERT_TRUE(flow.AddMovie("q7x_mdi", &problem)) << problem;
        box = std::make_unique<MDITarget>();
    }
    void TearDown() override
    {
        UIRemoveTextProvider();
        MDITest::TearDown();
    }
    // The words the host's draw shows.
    std::vector<std::u16string> Drawn()
    {
        font.draws.clear();
        RecordingRenderDevice device;
        flow.Host()->Render(&device);
        std::vector<std::u16string> words;
        for (const UITestFontDraw& d : font.draws)
            words.push_back(d.text);
        return words;
    }
    static bool Has(const std::vector<std::u16string>& words, const char16_t* word)
    {
        return std::find(words.begin(), words.end(), word) != words.end();
    }
};

TEST_F(MDIMovieTest, AQueuedMessageIsDrawnInTheMoviesFieldsAndTheNextReplacesIt)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    box->QueueMessage(Message(u"First news", u"Hello"));
    box->QueueMessage(Message(u"Second news"));
    ASSERT_LT(RunUntilActive(), 60u);
    for (int i = 0; i < 60 && !box->IsVisible(); ++i)
        flow.Frames(1);
    ASSERT_EQ(box->IsVisible(), 1u) << "the movie did not load";
    flow.Frames(2);
    std::vector<std::u16string> words = Drawn();
    EXPECT_TRUE(Has(words, u"Hello")) << "the title";
    EXPECT_TRUE(Has(words, u"First news")) << "the body";
    EXPECT_FALSE(Has(words, u"Second news"));

    // The first message's time runs out (100 ms a frame): the second replaces it without a fade.
    for (int i = 0; i < 200 && *box->ShownBody() != RefWString(u"Second news"); ++i)
        flow.Frames(1);
    flow.Frames(2);
    words = Drawn();
    EXPECT_TRUE(Has(words, u"Second news"));
    EXPECT_FALSE(Has(words, u"First news"));
    EXPECT_FALSE(Has(words, u"Hello")) << "no title now";
    EXPECT_EQ(box->IsVisible(), 1u);
}

} // namespace mditarget_test
