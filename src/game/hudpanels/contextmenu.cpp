// The context menu (see contextmenu.h).
#include "hudpanels/contextmenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interactors/interactormanager.h"
#include "material/e_rshader.h"
#include "registry/gameregistry.h"
#include "registry/objecttext.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/gameflowflags.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/dispatch/uitokens.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace {

// Holds the live panel of each player without owning it; the constructor enters it and the
// destructor takes it out.
CXMTarget*                     sPanels[CXMTarget::kPlayers] = {};
// Optional: while it is null, `StepList` uses the shifted position for player 0 in a two-player
// game.
CXMTarget::CatalogPlayerSource sCatalogPlayer = nullptr;

// The handler lists and the shader registry keep the name pointers: each player's names live here.
struct PlayerNames {
    const char* target;
    const char* exists;
    const char* callbacks[4];
    const char* localizable[4];
    // Matched by index with `kShaderTextures`, so the order counts: textshdr2 comes before
    // textshdr1, at index 3, and shares its texture with textshdr0 at index 2.
    const char* shaders[6];
    const char* icon;
};
constexpr PlayerNames kNames[CXMTarget::kPlayers] = {
    {"0CXMTarget", "0CXM_exists",
     {"0CXM_show_callback", "0CXM_hide_callback", "0CXM_hourglass_show_callback", "0CXM_hourglass_hide_callback"},
     {"0CXM_Option0", "0CXM_Option1", "0CXM_Option2", "0CXM_ObjName"},
     {"0CXM_arrow_up", "0CXM_arrow_down", "0CXM_textshdr0", "0CXM_textshdr2", "0CXM_textshdr1", "0CXM_nameshdr"},
     "0CXM_IconShader"},
    {"1CXMTarget", "1CXM_exists",
     {"1CXM_show_callback", "1CXM_hide_callback", "1CXM_hourglass_show_callback", "1CXM_hourglass_hide_callback"},
     {"1CXM_Option0", "1CXM_Option1", "1CXM_Option2", "1CXM_ObjName"},
     {"1CXM_arrow_up", "1CXM_arrow_down", "1CXM_textshdr0", "1CXM_textshdr2", "1CXM_textshdr1", "1CXM_nameshdr"},
     "1CXM_IconShader"},
};
// The textures of the six shaders above, in the same order; the backdrop's goes with them.
constexpr u32 kShaderTextures[6] = {0x90A4EAB9, 389133406, 1820843970, 1820843970, 2818310419, 2591936872};
constexpr const char* kBackdrop[CXMTarget::kPlayers] = {"0CXM_item_backdrop", "1CXM_item_backdrop"};
constexpr u32 kBackdropTexture = 3066600219;

// Top to bottom: index 0 is the choice above, 1 the current one, 2 the one below, as `SetChoices`
// fills them.
constexpr const char* kLines[CXMTarget::kShownChoices] = {"CXM_Choice0", "CXM_Choice1", "CXM_Choice2"};

// Anything but 1 becomes 0, so the result can index the two-entry tables.
s32 Valid(s32 player) { return player == 1 ? 1 : 0; }

// Takes off one leading player digit, so "1CXM_exists" and "0CXM_exists" compare alike. Null
// becomes an empty string, which lets callers pass the result straight to `strcmp`.
const char* Bare(const char* name) { return name && (name[0] == '0' || name[0] == '1') ? name + 1 : (name ? name : ""); }

bool TwoPlayers() { return gGameFlowFlags.twoPlayer != 0; }

Person* SelectedPerson(s32 player)
{
    WorldObjectImpl* selection = gGameRegistry ? gGameRegistry->GetPlayerSelection(player) : nullptr;
    return selection ? PersonFacetOf(selection) : nullptr;
}

// Collects the units one by one through `At`, as the prepared text is read by index; the temporary
// string supplies the terminator for the assignment.
RefWString FromPrepared(const PreparedWideText& text)
{
    std::u16string units;
    for (u32 i = 0; i < text.length; ++i)
        units.push_back(text.At(i));
    RefWString out;
    out = units.c_str();
    return out;
}

char16_t* WideAnswer(const RefWString& text) { return UILocalizableAnswer(text.CStr()); }

} // namespace

void CXMTarget::SetCatalogPlayerSource(CatalogPlayerSource source) { sCatalogPlayer = source; }

// Null for a player outside 0 and 1, and while that player has no panel.
CXMTarget* CXMTarget::ForPlayer(s32 player) { return player == 0 || player == 1 ? sPanels[player] : nullptr; }

// The host may be null; the places that call it test for that.
CXMTarget::CXMTarget(s32 player, CXMHost* host) : UITarget(kNames[Valid(player)].target), mPlayer(Valid(player)), mHost(host)
{
    const PlayerNames& names = kNames[mPlayer];
    RegisterUpdate(kUpdatePriority);
    RegisterGet(names.exists);
    for (const char* callback : names.callbacks)
        RegisterSet(callback);
    for (const char* text : names.localizable)
        RegisterLocalizable(text);
    // The target's name serves as the group, so the destructor can drop all these shaders in one
    // call. `StepPrompt` adds the icon to the same group.
    if (UIShaderRegistry* shaders = UIShaderRegistry::Get()) {
        for (u32 i = 0; i < 6; ++i)
            shaders->RegisterById(names.shaders[i], kShaderTextures[i], GetName(), 0);
        shaders->RegisterById(kBackdrop[mPlayer], kBackdropTexture, GetName(), 0);
    }
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreens[mPlayer], u32(mPlayer));
    // Entered last, so `ForPlayer` returns the panel once its handlers and shaders are registered.
    sPanels[mPlayer] = this;
}

CXMTarget::~CXMTarget()
{
    // If another panel for this player has been made since, the entry is that panel's and must
    // stay.
    if (sPanels[mPlayer] == this)
        sPanels[mPlayer] = nullptr;
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->UnloadScreen(kScreens[mPlayer]);
    if (UIShaderRegistry* shaders = UIShaderRegistry::Get())
        shaders->UnregisterGroup(GetName());
    UnregisterAll();
}

// ---- Variables ----

char* CXMTarget::Answer(const char* text) const
{
    const size_t length = std::strlen(text);
    char* out = static_cast<char*>(JotViewer::Alloc(u32(length + 1)));
    if (out)
        std::memcpy(out, text, length + 1);
    return out;
}

char* CXMTarget::GetVariable(const char* name)
{
    if (std::strcmp(Bare(name), "CXM_exists") == 0) {
        // `Update` does nothing until the movie has asked this once.
        mLoaded = 1;
        return Answer("loaded");
    }
    return nullptr;
}

void CXMTarget::SetVariable(const char* name, const char* value)
{
    (void)value;
    const char* bare = Bare(name);
    if (std::strcmp(bare, "CXM_show_callback") == 0) {
        // Allows the next list tween; `mShown` was set when the show began.
        mListTween = 0;
    } else if (std::strcmp(bare, "CXM_hide_callback") == 0) {
        // The list is switched off after its fade has ended, not when the fade starts. Until then
        // `mShown` stays set, which also holds back the hourglass.
        JotCommandBuilder().ReflowVisible("CXM_list", 0, u32(mPlayer));
        mShown = 0;
        mListTween = 0;
    } else if (std::strcmp(bare, "CXM_hourglass_show_callback") == 0) {
        mHourglassTween = 0;
    } else if (std::strcmp(bare, "CXM_hourglass_hide_callback") == 0) {
        JotCommandBuilder().ReflowVisible("CXM_hourglass_swf", 0, u32(mPlayer));
        // Same pattern as the list: the hourglass counts as shown until its fade has ended, and
        // then a new show may start.
        mHourglassTween = 0;
        mHourglassShown = 0;
    }
}

char16_t* CXMTarget::GetLocalizable(const char* name)
{
    const char* bare = Bare(name);
    static const RefWString kEmpty;
    if (std::strncmp(bare, "CXM_Option", 10) == 0) {
        int index = -1;
        // "CXM_Option2" is read from its eleventh character and gives 2. A missing or out-of-range
        // number answers with an empty text instead of reading past `mChoices`.
        if (std::sscanf(bare + 10, "%d", &index) == 1 && index >= 0 && index < kChoices)
            return WideAnswer(mChoices[index]);
        return WideAnswer(kEmpty);
    }
    if (std::strcmp(bare, "CXM_ObjName") == 0)
        return WideAnswer(mName);
    return WideAnswer(kEmpty);
}

// ---- Operations ----

void CXMTarget::Show()
{
    mWantedVisible = 1;
    // Turns a list opened by `StepPrompt` into an ordinary one, so the end of the prompt condition
    // no longer closes it.
    mOpenedAsPrompt = 0;
}

void CXMTarget::Hide()
{
    // A list opened as a prompt ignores this call; `StepPrompt` closes it when its condition ends.
    if (!mOpenedAsPrompt)
        mWantedVisible = 0;
}

// Compares each text and arrow with what was last sent and puts the differences into a single
// reflow. Repeating a call with the same values sends nothing, so `StepPrompt` can call it in
// successive frames.
void CXMTarget::SetChoices(const RefWString& name, const RefWString& above, const RefWString& current,
                           const RefWString& below, s32 upArrow, s32 downArrow)
{
    JotCommandBuilder reflow;
    const u32 player = u32(mPlayer);
    // Opens the reflow at the first difference, which is why the end has to test `IsOpen` before
    // closing it.
    auto begin = [&reflow] {
        if (!reflow.IsOpen())
            reflow.BeginReflow();
    };
    // A changed text: an empty one hides its line, any other shows it; the text element's font is sent
    // again so that the movie reads the new text.
    auto line = [&](RefWString& stored, const RefWString& text, const char* element, const char* textElement) {
        if (stored == text)
            return;
        begin();
        const bool empty = text.Length() == 0;
        // Stored before the reflow is closed, because the movie fetches the text itself through
        // `GetLocalizable`, which reads these members.
        stored = empty ? RefWString() : text;
        reflow.AddId(element, player);
        reflow.SetVisible(!empty);
        reflow.AddId(textElement, player);
        reflow.SetFont(kFont);
    };
    // The name's visibility and its font belong to two different elements; a choice line uses one
    // element for both.
    line(mName, name, "CXM_name", "CXM_name_text");
    const RefWString* lines[kShownChoices] = {&above, &current, &below};
    for (s32 i = 0; i < kShownChoices; ++i)
        line(mChoices[i], *lines[i], kLines[i], kLines[i]);
    // The raw values are compared, while the movie just gets zero or nonzero as hidden or visible.
    if (upArrow != mUpArrow) {
        begin();
        mUpArrow = upArrow;
        reflow.AddId("CXM_arrow_up", player);
        reflow.SetVisible(upArrow != 0);
        if (mHost)
            mHost->SetNoticeArrowUp(mPlayer, upArrow);
    }
    if (downArrow != mDownArrow) {
        begin();
        mDownArrow = downArrow;
        reflow.AddId("CXM_arrow_down", player);
        reflow.SetVisible(downArrow != 0);
    }
    if (reflow.IsOpen())
        reflow.EndReflow();
}

void CXMTarget::SetIconVisible(s32 visible)
{
    if (visible == mIconVisible)
        return;
    mIconVisible = visible;
    // While the list is hidden the value is just remembered; `StepList` sends it when the list
    // opens.
    if (!mShown)
        return;
    JotCommandBuilder reflow;
    reflow.BeginReflow();
    reflow.AddId("CXM_IconShader", u32(mPlayer));
    reflow.SetVisible(visible != 0);
    reflow.AddId("CXM_item_backdrop", u32(mPlayer));
    reflow.SetVisible(visible != 0);
    reflow.EndReflow();
}

// ---- Per frame ----

void CXMTarget::Update()
{
    if (!mLoaded)
        return;
    // The list goes first, so a prompt that `StepPrompt` opens in this frame starts to show in the
    // next, with its texts and icon already set. The hourglass goes last and sees the list's state
    // of this frame.
    StepList();
    StepPrompt();
    StepHourglass();
}

// Moves the list towards `mWantedVisible`, one tween at a time. A wish that changes during a tween
// is handled after its callback arrives.
void CXMTarget::StepList()
{
    if (mListTween)
        return;
    const u32 player = u32(mPlayer);
    if (mWantedVisible && !mShown) {
        JotCommandBuilder reflow;
        reflow.BeginReflow();
        // The element must be visible before its alpha is raised, so the reflow precedes the
        // tween.
        reflow.AddId("CXM_list", player);
        reflow.SetVisible(true);
        // Player 0's list is shifted in a two-player game, unless the catalog source reports
        // player 0, in which case it sits at x 0. The choice is made each time the list opens.
        if (mPlayer == 0 && TwoPlayers())
            reflow.SetX(sCatalogPlayer && sCatalogPlayer() == 0 ? 0 : kSecondPlayerShift);
        reflow.AddId("CXM_IconShader", player);
        reflow.SetVisible(mIconVisible != 0);
        reflow.AddId("CXM_item_backdrop", player);
        reflow.SetVisible(mIconVisible != 0);
        reflow.EndReflow();
        JotCommandBuilder tween;
        tween.BeginTween("CXM_list", kShowDuration, 0, "CXM_show_callback", player);
        tween.SetAlpha(255);
        tween.EndTween();
        // Set together with the tween flag, at the start of the show; the hide branch leaves it
        // set for the callback to clear.
        mShown = 1;
        mListTween = 1;
        if (mHost)
            mHost->SetModeArrows(mPlayer, 1);
    } else if (!mWantedVisible && mShown) {
        JotCommandBuilder tween;
        tween.BeginTween("CXM_list", kHideDuration, 0, "CXM_hide_callback", player);
        tween.SetAlpha(0);
        tween.EndTween();
        mListTween = 1;
        if (mHost)
            mHost->SetModeArrows(mPlayer, 0);
    }
}

// Opens the list by itself to name the selected person's target, and closes it again when the
// condition ends. `mOpenedAsPrompt` tells such a list from one opened by `Show`.
void CXMTarget::StepPrompt()
{
    Person* person = SelectedPerson(mPlayer);
    InteractorManager* tools = InteractorManager::Instance();
    // Needs a selected person with no running action, a target that exists or is usable, and the
    // direct tool as the player's active one.
    const bool prompt = person && person->HasNoRunningAction() && (person->HasTargetObject() || person->IsTargetUsable())
                        && tools && tools->GetActiveKind(mPlayer) == kDirectToolKind;
    // Once the list is on screen its name and icon are not refreshed, and a list opened by `Show`
    // is not taken over.
    if (prompt && mShown)
        return;
    if (!prompt) {
        // Closes just what this method opened; a list from `Show` stays.
        if (mOpenedAsPrompt)
            mWantedVisible = 0;
        return;
    }
    mWantedVisible = 1;
    mOpenedAsPrompt = 1;
    RefWString name;
    RefWString more;
    if (gGameRegistry)
        gGameRegistry->GetUIString(more, "csm_more");
    // Stays in force when the target record has id 0, the object is not found or it has no type;
    // the name is then empty and its line hidden.
    u32 iconId = kBlankIcon;
    ERShader* thumbnail = nullptr;
    const s16 id = person->GetTargetRecord().objectId;
    WorldObjectImpl* target = id != 0 && gObjectModule ? gObjectModule->GetObjectById(id) : nullptr;
    if (ObjectType* type = target ? target->GetObjectType() : nullptr) {
        if (target->IsPerson())
            name = type->GetNameString();
        else
            name = FromPrepared(type->GetCatalogExtraText());
        // The marker's own icon, a person's thumbnail, or the catalogue icon of the object's definition.
        iconId = ObjectText::GetIconId(target, &thumbnail);
        // An id of 0 counts as no icon unless a thumbnail was delivered, which needs no id.
        if (iconId == 0 && !thumbnail)
            iconId = kBlankIcon;
    }
    if (UIShaderRegistry* shaders = UIShaderRegistry::Get()) {
        if (thumbnail)
            shaders->RegisterResource(kNames[mPlayer].icon, thumbnail, GetName(), 0);
        else
            shaders->RegisterById(kNames[mPlayer].icon, iconId, GetName(), 0);
    }
    // Released after the registration above, which still needs the resource.
    if (thumbnail)
        thumbnail->Release();
    // The target's name goes on the name line and the "more" text on the middle line; both
    // neighbours and arrows are off.
    SetChoices(name, RefWString(), more, RefWString(), 0, 0);
}

// Shows the hourglass while the selected person waits and the list is not on screen.
void CXMTarget::StepHourglass()
{
    Person* person = SelectedPerson(mPlayer);
    // Worked out before the tween test, so the wish stays current during a tween and is acted on
    // when it ends. Either the state code or the wait record's mode counts as waiting.
    mHourglassWanted = !mShown && person
                       && (person->GetStateCode() == kWaitingState || person->GetWaitRecord().mode == kWaitingMode);
    if (mHourglassTween)
        return;
    const u32 player = u32(mPlayer);
    if (mHourglassWanted && !mHourglassShown) {
        JotCommandBuilder tween;
        tween.BeginTween("CXM_hourglass_swf", kHideDuration, 0, "CXM_hourglass_show_callback", player);
        tween.SetAlpha(255);
        tween.EndTween();
        JotCommandBuilder().ReflowVisible("CXM_hourglass_swf", 1, player);
        // Unlike the list, the hourglass does not consult the catalog source: for player 0 it is
        // shifted in every two-player game. The x goes to a different element from the one that
        // fades.
        if (mPlayer == 0 && TwoPlayers()) {
            JotCommandBuilder reflow;
            reflow.BeginReflow();
            reflow.AddId("CXM_hourglass", player);
            reflow.SetX(kSecondPlayerShift);
            reflow.EndReflow();
        }
        mHourglassShown = 1;
        mHourglassTween = 1;
    } else if (!mHourglassWanted && mHourglassShown) {
        // `mHourglassShown` is left set here; the callback clears it once the element has been
        // switched off.
        JotCommandBuilder tween;
        tween.BeginTween("CXM_hourglass_swf", kHideDuration, 0, "CXM_hourglass_hide_callback", player);
        tween.SetAlpha(0);
        tween.EndTween();
        mHourglassTween = 1;
    }
}
