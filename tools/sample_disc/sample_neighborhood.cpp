// The sample disc's default neighbourhood file (see sample_neighborhood.h).
#include "sample_neighborhood.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "house_builders.h"
#include "lot/arrayhooks.h"
#include "modes/ingamemode.h"
#include "ngh_builders.h"
#include "object_record_builders.h"
#include "sample_bodyparts.h"
#include "sample_objects.h"
#include "sample_wants.h"
#include "sample_openings.h"
#include "sample_people.h"
#include "sample_resources.h"
#include "simulator/core/nghlayout.h"
#include "simulator/core/nghresfile.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/navigation/tilewalls.h"
#include "household/inventory.h"
#include "simulator/world/cakprogress.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"

namespace sampledisc {

namespace {

// Free play's lots and its family slots (the free-play screen offers lots 13..16 and families 20..27).
constexpr long long kFirstFreePlayLot = 13;
constexpr long long kFirstFreePlayFamily = 20;
constexpr long long kLastFreePlayFamily = 27;

// The fields of a value, split at its tabs.
std::vector<std::string> TabFields(const std::string& value)
{
    std::vector<std::string> fields;
    std::stringstream split(value);
    for (std::string field; std::getline(split, field, '\t');)
        fields.push_back(field);
    return fields;
}

bool PrintableAscii(const std::string& text)
{
    for (char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    return !text.empty();
}

// Every chunk of `type` the file object holds (in the current house for house types), in list order.
std::vector<nghtest::Chunk> ChunksOf(NghResFile& file, u32 type)
{
    std::vector<nghtest::Chunk> out;
    for (s32 i = 1; ResourceBlob* blob = file.GetResourceAt(type, i, nullptr); ++i) {
        s16 id = 0;
        file.GetResourceId(blob, id);
        out.push_back({type, u16(id), Bytes(blob->data, blob->data + blob->size)});
    }
    return out;
}

} // namespace

void LayOutHouse(const HouseSource& house, const std::vector<OpeningObject>& openings, RoomManager& rooms)
{
    for (const HouseSource::Room& room : house.rooms)
        for (s32 x = room.x0; x <= room.x1; ++x)
            for (s32 y = room.y0; y <= room.y1; ++y) {
                const TileLocation tile(x, y, 1);
                rooms.SetFloor(tile, room.floor);
                u32 edges = 0;
                edges |= x == room.x0 ? TileWalls::kEdge1 : 0;
                edges |= y == room.y0 ? TileWalls::kEdge2 : 0;
                edges |= x == room.x1 ? TileWalls::kEdge4 : 0;
                edges |= y == room.y1 ? TileWalls::kEdge8 : 0;
                if (edges == 0)
                    continue;
                TileWalls walls = rooms.GetTileWalls(tile);
                walls.AddEdge(edges);
                // The kinds of edges 0x4 and 0x8 are kept in the neighbours' cells: this tile's record has
                // none of its own, so every edge it carries is given the room's kind.
                walls.SetEdgePattern(room.wall, walls.edges & ~TileWalls::kDiagonals);
                rooms.SetTileWalls(tile, walls);
            }
    // The ground: the grass and paths round the house, on the tiles no room covers.
    for (s32 x = 0; x < house.width; ++x)
        for (s32 y = 0; y < house.height; ++y)
            if (const u8 floor = house.GroundFloor(x, y))
                rooms.SetFloor(TileLocation(x, y, 1), floor);
    MarkOpeningWalls(openings, rooms);
}

namespace {

// The lot's floor, wall and tile-flag grids ('Arry' 8, 11, 12), laid out in the game's room manager and saved
// through its writer into the file's current house.
bool SaveHouseArrays(const HouseSource& house, const std::vector<OpeningObject>& openings, NghResFile& file,
                     std::string* problem)
{
    // The grids take their storage from MainHeap, as in the game.
    InstallArrayAllocator();
    RoomManager rooms(house.width, house.height);
    if (!rooms.GetFloorArray() || !rooms.GetFloorArray()->Data()) {
        *problem = "no storage for the house's grids";
        return false;
    }
    LayOutHouse(house, openings, rooms);
    if (rooms.StreamArrays(file) != 0) {
        *problem = "the room manager's writer refused the house's grids";
        return false;
    }
    return true;
}

// The house's object save ('ObjM' 1, version 97) as the object module lays it out: the packed flag, the creation
// list ({object id, save index of its type} from id 1, in the order of `objects`), a record marker, then for each
// object its generic record (standing on the middle of its tile, on level 1) with its id state word (scheduled;
// no sleep count), each closed by a marker; no focus object, nothing registered, no text.
Bytes ObjectSave(const std::vector<ObjectSource>& objects, const std::vector<OpeningObject>& openings,
                 std::string* problem)
{
    constexpr u32 kVersion = ObjectModuleImpl::kSaveVersion;
    constexpr s32 kFinePerTile = 16;
    constexpr u32 kScheduledNoSleep = 0x0001FFFFu;
    constexpr u32 kBlobHeader = 12;
    Bytes bytes(kBlobHeader + 4096 + 2048 * (objects.size() + 2 * openings.size()), 0);
    Recon recon;
    recon.Init(bytes.data() + kBlobHeader, u32(bytes.size() - kBlobHeader), Recon::kSave);
    u32 packed = 1;
    recon.StreamBool(packed);
    recon.EnablePacking();
    for (size_t i = 0; i < objects.size() + 2 * openings.size(); ++i) {
        s16 entry[2] = {s16(i + 1), s16(i + 1)};
        recon.StreamShorts(entry, 2);
    }
    s16 end = 0;
    recon.StreamShorts(&end, 1);
    recon.BeginRecord();
    for (const ObjectSource& object : objects) {
        recordtest::ObjectRecord record;
        record.second = object.x * kFinePerTile + kFinePerTile / 2;
        record.first = object.y * kFinePerTile + kFinePerTile / 2;
        record.Write(recon, s32(kVersion));
        u32 state = kScheduledNoSleep;
        recon.StreamWords(&state, 1);
        recon.BeginRecord();
    }
    WriteOpeningRecords(openings, s16(objects.size() + 1), s32(kVersion), recon);
    s16 focus = 0;
    recon.StreamShorts(&focus, 1);
    u32 registered = 0;
    recon.StreamWords(&registered, 1);
    RefWString text;
    recon.StreamWideString(text);
    if (recon.GetError() != 0) {
        *problem = "the house's objects do not fit their save";
        return {};
    }
    bytes.resize(kBlobHeader + recon.GetPosition());
    const Bytes header = housetest::Blob(kObjectModuleTypeId, kVersion, {});
    std::copy(header.begin(), header.end(), bytes.begin());
    return bytes;
}

// The chunks of the family's house: its grids (from `file`'s current house), the type index of its objects
// ('objt' 0, save indices 1, 2, ... in the order of `objects`) and their save. The objects are saved with no
// tree running, so the index names no trees' checks (the unset check, which no type answers): the load finds
// the types' trees changed and starts each object afresh at its main tree, as after any change of trees.
std::vector<nghtest::Chunk> HouseChunks(const HouseSource& layout, const std::vector<ObjectSource>& objects,
                                        const std::vector<OpeningObject>& openings, NghResFile& file,
                                        std::string* problem)
{
    if (!SaveHouseArrays(layout, openings, file, problem))
        return {};
    std::vector<nghtest::Chunk> chunks = ChunksOf(file, MakeResType("Arry"));
    constexpr s16 kOrdinaryKind = 4;
    std::vector<housetest::TypeEntry> types;
    for (size_t i = 0; i < objects.size(); ++i)
        types.push_back({objects[i].typeId, s16(i + 1), kOrdinaryKind, objects[i].name.c_str(),
                         ObjectType::kTreeCheckUnset, ObjectType::kTreeCheckUnset});
    AddOpeningTypes(openings, s16(objects.size() + 1), &types);
    const Bytes save = ObjectSave(objects, openings, problem);
    if (save.empty())
        return {};
    chunks.push_back({housetest::Tag("objt"), 0, housetest::TypeIndex(types)});
    chunks.push_back({kObjectModuleTypeId, 1, save});
    return chunks;
}

// A person's 'User' record as the object database saves a user type: its type id and its description.
class UserRecordWriter : public ReconStreamable {
public:
    UserRecordWriter(u32 typeId, const KinDescription& description) : mTypeId(typeId), mDescription(description) {}
    u32  GetTypeId() const override { return MakeResType("User"); }
    void Stream(Recon& recon, u32 /*version*/) override
    {
        recon.StreamWords(&mTypeId, 1);
        mDescription.Serialize(recon);
    }

private:
    u32            mTypeId;
    KinDescription mDescription;
};

// The people's descriptions as 'User' records 1, 2, ... in the family's order; every part a description wears
// must be in the catalogue of bodyparts.txt.
bool SaveDescriptions(const std::string& sources, const NeighborhoodSource& source, NghResFile& file,
                      std::string* problem)
{
    BodyPartsSource catalogue;
    if (!ReadBodyPartsSource(sources, &catalogue, problem))
        return false;
    s16 number = 0;
    for (const NeighborhoodSource::Person& person : source.people) {
        if (person.description.empty())
            continue;
        KinDescription description;
        if (!ReadDescriptionFields(person.description, person.name, &description, problem))
            return false;
        const std::vector<std::string> missing = MissingParts(catalogue, description);
        if (!missing.empty()) {
            *problem = "the description of " + person.name + " wears " + missing[0] + ", which bodyparts.txt lacks";
            return false;
        }
        UserRecordWriter record(person.personId, description);
        if (ReconBlob::SaveAsResource(record, ObjectDatabase::kUserRecordVersion, file, ++number) != 0) {
            *problem = "the description of " + person.name + " was refused by the file's writer";
            return false;
        }
    }
    return true;
}

// One "inventory" line: "object", a type id (hexadecimal) and a count; "fence", "floor" or "wallpaper", the
// record's position in the catalogue (fences: the style) and a count; "walls" and a count. Counts are 1..99;
// one line an entry, at most twelve entries a category.
bool ReadCarried(const std::string& value, NeighborhoodSource* out)
{
    std::vector<std::string> fields;
    std::stringstream split(value);
    for (std::string field; std::getline(split, field, '\t');)
        fields.push_back(field);
    static const std::pair<const char*, s8> kKinds[] = {
        {"object", 0}, {"fence", 2}, {"floor", 3}, {"walls", 4}, {"wallpaper", 5}};
    NeighborhoodSource::Carried carried;
    bool known = false;
    for (const auto& [name, subtype] : kKinds)
        if (!fields.empty() && fields[0] == name) {
            known = true;
            carried.category = subtype == 0 ? Inventory::kCategoryObject : Inventory::kCategoryIngredient;
            carried.subtype = subtype == 0 ? Inventory::kSubtypeAdded : subtype;
        }
    const bool walls = carried.subtype == 4;
    if (!known || fields.size() != (walls ? 2u : 3u))
        return false;
    const bool object = carried.category == Inventory::kCategoryObject;
    long long id = 0xFFFFFFFFll, count = 0;
    if (!walls && !ParseWhole(fields[1], object ? 16 : 10, object ? 1 : 0, 0xFFFFFFFEll, &id))
        return false;
    if (!ParseWhole(fields.back(), 10, 1, InventoryItem::kCountLimit, &count))
        return false;
    carried.id = u32(id);
    carried.count = s32(count);
    s32 inCategory = 0;
    for (const NeighborhoodSource::Carried& other : out->inventory) {
        if (other.category == carried.category && other.subtype == carried.subtype && other.id == carried.id)
            return false;
        inCategory += other.category == carried.category ? 1 : 0;
    }
    if (inCategory >= Inventory::kCategoryLimit)
        return false;
    out->inventory.push_back(carried);
    return true;
}

// Each member of free play's household takes the look and the life of the sample member it copies, where its
// own lines give none.
void CopyFreePlayMembers(NeighborhoodSource* out)
{
    for (NeighborhoodSource::Person& person : out->people) {
        if (person.copyOf == 0)
            continue;
        for (const NeighborhoodSource::Person& model : out->people)
            if (model.copyOf == 0 && model.personId == person.copyOf && person.description.empty())
                person.description = model.description;
        bool ownLife = false;
        for (const NeighborhoodSource::MemberLife& life : out->lives)
            ownLife = ownLife || life.personId == person.personId;
        if (ownLife)
            continue;
        for (size_t i = 0, n = out->lives.size(); i < n; ++i)
            if (out->lives[i].personId == person.copyOf) {
                NeighborhoodSource::MemberLife copy = out->lives[i];
                copy.personId = person.personId;
                out->lives.push_back(copy);
            }
    }
}

} // namespace

std::string HouseLevelName(s32 lot)
{
    char name[16];
    std::snprintf(name, sizeof name, "house %02d", int(lot));
    return name;
}

bool ReadNeighborhoodSource(const std::string& sources, NeighborhoodSource* out, std::string* problem)
{
    const std::string path = sources + "/neighborhood.txt";
    std::ifstream in(path);
    if (!in) {
        *problem = path + ": cannot be read";
        return false;
    }
    *out = NeighborhoodSource();
    std::set<std::string> seen;
    std::string line;
    for (u32 number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        const size_t tab = line.find('\t');
        if (tab == 0 || tab == std::string::npos) {
            *problem = where + "not \"key<tab>value\"";
            return false;
        }
        const std::string key = line.substr(0, tab);
        const std::string value = line.substr(tab + 1);
        if (key == "description") {
            // The person's look and personality, for its 'User' record.
            std::vector<std::string> fields = TabFields(value);
            long long id = 0;
            NeighborhoodSource::Person* person = nullptr;
            if (!fields.empty() && ParseWhole(fields[0], 16, 1, 0xFFFFFFFFll, &id))
                for (NeighborhoodSource::Person& p : out->people)
                    person = p.personId == u32(id) ? &p : person;
            fields.erase(fields.begin(), fields.begin() + (fields.empty() ? 0 : 1));
            KinDescription description;
            std::string why = "names no person given before it, or describes one twice";
            if (!person || !person->description.empty() || fields.empty() ||
                !ReadDescriptionFields(fields, person->name, &description, &why)) {
                *problem = where + "\"description\": " + why;
                return false;
            }
            person->description = fields;
            continue;
        }
        if (key == "inventory") {
            if (!ReadCarried(value, out)) {
                *problem = where + "\"inventory\": not \"KIND<tab>ID<tab>COUNT\" (\"walls<tab>COUNT\"), a kind "
                                   "given twice, or a category past its twelve entries";
                return false;
            }
            continue;
        }
        if (key != "person" && key != "freeplay_person" && key != "intro" && !IsMemberLifeKey(key) &&
            !seen.insert(key).second) {
            *problem = where + "\"" + key + "\" given twice";
            return false;
        }
        long long n = 0;
        bool good = true;
        if (key == "neighbourhood") {
            good = PrintableAscii(value) && value.size() < size_t(Neighborhood::kNameCapacity);
            out->name = value;
        } else if (key == "family") {
            good = PrintableAscii(value) && value.size() <= size_t(FamilyInfo::kNameCapacity);
            out->familyName = value;
        } else if (key == "number") {
            // Family 0 is the default family the game makes itself.
            good = ParseWhole(value, 10, 1, kFamilyNumberMax, &n);
            out->familyNumber = s32(n);
        } else if (key == "lot") {
            good = ParseWhole(value, 10, 1, kLotCount, &n);
            out->lot = s32(n);
        } else if (key == "intro") {
            good = ParseWhole(value, 10, 1, kLotCount, &n);
            out->introHouses.push_back(s32(n));
        } else if (key == "money") {
            good = ParseWhole(value, 10, 0, kFamilyMoneyCap, &n);
            out->money = s32(n);
        } else if (key == "freeplay") {
            // LOT<tab>NUMBER<tab>NAME: a free-play lot and a free-play family's number (20..27).
            const std::vector<std::string> f = TabFields(value);
            long long lot = 0;
            good = f.size() == 3 && ParseWhole(f[0], 10, kFirstFreePlayLot, kLotCount, &lot) &&
                   ParseWhole(f[1], 10, kFirstFreePlayFamily, kLastFreePlayFamily, &n) && PrintableAscii(f[2]) &&
                   !f[2].empty() && f[2].size() <= size_t(FamilyInfo::kNameCapacity);
            out->freePlayLot = good ? s32(lot) : 0;
            out->freePlayNumber = good ? s32(n) : 0;
            out->freePlayName = good ? f[2] : "";
        } else if (key == "freeplay_person") {
            // ID<tab>COPY-OF<tab>NAME: a member of free play's household and the sample member it copies.
            const std::vector<std::string> f = TabFields(value);
            long long copyOf = 0;
            NeighborhoodSource::Person person;
            good = f.size() == 3 && ParseWhole(f[0], 16, 1, 0xFFFFFFFFll, &n) &&
                   ParseWhole(f[1], 16, 1, 0xFFFFFFFFll, &copyOf) && PrintableAscii(f[2]) &&
                   f[2].size() < size_t(Neighbor::kNameCapacity);
            person.personId = u32(n);
            person.copyOf = u32(copyOf);
            person.name = good ? f[2] : "";
            bool copies = false;
            for (const NeighborhoodSource::Person& other : out->people) {
                good = good && other.personId != person.personId;
                copies = copies || (other.copyOf == 0 && other.personId == person.copyOf);
            }
            good = good && copies;
            out->people.push_back(person);
        } else if (key == "person") {
            const size_t gap = value.find('\t');
            NeighborhoodSource::Person person;
            good = gap != std::string::npos && ParseWhole(value.substr(0, gap), 16, 1, 0xFFFFFFFFll, &n);
            person.personId = u32(n);
            person.name = good ? value.substr(gap + 1) : "";
            good = good && PrintableAscii(person.name) && person.name.size() < size_t(Neighbor::kNameCapacity);
            for (const NeighborhoodSource::Person& other : out->people)
                good = good && other.personId != person.personId;
            out->people.push_back(person);
        } else if (IsMemberLifeKey(key)) {
            good = ReadMemberLifeLine(key, value, out);
        } else {
            *problem = where + "unknown key \"" + key + "\"";
            return false;
        }
        if (!good) {
            *problem = where + "the value of \"" + key + "\" is malformed or out of range";
            return false;
        }
    }
    for (const char* key : {"neighbourhood", "family", "number", "lot", "money"})
        if (!seen.count(key)) {
            *problem = path + ": \"" + key + "\" is missing";
            return false;
        }
    if (out->people.empty() || out->people.front().copyOf != 0) {
        *problem = path + ": the family has no \"person\"";
        return false;
    }
    bool freePlayMembers = false;
    for (const NeighborhoodSource::Person& person : out->people)
        freePlayMembers = freePlayMembers || person.copyOf != 0;
    if (freePlayMembers != (out->freePlayLot != 0)) {
        *problem = path + ": \"freeplay\" and \"freeplay_person\" come together";
        return false;
    }
    if (!CheckMemberLives(*out, problem))
        return false;
    CopyFreePlayMembers(out);
    return true;
}

u8 HouseSource::GroundFloor(s32 x, s32 y) const
{
    for (const Room& room : rooms)
        if (x >= room.x0 && x <= room.x1 && y >= room.y0 && y <= room.y1)
            return 0;
    u8 floor = 0;
    for (const Ground& ground : grounds)
        if (x >= ground.x0 && x <= ground.x1 && y >= ground.y0 && y <= ground.y1)
            floor = ground.floor;
    return floor;
}

bool ReadHouseSource(const std::string& sources, HouseSource* out, std::string* problem)
{
    const std::string path = sources + "/house.txt";
    *out = HouseSource();
    const bool read = ReadSourceFields(path, problem, [&](const auto& fields, const std::string& where) {
        long long v[6] = {};
        if (fields[0] == "opening")
            return true;   // a door or window's place (sample_openings.h)
        if (fields[0] == "lot") {
            if (out->width != 0 || fields.size() != 3 ||
                !ParseWhole(fields[1], 10, RoomManager::kMinDimension, RoomManager::kMaxDimension, &v[0]) ||
                !ParseWhole(fields[2], 10, RoomManager::kMinDimension, RoomManager::kMaxDimension, &v[1])) {
                *problem = where + "not one \"lot WIDTH HEIGHT\" (8..64 each)";
                return false;
            }
            out->width = s32(v[0]);
            out->height = s32(v[1]);
            return true;
        }
        if (fields[0] == "ground") {
            bool fits = fields.size() == 6 && out->width != 0;
            for (size_t i = 0; fits && i < 4; ++i)
                fits = ParseWhole(fields[i + 1], 10, 1, (i % 2 == 0 ? out->width : out->height) - 2, &v[i]);
            if (!fits || !ParseWhole(fields[5], 10, 1, 254, &v[4]) || v[0] > v[2] || v[1] > v[3]) {
                *problem = where + "not \"ground X0 Y0 X1 Y1 FLOOR\" inside the lot after its \"lot\" line";
                return false;
            }
            out->grounds.push_back({s32(v[0]), s32(v[1]), s32(v[2]), s32(v[3]), u8(v[4])});
            return true;
        }
        bool good = fields[0] == "room" && fields.size() == 7 && out->width != 0;
        for (size_t i = 0; good && i < 4; ++i)
            good = ParseWhole(fields[i + 1], 10, 1, (i % 2 == 0 ? out->width : out->height) - 2, &v[i]);
        good = good && ParseWhole(fields[5], 10, 1, 254, &v[4]) && ParseWhole(fields[6], 10, 1, 254, &v[5]) &&
               v[0] <= v[2] && v[1] <= v[3];
        if (!good) {
            *problem = where + "not \"room X0 Y0 X1 Y1 FLOOR WALL\" inside the lot after its \"lot\" line";
            return false;
        }
        out->rooms.push_back({s32(v[0]), s32(v[1]), s32(v[2]), s32(v[3]), u8(v[4]), u8(v[5])});
        return true;
    });
    if (read && out->width == 0) {
        *problem = path + ": \"lot\" is missing";
        return false;
    }
    return read;
}

Bytes DefaultNeighborhood(const std::string& sources, std::string* problem)
{
    NeighborhoodSource source;
    if (!ReadNeighborhoodSource(sources, &source, problem))
        return {};
    std::vector<ObjectSource> objects;
    if (!ReadObjectSources(sources, &objects, problem))
        return {};
    HouseSource layout;
    if (!ReadHouseSource(sources, &layout, problem))
        return {};
    LotSource lot;
    std::vector<OpeningObject> openings;
    if (!ReadLotSource(sources, &lot, problem) ||
        !ReadOpeningObjects(sources, layout, lot, objects, &openings, problem))
        return {};
    // The house holds the objects that stand in it; the others only the catalogue offers. The want and fear
    // object (wants.txt's texts) stands with them, out of sight.
    std::vector<ObjectSource> inHouse;
    std::copy_if(objects.begin(), objects.end(), std::back_inserter(inHouse),
                 [](const ObjectSource& object) { return object.inHouse; });
    inHouse.push_back(WantFearObjectPlacement());
    for (const ObjectSource& object : inHouse)
        if (object.x >= layout.width - 1 || object.y >= layout.height - 1) {
            *problem = "the object \"" + object.name + "\" stands off the lot";
            return {};
        }

    // The records, as the game keeps them: neighbour ids count from 1 in the family's order.
    Neighborhood neighborhood;
    const std::u16string townName = Wide(source.name);
    neighborhood.SetName(townName.c_str());
    // A family that carries things is a player household's record: only that kind keeps an inventory. Free
    // play's household is made the same way, with its own members (the persons after the sample family's).
    s16 id = 0;
    const auto makeFamily = [&](s32 number, s32 creationOrder, const std::string& name, s32 lot, bool freePlay) {
        Family* family = source.inventory.empty() ? new Family() : new CakProgress();
        for (const NeighborhoodSource::Carried& carried : source.inventory) {
            if (carried.category == Inventory::kCategoryObject)
                family->GetInventory()->AddById(carried.id, carried.count);
            else
                family->GetInventory()->AddIngredient(carried.subtype, carried.id, carried.count);
        }
        family->SetNumber(number);
        family->SetCreationOrder(creationOrder);
        family->SetNameString(RefWString(Wide(name).c_str()));
        family->SetLot(lot);
        family->SetMoney(source.money);
        // Moved onto its lot and not set up yet: the house holds no person objects, so the game makes the
        // members' persons as it loads the house for the family.
        family->SetFlags(Family::kFlagMovedIn);
        // The houses whose arrival shot is still to come: the sample family's alone (free play plays none).
        if (UnlockRegistry* flags = family->GetTable(); flags && !freePlay)
            for (s32 house : source.introHouses)
                flags->SetNew(InGameMode::kIntroPendingKind, house, 1);
        for (const NeighborhoodSource::Person& person : source.people) {
            if ((person.copyOf != 0) != freePlay)
                continue;
            Neighbor* neighbor = new Neighbor();
            neighbor->SetId(++id);
            neighbor->SetPersonId(person.personId);
            neighbor->SetName(person.name.c_str());
            // The person data is stored only under a data version; of it the sample sets the family.
            neighbor->SetDataVersion(Neighbor::kDataVersion);
            neighbor->SetPersonData(Neighbor::kFieldFamily, s16(number));
            ApplyMemberTraits(source, person.personId, neighbor);
            neighborhood.SetNeighborSlot(id, neighbor);
            family->AddMember(person.personId);
        }
        neighborhood.AppendFamily(family);
    };
    makeFamily(source.familyNumber, 1, source.familyName, source.lot, false);
    // Made before the sample family (creation order 0): the neighbourhood lists it after that family, so that
    // a player's first selection on the sample lot, which walks the families from the first, is as before.
    if (source.freePlayLot != 0)
        makeFamily(source.freePlayNumber, 0, source.freePlayName, source.freePlayLot, true);

    // The neighbourhood's writer fills the file object's part-1 lists ('NGBH', 'NBRS', 'FAMI').
    NghResFile file;
    if (neighborhood.Save(file, kNeighborhoodSaveVersion) != 0) {
        *problem = "the neighbourhood's writer refused the records";
        return {};
    }
    if (!SaveDescriptions(sources, source, file, problem))
        return {};
    file.SetCurrentHouse(u32(source.lot));
    const std::vector<nghtest::Chunk> house = HouseChunks(layout, inHouse, openings, file, problem);
    if (house.empty())
        return {};
    // Free play's household lives in a copy of the house, on its own lot.
    std::vector<nghtest::Chunk> freePlayHouse;
    if (source.freePlayLot != 0) {
        file.SetCurrentHouse(u32(source.freePlayLot));
        freePlayHouse = HouseChunks(layout, inHouse, openings, file, problem);
        if (freePlayHouse.empty())
            return {};
        file.SetCurrentHouse(u32(source.lot));
    }
    std::vector<nghtest::Chunk> part1;
    for (u32 type : {kNeighborhoodTypeId, kNeighborsTypeId, kFamilyTypeId, MakeResType("User")})
        for (const nghtest::Chunk& chunk : ChunksOf(file, type))
            part1.push_back(chunk);

    // Part 0 holds 33 entries by position: the type attributes, then each house's globals and summary.
    // The houses' globals and summaries are empty (the game starts them afresh), as are the pictures; of the
    // sixteen house blocks only the families' hold anything: their objects.
    std::vector<nghtest::Chunk> part0{{MakeResType("TATT"), 1, {}}};
    for (u16 house = 1; house <= kNghHouseCount; ++house) {
        part0.push_back({MakeResType("SIMI"), 1, {}});
        part0.push_back({MakeResType("HOUS"), 1, {}});
    }
    nghtest::Image image;
    image.header = Bytes(kNghHeaderEntrySize, 0);
    image.marker = Bytes(kNghMarkerSize, 0);
    image.part0 = nghtest::Block(kNghPart0Block, part0, nghtest::Order::Little);
    image.part1 = nghtest::Block(kNghPart1Block, part1, nghtest::Order::Little);
    for (u32 slot = 1; slot <= kNghThumbnailCount; ++slot)
        image.thumbnails.push_back(nghtest::EmptyThumbnail(nghtest::Order::Little));
    for (s32 lot = 1; lot <= s32(kNghHouseCount); ++lot)
        image.houses.push_back(
            nghtest::Block(kNghHouseBlock,
                           lot == source.lot           ? house
                           : lot == source.freePlayLot ? freePlayHouse
                                                       : std::vector<nghtest::Chunk>{},
                           nghtest::Order::Little));
    if (image.part0.size() > kNghPart0Size || image.part1.size() > kNghPart1Size) {
        *problem = "the neighbourhood does not fit its blocks";
        return {};
    }
    return image.Write();
}

} // namespace sampledisc
