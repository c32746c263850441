// The handheld's relationships application (see reltarget.h).
#include "pda/relationships/reltarget.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "hudpanels/panelsupport.h"
#include "material/e_rshader.h"
#include "memory/e_heap.h"
#include "registry/gameregistry.h"
#include "registry/stringtables.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/family.h"
#include "simulator/world/houserecon.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "text/e_scan.h"
#include "ui/base/uidb.h"
#include "ui/framework/dialogs/dialoganswers.h"

namespace {

// Shows the people the player's selected person knows, a page of cells at a time, with one of them
// enlarged. BuildList makes a linked list once, at construction; FillPage binds pictures and
// writes values for the cells of a page, and Select fills the big picture, value and description
// for one entry. The movie steers through SetVariable, which keeps mPage and mCurrentItem; a list
// position is mPage * kCells plus the cell. GetVariable and GetLocalizable answer from the same
// list and indices. The entries and the pictures they hold belong to the target.
constexpr const char* kName = "RELTarget";

constexpr PDAScreen::SoundName kSounds[] = {
    {"REL_UI_PDA_BROWSE_SAMPLE", 0x6A7A1517},
    {"REL_UI_OUT_OF_BOUNDS_SAMPLE", 0x6E2778B7},
    {"REL_UI_OPEN_SUB_SAMPLE", 0x649E20F6},
    {"REL_UI_CLOSE_SAMPLE", 0x76D81C2A},
};

constexpr PDAScreen::NameSpec kNameSpecs[] = {
    {"REL_exists", PDAScreen::kGet, 1},
    {"REL_num_items", PDAScreen::kGet, 1},
    {"REL_item_face_%d", PDAScreen::kGet, RELTarget::kCells},
    {"REL_item_color_%d", PDAScreen::kGet, RELTarget::kCells},
    {"REL_item_ctrl_%d", PDAScreen::kGet, RELTarget::kCells},
    {"REL_page", PDAScreen::kSet, 1},
    {"REL_item_selected", PDAScreen::kSet, 1},
    {"REL_current_item", PDAScreen::kSet, 1},
    {"REL_description", PDAScreen::kText, 1},
    {"REL_first_name", PDAScreen::kText, 1},
    {"REL_last_name", PDAScreen::kText, 1},
};
// Must equal what kNameSpecs expands to: two single names, three families of kCells, then three
// set and three text names. A new row there needs this total changed with it, as it sizes sNames.
constexpr s32 kNameCount = 2 + 3 * RELTarget::kCells + 3 + 3;

// The handler lists keep the name pointers: each player's names are formatted once, for the program's life.
char sNames[2][kNameCount][PDAScreen::kNameBytes];
constexpr const char* kCellShapes[2][RELTarget::kCells] = {
    {"0REL_Item_0", "0REL_Item_1", "0REL_Item_2", "0REL_Item_3", "0REL_Item_4", "0REL_Item_5"},
    {"1REL_Item_0", "1REL_Item_1", "1REL_Item_2", "1REL_Item_3", "1REL_Item_4", "1REL_Item_5"},
};
constexpr const char* kCellVariables[2][RELTarget::kCells] = {
    {"Item_Count00", "Item_Count01", "Item_Count02", "Item_Count03", "Item_Count04", "Item_Count05"},
    {"Item_Count00P2", "Item_Count01P2", "Item_Count02P2", "Item_Count03P2", "Item_Count04P2", "Item_Count05P2"},
};
constexpr const char* kBigShapes[2] = {"0REL_BigItem", "1REL_BigItem"};
constexpr const char* kValueVariables[2] = {"Object_Value", "Object_ValueP2"};

// Before anything is set up: the free lists of the root, main, resource, audio and virtual-memory heaps are
// compacted (this screen does not advance the heap epoch as it starts, only as it ends).
const char* CompactFirstHeaps()
{
    for (EHeap* heap : {EHeap::GetRootHeap(), EHeap::GetMainHeap(), EHeap::GetResourceHeap(), EHeap::GetAudioHeap(),
                        EHeap::GetVMHeap()})
        if (heap)
            heap->Consolidate();
    // Handing the name back lets the constructor use this call as the base class's argument, so
    // the compaction comes before any base set-up.
    return kName;
}

void SetNumberText(const char* variable, s32 value)
{
    char number[16];
    std::snprintf(number, sizeof number, "%d", int(value));
    char16_t wide[16] = {};
    // Plain widening is enough, since the text holds only digits and a minus sign; the bound
    // leaves the closing zero in place.
    for (size_t i = 0; number[i] && i + 1 < sizeof wide / sizeof wide[0]; ++i)
        wide[i] = char16_t(number[i]);
    UIDB::SetString(variable, wide);
}

// The last number of a name ("REL_item_color_4" gives 4).
s32 TrailingDigit(const char* name)
{
    // Only the last character is read, so cell numbers must stay within 0 to 9.
    const size_t length = std::strlen(name);
    return length ? name[length - 1] - '0' : 0;
}

bool Starts(const char* name, const char* prefix) { return std::strncmp(name, prefix, std::strlen(prefix)) == 0; }

ObjectType* TypeOf(u32 personId) { return gObjectDatabase ? gObjectDatabase->FindTypeById(personId) : nullptr; }

} // namespace

RELTarget::RELTarget(s32 player) : PDAScreen(CompactFirstHeaps(), player, kApplicationId)
{
    RegisterPlayerNames(kNameSpecs, std::size(kNameSpecs), sNames[Player()]);
    BindShader(kBigShapes[Player()], kDefaultPicture);
    RegisterSounds(kSounds, std::size(kSounds));
    PushButtons(kListActions, std::size(kListActions));
    // FillPage reads the list, so it has to be built first.
    BuildList();
    FillPage(0);
}

RELTarget::~RELTarget()
{
    DestroyList();
    // The big picture came from its own GetThumbnail call, apart from any entry's picture, so
    // DestroyList does not cover it.
    if (mBigPicture)
        mBigPicture->Release();
    mBigPicture = nullptr;
}

// ---- The list ----------------------------------------------------------------------------------------

void RELTarget::Append(Entry* entry)
{
    // `link` points at the pointer to be filled: mEntries itself while the list is empty,
    // otherwise the last entry's `next`. The new entry's own `next` is not set here and has to
    // arrive null.
    Entry** link = &mEntries;
    Entry* last = nullptr;
    while (*link) {
        last = *link;
        link = &(*link)->next;
    }
    entry->previous = last;
    *link = entry;
    ++mCount;
}

void RELTarget::DestroyList()
{
    for (Entry* entry = mEntries; entry;) {
        // Read before the delete, which takes the link with it.
        Entry* next = entry->next;
        if (entry->picture)
            entry->picture->Release();
        delete entry;
        entry = next;
    }
    mEntries = nullptr;
    mCount = 0;
}

RELTarget::Entry* RELTarget::At(s32 k) const
{
    // An index past the end gives null; zero or less gives the first entry.
    Entry* entry = mEntries;
    for (s32 i = 0; i < k && entry; ++i)
        entry = entry->next;
    return entry;
}

const RELTarget::Entry* RELTarget::GetEntry(s32 k) const { return At(k); }

void RELTarget::BuildList()
{
    mCount = 0;
    WorldObjectImpl* person = gGameRegistry ? gGameRegistry->GetPlayerSelection(Player()) : nullptr;
    if (!person || !person->GetObjectType() || !gNeighborhood)
        return;
    const u32 personId = person->GetObjectType()->GetTypeId();
    std::vector<Neighbor*> known;
    HouseRecon::CollectKnownNeighbors(Player(), personId, known);
    const Neighbor* self = gNeighborhood->FindNeighborByPersonId(personId);
    const Family* leftOut = gNeighborhood->GetFamilyByNumber(kLeftOutFamily);
    for (Neighbor* neighbor : known) {
        if (leftOut && leftOut->HasMember(neighbor->GetPersonId()))
            continue;
        Entry* entry = new Entry;
        s32 value = 0;
        // With no record of the person or no relationship found, the neighbour is still listed,
        // with value 0.
        if (!self || !self->GetRelationshipTo(neighbor, value))
            value = 0;
        entry->value = value;
        entry->personId = neighbor->GetPersonId();
        // Borrowed: DestroyList deletes the entry but not the neighbour.
        entry->neighbor = neighbor;
        if (ObjectType* type = TypeOf(entry->personId)) {
            entry->firstName = type->GetNameString();
            entry->lastName = type->GetAltNameString();
        }
        Append(entry);
    }
}

void RELTarget::FillPage(s32 first)
{
    // Cells past the end of the list keep the default picture, and the cells are moved off their
    // old pictures before the loop releases any.
    for (const char* shape : kCellShapes[Player()])
        BindShader(shape, kDefaultPicture);
    const StringTables tables = gGameRegistry ? gGameRegistry->Tables() : StringTables(nullptr, nullptr);
    Entry* entry = At(first);
    for (s32 cell = 0; cell < kCells && entry; ++cell, entry = entry->next) {
        // An entry shown before still holds its thumbnail, which must go back before GetThumbnail
        // writes a new pointer over it.
        if (entry->picture)
            entry->picture->Release();
        entry->picture = nullptr;
        RelationshipRecord record;
        // A relationship record takes precedence with its own icon; the object type's thumbnail
        // serves people without one.
        if (tables.ReadRelationship(entry->personId, record)) {
            BindShader(kCellShapes[Player()][cell], record.iconId);
        } else {
            ObjectType* type = TypeOf(entry->personId);
            if (type && type->GetThumbnail(&entry->picture))
                BindShader(kCellShapes[Player()][cell], entry->picture);
        }
        SetNumberText(kCellVariables[Player()][cell], entry->value);
    }
}

void RELTarget::Select(s32 index)
{
    Entry* entry = At(index);
    if (!entry)
        return;
    SetNumberText(kValueVariables[Player()], entry->value);
    RelationshipRecord record;
    const bool special = gGameRegistry && gGameRegistry->Tables().ReadRelationship(entry->personId, record);
    if (special)
        mDescription = record.description;
    else
        mDescription = u" ";
    // A record with picture id 0 still supplies the description but falls through to the
    // thumbnail. On the early return mBigPicture stays held until a later selection or the
    // destructor releases it.
    if (special && record.pictureId != 0) {
        BindShader(kBigShapes[Player()], record.pictureId);
        return;
    }
    if (mBigPicture)
        mBigPicture->Release();
    mBigPicture = nullptr;
    ObjectType* type = TypeOf(entry->personId);
    if (type && type->GetThumbnail(&mBigPicture) && mBigPicture)
        BindShader(kBigShapes[Player()], mBigPicture);
    else
        BindShader(kBigShapes[Player()], kDefaultPicture);
}

// Values from -34 to 33 give 1, so 34 gives 0 and -35 gives 2. A null entry gives 1, the same as
// value 0.
s32 RELTarget::ColourCode(const Entry* entry)
{
    if (!entry)
        return 1;
    if (entry->value > 33)
        return 0;
    return entry->value < -34 ? 2 : 1;
}

// ---- Variables ---------------------------------------------------------------------------------------

char* RELTarget::GetVariable(const char* variable)
{
    if (!variable)
        return nullptr;
    if (char* answer = AnswerList(variable, "REL", mCount))
        return answer;
    const char* bare = Bare(variable);
    if (Starts(bare, "REL_item_face_"))
        return hudpanels::Answer("6");
    // With six cells a page, "REL_item_color_4" on page 1 asks for position 1 * 6 + 4 = 10; past
    // the end of the list At gives null and the code is 1.
    if (Starts(bare, "REL_item_color_"))
        return UIDialogAnswers::Number(ColourCode(At(mPage * kCells + TrailingDigit(bare))));
    if (Starts(bare, "REL_item_ctrl_"))
        return hudpanels::Answer("0");
    return hudpanels::Answer("");
}

void RELTarget::SetVariable(const char* variable, const char* value)
{
    if (!variable || mCount < 1)
        return;
    const char* bare = Bare(variable);
    const s32 number = Number(value);
    if (std::strcmp(bare, "REL_page") == 0) {
        // Stored because the later colour and name lookups use it too. mCurrentItem is not reset,
        // so the name variables move to the same cell of the new page.
        mPage = number;
        FillPage(mPage * kCells);
    } else if (std::strcmp(bare, "REL_item_selected") == 0) {
        mCurrentItem = number;
        Select(mPage * kCells + mCurrentItem);
    } else if (std::strcmp(bare, "REL_current_item") == 0) {
        // Moves the name lookups only: the description, value and big picture stay as the last
        // Select left them.
        mCurrentItem = number;
    }
}

char16_t* RELTarget::GetLocalizable(const char* variable)
{
    if (!variable)
        return nullptr;
    const char* bare = Bare(variable);
    // Null when the cell lies past the end of the list, so the names below pass null on; the
    // description needs no entry.
    const Entry* entry = At(mPage * kCells + mCurrentItem);
    if (std::strcmp(bare, "REL_description") == 0)
        return UIDialogAnswers::Localizable(&mDescription);
    if (std::strcmp(bare, "REL_first_name") == 0)
        return UIDialogAnswers::Localizable(entry ? &entry->firstName : nullptr);
    if (std::strcmp(bare, "REL_last_name") == 0)
        return UIDialogAnswers::Localizable(entry ? &entry->lastName : nullptr);
    return UIDialogAnswers::Localizable(nullptr);
}
