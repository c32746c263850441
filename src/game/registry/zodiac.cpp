// Zodiac signs from personality traits, and their names.
#include "registry/zodiac.h"

#include "foundation/refstring.h"
#include "registry/gameregistry.h"

namespace {

// The trait columns stand in the order of `kPersonalityIndex`, so the two must change together.
struct SignProfile {
    const char* nameKey;
    s8          traits[kZodiacTraits];
};

constexpr SignProfile kSigns[kZodiacSigns] = {
    {"zodiac_aries", {8, 3, 3, 5, 6}},
    {"zodiac_taurus", {5, 4, 8, 5, 3}},
    {"zodiac_gemini", {7, 3, 3, 4, 8}},
    {"zodiac_cancer", {3, 6, 4, 6, 6}},
    {"zodiac_leo", {10, 3, 4, 4, 4}},
    {"zodiac_virgo", {2, 5, 3, 9, 6}},
    {"zodiac_libra", {8, 7, 6, 2, 2}},
    {"zodiac_scorpio", {5, 3, 3, 6, 8}},
    {"zodiac_sagittarius", {3, 4, 7, 2, 9}},
    {"zodiac_capricorn", {4, 5, 8, 7, 1}},
    {"zodiac_aquarius", {4, 6, 7, 4, 4}},
    {"zodiac_pisces", {3, 7, 3, 5, 7}},
};

constexpr u32 kPersonalityIndex[kZodiacTraits] = {6, 2, 5, 7, 3};
constexpr f32 kPersonalityScale = 0.01f;
constexpr f32 kStartBestSum = 7736.0f;

RefWString* gZodiacNames;       // twelve handles, made on first load and kept for the run
u32         gZodiacLoaded;

} // namespace

u32 LoadZodiacTexts()
{
    // Later calls stop here, so the current registry is asked for the names only on the first load
    // or after the names were forgotten.
    if (gZodiacLoaded)
        return gZodiacLoaded;
    gZodiacNames = new RefWString[kZodiacSigns];
    for (s32 i = 0; i < kZodiacSigns; ++i)
        CurrentGameRegistry().GetPDAString(gZodiacNames[i], kSigns[i].nameKey);
    gZodiacLoaded = 1;
    return gZodiacLoaded;
}

void ForgetZodiacTexts()
{
    // A pointer obtained from `GetZodiacName` must not be used after this, since the handles that
    // hold the texts go.
    delete[] gZodiacNames;
    gZodiacNames = nullptr;
    gZodiacLoaded = 0;
}

const char* ZodiacNameKey(s32 sign)
{
    return sign >= 1 && sign <= kZodiacSigns ? kSigns[sign - 1].nameKey : nullptr;
}

const char16_t* GetZodiacName(s32 sign)
{
    if (!LoadZodiacTexts())
        return nullptr;
    // The clamp keeps the index below within 0..11: sign 0 reads as 1 and sign 13 as 12.
    if (sign < 1)
        sign = 1;
    if (sign > kZodiacSigns)
        sign = kZodiacSigns;
    const RefWString& name = gZodiacNames[sign - 1];
    return name.IsEmpty() ? nullptr : name.CStr();
}

s32 ZodiacFromProfile(const f32 traits[kZodiacTraits])
{
    f32 best = kStartBestSum;
    s32 sign = 0;
    for (s32 s = 0; s < kZodiacSigns; ++s) {
        f32 sum = 0.0f;
        for (u32 k = 0; k < kZodiacTraits; ++k) {
            const f32 d = traits[k] - f32(kSigns[s].traits[k]);
            // Traits {5, 4, 8, 5, 3} give 9 + 1 + 25 + 0 + 9 = 44 against the first profile and 0
            // against the second, so the answer is sign 2.
            sum += d * d;
        }
        if (sum < best) {          // strictly: the lower sign keeps a tie
            best = sum;
            sign = s + 1;
        }
    }
    // The sign is still 0 when no sum fell below the start value, as happens with a NaN trait, and
    // 1 is then returned.
    return sign < 1 ? 1 : sign;
}

s32 ZodiacFromTraitBytes(const s8 traits[kZodiacTraits])
{
    // Byte traits are already on the scale of the profiles, so they are converted without scaling.
    f32 values[kZodiacTraits];
    for (u32 k = 0; k < kZodiacTraits; ++k)
        values[k] = f32(traits[k]);
    return ZodiacFromProfile(values);
}

s32 PersonalityToZodiacSign(const s16* personality)
{
    f32 values[kZodiacTraits];
    // An entry of 800 becomes 8.0, which makes it comparable with the profile values.
    for (u32 k = 0; k < kZodiacTraits; ++k)
        values[k] = f32(personality[kPersonalityIndex[k]]) * kPersonalityScale;
    return ZodiacFromProfile(values);
}
