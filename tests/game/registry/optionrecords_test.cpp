// Option records and their debug-menu entries: names and help texts as registered, buckets and lookup,
// value texts, stepping with wrap-around and by analog amounts (also on variables wider than their type),
// and entries that leave the engine's menu before their records go.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "graphics/e_debugitemlist.h"
#include "registry/optionregistry.h"
#include "text/e_crc.h"

namespace optionrecords_test {

// The buffer is fixed at 64 bytes, so size may be smaller, to test the cut, but not larger. The
// returned string relies on GetValueText writing a terminator.
std::string ValueText(const OptionMenuItem& item, u32 size = 64)
{
    char buffer[64];
    item.GetValueText(buffer, size);
    return buffer;
}

TEST(OptionRecord, NamesAreCutTo63AndOverLongOrMissingHelpBecomesEmpty)
{
    u32 word = 0;
    OptionRecord record;
    const std::string longName(80, 'n');
    // The two sides of the limit: 349 characters are kept whole, while 350 drop the entire help
    // text instead of cutting it as the name is cut.
    const std::string help349(349, 'h'), help350(350, 'h');
    // The last argument is the width of the variable in bytes. Zero takes the type's own size,
    // which is 4 for a switch, 1 for kU8 and 2 for kS16.
    OptionRegistry::NewOption(record, 7, longName.c_str(), OptionRecord::kBool, &word, help349.c_str(), 1, 1, 0);
    EXPECT_EQ(std::string(record.name), std::string(63, 'n'));
    EXPECT_EQ(record.index, 7u);
    EXPECT_EQ(std::string(record.help), help349);
    EXPECT_EQ(record.valueBytes, 4u);
    EXPECT_EQ(record.groupEnd, 1u);

    // The same record is filled again, so the help of the first call must be replaced and not just
    // left in place when the new text is refused.
    OptionRegistry::NewOption(record, 0, "x", OptionRecord::kU8, &word, help350.c_str(), 0, 0, 0);
    EXPECT_STREQ(record.help, "");
    EXPECT_EQ(record.valueBytes, 1u);
    OptionRegistry::NewOption(record, 0, "x", OptionRecord::kS16, &word, nullptr, 0, 0, 0);
    EXPECT_STREQ(record.help, "");
    EXPECT_EQ(record.valueBytes, 2u);
}

TEST(OptionRegistry, RegisteredRecordsAreFoundInTheirCrcBucket)
{
    OptionRegistry registry;
    u32 a = 0, b = 0, c = 0;
    registry.Register("alpha", OptionRecord::kBool, &a, 0, "first", 0, 1);
    registry.Register("beta", OptionRecord::kBool, &b, 0, "second", 0, 1);
    registry.Register("gamma", OptionRecord::kBool, &c, 0, "third", 1, 0);
    EXPECT_EQ(registry.Count(), 3u);

    const char* names[] = {"alpha", "beta", "gamma"};
    for (u32 i = 0; i < 3; ++i) {
        OptionRecord* record = registry.Find(names[i]);
        ASSERT_NE(record, nullptr) << names[i];
        // Indices count up from 0 in the order of registration.
        EXPECT_EQ(record->index, i);
        EXPECT_EQ(OptionRegistry::HashOfName(names[i]), ECrc32::OfString(names[i]));
        bool inBucket = false;
        // The low six bits of the name's checksum choose the bucket, and its records are chained
        // through next. Only presence in the chain is checked, not the position, because different
        // names may share a bucket.
        for (OptionRecord* r = registry.BucketHead(ECrc32::OfString(names[i]) & 63); r; r = r->next)
            inBucket |= r == record;
        EXPECT_TRUE(inBucket) << names[i];
    }
    EXPECT_EQ(registry.Find("Alpha"), nullptr) << "names compare exactly";
    // A prefix of a registered name must not match either.
    EXPECT_EQ(registry.Find("alph"), nullptr);
    EXPECT_EQ(registry.Find(nullptr), nullptr);

    registry.Clear();
    EXPECT_EQ(registry.Count(), 0u);
    EXPECT_EQ(registry.Find("alpha"), nullptr);
    // Each head has to be null, or a chain would still lead to a record that was cleared.
    for (u32 bucket = 0; bucket < OptionRegistry::kBucketCount; ++bucket)
        EXPECT_EQ(registry.BucketHead(bucket), nullptr);
}

TEST(OptionRegistry, MenuEntriesFollowRegistrationOrderAndLeaveTheMenuBeforeTheirRecords)
{
    EDebugItemList& menu = gDebugItemList;
    // The list is global and the counts below are absolute, so entries left by another test would
    // spoil them.
    ASSERT_EQ(menu.GetCount(), 0);
    u32 words[5] = {};
    {
        // The inner scope ends the registry's life before the last checks, which look at what its
        // destructor leaves in the global list.
        OptionRegistry registry;
        const char* names[] = {"e", "d", "no_menu", "b", "a"};
        // Index 2, "no_menu", is registered without a menu entry, so five records give four
        // entries.
        for (u32 i = 0; i < 5; ++i)
            registry.Register(names[i], OptionRecord::kBool, &words[i], 0, "", 0, i == 2 ? 0 : 1);
        registry.AddToDebugMenu();
        registry.AddToDebugMenu();                 // a second call adds nothing twice
        ASSERT_EQ(menu.GetCount(), 4);
        std::string order;
        for (EDebugValueItem* item = menu.GetHead(); item; item = item->mNext) {
            char name[16];
            item->GetName(name, sizeof(name));
            order += name;
        }
        // The names are registered out of alphabetical order, so "edba" can only come from
        // registration order and not from sorting.
        EXPECT_EQ(order, "edba");
        EXPECT_EQ(registry.Find("no_menu")->menuItem, nullptr);
        OptionMenuItem* entry = registry.Find("d")->menuItem;
        ASSERT_NE(entry, nullptr);
        // "d" was registered second, so its entry must point at the second word itself.
        EXPECT_EQ(entry->GetValueAddress(), &words[1]);
        EXPECT_EQ(entry->GetType(), OptionRecord::kBool);

        registry.Shutdown();                       // Clear must not leave entries over freed records
        EXPECT_EQ(menu.GetCount(), 0);
        EXPECT_EQ(menu.GetHead(), nullptr);

        // The registry can be used again after Shutdown, and its new record gets a menu entry like
        // the first ones did.
        registry.Register("again", OptionRecord::kBool, &words[0], 0, "", 0, 1);
        registry.AddToDebugMenu();
        EXPECT_EQ(menu.GetCount(), 1);
        EXPECT_EQ(registry.Find("again")->index, 0u) << "indices start over after a clear";
    }
    EXPECT_EQ(menu.GetCount(), 0) << "the destructor takes its entries out";
    // The tail is checked as well as the count, since a tail left set would point at an entry that
    // is no longer in the list.
    EXPECT_EQ(menu.GetTail(), nullptr);
}

TEST(OptionMenuItem, NameIsCutToTheBuffer)
{
    u32 word = 0;
    OptionRecord record;
    OptionRegistry::NewOption(record, 0, "enable_sound", OptionRecord::kBool, &word, "", 0, 1, 0);
    OptionMenuItem item(record);
    char buffer[8] = "xxxxxxx";
    // Size 7 leaves room for six characters and the terminator, so "enable_sound" becomes
    // "enable". The buffer is filled with x beforehand, so the terminator has to come from
    // GetName.
    item.GetName(buffer, 7);
    EXPECT_STREQ(buffer, "enable");
    // With a size of 1 only the terminator fits.
    item.GetName(buffer, 1);
    EXPECT_STREQ(buffer, "");
}

TEST(OptionMenuItem, ValueTextByType)
{
    // Neither 0 nor 1: each nonzero word reads as "true".
    u32 boolWord = 2;
    u8 byte = 200;
    s8 signedByte = -5;
    s16 half = -300;
    f32 real = 60.0f;
    char text[16] = "NTSC";
    // These three are wider than the option type they are registered with. Their cases pass the
    // real width, so the text must come from the whole variable and not from a part of it.
    s32 wideSigned = -7;
    s32 widePrims = 25000;
    s16 wideCount = 10;
    struct Case {
        u32 type;
        void* value;
        // Zero stands for the type's own size. Text options have no value text, so the two text
        // cases expect an empty string although the array holds characters.
        u32 width;
        const char* expected;
    } cases[] = {
        {OptionRecord::kBool, &boolWord, 0, "true"},
        {OptionRecord::kU8, &byte, 0, "200"},
        {OptionRecord::kS8, &signedByte, 0, "-5"},
        {OptionRecord::kS16, &half, 0, "-300"},
        {OptionRecord::kFloat, &real, 0, "60.000000"},
        {OptionRecord::kText, text, 16, ""},
        {OptionRecord::kText6, text, 16, ""},
        {OptionRecord::kS8, &wideSigned, 4, "-7"},
        {OptionRecord::kS16, &widePrims, 4, "25000"},
        {OptionRecord::kU8, &wideCount, 2, "10"},
    };
    for (const Case& c : cases) {
        OptionRecord record;
        OptionRegistry::NewOption(record, 0, "o", c.type, c.value, "", 0, 1, c.width);
        OptionMenuItem item(record);
        EXPECT_EQ(ValueText(item), c.expected) << "type " << c.type;
    }
    boolWord = 0;
    OptionRecord record;
    OptionRegistry::NewOption(record, 0, "o", OptionRecord::kBool, &boolWord, "", 0, 1, 0);
    EXPECT_EQ(ValueText(OptionMenuItem(record)), "false");

    // The value text is bounded by the buffer it is given.
    OptionRegistry::NewOption(record, 0, "o", OptionRecord::kFloat, &real, "", 0, 1, 0);
    // Changed after the record was made: the record keeps the address, so the entry shows the
    // value at the time of the call.
    real = 3.0e38f;
    // The full text has 39 digits before the point; size 8 leaves seven of them and the
    // terminator.
    EXPECT_EQ(ValueText(OptionMenuItem(record), 8), "3000000");
    OptionRegistry::NewOption(record, 0, "o", OptionRecord::kS16, &widePrims, "", 0, 1, 4);
    // The lowest 32-bit value, written as a difference because 2147483648 does not fit an int. Its
    // text "-2147483648" is cut to four characters by size 5.
    widePrims = -2147483647 - 1;
    EXPECT_EQ(ValueText(OptionMenuItem(record), 5), "-214");
}

// Steps a fresh variable once and returns it. Direction 1 goes up, 0 goes down and others do
// nothing. When T is wider than the option type, width must be the size of T, and returning T lets
// a test see the upper bytes too.
template <typename T>
T StepOnce(u32 type, T start, s32 direction, u32 width = 0)
{
    T value = start;
    OptionRecord record;
    OptionRegistry::NewOption(record, 0, "o", type, &value, "", 0, 1, width);
    OptionMenuItem(record).Step(direction);
    return value;
}

// The same set-up as StepOnce for a step by an analog amount.
template <typename T>
T StepBy(u32 type, T start, s32 direction, f32 amount, u32 width = 0)
{
    T value = start;
    OptionRecord record;
    OptionRegistry::NewOption(record, 0, "o", type, &value, "", 0, 1, width);
    OptionMenuItem(record).StepBy(direction, amount);
    return value;
}

TEST(OptionMenuItem, StepWrapsIntegersAroundTheirTypesRange)
{
    EXPECT_EQ(StepOnce<u8>(OptionRecord::kU8, 255, 1), 0);
    EXPECT_EQ(StepOnce<u8>(OptionRecord::kU8, 0, 0), 255);
    EXPECT_EQ(StepOnce<u8>(OptionRecord::kU8, 9, 1), 10);
    EXPECT_EQ(StepOnce<s8>(OptionRecord::kS8, 127, 1), -128);
    // Wraps at the bottom of the signed range: -128 down is 127, just as 127 up is -128.
    EXPECT_EQ(StepOnce<s8>(OptionRecord::kS8, -128, 0), 127);
    EXPECT_EQ(StepOnce<s8>(OptionRecord::kS8, 0, 0), -1);
    EXPECT_EQ(StepOnce<s16>(OptionRecord::kS16, 32767, 1), -32768);
    EXPECT_EQ(StepOnce<s16>(OptionRecord::kS16, -32768, 0), 32767);
    EXPECT_EQ(StepOnce<s16>(OptionRecord::kS16, 100, 0), 99);
    EXPECT_EQ(StepOnce<u8>(OptionRecord::kU8, 5, 2), 5) << "other directions change nothing";
    EXPECT_EQ(StepOnce<u8>(OptionRecord::kU8, 5, -1), 5);
}

TEST(OptionMenuItem, StepOnWiderVariablesWritesTheWholeVariableWithinTheTypesRange)
{
    // A signed byte kept in a word: 0 down is -1 in the whole word, not 0x000000FF.
    EXPECT_EQ(StepOnce<s32>(OptionRecord::kS8, 0, 0, 4), -1);
    // The word could hold 128, but the type's range decides where the value wraps, not the
    // variable's width.
    EXPECT_EQ(StepOnce<s32>(OptionRecord::kS8, 127, 1, 4), -128);
    // 500 is first brought to 127, the top of a signed byte, and then stepped down to 126.
    EXPECT_EQ(StepOnce<s32>(OptionRecord::kS8, 500, 0, 4), 126) << "a value outside the type starts from its end";
    // A 16-bit option kept in a 32-bit global.
    EXPECT_EQ(StepOnce<s32>(OptionRecord::kS16, 25000, 0, 4), 24999);
    EXPECT_EQ(StepOnce<s32>(OptionRecord::kS16, 32767, 1, 4), -32768);
    // An unsigned byte kept in a 16-bit global.
    EXPECT_EQ(StepOnce<s16>(OptionRecord::kU8, 10, 1, 2), 11);
    EXPECT_EQ(StepOnce<s16>(OptionRecord::kU8, 255, 1, 2), 0);
    // The signed 16-bit variable could hold -1, yet the option is an unsigned byte, so 0 down
    // wraps to 255.
    EXPECT_EQ(StepOnce<s16>(OptionRecord::kU8, 0, 0, 2), 255);
}

TEST(OptionMenuItem, StepTogglesSwitchesMovesFloatsAndLeavesTexts)
{
    EXPECT_EQ(StepOnce<u32>(OptionRecord::kBool, 0, 1), 1u);
    // Both directions toggle a switch, so going down from 1 and going up from 1 have the same
    // result.
    EXPECT_EQ(StepOnce<u32>(OptionRecord::kBool, 1, 0), 0u);
    EXPECT_EQ(StepOnce<u32>(OptionRecord::kBool, 2, 1), 0u) << "a switch that reads as on turns off";
    EXPECT_EQ(StepOnce<u32>(OptionRecord::kBool, 1, 3), 1u);
    // A float moves by 0.1 for each step. The comparison allows for rounding, as 0.1 has no exact
    // binary form.
    EXPECT_FLOAT_EQ(StepOnce<f32>(OptionRecord::kFloat, 20.0f, 1), 20.1f);
    EXPECT_FLOAT_EQ(StepOnce<f32>(OptionRecord::kFloat, 20.0f, 0), 19.9f);

    char text[8] = "1.00";
    OptionRecord record;
    OptionRegistry::NewOption(record, 0, "VER", OptionRecord::kText, text, "", 0, 1, 8);
    OptionMenuItem item(record);
    // Both kinds of step are tried on a text, and its characters must stay as they were.
    item.Step(1);
    item.StepBy(1, 1.0f);
    EXPECT_STREQ(text, "1.00");
}

TEST(OptionMenuItem, StepByTakesTenthsOfTheAmountAndSaturates)
{
    // The amount is multiplied by ten and cut to a whole number n: 0.55 gives 5, and 250 + 5 lands
    // exactly on 255.
    EXPECT_EQ(StepBy<u8>(OptionRecord::kU8, 250, 1, 0.55f), 255);
    // 105 and not 106 shows that 5.5 is cut, not rounded up.
    EXPECT_EQ(StepBy<u8>(OptionRecord::kU8, 100, 1, 0.55f), 105);
    EXPECT_EQ(StepBy<u8>(OptionRecord::kU8, 100, 1, 0.0f), 101) << "n 0 steps by 1";
    EXPECT_EQ(StepBy<u8>(OptionRecord::kU8, 100, 1, -3.0f), 101);
    EXPECT_EQ(StepBy<u8>(OptionRecord::kU8, 100, 1, 5.0f), 110) << "n above 10 steps by 10";
    // Converting a NaN to an integer is undefined in C++, so it needs its own way to the smallest
    // step of 1.
    EXPECT_EQ(StepBy<u8>(OptionRecord::kU8, 100, 1, std::numeric_limits<f32>::quiet_NaN()), 101);
    // 3 - 10 would be -7. Unlike Step, which wraps, StepBy stops at the end of the range.
    EXPECT_EQ(StepBy<u8>(OptionRecord::kU8, 3, 0, 1.0f), 0);
    EXPECT_EQ(StepBy<s8>(OptionRecord::kS8, -125, 0, 0.9f), -128);
    EXPECT_EQ(StepBy<s8>(OptionRecord::kS8, 120, 1, 0.9f), 127);
    // 32760 + 10 is 32770, past the top of the type, so the result stays at 32767.
    EXPECT_EQ(StepBy<s16>(OptionRecord::kS16, 32760, 1, 1.0f), 32767);
    EXPECT_EQ(StepBy<s32>(OptionRecord::kS16, 25000, 0, 0.3f, 4), 24997);
    // Again the whole word is written: -10, not the byte pattern 0xF6 with zeros above it.
    EXPECT_EQ(StepBy<s32>(OptionRecord::kS8, 0, 0, 1.0f, 4), -10);
    EXPECT_EQ(StepBy<u32>(OptionRecord::kBool, 1, 1, 1.0f), 1u) << "switches do not change";
    // Floats stay put here as switches do, although Step changes both.
    EXPECT_FLOAT_EQ(StepBy<f32>(OptionRecord::kFloat, 2.0f, 1, 1.0f), 2.0f);
}

} // namespace optionrecords_test
