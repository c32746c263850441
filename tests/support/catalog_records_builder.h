// The build and buy catalogue's build records for the tests and the fuzz seeds: floors, wallpapers and fence
// styles written field by field, big-endian, into the block the catalogue reads (buildbuy/catalogrecords.h).
// No test framework here, so that the fuzz build can use it.
#pragma once

#include <string>
#include <vector>

#include "base/e_types.h"
#include "buildbuy/catalogrecords.h"

namespace catalogtest {

// The build records' block, written field by field.
struct RecordsBlock {
    struct Floor {
        s32 price;
        u32 image;
        u8  available;
        std::u16string name;
    };
    struct Wallpaper {
        s32 price;
        u32 image;
        u8  available;
        std::u16string name;
    };
    // Unlike the other two kinds, a fence has no availability byte, and it carries a style id.
    struct Fence {
        u32 image;
        s32 price;
        u32 styleId;
        std::u16string name;
    };
    std::vector<Floor>     floors;
    std::vector<Wallpaper> wallpapers;
    std::vector<Fence>     fences;

    // Overwrites four bytes in place, highest first: 0x11223344 at 8 puts 0x11 in b[8] and 0x44 in
    // b[11]. It never grows the vector, so at + 4 must not pass its end.
    static void BE32(std::vector<u8>& b, u32 at, u32 v)
    {
        for (u32 i = 0; i < 4; ++i)
            b[at + i] = u8(v >> (24 - 8 * i));
    }
    static void BE16(std::vector<u8>& b, u32 at, u16 v)
    {
        b[at] = u8(v >> 8);
        b[at + 1] = u8(v);
    }
    // Appends the text as big-endian 16-bit units with a zero unit after it and returns where it
    // starts, counted from the block's start. "Oak" takes 8 bytes; an empty text still takes 2, so
    // its offset points at a terminator.
    static u32 Text(std::vector<u8>& b, const std::u16string& text)
    {
        const u32 at = u32(b.size());
        for (char16_t c : text) {
            b.push_back(u8(c >> 8));
            b.push_back(u8(c));
        }
        b.push_back(0);
        b.push_back(0);
        return at;
    }
    // Lays out the header, the three record tables back to back, then the names in the order the
    // loops reach them.
    std::vector<u8> Bytes() const
    {
        const u32 floorsAt = CatalogRecordTables::kHeaderBytes;
        const u32 wallpapersAt = floorsAt + u32(floors.size()) * FloorRecordView::kBytes;
        const u32 fencesAt = wallpapersAt + u32(wallpapers.size()) * WallpaperRecordView::kBytes;
        // Sized for header and tables up front, so that Text appends behind them; record bytes
        // that no write below touches stay zero.
        std::vector<u8> b(fencesAt + fences.size() * FenceStyleRecordView::kBytes, 0);
        // The header holds a count and an offset for each table; an empty table's offset equals
        // the end of the one before.
        BE32(b, 0, u32(floors.size()));
        BE32(b, 4, floorsAt);
        BE32(b, 8, u32(wallpapers.size()));
        BE32(b, 12, wallpapersAt);
        BE32(b, 16, u32(fences.size()));
        BE32(b, 20, fencesAt);
        for (u32 i = 0; i < floors.size(); ++i) {
            const u32 at = floorsAt + i * FloorRecordView::kBytes;
            BE32(b, at + 0, u32(floors[i].price));
            BE32(b, at + 12, floors[i].image);
            b[at + 20] = floors[i].available;
            // Text may reallocate the block, which is why records are addressed by offset and not
            // by pointer.
            const u32 name = Text(b, floors[i].name);
            BE32(b, at + 4, name);
        }
        // Image and availability sit four bytes earlier here than in a floor record.
        for (u32 i = 0; i < wallpapers.size(); ++i) {
            const u32 at = wallpapersAt + i * WallpaperRecordView::kBytes;
            BE32(b, at + 0, u32(wallpapers[i].price));
            BE32(b, at + 8, wallpapers[i].image);
            b[at + 16] = wallpapers[i].available;
            const u32 name = Text(b, wallpapers[i].name);
            BE32(b, at + 4, name);
        }
        // Fence records start with the image, then the price, and keep the name's offset at 8.
        for (u32 i = 0; i < fences.size(); ++i) {
            const u32 at = fencesAt + i * FenceStyleRecordView::kBytes;
            BE32(b, at + 0, fences[i].image);
            BE32(b, at + 4, u32(fences[i].price));
            BE32(b, at + 12, fences[i].styleId);
            const u32 name = Text(b, fences[i].name);
            BE32(b, at + 8, name);
        }
        return b;
    }
};

} // namespace catalogtest
