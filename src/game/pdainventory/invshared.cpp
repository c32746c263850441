// The inventory screen's shared helpers (see invshared.h).
#include "pdainventory/invshared.h"

#include <cstdio>
#include <cstdlib>

#include "household/inventory.h"
#include "registry/gameregistry.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "ui/base/uidb.h"

namespace invshared {

// Small adapters between the inventory screen and the game's registry, object database and UI
// strings. Reads fall back to zero, null or empty text when the global they need is absent, and
// writes to the registry are then dropped, so callers need no checks of their own. Texts are
// returned as standard strings. Number parsing is decimal and stops at the first non-digit, so
// "12x" gives 12 and text without a number gives 0.
s32 ReadInt(const char* value) { return value ? s32(std::strtol(value, nullptr, 10)) : 0; }

s32 Funds() { return gGameRegistry ? gGameRegistry->GetHouseholdFunds() : 0; }

void SetFunds(s32 funds)
{
    if (gGameRegistry)
        gGameRegistry->SetHouseholdFunds(funds);
}

f32 FireCodeUsage() { return gGameRegistry ? gGameRegistry->GetFireCodeUsage(1) : 0.0f; }

void SetCatalogueWord(u32 word)
{
    if (gGameRegistry)
        gGameRegistry->Leave().catalogOpen = word;
}

std::u16string UIString(const char* key)
{
    RefWString text;
    if (gGameRegistry)
        gGameRegistry->GetUIString(text, key);
    // The text pointer can be null, for instance without a registry, and a standard string must
    // not be built from null.
    return text.CStr() ? std::u16string(text.CStr()) : std::u16string();
}

std::u16string PDAString(const char* key)
{
    RefWString text;
    if (gGameRegistry)
        gGameRegistry->GetPDAString(text, key);
    return text.CStr() ? std::u16string(text.CStr()) : std::u16string();
}

// Each char becomes one UTF-16 unit with no decoding, which suits ASCII such as the digits from
// Decimal.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string Decimal(s32 value)
{
    // The longest value, -2147483648, needs 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(value));
    return Widen(text);
}

void SetCountText(u32 cell, s32 player, const char16_t* text)
{
    char name[24];
    // Cell 3 gives "Item_Count03", or "Item_Count03P2" for player 1.
    std::snprintf(name, sizeof name, "Item_Count%02u%s", cell, player == 1 ? "P2" : "");
    UIDB::SetString(name, text);
}

ObjectType* TypeById(u32 id) { return gObjectDatabase ? gObjectDatabase->FindTypeById(id) : nullptr; }

namespace {
std::u16string FromPrepared(const PreparedWideText& text)
{
    std::u16string out;
    // Copies by the stored length, not up to a terminator.
    for (u32 n = 0; n < text.length; ++n)
        out.push_back(text.At(n));
    return out;
}
} // namespace

std::u16string CatalogName(ObjectType* type) { return type ? FromPrepared(type->GetCatalogName()) : std::u16string(); }
std::u16string CatalogText(ObjectType* type) { return type ? FromPrepared(type->GetCatalogText()) : std::u16string(); }

bool IsPack(const InventoryItem& item)
{
    // The category is tested too, because a subtype number alone does not mark a build item.
    return item.GetCategory() == Inventory::kCategoryIngredient && item.GetSubtype() >= 2 && item.GetSubtype() <= 5;
}

} // namespace invshared
