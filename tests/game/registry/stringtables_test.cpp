// String tables: keyed texts, the fall-back of the UI strings, "HouseData" texts and numbers, want categories,
// the linear and sorted tables, texts marked with "#", and images whose words lead outside them.
#include "registry/stringtables.h"

#include "base/e_endian.h"
#include "registry_fixture.h"

using namespace registrytest;

namespace stringtables_test {

// The image content shared by the tests that need ordinary tables. Each keyed element maps a
// record key to one text; a House record carries its key, name, second text, level id and value,
// so "house3" answers 0x1234 as level id and 77 as value. The text under
// "deprecated_string_message" is what a missed UI key returns, so renaming that record breaks the
// fall-back test. "ab" is kept short because the marker test builds it from odd units.
const std::vector<Element> kTables = {
    Strings("HUDStrings", {{"hud_a", u"Alpha"}, {"hud_b", u"Beta"}, {"hud_empty", u""}}),
    Strings("NewUIStrings", {{"ok", u"OK"}, {"deprecated_string_message", u"(old text)"}, {"yes", u"Yes"}}),
    Strings("PDAStrings", {{"pda", u"Pocket"}}),
    Strings("MemCardStrings", {{"card", u"Memory Card"}}),
    {"HouseData", 44, {House("house3", u"Lakeside", u"By the lake", 0x1234, 77), House("ab", u"Alder", u"", 9, 1)},
     true},
};

class StringTableTest : public RegistryFixture {};


// The getters fill the string passed in and return a reference to it, which is why a call can be
// wrapped directly in Str(). One string can therefore serve many lookups, but a later call
// replaces the earlier text.
TEST_F(StringTableTest, KeyedTablesGiveTheirRecordsTexts)
{
    GameRegistry& r = WithUIText(kTables);
    RefWString out;
    EXPECT_EQ(Str(r.GetHUDString(out, "hud_a")), u"Alpha");
    EXPECT_EQ(Str(r.GetHUDString(out, "hud_b")), u"Beta");
    EXPECT_EQ(Str(r.GetUIString(out, "yes")), u"Yes");
    EXPECT_EQ(Str(r.GetPDAString(out, "pda")), u"Pocket");
    EXPECT_EQ(Str(r.GetMemCardString(out, "card")), u"Memory Card");
    EXPECT_EQ(Str(r.GetHouseDataString(out, "house3")), u"Lakeside");
    EXPECT_EQ(Str(r.GetHouseDataSecondText(out, "house3")), u"By the lake");
    EXPECT_EQ(r.GetHouseLevelId("house3"), 0x1234u);
    EXPECT_EQ(r.GetHouseDataValue("house3"), 77u);
    EXPECT_EQ(r.GetHouseLevelId("ab"), 9u);
}

// Covers three ways to find nothing: a null key, an element that is present with no records, and
// an element that is not in the image at all. PDAStrings and MemCardStrings are left out of the
// tables on purpose for the last one.
TEST_F(StringTableTest, NullKeysEmptyTablesAndAbsentElementsGiveTheEmptyTextAndZero)
{
    std::vector<Element> tables = {Strings("HUDStrings", {}), Strings("NewUIStrings", {}),
                                   Element{"HouseData", 44, {}, true}};
    GameRegistry& r = WithUIText(tables);
    RefWString out = u"stale";
    // The text getters share one signature, so a pointer to member lets a single loop drive them
    // all. The two numeric getters return u32 and are checked after the loop.
    struct Case {
        const char* what;
        RefWString& (GameRegistry::*lookup)(RefWString&, const char*) const;
        const char* key;
    } cases[] = {
        {"null key", &GameRegistry::GetHUDString, nullptr},
        {"empty table", &GameRegistry::GetHUDString, "hud_a"},
        {"empty UI table, no fall-back", &GameRegistry::GetUIString, "ok"},
        {"null UI key", &GameRegistry::GetUIString, nullptr},
        {"absent element", &GameRegistry::GetPDAString, "pda"},
        {"absent element", &GameRegistry::GetMemCardString, "card"},
        {"empty house table", &GameRegistry::GetHouseDataString, "house3"},
        {"empty house table", &GameRegistry::GetHouseDataSecondText, "house3"},
    };
    for (const Case& c : cases) {
        // Refilled before each call, because a lookup that finds nothing must clear the string.
        // Without this, a getter that left its output untouched would pass on the empty result of
        // the case before it.
        out = u"stale";
        EXPECT_TRUE((r.*c.lookup)(out, c.key).IsEmpty()) << c.what;
    }
    EXPECT_EQ(r.GetHouseLevelId("house3"), 0u);
    EXPECT_EQ(r.GetHouseDataValue(nullptr), 0u);
    RefWString want = u"stale";
    // There is no WantCategory element in this image, so the lookup must clear the output instead
    // of leaving "stale" in it.
    EXPECT_TRUE(r.GetWantCategoryString(want, 1, 1).IsEmpty());
    EXPECT_TRUE(GameRegistry::GetEmptyString(want).IsEmpty());
}

TEST_F(StringTableTest, WithoutTheUITextEveryLookupIsEmpty)
{
    PutDisc();   // no "lopaui" on the disc
    // Uses its own registry with explicit Init and Shutdown, since WithUIText would supply the
    // very image this test needs to be absent. Between the two calls the lookups must still be
    // callable: texts come back empty, numbers as 0 and record pointers as null.
    GameRegistry r;
    r.Init();
    RefWString out = u"stale";
    EXPECT_TRUE(r.GetHUDString(out, "hud_a").IsEmpty());
    EXPECT_TRUE(r.GetUIString(out, "ok").IsEmpty());
    EXPECT_EQ(r.GetHouseDataValue("house3"), 0u);
    EXPECT_EQ(r.FindRepTitle(10), nullptr);
    EXPECT_EQ(r.GetControllerModelTable(), nullptr);
    r.Shutdown();
}

TEST_F(StringTableTest, AMissingUIKeyFallsBackToTheDeprecationMessage)
{
    GameRegistry& r = WithUIText(kTables);
    RefWString out;
    EXPECT_EQ(Str(r.GetUIString(out, "ok")), u"OK");
    EXPECT_EQ(Str(r.GetUIString(out, "no_such_key")), u"(old text)");
    // An empty key counts as a key that is not in the table, so it gets the message as well.
    EXPECT_EQ(Str(r.GetUIString(out, "")), u"(old text)");

}

TEST_F(StringTableTest, TheUIFallBackIsEmptyWhenTheMessageIsMissingToo)
{
    // The table has a record but not the message's key. The first miss then leads to a second
    // miss, which must end in an empty text.
    GameRegistry& r = WithUIText({Strings("NewUIStrings", {{"ok", u"OK"}})});
    RefWString out = u"stale";
    EXPECT_TRUE(r.GetUIString(out, "no_such_key").IsEmpty());
    EXPECT_EQ(Str(r.GetUIString(out, "ok")), u"OK");
}

TEST_F(StringTableTest, ALookedUpTextIsAHostCopyOfTheImagesText)
{
    GameRegistry& r = WithUIText(kTables);
    RefWString out;
    r.GetHUDString(out, "hud_a");
    ERQuickData* data = r.GetUIText();
    ASSERT_NE(data, nullptr);
    const u8* image = data->GetImage();
    // Both the representation and the units it points to are compared with the half-open range
    // from the image's start to its end. Two checks are needed because a string could own its
    // representation and still point at units inside the image.
    const u8* rep = reinterpret_cast<const u8*>(out.Representation());
    EXPECT_FALSE(rep >= image && rep < image + data->GetImageSize()) << "the image's representation was shared";
    const u8* units = reinterpret_cast<const u8*>(out.CStr());
    EXPECT_FALSE(units >= image && units < image + data->GetImageSize()) << "the image's units were shared";

    // Changing the image afterwards leaves the copy alone; the copy's units are in host order.
    for (u32 at = 0; at + 2 <= data->GetImageSize(); at += 2)
        if (EBE::Read16(image + at) == u'A' && EBE::Read16(image + at + 2) == u'l')
            data->GetImage()[at + 1] = 'Z';
    EXPECT_EQ(Str(out), u"Alpha");
    RefWString again;
    // Image units are big-endian, so 'A' is stored as 00 41 and the patch to its second byte makes
    // 00 5A, 'Z'. Seeing "Zlpha" shows that the patch reached the text and that a lookup reads the
    // image again instead of reusing an earlier result.
    EXPECT_EQ(Str(r.GetHUDString(again, "hud_a")), u"Zlpha");
}

// The record answered is the last one whose threshold is not above the score, with record 0
// standing in when the score is below them all. With {0, 100, 500}, 499 passes 0 and 100 but not
// 500, giving record 1, while 500 itself gives record 2. With {10, 20}, a score of 5 still gives
// record 0.
TEST_F(StringTableTest, ReputationTitlesByThreshold)
{
    struct Case {
        std::vector<u32> thresholds;
        u32 score;
        u32 record;   // the position of the record answered
    } cases[] = {
        {{0, 100, 500}, 50, 0},   {{0, 100, 500}, 100, 1}, {{0, 100, 500}, 10000, 2}, {{0, 100, 500}, 0, 0},
        {{0, 100, 500}, 499, 1},  {{0, 100, 500}, 500, 2}, {{10, 20}, 5, 0},          {{10, 20}, 15, 0},
        {{10, 20}, 20, 1},        {{7}, 1, 0},             {{7}, 9, 0},
    };
    for (const Case& c : cases) {
        // A fresh image for each row of cases, read straight from a stream and wrapped in
        // StringTables without a registry. The first constructor argument is the image searched
        // for titles.
        ERQuickData data;
        streamtest::ByteStream stream(Resource({RepTitles(c.thresholds)}));
        data.Read(&stream, 0);
        const u8* record = StringTables(&data, nullptr).FindRepTitle(c.score);
        ASSERT_NE(record, nullptr) << c.score;
        // A title record holds its threshold at offset 0 and, in these fixtures, its position at
        // offset 4. Fields are read through EBE because the returned pointer leads to data still
        // in big-endian order.
        EXPECT_EQ(EBE::Read32(record + 4), c.record) << c.score;
    }
    // The registry reads the table of its UI text.
    GameRegistry& r = WithUIText({RepTitles({0, 100, 500})});
    ASSERT_NE(r.FindRepTitle(100), nullptr);
    EXPECT_EQ(EBE::Read32(r.FindRepTitle(100)), 100u);
}

TEST_F(StringTableTest, AnEmptyOrMissingReputationTableGivesNoRecord)
{
    GameRegistry& r = WithUIText({RepTitles({})});
    EXPECT_EQ(r.FindRepTitle(0), nullptr);
    EXPECT_EQ(r.FindRepTitle(100), nullptr);
    EXPECT_EQ(StringTables(nullptr, nullptr).FindRepTitle(5), nullptr);
}

TEST_F(StringTableTest, TextsMarkedWithAHash)
{
    GameRegistry& r = WithUIText(kTables);
    // Stripping removes a leading '#' and nothing else, so "x#house3" stays whole. Resolving
    // strips first, then looks the rest up in HouseData and puts the name in its place, or keeps
    // the stripped text on a miss. For the unit 0x4161 followed by 'b', the low bytes 0x61 and
    // 0x62 spell "ab", which finds "Alder".
    struct Case {
        std::u16string in;
        std::u16string stripped;
        std::u16string resolved;
    } cases[] = {
        {u"#", u"", u""},
        {u"#house3", u"house3", u"Lakeside"},
        {u"#nohouse", u"nohouse", u"nohouse"},
        {u"plain", u"plain", u"plain"},
        {u"", u"", u""},
        {u"x#house3", u"x#house3", u"x#house3"},
        // The key ends before the first unit whose low byte is 0; the kept text does not.
        {std::u16string(u"#ab") + char16_t(0x100) + u"zz", std::u16string(u"ab") + char16_t(0x100) + u"zz", u"Alder"},
        // The key's units are taken by their low bytes.
        {std::u16string(u"#") + char16_t(0x4161) + u"b", std::u16string(1, char16_t(0x4161)) + u"b", u"Alder"},
    };
    for (const Case& c : cases) {
        RefWString stripped(c.in.c_str(), u32(c.in.size()));
        GameRegistry::StripTextMarker(stripped);
        EXPECT_EQ(Str(stripped), c.stripped);
        // Both functions change the string in place, so resolving needs its own copy of the input
        // with the marker still on it.
        RefWString resolved(c.in.c_str(), u32(c.in.size()));
        r.ResolveHouseDataText(resolved);
        EXPECT_EQ(Str(resolved), c.resolved);
    }
    // At most 64 units are kept after the marker.
    std::u16string longText = u"#" + std::u16string(100, u'k');
    RefWString text(longText.c_str());
    GameRegistry::StripTextMarker(text);
    EXPECT_EQ(text.Length(), 64u);
    // The input is 101 units: the marker and 100 letters. No HouseData key matches, so what
    // remains is the stripped text, and the limit of 64 units shows here too.
    RefWString unresolved(longText.c_str());
    r.ResolveHouseDataText(unresolved);
    EXPECT_EQ(unresolved.Length(), 64u);
}

TEST_F(StringTableTest, WantCategoriesAndTheirSubEntries)
{
    // A category record holds its id at offset 0 and the address of its list at offset 4. Ids
    // inside a list belong to that category: 2 means "Sleep" under 7 and "Dance" under 9. Category
    // 7 appears twice so that the test can tell a search that stops at the first match from one
    // that goes on.
    Element wants{"WantCategory", 8, {
        {"", {Word(0, 7), WantList(4, {{1, Units(u"Eat")}, {2, Units(u"Sleep")}})}},
        {"", {Word(0, 8), NullWantList(4)}},
        {"", {Word(0, 9), WantList(4, {{2, Units(u"Dance")}})}},
        {"", {Word(0, 7), WantList(4, {{3, Units(u"Second seven")}})}},
    }};
    GameRegistry& r = WithUIText({wants});
    RefWString out;
    EXPECT_EQ(Str(r.GetWantCategoryString(out, 7, 2)), u"Sleep");
    EXPECT_EQ(Str(r.GetWantCategoryString(out, 9, 2)), u"Dance");
    // The first category with the id is the only one searched.
    EXPECT_TRUE(r.GetWantCategoryString(out, 7, 3).IsEmpty());
    // A null list holds nothing.
    EXPECT_TRUE(r.GetWantCategoryString(out, 8, 0).IsEmpty());
    EXPECT_TRUE(r.GetWantCategoryString(out, 10, 1).IsEmpty());
}

TEST_F(StringTableTest, ARelationshipRecordGivesItsDescriptionAndNames)
{
    // In the 24-byte record the id is at 0, two numbers at 4 and 8, then the description at 12 and
    // the two names at 16 and 20. The second record sets nothing but its id, so it exists without
    // texts.
    Element relationships{"RelationshipTable", 24,
                          {{"", {Word(0, 5), Word(4, 0x11), Word(8, 0x22), TextAt(12, u"The mayor"), TextAt(16, u"Ann"),
                                 TextAt(20, u"Bee")}},
                           {"", {Word(0, 6)}}}};
    GameRegistry& r = WithUIText({relationships});
    RefWString description(u"kept"), name, second;
    EXPECT_TRUE(r.Tables().GetRelationshipDescription(5, description));
    EXPECT_EQ(Str(description), u"The mayor");
    ASSERT_TRUE(r.Tables().GetRelationshipNames(5, name, second));
    EXPECT_EQ(Str(name), u"Ann");
    EXPECT_EQ(Str(second), u"Bee");
    EXPECT_TRUE(r.Tables().GetRelationshipDescription(6, description)) << "a record without a text";
    EXPECT_TRUE(description.IsEmpty());
    // The call before this emptied the string, so it is filled again to show the difference: a
    // record without a text returns true and clears the output, while a missing record returns
    // false and leaves it alone.
    description = u"kept";
    EXPECT_FALSE(r.Tables().GetRelationshipDescription(7, description)) << "no record";
    EXPECT_EQ(Str(description), u"kept");
}

TEST_F(StringTableTest, LinearTablesAnswerTheFirstRecordWithTheId)
{
    // The word at offset 4 tells the two records with id 5 apart; getting 1 back proves that the
    // earlier one won.
    Element relationships{"RelationshipTable", 24, {{"", {Word(0, 5), Word(4, 1)}}, {"", {Word(0, 6)}},
                                                    {"", {Word(0, 5), Word(4, 2)}}, {"", {Word(0, 0)}}}};
    // A message's id is the half word at offset 16, read as signed, so 0xFFFE is found as -2. The
    // word at offset 0 here just labels the record for the checks. The third record holds id 0 to
    // show that messages, like relationships, never match it.
    Element messages{"MessagesTable", 20, {{"", {Word(0, 1), Half(16, 0xFFFE)}}, {"", {Word(0, 2), Half(16, 300)}},
                                           {"", {Word(0, 3), Half(16, 0)}}}};
    Element buttons{"LopaButtons", 12, {{"", {Word(0, 0), Word(4, 10)}}, {"", {Word(0, 42), Word(4, 11)}}}};
    GameRegistry& r = WithUIText({relationships, messages, buttons});

    const u8* found = r.FindRelationship(5);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(EBE::Read32(found + 4), 1u);
    EXPECT_NE(r.FindRelationship(6), nullptr);
    EXPECT_EQ(r.FindRelationship(0), nullptr);   // 0 never matches, though a record holds it
    EXPECT_EQ(r.FindRelationship(99), nullptr);

    const u8* message = r.FindMessage(-2);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(EBE::Read32(message), 1u);
    ASSERT_NE(r.FindMessage(300), nullptr);
    EXPECT_EQ(EBE::Read32(r.FindMessage(300)), 2u);
    EXPECT_EQ(r.FindMessage(0), nullptr);

    ASSERT_NE(r.FindButton(42), nullptr);
    EXPECT_EQ(EBE::Read32(r.FindButton(42) + 4), 11u);
    ASSERT_NE(r.FindButton(0), nullptr);   // buttons have no reserved id
    EXPECT_EQ(EBE::Read32(r.FindButton(0) + 4), 10u);
}

// A district number is turned into a key, and the key finds the record. Numbers outside 0 to 11
// use district 0's key, so -1, 12 and 1000 all read 1000, whereas district 11 reads 1011.
TEST_F(StringTableTest, GoalLegendsByDistrict)
{
    Element legends{"GoalsLegend", 8, {}, true};
    for (u32 d = 0; d < StringTables::kDistrictCount; ++d)
        legends.records.push_back({StringTables::kDistrictKeys[d], {Word(0, 1000 + d)}});
    GameRegistry& r = WithUIText({legends});
    for (s32 district : {0, 3, 11}) {
        ASSERT_NE(r.FindGoalsLegend(district), nullptr);
        EXPECT_EQ(EBE::Read32(r.FindGoalsLegend(district)), 1000u + u32(district));
    }
    for (s32 district : {-1, 12, 1000})
        EXPECT_EQ(EBE::Read32(r.FindGoalsLegend(district)), 1000u) << district;   // district 0's key
    for (const char* key : StringTables::kDistrictKeys)
        EXPECT_LE(std::string(key).size(), 6u);
}

TEST_F(StringTableTest, HandheldRecordsAreReadFieldByField)
{
    // Message layout: list text at 0, message text at 4, portrait id at 8, address of the sender
    // block at 12 and id at 16. The three records differ in the sender address: a real block,
    // null, and an address that lies outside the image.
    Element messages{"MessagesTable", 20,
                     {{"", {TextAt(0, u"Title"), TextAt(4, u"Body"), Word(8, 0x55), WordBlock(12, {0x10, 0x20, 0x30}),
                            Half(16, 4)}},
                      {"", {TextAt(0, u"Lonely"), Word(12, 0), Half(16, 5)}},
                      {"", {TextAt(0, u"Lost"), Word(12, 0xFFFFFFF0), Half(16, 6)}}}};
    Element people{"RelationshipTable", 24, {{"", {Word(0, 9), Word(4, 0x11), Word(8, 0x22), TextAt(12, u"About")}}}};
    // 56 bytes are 14 text words of 4 bytes. Field n sits at 4 * n and holds the letter 'a' + n,
    // so field 7 reads "h" and field 13 reads "n".
    Element legends{"GoalsLegend", 56, {}, true};
    Record legend{"dist2", {}};
    for (u32 field = 0; field < StringTables::kGoalsLegendTexts; ++field)
        legend.fields.push_back(TextAt(4 * field, std::u16string(1, char16_t(u'a' + field))));
    legends.records.push_back(legend);
    GameRegistry& r = WithUIText({messages, people, legends});
    const StringTables tables = r.Tables();

    // The same object is reused for all four reads, which also checks that a read leaves no values
    // behind: "Body" must be gone after message 5, and "Lost" after the failed read of message 7.
    MessageRecord message;
    ASSERT_TRUE(tables.ReadMessage(4, message));
    EXPECT_EQ(Str(message.listText), u"Title");
    EXPECT_EQ(Str(message.messageText), u"Body");
    EXPECT_EQ(message.portraitId, 0x55u);
    EXPECT_TRUE(message.hasSender);
    EXPECT_EQ(message.senderTypeId, 0x10u);
    // The sender block is stored as type id, second portrait, first portrait, so the second
    // portrait comes before the first.
    EXPECT_EQ(message.senderSecondPortraitId, 0x20u);
    EXPECT_EQ(message.senderFirstPortraitId, 0x30u);
    ASSERT_TRUE(tables.ReadMessage(5, message));
    EXPECT_FALSE(message.hasSender) << "a null sender";
    EXPECT_TRUE(message.messageText.IsEmpty());
    // A bad sender address does not fail the whole read. The message is still returned, with
    // hasSender false and the sender's type id at 0.
    ASSERT_TRUE(tables.ReadMessage(6, message));
    EXPECT_FALSE(message.hasSender) << "a sender outside the image";
    EXPECT_EQ(message.senderTypeId, 0u);
    EXPECT_FALSE(tables.ReadMessage(7, message));
    EXPECT_TRUE(message.listText.IsEmpty());

    RelationshipRecord person;
    ASSERT_TRUE(tables.ReadRelationship(9, person));
    EXPECT_EQ(person.iconId, 0x11u);
    EXPECT_EQ(person.pictureId, 0x22u);
    EXPECT_EQ(Str(person.description), u"About");
    // Unlike GetRelationshipDescription, a failed ReadRelationship resets its output, so the icon
    // id of person 9 does not survive.
    EXPECT_FALSE(tables.ReadRelationship(8, person));
    EXPECT_EQ(person.iconId, 0u);

    RefWString text;
    for (u32 field : {0u, 7u, 13u}) {
        ASSERT_TRUE(tables.ReadGoalsLegendText(2, field, text)) << field;
        EXPECT_EQ(Str(text), std::u16string(1, char16_t(u'a' + field)));
    }
    // Valid fields are 0 to 13. Field 14 would start at byte 56, just past the record, so it is
    // refused and the text cleared.
    EXPECT_FALSE(tables.ReadGoalsLegendText(2, 14, text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(tables.ReadGoalsLegendText(3, 0, text)) << "no element for district 3";
}

TEST_F(StringTableTest, SpriteResourcesAndTheControllerModelTable)
{
    // The records are in ascending id order, and the lookup answers the first one whose id is not
    // below the id asked for: 15 gives the record of 20 with resource 200, and 1 gives the record
    // of 10. A caller that needs an exact match must compare the id itself.
    Element sprites{"SpriteIdToResIdNode", 12, {{"", {Word(0, 10), Word(4, 100)}}, {"", {Word(0, 20), Word(4, 200)}},
                                                {"", {Word(0, 30), Word(4, 300)}}}};
    Element models{"ECntrMdlLkupTable", 4, {{"", {Word(0, 0xC0DE)}}}};
    ERQuickData with, without;
    streamtest::ByteStream a(Resource({sprites, models}));
    streamtest::ByteStream b(Resource({sprites}));
    with.Read(&a, 0);
    without.Read(&b, 0);

    // Sprite resources and the controller model table come from the second image, so the UI text
    // image can be null here.
    StringTables tables(nullptr, &with);
    const u8* end = nullptr;
    struct Case { u32 id; u32 resource; } cases[] = {{10, 100}, {15, 200}, {20, 200}, {1, 100}, {30, 300}};
    for (const Case& c : cases) {
        const u8* record = tables.FindSpriteResource(c.id, &end);
        ASSERT_NE(record, end) << c.id;
        EXPECT_EQ(EBE::Read32(record + 4), c.resource) << c.id;
    }
    // An id above the last one gives the end pointer, not null, so a result has to be compared
    // with end before it is read. Without an image both are null, and the same comparison still
    // works.
    EXPECT_EQ(tables.FindSpriteResource(31, &end), end);
    ASSERT_NE(end, nullptr);
    ASSERT_NE(tables.GetControllerModelTable(), nullptr);
    EXPECT_EQ(EBE::Read32(tables.GetControllerModelTable()), 0xC0DEu);

    // A missing element is no table, not a failure.
    EXPECT_EQ(StringTables(nullptr, &without).GetControllerModelTable(), nullptr);
    EXPECT_EQ(StringTables(nullptr, nullptr).GetControllerModelTable(), nullptr);
    EXPECT_EQ(StringTables(nullptr, nullptr).FindSpriteResource(10, &end), nullptr);
    EXPECT_EQ(end, nullptr);
}

TEST_F(StringTableTest, WordsLeadingOutsideTheImageReadAsNothing)
{
    // Tables whose text words, list addresses and counts name bytes outside the image.
    Bytes bytes = Resource({Strings("HUDStrings", {{"a", u"A"}}),
                            {"WantCategory", 8, {{"", {Word(0, 7), WantList(4, {{1, Units(u"Eat")}})}}}},
                            RepTitles({0, 100})});
    ERQuickData data;
    streamtest::ByteStream stream(bytes);
    data.Read(&stream, 0);
    ASSERT_NE(data.GetImage(), nullptr);
    StringTables tables(&data, nullptr);
    RefWString out;
    // Confirms that the untouched image can be read, so that the empty results below come from the
    // patched words.
    ASSERT_TRUE(tables.GetString("HUDStrings", "a", out));

    const u8* hud = data.FindElement("HUDStrings");
    u8* record = static_cast<u8*>(data.FindRecordInElement(hud, "a"));
    u8* image = data.GetImage();
    // Words in the image hold 32-bit addresses, not offsets. This is the first address past the
    // image; subtracting ToAddr32(image) from such a word and adding the rest to image gives a
    // host pointer again.
    const u32 end = ToAddr32(image) + data.GetImageSize();
    const u32 rep = EBE::Read32(record);
    // The text word past the image, then the representation's text word past it.
    EBE::Write32(record, end);
    // The result tells whether the record was found, not whether its text could be read, so it
    // stays true while the text comes back empty.
    EXPECT_TRUE(tables.GetString("HUDStrings", "a", out));
    EXPECT_TRUE(out.IsEmpty());
    EBE::Write32(record, rep);
    u8* repBytes = image + (rep - ToAddr32(image));
    // The first word of a representation is the address of its units. It is saved because each
    // patch is undone before the next, keeping one broken word at a time.
    const u32 units = EBE::Read32(repBytes);
    EBE::Write32(repBytes, end - 2);   // a unit that is not terminated inside the image
    tables.GetString("HUDStrings", "a", out);
    EXPECT_TRUE(out.IsEmpty());
    EBE::Write32(repBytes, units);

    // A want list whose count runs past the image holds nothing.
    EQuickElement wants;
    ASSERT_TRUE(data.GetElement(data.FindElement("WantCategory"), &wants));
    const u32 list = EBE::Read32(wants.data + 4);
    // The number of entries is the word just before the first entry, 4 bytes below the address
    // stored in the category record.
    u8* count = image + (list - ToAddr32(image)) - 4;
    // Entry 1 is still intact at the front of the list, yet it must not be found: a count that
    // does not fit in the image rejects the whole list. Putting back 1 makes "Eat" readable again,
    // which shows that this word was the count.
    EBE::Write32(count, 0x10000000);
    tables.GetWantCategoryString(7, 1, out);
    EXPECT_TRUE(out.IsEmpty());
    EBE::Write32(count, 1);
    tables.GetWantCategoryString(7, 1, out);
    EXPECT_EQ(Str(out), u"Eat");

    // A record count past the image: the table holds nothing.
    u8* element = const_cast<u8*>(data.FindElement("RepTitleTable"));
    // The record count of an element is at offset 12 of its header. With the real count a score of
    // 50 would give record 0, so null here comes from the count being refused.
    EBE::Write32(element + 12, 0x01000000);
    EXPECT_EQ(tables.FindRepTitle(50), nullptr);
}

} // namespace stringtables_test
