// The sample disc's build catalogue records (see sample_catalog.h).
#include "sample_catalog.h"

#include <algorithm>
#include <cstdio>

#include "buildbuy/catalogrecords.h"
#include "catalog_records_builder.h"
#include "data/e_rbinary.h"
#include "io/e_resourceheader.h"
#include "resource/e_resource.h"
#include "sample_resources.h"

namespace sampledisc {

namespace {

// Goes over catalog.txt in two separate passes. One collects the floor, wallpaper and fence rows
// as records, which can then be checked against the lot's floor patterns and packed into one
// binary resource; the other writes the object and text rows into objects that are already loaded.
// The first pass skips object and text rows by name and refuses unknown words, while the second
// ignores whatever is not its own. File order matters for floors, because a floor's position among
// the floors is the pattern number it paints.
constexpr long long kHighestPrice = 9999;
constexpr long long kFirstStyle = 2;   // style 1 is the plain wall
constexpr long long kLastStyle = 255;

constexpr const char* kObjectRow = "object";
constexpr const char* kTextRow = "text";
constexpr long long kHighestPoints = 9999;   // unlock points are stored in hundreds
constexpr u32 kValueRatings = 7;

// Byte offsets of the definition words the catalogue reads.
constexpr u32 kWordPrice = 2 * 18;
constexpr u32 kWordUnlockPoints = 2 * 6;
constexpr u32 kWordBuyCategories = 2 * 40;
constexpr u32 kWordBuildCategory = 2 * 69;
// The seven ratings fill words 82 to 88, bytes 164 to 176, so the rating flags at word 89 follow
// directly after them.
constexpr u32 kWordFirstRating = 2 * 82;
constexpr u32 kWordRatingFlags = 2 * 89;

// "A,B,C,D,E,F,G": the seven value ratings, each -100..100.
bool ParseRatings(const std::string& text, s16 out[kValueRatings])
{
    size_t start = 0;
    for (u32 n = 0; n < kValueRatings; ++n) {
        const size_t end = text.find(',', start);
        // Both sides are equal in the two bad cases: no comma after one of the first six pieces,
        // or a comma after the seventh. "1,2,3" fails at n = 2, where a comma is still due but
        // none is found.
        if ((n + 1 < kValueRatings) == (end == std::string::npos))
            return false;
        long long value = 0;
        // For the last piece `end` is npos, so the length is far too large and substr cuts it at
        // the end of the text.
        if (!ParseWhole(text.substr(start, end - start), 10, -100, 100, &value))
            return false;
        out[n] = s16(value);
        start = end + 1;
    }
    return true;
}

// These words become part of the hashed picture name, so changing one changes the picture ids of
// that whole kind.
const char* KindName(CatalogRecordSource::Kind kind)
{
    switch (kind) {
    case CatalogRecordSource::kFloor: return "floor";
    case CatalogRecordSource::kWallpaper: return "wallpaper";
    default: return "fence";
    }
}

} // namespace

bool ReadCatalogSource(const std::string& sources, std::vector<CatalogRecordSource>* out, std::string* problem)
{
    // The duplicate test below scans *out, so records left from an earlier call would count as
    // repeats.
    out->clear();
    return ReadSourceFields(sources + "/catalog.txt", problem, [&](const auto& f, const std::string& where) {
        CatalogRecordSource record;
        if (f[0] == kObjectRow || f[0] == kTextRow)
            return true;   // an object's catalogue words and texts (ReadObjectCatalogue)
        if (f[0] == "floor")
            record.kind = CatalogRecordSource::kFloor;
        else if (f[0] == "wallpaper")
            record.kind = CatalogRecordSource::kWallpaper;
        else if (f[0] == "fence")
            record.kind = CatalogRecordSource::kFence;
        else {
            *problem = where + "not a floor, wallpaper or fence line";
            return false;
        }
        const bool fence = record.kind == CatalogRecordSource::kFence;
        long long price = 0, third = 0, colour = 0;
        // The field count is tested first, so the later indexes are valid. The fourth field's
        // range depends on the kind: 2 to 255 as a fence's style, 0 or 1 as availability for the
        // other two.
        bool good = f.size() == 5 && !f[1].empty() && ParseWhole(f[2], 10, 0, kHighestPrice, &price) &&
                    ParseWhole(f[3], 10, fence ? kFirstStyle : 0, fence ? kLastStyle : 1, &third) &&
                    f[4].size() == 6 && ParseWhole(f[4], 16, 0, 0xFFFFFF, &colour);
        // A row already found bad may have no second field, so an empty string is looped over
        // instead. Names must be printable ASCII because CatalogRecordsResource widens them one
        // byte at a time.
        for (char c : good ? f[1] : std::string())
            good = good && c >= 0x20 && c < 0x7F;
        if (!good) {
            *problem = where + "not \"KIND<tab>NAME<tab>PRICE<tab>" + (fence ? "STYLE" : "AVAILABLE") +
                       "<tab>COLOUR\" with each value in its range";
            return false;
        }
        // A name may repeat across kinds, since the kind is part of the picture's name, but not
        // within one. Styles must also differ between fences; floors and wallpapers hold only 0 or
        // 1 there and may share it.
        for (const CatalogRecordSource& other : *out)
            if (other.kind == record.kind && (other.name == f[1] || (fence && other.availableOrStyle == u32(third)))) {
                *problem = where + "the name or the style is given twice";
                return false;
            }
        record.name = f[1];
        record.price = s32(price);
        record.availableOrStyle = u32(third);
        // Takes the bytes from the top down: "FF8000" shifted by 16, 8 and 0 and cut to eight bits
        // gives FF, 80 and 00.
        for (u32 c = 0; c < 3; ++c)
            record.colour[c] = u8(colour >> (16 - 8 * c));
        out->push_back(record);
        return true;
    });
}

// Rows attach by name to entries of `objects`, so that list must be filled before the call. Object
// rows and text rows are remembered separately, which lets one object have one of each, in either
// order.
bool ReadObjectCatalogue(const std::string& sources, std::vector<ObjectSource>* objects, std::string* problem)
{
    std::vector<std::string> named, texted;
    // The pointer returned leads into the vector itself; it stays valid because nothing here adds
    // or removes objects.
    auto find = [objects](const std::string& name) -> ObjectSource* {
        for (ObjectSource& candidate : *objects)
            if (candidate.name == name)
                return &candidate;
        return nullptr;
    };
    return ReadSourceFields(sources + "/catalog.txt", problem, [&](const auto& f, const std::string& where) {
        if (f[0] == kTextRow) {
            bool good = f.size() == 4 && !f[2].empty() && !f[3].empty();
            // Starts at the title, as the object name is checked by looking it up. The printable
            // ASCII rule lets the texts be copied below character by character.
            for (size_t k = 2; good && k < f.size(); ++k)
                for (char c : f[k])
                    good = good && c >= 0x20 && c < 0x7F;
            if (!good) {
                *problem = where + "not \"text<tab>NAME<tab>TITLE<tab>DESCRIPTION\" of printable texts";
                return false;
            }
            ObjectSource* object = find(f[1]);
            if (!object || std::find(texted.begin(), texted.end(), f[1]) != texted.end()) {
                *problem = where + "\"" + f[1] + "\" is no object of objects.txt, or its texts are given twice";
                return false;
            }
            texted.push_back(f[1]);
            object->catalogueName.assign(f[2].begin(), f[2].end());
            object->catalogueDescription.assign(f[3].begin(), f[3].end());
            return true;
        }
        // Other kinds of row, misspelt ones included, pass without a message here;
        // ReadCatalogSource is the one that reports an unknown first word.
        if (f[0] != kObjectRow)
            return true;
        long long price = 0, buy = 0, build = 0, points = 0, flags = 0;
        s16 ratings[kValueRatings] = {};
        const bool good = f.size() == 8 && ParseWhole(f[2], 10, 0, kHighestPrice, &price) &&
                          ParseWhole(f[3], 16, 0, 0xFFFF, &buy) && ParseWhole(f[4], 10, 0, 0x7FFF, &build) &&
                          ParseWhole(f[5], 10, 0, kHighestPoints, &points) && ParseRatings(f[6], ratings) &&
                          ParseWhole(f[7], 16, 0, 0x7F, &flags);
        if (!good) {
            *problem = where + "not \"object<tab>NAME<tab>PRICE<tab>BUY<tab>BUILD<tab>POINTS<tab>RATINGS<tab>FLAGS\" "
                               "with each value in its range";
            return false;
        }
        ObjectSource* object = find(f[1]);
        if (!object || std::find(named.begin(), named.end(), f[1]) != named.end()) {
            *problem = where + "\"" + f[1] + "\" is no object of objects.txt, or is given twice";
            return false;
        }
        named.push_back(f[1]);
        // The assignment replaces the whole list of words, so it has to come before the ratings
        // are appended.
        object->catalogueWords = {{kWordPrice, u16(price)},
                                  {kWordBuyCategories, u16(buy)},
                                  {kWordBuildCategory, u16(build)},
                                  {kWordUnlockPoints, u16(points)},
                                  {kWordRatingFlags, u16(flags)}};
        // Rating n goes to byte 164 + 2 * n. A negative rating keeps its 16-bit pattern in the
        // unsigned word: -100 is stored as 0xFF9C.
        for (u32 n = 0; n < kValueRatings; ++n)
            object->catalogueWords.push_back({kWordFirstRating + 2 * n, u16(ratings[n])});
        return true;
    });
}

// Checks in both directions: first that each floor after the first has a pattern of its number and
// colour, then that each pattern number has a floor. Either test alone would let an unmatched
// entry through on the other side.
bool CheckFloorPatterns(const std::vector<CatalogRecordSource>& records, const LotSource& lot, std::string* problem)
{
    // Only floors are counted, so wallpaper and fence rows between them do not shift the pattern
    // numbers. The pointers lead into `records` and are used only during this call.
    std::vector<const CatalogRecordSource*> floors;
    for (const CatalogRecordSource& record : records)
        if (record.kind == CatalogRecordSource::kFloor)
            floors.push_back(&record);
    auto hex = [](const u8* colour) {
        char text[8];
        std::snprintf(text, sizeof text, "%02X%02X%02X", colour[0], colour[1], colour[2]);
        return std::string(text);
    };
    for (size_t n = 1; n < floors.size(); ++n) {
        const CatalogRecordSource& record = *floors[n];
        auto pattern = std::find_if(lot.floors.begin(), lot.floors.end(),
                                    [n](const LotSource::Floor& floor) { return floor.pattern == n; });
        if (pattern == lot.floors.end()) {
            *problem = "catalog.txt: the floor \"" + record.name + "\" paints floor pattern " + std::to_string(n) +
                       ", which lot.txt does not give";
            return false;
        }
        // The colours must agree in all three bytes; a near match is refused.
        if (!std::equal(record.colour, record.colour + 3, pattern->colour)) {
            *problem = "catalog.txt: the floor \"" + record.name + "\" shows " + hex(record.colour) +
                       " but paints floor pattern " + std::to_string(n) + ", which lot.txt colours " +
                       hex(pattern->colour);
            return false;
        }
    }
    // With three floors, patterns 0, 1 and 2 pass and 3 is refused. With no floors at all, even
    // pattern 0 is refused.
    for (const LotSource::Floor& floor : lot.floors)
        if (floor.pattern >= floors.size()) {
            *problem = "lot.txt: floor pattern " + std::to_string(floor.pattern) +
                       " has no floor of its position in catalog.txt";
            return false;
        }
    return true;
}

// Kind and name together make the id, so a floor and a wallpaper of the same name still get
// different pictures.
u32 CatalogPictureId(const CatalogRecordSource& record)
{
    return EResourceNameToId((std::string("catalog_") + KindName(record.kind) + "_" + record.name).c_str());
}

streamtest::Bytes CatalogRecordsResource(const std::vector<CatalogRecordSource>& records)
{
    // The records are split into one list per kind, and each list keeps the file's order, which
    // CheckFloorPatterns relies on for floors.
    catalogtest::RecordsBlock block;
    for (const CatalogRecordSource& r : records) {
        const std::u16string name(r.name.begin(), r.name.end());
        switch (r.kind) {
        case CatalogRecordSource::kFloor:
            block.floors.push_back({r.price, CatalogPictureId(r), u8(r.availableOrStyle), name});
            break;
        case CatalogRecordSource::kWallpaper:
            block.wallpapers.push_back({r.price, CatalogPictureId(r), u8(r.availableOrStyle), name});
            break;
        case CatalogRecordSource::kFence:
            // The fields are filled by position, and a fence starts with the picture id where the
            // other two start with the price. The style keeps its full width, while availability
            // is narrowed to one byte.
            block.fences.push_back({CatalogPictureId(r), r.price, r.availableOrStyle, name});
            break;
        }
    }
    return Stored(ESignature("BINR"), ERBinary::kVersion, block.Bytes());
}

} // namespace sampledisc
