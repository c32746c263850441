// Validation of a character description against the body-parts catalogue, and the style fit-ups that keep
// dependent styles consistent when a part changes (see kindescription.h).
//
// Every bad value is repaired to a default known to work and reported with a fixed message; validation never
// fails. The order of the checks matters: the hair is checked on the category taken before the hat check can
// change the hair-bottom flag, and each clothing layer re-derives the styles that depend on the layer above.
#include <initializer_list>

#include "description/kindescription.h"
#include "description/kinparts.h"
#include "foundation/textroutines.h"
#include "text/e_format.h"
#include "text/e_log.h"

namespace {

constexpr u32 kMessageBytes = 1024;
constexpr u32 kCategoryMessageBytes = 64;

// Reads at most kNameUnits units, so it can be called on a name that has no zero at all; such a
// name gives false.
bool HasTerminator(const char16_t* units)
{
    for (u32 i = 0; i < KinDescription::kNameUnits; ++i)
        if (units[i] == 0)
            return true;
    return false;
}

// One validation pass over a description and an open catalogue of its gender.
class Validator {
public:
    // Both references are only borrowed. The checks write repairs straight into the description,
    // so each later check sees the values already repaired.
    Validator(KinDescription& d, const KinParts& parts) : d(d), parts(parts) {}

    void Run();

private:
    // The format receives the category name first and the number second; formats with only a %s
    // leave the number unused.
    void Report(const char* format, u32 category, s32 value = 0) const
    {
        char message[kCategoryMessageBytes];
        ESnprintf(message, sizeof message, format, KinParts::GetCategoryName(category), value);
        d.Report(message);
    }
    // Looks up the index and style the description holds at this moment, so the answer can change
    // after any repair. 0 means that this combination has no model.
    u32  Model(u32 category) const { return parts.GetModel(category, d.GetPartIndex(category), d.GetPartStyle(category)); }
    // With a count of 5, index 4 passes and 5 is bad. With a count of 0 even index 0 is bad.
    bool BadIndex(u32 category, s32 index) const { return index < 0 || u32(index) >= parts.GetPartCount(category); }
    // The limit is the texture count of the part currently selected, so the part index has to be
    // checked and repaired before this is asked.
    bool BadTexture(u32 category) const
    {
        const s32 texture = d.GetPartTexture(category);
        return texture < 0 || u32(texture) >= parts.GetTextureCount(category, d.GetPartIndex(category));
    }

    void IndexCheck(u32 category, s8& index, bool optional);
    void IndexTextureCheck(u32 category, s8& index, s8& texture, s32* style, bool optional);
    void InnerLayer();
    void MiddleLayer();
    void OuterLayer();
    void Morphs();

    KinDescription& d;
    const KinParts& parts;
};

// `index` must be the description's own field for `category`: the range test reads the reference,
// while Model reads the same value through the description. A part that is not optional must also
// have a model, otherwise it falls back to part 0.
void Validator::IndexCheck(u32 category, s8& index, bool optional)
{
    if (BadIndex(category, index)) {
        Report("bad %s index %d", category, index);
        index = 0;
    } else if (!optional && Model(category) == 0) {
        Report("%s model missing", category);
        index = 0;
    }
}

// The index and texture check, and with `style` the index, texture and style check.
void Validator::IndexTextureCheck(u32 category, s8& index, s8& texture, s32* style, bool optional)
{
    // The references alias the description's fields, so the reset takes effect there at once.
    // Categories without a style pass null and keep only index and texture.
    const auto reset = [&] {
        index = 0;
        texture = 0;
        if (style)
            *style = 0;
    };
    if (BadIndex(category, index)) {
        Report("bad %s index %d", category, index);
        reset();
        return;
    }
    // Comes before the model lookup because that lookup reads the style. Only the style is
    // repaired, and the remaining checks go on with style 0.
    if (style && (*style < 0 || u32(*style) >= KinParts::GetStyleCount(category))) {
        Report("bad %s style index %d", category, *style);
        *style = 0;
    }
    // For an optional part, having no model is a valid choice: nothing is reported, the index
    // stays, and there is no texture to check.
    if (Model(category) == 0) {
        if (!optional) {
            Report("%s model is missing", category);
            reset();
        }
        return;
    }
    // Handled apart from a bad texture index, because with an empty list no index would fit and
    // setting the texture to 0 would not help.
    if (parts.GetTextureCount(category, index) == 0) {
        Report("%s texture list size is 0", category);
        reset();
        return;
    }
    // A repaired texture index still goes through the lookup below, so texture 0 has to resolve as
    // well.
    if (BadTexture(category)) {
        Report("bad %s texture index %d", category, texture);
        texture = 0;
    }
    // An index within the list can still yield id 0. The whole part is then given up, not just the
    // texture.
    if (parts.GetTexture(category, d) == 0) {
        Report("%s texture is NULL", category);
        reset();
    }
}

// Unlike the two layers above it, this one must have both a torso and a sleeve model; a missing
// one resets the layer.
void Validator::InnerLayer()
{
    // The torso style is derived from the outer layer, not set to a constant. The outer layer has
    // not been validated yet at this point, so its own reset derives this style again.
    const auto reset = [&] {
        d.innerLayerTexture = 0;
        d.innerLayerTorso = 0;
        d.innerLayerSleeveStyle = 3;
        d.UpdateInnerTorsoStyle(parts);
    };
    if (BadIndex(kKinInnerTorso, d.innerLayerTorso)) {
        d.Report("bad innerLayerTorso index");
        reset();
        return;
    }
    // The cast folds both bounds into one comparison: -1 becomes 4294967295 and fails like 2 does.
    // The style checks of the other layers use the same form.
    if (u32(d.innerLayerTorsoStyle) > 1) {
        d.Report("Invalid innerLayerTorsoStyle");
        d.UpdateInnerTorsoStyle(parts);
    }
    if (u32(d.innerLayerSleeveStyle) > 3) {
        d.Report("Invalid innerLayerSleeveStyle");
        d.innerLayerSleeveStyle = 3;
    }
    if (Model(kKinInnerTorso) == 0) {
        d.Report("innerLayerTorso is NULL");
        reset();
        return;
    }
    if (Model(kKinInnerSleeve) == 0) {
        d.Report("innerLayerSleeve is NULL");
        reset();
        return;
    }
    if (parts.GetTextureCount(kKinInnerTorso, d.innerLayerTorso) == 0) {
        d.Report("innerLayerTorso texture list size is 0");
        reset();
    } else if (BadTexture(kKinInnerTorso)) {
        d.Report("bad innerLayerTorso texture index");
        d.innerLayerTexture = 0;
    }
    if (parts.GetTexture(kKinInnerTorso, d) == 0) {
        d.Report("innerLayerTorso texture is NULL");
        reset();
    }
    // Sleeve style 0 is the bare arm, so a texture id of 0 is accepted there and only the other
    // styles need one.
    if (d.innerLayerSleeveStyle != 0 && parts.GetTexture(kKinInnerSleeve, d) == 0) {
        d.Report("innerLayerSleeve texture is NULL");
        reset();
    }
}

void Validator::MiddleLayer()
{
    // Leaves midLayerTorso as it is, which is why the bad-index branch sets it to 0 before calling
    // this.
    const auto reset = [&] {
        d.midLayerCollarStyle = 0;
        d.midLayerTexture = 0;
        d.midLayerSleeveStyle = 3;
        // Style 0 is only the request: when the outer layer covers the torso, the stored result is
        // 3.
        d.SetMidTorsoStyle(parts, 0);
        d.UpdateInnerTorsoStyle(parts);
    };
    if (BadIndex(kKinMidTorso, d.midLayerTorso)) {
        d.Report("bad midLayerTorso index");
        d.midLayerTorso = 0;
        reset();
        return;
    }
    // Styles 0 to 2 are for an uncovered torso, and 3 to 5 are the same three under a covering
    // outer layer.
    if (u32(d.midLayerTorsoStyle) > 5) {
        d.Report("Invalid midLayerTorsoStyle");
        d.SetMidTorsoStyle(parts, 0);
    }
    if (u32(d.midLayerCollarStyle) > 1) {
        d.Report("Invalid midLayerCollarStyle");
        d.midLayerCollarStyle = 0;
    }
    if (u32(d.midLayerSleeveStyle) > 3) {
        d.Report("Invalid midLayerSleeveStyle");
        d.midLayerSleeveStyle = 3;
    }
    // No model means that no middle layer is worn, so its texture is not checked.
    if (Model(kKinMidTorso) != 0) {
        if (parts.GetTextureCount(kKinMidTorso, d.midLayerTorso) == 0) {
            d.Report("midLayerTorso texture list size is 0");
            reset();
        } else {
            if (BadTexture(kKinMidTorso)) {
                d.Report("bad midLayerTorso texture index");
                d.midLayerTexture = 0;
            }
            if (parts.GetTexture(kKinMidTorso, d) == 0) {
                d.Report("midLayerTorso texture is NULL");
                reset();
            }
        }
    }
    if (Model(kKinMidSleeve) != 0 && parts.GetTexture(kKinMidSleeve, d) == 0) {
        d.Report("midLayerSleeve texture is NULL");
        reset();
    }
}

// Has to run after the other two layers, because its reset also rewrites the torso styles of the
// middle and inner layers.
void Validator::OuterLayer()
{
    const auto reset = [&] {
        d.outerLayerCollarStyle = 0;
        d.outerLayerTorso = 0;
        d.outerLayerTexture = 0;
        d.outerLayerTorsoStyle = 0;
        d.outerLayerSleeveStyle = 3;
        // The outer fields must be cleared first, since both calls ask OuterCoversTorso, which
        // reads them. If the outer part 0 does not cover the torso, a middle style of 4 becomes 1
        // and the inner style becomes 0.
        d.SetMidTorsoStyle(parts, d.midLayerTorsoStyle);
        d.UpdateInnerTorsoStyle(parts);
    };
    if (BadIndex(kKinOuterTorso, d.outerLayerTorso)) {
        d.Report("bad outerLayerTorso index");
        reset();
        return;
    }
    if (u32(d.outerLayerTorsoStyle) > 1) {
        d.Report("bad outerLayerTorso style index");
        d.outerLayerTorsoStyle = 0;
    }
    if (u32(d.outerLayerCollarStyle) > 3) {
        d.Report("bad outerLayerTorso collar style index");
        d.outerLayerCollarStyle = 0;
    }
    // Sleeve style 1 is refused for this layer; FitOuterSleeveStyle leaves it out of its list too.
    if (u32(d.outerLayerSleeveStyle) > 3 || d.outerLayerSleeveStyle == 1) {
        d.Report("bad outerLayerTorso sleeve style index");
        d.outerLayerSleeveStyle = 3;
    }
    if (Model(kKinOuterTorso) != 0) {
        if (parts.GetTextureCount(kKinOuterTorso, d.outerLayerTorso) == 0) {
            d.Report("outerLayerTorso texture list size is 0");
            reset();
        } else {
            if (BadTexture(kKinOuterTorso)) {
                d.Report("bad outerLayerTorso texture index");
                d.outerLayerTexture = 0;
            }
            if (parts.GetTexture(kKinOuterTorso, d) == 0) {
                d.Report("outerLayerTorso texture is NULL");
                reset();
            }
        }
    }
    if (Model(kKinOuterSleeve) != 0 && parts.GetTexture(kKinOuterSleeve, d) == 0) {
        d.Report("outerLayerSleeve texture is NULL");
        reset();
    }
    // Only a collar that is a hood needs a texture; for other collars an id of 0 is accepted
    // without a report.
    if (Model(kKinOuterCollar) != 0 && parts.IsCollarHood(d.outerLayerTorso, d.outerLayerCollarStyle) &&
        parts.GetTexture(kKinOuterCollar, d) == 0) {
        d.Report("outerLayerCollar texture is NULL");
        reset();
    }
}

void Validator::Morphs()
{
    // The member pointer lets one loop check all the fields. Both limits are inclusive, with 0 as
    // the common minimum.
    struct Morph {
        f32 KinDescription::* field;
        f32         maximum;
        f32         fallback;
        const char* message;
    };
    static constexpr Morph kMorphs[] = {
        {&KinDescription::morphTorso, 2.0f, 1.0f, "bad morphTorso value"},
        {&KinDescription::morphArms, 2.0f, 1.0f, "bad morphArms value"},
        {&KinDescription::morphLegs, 2.0f, 1.0f, "bad morphLegs value"},
        {&KinDescription::morphHead, 7.0f, 3.0f, "bad morphHead value"},
        {&KinDescription::morphEyes, 3.0f, 1.0f, "bad morphEyes value"},
        {&KinDescription::morphNose, 3.0f, 1.0f, "bad morphNose value"},
        {&KinDescription::morphLips, 3.0f, 1.0f, "bad morphLips value"},
        {&KinDescription::morphChin, 3.0f, 1.0f, "bad morphChin value"},
    };
    for (const Morph& morph : kMorphs) {
        f32& value = d.*morph.field;
        // A value that is not a number compares neither below nor above; it would reach the model's weights.
        if (!(value >= 0.0f && value <= morph.maximum)) {
            d.Report(morph.message);
            // The value is replaced, not clamped: a morphTorso of 2.5 becomes 1.0, not 2.0.
            value = morph.fallback;
        }
    }
}

// Parts that others are derived from are repaired first: the hat before the hair-bottom flag, and
// the lower body and shoes before the boot top.
void Validator::Run()
{
    if (d.bodyType > 2) {
        d.Report("bad body type");
        d.bodyType = 0;
    }
    if (d.skinColor > 10) {
        d.Report("bad skin color");
        d.skinColor = 0;
    }
    IndexTextureCheck(kKinGlasses, d.glasses, d.glassesTexture, nullptr, true);
    IndexCheck(kKinHead, d.head, false);
    IndexTextureCheck(kKinHat, d.hat, d.hatTexture, &d.hatStyle, true);
    const u32 hairCategory = d.GetHairCategory();
    // The flag is compared as a number, so a stored value other than 0 or 1 is reported even when
    // a hat is shown.
    const u32 hatShown = Model(kKinHat) != 0 ? 1 : 0;
    if (d.m_bHairBottomDisplayed != hatShown) {
        d.Report("m_bHairBottomDisplayed incorrectly set");
        d.m_bHairBottomDisplayed = hatShown;
    }
    IndexTextureCheck(hairCategory, d.hair, d.hairTexture, &d.hairStyle, false);
    InnerLayer();
    MiddleLayer();
    OuterLayer();
    IndexTextureCheck(kKinLowerBody, d.lowerBody, d.lowerBodyTexture, &d.lowerBodyStyle, false);
    IndexTextureCheck(kKinShoes, d.shoes, d.shoesTexture, nullptr, false);
    // Compares only whether the flag is set, so any nonzero value passes when the boot top is due.
    // The answer depends on the shoes and the lower body style, which were repaired just above.
    if ((d.bootTopDisplayed != 0) != d.BootTopShouldShow(parts)) {
        d.Report("boot top displayed flag incorrectly set");
        d.UpdateBootTop(parts);
    }
    IndexCheck(kKinFacialFeature, d.facialFeature, true);
    IndexTextureCheck(kKinBelt, d.belt, d.beltTexture, nullptr, true);
    IndexTextureCheck(kKinVestScarf, d.vestScarf, d.vestScarfTexture, nullptr, true);
    IndexTextureCheck(kKinArmAccessory, d.armAccessory, d.armAccessoryTexture, &d.armAccessoryStyle, true);
    IndexTextureCheck(kKinNecklace, d.necklaceEarring, d.necklaceTexture, nullptr, true);
    // The limit is the record count of all regions together, not that of one region.
    const u32 tattoos = parts.GetTattooRecordCount();
    // The byte is read as signed, so values above 127 are refused whatever the count: 200 reads as
    // -56.
    for (u8& tattoo : d.tattoos)
        if (s8(tattoo) < 0 || u32(s8(tattoo)) >= tattoos) {
            d.Report("bad tattoo index");
            tattoo = 0;
        }
    Morphs();
    // One value out of range replaces the whole set with the defaults. The loop then stops, which
    // keeps it to one report.
    for (u8 value : d.personality)
        if (value > 10) {
            d.Report("personality values out of range");
            for (u32 i = 0; i < KinDescription::kPersonalityValues; ++i)
                d.personality[i] = KinDescription::kDefaultPersonality[i];
            break;
        }
    if (d.aspiration > 11) {
        d.Report("bad aspiration value");
        d.aspiration = 0;
    }
}

} // namespace

// Logs the message followed by the character's first and last name. A null message is logged as
// empty text.
void KinDescription::Report(const char* message) const
{
    char text[kMessageBytes];
    // The message goes through "%s", so a percent sign in it is printed and not taken as a format.
    ESnprintf(text, sizeof text, "%s", message ? message : "");
    char first[kNameUnits + 1];
    char last[kNameUnits + 1];
    WideToUtf8(firstName, first, sizeof first);
    WideToUtf8(lastName, last, sizeof last);
    ELog("%s  %s %s\n", text, first, last);
}

// For callers without a catalogue of their own: opens one on the set's quick data for the length
// of this call.
void KinDescription::Validate()
{
    KinParts parts;
    Validate(parts);
}

// Loads the record of this description's gender into the caller's catalogue, which stays on that
// gender after the return.
void KinDescription::Validate(KinParts& parts)
{
    // Must come before the pass, which takes its counts, models and textures from the loaded
    // record.
    parts.Load(isMale);
    Validator(*this, parts).Run();
    if (!HasTerminator(firstName)) {
        Report("first name is not null-terminated");
        SetDefaultName(0);
    }
    if (!HasTerminator(lastName)) {
        Report("last name is not null-terminated");
        SetDefaultName(1);
    }
}

// ---- Fit-ups -------------------------------------------------------------------------------------------

namespace {

// Sets the field to each value in turn until the category has a model for the description; the last value
// stays either way. The model found, or 0.
u32 TryStyles(KinDescription& d, const KinParts& parts, s32& field, u32 category, std::initializer_list<s32> values)
{
    u32 model = 0;
    for (s32 value : values) {
        // `field` must be the style that GetPartStyle reads for `category`, because the lookup
        // goes through the description and not through `field`.
        field = value;
        model = parts.GetModel(category, d.GetPartIndex(category), d.GetPartStyle(category));
        if (model != 0)
            break;
    }
    return model;
}

} // namespace

// Style 0, the bare arm, is tried last and is also what remains when no style has a model.
void KinDescription::FitInnerSleeveStyle(const KinParts& parts)
{
    TryStyles(*this, parts, innerLayerSleeveStyle, kKinInnerSleeve, {3, 2, 1, 0});
}

// Tries only the styles that match `covered`. If none has a model, the result is 0 and the style
// becomes 1 or 4, the same style in either range, instead of the last one tried.
u32 KinDescription::FitMidTorsoStyle(const KinParts& parts, u32 covered)
{
    const u32 model = covered ? TryStyles(*this, parts, midLayerTorsoStyle, kKinMidTorso, {3, 4, 5})
                              : TryStyles(*this, parts, midLayerTorsoStyle, kKinMidTorso, {0, 1, 2});
    if (model == 0)
        midLayerTorsoStyle = covered ? 4 : 1;
    return model;
}

// The second 0 serves the failing case: TryStyles leaves the last value in place, so the style
// ends at 0 and not at 1. The outer torso and collar lists end in 0 for the same reason.
void KinDescription::FitMidCollarStyle(const KinParts& parts)
{
    TryStyles(*this, parts, midLayerCollarStyle, kKinMidCollar, {0, 1, 0});
}

void KinDescription::FitMidSleeveStyle(const KinParts& parts)
{
    TryStyles(*this, parts, midLayerSleeveStyle, kKinMidSleeve, {3, 2, 1, 0});
}

void KinDescription::FitOuterTorsoStyle(const KinParts& parts)
{
    TryStyles(*this, parts, outerLayerTorsoStyle, kKinOuterTorso, {0, 1, 0});
}

void KinDescription::FitOuterCollarStyle(const KinParts& parts)
{
    TryStyles(*this, parts, outerLayerCollarStyle, kKinOuterCollar, {0, 1, 2, 3, 0});
}

void KinDescription::FitOuterSleeveStyle(const KinParts& parts)
{
    TryStyles(*this, parts, outerLayerSleeveStyle, kKinOuterSleeve, {3, 2, 0});
}

// The boot top depends on the lower body style, so its flag is refreshed here. When no style has a
// model, the style stays at 3.
void KinDescription::FitLowerBodyStyle(const KinParts& parts)
{
    TryStyles(*this, parts, lowerBodyStyle, kKinLowerBody, {0, 1, 2, 3});
    UpdateBootTop(parts);
}

// Returns the model found, so the caller can tell a fit from a failure; on 0 the style is left at
// 3.
u32 KinDescription::FitHatStyle(const KinParts& parts)
{
    return TryStyles(*this, parts, hatStyle, kKinHat, {0, 1, 2, 3});
}

// An outer part without a model covers nothing, and neither does one that the catalogue marks as
// leaving the torso uncovered.
bool KinDescription::OuterCoversTorso(const KinParts& parts) const
{
    return parts.GetModel(kKinOuterTorso, outerLayerTorso, GetPartStyle(kKinOuterTorso)) != 0 &&
           !parts.LeavesTorsoUncovered(outerLayerTorso);
}

void KinDescription::UpdateInnerTorsoStyle(const KinParts& parts) { innerLayerTorsoStyle = OuterCoversTorso(parts) ? 1 : 0; }

void KinDescription::SetInnerTorsoStyle(u32 half) { innerLayerTorsoStyle = half != 0 ? 1 : 0; }

// Moves the style between the two ranges by 3, so 1 becomes 4 when covered and 4 becomes 1 when
// not. A style already in the right range is left alone, so repeated calls do no harm; values
// outside 0 to 5 also stay as they are.
void KinDescription::AdjustMidTorsoForCover(u32 covered)
{
    if (covered && midLayerTorsoStyle >= 0 && midLayerTorsoStyle <= 2)
        midLayerTorsoStyle += 3;
    else if (!covered && midLayerTorsoStyle >= 3 && midLayerTorsoStyle <= 5)
        midLayerTorsoStyle -= 3;
}

// Accepts a style from either range, as the outer layer decides which one is stored: 4 with
// nothing covering the torso is stored as 1.
void KinDescription::SetMidTorsoStyle(const KinParts& parts, s32 style)
{
    midLayerTorsoStyle = style;
    AdjustMidTorsoForCover(OuterCoversTorso(parts) ? 1 : 0);
}

bool KinDescription::BootTopShouldShow(const KinParts& parts) const
{
    // Works on a copy with the style forced to 1, so the answer does not depend on the current
    // flag and the description is unchanged.
    KinPartStyle probe = GetPartStyle(kKinBootTop);
    probe.style = 1;   // as if the boot top were shown
    // The boot top is looked up by the index of the shoes, and lower body style 0 rules it out
    // even when a model exists.
    return parts.GetModel(kKinBootTop, shoes, probe) != 0 && lowerBodyStyle != 0;
}

void KinDescription::UpdateBootTop(const KinParts& parts) { bootTopDisplayed = BootTopShouldShow(parts) ? 1 : 0; }
