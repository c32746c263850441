// The character description record (see kindescription.h).
#include "description/kindescription.h"

#include <initializer_list>

#include "foundation/refstring.h"
#include "resource/e_resource.h"
#include "simulator/core/recon.h"
#include "text/e_format.h"

namespace {

// Holds the operations on a character's description record: resetting it, dressing it in a base,
// reading and writing parts by category, and streaming it. Category access goes through tables of
// member pointers, so several categories can share one field. `Serialize` uses one sequence of
// calls for loading and saving, and hands a record that does not begin with the magic value to
// `ReadOldLayout`. The hooks are shared by all records and supply the default names, so they need
// to be set before a full reset if those names are to have text.
KinDescriptionHooks sHooks;

constexpr const char* kDefaultNameKeys[2] = {"default_player1_first_name", "default_player1_last_name"};

// The bare-skin parts of each gender's catalogue: shoes, inner layer, lower body.
struct NakedBase {
    s8 shoes, innerLayerTorso, lowerBody;
};
// These are part indices in the catalogue of each gender, so one gender's numbers do not stand for
// bare skin in the other's.
constexpr NakedBase kNakedFemale = {4, 4, 7};
constexpr NakedBase kNakedMale = {9, 3, 8};

// Old-layout values after the names and the gender, read and dropped.
constexpr u32 kOldLayoutBytesA = 25;
// These counts and their order, bytes then floats then bytes, must match the old records exactly,
// or whatever follows such a record in the stream is read from the wrong place.
constexpr u32 kOldLayoutFloats = 13;
constexpr u32 kOldLayoutBytesB = 23;

// A 32-bit style carried as its low byte; the field is left holding that byte sign-extended.
void StreamStyle(Recon& stream, s32& field)
{
    // Saving narrows the field in memory too: -1 goes out as 255 and comes back as -1, but 200
    // becomes -56 in the record being saved.
    u8 byte = u8(field);
    stream.StreamBytes(&byte, 1);
    field = s32(s8(byte));
}

void StreamByte(Recon& stream, s8& field) { stream.StreamBytes(&field, 1); }
void StreamByte(Recon& stream, u8& field) { stream.StreamBytes(&field, 1); }

} // namespace

void SetKinDescriptionHooks(const KinDescriptionHooks& hooks) { sHooks = hooks; }

const KinDescriptionHooks& GetKinDescriptionHooks() { return sHooks; }

void KinDescription::SetDefaultName(u32 field)
{
    // Without a hook the text stays empty and the name is cleared. `field` must be 0 or 1, as it
    // indexes the key table before `SetName` checks it.
    RefWString text;
    if (sHooks.uiString)
        sHooks.uiString(kDefaultNameKeys[field], text);
    SetName(field, text.CStr());
}

// Puts clothes, hair and accessories back to their defaults, and with `keepPersonal` zero the
// person as well.
void KinDescription::Reset(u32 keepPersonal)
{
    // Set again so that a record reset after loading an older version is saved in the current
    // layout.
    magic = kMagic;
    version = kVersion;
    glasses = glassesTexture = 0;
    hair = hairTexture = 0;
    hairStyle = 0;
    m_bHairBottomDisplayed = 0;
    innerLayerTorso = innerLayerTexture = 0;
    innerLayerTorsoStyle = 0;
    // The three sleeve styles start at 3, while the other styles start at 0.
    innerLayerSleeveStyle = 3;
    midLayerTorso = midLayerTexture = 0;
    midLayerTorsoStyle = midLayerCollarStyle = 0;
    midLayerSleeveStyle = 3;
    outerLayerTorso = outerLayerTexture = 0;
    outerLayerTorsoStyle = outerLayerCollarStyle = 0;
    outerLayerSleeveStyle = 3;
    lowerBody = lowerBodyTexture = 0;
    lowerBodyStyle = 0;
    shoes = shoesTexture = 0;
    bootTopDisplayed = 0;
    hat = hatTexture = 0;
    hatStyle = 0;
    belt = beltTexture = 0;
    musicPlayerDisplayed = earBudsDisplayed = 0;
    vestScarf = vestScarfTexture = 0;
    armAccessory = armAccessoryTexture = 0;
    armAccessoryStyle = 0;
    necklaceEarring = necklaceTexture = 0;
    bakedPages = 0;
    // A non-zero `keepPersonal` leaves gender, body type, skin, head, facial feature, tattoos,
    // morphs, personality, aspiration and both names as they were.
    if (keepPersonal != 0)
        return;
    isMale = 0;
    bodyType = skinColor = 0;
    head = facialFeature = 0;
    for (u8& tattoo : tattoos)
        tattoo = 0;
    morphTorso = morphArms = morphLegs = 1.0f;
    // The head morph rests at 3.0, unlike the other seven, which rest at 1.0.
    morphHead = 3.0f;
    morphEyes = morphNose = morphLips = morphChin = 1.0f;
    for (u32 i = 0; i < kPersonalityValues; ++i)
        personality[i] = kDefaultPersonality[i];
    aspiration = 0;
    SetDefaultName(0);
    SetDefaultName(1);
}

void KinDescription::InitForGender(u32 male)
{
    Reset(0);
    // Set after the reset, which zeroes the gender.
    isMale = male;
}

void KinDescription::InitNakedBase(u32 male)
{
    InitForGender(male);
    const NakedBase& base = male ? kNakedMale : kNakedFemale;
    // These replace the zeros left by the reset; the matching textures and styles keep their reset
    // values.
    shoes = base.shoes;
    innerLayerTorso = base.innerLayerTorso;
    lowerBody = base.lowerBody;
}

// ---- Per-category access ------------------------------------------------------------------------------

namespace {

// The part index field of each category.
constexpr s8 KinDescription::* kIndexFields[kKinCategoryCount] = {
    &KinDescription::glasses,         &KinDescription::head,            &KinDescription::hair,
    &KinDescription::hair,            &KinDescription::hair,            &KinDescription::hair,
    &KinDescription::hair,            &KinDescription::innerLayerTorso, &KinDescription::innerLayerTorso,
    &KinDescription::midLayerTorso,   &KinDescription::midLayerTorso,   &KinDescription::midLayerTorso,
    &KinDescription::outerLayerTorso, &KinDescription::outerLayerTorso, &KinDescription::outerLayerTorso,
    &KinDescription::lowerBody,       &KinDescription::shoes,           &KinDescription::shoes,
    &KinDescription::facialFeature,   &KinDescription::hat,             &KinDescription::necklaceEarring,
    &KinDescription::armAccessory,    &KinDescription::belt,            &KinDescription::belt,
    &KinDescription::belt,            &KinDescription::vestScarf,
};

// The texture field of each category; none for Head and Facial-Feature.
constexpr s8 KinDescription::* kTextureFields[kKinCategoryCount] = {
    &KinDescription::glassesTexture,    nullptr,                            &KinDescription::hairTexture,
    &KinDescription::hairTexture,       &KinDescription::hairTexture,       &KinDescription::hairTexture,
    &KinDescription::hairTexture,       &KinDescription::innerLayerTexture, &KinDescription::innerLayerTexture,
    &KinDescription::midLayerTexture,   &KinDescription::midLayerTexture,   &KinDescription::midLayerTexture,
    &KinDescription::outerLayerTexture, &KinDescription::outerLayerTexture, &KinDescription::outerLayerTexture,
    &KinDescription::lowerBodyTexture,  &KinDescription::shoesTexture,      &KinDescription::shoesTexture,
    nullptr,                            &KinDescription::hatTexture,        &KinDescription::necklaceTexture,
    &KinDescription::armAccessoryTexture, &KinDescription::beltTexture,     &KinDescription::beltTexture,
    &KinDescription::beltTexture,       &KinDescription::vestScarfTexture,
};

} // namespace

// An unknown category reads as 0, which cannot be told apart from a stored index of 0.
s32 KinDescription::GetPartIndex(u32 category) const
{
    return category < kKinCategoryCount ? s32(this->*kIndexFields[category]) : 0;
}

void KinDescription::SetPartIndex(u32 category, s32 value)
{
    // The value is cut to its low byte and kept signed, so 200 is read back as -56. Where
    // categories share a field, as the five hair ones do, setting one sets them all.
    if (category < kKinCategoryCount)
        this->*kIndexFields[category] = s8(u8(value));
}

s32 KinDescription::GetPartTexture(u32 category) const
{
    // The null test must come before the access: Head and Facial-Feature have no texture field and
    // answer 0.
    return category < kKinCategoryCount && kTextureFields[category] ? s32(this->*kTextureFields[category]) : 0;
}

void KinDescription::SetPartTexture(u32 category, s32 value)
{
    // For a category without a texture field the value is dropped silently.
    if (category < kKinCategoryCount && kTextureFields[category])
        this->*kTextureFields[category] = s8(u8(value));
}

// Gathers the texture and up to three style values for a category. What `second` and `third` carry
// depends on the group: for the inner layer `second` is the sleeve, for the mid and outer layers
// it is the collar and the sleeve moves to `third`.
KinPartStyle KinDescription::GetPartStyle(u32 category) const
{
    KinPartStyle out;
    out.textureIndex = u8(GetPartTexture(category));
    switch (category) {
    case kKinHairTop:
    case kKinHairBottom:
    case kKinHairAccessory1:
    case kKinHairAccessory2:
    case kKinHairAccessory3:
        // All five hair categories give the same answer, since they share one style and one flag;
        // `GetHairCategory` tells which of them is in use.
        out.style = hairStyle;
        out.second = s32(m_bHairBottomDisplayed);
        break;
    case kKinInnerTorso:
    case kKinInnerSleeve:
        out.style = innerLayerTorsoStyle;
        out.second = innerLayerSleeveStyle;
        break;
    case kKinMidTorso:
    case kKinMidCollar:
    case kKinMidSleeve:
        out.style = midLayerTorsoStyle;
        out.second = midLayerCollarStyle;
        out.third = midLayerSleeveStyle;
        break;
    case kKinOuterTorso:
    case kKinOuterCollar:
    case kKinOuterSleeve:
        out.style = outerLayerTorsoStyle;
        out.second = outerLayerCollarStyle;
        out.third = outerLayerSleeveStyle;
        break;
    case kKinLowerBody:
        out.style = lowerBodyStyle;
        break;
    case kKinShoes:
    case kKinBootTop:
        // Shoes have no style number of their own, so the boot-top flag stands in its place for
        // both categories.
        out.style = s32(bootTopDisplayed);
        break;
    case kKinHat:
        out.style = hatStyle;
        break;
    case kKinArmAccessory:
        out.style = armAccessoryStyle;
        break;
    case kKinBelt:
    case kKinBeltMusicPlayer:
    case kKinBeltEarBuds:
        // Belt, music player and ear buds share one part, so each of them reports both flags.
        out.style = s32(musicPlayerDisplayed);
        out.second = s32(earBudsDisplayed);
        break;
    // Glasses, head, facial feature, necklace and vest have no style fields, so only the texture
    // is filled in.
    default:
        break;
    }
    return out;
}

u32 KinDescription::GetHairCategory() const
{
    // The bottom flag wins over the style: with it set, a `hairStyle` of 2 still gives the hair
    // bottom and not the second accessory.
    if (m_bHairBottomDisplayed)
        return kKinHairBottom;
    switch (hairStyle) {
    case 1:
        return kKinHairAccessory1;
    case 2:
        return kKinHairAccessory2;
    case 3:
        return kKinHairAccessory3;
    // Style 0 and values outside 1 to 3 count as the hair top.
    default:
        return kKinHairTop;
    }
}

void KinDescription::ApplyBodyTypeMorphs()
{
    struct Morphs {
        f32 torso, arms, legs;
    };
    static constexpr Morphs kFemale[3] = {{1.0f, 1.0f, 1.0f}, {1.6f, 1.6f, 1.3f}, {1.3f, 0.8f, 0.5f}};
    static constexpr Morphs kMale[3] = {{1.0f, 1.0f, 1.0f}, {1.6f, 1.0f, 1.0f}, {0.5f, 0.8f, 0.8f}};
    // `bodyType` is an unsigned byte, read here as signed: 255 becomes -1 and is turned away by
    // the range test below.
    const s8 type = s8(bodyType);
    // Other types leave the morphs as they are, so values set earlier survive.
    if (type < 0 || type > 2)
        return;
    // For type 1 a male gets torso 1.6 with arms and legs at 1.0, while a female gets 1.6, 1.6 and
    // 1.3. The head and face morphs are not touched.
    const Morphs& m = isMale ? kMale[type] : kFemale[type];
    morphTorso = m.torso;
    morphArms = m.arms;
    morphLegs = m.legs;
}

// ---- Names ----------------------------------------------------------------------------------------------

void KinDescription::GetName(u32 field, RefWString& out) const
{
    if (field > 1) {
        out = RefWString();
        return;
    }
    const char16_t* units = field == 0 ? firstName : lastName;
    u32 length = 0;
    // Bounded by the array as well as the terminator, because a loaded name may fill every unit.
    while (length < kNameUnits && units[length] != 0)
        ++length;
    out = RefWString(units, length);
}

void KinDescription::SetName(u32 field, const char16_t* text)
{
    if (field > 1)
        return;
    char16_t* units = field == 0 ? firstName : lastName;
    u32 i = 0;
    // Stops one unit short so that a terminator fits; a longer text is cut. A null text skips the
    // loop and leaves the name empty.
    for (; text && i + 1 < kNameUnits && text[i] != 0; ++i)
        units[i] = text[i];
    // Clears the whole tail, not just one unit: the stored form writes every unit, so "robot" set
    // over "swimsuit" must not leave the old last letters behind.
    for (; i < kNameUnits; ++i)
        units[i] = 0;
}

void KinDescription::SetName(u32 field, const RefWString& text) { SetName(field, text.CStr()); }

// ---- Stored form ----------------------------------------------------------------------------------------

void KinDescription::ReadOldLayout(Recon& stream, u16 firstUnit)
{
    // The old layout supplies only the names and the gender here, so everything else has to come
    // from the defaults.
    Reset(0);
    // `Serialize` has already taken this unit from the stream while looking for the magic value.
    // It is the first letter of the name, so one unit fewer is read below and the rest land one
    // place further on.
    firstName[0] = char16_t(firstUnit);
    u16 units[kNameUnits];
    stream.StreamShorts(units, kNameUnits - 1);
    for (u32 i = 1; i < kNameUnits; ++i)
        firstName[i] = char16_t(units[i - 1]);
    stream.StreamShorts(units, kNameUnits);
    for (u32 i = 0; i < kNameUnits; ++i)
        lastName[i] = char16_t(units[i]);
    stream.StreamBool(isMale);
    // The remaining values are read only to move the stream on: in a list the next description
    // starts right after this one.
    u8 dropped = 0;
    for (u32 i = 0; i < kOldLayoutBytesA; ++i)
        stream.StreamBytes(&dropped, 1);
    f32 droppedFloat = 0.0f;
    for (u32 i = 0; i < kOldLayoutFloats; ++i)
        stream.StreamFloats(&droppedFloat, 1);
    for (u32 i = 0; i < kOldLayoutBytesB; ++i)
        stream.StreamBytes(&dropped, 1);
}

// Loads or saves the record through one sequence of stream calls, so the order of the lines is the
// stored format. A field moved, added or removed here makes existing records unreadable unless it
// is tied to `version`.
void KinDescription::Serialize(Recon& stream)
{
    const bool load = stream.GetMode() == Recon::kLoad;
    u16 first = magic;
    stream.StreamShorts(&first, 1);
    // An old record has no magic value and opens directly with its first name, so any other first
    // unit is taken for a letter of that name.
    if (load && first != kMagic) {
        ReadOldLayout(stream, first);
        return;
    }
    magic = first;
    // Loading replaces the member with the stored version, which the test at the end of the record
    // then uses.
    StreamByte(stream, version);
    u16 units[kNameUnits];
    for (char16_t* name : {firstName, lastName}) {
        // Names pass through a 16-bit buffer, filled in both modes; on load the stream overwrites
        // it before it is copied back.
        for (u32 i = 0; i < kNameUnits; ++i)
            units[i] = u16(name[i]);
        stream.StreamShorts(units, kNameUnits);
        if (load)
            for (u32 i = 0; i < kNameUnits; ++i)
                name[i] = char16_t(units[i]);
    }
    stream.StreamBool(isMale);
    for (u8* field : {&bodyType, &skinColor})
        StreamByte(stream, *field);
    // The braces fix the order in which the fields are streamed, so it cannot be rearranged to
    // follow the struct.
    for (s8* field : {&glasses, &glassesTexture, &head, &hair, &hairTexture})
        StreamByte(stream, *field);
    // Styles are 32-bit in memory but take one byte in the stream, so they need `StreamStyle`
    // rather than `StreamByte`.
    StreamStyle(stream, hairStyle);
    stream.StreamBool(m_bHairBottomDisplayed);
    StreamByte(stream, innerLayerTorso);
    StreamByte(stream, innerLayerTexture);
    StreamStyle(stream, innerLayerTorsoStyle);
    StreamStyle(stream, innerLayerSleeveStyle);
    StreamByte(stream, midLayerTorso);
    StreamByte(stream, midLayerTexture);
    StreamStyle(stream, midLayerTorsoStyle);
    StreamStyle(stream, midLayerCollarStyle);
    StreamStyle(stream, midLayerSleeveStyle);
    StreamByte(stream, outerLayerTorso);
    StreamByte(stream, outerLayerTexture);
    StreamStyle(stream, outerLayerTorsoStyle);
    StreamStyle(stream, outerLayerCollarStyle);
    StreamStyle(stream, outerLayerSleeveStyle);
    StreamByte(stream, lowerBody);
    StreamByte(stream, lowerBodyTexture);
    StreamStyle(stream, lowerBodyStyle);
    StreamByte(stream, shoes);
    StreamByte(stream, shoesTexture);
    stream.StreamBool(bootTopDisplayed);
    for (s8* field : {&facialFeature, &hat, &hatTexture})
        StreamByte(stream, *field);
    StreamStyle(stream, hatStyle);
    StreamByte(stream, belt);
    StreamByte(stream, beltTexture);
    stream.StreamBool(musicPlayerDisplayed);
    stream.StreamBool(earBudsDisplayed);
    for (s8* field : {&vestScarf, &vestScarfTexture, &armAccessory, &armAccessoryTexture})
        StreamByte(stream, *field);
    StreamByte(stream, necklaceEarring);
    StreamByte(stream, necklaceTexture);
    for (f32* morph : {&morphTorso, &morphArms, &morphLegs, &morphHead, &morphEyes, &morphNose, &morphLips,
                       &morphChin})
        stream.StreamFloats(morph, 1);
    stream.StreamBytes(tattoos, kTattooRegions);
    stream.StreamBool(bakedPages);
    stream.StreamBytes(personality, kPersonalityValues);
    StreamByte(stream, aspiration);
    // A version 1 record ends at `aspiration`, so reading another byte would eat into the next
    // record. Loading one sets the style to 0; saving one leaves the style out and the member
    // unchanged.
    if (version > 1)
        StreamStyle(stream, armAccessoryStyle);
    else if (load)
        armAccessoryStyle = 0;
}

// ---- Baked pages ----------------------------------------------------------------------------------------

void KinDescription::GetPageTextureName(s32 pageKind, const char* baseName, char* out, u32 capacity) const
{
    // Kinds 1, 2 and 3 have their own infix; any other value, 0 and negatives included, uses
    // "cul".
    const char* format = pageKind == 1 ? "%s_cur_%s" : pageKind == 2 ? "%s_cll_%s" : pageKind == 3 ? "%s_clr_%s"
                                                                                                  : "%s_cul_%s";
    // For a male, kind 2 and base name "coat" give "am_cll_coat"; a null base name gives
    // "am_cll_".
    ESnprintf(out, capacity, format, isMale ? "am" : "af", baseName ? baseName : "");
}

// The id comes from the built name, so it changes with the record's gender as well as with the
// page kind.
u32 KinDescription::GetPageTextureId(s32 pageKind, const char* baseName) const
{
    char name[256];
    GetPageTextureName(pageKind, baseName, name, sizeof name);
    return EResourceNameToId(name);
}
