// The handheld's phone (see fontarget.h).
#include "pda/phone/fontarget.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "hudpanels/panelsupport.h"
#include "registry/gameregistry.h"
#include "simulator/action.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/world/objectmodule.h"
#include "text/e_scan.h"
#include "ui/base/uidb.h"
#include "ui/framework/dialogs/dialoganswers.h"

namespace {

// Turns the interactions available on a telephone into a menu the movie can browse. The
// constructor collects them into mInteractions, builds mMenu over that list and writes the first
// rows into UI variables. From then on the movie drives it by name: SetVariable leads to Choose or
// Scroll, and reading the back variable runs Back. mMenu->current marks where the shown rows
// start, mItemCount is the size of the whole level, and mContinue tells the movie whether to stay
// open.
constexpr const char* kName = "FONTarget";

constexpr PDAScreen::SoundName kSounds[] = {
    {"FON_UI_PDA_BROWSE_SAMPLE", 0x6a7a1517},
    {"FON_UI_ERROR_SAMPLE", 0x3804219f},
    {"FON_UI_SELECT_SAMPLE", 0x374bdcea},
    {"FON_UI_CLOSE_SAMPLE", 0x76d81c2a},
};

// The names of each player's phone, formatted once for the program's life (the handler lists keep them).
constexpr PDAScreen::NameSpec kNameSpecs[] = {
    {"FON_exists", PDAScreen::kGet, 1},        {"FON_num_items", PDAScreen::kGet, 1},
    {"FON_back_selected", PDAScreen::kGet, 1}, {"FON_continue", PDAScreen::kGet, 1},
    {"FON_item_selected", PDAScreen::kSet, 1}, {"FON_scroll", PDAScreen::kSet, 1},
};
char sNames[2][std::size(kNameSpecs)][PDAScreen::kNameBytes];
char sRows[2][FONTarget::kRows][PDAScreen::kRowNameBytes];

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
    // With a telephone but no selected person nothing is added and the result is still true: the
    // constructor then builds a menu with no items, while without a telephone it builds none.
    if (gGameRegistry && gGameRegistry->GetPlayerSelection(player))
        gGameRegistry->CollectInteractions(telephone, out, player, kMaxInteractions);
    return true;
}

void FONTarget::SetCollector(Collector collector) { sCollector = collector; }

// The comma expression runs ConsolidateHeaps before the base constructor is entered, which a call
// in the body could not do.
FONTarget::FONTarget(s32 player) : PDAScreen((ConsolidateHeaps(), kName), player, kApplicationId)
{
    RegisterPlayerNames(kNameSpecs, std::size(kNameSpecs), sNames[Player()]);
    for (s32 row = 0; row < kRows; ++row)
        FormatRowName(sRows[Player()][row], row, Player());
    RegisterSounds(kSounds, std::size(kSounds));
    PushButtons(kListActions, std::size(kListActions));

    Collector collect = sCollector ? sCollector : DefaultCollector;
    if (collect(Player(), mInteractions)) {
        mMenu = std::make_unique<InteractionMenuTree>();
        mMenu->Build(mInteractions);
        mItemCount = s32(InteractionMenuTree::CountFrom(mMenu->head));
        RefreshRows(mMenu->head, mItemCount);
    }
}

// Left to themselves, members are destroyed in reverse order of declaration, which would take
// mInteractions before mMenu.
FONTarget::~FONTarget()
{
    // The menu's entries point into the interaction list: the menu goes first, the list with the members.
    mMenu.reset();
}

// ---- Variables ---------------------------------------------------------------------------------------

char* FONTarget::GetVariable(const char* variable)
{
    if (char* answer = AnswerList(variable, "FON", mItemCount))
        return answer;
    if (!variable)
        return nullptr;
    const char* bare = Bare(variable);
    // Reading this variable is the command itself: it moves the menu, and the number returned is 1
    // when a sub-menu was left and 0 when the phone is to close.
    if (std::strcmp(bare, "FON_back_selected") == 0) {
        Back();
        return UIDialogAnswers::Number(mContinue);
    }
    if (std::strcmp(bare, "FON_continue") == 0)
        return UIDialogAnswers::Number(mContinue);
    return nullptr;
}

// For the scroll name the text "0" means forward, and any other text or a null value means back.
void FONTarget::SetVariable(const char* variable, const char* value)
{
    if (!variable)
        return;
    const char* bare = Bare(variable);
    if (std::strcmp(bare, "FON_item_selected") == 0)
        Choose(Number(value));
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
        // The count covers the whole level, not what follows the start. With 12 entries and the
        // start scrolled to the fifth, shown is still 9 but only 8 entries remain, so the entry
        // test ends the list and the last row is blanked.
        if (row < shown && entry) {
            UIDB::SetString(sRows[Player()][row], entry->name.CStr());
            entry = subMenu ? entry->child : entry->next;
        } else {
            UIDB::SetString(sRows[Player()][row], kSpace);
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
    // An entry without an interaction is a group: its child becomes the new start, and mContinue
    // is set to 1 so that the movie stays on the phone.
    if (!entry->interaction) {
        if (!mMenu->current)
            return;
        mMenu->current = entry->child;
        mItemCount = s32(InteractionMenuTree::CountFrom(entry->child));
        RefreshRows(entry->child, mItemCount);
        mContinue = 1;
        return;
    }
    // Queued only if the stack object turns out to be a person; mContinue becomes 0 either way.
    WorldObject* owner = entry->interaction->GetStackObject();
    if (Person* person = owner ? PersonFacetOf(owner->GetImpl()) : nullptr)
        person->QueueAction(entry->interaction);
    mContinue = 0;
}

// The early return leaves mContinue at 0, which closes the phone from the top level. From a
// sub-menu the rows start again at the head, so an earlier scroll position is not restored.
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
