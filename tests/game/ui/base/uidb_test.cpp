// The UI variable database: its 76 records and their starting values, look-ups by name and type letter,
// texts cut to 63 units, a second creation that keeps the values, and the empty answers before creation and
// after destruction. The UTF-8 and UTF-16 conversions the database's movie side uses.
#include <gtest/gtest.h>

#include "bare_renderer.h"

#include <set>
#include <string>

#include "graphics/e_renderer.h"
#include "heap_test_support.h"
#include "ui/base/uidb.h"
#include "ui/base/uiutf.h"

namespace uidb_test {

// Building a string from a null pointer is undefined, so null becomes a visible marker, which also
// keeps it distinct from an empty text in a comparison.
std::u16string Wide(const char16_t* text) { return text ? std::u16string(text) : std::u16string(u"<null>"); }

// The "NewUIStrings" texts: the key itself, upper case.
void LookUp(const char* key, char16_t* out, u32 capacity)
{
    u32 n = 0;
    // Stops one unit early to leave room for the terminator: with capacity 4, "hours" gives "HOU".
    // The capacity must be at least 1, since the terminator is written regardless.
    for (; key[n] && n + 1 < capacity; ++n)
        out[n] = char16_t(key[n] >= 'a' && key[n] <= 'z' ? key[n] - 32 : key[n]);
    out[n] = 0;
}

// Gives each test a newly created database whose default texts come from `LookUp`, so an expected
// text can be read off its key.
class UIDBTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        // Creating over an existing database keeps its values, so one left by an earlier test has
        // to go first.
        UIDB::Destroy();
        // Must be alive while the database is created: its size is what `ScreenWidth` and
        // `ScreenHeight` start with.
        BareRenderer screen(656, 480);
        UIDB::Create(LookUp);
    }
    void TearDown() override { UIDB::Destroy(); }
};

TEST_F(UIDBTest, SeventySixRecordsStartWithTheirValues)
{
    ASSERT_EQ(UIDB::RecordCount(), 76u);
    std::set<std::string> names;
    // The set merges equal names, so its size reaches 76 only if no two records share one.
    for (u32 i = 0; i < UIDB::RecordCount(); ++i)
        names.insert(UIDB::RecordAt(i)->name);
    EXPECT_EQ(names.size(), 76u) << "every name once";
    EXPECT_EQ(UIDB::RecordAt(76), nullptr);

    // The two ringtone samples are the same number, written once in hexadecimal and once in
    // decimal.
    struct IntCase {
        const char* name;
        s32         value;
    } ints[] = {{"hours", 12}, {"mins", 34}, {"secs", 56}, {"MemoryCardRecordSize", 912}, {"CAK_neighborID", -1},
                {"P1RingtoneSample", 0x457536C3}, {"P2RingtoneSample", 1165309635}, {"MEM_source", -1},
                {"MEM_destination", -1}, {"ScreenWidth", 656}, {"ScreenHeight", 480}, {"ING_ModeP2", 0}};
    for (const IntCase& c : ints)
        EXPECT_EQ(UIDB::GetInt(c.name), c.value) << c.name;
    struct TextCase {
        const char*    name;
        std::u16string text;
    } texts[] = {{"meridian", u"PM"}, {"dovrelins", u""}, {"Item_Count11", u"11"}, {"Item_Count07P2", u"7"},
                 {"Item_Count00", u"0"}, {"CAK_cfcModListStr", u"0000000"}, {"Object_ValueP2", u"OV2"},
                 {"Player2LastName", u"DEFAULT_PLAYER2_LAST_NAME"}, {"FamilyFirstName", u"DEFAULT_PLAYER1_FIRST_NAME"},
                 {"unlock_aspiration_points", u""}, {"INV_BLD_item_count", u"0"}};
    for (const TextCase& c : texts)
        EXPECT_EQ(Wide(UIDB::GetString(c.name)), c.text) << c.name;
}

TEST_F(UIDBTest, LookUpsMatchTheTypeLetterAndTheExactName)
{
    // An integer look-up that finds nothing answers 0, just like a variable whose value is 0; a
    // text look-up answers null.
    EXPECT_EQ(UIDB::GetInt("meridian"), 0) << "a text, not an integer";
    EXPECT_EQ(UIDB::GetString("hours"), nullptr);
    EXPECT_EQ(UIDB::GetInt("HOURS"), 0);
    EXPECT_EQ(UIDB::GetInt(nullptr), 0);
    EXPECT_EQ(UIDB::Find("hours", UIDB::kInteger), UIDB::RecordAt(0));
    EXPECT_EQ(UIDB::Find("hours", UIDB::kString), nullptr);
    // The setters answer 0 when no record has both that name and that type, and 1 when the value
    // was stored.
    EXPECT_EQ(UIDB::SetInt("meridian", 3), 0u);
    EXPECT_EQ(UIDB::SetInt("MEM_result", 5), 1u);
    EXPECT_EQ(UIDB::GetInt("MEM_result"), 5);
    EXPECT_EQ(UIDB::SetFloat("nothing", 1.5f), 1u) << "no float variable exists, yet the call reports success";
    EXPECT_EQ(UIDB::GetFloat("nothing"), 0.0f);
    EXPECT_EQ(UIDB::SetString("hours", u"x"), 0u);
}

TEST_F(UIDBTest, TextsAreCutTo63UnitsAndASecondCreateKeepsTheValues)
{
    std::u16string hundred(100, u'k');
    EXPECT_EQ(UIDB::SetString("FamilyName", hundred.c_str()), 1u);
    EXPECT_EQ(Wide(UIDB::GetString("FamilyName")), std::u16string(63, u'k'));
    // Null is accepted as a value and empties the text.
    EXPECT_EQ(UIDB::SetString("FamilyName", nullptr), 1u);
    EXPECT_EQ(Wide(UIDB::GetString("FamilyName")), u"");
    UIDB::SetString("Player1FirstName", u"Ana");
    UIDB::SetInt("CAK_mode", 4);
    // Had this call made the records afresh, the name would be back to its default text and
    // `CAK_mode` would have lost its 4.
    UIDB::Create(LookUp);
    EXPECT_EQ(Wide(UIDB::GetString("Player1FirstName")), u"Ana");
    EXPECT_EQ(UIDB::GetInt("CAK_mode"), 4);
}

TEST_F(UIDBTest, BeforeCreationAndAfterDestructionEveryOperationAnswersEmpty)
{
    UIDB::Destroy();
    EXPECT_FALSE(UIDB::Exists());
    EXPECT_EQ(UIDB::RecordCount(), 0u);
    EXPECT_EQ(UIDB::GetInt("hours"), 0);
    EXPECT_EQ(UIDB::GetString("meridian"), nullptr);
    EXPECT_EQ(UIDB::SetInt("hours", 3), 0u);
    // Without a database this answers 0, unlike the same call on an existing one, which reports
    // success for any name.
    EXPECT_EQ(UIDB::SetFloat("hours", 3.0f), 0u);
    EXPECT_EQ(UIDB::SetString("meridian", u"AM"), 0u);
    // Created without a look-up function, so the texts that `LookUp` would supply stay empty.
    UIDB::Create();
    EXPECT_EQ(UIDB::GetInt("hours"), 12) << "made afresh";
    EXPECT_EQ(Wide(UIDB::GetString("Player1FirstName")), u"") << "no texts to look up";
}

TEST(UIUtf, ConversionsKeepEveryCharacterAndMarkMalformedOnes)
{
    // One case for each UTF-8 length, from one byte to four; the last becomes a surrogate pair,
    // two UTF-16 units.
    struct Case {
        const char*    utf8;
        std::u16string utf16;
    } cases[] = {
        {"plain", u"plain"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
    };
    for (const Case& c : cases) {
        char16_t wide[32];
        Utf8ToUtf16(c.utf8, wide, 32);
        EXPECT_EQ(std::u16string(wide), c.utf16) << c.utf8;
        char narrow[32];
        Utf16ToUtf8(c.utf16.c_str(), narrow, 32);
        EXPECT_EQ(std::string(narrow), c.utf8);
    }
    char16_t wide[32];
    // In order: a continuation byte alone, a lead byte with nothing after it, an overlong form of
    // "/", an encoded surrogate, and a value above U+10FFFF.
    for (const char* bad : {"\x80", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
        Utf8ToUtf16(bad, wide, 32);
        EXPECT_EQ(wide[0], u'\uFFFD') << "malformed";
    }
    // Capacity counts the terminator, so 2 leaves one unit. The pair needs two, and half of it
    // would be malformed.
    Utf8ToUtf16("\xF0\x9F\x98\x80", wide, 2);
    EXPECT_EQ(wide[0], 0) << "a pair that does not fit is left out";
    const char16_t lone[] = {0xD800, u'a', 0};
    char narrow[8];
    Utf16ToUtf8(lone, narrow, 8);
    // The literal is split because "a" is a hexadecimal digit and would otherwise be read as part
    // of the escape before it.
    EXPECT_EQ(std::string(narrow), "\xEF\xBF\xBD" "a");
    Utf16ToUtf8(u"\u20AC", narrow, 3);
    EXPECT_EQ(narrow[0], 0) << "three bytes do not fit in two";
    // Null input must still leave a terminated, empty text.
    Utf8ToUtf16(nullptr, wide, 4);
    EXPECT_EQ(wide[0], 0);
}

} // namespace uidb_test
