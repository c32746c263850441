// The handheld's message inbox (see msgtarget.h).
#include "pda/messages/msgtarget.h"

#include <cstring>
#include <iterator>

#include "hudpanels/panelsupport.h"
#include "pda/pdalists.h"
#include "registry/gameregistry.h"
#include "registry/stringtables.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "text/e_scan.h"
#include "ui/base/uidb.h"
#include "ui/framework/dialogs/dialoganswers.h"

namespace {

// Shows one player's message list and the message opened from it. The list itself belongs to
// PdaLists; this screen holds only the scroll position, the last count and the texts of the opened
// message. Scrolling moves the position and pushes the row texts into UI variables, while read
// flags, count and opened texts are fetched by the movie through the get methods. Opening a slot
// fills those texts and binds the portrait, so the movie must select a message before it asks for
// them.
constexpr const char* kName = "MSGTarget";
constexpr s32 kSlots = PdaLists::kMessageSlots;

constexpr PDAScreen::SoundName kSounds[] = {
    {"MSG_UI_PDA_BROWSE_SAMPLE", 0x6a7a1517},
    {"MSG_UI_OUT_OF_BOUNDS_SAMPLE", 0x6e2778b7},
    {"MSG_UI_OPEN_SUB_SAMPLE", 0x649e20f6},
    {"MSG_UI_CLOSE_SAMPLE", 0x76d81c2a},
};

constexpr const char* kPortraitNames[2] = {"0MSG_kin", "1MSG_kin"};

constexpr char16_t kSpace[] = u" ";

RefWString Space()
{
    RefWString text;
    text = kSpace;
    return text;
}

// Wraps a slot number into the list. In C++ the remainder of a negative number is not positive, so
// kSlots is added before the second remainder: with 20 slots, -1 becomes 19 and 23 becomes 3.
s32 Slot(s32 slot) { return ((slot % kSlots) + kSlots) % kSlots; }

// The names of each player's inbox, formatted once for the program's life (the handler lists keep them).
constexpr PDAScreen::NameSpec kNameSpecs[] = {
    {"MSG_exists", PDAScreen::kGet, 1},        {"MSG_num_items", PDAScreen::kGet, 1},
    {"MSG_item_read_%02d", PDAScreen::kGet, MSGTarget::kRows},
    {"MSG_item_selected", PDAScreen::kSet, 1}, {"MSG_scroll", PDAScreen::kSet, 1},
    {"MSG_first_name", PDAScreen::kText, 1},   {"MSG_last_name", PDAScreen::kText, 1},
    {"MSG_message", PDAScreen::kText, 1},
};
// The 7 counts the single names in kNameSpecs and kRows the read flags, so a change to the specs
// must change this size too. Each player has a separate block, so one inbox does not overwrite the
// other's names.
char sNames[2][7 + MSGTarget::kRows][PDAScreen::kNameBytes];
char sRows[2][MSGTarget::kRows][PDAScreen::kRowNameBytes];

} // namespace

MSGTarget::MSGTarget(s32 player) : PDAScreen((ConsolidateHeaps(), kName), player, kApplicationId)
{
    RegisterPlayerNames(kNameSpecs, std::size(kNameSpecs), sNames[Player()]);
    // The row names must exist before RefreshRows, at the end of the constructor, writes to the
    // variables they name.
    for (s32 row = 0; row < kRows; ++row)
        FormatRowName(sRows[Player()][row], row, Player());
    BindPortrait(kDefaultPortrait);
    RegisterSounds(kSounds, std::size(kSounds));
    PushButtons(kListActions, std::size(kListActions));
    RefreshRows(mScroll);
}

MSGTarget::~MSGTarget() = default;

void MSGTarget::AddMessage(s32 playerNumber, u16 id) { PdaLists::AddMessage(playerNumber, id); }

void MSGTarget::BindPortrait(u32 textureId) { BindShader(kPortraitNames[Player()], textureId); }

// ---- Variables ---------------------------------------------------------------------------------------

char* MSGTarget::GetVariable(const char* variable)
{
    if (!variable)
        return nullptr;
    const char* bare = Bare(variable);
    if (std::strcmp(bare, "MSG_exists") == 0)
        return hudpanels::Answer("loaded");
    if (std::strcmp(bare, "MSG_num_items") == 0) {
        // Counted afresh at each query. GetItemCount returns this stored copy, so it is only as
        // recent as the movie's last question.
        mItemCount = PdaLists::CountMessages(Player());
        return UIDialogAnswers::Number(mItemCount);
    }
    const size_t prefix = std::strlen("MSG_item_read_");
    if (std::strncmp(bare, "MSG_item_read_", prefix) == 0) {
        const s32 row = EAtoi(bare + prefix);
        if (row < 0 || row >= kRows)
            return nullptr;
        // The row counts from the scroll position, as in RefreshRows: row 8 at scroll 15 is slot
        // 23, which wraps to 3.
        const u16 entry = PdaLists::GetMessage(Player(), Slot(row + mScroll));
        return hudpanels::Answer((entry & PdaLists::kReadBit) ? "1" : "0");
    }
    return nullptr;
}

void MSGTarget::SetVariable(const char* variable, const char* value)
{
    if (!variable)
        return;
    const char* bare = Bare(variable);
    if (std::strcmp(bare, "MSG_item_selected") == 0) {
        // The value is a slot of the list, not a visible row, so the scroll position is not added.
        Open(Number(value));
    } else if (std::strcmp(bare, "MSG_scroll") == 0) {
        // The text "0" scrolls forward and anything else, null included, scrolls back. Each call
        // moves one slot and wraps, so forward from 19 gives 0 and back from 0 gives 19.
        const bool forward = value && std::strcmp(value, "0") == 0;
        mScroll = Slot(mScroll + (forward ? 1 : -1));
        RefreshRows(mScroll);
    }
}

char16_t* MSGTarget::GetLocalizable(const char* variable)
{
    if (!variable)
        return nullptr;
    const char* bare = Bare(variable);
    if (std::strcmp(bare, "MSG_first_name") == 0)
        return UIDialogAnswers::Localizable(&mFirstName);
    if (std::strcmp(bare, "MSG_last_name") == 0)
        return UIDialogAnswers::Localizable(&mLastName);
    if (std::strcmp(bare, "MSG_message") == 0)
        return UIDialogAnswers::Localizable(&mMessageText);
    return nullptr;
}

// ---- Rows and messages -------------------------------------------------------------------------------

void MSGTarget::RefreshRows(s32 firstSlot)
{
    const StringTables tables = gGameRegistry ? gGameRegistry->Tables() : StringTables(nullptr, nullptr);
    for (s32 row = 0; row < kRows; ++row) {
        const u16 entry = PdaLists::GetMessage(Player(), Slot(firstSlot + row));
        MessageRecord record;
        // The empty test comes first so that id 0 is not looked up. The mask takes off the read
        // bit, which would otherwise turn a read message's id into another number.
        if (entry != 0 && tables.ReadMessage(s16(entry & PdaLists::kMessageIdMask), record))
            UIDB::SetString(sRows[Player()][row], record.listText.CStr());
        else
            UIDB::SetString(sRows[Player()][row], kSpace);
    }
}

void MSGTarget::Open(s32 slot)
{
    // The movie sends a filled slot of the list; anything else would mark a slot that holds no message.
    if (slot < 0 || slot >= kSlots)
        return;
    const u16 entry = PdaLists::GetMessage(Player(), slot);
    if (entry == 0)
        return;
    // Setting the bit again on a read message changes nothing, and the id stays intact. The mark
    // is made before the record is looked up, so it does not depend on finding one.
    PdaLists::SetMessage(Player(), slot, u16(entry | PdaLists::kReadBit));

    bool named = false;
    u32 portrait = 0;
    MessageRecord record;
    if (gGameRegistry && gGameRegistry->Tables().ReadMessage(s16(entry & PdaLists::kMessageIdMask), record)) {
        mMessageText = record.messageText;
        if (record.hasSender && gObjectDatabase) {
            if (ObjectType* sender = gObjectDatabase->FindTypeById(record.senderTypeId)) {
                mFirstName = sender->GetNameString();
                mLastName = sender->GetAltNameString();
                named = true;
            }
        }
        // The message's own portrait wins, then the sender's first, then the sender's second. If
        // all are 0, or there is no record, the default is bound below, which also replaces the
        // portrait of the message opened before.
        portrait = record.portraitId;
        if (portrait == 0)
            portrait = record.senderFirstPortraitId != 0 ? record.senderFirstPortraitId : record.senderSecondPortraitId;
    }
    if (!named) {
        mFirstName = Space();
        mLastName = Space();
        mMessageText = Space();
    }
    BindPortrait(portrait != 0 ? portrait : kDefaultPortrait);
}
