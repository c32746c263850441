// The default neighbourhood file on the disc, and a whole lot played from it: a whole file laid out as the
// disc holds it, its blocks (part 0, part 1, a thumbnail and two houses) from the input, read by the file
// object (NghResFile::ReadFromFile), copied into the save cache (CopyDefaultNghToCache, which unpacks and
// packs every house), the houses' contents unpacked again from the disc and from the cache; then lot 1
// loaded from the file as the game loads a lot (Neighborhood::LoadHouse: the neighbourhood's record, user
// types, neighbours and families, then the house's globals, its record, the room manager's arrays, the
// objects and their finishing) over the object database of fuzz_lot.h and the house services of
// house_world.h, and the simulation ticked (WorldGlobals::WorldTick, each object's tick bounded by the node
// limit, lowered to 500 nodes).
//
// Whatever the blocks hold, a file that reads has the neighbourhood's family 0 once it is loaded, and every
// tick ends.
//
// Input: six parts (fuzz::Split): u8 options (bit 0: the old layout, version 7; bits 1 to 7: the ticks run,
// 100 + 4 a step, fewer where the lot's persons could cost too much: TicksWithinBudget), part 0, part 1,
// thumbnail 1, house 1 and house 2 (each a block as the file stores it, little-endian); the other thumbnails
// are empty and houses 3 to 16 are the file tests' own.
#include <algorithm>
#include <vector>

#include "../../tests/game/support/house_world.h"
#include "../../tests/game/support/ngh_builders.h"
#include "../../tests/game/support/recon_bytes.h"
#include "fuzz_lot.h"
#include "simulator/core/nghresfile.h"
#include "simulator/core/nghsavecache.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/worldmanager.h"

namespace {

using nghtest::Order;
using nghtest::Tag;

constexpr const char* kName = "DEFAULT.NGH";

constexpr s32 kNodeLimit = 500;   // the node limit of one object's tick (the game's option, lowered)
constexpr s32 kLot = 1;

// A person whose tree fails restarts, and a restart that finds no free tile near the person tries every tile
// of the lot twice (in the person's room, then anywhere): on a lot with no floor to stand on, a person that
// fails every tick costs two whole-lot searches a tick. The ticks run are bounded by that cost, so that one
// input stays within a second or two (with at least kMinTicks ticks, so the simulation still gets going).
constexpr u64 kTilesTriedBudget = 250'000;
constexpr u32 kMinTicks = 20;

u32 TicksWithinBudget(u32 wanted)
{
    const u64 persons = gObjectModule ? u64(std::max<s32>(gObjectModule->PersonCount(), 1)) : 1;
    const u64 area = gRoomManager ? u64(std::max<s32>(gRoomManager->GetWidth() * gRoomManager->GetHeight(), 1)) : 1;
    const u64 affordable = kTilesTriedBudget / (persons * 2 * area);
    return u32(std::min<u64>(wanted, std::max<u64>(affordable, kMinTicks)));
}

void SetUp()
{
    // The drive lists the disc's files when it is first used (the loader's start): the file is there before.
    fuzz::PutDiscFile(kName, nullptr, 0);
    fuzz::LotSetUp();
    number_prims_per_tick_before_error = kNodeLimit;
}

// The lot's private trees: the world's own and two that the seeds' objects run (an expression and a random
// number in turn, and an idle on an argument).
std::vector<treetest::Tree> LotTrees()
{
    using treetest::Node;
    using treetest::Tree;
    std::vector<Tree> trees = optest::WorldTrees();
    const auto pair = [](u8 high, u8 low) { return s16(u16(high) << 8 | low); };
    trees.push_back(Tree(4100, {Node(2, 1, 1, 0, 5, pair(0, 5), pair(25, 7)), Node(8, 0, 0, 0, 10, 0x0700)}));
    trees.push_back(Tree(4101, {Node(0, 0, 0, 1)}).Arguments(1));
    return trees;
}

// The house services of a lot being played, over a fuzz::Lot: the neighbourhood and the world manager
// (house_world.h), the file as the game's, the globals and the room manager; each published while alive.
class House {
public:
    explicit House(NghResFile& file)
    {
        services.Enter(neighborhood);
        houseworld::EnterHouseFile(file);
        globals.Init();
        gWorldGlobals = &globals;
        gRoomManager = &rooms;
    }
    ~House()
    {
        gRoomManager = nullptr;
        houseworld::LeaveHouseFile();
        services.Leave();
    }
    House(const House&) = delete;
    House& operator=(const House&) = delete;

    Neighborhood                     neighborhood;
    houseworld::NeighborhoodServices services;
    WorldGlobals                     globals;
    RoomManager                      rooms;
};

void Input(const u8* data, size_t size)
{
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data, size, 6);
    const u8 options = parts[0].empty() ? 0 : parts[0][0];
    // The rest of the file (the other thumbnails, empty, and houses 3 to 16) as the file tests' default.
    static const nghtest::Image kDefaults[2] = {nghtest::DefaultImage(Order::Little, 8, 1),
                                                nghtest::DefaultImage(Order::Little, 7, 1)};
    nghtest::Image image = kDefaults[options & 1];
    image.part0 = parts[1];
    image.part1 = parts[2];
    image.thumbnails[0] = parts[3];
    image.houses[0] = parts[4];
    image.houses[1] = parts[5];
    const fuzz::Bytes file = image.Write();
    fuzz::PutDiscFile(kName, file.data(), file.size());

    static const fuzz::Bytes kTrees[3] = {treetest::TreeSetImage(LotTrees()), {}, {}};
    fuzz::Lot lot(kTrees);
    NghResFile ngh;
    NghResFile::ResetPart1Checksums();
    if (ngh.ReadFromFile(kName) != 0)
        return;
    for (u32 house : {1u, 2u, 16u})
        ngh.LoadHouseContents(house);
    if (CopyDefaultNghToCache(ngh, kName) == 1)
        for (u32 house : {1u, 2u}) {
            ngh.ClearHouseContents(house);
            ngh.LoadHouseContents(house);
        }

    House house(ngh);
    const s32 loaded = house.neighborhood.LoadHouse(ngh, kLot, 0);
    if (!house.neighborhood.GetFamilyByNumber(0))
        fuzz::Fail("a loaded neighbourhood has no family 0");
    if (loaded != 0)
        return;
    // Play starts: the clock runs (the globals' mode and pause bits otherwise are the house's own).
    house.globals.Resume();
    const u32 ticks = TicksWithinBudget(100 + 4 * u32(options >> 1));
    for (u32 tick = 0; tick < ticks; ++tick)
        house.globals.WorldTick();
}

// ---- seeds -------------------------------------------------------------------------------------------------

fuzz::Bytes Blob(u32 typeId, u32 version, const fuzz::Bytes& record)
{
    recontest::LE out;
    out.u32v(0).u32v(version).u32v(typeId).raw(record);
    return out.bytes;
}

fuzz::Bytes NeighborhoodRecord()
{
    recontest::LE out;
    for (s32 i = 0; i < kNeighborhoodValueCount; ++i)
        out.u16v(u16(i * 3));
    out.wide(u"Pleasantview");
    out.u16v(5);
    return out.bytes;
}

fuzz::Bytes FamilyRecord(u32 count, const char16_t* name, s32 lot)
{
    recontest::LE out;
    out.u32v(u32(lot)).u32v(3).u32v(20000).u32v(500).u32v(2).u32v(5).u32v(count);
    for (u32 i = 0; i < count; ++i)
        out.u32v(0x1000 + i);
    out.wide(name);
    return out.bytes;
}

// Every chunk of those types in the file's current lists, in their order.
std::vector<nghtest::Chunk> Chunks(NghResFile& file, const std::vector<u32>& types)
{
    std::vector<nghtest::Chunk> chunks;
    for (u32 type : types)
        for (s32 position = 1; position <= s32(file.CountResources(type)); ++position) {   // counted from 1
            ResourceBlob* blob = file.GetResourceAt(type, position, nullptr);
            s16 id = 0;
            if (blob && file.GetResourceId(blob, id) == kResFileOk)
                chunks.push_back({type, u16(id), fuzz::Bytes(blob->data, blob->data + blob->size)});
        }
    return chunks;
}

// A lot in play saved as the game saves it: the fuzz lot's five objects (the person a neighbour of the family
// living on lot 1, three objects running trees), a few floors, walls and room flags, the house's name and a
// clock; answers part 0, part 1 and house 1's block as the disc stores them.
struct SavedLot {
    fuzz::Bytes part0, part1, house;
};

SavedLot SaveLot(u32 version)
{
    static const fuzz::Bytes kTrees[3] = {treetest::TreeSetImage(LotTrees()), {}, {}};
    fuzz::Lot lot(kTrees);
    NghResFile ngh;
    SavedLot saved;
    {
        House house(ngh);
        WorldObjectImpl* person = lot.objects[0];
        Neighbor* neighbor = house.neighborhood.AddNeighborForType(person->GetObjectType());
        if (neighbor) {
            person->SetNeighborId(neighbor->GetId());
            if (Family* family = house.neighborhood.CreateFamily()) {
                family->SetLot(kLot);
                family->SetMoney(2500);
                family->AddMember(u32(neighbor->GetId()));
                house.neighborhood.SortFamilies();
            }
        }
        const s16 argument[1] = {3};
        person->PushTree(lot.Source(), argument, 4101);
        lot.objects[1]->PushTree(lot.Source(), nullptr, 4100);
        lot.objects[2]->PushTree(lot.Source(), nullptr, 4100);
        for (s32 x = 2; x < 6; ++x)
            for (s32 y = 2; y < 5; ++y) {
                house.rooms.SetFloor(TileLocation(x, y, 1), u8(1 + x));
                house.rooms.SetTileFlags(TileLocation(x, y, 1), u8(y == 2 ? RoomManager::kTileOutdoors : 0));
            }
        TileWalls walls;   // a wall of kind 3 on the tile's x-1 edge and one of kind 5 on its y-1 edge
        walls.AddEdge(TileWalls::kEdge1);
        walls.SetEdgePattern(3, TileWalls::kEdge1);
        walls.AddEdge(TileWalls::kEdge2);
        walls.SetEdgePattern(5, TileWalls::kEdge2);
        house.rooms.SetTileWalls(TileLocation(2, 2, 1), walls);
        house.services.manager->SetHouseName(RefString("Lot one"));
        house.globals.SetGlobal(kGlobalHour, 8);
        house.globals.SetMode(1);   // live mode: every scheduled object runs
        house.globals.Resume();
        house.globals.SetFunds(2500);

        ngh.SetCurrentHouse(u32(kLot));
        house.neighborhood.SaveHouse(ngh);
        std::vector<nghtest::Chunk> part0 = nghtest::Part0Chunks();
        for (const nghtest::Chunk& chunk : Chunks(ngh, {Tag("TATT")}))
            part0[0] = chunk;
        for (const nghtest::Chunk& chunk : Chunks(ngh, {Tag("SIMI")}))
            part0[1] = chunk;
        for (const nghtest::Chunk& chunk : Chunks(ngh, {Tag("HOUS")}))
            part0[2] = chunk;
        saved.part0 = nghtest::Block(0, part0, Order::Little, version);
        saved.part1 = nghtest::Block(1, Chunks(ngh, {Tag("NGBH"), Tag("NBRS"), Tag("FAMI"), Tag("User")}),
                                     Order::Little, version);
        saved.house = nghtest::Block(3, Chunks(ngh, {Tag("Arry"), Tag("objt"), Tag("ObjM"), Tag("DUMP")}),
                                     Order::Little, version);
    }
    return saved;
}

fuzz::Bytes Concat(fuzz::Bytes first, const fuzz::Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

void Seeds(const fuzz::Seeds& out)
{
    // The file tests' neighbourhood with records that load: a neighbourhood, two families and the pattern
    // chunks of the other kinds.
    std::vector<nghtest::Chunk> part1 = {
        {Tag("NGBH"), 1, Blob(kNeighborhoodTypeId, 97, NeighborhoodRecord())},
        {Tag("FAMI"), 3, Blob(kFamilyTypeId, kFamilyRecordVersion, FamilyRecord(2, u"Goth", 1))},
        {Tag("FAMI"), 1, Blob(kFamilyTypeId, kFamilyRecordVersion, FamilyRecord(0, u"Newbie", 0))},
        // The player's family record: the family, its inventory and its progress, chunk id 2 | 0x4000.
        {Tag("FAMI"), 2 | 0x4000,
         Blob(kFamilyTypeId, kFamilyRecordVersion,
              Concat(FamilyRecord(1, u"Player", 0), recontest::ProgressRecordTail()))},
        {Tag("NBRS"), 1, nghtest::Pattern(301, 2)},
        {Tag("User"), 0, nghtest::Pattern(10, 5)}};
    // The lot in play needs the world: the sets, the loader and the tick's node limit.
    SetUp();
    for (u32 version : {8u, 7u}) {
        const nghtest::Image image = nghtest::DefaultImage(Order::Little, version, 1);
        const fuzz::Bytes options = {u8(version == 7 ? 1 : 0)};
        const fuzz::Bytes own = nghtest::Block(1, part1, Order::Little, version);
        const std::string suffix = version == 7 ? "-old" : "";
        out.Add("patterns" + suffix, fuzz::Join({options, image.part0, image.part1, image.thumbnails[0],
                                                 image.houses[0], image.houses[1]}));
        out.Add("families" + suffix,
                fuzz::Join({options, image.part0, own, image.thumbnails[0], image.houses[0], image.houses[1]}));
        const SavedLot lot = SaveLot(version);
        out.Add("lot" + suffix,
                fuzz::Join({options, lot.part0, lot.part1, image.thumbnails[0], lot.house, image.houses[1]}));
        const fuzz::Bytes longer = {u8(options[0] | 0xFE)};
        out.Add("lot-long" + suffix,
                fuzz::Join({longer, lot.part0, lot.part1, image.thumbnails[0], lot.house, image.houses[1]}));
    }
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds, true};
