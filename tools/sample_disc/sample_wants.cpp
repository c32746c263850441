// The sample disc's want and fear database and its icons (see sample_wants.h).
#include "sample_wants.h"

#include <set>

#include "data/e_rbinary.h"
#include "resource/e_resource.h"
#include "sample_resources.h"
#include "simulator/people/wantfear.h"

namespace sampledisc {

namespace {

// Turns the tab-separated lines of wants.txt into an in-memory source, then into a stored
// database, an object definition and that object's place in the house. The first field of a line
// picks the reader, and the readers all append to one WantsSource. Order in the file matters: a
// category has to come before the wants and texts that name it, because they look it up among
// those read so far. The set of picture ids lives for one read and is shared by category icons,
// target icons and plain pictures. The object's definition and its placement use the same name and
// type constants.
constexpr const char* kObjectName = "wantfears";
constexpr s16 kObjectResourceId = 128;
constexpr s16 kObjectMainTree = 272;   // the global set's "object main": idles
constexpr s32 kObjectTile = 1;         // the lot's grass corner, away from the house and its path

// "0xID<tab>R<tab>G<tab>B" from field `first` on into a picture; false for a bad field or an id in `seen`.
bool ReadColouredId(const std::vector<std::string>& f, size_t first, std::set<u32>* seen, HudPictureSource* out)
{
    long long id = 0, rgb[3] = {};
    // The field count is tested first, so the indexing below stays in bounds. Id 0 is refused.
    if (f.size() != first + 4 || !ParseWhole(f[first], 16, 1, 0xFFFFFFFFll, &id))
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (!ParseWhole(f[first + 1 + i], 0, 0, 255, &rgb[i]))
            return false;
    out->id = u32(id);
    for (size_t i = 0; i < 3; ++i)
        out->colour[i] = u8(rgb[i]);
    // The id is claimed last, after the colour has parsed; insert reports false for a duplicate,
    // though `out` is filled by then.
    return seen->insert(out->id).second;
}

// Whether `id` follows the last of the records' ids (the tables are searched by halves); else the reason.
template <typename Record>
bool Ascends(const std::vector<Record>& records, long long id, const char* what, const std::string& where,
             std::string* problem)
{
    // Strictly greater, so a repeated id fails too: after 5, another 5 is refused and 6 passes.
    // Callers parse ids within 0..0xFFFF, so the cast loses nothing.
    if (records.empty() || u16(id) > records.back().id)
        return true;
    *problem = where + "the " + what + " ids must ascend";
    return false;
}

// The category of that id given so far, or null.
wftest::Category* CategoryOf(WantsSource* out, long long id)
{
    // The result points into the vector, so it holds only until the next category is appended.
    for (wftest::Category& category : out->database.categories)
        if (category.id == u16(id))
            return &category;
    return nullptr;
}

bool ReadCategory(const std::vector<std::string>& f, const std::string& where, std::set<u32>* seen,
                  WantsSource* out, std::string* problem)
{
    long long id = 0, kind = 0, placeholder = 0, count = 0;
    HudPictureSource icon;
    // Nine fields: the keyword, four numbers, then the icon's id and three colour parts starting
    // at field 5. The icon is read last, so its id enters `seen` only when the numbers before it
    // are good.
    if (f.size() != 9 || !ParseWhole(f[1], 10, 0, 0xFFFF, &id) || !ParseWhole(f[2], 10, 0, 255, &kind) ||
        !ParseWhole(f[3], 10, 0, 7, &placeholder) || !ParseWhole(f[4], 10, 0, 255, &count) ||
        !ReadColouredId(f, 5, seen, &icon)) {
        *problem = where + "a category is \"category<tab>ID<tab>KIND<tab>PLACEHOLDER (0..7)<tab>COUNT<tab>0xICON<tab>R"
                           "<tab>G<tab>B\", its icon not given before";
        return false;
    }
    std::vector<wftest::Category>& categories = out->database.categories;
    if (!Ascends(categories, id, "categories'", where, problem))
        return false;
    wftest::Category category;
    category.id = u16(id);
    category.kind = u8(kind);
    category.placeholder = s8(placeholder);
    category.countMode = u8(count);
    category.icon = icon.id;
    // The category goes in without a text list; ReadText sets one if a text line follows. The
    // icon's colour goes to the pictures, while the category keeps just the id.
    categories.push_back(category);
    out->pictures.push_back(icon);
    return true;
}

bool ReadText(const std::vector<std::string>& f, const std::string& where, WantsSource* out, std::string* problem)
{
    long long id = 0;
    // Ids start at 1 here, although a category may be 0, because a text list of 0 marks a category
    // whose texts have not been given.
    if (f.size() != 4 || !ParseWhole(f[1], 10, 1, 0xFFFF, &id) || f[2].empty() || f[3].empty()) {
        *problem = where + "a text is \"text<tab>CATEGORY<tab>LONG<tab>SHORT\"";
        return false;
    }
    wftest::Category* category = CategoryOf(out, id);
    if (!category || category->textList != 0) {
        *problem = where + "the category " + f[1] + " is not given before its text, or its texts are given twice";
        return false;
    }
    // The list's id is the category's; the lists are kept by ascending id.
    category->textList = u16(id);
    // Text lines may come in any order of category, so the place is searched for: with lists 2 and
    // 5 present, 3 goes in before 5. Equal ids cannot meet, as a second text for a category was
    // refused above.
    auto at = out->texts.begin();
    while (at != out->texts.end() && at->first < u16(id))
        ++at;
    // Four strings: the long and short text without a target, then the same pair again for use
    // with one.
    out->texts.insert(at, {u16(id), {f[2], f[3], f[2], f[3]}});
    return true;
}

bool ReadWant(const std::vector<std::string>& f, const std::string& where, WantsSource* out, std::string* problem)
{
    long long id = 0, gold = 0, category = 0, target = 0, amount = 0, points = 0, comparison = 0;
    if (f.size() != 8 || !ParseWhole(f[1], 10, 0, 0xFFFF, &id) || !ParseWhole(f[2], 10, 0, 1, &gold) ||
        !ParseWhole(f[3], 10, 0, 0xFFFF, &category) || !ParseWhole(f[4], 10, 0, 0xFFFF, &target) ||
        !ParseWhole(f[5], 10, -32768, 32767, &amount) || !ParseWhole(f[6], 10, -32768, 32767, &points) ||
        !ParseWhole(f[7], 10, 0, 5, &comparison)) {
        *problem = where + "a want is \"want<tab>ID<tab>GOLD (0 or 1)<tab>CATEGORY<tab>TARGET<tab>AMOUNT<tab>POINTS"
                           "<tab>COMPARISON (0..5)\"";
        return false;
    }
    std::vector<wftest::Want>& wants = out->database.wants;
    if (!Ascends(wants, id, "wants'", where, problem))
        return false;
    // Checking here keeps a want from referring to a category the database lacks.
    if (!CategoryOf(out, category)) {
        *problem = where + "the want " + f[1] + " names the category " + f[3] + ", which is not given before it";
        return false;
    }
    wftest::Definition definition;
    definition.category = u16(category);
    definition.target = u16(target);
    definition.amount = s16(amount);
    definition.points = s16(points);
    // The file has no field for the weight; every want gets the same one.
    definition.weight = wftest::Weight::Scoring(1);
    definition.comparison = u8(comparison);
    wftest::Want want;
    want.id = u16(id);
    // Gold is 0 or 1, so it becomes the lowest flag bit and the other bits stay clear.
    want.flags = u16(gold);
    want.definitions.push_back(definition);
    wants.push_back(want);
    return true;
}

} // namespace

// Hands each line's fields to the reader for its keyword; a reader that returns false has already
// set the reason. Entries are added to what `out` holds, and the ascending checks count those too,
// so pass a fresh WantsSource.
bool ReadWantsSource(const std::string& sources, WantsSource* out, std::string* problem)
{
    // One set for all kinds of line: an id used as a category's icon cannot return as a target's
    // icon or a picture.
    std::set<u32> pictures;
    return ReadSourceFields(sources + "/wants.txt", problem, [&](const std::vector<std::string>& f,
                                                                    const std::string& where) {
        if (!f.empty() && f[0] == "category")
            return ReadCategory(f, where, &pictures, out, problem);
        if (!f.empty() && f[0] == "want")
            return ReadWant(f, where, out, problem);
        if (!f.empty() && f[0] == "text")
            return ReadText(f, where, out, problem);
        if (!f.empty() && f[0] == "icon") {
            long long placeholder = 0, target = 0;
            HudPictureSource icon;
            // Placeholder 0 is refused here, though a category may have it, so no icon set is made
            // for 0.
            if (f.size() != 7 || !ParseWhole(f[1], 10, 1, 7, &placeholder) ||
                !ParseWhole(f[2], 10, -32768, 32767, &target) || !ReadColouredId(f, 3, &pictures, &icon)) {
                *problem = where + "an icon is \"icon<tab>PLACEHOLDER (1..7)<tab>TARGET<tab>0xICON<tab>R<tab>G<tab>B\", "
                                   "its id not given before";
                return false;
            }
            std::vector<wftest::IconSet>& sets = out->database.iconSets;
            // Icons of one placeholder share a set, created at its first line; their lines need
            // not be adjacent.
            wftest::IconSet* set = nullptr;
            for (wftest::IconSet& each : sets)
                if (each.placeholder == u32(placeholder))
                    set = &each;
            if (!set) {
                sets.push_back({u32(placeholder), {}});
                // Taken after the push, which may move the sets and leave earlier pointers
                // dangling.
                set = &sets.back();
            }
            set->entries.push_back({s16(target), icon.id});
            out->pictures.push_back(icon);
            return true;
        }
        if (!f.empty() && f[0] == "picture")
            return ReadPictureLine(f, where, &pictures, &out->pictures, problem);
        *problem = where + "not a category, want, text, icon or picture line";
        return false;
    });
}

streamtest::Bytes WantFearDatabaseResource(const WantsSource& source)
{
    // Build makes the payload; Stored is given it with the signature and version for a binary
    // resource.
    return Stored(ESignature("BINR"), ERBinary::kVersion, source.database.Build());
}

objtest::Source WantFearObjectSource(const WantsSource& source)
{
    objtest::Source object;
    object.name = kObjectName;
    objtest::Definition definition;
    definition.typeId = WantFear::kWantFearObjectType;
    definition.kind = 4;   // an ordinary object
    definition.resourceId = kObjectResourceId;
    definition.name = kObjectName;
    object.definitions.push_back(definition);
    // Keyed by the same resource id as the definition above; keep the two equal when changing
    // either.
    object.functions = {{u32(kObjectResourceId), {0, kObjectMainTree}}};
    // Each list keeps its category's id, which is what the category's textList refers to.
    object.strings = source.texts;
    return object;
}

ObjectSource WantFearObjectPlacement()
{
    ObjectSource object;
    object.name = kObjectName;
    // Must match the type in WantFearObjectSource, or the house would place an object that the
    // definition does not describe.
    object.typeId = WantFear::kWantFearObjectType;
    object.x = kObjectTile;
    object.y = kObjectTile;
    return object;
}

} // namespace sampledisc
