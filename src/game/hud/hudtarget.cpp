// The HUD screen (see hudtarget.h).
#include "hud/hudtarget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "camera/lotcamera.h"
#include "foundation/refstring.h"
#include "hud/h2dtarget.h"
#include "hud/reptitle.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "lot/lotlevel.h"
#include "registry/gameregistry.h"
#include "registry/settingsblock.h"
#include "resource/e_resourceset.h"
#include "simulator/people/person.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/worldobject.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"
#include "ui/base/uiflowrequest.h"
#include "ui/framework/host/jotviewer.h"
#include "simulator/people/curve.h"

// Connects the HUD movie of live mode with the game: it answers the movie's variables, acts on
// those the movie sets, and passes the world's calls to the 2D host or the players' menu
// controllers. The movie reports its start and show state through SetVariable, and IsActive
// combines that start with the quit state and the game's flags. Update reads IsActive, asks the
// movie to show or hide until its reported state agrees, and runs the speed control and clock. The
// host must be made after the other state is ready, because making it calls back into SetVariable.
HUDTarget* gHUDTarget = nullptr;

// Pairs the name the registry knows with the id that is played. The four speed ids appear again as
// the kSoundSpeed constants in the class, which UpdateSpeed plays directly, so a change here has
// to be made there too.
const HUDTarget::SoundName HUDTarget::kSounds[20] = {
    {"HUD_UI_BACK_SAMPLE", 0x048AE94F},          {"HUD_UI_SPEED_0_TO_1_SAMPLE", 0xE1327588},
    {"HUD_UI_SPEED_1_TO_2_SAMPLE", 0xB367F797},  {"HUD_UI_SPEED_2_TO_1_SAMPLE", 0xACFAD483},
    {"HUD_UI_SPEED_1_TO_0_SAMPLE", 0x5D6996BB},  {"HUD_UI_CAMERA_ZOOM_IN_SAMPLE", 0xEF15B7B1},
    {"HUD_UI_CAMERA_ZOOM_OUT_SAMPLE", 0xAF365BE5}, {"HUD_UI_VERRIX_LOCK_SAMPLE", 0x8A675108},
    {"HUD_UI_VERRIX_RETURN_SAMPLE", 0x249FBAA5}, {"HUD_UI_BROWSE_KIN_SAMPLE", 0x4332346A},
    {"HUD_UI_SELECT_SAMPLE", 0x374BDCEA},        {"HUD_UI_OPEN_SAMPLE", 0xCD34ABDC},
    {"HUD_UI_BROWSE_SAMPLE", 0x0064AC15},        {"HUD_UI_OUT_OF_BOUNDS_SAMPLE", 0x6E2778B7},
    {"HUD_UI_MONEY_UP_SAMPLE", 0x75F2DD8E},      {"HUD_UI_MONEY_DOWN_SAMPLE", 0x87FA0F12},
    {"HUD_UI_REP_UP_SAMPLE", 0xEC9CB000},        {"HUD_UI_MOOD_UP_SAMPLE", 0x9CC04CD6},
    {"HUD_UI_MOOD_DOWN_SAMPLE", 0x729092AE},     {"HUD_UI_MOOD_LOW_SAMPLE", 0x968C0A16},
};

namespace {

// The handler lists keep the name pointers; a name with the digit 0 is registered with the digit 1 too.
constexpr const char* kHudGetNames[] = {
    "HUD_exists", "HUD_quit_requested", "HUD_tutorial",
    "0HUD_bar0", "0HUD_bar1", "0HUD_bar2", "0HUD_bar3", "0HUD_bar4", "0HUD_bar5",
    "1HUD_bar0", "1HUD_bar1", "1HUD_bar2", "1HUD_bar3", "1HUD_bar4", "1HUD_bar5",
    "0HUD_mode", "1HUD_mode", "0HUD_jobLevel", "1HUD_jobLevel", "0HUD_rep", "1HUD_rep",
    "0HUD_next_rep_unlock", "1HUD_next_rep_unlock", "0HUD_base_rep", "1HUD_base_rep",
    "0HUD_rep_title_level", "1HUD_rep_title_level",
    "HUD_hidden", "HUD_jobPlayer", "HUD_canOpenXAM", "HUD_amilightweight",
};
// SetVariable compares names after the player digit is removed, so "0HUD_playerState" and
// "1HUD_playerState" share one branch there. A new per-player name needs both entries here but
// only one comparison.
constexpr const char* kHudSetNames[] = {
    "HUD_initialized", "HUD_destroy", "HUD_state", "HUD_hideImmediate", "HUD_gotoXAMFailed",
    "0HUD_playerState", "1HUD_playerState", "HUD_pause", "0HUD_rep_level_up", "1HUD_rep_level_up",
    "HUD_modeless_dialog_visible", "HUD_modeless_continue_selected", "HUD_preload_flash",
};
constexpr const char* kHudLocalizableNames[] = {
    "0HUD_rep_loc", "1HUD_rep_loc", "0HUD_next_rep_unlock_loc", "1HUD_next_rep_unlock_loc",
    "0HUD_rep_level_text", "1HUD_rep_level_text", "0HUD_rep_title_text", "1HUD_rep_title_text",
    "HUD_modeless_dialog_title", "HUD_modeless_dialog_text", "HUD_modeless_continue_text", "HUD_lot_name",
};

// Room for 31 characters and the terminator. snprintf cuts a longer narrow answer to fit; wide
// answers are sized to their text instead.
constexpr u32 kHudAnswerBytes = 32;

// The player a name carries in its first character (none: player 0) and the name without it.
const char* HudSplitPlayer(const char* name, s32* player)
{
    *player = 0;
    // "1HUD_bar3" gives player 1 and "HUD_bar3". A digit from 2 to 9 is also taken off and handed
    // back as the player, so callers must check the range before using it as an index.
    if (name && name[0] >= '0' && name[0] <= '9') {
        *player = name[0] - '0';
        return name + 1;
    }
    // A null name becomes an empty text, so the callers' strcmp chains can run on it and simply
    // find no match.
    return name ? name : "";
}

char* HudAnswerText(const char* text)
{
    // The answer is allocated through the viewer, not with new or from a static buffer, so each
    // call hands out a separate block. A failed allocation is passed on as null.
    char* out = static_cast<char*>(JotViewer::Alloc(kHudAnswerBytes));
    if (out)
        std::snprintf(out, kHudAnswerBytes, "%s", text);
    return out;
}

char* HudAnswerNumber(s32 value)
{
    char text[kHudAnswerBytes];
    std::snprintf(text, sizeof(text), "%d", int(value));
    return HudAnswerText(text);
}

char16_t* HudAnswerWide(const char16_t* text)
{
    size_t length = 0;
    // Counts 16-bit units up to the terminator. A null text counts as length 0 and still yields an
    // allocated, terminated answer.
    while (text && text[length])
        ++length;
    char16_t* out = static_cast<char16_t*>(JotViewer::Alloc(u32((length + 1) * sizeof(char16_t))));
    if (!out)
        return nullptr;
    for (size_t i = 0; i < length; ++i)
        out[i] = text[i];
    out[length] = 0;
    return out;
}

char16_t* HudAnswerWideNumber(s32 value)
{
    char text[kHudAnswerBytes];
    std::snprintf(text, sizeof(text), "%d", int(value));
    char16_t wide[kHudAnswerBytes];
    size_t i = 0;
    // The digits and the minus sign are plain ASCII, so each char widens directly. An s32 needs at
    // most 11 characters, for example "-2147483648", which leaves room for the terminator.
    for (; text[i]; ++i)
        wide[i] = char16_t(text[i]);
    wide[i] = 0;
    return HudAnswerWide(wide);
}

Person* HudSelectedPerson(s32 player)
{
    // Gives null when there is no registry, no selection, or no person facet on the selected
    // object, so callers need only one test.
    WorldObjectImpl* selection = gGameRegistry ? gGameRegistry->GetPlayerSelection(player) : nullptr;
    return selection ? PersonFacetOf(selection) : nullptr;
}

Neighbor* HudSelectedNeighbor(s32 player)
{
    Person* person = HudSelectedPerson(player);
    // The selected person holds only the neighbor's id; the neighborhood turns it into the object.
    // Without a person or a neighborhood the result is null.
    return person ? (gNeighborhood ? gNeighborhood->GetNeighborById(person->GetPersonData(Person::kFieldNeighbor)) : nullptr) : nullptr;
}

void HudPlaySound(u32 id)
{
    if (UISoundRegistry* sounds = UISoundRegistry::Get())
        sounds->Play(id);
}

} // namespace

// Registers the variables and sounds, takes the controllers, clears the state, publishes the menus
// and only then makes the host. That order matters, since the host's construction already uses
// what the earlier steps set up.
HUDTarget::HUDTarget() : UITarget("HUDTarget")
{
    // At 1, the first active Update counts down to 0 and writes the clock at once; after that it
    // is written every 30 active updates.
    mClockCountdown = 1;
    RegisterUpdate(kUpdatePriority);
    RegisterRender(kRenderPriority);
    for (const char* n : kHudGetNames)
        RegisterGet(n);
    for (const char* n : kHudSetNames)
        RegisterSet(n);
    for (const char* n : kHudLocalizableNames)
        RegisterLocalizable(n);
    // Registered under the target's name: they go with it.
    if (soundRegistry)
        for (const SoundName& sound : kSounds)
            soundRegistry->Register(sound.name, sound.id, GetName());

    mLayers[0] = mLayers[1] = 0;
    AttachControllers();

    // The global UI level is held while the HUD lives, and given back with it.
    if (EResourceSet* set = EGetResourceSet("datasets"); set && set->Contains(GameRegistry::GetGlobalUILevelId()))
        mGlobalUILevel = set->GetAsync(GameRegistry::GetGlobalUILevelId(), nullptr, 0);

    // These fields must be cleared before the host exists. Its construction sends
    // "HUD_initialized", which sets mInitialized to 1, and clearing the field afterwards would
    // leave the HUD inactive.
    mInitialized = 0;
    mShowState = kHidden;
    mPlayerState[0] = mPlayerState[1] = 0;
    mTutorialLevel[0] = mTutorialLevel[1] = 0;
    ResetReputation();
    WriteClock();
    mQuitState = kQuitNone;
    ResetBars();
    for (s32 p = 0; p < kPlayers; ++p)
        BindMotiveIcons(p);

    gHUDTarget = this;   // the host's "HUD_initialized" and its activity test reach this HUD
    for (s32 p = 0; p < kPlayers; ++p)
        HUDMenuController::Publish(p, &mMenus[p]);
    // While this constructor runs mHost is still null, so a call that comes back and would be
    // forwarded to the host does nothing.
    mHost = new H2DTarget();
    // The world's link is installed last, so that the world finds a host behind it.
    gHUDLink = this;
}

HUDTarget::~HUDTarget()
{
    // The world is cut off first, before anything it could call is taken apart. The comparison
    // keeps a link that another HUD has installed since.
    if (gHUDLink == this)
        gHUDLink = nullptr;
    DetachControllers();
    UnregisterAll();
    for (s32 p = 0; p < kPlayers; ++p) {
        mMenus[p].Reset();
        // Withdraws the controller only if this HUD's own is still the published one; otherwise a
        // successor's menu would be lost. The published pointer leads into this object and must
        // not outlive it.
        if (HUDMenuController::ForPlayer(p) == &mMenus[p])
            HUDMenuController::Publish(p, nullptr);
    }
    // gHUDTarget still points here while the host is destroyed, so code that reaches the HUD
    // through it during that step still finds it.
    delete mHost;
    mHost = nullptr;
    if (mGlobalUILevel)
        if (EResourceSet* set = EGetResourceSet("datasets"))
            set->Release(mGlobalUILevel, true);
    mGlobalUILevel = nullptr;
    if (gHUDTarget == this)
        gHUDTarget = nullptr;
}

s32 HUDTarget::PlayerCount() const
{
    return gGameFlowFlags.twoPlayer ? 2 : 1;
}

// ---- Controllers and pauses ----

void HUDTarget::AttachControllers()
{
    static constexpr u32 kTriggers[2] = {kActionL, kActionR};
    for (s32 p = 0; p < PlayerCount(); ++p) {
        EController* controller = EPlayerPorts::GetController(p);
        if (!controller)
            continue;
        // The queue layer is pushed only when none is held, and before the HUD's own layer. The L
        // and R actions are claimed on the HUD layer alone.
        if (!mQueueLayers[p])
            mQueueLayers[p] = controller->PushFocus(0, "HUD Action Queue", kLayerPriority);
        mLayers[p] = controller->PushFocus(0, "HUDTarget::AttachControllers", kLayerPriority);
        controller->ClaimActions(mLayers[p], kTriggers, 2);
    }
}

void HUDTarget::DetachControllers()
{
    // Goes over both players, not PlayerCount(), so that a second player's layers are given back
    // even if the two-player flag was cleared since they were pushed. The layers are popped in the
    // reverse order of pushing.
    for (s32 p = 0; p < kPlayers; ++p) {
        EController* controller = EPlayerPorts::GetController(p);
        if (controller && mLayers[p])
            controller->PopFocus(mLayers[p]);
        if (controller && mQueueLayers[p])
            controller->PopFocus(mQueueLayers[p]);
        // The ids are cleared even when the controller is gone, so a later attach starts afresh
        // and no old id is popped.
        mLayers[p] = 0;
        mQueueLayers[p] = 0;
    }
}

void HUDTarget::PushGamePause(s32 pauseMusic)
{
    // The host's pause functions are static and would work without an instance; the test limits
    // them to the time this HUD has a host.
    if (mHost)
        H2DTarget::PushGamePause(pauseMusic);
}

void HUDTarget::PopGamePause(s32 resumeMusic)
{
    if (mHost)
        H2DTarget::PopGamePause(resumeMusic);
}

// ---- State ----

bool HUDTarget::IsActive(s32 player) const
{
    // Every condition has to hold: a world in live mode with its HUD flag set, a camera that does
    // not block the HUD, no pending leave request, and a movie that has started and is not
    // quitting. Only the camera test depends on the player.
    if (!gWorldGlobals || !gGameFlowFlags.liveMode || !gGameFlowFlags.liveModeHud)
        return false;
    if (const LotCamera* camera = LotCamera::ForPlayer(player); camera && camera->BlocksHUD())
        return false;
    if (gGameRegistry && (gGameRegistry->Leave().quitRequest || gGameRegistry->Leave().thirdRequest))
        return false;
    return mInitialized && mQuitState == kQuitNone;
}

void HUDTarget::Show()
{
    if (!mInitialized)
        return;
    // The clock is written before the show request, so the movie has the current time when it
    // appears. Update calls Show on each active frame until the state is shown, so this also runs
    // while the movie is still moving.
    WriteClock();
    if (mShowState == kHidden)
        if (JotViewer* host = JotViewer::Get())
            host->CallMovieFunction("showHud", nullptr, nullptr, 0);
}

void HUDTarget::Hide()
{
    // In the moving state neither Show nor Hide sends anything, so a running transition is left to
    // finish before the opposite request can go out.
    if (mInitialized && mShowState == kShown)
        if (JotViewer* host = JotViewer::Get())
            host->CallMovieFunction("hideHud", nullptr, nullptr, 0);
}

void HUDTarget::QuitToMainMenu()
{
    // With this state IsActive turns false, so the next Update hides the movie, while "HUD_exists"
    // can still answer "loaded".
    mQuitState = kQuitToMenu;
    UIRequestFlowChange("MainMenu");
}

void HUDTarget::GotoCreateAKin(s32 mode, s32 houseNumber, s32 neighbor, s32 player)
{
    // Set before the player states below: it makes IsActive false, and state 1 detaches a player's
    // action queue only when the HUD is inactive.
    mQuitState = kQuitToCreateAKin;
    if (mShowState != kShown)
        for (s32 p = 0; p < kPlayers; ++p) {
            // State 1 closes the menu and detaches the queue, and state 0 then returns the player
            // to rest and binds the motive icons again.
            ApplyPlayerState(p, 1);
            ApplyPlayerState(p, 0);
        }
    // The values are stored before the movie function is called, so that they are there when it
    // runs.
    UIDB::SetInt("CAK_mode", mode);
    UIDB::SetInt("CAK_lotnumber", houseNumber);
    UIDB::SetInt("CAK_neighborID", neighbor);
    UIDB::SetInt("PlayerNumber", player);
    char text[16];
    std::snprintf(text, sizeof(text), "%d", int(mode));
    if (JotViewer* host = JotViewer::Get())
        host->CallMovieFunction("gotoCAK", nullptr, nullptr, 1, text);
}

// This and the forwarding calls below may come while no host exists; they then do nothing, or
// return an answer that needs no host.
bool HUDTarget::IsMessageOpen() const { return mHost && mHost->IsMessageOpen(); }

void HUDTarget::CloseMessage()
{
    if (mHost)
        mHost->CloseMessage();
}

void HUDTarget::ShowRelationshipChange(s32 player, s32 value, s32 kind)
{
    if (mHost)
        mHost->ShowRelationshipChange(player, value, kind);
}

void HUDTarget::ShowRelationshipChangeWithBonus(s32 player, s32 value, s32 bonus, s32 kind)
{
    if (mHost)
        mHost->ShowRelationshipChangeWithBonus(player, value, bonus, kind);
}

void HUDTarget::QueueMessage(const DialogSnapshot& message)
{
    if (mHost)
        mHost->QueueMessage(message);
}

void HUDTarget::ShowTextBubble(const DialogSnapshot& message)
{
    if (mHost)
        mHost->ShowTextBubble(message);
}

bool HUDTarget::RequestNotice(s32 kind, s32 value) { return !mHost || mHost->RequestNotice(kind, value) != 0; }

void HUDTarget::SetWantSlot(s32 player, s32 slot, u32 iconId, u32 overlayId, s32 kind, Neighbor* owner)
{
    if (mHost)
        mHost->SetWantSlot(player, slot, iconId, overlayId, kind, owner);
}

void HUDTarget::OnSelectionChanged(s32 player, WorldObjectImpl* person)
{
    if (mHost)
        mHost->OnSelectionChanged(player, person);
}

void HUDTarget::AddQueuedAction(s32 player, const Action* action, const RefWString& name, u32 iconId, ERShader* icon,
                                u32 insertBefore)
{
    if (mHost)
        mHost->AddQueuedAction(player, action, name, iconId, icon, insertBefore);
}

void HUDTarget::RemoveQueuedAction(s32 player, const Action* action)
{
    if (mHost)
        mHost->RemoveQueuedAction(player, action);
}

void HUDTarget::RefreshActionQueue(s32 player)
{
    if (mHost)
        mHost->RefreshActionQueue(player);
}

bool HUDTarget::IsActionQueueReady(s32 player) const { return mHost && mHost->IsActionQueueReady(player); }

// ---- Interaction menus ----

bool HUDTarget::CanUseMenu(s32 player) const
{
    // The range test has to come first because the player is used as an index right after it. The
    // other menu calls repeat only that test.
    return Valid(player) && mMenus[player].GetState() == HUDMenuController::kClosed && IsActive(player);
}

void HUDTarget::PushMenuLevel(s32 player, WorldObjectImpl* owner, const RefWString& name, u32 iconId, ERShader* icon)
{
    if (Valid(player))
        mMenus[player].PushLevel(owner, name, iconId, icon);
}

void HUDTarget::AddMenuItem(s32 player, WorldObjectImpl* owner, const Action& action, const RefWString& label,
                            u32 iconId, ERShader* icon, u32 reserved, u32 disabled)
{
    (void)reserved;
    if (Valid(player))
        mMenus[player].AddItem(owner, action, label, iconId, icon, s32(disabled));
}

void HUDTarget::PopMenuLevel(s32 player)
{
    if (Valid(player))
        mMenus[player].PopLevel();
}

bool HUDTarget::OpenActionMenu(s32 player) { return Valid(player) && mMenus[player].Open(); }

void HUDTarget::CloseActionMenu(s32 player)
{
    if (Valid(player))
        mMenus[player].Close();
}

void HUDTarget::CloseMenusOwnedBy(WorldObject* object)
{
    WorldObjectImpl* impl = object ? object->GetImpl() : nullptr;
    if (!impl)
        return;
    // Closes the whole menu as soon as the object owns something in it, rather than taking out
    // single entries. A null object or one without an implementation changes nothing.
    for (s32 p = 0; p < PlayerCount(); ++p)
        if (mMenus[p].HasOwner(impl))
            mMenus[p].Close();
}

void HUDTarget::LinkQueueDisplay(s32 player, s32 on)
{
    // Works on whoever is selected at the moment of the call. Without a selected person nothing is
    // attached or detached.
    if (Person* person = HudSelectedPerson(player)) {
        if (on)
            person->GetActionQueue().Attach(player);
        else
            person->GetActionQueue().Detach();
    }
}

void HUDTarget::ApplyPlayerState(s32 player, s32 state)
{
    if (!Valid(player))
        return;
    // 0 is the resting state and rebinds the icons, 1 closes the menu, 2 attaches the action queue
    // and 3 is only recorded. An unknown state leaves everything as it was.
    switch (state) {
    case 0:
        mPlayerState[player] = 0;
        BindMotiveIcons(player);
        break;
    case 1:
        mMenus[player].Close();
        // While the HUD is still active the queue stays attached, so closing a menu does not empty
        // the player's queue display.
        if (!IsActive(player))
            LinkQueueDisplay(player, 0);
        mPlayerState[player] = 1;
        break;
    case 2:
        mPlayerState[player] = 2;
        LinkQueueDisplay(player, 1);
        break;
    case 3:
        mPlayerState[player] = 3;
        break;
    default:
        break;
    }
}

// ---- Reputation and clock ----

void HUDTarget::ResetReputation()
{
    for (s32 p = 0; p < kPlayers; ++p) {
        mBaseReputation[p] = mReputation[p] = mNextUnlock[p] = 0;
        // A player without a selected neighbor starts from 0. Otherwise base and current value
        // start equal, so no change shows at first.
        if (Neighbor* neighbor = HudSelectedNeighbor(p)) {
            mReputation[p] = s16(neighbor->GetRelationshipScore());
            mBaseReputation[p] = mReputation[p];
        }
    }
}

s16 HUDTarget::ReadReputation(s32 player)
{
    if (!Valid(player))
        return 0;
    if (Neighbor* neighbor = HudSelectedNeighbor(player)) {
        mReputation[player] = s16(neighbor->GetRelationshipScore());
        // The base follows the score down but never up. With a base of 40, a score of 30 lowers it
        // to 30, and a later score of 50 leaves it there, a gain of 20. Without a neighbor the
        // last value read is returned.
        if (mReputation[player] < mBaseReputation[player])
            mBaseReputation[player] = mReputation[player];
    }
    return mReputation[player];
}

s16 HUDTarget::GetNextReputationUnlock(s32 player)
{
    if (!Valid(player))
        return kNextRepUnlock;
    mNextUnlock[player] = kNextRepUnlock;
    // Asking for the next unlock also resets the base to 0, so the order in which the movie reads
    // its variables matters: "HUD_base_rep" read after this answers 0.
    mBaseReputation[player] = 0;
    return kNextRepUnlock;
}

void HUDTarget::WriteClock()
{
    if (!gWorldGlobals)
        return;
    const s32 hour = gWorldGlobals->GetGlobal(0);
    UIDB::SetInt("mins", gWorldGlobals->GetGlobal(5));
    UIDB::SetInt("secs", gWorldGlobals->GetGlobal(6));
    UIDB::SetInt("hours24", hour);
    UIDB::SetString("meridian", hour < 12 ? u"am" : u"pm");
    // The dial shows 12 hours: 0 and 12 both become 12, 13 becomes 1 and 23 becomes 11, while 1 to
    // 11 stay. The meridian comes from the 24-hour value, so hour 0 is 12 am and hour 12 is 12 pm.
    s32 dial = hour;
    if (hour == 0 || hour == 12)
        dial = 12;
    else if (hour >= 13 && hour <= 23)
        dial = hour - 12;
    UIDB::SetInt("hours", dial);
}

// ---- Variables ----

char* HUDTarget::GetVariable(const char* name)
{
    s32 player = 0;
    const char* bare = HudSplitPlayer(name, &player);
    // Anything but player 1 counts as player 0, which keeps the array indexes below in range for
    // any leading digit.
    const s32 p = player == 1 ? 1 : 0;
    if (std::strcmp(bare, "HUD_exists") == 0) {
        const bool leave = gGameRegistry && gGameRegistry->Leave().AnyLeave();
        // The Create-a-Kin quit state lies above kQuitToMenu, so that handover ends the "loaded"
        // answer, as does any pending leave.
        return HudAnswerText(!leave && mQuitState <= kQuitToMenu ? "loaded" : "");
    }
    if (std::strcmp(bare, "HUD_quit_requested") == 0)
        return HudAnswerNumber(mQuitState == kQuitToMenu ? 1 : 0);
    if (std::strcmp(bare, "HUD_tutorial") == 0)
        return HudAnswerNumber(mTutorialLevel[p]);
    // Accepts exactly one digit from 0 to 5 after the prefix: "HUD_bar5" matches, "HUD_bar6" and
    // "HUD_bar10" do not. The bar is refreshed first so that the percentage returned is current.
    if (std::strncmp(bare, "HUD_bar", 7) == 0 && bare[7] >= '0' && bare[7] < '0' + kBars && bare[8] == 0) {
        RefreshBar(p, bare[7] - '0');
        return HudAnswerNumber(mPercent[p][bare[7] - '0']);
    }
    // A mode beyond the table falls back to entry 0, which keeps the index in range.
    if (std::strcmp(bare, "HUD_mode") == 0)
        return HudAnswerText(kJobModeNames[mJobMode <= kJobModes ? mJobMode : 0]);
    if (std::strcmp(bare, "HUD_jobLevel") == 0)
        return HudAnswerNumber(mJobLevel);
    if (std::strcmp(bare, "HUD_rep") == 0)
        return HudAnswerNumber(ReadReputation(p));
    if (std::strcmp(bare, "HUD_next_rep_unlock") == 0)
        return HudAnswerNumber(GetNextReputationUnlock(p));
    if (std::strcmp(bare, "HUD_base_rep") == 0)
        return HudAnswerNumber(mBaseReputation[p]);
    if (std::strcmp(bare, "HUD_rep_title_level") == 0)
        return HudAnswerNumber(s32(RepTitle::GetThreshold(p)));
    if (std::strcmp(bare, "HUD_hidden") == 0)
        return HudAnswerNumber(IsActive(0) ? 0 : 1);
    if (std::strcmp(bare, "HUD_jobPlayer") == 0)
        return HudAnswerNumber(mJobPlayer == 1 ? 1 : 0);
    if (std::strcmp(bare, "HUD_canOpenXAM") == 0)
        return HudAnswerNumber(1);
    if (std::strcmp(bare, "HUD_amilightweight") == 0)
        return HudAnswerNumber(gGameRegistry && gGameRegistry->Leave().lightweight ? 1 : 0);
    return HudAnswerText("");
}

void HUDTarget::SetVariable(const char* name, const char* value)
{
    s32 player = 0;
    const char* bare = HudSplitPlayer(name, &player);
    // A missing value or one that does not start with a number becomes 0.
    const s32 number = value ? std::atoi(value) : 0;
    if (std::strcmp(bare, "HUD_initialized") == 0) {
        mQuitState = kQuitNone;
        mInitialized = 1;
        for (s32 p = 0; p < PlayerCount(); ++p) {
            // The menus are bound here and not in the constructor, so a movie that starts again
            // after "HUD_destroy", which resets them, gets them bound again.
            mMenus[p].Bind(this, p);
            LinkQueueDisplay(p, 1);
        }
    } else if (std::strcmp(bare, "HUD_destroy") == 0) {
        mQuitState = kQuitNone;
        // Clearing this makes IsActive false, so the next Update also ends a pause or fast speed
        // that was still running.
        mInitialized = 0;
        for (s32 p = 0; p < PlayerCount(); ++p) {
            LinkQueueDisplay(p, 0);
            mMenus[p].Reset();
        }
    } else if (std::strcmp(bare, "HUD_state") == 0) {
        mShowState = u8(number & 0xFF);
    } else if (std::strcmp(bare, "HUD_hideImmediate") == 0) {
        // Both players go through state 1 before either returns to 0. The show state is then set
        // directly, without waiting for the movie to report it.
        for (s32 p = 0; p < kPlayers; ++p)
            ApplyPlayerState(p, 1);
        for (s32 p = 0; p < kPlayers; ++p)
            ApplyPlayerState(p, 0);
        mShowState = kHidden;
    } else if (std::strcmp(bare, "HUD_gotoXAMFailed") == 0) {
        mQuitState = kQuitNone;
    } else if (std::strcmp(bare, "HUD_playerState") == 0) {
        ApplyPlayerState(player, number);
    } else if (std::strcmp(bare, "HUD_pause") == 0) {
        PushGamePause(0);
    }
}

char16_t* HUDTarget::GetLocalizable(const char* name)
{
    s32 player = 0;
    const char* bare = HudSplitPlayer(name, &player);
    const s32 p = player == 1 ? 1 : 0;
    // Answers the stored reputation without reading the score again; "HUD_rep" is the variable
    // that refreshes it.
    if (std::strcmp(bare, "HUD_rep_loc") == 0)
        return HudAnswerWideNumber(mReputation[p]);
    if (std::strcmp(bare, "HUD_next_rep_unlock_loc") == 0)
        return HudAnswerWideNumber(GetNextReputationUnlock(p));
    if (std::strcmp(bare, "HUD_rep_level_text") == 0)
        return HudAnswerWide(RepTitle::GetLevelText(p).CStr());
    if (std::strcmp(bare, "HUD_rep_title_text") == 0)
        return HudAnswerWide(RepTitle::GetTitleTextForPerson(p).CStr());
    if (std::strcmp(bare, "HUD_lot_name") == 0) {
        s32 house = -1;
        // During a house change the name is that of the house being entered, not of the lot still
        // loaded. With neither, the number stays -1 and the answer is empty.
        if (gGameRegistry && gGameRegistry->Leave().houseChangeFlag)
            house = gGameRegistry->Leave().pendingHouse;
        else if (gLotLevel)
            house = gLotLevel->GetHouseNumber();
        const char* key = house >= 0 && gLotLevel ? LotLevel::GetHouseLevelName(house) : nullptr;
        if (!key || !gGameRegistry)
            return HudAnswerWide(u"");
        RefWString text;
        gGameRegistry->GetHouseDataString(text, key);
        return HudAnswerWide(text.CStr());
    }
    return HudAnswerWide(u"");
}

// ---- Per frame ----

void HUDTarget::Update()
{
    mTutorialLevel[0] = mTutorialLevel[1] = kTutorialLevel;
    if (IsActive(0)) {
        if (mShowState != kShown)
            Show();
        UpdateSpeed();
        if (--mClockCountdown == 0) {
            mClockCountdown = kClockReload;
            WriteClock();
        }
        return;
    }
    if (mShowState == kShown)
        Hide();
    // The HUD gives up its hold on the game's speed when it turns inactive. A pause is popped
    // before mSpeed is overwritten, since mSpeed is the only record that one was pushed.
    if (mSpeed != kNormal) {
        if (mSpeed == kPaused)
            PopGamePause(0);
        mPreviousTriggers = mTriggers;
        mTriggers = 0;
        mPreviousSpeed = mSpeed;
        mSpeed = kNormal;
        if (gWorldGlobals)
            gWorldGlobals->SetSpeed(kNormal);
    }
}

void HUDTarget::UpdateSpeed()
{
    // While the catalog is open the buttons are not read, and speed and triggers stay as they
    // were.
    if (gGameRegistry && gGameRegistry->Leave().catalogOpen)
        return;
    EController* first = EPlayerPorts::GetController(0);
    EController* second = EPlayerPorts::GetController(1);
    mPreviousTriggers = mTriggers;
    // Button bits are rebuilt each frame; only the toggle bit carries over.
    mTriggers &= kFastToggle;
    auto held = [](EController* controller, u32 layer, u32 action) {
        if (!controller)
            return false;
        const u32 mask = controller->GetDown(layer);
        return controller->TestAction(action, mask, mask, false);
    };
    if (held(first, mLayers[0], kActionL))
        mTriggers |= kL0;
    if (held(first, mLayers[0], kActionR))
        mTriggers |= kR0;
    if (gGameFlowFlags.twoPlayer) {
        if (held(second, mLayers[1], kActionL))
            mTriggers |= kL1;
        if (held(second, mLayers[1], kActionR))
            mTriggers |= kR1;
    } else {
        // In a one-player game the second R counts as held, so the test for both R buttons below
        // depends on player 0 alone: 8 with nothing held, 8 | 2 = 10 with R held.
        mTriggers |= kR1;
    }
    const SettingsBlock* settings = SettingsBlock::GetCurrent();
    const bool toggle = settings && settings->GetFfToggle();
    const bool pressed0 = (mTriggers & kR0) && !(mPreviousTriggers & kR0);
    const bool pressed1 = (mTriggers & kR1) && !(mPreviousTriggers & kR1);
    // Only a fresh press flips the toggle, so holding R does not flicker. From 8, a press gives 10
    // and then 26 with the toggle bit; release leaves 24, and the next press gives 10 again, back
    // at normal speed.
    if (toggle && (pressed0 || pressed1))
        mTriggers ^= kFastToggle;

    mPreviousSpeed = mSpeed;
    // A value of 0, 1 or 2 dictates paused, normal or fast whatever the buttons say. A negative
    // value leaves the choice to the buttons, and one above 2 keeps the last speed.
    const s16 g = gWorldGlobals ? gWorldGlobals->GetGlobal(38) : 0;
    if (g == 0)
        mSpeed = kPaused;
    else if (g == 1)
        mSpeed = kNormal;
    else if (g == 2)
        mSpeed = kFast;
    else if (g < 0) {
        // With nobody available to play, time runs fastest by itself. Either player's L still
        // pauses, but R has no effect then.
        mSpeed = gObjectModule && gObjectModule->AnyPersonAvailable() ? kNormal : kFastest;
        if (mTriggers & (kL0 | kL1))
            mSpeed = kPaused;
        else if (mSpeed == kFastest) {
        } else if (toggle) {
            if (mTriggers & kFastToggle)
                mSpeed = kFast;
        } else if ((mTriggers & (kR0 | kR1)) == (kR0 | kR1)) {
            mSpeed = kFast;
        }
    }

    if (mHost) {
        // The host is told on every update while the mode lasts, not only when it changes, so this
        // stands before the early return below.
        if (mSpeed == kPaused)
            mHost->ShowPausedMode();
        else if (mSpeed == kFastest || mSpeed == kFast)
            mHost->ShowFastMode();
    }
    if (mSpeed == mPreviousSpeed)
        return;
    if (mSpeed == kPaused) {
        HudPlaySound(kSoundSpeed1To0);
        // One pause is pushed on entering this speed and one popped on leaving it, here or in
        // Update, so the two must stay paired. SetSpeed is not called for a pause.
        PushGamePause(0);
        return;
    }
    if (mPreviousSpeed == kPaused)
        PopGamePause(0);
    u32 sound = 0;
    if (mSpeed == kFastest || mSpeed == kFast)
        sound = kSoundSpeed1To2;
    else if (mSpeed == kNormal)
        sound = mPreviousSpeed == kFast ? kSoundSpeed2To1 : kSoundSpeed0To1;
    if (gWorldGlobals)
        gWorldGlobals->SetSpeed(mSpeed);
    if (sound)
        HudPlaySound(sound);
}

void HUDTarget::Render(ERenderDevice* renderer)
{
    (void)renderer;
    // The menus advance here and not in HUDTarget::Update, so they run even while the HUD is
    // inactive. Each one is updated before it is presented, so that it draws its current state.
    for (s32 p = 0; p < PlayerCount(); ++p) {
        mMenus[p].Update();
        mMenus[p].Present();
    }
}
