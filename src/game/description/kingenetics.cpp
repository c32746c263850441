// Genetics (see kingenetics.h).
#include "description/kingenetics.h"

#include <initializer_list>

#include "description/kinparts.h"
#include "foundation/random.h"

namespace {

// Skin tone: the chance in percent of each child tone 0..5, by the parents' tones (mod 6) as lo x 36 + hi x 6.
// Only rows with lo not above hi are used.
constexpr u8 kSkinRows[6][6][6] = {
    {{99, 0, 0, 0, 1, 0}, {59, 40, 0, 0, 1, 0}, {25, 0, 74, 0, 1, 0}, {10, 0, 59, 30, 1, 0}, {75, 0, 0, 0, 25, 0},
     {50, 0, 0, 0, 0, 50}},
    {{}, {0, 99, 0, 0, 1, 0}, {0, 25, 74, 0, 1, 0}, {0, 10, 59, 30, 1, 0}, {0, 75, 0, 0, 25, 0}, {0, 50, 0, 0, 0, 50}},
    {{}, {}, {0, 0, 89, 10, 1, 0}, {0, 0, 50, 49, 1, 0}, {30, 0, 60, 0, 10, 0}, {0, 0, 50, 0, 0, 50}},
    {{}, {}, {}, {0, 0, 0, 99, 1, 0}, {24, 0, 50, 25, 1, 0}, {0, 0, 0, 50, 0, 50}},
    {{}, {}, {}, {}, {0, 0, 0, 0, 100, 0}, {0, 0, 0, 0, 50, 50}},
    {{}, {}, {}, {}, {}, {0, 0, 0, 0, 0, 100}},
};
// Body type: the chance of each child type 0..2 by the parents' types (clamped to 0..2).
constexpr u8 kBodyRows[3][3][3] = {
    {{60, 20, 20}, {40, 40, 20}, {40, 20, 40}},
    {{}, {35, 50, 15}, {50, 25, 25}},
    {{}, {}, {35, 15, 50}},
};

// One generator step mapped to 1..100, so a test `draw > chance` holds for every draw at chance 0
// and for none at chance 100.
u32 DrawPercent() { return Random::Next() % 100 + 1; }

// The column whose interval (s, s + p] of the running sum holds a draw of 1..100.
template <u32 N> u8 Weighted(const u8 (&row)[N])
{
    const u32 r = DrawPercent();
    u32 sum = 0;
    // With the row {59, 40, 0, 0, 1, 0}, a draw of 59 gives column 0, 60 to 99 give column 1 and
    // 100 gives column 4. A column of weight 0 has an empty interval and cannot be chosen.
    for (u32 column = 0; column < N; ++column) {
        if (r > sum && r <= sum + row[column])
            return u8(column);
        sum += row[column];
    }
    // Reached only when a row sums to less than the draw. The rows in use each sum to 100, so a
    // table edit must keep that sum or column 0 gains the difference.
    return 0;
}

// For these categories part 0 stands for wearing nothing, so `RandomPart` rejects it as a draw.
bool Optional(u32 category)
{
    switch (category) {
    case kKinGlasses: case kKinFacialFeature: case kKinHat: case kKinNecklace: case kKinArmAccessory:
    case kKinBelt: case kKinBeltMusicPlayer: case kKinBeltEarBuds:
        return true;
    default:
        return false;
    }
}

// Step 2 of a part's draw: false when the category is settled without a draw from the catalogue.
bool NeedsPart(u32 category, KinDescription& d, s32 chance)
{
    // The draw is taken for every category, even those that ignore it below. Moving it into the
    // cases would shift the generator's sequence and change the child a seed gives. At chance 25,
    // draws 26 to 100 mean bare.
    const bool bare = s32(DrawPercent()) > chance;
    switch (category) {
    case kKinHat:
        if (bare) {
            d.hat = 0;
            d.hatTexture = 0;
            d.m_bHairBottomDisplayed = 0;
        }
        return !bare;
    case kKinNecklace: case kKinArmAccessory: case kKinBelt: case kKinBeltMusicPlayer: case kKinBeltEarBuds:
    case kKinGlasses:
        if (bare) {
            d.SetPartIndex(category, 0);
            d.SetPartTexture(category, 0);
        }
        return !bare;
    case kKinFacialFeature:
        if (bare)
            d.SetPartIndex(category, 0);
        return !bare;
    // Top and bottom hair exclude each other by the hat already in the description, so the hat's
    // state must be settled before either is asked for.
    case kKinHairTop:
        return d.hat == 0;
    case kKinHairBottom:
        return d.hat != 0;
    // Required categories ignore `bare`, which is why `MakeChild` can pass them a chance of 0.
    case kKinInnerTorso: case kKinLowerBody: case kKinShoes:
        return true;
    default:
        return false;
    }
}

// Runs after part and texture are stored, because the fit-ups work from the description's new
// values to bring styles and display flags into line with them.
void FitDependents(u32 category, KinDescription& d, const KinParts& parts)
{
    switch (category) {
    case kKinShoes:
        d.UpdateBootTop(parts);
        break;
    case kKinBelt:
        d.musicPlayerDisplayed = d.earBudsDisplayed = 0;
        break;
    // Either of the two music categories switches both flags on, so player and ear buds appear
    // together; a plain belt clears both.
    case kKinBeltMusicPlayer: case kKinBeltEarBuds:
        d.musicPlayerDisplayed = d.earBudsDisplayed = 1;
        break;
    case kKinHat:
        d.FitHatStyle(parts);
        d.m_bHairBottomDisplayed = 1;
        break;
    case kKinHairBottom:
        d.m_bHairBottomDisplayed = 1;
        d.hairStyle = 0;
        break;
    case kKinHairTop:
        d.m_bHairBottomDisplayed = 0;
        d.hairStyle = 0;
        break;
    case kKinInnerTorso:
        d.FitInnerSleeveStyle(parts);
        // The torso style depends on whether the outer layer covers the torso, so the outer layer
        // must hold its final value by now.
        d.SetInnerTorsoStyle(d.OuterCoversTorso(parts) ? 1 : 0);
        break;
    case kKinLowerBody:
        d.FitLowerBodyStyle(parts);
        break;
    default:
        break;
    }
}

} // namespace

// Part numbers mean different things in the male and female catalogues, hence the gender in the
// test. The numbers follow the catalogue's order and must be revised if parts are inserted or
// moved.
bool KinGenetics::Pickable(u32 category, s32 part, u32 isMale)
{
    switch (category) {
    case kKinLowerBody:
        return part != (isMale ? 8 : 7);
    case kKinShoes:
        return part != 9;
    case kKinInnerTorso:
        return isMale ? part != 3 : part != 4 && part != 8 && part != 11;
    case kKinFacialFeature:
        if (isMale)
            return true;
        for (s32 never : {6, 7, 9, 10, 12, 13, 14, 15})
            if (part == never)
                return false;
        return true;
    default:
        return true;
    }
}

u8 KinGenetics::InheritSkin(u32 toneA, u32 toneB)
{
    // Tones 6 to 10 fold onto 0 to 4. Parents of 7 and 3 become 1 and 3 and use row [1][3], which
    // gives tone 2 in 59 of 100 cases. Sorting the pair makes the parents' order irrelevant and
    // avoids the empty rows.
    const u32 a = toneA % 6, b = toneB % 6;
    return Weighted(kSkinRows[a < b ? a : b][a < b ? b : a]);
}

u8 KinGenetics::InheritBodyType(u32 typeA, u32 typeB)
{
    const u32 a = typeA > 2 ? 2 : typeA, b = typeB > 2 ? 2 : typeB;
    return Weighted(kBodyRows[a < b ? a : b][a < b ? b : a]);
}

// Takes one draw per call, so a child can mix face morphs of both parents.
f32 KinGenetics::InheritMorph(f32 a, f32 b) { return Random::Next() % 100 < 50 ? a : b; }

u32 KinGenetics::RandomPersonality(KinDescription& description)
{
    const u32 preset = Random::Next() % kPresets;
    for (u32 i = 0; i < KinDescription::kPersonalityValues; ++i)
        description.personality[i] = kPersonalityPresets[preset][i];
    return preset;
}

// Settles bareness first, then draws the part, then a texture of that part, and last fits what
// depends on it. A bare result returns early, so the fit-ups do not run for it.
void KinGenetics::RandomPart(u32 category, KinDescription& d, s32 chance, const KinParts& parts)
{
    if (!NeedsPart(category, d, chance))
        return;
    const bool optional = Optional(category);
    const u32 count = parts.GetPartCount(category);
    s32 index = 0;
    // A category without parts draws nothing and keeps part 0: the modulo needs a count.
    for (u32 tries = 1; count != 0; ++tries) {
        index = s8(Random::Next() % count);
        // The draw of the last try is discarded: 25 draws can win, and the 26th settles on part 0
        // without the checks below. This bounds the loop when few or no parts qualify.
        if (tries >= kTries) {
            index = 0;
            break;
        }
        if (parts.GetUnlockId(category, index) == 0 && Pickable(category, index, d.isMale) &&
            !(optional && index == 0))
            break;
    }
    d.SetPartIndex(category, index);
    if (category != kKinFacialFeature) {
        // Texture counts belong to the part, so this must follow the choice of index. A part
        // without textures gets texture 0 and takes no draw.
        const u32 textures = parts.GetTextureCount(category, index);
        d.SetPartTexture(category, textures != 0 ? s8(Random::Next() % textures) : 0);
    }
    FitDependents(category, d, parts);
}

void KinGenetics::RandomPart(u32 category, KinDescription& d, s32 chance)
{
    KinParts parts;
    // The description's gender must be set before the call, since it selects the catalogue.
    parts.Load(d.isMale);
    RandomPart(category, d, chance, parts);
}

u32 KinGenetics::MakeChild(const KinDescription& parentA, const KinDescription& parentB, KinDescription& child,
                           u32 isMale)
{
    KinParts parts;
    parts.Load(isMale);
    return MakeChild(parentA, parentB, child, isMale, parts);
}

u32 KinGenetics::MakeChild(const KinDescription& parentA, const KinDescription& parentB, KinDescription& child,
                           u32 isMale, const KinParts& parts)
{
    // Wipes the child before the parents are read, so `child` must be a different object from both
    // parents.
    child.InitForGender(isMale);
    child.skinColor = InheritSkin(parentA.skinColor, parentB.skinColor);
    if (child.skinColor == 5)
        child.head = 1;   // the alien head
    // Hair before the hat: a child who then gets a hat shows the bottom of the same hair.
    for (u32 category : {u32(kKinHairTop), u32(kKinInnerTorso), u32(kKinLowerBody), u32(kKinShoes)})
        RandomPart(category, child, 0, parts);
    RandomPart(kKinHat, child, 25, parts);
    RandomPart(kKinGlasses, child, 25, parts);
    RandomPart(kKinFacialFeature, child, 50, parts);
    RandomPart(kKinNecklace, child, 25, parts);
    RandomPart(kKinArmAccessory, child, 10, parts);
    // One of the three belt categories is chosen first and then gets a single chance of 25, so a
    // belt of whatever kind appears in about a quarter of children.
    const u32 belt = kKinBelt + Random::Next() % 3;
    RandomPart(belt, child, 25, parts);
    // The body type must be stored before `ApplyBodyTypeMorphs`.
    child.bodyType = InheritBodyType(parentA.bodyType, parentB.bodyType);
    child.ApplyBodyTypeMorphs();
    f32 KinDescription::* const morphs[] = {&KinDescription::morphHead, &KinDescription::morphEyes,
                                            &KinDescription::morphNose, &KinDescription::morphLips,
                                            &KinDescription::morphChin};
    for (f32 KinDescription::* morph : morphs)
        child.*morph = InheritMorph(parentA.*morph, parentB.*morph);
    return RandomPersonality(child);
}
