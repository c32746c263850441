// The handheld with the sample disc's movies, driven by recorded pad presses: the root movie loads the HUD's
// movie, which loads the shell's movie (tools/sample_disc/movies/q7x_pda.txt) once the shell answers; A asks
// for the messages and opens the first one, Y goes round the applications on to the ringtones, down scrolls
// their list and A chooses one, which stays the player's ringtone as Y goes on to the skins; B closes the
// handheld. The test stands for the in-game state: it makes the shell and hands it the flow requests.
#include "pda/shell/pdatarget.h"

#include <memory>
#include <string>
#include <vector>

#include "../../ui/frontend/screen_fixture.h"
#include "../pda_screen_answers.h"
#include "../pda_sender.h"
#include "JotNativeHash.h"
#include "input/e_controller.h"
#include "pda/messages/msgtarget.h"
#include "pda/application/pdaskins.h"
#include "pda/pdalists.h"
#include "pda/ringtones/rgttarget.h"
#include "pda/skins/skntarget.h"
#include "sdk_pad.h"
#include "shell_world.h"
#include "ui/base/uidb.h"
#include "ui/framework/dialogs/dialoganswers.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui_sound_bench.h"

namespace pdaflow_test {

using namespace registrytest;

// The game's buttons for the movie's keys: A (88), B (84) and Y (79), and the directions.
EControllerAction gActions[] = {{5, kButtonA},     {6, kButtonB},       {10, kButtonY},
                                {1, kButtonPadUp}, {2, kButtonPadDown}};

constexpr u32 kSenderType = 0x5E0D;
constexpr u32 kRingtoneIds[RGTTarget::kRingtones] = {0x457536c3, 0x75030529, 0xfb6e0844, 0x901067d2,
                                                     0x46985eb1, 0x90e6517e, 0x49a9739e, 0x20fe50a5,
                                                     0x1998626d, 0x3749ef70};

const std::vector<Element> kTables = {
    Strings("PDAStrings", {{"ringtone_00", u"Classic"}, {"ringtone_01", u"Chirp"}, {"ringtone_02", u"Buzz"},
                           {"ringtone_03", u"Bells"}, {"ringtone_04", u"Marimba"}, {"ringtone_05", u"Siren"},
                           {"ringtone_06", u"Disco"}, {"ringtone_07", u"Drums"}, {"ringtone_08", u"Harp"},
                           {"ringtone_09", u"Whistle"}}),
    Element{"MessagesTable", 20,
            {{"", {TextAt(0, u"Welcome"), TextAt(4, u"Hello there"), Word(8, 0),
                   WordBlock(12, {kSenderType, 0x2222, 0x1111}), Half(16, 1)}},
             {"", {TextAt(0, u"Bills due"), TextAt(4, u"Pay them"), Word(8, 0), Word(12, 0), Half(16, 2)}}}},
};

// Stands for the game's HUD, whose answer makes the root movie load the HUD's movie (the handheld's loader).
class HudStandIn : public UITarget {
public:
    HudStandIn() : UITarget("HUDTarget") { RegisterGet("HUD_exists"); }
    ~HudStandIn() override { UnregisterAll(); }
    char* GetVariable(const char*) override { return UIDialogAnswers::Text("loaded", 7); }
};

class HandheldFlowTest : public frontendtest::ScreenTest {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        StartScreens(kTables, "", gActions, std::size(gActions));
        std::string problem;
        ASSERT_TRUE(flow.AddMovie("q7x_hud", &problem)) << problem;
        ASSERT_TRUE(flow.AddMovie("q7x_pda", &problem)) << problem;
        flow.Host()->filtersEnabled = 1;
        uiflow::AllowDirections();
        sounds = std::make_unique<uisoundtest::SoundBench>(
            std::vector<u32>(kRingtoneIds, kRingtoneIds + RGTTarget::kRingtones));
        pdatest::PrepareShellWorld(globals);
        UIDB::SetInt("P1RingtoneSample", 0);
        hud = std::make_unique<HudStandIn>();
        sender = std::make_unique<pdatest::SenderDatabase>(kSenderType, u"Dina", u"Caliente");
    }
    void TearDown() override
    {
        shell.reset();
        hud.reset();
        sender.reset();
        gWorldGlobals = nullptr;
        PdaLists::Reset();
        sounds.reset();
        PDATarget::SetCurrentApplication(2, 0);
        StopScreens();
        gGameFlowFlags = GameFlowFlags{};
    }

    // One frame with the pad's row, then the in-game state's part: requests 11..20 open an application of the
    // shell, request 8 closes it.
    void Step(u16 buttons)
    {
        flow.Run({{flow.Frame() + 1, 0, buttons}}, 1);
        for (s32 code : flow.TakeFlowCodes()) {
            if (code >= 11 && code <= 20 && shell)
                shell->OpenApplication(code);
            else if (code == 8)
                shell.reset();
        }
    }
    // A press: down for a frame, then let go, then frames for the movie's and the game's answers.
    void Press(u16 button)
    {
        Step(button);
        for (int i = 0; i < 3; ++i)
            Step(0);
    }
    template <class Screen> Screen* App(PDATarget::Slot slot) const
    {
        return shell ? dynamic_cast<Screen*>(shell->GetApplication(0, slot)) : nullptr;
    }
    // The shell's movie, once the HUD's movie has loaded it on "_level8", says so on "_level1".
    static bool HandheldMovieLoaded()
    {
        JotValue*      hudLevel = JotGetLevel(1);
        JotNativeHash* hash = hudLevel ? hudLevel->GetNativeHash() : nullptr;
        JotValue*      loaded = hash ? hash->Lookup(JotNativeString("pdaLoaded")) : nullptr;
        return loaded && loaded->IsDefined();
    }
    static std::u16string Row(const char* name) { return pdatest::DatabaseText(name); }
    // The title of the application page the shell's movie shows ("" while it shows none).
    static std::string PageShown()
    {
        JotValue*      level = JotGetLevel(8);
        JotNativeHash* hash = level ? level->GetNativeHash() : nullptr;
        JotValue*      value = hash ? hash->Lookup(JotNativeString("pageShown")) : nullptr;
        JotNativeString text;
        if (value)
            value->toString(text);
        return value ? text.c_str() : "(none)";
    }

    pdatest::ShellGlobals                    globals;
    std::unique_ptr<pdatest::SenderDatabase> sender;
    std::unique_ptr<uisoundtest::SoundBench> sounds;
    std::unique_ptr<HudStandIn>              hud;
    std::unique_ptr<PDATarget>               shell;
};

TEST_F(HandheldFlowTest, MessagesThenTheRingtonesChosenOnTheHandheldAndTheChoiceKept)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    PdaLists::SetMessage(0, 0, 1);
    PdaLists::SetMessage(0, 1, 2);
    shell = PDATarget::Create();   // the flow "PDA_Main"
    shell->OpenApplication(11);
    for (int i = 0; i < 120 && !HandheldMovieLoaded(); ++i)
        Step(0);
    ASSERT_TRUE(HandheldMovieLoaded()) << "the HUD's movie loads the shell's";
    Press(0);

    // A on the main menu: the messages, their rows the inbox's list texts.
    Press(PAD_BUTTON_A);
    MSGTarget* inbox = App<MSGTarget>(PDATarget::kMessages);
    ASSERT_NE(inbox, nullptr) << "the flow \"PDA_Messaging\" made the inbox";
    EXPECT_EQ(pdatest::Ask(*inbox, "0MSG_num_items"), "2");
    EXPECT_EQ(Row("Item_Count00"), u"Welcome");
    EXPECT_EQ(Row("Item_Count01"), u"Bills due");
    EXPECT_EQ(pdatest::Ask(*inbox, "0MSG_item_read_00"), "0");

    // A on the messages' page opens the first message: its read bit is set, the second stays unread.
    Press(PAD_BUTTON_A);
    EXPECT_EQ(PdaLists::GetMessage(0, 0), 0x8001) << "slot 0 read";
    EXPECT_EQ(PdaLists::GetMessage(0, 1), 2);
    EXPECT_EQ(pdatest::Ask(*inbox, "0MSG_item_read_00"), "1");
    EXPECT_EQ(pdatest::Text(*inbox, "0MSG_message"), u"Hello there");
    EXPECT_EQ(pdatest::Text(*inbox, "0MSG_first_name"), u"Dina");

    // Y goes round: the phone, the relationships, the map, then the ringtones through the shell's flow
    // change, which leaves the handheld's other applications behind.
    const PDATarget::Slot round[] = {PDATarget::kPhone, PDATarget::kRelationships, PDATarget::kMap};
    for (PDATarget::Slot slot : round) {
        Press(PAD_BUTTON_Y);
        EXPECT_NE(shell->GetApplication(0, slot), nullptr) << "slot " << slot;
    }
    EXPECT_EQ(App<MSGTarget>(PDATarget::kMessages), nullptr) << "the inbox went with the first change";
    Press(PAD_BUTTON_Y);
    RGTTarget* ringtones = App<RGTTarget>(PDATarget::kRingtones);
    ASSERT_NE(ringtones, nullptr) << "Y from the map opens the ringtones";
    EXPECT_EQ(shell->GetApplication(0, PDATarget::kMap), nullptr);
    EXPECT_EQ(PDATarget::GetCurrentApplication(0), RGTTarget::kId);
    EXPECT_EQ(Row("Item_Count00"), u"Classic");
    EXPECT_EQ(Row("Item_Count01"), u"Chirp");

    // Down scrolls a row on; A chooses the ringtone row 0 shows, which plays and is stored for player 0.
    Press(PAD_BUTTON_DOWN);
    Press(PAD_BUTTON_DOWN);
    EXPECT_EQ(ringtones->GetScroll(), 2);
    EXPECT_EQ(Row("Item_Count00"), u"Buzz");
    EXPECT_EQ(UIDB::GetInt("P1RingtoneSample"), 0) << "scrolling chooses nothing";
    Press(PAD_BUTTON_A);
    EXPECT_EQ(u32(UIDB::GetInt("P1RingtoneSample")), kRingtoneIds[2]);
    ASSERT_FALSE(sounds->device.Played().empty());
    EXPECT_EQ(sounds->device.Played().back(), kRingtoneIds[2]);

    // Y goes on to the skins: the chooser is gone, its choice kept, and the skins' cells show page 0.
    Press(PAD_BUTTON_Y);
    EXPECT_EQ(App<RGTTarget>(PDATarget::kRingtones), nullptr);
    ASSERT_NE(App<SKNTarget>(PDATarget::kSkinsSlot), nullptr) << "Y from the ringtones opens the skins";
    EXPECT_EQ(UIShaderRegistry::Get()->GetShaderId("0SKN_Item_1"), PdaSkins::kTable[1][0]);
    EXPECT_EQ(u32(UIDB::GetInt("P1RingtoneSample")), kRingtoneIds[2]);

    // B closes the handheld; the ringtone stays the player's.
    Press(PAD_BUTTON_B);
    EXPECT_EQ(shell, nullptr) << "the flow \"ingame\" closed the handheld";
    EXPECT_EQ(u32(UIDB::GetInt("P1RingtoneSample")), kRingtoneIds[2]);
}

TEST_F(HandheldFlowTest, TheCameraApplicationShowsItsPageAndItGoesWithTheApplication)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    shell = PDATarget::Create();
    shell->OpenApplication(11);
    for (int i = 0; i < 120 && !HandheldMovieLoaded(); ++i)
        Step(0);
    ASSERT_TRUE(HandheldMovieLoaded());
    Press(0);
    EXPECT_EQ(PageShown(), "");
    // This host has no camera: the flow request makes nothing, the shell's own change makes the application.
    shell->OpenApplication(14);
    Press(0);
    EXPECT_EQ(shell->GetApplication(0, PDATarget::kCamera), nullptr);
    EXPECT_EQ(PageShown(), "");
    shell->ChangeFlow(0, 8);
    ASSERT_NE(shell->GetApplication(0, PDATarget::kCamera), nullptr);
    Press(0);
    EXPECT_EQ(PageShown(), "Camera");
    shell->ChangeFlow(0, 6);
    Press(0);
    EXPECT_EQ(PageShown(), "") << "the customise menu makes no application";
}

} // namespace pdaflow_test
