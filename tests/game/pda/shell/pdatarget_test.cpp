// The handheld's shell: heaps and pause around its life, its players' claims, the applications it makes and
// refuses, the skins, the first-use message and the button help, and the funds texts.
#include "pda/shell/pdatarget.h"

#include <string>

#include "../../registry/registry_fixture.h"
#include "shell_world.h"
#include "../../support/recording_dialog_screen.h"
#include "input/e_cameradevice.h"
#include "interactor_tools.h"
#include "memory/e_heap.h"
#include "pda/pdalists.h"
#include "pda/shell/pdaapplications.h"
#include "registry/consoletext.h"
#include "registry/gameoptions.h"
#include "simulator/world/worldglobals.h"
#include "text/e_crc.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"

namespace pdatarget_test {

using namespace registrytest;

using pdatest::ShellGlobals;

// The single LopaButtons record is 12 bytes: its index 7 in the first word, then the title at
// offset 4 and the body at offset 8. The help tests rely on 7 being the one index that finds a
// record.
const std::vector<Element> kTables = {
    Strings("NewUIStrings", {{"ok", u"OK"},
                             {"close_help", u"Close"},
                             {"pda_open_message_fon", u"Your phone"},
                             {"pda_open_message_bas", u"Your handheld"}}),
    Element{"LopaButtons", 12, {{"", {Word(0, 7), TextAt(4, u"Buttons"), TextAt(8, u"A picks, B goes back")}}}},
};

// Puts up the registry, the UI database and the simulation globals, but leaves making the shell to
// each test through Open, so a test can first set what the shell meets at its creation: the pause,
// the player count or the first-use bytes.
class ShellTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        gGameRegistry = &WithUIText(kTables);
        UIDB::Create();
        // Leaves a one-player game with empty inboxes, so a test for two players has to set
        // twoPlayer after this and before Open.
        pdatest::PrepareShellWorld(globals);
    }
    void TearDown() override
    {
        // The shell goes before everything else because its end still works on its surroundings:
        // it resumes the globals it paused and withdraws its dialog. Where a test has already
        // reset it, this does nothing.
        shell.reset();
        gWorldGlobals = nullptr;
        UIDB::Destroy();
        PdaLists::Reset();
        // The flags and the current applications are global and outlive the shell; left alone, a
        // two-player flag or an id set by one test would reach the next. Player 2 stands for both
        // players here.
        gGameFlowFlags = GameFlowFlags{};
        PDATarget::SetCurrentApplication(2, 0);
        RegistryFixture::TearDown();
    }
    PDATarget& Open()
    {
        // Create runs before the assignment drops a shell already held, so two would overlap for a
        // moment. A test that opens a second shell resets the first beforehand.
        shell = PDATarget::Create();
        return *shell;
    }
    // Copies the answer before freeing it, since the caller of GetVariable has to give the text
    // back through JotViewer::Free. A null answer becomes "(null)", which keeps it apart from the
    // empty answer some variables give.
    std::string Ask(const char* name)
    {
        char* answer = shell->GetVariable(name);
        std::string text = answer ? answer : "(null)";
        JotViewer::Free(answer);
        return text;
    }
    // A missing entry reads as an empty text, so comparing with an empty string would not show
    // whether the entry exists.
    static std::u16string UIDBText(const char* name)
    {
        const char16_t* text = UIDB::GetString(name);
        return text ? std::u16string(text) : std::u16string();
    }

    // Members are destroyed in reverse order, so the globals and the dialog screen outlast the
    // shell even if TearDown did not reset it.
    ShellGlobals                globals;
    RecordingDialogScreen       dialogs;
    std::unique_ptr<PDATarget>  shell;
};

TEST_F(ShellTest, ALifetimeConsolidatesTheHeapsTwiceAndPausesARunningSimulationOnly)
{
    // The epoch serves as a counter: creation raises it by one and destruction by one more, so it
    // is compared with its starting value and not with fixed numbers.
    const u32 epoch = EHeap::GetEpoch();
    Open();
    EXPECT_EQ(EHeap::GetEpoch(), epoch + 1);
    EXPECT_TRUE(gPDATarget == shell.get());
    EXPECT_TRUE(globals.IsPaused());
    EXPECT_TRUE(shell->IsPausingSimulation());
    shell.reset();
    EXPECT_EQ(EHeap::GetEpoch(), epoch + 2);
    EXPECT_FALSE(globals.IsPaused()) << "resumed at the end";
    EXPECT_EQ(gPDATarget, nullptr);

    // The second round starts with the simulation already paused. The shell then does not count
    // the pause as its own, and so its end must not resume it.
    globals.Pause();
    Open();
    EXPECT_FALSE(shell->IsPausingSimulation());
    shell.reset();
    EXPECT_TRUE(globals.IsPaused()) << "paused before: stays paused";
    globals.Resume();
}

TEST_F(ShellTest, ThePlayersToolIsParkedAndTheDirectToolComesBackAtTheEnd)
{
    Open();
    std::vector<interactor_tools::PendingRequest> pending = interactor_tools::PendingRequests();
    ASSERT_EQ(pending.size(), 1u) << "one player";
    EXPECT_EQ(pending[0].kind, -1) << "the cursor leaves its tool";
    // Carries out the request of kind -1 made at opening. Were it still waiting, the shell's end
    // would not ask for the direct tool, as the next test shows for a waiting request.
    InteractorManager::Instance()->Update(0.0f);
    shell.reset();
    pending = interactor_tools::PendingRequests();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].player, 0);
    EXPECT_EQ(pending[0].kind, 0) << "the direct tool";
}

TEST_F(ShellTest, TheDirectToolIsNotAskedForWhileARequestWaits)
{
    Open();   // its claim still waits
    InteractorManager::Instance()->Update(0.0f);
    // This request of kind 1 is left without an Update, so it is still waiting when the shell
    // ends, and a request for kind 0 must not replace it.
    ASSERT_TRUE(InteractorManager::Instance()->RequestInteractor(0, 1));
    shell.reset();
    const std::vector<interactor_tools::PendingRequest> pending = interactor_tools::PendingRequests();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].kind, 1) << "the waiting request stays";
}

TEST_F(ShellTest, ItsVariablesAnswerAndTheModeIsMirroredIntoTheDatabase)
{
    Open();
    EXPECT_EQ(Ask("PDA_exists"), "loaded");
    EXPECT_EQ(Ask("PDA_eyetoy_inuse"), "0");
    // The digit in front of a name is the player. This variable is answered under its plain name;
    // with a digit it gives an empty text and not "0".
    EXPECT_EQ(Ask("0PDA_eyetoy_inuse"), "");
    EXPECT_EQ(Ask("PDA_eyetoy_hardware"), "0") << "no camera on this console";
    shell->SetVariable("0PDA_mode", "3");
    EXPECT_EQ(shell->GetMode(0), 3);
    EXPECT_EQ(UIDB::GetInt("PDA_Mode"), 3);
    shell->SetVariable("0PDA_item_selected", "5");
    EXPECT_EQ(shell->GetItemSelected(0), 5);
    // Flow 8 is accepted although the hardware variable has just answered "0", and the in-use
    // answer turns from "0" to "1" once the application exists.
    shell->SetVariable("0PDA_flow_change", "8");
    EXPECT_NE(shell->GetApplication(0, PDATarget::kCamera), nullptr) << "the camera without testing the device";
    EXPECT_EQ(Ask("PDA_eyetoy_inuse"), "1");
}

TEST_F(ShellTest, SetCurrentApplicationSetsBothPlayersAndIgnoresIdsOutside0To13)
{
    // The current ids are static, so no shell is opened here. Player 2 writes both entries, while
    // 0 and 1 write their own.
    PDATarget::SetCurrentApplication(2, 10);
    EXPECT_EQ(PDATarget::GetCurrentApplication(0), 10);
    EXPECT_EQ(PDATarget::GetCurrentApplication(1), 10);
    // 14 is the first id past the range and -1 the last before it; each must leave the 10 in
    // place.
    for (s32 id : {14, -1, 100})
        PDATarget::SetCurrentApplication(0, id);
    EXPECT_EQ(PDATarget::GetCurrentApplication(0), 10);
    PDATarget::SetCurrentApplication(1, 3);
    EXPECT_EQ(PDATarget::GetCurrentApplication(0), 10);
    EXPECT_EQ(PDATarget::GetCurrentApplication(1), 3);
}

TEST_F(ShellTest, OpenApplicationMakesPlayerOnesApplicationOfTheRequest)
{
    Open();
    EXPECT_EQ(PDATarget::GetCurrentApplication(0), 10) << "the shell opens on the main menu";
    // The order of the rows matters: 14, 11 and 13 make no application and leave the id alone, so
    // they still expect the 4 set by request 20 just before them.
    struct Case {
        s32 request;
        s32 slot;   // -1: none
        s32 id;
    } cases[] = {{18, PDATarget::kInventory, 2}, {12, PDATarget::kRelationships, 3}, {15, PDATarget::kSkinsSlot, 7},
                 {16, PDATarget::kRingtones, 9}, {17, PDATarget::kMap, 5},            {19, PDATarget::kPhone, 1},
                 {20, PDATarget::kMessages, 4},  {14, -1, 4},                        {11, -1, 4},
                 {13, -1, 4}};
    for (const Case& c : cases) {
        shell->OpenApplication(c.request);
        // Looks at all slots, not just the expected one, so an application left over from the
        // previous request fails too. With slot -1 no index matches and every slot has to be
        // empty.
        for (s32 slot = 0; slot < PDATarget::kSlots; ++slot)
            EXPECT_EQ(shell->GetApplication(0, PDATarget::Slot(slot)) != nullptr, slot == c.slot)
                << c.request << " slot " << slot;
        EXPECT_EQ(PDATarget::GetCurrentApplication(0), c.id) << c.request << ": set by the application alone";
    }
}

TEST_F(ShellTest, TheInventoryRequestMakesTheInventoryScreen)
{
    Open();
    shell->OpenApplication(18);
    auto* inventory = dynamic_cast<INVTarget*>(shell->GetApplication(0, PDATarget::kInventory));
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(inventory->GetPlayerNumber(), 0);
    EXPECT_FALSE(inventory->IsShop());
    ASSERT_NE(gGameRegistry, nullptr);
    // The open inventory shows in the registry as catalogOpen, which must fall back to 0 when
    // another request replaces the application.
    EXPECT_EQ(gGameRegistry->Leave().catalogOpen, INVTarget::kBrowsing);
    shell->OpenApplication(12);
    EXPECT_EQ(gGameRegistry->Leave().catalogOpen, 0u) << "the inventory went with the change";
}

TEST_F(ShellTest, WithTheObjectCatalogueTheInventoryRequestMakesTheBuildCatalogueButTheShopStays)
{
    // gGameOptions points at this local object, so the old pointer has to be back before the test
    // returns.
    GameOptions options{};
    options.enable_object_catalog = 1;
    GameOptions* const before = gGameOptions;
    gGameOptions = &options;
    Open();
    shell->OpenApplication(18);
    EXPECT_NE(dynamic_cast<BuildCatalogTarget*>(shell->GetApplication(0, PDATarget::kInventory)), nullptr);
    // With INV_Mode at 1 the same slot gets the shop, even though the catalogue option is still
    // on.
    UIDB::SetInt("INV_Mode", 1);
    shell->OpenApplication(18);
    shell->ChangeFlow(0, 2);
    auto* shop = dynamic_cast<INVTarget*>(shell->GetApplication(0, PDATarget::kInventory));
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->IsShop());
    // The cast to INVTarget would also accept a class derived from it, so this rules out a build
    // catalogue passing as the shop.
    EXPECT_EQ(dynamic_cast<BuildCatalogTarget*>(shop), nullptr);
    // Ends the shell while the options it was opened with are still installed.
    shell.reset();
    gGameOptions = before;
}

TEST_F(ShellTest, ChangeFlowMakesOneApplicationAndRefusesASecondMapOrCamera)
{
    gGameFlowFlags.twoPlayer = 1;
    Open();
    shell->ChangeFlow(0, 5);
    EXPECT_NE(shell->GetApplication(0, PDATarget::kMap), nullptr);
    // The map is held by player 0, so the request is refused and player 1 keeps id 10 from the
    // opening.
    shell->ChangeFlow(1, 5);
    EXPECT_EQ(shell->GetApplication(1, PDATarget::kMap), nullptr) << "one map for both players";
    EXPECT_EQ(PDATarget::GetCurrentApplication(1), 10);
    // Moving player 0 to the camera frees the map and takes up the camera, which sets up the
    // refusal of player 1's camera below.
    shell->ChangeFlow(0, 8);
    EXPECT_EQ(shell->GetApplication(0, PDATarget::kMap), nullptr) << "the player's other application went";
    shell->ChangeFlow(1, 8);
    EXPECT_EQ(shell->GetApplication(1, PDATarget::kCamera), nullptr) << "one camera for both players";
    shell->ChangeFlow(1, 1);
    EXPECT_NE(shell->GetApplication(1, PDATarget::kPhone), nullptr);
    EXPECT_EQ(PDATarget::GetCurrentApplication(1), 1);
    // Unlike a refused request, flow 6 does remove the player's application, and the id goes from
    // 1 back to 10.
    shell->ChangeFlow(1, 6);
    EXPECT_EQ(shell->GetApplication(1, PDATarget::kPhone), nullptr);
    EXPECT_EQ(PDATarget::GetCurrentApplication(1), 10) << "the customise menu makes nothing";
}

TEST_F(ShellTest, SkinsBindTheirSixTexturesAndOutOfRangeSkinsChangeNothing)
{
    Open();
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    for (const char* name : {"0XAM_SKIN_0", "0XAM_SKIN_5"})
        EXPECT_EQ(shaders->Contains(name), 1u) << name;
    EXPECT_EQ(shaders->Contains("1XAM_SKIN_0"), 0u) << "one player";
    const u32 skin0[6] = {0x0691c68a, 0x9f989730, 0xe89fa7a6, 0x76fb3205, 0x01fc0293, 0x98f55329};
    // Index 0 of a skin is its thumbnail and 1 to 6 are its six textures, hence the 1 + i.
    for (s32 i = 0; i < 6; ++i)
        EXPECT_EQ(PDATarget::GetSkinTexture(0, 1 + i), skin0[i]) << i;
    EXPECT_EQ(PDATarget::GetSkinTexture(0, 0), 0x9dec5a21u);
    shell->SetSkin(0, 4);
    EXPECT_EQ(UIDB::GetInt("PDA_skin"), 4);
    // 19 and -1 lie just outside the skins 0 to 18, so the stored 4 must survive both.
    shell->SetSkin(0, 19);
    shell->SetSkin(0, -1);
    EXPECT_EQ(UIDB::GetInt("PDA_skin"), 4);
    EXPECT_EQ(PDATarget::GetSkinTexture(19, 1), 0u);
    // Skins 1..18: the name ids of the project's texture names.
    for (s32 skin = 1; skin < PDATarget::kSkins; ++skin) {
        // For skin 3, index 0 must match the name "pda_skin_3_thumb" and index 3 the name
        // "pda_skin_3_2"; index 7 is past the last texture and gives 0.
        const std::string base = "pda_skin_" + std::to_string(skin) + "_";
        EXPECT_EQ(PDATarget::GetSkinTexture(skin, 0), ECrc32::OfIdentifier((base + "thumb").c_str())) << skin;
        for (s32 part = 0; part < 6; ++part)
            EXPECT_EQ(PDATarget::GetSkinTexture(skin, 1 + part),
                      ECrc32::OfIdentifier((base + std::to_string(part)).c_str()))
                << skin << " " << part;
        EXPECT_EQ(PDATarget::GetSkinTexture(skin, 7), 0u);
    }
    // Unregistering returns how many sounds the group held, which is how they are counted. It
    // empties the group, so it comes last.
    EXPECT_GE(UISoundRegistry::Get()->UnregisterGroup("PDATarget"), 10u) << "the ten sounds";
}

TEST_F(ShellTest, TheFirstHelpShowsTheFirstUseMessageThenTheButtonHelp)
{
    UIDB::SetInt("ButtonHelpIndex", 7);
    Open();
    shell->ChangeFlow(0, 1);   // the phone
    // The request marks the message as seen at once, but the dialog waits for the next Update.
    // Both players' bytes are set although player 0 asked.
    shell->SetVariable("0PDA_help", "1");
    EXPECT_TRUE(dialogs.shown.empty()) << "shown one update later";
    EXPECT_TRUE(PdaLists::GetFirstUseSeen(0, 1));
    EXPECT_TRUE(PdaLists::GetFirstUseSeen(1, 1)) << "both players' bytes";
    shell->Update();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const DialogSnapshot& message = dialogs.shown[0];
    EXPECT_EQ(message.bodyText, u"Your phone");
    EXPECT_EQ(message.titleText, u" ");
    EXPECT_EQ(message.selectionText[0], u"OK");
    EXPECT_EQ(message.selectionText[1], u" ");
    EXPECT_EQ(message.number_of_selections, 1);
    EXPECT_EQ(message.mode, 3);
    EXPECT_EQ(message.continueType, 0);
    EXPECT_EQ(message.firstFlag, 1);
    EXPECT_EQ(message.autoCloseEnabled, 1);
    EXPECT_EQ(message.answeringPlayers, 1);
    EXPECT_EQ(shell->selectButtonMode, 0);

    // Even a cancelled message leads on to the button help, which the following Update shows from
    // the record with index 7.
    dialogs.Answer(UIDialogData::kCancelled);   // dismissed or timed out alike
    shell->Update();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].titleText, u"Buttons");
    EXPECT_EQ(dialogs.shown[1].bodyText, u"A picks, B goes back");
    EXPECT_EQ(dialogs.shown[1].selectionText[0], u"Close");
    EXPECT_EQ(dialogs.shown[1].selectionText[1], u"");
    EXPECT_EQ(shell->selectButtonMode, 1) << "select confirms";

    dialogs.Answer(0);
    shell->Update();
    EXPECT_EQ(dialogs.shown.size(), 2u) << "no help waits";
    // The phone's message now counts as seen, so this request goes straight to the button help.
    shell->SetVariable("0PDA_help", "1");
    shell->Update();
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[2].titleText, u"Buttons") << "the next help directly";
}

TEST_F(ShellTest, HelpIndexZeroOrWithoutARecordShowsNothing)
{
    // Without this byte the request would bring up the first-use message for id 10, and the test
    // would not reach the button help at all.
    PdaLists::SetFirstUseSeen(0, 10, 1);   // the main menu's message was seen
    Open();
    // 0 stands for no help, and 8 has no record in the table, whose one index is 7.
    for (s32 index : {0, 8}) {
        UIDB::SetInt("ButtonHelpIndex", index);
        shell->SetVariable("0PDA_help", "1");
        shell->Update();
        EXPECT_TRUE(dialogs.shown.empty()) << index;
    }
}

TEST_F(ShellTest, TheFundsTextsFollowOpeningAndApplicationChangesOnly)
{
    gGameFlowFlags.twoPlayer = 1;
    Open();
    char16_t buffer[256] = {};
    FixedWString expected(buffer, 256);
    // The expected text comes from the same formatter with the fixture's starting funds, so the
    // test does not depend on how money is written.
    FormatMoney(12345, expected, 0);
    EXPECT_EQ(UIDBText("dovrelins"), std::u16string(expected.CStr()));
    EXPECT_EQ(UIDBText("dovrelinsP2"), std::u16string(expected.CStr()));
    globals.funds = 500;
    EXPECT_EQ(UIDBText("dovrelins"), std::u16string(expected.CStr())) << "not on a change of the funds";
    // Player 1 makes the change, yet the text checked next is the one without the P2 suffix: a
    // change by either player brings it up to date.
    shell->ChangeFlow(1, 3);
    char16_t after[256] = {};
    FixedWString changed(after, 256);
    FormatMoney(500, changed, 0);
    EXPECT_EQ(UIDBText("dovrelins"), std::u16string(changed.CStr()));
}

TEST_F(ShellTest, TheShellIsItsOwnDialogRecordAndWithdrawsItFirst)
{
    Open();
    shell->SetVariable("0PDA_help", "1");   // the main menu's first-use message
    shell->Update();
    // The shell is itself a UIDialogData, so the pointers are compared as that base class, whose
    // address may differ from the shell's own.
    ASSERT_EQ(dialogs.showing, static_cast<UIDialogData*>(shell.get()));
    // Kept because the shell is gone when the addresses are compared; the pointer must not be
    // followed after the reset.
    const UIDialogData* record = shell.get();
    shell.reset();
    ASSERT_FALSE(dialogs.forgotten.empty());
    EXPECT_EQ(dialogs.forgotten.front(), record);
    EXPECT_EQ(dialogs.showing, nullptr);
}

TEST_F(ShellTest, ThePendingFireIsSwappedAndStartsNothingWithoutALot)
{
    Open();
    // The setter returns the value it replaces: 0 from the opening, then the 1 just stored. The
    // fire is thus still pending when the shell ends.
    EXPECT_EQ(shell->SetPendingFire(1), 0);
    EXPECT_EQ(shell->SetPendingFire(1), 1);
    shell.reset();   // no object module: no fire, and no crash
}

} // namespace pdatarget_test
