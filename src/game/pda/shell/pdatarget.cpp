// The handheld's shell (see pdatarget.h).
#include "pda/shell/pdatarget.h"

#include <cstdio>
#include <cstring>

#include "base/e_endian.h"
#include "capture/eyecapture.h"
#include "foundation/fixedstring.h"
#include "foundation/random.h"
#include "input/e_cameradevice.h"
#include "interactors/interactormanager.h"
#include "pda/pdalists.h"
#include "pda/shell/pdaapplications.h"
#include "registry/consoletext.h"
#include "registry/gameregistry.h"
#include "registry/stringtables.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/gameflowflags.h"
#include "text/e_log.h"
#include "text/e_scan.h"
#include "ui/base/uidb.h"
#include "ui/framework/dialogs/dialoganswers.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"

// Runs the handheld while it is open: it pauses the world, takes over the pad, owns the
// applications of each player and shows help dialogs. UI names reach SetVariable, whose flow
// changes destroy a player's applications before making the next one. Dialogs are filled in first
// and shown by a later Update, and their selection callback can queue a second one. Code below the
// shell reaches it through hooks that look up gPDATarget, so that pointer is set before the hooks
// and cleared together with them. The destructor undoes the pause and the button layers, and
// starts a fire if one was requested.
PDATarget* gPDATarget = nullptr;

namespace {

constexpr const char* kName = "PDATarget";

const auto& kSkinTable = PdaSkins::kTable;

const char* const kSkinShaderNames[PDATarget::kPlayers][PDATarget::kSkinShaders] = {
    {"0XAM_SKIN_0", "0XAM_SKIN_1", "0XAM_SKIN_2", "0XAM_SKIN_3", "0XAM_SKIN_4", "0XAM_SKIN_5"},
    {"1XAM_SKIN_0", "1XAM_SKIN_1", "1XAM_SKIN_2", "1XAM_SKIN_3", "1XAM_SKIN_4", "1XAM_SKIN_5"},
};

struct SoundName {
    const char* name;
    u32         id;
};
constexpr SoundName kSounds[] = {
    {"PDA_UI_OPEN_SAMPLE", 0xcd34abdc},         {"PDA_UI_PDA_ROTATE_SAMPLE", 0x212edd24},
    {"PDA_UI_CLOSE_SAMPLE", 0x76d81c2a},        {"PDA_UI_PLACE_OBJECT_SAMPLE", 0x80e1a9cd},
    {"PDA_UI_OUT_OF_BOUNDS_SAMPLE", 0x6e2778b7}, {"PDA_UI_SELL_ITEM_SAMPLE", 0x590d3a50},
    {"PDA_UI_BACK_SAMPLE", 0x048ae94f},         {"PDA_UI_ROTATE_OBJECT_SAMPLE", 0x735aadb9},
    {"PDA_UI_BROWSE_SAMPLE", 0x0064ac15},       {"PDA_UI_OPEN_SUB_SAMPLE", 0x649e20f6},
};

// The actions each player's layer takes while the handheld is open: up, down, A, B, L, R, the lowest button
// bit, Y and the C-stick.
constexpr u32 kClaimedActions[] = {1, 2, 5, 6, 34, 35, 13, 14, 15};

// First-use message keys by application id 1..10.
const char* const kOpenMessageKeys[11] = {
    nullptr,
    "pda_open_message_fon", "pda_open_message_inv", "pda_open_message_rel", "pda_open_message_msg",
    "pda_open_message_gol", "pda_open_message_cus", "pda_open_message_skn", "pda_open_message_eye",
    "pda_open_message_rgt", "pda_open_message_bas",
};

// The leading digit is how SetVariable tells which player a name belongs to, so it must match the
// row index.
const char* const kSetNames[PDATarget::kPlayers][4] = {
    {"0PDA_mode", "0PDA_item_selected", "0PDA_help", "0PDA_flow_change"},
    {"1PDA_mode", "1PDA_item_selected", "1PDA_help", "1PDA_flow_change"},
};

void ConsolidateHeaps() { PDAApplication::ConsolidateHeaps(); }

// The applications below the shell change a player's skin through this while the shell lives.
void ChangeSkin(s32 player, s32 skin)
{
    if (gPDATarget)
        gPDATarget->SetSkin(player, skin);
}

// Records hold big-endian 32-bit words, so word 2 is read from bytes 8 to 11.
u32 Word(const u8* record, u32 word) { return EBE::Read32(record + 4 * word); }

RefWString UIText(const char* key)
{
    RefWString text;
    if (gGameRegistry)
        gGameRegistry->GetUIString(text, key);
    return text;
}

RefWString Space()
{
    static const char16_t kSpace[] = u" ";
    RefWString text;
    text = kSpace;
    return text;
}

} // namespace

// ---- Life --------------------------------------------------------------------------------------------

PDATarget::PDATarget() : UITarget((ConsolidateHeaps(), kName))
{
    gPDATarget = this;
    PDAApplication::SetSkinChange(&ChangeSkin);
    // The inventory asks for the fire when its opening took the lot past the fire code.
    INVTarget::SetPendingFireHook([](s32, u32 flag) {
        if (gPDATarget)
            gPDATarget->SetPendingFire(s32(flag));
    });
    // Has to be set before the loops below, since PlayerCount reads it to decide how many players
    // get names, shaders and layers.
    mTwoPlayer = gGameFlowFlags.twoPlayer != 0 ? 1 : 0;
    RegisterUpdate(kUpdatePriority);
    for (const char* name : {"PDA_exists", "PDA_eyetoy_inuse", "0PDA_eyetoy_inuse", "1PDA_eyetoy_inuse",
                             "PDA_eyetoy_hardware"})
        RegisterGet(name);
    for (s32 player = 0; player < PlayerCount(); ++player)
        for (const char* name : kSetNames[player])
            RegisterSet(name);
    // Binds skin 0 for each player as a fallback. SetSkin returns without binding when the stored
    // index lies outside the table, and the shader names would otherwise have no texture.
    if (registered && shaderRegistry)
        for (s32 player = 0; player < PlayerCount(); ++player)
            for (s32 i = 0; i < kSkinShaders; ++i)
                shaderRegistry->RegisterById(kSkinShaderNames[player][i], kSkinTable[0][1 + i], kName, 0);
    SetSkin(0, UIDB::GetInt("PDA_skin"));
    if (mTwoPlayer)
        SetSkin(1, UIDB::GetInt("PDA_skinP2"));
    if (registered && soundRegistry)
        for (const SoundName& sound : kSounds)
            soundRegistry->Register(sound.name, sound.id, kName);
    UpdateFundsVariables();
    // The flag records that the pause was made here, so the destructor does not resume a world
    // that something else had paused beforehand.
    if (gWorldGlobals && !gWorldGlobals->IsPaused()) {
        gWorldGlobals->Pause();
        mPausedByPda = 1;
    }
    for (s32 player = 0; player < PlayerCount(); ++player) {
        mButtonFilter[player] = UIButtonFilter::Push(u32(player), kName);
        for (u32 action : kClaimedActions)
            UIButtonFilter::Claim(u32(player), mButtonFilter[player], action);
    }
    if (InteractorManager* interactors = InteractorManager::Instance())
        for (s32 player = 0; player < PlayerCount(); ++player)
            interactors->RequestNone(player);
    mHelpPending = 0;
    SetCurrentApplication(2, kMainMenu);
    // Routes the dialog's events to the handlers of this object; the selection event is what
    // brings up help that waits behind a first-use message.
    selectionCallback.BindThroughBase<UIDialogData>(this, &UIDialogData::OnSelection);
    shownCallback.BindThroughBase<UIDialogData>(this, &UIDialogData::OnShown);
    DialogClosedCallback.BindThroughBase<UIDialogData>(this, &UIDialogData::OnClosed);
    UIDialogData::name = kName;
}

PDATarget::~PDATarget()
{
    // The dialog record goes before the bases: the dialog screen keeps no pointer into it.
    if (UIDialogScreen* screen = UIDialogScreen::Get())
        screen->Forget(static_cast<UIDialogData*>(this));
    // Covers both players whatever the mode, and runs while the hooks are still installed, so a
    // skin change requested during an application's destruction still gets through.
    for (s32 player = 0; player < kPlayers; ++player)
        DestroyApplications(player);
    UnregisterAll();
    if (mPausedByPda && gWorldGlobals)
        gWorldGlobals->Resume();
    InteractorManager* interactors = InteractorManager::Instance();
    for (s32 player = 0; player < PlayerCount(); ++player) {
        UIButtonFilter::Pop(u32(player), mButtonFilter[player]);
        s32 pending = -1;
        // Interactor 0 is requested only when nothing is pending for the player, so that a request
        // made while the handheld was open is not overwritten.
        if (interactors && !interactors->GetPendingRequest(player, &pending))
            interactors->RequestInteractor(player, 0);
    }
    // The fire waits until the handheld closes; by now the applications are gone and a pause made
    // here has been lifted.
    if (mPendingFire)
        StartFireOnRandomObject();
    CameraDevice::Flush();
    // If another shell has already taken over the pointer, its hooks must stay, so they are
    // cleared only while the pointer still refers to this object.
    if (gPDATarget == this) {
        gPDATarget = nullptr;
        PDAApplication::SetSkinChange(nullptr);
        INVTarget::SetPendingFireHook(nullptr);
    }
    ConsolidateHeaps();
}

s32 PDATarget::PlayerCount() const { return mTwoPlayer ? 2 : 1; }

// ---- Variables ---------------------------------------------------------------------------------------

char* PDATarget::GetVariable(const char* variable)
{
    if (!variable)
        return nullptr;
    if (std::strcmp(variable, "PDA_exists") == 0)
        return UIDialogAnswers::Text("loaded", 7);
    // A camera application of either player counts as in use. The size 2 covers the digit and its
    // terminator.
    if (std::strcmp(variable, "PDA_eyetoy_inuse") == 0)
        return UIDialogAnswers::Text(AnyApplication(kCamera) ? "1" : "0", 2);
    if (std::strcmp(variable, "0PDA_eyetoy_inuse") == 0 || std::strcmp(variable, "1PDA_eyetoy_inuse") == 0)
        return UIDialogAnswers::Text("", 1);
    if (std::strcmp(variable, "PDA_eyetoy_hardware") == 0)
        return UIDialogAnswers::Number(EyeCapture::IsCameraConnected() ? 1 : 0);
    return nullptr;
}

void PDATarget::SetVariable(const char* variable, const char* value)
{
    // Names without a player digit are dropped. "1PDA_mode" becomes player 1 and "PDA_mode"; the
    // check also keeps the index within the two-element arrays.
    if (!variable || (variable[0] != '0' && variable[0] != '1'))
        return;
    const s32 player = variable[0] - '0';
    const char* bare = variable + 1;
    // A null value counts as 0, which for a flow change closes the player's applications and opens
    // none.
    const s32 number = value ? EAtoi(value) : 0;
    if (std::strcmp(bare, "PDA_mode") == 0) {
        mMode[player] = number;
        UIDB::SetInt(player == 0 ? "PDA_Mode" : "PDA_ModeP2", number);
    } else if (std::strcmp(bare, "PDA_item_selected") == 0) {
        mItemSelected[player] = number;
    } else if (std::strcmp(bare, "PDA_help") == 0) {
        HelpRequest(player);
    } else if (std::strcmp(bare, "PDA_flow_change") == 0) {
        ChangeFlow(player, number);
    }
}

void PDATarget::Update()
{
    if (!mDialogShowPending)
        return;
    // Cleared before showing, so that a dialog prepared during ShowDialog stays queued for the
    // next update.
    mDialogShowPending = 0;
    ShowDialog();
}

// ---- Applications ------------------------------------------------------------------------------------

void PDATarget::SetCurrentApplication(s32 player, s32 id) { PDAApplication::SetCurrent(player, id); }

s32 PDATarget::GetCurrentApplication(s32 player) { return PDAApplication::GetCurrent(player); }

PDAApplication* PDATarget::GetApplication(s32 player, Slot slot) const
{
    // Bit 0 of the player picks the column, so 2 reads player 0's entry. A slot outside the table
    // gives null.
    return slot >= 0 && slot < kSlots ? mApplications[slot][player & 1] : nullptr;
}

void PDATarget::DestroyApplications(s32 player)
{
    for (s32 slot = 0; slot < kSlots; ++slot) {
        delete mApplications[slot][player];
        // Create refuses a slot that is not null, so the pointer has to be reset for the
        // application to be opened again.
        mApplications[slot][player] = nullptr;
    }
}

bool PDATarget::AnyApplication(Slot slot) const { return mApplications[slot][0] || mApplications[slot][1]; }

void PDATarget::Create(s32 player, Slot slot)
{
    // A reference to the table entry, so the assignments below store the new application directly;
    // the table owns it until DestroyApplications deletes it.
    PDAApplication*& application = mApplications[slot][player];
    if (application)
        return;
    switch (slot) {
    case kPhone:         application = new FONTarget(player); break;
    case kRelationships: application = new RELTarget(player); break;
    case kRingtones:     application = new RGTTarget(player); break;
    case kSkinsSlot:     application = new SKNTarget(player); break;
    case kMessages:      application = new MSGTarget(player); break;
    case kInventory:
        // One slot serves both screens, so a player has either the build catalogue or the
        // inventory, not both.
        application = BuildCatalogTarget::Wanted(player) ? new BuildCatalogTarget(player) : new INVTarget(player);
        break;
    case kCamera:        application = new EYETarget(player); break;
    case kMap:           application = new GOLTarget(player); break;
    default:             break;
    }
}

void PDATarget::OpenApplication(s32 request)
{
    // Requests here act for player 0 and use numbers of their own: the inventory is 18 here but 2
    // in ChangeFlow. Because player 0's applications go first, only player 1's camera can still
    // block request 14.
    DestroyApplications(0);
    switch (request) {
    case 18: Create(0, kInventory); break;
    case 12: Create(0, kRelationships); break;
    case 14:
        // The camera opens from a flow request only with a camera connected, and once for both players.
        if (!AnyApplication(kCamera) && EyeCapture::IsCameraConnected())
            Create(0, kCamera);
        break;
    case 15: Create(0, kSkinsSlot); break;
    case 16: Create(0, kRingtones); break;
    case 17: Create(0, kMap); break;
    case 19: Create(0, kPhone); break;
    case 20: Create(0, kMessages); break;
    default: break;   // 11 and 13: the main and customise menus, no application
    }
    UpdateFundsVariables();
}

void PDATarget::ChangeFlow(s32 player, s32 flow)
{
    if (player != 0 && player != 1)
        return;
    DestroyApplications(player);
    // Must come before Create, because the constructor of an application records its own id as
    // current. When nothing is created, for instance because the other player holds the map, the
    // main menu stays current.
    SetCurrentApplication(player, kMainMenu);
    switch (flow) {
    case 1: Create(player, kPhone); break;
    case 2: Create(player, kInventory); break;
    case 3: Create(player, kRelationships); break;
    case 4: Create(player, kMessages); break;
    case 5:
        // The map is shared out to one player at a time. This player's own was destroyed above, so
        // only the other player's can be found here.
        if (!AnyApplication(kMap))
            Create(player, kMap);
        break;
    case 7: Create(player, kSkinsSlot); break;
    case 8:
        // The same one-at-a-time rule as the map, but without the connected-camera test that
        // OpenApplication makes.
        if (!AnyApplication(kCamera))
            Create(player, kCamera);
        break;
    case 9: Create(player, kRingtones); break;
    default: break;
    }
    UpdateFundsVariables();
}

// ---- Skins -------------------------------------------------------------------------------------------

u32 PDATarget::GetSkinTexture(s32 skin, s32 word)
{
    // Both indices are checked, and 0 is returned for either one out of range; the unsigned cast
    // catches negative skins.
    return u32(skin) < u32(kSkins) && word >= 0 && word < PdaSkins::kWords ? kSkinTable[skin][word] : 0;
}

void PDATarget::SetSkin(s32 player, s32 skin)
{
    if (u32(skin) >= u32(kSkins) || (player != 0 && player != 1))
        return;
    // Stored before the registry check, so the choice is kept even when the shaders cannot be
    // bound now.
    UIDB::SetInt(player == 0 ? "PDA_skin" : "PDA_skinP2", skin);
    if (!registered || !shaderRegistry)
        return;
    // Shader i takes word 1 + i, so the six shaders use words 1 to 6 and word 0 is passed over.
    for (s32 i = 0; i < kSkinShaders; ++i)
        shaderRegistry->RegisterById(kSkinShaderNames[player][i], kSkinTable[skin][1 + i], kName, 0);
}

// ---- Dialogs -----------------------------------------------------------------------------------------

void PDATarget::PrepareDialog(s32 player, u32 selectButtonConfirms)
{
    number_of_selections = 1;
    preselection = 0;
    mode = 3;
    continueType = 0;
    firstFlag = 1;
    autoCloseEnabled = 1;
    selectButtonMode = s32(selectButtonConfirms);
    // Numbered from one: player 0 gives 1 and player 1 gives 2.
    answeringPlayers = player + 1;
    // Nothing is shown yet; the next Update does that, so the callers can set the texts and these
    // fields in either order.
    mDialogShowPending = 1;
}

bool PDATarget::ShowOpenMessage(s32 player)
{
    if (player == 2)
        player = 0;
    if (player != 0 && player != 1)
        return false;
    const s32 id = GetCurrentApplication(player);
    // With two players the message is skipped only when both have seen it; with one, player 0's
    // mark decides.
    if (PdaLists::GetFirstUseSeen(0, id) && (!mTwoPlayer || PdaLists::GetFirstUseSeen(1, id)))
        return false;
    // Keeps the id inside the key table, whose entry 0 is null.
    if (id < 1 || id > 10)
        return false;
    bodyText = UIText(kOpenMessageKeys[id]);
    titleText = Space();
    selectionText[0] = UIText("ok");
    selectionText[1] = Space();
    selectionText[2] = Space();
    PrepareDialog(player, 0);
    // Marks both players, whoever asked. After player 0 gets the message for application 3, a help
    // request by player 1 in that application goes straight to the button help.
    PdaLists::SetFirstUseSeen(0, id, 1);
    PdaLists::SetFirstUseSeen(1, id, 1);
    return true;
}

void PDATarget::ShowButtonHelp(s32 player, s32 helpIndex)
{
    // Index 0 means there is no help. This and a missing record return before any dialog field is
    // touched, so a dialog already prepared stays as it was.
    if (helpIndex == 0 || !gGameRegistry)
        return;
    const u8* record = gGameRegistry->FindButton(u32(helpIndex));
    if (!record)
        return;
    StringTables tables = gGameRegistry->Tables();
    // Word 1 of the record selects the title and word 2 the body, both from the UI text table.
    tables.ReadText(tables.UIText(), Word(record, 1), titleText);
    tables.ReadText(tables.UIText(), Word(record, 2), bodyText);
    selectionText[0] = UIText("close_help");
    selectionText[1] = RefWString();
    selectionText[2] = RefWString();
    PrepareDialog(player, 1);
}

s32 PDATarget::HelpIndex(s32 player) const
{
    return UIDB::GetInt(player == 0 ? "ButtonHelpIndex" : "ButtonHelpIndexP2");
}

void PDATarget::HelpRequest(s32 player)
{
    // A true result means the dialog record is now taken by the first-use message. Preparing the
    // help at once would overwrite its texts before Update shows them.
    if (ShowOpenMessage(player)) {
        // The help follows when the player has dismissed the first-use message.
        mHelpPending = 1;
        mHelpPendingPlayer = player;
        return;
    }
    ShowButtonHelp(player, HelpIndex(player));
}

void PDATarget::OnSelection(s32)
{
    if (!mHelpPending)
        return;
    // Cleared first because the help dialog reports its own selection here too; with the flag
    // still set, closing the help would bring it up again. The help index is read now rather than
    // when help was requested, so it reflects the state at dismissal.
    mHelpPending = 0;
    ShowButtonHelp(mHelpPendingPlayer, HelpIndex(mHelpPendingPlayer));
}

// ---- Funds and fire ----------------------------------------------------------------------------------

void PDATarget::UpdateFundsVariables()
{
    if (!gWorldGlobals)
        return;
    // Both players share one total, so each gets the same formatted text under a separate
    // variable.
    const s32 funds = gWorldGlobals->GetTotalFunds();
    for (s32 player = 0; player < PlayerCount(); ++player) {
        char16_t buffer[256] = {};
        FixedWString text(buffer, 256);
        FormatMoney(funds, text, 0);
        UIDB::SetString(player == 0 ? "dovrelins" : "dovrelinsP2", text.CStr());
    }
}

s32 PDATarget::SetPendingFire(s32 value)
{
    const s32 old = s32(mPendingFire);
    mPendingFire = u32(value);
    // Returns the previous request, so a caller can put it back.
    return old;
}

bool StartFireOnRandomObject()
{
    ObjectDatabase* database = gObjectModule ? gObjectModule->GetObjectDatabase() : nullptr;
    ObjectType* fire = database ? database->FindTypeById(PDATarget::kFireTypeId) : nullptr;
    if (!fire || !gRoomManager)
        return false;
    const s32 width = gRoomManager->GetWidth(), height = gRoomManager->GetHeight();
    // A lot of no tiles has nothing to burn (and no remainder to draw).
    if (width <= 0 || height <= 0)
        return false;
    // Tries random tiles rather than searching the lot, so it can fail even when something could
    // burn. An empty tile or an object that cannot burn uses up an attempt.
    for (s32 attempt = 0; attempt < PDATarget::kFireAttempts; ++attempt) {
        // The remainder keeps the tile on the lot: a width of 64 gives x from 0 to 63.
        const s32 x = s32(Random::Next() % u32(width));
        const s32 y = s32(Random::Next() % u32(height));
        WorldObjectImpl* object = gObjectModule->GetObjectById(gObjectModule->GetObjectAtTile(x, y, 1));
        if (object && object->CanBurn()) {
            object->SetOnFire(fire);   // an object that burns already takes no second fire
            // True means a burnable object was found, even if it was already on fire.
            return true;
        }
    }
    return false;
}
