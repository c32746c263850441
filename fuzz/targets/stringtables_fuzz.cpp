// String tables: one quick-data resource read as both the UI text set and the sprite-lookup set, then every
// text table, the house data, the want lists, the linear and sorted tables, the goal legends, the controller
// table and the "#" texts looked up; every record answered must lie inside the block and every text must
// be a host copy.
#include <string>

#include "../../tests/game/support/registry_builders.h"
#include "base/e_endian.h"
#include "data/e_quickdata.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "registry/stringtables.h"
#include "resource/e_resourcesets.h"

namespace {

const u32 kId = EResourceNameToId("lopaui");
// The empty key, "hud_a" and "zz" are in none of the seeds' tables, while "ab" or "ok" is held by
// one table and missing from the others, so the pairing in Walk meets hits and misses alike.
const char* const kKeys[] = {"", "a", "ab", "hud_a", "ok", "deprecated_string_message", "house3", "zz", "dist0"};
const char* const kTables[] = {"HUDStrings", "NewUIStrings", "PDAStrings", "MemCardStrings", "HouseData"};

// Input makes its resources in gQuickDataSet, so the set and the reader have to be in place before
// the first input.
void SetUp()
{
    gQuickDataSet.Init("quickdatas");
    ERQuickData::InstallReader();
}

// True when all the bytes from p on lie in the image. A record may end exactly at the image's end:
// in an image of 100 bytes, 24 bytes at offset 76 pass and at offset 77 fail.
bool Inside(const ERQuickData& q, const void* p, u64 bytes)
{
    const u8* at = static_cast<const u8*>(p);
    // The lower bound is tested first, so the difference is never negative when it is cast to u64.
    return at >= q.GetImage() && u64(at - q.GetImage()) + bytes <= q.GetImageSize();
}

void CheckText(const ERQuickData& q, const RefWString& text)
{
    // Looks at the first UTF-16 unit only; an empty text passes wherever its pointer leads.
    if (text.Length() != 0 && Inside(q, text.CStr(), 2))
        fuzz::Fail("a text shares the image's units");
}

void CheckRecord(const ERQuickData& q, const u8* record, u64 bytes)
{
    // Null is the answer for a row that was not found, and passes.
    if (record && !Inside(q, record, bytes))
        fuzz::Fail("a record lies outside the block");
}

// Needs a resource with an image, which Input checks before the call. The number varies the ids,
// the want index and the legend field from input to input.
void Walk(const ERQuickData& q, u32 number)
{
    StringTables tables(&q, &q);
    RefWString text;
    for (const char* table : kTables)
        for (const char* key : kKeys) {
            tables.GetString(table, key, text);
            CheckText(q, text);
        }
    for (const char* key : kKeys) {
        tables.GetUIString(key, text);
        CheckText(q, text);
        tables.GetHouseText(key, StringTables::kHouseText, text);
        CheckText(q, text);
        tables.GetHouseText(key, StringTables::kHouseSecondText, text);
        CheckText(q, text);
        tables.GetHouseWord(key, StringTables::kHouseLevelId);
        tables.GetHouseWord(key, StringTables::kHouseValue);
    }
    // With number 0x1234 the last two ids are 0x1234 and 0x34, and the first want lookup below
    // asks for index 0x12.
    for (u32 id : {0u, 1u, 7u, number, number & 0xFF}) {
        tables.GetWantCategoryString(id, number >> 8, text);
        CheckText(q, text);
        // The seeds' number is 7, whose shift by 8 gives 0; the fixed 1 is the number of the entry
        // in their want list.
        tables.GetWantCategoryString(id, 1, text);
        CheckText(q, text);
        CheckRecord(q, tables.FindRelationship(id), StringTables::kRelationshipBytes);
        RefWString name, secondName;
        if (tables.GetRelationshipNames(id, name, secondName)) {
            CheckText(q, name);
            CheckText(q, secondName);
        }
        RefWString description;
        if (tables.GetRelationshipDescription(id, description))
            CheckText(q, description);
        // The cast keeps the low 16 bits, so a large number can ask for a negative message id.
        CheckRecord(q, tables.FindMessage(s16(id)), StringTables::kMessageBytes);
        CheckRecord(q, tables.FindButton(id), StringTables::kButtonBytes);
        CheckRecord(q, tables.FindRepTitle(id), StringTables::kRepTitleBytes);
        CheckRecord(q, tables.FindGoalsLegend(s32(id)), 4);
        MessageRecord message;
        if (tables.ReadMessage(s16(id), message)) {
            CheckText(q, message.listText);
            CheckText(q, message.messageText);
        } else if (message.hasSender || message.senderTypeId || message.portraitId) {
            // The record is new for each id, so a value in these fields cannot be left over from
            // an earlier lookup.
            fuzz::Fail("a message that was not found kept fields");
        }
        RelationshipRecord relationship;
        if (tables.ReadRelationship(id, relationship))
            CheckText(q, relationship.description);
        // 13 is the last valid field and 14 the first past the end; number % 16 can also give 15.
        for (u32 field : {0u, 13u, 14u, number % 16}) {
            if (tables.ReadGoalsLegendText(s32(id), field, text) && field >= StringTables::kGoalsLegendTexts)
                fuzz::Fail("a legend text past the fourteenth was read");
            CheckText(q, text);
        }
        const u8* end = nullptr;
        const u8* sprite = tables.FindSpriteResource(id, &end);
        // A result equal to end means no such sprite; it points past the rows, so it is not
        // checked as one.
        if (sprite != end)
            CheckRecord(q, sprite, StringTables::kSpriteBytes);
        // A sprite's layer follows the row's word to its five floats, which must lie within the table.
        u32 shaderId = 0;
        f32 params[StringTables::kSpriteParams];
        if (tables.FindSpriteLayer(id, &shaderId, params) && sprite == end)
            fuzz::Fail("a sprite layer was found for a sprite the table does not hold");
    }
    tables.GetControllerModelTable();
    // A bare marker, a key in the seeds' HouseData, two keys that are not in it, and a text
    // without a marker.
    for (const char16_t* marked : {u"#", u"#house3", u"#ab", u"#zz", u"plain"}) {
        RefWString value(marked);
        tables.ResolveHouseDataText(value);
        CheckText(q, value);
        StringTables::StripTextMarker(value);
    }
}

void Input(const u8* data, size_t size)
{
    // Four bytes of number and at least one of resource.
    if (size < 5)
        return;
    // The first four bytes are a number the lookups use; the rest is the resource.
    const u32 number = EBE::Read32(data);
    const fuzz::Bytes resource(data + 4, data + size);
    ERQuickData* q = fuzz::Make<ERQuickData>(gQuickDataSet, resource, kId);
    if (!q)
        return;
    // A resource can be made and still have no image; it skips the walk but is released all the
    // same.
    if (q->GetImage())
        Walk(*q, number);
    q->Release();
}

void Seeds(const fuzz::Seeds& out)
{
    using namespace registrytest;
    auto add = [&](const std::string& name, const Bytes& resource) {
        // Big-endian 7, the id that many of the seed rows below carry.
        Bytes input = {0, 0, 0, 7};
        input.insert(input.end(), resource.begin(), resource.end());
        out.Add(name, input);
    };
    // The second row, id 8, has a null list; no id is 8 until the input's number changes.
    Element wants{"WantCategory", 8, {{"", {Word(0, 7), WantList(4, {{1, Units(u"Eat")}})}}, {"", {Word(0, 8), NullWantList(4)}}}};
    Element house{"HouseData", 44, {House("house3", u"Lakeside", u"Shore", 5, 6)}, true};
    // Only the half-word at offset 16 is set here; the "handheld" seed fills the texts of the same
    // table.
    Element messages{"MessagesTable", 20, {{"", {Half(16, 7)}}}};
    Element sprites{"SpriteIdToResIdNode", 12, {{"", {Word(0, 1)}}, {"", {Word(0, 7)}}}};
    add("texts", Resource({Strings("HUDStrings", {{"a", u"A"}, {"ab", u"AB"}}),
                           Strings("NewUIStrings", {{"deprecated_string_message", u"Old"}, {"ok", u"OK"}}), house}));
    add("tables", Resource({wants, messages, sprites, RepTitles({0, 5, 10}),
                            {"RelationshipTable", 24, {{"", {Word(0, 7)}}}}, {"ECntrMdlLkupTable", 4, {{"", {}}}}}));
    Element mail{"MessagesTable", 20, {{"", {TextAt(0, u"Hi"), TextAt(4, u"Hello there"), WordBlock(12, {1, 2, 3}),
                                             Half(16, 7)}}}};
    Element legend{"GoalsLegend", 56, {}, true};
    for (const char* key : {"dist0", "dist7"}) {
        // Fourteen text pointers of 4 bytes fill the 56-byte row exactly: field 13 sits at offset
        // 52.
        std::vector<Field> texts;
        for (u32 field = 0; field < StringTables::kGoalsLegendTexts; ++field)
            texts.push_back(TextAt(4 * field, u"Goal"));
        legend.records.push_back({key, texts});
    }
    Element people{"RelationshipTable", 24, {{"", {Word(0, 7), Word(4, 8), Word(8, 9), TextAt(12, u"Mayor")}}}};
    add("handheld", Resource({mail, legend, people}));
}

} // namespace

// The image's pointers are relocated by the block's console address.
const fuzz::Target gFuzzTarget = {.setUp = SetUp, .input = Input, .seeds = Seeds, .consoleBlocks = true};
