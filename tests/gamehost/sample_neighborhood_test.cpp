// The sample disc's default neighbourhood file read back through the game's own readers: the neighbourhood
// file object takes its parts and houses, the neighbourhood, neighbour and family records read the family of
// the readable source with its people and lot; copies cut short or with bytes flipped are refused; and a
// source the generator cannot honour is refused with the line that is wrong.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "heap_test_support.h"
#include "lot/arrayhooks.h"
#include "modes/ingamemode.h"
#include "resource/e_resourceloader.h"
#include "sample_disc_support.h"
#include "sample_lot.h"
#include "sample_neighborhood.h"
#include "sample_openings.h"
#include "simulator/core/nghlayout.h"
#include "simulator/core/nghresfile.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/tilewalls.h"
#include "household/inventory.h"
#include "simulator/world/cakprogress.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "sample_object_models.h"
#include "sample_object_shapes.h"
#include "sample_objects.h"
#include "simulator/people/motives.h"
#include "stream_test_support.h"
#include "tree_paths.h"

namespace sample_neighborhood_test {

using sampledisc::Bytes;
using sampledisc::kDefaultNeighborhoodFile;
using sampledisc::NeighborhoodSource;

// Widens character by character, which is right for ASCII alone: a letter stored as two UTF-8
// bytes would come out as two units and match nothing.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A little-endian word of the disc file.
u32 Word(const Bytes& file, size_t at)
{
    // Built byte by byte, so the result depends neither on the host's byte order nor on alignment:
    // 10 27 00 00 gives 0x2710, or 10000. Each byte is made a u32 before its shift, which keeps a
    // top byte of 0x80 or more out of an int's sign bit.
    return u32(file.at(at)) | u32(file.at(at + 1)) << 8 | u32(file.at(at + 2)) << 16 | u32(file.at(at + 3)) << 24;
}

// Holds the two sides the tests compare: the bytes of the built file and the readable source it
// was made from. SetUp loads both but starts no loader. A test picks the bytes the game is to see
// and passes them to Put, which starts it.
class SampleNeighborhood : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 2u << 20);
        stored = sampletest::ReadFile(treepaths::SampleDisc() + "/" + kDefaultNeighborhoodFile);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests may take
        // both the bytes and the source as present.
        ASSERT_FALSE(stored.empty()) << "no " << kDefaultNeighborhoodFile << " on the sample disc";
        std::string problem;
        ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(treepaths::SampleDiscSources(), &source, &problem)) << problem;
    }

    // The loader may already be stopped: the damage test stops it after each copy, and a SetUp
    // that failed never came to start it. Hence the question before the stop.
    void TearDown() override
    {
        if (gResourceLoader->IsRunning())
            gResourceLoader->Stop();
    }

    // The bytes as the disc file the game reads (the loader reads the scratch disc from now on).
    void Put(const Bytes& bytes)
    {
        // The file is in place before the loader starts. A loader still running from an earlier
        // Put must be stopped by the caller first, as the damage test does at the end of each
        // pass.
        disc.Put(kDefaultNeighborhoodFile, bytes);
        ASSERT_TRUE(gResourceLoader->Start());
    }

    // Kept unchanged by the tests; the damage test works on copies.
    Bytes                   stored;
    NeighborhoodSource      source;
    streamtest::ScratchDisc disc;
};

TEST_F(SampleNeighborhood, TheFileReadsBackWithTheFamilyItsPeopleAndItsLot)
{
    // The sample family's members first, then free play's household's, each copying one of them.
    std::vector<u32> members, freePlayMembers;
    // A copyOf of 0 marks a member of the sample family; any other value is the person id of the
    // member that is copied. The conditional picks the vector itself, so push_back lands in the
    // right list, in source order.
    for (const NeighborhoodSource::Person& person : source.people)
        (person.copyOf == 0 ? members : freePlayMembers).push_back(person.personId);
    ASSERT_EQ(members.size(), 2u) << "the sample family is two people";
    ASSERT_EQ(freePlayMembers.size(), 2u) << "free play's household, two for a two-player game";
    Put(stored);
    NghResFile file;
    ASSERT_EQ(file.ReadFromFile(kDefaultNeighborhoodFile), 0);
    EXPECT_TRUE(file.IsFromDisc());

    Neighborhood neighborhood;
    u32 version = 0;
    // Success is 0 here, as it is for ReadFromFile and LoadNeighbors, while the house and
    // household loads further down report success as 1. The version is an output and is compared
    // separately.
    ASSERT_EQ(ReconBlob::LoadFromResource(neighborhood, file, kNeighborhoodChunkId, &version), 0);
    EXPECT_EQ(version, kNeighborhoodSaveVersion);
    EXPECT_EQ(std::u16string(neighborhood.GetName().CStr()), Wide(source.name));

    ASSERT_EQ(neighborhood.LoadNeighbors(file), 0);
    // Fatal, because the loop below asks for one neighbour per source entry. The free-play members
    // count as well, so for the sample this is four slots.
    ASSERT_EQ(neighborhood.GetNeighborSlotCount(), s32(source.people.size()));
    for (size_t i = 0; i < source.people.size(); ++i) {
        SCOPED_TRACE(source.people[i].name);
        // Neighbour ids start at 1 and follow the order of the source: entry 0 is neighbour 1,
        // entry 3 is neighbour 4.
        const Neighbor* neighbor = neighborhood.GetNeighborById(s32(i + 1));
        ASSERT_NE(neighbor, nullptr);
        EXPECT_EQ(neighbor->GetPersonId(), source.people[i].personId);
        EXPECT_EQ(std::string(neighbor->GetName()), source.people[i].name);
        // The person's family field has to agree with the household the source puts it in, so a
        // copied member carries free play's number and not that of the family it was copied from.
        EXPECT_EQ(neighbor->GetPersonData(Neighbor::kFieldFamily),
                  source.people[i].copyOf == 0 ? source.familyNumber : source.freePlayNumber);
        // Its personality ("traits"), which the game copies onto the person.
        for (const NeighborhoodSource::MemberLife& life : source.lives) {
            // Lives are matched by person id and not by position, since the source may leave a
            // person without one. For such a person the loop finds no match and checks nothing.
            if (life.personId != source.people[i].personId)
                continue;
            // Six traits lie in person data fields 2 to 7, so field 2 is compared with traits[0]
            // and field 7 with traits[5].
            for (s32 field = 2; field <= 7; ++field) {
                EXPECT_EQ(neighbor->GetPersonData(field), life.traits[field - 2]) << field;
            }
            // Its career and skills.
            for (const auto& [field, value] : life.fields)
                EXPECT_EQ(neighbor->GetPersonData(s32(field)), value) << field;
        }
    }
    // Field 3 is the second trait. If both people had the same value there, a mix-up of their
    // records could go unseen in that field.
    EXPECT_NE(neighborhood.GetNeighborById(1)->GetPersonData(3), neighborhood.GetNeighborById(2)->GetPersonData(3))
        << "the two people are not alike";

    EXPECT_EQ(file.CountResources(kFamilyTypeId), 2) << "the sample family and free play's household";
    // The family carries things, so it is stored as a player household's record (the chunk id with the
    // progress bit, which the neighbourhood's loader reads as one); its inventory holds the source's entries in
    // file order.
    EXPECT_EQ(Family().Load(file, source.familyNumber), 0) << "stored as a plain family record";
    ASSERT_FALSE(source.inventory.empty());
    CakProgress family;
    ASSERT_EQ(family.Load(file, source.familyNumber), 1);
    const Inventory* inventory = family.GetInventory();
    // Fatal, so that the slots asked for below all exist. Equal counts also rule out an extra item
    // behind the ones the source lists.
    ASSERT_EQ(inventory->CountItems(), s32(source.inventory.size()));
    for (size_t i = 0; i < source.inventory.size(); ++i) {
        SCOPED_TRACE(i);
        const InventoryItem* item = inventory->GetSlot(s32(i));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetCategory(), source.inventory[i].category);
        EXPECT_EQ(item->GetSubtype(), source.inventory[i].subtype);
        EXPECT_EQ(item->GetId(), source.inventory[i].id);
        EXPECT_EQ(item->GetCount(), source.inventory[i].count);
    }
    // What the sample promises the handheld's inventory: three objects, a pack of walls and one of floor.
    EXPECT_EQ(inventory->CountCategory(Inventory::kCategoryObject), 3);
    EXPECT_NE(inventory->FindBySubtypeAndId(4, 0xFFFFFFFFu), nullptr) << "no walls";
    EXPECT_EQ(inventory->CountCategory(Inventory::kCategoryIngredient), 2);
    EXPECT_EQ(family.GetNumber(), source.familyNumber);
    EXPECT_EQ(family.GetLot(), source.lot);
    EXPECT_EQ(family.GetMoney(), source.money);
    EXPECT_EQ(std::u16string(family.GetNameString().CStr()), Wide(source.familyName));
    // Members are read through pointers below, so the count must agree before the first is
    // followed.
    ASSERT_EQ(family.GetMemberCount(), s32(members.size()));
    for (size_t i = 0; i < members.size(); ++i)
        EXPECT_EQ(*family.GetMemberAt(s32(i)), members[i]);
    // The houses whose arrival shot the family has still to see ("intro"): pending in its flag table, which
    // the arrival camera reads and clears; no other house is.
    ASSERT_FALSE(source.introHouses.empty()) << "the sample house's arrival is to be seen";
    // All houses are walked, not just those listed, so a flag set for a house without an "intro"
    // line fails as surely as a missing one.
    for (s32 house = 1; house <= s32(NghResFile::kHouseCount); ++house) {
        const bool pending = std::find(source.introHouses.begin(), source.introHouses.end(), house) !=
                             source.introHouses.end();
        EXPECT_EQ(family.GetTable()->IsNew(InGameMode::kIntroPendingKind, house), pending ? 1u : 0u) << house;
    }

    // Free play's household: a free-play family on a free-play lot (the free-play screen offers no other), with
    // the sample family's funds and things.
    EXPECT_GE(source.freePlayLot, 13);
    EXPECT_LE(source.freePlayLot, 16);
    EXPECT_GE(source.freePlayNumber, 20);
    EXPECT_LE(source.freePlayNumber, 27);
    CakProgress freePlay;
    // Like the sample family, this household carries things and is stored as a player household's
    // record, so it too is loaded through CakProgress and answers 1.
    ASSERT_EQ(freePlay.Load(file, source.freePlayNumber), 1);
    EXPECT_EQ(freePlay.GetLot(), source.freePlayLot);
    EXPECT_EQ(freePlay.GetMoney(), source.money);
    EXPECT_EQ(freePlay.GetInventory()->CountItems(), s32(source.inventory.size()));
    EXPECT_EQ(std::u16string(freePlay.GetNameString().CStr()), Wide(source.freePlayName));
    // A single bit is tested, so other flags may be set beside it without failing the check.
    EXPECT_NE(freePlay.GetFlags() & Family::kFlagMovedIn, 0u) << "its people are made as its house loads";
    // The ids compared below are those of the copies, not of the members they copy: the two
    // households share looks and lives but no person id.
    ASSERT_EQ(freePlay.GetMemberCount(), s32(freePlayMembers.size()));
    for (size_t i = 0; i < freePlayMembers.size(); ++i)
        EXPECT_EQ(*freePlay.GetMemberAt(s32(i)), freePlayMembers[i]);
    // Listed after the sample family: a player's first selection on the sample lot walks the families from
    // the first.
    EXPECT_LT(freePlay.GetCreationOrder(), family.GetCreationOrder());

    // The houses stay on the disc until asked for; every one reads, and only the families' hold anything.
    for (u32 house = 1; house <= NghResFile::kHouseCount; ++house) {
        SCOPED_TRACE(house);
        // The load answers 1 for an empty house as well, so the result alone does not tell whether
        // a house holds anything. That is what the next check asks, and it must be true for the
        // two households' lots and false for the other houses.
        EXPECT_EQ(file.LoadHouseContents(house), 1);
        EXPECT_EQ(file.IsHouseLoaded(house), s32(house) == source.lot || s32(house) == source.freePlayLot);
    }
}

// The family's house read back through the game's room manager: the lot's grid of house.txt, each room's tiles
// floored, walls round each room's edge and none inside it or outside every room; and the objects' type index
// and save are there for the object module (the game's run on the lot loads them: game_test.cpp).
TEST_F(SampleNeighborhood, TheFamilysHouseHasTheRoomsOfTheSourceAndItsObjects)
{
    sampledisc::HouseSource house;
    std::vector<sampledisc::ObjectSource> objects;
    std::string problem;
    // The expected side comes from the readable sources, parsed afresh, so the test follows an
    // edited house.txt or objects.txt without a change here.
    ASSERT_TRUE(sampledisc::ReadHouseSource(treepaths::SampleDiscSources(), &house, &problem)) << problem;
    ASSERT_TRUE(sampledisc::ReadObjectSources(treepaths::SampleDiscSources(), &objects, &problem)) << problem;
    ASSERT_FALSE(house.rooms.empty());
    Put(stored);
    NghResFile file;
    ASSERT_EQ(file.ReadFromFile(kDefaultNeighborhoodFile), 0);
    // LoadArrays below is given the file but no house number, so the lot's house is loaded and
    // made the current one first.
    ASSERT_EQ(file.LoadHouseContents(u32(source.lot)), 1);
    file.SetCurrentHouse(u32(source.lot));

    InstallArrayAllocator();
    RoomManager rooms;
    ASSERT_EQ(rooms.LoadArrays(file, 0), 0);
    EXPECT_EQ(rooms.GetWidth(), house.width);
    EXPECT_EQ(rooms.GetHeight(), house.height);
    // Finds the room holding a tile, with both corners counted in, or null for a tile outdoors.
    // The pointers lead into house.rooms and serve as the rooms' identities below, so the list
    // must not change while they are in use.
    auto roomOf = [&house](s32 x, s32 y) -> const sampledisc::HouseSource::Room* {
        for (const auto& room : house.rooms)
            if (x >= room.x0 && x <= room.x1 && y >= room.y0 && y <= room.y1)
                return &room;
        return nullptr;
    };
    for (s32 x = 0; x < house.width; ++x)
        for (s32 y = 0; y < house.height; ++y) {
            SCOPED_TRACE(testing::Message() << "tile " << x << ", " << y);
            const TileLocation tile(x, y, 1);
            const auto* room = roomOf(x, y);
            // Indoors the floor is the room's own, outdoors that of the ground lines. On a tile
            // with neither, such as the lot's outermost ring, GroundFloor gives 0 and the file
            // must hold 0 too.
            EXPECT_EQ(rooms.GetFloor(tile), room ? room->floor : house.GroundFloor(x, y));
            const TileWalls walls = rooms.GetTileWalls(tile);
            // An edge carries a wall exactly where the tile across it lies in another room or in none.
            const s32 across[4][3] = {{-1, 0, TileWalls::kEdge1}, {0, -1, TileWalls::kEdge2},
                                      {1, 0, TileWalls::kEdge4}, {0, 1, TileWalls::kEdge8}};
            for (const auto& [dx, dy, edge] : across) {
                // From indoors, a different room or none across the edge means a wall; from
                // outdoors, a room does. With a room from x 5 to 8, tile 5 has a wall on edge 1
                // because tile 4 is outside, and tile 4 has the same wall on edge 4. Off the lot
                // roomOf gives null, so the border carries none.
                const bool wall = room ? roomOf(x + dx, y + dy) != room : roomOf(x + dx, y + dy) != nullptr;
                EXPECT_EQ(walls.HasEdges(u32(edge)), wall) << "edge " << edge;
                // Two of the four edges are enough: a wall on a tile's edge 4 or 8 is also on edge
                // 1 or 2 of the tile across, and the loop visits that tile as well.
                if (wall && (edge == s32(TileWalls::kEdge1) || edge == s32(TileWalls::kEdge2))) {
                    EXPECT_NE(walls.GetEdgePattern(u32(edge)), 0) << "a wall of a kind, edge " << edge;
                }
            }
        }
    // Grass round the house, and a path of another floor.
    ASSERT_GE(house.grounds.size(), 2u);
    EXPECT_NE(rooms.GetFloor(TileLocation(1, 1, 1)), 0) << "the lot's corner is grass";
    EXPECT_NE(house.GroundFloor(house.grounds.back().x0, house.grounds.back().y0), house.GroundFloor(1, 1));
    EXPECT_EQ(file.CountResources(MakeResType("objt")), 1) << "the objects' type index";
    // The index names the types of the objects the house holds (their ids little-endian, as the house's chunks
    // store them), and none of those only the catalogue offers. The file keeps the block it hands out.
    if (const ResourceBlob* index = file.FindResource(MakeResType("objt"), 0, nullptr)) {
        // Made with an explicit length, since the index is binary and a zero byte must not end the
        // string.
        const std::string bytes(reinterpret_cast<const char*>(index->data), index->size);
        for (const auto& object : objects) {
            // The low byte goes first: 0x00B0F001 becomes 01 F0 B0 00. The fourth byte is zero, so
            // the search string is also given its length of 4.
            const char id[4] = {char(object.typeId), char(object.typeId >> 8), char(object.typeId >> 16),
                                char(object.typeId >> 24)};
            // The equality works both ways: an object in the house must be found in the index, and
            // one that the catalogue alone offers must be absent.
            EXPECT_EQ(bytes.find(std::string(id, 4)) != std::string::npos, object.inHouse) << object.name;
        }
    } else {
        ADD_FAILURE() << "no type index";
    }
    EXPECT_EQ(file.CountResources(kObjectModuleTypeId), 1) << "the objects' save";
    // Each door or window stands in a wall: its edge holds the opening's pattern, read from either side.
    sampledisc::LotSource lot;
    std::vector<sampledisc::OpeningObject> openings;
    // The openings cannot be read by themselves. Their reader checks them against the house's
    // rooms, the lot's opening kinds and the other objects, so those three are read before it.
    ASSERT_TRUE(sampledisc::ReadLotSource(treepaths::SampleDiscSources(), &lot, &problem)) << problem;
    ASSERT_TRUE(sampledisc::ReadOpeningObjects(treepaths::SampleDiscSources(), house, lot, objects, &openings,
                                               &problem))
        << problem;
    // Without this an empty list would let the loop below pass with nothing checked.
    ASSERT_FALSE(openings.empty());
    for (const auto& opening : openings) {
        SCOPED_TRACE(opening.name);
        // A wall between two tiles is stored on both of them, so the opening is looked up from its
        // own tile and from the one across.
        const TileWalls near = rooms.GetTileWalls(TileLocation(opening.x, opening.y, 1));
        const TileWalls far = rooms.GetTileWalls(TileLocation(opening.AcrossX(), opening.AcrossY(), 1));
        // Gives the same wall's edge as the far tile names it: 1 turns into 4, 4 into 1, 2 into 8,
        // and the last branch turns 8 into 2. An opening on edge 1 of tile 5, 6 is thus on edge 4
        // of tile 4, 6.
        const u32 back = opening.edge == TileWalls::kEdge1 ? TileWalls::kEdge4
                       : opening.edge == TileWalls::kEdge4 ? TileWalls::kEdge1
                       : opening.edge == TileWalls::kEdge2 ? TileWalls::kEdge8 : TileWalls::kEdge2;
        // Fatal on both sides, because a pattern says something only about an edge that carries a
        // wall.
        ASSERT_TRUE(near.HasEdges(opening.edge));
        ASSERT_TRUE(far.HasEdges(back));
        EXPECT_EQ(near.GetEdgePattern(opening.edge), opening.pattern);
        EXPECT_EQ(far.GetEdgePattern(back), opening.pattern);
    }
    for (const auto& object : objects) {
        SCOPED_TRACE(object.name);
        if (!object.inHouse)
            continue;   // only the catalogue offers it
        // In a room, or outdoors on the ground (the grass or the path).
        const auto* room = roomOf(object.x, object.y);
        // A ground floor of 0 means that nothing is laid there, so an object placed on the bare
        // outermost ring would fail.
        EXPECT_TRUE(room != nullptr || house.GroundFloor(object.x, object.y) != 0) << "the object stands on a floor";
    }
}

// Where a copy is damaged: `truncate` cuts the file at `at`, else the byte there is flipped. Damage in the
// parts or pictures fails the whole read; damage in a house fails that house when it is loaded.
struct Damage {
    const char* what;
    // A byte offset from the start of the file. For a cut it is also the new length, so the byte
    // at this offset is the first one lost.
    u32         at;
    bool        truncate;
    // Chooses the expectation: when set, the file itself must still open and the refusal must come
    // from loading the lot's house.
    bool        houseOnly;
};

TEST_F(SampleNeighborhood, CopiesCutShortOrWithFlippedBytesAreRefused)
{
    // Inside each block's used bytes: its header size field and the middle of its packed payload.
    const u32 part1Packed = Word(stored, kNghPart1Offset + 12);
    const u32 part0Packed = Word(stored, kNghPart0Offset + 12);
    // Follows the lot named by the source, so the damaged house is the one that is loaded below.
    const u32 lotHouse = NghHouseOffset(u32(source.lot));
    // At 0 there would be no payload, and the hit meant for its middle would fall just behind the
    // header.
    ASSERT_GT(part1Packed, 0u);
    const std::vector<Damage> table = {
        {"cut in the header entry", 100, true, false},
        {"cut in part 0", kNghPart0Offset + 20, true, false},
        {"cut in part 1", kNghPart1Offset + 28 + part1Packed / 2, true, false},
        {"cut among the pictures", NghThumbnailOffset(7), true, false},
        {"cut in the lot's house", lotHouse + 100, true, true},
        {"part 0 header", kNghPart0Offset + 4, false, false},
        {"part 0 payload", kNghPart0Offset + 28 + part0Packed / 2, false, false},
        {"part 1 header", kNghPart1Offset + 4, false, false},
        {"part 1 payload", kNghPart1Offset + 28 + part1Packed / 2, false, false},
        {"a picture's header", NghThumbnailOffset(5) + 4, false, false},
        {"the lot's house header", lotHouse + 4, false, true},
        {"the lot's house checksum", lotHouse + 16, false, true},
    };
    for (const Damage& d : table) {
        SCOPED_TRACE(d.what);
        // A fresh copy for each row, so one row's damage cannot be what gets the next refused.
        Bytes copy = stored;
        // The offset must lie within the file. Past the end, a flip would touch no byte of it, and
        // a resize would lengthen the copy instead of cutting it.
        ASSERT_LT(d.at, copy.size());
        if (d.truncate)
            copy.resize(d.at);
        else
            copy[d.at] ^= 0xA5;
        Put(copy);
        NghResFile file;
        if (!d.houseOnly) {
            // A refused file must report -1 and also keep no name, so the object does not look as
            // if it held the file.
            EXPECT_EQ(file.ReadFromFile(kDefaultNeighborhoodFile), -1);
            EXPECT_STREQ(file.GetName(), "");
        } else {
            // The whole-file read does not notice damage inside a house, as houses stay on the
            // disc until asked for. The refusal shows in LoadHouseContents, and the house must not
            // count as loaded afterwards.
            ASSERT_EQ(file.ReadFromFile(kDefaultNeighborhoodFile), 0);
            EXPECT_NE(file.LoadHouseContents(u32(source.lot)), 1);
            EXPECT_FALSE(file.IsHouseLoaded(u32(source.lot)));
        }
        // Stopped here so that the next pass's Put can start the loader again on its own copy.
        gResourceLoader->Stop();
    }
}

TEST(SampleNeighborhoodSource, ASourceTheGeneratorCannotHonourIsRefusedNamingTheLine)
{
    const std::string good = "neighbourhood\tTown\nfamily\tF\nnumber\t1\nlot\t1\nmoney\t10\nperson\t0000A001\tAda\n";
    // A text and a piece of the reason it must be refused with. The piece is a line number such as
    // ":7:" or a key in quotes, and it is searched for within the reason, so the wording round it
    // may change freely.
    struct Case {
        const char* what;
        std::string text;
        const char* problem;   // what the reason names
    };
    const std::vector<Case> cases = {
        {"no tab", good + "lot 2\n", ":7:"},
        {"unknown key", good + "pets\t2\n", "unknown key"},
        {"a key twice", good + "lot\t2\n", "given twice"},
        {"an intro on no house", good + "intro\t0\n", "\"intro\""},
        {"an intro past house 16", good + "intro\t17\n", "\"intro\""},
        {"lot outside 1..16", "lot\t17\n" + good.substr(0, good.find("lot")), "\"lot\""},
        {"family 0 is the game's own", "number\t0\n", "\"number\""},
        {"a person id that is not hexadecimal", good + "person\tzz\tBen\n", "\"person\""},
        {"the same person twice", good + "person\t0000A001\tBen\n", "\"person\""},
        {"no person", good.substr(0, good.find("person")), "no \"person\""},
        {"traits of no member", good + "traits\t0000A002\t1 2 3 4 5 6\n", "no \"person\""},
        {"five traits", good + "traits\t0000A001\t1 2 3 4 5\n", "\"traits\""},
        {"a trait above 1000", good + "traits\t0000A001\t1 2 3 4 5 1001\n", "\"traits\""},
        {"traits twice", good + "traits\t0000A001\t1 2 3 4 5 6\ntraits\t0000A001\t1 2 3 4 5 6\n", "\"traits\""},
        {"an unknown motive", good + "motives\t0000A001\tthirst 10\n", "\"motives\""},
        {"a motive above 100", good + "motives\t0000A001\tenergy 101\n", "\"motives\""},
        {"a motive without its value", good + "motives\t0000A001\tenergy\n", "\"motives\""},
        {"morning before seven", good + "morning\t06:30\n", "\"morning\""},
        {"morning past noon", good + "morning\t12:00\n", "\"morning\""},
        {"morning without its minutes", good + "morning\t8\n", "\"morning\""},
        {"morning twice", good + "morning\t08:00\nmorning\t09:00\n", "\"morning\""},
        {"a motive given twice", good + "motives\t0000A001\tenergy 1 energy 2\n", "\"motives\""},
        {"a career without its level", good + "career\t0000A001\t22\n", "\"career\""},
        {"a career twice", good + "career\t0000A001\t22 0\ncareer\t0000A001\t22 1\n", "\"career\""},
        {"six skills", good + "skills\t0000A001\t1 2 3 4 5 6\n", "\"skills\""},
        {"a skill above 1000", good + "skills\t0000A001\t1 2 3 4 5 6 1001\n", "\"skills\""},
        {"no lot", "neighbourhood\tTown\nfamily\tF\nnumber\t1\nmoney\t10\nperson\t1\tAda\n", "\"lot\" is missing"},
        {"a description of no person", good + "description\t0000A002\tgender=male\n", ":7: \"description\""},
        {"a description before its person", "description\t0000A001\tskin=1\n" + good, ":1: \"description\""},
        {"a person described twice", good + "description\t0000A001\tskin=1\ndescription\t0000A001\tskin=2\n",
         ":8: \"description\""},
        {"an unknown description field", good + "description\t0000A001\twings=2\n", "wings=2"},
        {"a field twice", good + "description\t0000A001\tskin=1\tskin=2\n", "skin=2"},
        {"a skin tone beyond 10", good + "description\t0000A001\tskin=11\n", "skin=11"},
        {"a morph beyond its range", good + "description\t0000A001\tmorphs=1,1,1,7.5,1,1,1,1\n", "morphs="},
        {"four personality values", good + "description\t0000A001\tpersonality=1,2,3,4\n", "personality="},
        {"a description without fields", good + "description\t0000A001\n", ":7: \"description\""},
        {"an unknown kind carried", good + "inventory\tpets\t1\t2\n", ":7: \"inventory\""},
        {"an object without a count", good + "inventory\tobject\t00B0F003\n", "\"inventory\""},
        {"walls with an id", good + "inventory\twalls\t1\t2\n", "\"inventory\""},
        {"a count of 0", good + "inventory\tfloor\t1\t0\n", "\"inventory\""},
        {"a count above 99", good + "inventory\tobject\t00B0F003\t100\n", "\"inventory\""},
        {"an object id 0", good + "inventory\tobject\t0\t1\n", "\"inventory\""},
        {"an entry twice", good + "inventory\tfloor\t1\t2\ninventory\tfloor\t1\t3\n", ":8: \"inventory\""},
        {"a free-play lot of the city", good + "freeplay\t12\t20\tF2\nfreeplay_person\t0000A002\t0000A001\tAda\n",
         ":7: the value of \"freeplay\""},
        {"a family outside free play's slots", good + "freeplay\t13\t28\tF2\nfreeplay_person\t0000A002\t0000A001\tA\n",
         "\"freeplay\""},
        {"free play's household without members", good + "freeplay\t13\t20\tF2\n", "come together"},
        {"a member without its household", good + "freeplay_person\t0000A002\t0000A001\tAda\n", "come together"},
        {"a member copying no sample member", good + "freeplay\t13\t20\tF2\nfreeplay_person\t0000A002\t0000A003\tAda\n",
         ":8: the value of \"freeplay_person\""},
        {"a member with a sample member's id", good + "freeplay\t13\t20\tF2\nfreeplay_person\t0000A001\t0000A001\tAda\n",
         "\"freeplay_person\""},
        {"a thirteenth object", [&good] {
             std::string text = good;
             for (int i = 1; i <= 13; ++i)
                 text += "inventory\tobject\t" + std::to_string(i) + "\t1\n";
             return text;
         }(), ":19: \"inventory\""},
    };
    // A folder of this process alone: the whole program may run beside this case.
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("ngh-source-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    NeighborhoodSource read;
    std::string problem;
    // The stream is a temporary that closes at the end of the statement, so the text is on the
    // disk before the read below opens the file. The later writes in this test rely on the same.
    std::ofstream(dir / "neighborhood.txt") << good;
    // The plain text must be accepted before the refusals mean anything: if it were faulty itself,
    // the cases built on it would fail for a shared reason.
    ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(dir.string(), &read, &problem)) << problem;
    ASSERT_EQ(read.people.size(), 1u);
    EXPECT_EQ(read.people[0].personId, 0xA001u);
    EXPECT_TRUE(read.people[0].description.empty());
    std::ofstream(dir / "neighborhood.txt", std::ios::trunc) << good << "description\t0000A001\tgender=male\tskin=2\n";
    ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(dir.string(), &read, &problem)) << problem;
    // Description fields are kept as written, "key=value", in the order of the line.
    EXPECT_EQ(read.people[0].description, (std::vector<std::string>{"gender=male", "skin=2"}));
    // A member's lines in any order after its "person" line.
    std::ofstream(dir / "neighborhood.txt", std::ios::trunc)
        << good << "motives\t0000A001\thunger -40 fun 25\ntraits\t0000A001\t0 1000 2 3 4 5\nmorning\t08:05\n";
    ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(dir.string(), &read, &problem)) << problem;
    // A person's traits and motives are gathered into one life record, though they come from two
    // lines, here with the motives first.
    ASSERT_EQ(read.lives.size(), 1u);
    EXPECT_EQ(read.lives[0].personId, 0xA001u);
    EXPECT_TRUE(read.lives[0].hasTraits);
    // Both ends of the trait range are taken: this line holds a 0 and a 1000, while 1001 is among
    // the refused cases.
    EXPECT_EQ(read.lives[0].traits[1], 1000);
    // Motive names turn into field numbers, hunger into 7 and fun into 15, with the pairs in the
    // order of the line. Values below zero are allowed.
    EXPECT_EQ(read.lives[0].motives, (std::vector<std::pair<u32, s16>>{{7, -40}, {15, 25}}));
    // The time is kept as minutes from midnight: 08:05 is 485.
    EXPECT_EQ(read.morningMinute, 8 * 60 + 5);
    // The career (person data 56 and 57) and the skills in the career panel's order.
    std::ofstream(dir / "neighborhood.txt", std::ios::trunc)
        << good << "career\t0000A001\t22 2\nskills\t0000A001\t1 2 3 4 5 6 7\n";
    ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(dir.string(), &read, &problem)) << problem;
    // The same object is read into again, and one life is still expected, so a read must replace
    // what the object held and not add to it.
    ASSERT_EQ(read.lives.size(), 1u);
    // The career's two numbers come first, then the seven skills in the order of their line, whose
    // fields do not ascend: the third value goes to field 11 and the seventh to field 9. The
    // comparison is by order, so sorting the pairs would fail it.
    EXPECT_EQ(read.lives[0].fields, (std::vector<std::pair<u32, s16>>{
                                        {56, 22}, {57, 2}, {10, 1}, {12, 2}, {11, 3}, {17, 4}, {18, 5}, {15, 6}, {9, 7}}));
    // Free play's household: its members take the look and the life of the members they copy.
    std::ofstream(dir / "neighborhood.txt", std::ios::trunc)
        << good << "description\t0000A001\tgender=male\tskin=2\ntraits\t0000A001\t1 2 3 4 5 6\n"
        << "freeplay\t14\t21\tSecond\nfreeplay_person\t0000B001\t0000A001\tAda Two\n";
    ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(dir.string(), &read, &problem)) << problem;
    EXPECT_EQ(read.freePlayLot, 14);
    EXPECT_EQ(read.freePlayNumber, 21);
    EXPECT_EQ(read.freePlayName, "Second");
    // The copy becomes a person of its own behind the sample member. It has its own id and name,
    // and copyOf says where its looks and life came from.
    ASSERT_EQ(read.people.size(), 2u);
    EXPECT_EQ(read.people[1].personId, 0xB001u);
    EXPECT_EQ(read.people[1].copyOf, 0xA001u);
    EXPECT_EQ(read.people[1].name, "Ada Two");
    EXPECT_EQ(read.people[1].description, read.people[0].description);
    // The traits line was given for one person, yet two lives come back: the copied member's life
    // is written out again under the new id.
    ASSERT_EQ(read.lives.size(), 2u);
    EXPECT_EQ(read.lives[1].personId, 0xB001u);
    // The traits are a plain array of six, so they are put into vectors to be compared by value.
    EXPECT_EQ(std::vector<s16>(read.lives[1].traits, read.lives[1].traits + 6),
              std::vector<s16>(read.lives[0].traits, read.lives[0].traits + 6));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir / "neighborhood.txt", std::ios::trunc) << c.text;
        // Emptied first, so that a reason left by the case before cannot satisfy the search below.
        problem.clear();
        // Not fatal, so one wrongly accepted text does not keep the cases behind it from being
        // tried.
        EXPECT_FALSE(sampledisc::ReadNeighborhoodSource(dir.string(), &read, &problem));
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    std::filesystem::remove_all(dir);
}

// A house or object source the generator cannot honour: refused, the reason naming the line or what is wrong.
struct SourceCase {
    // Used by the tests that read one source file per case. The text is the whole content of that
    // file, not just the bad line.
    const char* what;
    std::string text;
    const char* problem;
};

// Proves that a reader takes the good text and then refuses each case with the expected reason.
// The same `out` goes to all the reads, so a caller that looks at it afterwards sees what the
// refused reads left there. The files in `beside` are written once and stay the same for all
// cases. A fatal failure leaves this helper, not the calling test.
template <class Out>
void ExpectRefused(const char* file, const std::string& good, const std::vector<SourceCase>& cases,
                   bool (*read)(const std::string&, Out*, std::string*), Out* out,
                   const std::vector<std::pair<const char*, std::string>>& beside = {})
{
    // A folder of this process alone: the whole program may run beside this case.
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("house-source-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string problem;
    for (const auto& [name, text] : beside)   // the sources the read takes with it
        std::ofstream(dir / name) << text;
    std::ofstream(dir / file) << good;
    // The good text goes first, so a refusal below can be put down to what the case changed.
    ASSERT_TRUE(read(dir.string(), out, &problem)) << problem;
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Truncated, so no tail of a longer text from the case before remains behind this one.
        std::ofstream(dir / file, std::ios::trunc) << c.text;
        problem.clear();
        EXPECT_FALSE(read(dir.string(), out, &problem));
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    std::filesystem::remove_all(dir);
}

TEST(SampleHouseSource, AHouseTheGeneratorCannotHonourIsRefusedNamingTheLine)
{
    // Two lines, with the room at the largest size the lot allows: on 20 by 30 tiles the outermost
    // ring is kept free, which leaves x 1 to 18 and y 1 to 28. The cases step one past it on
    // either side, to 0 and to 19.
    const std::string good = "lot\t20\t30\t# a comment\nroom\t1\t1\t18\t28\t1\t1\n";
    sampledisc::HouseSource house;
    ExpectRefused(
        "house.txt", good,
        {
            {"a lot under 8 tiles", "lot\t7\t30\n", ":1:"},
            {"a lot over 64 tiles", "lot\t20\t65\n", ":1:"},
            {"two lots", good + "lot\t20\t30\n", ":3:"},
            {"a room before the lot", "room\t1\t1\t2\t2\t1\t1\nlot\t20\t30\n", ":1:"},
            {"a room on the outermost ring", "lot\t20\t30\nroom\t0\t1\t2\t2\t1\t1\n", ":2:"},
            {"a room past the ring's far side", "lot\t20\t30\nroom\t1\t1\t19\t2\t1\t1\n", ":2:"},
            {"corners the wrong way round", "lot\t20\t30\nroom\t5\t1\t2\t2\t1\t1\n", ":2:"},
            {"floor 0", "lot\t20\t30\nroom\t1\t1\t2\t2\t0\t1\n", ":2:"},
            {"wall 255", "lot\t20\t30\nroom\t1\t1\t2\t2\t1\t255\n", ":2:"},
            {"a field short", "lot\t20\t30\nroom\t1\t1\t2\t2\t1\n", ":2:"},
            {"no lot", "# nothing\n", "\"lot\" is missing"},
            {"ground before the lot", "ground\t1\t1\t2\t2\t3\nlot\t20\t30\n", ":1:"},
            {"ground on the outermost ring", "lot\t20\t30\nground\t0\t1\t2\t2\t3\n", ":2:"},
            {"ground corners the wrong way round", "lot\t20\t30\nground\t1\t5\t2\t2\t3\n", ":2:"},
            {"ground of floor 0", "lot\t20\t30\nground\t1\t1\t2\t2\t0\n", ":2:"},
            {"ground a field short", "lot\t20\t30\nground\t1\t1\t2\t2\n", ":2:"},
        },
        sampledisc::ReadHouseSource, &house);
    // The ground lies round the rooms, a later line over an earlier one, and never under a room.
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("ground-source-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The first ground covers all but the outermost ring, and the second is a strip at y 6 from x
    // 2 to 4. Tile 3, 6 lies in both and takes the later floor, 4. Tile 5, 6 lies in the first
    // ground and in the room, where the room wins and the ground's answer is 0.
    std::ofstream(dir / "house.txt") << "lot\t20\t30\nroom\t5\t5\t8\t8\t1\t1\nground\t1\t1\t18\t28\t3\n"
                                     << "ground\t2\t6\t4\t6\t4\n";
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadHouseSource(dir.string(), &house, &problem)) << problem;
    EXPECT_EQ(house.GroundFloor(1, 1), 3);
    EXPECT_EQ(house.GroundFloor(3, 6), 4) << "the later line";
    EXPECT_EQ(house.GroundFloor(5, 6), 0) << "a room's tile";
    EXPECT_EQ(house.GroundFloor(0, 0), 0) << "the outermost ring";
    std::filesystem::remove_all(dir);
}

// A shape the generator cannot honour: refused naming the line; a good one gives the object its parts in order,
// and an object without parts keeps its one box.
// The lot's opening lines the generator cannot honour: refused, naming the line.
TEST(SampleLotSource, AnOpeningTheWallPiecesCannotShowIsRefusedNamingTheLine)
{
    const std::string good =
        "level\thouse 01\nwall\t3.0\t0.4\t0.1\t1\t1\t1\t1\t1\t1\tpaper\nopening\t0\t0.6\t0.0\t2.2\n";
    sampledisc::LotSource lot;
    // The lot reader needs textures.txt beside it to know the texture names. Just "paper" is
    // defined there, which makes "wood" the unknown one. An opening up to 3.5 under the 3.0 wall
    // is matched by the words of its reason instead of a line number.
    ExpectRefused(
        "lot.txt", good,
        {
            {"a wall naming no texture", "level\thouse 01\nwall\t3.0\t0.4\t0.1\t1\t1\t1\t1\t1\t1\n", ":2:"},
            {"a wall naming an unknown texture", "level\thouse 01\nwall\t3.0\t0.4\t0.1\t1\t1\t1\t1\t1\t1\twood\n",
             ":2:"},
            {"a floor naming an unknown texture", good + "floor\t1\t10\t20\t30\twood\n", ":4:"},
            {"a floor naming no texture", good + "floor\t1\t10\t20\t30\n", ":4:"},
            {"a kind past the table", good + "opening\t4\t0.5\t1.0\t2.0\n", ":4:"},
            {"a kind twice", good + "opening\t0\t0.5\t1.0\t2.0\n", ":4:"},
            {"no width", good + "opening\t1\t0\t1.0\t2.0\n", ":4:"},
            {"a whole tile wide", good + "opening\t1\t1.0\t1.0\t2.0\n", ":4:"},
            {"upside down", good + "opening\t1\t0.5\t2.0\t1.0\n", ":4:"},
            {"a field short", good + "opening\t1\t0.5\t1.0\n", ":4:"},
            {"over the wall", good + "opening\t1\t0.5\t1.0\t3.5\n", "reaches over the wall"},
        },
        sampledisc::ReadLotSource, &lot, {{"textures.txt", "texture\tpaper\t16\tstripes\t1\t2\t3\t4\t5\n"}});
    // Read after the refusals: the wall's texture must still be that of the good text, not one
    // from a refused wall line.
    EXPECT_EQ(lot.wallTexture, "paper");
}

// The texture lines the generator cannot honour: refused, naming the line; a good one reads back whole.
TEST(SampleTextureSources, ATextureTheWriterCannotMakeIsRefusedNamingTheLine)
{
    // The fields are name, size, kind, three colour values, amplitude and seed. The values all
    // differ, so two swapped fields would show in the checks below.
    const std::string good = "texture\toak\t32\tboards\t132\t128\t124\t16\t11\n";
    std::vector<sampledisc::TextureSource> textures;
    ExpectRefused(
        "textures.txt", good,
        {
            {"a name twice", good + "texture\toak\t16\tcarpet\t1\t2\t3\t4\t5\n", ":2:"},
            {"an unknown kind", good + "texture\tfelt\t16\tfelt\t1\t2\t3\t4\t5\n", ":2:"},
            {"a size not 16, 32 or 64", good + "texture\tfelt\t24\tcarpet\t1\t2\t3\t4\t5\n", ":2:"},
            {"a size past 64", good + "texture\tfelt\t128\tcarpet\t1\t2\t3\t4\t5\n", ":2:"},
            {"a colour past 255", good + "texture\tfelt\t16\tcarpet\t1\t256\t3\t4\t5\n", ":2:"},
            {"an amplitude past 64", good + "texture\tfelt\t16\tcarpet\t1\t2\t3\t65\t5\n", ":2:"},
            {"a field short", good + "texture\tfelt\t16\tcarpet\t1\t2\t3\t4\n", ":2:"},
        },
        sampledisc::ReadTextureSources, &textures);
    // The refused texts each tried to bring in a second texture or repeat the first. One entry
    // means that none of them stayed behind in the list.
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].name, "oak");
    EXPECT_EQ(textures[0].size, 32u);
    EXPECT_EQ(textures[0].kind, sampledisc::TextureKind::kBoards);
    EXPECT_EQ(textures[0].amplitude, 16u);
    EXPECT_EQ(textures[0].seed, 11u);
}

// The lot's sky lines the generator cannot honour: refused, naming the line.
TEST(SampleLotSource, ASkyLineOutOfOrderOrRangeIsRefusedNamingTheLine)
{
    // The sky line starts at hour 6, and the hours have to rise from there: both 6 again and 5.5
    // are refused, and 24 lies past the end of the day. Six colour values follow the hour.
    const std::string good =
        "level\thouse 01\nwall\t3.0\t0.4\t0.1\t1\t1\t1\t1\t1\t1\tpaper\nsky\t6\t1\t2\t3\t4\t5\t6\n";
    sampledisc::LotSource lot;
    // The wall line names "paper", so textures.txt is needed here as well, though no case is about
    // textures.
    ExpectRefused(
        "lot.txt", good,
        {
            {"an hour twice", good + "sky\t6\t1\t2\t3\t4\t5\t6\n", ":4:"},
            {"an earlier hour", good + "sky\t5.5\t1\t2\t3\t4\t5\t6\n", ":4:"},
            {"the hour 24", good + "sky\t24\t1\t2\t3\t4\t5\t6\n", ":4:"},
            {"a colour past 255", good + "sky\t7\t1\t2\t3\t4\t5\t256\n", ":4:"},
            {"a field short", good + "sky\t7\t1\t2\t3\t4\t5\n", ":4:"},
        },
        sampledisc::ReadLotSource, &lot, {{"textures.txt", "texture\tpaper\t16\tstripes\t1\t2\t3\t4\t5\n"}});
}

// Doors and windows the generator cannot place: refused, the reason naming the line or the opening.
TEST(SampleOpenings, AnOpeningTheHouseCannotHoldIsRefused)
{
    // The house, lot and chair are filled in by hand, so a refusal can come from the openings'
    // reader alone. The two rooms touch: one ends at y 8 and the other starts at y 9.
    sampledisc::HouseSource house;
    house.width = house.height = 20;
    house.rooms = {{5, 5, 8, 8, 1, 1}, {5, 9, 8, 10, 2, 1}};
    sampledisc::LotSource lot;
    lot.wallHeight = 3.0f;
    lot.openings = {{0, 0.6f, 0.0f, 2.2f}};
    sampledisc::ObjectSource chair;
    chair.name = "chair";
    // One above the 00B0F002 that a case gives the door. An opening takes the following id for its
    // partner as well, so that door is refused although its own id is free. In the case with two
    // openings the second has 00B0F012, clear of the first one's partner.
    chair.typeId = 0x00B0F003;
    const std::vector<sampledisc::ObjectSource> objects = {chair};
    // Opening kind 0 is the one the lot above gives, pattern 3 is one an opening may have, and 273
    // is the passage tree, which has to be a global id: a case with 4096 is refused.
    const std::string door = "opening\tdoor\t00B0F010\t0\t3\t0.04\t6B4226\t273\n";
    // Tile 5, 6 and edge 1, the low-x side of the first room, where a wall stands because tile 4,
    // 6 is outside.
    const std::string placed = "opening\tdoor\t5\t6\t1\n";
    // An opening is described in objects.txt and placed in house.txt, so a case gives both texts.
    // Where the fault lies in the description, the placement is the good one, and the other way
    // round. A ":1:" may therefore mean either file.
    struct Case {
        const char* what;
        std::string objects;
        std::string house;
        const char* problem;
    } cases[] = {
        {"a kind lot.txt does not give", "opening\tdoor\t00B0F010\t1\t3\t0.04\t6B4226\t273\n", placed, ":1:"},
        {"a pattern that is no opening", "opening\tdoor\t00B0F010\t0\t1\t0.04\t6B4226\t273\n", placed, ":1:"},
        {"a passage tree of no global id", "opening\tdoor\t00B0F010\t0\t3\t0.04\t6B4226\t4096\n", placed, ":1:"},
        {"a field short", "opening\tdoor\t00B0F010\t0\t3\t0.04\t6B4226\n", placed, ":1:"},
        {"the chair's name", "opening\tchair\t00B0F010\t0\t3\t0.04\t6B4226\t273\n", placed, ":1:"},
        {"a partner of the chair's id", "opening\tdoor\t00B0F002\t0\t3\t0.04\t6B4226\t273\n", placed, ":1:"},
        {"not placed", door, "", "\"door\" is not placed"},
        {"placed twice", door, placed + "opening\tdoor\t5\t7\t1\n", "placed twice"},
        {"an opening of no name", door, "opening\tgate\t5\t6\t1\n", ":1:"},
        {"an edge inside a room", door, "opening\tdoor\t6\t6\t1\n", "no wall of a room"},
        {"outside every room", door, "opening\tdoor\t2\t2\t1\n", "no wall of a room"},
        {"a diagonal edge", door, "opening\tdoor\t5\t6\t16\n", ":1:"},
        {"two on one tile", door + "opening\tback\t00B0F012\t0\t3\t0.04\t6B4226\t273\n",
         placed + "opening\tback\t5\t6\t1\n", "shares a tile"},
    };
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("opening-source-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<sampledisc::OpeningObject> openings;
    std::string problem;
    std::ofstream(dir / "objects.txt") << door;
    std::ofstream(dir / "house.txt") << placed;
    ASSERT_TRUE(sampledisc::ReadOpeningObjects(dir.string(), house, lot, objects, &openings, &problem)) << problem;
    ASSERT_EQ(openings.size(), 1u);
    // The opening sits on edge 1, so the tile across is one lower in x and the same in y: from 5,
    // 6 to 4, 6.
    EXPECT_EQ(openings[0].AcrossX(), 4);
    EXPECT_EQ(openings[0].AcrossY(), 6);
    EXPECT_EQ(openings[0].passage, 273);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are written anew for each case, so a fault in one of them does not carry over
        // to the next case.
        std::ofstream(dir / "objects.txt", std::ios::trunc) << c.objects;
        std::ofstream(dir / "house.txt", std::ios::trunc) << c.house;
        problem.clear();
        EXPECT_FALSE(sampledisc::ReadOpeningObjects(dir.string(), house, lot, objects, &openings, &problem));
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    std::filesystem::remove_all(dir);
}

TEST(SampleObjectShapes, AShapeTheGeneratorCannotHonourIsRefusedNamingTheLine)
{
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("shape-source-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // Both objects are 0.5 in width, depth and height. That makes their box -0.25 to 0.25 on the
    // two ground axes and 0 to 0.5 upwards, the limits the parts below are held to.
    std::ofstream(dir / "objects.txt") << "bed\t00B0F001\t3\t3\tSleep\tenergy\t30000\t4096\t0.5\t0.5\t0.5\t4060C0\n"
                                       << "cot\t00B0F002\t4\t3\tNap\tenergy\t30000\t4096\t0.5\t0.5\t0.5\t102030\n";
    std::vector<sampledisc::ObjectSource> objects;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadObjectSources(dir.string(), &objects, &problem)) << problem;
    // The two parts stay just within the bed's box: the second one's top is at 0.5, the full
    // height. Its six numbers are one tab-separated field, parted by spaces, with the lower corner
    // first and the upper corner after it.
    const std::string good = "part\tbed\t-0.25 -0.25 0 0.25 0.25 0.25\t4060C0\npart\tbed\t-0.25 0.125 0.25 0.25 0.25 0.5\tFFFFFF\n";
    std::ofstream(dir / "object_shapes.txt") << good;
    ASSERT_TRUE(sampledisc::ReadObjectShapes(dir.string(), &objects, &problem)) << problem;
    ASSERT_EQ(objects[0].parts.size(), 2u);
    // Index 1 is the lower corner's second axis. The value is an exact binary fraction, so plain
    // equality is good enough.
    EXPECT_EQ(objects[0].parts[1].box[1], 0.125f);
    EXPECT_EQ(objects[0].parts[1].colour[2], 0xFF);
    // The first part has the bed's own colour and shares the bed's shader id. The white second
    // part has to get an id of its own, or the two would be drawn alike.
    EXPECT_EQ(sampledisc::PartShaderId(objects[0], objects[0].parts[0]), sampledisc::ObjectShaderId("bed"));
    EXPECT_NE(sampledisc::PartShaderId(objects[0], objects[0].parts[1]), sampledisc::ObjectShaderId("bed"));
    // No line names the cot, so it gets one part made from its size: half of 0.5 to either side,
    // 0.25, and the full 0.5 in height.
    ASSERT_EQ(objects[1].parts.size(), 1u) << "the cot keeps its box";
    EXPECT_EQ(objects[1].parts[0].box[3], 0.25f);
    EXPECT_EQ(objects[1].parts[0].box[5], 0.5f);
    const SourceCase cases[] = {
        {"an object objects.txt lacks", "part\tsofa\t-0.25 -0.25 0 0.25 0.25 0.25\t4060C0\n", ":1:"},
        {"five numbers", "part\tbed\t-0.25 -0.25 0 0.25 0.25\t4060C0\n", ":1:"},
        {"an empty box", "part\tbed\t-0.25 -0.25 0 -0.25 0.25 0.25\t4060C0\n", ":1:"},
        {"a part out of its object's box", good + "part\tbed\t-0.25 -0.25 0 0.25 0.25 0.625\t4060C0\n", ":3:"},
        {"a part under the floor", "part\tbed\t-0.25 -0.25 -0.125 0.25 0.25 0.25\t4060C0\n", ":1:"},
        {"a colour not hexadecimal", "part\tbed\t-0.25 -0.25 0 0.25 0.25 0.25\t4060CG\n", ":1:"},
        {"no colour", "part\tbed\t-0.25 -0.25 0 0.25 0.25 0.25\n", ":1:"},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir / "object_shapes.txt", std::ios::trunc) << c.text;
        problem.clear();
        EXPECT_FALSE(sampledisc::ReadObjectShapes(dir.string(), &objects, &problem));
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    std::filesystem::remove_all(dir);
}

TEST(SampleObjectSource, AnObjectTheGeneratorCannotHonourIsRefusedNamingTheLine)
{
    const std::string good = "# the objects\nbed\t00B0F001\t3\t3\tSleep\tenergy\t30000\t4096\t0.9\t0.9\t0.5\t4060C0\n";
    std::vector<sampledisc::ObjectSource> objects;
    // Each single-line case changes one field of the bed's line. Limits are tried just past their
    // end where there is one: an advert of 32768 no longer fits a signed 16-bit value, and tile 0
    // is on the lot's edge. Tree 271 is refused as a global one, the opposite of the rule for an
    // opening's passage.
    ExpectRefused(
        "objects.txt", good,
        {
            {"a field short", "bed\t00B0F001\t3\t3\tSleep\tenergy\t30000\t4096\t0.9\t0.9\t0.5\n", ":1:"},
            {"a type id that is not hexadecimal",
             "bed\tzz\t3\t3\tSleep\tenergy\t30000\t4096\t0.9\t0.9\t0.5\t4060C0\n", ":1:"},
            {"a tile off the lot", "bed\t00B0F001\t63\t3\tSleep\tenergy\t30000\t4096\t0.9\t0.9\t0.5\t4060C0\n", ":1:"},
            {"a tile on the lot's edge",
             "bed\t00B0F001\t3\t0\tSleep\tenergy\t30000\t4096\t0.9\t0.9\t0.5\t4060C0\n", ":1:"},
            {"one coordinate of a tile \"-\"",
             "bed\t00B0F001\t-\t3\tSleep\tenergy\t30000\t4096\t0.9\t0.9\t0.5\t4060C0\n", ":1:"},
            {"a motive no object serves",
             "bed\t00B0F001\t3\t3\tSleep\tmood\t30000\t4096\t0.9\t0.9\t0.5\t4060C0\n", ":1:"},
            {"an advert of 0", "bed\t00B0F001\t3\t3\tSleep\tenergy\t0\t4096\t0.9\t0.9\t0.5\t4060C0\n", ":1:"},
            {"an advert past 16 bits",
             "bed\t00B0F001\t3\t3\tSleep\tenergy\t32768\t4096\t0.9\t0.9\t0.5\t4060C0\n", ":1:"},
            {"a global tree", "bed\t00B0F001\t3\t3\tSleep\tenergy\t30000\t271\t0.9\t0.9\t0.5\t4060C0\n", ":1:"},
            {"no interaction name", "bed\t00B0F001\t3\t3\t\tenergy\t30000\t4096\t0.9\t0.9\t0.5\t4060C0\n", ":1:"},
            {"a width of 0", "bed\t00B0F001\t3\t3\tSleep\tenergy\t30000\t4096\t0\t0.9\t0.5\t4060C0\n", ":1:"},
            {"a depth past a tile", "bed\t00B0F001\t3\t3\tSleep\tenergy\t30000\t4096\t0.9\t1.1\t0.5\t4060C0\n", ":1:"},
            {"a height past three tiles",
             "bed\t00B0F001\t3\t3\tSleep\tenergy\t30000\t4096\t0.9\t0.9\t3.5\t4060C0\n", ":1:"},
            {"a colour of five digits",
             "bed\t00B0F001\t3\t3\tSleep\tenergy\t30000\t4096\t0.9\t0.9\t0.5\t4060C\n", ":1:"},
            {"a colour that is not hexadecimal",
             "bed\t00B0F001\t3\t3\tSleep\tenergy\t30000\t4096\t0.9\t0.9\t0.5\t4060CG\n", ":1:"},
            {"the same name twice",
             good + "bed\t00B0F002\t4\t3\tNap\tenergy\t30000\t4096\t0.9\t0.9\t0.5\t4060C0\n", ":3:"},
            {"the same type twice",
             good + "cot\t00B0F001\t4\t3\tNap\tenergy\t30000\t4096\t0.9\t0.9\t0.5\t4060C0\n", ":3:"},
        },
        sampledisc::ReadObjectSources, &objects);
    std::string problem;
    // A folder of this process alone: the whole program may run beside this case.
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("object-source-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // A tile of "-" twice: an object only the catalogue offers.
    std::ofstream(dir / "objects.txt") << good
                                       << "cot\t00B0F002\t-\t-\tNap\tenergy\t30000\t4096\t0.9\t0.9\t0.5\t4060C0\n";
    // Tile coordinates must both be numbers or both be "-". The cot with two dashes is accepted
    // here, while the case with a single dash was refused above.
    ASSERT_TRUE(sampledisc::ReadObjectSources(dir.string(), &objects, &problem)) << problem;
    // Removed as soon as the read is done, ahead of the checks, so a fatal failure below leaves no
    // folder behind.
    std::filesystem::remove_all(dir);
    // The list was used for all the refused reads before; two entries mean that this read replaced
    // its content.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_TRUE(objects[0].inHouse);
    EXPECT_FALSE(objects[1].inHouse);
    EXPECT_EQ(objects[1].typeId, 0x00B0F002u);
    EXPECT_EQ(objects[0].name, "bed");
    EXPECT_EQ(objects[0].typeId, 0x00B0F001u);
    EXPECT_EQ(objects[0].x, 3);
    EXPECT_EQ(objects[0].y, 3);
    // The source text is plain bytes, but the interaction's name is held as 16-bit characters,
    // hence the u literal.
    EXPECT_TRUE(objects[0].interaction == u"Sleep");
    EXPECT_EQ(objects[0].motive, Motives::kEnergy);
    EXPECT_EQ(objects[0].advert, 30000);
    EXPECT_EQ(objects[0].tree, 4096);
    // 0.9 has no exact binary form, so the sizes are compared with the tolerance of
    // EXPECT_FLOAT_EQ instead of plain equality.
    EXPECT_FLOAT_EQ(objects[0].size[0], 0.9f);
    EXPECT_FLOAT_EQ(objects[0].size[1], 0.9f);
    EXPECT_FLOAT_EQ(objects[0].size[2], 0.5f);
    // The six digits are taken in pairs from the left: 4060C0 gives 40, 60 and C0.
    EXPECT_EQ(objects[0].colour[0], 0x40);
    EXPECT_EQ(objects[0].colour[1], 0x60);
    EXPECT_EQ(objects[0].colour[2], 0xC0);
}

} // namespace sample_neighborhood_test
