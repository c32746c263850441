// The build and buy catalogue's build records: a block of any bytes viewed as the floor, wallpaper and fence
// style tables (CatalogRecordTables), every record of each table read field by field and its name read out.
//
// Whatever the block holds, the counts cover only records inside it and no field or name is read outside it.
//
// Input: the block.
#include "buildbuy/catalogrecords.h"
#include "catalog_records_builder.h"
#include "fuzz_target.h"

namespace {

u32 Fold(const CatalogRecordText& text)
{
    u32 sum = text.length;
    for (char16_t c : text.ToString())
        sum += c;
    return sum;
}

void Input(const u8* data, size_t size)
{
    const fuzz::ExactCopy copy(data, size);
    const CatalogRecordTables tables(copy.Data(), u32(copy.Size()));
    volatile u32 sink = 0;
    for (u32 i = 0; i < tables.Count(CatalogRecordTables::kFloors); ++i) {
        const FloorRecordView floor = tables.Floor(i);
        sink = sink + u32(floor.GetPrice()) + floor.GetWord() + floor.GetImageId() + floor.GetHouseMask() +
               floor.GetAvailable() + Fold(floor.GetName());
    }
    for (u32 i = 0; i < tables.Count(CatalogRecordTables::kWallpapers); ++i) {
        const WallpaperRecordView paper = tables.Wallpaper(i);
        sink = sink + u32(paper.GetPrice()) + paper.GetImageId() + paper.GetHouseMask() + paper.GetAvailable() +
               Fold(paper.GetName());
    }
    for (u32 i = 0; i < tables.Count(CatalogRecordTables::kFenceStyles); ++i) {
        const FenceStyleRecordView fence = tables.FenceStyle(i);
        sink = sink + u32(fence.GetPrice()) + fence.GetImageId() + fence.GetStyleId() + fence.GetHouseMask() +
               Fold(fence.GetName());
    }
    (void)sink;
}

void Seeds(const fuzz::Seeds& out)
{
    catalogtest::RecordsBlock block;
    block.floors = {{3, 0xF0, 1, u"base"}, {8, 0xF1, 1, u"oak"}};
    block.wallpapers = {{6, 0xA0, 1, u"stripe"}};
    block.fences = {{0xC0, 15, 7, u"picket"}};
    out.Add("records", block.Bytes());
    out.Add("empty", catalogtest::RecordsBlock().Bytes());
    fuzz::Bytes cut = block.Bytes();
    cut.resize(cut.size() / 2);
    out.Add("cut", cut);
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
