// What the inventory screen's files share: its instance name, the definition words it reads, and small
// readers and writers of the registry, the UI database and the cells' count texts. Application thread only.
#pragma once

#include <cstring>
#include <string>

#include "base/e_types.h"

class InventoryItem;
class ObjectType;

namespace invshared {

constexpr const char* kName = "INVTarget";
constexpr u32 kWordFunctionFlags = 2 * 40;   // definition word 40: the function flags
constexpr u32 kWordBuildCategory = 2 * 69;   // definition word 69: the build kind
constexpr u32 kTextUnits = 4096;

inline bool Is(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }
s32  ReadInt(const char* value);                 // 0 for none
s32  Funds();                                    // the household funds
void SetFunds(s32 funds);
f32  FireCodeUsage();                            // the house rating recomputed first
void SetCatalogueWord(u32 word);
std::u16string UIString(const char* key);
std::u16string PDAString(const char* key);
std::u16string Decimal(s32 value);
std::u16string Widen(const std::string& text);
ObjectType*    TypeById(u32 id);              // null without a database or type
std::u16string CatalogName(ObjectType* type);  // empty for none
std::u16string CatalogText(ObjectType* type);
// Cell i's count text ("Item_Count00", "Item_Count00P2" for player 1).
void SetCountText(u32 cell, s32 player, const char16_t* text);
// Build packs: build items of subtypes 2 to 5.
bool IsPack(const InventoryItem& item);

} // namespace invshared
