// The generic dialog screen through the flow-test harness (the real UI host and player, the root dispatcher,
// the screen manager, recorded pad presses; the movie double answers screen 47's loads, tweens and removal
// as its movie does): the states frame by frame, the layout, the automatic close, whose input counts, a
// record shown again, replaced or queued, boxes without options, IsDialogBusy, and the faults it mends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Jot.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotDisplayList.h"
#include "graphics/e_renderdevice.h"
#include "dialog_flow_reads.h"
#include "heap_test_support.h"
#include "hud/h2dtarget.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "interactors/interactor.h"
#include "interactors/interactormanager.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/world/worldglobals.h"
#include "recording_tool.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"
#include "ui/base/uidialogdata.h"
#include "ui/framework/dialogs/g2dtarget.h"
#include "ui/framework/dialogs/helpdialogdata.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/text/uitextprovider.h"
#include "ui_flow_harness.h"
#include "ui_sound_bench.h"
#include "ui_test_font.h"

namespace g2dtarget_test {

using uiflow::Call;
using Strings = std::vector<std::string>;

// The buttons that recorded pad presses can reach, each paired with its action number. SetUp
// passes the array with a length worked out from its size, so a new row needs no change there.
EControllerAction gActions[] = {
    {8, kButtonA}, {7, kButtonB}, {1, kButtonPadUp}, {2, kButtonPadDown}, {3, kButtonPadLeft}, {4, kButtonPadRight},
};

// Notes the game's pause calls in order. SoundLog writes into the same list, so a test can check
// the order between the two: "Pause" then "PauseGame" when a box opens, "Resume" then "ResumeGame"
// when it ends.
class PauseLog : public WorldGlobals {
public:
    void Pause() override { log.push_back("Pause"); }
    void Resume() override { log.push_back("Resume"); }
    Strings log;
};
class SoundLog : public SoundController {
public:
    // Keeps a pointer to the list of the fixture's PauseLog, which must therefore outlive this
    // object. The fixture declares globals before sound for that reason.
    explicit SoundLog(Strings* log) : mLog(log) {}
    void PauseGame() override { mLog->push_back("PauseGame"); }
    void ResumeGame() override { mLog->push_back("ResumeGame"); }

private:
    Strings* mLog;
};

// A cursor tool that counts the times it was told to drop its held input.
class Tool : public Interactor {
public:
    void AttachVisuals() override {}
    void DetachVisuals() override {}
    void Enter(const InteractorEnterParams&) override {}
    void Exit() override {}
    void Update(f32) override {}
    void QueueVisuals(CursorVisuals*) override {}
    void DrawVisuals(CursorVisuals*) override {}
    // Counts and then lets the base class do its own clearing, so the tool still behaves as an
    // interactor. The count is static because the manager creates the tool and the tests hold no
    // pointer to it; SetUp sets it back to 0.
    void ClearInput() override
    {
        ++sClears;
        Interactor::ClearInput();
    }
    static inline int sClears = 0;
};

// Makes the counting tool as player one's direct control, recording tools otherwise.
class ToolWorld : public InteractorManagerWorld {
public:
    Interactor* MakeInteractor(s32 kind) override
    {
        // Kind 0 is the one that SetUp requests for player one, so the counting tool is in place
        // when a dialog opens.
        return kind == 0 ? new Tool : MakeRecordingTool(kind);
    }
};

// An owner: three delegates bound to members of its own, recording what reaches them.
class Owner {
public:
    // The delegates are bound to this object's address, so an Owner has to stay where it is for as
    // long as its record may still call it.
    explicit Owner(UIDialogData* data)
    {
        data->selectionCallback.Bind(this, &Owner::OnSelection);
        data->shownCallback.Bind(this, &Owner::OnShown);
        data->DialogClosedCallback.Bind(this, &Owner::OnClosed);
    }
    // PlayerNumber is read at the moment of the call. The text thus shows that the dialog's own
    // number is still set while the callback runs, and that the earlier one comes back only
    // afterwards.
    void OnSelection(s32 selection)
    {
        events.push_back("selection " + std::to_string(selection) + " PlayerNumber " +
                         std::to_string(UIDB::GetInt("PlayerNumber")));
        // Shows another record from inside the callback, while the screen is still ending the
        // first one.
        if (next)
            next->ShowDialog();
    }
    void OnShown() { events.push_back("shown"); }
    void OnClosed() { events.push_back("closed"); }
    Strings       events;
    UIDialogData* next = nullptr;   // shown from the selection callback
};

// Notes the screen's state before the screen's own update each frame (a frame callback above its priority)
// and when asked: the distinct states in order.
class StateProbe : public UITarget {
public:
    // Being called ahead of the screen, it sees the state the previous frame left. The state after
    // the last frame therefore needs a Note by hand, and a state entered and left between two
    // notes goes unseen.
    explicit StateProbe(const G2DTarget* dialog) : UITarget("probe"), mDialog(dialog) { RegisterUpdate(80); }
    void Update() override { Note(); }
    void Note()
    {
        if (states.empty() || states.back() != mDialog->GetState())
            states.push_back(mDialog->GetState());
    }
    std::vector<s32> states;

private:
    const G2DTarget* mDialog;
};

class G2DTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        std::string problem;
        // The pads and the player are started first and stopped last, since the objects made below
        // depend on them. A failed start ends SetUp here with the harness's own explanation.
        ASSERT_TRUE(uiflow::StartWithPads(flow, gActions, sizeof(gActions) / sizeof(gActions[0]), &problem)) << problem;
        uiflow::AllowDirections();
        flow.UseDouble("G2D");
        UIDB::Create();
        // Starts at 1 because a dialog for player one sets 0: both the change and the later return
        // to the old value can then be seen.
        UIDB::SetInt("PlayerNumber", 1);
        sounds = std::make_unique<uisoundtest::SoundBench>(
            std::vector<u32>{G2DTarget::kSoundOpen, G2DTarget::kSoundConfirm, G2DTarget::kSoundMove});
        screens = std::make_unique<UIScreenManager>();
        sound = std::make_unique<SoundLog>(&globals.log);
        gWorldGlobals = &globals;
        gSoundController = sound.get();
        savedFlags = gGameFlowFlags;
        gGameFlowFlags.twoPlayer = 0;
        Tool::sClears = 0;
        InteractorManager* manager = InteractorManager::Instance();
        // The manager is started afresh with ToolWorld installed and the previous world is put
        // back straight after Init. The cast below confirms that the interactor in use is the
        // counting tool; without it a count of 0 could mean that another tool was told to clear.
        manager->Shutdown();
        InteractorManagerWorld& before = InteractorManagerWorld::Get();
        InteractorManagerWorld::Install(&toolWorld);
        manager->Init({2, 2});
        InteractorManagerWorld::Install(&before);
        ASSERT_TRUE(manager->RequestInteractor(0, 0));
        manager->Update(0.0f);
        ASSERT_NE(dynamic_cast<Tool*>(manager->GetInteractor(0, 0)), nullptr);
        // The screen is made last, when the host, the sounds, the screen manager and the pause
        // logs are ready for it. What its creation sent and wrote is then thrown away, so a test
        // starts with empty records.
        dialog = std::make_unique<G2DTarget>();
        flow.TakeCalls();
        flow.TakeWrites();
    }
    void TearDown() override
    {
        // The screen goes first, while the objects it uses still exist. If a box is up, its
        // destruction gives back a game pause, and the pause logs have to be there to take the
        // call.
        dialog.reset();
        InteractorManager::Instance()->Shutdown();
        // Pauses that a test left behind are popped before the globals are cleared, so the count,
        // which is shared by the whole program, is 0 for the next test.
        while (H2DTarget::GetPauseCount() > 0)
            H2DTarget::PopGamePause(0);
        gWorldGlobals = nullptr;
        gSoundController = nullptr;
        gGameFlowFlags = savedFlags;
        screens.reset();
        sounds.reset();
        UIDB::Destroy();
        uiflow::StopWithPads(flow);
    }

    // Three options, a title, a one-line body, answering player 1.
    static void Fill(UIDialogData& d, s32 count = 3)
    {
        // The count may be 0 to 3, as three texts are at hand. With answeringPlayers 1 the box
        // belongs to player one, who is 0 in PlayerNumber and in button writes; 2 stands for
        // player two, who is 1 there.
        d.number_of_selections = count;
        d.titleText = u"Title";
        d.bodyText = u"One line";
        const char16_t* texts[3] = {u"Yes", u"No", u"Maybe"};
        for (s32 i = 0; i < count; ++i)
            d.selectionText[i] = texts[i];
        d.answeringPlayers = 1;
    }
    // Runs frames until the state is `state` (at most `limit`): the frames taken.
    u32 RunUntil(s32 state, u32 limit = 300)
    {
        // Gives 0 if the state already holds and `limit` if it was not reached, so callers test
        // for less than the limit.
        u32 n = 0;
        while (dialog->GetState() != state && n < limit) {
            flow.Frames(1);
            ++n;
        }
        return n;
    }
    // The dialog from show to taking input.
    void ShowAndWait(UIDialogData& d)
    {
        d.ShowDialog();
        // A failed assertion leaves this helper but not the test that called it, which then goes
        // on with a dialog that is not shown.
        ASSERT_LT(RunUntil(G2DTarget::kShown), 300u);
    }
    std::string Read(const char* name) { return dialogflow::Read(flow, name); }
    // Takes the whole record of calls and keeps those of one verb. A second question about another
    // verb finds nothing from before, so a test that needs two verbs has to go through TakeCalls
    // itself.
    Strings     Commands(const std::string& verb) { return dialogflow::Commands(flow, verb); }
    std::vector<u32> TakeSounds()
    {
        // The list is copied before it is cleared, so each check covers the sounds since the one
        // before.
        std::vector<u32> played = sounds->device.Played();
        sounds->device.calls.clear();
        return played;
    }
    void Press(u16 button)
    {
        flow.Run({{flow.Frame() + 1, 0, button}, {flow.Frame() + 2, 0, 0}}, 2);
    }

    uiflow::Harness                            flow;
    UITestFont                                 font;
    std::unique_ptr<uisoundtest::SoundBench>   sounds;
    std::unique_ptr<UIScreenManager>           screens;
    PauseLog                                   globals;
    std::unique_ptr<SoundLog>                  sound;
    GameFlowFlags                              savedFlags{};
    ToolWorld                                  toolWorld;
    std::unique_ptr<G2DTarget>                 dialog;
};

TEST_F(G2DTest, ADialogRunsItsStatesFrameByFrameWithRecordedPresses)
{
    UIDialogData d;
    Fill(d);
    Owner owner(&d);
    StateProbe probe(dialog.get());
    // Set to 1 so that the dialog's change to 0 while it is up and the return to 1 at its end can
    // both be seen.
    UIDB::SetInt("DisableAnalogNavigation", 1);
    probe.Note();
    d.ShowDialog();
    // The state is noted right after the call because the double takes the screen past state 1
    // within ShowDialog; the first thing seen after 0 is already 2.
    probe.Note();
    EXPECT_EQ(H2DTarget::GetPauseCount(), 1);
    EXPECT_EQ(globals.log, (Strings{"Pause", "PauseGame"}));
    EXPECT_EQ(Tool::sClears, 1) << "the cursor tool drops its held input";
    EXPECT_EQ(UIDB::GetInt("PlayerNumber"), 0) << "a dialog for player one";
    EXPECT_EQ(TakeSounds(), std::vector<u32>{G2DTarget::kSoundOpen});
    EXPECT_EQ(UIDB::GetInt("DisableAnalogNavigation"), 0) << "while the box is up";
    const std::vector<Call> opened = flow.TakeCalls();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened[0].args[0], "LoadWidget");
    EXPECT_NE(opened[0].args[1].find("<scrnid>0G2D</scrnid>"), std::string::npos) << "screen 47";

    // Up from option 0 wraps to option 2 (with its sound); A confirms it.
    const u32 at = flow.Frame();
    // Frames are absolute and the next one is at + 1. The three run here end with at + 3, so Up
    // has been pressed and released and A has not yet come.
    flow.Run({{at + 2, 0, PAD_BUTTON_UP}, {at + 3, 0, 0}, {at + 4, 0, PAD_BUTTON_A}, {at + 5, 0, 0}}, 3);
    EXPECT_EQ(dialog->GetSelection(), 2);
    EXPECT_EQ(TakeSounds(), std::vector<u32>{G2DTarget::kSoundMove});
    flow.TakeCalls();
    // The press of A is given again for the same frame, at + 4, and just that frame is run. The
    // calls were emptied before it, so the tween found below can only be the fade-out's.
    flow.Run({{at + 4, 0, PAD_BUTTON_A}, {at + 5, 0, 0}}, 1);
    probe.Note();
    EXPECT_EQ(TakeSounds(), std::vector<u32>{G2DTarget::kSoundConfirm});
    EXPECT_EQ(Commands("Tween"), (Strings{"<tween><id>0G2D</id><dur>125</dur><method>0</method>"
                                          "<cb>0G2D_hide_callback</cb><alpha>0</alpha></tween>"}));
    // The fade-out and the screen's removal get at most four frames. The check comes before each
    // frame, so it covers the states up to the last one before idle.
    for (int i = 0; i < 4 && dialog->GetState() != 0; ++i) {
        EXPECT_TRUE(owner.events.empty()) << "nothing is answered before the screen has gone";
        flow.Frames(1);
        probe.Note();
    }
    probe.Note();
    // The movie double reads "G2D_exists" inside the load itself: state 1 lasts only within that call here.
    EXPECT_EQ(probe.states, (std::vector<s32>{0, 2, 3, 4, 5, 6, 0}));
    EXPECT_EQ(owner.events, (Strings{"selection 2 PlayerNumber 0"}));
    EXPECT_EQ(UIDB::GetInt("PlayerNumber"), 1) << "restored after the selection callback";
    EXPECT_EQ(UIDB::GetInt("DisableAnalogNavigation"), 1);
    EXPECT_EQ(H2DTarget::GetPauseCount(), 0);
    EXPECT_EQ(globals.log, (Strings{"Pause", "PauseGame", "Resume", "ResumeGame"}));
    EXPECT_EQ(dialog->IsDialogUp(), 0u);
}

TEST_F(G2DTest, TheFadeInTweenAndTheLayoutAreSentWhenTheMovieAsksWhetherTheScreenExists)
{
    UIDialogData d;
    Fill(d);
    flow.TakeCalls();
    d.ShowDialog();   // the double reads "0G2D_exists" inside the load
    // The first reflow places the parts of the box and the last makes the screen visible at alpha
    // 0, so the box is laid out before the fade makes it appear.
    const Strings reflows = Commands("Reflow");
    ASSERT_GE(reflows.size(), 2u);
    const std::string& layout = reflows[0];
    // The numbers fit a box of 352 by 210 centred on 640 by 448: (640 - 352) / 2 = 144 and (448 -
    // 210) / 2 = 119. Title and body are set in by 32 on both sides: 144 + 32 = 176 and 352 - 64 =
    // 288.
    for (const char* piece : {"<id>0G2D_swf_container</id><x>144</x><y>119</y>",
                              "<id>0G2D_title</id><x>176</x><y>147</y><w>288</w>",
                              "<id>0G2D_body</id><x>176</x><y>177</y><w>288</w>",
                              "<id>0G2D_options</id><x>156</x><y>222</y>"})
        EXPECT_NE(layout.find(piece), std::string::npos) << piece << " in " << layout;
    EXPECT_NE(reflows.back().find("<id>0G2D</id><vis>1</vis><alpha>0</alpha>"), std::string::npos)
        << reflows.back();
    EXPECT_EQ(Commands("Tween"), Strings{}) << "taken above";
}

TEST_F(G2DTest, TheFadeInTweensOver175ToFullAlphaWithTheShowCallback)
{
    UIDialogData d;
    Fill(d);
    flow.TakeCalls();
    d.ShowDialog();
    // Each tween overwrites the flag, so the last one sent has to be the fade-in.
    bool found = false;
    for (const Call& call : flow.TakeCalls())
        if (call.args.size() > 1 && call.args[0] == "Tween")
            found = call.args[1] == "<tween><id>0G2D</id><dur>175</dur><method>0</method>"
                                    "<cb>0G2D_show_callback</cb><alpha>100</alpha></tween>";
    EXPECT_TRUE(found);
}

TEST_F(G2DTest, TheLayoutGivesTheBoxHeightsTheMovieReads)
{
    // A third option adds 30 to the height, from 180 to 210. With 232 the box moves up to (448 -
    // 232) / 2 = 108. The icon of 64 leaves the body 72 less: its left edge goes from 176 to 248
    // and its width from 288 to 216. Without options the second height is 0.
    const struct Case {
        const char* what;
        s32         count;
        bool        title;
        const char16_t* body;
        s16         icon;
        const char* height;
        const char* height2;
        Strings     pieces;
    } cases[] = {
        {"three options, a title, one line", 3, true, u"One line", 0, "210", "96",
         {"<id>0G2D_swf_container</id><x>144</x><y>119</y>"}},
        {"two options", 2, true, u"One line", 0, "180", "96", {}},
        {"an icon, no title, two lines, three options", 3, false,
         u"A body text long enough to be laid out on two lines of the box", 64, "232", "118",
         {"<id>0G2D_swf_container</id><x>144</x><y>108</y>", "<id>0G2D_icon</id><x>208</x><y>168</y>",
          "<id>0G2D_body</id><x>248</x><y>136</y><w>216</w>", "<id>0G2D_options</id><x>156</x><y>233</y>"}},
        {"no options", 0, true, u"One line", 0, "98", "0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIDialogData d;
        Fill(d, c.count);
        // Fill has set a title, so an untitled box needs it taken out again. The body then moves
        // up into the title's place, 28 below the top of the box: 108 + 28 = 136.
        if (!c.title)
            d.titleText = RefWString();
        d.bodyText = c.body;
        EResource* icon = nullptr;
        if (c.icon) {
            icon = new EResource();
            d.icon = icon;
            d.iconWidth = d.iconHeight = c.icon;
        }
        flow.TakeCalls();
        d.ShowDialog();
        const Strings reflows = Commands("Reflow");
        ASSERT_FALSE(reflows.empty());
        for (const std::string& piece : c.pieces)
            EXPECT_NE(reflows[0].find(piece), std::string::npos) << piece << " in " << reflows[0];
        EXPECT_EQ(Read("0G2D_swf_boxHeight"), c.height);
        EXPECT_EQ(Read("0G2D_swf_boxHeight2"), c.height2);
        EXPECT_EQ(Read("0G2D_swf_boxWidth"), "352");
        flow.Frames(1);
        // A box with options is closed through its record; one without options ends when its
        // continue type becomes 0.
        if (c.count)
            d.CloseDialog();
        else
            d.ChangeContinueType(0);
        // The record lives for one turn of the loop, and a box still up would make the next record
        // wait or replace it. The screen has to be idle before the turn ends.
        RunUntil(G2DTarget::kIdle);
        ASSERT_EQ(dialog->GetState(), 0);
    }
}

TEST_F(G2DTest, TheAutomaticCloseAnswersThreeAndAMoveRestartsItsCount)
{
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "with a move" : "without");
        UIDialogData d;
        Fill(d);
        // At 60 updates a second, 490 ms is 29.4 updates, so the 30th closes the box. ShowAndWait
        // has already run the first of them, hence the 1 added to the count below.
        d.autoCloseMs = 490;
        Owner owner(&d);
        ShowAndWait(d);
        u32 updates = 0;
        while (dialog->GetState() == G2DTarget::kShown && updates < 200) {
            // The write comes after 11 updates, the one in ShowAndWait and ten here. The count
            // starts again and needs its full 30, which gives 41.
            if (move && updates == 10)
                dialog->SetVariable("0G2D_DPAD_DOWN", "0");
            flow.Frames(1);
            ++updates;
        }
        // The show callback's write comes at the start of a frame whose update is the first in state 3.
        EXPECT_EQ(1 + updates, move ? 41u : 30u);
        RunUntil(G2DTarget::kIdle);
        // An automatic close answers 3, one more than the highest option index, so an owner can
        // tell it from a choice.
        EXPECT_EQ(owner.events, (Strings{"selection 3 PlayerNumber 0"}));
    }
}

TEST_F(G2DTest, InputFromTheWrongPlayerOrOfTheWrongKindIsIgnored)
{
    // The value written to a button variable names the player: "0" is player one and "1" player
    // two. The first five rows must leave the box as it is, and the last three are the same kinds
    // of input with their condition met.
    const struct Case {
        const char* what;
        s32         count;
        s32         cancelAllowed;
        s32         selectButtonMode;
        const char* name;
        const char* value;
        bool        closes;
    } cases[] = {
        {"player two's A on player one's dialog", 3, 0, 0, "0G2D_X_BUTTON", "1", false},
        {"a write that is no player", 3, 0, 0, "0G2D_X_BUTTON", "x", false},
        {"A on a box without options", 0, 0, 0, "0G2D_X_BUTTON", "0", false},
        {"cancel without cancelAllowed", 3, 0, 0, "0G2D_CANCEL_BUTTON", "0", false},
        {"select without selectButtonMode", 3, 0, 0, "0G2D_SELECT_BUTTON", "0", false},
        {"player one's A", 3, 0, 0, "0G2D_X_BUTTON", "0", true},
        {"cancel with cancelAllowed", 3, 1, 0, "0G2D_CANCEL_BUTTON", "0", true},
        {"select with selectButtonMode", 3, 0, 1, "0G2D_SELECT_BUTTON", "0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIDialogData d;
        Fill(d, c.count);
        d.cancelAllowed = c.cancelAllowed;
        d.selectButtonMode = c.selectButtonMode;
        ShowAndWait(d);
        // Written straight to the screen, without the pads or the movie, so the state can be
        // checked at once: 4 if the input counted, 3 if not.
        dialog->SetVariable(c.name, c.value);
        EXPECT_EQ(dialog->GetState(), c.closes ? 4 : 3);
        // An ignored input leaves the box up, so it is closed here in the way its number of
        // options calls for.
        if (!c.closes) {
            if (c.count)
                d.CloseDialog();
            else
                d.ChangeContinueType(0);
        }
        RunUntil(G2DTarget::kIdle);
    }
}

TEST_F(G2DTest, TheSameRecordAgainDoesNothingAnotherReplacesTheShownOneAndOneQueuedWhileClosingFollows)
{
    UIDialogData first;
    Fill(first);
    Owner firstOwner(&first);
    ShowAndWait(first);
    first.ShowDialog();
    EXPECT_EQ(dialog->GetPending(), nullptr) << "the record shown: nothing";

    // With a box shown, another record waits as the pending one until the next update. That update
    // then takes it over in state 3, with the new count of 2 and no tween.
    UIDialogData second;
    Fill(second, 2);
    second.bodyText = u"Second";
    Owner secondOwner(&second);
    second.ShowDialog();
    EXPECT_EQ(dialog->GetPending(), &second);
    flow.TakeCalls();
    flow.Frames(1);
    EXPECT_EQ(dialog->GetState(), 3) << "replaced in place, without a fade";
    EXPECT_EQ(dialog->GetPending(), nullptr);
    EXPECT_EQ(dialog->GetCount(), 2);
    EXPECT_EQ(Commands("Tween"), Strings{});

    // A third record while the box fades out opens after it has gone, with "a0" on "G2D_swf".
    UIDialogData third;
    Fill(third, 1);
    third.bodyText = u"Third";
    // The closed callback is enabled on both records, so its absence from the second one's events
    // comes from the record that follows and not from the setting.
    third.closedCallbackEnabled = 1;
    Owner thirdOwner(&third);
    second.closedCallbackEnabled = 1;
    dialog->SetVariable("0G2D_X_BUTTON", "0");
    // The confirm leads to state 4 and this frame starts the fade-out. A record shown from here on
    // can no longer replace the box in place and has to wait.
    flow.Frames(1);
    ASSERT_EQ(dialog->GetState(), 5);
    third.ShowDialog();
    flow.TakeCalls();
    RunUntil(G2DTarget::kFadingIn, 5);
    EXPECT_EQ(dialog->GetState(), 2) << "the third opens once the second has gone";
    EXPECT_EQ(secondOwner.events, (Strings{"selection 0 PlayerNumber 0"}))
        << "the replaced box's closed callback does not run when a queued one follows";
    bool animation = false;
    for (const Call& call : flow.TakeCalls())
        animation = animation || (call.args.size() > 1 && call.args[1].find("<id>0G2D_swf</id><swfAnim>a0</swfAnim>") !=
                                                                  std::string::npos);
    EXPECT_TRUE(animation);
    RunUntil(G2DTarget::kShown);
    // Closed by its owner and not by a button: the closed callback runs, and no selection is
    // reported.
    third.CloseDialog();
    RunUntil(G2DTarget::kIdle);
    EXPECT_EQ(firstOwner.events, Strings{}) << "the first was replaced before it was answered";
    EXPECT_EQ(thirdOwner.events, (Strings{"closed"}));
}

TEST_F(G2DTest, ABoxWithoutOptionsIsCorrectedToContinueTypeOneAndStaysItsFirst45Frames)
{
    heaptest::LogCapture log;
    UIDialogData d;
    // The record is left with continue type 0, which a box without options may not have on
    // opening; the screen logs that and goes on with 1.
    Fill(d, 0);
    Owner owner(&d);
    d.closedCallbackEnabled = 1;
    ShowAndWait(d);
    EXPECT_TRUE(log.Contains("G2DTarget::SetupDialogData - No input dialog w/continueType <0> is INCORRECT\n"));
    EXPECT_EQ(dialog->GetContinueType(), 1);
    EXPECT_EQ(owner.events, (Strings{"shown"}));
    // Frames already counted as visible come off the 45. With 1 counted so far, the wait in state
    // 4 would be 45 - 1 + 1 = 45 frames.
    const s32 shownFor = dialog->GetVisibleFrames();
    d.ChangeContinueType(0);
    EXPECT_EQ(dialog->GetState(), 4);
    u32 waited = 0;
    while (dialog->GetState() == 4 && waited < 100) {
        flow.Frames(1);
        ++waited;
    }
    EXPECT_EQ(s32(waited), 45 - shownFor + 1) << "counted up to 45, then the fade-out starts";
    RunUntil(G2DTarget::kIdle);
    EXPECT_EQ(owner.events, (Strings{"shown", "closed"})) << "no selection callback for a box without options";
    EXPECT_EQ(UIDB::GetInt("PlayerNumber"), 0) << "not restored after a box without options";

    // The count is never reset: a later box closes as soon as asked.
    ShowAndWait(d);
    d.ChangeContinueType(0);
    flow.Frames(1);
    EXPECT_EQ(dialog->GetState(), 5);
    RunUntil(G2DTarget::kIdle);
}

TEST_F(G2DTest, IsDialogBusyClosesAShownDialogWithItsHighlightedOption)
{
    EXPECT_EQ(dialog->IsDialogBusy(), 0u) << "idle, nothing queued";
    UIDialogData d;
    Fill(d);
    // An option other than the first, so the selection reported at the end must be the highlighted
    // one and not a default of 0.
    d.preselection = 1;
    Owner owner(&d);
    ShowAndWait(d);
    EXPECT_EQ(UIDialogScreen::Get(), dialog.get());
    // The question has an effect: asked while a box is shown, it answers busy and starts the
    // closing, as the state 4 below shows. A caller that polls it thereby brings the dialog to its
    // end.
    EXPECT_EQ(UIDialogScreen::Get()->IsDialogBusy(), 1u);
    EXPECT_EQ(dialog->GetState(), 4);
    u32 frames = 0;
    while (dialog->IsDialogBusy() && frames < 20) {
        flow.Frames(1);
        ++frames;
    }
    EXPECT_EQ(dialog->IsDialogBusy(), 0u);
    EXPECT_EQ(owner.events, (Strings{"selection 1 PlayerNumber 0"}));
}

TEST_F(G2DTest, ASelectionCallbackThatShowsANewDialogKeepsTheEndedDialogsClosedCallback)
{
    // The ended dialog's closed callback runs (it is enabled); the new dialog's is not touched.
    UIDialogData first;
    Fill(first);
    first.closedCallbackEnabled = 1;
    Owner firstOwner(&first);
    UIDialogData second;
    Fill(second, 1);
    second.closedCallbackEnabled = 1;
    Owner secondOwner(&second);
    firstOwner.next = &second;
    ShowAndWait(first);
    dialog->SetVariable("0G2D_X_BUTTON", "0");
    // The second record is shown from within the first one's selection callback. By the time it
    // fades in, the first must have had both of its callbacks, the selection before the close.
    RunUntil(G2DTarget::kFadingIn, 10);
    EXPECT_EQ(firstOwner.events, (Strings{"selection 0 PlayerNumber 0", "closed"}));
    EXPECT_TRUE(secondOwner.events.empty()) << "the new dialog's closed callback waits for its own end";
    RunUntil(G2DTarget::kShown);
    second.CloseDialog();
    RunUntil(G2DTarget::kIdle);
    EXPECT_EQ(secondOwner.events, (Strings{"closed"}));
}

TEST_F(G2DTest, ABadCountOrPreselectionIsLoggedAndHeldInRange)
{
    // A count of 5 is held to 3. With two options a preselection of 2 becomes 1, the last option,
    // and -1 becomes 0. The log lines give the values as they were in the record.
    const struct Case {
        const char* what;
        s32         count;
        s32         preselection;
        s32         usedCount;
        s32         usedPreselection;
        const char* line;
    } cases[] = {
        {"a count above 3", 5, 0, 3, 0, "G2DTarget::SetupDialogData - invalid number_of_selections <5>\n"},
        {"a preselection past the options", 2, 2, 2, 1,
         "G2DTarget::SetupDialogData - preselected value <2> out of range for <2> items\n"},
        {"a negative preselection", 2, -1, 2, 0,
         "G2DTarget::SetupDialogData - preselected value <-1> out of range for <2> items\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heaptest::LogCapture log;
        UIDialogData d;
        // Filled with three options first and the count overwritten afterwards, because Fill has
        // just three texts to give out.
        Fill(d, 3);
        d.number_of_selections = c.count;
        d.preselection = c.preselection;
        Owner owner(&d);
        ShowAndWait(d);
        EXPECT_TRUE(log.Contains(c.line));
        EXPECT_EQ(dialog->GetCount(), c.usedCount);
        EXPECT_EQ(dialog->GetSelection(), c.usedPreselection);
        dialog->SetVariable("0G2D_X_BUTTON", "0");
        RunUntil(G2DTarget::kIdle);
        EXPECT_EQ(owner.events, (Strings{"selection " + std::to_string(c.usedPreselection) + " PlayerNumber 0"}))
            << "never the cancel value";
    }
}

TEST_F(G2DTest, ARecordThatReplacesTheShownOneInPlaceKeepsThePlayerNumberFromBeforeTheFirst)
{
    UIDialogData first;
    Fill(first);
    ShowAndWait(first);   // player one: PlayerNumber 1 saved, 0 set
    UIDialogData second;
    Fill(second, 2);
    // Player two's dialog sets PlayerNumber to 1. Had the screen saved the number again at the
    // replacement, it would have kept the first dialog's 0 and left that behind at the end.
    second.answeringPlayers = 2;
    Owner owner(&second);
    second.ShowDialog();
    flow.Frames(1);
    EXPECT_EQ(UIDB::GetInt("PlayerNumber"), 1) << "the second answers for player two";
    EXPECT_EQ(dialog->GetSavedPlayerNumber(), 1) << "saved once, from before the first";
    dialog->SetVariable("0G2D_X_BUTTON", "1");
    RunUntil(G2DTarget::kIdle);
    EXPECT_EQ(owner.events, (Strings{"selection 0 PlayerNumber 1"}));
    EXPECT_EQ(UIDB::GetInt("PlayerNumber"), 1);
}

TEST_F(G2DTest, TheScreenAnswersItsTextsWithTheirTokensAndUnknownNamesEmpty)
{
    UIDialogData d;
    Fill(d);
    ShowAndWait(d);
    const struct Case {
        const char*    name;
        // An option number past the last, as in "sel7", gets the text of option 0, and an unknown
        // name gets an empty string and not null.
        std::u16string text;
    } cases[] = {
        {"0G2D_title_text", u"Title"}, {"0G2D_body_text", u"One line"}, {"0G2D_sel0", u"Yes"},
        {"0G2D_sel1", u"No"}, {"0G2D_sel2", u"Maybe"}, {"0G2D_sel7", u"Yes"}, {"0G2D_nothing", u""},
    };
    for (const Case& c : cases) {
        char16_t* text = dialog->GetLocalizable(c.name);
        ASSERT_NE(text, nullptr) << c.name;
        EXPECT_EQ(std::u16string(text), c.text) << c.name;
        // The answer is the caller's to release through the viewer, for texts and variables alike,
        // and also when it is empty.
        JotViewer::Free(text);
    }
    EXPECT_EQ(Read("0G2D_exists"), "loaded");
    EXPECT_EQ(Read("0G2D_unknown"), "<null>") << "not registered: the dispatcher answers nothing";
    // Asked directly, the screen answers an unregistered name with an empty string; the dispatcher
    // above does not pass the question on and gives null.
    char* unknown = dialog->GetVariable("0G2D_unknown");
    EXPECT_STREQ(unknown, "");
    JotViewer::Free(unknown);
    d.CloseDialog();
    RunUntil(G2DTarget::kIdle);
}

TEST_F(G2DTest, AHelpBoxAnswersOnlyItsPlayerAndClosesItselfAfterSixtySeconds)
{
    class Listener : public HelpDialogListener {
    public:
        void OnHelpDialogClosed(s32 selection) override { heard.push_back(selection); }
        std::vector<s32> heard;
    } listener;
    HelpDialogData help;
    ASSERT_EQ(help.ShowByKey(1, "cak_hint", &listener, 1, nullptr), 1u);
    RunUntil(G2DTarget::kShown);
    dialog->SetVariable("0G2D_X_BUTTON", "0");
    EXPECT_EQ(dialog->GetState(), 3) << "player one cannot answer player two's box";
    // Starts at 1 for the update that ran in the frame the box became shown, so 60 s at 60 updates
    // a second come to exactly 3600. The bound of 4000 ends the loop if the box does not close.
    u32 updates = 1;
    while (dialog->GetState() == G2DTarget::kShown && updates < 4000) {
        flow.Frames(1);
        ++updates;
    }
    EXPECT_EQ(updates, 3600u) << "60 s of 1/60 s updates";
    RunUntil(G2DTarget::kIdle);
    // The same 3 as in the other automatic close, handed on by the help record to its listener;
    // the record also marks itself as no longer open.
    EXPECT_EQ(listener.heard, std::vector<s32>{3});
    EXPECT_EQ(help.open, 0u);
}

TEST_F(G2DTest, AScreenTakenDownWithADialogUpGivesBackItsPause)
{
    UIDialogData d;
    Fill(d);
    ShowAndWait(d);
    EXPECT_EQ(H2DTarget::GetPauseCount(), 1);
    // The record is still alive and shown when the screen goes. The pause must be returned by the
    // screen's own destruction, as no later update will come to end the dialog.
    dialog.reset();
    EXPECT_EQ(H2DTarget::GetPauseCount(), 0);
    EXPECT_EQ(UIDialogScreen::Get(), nullptr);
}

// An owner that goes while its dialog is up takes the dialog with it; the screen keeps working for the next.
TEST_F(G2DTest, AnOwnerDestroyedWhileItsDialogIsShownOrWaitingLeavesNothingBehind)
{
    const s32 states[] = {G2DTarget::kFadingIn, G2DTarget::kShown, G2DTarget::kFadingOut};
    for (s32 state : states) {
        SCOPED_TRACE(state);
        // Kept outside the block because the owner ends with it, while the checks come after the
        // record, the owner and the closing are done.
        Strings events;
        {
            // Held by pointer so that the record can be destroyed at a chosen moment while its
            // owner lives on to note any call that still arrives.
            auto d = std::make_unique<UIDialogData>();
            Fill(*d);
            d->closedCallbackEnabled = 1;
            Owner owner(d.get());
            // Without a frame in between the box is still fading in. The other two states are
            // reached through ShowAndWait, and the fade-out through a confirm and one more frame.
            if (state == G2DTarget::kFadingIn) {
                d->ShowDialog();   // the movie asks for the box within its load
            } else {
                ShowAndWait(*d);
            }
            if (state == G2DTarget::kFadingOut) {
                dialog->SetVariable("0G2D_X_BUTTON", "0");
                flow.Frames(1);
            }
            ASSERT_EQ(dialog->GetState(), state);
            EXPECT_EQ(H2DTarget::GetPauseCount(), 1);
            d.reset();
            EXPECT_EQ(dialog->GetPending(), nullptr) << "nothing waits";
            // The screen has to find its way to idle without the record, from whichever of the
            // three states it was in.
            ASSERT_LT(RunUntil(G2DTarget::kIdle), 300u);
            events = owner.events;
        }
        EXPECT_EQ(events, Strings{}) << "none of the gone record's delegates ran";
        EXPECT_EQ(H2DTarget::GetPauseCount(), 0) << "its game pause went with it";
        EXPECT_EQ(dialog->IsDialogUp(), 0u);
    }
    // A waiting record that goes is dropped: the shown one ends and nothing follows it.
    UIDialogData shown;
    Fill(shown);
    Owner shownOwner(&shown);
    ShowAndWait(shown);
    {
        UIDialogData waiting;
        Fill(waiting, 2);
        waiting.bodyText = u"Waiting";
        Owner waitingOwner(&waiting);
        // The confirm and one frame put the first box into its fade-out, so the second record
        // waits and is still waiting when the block ends and destroys it.
        dialog->SetVariable("0G2D_X_BUTTON", "0");
        flow.Frames(1);
        waiting.ShowDialog();
        EXPECT_EQ(dialog->GetPending(), &waiting);
    }
    EXPECT_EQ(dialog->GetPending(), nullptr);
    ASSERT_LT(RunUntil(G2DTarget::kIdle), 300u);
    // A few more frames give a record that was wrongly kept the time to open.
    flow.Frames(5);
    EXPECT_EQ(dialog->GetState(), G2DTarget::kIdle) << "nothing shown after the first";
    EXPECT_EQ(shownOwner.events, (Strings{"selection 0 PlayerNumber 0"}));
    // And the screen shows the next record as usual.
    UIDialogData next;
    Fill(next);
    ShowAndWait(next);
    next.CloseDialog();
    EXPECT_LT(RunUntil(G2DTarget::kIdle), 300u);
    EXPECT_EQ(H2DTarget::GetPauseCount(), 0);
}

TEST_F(G2DTest, TheSampleRootMovieAsksForTheBoxItWasToldToLoadAndRunsItsTweens)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the root movie's scripts yet";
    flow.UseDouble("");   // the root movie itself
    UIDialogData d;
    Fill(d);
    Owner owner(&d);
    d.ShowDialog();
    // The double asks within the load, but the real root movie asks when it next runs. State 1,
    // loaded and not yet asked for, can therefore be seen here.
    EXPECT_EQ(dialog->GetState(), 1) << "the movie asks at its next frame";
    EXPECT_LT(RunUntil(G2DTarget::kShown, 10), 10u) << "read, then the fade-in's callback";
    dialog->SetVariable("0G2D_X_BUTTON", "0");
    EXPECT_LT(RunUntil(G2DTarget::kIdle, 10), 10u) << "the fade-out's callback and the screen's removal";
    EXPECT_EQ(owner.events, (Strings{"selection 0 PlayerNumber 0"}));
}

// The box's movie goes with the box and is loaded afresh for the next dialog: each show has the box's fields
// take the new dialog's texts, as a field laid out afresh would show them.
TEST_F(G2DTest, TheSampleBoxShowsEachDialogsOwnTexts)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    flow.UseDouble("");
    std::string problem;
    ASSERT_TRUE(flow.AddMovie("q7x_g2d", &problem)) << problem;
    UIInstallTextProvider();
    ERenderDevice device;
    // The stage fraction the body's text covers, and the record that holds it, once the box is drawn.
    auto bodyWidth = [&](const void** render) {
        flow.Host()->Render(&device);
        JotCIH* level = static_cast<JotCIH*>(JotGetLevel(3));
        JotCharacterInst* data = level ? level->Data() : nullptr;
        JotDisplayList* list = data ? data->DisplayList() : nullptr;
        JotCIH* body = nullptr;
        for (JotCIH* i = list && list->State() ? list->State()->First() : nullptr; i && !body; i = i->Next())
            if (i->Name() == JotNativeString("0G2D_body_text"))
                body = i;
        if (!body || body->GetType() != u32(kJotTypeTextField))
            return -1.0f;
        const JotTextFieldInst* field = static_cast<const JotTextFieldInst*>(body->Data());
        *render = field->render;
        return field->textWidth;
    };
    const void* first = nullptr;
    const void* second = nullptr;
    const void* fresh = nullptr;
    UIDialogData a;
    Fill(a);
    ShowAndWait(a);
    const f32 shortBody = bodyWidth(&first);
    ASSERT_GT(shortBody, 0.0f) << "the body is laid out";
    EXPECT_NE(first, nullptr);
    dialog->SetVariable("0G2D_X_BUTTON", "0");
    ASSERT_LT(RunUntil(G2DTarget::kIdle), 300u);

    // The level may be gone altogether or remain without data; either counts as unloaded.
    EXPECT_EQ(JotGetLevel(3) ? static_cast<JotCIH*>(JotGetLevel(3))->Data() : nullptr, nullptr)
        << "the closed box's movie is unloaded";
    UIDialogData b;
    Fill(b);
    b.bodyText = u"A second body, longer than the first";
    ShowAndWait(b);
    const f32 longBody = bodyWidth(&second);
    EXPECT_NE(second, nullptr);
    EXPECT_GT(longBody, shortBody) << "laid out again";
    // With the text renders released, the next draw has to lay the field out from nothing. An
    // equal width then shows that the second box was not still using the first one's layout.
    JotReleaseTextRenders();
    EXPECT_FLOAT_EQ(bodyWidth(&fresh), longBody) << "as a field laid out afresh";
    dialog->SetVariable("0G2D_X_BUTTON", "0");
    ASSERT_LT(RunUntil(G2DTarget::kIdle), 300u);
    UIRemoveTextProvider();
}

TEST_F(G2DTest, TheBoxClaimsTheButtonsOfItsPlayersWhileItIsUp)
{
    // Turned on by hand for this test and off again at its end. The fixture puts back the game
    // flow flags that the loop changes, but not this.
    flow.Host()->filtersEnabled = 1;
    for (u8 twoPlayers : {0, 1}) {
        SCOPED_TRACE(twoPlayers ? "two players" : "one player");
        gGameFlowFlags.twoPlayer = twoPlayers;
        // Taken before the box opens, for both players, to compare with while it is up and after
        // it has gone.
        const u32 before[2] = {JotButtonFilters::GetTop(*flow.Host(), 0), JotButtonFilters::GetTop(*flow.Host(), 1)};
        UIDialogData d;
        Fill(d);
        ShowAndWait(d);
        EXPECT_NE(JotButtonFilters::GetTop(*flow.Host(), 0), before[0]) << "player one's buttons are the box's";
        // Player two's buttons are claimed when two are playing and left alone otherwise, although
        // the dialog is player one's in both turns.
        EXPECT_EQ(JotButtonFilters::GetTop(*flow.Host(), 1) != before[1], twoPlayers != 0);
        d.CloseDialog();
        RunUntil(G2DTarget::kIdle);
        EXPECT_EQ(JotButtonFilters::GetTop(*flow.Host(), 0), before[0]) << "given back at the end";
        EXPECT_EQ(JotButtonFilters::GetTop(*flow.Host(), 1), before[1]);
    }
    flow.Host()->filtersEnabled = 0;
}

} // namespace g2dtarget_test
