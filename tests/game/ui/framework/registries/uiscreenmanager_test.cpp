// The screen manager: the table's names, what opening and closing screens send to "cmdProc", the
// suspensions with their serials, the queue of screens asked for again, and the focus command's names.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "heap_test_support.h"
#include "memory/e_heap.h"
#include "stubs/registry_ui_stub.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uiframecallbacklist.h"
#include "ui/framework/targets/uihandlerlist.h"
#include "ui/framework/targets/uilists.h"

namespace {

using Call = std::vector<std::string>;   // the texts of one "cmdProc" call, the verb first
// Global because the player entry that fills it is a lambda without captures. SetUp clears it
// after the manager is built, so a test sees only the calls it causes itself.
std::vector<Call> gCalls;

// Puts a manager on a viewer whose player only records. Commands travel from the manager through
// the viewer to callFunction and land in gCalls; the movie's answers are played by the tests,
// which call SetVariable with "USM_screen_unloaded" and a screen name. Nothing is ever really
// loaded or removed, so a screen stays in its removing state until a test says that it has gone.
class ScreenManagerTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        // The player entries are shared by the whole program; they are kept here and put back as
        // the last step of TearDown.
        mSaved = JotViewer::GetPlayerEntries();
        JotPlayerEntries entries = {};
        entries.callFunction = [](const char* name, char*, const char*, u32 count, const char* const* args) {
            ASSERT_STREQ(name, "cmdProc");
            // Copies each argument into a string, so the record does not depend on the caller's
            // buffers after the call returns.
            gCalls.emplace_back(args, args + count);
        };
        JotViewer::SetPlayerEntries(entries);
        mHost = JotViewer::Create();
        mHost->movieLoaded = 1;
        // Drops bindings left by earlier tests, since the constructor test counts exactly two in
        // the registry.
        UIShaderRegistry::Destroy();
        // Read before the manager is built, so that the one step the constructor adds can be
        // measured.
        mEpoch = EHeap::GetEpoch();
        mManager = std::make_unique<UIScreenManager>();
        gCalls.clear();
    }
    void TearDown() override
    {
        // The manager goes while the registry and the viewer still exist, the reverse of the order
        // in which SetUp made them.
        mManager.reset();
        UIShaderRegistry::Destroy();
        mHost->movieLoaded = 0;
        JotViewer::Destroy();
        JotViewer::SetPlayerEntries(mSaved);
    }
    std::vector<Call> Take()
    {
        // Swapping with an empty vector both returns and clears the record, so each Take holds
        // only what was sent since the previous one.
        std::vector<Call> calls;
        calls.swap(gCalls);
        return calls;
    }
    // "LoadWidget" calls carry the serialised description: only the verb and the digit are compared.
    static std::vector<Call> Shortened(std::vector<Call> calls)
    {
        // Works on its own copy of the calls. A "LoadWidget" call has three texts, the verb, the
        // description and the digit, and only the middle one is replaced.
        for (Call& call : calls)
            if (call.size() == 3 && call[0] == "LoadWidget")
                call[1] = "...";
        return calls;
    }
    s32 State(s32 id) const
    {
        // Looks the screen up by id over all slots, because a screen's slot depends on the order
        // of opening.
        for (u32 i = 0; i < UIScreenManager::kSlots; ++i)
            if (mManager->GetSlot(i).id == id)
                return mManager->GetSlot(i).state;
        // No slot holds the screen: it was not opened, has gone, or is not tracked.
        return -1;
    }

    JotViewer*                       mHost = nullptr;
    JotPlayerEntries                 mSaved{};
    u32                              mEpoch = 0;
    std::unique_ptr<UIScreenManager> mManager;
};

TEST_F(ScreenManagerTest, TheConstructorTidiesTheHeapsAndBindsItsNames)
{
    EXPECT_EQ(EHeap::GetEpoch(), mEpoch + 1);
    EXPECT_EQ(UIScreenManager::Get(), mManager.get());
    const auto& bindings = UIShaderRegistry::Instance()->bindings;
    ASSERT_EQ(bindings.size(), 2u);
    EXPECT_EQ(bindings[0].name, "USM_maskAdd");
    EXPECT_EQ(bindings[1].name, "USM_maskSub");
    for (const auto& binding : bindings) {
        EXPECT_EQ(binding.textureId, 0x20B8427Du);
        EXPECT_EQ(binding.group, "UIScreenManager");
    }
    EXPECT_NE(UISetVariableHandlers()->Find("USM_screen_unloaded"), nullptr);
    // A refused second registration is the proof that the constructor already put this very
    // delegate into the update list.
    EXPECT_EQ(UIUpdateCallbacks()->Register(75, &mManager->updateDelegate, "again"), 0u) << "held already";
    mManager.reset();
    EXPECT_EQ(UIScreenManager::Get(), nullptr);
    EXPECT_EQ(UISetVariableHandlers()->Find("USM_screen_unloaded"), nullptr) << "withdrawn with the manager";
}

TEST_F(ScreenManagerTest, ScreenNamesComeFromTheTable)
{
    struct Case {
        s32         id;
        u32         found;
        std::string name;
    };
    // Ids 27, 69 and 0 have no record: the function then returns 0 but still writes the text
    // "BOGUS", so the output is usable in both cases.
    const Case cases[] = {{51, 1, "1CXM"}, {68, 1, "FAM"}, {53, 1, "1MOD"}, {52, 1, "0MOD"}, {3, 1, "CGE"},
                          {66, 1, "0MDI"}, {27, 0, "BOGUS"}, {69, 0, "BOGUS"}, {0, 0, "BOGUS"}};
    for (const Case& c : cases) {
        char name[UIScreenManager::kNameBytes] = {};
        EXPECT_EQ(UIScreenManager::GetScreenName(c.id, name, sizeof name), c.found) << c.id;
        EXPECT_EQ(std::string(name), c.name) << c.id;
    }
    EXPECT_EQ(UIScreenManager::FindScreen(27), nullptr);
    ASSERT_NE(UIScreenManager::FindScreen(47), nullptr);
    EXPECT_EQ(UIScreenManager::FindScreen(47)->kind, UIScreenManager::kSuspendDialogs);

    // A short output holds what fits, terminated, and nothing past it.
    char small[4] = {'#', '#', '#', '#'};
    char guard = '#';
    // The size given is 3 though the array has 4: "1CXM" is cut to two characters and the
    // terminator, and the fourth byte must keep its '#'.
    EXPECT_EQ(UIScreenManager::GetScreenName(51, small, 3), 1u);
    EXPECT_STREQ(small, "1C");
    EXPECT_EQ(small[3], '#');
    EXPECT_EQ(guard, '#');
    EXPECT_EQ(UIScreenManager::GetScreenName(68, nullptr, 0), 1u) << "no output: the answer alone";
}

TEST_F(ScreenManagerTest, OpeningAndClosingSendTheScreenVerbs)
{
    // The second argument comes out as the digit in the load command. Every successful opening
    // here sends the load first and then the input setting for the same screen.
    EXPECT_EQ(mManager->LoadScreen(68, 0), 1u);
    EXPECT_EQ(Take(), (std::vector<Call>{{"LoadCustomScreen", "FAM", "0"}, {"SetHandlesInput", "FAM", "1"}}));
    mManager->UnloadScreen(68);
    // UnloadScreen only starts the removal. The movie's answer carries the screen's name, not its
    // id, and frees the slot, so the next opening starts with no screen tracked.
    mManager->SetVariable("USM_screen_unloaded", "FAM");
    gCalls.clear();

    EXPECT_EQ(mManager->LoadScreen(52, 0), 1u);
    const std::vector<Call> mod = Take();
    ASSERT_EQ(mod.size(), 2u);
    // This screen is opened by a serialised description rather than by name, so the name is looked
    // for inside the text. Its input setting is "0", unlike that of the other screens opened in
    // this test.
    EXPECT_EQ(mod[0][0], "LoadWidget");
    EXPECT_NE(mod[0][1].find("<scrnid>0MOD</scrnid>"), std::string::npos) << mod[0][1];
    EXPECT_EQ(mod[0][2], "0");
    EXPECT_EQ(mod[1], (Call{"SetHandlesInput", "0MOD", "0"}));

    // Screen 47 suspends open dialogs, and the suspension has to be sent before the new screen is
    // loaded.
    EXPECT_EQ(mManager->LoadScreen(47, 0), 1u);
    EXPECT_EQ(Shortened(Take()), (std::vector<Call>{{"SuspendScreen", "0MOD"},
                                                    {"LoadWidget", "...", "0"},
                                                    {"SetHandlesInput", "0G2D", "1"}}));
    EXPECT_EQ(State(52), UIScreenManager::kSuspended);

    // Closing restores what the screen had suspended before it sends the removal of the screen
    // itself.
    mManager->UnloadScreen(47);
    EXPECT_EQ(Take(), (std::vector<Call>{{"RestoreScreen", "0MOD"}, {"RemoveScreen", "0G2D"}}));
    EXPECT_EQ(State(52), UIScreenManager::kOpen);
    EXPECT_EQ(mManager->IsScreenRemoving(47), 1u);
    EXPECT_EQ(mManager->IsScreenOpen(47), 1u) << "open until the movie says it has gone";

    // Asked for again while the first is going: queued with its player, opened after the movie's answer.
    EXPECT_EQ(mManager->LoadScreen(47, 1), 0u);
    EXPECT_TRUE(Take().empty());
    // An update leaves the request waiting while the old instance still holds its slot, otherwise
    // the same name would be loaded twice in the movie.
    mManager->Update();
    EXPECT_TRUE(Take().empty()) << "still there";
    // The answer only frees the slot. The waiting request is opened by the next Update, which is
    // why nothing is sent in between.
    mManager->SetVariable("USM_screen_unloaded", "0G2D");
    EXPECT_EQ(mManager->IsScreenClosed(47), 1u);
    EXPECT_TRUE(Take().empty());
    mManager->Update();
    EXPECT_EQ(Shortened(Take()), (std::vector<Call>{{"SuspendScreen", "0MOD"},
                                                    {"LoadWidget", "...", "1"},
                                                    {"SetHandlesInput", "0G2D", "1"}}));
    // An id of 0 marks a free place in the queue.
    EXPECT_EQ(mManager->GetPending(0).id, 0);
}

TEST_F(ScreenManagerTest, TheUpdateRunsFromTheFrameCallbacks)
{
    // Opens, closes and asks again, which leaves one request in the queue; after the movie's
    // answer only an update is needed to open it.
    mManager->LoadScreen(43, 0);
    mManager->UnloadScreen(43);
    mManager->LoadScreen(43, 0);
    mManager->SetVariable("USM_screen_unloaded", "OPT");
    gCalls.clear();
    // No direct call to Update here: the screen opens only if the manager's delegate runs from the
    // shared callback list.
    UIUpdateCallbacks()->CallHigh();   // priority 75: before the movie
    EXPECT_EQ(Take(), (std::vector<Call>{{"LoadCustomScreen", "OPT", "0"}, {"SetHandlesInput", "OPT", "1"}}));
}

TEST_F(ScreenManagerTest, KindsSuspendTheirScreensAndClosingRestoresExactlyThose)
{
    // PCT (kind 4) suspends everything open but BBH, CXM and FCM.
    for (s32 id : {41, 50, 64, 52, 43})
        mManager->LoadScreen(id, 0);
    gCalls.clear();
    mManager->LoadScreen(30, 0);
    // Suspensions go out before the new screen's own commands. Screens 41, 50 and 64 stand in
    // earlier slots than 52 but are exempt, so "0MOD" comes first.
    EXPECT_EQ(Take()[0], (Call{"SuspendScreen", "0MOD"}));
    for (s32 id : {41, 50, 64})
        EXPECT_EQ(State(id), UIScreenManager::kOpen) << id;
    EXPECT_EQ(State(52), UIScreenManager::kSuspended);
    EXPECT_EQ(State(43), UIScreenManager::kSuspended);

    // MMU (kind 1) suspends what is open; what PCT holds stays under PCT's serial.
    const u32 pct = mManager->GetSlot(5).ownSerial;
    ASSERT_NE(pct, 0u);
    mManager->LoadScreen(38, 0);
    EXPECT_EQ(State(30), UIScreenManager::kSuspended);
    EXPECT_EQ(State(41), UIScreenManager::kSuspended);
    // A screen records one suspender only. If MMU overwrote the serial, closing MMU would bring
    // "0MOD" back while PCT is still on top of it.
    EXPECT_EQ(mManager->GetSlot(3).suspendedBy, pct) << "0MOD keeps the serial of PCT";
    gCalls.clear();
    mManager->UnloadScreen(38);
    // Restoring follows the slots 0, 1, 2 and 5. "0MOD" and "OPT" are missing because they carry
    // the serial of PCT, not that of MMU.
    EXPECT_EQ(Take(), (std::vector<Call>{{"RestoreScreen", "0BBH"},
                                         {"RestoreScreen", "0CXM"},
                                         {"RestoreScreen", "0FCM"},
                                         {"RestoreScreen", "PCT"},
                                         {"RemoveScreen", "MMU"}}));
    EXPECT_EQ(State(52), UIScreenManager::kSuspended);

    // A suspended screen being removed is not restored, but is no longer held.
    mManager->UnloadScreen(52);
    gCalls.clear();
    mManager->UnloadScreen(30);
    // "OPT" alone is restored. "0MOD" was suspended by PCT too, but it is on its way out, so its
    // serial is cleared and its removing state is left as it is.
    EXPECT_EQ(Take(), (std::vector<Call>{{"RestoreScreen", "OPT"}, {"RemoveScreen", "PCT"}}));
    EXPECT_EQ(State(52), UIScreenManager::kRemoving);
    EXPECT_EQ(mManager->GetSlot(3).suspendedBy, 0u);
}

TEST_F(ScreenManagerTest, EverySuspensionStepRaisesTheSerial)
{
    // The serial is static and carries on from one manager to the next, so the test compares
    // differences and not fixed values.
    const u32 before = UIScreenManager::GetSerial();
    mManager->LoadScreen(38, 0);   // kind 1 with nothing open
    // The step is taken because of the screen's kind, not because of what it found: the counter
    // rises even with nothing to suspend.
    EXPECT_EQ(UIScreenManager::GetSerial(), before + 1);
    EXPECT_EQ(mManager->GetSlot(0).ownSerial, 0u) << "nothing suspended: no serial of its own";
    mManager->LoadScreen(47, 0);   // kind 3 with no dialog open
    EXPECT_EQ(UIScreenManager::GetSerial(), before + 2);
    mManager->LoadScreen(43, 0);   // kind 2: no step
    EXPECT_EQ(UIScreenManager::GetSerial(), before + 2);
}

TEST_F(ScreenManagerTest, TheQueueHoldsEightAndForgetsWhatIsClosedBeforeItOpens)
{
    // Nine ids for a queue of eight. Each is opened and then closed first, because a request is
    // only queued while an earlier instance is still being removed.
    const s32 ids[] = {1, 3, 4, 5, 6, 7, 8, 9, 10};
    for (s32 id : ids)
        mManager->LoadScreen(id, 0);
    for (s32 id : ids)
        mManager->UnloadScreen(id);
    // The result is 0 for all nine, also for id 10, which finds the queue full. A caller cannot
    // tell a queued request from a dropped one by it.
    for (s32 id : ids)
        EXPECT_EQ(mManager->LoadScreen(id, 0), 0u);
    mManager->LoadScreen(1, 0);   // already waiting: not twice
    for (u32 i = 0; i < UIScreenManager::kQueue; ++i)
        EXPECT_EQ(mManager->GetPending(i).id, ids[i]) << "the ninth is dropped";

    // Closing a waiting screen takes it out of the queue, wherever it stands.
    mManager->SetVariable("USM_screen_unloaded", "CBA");   // id 4 gone
    mManager->UnloadScreen(4);                             // no slot: out of the queue
    // The queue closes up after a removal: 1, 3, 4, 5 and so on becomes 1, 3, 5, 6, 7, 8, 9, so id
    // 5 moves to place 2 and the last place is free.
    EXPECT_EQ(mManager->GetPending(2).id, 5);
    EXPECT_EQ(mManager->GetPending(7).id, 0);
    gCalls.clear();
    mManager->Update();
    EXPECT_TRUE(Take().empty()) << "the others are still there";
    // The answers arrive with id 7 before id 5, yet the openings below follow the queue, where 5
    // stands before 7. Requests whose screens are still there are passed over and do not block
    // those behind them.
    mManager->SetVariable("USM_screen_unloaded", "CHD");   // id 7
    mManager->SetVariable("USM_screen_unloaded", "CBO");   // id 5
    mManager->Update();
    const std::vector<Call> calls = Take();
    // "CBO" is suspended in the same update that opened it, because the screen opened after it
    // suspends what is open.
    EXPECT_EQ(calls, (std::vector<Call>{{"LoadCustomScreen", "CBO", "0"},
                                        {"SetHandlesInput", "CBO", "1"},
                                        {"SuspendScreen", "CBO"},
                                        {"LoadCustomScreen", "CHD", "0"},
                                        {"SetHandlesInput", "CHD", "1"}}));
    // With 5 and 7 gone the queue is 1, 3, 6, 8, 9, in its old order.
    EXPECT_EQ(mManager->GetPending(2).id, 6);
    mManager->SetVariable("USM_screen_unloaded", "XYZ");   // no such screen: nothing changes
}

TEST_F(ScreenManagerTest, AScreenBeyondTheSlotsOpensUntracked)
{
    u32 opened = 0;
    // Walks the neighbouring records of the table from screen 2 on and opens only two kinds, until
    // every slot is taken. The walk has no other end, so the table must hold enough such records
    // from there on.
    for (const UIScreenRecord* r = UIScreenManager::FindScreen(2); opened < UIScreenManager::kSlots; ++r)
        if (r->kind == UIScreenManager::kSuspendNothing || r->kind == UIScreenManager::kSuspendAll)
            opened += mManager->LoadScreen(r->id, 0);
    // Confirms that the walk did not reach screen 68, which the rest of the test needs as a screen
    // without a slot.
    EXPECT_EQ(mManager->IsScreenOpen(68), 0u);
    gCalls.clear();
    // With no slot left the commands are still sent and the answer is 1; only the bookkeeping is
    // missing.
    EXPECT_EQ(mManager->LoadScreen(68, 0), 1u);
    EXPECT_EQ(Take().back(), (Call{"SetHandlesInput", "FAM", "1"}));
    EXPECT_EQ(mManager->IsScreenOpen(68), 0u) << "not tracked";
    // Being asked for again is noticed through the slot. Without one the screen is simply loaded
    // once more.
    EXPECT_EQ(mManager->LoadScreen(68, 0), 1u) << "so never queued";
    EXPECT_EQ(mManager->LoadScreen(27, 0), 0u) << "no record";
}

TEST_F(ScreenManagerTest, TheFocusCommandNamesScreensThroughTheManager)
{
    JotCommandBuilder builder;
    builder.SetFocus(51);
    builder.SetFocus(27);
    builder.SetFocus(68);
    // Three focus requests give two calls: id 27 has no name, so its command is not sent at all.
    EXPECT_EQ(Take(), (std::vector<Call>{{"SetFocus", "1CXM"}, {"SetFocus", "FAM"}}));
    mManager.reset();
    builder.SetFocus(68);
    EXPECT_TRUE(Take().empty()) << "no manager, no names";
}

} // namespace
