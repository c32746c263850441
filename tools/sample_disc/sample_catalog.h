// What the sample disc holds for the build catalogue (catalog.txt): the floor, wallpaper and fence-style
// records of the binary resource "catalogrecords" and their pictures, each a flat colour.
#pragma once

#include <string>
#include <vector>

#include "byte_builders.h"
#include "sample_lot.h"
#include "sample_objects.h"

namespace sampledisc {

struct CatalogRecordSource {
    enum Kind { kFloor, kWallpaper, kFence };
    Kind        kind = kFloor;
    std::string name;
    s32         price = 0;
    u32         availableOrStyle = 0;   // floors and wallpapers: available (0 or 1); fences: the style id
    u8          colour[3] = {};
};

// Reads `sources`/catalog.txt; false (with the reason) when it cannot be read, a line is malformed or a name
// is given twice for one kind.
bool ReadCatalogSource(const std::string& sources, std::vector<CatalogRecordSource>* out, std::string* problem);

// Reads the "object" rows of `sources`/catalog.txt into the catalogue words of the objects they name (price,
// buy categories, build category, unlock points, ratings and rating flags), and its "text" rows into their
// catalogue names and descriptions; false (with the reason) when a row is malformed, names no object of
// `objects` or names one twice (in rows of its kind).
bool ReadObjectCatalogue(const std::string& sources, std::vector<ObjectSource>* objects, std::string* problem);

// Whether the catalogue's floors paint what they show: the N-th floor record after the first (the bare ground)
// paints lot.txt's floor pattern N, so each such record needs a pattern of its position in its own colour, and
// each pattern a record; false (with the reason) otherwise.
bool CheckFloorPatterns(const std::vector<CatalogRecordSource>& records, const LotSource& lot, std::string* problem);

// The picture's shader id of a record ("catalog_floor_NAME", "catalog_wallpaper_NAME", "catalog_fence_NAME").
u32 CatalogPictureId(const CatalogRecordSource& record);

// The block of records (buildbuy/catalogrecords.h) stored as a binary resource.
streamtest::Bytes CatalogRecordsResource(const std::vector<CatalogRecordSource>& records);

} // namespace sampledisc
