// The character description: the plain value record of one person's look and personality.
//
// A description names, for each of the 26 body-part categories (`KinPartCategory`), the part and texture
// the person wears and the style of each clothing layer, together with the names, gender, body type, skin
// tone, three tattoos, eight shape morphs, five personality values and an aspiration. Every person type
// carries one; tables and events copy it whole by assignment. It refers to nothing, so copying and
// destruction need no care.
//
// `Serialize` is its one stored form, through the recon stream in either direction: the current layout
// (magic 0xFEED, a version byte) and the old layout without magic, which keeps only names and gender.
// Reading trusts the stream: values out of range stay as read until `Validate` repairs them against the
// body-parts catalogue (kinparts.h), which every caller runs before a description reaches a body.
//
// The UI texts of the default names and the option that shows the game's assets in the editor belong to the
// game registry, above this library: it installs `KinDescriptionHooks` at start-up. Without them the
// default names are empty and the option is off. Application thread only, but for plain copies.
#pragma once

#include "base/e_types.h"

class KinParts;
class Recon;
class RefWString;

// The body-part categories, by which descriptions, the catalogue and the body index parts.
enum KinPartCategory : u32 {
    kKinGlasses = 0,
    kKinHead = 1,
    kKinHairTop = 2,
    kKinHairBottom = 3,
    kKinHairAccessory1 = 4,
    kKinHairAccessory2 = 5,
    kKinHairAccessory3 = 6,
    kKinInnerTorso = 7,
    kKinInnerSleeve = 8,
    kKinMidTorso = 9,
    kKinMidCollar = 10,
    kKinMidSleeve = 11,
    kKinOuterTorso = 12,
    kKinOuterCollar = 13,
    kKinOuterSleeve = 14,
    kKinLowerBody = 15,
    kKinShoes = 16,
    kKinBootTop = 17,
    kKinFacialFeature = 18,
    kKinHat = 19,
    kKinNecklace = 20,
    kKinArmAccessory = 21,
    kKinBelt = 22,
    kKinBeltMusicPlayer = 23,
    kKinBeltEarBuds = 24,
    kKinVestScarf = 25,
    kKinCategoryCount = 26,   // also the empty slot of a dependent-category list
};

// What the model and texture look-ups of a category take: the texture index and up to three styles. Fields a
// category does not use are 0.
struct KinPartStyle {
    u8  textureIndex = 0;
    s32 style = 0;
    s32 second = 0;
    s32 third = 0;
};

// The services of the game registry a description uses; installed at start-up.
struct KinDescriptionHooks {
    void (*uiString)(const char* key, RefWString& out) = nullptr;   // a text of "NewUIStrings"
    u32  (*gameAssetsInEditor)() = nullptr;                         // "display_game_assets_in_cak"
};
void                       SetKinDescriptionHooks(const KinDescriptionHooks& hooks);
const KinDescriptionHooks& GetKinDescriptionHooks();

struct KinDescription {
    static constexpr u16 kMagic = 0xFEED;
    static constexpr s8  kVersion = 2;
    static constexpr u32 kNameUnits = 32;                  // 31 units of text and a terminator
    static constexpr u32 kStoredBytes = 218;               // a version-2 record in the plain stream
    static constexpr u32 kOldLayoutBytes = 229;            // a record without magic
    static constexpr u32 kPersonalityValues = 5;
    static constexpr u32 kTattooRegions = 3;
    static constexpr u8  kDefaultPersonality[kPersonalityValues] = {8, 3, 3, 5, 6};

    u16      magic;
    s8       version;
    char16_t firstName[kNameUnits];
    char16_t lastName[kNameUnits];
    u32      isMale;
    u8       bodyType;
    u8       skinColor;
    s8       glasses;
    s8       glassesTexture;
    s8       head;
    s8       hair;
    s8       hairTexture;
    s32      hairStyle;
    u32      m_bHairBottomDisplayed;
    s8       innerLayerTorso;
    s8       innerLayerTexture;
    s32      innerLayerTorsoStyle;
    s32      innerLayerSleeveStyle;
    s8       midLayerTorso;
    s8       midLayerTexture;
    s32      midLayerTorsoStyle;
    s32      midLayerCollarStyle;
    s32      midLayerSleeveStyle;
    s8       outerLayerTorso;
    s8       outerLayerTexture;
    s32      outerLayerTorsoStyle;
    s32      outerLayerCollarStyle;
    s32      outerLayerSleeveStyle;
    s8       lowerBody;
    s8       lowerBodyTexture;
    s32      lowerBodyStyle;
    s8       shoes;
    s8       shoesTexture;
    u32      bootTopDisplayed;
    s8       facialFeature;
    s8       hat;
    s8       hatTexture;
    s32      hatStyle;
    s8       belt;
    s8       beltTexture;
    u32      musicPlayerDisplayed;
    u32      earBudsDisplayed;
    s8       vestScarf;
    s8       vestScarfTexture;
    s8       armAccessory;
    s8       armAccessoryTexture;
    s32      armAccessoryStyle;
    s8       necklaceEarring;
    s8       necklaceTexture;
    u8       tattoos[kTattooRegions];
    f32      morphTorso;
    f32      morphArms;
    f32      morphLegs;
    f32      morphHead;
    f32      morphEyes;
    f32      morphNose;
    f32      morphLips;
    f32      morphChin;
    u32      bakedPages;
    u8       personality[kPersonalityValues];
    u8       aspiration;

    KinDescription() { Reset(0); }   // the defaults of every field: `Create`

    static KinDescription Create() { return KinDescription(); }
    // Magic and version always; every clothing and accessory field to its default; with `keepPersonal` 0 also
    // the person: gender (female), body, skin, head, facial feature, tattoos, morphs, personality,
    // aspiration and the two default names.
    void         Reset(u32 keepPersonal);
    void         InitForGender(u32 male);                 // full defaults, then the gender
    void         InitNakedBase(u32 male);                 // and the bare-skin shoes, inner layer and lower body

    s32          GetPartIndex(u32 category) const;        // sign-extended; 0 outside 0..25
    void         SetPartIndex(u32 category, s32 value);   // low 8 bits; outside 0..25 ignored
    s32          GetPartTexture(u32 category) const;      // 0 for Head, Facial-Feature and outside 0..25
    void         SetPartTexture(u32 category, s32 value);
    KinPartStyle GetPartStyle(u32 category) const;
    u32          GetHairCategory() const;                 // the one hair category that is drawn
    void         ApplyBodyTypeMorphs();

    // The two names: field 0 the first, 1 the last; up to the terminator or 32 units.
    void         GetName(u32 field, RefWString& out) const;
    void         SetName(u32 field, const RefWString& text);   // at most 31 units, terminated, rest 0
    void         SetName(u32 field, const char16_t* text);

    // Loads, saves or measures the record by the stream's mode (layouts above).
    void         Serialize(Recon& stream);

    // A baked page texture's name, "am"/"af" and "_cul_", "_cur_", "_cll_" or "_clr_" for kinds 0..3 (any
    // other kind as 0) around the base name, always terminated within `capacity`; and its resource id.
    void         GetPageTextureName(s32 pageKind, const char* baseName, char* out, u32 capacity) const;
    u32          GetPageTextureId(s32 pageKind, const char* baseName) const;

    // ---- Validation and style fit-ups (kinvalidate.cpp) ----
    // Repairs every field the catalogue of the description's gender cannot dress, each repair reported.
    void         Validate();
    void         Validate(KinParts& parts);               // with this catalogue, loaded here for the gender
    // One diagnostic line: the message, two blanks, the first name, a blank and the last name.
    void         Report(const char* message) const;

    void         FitInnerSleeveStyle(const KinParts& parts);
    u32          FitMidTorsoStyle(const KinParts& parts, u32 covered);   // the model found, or 0
    void         FitMidCollarStyle(const KinParts& parts);
    void         FitMidSleeveStyle(const KinParts& parts);
    void         FitOuterTorsoStyle(const KinParts& parts);
    void         FitOuterCollarStyle(const KinParts& parts);
    void         FitOuterSleeveStyle(const KinParts& parts);
    void         FitLowerBodyStyle(const KinParts& parts);
    u32          FitHatStyle(const KinParts& parts);                      // the model of the last try
    bool         OuterCoversTorso(const KinParts& parts) const;
    void         UpdateInnerTorsoStyle(const KinParts& parts);
    void         SetInnerTorsoStyle(u32 half);
    void         AdjustMidTorsoForCover(u32 covered);
    void         SetMidTorsoStyle(const KinParts& parts, s32 style);
    bool         BootTopShouldShow(const KinParts& parts) const;
    void         UpdateBootTop(const KinParts& parts);

private:
    void         SetDefaultName(u32 field);
    void         ReadOldLayout(Recon& stream, u16 firstUnit);
};
