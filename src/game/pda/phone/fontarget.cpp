// The handheld's phone (see fontarget.h).
#include "pda/phone/fontarget.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hudpanels/panelsupport.h"
#include "registry/gameregistry.h"
#include "simulator/action.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/world/objectmodule.h"
#include "text/e_scan.h"
#include "ui/base/uidb.h"
#include "ui/framework/dialogs/dialoganswers.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/targets/uisoundregistry.h"

namespace {

constexpr const char* kName = "FONTarget";

struct SoundName {
    const char* name;
    u32         id;
};
constexpr SoundName kSounds[] = {
    {"FON_UI_PDA_BROWSE_SAMPLE", 0x6a7a1517},
    {"FON_UI_ERROR_SAMPLE", 0x3804219f},
    {"FON_UI_SELECT_SAMPLE", 0x374bdcea},
    {"FON_UI_CLOSE_SAMPLE", 0x76d81c2a},
};

// Up, down, right, left, A, B and the C-stick.
constexpr u32 kClaimedActions[] = {1, 2, 4, 3, 5, 6, 15};

constexpr const char* kGetNames[] = {"FON_exists", "FON_num_items", "FON_back_selected", "FON_continue"};
constexpr const char* kSetNames[] = {"FON_item_selected", "FON_scroll"};

// The handler lists keep the name pointers: each player's names are formatted once, for the program's life.
char sGetNames[2][4][hudpanels::kNameBytes];
char sSetNames[2][2][hudpanels::kNameBytes];
char sRowVariables[2][FONTarget::kRows][16];

FONTarget::Collector sCollector = nullptr;

constexpr char16_t kSpace[] = u" ";

// The next entry of the level `entry` belongs to: along `next` on the top level, along `child` below it.
InteractionMenuTreeEntry* NextInLevel(const InteractionMenuTreeEntry* entry)
{
    return entry->parent ? entry->child : entry->next;
}

} // namespace

bool FONTarget::DefaultCollector(s32 player, ActionList& out)
{
    if (!gObjectModule)
        return false;
    WorldObjectImpl* telephone = gObjectModule->FindObjectByTypeId(kTelephoneType);
    if (!telephone)
        telephone = gObjectModule->FindObjectByTypeId(kSecondTelephoneType);
    if (!telephone)
        return false;
    if (gGameRegistry && gGameRegistry->GetPlayerSelection(player))
        gGameRegistry->CollectInteractions(telephone, out, player, kMaxInteractions);
    return true;
}

void FONTarget::SetCollector(Collector collector) { sCollector = collector; }

FONTarget::FONTarget(s32 player)
    : UITarget((PdaConsolidateHeaps(), kName)), PDAApplication(player, kApplicationId), mPlayer(player == 1 ? 1 : 0)
{
    for (s32 i = 0; i < 4; ++i) {
        std::snprintf(sGetNames[mPlayer][i], hudpanels::kNameBytes, "%d%s", int(mPlayer), kGetNames[i]);
        RegisterGet(sGetNames[mPlayer][i]);
    }
    for (s32 i = 0; i < 2; ++i) {
        std::snprintf(sSetNames[mPlayer][i], hudpanels::kNameBytes, "%d%s", int(mPlayer), kSetNames[i]);
        RegisterSet(sSetNames[mPlayer][i]);
    }
    for (s32 row = 0; row < kRows; ++row)
        std::snprintf(sRowVariables[mPlayer][row], sizeof sRowVariables[mPlayer][row], "Item_Count%2.2d%s", row,
                      mPlayer == 1 ? "P2" : "");
    if (registered && soundRegistry)
        for (const SoundName& sound : kSounds)
            soundRegistry->Register(sound.name, sound.id, kName);
    mButtonFilter = UIButtonFilter::Push(u32(mPlayer), kName);
    for (u32 action : kClaimedActions)
        UIButtonFilter::Claim(u32(mPlayer), mButtonFilter, action);

    Collector collect = sCollector ? sCollector : DefaultCollector;
    if (collect(mPlayer, mInteractions)) {
        mMenu = std::make_unique<InteractionMenuTree>();
        mMenu->Build(mInteractions);
        mItemCount = s32(InteractionMenuTree::CountFrom(mMenu->head));
        RefreshRows(mMenu->head, mItemCount);
    }
}

FONTarget::~FONTarget()
{
    // The menu's entries point into the interaction list: the menu goes first, the list last.
    mMenu.reset();
    UIButtonFilter::Pop(u32(mPlayer), mButtonFilter);
    if (registered && soundRegistry)
        soundRegistry->UnregisterGroup(kName);
    UnregisterAll();
    PdaConsolidateHeaps();
    mInteractions.Clear();
}

// ---- Variables ---------------------------------------------------------------------------------------

char* FONTarget::GetVariable(const char* variable)
{
    if (!variable)
        return nullptr;
    const char* bare = hudpanels::StripDigit(variable);
    if (std::strcmp(bare, "FON_exists") == 0)
        return hudpanels::Answer("loaded");
    if (std::strcmp(bare, "FON_num_items") == 0)
        return UIDialogAnswers::Number(mItemCount);
    if (std::strcmp(bare, "FON_back_selected") == 0) {
        Back();
        return UIDialogAnswers::Number(mContinue);
    }
    if (std::strcmp(bare, "FON_continue") == 0)
        return UIDialogAnswers::Number(mContinue);
    return nullptr;
}

void FONTarget::SetVariable(const char* variable, const char* value)
{
    if (!variable)
        return;
    const char* bare = hudpanels::StripDigit(variable);
    if (std::strcmp(bare, "FON_item_selected") == 0)
        Choose(value ? EAtoi(value) : 0);
    else if (std::strcmp(bare, "FON_scroll") == 0)
        Scroll(value && std::strcmp(value, "0") == 0);
}

// ---- The menu ----------------------------------------------------------------------------------------

void FONTarget::RefreshRows(const InteractionMenuTreeEntry* first, s32 count)
{
    const bool subMenu = first && first->parent;
    const InteractionMenuTreeEntry* entry = first;
    const s32 shown = std::min(count, kRows);
    for (s32 row = 0; row < kRows; ++row) {
        if (row < shown && entry) {
            UIDB::SetString(sRowVariables[mPlayer][row], entry->name.CStr());
            entry = subMenu ? entry->child : entry->next;
        } else {
            UIDB::SetString(sRowVariables[mPlayer][row], kSpace);
        }
    }
}

void FONTarget::Scroll(bool forward)
{
    if (!mMenu || !mMenu->current)
        return;
    InteractionMenuTreeEntry*& current = mMenu->current;
    if (mItemCount > kRows) {
        if (forward) {
            if (InteractionMenuTreeEntry* next = NextInLevel(current))
                current = next;
        } else if (current->prev && current->prev != current->parent) {
            // The first entry of a sub-menu has the group as its `prev`: the level ends there.
            current = current->prev;
        }
    }
    RefreshRows(current, mItemCount);
}

void FONTarget::Choose(s32 n)
{
    if (!mMenu)
        return;
    InteractionMenuTreeEntry* entry = mMenu->GetNth(n);
    if (!entry)
        return;
    if (!entry->interaction) {
        if (!mMenu->current)
            return;
        mMenu->current = entry->child;
        mItemCount = s32(InteractionMenuTree::CountFrom(entry->child));
        RefreshRows(entry->child, mItemCount);
        mContinue = 1;
        return;
    }
    WorldObject* owner = entry->interaction->GetStackObject();
    if (Person* person = owner ? PersonFacetOf(owner->GetImpl()) : nullptr)
        person->QueueAction(entry->interaction);
    mContinue = 0;
}

void FONTarget::Back()
{
    mContinue = 0;
    if (!mMenu || !mMenu->current || !mMenu->current->parent)
        return;
    mMenu->current = mMenu->head;
    mItemCount = s32(InteractionMenuTree::CountFrom(mMenu->head));
    RefreshRows(mMenu->head, mItemCount);
    mContinue = 1;
}
