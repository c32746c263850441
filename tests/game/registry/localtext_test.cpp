// Clock times and money amounts from the localised patterns, and the zodiac signs with their names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry/consoletext.h"
#include "registry/gameregistry.h"
#include "registry/zodiac.h"
#include "ui/framework/registries/uitexthelpers.h"
#include "registry_fixture.h"

using namespace registrytest;

namespace localtext_test {

// Runs the clock, money and zodiac formatters against small string tables that each test supplies.
// WithUIStrings must come before Time or Money, because the formatters take their patterns from
// the registry published in gGameRegistry; the two helpers then format into a local buffer and
// return a copy of the text.
class LocalTextTest : public RegistryFixture {
protected:
    // The UI strings given, published as the registry simulation code reaches.
    void WithUIStrings(std::vector<std::pair<std::string, std::u16string>> texts)
    {
        // The table is filled before the registry is published. The global only borrows the
        // pointer, and the fixture's registry stays the owner.
        WithUIText({Strings("NewUIStrings", texts)});
        gGameRegistry = registry.get();
    }

    std::u16string Time(s32 hour, s32 minute, u32* result = nullptr)
    {
        char16_t units[64];
        FixedWString out(units, 64);
        // The third argument is 99 so that it would stand out if it reached the text; none of the
        // expected times contains it.
        const u32 r = FormatTime(hour, minute, 99, out);
        if (result)
            *result = r;
        return out.CStr();
    }

    std::u16string Money(s32 amount, u32 withSymbol = 1)
    {
        char16_t units[64];
        FixedWString out(units, 64);
        // The marker text shows whether FormatMoney wrote at all: a missing pattern must leave it
        // in place.
        out.Assign(u"untouched");
        FormatMoney(amount, out, withSymbol);
        return out.CStr();
    }
};

// Hour 0 and hour 12 both show as 12 and differ only in am and pm, while 13 wraps to 1. The hour
// has no leading zero, but the minute is padded to two digits, so 13 and 5 give 1:05 pm.
TEST_F(LocalTextTest, TwelveHourClock)
{
    WithUIStrings({{"time format", u"<hour><:><min> <am-pm>"}, {"time seperator", u":"}});
    u32 result = 0;
    EXPECT_EQ(Time(13, 5, &result), u"1:05 pm");
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(Time(0, 0), u"12:00 am");
    EXPECT_EQ(Time(12, 59), u"12:59 pm");
    EXPECT_EQ(Time(11, 7), u"11:07 am");
}

// Here the hour is padded as well, so 7 gives 07, and the separator comes from its own string
// rather than from the pattern.
TEST_F(LocalTextTest, TwentyFourHourClockAndItsSeparator)
{
    WithUIStrings({{"time format", u"<hours24><:><min>"}, {"time seperator", u"h"}});
    EXPECT_EQ(Time(13, 5), u"13h05");
    EXPECT_EQ(Time(7, 30), u"07h30");
}

TEST_F(LocalTextTest, ThePatternDecidesWhichTokensAreReplaced)
{
    // Starts at 1 so that the 0 expected below must have been written by FormatTime. The pattern
    // has a plain dot and no separator token, yet the text is still complete: a result of 0 does
    // not mean that formatting failed.
    u32 result = 1;
    WithUIStrings({{"time format", u"<hours24>.<min>"}});
    EXPECT_EQ(Time(7, 30, &result), u"07.30");
    EXPECT_EQ(result, 0u) << "the last replacement (the separator token) found nothing";
}

TEST_F(LocalTextTest, MoneyWithAndWithoutTheSymbol)
{
    WithUIStrings({{"money_less_than_1000", u"$<100s>"},
                   {"money_greater_than_999", u"$<1000s>,<100s>"},
                   {"money_less_than_1000_no_symbol", u"<100s>"},
                   {"money_greater_than_999_no_symbol", u"<1000s>.<100s>"}});
    // From 1000 up the amount is split in two, and the lower part is padded to three digits: 1005
    // gives 1 and 005, 20050 gives 20 and 050. Below 1000 nothing is padded. Larger amounts stop
    // at 999,999, and the minus sign goes before the whole pattern, symbol included.
    struct Case {
        s32 amount;
        u32 withSymbol;
        const char16_t* expected;
    } cases[] = {
        {5, 1, u"$5"},          {42, 1, u"$42"},         {999, 1, u"$999"},     {1000, 1, u"$1,000"},
        {1005, 1, u"$1,005"},   {1234567, 1, u"$999,999"}, {-42, 1, u"-$42"},  {-1005, 1, u"-$1,005"},
        {0, 1, u"$0"},          {-2147483647 - 1, 1, u"-$0"}, {7, 0, u"7"},     {20050, 0, u"20.050"},
        {-3000000, 0, u"-999.999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Money(c.amount, c.withSymbol), c.expected) << c.amount << " " << c.withSymbol;
}

TEST_F(LocalTextTest, AMissingMoneyPatternLeavesTheOutputAlone)
{
    // Only one of the four patterns exists. 1500 needs the one for larger amounts and 15 without
    // the symbol needs a no-symbol one, so neither falls back to the pattern that is there.
    WithUIStrings({{"money_less_than_1000", u"$<100s>"}});
    EXPECT_EQ(Money(1500), u"untouched");
    EXPECT_EQ(Money(15, 0), u"untouched");
    EXPECT_EQ(Money(15), u"$15");
}

TEST_F(LocalTextTest, MoneyIsCutAtTheOutputsCapacity)
{
    WithUIStrings({{"money_greater_than_999", u"a long currency name <1000s> thousand <100s>"}});
    // The capacity of 16 counts the terminator, so 15 units of text remain, exactly the length of
    // the expected words.
    char16_t units[16];
    FixedWString out(units, 16);
    FormatMoney(12345, out, 1);
    EXPECT_EQ(std::u16string(out.CStr()), u"a long currency");
}

// The screens' money text: the registry's, in UTF-16 units cut to the output.
TEST_F(LocalTextTest, TheScreensMoneyTextIsTheRegistrysCutToItsOutput)
{
    WithUIStrings({{"money_less_than_1000", u"$<100s>"}, {"money_greater_than_999", u"$<1000s>,<100s>"},
                   {"money_greater_than_999_no_symbol", u"<1000s>.<100s>"}});
    char16_t out[kUIMoneyUnits];
    UIFormatMoney(-1005, out, kUIMoneyUnits, 1);
    EXPECT_EQ(std::u16string(out), u"-$1,005");
    UIFormatMoney(20050, out, kUIMoneyUnits, 0);
    EXPECT_EQ(std::u16string(out), u"20.050");
    // The array has one unit more than the size passed. With 5 units, four of the text $1,234 fit
    // before the terminator, and the sixth unit must keep its marker.
    char16_t small[6] = {u'#', u'#', u'#', u'#', u'#', u'#'};
    UIFormatMoney(1234, small, 5, 1);
    EXPECT_EQ(std::u16string(small), u"$1,2");
    EXPECT_EQ(small[5], u'#') << "nothing past the output";
    // A null output has to be accepted whatever size is given; the call only has to return.
    UIFormatMoney(5, nullptr, 16, 1);   // nothing
}

TEST_F(LocalTextTest, ZodiacSignsFromPersonality)
{
    s16 personality[8] = {};
    // Entries 6, 2, 5, 7 and 3 carry the five traits.
    personality[6] = 800, personality[2] = 300, personality[5] = 300, personality[7] = 500, personality[3] = 600;
    EXPECT_EQ(PersonalityToZodiacSign(personality), 1);
    s16 zero[8] = {};
    EXPECT_EQ(PersonalityToZodiacSign(zero), 4) << "sum 133, tied with sign 11: the lower sign is kept";

    const s8 leo[5] = {10, 3, 4, 4, 4};
    EXPECT_EQ(ZodiacFromTraitBytes(leo), 5);
    const s8 pisces[5] = {3, 7, 3, 5, 7};
    EXPECT_EQ(ZodiacFromTraitBytes(pisces), 12);
    // Values this far from every sign leave the search without a match, and the result must still
    // be a sign that can be looked up.
    const f32 far[5] = {100.0f, 100.0f, 100.0f, 100.0f, 100.0f};
    EXPECT_EQ(ZodiacFromProfile(far), 1) << "no sum below the starting best: the result is at least 1";
}

TEST_F(LocalTextTest, ZodiacNamesComeFromThePdaTableAndSignsAreClamped)
{
    // Only three of the names exist, and loading still reports 1. Signs outside 1 to 12 are
    // clamped, so 0 reads the name of sign 1 and 13 that of sign 12, while sign 2 is in range but
    // has no text and gives null.
    WithUIText({Strings("PDAStrings", {{"zodiac_aries", u"Aries"}, {"zodiac_leo", u"Leo"},
                                       {"zodiac_pisces", u"Pisces"}})});
    gGameRegistry = registry.get();
    EXPECT_EQ(LoadZodiacTexts(), 1u);
    EXPECT_EQ(std::u16string(GetZodiacName(1)), u"Aries");
    EXPECT_EQ(std::u16string(GetZodiacName(0)), u"Aries");
    EXPECT_EQ(std::u16string(GetZodiacName(5)), u"Leo");
    EXPECT_EQ(std::u16string(GetZodiacName(13)), u"Pisces");
    EXPECT_EQ(std::u16string(GetZodiacName(12)), u"Pisces");
    EXPECT_EQ(GetZodiacName(2), nullptr) << "an absent name";
}

} // namespace localtext_test
