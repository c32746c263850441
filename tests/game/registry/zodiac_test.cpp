// Zodiac signs: the nearest profile to a person's five traits, ties to the lower sign, the floor of 1, and the
// localised names with the sign clamped to 1..12.
#include <gtest/gtest.h>

#include <string>

#include "registry/zodiac.h"
#include "registry_fixture.h"

using namespace registrytest;

namespace zodiac_test {

// A personality array (eight entries) whose traits 6, 2, 5, 7 and 3 hold the values, in that order.
std::vector<s16> Personality(s16 a, s16 b, s16 c, s16 d, s16 e)
{
    std::vector<s16> p(8, 0);
    p[6] = a;
    p[2] = b;
    p[5] = c;
    p[7] = d;
    p[3] = e;
    return p;
}

TEST(ZodiacTest, TheNearestProfileWinsAndTheLowerSignKeepsATie)
{
    struct Case {
        std::vector<s16> personality;
        s32              sign;
        const char*      why;
    } cases[] = {
        {Personality(800, 300, 300, 500, 600), 1, "exactly the first profile"},
        {Personality(0, 0, 0, 0, 0), 4, "sum 133 for signs 4 and 11: the lower is kept"},
        {Personality(1000, 300, 400, 400, 400), 5, "exactly the fifth profile"},
        {Personality(300, 700, 300, 500, 700), 12, "exactly the last profile"},
        {Personality(790, 310, 290, 500, 610), 1, "near the first profile"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PersonalityToZodiacSign(c.personality.data()), c.sign) << c.why;
}

TEST(ZodiacTest, TraitBytesAreTakenUnscaledAndNoResultIsBelowOne)
{
    const s8 taurus[kZodiacTraits] = {5, 4, 8, 5, 3};
    EXPECT_EQ(ZodiacFromTraitBytes(taurus), 2);
    const s8 scorpio[kZodiacTraits] = {5, 3, 3, 6, 8};
    EXPECT_EQ(ZodiacFromTraitBytes(scorpio), 8);
    // Every sum is above the search's starting best: no sign is found, and the answer is still 1.
    const s8 far[kZodiacTraits] = {127, 127, 127, 127, 127};
    EXPECT_EQ(ZodiacFromTraitBytes(far), 1);
    const f32 nearGemini[kZodiacTraits] = {7.2f, 3.1f, 2.9f, 4.0f, 7.8f};
    EXPECT_EQ(ZodiacFromProfile(nearGemini), 3);
}

class ZodiacNames : public RegistryFixture {};

TEST_F(ZodiacNames, SignsAreClampedToOneToTwelveAndTheNamesComeFromThePDAStrings)
{
    std::vector<std::pair<std::string, std::u16string>> names;
    const std::u16string texts[kZodiacSigns] = {u"Aries", u"Taurus", u"Gemini", u"Cancer", u"Leo", u"Virgo",
                                                u"Libra", u"Scorpio", u"Sagittarius", u"Capricorn", u"Aquarius",
                                                u"Pisces"};
    for (s32 sign = 1; sign <= kZodiacSigns; ++sign)
        names.push_back({ZodiacNameKey(sign), texts[sign - 1]});
    gGameRegistry = &WithUIText({Strings("PDAStrings", names)});

    EXPECT_EQ(LoadZodiacTexts(), 1u);
    EXPECT_EQ(std::u16string(GetZodiacName(0)), u"Aries");
    EXPECT_EQ(std::u16string(GetZodiacName(13)), u"Pisces");
    EXPECT_EQ(std::u16string(GetZodiacName(-5)), u"Aries");
    EXPECT_EQ(std::u16string(GetZodiacName(7)), u"Libra");
    EXPECT_EQ(ZodiacNameKey(0), nullptr);
    EXPECT_STREQ(ZodiacNameKey(9), "zodiac_sagittarius");
}

TEST_F(ZodiacNames, NamesLoadOncePerRunAndAnAbsentNameIsNone)
{
    gGameRegistry = &WithUIText({Strings("PDAStrings", {{"zodiac_leo", u"Leo"}})});
    EXPECT_EQ(std::u16string(GetZodiacName(5)), u"Leo");
    EXPECT_EQ(GetZodiacName(6), nullptr) << "a missing key gives no name";

    // Loaded once: a second registry with other texts changes nothing.
    registry.reset();
    gGameRegistry = &WithUIText({Strings("PDAStrings", {{"zodiac_leo", u"Lion"}})});
    EXPECT_EQ(std::u16string(GetZodiacName(5)), u"Leo");
}

} // namespace zodiac_test
