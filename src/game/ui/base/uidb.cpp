// The UI variable database (see ui/base/uidb.h).
#include "ui/base/uidb.h"

#include <cstring>

#include "graphics/e_renderer.h"
#include "memory/e_heap.h"

namespace {

// How a record starts: an integer, a fixed text, or the text of a "NewUIStrings" entry.
enum class UIDBStart : u8 { Integer, Text, Localized, ScreenWidth, ScreenHeight };

// `start` decides which of the last two fields counts: `integer` for Integer, `text` for Text and
// Localized, and neither for the two screen sizes, whose rows carry 0 and null.
struct UIDBDefinition {
    const char* name;
    u32         type;
    UIDBStart   start;
    s32         integer;
    const char* text;   // the fixed text, or the entry's key
};

constexpr u32 kI = UIDB::kInteger;
constexpr u32 kS = UIDB::kString;

#define UIDB_INT(name, value) {name, kI, UIDBStart::Integer, value, nullptr}
#define UIDB_TEXT(name, text) {name, kS, UIDBStart::Text, 0, text}
#define UIDB_LOCAL(name, key) {name, kS, UIDBStart::Localized, 0, key}

// Row i fills `gRecords[i]`, so the order here is the order `RecordAt` shows. The array is sized
// by `kRecords`: a row too many does not compile, but a row too few does and leaves a nameless
// record at the end, so change both together.
constexpr UIDBDefinition kDefinitions[UIDB::kRecords] = {
    UIDB_INT("hours", 12),
    UIDB_INT("mins", 34),
    UIDB_INT("secs", 56),
    UIDB_TEXT("meridian", "PM"),
    UIDB_INT("hours24", 12),
    UIDB_TEXT("dovrelins", ""),
    UIDB_TEXT("dovrelinsP2", ""),
    UIDB_INT("SelectedMemoryCard", 0),
    UIDB_INT("MemoryCardRecordSize", 912),
    UIDB_LOCAL("Player1FirstName", "default_player1_first_name"),
    UIDB_LOCAL("Player1LastName", "default_player1_last_name"),
    UIDB_LOCAL("Player2FirstName", "default_player2_first_name"),
    UIDB_LOCAL("Player2LastName", "default_player2_last_name"),
    UIDB_LOCAL("FamilyName", "default_player1_last_name"),
    UIDB_LOCAL("FamilyFirstName", "default_player1_first_name"),
    UIDB_LOCAL("FamilyLastName", "default_player1_last_name"),
    UIDB_INT("CAK_mode", 0),
    UIDB_INT("CAK_gender", 0),
    UIDB_INT("CAK_lotnumber", 0),
    UIDB_INT("CAK_neighborID", -1),
    UIDB_TEXT("CAK_cfcModListStr", "0000000"),
    UIDB_TEXT("Motive_Name", "Motive_Name"),
    UIDB_TEXT("Motive_NameP2", "Motive_NameP2"),
    UIDB_TEXT("Motive_Value", "Motive_Value"),
    UIDB_TEXT("Motive_ValueP2", "Motive_ValueP2"),
    UIDB_TEXT("Object_Value", "OV1"),
    UIDB_TEXT("Object_ValueP2", "OV2"),
    UIDB_TEXT("Item_Count00", "0"),
    UIDB_TEXT("Item_Count01", "1"),
    UIDB_TEXT("Item_Count02", "2"),
    UIDB_TEXT("Item_Count03", "3"),
    UIDB_TEXT("Item_Count04", "4"),
    UIDB_TEXT("Item_Count05", "5"),
    UIDB_TEXT("Item_Count06", "6"),
    UIDB_TEXT("Item_Count07", "7"),
    UIDB_TEXT("Item_Count08", "8"),
    UIDB_TEXT("Item_Count09", "9"),
    UIDB_TEXT("Item_Count10", "10"),
    UIDB_TEXT("Item_Count11", "11"),
    UIDB_TEXT("Item_Count00P2", "0"),
    UIDB_TEXT("Item_Count01P2", "1"),
    UIDB_TEXT("Item_Count02P2", "2"),
    UIDB_TEXT("Item_Count03P2", "3"),
    UIDB_TEXT("Item_Count04P2", "4"),
    UIDB_TEXT("Item_Count05P2", "5"),
    UIDB_TEXT("Item_Count06P2", "6"),
    UIDB_TEXT("Item_Count07P2", "7"),
    UIDB_TEXT("Item_Count08P2", "8"),
    UIDB_TEXT("Item_Count09P2", "9"),
    UIDB_TEXT("Item_Count10P2", "10"),
    UIDB_TEXT("Item_Count11P2", "11"),
    UIDB_INT("PDA_Mode", 0),
    UIDB_INT("PDA_ModeP2", 0),
    UIDB_INT("PDA_skin", 0),
    UIDB_INT("PDA_skinP2", 0),
    UIDB_INT("PDA_autolaunch", 0),
    UIDB_INT("PDA_autolaunchP2", 0),
    UIDB_INT("PlayerNumber", 0),
    UIDB_INT("TwoPlayerGame", 0),
    UIDB_INT("P1RingtoneSample", 0x457536C3),   // a sound event id
    UIDB_INT("P2RingtoneSample", 0x457536C3),
    UIDB_INT("INV_Mode", 0),
    UIDB_INT("INV_ModeP2", 0),
    UIDB_INT("INV_LotNumber", 0),
    UIDB_INT("MEM_source", -1),
    UIDB_INT("MEM_destination", -1),
    UIDB_INT("MEM_result", 0),
    UIDB_INT("DisableAnalogNavigation", 0),
    UIDB_INT("ButtonHelpIndex", 0),
    UIDB_INT("ButtonHelpIndexP2", 0),
    {"ScreenWidth", kI, UIDBStart::ScreenWidth, 0, nullptr},
    {"ScreenHeight", kI, UIDBStart::ScreenHeight, 0, nullptr},
    UIDB_TEXT("INV_BLD_item_count", "0"),
    UIDB_INT("ING_ModeP1", 0),
    UIDB_INT("ING_ModeP2", 0),
    UIDB_TEXT("unlock_aspiration_points", ""),
};

#undef UIDB_INT
#undef UIDB_TEXT
#undef UIDB_LOCAL

// Valid only while `gCreated` is true. The names point at the literals of `kDefinitions`; only the
// texts are allocated and need freeing.
UIDB::Record gRecords[UIDB::kRecords];
bool         gCreated;

// Tries the VM heap first and falls back to the main heap when that heap is missing or full. Only
// the first unit is cleared, which is enough for an empty text; null comes back when both heaps
// fail.
char16_t* NewText()
{
    const u32 bytes = UIDB::kTextUnits * u32(sizeof(char16_t));
    void* block = EHeap::GetVMHeap() ? EHeap::GetVMHeap()->Alloc(bytes) : nullptr;
    if (!block)
        block = EHeap::GetMainHeap()->Alloc(bytes);
    char16_t* text = static_cast<char16_t*>(block);
    if (text)
        text[0] = 0;
    return text;
}

// `NewText` may have used either heap, so the owner is looked up from the address instead of
// assumed.
void FreeText(char16_t* text)
{
    if (!text)
        return;
    if (EHeap* owner = EHeap::FindAnyOwner(text))
        owner->Free(text);
    else
        EHeap::GetMainHeap()->Free(text);
}

UIDB::Record* FindRecord(const char* name, u32 type)
{
    // Integer records keep their name and type after `Destroy`, so this flag is what stops them
    // from being found then.
    if (!gCreated || !name)
        return nullptr;
    // The type is part of the key: "meridian" asked for as an integer finds nothing, since its row
    // is a text.
    for (UIDB::Record& r : gRecords)
        if (r.type == type && std::strcmp(r.name, name) == 0)
            return &r;
    return nullptr;
}

// Called only from `Create`, so the renderer must exist by then; otherwise both sizes start at 0
// and stay there until someone writes them with `SetInt`.
s32 ScreenSize(bool width)
{
    if (!gRenderer)
        return 0;
    return width ? gRenderer->GetWidth() : gRenderer->GetHeight();
}

} // namespace

void UIDB::Create(TextLookup lookup)
{
    if (gCreated)
        return;
    for (u32 i = 0; i < kRecords; ++i) {
        const UIDBDefinition& d = kDefinitions[i];
        Record& r = gRecords[i];
        r = {d.name, d.type, 0, nullptr};
        switch (d.start) {
        // A negative start survives the unsigned field: -1 is kept as 0xFFFFFFFF and `GetInt`
        // casts it back to -1.
        case UIDBStart::Integer: r.value = u32(d.integer); break;
        case UIDBStart::ScreenWidth: r.value = u32(ScreenSize(true)); break;
        case UIDBStart::ScreenHeight: r.value = u32(ScreenSize(false)); break;
        case UIDBStart::Text:
        case UIDBStart::Localized:
            r.text = NewText();
            // A failed allocation leaves this record without a buffer while the others are still
            // made; `GetString` then answers null and `SetString` answers 0 for it.
            if (!r.text)
                break;
            if (d.start == UIDBStart::Localized) {
                if (lookup)
                    lookup(d.text, r.text, kTextUnits);
            } else {
                u32 n = 0;
                // Stops at n = 63 at the latest, which leaves the last unit for the terminator.
                // The cast through u8 keeps a byte above 0x7F from being sign-extended: 0xE9
                // becomes 0x00E9, not 0xFFE9.
                for (; d.text[n] && n + 1 < kTextUnits; ++n)
                    r.text[n] = char16_t(u8(d.text[n]));
                r.text[n] = 0;
            }
            // Ends the text inside the buffer even if `lookup` filled all 64 units.
            r.text[kTextUnits - 1] = 0;
            break;
        }
    }
    // Set last, so a `lookup` that reads the database during the loop finds nothing yet.
    gCreated = true;
}

// Clearing the type along with the pointer makes a second call skip the texts, so none is freed
// twice. Pointers handed out by `GetString` dangle from here on.
void UIDB::Destroy()
{
    for (Record& r : gRecords) {
        if (r.type != kString)
            continue;
        FreeText(r.text);
        r.text = nullptr;
        r.type = 0;
    }
    gCreated = false;
}

bool UIDB::Exists() { return gCreated; }

const UIDB::Record* UIDB::Find(const char* name, u32 type) { return FindRecord(name, type); }

// A missing name and a stored 0 look the same here; `Find` tells them apart.
s32 UIDB::GetInt(const char* name)
{
    const Record* r = FindRecord(name, kInteger);
    return r ? s32(r->value) : 0;
}

f32 UIDB::GetFloat(const char* name)
{
    const Record* r = FindRecord(name, kFloat);
    f32 value = 0.0f;
    // The float lives as raw bits in the integer field, so it is copied bytewise, not converted;
    // `SetFloat` does the reverse.
    if (r)
        std::memcpy(&value, &r->value, sizeof(value));
    return value;
}

// Hands out the record's own buffer, not a copy, so a later `SetString` on the same name changes
// what the caller sees.
const char16_t* UIDB::GetString(const char* name)
{
    const Record* r = FindRecord(name, kString);
    return r ? r->text : nullptr;
}

u32 UIDB::SetInt(const char* name, s32 value)
{
    Record* r = FindRecord(name, kInteger);
    if (!r)
        return 0;
    r->value = u32(value);
    return 1;
}

u32 UIDB::SetFloat(const char* name, f32 value)
{
    if (!gCreated)
        return 0;
    if (Record* r = FindRecord(name, kFloat))
        std::memcpy(&r->value, &value, sizeof(value));
    return 1;
}

u32 UIDB::SetString(const char* name, const char16_t* text)
{
    Record* r = FindRecord(name, kString);
    if (!r || !r->text)
        return 0;
    u32 n = 0;
    // A null text empties the record. A text of 70 units keeps units 0 to 62, and the terminator
    // lands at 63.
    for (; text && text[n] && n + 1 < kTextUnits; ++n)
        r->text[n] = text[n];
    r->text[n] = 0;
    return 1;
}

u32 UIDB::RecordCount() { return gCreated ? kRecords : 0; }

const UIDB::Record* UIDB::RecordAt(u32 index) { return gCreated && index < kRecords ? &gRecords[index] : nullptr; }
