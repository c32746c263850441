// The create-a-character edit controller (see cakeditcontroller.h).
//
// An edit part is one of three shapes: a plain choice (a part of a category, a texture of the category's
// current part, or a tattoo of a region), walked over its range with wrap-around; a style, whose next or
// previous value a picker finds among the styles the catalogue has a model for; or one of the three
// number-only parts (belt accessories 0..1, body type 0..2, skin colour 0..10).
#include "cak/cakeditcontroller.h"

#include <algorithm>
#include <iterator>

#include "cak/cakdispatcher.h"
#include "description/kinparts.h"

namespace {

enum class Range : u8 { PartIndex, Texture, Tattoo };

struct PlainPart {
    s32   part;
    Range range;
    u32   category;   // the tattoo region for `Range::Tattoo`
};

constexpr PlainPart kPlainParts[] = {
    {kCakInnerTorso, Range::PartIndex, kKinInnerTorso},
    {kCakInnerTexture, Range::Texture, kKinInnerTorso},
    {kCakMidTorso, Range::PartIndex, kKinMidTorso},
    {kCakMidTexture, Range::Texture, kKinMidTorso},
    {kCakOuterTorso, Range::PartIndex, kKinOuterTorso},
    {kCakOuterTexture, Range::Texture, kKinOuterTorso},
    {kCakLowerBody, Range::PartIndex, kKinLowerBody},
    {kCakLowerBodyTexture, Range::Texture, kKinLowerBody},
    {kCakShoes, Range::PartIndex, kKinShoes},
    {kCakShoesTexture, Range::Texture, kKinShoes},
    {kCakHair, Range::PartIndex, kKinHairTop},
    {kCakHairTexture, Range::Texture, kKinHairTop},
    {kCakHead, Range::PartIndex, kKinHead},
    {kCakFacialFeature, Range::PartIndex, kKinFacialFeature},
    {kCakTattooArm, Range::Tattoo, 0},
    {kCakTattooTorso, Range::Tattoo, 1},
    {kCakTattooLowerBody, Range::Tattoo, 2},
    {kCakHat, Range::PartIndex, kKinHat},
    {kCakHatTexture, Range::Texture, kKinHat},
    {kCakGlasses, Range::PartIndex, kKinGlasses},
    {kCakGlassesTexture, Range::Texture, kKinGlasses},
    {kCakArmAccessory, Range::PartIndex, kKinArmAccessory},
    {kCakArmAccessoryTexture, Range::Texture, kKinArmAccessory},
    {kCakVestScarf, Range::PartIndex, kKinVestScarf},
    {kCakVestScarfTexture, Range::Texture, kKinVestScarf},
    {kCakNecklace, Range::PartIndex, kKinNecklace},
    {kCakNecklaceTexture, Range::Texture, kKinNecklace},
    {kCakBelt, Range::PartIndex, kKinBelt},
    {kCakBeltTexture, Range::Texture, kKinBelt},
};

// The row of `part` in one of the tables of edit parts, or null.
template <typename Row, size_t N> const Row* FindRow(const Row (&table)[N], s32 part)
{
    for (const Row& row : table)
        if (row.part == part)
            return &row;
    return nullptr;
}

const PlainPart* FindPlainPart(s32 part) { return FindRow(kPlainParts, part); }

// The style parts and the description field each one writes.
struct StylePart {
    s32                  part;
    s32 KinDescription::*field;
};

constexpr StylePart kStyleParts[] = {
    {kCakInnerSleeveStyle, &KinDescription::innerLayerSleeveStyle},
    {kCakMidTorsoStyle, &KinDescription::midLayerTorsoStyle},
    {kCakMidCollarStyle, &KinDescription::midLayerCollarStyle},
    {kCakMidSleeveStyle, &KinDescription::midLayerSleeveStyle},
    {kCakOuterTorsoStyle, &KinDescription::outerLayerTorsoStyle},
    {kCakOuterCollarStyle, &KinDescription::outerLayerCollarStyle},
    {kCakOuterSleeveStyle, &KinDescription::outerLayerSleeveStyle},
    {kCakLowerBodyStyle, &KinDescription::lowerBodyStyle},
    {kCakHairStyle, &KinDescription::hairStyle},
    {kCakHatStyle, &KinDescription::hatStyle},
    {kCakArmAccessoryStyle, &KinDescription::armAccessoryStyle},
};

const StylePart* FindStylePart(s32 part) { return FindRow(kStyleParts, part); }

// A picker's cycle: the successor of each style 0..size-1 in one direction (-1: not in the cycle).
struct Cycle {
    s8  next[6];
    u32 size;
};

// Inner and middle sleeves: forward 0 -> 3 -> 2 -> 1 -> 0, backward the other way.
constexpr Cycle kSleeveForward = {{3, 0, 1, 2, -1, -1}, 4};
constexpr Cycle kSleeveBackward = {{1, 2, 3, 0, -1, -1}, 4};
// Outer sleeves have no style 1: forward 0 -> 3 -> 2 -> 0, backward 0 -> 2 -> 3 -> 0; a 1 goes to 3 either way.
constexpr Cycle kOuterSleeveForward = {{3, 3, 0, 2, -1, -1}, 4};
constexpr Cycle kOuterSleeveBackward = {{2, 3, 3, 0, -1, -1}, 4};
// Middle torso: the full torso ring 0-1-2 and the half torso ring 3-4-5.
constexpr Cycle kMidTorsoForward = {{1, 2, 0, 4, 5, 3}, 6};
constexpr Cycle kMidTorsoBackward = {{2, 0, 1, 5, 3, 4}, 6};

s32 Successor(const Cycle& cycle, s32 style)
{
    return style >= 0 && u32(style) < cycle.size ? cycle.next[style] : -1;
}

// From `current`, the first candidate along the cycle that `accepts` takes; `current` when the walk comes
// back to it, leaves the cycle or has tried every style once.
template <typename Accepts> s32 Walk(const Cycle& cycle, s32 current, Accepts accepts)
{
    s32 candidate = Successor(cycle, current);
    for (u32 step = 0; step < cycle.size && candidate >= 0 && candidate != current; ++step) {
        if (accepts(candidate))
            return candidate;
        candidate = Successor(cycle, candidate);
    }
    return current;
}

// A ring of n styles walked by one either way.
Cycle Ring(u32 n, bool forward)
{
    Cycle ring = {{-1, -1, -1, -1, -1, -1}, n};
    for (u32 s = 0; s < n; ++s)
        ring.next[s] = s8(forward ? (s + 1) % n : (s + n - 1) % n);
    return ring;
}

// Whether the catalogue has a model for `category` with the description's style tuple of that category,
// `candidate` in the column `column`.
bool HasModel(const KinParts& parts, const KinDescription& d, u32 category, s32 partIndex,
              s32 KinPartStyle::*column, s32 candidate)
{
    KinPartStyle style = d.GetPartStyle(category);
    style.*column = candidate;
    return parts.GetModel(category, partIndex, style) != 0;
}

bool HatHasModel(const KinParts& parts, const KinDescription& d)
{
    return parts.GetModel(kKinHat, d.hat, d.GetPartStyle(kKinHat)) != 0;
}

// The belt's music player drawn: both belt flags set in the belt's style tuple.
bool BeltHasMusicPlayer(const KinParts& parts, const KinDescription& d)
{
    KinPartStyle style = d.GetPartStyle(kKinBeltMusicPlayer);
    style.style = 1;
    style.second = 1;
    return parts.GetModel(kKinBeltMusicPlayer, d.belt, style) != 0;
}

u8 BeltAccessories(const KinDescription& d) { return d.musicPlayerDisplayed && d.earBudsDisplayed ? 1 : 0; }

// A catalogue of the description's gender, open for one request.
struct Catalogue {
    explicit Catalogue(const KinDescription& d) { parts.Load(d.isMale); }
    KinParts parts;
};

// The value a plain part has, and the number of choices of its range.
s32 PlainValue(const KinDescription& d, const PlainPart& plain)
{
    switch (plain.range) {
    case Range::PartIndex:
        return d.GetPartIndex(plain.category);
    case Range::Texture:
        return d.GetPartTexture(plain.category);
    case Range::Tattoo:
        return d.tattoos[plain.category];
    }
    return 0;
}

u32 PlainCount(const KinParts& parts, const KinDescription& d, const PlainPart& plain)
{
    switch (plain.range) {
    case Range::PartIndex:
        return parts.GetPartCount(plain.category);
    case Range::Texture:
        return parts.GetTextureCount(plain.category, d.GetPartIndex(plain.category));
    case Range::Tattoo:
        return parts.GetTattooCount(s32(plain.category));
    }
    return 0;
}

// One step over 0..max with wrap-around. An empty range (max below 1) answers 0 either way: "previous" in a
// category without parts would otherwise give 255, which only validation could repair.
u8 Step(s32 current, s32 max, s32 d)
{
    if (max <= 0)
        return 0;
    const s32 n = current + d;
    if (n > max)
        return 0;
    if (n < 0)
        return u8(max);
    return u8(n);
}

} // namespace

// ---- Pickers -------------------------------------------------------------------------------------------

s32 CakEditController::PickSleeveStyle(const KinParts& parts, u32 category, s32 partIndex, bool forward) const
{
    s32 KinPartStyle::*column = nullptr;
    s32 current = 0;
    switch (category) {
    case kKinInnerSleeve:
        column = &KinPartStyle::second;
        current = mWorking.innerLayerSleeveStyle;
        break;
    case kKinMidSleeve:
        column = &KinPartStyle::third;
        current = mWorking.midLayerSleeveStyle;
        break;
    case kKinOuterSleeve:
        column = &KinPartStyle::third;
        current = mWorking.outerLayerSleeveStyle;
        break;
    default:
        return 0;
    }
    const Cycle& cycle = category == kKinOuterSleeve ? (forward ? kOuterSleeveForward : kOuterSleeveBackward)
                                                     : (forward ? kSleeveForward : kSleeveBackward);
    return Walk(cycle, current, [&](s32 candidate) {
        // Bare arms are allowed by the part's texture, not by a model.
        if (candidate == 0)
            return parts.GetSleeveStyleAvailable(category, partIndex, mWorking.GetPartStyle(category).textureIndex);
        return HasModel(parts, mWorking, category, partIndex, column, candidate);
    });
}

s32 CakEditController::PickMidTorsoStyle(const KinParts& parts, bool forward) const
{
    return Walk(forward ? kMidTorsoForward : kMidTorsoBackward, mWorking.midLayerTorsoStyle, [&](s32 candidate) {
        return HasModel(parts, mWorking, kKinMidTorso, mWorking.midLayerTorso, &KinPartStyle::style, candidate);
    });
}

namespace {

// A ring picker over the column `column` of `category`'s style tuple.
s32 PickRing(const KinParts& parts, const KinDescription& d, u32 category, u32 n, s32 current,
             s32 KinPartStyle::*column, bool forward)
{
    return Walk(Ring(n, forward), current, [&](s32 candidate) {
        return HasModel(parts, d, category, d.GetPartIndex(category), column, candidate);
    });
}

} // namespace

s32 CakEditController::PickMidCollarStyle(const KinParts& parts) const
{
    return PickRing(parts, mWorking, kKinMidCollar, 2, mWorking.midLayerCollarStyle, &KinPartStyle::second, true);
}

s32 CakEditController::PickOuterTorsoStyle(const KinParts& parts) const
{
    return PickRing(parts, mWorking, kKinOuterTorso, 2, mWorking.outerLayerTorsoStyle, &KinPartStyle::style, true);
}

s32 CakEditController::PickOuterCollarStyle(const KinParts& parts, bool forward) const
{
    return PickRing(parts, mWorking, kKinOuterCollar, 4, mWorking.outerLayerCollarStyle, &KinPartStyle::second,
                    forward);
}

s32 CakEditController::PickLowerBodyStyle(const KinParts& parts, bool forward) const
{
    return PickRing(parts, mWorking, kKinLowerBody, 4, mWorking.lowerBodyStyle, &KinPartStyle::style, forward);
}

s32 CakEditController::PickHatStyle(const KinParts& parts, bool forward) const
{
    return PickRing(parts, mWorking, kKinHat, 4, mWorking.hatStyle, &KinPartStyle::style, forward);
}

s32 CakEditController::PickArmAccessoryStyle(const KinParts& parts, bool forward) const
{
    return PickRing(parts, mWorking, kKinArmAccessory, 3, mWorking.armAccessoryStyle, &KinPartStyle::style, forward);
}

// Each hair style is drawn by a category of its own: 0 the hair top, 1..3 the hair accessories.
s32 CakEditController::PickHairStyle(const KinParts& parts, bool forward) const
{
    static constexpr u32 kStyleCategory[4] = {kKinHairTop, kKinHairAccessory1, kKinHairAccessory2,
                                              kKinHairAccessory3};
    return Walk(Ring(4, forward), mWorking.hairStyle, [&](s32 candidate) {
        return HasModel(parts, mWorking, kStyleCategory[candidate], mWorking.hair, &KinPartStyle::style, candidate);
    });
}

s32 CakEditController::PickStyle(const KinParts& parts, s32 part, bool forward) const
{
    switch (part) {
    case kCakInnerSleeveStyle:
        return PickSleeveStyle(parts, kKinInnerSleeve, mWorking.innerLayerTorso, forward);
    case kCakMidTorsoStyle:
        return PickMidTorsoStyle(parts, forward);
    case kCakMidCollarStyle:
        return PickMidCollarStyle(parts);
    case kCakMidSleeveStyle:
        return PickSleeveStyle(parts, kKinMidSleeve, mWorking.midLayerTorso, forward);
    case kCakOuterTorsoStyle:
        return PickOuterTorsoStyle(parts);
    case kCakOuterCollarStyle:
        return PickOuterCollarStyle(parts, forward);
    case kCakOuterSleeveStyle:
        return PickSleeveStyle(parts, kKinOuterSleeve, mWorking.outerLayerTorso, forward);
    case kCakLowerBodyStyle:
        return PickLowerBodyStyle(parts, forward);
    case kCakHairStyle:
        return PickHairStyle(parts, forward);
    case kCakHatStyle:
        return PickHatStyle(parts, forward);
    case kCakArmAccessoryStyle:
        return PickArmAccessoryStyle(parts, forward);
    default:
        return 0;
    }
}

// ---- Stepping and choices ------------------------------------------------------------------------------

u8 CakEditController::StepValue(s32 part, bool forward) const
{
    const Catalogue catalogue(mWorking);
    return StepValue(catalogue.parts, part, forward);
}

u8 CakEditController::StepValue(const KinParts& parts, s32 part, bool forward) const
{
    const s32 d = forward ? 1 : -1;
    switch (part) {
    case kCakBodyType:
        return u8((mWorking.bodyType + d + kBodyTypes) % kBodyTypes);
    case kCakSkinColor:
        return u8((mWorking.skinColor + d + kSkinColors) % kSkinColors);
    case kCakBeltAccessories:
        return Step(BeltAccessories(mWorking), 1, d);
    default:
        break;
    }
    if (FindStylePart(part))
        return u8(PickStyle(parts, part, forward));
    const PlainPart* plain = FindPlainPart(part);
    if (!plain)
        return 0;
    const s32 count = s32(PlainCount(parts, mWorking, *plain));
    // Tattoos offer "none" and then each tattoo of the region: count + 1 choices.
    const s32 max = plain->range == Range::Tattoo ? count : count - 1;
    return Step(PlainValue(mWorking, *plain), max, d);
}

bool CakEditController::HasChoices(s32 part) const
{
    switch (part) {
    case kCakBodyType:
    case kCakSkinColor:
        return true;
    default:
        break;
    }
    const Catalogue catalogue(mWorking);
    if (part == kCakBeltAccessories)
        return BeltHasMusicPlayer(catalogue.parts, mWorking);
    if (const StylePart* style = FindStylePart(part))
        return PickStyle(catalogue.parts, part, true) != mWorking.*style->field;
    const PlainPart* plain = FindPlainPart(part);
    return plain && PlainCount(catalogue.parts, mWorking, *plain) > 1;
}

// ---- Changes -------------------------------------------------------------------------------------------

bool CakEditController::WriteField(const KinParts& parts, s32 part, u8 value, u8* oldValue)
{
    KinDescription& d = mWorking;
    if (const StylePart* style = FindStylePart(part)) {
        *oldValue = u8(d.*style->field);
        d.*style->field = value;
        if (part == kCakLowerBodyStyle)
            d.UpdateBootTop(parts);
        return true;
    }
    switch (part) {
    case kCakBeltAccessories:
        *oldValue = BeltAccessories(d);
        d.musicPlayerDisplayed = value;
        d.earBudsDisplayed = value;
        return true;
    case kCakBodyType:
        *oldValue = d.bodyType;
        d.bodyType = value;
        return true;
    case kCakSkinColor:
        *oldValue = d.skinColor;
        d.skinColor = value;
        return true;
    default:
        break;
    }
    const PlainPart* plain = FindPlainPart(part);
    if (!plain)
        return false;
    *oldValue = u8(PlainValue(d, *plain));
    switch (plain->range) {
    case Range::PartIndex:
        d.SetPartIndex(plain->category, value);
        break;
    case Range::Texture:
        d.SetPartTexture(plain->category, value);
        break;
    case Range::Tattoo:
        d.tattoos[plain->category] = value;
        break;
    }

    // The fields that depend on a new part.
    switch (part) {
    case kCakInnerTorso:
        d.innerLayerTexture = 0;
        d.FitInnerSleeveStyle(parts);
        d.SetInnerTorsoStyle(d.OuterCoversTorso(parts));
        break;
    case kCakMidTorso: {
        d.midLayerTexture = 0;
        const u32 covered = d.OuterCoversTorso(parts);
        d.FitMidTorsoStyle(parts, 0);
        d.AdjustMidTorsoForCover(covered);
        d.FitMidCollarStyle(parts);
        d.FitMidSleeveStyle(parts);
        d.SetInnerTorsoStyle(covered);
        break;
    }
    case kCakOuterTorso: {
        d.outerLayerTexture = 0;
        d.FitOuterTorsoStyle(parts);
        d.FitOuterCollarStyle(parts);
        d.FitOuterSleeveStyle(parts);
        const u32 covered = d.OuterCoversTorso(parts);
        d.AdjustMidTorsoForCover(covered);
        d.SetInnerTorsoStyle(covered);
        // A jacket with a model is worn instead of a vest or scarf.
        if (parts.GetModel(kKinOuterTorso, d.outerLayerTorso, d.GetPartStyle(kKinOuterTorso)) != 0)
            d.vestScarf = 0;
        break;
    }
    case kCakLowerBody:
        d.lowerBodyTexture = 0;
        d.FitLowerBodyStyle(parts);
        break;
    case kCakShoes:
        d.shoesTexture = 0;
        d.UpdateBootTop(parts);
        break;
    case kCakHair:
        d.hairTexture = 0;
        d.hairStyle = 0;
        d.m_bHairBottomDisplayed = HatHasModel(parts, d) ? 1 : 0;
        break;
    case kCakHat:
        d.hatTexture = 0;
        d.hatStyle = 0;
        d.m_bHairBottomDisplayed = HatHasModel(parts, d) ? 1 : 0;
        break;
    case kCakGlasses:
        d.glassesTexture = 0;
        break;
    case kCakArmAccessory:
        d.armAccessoryTexture = 0;
        d.armAccessoryStyle = 0;
        break;
    case kCakVestScarf:
        d.vestScarfTexture = 0;
        break;
    case kCakNecklace:
        d.necklaceTexture = 0;
        break;
    case kCakBelt:
        d.beltTexture = 0;
        d.musicPlayerDisplayed = 0;
        d.earBudsDisplayed = 0;
        break;
    default:
        break;
    }
    return true;
}

void CakEditController::OnChangeKin(const CakEventChangeKin& event)
{
    const s32 changeType = event.changeType;
    if (changeType != kCakChangeNext && changeType != kCakChangePrevious && changeType != kCakChangeSet)
        return;
    Catalogue catalogue(mWorking);
    const u8 value = changeType == kCakChangeSet ? u8(event.newIndex)
                                                 : StepValue(catalogue.parts, event.part, changeType == kCakChangeNext);
    u8 oldValue = 0;
    if (!WriteField(catalogue.parts, event.part, value, &oldValue))
        return;
    mWorking.Validate(catalogue.parts);
    // A step is told to everyone as the value it set; a set is not posted again.
    if (changeType != kCakChangeSet && owner)
        owner->Post(CakEventChangeKin(event.part, kCakChangeSet, value, oldValue));
}

void CakEditController::OnInitKin(const CakEventInitKin& event)
{
    mWorking = event.description;
    mSaved = event.description;
}

void CakEditController::OnStoreKin(const CakEventStoreKin&) { mSaved = mWorking; }

void CakEditController::OnResetKin(const CakEventResetKin& event)
{
    // The names typed since the last store survive the reset.
    const KinDescription typed = mWorking;
    const bool wasMale = mWorking.isMale != 0;
    mWorking = mSaved;
    std::copy(std::begin(typed.firstName), std::end(typed.firstName), mWorking.firstName);
    std::copy(std::begin(typed.lastName), std::end(typed.lastName), mWorking.lastName);
    if (owner)
        owner->Post(CakEventResetKinDraw(wasMale != (event.male != 0) ? 1 : 0));
}

void CakEditController::OnMorphKin(const CakEventMorphKin& event)
{
    static constexpr f32 KinDescription::*kMorphs[] = {
        &KinDescription::morphTorso, &KinDescription::morphArms, &KinDescription::morphHead,
        &KinDescription::morphLegs,  &KinDescription::morphEyes, &KinDescription::morphNose,
        &KinDescription::morphLips,  &KinDescription::morphChin,
    };
    if (event.part >= 0 && u32(event.part) < sizeof kMorphs / sizeof kMorphs[0])
        mWorking.*kMorphs[event.part] = event.value;
}

namespace {

// Up to 32 units, stopping after the terminator and clearing what follows; the last unit is always 0.
void CopyName(char16_t* out, const char16_t* name)
{
    bool ended = false;
    for (u32 i = 0; i < KinDescription::kNameUnits; ++i) {
        ended = ended || (i > 0 && name[i - 1] == 0);   // nothing is read past the terminator
        out[i] = ended ? u'\0' : name[i];
    }
    out[KinDescription::kNameUnits - 1] = 0;
}

} // namespace

void CakEditController::SetNames(const char16_t* first, const char16_t* last)
{
    if (first)
        CopyName(mWorking.firstName, first);
    if (last)
        CopyName(mWorking.lastName, last);
}
