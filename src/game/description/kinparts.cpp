// The body-parts catalogue (see kinparts.h).
#include "description/kinparts.h"

#include <cstring>

#include "base/e_endian.h"
#include "data/e_quickdata.h"
#include "resource/e_resourcesets.h"
#include "text/e_crc.h"
#include "text/e_format.h"

namespace {

// Which array of the gender record holds a category's parts, and its record size.
struct CategoryArray {
    u32 word;
    u32 recordBytes;
};
// Categories with the same word share one record array: top hair, bottom hair and the three hair
// accessories all use word 8, so one part index names the same record in each, and the category
// only selects which fields are read.
constexpr CategoryArray kArrays[kKinCategoryCount] = {
    {12, 24},  {7, 12},  {8, 40},  {8, 40},  {8, 40},  {8, 40},  {8, 40},  {2, 68},  {2, 68},
    {3, 104},  {3, 104}, {3, 104}, {4, 100}, {4, 100}, {4, 100}, {5, 60},  {6, 28},  {6, 28},
    {0, 24},   {9, 36},  {14, 24}, {15, 32}, {10, 32}, {10, 32}, {10, 32}, {11, 24},
};
constexpr u32 kTattooWord = 1;
// Marks an absent field or model. It lies far beyond the largest record, so it cannot collide with
// a real offset, while 0 is a valid one.
constexpr u32 kNone = ~0u;

// Per category: the offset of the icon, of the unlock float and of the texture list counted for range
// checks (kNone where the category has none).
struct CategoryFields {
    u32 icon;
    u32 unlock;
    u32 rangeList;
};
// Every category has an unlock offset, which lets `GetUnlockId` read it without a test against
// kNone; icon and texture list need that test. A new row must keep this.
constexpr CategoryFields kFields[kKinCategoryCount] = {
    {4, 12, 16},  {kNone, 4, kNone}, {20, 36, 24}, {20, 36, 24}, {20, 36, 24}, {20, 36, 24}, {20, 36, 24},
    {8, 52, 12},  {8, 52, 12},       {44, 96, 52}, {44, 96, 52}, {44, 96, 52}, {24, 68, 32}, {24, 68, 32},
    {24, 68, 32}, {16, 52, 20},      {8, 20, 12},  {8, 20, 12},  {4, 12, kNone}, {16, 32, 20}, {4, 12, 16},
    {12, 20, 24}, {12, 28, 16},      {12, 28, 16}, {12, 28, 16}, {4, 12, 16},
};

constexpr const char* kCategoryNames[kKinCategoryCount] = {
    "Glasses",           "Head",
    "Hair-Top",          "Hair-Bottom",
    "Hair-Accessory-1",  "Hair-Accessory-2",
    "Hair-Accessory-3",  "Inner-Layer-Torso",
    "Inner-Layer-Torso-Sleeve", "Mid-Layer-Torso",
    "Mid-Layer-Torso-Collar",   "Mid-Layer-Torso-Sleeve",
    "Outer-Layer-Torso", "Outer-Layer-Torso-Collar",
    "Outer-Layer-Torso-Sleeve", "Lower-Body",
    "Shoes",             "Shoes-Boottop",
    "Facial-Feature",    "Hat",
    "Necklace-Earring",  "Arm-Accessory",
    "Belt",              "Belt-Music-Player",
    "Belt-Ear-Buds",     "Vest-Scarf",
};

constexpr u8 kStyleCounts[kKinCategoryCount] = {0, 0, 4, 4, 4, 4, 4, 2, 4, 6, 2, 4, 2,
                                                4, 3, 4, 0, 0, 0, 4, 0, 3, 0, 0, 0, 0};

// Unused slots hold 26, the category count. The inner torso's row, for example, names lower body
// (15), head (1) and inner sleeve (8).
constexpr u8 kDependents[kKinCategoryCount][KinParts::kDependentSlots] = {
    {26, 26, 26, 26, 26, 26, 26}, {2, 3, 4, 5, 6, 7, 19},       {1, 26, 26, 26, 26, 26, 26},
    {1, 19, 26, 26, 26, 26, 26},  {1, 26, 26, 26, 26, 26, 26},  {1, 26, 26, 26, 26, 26, 26},
    {1, 26, 26, 26, 26, 26, 26},  {15, 1, 8, 26, 26, 26, 26},   {7, 26, 26, 26, 26, 26, 26},
    {10, 11, 26, 26, 26, 26, 26}, {9, 26, 26, 26, 26, 26, 26},  {9, 26, 26, 26, 26, 26, 26},
    {13, 14, 26, 26, 26, 26, 26}, {12, 26, 26, 26, 26, 26, 26}, {12, 26, 26, 26, 26, 26, 26},
    {7, 17, 16, 26, 26, 26, 26},  {17, 15, 26, 26, 26, 26, 26}, {15, 16, 26, 26, 26, 26, 26},
    {26, 26, 26, 26, 26, 26, 26}, {3, 1, 26, 26, 26, 26, 26},   {26, 26, 26, 26, 26, 26, 26},
    {26, 26, 26, 26, 26, 26, 26}, {26, 26, 26, 26, 26, 26, 26}, {26, 26, 26, 26, 26, 26, 26},
    {26, 26, 26, 26, 26, 26, 26}, {26, 26, 26, 26, 26, 26, 26},
};

// The belt-hiding tables: per part a mask of the torso styles that cover the belt.
constexpr u8 kMaleMiddleCovers[19] = {0, 0x09, 0x09, 0, 0, 0x12, 0, 0x12, 0x09, 0x12, 0, 0, 0x2D, 0, 0, 0, 0, 0, 0};
// Bit n stands for torso style n: 0x09 at parts 2, 3 and 11 means that styles 0 and 3 hide the
// belt.
constexpr u8 kFemaleMiddleCovers[22] = {0, 0, 0x09, 0x09, 0, 0, 0, 0, 0, 0, 0, 0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// The value 2 sets bit 1 alone, so these parts hide the belt in torso style 1 and not in style 0.
constexpr u8 kMaleOuterCovers[21] = {0, 0, 0, 0, 2, 2, 0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0, 2};
constexpr u8 kFemaleOuterCovers[23] = {0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr s32 kMiddleTorsoStyles = 6;
constexpr s32 kOuterTorsoStyles = 2;
// A male belt of this index is reported as uncovered whatever is worn over it.
constexpr s32 kMaleUncoveredBelt = 2;

// Entries 6 to 10 repeat the names of 0 to 4; `SkinSuffix` tells the two groups apart by adding
// "_old".
constexpr const char* kToneNames[11] = {"caucasian", "asian",     "brown", "darkbrown", "pale", "alien",
                                        "caucasian", "asian",     "brown", "darkbrown", "pale"};
constexpr const char* kQuarters[4] = {"ul", "ur", "ll", "lr"};

// An unlock id stored as a float, as a whole number; 0 for what no whole number holds.
u32 UnlockOf(u32 bits)
{
    f32 value;
    static_assert(sizeof value == sizeof bits, "a float is one word");
    std::memcpy(&value, &bits, sizeof value);
    // Written as a negated comparison so that NaN is refused along with negative numbers. The
    // upper bound is 2 to the power 32; converting a float outside the range of u32 is undefined
    // in C++.
    if (!(value >= 0.0f) || value >= 4294967296.0f)
        return 0;
    // The fraction is cut off, so 3.7 gives 3.
    return u32(value);
}

const char* SkinSuffix(s32 tone, s32 bodyType)
{
    // Tone 5 takes no "_buff" even with body type 2. Tone 7 with body type 2 gives "_buff_old",
    // and tone 7 with another type gives "_old".
    const bool buff = tone != 5 && bodyType == 2;
    const bool old = tone >= 6 && tone <= 10;
    return buff ? (old ? "_buff_old" : "_buff") : (old ? "_old" : "");
}

const char* ToneName(s32 tone) { return kToneNames[tone < 0 ? 0 : tone > 10 ? 10 : tone]; }

} // namespace

KinParts::KinParts() : mResource(nullptr), mData(nullptr), mRecord(nullptr), mIsMale(1), mGameAssets(0)
{
    mResource = gQuickDataSet.GetAsync(kQuickDataId, nullptr, 0);
    // `mData` is a typed view of the same object as `mResource` and holds no reference of its own.
    // It may be null; the look-ups then find no record and return their empty results.
    mData = EStorableCast<ERQuickData>(mResource);
}

// Adds a reference of its own, so the destructor's release is balanced here and the caller keeps
// the one it had.
KinParts::KinParts(ERQuickData* data) : mResource(data), mData(data), mRecord(nullptr), mIsMale(1), mGameAssets(0)
{
    if (data)
        data->AddRef();
}

KinParts::~KinParts()
{
    mRecord = nullptr;
    // One release covers both pointers, since they name the same object.
    if (mResource)
        mResource->Release();
}

// Selects the gender record that the part and tattoo look-ups read. Until it succeeds they find
// nothing: counts are 0 and ids are 0. It may be called again to change gender.
bool KinParts::Load(u32 isMale)
{
    mIsMale = isMale;
    // Cleared before the search, so a failed load cannot leave the previous gender's record in use
    // under the new `mIsMale`.
    mRecord = nullptr;
    const u8* element = mData ? mData->FindElement(kElementName) : nullptr;
    const u8* record = element ? static_cast<const u8*>(mData->FindRecordInElement(element, isMale ? "male" : "female"))
                               : nullptr;
    // The record's sixteen words must lie inside the image.
    const u8* image = mData ? mData->GetImage() : nullptr;
    // The pointer order is tested before the subtraction so that the offset cannot be negative,
    // and the sum is taken in 64 bits so that it cannot wrap.
    if (record && image && record >= image && u64(record - image) + 4 * kGenderRecordWords <= mData->GetImageSize())
        mRecord = record;
    return mRecord != nullptr;
}

// ---- The image ------------------------------------------------------------------------------------------

KinParts::Array KinParts::CountedArray(u32 address, u32 elementBytes) const
{
    Array array;
    // The element count is stored in the word just before the array, so an address below 4 has no
    // room for it. This also turns a null address into an empty array.
    if (!mData || address < 4)
        return array;
    const u8* countWord = mData->Pointer(address - 4, 4);
    const u32 count = countWord ? EBE::Read32(countWord) : 0;
    // The size is computed in 64 bits: a count of 0x40000000 with 4-byte elements would wrap to 0
    // in 32 bits and pass the range check.
    const u8* first = count != 0 ? mData->Pointer(address, u64(count) * elementBytes) : nullptr;
    if (!first)
        return array;
    // Filled in only after every check has passed, so a caller gets either a complete array or an
    // empty one.
    array.first = first;
    array.count = count;
    array.recordBytes = elementBytes;
    return array;
}

KinParts::Array KinParts::Parts(u32 word) const
{
    // Record sizes of the gender record's words; word 13 is read by nothing.
    static constexpr u32 kRecordBytes[kGenderRecordWords] = {24, 20, 68, 104, 100, 60, 28, 12,
                                                            40, 36, 32, 24,  24,  0,  24, 32};
    // A size of 0 marks a word that must not be read as an array. The sizes here must agree with
    // those in `kArrays`.
    if (!mRecord || word >= kGenderRecordWords || kRecordBytes[word] == 0)
        return Array();
    return CountedArray(EBE::Read32(mRecord + 4 * word), kRecordBytes[word]);
}

const u8* KinParts::Part(u32 category, s32 partIndex) const
{
    // Negative indices are refused before the cast, which would turn them into huge unsigned ones.
    // An index past the end is left to `Array::At`.
    if (category >= kKinCategoryCount || partIndex < 0)
        return nullptr;
    return Parts(kArrays[category].word).At(u32(partIndex));
}

// Gives 0 alike for a missing part, a category without such a list and an empty list, so callers
// need no separate test.
u32 KinParts::ListCount(const u8* part, u32 offset) const
{
    return part && offset != kNone ? CountedArray(EBE::Read32(part + offset), 4).count : 0;
}

// Returns 0 for an index outside the list, the same value that the look-ups use for no resource.
u32 KinParts::ListEntry(const u8* part, u32 offset, s32 index) const
{
    if (!part || offset == kNone || index < 0)
        return 0;
    const u8* entry = CountedArray(EBE::Read32(part + offset), 4).At(u32(index));
    return entry ? EBE::Read32(entry) : 0;
}

u32 KinParts::Detail(u32 id, const char* suffix) const
{
    // Zero means no resource and must stay zero; hashing the suffix onto it would produce an id
    // that looks real.
    if (id == 0)
        return 0;
    const auto option = GetKinDescriptionHooks().gameAssetsInEditor;
    // The object's own setting is tested first, and the registry's option is asked only if that is
    // not 1. The hook may not be installed, hence the null test.
    if (mGameAssets == 1 || (option && option() != 0))
        return ECrc32::OfIdentifier(suffix, id);
    return id;
}

// ---- Parts ----------------------------------------------------------------------------------------------

u32 KinParts::GetPartCount(u32 category) const
{
    return category < kKinCategoryCount ? Parts(kArrays[category].word).count : 0;
}

// Turns category and style into the offset of a model id within the part's record. A style the
// category does not offer leaves the offset at kNone, and the result is 0, which `FindTexture`
// takes as nothing to draw.
u32 KinParts::GetModel(u32 category, s32 partIndex, const KinPartStyle& style) const
{
    const u8* part = Part(category, partIndex);
    if (!part)
        return 0;
    const s32 s = style.style, second = style.second, third = style.third;
    u32 offset = kNone;
    u32 id = 0;
    switch (category) {
    case kKinGlasses:
    case kKinHead:
    case kKinShoes:
    case kKinFacialFeature:
    case kKinNecklace:
    case kKinBelt:
    case kKinVestScarf:
        offset = 0;
        break;
    case kKinHairTop:
        // For a given style at most one of the five hair categories yields a model: a non-zero
        // `second` selects the bottom hair; otherwise style 0 selects the top and styles 1 to 3
        // the matching accessory.
        offset = second == 0 && s == 0 ? 0 : kNone;
        break;
    case kKinHairBottom:
        offset = second != 0 ? 4 : kNone;
        break;
    case kKinHairAccessory1:
    case kKinHairAccessory2:
    case kKinHairAccessory3:
        // Style 2 matches the second accessory and reads offset 8 + 4 * 1 = 12.
        offset = second == 0 && s == s32(category - kKinHairAccessory1 + 1) ? 8 + 4 * (category - kKinHairAccessory1)
                                                                             : kNone;
        break;
    case kKinInnerTorso:
        offset = s == 0 ? 0 : s == 1 ? 56 : kNone;
        break;
    case kKinInnerSleeve:
        // A bare arm is the one model that comes from a constant instead of the record. The offset
        // below stays kNone for `second` 0, so this id survives to the end.
        if (second == 0)
            id = mIsMale ? kMaleBareArm : kFemaleBareArm;
        offset = second == 1 ? 64 : second == 2 ? 60 : second == 3 ? 4 : kNone;
        break;
    case kKinMidTorso:
        offset = s >= 0 && s <= 5 ? u32(4 * s) : kNone;
        break;
    case kKinMidCollar:
        offset = second == 0 ? 28 : second == 1 ? 24 : kNone;
        break;
    case kKinMidSleeve:
        offset = third == 1 ? 40 : third == 2 ? 36 : third == 3 ? 32 : kNone;
        break;
    case kKinOuterTorso:
        // The two torso models are stored in reverse order of their style numbers.
        offset = s == 0 ? 4 : s == 1 ? 0 : kNone;
        break;
    case kKinOuterCollar:
        offset = second == 0 ? 8 : second == 1 ? 12 : second == 2 ? 76 : second == 3 ? 80 : kNone;
        break;
    case kKinOuterSleeve:
        // Styles other than 2 and 3 have no outer sleeve model and give 0.
        offset = third == 2 ? 20 : third == 3 ? 16 : kNone;
        break;
    case kKinLowerBody:
    case kKinHat:
        offset = s >= 0 && s <= 3 ? u32(4 * s) : kNone;
        break;
    case kKinBootTop:
        // The boot top is the second word of the shoe's record, whose first word is the shoe
        // itself.
        offset = s != 0 ? 4 : kNone;
        break;
    case kKinArmAccessory:
        offset = s >= 0 && s <= 2 ? u32(4 * s) : kNone;
        break;
    case kKinBeltMusicPlayer:
        offset = s != 0 ? 4 : kNone;
        break;
    case kKinBeltEarBuds:
        offset = second != 0 ? 8 : kNone;
        break;
    default:
        break;
    }
    // Offset 0 is a real field, so the test must be against kNone and not against zero.
    if (offset != kNone)
        id = EBE::Read32(part + offset);
    return Detail(id, "_LOD");
}

// Finds a texture or its reflection mask in three steps: check that the worn part has a model in
// its present style, choose the list for that category and style, then read the entry at the
// description's texture index.
u32 KinParts::FindTexture(u32 category, const KinDescription& description, bool mask) const
{
    if (category >= kKinCategoryCount)
        return 0;
    // `GetPartIndex` sign-extends an 8-bit field, so going through u8 restores indices above 127:
    // a stored -56 reads as part 200.
    const s32 partIndex = s32(u8(description.GetPartIndex(category)));
    const u8* part = Part(category, partIndex);
    if (!part)
        return 0;
    const KinPartStyle style = description.GetPartStyle(category);
    // A layer whose style shows no model has no texture either. The facial feature is exempt, so
    // its texture is found even where its model is 0.
    if (category != kKinFacialFeature && GetModel(category, partIndex, style) == 0)
        return 0;
    // The texture list's offset; the mask list follows it by a word but for the inner long sleeve.
    u32 list = kNone;
    u32 maskList = kNone;
    s32 index = description.GetPartTexture(category);
    switch (category) {
    case kKinGlasses:
    case kKinNecklace:
    case kKinVestScarf:
    case kKinBelt:
    case kKinBeltMusicPlayer:
    case kKinBeltEarBuds:
        list = 16;
        break;
    case kKinHairTop:
    case kKinHairBottom:
    case kKinHairAccessory1:
    case kKinHairAccessory2:
    case kKinHairAccessory3:
    case kKinArmAccessory:
        list = 24;
        break;
    case kKinInnerTorso:
    case kKinShoes:
    case kKinBootTop:
        list = 12;
        break;
    case kKinInnerSleeve:
        // The long sleeve has its own texture list but reads the rolled-up sleeve's masks.
        list = style.second == 1 ? 36 : style.second == 2 ? 28 : style.second == 3 ? 20 : kNone;
        // The texture list for `second` 3 is at 20, so the usual rule would look for its masks at
        // 24; they are read from 32 instead, the word after the list at 28.
        maskList = style.second == 3 ? 32 : kNone;
        break;
    case kKinMidTorso:
        list = style.style == 2 || style.style == 5 ? 52 : 60;
        break;
    case kKinMidSleeve:
        list = style.third == 1 ? 84 : style.third == 2 ? 76 : style.third == 3 ? 68 : kNone;
        break;
    case kKinOuterTorso:
        // The hood test comes first because a hood's texture list at 88 replaces the list of the
        // torso style.
        list = IsTorsoHood(partIndex, style.style) ? 88 : style.style == 0 ? 32 : style.style == 1 ? 40 : kNone;
        break;
    case kKinOuterCollar:
        // A collar has a texture of its own only when it is a hood.
        list = IsCollarHood(partIndex, style.second) ? 88 : kNone;
        break;
    case kKinOuterSleeve:
        list = style.third == 2 ? 56 : style.third == 3 ? 48 : kNone;
        break;
    case kKinLowerBody:
        // Lists are 8 bytes apart because a texture list and its mask list alternate: style 2 has
        // textures at 36 and masks at 40.
        list = style.style >= 0 && style.style <= 3 ? u32(20 + 8 * style.style) : kNone;
        break;
    case kKinFacialFeature:
        list = 16;
        // This category has no texture choice in the description, so the first entry is used.
        index = 0;
        break;
    case kKinHat:
        list = 20;
        break;
    default:   // Head and the middle collar have no textures
        break;
    }
    if (list == kNone)
        return 0;
    if (mask)
        list = maskList != kNone ? maskList : list + 4;
    return Detail(ListEntry(part, list, index), "_GAME");
}

u32 KinParts::GetTexture(u32 category, const KinDescription& description) const
{
    return FindTexture(category, description, false);
}

u32 KinParts::GetReflectionMask(u32 category, const KinDescription& description) const
{
    return FindTexture(category, description, true);
}

u32 KinParts::GetTextureCount(u32 category, s32 partIndex) const
{
    // Counts the one list named in `kFields`, whatever style is worn. For the facial feature this
    // gives 0 although `FindTexture` does read a texture for it.
    const u8* part = Part(category, partIndex);
    return part ? ListCount(part, kFields[category].rangeList) : 0;
}

u32 KinParts::GetIcon(u32 category, s32 partIndex) const
{
    const u8* part = Part(category, partIndex);
    return part && kFields[category].icon != kNone ? EBE::Read32(part + kFields[category].icon) : 0;
}

// A missing part also gives 0, the value of a part with no unlock condition, so 0 does not prove
// that the index exists; compare it with `GetPartCount` for that.
u32 KinParts::GetUnlockId(u32 category, s32 partIndex) const
{
    const u8* part = Part(category, partIndex);
    return part ? UnlockOf(EBE::Read32(part + kFields[category].unlock)) : 0;
}

// Returns the lowest matching index and leaves `partIndex` untouched when nothing matches. Ids are
// compared after `Detail`, so `modelId` must come from the same game-asset setting.
bool KinParts::FindPartByModel(u32 category, u32 modelId, const KinPartStyle& style, s32* partIndex) const
{
    const u32 count = GetPartCount(category);
    for (u32 i = 0; i < count; ++i)
        if (GetModel(category, s32(i), style) == modelId) {
            if (partIndex)
                *partIndex = s32(i);
            return true;
        }
    return false;
}

// ---- Tables ---------------------------------------------------------------------------------------------

u32 KinParts::GetStyleCount(u32 category) { return category < kKinCategoryCount ? kStyleCounts[category] : 0; }

const char* KinParts::GetCategoryName(u32 category)
{
    return category < kKinCategoryCount ? kCategoryNames[category] : "";
}

void KinParts::GetDependentCategories(u32 category, u32* out, u32 capacity)
{
    if (!out || capacity == 0)
        return;
    // The whole buffer is filled first, so slots past the table's seven, and all slots for an
    // unknown category, read as empty.
    for (u32 i = 0; i < capacity; ++i)
        out[i] = kKinCategoryCount;
    if (category >= kKinCategoryCount)
        return;
    for (u32 i = 0; i < kDependentSlots && i < capacity; ++i)
        out[i] = kDependents[category][i];
}

// ---- Flags ----------------------------------------------------------------------------------------------

bool KinParts::GetSleeveStyleAvailable(u32 category, s32 partIndex, s32 textureIndex) const
{
    // Offsets of a list with one byte per texture, telling whether the sleeve can be worn with
    // that texture. Other categories have none and report false.
    const u32 offset = category == kKinInnerSleeve ? 44 : category == kKinMidSleeve ? 92
                                                         : category == kKinOuterSleeve ? 64 : kNone;
    const u8* part = offset != kNone ? Part(category, partIndex) : nullptr;
    // The index is checked against the texture list here and against the flag list's own length by
    // `At`, since the two lists carry separate counts.
    if (!part || textureIndex < 0 || u32(textureIndex) >= GetTextureCount(category, partIndex))
        return false;
    const u8* available = CountedArray(EBE::Read32(part + offset), 1).At(u32(textureIndex));
    return available && s8(*available) != 0;
}

bool KinParts::LeavesTorsoUncovered(s32 outerIndex) const
{
    const u8* part = Part(kKinOuterTorso, outerIndex);
    return part && part[28] != 0;
}

bool KinParts::HidesMusicPlayer(s32 outerIndex) const
{
    const u8* part = Part(kKinOuterTorso, outerIndex);
    return part && part[29] != 0;
}

bool KinParts::IsTorsoHood(s32 outerIndex, s32 torsoStyle) const
{
    // The style is checked before it is added to the offset, which keeps the read to bytes 96 and
    // 97.
    const u8* part = torsoStyle >= 0 && torsoStyle <= 1 ? Part(kKinOuterTorso, outerIndex) : nullptr;
    return part && part[96 + torsoStyle] != 0;
}

bool KinParts::IsCollarHood(s32 outerIndex, s32 collarStyle) const
{
    // Four flags at bytes 84 to 87, one per collar style; byte 88 already belongs to the hood's
    // texture list.
    const u8* part = collarStyle >= 0 && collarStyle <= 3 ? Part(kKinOuterTorso, outerIndex) : nullptr;
    return part && part[84 + collarStyle] != 0;
}

bool KinParts::ArmAccessoryShowsOverLongSleeve(u32 category, s32 partIndex) const
{
    if (category == kKinMidSleeve) {
        const u8* part = Part(kKinMidTorso, partIndex);
        return part && part[48] != 0;
    }
    if (category == kKinOuterSleeve) {
        const u8* part = Part(kKinOuterTorso, partIndex);
        return part && part[30] != 0;
    }
    return false;
}

bool KinParts::MiddleLayerCoversBelt(s32 midIndex, s32 midTorsoStyle, s32 beltIndex) const
{
    if (!mRecord || (mIsMale && beltIndex == kMaleUncoveredBelt))
        return false;
    const u8* table = mIsMale ? kMaleMiddleCovers : kFemaleMiddleCovers;
    // The table is compiled in and does not grow with the catalogue, so its size is the limit
    // here; parts beyond it count as not covering. `sizeof` equals the number of rows because an
    // entry is one byte.
    const s32 rows = mIsMale ? s32(sizeof kMaleMiddleCovers) : s32(sizeof kFemaleMiddleCovers);
    if (midIndex < 0 || midIndex >= rows || midTorsoStyle < 0 || midTorsoStyle >= kMiddleTorsoStyles)
        return false;
    // Male part 12 has the mask 0x2D, binary 101101, so styles 0, 2, 3 and 5 hide the belt while 1
    // and 4 leave it visible.
    return (table[midIndex] >> midTorsoStyle & 1) != 0;
}

bool KinParts::OuterLayerCoversBelt(s32 outerIndex, s32 outerTorsoStyle, s32 beltIndex) const
{
    if (!mRecord || (mIsMale && beltIndex == kMaleUncoveredBelt))
        return false;
    const u8* table = mIsMale ? kMaleOuterCovers : kFemaleOuterCovers;
    const s32 rows = mIsMale ? s32(sizeof kMaleOuterCovers) : s32(sizeof kFemaleOuterCovers);
    if (outerIndex < 0 || outerIndex >= rows || outerTorsoStyle < 0 || outerTorsoStyle >= kOuterTorsoStyles)
        return false;
    return (table[outerIndex] >> outerTorsoStyle & 1) != 0;
}

// ---- Tattoos --------------------------------------------------------------------------------------------

u32 KinParts::GetTattooRecordCount() const
{
    const u32 count = Parts(kTattooWord).count;
    return count < kMaxTattoos ? count : kMaxTattoos;
}

const u8* KinParts::TattooRecord(s32 region, s32 item) const
{
    if (region < 0 || region > 2 || item < 0)
        return nullptr;
    const Array tattoos = Parts(kTattooWord);
    s32 seen = 0;
    for (u32 i = 0, n = GetTattooRecordCount(); i < n; ++i) {
        const u8* record = tattoos.At(i);
        // `seen` advances only on records of the wanted region, because the second test is skipped
        // for the others. With regions 0, 1, 0 in the catalogue, item 1 of region 0 is the third
        // record.
        if (EBE::Read32(record + 8) == u32(region) && seen++ == item)
            return record;
    }
    return nullptr;
}

u32 KinParts::GetTattooCount(s32 region) const
{
    if (region < 0 || region > 2)
        return 0;
    const Array tattoos = Parts(kTattooWord);
    u32 count = 0;
    // Walks the same capped range as `TattooRecord`, so every item below this count has a record
    // there.
    for (u32 i = 0, n = GetTattooRecordCount(); i < n; ++i)
        count += EBE::Read32(tattoos.At(i) + 8) == u32(region) ? 1 : 0;
    return count;
}

u32 KinParts::GetTattooTexture(s32 region, s32 item) const
{
    const u8* record = TattooRecord(region, item);
    return record ? Detail(EBE::Read32(record), "_GAME") : 0;
}

u32 KinParts::GetTattooIcon(s32 region, s32 item) const
{
    const u8* record = TattooRecord(region, item);
    // The icon id is returned as stored; unlike the texture, it does not pass through `Detail`.
    return record ? EBE::Read32(record + 4) : 0;
}

u32 KinParts::GetTattooUnlockId(s32 region, s32 item) const
{
    const u8* record = TattooRecord(region, item);
    return record ? UnlockOf(EBE::Read32(record + 16)) : 0;
}

// ---- Skin -----------------------------------------------------------------------------------------------

void KinParts::GetSkinPageTextureName(s32 tone, s32 bodyType, s32 page, char* out, u32 capacity) const
{
    const s32 quarter = page < 0 ? 0 : page > 3 ? 3 : page;
    // A male of tone 7 and body type 2 gives "am_ur_asian_buff_old" for page 1.
    ESnprintf(out, capacity, "%s_%s_%s%s", mIsMale ? "am" : "af", kQuarters[quarter], ToneName(tone),
              SkinSuffix(tone, bodyType));
}

void KinParts::GetSkinTextureName(s32 tone, s32 bodyType, char* out, u32 capacity) const
{
    ESnprintf(out, capacity, "%s_sk_%s%s", mIsMale ? "am" : "af", ToneName(tone), SkinSuffix(tone, bodyType));
}

u32 KinParts::GetSkinPageTextureId(s32 tone, s32 bodyType, s32 page) const
{
    // The longest name the tables can form, such as "am_ur_caucasian_buff_old", has 24 characters,
    // so 64 leaves ample room. Check this when adding longer tone names.
    char name[64];
    GetSkinPageTextureName(tone, bodyType, page, name, sizeof name);
    return Detail(EResourceNameToId(name), "_GAME");
}

u32 KinParts::GetSkinTextureId(s32 tone, s32 bodyType) const
{
    char name[64];
    GetSkinTextureName(tone, bodyType, name, sizeof name);
    return Detail(EResourceNameToId(name), "_GAME");
}
