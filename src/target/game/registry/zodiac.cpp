// Zodiac signs from personality traits, and their names.
#include "registry/zodiac.h"

#include "foundation/refstring.h"
#include "registry/gameregistry.h"

namespace {

struct SignProfile {
    const char* key;
    s8          traits[kZodiacTraits];
};

constexpr SignProfile kSigns[kZodiacSigns] = {
    {"zodiac_aries", {8, 3, 3, 5, 6}},       {"zodiac_taurus", {5, 4, 8, 5, 3}},
    {"zodiac_gemini", {7, 3, 3, 4, 8}},      {"zodiac_cancer", {3, 6, 4, 6, 6}},
    {"zodiac_leo", {10, 3, 4, 4, 4}},        {"zodiac_virgo", {2, 5, 3, 9, 6}},
    {"zodiac_libra", {8, 7, 6, 2, 2}},       {"zodiac_scorpio", {5, 3, 3, 6, 8}},
    {"zodiac_sagittarius", {3, 4, 7, 2, 9}}, {"zodiac_capricorn", {4, 5, 8, 7, 1}},
    {"zodiac_aquarius", {4, 6, 7, 4, 4}},    {"zodiac_pisces", {3, 7, 3, 5, 7}},
};

// The personality entries of the five traits, in profile order.
constexpr u32 kTraitIndex[kZodiacTraits] = {6, 2, 5, 7, 3};
constexpr f32 kTraitScale = 0.01f;
// The search starts above every sum that traits within 0..10 can give.
constexpr f32 kStartBest = 7736.0f;

// 0 until the names have been fetched, then 1 for good, so later calls skip the registry.
u32 sLoaded = 0;

RefWString* Names()
{
    // Made on first use and kept for the run, like the texts they hold.
    static RefWString* names = new RefWString[kZodiacSigns];
    return names;
}

} // namespace

// Signs count from 1 and the table from 0. The lower test must come before the subtraction, as
// sign is unsigned and 0 - 1 would wrap.
const char* ZodiacNameKey(u32 sign) { return sign >= 1 && sign <= kZodiacSigns ? kSigns[sign - 1].key : nullptr; }

u32 LoadZodiacTexts()
{
    // A missing registry leaves the flag at 0, which lets a later call try again.
    if (sLoaded || !gGameRegistry)
        return sLoaded;
    RefWString* names = Names();
    for (u32 i = 0; i < kZodiacSigns; ++i)
        gGameRegistry->GetPDAString(names[i], kSigns[i].key);
    sLoaded = 1;
    return sLoaded;
}

const char16_t* GetZodiacName(s32 sign)
{
    LoadZodiacTexts();
    // Clamping keeps the index within the array: 0 and -5 both read the first name, 13 reads the
    // twelfth.
    const s32 clamped = sign < 1 ? 1 : (sign > s32(kZodiacSigns) ? s32(kZodiacSigns) : sign);
    return Names()[clamped - 1].CStr();
}

u32 ZodiacFromProfile(const f32 traits[kZodiacTraits])
{
    // Five traits within 0..10 give at most 5 * 100 = 500, well below this start, so some sign is
    // then chosen. Should no sum fall below it, bestSign stays 0 and the return turns that into 1.
    f32 best = kStartBest;
    u32 bestSign = 0;
    for (u32 s = 0; s < kZodiacSigns; ++s) {
        f32 sum = 0.0f;
        for (u32 k = 0; k < kZodiacTraits; ++k) {
            const f32 d = traits[k] - f32(kSigns[s].traits[k]);
            sum += d * d;
        }
        // Strictly less, so an equal later sum does not replace the earlier sign. Traits 8, 3, 4,
        // 5, 6 give 1 for the first sign and 7 for the third, so sign 1 stays ahead.
        if (sum < best) {
            best = sum;
            bestSign = s + 1;
        }
    }
    return bestSign < 1 ? 1 : bestSign;
}

u32 ZodiacFromTraitBytes(const s8 traits[kZodiacTraits])
{
    f32 values[kZodiacTraits];
    // Bytes are already on the profile's scale and in its order, so they are neither scaled nor
    // reordered.
    for (u32 k = 0; k < kZodiacTraits; ++k)
        values[k] = f32(traits[k]);
    return ZodiacFromProfile(values);
}

u32 PersonalityToZodiacSign(const s16* personality)
{
    f32 values[kZodiacTraits];
    // Picks the entries in profile order: 800 in entry 6 becomes about 8.0 and is compared with
    // the first trait of each sign.
    for (u32 k = 0; k < kZodiacTraits; ++k)
        values[k] = f32(personality[kTraitIndex[k]]) * kTraitScale;
    return ZodiacFromProfile(values);
}
