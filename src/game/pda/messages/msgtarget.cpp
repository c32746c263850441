// The handheld's message inbox (see msgtarget.h).
#include "pda/messages/msgtarget.h"

#include <cstdio>
#include <cstring>

#include "hudpanels/panelsupport.h"
#include "pda/pdalists.h"
#include "registry/gameregistry.h"
#include "registry/stringtables.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "text/e_scan.h"
#include "ui/base/uidb.h"
#include "ui/framework/dialogs/dialoganswers.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"

namespace {

constexpr const char* kName = "MSGTarget";
constexpr s32 kSlots = PdaLists::kMessageSlots;

struct SoundName {
    const char* name;
    u32         id;
};
constexpr SoundName kSounds[] = {
    {"MSG_UI_PDA_BROWSE_SAMPLE", 0x6a7a1517},
    {"MSG_UI_OUT_OF_BOUNDS_SAMPLE", 0x6e2778b7},
    {"MSG_UI_OPEN_SUB_SAMPLE", 0x649e20f6},
    {"MSG_UI_CLOSE_SAMPLE", 0x76d81c2a},
};

// Up, down, right, left, A, B and the C-stick.
constexpr u32 kClaimedActions[] = {1, 2, 4, 3, 5, 6, 15};

enum NameKind { kGet, kSet, kText };
struct NameSpec {
    const char* pattern;
    NameKind    kind;
    s32         count;   // names made from the pattern with 0 .. count-1
};
constexpr NameSpec kNameSpecs[] = {
    {"MSG_exists", kGet, 1},        {"MSG_num_items", kGet, 1},  {"MSG_item_read_%02d", kGet, MSGTarget::kRows},
    {"MSG_item_selected", kSet, 1}, {"MSG_scroll", kSet, 1},     {"MSG_first_name", kText, 1},
    {"MSG_last_name", kText, 1},    {"MSG_message", kText, 1},
};
constexpr s32 kNameCount = 7 + MSGTarget::kRows;

// The handler lists keep the name pointers: each player's names are formatted once, for the program's life.
char sNames[2][kNameCount][hudpanels::kNameBytes];
char sRowVariables[2][MSGTarget::kRows][16];
char sPortraitNames[2][16] = {"0MSG_kin", "1MSG_kin"};

constexpr char16_t kSpace[] = u" ";

RefWString Space()
{
    RefWString text;
    text = kSpace;
    return text;
}

s32 Slot(s32 slot) { return ((slot % kSlots) + kSlots) % kSlots; }

} // namespace

MSGTarget::MSGTarget(s32 player)
    : UITarget((PdaConsolidateHeaps(), kName)), PDAApplication(player, kApplicationId), mPlayer(player == 1 ? 1 : 0)
{
    s32 n = 0;
    for (const NameSpec& spec : kNameSpecs) {
        for (s32 i = 0; i < spec.count; ++i, ++n) {
            hudpanels::FormatPlayerName(sNames[mPlayer][n], mPlayer, spec.pattern, i);
            switch (spec.kind) {
            case kGet:  RegisterGet(sNames[mPlayer][n]); break;
            case kSet:  RegisterSet(sNames[mPlayer][n]); break;
            case kText: RegisterLocalizable(sNames[mPlayer][n]); break;
            }
        }
    }
    for (s32 row = 0; row < kRows; ++row)
        std::snprintf(sRowVariables[mPlayer][row], sizeof sRowVariables[mPlayer][row], "Item_Count%2.2d%s", row,
                      mPlayer == 1 ? "P2" : "");
    BindPortrait(kDefaultPortrait);
    if (registered && soundRegistry)
        for (const SoundName& sound : kSounds)
            soundRegistry->Register(sound.name, sound.id, kName);
    mButtonFilter = UIButtonFilter::Push(u32(mPlayer), kName);
    for (u32 action : kClaimedActions)
        UIButtonFilter::Claim(u32(mPlayer), mButtonFilter, action);
    RefreshRows(mScroll);
}

MSGTarget::~MSGTarget()
{
    UIButtonFilter::Pop(u32(mPlayer), mButtonFilter);
    if (registered) {
        if (shaderRegistry)
            shaderRegistry->UnregisterGroup(kName);
        if (soundRegistry)
            soundRegistry->UnregisterGroup(kName);
    }
    UnregisterAll();
    PdaConsolidateHeaps();
}

void MSGTarget::AddMessage(s32 playerNumber, u16 id) { PdaLists::AddMessage(playerNumber, id); }

const char* MSGTarget::PortraitName() const { return sPortraitNames[mPlayer]; }

void MSGTarget::BindPortrait(u32 textureId)
{
    if (registered && shaderRegistry)
        shaderRegistry->RegisterById(PortraitName(), textureId, kName, 0);
}

// ---- Variables ---------------------------------------------------------------------------------------

char* MSGTarget::GetVariable(const char* variable)
{
    if (!variable)
        return nullptr;
    const char* bare = hudpanels::StripDigit(variable);
    if (std::strcmp(bare, "MSG_exists") == 0)
        return hudpanels::Answer("loaded");
    if (std::strcmp(bare, "MSG_num_items") == 0) {
        mItemCount = PdaLists::CountMessages(mPlayer);
        return UIDialogAnswers::Number(mItemCount);
    }
    const size_t prefix = std::strlen("MSG_item_read_");
    if (std::strncmp(bare, "MSG_item_read_", prefix) == 0) {
        const s32 row = EAtoi(bare + prefix);
        if (row < 0 || row >= kRows)
            return nullptr;
        const u16 entry = PdaLists::GetMessage(mPlayer, Slot(row + mScroll));
        return hudpanels::Answer((entry & PdaLists::kReadBit) ? "1" : "0");
    }
    return nullptr;
}

void MSGTarget::SetVariable(const char* variable, const char* value)
{
    if (!variable)
        return;
    const char* bare = hudpanels::StripDigit(variable);
    if (std::strcmp(bare, "MSG_item_selected") == 0) {
        Open(value ? EAtoi(value) : 0);
    } else if (std::strcmp(bare, "MSG_scroll") == 0) {
        const bool forward = value && std::strcmp(value, "0") == 0;
        mScroll = Slot(mScroll + (forward ? 1 : -1));
        RefreshRows(mScroll);
    }
}

char16_t* MSGTarget::GetLocalizable(const char* variable)
{
    if (!variable)
        return nullptr;
    const char* bare = hudpanels::StripDigit(variable);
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
        const u16 entry = PdaLists::GetMessage(mPlayer, Slot(firstSlot + row));
        MessageRecord record;
        if (entry != 0 && tables.ReadMessage(s16(entry & PdaLists::kMessageIdMask), record))
            UIDB::SetString(sRowVariables[mPlayer][row], record.listText.CStr());
        else
            UIDB::SetString(sRowVariables[mPlayer][row], kSpace);
    }
}

void MSGTarget::Open(s32 slot)
{
    // The movie sends a filled slot of the list; anything else would mark a slot that holds no message.
    if (slot < 0 || slot >= kSlots)
        return;
    const u16 entry = PdaLists::GetMessage(mPlayer, slot);
    if (entry == 0)
        return;
    PdaLists::SetMessage(mPlayer, slot, u16(entry | PdaLists::kReadBit));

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
