// The entries of the build and buy catalogue (see catalogentry.h).
#include "buildbuy/catalogentry.h"

#include "base/e_endian.h"
#include "buildbuy/catalogrecords.h"
#include "registry/gameoptions.h"
#include "registry/gameregistry.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/unlockregistry.h"

namespace {

// The definition words the catalogue reads (offsets of 16-bit words).
constexpr u32 kWordFunctionFlags = 2 * 40;
constexpr u32 kWordBuildCategory = 2 * 69;
constexpr u32 kWordRatings = 2 * 82;
constexpr u32 kWordRatingFlags = 2 * 89;
// The display record: word 0 the address of the 3D model's counted list, word 7 the cell picture, word 8 the
// third parameter of the 3D view.
constexpr u32 kDisplayRecordBytes = 36;
constexpr u32 kDisplayList = 0;
// Counted in bytes: 7 is the last byte of word 1, not word 7, which is the picture at byte 28.
constexpr u32 kDisplayTurn = 7;   // a byte
constexpr u32 kDisplayImage = 28;
constexpr u32 kDisplayParam = 32;

std::u16string FromPrepared(const PreparedWideText& text)
{
    std::u16string out;
    for (u32 n = 0; n < text.length; ++n)
        out.push_back(text.At(n));
    return out;
}

// The output is written only after every check has passed, so a false return leaves it untouched
// and GetDisplayRecord can try another type with the same buffer. The record is asked for with its
// full 36 bytes.
bool ReadDisplayRecord(const ObjectType* type, CatalogDisplayRecord* out)
{
    if (!type || !gObjectDatabase)
        return false;
    const u8* definition = type->GetDefinition().GetRecord();
    if (!definition)
        return false;
    const PreparedData& image = gObjectDatabase->GetPrepared();
    const u8* record = image.Resolve(EBE::Read32(definition + Objd::kGraphicsRecord), kDisplayRecordBytes);
    if (!record)
        return false;
    *out = CatalogDisplayRecord();
    out->imageId = image.Word(record + kDisplayImage);
    // The list's count (the word before it) counts its entries; its first and third words are read where
    // they lie inside the image.
    const PreparedArray list = image.FollowArray(record + kDisplayList, 4);
    out->listCount = list.count;
    // Asks for 12 bytes because the third word sits at bytes 8 to 11. An empty list skips this and
    // leaves both parameters taken from the list at 0.
    const u8* words = list.count > 0 ? image.Follow(record + kDisplayList, 12) : nullptr;
    out->viewParams[0] = list.count > 0 ? image.Word(list.At(0)) : 0;
    out->viewParams[1] = words ? image.Word(words + 8) : 0;
    out->viewParams[2] = image.Word(record + kDisplayParam);
    out->turnsIntoSlot = record[kDisplayTurn];
    return true;
}

// While the option is on, ForObject skips the unlock lookup and objects keep the entry's default
// lock and new marks.
bool CatalogueUnlocksAll() { return gGameOptions && gGameOptions->enable_object_catalog != 0; }

} // namespace

// The second column is the mask that Holds tests. Buy tabs use its low half, one function flag
// each, so an object with no build category and flags 0x0005 belongs to both seating and
// appliances.
const CatalogTab CatalogTabs::kBuy[kBuyCount] = {
    {1, 0x0001, 0x63B0D282, 0x35DF573A, "cat_tab_seating"},
    {1, 0x0004, 0xB65BE7B5, 0x81125DBC, "cat_tab_appliances"},
    {1, 0x0002, 0x24534C3A, 0x2853EC83, "cat_tab_surfaces"},
    {1, 0x0010, 0xD443B4E3, 0x6BD9991D, "cat_tab_plumbing"},
    {1, 0x0008, 0x26786332, 0x98E07C14, "cat_tab_electronics"},
    {1, 0x0080, 0x5EE39B83, 0xE7C4C932, "cat_tab_lighting"},
    {1, 0x0020, 0xBBE0332C, 0xCA37B4D1, "cat_tab_decorative"},
    {1, 0x0100, 0xA1284F43, 0x9F8944AE, "cat_tab_skill"},
    {1, 0x0040, 0x65665E43, 0x5D340BED, "cat_tab_misc"},
};

// Here the high half of the mask holds a build category: 0x50000 means category 5. The first three
// tabs have mask 0, which Holds matches to no object.
const CatalogTab CatalogTabs::kBuild[kBuildCount] = {
    {2, 0, 0xB0D6C6F9, 0xE704C360, "cat_tab_walls"},
    {3, 0, 0x53D45D76, 0x71D6ADC3, "cat_tab_wallpaper"},
    {4, 0, 0xDD4346C4, 0x70514A4E, "cat_tab_floors"},
    {1, 0x10000, 0xA14EDD1E, 0x1C4BD5B8, "cat_tab_doors"},
    {1, 0x20000, 0xB723F773, 0x002C5C10, "cat_tab_windows"},
    {1, 0x50000, 0x0773CDFC, 0xA4878F90, "cat_tab_fire"},
    {1, 0x40000, 0x8DF49A8E, 0x75D4EE34, "cat_tab_landscaping"},
};

bool CatalogTabs::Holds(const CatalogTab& tab, const ObjectType* type)
{
    if (!type || type->IsGroupMember())
        return false;
    const ObjectDefinition& definition = type->GetDefinition();
    const s16 buildCategory = definition.Field16(kWordBuildCategory);
    // A nonzero build category decides alone. An object of category 4 goes under landscaping and
    // never under a buy tab, whatever its function flags, since a buy mask shifted right by 16 is
    // 0.
    if (buildCategory != 0)
        return buildCategory == s16(tab.mask >> 16);
    return (u16(definition.Field16(kWordFunctionFlags)) & (tab.mask & 0xFFFF)) != 0;
}

CatalogEntry CatalogEntry::ForObject(ObjectType* type, const UnlockRegistry* unlocks)
{
    CatalogEntry entry;
    entry.kind = kObject;
    entry.type = type;
    entry.index = type ? s32(type->GetTypeId()) : 0;
    if (type && unlocks && !CatalogueUnlocksAll()) {
        // A negative index means the registry does not list the object, so the entry keeps its
        // default marks.
        entry.unlockIndex = unlocks->IndexOfId(type->GetTypeId());
        if (entry.unlockIndex >= 0) {
            entry.locked = unlocks->IsUnlocked(kUnlockKind, entry.unlockIndex) ? 0 : 1;
            entry.isNew = unlocks->IsNew(kUnlockKind, entry.unlockIndex) ? 1 : 0;
        }
    }
    CatalogDisplayRecord display;
    if (GetDisplayRecord(type, &display) && display.imageId != 0)
        entry.imageId = display.imageId;
    return entry;
}

CatalogEntry CatalogEntry::ForWall(s32 index)
{
    CatalogEntry entry;
    entry.kind = kWall;
    entry.index = index;
    if (index == kPlainWall) {
        entry.imageId = kPlainWallImage;
    } else {
        // Fence styles are numbered one above their record, so index 3 is record 2. The plain wall
        // is sorted out first because it has no style record.
        entry.record = u32(index - 1);
        entry.imageId = CatalogRecordTables::Get()->FenceStyle(entry.record).GetImageId();
    }
    return entry;
}

// The position is the row in the table and serves all later lookups; the index is kept as the
// entry's own number and may differ from it.
CatalogEntry CatalogEntry::ForWallpaper(u32 position, u32 index)
{
    CatalogEntry entry;
    entry.kind = kWallpaper;
    entry.index = s32(index);
    entry.record = position;
    entry.imageId = CatalogRecordTables::Get()->Wallpaper(position).GetImageId();
    return entry;
}

CatalogEntry CatalogEntry::ForFloor(u32 position)
{
    CatalogEntry entry;
    entry.kind = kFloor;
    entry.index = s32(position);
    entry.record = position;
    entry.imageId = CatalogRecordTables::Get()->Floor(position).GetImageId();
    return entry;
}

s32 CatalogEntry::GetPrice() const
{
    const CatalogRecordTables* tables = CatalogRecordTables::Get();
    switch (kind) {
    case kObject: return type ? type->GetDefinition().Field16(Objd::kPrice) : 0;
    case kWall: return index == kPlainWall ? kPlainWallPrice : tables->FenceStyle(record).GetPrice();
    case kWallpaper: return tables->Wallpaper(record).GetPrice();
    case kFloor: return tables->Floor(record).GetPrice();
    default: return 0;
    }
}

std::u16string CatalogEntry::GetName() const
{
    const CatalogRecordTables* tables = CatalogRecordTables::Get();
    switch (kind) {
    case kObject: return type ? FromPrepared(type->GetCatalogName()) : std::u16string();
    case kWall:
        if (index == kPlainWall) {
            RefWString text;
            if (gGameRegistry)
                gGameRegistry->GetUIString(text, kPlainWallNameKey);
            // A string cannot be built from a null pointer, so a missing registry or text gives an
            // empty name.
            return text.CStr() ? std::u16string(text.CStr()) : std::u16string();
        }
        return tables->FenceStyle(record).GetName().ToString();
    case kWallpaper: return tables->Wallpaper(record).GetName().ToString();
    case kFloor: return tables->Floor(record).GetName().ToString();
    default: return std::u16string();
    }
}

std::u16string CatalogEntry::GetDescription() const
{
    return kind == kObject && type ? FromPrepared(type->GetCatalogText()) : std::u16string();
}

// Below kValueRatings, rating n is word 82 + n of the definition, so n = 1 lies at byte 166. The
// numbers after them are single bits of one word, starting with bit 0, and come back as 0 or 1. A
// number out of range, or an entry that is not an object, gives 0.
s32 CatalogEntry::GetRating(s32 n) const
{
    if (kind != kObject || !type || n < 0 || n >= kRatings)
        return 0;
    const ObjectDefinition& definition = type->GetDefinition();
    if (n < kValueRatings)
        return definition.Field16(kWordRatings + 2 * u32(n));
    return (u16(definition.Field16(kWordRatingFlags)) >> (n - kValueRatings)) & 1;
}

u32 CatalogEntry::GetFenceStyleId() const
{
    if (kind != kWall)
        return 0;
    return index == kPlainWall ? kPlainWallStyleId : CatalogRecordTables::Get()->FenceStyle(record).GetStyleId();
}

bool CatalogEntry::GetDisplayRecord(ObjectType* type, CatalogDisplayRecord* out)
{
    if (!type || !out)
        return false;
    if (ReadDisplayRecord(type, out))
        return true;
    // The other members of the type's multi-tile group, in database order.
    const s16 group = type->GetDefinition().Field16(Objd::kGroupId);
    // Group 0 means the object belongs to no group; without this test it would match other
    // ungrouped objects and borrow the display record of one of them.
    if (group == 0 || !gObjectDatabase)
        return false;
    for (ObjectType* other = gObjectDatabase->GetNextType(nullptr); other;
         other = gObjectDatabase->GetNextType(other)) {
        if (other != type && other->GetDefinition().Field16(Objd::kGroupId) == group &&
            ReadDisplayRecord(other, out))
            return true;
    }
    return false;
}

// Pays three quarters of the price, cut to a whole number for each unit before multiplying: 3
// units at price 10 give 7 * 3 = 21, not 22. The minimum of 1 also applies to each unit, so price
// 1 still gives 1, while price 0 stays 0.
s32 CatalogEntry::SaleValue(s32 price, s32 units)
{
    if (price == 0 || units == 0)
        return 0;
    const s32 each = s32(f32(price) * 0.75f);
    return (each < 1 ? 1 : each) * units;
}
