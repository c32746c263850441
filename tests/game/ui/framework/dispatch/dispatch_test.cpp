// The root dispatcher's routing by prefix and by cut name, flow names and their request codes, UI sounds by
// name and the analog sticks, each through the real handler lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "heap_test_support.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "ui_sound_bench.h"
#include "ui/base/uiflowrequest.h"
#include "ui/base/uiframework.h"
#include "ui/framework/dispatch/flowgototarget.h"
#include "ui/framework/dispatch/uianalog.h"
#include "ui/framework/dispatch/uiaudiotarget.h"
#include "ui/framework/dispatch/uidispatchinstall.h"
#include "ui/framework/dispatch/uiroottarget.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uilists.h"

namespace dispatch_test {

// A target serving the names it was given in lists A and B, logging the full names it receives.
class ProbeTarget : public UITarget {
public:
    // Gets go to list A, which serves reads, and sets to list B, which serves writes, so a probe
    // can be reachable for one direction and not the other.
    ProbeTarget(std::initializer_list<const char*> gets, std::initializer_list<const char*> sets)
        : UITarget("ProbeTarget")
    {
        for (const char* n : gets)
            RegisterGet(n);
        for (const char* n : sets)
            RegisterSet(n);
    }
    // Takes the names out of the lists before the probe dies; the probes are locals of the tests,
    // and the lists outlive them until TearDown.
    ~ProbeTarget() override { UnregisterAll(); }
    char* GetVariable(const char* name) override
    {
        log.push_back(std::string("get ") + name);
        // The reader owns the returned text and gives it back with JotViewer::Free, so it has to
        // come from the matching Alloc. Eight bytes hold "probe" and its terminator, six in all.
        char* text = static_cast<char*>(JotViewer::Alloc(8));
        std::strcpy(text, "probe");
        return text;
    }
    void SetVariable(const char* name, const char* value) override
    {
        // The value is appended as a C string, so a probe must not be sent a null value.
        log.push_back(std::string("set ") + name + "=" + value);
    }
    std::vector<std::string> log;
};

// Copies the answer before freeing it, which makes this the owner's side of GetVariable. A null
// answer becomes "<null>", so the tests can tell a name nobody answers from one answered with an
// empty text.
std::string Read(UITarget& target, const char* name)
{
    char* text = target.GetVariable(name);
    const std::string answer = text ? text : "<null>";
    JotViewer::Free(text);
    return answer;
}

class DispatchTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        // 1u << 20 is 1 MB, given before a test body creates a target or allocates a text.
        heaptest::GiveHeap(EHeap::GetJotHeap(), 1u << 20);
    }
    void TearDown() override
    {
        // The hooks and handler lists are global and would carry over into the next test. The
        // targets a test declares are already destroyed here, so they have unregistered before the
        // lists are deleted.
        UIFrameworkHooks() = UIFramework{};
        UIDeleteLists();
        UIDeleteLocalizableHandlers();
    }
};

TEST_F(DispatchTest, ReadsRouteQdAndUidbByPrefixAndWritesRouteUidbAndAudio)
{
    UIRootTarget root;
    // The first probe registers "qd:" for writes as well, so a write that fails to reach it shows
    // the routing at work and not a missing handler.
    ProbeTarget qd({"qd:"}, {"qd:"}), db({"uidb:"}, {"uidb:"}), audio({}, {"audio:"});
    // "uidbX" differs from the prefix by its missing colon: reads need the whole "uidb:" to be
    // routed, while writes need just "uidb". The same name therefore reaches this probe when read
    // and the other one when written.
    ProbeTarget plain({"uidbX", "MMU_exists"}, {"MMU_X"});

    EXPECT_EQ(Read(root, "qd:PDAStrings::skill_body"), "probe");
    EXPECT_EQ(qd.log, (std::vector<std::string>{"get qd:PDAStrings::skill_body"})) << "the full name";
    Read(root, "uidb:i:hours");
    EXPECT_EQ(db.log, (std::vector<std::string>{"get uidb:i:hours"}));
    Read(root, "uidbX");
    EXPECT_EQ(plain.log, (std::vector<std::string>{"get uidbX"})) << "a read of uidbX is looked up as itself";

    root.SetVariable("uidbX", "1");
    EXPECT_EQ(db.log.back(), "set uidbX=1") << "every write beginning with uidb goes to the uidb: handler";
    root.SetVariable("audio:CAK_SELECT", "x");
    EXPECT_EQ(audio.log, (std::vector<std::string>{"set audio:CAK_SELECT=x"}));
    root.SetVariable("qd:HUDStrings::time", "1");
    EXPECT_EQ(qd.log.size(), 1u) << "qd: names are not routed for writes";
    root.SetVariable("MMU_X", "2");
    EXPECT_EQ(plain.log.back(), "set MMU_X=2");

    plain.log.clear();
    EXPECT_EQ(root.GetVariable(""), nullptr);
    EXPECT_EQ(root.GetVariable(nullptr), nullptr);
    EXPECT_EQ(root.GetVariable("nobody"), nullptr);
    root.SetVariable("", "1");
    EXPECT_TRUE(plain.log.empty());
}

TEST_F(DispatchTest, ANameLongerThan63CharactersIsFoundByItsFirst63AndTheHandlerGetsAll)
{
    // The probe is registered under the first 63 characters, so the 70-character name finds it
    // only through the cut. The log then shows that the last 7 characters still arrive.
    const std::string full = std::string(63, 'a') + "bcdefgh";   // 70 characters
    const std::string cut = full.substr(0, 63);
    UIRootTarget root;
    ProbeTarget probe({cut.c_str()}, {cut.c_str()});
    EXPECT_EQ(Read(root, full.c_str()), "probe");
    root.SetVariable(full.c_str(), "v");
    EXPECT_EQ(probe.log, (std::vector<std::string>{"get " + full, "set " + full + "=v"}));
}

TEST_F(DispatchTest, TheRootDispatcherIsTheHostsListenerWhileItLives)
{
    // The host comes first because the dispatcher joins its listeners on construction. The inner
    // scope ends the dispatcher while the host still lives, so its leaving the list can be seen.
    JotViewer* host = JotViewer::Create();
    {
        UIRootTarget root;
        EXPECT_EQ(host->GetVariableListeners().Count(), 1u);
        EXPECT_EQ(host->GetVariableListeners().At(0), &root);
        EXPECT_EQ(UIRootTarget::Newest(), &root);
        EXPECT_EQ(root.registered, 0u) << "it serves no name itself";
        ASSERT_NE(root.GetName(), nullptr) << "the screen log names every target";
        EXPECT_STREQ(root.GetName(), "UIRootTarget");
    }
    EXPECT_EQ(host->GetVariableListeners().Count(), 0u);
    EXPECT_EQ(UIRootTarget::Newest(), nullptr);
    JotViewer::Destroy();
}

TEST_F(DispatchTest, FlowNamesSetTheirRequestCodes)
{
    // Neighbouring rows mark the limits of the matching: "HUD_pause" falls to the "HUD_" code 8
    // while "HUD_transition" has its own 9; "CAK_shape" gives 3 but "CAK" without the underscore
    // gives nothing; "mainmenu" shows that case counts.
    struct Case {
        const char* flow;
        s32         code;   // 0: no change
    } cases[] = {
        {"MainMenu", 1}, {"Freeplay", 2}, {"HUD_transition", 9}, {"ingame", 8}, {"HUD_", 8}, {"HUD_pause", 8},
        {"Movie", 10}, {"CAK_shape", 3}, {"CAF_family", 4}, {"Wardrobe", 5}, {"INLEVEL", 6}, {"KEYBOARD", 7},
        {"SlotSelect", 23}, {"MainMenuBootCheckAccept", 48}, {"MainMenuBootCheckCancel", 49},
        {"CreateAKinSaveAccept", 44}, {"CreateAKinSaveCancel", 45}, {"CAKBackoutP1", 50}, {"CAKBackoutP2", 51},
        {"MainMenuLoadAccept", 46}, {"MainMenuLoadCancel", 47}, {"PDA_Customize", 13},
        {"PDA_Customize_Eyetoy", 14}, {"PDA_Customize_Skins", 15}, {"PDA_Customize_Ringtones", 16},
        {"PDA_Goals", 17}, {"PDA_Inventory", 18}, {"PDA_Messaging", 20}, {"PDA_Phone", 19},
        {"PDA_Relationships", 12}, {"PDA_Options", 11}, {"PDA_Pause", 11}, {"Pause", 21}, {"Options", 22},
        {"Credits", 24}, {"MixIngredients", 25}, {"PAUSE_SUBMENU_WAF", 26}, {"PAUSE_WANTS", 27},
        {"PAUSE_FEARS", 28}, {"PAUSE_PROGRESS", 29}, {"PAUSE_SUBMENU_CAREER", 30}, {"PAUSE_CAREER", 31},
        {"PAUSE_SKILLS", 32}, {"PAUSE_PERSONALITY", 33}, {"PAUSE_STATS", 34}, {"PAUSE_RELATIONSHIPS", 35},
        {"PAUSE_DEATH_TOMBSTONE_PLAYER1", 42}, {"PAUSE_DEATH_TOMBSTONE_PLAYER2", 43}, {"PAUSE_BUY", 36},
        {"PAUSE_BUILD", 37}, {"PAUSE_EYETOY", 38}, {"PAUSE_SUBMENU_GAME", 39}, {"PAUSE_OPTIONS", 40},
        {"PAUSE_SAVE", 41}, {"testbox", 0}, {"LoadingBar", 0}, {"switch", 0}, {"mainmenu", 0}, {"", 0},
        {"CAK", 0}, {"PAUSE_", 0},
    };
    FlowGotoTarget target;
    UIRootTarget root;
    for (const Case& c : cases) {
        // 99 is no code in the table, so a name without a code is seen to leave the request as it
        // was, rather than set it to 0.
        target.request = 99;
        root.SetVariable("flowGoto", c.flow);
        EXPECT_EQ(target.request, c.code ? c.code : 99) << c.flow;
        EXPECT_EQ(FlowGotoTarget::CodeOf(c.flow), c.code) << c.flow;
    }
    // Called on the target itself, past the dispatcher's lookup, so it is the target that turns
    // the name down. The request is still 99 here because the last row of the table has no code.
    target.SetVariable("flowGotoX", "MainMenu");
    EXPECT_EQ(target.request, 99) << "only flowGoto itself";
}

TEST_F(DispatchTest, AnAcknowledgedRequestIsNotNewAndGameCodeTakesTheSameRoad)
{
    UIInstallDispatch();
    UIRootTarget root;
    FlowGotoTarget target;
    UIRequestFlowChange("Options");
    EXPECT_EQ(target.request, FlowGotoTarget::kOptions);
    // A request is new while it differs from current. With both at 22, asking for "Options" again
    // writes 22 over 22 and nothing changes; "PDA_Options" then makes it 11 against 22.
    target.current = target.request;   // the machine's acknowledgement
    root.SetVariable("flowGoto", "Options");
    EXPECT_EQ(target.request, target.current) << "the same name is not new";
    UIRequestFlowChange("switch");
    EXPECT_EQ(target.request, FlowGotoTarget::kOptions);
    UIRequestFlowChange("PDA_Options");
    EXPECT_EQ(target.request, FlowGotoTarget::kPDA);

    EXPECT_EQ(Read(root, "flowGoto_exists"), "loaded");
    EXPECT_EQ(Read(root, "flowGoto"), "") << "registered, read empty";
    EXPECT_EQ(Read(root, "flowGoto_request"), "<null>") << "not registered: movies cannot read it";
    // Asked directly, the target answers names it has not registered, which is how the test sees
    // both numbers without the handler list.
    EXPECT_EQ(Read(target, "flowGoto_request"), "11");
    EXPECT_EQ(Read(target, "flowGoto_current"), "22");
    // Registers the same name while the first target lives. Its request is set to 0 so that a
    // write reaching it would show as 24.
    FlowGotoTarget second;
    second.request = 0;
    root.SetVariable("flowGoto", "Credits");
    EXPECT_EQ(second.request, 0) << "the first target keeps the name";
    EXPECT_EQ(target.request, FlowGotoTarget::kCredits);
}

TEST_F(DispatchTest, AudioNamesPlayTheirRegisteredSounds)
{
    uisoundtest::SoundBench bench({0x1234, 0x77});
    UIRootTarget root;
    UIAUDIOTarget audio;
    UISoundRegistry* sounds = bench.registry.get();
    // 127 characters is the longest name that survives the cut, so the 200-character name further
    // down shortens to exactly this one and plays 0x77.
    const std::string longName(127, 's');
    sounds->Register("CAK_SELECT", 0x1234, "CAK");
    sounds->Register(longName.c_str(), 0x77, "CAK");
    root.SetVariable("audio:CAK_SELECT", "1");
    root.SetVariable("audio:CAK_SELECT:rest", "");
    root.SetVariable("audio:UNKNOWN", "1");
    root.SetVariable("audio:", "1");
    audio.SetVariable("audio:CAK_SELECT", nullptr);
    root.SetVariable(("audio:" + std::string(200, 's')).c_str(), "1");   // cut to 127 characters
    // Of the three writes naming CAK_SELECT two are heard; the unknown name and the empty one are
    // silent and leave no entry in the list.
    EXPECT_EQ(bench.device.Played(), (std::vector<u32>{0x1234, 0x1234, 0x77}));
    EXPECT_EQ(Read(root, "audio:CAK_SELECT"), "<null>") << "not readable";
}

class AnalogTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        ASSERT_NE(gControllerManager, nullptr);
        // The controllers have to be initialised before the players are assigned to ports: player
        // 0 to port 0, player 1 to port 1.
        ASSERT_EQ(gControllerManager->Init(), 1u);
        EPlayerPorts::Assign(0, 0);
        EPlayerPorts::Assign(1, 1);
    }
    void TearDown() override
    {
        // The port assignments are static and would outlast the test. The host is destroyed here
        // for the test that creates one, and the base class, set up first, is torn down last.
        EPlayerPorts::Release(0);
        EPlayerPorts::Release(1);
        JotViewer::Destroy();
        DispatchTest::TearDown();
    }
    // Feeds one complete sample with no buttons pressed. The first index of RecordAxis is the
    // stick, 0 left and 1 right, the second the axis, 0 for X and 1 for Y; Update closes the
    // sample.
    static void Sticks(EController* c, f32 x0, f32 y0, f32 x1, f32 y1)
    {
        c->BeginSample(true);
        c->UpdateButtons(0);
        c->RecordAxis(0, 0, x0);
        c->RecordAxis(0, 1, y0);
        c->RecordAxis(1, 0, x1);
        c->RecordAxis(1, 1, y1);
        c->Update();
    }
};

TEST_F(AnalogTest, EachNameReadsItsPlayersStickAxis)
{
    UIRootTarget root;
    UIAnalog analog;
    EController* second = EPlayerPorts::GetController(1);
    ASSERT_NE(second, nullptr);
    // The two players get different values, so an answer taken from the wrong player, stick or
    // axis would show. All are exact in binary, so the six printed decimals match without
    // rounding.
    Sticks(second, 0.25f, -0.5f, 0.75f, 1.0f);
    Sticks(EPlayerPorts::GetController(0), 0.125f, 0.0f, 0.0f, -1.0f);
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {{"1LeftAnalog_X", "0.250000"}, {"1LeftAnalog_Y", "-0.500000"}, {"1RightAnalog_X", "0.750000"},
                 {"1RightAnalog_Y", "1.000000"}, {"0LeftAnalog_X", "0.125000"}, {"0RightAnalog_Y", "-1.000000"},
                 {"UIAnalog_exists", "loaded"}, {"LeftAnalog_X", "<null>"}};
    for (const Case& c : cases)
        EXPECT_EQ(Read(root, c.name), c.value) << c.name;
    EXPECT_EQ(Read(analog, "LeftAnalog_X"), "0.125000") << "no digit: player 0, but only the target answers it";
    EXPECT_EQ(Read(analog, "2LeftAnalog_X"), "") << "anything else: an empty text";
}

TEST_F(AnalogTest, AHigherFilterClaimingTheStickReadsZeroAndNoControllerReadsZero)
{
    JotViewer* host = JotViewer::Create();
    UIAnalog analog;
    EController* second = EPlayerPorts::GetController(1);
    // The order of the two pushes matters: the movie's filter lies below, and the dialog's, pushed
    // later, claims the left stick above it.
    const u32 mine = second->PushFocus(0, "movie", 1);
    const u32 above = second->PushFocus(kButtonStick0Group, "dialog", 2);
    // Enters the movie's filter by hand as the one entry of player 1's stack, so the host names it
    // as the top filter and the analog read is judged from its place in the controller's focus
    // stack.
    host->filterStacks[1][0] = {s32(mine), "movie"};
    host->filterDepth[1] = 1;
    Sticks(second, 0.25f, 0.0f, 0.5f, 0.0f);
    EXPECT_EQ(host->GetTopButtonFilter(1), mine);
    EXPECT_EQ(Read(analog, "1LeftAnalog_X"), "0.000000") << "claimed above the player's filter";
    EXPECT_EQ(Read(analog, "1RightAnalog_X"), "0.500000") << "the other stick is not claimed";
    second->PopFocus(above);
    // The same stick position is sampled again with the dialog's filter gone, so the change from
    // zero to 0.25 comes from the filter and not from the input.
    Sticks(second, 0.25f, 0.0f, 0.5f, 0.0f);
    EXPECT_EQ(Read(analog, "1LeftAnalog_X"), "0.250000");
    second->PopFocus(mine);

    EPlayerPorts::Release(1);
    // The player stays assigned but has no controller to ask; the answer is still a number, unlike
    // the empty text given for a name the target does not know.
    EPlayerPorts::Assign(1, 9);   // no controller on that port
    EXPECT_EQ(Read(analog, "1LeftAnalog_X"), "0.000000");
}

} // namespace dispatch_test
