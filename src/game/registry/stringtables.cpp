// String tables: texts and small tables of the UI text and sprite-lookup quick data, read word by word.
#include "registry/stringtables.h"

#include "base/e_endian.h"
#include "data/e_quickdata.h"

namespace {

// The record GetUIString shows when the key it was asked for has none.
constexpr const char* kFallbackKey = "deprecated_string_message";
constexpr char16_t    kMarker = u'#';

} // namespace

// Indexed by district number. Entry 0 also stands in for a district out of range, see
// FindGoalsLegend.
const char* const StringTables::kDistrictKeys[kDistrictCount] = {
    "dist0", "dist1", "dist2", "dist3", "dist4", "dist5", "dist6", "dist7", "dist8", "dist9", "dist10", "dist11",
};

// Each table is held twice: the quick data finds elements and records by name, and the prepared
// image over the same data resolves and bounds-checks what they refer to.
StringTables::StringTables(const ERQuickData* uiText, const ERQuickData* spriteLookup)
    : mUIData(uiText), mSpriteData(spriteLookup), mUI(PreparedData::Of(uiText)),
      mSprite(PreparedData::Of(spriteLookup))
{
}

// ---- Texts --------------------------------------------------------------------------------------------

bool StringTables::ReadText(const PreparedData& image, u32 textWord, RefWString& out) const
{
    // Cleared first, so a word that cannot be resolved leaves an empty text and not the caller's
    // old one.
    out = RefWString();
    // The word names a string representation; its first word names the text.
    const u8* representation = image.Resolve(textWord, 4);
    if (!representation)
        return false;
    u32 length = 0;
    const u8* units = image.WideText(image.Word(representation), &length);
    if (!units)
        return false;
    // A host copy: the representation in the image is the console's, and must not be shared as ours.
    RefWString text;
    text.Resize(length);
    // The units are stored big-endian, two bytes each, so unit 3 is read from byte 6.
    for (u32 i = 0; i < length; ++i)
        text.SetAt(i, char16_t(EBE::Read16(units + 2 * u64(i))));
    out = text;
    return true;
}

const u8* StringTables::FindKeyed(const char* element, const char* key, u32 bytes) const
{
    if (!mUIData || !key)
        return nullptr;
    const u8* record = static_cast<const u8*>(mUIData->FindRecordInElement(mUIData->FindElement(element), key));
    // The record must have all the requested bytes inside the image, so callers may read that many
    // without further checks.
    return record && mUI.Holds(record, bytes) ? record : nullptr;
}

bool StringTables::GetString(const char* element, const char* key, RefWString& out) const
{
    const u8* record = FindKeyed(element, key, 4);
    if (!record) {
        out = RefWString();
        return false;
    }
    // The result tells only that the record exists: a record whose text cannot be read still gives
    // true, with an empty text.
    ReadText(mUI, mUI.Word(record), out);
    return true;
}

void StringTables::GetUIString(const char* key, RefWString& out) const
{
    if (!key) {
        out = RefWString();
        return;
    }
    // The fallback is for a missing key only. A key whose text cannot be read stays empty, and so
    // does the result when the fallback record is missing too.
    if (!GetString("NewUIStrings", key, out))
        GetString("NewUIStrings", kFallbackKey, out);
}

void StringTables::GetHouseText(const char* key, u32 word, RefWString& out) const
{
    // Asks for the whole row, so that any word below kHouseDataWords can be read; word 2, for
    // example, starts at byte 8.
    const u8* record = FindKeyed("HouseData", key, 4 * kHouseDataWords);
    if (!record || word >= kHouseDataWords) {
        out = RefWString();
        return;
    }
    ReadText(mUI, mUI.Word(record + 4 * word), out);
}

u32 StringTables::GetHouseWord(const char* key, u32 word) const
{
    const u8* record = FindKeyed("HouseData", key, 4 * kHouseDataWords);
    // A 0 may be the stored value or mean that the key or the word index was not found; callers
    // cannot tell these apart.
    return record && word < kHouseDataWords ? mUI.Word(record + 4 * word) : 0;
}

void StringTables::GetWantCategoryString(u32 category, u32 subId, RefWString& out) const
{
    out = RefWString();
    PreparedArray categories = Records(mUIData, mUI, "WantCategory", kWantCategoryBytes);
    for (u32 i = 0; i < categories.count; ++i) {
        const u8* entry = categories.At(i);
        if (mUI.Word(entry) != category)
            continue;
        // A null list holds nothing; so does one whose entries would leave the image.
        PreparedArray list = mUI.FollowArray(entry + 4, kWantEntryBytes);
        for (u32 j = 0; j < list.count; ++j) {
            const u8* sub = list.At(j);
            if (mUI.Word(sub) == subId) {
                ReadText(mUI, mUI.Word(sub + 4), out);
                return;
            }
        }
        // The first entry with the category decides: when its list lacks the sub id the text stays
        // empty, and later entries are not tried.
        return;
    }
}

// ---- Record tables ------------------------------------------------------------------------------------

PreparedArray StringTables::Records(const ERQuickData* data, const PreparedData& image, const char* element,
                                    u32 recordBytes) const
{
    PreparedArray records;
    EQuickElement e;
    if (!data || !data->GetElement(data->FindElement(element), &e) || !e.data)
        return records;
    // The product is taken in 64 bits, as a large count could wrap in 32 and pass the check. A
    // table that does not fit is dropped whole, which callers see as one without records.
    if (!image.Holds(e.data, u64(e.count) * recordBytes))
        return records;
    records.first = e.data;
    records.count = e.count;
    records.elementBytes = recordBytes;
    return records;
}

// A linear search on the first word of each record; when an id occurs twice the earlier record
// wins.
const u8* StringTables::FindById(const char* element, u32 recordBytes, u32 id) const
{
    PreparedArray records = Records(mUIData, mUI, element, recordBytes);
    for (u32 i = 0; i < records.count; ++i)
        if (mUI.Word(records.At(i)) == id)
            return records.At(i);
    return nullptr;
}

const u8* StringTables::FindRelationship(u32 id) const
{
    // Id 0 means no relationship and is never looked up, even if a record should carry it.
    return id == 0 ? nullptr : FindById("RelationshipTable", kRelationshipBytes, id);
}

// On an unknown id both texts keep what the caller had in them, unlike ReadRelationship, which
// clears its record first.
bool StringTables::GetRelationshipNames(u32 id, RefWString& name, RefWString& secondName) const
{
    const u8* record = FindRelationship(id);
    if (!record)
        return false;
    ReadText(mUI, mUI.Word(record + 4 * kRelationshipName), name);
    ReadText(mUI, mUI.Word(record + 4 * kRelationshipSecondName), secondName);
    return true;
}

bool StringTables::GetRelationshipDescription(u32 id, RefWString& out) const
{
    const u8* record = FindRelationship(id);
    if (!record)
        return false;
    ReadText(mUI, mUI.Word(record + 4 * kRelationshipDescription), out);
    return true;
}

const u8* StringTables::FindMessage(s16 id) const
{
    if (id == 0)
        return nullptr;
    PreparedArray records = Records(mUIData, mUI, "MessagesTable", kMessageBytes);
    // The id is a signed half word inside the record, not its first word, so FindById cannot serve
    // here.
    for (u32 i = 0; i < records.count; ++i)
        if (mUI.SignedHalf(records.At(i) + kMessageIdOffset) == id)
            return records.At(i);
    return nullptr;
}

bool StringTables::ReadMessage(s16 id, MessageRecord& out) const
{
    out = MessageRecord();
    const u8* record = FindMessage(id);
    if (!record)
        return false;
    // Text results are not tested: a message with an unreadable text is still delivered, with that
    // text empty.
    ReadText(mUI, mUI.Word(record + 0), out.listText);
    ReadText(mUI, mUI.Word(record + 4), out.messageText);
    out.portraitId = mUI.Word(record + 8);
    // The sender is optional. Without one that resolves to 12 readable bytes, the sender fields
    // keep the defaults set at the top.
    if (const u8* sender = mUI.Follow(record + 12, 12)) {
        out.hasSender = true;
        out.senderTypeId = mUI.Word(sender + 0);
        out.senderSecondPortraitId = mUI.Word(sender + 4);
        out.senderFirstPortraitId = mUI.Word(sender + 8);
    }
    return true;
}

bool StringTables::ReadRelationship(u32 id, RelationshipRecord& out) const
{
    out = RelationshipRecord();
    const u8* record = FindRelationship(id);
    if (!record)
        return false;
    out.iconId = mUI.Word(record + 4);
    out.pictureId = mUI.Word(record + 8);
    ReadText(mUI, mUI.Word(record + 12), out.description);
    return true;
}

bool StringTables::ReadGoalsLegendText(s32 district, u32 field, RefWString& out) const
{
    out = RefWString();
    const u8* record = FindGoalsLegend(district);
    // FindGoalsLegend vouches for the first four bytes only, so the full row of texts is checked
    // before a field is read.
    if (!record || field >= kGoalsLegendTexts || !mUI.Holds(record, 4 * kGoalsLegendTexts))
        return false;
    return ReadText(mUI, mUI.Word(record + 4 * field), out);
}

const u8* StringTables::FindButton(u32 id) const { return FindById("LopaButtons", kButtonBytes, id); }

// Finds the record with the highest threshold not above the score. With thresholds 0, 10 and 20, a
// score of 15 stops at 20 and gives the record for 10. The walk relies on the thresholds being in
// ascending order.
const u8* StringTables::FindRepTitle(u32 score) const
{
    PreparedArray records = Records(mUIData, mUI, "RepTitleTable", kRepTitleBytes);
    if (records.count == 0)
        return nullptr;
    for (u32 i = 0; i < records.count; ++i) {
        u32 threshold = mUI.Word(records.At(i));
        if (threshold == score)
            return records.At(i);
        // The first threshold above the score ends the walk: the record before it holds the score (the first
        // record when even the first threshold is above it).
        if (threshold > score)
            return records.At(i == 0 ? 0 : i - 1);
    }
    // No threshold reached the score, so the last record applies, however high the score is.
    return records.At(records.count - 1);
}

const u8* StringTables::FindGoalsLegend(s32 district) const
{
    const char* key = district >= 0 && u32(district) < kDistrictCount ? kDistrictKeys[district] : kDistrictKeys[0];
    return FindKeyed("GoalsLegend", key, 4);
}

// A binary search for the first record whose id is not below the wanted one, so the table must be
// sorted by id. The result may belong to a higher id, or equal the end when all ids are lower; the
// caller has to compare. An empty table gives null for both pointers.
const u8* StringTables::FindSpriteResource(u32 spriteId, const u8** end) const
{
    PreparedArray records = Records(mSpriteData, mSprite, "SpriteIdToResIdNode", kSpriteBytes);
    *end = records.first ? records.first + u64(records.count) * kSpriteBytes : nullptr;
    u32 lo = 0;
    u32 hi = records.count;
    while (lo < hi) {
        // Written this way so that the sum of the two bounds cannot overflow.
        u32 mid = lo + (hi - lo) / 2;
        if (mSprite.Word(records.At(mid)) < spriteId)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < records.count ? records.At(lo) : *end;
}

bool StringTables::FindSpriteLayer(u32 spriteId, u32* shaderId, f32 params[kSpriteParams]) const
{
    const u8* end = nullptr;
    const u8* record = FindSpriteResource(spriteId, &end);
    // Sorts out the three ways the search can miss: no table, past the last record, or a neighbour
    // with a higher id.
    if (!record || record == end || mSprite.Word(record) != spriteId)
        return false;
    // Followed before anything is stored, so a failure leaves both the shader id and the
    // parameters as the caller had them.
    const u8* floats = mSprite.Follow(record + 8, 4 * kSpriteParams);
    if (!floats)
        return false;
    *shaderId = mSprite.Word(record + 4);
    for (u32 i = 0; i < kSpriteParams; ++i)
        params[i] = EBE::ReadF32(floats + 4 * i);
    return true;
}

const u8* StringTables::GetControllerModelTable() const
{
    u32 rows = 0;
    return GetControllerModelTable(&rows);
}

const u8* StringTables::GetControllerModelTable(u32* rows) const
{
    // Rows are counted from the element's total bytes, whatever its own record size is: 4 records
    // of 32 bytes make 8 rows.
    constexpr u64 kRowBytes = 16;
    *rows = 0;
    EQuickElement e;
    // A missing element gives no table rather than a failure: the callers test for null.
    if (!mSpriteData || !mSpriteData->GetElement(mSpriteData->FindElement("ECntrMdlLkupTable"), &e) || !e.data)
        return nullptr;
    *rows = u32(u64(e.count) * e.recordSize / kRowBytes);
    return e.data;
}

// ---- Marked texts -------------------------------------------------------------------------------------

void StringTables::StripTextMarker(RefWString& text)
{
    if (text.IsEmpty() || text[0] != kMarker)
        return;
    text = text.Substr(1, kMarkerTextUnits);
}

// Replaces a marked text by the house text it names: "#abc" looks up the key "abc". An unmarked
// text is left alone.
void StringTables::ResolveHouseDataText(RefWString& text) const
{
    if (text.IsEmpty() || text[0] != kMarker)
        return;
    char key[kMarkerKeyBytes + 1];
    u32 n = 0;
    for (u32 i = 1; i < text.Length() && n < kMarkerKeyBytes; ++i) {
        // Only the low byte of each unit is kept, as the keys are byte strings. A zero byte ends
        // the key early, and a longer name is cut at kMarkerKeyBytes.
        char byte = char(text[i] & 0xFF);
        if (byte == 0)
            break;
        key[n++] = byte;
    }
    key[n] = 0;
    RefWString resolved;
    // The record is looked up first to tell an unknown key from an empty text: a known key
    // replaces the text even when its own text is empty.
    if (FindKeyed("HouseData", key, 4 * kHouseDataWords)) {
        GetHouseText(key, kHouseText, resolved);
        text = resolved;
        return;
    }
    // No such house record, so the text itself is shown without its marker, as StripTextMarker
    // would leave it.
    text = text.Substr(1, kMarkerTextUnits);
}
