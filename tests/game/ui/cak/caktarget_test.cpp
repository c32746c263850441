// The create-a-character screen: what construction registers and sets, the lot, the slots of a household,
// the first screen of each mode, the gender toggle and its delayed events, the loading-screen request,
// committing the household, and the two-step shutdown.
#include <gtest/gtest.h>

#include "cak_fixture.h"
#include "recording_render_device.h"
#include "bare_renderer.h"
#include "marker/beaconmodel.h"
#include "resource/e_resourcesets.h"
#include "graphics/e_camera.h"
#include "simulator/core/nghresfile.h"
#include "stubs/prims_eyecapture_stub.h"
#include "ui/cak/caksubscreens.h"

namespace caktest {

// Makes the screen in mode 0 and checks what construction alone leaves behind: sounds, titles,
// variables, the shell call and the dispatcher's links. No screen has been opened, so the titles
// are tried by writing currentScreen directly.
TEST_F(CakTest, ConstructionRegistersTheSoundsTitlesAndVariablesAndAnswersLoaded)
{
    CAKTarget& cak = Make(0);
    const std::pair<const char*, u32> soundIds[] = {
        {"CAK_PANEL_SCROLL", 0x93914889}, {"CAK_SELECT", 0xE5C52C1A}, {"CAK_BROWSE", 0xD2EA5CE5},
        {"CAK_CHANGE", 0xEE6038FA},       {"CAK_CLOSE", 0xF5AD110C},  {"CAK_ENTER_MORPH", 0x7EBEF3AE},
        {"CAK_MORPH", 0x194A1FDE},        {"CAK_OPEN", 0x6BBC4ACB},   {"CAK_ERROR", 0x3804219F}};
    for (const auto& [name, id] : soundIds)
        EXPECT_EQ(sounds->registry->Find(name), id) << name;
    const std::pair<s32, std::u16string> titles[] = {{8, u"Face"}, {23, u"Name"}, {15, u""}, {4, u"Main"}};
    for (const auto& [id, title] : titles) {
        cak.currentScreen = id;
        EXPECT_EQ(Localized(cak, "CAK_ScreenTitle"), title) << id;
    }
    EXPECT_EQ(Localized(cak, "1CAK_done"), u"Done") << "a leading player digit is skipped";
    EXPECT_EQ(UIDB::GetInt("MEM_source"), 2);
    EXPECT_EQ(music.modes, std::vector<s32>{4});
    EXPECT_EQ(Get("CAK_exists"), "loaded");
    EXPECT_EQ(Get("CAK_transition_ready"), "1") << "nothing moves the camera";
    EXPECT_EQ(Get("CAK_unknown"), "");
    EXPECT_EQ(cak.inputEnabled, 1u);
    EXPECT_EQ(shell.calls.front(), "mode 0") << "the shell's mode word";
    EXPECT_EQ(cak.dispatcher.GetModeOwner(), &cak) << "the editor's parts reach the screen through it";
    EXPECT_EQ(cak.dispatcher.GetPreviewScene(), cak.lightRig.get());
    EXPECT_EQ(cak.dispatcher.GetPreview(), &cak.previews[0]);
}

TEST_F(CakTest, TheLotIsNineInModeZeroAndTheCurrentHouseWhenNoLotIsGiven)
{
    NghResFile file;
    file.SetCurrentHouse(6);   // index 5
    // The resource file is a local, so the global is pointed at it for this test and put back at
    // the end.
    NghResFile* saved = gNghResFile;
    gNghResFile = &file;
    struct Case {
        s32 mode, lotVariable;
        std::string lot;
    };
    // Mode 0 ignores the variable and takes lot 9. In the other modes tried a variable of 0 gives
    // the current house, 6 here, and 4 gives lot 4.
    const Case cases[] = {{0, 3, "lot 9"}, {2, 0, "lot 6"}, {2, 4, "lot 4"}, {1, 0, "lot 6"}};
    for (const Case& c : cases) {
        shell.calls.clear();
        UIDB::SetInt("CAK_lotnumber", c.lotVariable);
        Make(c.mode);
        // The first shell call is the mode word, so the lot is the second; the list is cleared for
        // each case to keep that place.
        EXPECT_EQ(shell.calls.at(1), c.lot) << "mode " << c.mode;
        screen.reset();
    }
    gNghResFile = saved;
}

TEST_F(CakTest, AHouseholdSelectsItsUsedSlotsFromTheLastAndEndsOnTheLowest)
{
    // The record is filled before Make because construction reads it; slots 0 and 2 give the bits
    // 0x5 below.
    shell.record.slots[0].used = 1;
    shell.record.slots[2].used = 1;
    shell.record.slots[0].description.SetName(0, u"Ann");
    shell.record.slots[2].description.SetName(0, u"Cy");
    std::u16string family = u"Hill";
    std::copy(family.begin(), family.end(), shell.record.familyName);
    events.lines.clear();
    CAKTarget& cak = Make(3);
    EXPECT_EQ(cak.currentSlot, 0);
    EXPECT_EQ(cak.flags & CAKTarget::kSlotBits, 0x5u);
    EXPECT_EQ(Text(cak.familyName), u"Hill");
    EXPECT_EQ(cak.dispatcher.GetEditRecord(), &cak.editors[0]);
    EXPECT_EQ(Text(cak.editors[2].GetWorking().firstName), u"Cy") << "each slot's editor took its description";
    EXPECT_EQ(Text(cak.editors[0].GetWorking().firstName), u"Ann");
    EXPECT_EQ(cak.previews[2].GetCharacterId(), CakPreview::kFemaleCharacter) << "slot 2's person was built";
    EXPECT_EQ(cak.previews[1].GetCharacterId(), 0u) << "an unused slot builds nothing";
    EXPECT_EQ(cak.previews[3].slot, 3);
}

TEST_F(CakTest, ModeZeroSetsTheFourDefaultNamesAndAFemaleStart)
{
    // Starts at 1 so that the 0 found later is known to come from construction.
    UIDB::SetInt("CAK_gender", 1);
    CAKTarget& cak = Make(0);
    EXPECT_EQ(Text(UIDB::GetString("Player1FirstName")), u"Pat");
    EXPECT_EQ(Text(UIDB::GetString("Player1LastName")), u"Smith");
    EXPECT_EQ(Text(UIDB::GetString("Player2FirstName")), u"Sam");
    EXPECT_EQ(Text(UIDB::GetString("Player2LastName")), u"Jones");
    EXPECT_EQ(UIDB::GetInt("CAK_gender"), 0);
    // Being selected and holding a member are separate bits: the new character's slot has the
    // first without the second.
    EXPECT_EQ(cak.flags & CAKTarget::kSlotBits, 0u) << "a new character's slot holds no member yet";
    EXPECT_NE(cak.flags & CAKTarget::kSlotSelected, 0u);
}

TEST_F(CakTest, TheStartScreenFollowsTheMode)
{
    const std::pair<s32, s32> cases[] = {{0, 3}, {1, 10}, {2, 3}, {3, 24}, {4, 3}, {5, 10}};
    for (const auto& [mode, first] : cases) {
        Make(mode).GoToStartScreen();
        EXPECT_EQ(screen->currentScreen, first) << "mode " << mode;
        screen->CloseCurrentScreen();
        Settle();
        screen.reset();
    }
}

TEST_F(CakTest, TheGenderToggleIsPostedTwoUpdatesLaterWithTheLastValue)
{
    CAKTarget& cak = Make(0);
    TakeEvents();
    // Each write flips the value whatever it carries: 0 to 1, back to 0, then 1 again. The reset
    // waits for the second update and carries the value standing at the end, so three toggles make
    // one event.
    cak.SetVariable("CAK_gender", "7");
    EXPECT_EQ(UIDB::GetInt("CAK_gender"), 1) << "the value sent is not looked at";
    cak.SetVariable("CAK_gender", "1");
    cak.SetVariable("CAK_gender", "0");
    EXPECT_EQ(UIDB::GetInt("CAK_gender"), 1) << "three toggles";
    cak.Update();
    EXPECT_TRUE(TakeEvents().empty());
    cak.Update();
    // The editor redraws (the gender changed) while the reset is delivered, before the log hears the reset.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"store", "draw 1", "reset 1"}));
    cak.Update();
    EXPECT_TRUE(TakeEvents().empty()) << "posted once";
}

TEST_F(CakTest, ALoadingScreenRequestHidesTheUILayerUnlessTheFirstPlayerOfTwoMakesACharacter)
{
    CAKTarget& cak = Make(0);
    cak.SetVariable("CAK_loadingscreen", "0");
    cak.SetVariable("CAK_loadingscreen", "1");
    EXPECT_EQ(std::vector<std::string>(shell.calls.end() - 2, shell.calls.end()),
              (std::vector<std::string>{"hide preview", "hide"}));
    // Set after the screen is made: the flag counts when the request comes in, and this screen
    // belongs to player 0 in mode 0, so the layer stays.
    gGameFlowFlags.twoPlayer = 1;
    shell.calls.clear();
    cak.SetVariable("CAK_loadingscreen", "0");
    EXPECT_TRUE(shell.calls.empty()) << "player 0 of a two-player game in mode 0";
}

TEST_F(CakTest, CommittingAHouseholdWritesTheUsedSlotsAndNamesTheFamilyAfterTheLowest)
{
    shell.record.slots[1].used = 1;
    shell.record.slots[3].used = 1;
    shell.record.slots[0].used = 1;   // not selected by the screen: marked unused by the commit
    shell.record.slots[0].used = 0;
    shell.record.slots[1].description.SetName(1, u"Baker");
    // Each personality byte ends up in the record times 100 under its own name, not in the order
    // of the bytes: nice is the second byte, 3, and becomes 300.
    const u8 bytes[5] = {7, 3, 5, 9, 1};   // outgoing, nice, playful, neat, active
    std::copy(bytes, bytes + 5, shell.record.slots[1].description.personality);
    shell.record.slots[1].description.aspiration = 2;
    CAKTarget& cak = Make(3);
    shell.record.slots[2].used = 1;        // the screen's slot bits decide, not the record
    // Drops the calls made by construction, so that the list at the end holds just the commit's
    // own, the household created before the save.
    shell.calls.clear();
    EXPECT_TRUE(cak.CommitHousehold());
    EXPECT_EQ(shell.record.slots[1].used, 1u);
    EXPECT_EQ(shell.record.slots[3].used, 1u);
    EXPECT_EQ(shell.record.slots[0].used, 0u);
    EXPECT_EQ(shell.record.slots[2].used, 0u);
    // Slot 1 is the lowest slot whose bit is set, so its last name becomes the family's.
    EXPECT_EQ(Text(shell.record.familyName), u"Baker");
    const HouseholdCreationRecord::Slot& slot = shell.record.slots[1];
    EXPECT_EQ(slot.nice, 300);
    EXPECT_EQ(slot.active, 100);
    EXPECT_EQ(slot.playful, 500);
    EXPECT_EQ(slot.outgoing, 700);
    EXPECT_EQ(slot.neat, 900);
    EXPECT_EQ(slot.aspiration, 2);
    // Each committed person's portrait is made by the portrait maker: 32 x 32 at 8 bits.
    EXPECT_EQ(slot.portrait.width, 32);
    EXPECT_EQ(slot.portrait.height, 32);
    EXPECT_EQ(slot.portrait.bits, 8);
    EXPECT_EQ(shell.record.slots[3].portrait.width, 32);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"create", "save"}));
}

TEST_F(CakTest, AFamilyNameLongerThanTheRecordsBufferIsCutToIt)
{
    shell.record.slots[0].used = 1;
    CAKTarget& cak = Make(3);
    // Fills the screen's buffer up to its closing null, more than the record can hold; the record
    // keeps kFamilyNameUnits - 1 letters and a null.
    for (u32 i = 0; i + 1 < CAKTarget::kFamilyNameUnits; ++i)
        cak.familyName[i] = u'W';
    cak.CommitHousehold();
    EXPECT_EQ(Text(shell.record.familyName), std::u16string(HouseholdCreationRecord::kFamilyNameUnits - 1, u'W'));
}

TEST_F(CakTest, ACommitWithNoUsedSlotAnswersFalseButTheFinishStillAsksForSlotSelect)
{
    CAKTarget& cak = Make(3);
    shell.calls.clear();
    EXPECT_FALSE(cak.CommitHousehold());
    EXPECT_TRUE(shell.calls.empty()) << "no household, no save";
    // Finishing does not depend on the commit's answer: the flow request goes out with no member
    // made. Input is off from then on, and the later action 4 opens no screen.
    cak.RunAction(CAKTarget::kStepFinish);
    EXPECT_EQ(flows, std::vector<std::string>{"flowGoto=SlotSelect"});
    EXPECT_EQ(cak.inputEnabled, 0u);
    cak.RunAction(4);
    EXPECT_EQ(cak.currentScreen, 0) << "no step runs after the finish";
}

TEST_F(CakTest, MemorySourceFiveCommitsNothing)
{
    shell.record.slots[0].used = 1;
    CAKTarget& cak = Make(3);
    UIDB::SetInt("MEM_source", 5);
    // The screen still has the bit of slot 0, so a commit that wrote the slots would turn this
    // back to 1; staying 0 shows the record was left alone, although the answer is true.
    shell.record.slots[0].used = 0;
    shell.calls.clear();
    EXPECT_TRUE(cak.CommitHousehold());
    EXPECT_EQ(shell.record.slots[0].used, 0u);
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(CakTest, AnEditedPersonIsAppliedToTheExistingPersonAndThePortraitsMade)
{
    shell.record.slots[0].existingPerson = 41;
    gGameFlowFlags.twoPlayer = 1;
    CAKTarget& cak = Make(1, 1);
    shell.calls.clear();
    // The capture slots are shared state outside the screen, so they are cleared before the test
    // and again after it.
    EyeCapture::ResetSlots();
    EyeCapture::SetSlotMode(2, 0);   // one camera-capture slot asks for a picture of the player's person
    EXPECT_TRUE(cak.CommitHousehold());
    EXPECT_EQ(EyeCapture::GetSlotMode(2), EyeCapture::kModeDelivered) << "the player's capture portraits";
    EXPECT_EQ(EyeCapture::GetSlotPixels(2).size(), 128u * 128u);
    EyeCapture::ResetSlots();
    // The existing person is changed in place: the list has no create, just the person and the
    // save.
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"person 41 1 0 1", "save"}))
        << "slot 0 counts as player 2 for the second player of two";
}

TEST_F(CakTest, ShutdownBeginsOnceAndEndsWhenTheClosingScreenHasGone)
{
    BareRenderer renderer;
    // None of these values is one the shutdown leaves, so the zeros and the light values checked
    // below cannot be left over from here.
    renderer.SetLightParams(0.5f, 0.5f, 0.5f, 0.5f);
    renderer.SetEnvironment(0.5f, 0.5f, 0.5f, 0.5f);
    CAKTarget& cak = Make(0);
    Open(4);
    cak.BeginShutdown();
    cak.BeginShutdown();
    EXPECT_EQ(cak.shutdownBegun, 1u);
    f32 values[4];
    renderer.GetEnvironment(&values[0], &values[1], &values[2], &values[3]);
    EXPECT_EQ(std::vector<f32>(values, values + 4), (std::vector<f32>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(renderer.IsEnvironmentSet(), 0u);
    const f32* light = renderer.GetLightParams();
    EXPECT_EQ(std::vector<f32>(light, light + 4), (std::vector<f32>{0.0f, 0.0f, 1.0f, 0.15f}));
    // The shutdown is polled. The first call drops the parts and leaves screen 4 closing, a call
    // made before the removal is done answers false, and once Settle has let it finish a call
    // clears closingScreen and answers true. The genetics and keyboard parts are null from the
    // first call on, so nothing may use them while waiting.
    EXPECT_FALSE(cak.ContinueShutdown()) << "the first call tears down";
    EXPECT_EQ(cak.teardownDone, 1u);
    EXPECT_EQ(cak.genetics, nullptr);
    EXPECT_EQ(cak.keyboard, nullptr);
    EXPECT_EQ(cak.dispatcher.ListenerCount(), 1u) << "only the test's own listener is left";
    EXPECT_EQ(cak.closingScreen, 4);
    EXPECT_FALSE(cak.ContinueShutdown()) << "the main screen is still being removed";
    Settle();
    EXPECT_TRUE(cak.ContinueShutdown());
    EXPECT_EQ(cak.closingScreen, 0);
}

TEST_F(CakTest, DeletingTheScreenWithoutShutdownTearsDownOnceWithoutWaiting)
{
    Make(0);
    Open(4);
    // The destructor does the teardown when no shutdown was begun; a wait for the closing screen
    // in it would hang here.
    screen.reset();   // returns although nothing will ever remove screen 4
    EXPECT_EQ(sounds->registry->Find("CAK_SELECT"), 0u) << "its sounds went with it";
}

TEST_F(CakTest, TheFocusDecidesTheMirrorTheGeneticsArrangementAndTheShownPreviews)
{
    struct Case {
        s32  mode, screen, option;
        bool wide, genetics;
        u32  shown;
    };
    // The columns are mode, screen and option, then the answers for wide focus, genetics focus and
    // the mask of previews shown. Mode 3 shows all four, 0xF; the others show slot 0 alone. Screen
    // 3 gives the genetics arrangement in mode 0 but not in modes 3 and 5.
    const Case cases[] = {
        {0, 3, 0, false, true, 0x1}, {0, 3, 6, false, true, 0x1}, {0, 4, 0, true, false, 0x1},
        {5, 3, 2, false, false, 0x1}, {3, 24, 0, false, false, 0xF}, {3, 3, 1, false, false, 0xF},
        {0, 0, 0, true, false, 0x1},
    };
    for (const Case& c : cases) {
        CAKTarget& cak = Make(c.mode);
        cak.currentScreen = c.screen;
        cak.highlightedOption = c.option;
        EXPECT_EQ(cak.IsWideFocus(), c.wide) << c.mode << "/" << c.screen << "/" << c.option;
        EXPECT_EQ(cak.IsGeneticsFocus(), c.genetics) << c.mode << "/" << c.screen << "/" << c.option;
        EXPECT_EQ(cak.GetShownPreviews(), c.shown) << c.mode << "/" << c.screen << "/" << c.option;
        // The number was written in and nothing was opened, so it is put back to 0 before the
        // screen is destroyed.
        cak.currentScreen = 0;
        screen.reset();
    }
}

TEST_F(CakTest, RenderDrawsTheLightRigThenTheCurrentPreviewOrTheWholeHousehold)
{
    CAKTarget& cak = Make(0);
    cak.currentScreen = 3;
    cak.highlightedOption = 1;   // focus 3: the genetics arrangement
    // The stage hands its lights to the device once (no mirror here), and so does each preview drawn.
    auto lightLoads = [](const RecordingRenderDevice& device) {
        // Counts the light loads, which stand in for draws: the stage makes one and each person or
        // marker one more, so the total tells how much was drawn.
        u32 n = 0;
        for (const RecordedCall& call : device.GetCalls())
            n += call.op == RecordedCall::kSetLights ? 1 : 0;
        return n;
    };
    {
        RecordingRenderDevice device;
        cak.Render(&device);
        EXPECT_GT(cak.lightRig->GetViewCamera()->GetFieldOfView(), 0.0f) << "the stage's camera set up to draw";
        EXPECT_EQ(lightLoads(device), 2u) << "the stage and the current person";
    }
    {
        // The marker has to exist before Render can draw it, and the state kFinishChild is what
        // brings it in; the state is set back to idle afterwards.
        cak.genetics->Init();   // the marker made
        cak.genetics->state = CGETarget::kFinishChild;
        RecordingRenderDevice device;
        cak.Render(&device);
        EXPECT_EQ(lightLoads(device), 3u) << "and the genetics screen's marker over the child being finished";
        cak.genetics->state = CGETarget::kIdle;
    }
    EXPECT_EQ(cak.lightRig->GetScore(), nullptr) << "the stage starts at the first frame";
    // Update, not Render, starts the score: two renders above have left it null.
    cak.Update();
    ASSERT_NE(cak.lightRig->GetScore(), nullptr);
    EXPECT_STREQ(cak.lightRig->GetScore()->playing, "scoreCAK");
    EXPECT_EQ(cak.lightRig->GetScore()->updates, 1u);
    EXPECT_FLOAT_EQ(cak.previews[0].position[1], 2.99f) << "the person stands on the genetics spot";
    EXPECT_FLOAT_EQ(cak.previews[1].position[1], 0.0f) << "a preview not shown stays";
    cak.currentScreen = 0;
    screen.reset();

    CAKTarget& household = Make(3);
    {
        RecordingRenderDevice device;
        household.Render(&device);
        EXPECT_EQ(lightLoads(device), 5u) << "the stage and all four people";
    }
    // No slot of this household is used, so the bit of slot 0 is set by hand; without a member
    // BeginPick would leave picking at 0 and no marker would be drawn.
    household.flags |= 1u;
    household.roommate->BeginPick();
    RecordingRenderDevice device;
    household.Render(&device);
    EXPECT_EQ(lightLoads(device), 6u) << "and the household's picking marker";
}

} // namespace caktest
