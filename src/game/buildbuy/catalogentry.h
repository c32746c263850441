// The entries of the build and buy catalogue and what the catalogue shows of them.
//
// A `CatalogEntry` is one cell's content: an object type (kind 1), a wall (kind 2: the plain wall, index -1,
// or a fence style 1, 2, 3 ...), a wallpaper (kind 3) or a floor (kind 4), the latter two by their position
// in the catalogue's record tables (buildbuy/catalogrecords.h). Its price, name and description come from the
// object's definition and catalogue texts or from its record. Objects listed in the game's catalogue unlock
// table may be locked or new for family 1; the debug option "enable_object_catalog" unlocks everything.
//
// `CatalogEntry::GetDisplayRecord` answers the catalogue display record of an object type (the cell picture
// and the three parameters of its turning 3D model): the place tool and the handheld's inventory read it
// too. The two tab tables (`CatalogTabs`) say which entries each tab of buy and build mode holds.
// Application thread only.
#pragma once

#include <string>

#include "base/e_types.h"

class ObjectType;
class UnlockRegistry;

// What the catalogue reads of an object type's display record.
struct CatalogDisplayRecord {
    u32 imageId = 0;          // the cell picture (0: the entry keeps its default)
    u32 listCount = 0;        // entries of the record's list (the 3D model's); 0: no 3D view
    u32 viewParams[3] = {0, 0, 0};   // the list's first and third words and the record's word 8
    u8  turnsIntoSlot = 0;    // byte 7: an object turned in hand also takes the direction a slot gives it
};

class CatalogEntry {
public:
    enum Kind : u32 { kNone = 0, kObject = 1, kWall = 2, kWallpaper = 3, kFloor = 4 };
    static constexpr u32 kDefaultImage = 0xD59C7BB5;
    static constexpr s32 kPlainWall = -1;
    // The plain wall's fixed record: its picture, its price and the "NewUIStrings" key of its name.
    static constexpr u32 kPlainWallImage = 0xDF1A8E83;
    static constexpr s32 kPlainWallPrice = 1;
    static constexpr const char* kPlainWallNameKey = "inv_wall_catalog_name";
    static constexpr u32 kPlainWallStyleId = 0xFFFFFFFF;
    static constexpr s32 kUnlockKind = 5;
    static constexpr s32 kRatings = 14;
    static constexpr s32 kValueRatings = 7;

    // The entry of an object type, locked and new by the unlock record (none: neither).
    static CatalogEntry ForObject(ObjectType* type, const UnlockRegistry* unlocks);
    // The plain wall (index -1) or the fence style at table position `index - 1`.
    static CatalogEntry ForWall(s32 index);
    static CatalogEntry ForWallpaper(u32 position, u32 index);   // record position, entry index
    static CatalogEntry ForFloor(u32 position);

    s32            GetPrice() const;
    std::u16string GetName() const;
    std::u16string GetDescription() const;   // empty for kinds 2-4
    // Rating n (0..13): 0..6 the signed definition words 82..88, 7..13 bits 0..6 of word 89; 0 for others.
    s32            GetRating(s32 n) const;
    // The unlock record's index of the entry's type, -1 when the type is not listed or is no object.
    s32            GetUnlockIndex() const { return unlockIndex; }
    u32            GetFenceStyleId() const;  // kind 2: the style's id; the plain wall kPlainWallStyleId

    // The first definition of the type, then of its group's other members in database order, that carries
    // a display record; false when none does.
    static bool    GetDisplayRecord(ObjectType* type, CatalogDisplayRecord* out);
    // What `units` units of an object of this price sell for: three quarters of the price (at least 1) a
    // unit, 0 for a price or count of 0.
    static s32     SaleValue(s32 price, s32 units);
    // Sorting: by price ascending, equal prices keep their order.
    static bool    ByPrice(const CatalogEntry& a, const CatalogEntry& b) { return a.GetPrice() < b.GetPrice(); }

    u32         kind = kNone;
    s32         index = 0;           // object: its type id; wall: -1 or 1.. ; wallpaper, floor: position
    u32         imageId = kDefaultImage;
    u32         locked = 0;
    u32         isNew = 0;
    ObjectType* type = nullptr;      // kind 1
    u32         record = 0;          // kinds 2-4: the record's position in its table
    s32         unlockIndex = -1;
};

// A tab of the catalogue: its kind (as the entries'), its category mask (high 16 bits a build category, low 16
// bits buy-category flags), its two icons and the "PDAStrings" key of its name.
struct CatalogTab {
    u32         kind;
    u32         mask;
    u32         icon;
    u32         selectedIcon;
    const char* nameKey;
};

namespace CatalogTabs {
inline constexpr u32 kBuyCount = 9;
inline constexpr u32 kBuildCount = 7;
extern const CatalogTab kBuy[kBuyCount];
extern const CatalogTab kBuild[kBuildCount];
// Whether the object type belongs to the tab: no secondary part of a group, and by its build category
// (definition word 69) when set, else by its buy-category flags (word 40).
bool Holds(const CatalogTab& tab, const ObjectType* type);
} // namespace CatalogTabs
