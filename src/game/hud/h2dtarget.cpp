// The 2D HUD host (see h2dtarget.h).
#include "hud/h2dtarget.h"

#include <cstring>

#include "camera/lotcamera.h"
#include "hud/hudtarget.h"
#include "hud/rmdtarget.h"
#include "hud/textbubble.h"
#include "hudpanels/inttarget.h"
#include "hudpanels/modtarget.h"
#include "hudpanels/mottarget.h"
#include "hudpanels/acttarget.h"
#include "hudpanels/skltarget.h"
#include "hudpanels/waftarget.h"
#include "input/e_controller.h"
#include "registry/gameregistry.h"
#include "resource/e_resourceset.h"
#include "simulator/people/person.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/world/worldglobals.h"
#include "ui/base/uidialogdata.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"
#include "ui/base/uiflowrequest.h"
#include "ui/base/uiframework.h"
#include "ui/base/uimessagebox.h"
#include "ui/framework/dispatch/uiroottarget.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/registries/uiscreenmanager.h"

// Hosts the 2D HUD for one or two players: it makes a set of panels for each, turns button
// variables into panel actions and steps everything once a frame. Input arrives in SetVariable,
// which acts at once on the d-pad, pause and select but only notes a cancel press for StepCancel
// to time. The game reaches the panels through small forwarding operations that ignore a bad
// player number or a missing panel. Game pauses are counted across all users, so each push needs
// its pop. The constructor publishes the host in two globals, and the destructor takes it out
// again.
H2DTarget* gH2DTarget = nullptr;

namespace {

// Pushes not yet popped. The game stops when this leaves 0 and runs again when it returns to 0.
s32 sHostPauseCount = 0;
// Picks which kind of panel Update refreshes in a frame.
u32 sHostFrameCounter = 0;

// The handler lists keep the name pointers: the set names of both players live here.
constexpr const char* kHostSetNames[H2DTarget::kPlayers][7] = {
    {"0H2D_DPAD_UP", "0H2D_DPAD_DOWN", "0H2D_DPAD_LEFT", "0H2D_DPAD_RIGHT", "0H2D_PAUSE", "0H2D_SELECT",
     "0H2D_CANCEL"},
    {"1H2D_DPAD_UP", "1H2D_DPAD_DOWN", "1H2D_DPAD_LEFT", "1H2D_DPAD_RIGHT", "1H2D_PAUSE", "1H2D_SELECT",
     "1H2D_CANCEL"},
};

// OnDpad tests up, down and left by name; right is what remains.
enum HostDpad : s32 { kHostUp = 0, kHostDown = 1, kHostLeft = 2, kHostRight = 3 };

const char* HostStripDigit(const char* name)
{
    // "0H2D_PAUSE" and "1H2D_PAUSE" both become "H2D_PAUSE", so one chain of comparisons serves
    // both players. A null name comes back as null.
    return name && (name[0] == '0' || name[0] == '1') ? name + 1 : name;
}

// The player a set-variable names: the value's first character, "0" or "1"; anything else names nobody.
s32 HostPlayerOfValue(const char* value)
{
    if (!value || (value[0] != '0' && value[0] != '1'))
        return -1;
    return value[0] - '0';
}

// Whether the action is held on the player's controller, tested with the held mask of the filter handle.
bool HostActionHeld(s32 player, u32 handle, u32 action)
{
    EController* controller = JotButtonFilters::GetPlayerController(u32(player));
    // A missing controller reads as a button not held, so StepDetails and StepCancel treat it as a
    // release.
    if (!controller)
        return false;
    const u32 held = controller->GetDown(handle);
    return controller->TestAction(action, held, held, false);
}

Person* HostSelectedPerson(s32 player)
{
    // Null without a registry or a selection, so callers test the answer before using the person.
    WorldObjectImpl* selection = gGameRegistry ? gGameRegistry->GetPlayerSelection(player) : nullptr;
    return selection ? PersonFacetOf(selection) : nullptr;
}

char* HostAnswer(const char* text)
{
    const size_t length = std::strlen(text);
    // The answer is a fresh copy from the viewer's allocator, with one byte more for the
    // terminator: "loaded" takes 7. It is null when the allocation fails.
    char* out = static_cast<char*>(JotViewer::Alloc(u32(length + 1)));
    if (out)
        std::memcpy(out, text, length + 1);
    return out;
}

} // namespace

H2DTarget::H2DTarget() : UITarget("H2DTarget")
{
    // Starts the shared count afresh for this host without resuming anything.
    sHostPauseCount = 0;
    RegisterUpdate(kUpdatePriority);
    RegisterGet("0H2D_exists");
    const s32 players = PlayerCount();
    // In a one-player game only the names with the digit 0 are registered.
    for (s32 p = 0; p < players; ++p)
        for (const char* name : kHostSetNames[p])
            RegisterSet(name);

    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreen, kScreenPlayer);

    // A one-player game fills only index 0 of each array, so code that walks both players has to
    // test the pointers.
    for (s32 p = 0; p < players; ++p) {
        mMode[p] = new MODTarget(p);
        mMotives[p] = new MOTTarget(p);
        mSkills[p] = new SKLTarget(p);
        mWants[p] = new WAFTarget(p);
        mQueue[p] = new ACTTarget(p);
        mMenu[p] = new CXMTarget(p, this);
        mNotice[p] = new INTTarget(p);
    }
    if (UIFrameworkCalls().makeMessageBox)
        mMessages = UIFrameworkCalls().makeMessageBox();
    // The global UI level is held while the host lives, and given back with it.
    if (EResourceSet* set = EGetResourceSet("datasets"); set && set->Contains(GameRegistry::GetGlobalUILevelId()))
        mGlobalUILevel = set->GetAsync(GameRegistry::GetGlobalUILevelId(), nullptr, 0);

    for (s32 p = 0; p < players; ++p) {
        // The handle is kept because held buttons are tested through it every frame and the
        // destructor pops it.
        mFilter[p] = UIButtonFilter::Push(u32(p), "H2DTarget");
        for (u32 action : kActionDpad)
            UIButtonFilter::Claim(u32(p), mFilter[p], action);
        UIButtonFilter::Claim(u32(p), mFilter[p], kActionB);
    }

    if (UIRootTarget* root = UIRootTarget::Newest())
        root->SetVariable("HUD_initialized", "1");

    // Set before the action queues are attached below, so that code reached from Attach can
    // already find the host.
    gH2DTarget = this;
    gHUDPanelHost = this;
    for (s32 p = 0; p < players; ++p)
        if (Person* person = HostSelectedPerson(p))
            person->GetActionQueue().Attach(p);
}

H2DTarget::~H2DTarget()
{
    // Every outstanding game pause is released with the host.
    while (sHostPauseCount > 0)
        PopGamePause(0);
    // Walks both players rather than PlayerCount, so the cleanup does not depend on the two-player
    // flag still being what it was at construction.
    for (s32 p = 0; p < kPlayers; ++p)
        if (mFilter[p]) {
            UIButtonFilter::Pop(u32(p), mFilter[p]);
            mFilter[p] = 0;
        }
    delete mReward;
    mReward = nullptr;
    delete mMessages;
    mMessages = nullptr;
    delete mBubble;
    mBubble = nullptr;
    for (s32 p = 0; p < kPlayers; ++p) {
        // The panels go before the screen is unloaded, and both globals still point to this host
        // while their destructors run.
        delete mNotice[p];
        delete mQueue[p];
        delete mWants[p];
        delete mSkills[p];
        delete mMotives[p];
        delete mMenu[p];
        delete mMode[p];
        mNotice[p] = nullptr;
        mQueue[p] = nullptr;
        mWants[p] = nullptr;
        mSkills[p] = nullptr;
        mMotives[p] = nullptr;
        mMenu[p] = nullptr;
        mMode[p] = nullptr;
    }
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->UnloadScreen(kScreen);
    // Gives back the level the constructor took from the same resource set; nothing is released if
    // the set is gone.
    if (mGlobalUILevel)
        if (EResourceSet* set = EGetResourceSet("datasets"))
            set->Release(mGlobalUILevel, true);
    mGlobalUILevel = nullptr;
    // The globals are cleared only if they still name this host, so another one that has taken its
    // place stays installed.
    if (gH2DTarget == this)
        gH2DTarget = nullptr;
    if (gHUDPanelHost == this)
        gHUDPanelHost = nullptr;
    UnregisterAll();
}

s32 H2DTarget::PlayerCount() const
{
    // Read anew on each call, so a change of the flag takes effect with the next call.
    return gGameFlowFlags.twoPlayer ? 2 : 1;
}

// ---- Variables ----

char* H2DTarget::GetVariable(const char* name)
{
    if (name && std::strcmp(HostStripDigit(name), "H2D_exists") == 0)
        return HostAnswer("loaded");
    return nullptr;
}

char16_t* H2DTarget::GetLocalizable(const char* name)
{
    (void)name;
    // Whatever the name, the answer is an allocated empty string: room for the terminator alone.
    char16_t* out = static_cast<char16_t*>(JotViewer::Alloc(sizeof(char16_t)));
    if (out)
        out[0] = 0;
    return out;
}

void H2DTarget::SetVariable(const char* name, const char* value)
{
    if (!name)
        return;
    // The player comes from the value, not from the digit in the name: "1H2D_PAUSE" with the value
    // "0" pauses for player 0. In a one-player game the value "1" is refused.
    const s32 player = HostPlayerOfValue(value);
    if (player < 0 || player >= PlayerCount())
        return;
    const char* bare = HostStripDigit(name);
    if (std::strcmp(bare, "H2D_DPAD_UP") == 0)
        OnDpad(player, kHostUp);
    else if (std::strcmp(bare, "H2D_DPAD_DOWN") == 0)
        OnDpad(player, kHostDown);
    else if (std::strcmp(bare, "H2D_DPAD_LEFT") == 0)
        OnDpad(player, kHostLeft);
    else if (std::strcmp(bare, "H2D_DPAD_RIGHT") == 0)
        OnDpad(player, kHostRight);
    else if (std::strcmp(bare, "H2D_PAUSE") == 0)
        Pause(player);
    else if (std::strcmp(bare, "H2D_SELECT") == 0) {
        if (mQueue[player])
            mQueue[player]->CancelSelected();
    } else if (std::strcmp(bare, "H2D_CANCEL") == 0) {
        // The press only arms the latch; StepCancel decides between a short press and a hold.
        // Further presses are ignored while it is armed, or they would restart the hold count.
        if (!mCancelLatch[player]) {
            mCancelHold[player] = 0;
            mCancelLatch[player] = 1;
        }
    }
}

// ---- Panels ----

void H2DTarget::HidePanels(s32 player)
{
    // Hiding does not touch mOpenPanel; the caller sets it. The player number must already be
    // valid.
    if (mMotives[player])
        mMotives[player]->Hide();
    if (mSkills[player])
        mSkills[player]->Hide();
    if (mWants[player])
        mWants[player]->Hide();
}

void H2DTarget::ClosePanel(s32 player)
{
    HidePanels(player);
    if (mMode[player]) {
        mMode[player]->OnHudEvent(0);
        mMode[player]->SetNamesVisible(0);
    }
    mOpenPanel[player] = kNone;
}

void H2DTarget::OpenPanel(s32 player, s32 panel)
{
    // Indexed by the panel's own value, so a new panel needs an entry here as well as a case
    // below.
    static constexpr s32 kEvents[4] = {0, 7, 6, 5};   // by open panel: wants and fears, motives, skills
    HidePanels(player);
    // This is the state of X that StepDetails last stored. If the button changed while no panel
    // was open, the next StepDetails corrects the text.
    const s32 details = mDetailsHeld[player];
    switch (panel) {
    case kWantsFears:
        if (mWants[player]) {
            mWants[player]->Show();
            mWants[player]->SetTextVisible(details);
        }
        break;
    case kMotives:
        if (mMotives[player]) {
            mMotives[player]->Show();
            mMotives[player]->SetNamesVisible(details);
        }
        break;
    case kSkills:
        if (mSkills[player]) {
            mSkills[player]->Show();
            mSkills[player]->SetTextVisible(details);
        }
        break;
    // OnDpad passes only the three values above; any other ends here before the mode display or
    // mOpenPanel changes.
    default:
        return;
    }
    if (mMode[player]) {
        mMode[player]->SetNamesVisible(details);
        mMode[player]->OnHudEvent(kEvents[panel]);
    }
    mOpenPanel[player] = panel;
}

void H2DTarget::OnDpad(s32 player, s32 direction)
{
    // Cancel mode takes over up and down to move through the action queue; left and right still
    // work the panels.
    if (mCancelMode[player] && (direction == kHostUp || direction == kHostDown)) {
        if (mQueue[player]) {
            if (direction == kHostUp)
                mQueue[player]->SelectNext();
            else
                mQueue[player]->SelectPrevious();
        }
        return;
    }
    if (direction == kHostDown) {
        // Ends like ClosePanel but sends event 8 instead of 0, and does so even when no panel is
        // open.
        HidePanels(player);
        if (mMode[player]) {
            mMode[player]->OnHudEvent(8);
            mMode[player]->SetNamesVisible(0);
        }
        mOpenPanel[player] = kNone;
        return;
    }
    const s32 panel = direction == kHostUp ? kSkills : direction == kHostLeft ? kMotives : kWantsFears;
    // The direction of the open panel closes it again, and another direction swaps panels. Up
    // twice shows and then hides the skills; up and then left ends on the motives.
    if (mOpenPanel[player] == panel)
        ClosePanel(player);
    else
        OpenPanel(player, panel);
}

// ---- Pause ----

void H2DTarget::PushGamePause(s32 pauseMusic)
{
    // Only the first push stops the game, so the music flag of a nested push has no effect.
    if (sHostPauseCount == 0 && gWorldGlobals && gSoundController) {
        gWorldGlobals->Pause();
        gSoundController->PauseGame();
        if (pauseMusic)
            gSoundController->SetMusicMode(6);
    }
    // Counted even when the world or sound globals are missing, so that the matching pop still
    // balances.
    ++sHostPauseCount;
}

void H2DTarget::ResetPanels()
{
    if (!gH2DTarget)
        return;
    // Both players are walked in any game, as ClosePanel copes with panels that were not made.
    for (s32 player = 0; player < kPlayers; ++player)
        gH2DTarget->ClosePanel(player);
}

void H2DTarget::PopGamePause(s32 resumeMusic)
{
    // A pop at 0 resumes again and leaves the count at 0: the handheld's shell pauses the simulation
    // directly and relies on this to lift it.
    if (sHostPauseCount > 0) {
        --sHostPauseCount;
        // After two pushes the first pop leaves 1 and the game stays paused; the second resumes
        // it. Only the pop that resumes looks at its music flag.
        if (sHostPauseCount != 0)
            return;
    }
    if (gWorldGlobals && gSoundController) {
        if (resumeMusic)
            gSoundController->SetMusicMode(1);
        gWorldGlobals->Resume();
        gSoundController->ResumeGame();
    }
}

s32 H2DTarget::GetPauseCount()
{
    return sHostPauseCount;
}

void H2DTarget::Pause(s32 player)
{
    // The player number and names are stored before the flow change is requested, so they are in
    // place when it happens.
    UIDB::SetInt("PlayerNumber", player);
    mPausePlayer = player;
    if (Person* person = HostSelectedPerson(player)) {
        // The names come from the neighbor's person type, not from the person. If a link in that
        // chain is missing, empty strings are stored, which overwrite names left by an earlier
        // pause.
        Neighbor* neighbor = (gNeighborhood ? gNeighborhood->GetNeighborById(person->GetPersonData(Person::kFieldNeighbor)) : nullptr);
        ObjectType* type = neighbor ? neighbor->GetPersonType() : nullptr;
        const char16_t* first = type ? type->GetNameString().CStr() : u"";
        const char16_t* last = type ? type->GetAltNameString().CStr() : u"";
        UIDB::SetString(player == 0 ? "Player1FirstName" : "Player2FirstName", first ? first : u"");
        UIDB::SetString(player == 0 ? "Player1LastName" : "Player2LastName", last ? last : u"");
    }
    // A camera that blocks the HUD also holds back the pause request, though the values above are
    // already stored. No camera at all does not hold it back.
    LotCamera* camera = LotCamera::ForPlayer(player);
    if (!camera || !camera->BlocksHUD())
        UIRequestFlowChange("Pause");
}

// ---- Per frame ----

void H2DTarget::StepDetails(s32 player)
{
    const s32 open = mOpenPanel[player];
    // With no panel open the button is not read and mDetailsHeld keeps its old value, which
    // OpenPanel then uses.
    if (open == kNone)
        return;
    const s32 held = HostActionHeld(player, mFilter[player], kActionX) ? 1 : 0;
    // Only a change goes on to the panels, not every frame of a hold.
    if (held == mDetailsHeld[player])
        return;
    mDetailsHeld[player] = held;
    if (open == kWantsFears && mWants[player])
        mWants[player]->SetTextVisible(held);
    else if (open == kSkills && mSkills[player])
        mSkills[player]->SetTextVisible(held);
    else if (open == kMotives && mMotives[player])
        mMotives[player]->SetNamesVisible(held);
    if (mMode[player])
        mMode[player]->SetNamesVisible(held);
}

// Times the cancel button after SetVariable has armed the latch. A short press cancels the
// person's last action on release. A press held for kCancelHoldFrames enters cancel mode, which
// outlasts that release because the hold count is then above 0. The next press starts again at 0
// and is not counted while the mode is on, so its release leaves the mode.
void H2DTarget::StepCancel(s32 player)
{
    const s32 held = mCancelLatch[player] && HostActionHeld(player, mFilter[player], kActionB) ? 1 : 0;
    // Equal means no release this frame: either nothing is armed or the button is still down. The
    // comparison needs a latch of exactly 0 or 1.
    if (held == mCancelLatch[player]) {
        if (!mCancelMode[player] && held) {
            ++mCancelHold[player];
            if (mCancelHold[player] >= kCancelHoldFrames && mQueue[player]) {
                // The queue may decline by answering 0. The count stays past the threshold, so the
                // request is repeated each frame while the button is held.
                mCancelMode[player] = mQueue[player]->SetCancelMode(1);
                if (mCancelMode[player] && !mCancelFilter[player]) {
                    if (mMode[player])
                        mMode[player]->OnHudEvent(1);
                    // Pushed once for each stay in cancel mode, guarded by the handle;
                    // EndQueueSelection pops it and clears the handle.
                    mCancelFilter[player] = UIButtonFilter::Push(u32(player), "ACT Cancel Mode Filter");
                    UIButtonFilter::Claim(u32(player), mCancelFilter[player], kActionCancelConfirm);
                }
            }
        }
        return;
    }
    // B was released.
    if (mCancelMode[player]) {
        // A count of 0 marks a press begun inside cancel mode; the press that entered the mode has
        // a higher count and leaves it on.
        if (mCancelHold[player] == 0 && mQueue[player])
            mCancelMode[player] = mQueue[player]->SetCancelMode(0);
    } else if (Person* person = HostSelectedPerson(player); person && person->CancelLastAction()) {
        if (mQueue[player])
            mQueue[player]->FlashLastEntry();
    }
    mCancelLatch[player] = held;
}

void H2DTarget::Update()
{
    ++sHostFrameCounter;
    // Spreads the refreshes over six frames, one kind of panel in each: frame 12 gives 0, the mode
    // display, and frame 17 gives 5, the action queue. Button holds are still followed every
    // frame.
    const u32 step = sHostFrameCounter % 6;
    const s32 players = PlayerCount();
    for (s32 p = 0; p < players; ++p) {
        switch (step) {
        case 0: if (mMode[p]) mMode[p]->Refresh(); break;
        case 1: if (mWants[p]) mWants[p]->Step(); break;
        case 2: if (mSkills[p]) mSkills[p]->Refresh(); break;
        case 3: if (mMotives[p]) mMotives[p]->RefreshBars(); break;
        case 4: if (mNotice[p]) mNotice[p]->PeriodicStep(); break;
        default: if (mQueue[p]) mQueue[p]->ApplySlotMovements(); break;
        }
        StepDetails(p);
        StepCancel(p);
    }
    if (mBubble)
        mBubble->Tick();
    // Ends a finished reward; the pop matches the push made in RequestNotice.
    if (mRewardFinished) {
        delete mReward;
        mReward = nullptr;
        mRewardFinished = 0;
        PopGamePause(0);
    }
    if (mNoticePending) {
        const UIDialogScreen* dialog = UIDialogScreen::Get();
        // A notice waits while a dialog is up. The game is already paused in the meantime, since
        // RequestNotice pushed the pause.
        if (!dialog || !dialog->IsDialogUp()) {
            mReward = new RMDTarget(mNoticeKind, mNoticeValue);
            mNoticePending = 0;
        }
    }
    for (s32 p = 0; p < players; ++p) {
        if (!mMode[p])
            continue;
        if (IsHudActive(p)) {
            // Acts only on a change, so the navigation setting is not written again every frame.
            if (!mMode[p]->IsShown()) {
                mMode[p]->Show();
                UIDB::SetInt("DisableAnalogNavigation", 1);
            }
        } else {
            if (mMode[p]->IsShown()) {
                mMode[p]->Hide();
                UIDB::SetInt("DisableAnalogNavigation", 0);
            }
            // These panels are hidden again every frame while the HUD is inactive. mOpenPanel
            // keeps its value, and nothing here shows them again later.
            if (mMotives[p])
                mMotives[p]->Hide();
            if (mWants[p])
                mWants[p]->Hide();
            if (mSkills[p])
                mSkills[p]->Hide();
        }
    }
    // Checked after this frame's Tick, so the bubble goes in the same frame that its time drops
    // below the limit.
    if (mBubble && mBubble->GetTimeLeft() < kBubbleGrace) {
        delete mBubble;
        mBubble = nullptr;
    }
}

// ---- Operations ----

void H2DTarget::OnSelectionChanged(s32 player, WorldObjectImpl* person)
{
    if (!Valid(player))
        return;
    // One message box serves both players, so a new selection by either closes it.
    if (mMessages)
        mMessages->Close();
    // The motives panel reads the new selection itself at its next refresh.
    (void)person;
    if (mMotives[player])
        mMotives[player]->MarkDirty();
    if (LotCamera* camera = LotCamera::ForPlayer(player))
        camera->SnapToTarget();
}

s32 H2DTarget::RequestNotice(s32 kind, s32 value)
{
    // One notice at a time: a refused request answers 0 and pushes no pause, so it leaves nothing
    // to undo.
    if (mReward || mNoticePending)
        return 0;
    mNoticeKind = kind;
    mNoticeValue = value;
    mNoticePending = 1;
    PushGamePause(0);
    return 1;
}

void H2DTarget::ShowTextBubble(const DialogSnapshot& message)
{
    // A bubble still on screen is reused for the new text; Update deletes it when its time is up.
    if (!mBubble)
        mBubble = new ITBTarget();
    mBubble->ShowText(message);
}

void H2DTarget::QueueMessage(const DialogSnapshot& message)
{
    // If the framework supplied no message box, the message is dropped, and the two queries below
    // answer false.
    if (mMessages)
        mMessages->QueueMessage(message);
}

void H2DTarget::CloseMessage()
{
    if (mMessages)
        mMessages->Close();
}

bool H2DTarget::IsMessageOpen() const
{
    return mMessages && mMessages->IsOpen() != 0;
}

bool H2DTarget::IsMessageVisible() const
{
    return mMessages && mMessages->IsVisible() != 0;
}

void H2DTarget::SetWantSlot(s32 player, s32 slot, u32 iconId, u32 overlayId, s32 kind, Neighbor* owner)
{
    // Like the other forwarding operations, this does nothing for a bad player number or a missing
    // panel, and the caller is not told. The number must be checked before it indexes the array.
    if (Valid(player) && mWants[player])
        mWants[player]->SetSlot(slot, iconId, overlayId, kind, owner);
}

void H2DTarget::AddQueuedAction(s32 player, const Action* action, const RefWString& name, u32 iconId, ERShader* icon,
                                u32 insertBefore)
{
    if (Valid(player) && mQueue[player])
        mQueue[player]->AddItem(player, action, name, iconId, icon, insertBefore);
}

void H2DTarget::RemoveQueuedAction(s32 player, const Action* action)
{
    if (Valid(player) && mQueue[player])
        mQueue[player]->RemoveItem(player, action);
}

void H2DTarget::RefreshActionQueue(s32 player)
{
    // The refresh consists of RemoveAll on the queue panel; no action is added back here.
    if (Valid(player) && mQueue[player])
        mQueue[player]->RemoveAll(player);
}

bool H2DTarget::IsActionQueueReady(s32 player) const
{
    // False also covers a bad player number and a queue that was not made.
    return Valid(player) && mQueue[player] && mQueue[player]->IsReady();
}

void H2DTarget::EndQueueSelection(s32 player)
{
    if (!Valid(player))
        return;
    if (mCancelMode[player])
        mCancelMode[player] = 0;
    // Undoes what StepCancel set up on entering the mode. Event 4 answers the event 1 sent there
    // and goes out only if the filter was pushed. Clearing the handle makes a second call harmless
    // and lets StepCancel push again.
    if (mCancelFilter[player]) {
        UIButtonFilter::Pop(u32(player), mCancelFilter[player]);
        mCancelFilter[player] = 0;
        if (mMode[player])
            mMode[player]->OnHudEvent(4);
    }
}

bool H2DTarget::IsHudActive(s32 player) const
{
    // The HUD target must exist before its quit state is read at the end. A missing camera or
    // registry does not make the HUD inactive; only what they report does.
    if (!gHUDTarget || !gWorldGlobals)
        return false;
    if (!gGameFlowFlags.liveMode || !gGameFlowFlags.liveModeHud)
        return false;
    if (const LotCamera* camera = LotCamera::ForPlayer(player); camera && camera->BlocksHUD())
        return false;
    if (gGameRegistry && (gGameRegistry->Leave().quitRequest || gGameRegistry->Leave().thirdRequest))
        return false;
    return gHUDTarget->GetQuitState() == 0;
}

void H2DTarget::SetModeArrows(s32 player, s32 on)
{
    // The same two events that entering and ending cancel mode send.
    if (Valid(player) && mMode[player])
        mMode[player]->OnHudEvent(on ? 1 : 4);
}

void H2DTarget::SetSkillNotice(s32 player, s32 state)
{
    // The skill, motive and wants operations share SetIndicator and differ in the indicator
    // number, 2, 3 or 4. The last argument is fixed at 1 here and at 0 for motives, while for
    // wants the caller chooses it.
    if (Valid(player) && mMode[player])
        mMode[player]->SetIndicator(2, state, 1);
}

void H2DTarget::SetMotiveIndicator(s32 player, s32 state)
{
    if (Valid(player) && mMode[player])
        mMode[player]->SetIndicator(3, state, 0);
}

void H2DTarget::FlashWantsHint(s32 player, s32 state, s32 extra)
{
    if (Valid(player) && mMode[player])
        mMode[player]->SetIndicator(4, state, extra);
}

void H2DTarget::SetMoodMeter(s32 player, f32 value, s32 animate)
{
    // Any nonzero animate value counts as true.
    if (Valid(player) && mMode[player])
        mMode[player]->SetMoodMeter(value, animate != 0);
}

void H2DTarget::ShowRelationshipChange(s32 player, s32 value, s32 kind)
{
    // Update gives this panel its periodic step every sixth frame.
    if (Valid(player) && mNotice[player])
        mNotice[player]->ShowChange(value, kind);
}

void H2DTarget::ShowRelationshipChangeWithBonus(s32 player, s32 value, s32 bonus, s32 kind)
{
    if (Valid(player) && mNotice[player])
        mNotice[player]->ShowChangeWithBonus(value, bonus, kind);
}

void H2DTarget::ShowPausedMode()
{
    // Pause and fast forward concern the whole game, so their icons go to the first player's mode
    // display alone.
    if (mMode[0])
        mMode[0]->ShowPauseIcon();
}

void H2DTarget::ShowFastMode()
{
    if (mMode[0])
        mMode[0]->ShowFastForwardIcon();
}

void H2DTarget::SetMenuIconVisible(s32 player, s32 on)
{
    // Update does not step the menu panel, so its icon changes here only when the game asks.
    if (Valid(player) && mMenu[player])
        mMenu[player]->SetIconVisible(on);
}

void H2DTarget::SetNoticeArrowUp(s32 player, s32 on)
{
    if (Valid(player) && mNotice[player])
        mNotice[player]->SetArrowUp(on);
}
