// The body-parts catalogue: for one gender, every part a character can wear or have, read in place from the
// create-a-character quick data.
//
// The quick data ("quickdatas" 0x2A2AF469) holds the element "Kin::KinPartsQ7X" with the records "female" and
// "male". A gender record is sixteen big-endian console addresses of counted arrays of part records (the
// count in the word before the first element, address 0 for an empty array); texture, mask and availability
// lists are counted arrays too. Every address is followed through `ERQuickData::Pointer` with the bytes it
// needs, and an array that does not fit inside the image counts as empty, so a damaged image answers 0 and
// false and never reads outside itself. Nothing is cast to a host struct and nothing is cached but the record.
//
// Queries answer model and texture ids at the editor's detail, or with `gameAssets` 1 (the world's detail,
// or the registry option "display_game_assets_in_cak") the ids of the names with "_LOD" and "_GAME" appended.
// The object database holds a reference to the quick data from its load on, so a catalogue may be opened at
// any time after. Application thread only.
#pragma once

#include "base/e_types.h"
#include "description/kindescription.h"

class EResource;
class ERQuickData;

class KinParts {
public:
    static constexpr u32 kQuickDataId = 0x2A2AF469;          // "createakin" in the "quickdatas" set
    static constexpr const char* kElementName = "Kin::KinPartsQ7X";
    static constexpr u32 kFemaleBareArm = 0x94656D22;         // the inner sleeve of sleeve style 0
    static constexpr u32 kMaleBareArm = 0xB744EA66;
    static constexpr u32 kGenderRecordWords = 16;
    static constexpr u32 kMaxTattoos = 255;
    static constexpr u32 kDependentSlots = 7;                  // the longest dependent list

    KinParts();                                                // a reference on the set's quick data
    explicit KinParts(ERQuickData* data);                      // a reference on this one (null: none)
    ~KinParts();
    KinParts(const KinParts&) = delete;
    KinParts& operator=(const KinParts&) = delete;

    bool        Load(u32 isMale);                              // false when the record is missing
    bool        HasRecord() const { return mRecord != nullptr; }
    u32         IsMale() const { return mIsMale; }
    u32         GetGameAssets() const { return mGameAssets; }
    void        SetGameAssets(u32 gameAssets) { mGameAssets = gameAssets; }

    u32         GetPartCount(u32 category) const;
    u32         GetModel(u32 category, s32 partIndex, const KinPartStyle& style) const;   // 0: none
    u32         GetTexture(u32 category, const KinDescription& description) const;
    u32         GetReflectionMask(u32 category, const KinDescription& description) const;
    u32         GetTextureCount(u32 category, s32 partIndex) const;
    u32         GetIcon(u32 category, s32 partIndex) const;
    u32         GetUnlockId(u32 category, s32 partIndex) const;
    bool        FindPartByModel(u32 category, u32 modelId, const KinPartStyle& style, s32* partIndex) const;

    static u32         GetStyleCount(u32 category);
    static const char* GetCategoryName(u32 category);                   // "" above 25
    // Fills `capacity` slots with 26, then writes the dependents from the first slot, never past `capacity`.
    static void        GetDependentCategories(u32 category, u32* out, u32 capacity);

    // Layering flags and availability; false for an index, texture or style out of range.
    bool        GetSleeveStyleAvailable(u32 category, s32 partIndex, s32 textureIndex) const;
    bool        LeavesTorsoUncovered(s32 outerIndex) const;
    bool        HidesMusicPlayer(s32 outerIndex) const;
    bool        IsTorsoHood(s32 outerIndex, s32 torsoStyle) const;
    bool        IsCollarHood(s32 outerIndex, s32 collarStyle) const;
    bool        ArmAccessoryShowsOverLongSleeve(u32 category, s32 partIndex) const;
    bool        MiddleLayerCoversBelt(s32 midIndex, s32 midTorsoStyle, s32 beltIndex) const;
    bool        OuterLayerCoversBelt(s32 outerIndex, s32 outerTorsoStyle, s32 beltIndex) const;

    // Tattoos by body region 0..2: an item is an index into the region's records in record order.
    u32         GetTattooRecordCount() const;                  // every region's
    u32         GetTattooCount(s32 region) const;
    u32         GetTattooTexture(s32 region, s32 item) const;
    u32         GetTattooIcon(s32 region, s32 item) const;
    u32         GetTattooUnlockId(s32 region, s32 item) const;

    // Base skin textures of a tone (0..10, clamped) and body type: names and their ids.
    void        GetSkinPageTextureName(s32 tone, s32 bodyType, s32 page, char* out, u32 capacity) const;
    void        GetSkinTextureName(s32 tone, s32 bodyType, char* out, u32 capacity) const;
    u32         GetSkinPageTextureId(s32 tone, s32 bodyType, s32 page) const;
    u32         GetSkinTextureId(s32 tone, s32 bodyType) const;

private:
    // A counted array inside the image: its first element and count (0 and null when absent or not inside).
    struct Array {
        const u8* first = nullptr;
        u32       count = 0;
        u32       recordBytes = 0;
        const u8* At(u32 index) const { return index < count ? first + u64(index) * recordBytes : nullptr; }
    };

    Array       CountedArray(u32 address, u32 elementBytes) const;
    Array       Parts(u32 word) const;                         // the gender record's word 0..15
    const u8*   Part(u32 category, s32 partIndex) const;       // the part record, null out of range
    u32         ListEntry(const u8* part, u32 offset, s32 index) const;   // a texture or mask list's entry
    u32         ListCount(const u8* part, u32 offset) const;
    u32         Detail(u32 id, const char* suffix) const;
    u32         FindTexture(u32 category, const KinDescription& description, bool mask) const;
    const u8*   TattooRecord(s32 region, s32 item) const;

    EResource*         mResource;
    const ERQuickData* mData;
    const u8*          mRecord;
    u32                mIsMale;
    u32                mGameAssets;
};
