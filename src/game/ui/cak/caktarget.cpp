// The create-a-character screen: construction, UI variables, the frame, drawing, committing and shutdown
// (see ui/cak/caktarget.h; the navigation and actions are in caktarget_navigation.cpp).
#include "ui/cak/caktarget.h"

#include <cstdlib>
#include <cstring>

#include "graphics/e_renderer.h"
#include "kin/kin.h"
#include "description/grandparenttable.h"
#include "memory/e_heap.h"
#include "registry/gameregistry.h"
#include "simulator/core/nghresfile.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"
#include "ui/cak/cakanswers.h"
#include "ui/cak/cakshell.h"
#include "ui/cak/caksubscreens.h"
#include "ui/cak/k2ytarget.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "loading/loadingscreen.h"
#include "ui/framework/targets/uisoundregistry.h"

namespace {

constexpr s32 kMusicMode = 4;
constexpr s32 kMemSourceCak = 2;
// The lot of mode 0, and the fallback of the other modes when CAK_lotnumber is 0 and no
// neighbourhood file is open.
constexpr s32 kDefaultLot = 9;
constexpr s32 kLoadingScreenKind = 4;
constexpr s32 kShutdownLoadingScreenKind = 5;
// Marks an empty entry of buttonFilter. A popped entry goes back to this value, so BeginShutdown
// and the destructor never pop the same filter twice.
constexpr u32 kNoFilter = 0;

// These are registered under the group kName, which lets the destructor withdraw them together
// with one UnregisterGroup call.
const struct {
    const char* name;
    u32         id;
} kScreenSounds[] = {
    {"CAK_PANEL_SCROLL", 0x93914889}, {"CAK_SELECT", 0xE5C52C1A}, {"CAK_BROWSE", 0xD2EA5CE5},
    {"CAK_CHANGE", 0xEE6038FA},       {"CAK_CLOSE", 0xF5AD110C},  {"CAK_ENTER_MORPH", 0x7EBEF3AE},
    {"CAK_MORPH", 0x194A1FDE},        {"CAK_OPEN", 0x6BBC4ACB},   {"CAK_ERROR", 0x3804219F},
};

// The lists keep a registered name by its address.
constexpr const char* kSubselectNames[] = {"CAK_SubselectName0", "CAK_SubselectName1", "CAK_SubselectName2",
                                           "CAK_SubselectName3", "CAK_SubselectName4", "CAK_SubselectName5",
                                           "CAK_SubselectName6", "CAK_SubselectName7"};
// The length of the prefix without its terminator, 4 + 9 + 4 characters. GetLocalizable compares
// this many and reads the option number from what follows, so the two must change together.
constexpr u32 kSubselectPrefix = 17;   // "CAK_SubselectName"

// A null answer means that the screen has no title, which GetLocalizable turns into an empty text.
const char* TitleKey(s32 screen)
{
    switch (screen) {
    case 3: return "cak_genetics";
    case 4: return "cak_main";
    case 5: return "cak_body";
    case 6: return "cak_title_bodymorph";
    case 8: return "cak_title_headmorph";
    case 9: return "cak_title_tattoo_area";
    case 10: return "cak_title_fashion";
    case 11: return "cak_title_accessories";
    case 12: return "cak_title_torso";
    case 13: return "cak_title_head_acc";
    case 14: return "cak_title_bottoms";
    case 16: return "cak_title_select_item";
    case 17: return "cak_title_fashion_design";
    case 20: return "cak_title_aspirations";
    case 21: return "cak_title_personality";
    case 23: return "cak_title_name";
    case 24: return "cak_family_title";
    default: return nullptr;
    }
}

// Copies a text into a fixed buffer of `units` units, always terminated, the rest cleared.
void CopyUnits(char16_t* out, u32 units, const char16_t* text)
{
    // The index carries over from the copy to the clearing loop. With 4 units and the text
    // "abcdef" the copy stops at n = 3 after "abc", and the second loop writes the terminator
    // there. A null text clears the whole buffer.
    u32 n = 0;
    for (; text && n + 1 < units && text[n]; ++n)
        out[n] = text[n];
    for (; n < units; ++n)
        out[n] = 0;
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------------

CAKTarget::CAKTarget(u32 developmentEntry) : UITarget(kName)
{
    EHeap::ConsolidateAll();
    EHeap::AdvanceEpoch();

    RegisterLocalizable("CAK_ScreenTitle");
    for (const char* name : kSubselectNames)
        RegisterLocalizable(name);
    RegisterLocalizable("CAK_done");
    for (const char* name : {"CAK_previousOptNum", "CAK_transition_ready", "CAK_exists"})
        RegisterGet(name);
    for (const char* name : {"CAK_nav", "CAK_subnav", "CAK_gender", "CAK_loadingscreen", "CAK_tattoolocation",
                             "CAK_drawstore"})
        RegisterSet(name);
    if (registered && soundRegistry)
        for (const auto& sound : kScreenSounds)
            soundRegistry->Register(sound.name, sound.id, kName);
    RegisterUpdate(kUpdatePriority);

    prompt.name = kName;
    CreateSubScreens(developmentEntry);
}

// Builds the screen in a fixed order: the sub-screens, the mode and lot, the input filter, the
// listeners, and only then the slots. A developmentEntry other than 0 leaves out the light rig and
// the portrait textures; Update and Render then skip the 3D scene, and kLoaded stays unset, so
// "CAK_exists" answers an empty text.
void CAKTarget::CreateSubScreens(u32 developmentEntry)
{
    EKin::FreeCachedBodies();
    if (developmentEntry == 0)
        lightRig = std::make_unique<CakLightRigDefault>();   // the mode is 0 here, one of 0..3
    genetics = std::make_unique<CGETarget>(this);
    if (developmentEntry == 0)
        genetics->LoadPortraitTextures();
    morph = std::make_unique<CAKMorphTarget>(this);
    body = std::make_unique<CAKBodyTarget>(this);
    selection = std::make_unique<CAKSelectionTarget>(this);
    misc = std::make_unique<CAKMiscTarget>(this);
    fashion = std::make_unique<CAKFashionTarget>(this);
    personal = std::make_unique<CAKPersonalTarget>(this);
    tattoo = std::make_unique<CAKTattooTarget>(this);
    roommate = std::make_unique<CAKRoommateTarget>(this);
    // The developer description editor is not built yet: the developer options make nothing here.
    keyboard = std::make_unique<K2YTarget>();

    const s32 mode = UIDB::GetInt("CAK_mode");
    dispatcher.SetMode(mode);
    if (CakShell::Hooks().setCakMode)
        CakShell::Hooks().setCakMode(mode);

    s32 lot = kDefaultLot;
    // Outside mode 0 the UI variable wins, and 0 there means that no lot was given. In mode 1 with
    // the variable at 0 the current house of the open neighbourhood file is taken, or lot 9 when
    // no file is open.
    if (mode != 0) {
        lot = UIDB::GetInt("CAK_lotnumber");
        if (lot == 0)
            lot = mode >= 1 && mode <= 5 && gNghResFile ? s32(gNghResFile->GetCurrentHouse()) : kDefaultLot;
    }
    if (CakShell::Hooks().setLotNumber)
        CakShell::Hooks().setLotNumber(lot);

    playerNumber = UIDB::GetInt("PlayerNumber");
    dispatcher.SetEditingPlayer(playerNumber);
    // Only player number 1 uses the second entry; any other value falls back to player 0, which
    // keeps the index inside buttonFilter.
    const u32 filterPlayer = playerNumber == 1 ? 1 : 0;
    buttonFilter[filterPlayer] = UIButtonFilter::PushClaimAll(filterPlayer, kName);
    dispatcher.SetPlayerObject(&buttonFilter[0], 0);
    dispatcher.SetPlayerObject(&buttonFilter[1], 1);

    if (gSoundController)
        gSoundController->SetMusicMode(kMusicMode);
    UIDB::SetInt("MEM_source", kMemSourceCak);

    // Must run before the first SelectSlot, which returns without doing anything until
    // kListenersRegistered is set.
    RegisterListeners();
    currentSlot = 0;
    familyName[0] = 0;

    HouseholdCreationRecord* record = CakShell::Record();
    if (mode == 3) {
        // Runs from the highest slot down so that the lowest used slot is selected last and stays
        // current. With slots 0 and 2 in use, slot 2 is selected first, then slot 0, and both keep
        // their bit in flags.
        for (s32 slot = kSlots - 1; slot >= 0; --slot) {
            flags &= ~(1u << slot);
            if (record && record->slots[slot].used)
                SelectSlot(slot);
        }
        // An empty name in the record leaves familyName empty, and CommitHousehold then falls back
        // to a member's last name.
        if (record && record->hasFamilyName && record->familyName[0])
            CopyUnits(familyName, kFamilyNameUnits, record->familyName);
    } else {
        flags &= ~1u;
        SelectSlot(0);
    }
    // All four previews get the dispatcher, not just the selected one, because mode 3 updates and
    // draws every one of them.
    for (s32 slot = 0; slot < kSlots; ++slot) {
        previews[slot].slot = slot;
        previews[slot].SetOwner(&dispatcher);
    }

    if (mode == 0) {
        const char* keys[] = {"default_player1_first_name", "default_player1_last_name",
                              "default_player2_first_name", "default_player2_last_name"};
        const char* names[] = {"Player1FirstName", "Player1LastName", "Player2FirstName", "Player2LastName"};
        for (u32 i = 0; i < 4; ++i) {
            RefWString text;
            CakAnswers::UIText(keys[i], text);
            // A key whose text comes back empty still sets its variable, so no name from an
            // earlier visit stays behind.
            UIDB::SetString(names[i], text.Length() ? text.CStr() : u"");
        }
        UIDB::SetInt("CAK_gender", 0);
        if (developmentEntry != 0) {
            // The description exists here because SelectSlot(0) above has already set the edit
            // record.
            dispatcher.Post(CakEventInitKin(*Current()));
            return;
        }
    } else if (mode == 1 || mode == 3) {
        // Takes the gender from the description that SelectSlot has loaded, so that labels
        // depending on CAK_gender match the person being edited.
        UIDB::SetInt("CAK_gender", Current()->isMale != 0 ? 1 : 0);
    }
    if (developmentEntry == 0)
        flags |= kLoaded;
}

// The dispatcher is given plain pointers to objects this screen owns, so UnregisterListeners has
// to run before any of them is deleted. The flag makes a second call harmless, as no listener is
// then added twice.
void CAKTarget::RegisterListeners()
{
    if (flags & kListenersRegistered)
        return;
    flags |= kListenersRegistered;
    dispatcher.SetPreviewScene(lightRig.get());
    dispatcher.SetModeOwner(this);
    if (lightRig)
        dispatcher.AddListener(lightRig.get());
    dispatcher.AddListener(this);
    for (CakListener* screen : std::initializer_list<CakListener*>{genetics.get(), morph.get(), body.get(),
                                                                   selection.get(), misc.get(), fashion.get(),
                                                                   personal.get(), tattoo.get(), roommate.get()})
        dispatcher.AddListener(screen);
    dispatcher.AddListener(keyboard.get());
    StartDescriptionEditor();
}

// Makes the developer editor only when the game options select a mode for it and none exists yet.
// The services are installed before the editor is made and its mode set, since starting a mode
// reads the tables they supply.
void CAKTarget::StartDescriptionEditor()
{
    const GameOptions& options = gTheGameRegistry.GetOptions();
    const s32 mode = CakDevEditor::ModeForOptions(options.enable_npc_editing, options.enable_grandparent_editing,
                                                  options.enable_costumes_editing);
    if (mode == CakDevEditor::kOff || descriptionEditor)
        return;
    CakDevServices services;
    services.grandparents = [] {
        // Being static, the table outlives this screen, so the pointer handed out stays valid and
        // a later visit gets the same table.
        static GrandparentTable table;   // the editor's own copy, read when the mode starts
        return &table;
    };
    services.costumes = [] { return gTheGameRegistry.GetCostumeTable(); };
    services.playSound = [](u32 soundId) {
        if (UISoundRegistry* sounds = UISoundRegistry::Get())
            sounds->Play(soundId);
    };
    CakDevEditor::SetServices(services);
    descriptionEditor = std::make_unique<CakDevEditor>();
    dispatcher.AddListener(descriptionEditor.get());
    descriptionEditor->SetMode(mode);
}

void CAKTarget::UnregisterListeners()
{
    // Just one slot's editor and preview are registered at a time, and only while kSlotSelected is
    // set, so there is one pair at most to remove.
    if (flags & kSlotSelected) {
        dispatcher.RemoveListener(&previews[currentSlot]);
        dispatcher.RemoveListener(&editors[currentSlot]);
    }
    for (CakListener* screen : std::initializer_list<CakListener*>{keyboard.get(), roommate.get(), tattoo.get(),
                                                                   personal.get(), fashion.get(), misc.get(),
                                                                   selection.get(), body.get(), morph.get(),
                                                                   genetics.get()})
        if (screen)
            dispatcher.RemoveListener(screen);
    dispatcher.RemoveListener(this);
    if (lightRig)
        dispatcher.RemoveListener(lightRig.get());
    // Clears the dispatcher's pointers to the current editor, the preview and the light rig, which
    // would otherwise dangle once the screen is gone.
    dispatcher.SetEditRecord(nullptr);
    dispatcher.SetPreview(nullptr);
    dispatcher.SetPreviewScene(nullptr);
    // With kListenersRegistered cleared, a later SelectSlot does nothing and cannot register a
    // slot again during the teardown.
    flags &= ~(kListenersRegistered | kSlotSelected);
}

// Call only after UnregisterListeners, as the dispatcher would otherwise keep pointers to deleted
// sub-screens.
void CAKTarget::DeleteSubScreens()
{
    genetics.reset();
    morph.reset();
    body.reset();
    selection.reset();
    misc.reset();
    fashion.reset();
    personal.reset();
    tattoo.reset();
    roommate.reset();
    keyboard.reset();
    descriptionEditor.reset();
    lightRig.reset();
}

CAKTarget::~CAKTarget()
{
    // The owner deletes the screen once ContinueShutdown has answered true; a screen deleted before that
    // (a state torn down early) does the teardown step once here. Nothing pumps the player any more, so the
    // screen's removal is not waited for.
    if (!teardownDone) {
        teardownDone = 1;
        UnregisterListeners();
        DeleteSubScreens();
        // BeginShutdown pops the filters itself, so they are popped here only when it never ran.
        if (!shutdownBegun)
            for (u32 player = 0; player < 2; ++player)
                if (buttonFilter[player] != kNoFilter) {
                    UIButtonFilter::Pop(player, buttonFilter[player]);
                    buttonFilter[player] = kNoFilter;
                }
    }
    if (registered && soundRegistry)
        soundRegistry->UnregisterGroup(kName);
    UnregisterAll();
    // The prompt is a member of this object, so a dialog that still holds it must be hidden before
    // the member is destroyed.
    if (prompt.selectionCallback.object == this) {
        if (UIDialogScreen* screen = UIDialogScreen::Get(); screen && screen->Holds(&prompt))
            screen->HideDialog();
    }
    EHeap::ConsolidateAll();
    EHeap::AdvanceEpoch();
}

// ---- Slots ------------------------------------------------------------------------------------------------

void CAKTarget::SelectSlot(s32 slot)
{
    // Makes a slot the one being edited by swapping its editor and preview in for the old pair. An
    // index outside 0..3 or the slot already selected changes nothing; kSlotSelected is tested as
    // well because currentSlot is 0 before any slot has been chosen.
    if (!(flags & kListenersRegistered) || slot < 0 || slot >= kSlots)
        return;
    if ((flags & kSlotSelected) && slot == currentSlot)
        return;
    if (flags & kSlotSelected) {
        dispatcher.RemoveListener(&previews[currentSlot]);
        dispatcher.RemoveListener(&editors[currentSlot]);
    }
    dispatcher.AddListener(&editors[slot]);
    dispatcher.AddListener(&previews[slot]);
    dispatcher.SetEditRecord(&editors[slot]);
    dispatcher.SetPreview(&previews[slot]);
    previews[currentSlot].SetOwner(&dispatcher);
    previews[slot].SetOwner(&dispatcher);
    const s32 mode = GetMode();
    HouseholdCreationRecord* record = CakShell::Record();
    // Only modes 1 and 3 load the slot from the record. The event is posted after the swap above,
    // so it reaches the new slot's editor and not the old one's.
    if ((mode == 3 || mode == 1) && record) {
        dispatcher.Post(CakEventInitKin(record->slots[slot].description));
        if (mode == 3)
            previews[slot].RebuildBody();
        // Bits 0 to 3 of flags mark the slots in use; CommitHousehold goes by them when it decides
        // which members to write.
        flags |= 1u << slot;
    }
    currentSlot = slot;
    flags |= kSlotSelected;
}

void CAKTarget::RebuildSlotBody() { previews[currentSlot].RebuildBody(); }

void CAKTarget::ResetUsedPreviewFades()
{
    for (s32 slot = 0; slot < kSlots; ++slot)
        if (flags & (1u << slot))
            previews[slot].fade = 0.0f;
}

// ---- UI variables -------------------------------------------------------------------------------------------

s32 CAKTarget::PopOptionHistory()
{
    if (optionHistory.empty())
        return -2;
    const s32 value = optionHistory.back();
    optionHistory.pop_back();
    return value;
}

char* CAKTarget::GetVariable(const char* name)
{
    const char* bare = CakAnswers::SkipDigit(name);
    if (std::strcmp(bare, "CAK_previousOptNum") == 0) {
        // Reading this variable changes state: each read takes the newest entry off the history,
        // so one step back must read it once. Screens 16 and 17 answer "0" and leave the history
        // as it is.
        if (currentScreen == 16 || currentScreen == 17 || optionHistory.empty())
            return CakAnswers::Text("0");
        const s32 value = PopOptionHistory();
        if (value != -1)
            return CakAnswers::Number(value);
        // An entry of -1 stands for no stored option. Screen 13 then answers a default that
        // depends on the mode, and other screens answer an empty text.
        if (currentScreen == 13)
            return CakAnswers::Text(GetMode() == 1 || GetMode() == 5 ? "0" : "1");
        return CakAnswers::Text("");
    }
    if (std::strcmp(bare, "CAK_transition_ready") == 0)
        return CakAnswers::Text(dispatcher.IsPreviewSettled() ? "1" : "0");
    if (std::strcmp(bare, "CAK_exists") == 0)
        return CakAnswers::Text(flags & kLoaded ? "loaded" : "");
    return CakAnswers::Text("");
}

void CAKTarget::SetVariable(const char* name, const char* value)
{
    const char* bare = CakAnswers::SkipDigit(name);
    if (std::strcmp(bare, "CAK_nav") == 0)
        OnNav(value);
    else if (std::strcmp(bare, "CAK_subnav") == 0)
        OnSubnav(value);
    else if (std::strcmp(bare, "CAK_gender") == 0)
        OnGender();
    else if (std::strcmp(bare, "CAK_loadingscreen") == 0)
        OnLoadingScreen(value);
}

const CakSubScreen* CAKTarget::LabelOwner(s32 screen) const
{
    // The first sub-screen that owns the screen wins. The null test lets this run after
    // DeleteSubScreens, when it finds no owner and the labels come out empty.
    for (const CakSubScreen* sub : std::initializer_list<const CakSubScreen*>{
             genetics.get(), misc.get(), body.get(), morph.get(), tattoo.get(), fashion.get(), personal.get(),
             roommate.get(), selection.get()})
        if (sub && sub->Owns(screen))
            return sub;
    return nullptr;
}

char16_t* CAKTarget::GetLocalizable(const char* name)
{
    const char* bare = CakAnswers::SkipDigit(name);
    if (std::strcmp(bare, "CAK_ScreenTitle") == 0) {
        const char* key = TitleKey(currentScreen);
        return key ? CakAnswers::Localized(key) : CakAnswers::Wide(u"");
    }
    if (std::strcmp(bare, "CAK_done") == 0)
        return CakAnswers::Localized("cak_done");
    if (std::strncmp(bare, "CAK_SubselectName", kSubselectPrefix) == 0) {
        // Only options 0..7 have labels; any other number (or none) answers an empty text.
        const char* digits = bare + kSubselectPrefix;
        char* end = nullptr;
        const long option = std::strtol(digits, &end, 10);
        const CakSubScreen* owner = LabelOwner(currentScreen);
        const char* key = nullptr;
        // The whole rest of the name must be a number: "CAK_SubselectName3" asks for option 3,
        // while "CAK_SubselectName" and "CAK_SubselectName3x" fail the test and answer an empty
        // text.
        if (owner && end != digits && *end == 0 && option >= 0 && option <= 7)
            key = owner->OptionLabelKey(currentScreen, s32(option));
        return key ? CakAnswers::Localized(key) : CakAnswers::Wide(u"");
    }
    return CakAnswers::Wide(u"");
}

// Toggles the gender whatever value was set: 1 becomes 0 and anything else becomes 1. The
// description is not touched here; Update posts the change when the countdown has run.
void CAKTarget::OnGender()
{
    const s32 male = UIDB::GetInt("CAK_gender") == 1 ? 0 : 1;
    flags = (flags & ~kGenderMale) | (male ? kGenderMale : 0) | kGenderPending;
    // The first Update lowers this to 1 and the second posts the events. Another toggle in between
    // starts again at 2, so only the last gender chosen is posted.
    genderCountdown = 2;
    UIDB::SetInt("CAK_gender", male);
}

void CAKTarget::OnLoadingScreen(const char* value)
{
    // In a two-player game, player 0 in mode 0 neither hides the UI layer nor asks for the loading
    // screen.
    if (GetMode() == 0 && playerNumber == 0 && gGameFlowFlags.twoPlayer != 0)
        return;
    // A missing value counts as 0, and 0 also asks the shell to clear the house preview.
    const s32 v = value ? std::atoi(value) : 0;
    if (CakShell::Hooks().hideUILayer)
        CakShell::Hooks().hideUILayer(v == 0);
    LoadingScreen::Request(kLoadingScreenKind);
}

// ---- The frame and drawing ------------------------------------------------------------------------------

void CAKTarget::Update()
{
    // The stage asks the resource sets for its level and models: on the Application thread, at the first
    // frame, not on the worker that constructs the screen.
    if (lightRig && !lightRigStarted) {
        lightRigStarted = 1;
        lightRig->Start();
    }
    if (lightRig) {
        lightRig->Update(sFrameTime);
        // Mode 3 shows the whole household, so all four previews advance; in the other modes only
        // the current slot's does.
        if (GetMode() == 3)
            for (CakPreviewScene& preview : previews)
                preview.Update(sFrameTime);
        else
            previews[currentSlot].Update(sFrameTime);
        if (genetics)
            genetics->Update();
    }
    if (genderCountdown == 1) {
        // The store event goes out before the reset event, so listeners can keep the present
        // person before the other gender replaces it.
        dispatcher.Post(CakEventStoreKin());
        dispatcher.Post(CakEventResetKin(flags & kGenderMale ? 1 : 0));
        flags &= ~kGenderPending;
    }
    if (genderCountdown > 0)
        --genderCountdown;
    if (descriptionEditor)
        descriptionEditor->Update(sFrameTime);
}

void CAKTarget::Render(ERenderDevice* renderer)
{
    // Without a light rig nothing is drawn, the developer editor included.
    if (!lightRig)
        return;
    lightRig->Draw(renderer);
    if (GetMode() == 3) {
        for (CakPreviewScene& preview : previews)
            preview.Draw(renderer);
        if (roommate)
            roommate->Render(renderer);
    } else {
        previews[currentSlot].Draw(renderer);
        if (gTheGameRegistry.GetOptions().enable_cak_extra_debug_info)
            previews[currentSlot].DrawDebugPage(renderer);
    }
    if (descriptionEditor && (flags & (1u << currentSlot)))
        previews[currentSlot].DrawEditorOverlay(renderer);
    if (genetics && IsGeneticsFocus())
        genetics->Render(renderer);
    if (descriptionEditor)
        descriptionEditor->Draw(renderer);
}

// Focus 2 to 8 is the genetics range, and the wide view is everything outside it. The two tests
// are not opposites: in mode 5 with focus 4 both answer false, and in mode 3 both do for any
// focus.
bool CAKTarget::IsWideFocus() const
{
    const s32 focus = GetFocus();
    return GetMode() != 3 && (focus < 2 || focus > 8);
}

bool CAKTarget::IsGeneticsFocus() const
{
    const s32 focus = GetFocus();
    return GetMode() != 3 && GetMode() != 5 && focus >= 2 && focus <= 8;
}

// One bit per slot: 0xF for all four in mode 3, otherwise the current slot's bit, so slot 2 gives
// 4. The mask keeps the shift within 0..3.
u32 CAKTarget::GetShownPreviews() const { return GetMode() == 3 ? 0xFu : 1u << (currentSlot & 3); }

// ---- Committing -----------------------------------------------------------------------------------------

void CAKTarget::CommitSlot(s32 slot)
{
    HouseholdCreationRecord* record = CakShell::Record();
    if (!record || slot < 0 || slot >= kSlots)
        return;
    HouseholdCreationRecord::Slot& out = record->slots[slot];
    out.used = 1;
    const KinDescription& kin = editors[slot].GetWorking();
    out.description = kin;
    const s32 mode = GetMode();
    // Other modes leave the record's personality values and aspiration as they were, although the
    // description copied above carries its own. A personality byte of 7 is stored as 700.
    if (mode == 0 || mode == 3) {
        // The description's bytes are outgoing, nice, playful, neat, active.
        out.outgoing = u16(kin.personality[0] * 100);
        out.nice = u16(kin.personality[1] * 100);
        out.playful = u16(kin.personality[2] * 100);
        out.neat = u16(kin.personality[3] * 100);
        out.active = u16(kin.personality[4] * 100);
        out.aspiration = kin.aspiration;
    }
    // The record keeps only the portrait's size and depth. When no portrait is made the earlier
    // entry stays.
    if (previews[slot].MakePortrait(kPortraitSize, kPortraitSize, kPortraitBits))
        out.portrait = CakPortrait{kPortraitSize, kPortraitSize, kPortraitBits};
    if (mode != 3 && out.existingPerson != 0 && CakShell::Hooks().updateExistingPerson) {
        // The second player of a two-player game edits in slot 0 too, so the slot alone would name
        // the wrong player; in every other case the slot number is the player index.
        const s32 player = slot == 0 && playerNumber == 1 && gGameFlowFlags.twoPlayer != 0 ? 1 : slot;
        CakShell::Hooks().updateExistingPerson(out.existingPerson, slot == 0 ? 1u : 0u, slot, player);
    }
}

// Writes the edited people to the record and has the shell save them. Modes other than 3 commit
// slot 0 alone; mode 3 commits each slot in use and then has the household created. The answer is
// false only in mode 3 with no slot in use.
bool CAKTarget::CommitHousehold()
{
    // With this source nothing is committed or saved, yet the answer is still true.
    if (UIDB::GetInt("MEM_source") == 5)
        return true;
    const CakShellHooks& shell = CakShell::Hooks();
    if (GetMode() != 3) {
        CommitSlot(0);
        previews[0].MakePlayerPortraits(playerNumber);
        if (shell.saveNeighborhood)
            shell.saveNeighborhood();
        return true;
    }
    HouseholdCreationRecord* record = CakShell::Record();
    s32 lowest = -1;
    for (s32 slot = 0; slot < kSlots; ++slot) {
        if (flags & (1u << slot)) {
            CommitSlot(slot);
            if (lowest < 0)
                lowest = slot;
        } else if (record) {
            // Clears what an earlier commit may have left, so a member who has since been removed
            // is not built into the household.
            record->slots[slot].used = 0;
        }
    }
    if (lowest < 0)
        return false;
    if (record && record->hasFamilyName) {
        // Bounded by the record's own buffer, which is smaller than the screen's.
        const char16_t* name = familyName[0] ? familyName : record->slots[lowest].description.lastName;
        CopyUnits(record->familyName, HouseholdCreationRecord::kFamilyNameUnits, name);
    }
    // The neighbourhood is saved only when the household was really created; a missing hook or a
    // failed creation skips the save.
    if (shell.createHousehold && shell.createHousehold() && shell.saveNeighborhood)
        shell.saveNeighborhood();
    return true;
}

// ---- Shutdown -------------------------------------------------------------------------------------------

void CAKTarget::BeginShutdown()
{
    if (shutdownBegun)
        return;
    // Set first, so that a repeated call does nothing and the destructor knows that the filters
    // are already popped.
    shutdownBegun = 1;
    for (u32 player = 0; player < 2; ++player)
        if (buttonFilter[player] != kNoFilter) {
            UIButtonFilter::Pop(player, buttonFilter[player]);
            buttonFilter[player] = kNoFilter;
        }
    LoadingScreen::Request(kShutdownLoadingScreenKind);
    if (gRenderer) {
        gRenderer->SetEnvironment(0.0f, 0.0f, 0.0f, 0.0f);
        gRenderer->SetLightParams(0.0f, 0.0f, 1.0f, 0.15f);
    }
}

bool CAKTarget::ContinueShutdown()
{
    // While the host's movie is not ready the screens cannot be told to go (no host: nothing to wait for).
    const JotViewer* host = JotViewer::Get();
    if (host && !host->movieLoaded)
        return false;
    // The first call that finds the movie ready does the teardown and answers false, so at least
    // one more call is needed. The listeners are removed before the sub-screens are deleted, and
    // teardownDone keeps the destructor from repeating both steps.
    if (!teardownDone) {
        teardownDone = 1;
        UnregisterListeners();
        DeleteSubScreens();
        CloseCurrentScreen();
        return false;
    }
    UIScreenManager* screens = UIScreenManager::Get();
    // Later calls wait here until the screen manager reports the closing screen as gone. With no
    // closing screen or no manager there is nothing to wait for and the answer is true at once.
    if (closingScreen != 0 && screens && screens->IsScreenOpen(closingScreen))
        return false;
    closingScreen = 0;
    return true;
}
