// The game registry's texts: the string-table lookups over its quick data, the text tokens the console text
// formatter matches, and the colour constants.
#include "registry/gameregistry.h"

#include "data/e_quickdata.h"
#include "registry/stringtables.h"
#include "simulator/objectdata/prepareddata.h"

namespace {

// The tokens, in the order the formatter matches them.
const char16_t* const kTokenTexts[GameRegistry::kTextTokenCount] = {
    u"hour", u"hours24", u"min", u"am-pm", u"num", u"amount", u"name", u"liquidate", u"$", u"1000s", u"100s",
    u":", u",", u"<", u">", u"b", u"\\n", u"X", u"Tri", u"O", u"Sqr", u"L1", u"R1", u"R2", u"Lanalog", u"Ranalog",
    u"Select", u"Start", u"WallButton", u"CenterCursorButton", u"Dpad", u"Hunger", u"Comfort", u"Hygiene",
    u"Bladder", u"Energy", u"Fun", u"Social", u"Room", u"G", u"D", u"I", u"sx", u"dx", u"Dpad_UP", u"Dpad_DOWN",
    u"Dpad_LEFT", u"Dpad_RIGHT", u"The1", u"The2", u"The3", u"Button1", u"Button2", u"Button3",
};

// The array is a function-local static, so it is built on the first call and starts out as empty
// strings. The index is not checked here: callers stay below kTextTokenCount, either by their loop
// bound or by the test in GetTextToken.
RefWString& TextToken(u32 index)
{
    static RefWString tokens[GameRegistry::kTextTokenCount];
    return tokens[index];
}

// GetColor hands out these entries by position, so reordering them changes what each index means.
// The first entry is also the answer for an index out of range.
const RegistryColor kColors[GameRegistry::kColorCount] = {
    {0.015625f, 0.015625f, 0.332f, 0.33f}, {0.171875f, 0.140625f, 0.390625f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},              {0.86f, 0.86f, 0.16f, 1.0f},           {0.0f, 0.08235f, 0.435294f, 1.0f},
    {0.86f, 0.16f, 0.16f, 1.0f},           {0.16f, 0.86f, 0.16f, 1.0f},           {0.16f, 0.86f, 0.86f, 1.0f},
    {0.86f, 0.16f, 0.86f, 1.0f},           {0.5f, 0.5f, 0.5f, 1.0f},              {0.75f, 0.75f, 0.75f, 1.0f},
    {0.25f, 0.25f, 0.25f, 1.0f},           {0.992f, 0.773f, 0.259f, 1.0f},        {0.255f, 0.608f, 0.996f, 1.0f},
    {0.46f, 0.66f, 0.46f, 1.0f},
};

} // namespace

const RegistryColor GameRegistry::kFurtherColor = {0.0f, 1.0f, 1.0f, 0.0f};

// A new view is built for each lookup from the current mUIText and mSpriteLookup, so nothing has
// to be refreshed here when either pointer changes.
StringTables GameRegistry::Tables() const { return StringTables(mUIText, mSpriteLookup); }

// The string getters fill the caller's string and return that same object, so a call can be used
// directly inside a larger expression. The result lives exactly as long as the caller's own string
// does.
RefWString& GameRegistry::GetHUDString(RefWString& out, const char* key) const
{
    Tables().GetString("HUDStrings", key, out);
    return out;
}

RefWString& GameRegistry::GetUIString(RefWString& out, const char* key) const
{
    Tables().GetUIString(key, out);
    return out;
}

RefWString& GameRegistry::GetPDAString(RefWString& out, const char* key) const
{
    Tables().GetString("PDAStrings", key, out);
    return out;
}

RefWString& GameRegistry::GetMemCardString(RefWString& out, const char* key) const
{
    Tables().GetString("MemCardStrings", key, out);
    return out;
}

// The house getters take the same kind of key and differ only in the field they ask for: two of
// them read texts through GetHouseText, the other two read plain numbers through GetHouseWord.
RefWString& GameRegistry::GetHouseDataString(RefWString& out, const char* key) const
{
    Tables().GetHouseText(key, StringTables::kHouseText, out);
    return out;
}

RefWString& GameRegistry::GetHouseDataSecondText(RefWString& out, const char* key) const
{
    Tables().GetHouseText(key, StringTables::kHouseSecondText, out);
    return out;
}

u32 GameRegistry::GetHouseLevelId(const char* key) const
{
    return Tables().GetHouseWord(key, StringTables::kHouseLevelId);
}

u32 GameRegistry::GetHouseDataValue(const char* key) const
{
    return Tables().GetHouseWord(key, StringTables::kHouseValue);
}

RefWString& GameRegistry::GetWantCategoryString(RefWString& out, u32 category, u32 subId) const
{
    Tables().GetWantCategoryString(category, subId, out);
    return out;
}

const u8* GameRegistry::FindRelationship(u32 id) const { return Tables().FindRelationship(id); }
const u8* GameRegistry::FindMessage(s16 id) const { return Tables().FindMessage(id); }
const u8* GameRegistry::FindButton(u32 id) const { return Tables().FindButton(id); }
const u8* GameRegistry::FindRepTitle(u32 score) const { return Tables().FindRepTitle(score); }
const u8* GameRegistry::FindGoalsLegend(s32 district) const { return Tables().FindGoalsLegend(district); }

const u8* GameRegistry::FindSpriteResource(u32 spriteId, const u8** end) const
{
    return Tables().FindSpriteResource(spriteId, end);
}

const u8* GameRegistry::GetControllerModelTable() const { return Tables().GetControllerModelTable(); }

// Returns the start of the shader records and their number. The count is zeroed before the first
// test, so every failing path leaves null together with 0 and a caller may loop on the count
// alone.
const u8* GameRegistry::GetLocalizationShaders(u32* count) const
{
    constexpr u32 kRecordBytes = 4;
    *count = 0;
    EQuickElement e;
    // The order matters: mUIText is tested before it is used, and the element is read only after
    // GetElement has reported success.
    if (!mUIText || !mUIText->GetElement(mUIText->FindElement("LocalizationShaders"), &e) || !e.data)
        return nullptr;
    // The whole run of records must lie inside the prepared data, not just its start. The size is
    // worked out in 64 bits because a 32-bit product could wrap: a count of 0x40000000 times 4
    // bytes would come out as 0 and pass as a tiny table.
    if (!PreparedData::Of(mUIText).Holds(e.data, u64(e.count) * kRecordBytes))
        return nullptr;
    *count = e.count;
    return e.data;
}

// Whatever the caller's string held before is replaced, so a reused string cannot show its old
// text.
RefWString& GameRegistry::GetEmptyString(RefWString& out)
{
    out = RefWString();
    return out;
}

void GameRegistry::StripTextMarker(RefWString& text) { StringTables::StripTextMarker(text); }

void GameRegistry::ResolveHouseDataText(RefWString& text) const { Tables().ResolveHouseDataText(text); }

// Copies the token texts into the shared array, position by position. Until this has run,
// GetTextToken yields empty strings for valid indices.
void GameRegistry::InstallTextTokens()
{
    for (u32 i = 0; i < kTextTokenCount; ++i)
        TextToken(i) = kTokenTexts[i];
}

// The array is static and outlasts this call, so its entries are emptied one by one. Indices stay
// valid afterwards and the tokens can be installed again.
void GameRegistry::RemoveTextTokens()
{
    for (u32 i = 0; i < kTextTokenCount; ++i)
        TextToken(i) = RefWString();
}

// The reference is to the shared entry itself, not to a copy, so a later install or removal
// changes what its holder reads. An index past the end gets the common empty string.
const RefWString& GameRegistry::GetTextToken(u32 index)
{
    return index < kTextTokenCount ? TextToken(index) : RefWString::Empty;
}

const RegistryColor& GameRegistry::GetColor(u32 index) { return kColors[index < kColorCount ? index : 0]; }
