// The world manager: the services it makes and deletes, loading and saving a house ('SIMI', 'HOUS', rooms,
// objects) with the messages of a load, the house worth, its room messages and the household tests.
#include "simulator/world/worldmanager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../../support/memory_resfile.h"
#include "../../support/recon_bytes.h"
#include "base/e_endian.h"
#include "objectmodule_fixture.h"
#include "simulator/world/family.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/gameflowflags.h"
#include "simulator/navigation/roomscorer.h"
#include "../../support/world_call_trace.h"
#include "lot/arrayhooks.h"
#include "../../support/room_builders.h"
#include "../../support/recording_object.h"

namespace worldmanager_test {

using recontest::Bytes;
using recontest::LE;
using recontest::MemoryResFile;

// A household that records the messages its message operation is handed.
class HeardFamily : public Family {
public:
    explicit HeardFamily(s32 number) { SetNumber(number); }
    u32 HandleMessage(u32 message, u32 argument) override
    {
        messages.emplace_back(message, argument);
        return 0;
    }
    std::vector<std::pair<u32, u32>> messages;
};

constexpr u32 kSimiType = kWorldGlobalsTypeId;

// A Recon blob: the 12-byte header (flag, version, type; least significant byte first), then the stream.
Bytes Blob(u32 version, u32 type, const Bytes& stream)
{
    return LE().u32v(0).u32v(version).u32v(type).raw(stream).bytes;
}

// The room manager's three grids of a lot of `width` x `height` tiles, empty.
void PutGrids(MemoryResFile& file, s32 width, s32 height)
{
    for (const auto& [id, size] : {std::pair<s16, s32>{11, 1}, {12, 8}, {8, 1}}) {
        NewArray2D grid(size, width, height, RefString(""));
        ASSERT_EQ(grid.SaveAsResource(file, MakeResType("Arry"), id, 1), 0);
    }
}

// Twelve legacy words after a name, as records up to version 89 carry them.
Bytes HouseStream(const char* name, u32 legacyWords)
{
    LE le;
    le.text(name);
    for (u32 i = 0; i < legacyWords; ++i)
        le.u32v(0xA0000000u + i);
    return le.bytes;
}

// The world manager made and initialised over a database holding the types a test adds and a neighbourhood
// with families 0, 1 and 3; a recorder of every broadcast; the stand-ins' trace emptied.
class WorldManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        ResetShared();
        WorldStandIns::Reset();
        gGameFlowFlags = GameFlowFlags{};
        for (s32 number : {3, 0, 1}) {
            families.push_back(new HeardFamily(number));
            neighborhood.AppendFamily(families.back());
        }
        gNeighborhood = &neighborhood;
        gObjectDatabase = &database;
        InstallArrayAllocator();
        manager = WorldManager::Create();
        ASSERT_NE(manager, nullptr);
        gWorldManager = manager;
        manager->Init();
        recorder = std::make_unique<MessageRecorder>();
        WorldStandIns::sTrace.clear();
    }

    void TearDown() override
    {
        recorder.reset();
        WorldManager::Destroy(manager);
        gWorldManager = nullptr;
        gObjectDatabase = nullptr;
        gNeighborhood = nullptr;
        WorldStandIns::Reset();
        gGameFlowFlags = GameFlowFlags{};
    }

    // The stand-ins' shared state, as the object module's tests leave it.
    static void ResetShared()
    {
        RegistrySelectionDouble::Install();
        gLotFlowState = LotFlowState{};
        SetApplicationRunMode(0);
        gInfluenceMap = nullptr;
        gLotLevelHooks = {};
    }

    HeardFamily* FamilyNumbered(s32 number)
    {
        for (HeardFamily* family : families)
            if (family->GetNumber() == number)
                return family;
        return nullptr;
    }

    static void SetMembers(Family* family, bool member, u32 personId)
    {
        family->ClearMembers();
        if (member)
            family->AddMember(personId);
    }

    ObjectType* AddType(const objmtest::TypeSpec& spec)
    {
        records.push_back(std::make_unique<std::vector<u8>>(spec.Record()));
        database.AddType(records.back()->data(), "type", "file", nullptr, 1, nullptr);
        return database.FindTypeById(spec.typeId);
    }

    // An object of a new type placed under the next free id; the module owns it.
    WorldObjectImpl* Place(u32 typeId, s16 kind = 4)
    {
        ObjectType* type = database.FindTypeById(typeId);
        if (!type)
            type = AddType({.typeId = typeId, .kind = kind});
        WorldObjectImpl* object = kind == 2 ? static_cast<WorldObjectImpl*>(new RecordingPerson(type, gObjectModule))
                                            : new RecordingObject(type, gObjectModule);
        *object->GetPosition() = {40, 40};
        EXPECT_NE(gObjectModule->AddObject(object, 0, 1), 0);
        return object;
    }

    // The messages of the given numbers the recorder heard, in order.
    std::vector<u32> Heard(const std::vector<u32>& numbers) const
    {
        std::vector<u32> out;
        for (const auto& entry : recorder->heard)
            if (std::find(numbers.begin(), numbers.end(), entry.first) != numbers.end())
                out.push_back(entry.first);
        return out;
    }

    const MemoryResFile::Entry* Find(MemoryResFile& file, u32 type, s16 id)
    {
        for (const auto& entry : file.entries)
            if (entry.type == type && entry.id == id)
                return &entry;
        return nullptr;
    }

    std::vector<std::unique_ptr<std::vector<u8>>> records;
    ObjectDatabase database;
    Neighborhood neighborhood;
    std::vector<HeardFamily*> families;   // owned by the neighbourhood
    WorldManager* manager = nullptr;
    std::unique_ptr<MessageRecorder> recorder;
};

TEST_F(WorldManagerTest, InitMakesAndPublishesTheHouseServicesWithFamilyZeroAndShutdownDeletesThem)
{
    EXPECT_NE(gRoomManager, nullptr);
    EXPECT_EQ(gRoomManager->GetWidth(), 39);
    EXPECT_EQ(gRoomManager->GetHeight(), 39);
    ASSERT_NE(gWorldGlobals, nullptr);
    EXPECT_EQ(gWorldGlobals->GetGlobal(kGlobal20), 3);   // initialised
    ASSERT_NE(gObjectModule, nullptr);
    EXPECT_TRUE(gObjectModule->IsInitialised());
    EXPECT_NE(RoomScorer::GetActive(), nullptr);
    EXPECT_EQ(manager->GetActiveHousehold(), FamilyNumbered(0));

    // The room manager listens to the world's messages from its making to its deletion.
    const MessageListener* rooms = gRoomManager;
    auto listening = [rooms] {
        for (const MessageListener* at = MessageListener::Head(); at; at = at->Next())
            if (at == rooms)
                return true;
        return false;
    };
    EXPECT_TRUE(listening());
    EXPECT_EQ(MessageListener::Broadcast(kMsgShiftLot, ShiftArgument(0, 0)), 1u) << "the room manager answers 258";

    Place(0x100);
    manager->Shutdown();
    EXPECT_FALSE(listening());
    EXPECT_EQ(RoomScorer::GetActive(), nullptr);
    EXPECT_EQ(gObjectModule, nullptr);
    EXPECT_EQ(gWorldGlobals, nullptr);
    EXPECT_EQ(gRoomManager, nullptr);
    EXPECT_EQ(manager->GetActiveHousehold(), nullptr);
    EXPECT_EQ(recording::State::sLiveCount, 0);   // the module's objects went with it
}

TEST_F(WorldManagerTest, DestroyRunsShutdownLeavesTheListenersAndIgnoresNull)
{
    WorldManager::Destroy(nullptr);
    const MessageListener* before = MessageListener::Head();
    WorldManager* other = WorldManager::Create();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(MessageListener::Head(), other);
    EXPECT_EQ(other->GetHouseName(), "");
    EXPECT_EQ(other->GetActiveHousehold(), nullptr);
    WorldManager::Destroy(other);
    EXPECT_EQ(MessageListener::Head(), before);
    EXPECT_EQ(gWorldGlobals, nullptr);   // the other manager's shutdown deleted the services it found
}

TEST_F(WorldManagerTest, LoadHouseKeepsGlobalTwentyResetsTheHouseholdAndBroadcastsInOrder)
{
    // A house saved with its own globals and name.
    gWorldGlobals->SetGlobal(kGlobal20, 7);
    gWorldGlobals->SetGlobal(kGlobalFamily, 5);
    gWorldGlobals->SetFunds(4321);
    gWorldGlobals->ApplyPendingFunds();
    gWorldGlobals->SetFunds(4321 + 79);   // 79 pending
    manager->SetHouseName("Maple Lane");
    gRoomManager->SetFloor(TileLocation(4, 4, 1), 9);
    gRoomManager->SetTileWalls(TileLocation(4, 4, 1), roomtest::Walls(0, 1, 0, 0));
    MemoryResFile file;
    ASSERT_EQ(manager->SaveHouse(file), 0);
    gRoomManager->SetFloor(TileLocation(4, 4, 1), 0);
    gRoomManager->SetTileWalls(TileLocation(4, 4, 1), TileWalls());

    // The game moves on: another household, another name, global 20 changed, an object on the lot.
    gWorldGlobals->SetGlobal(kGlobal20, 11);
    manager->SetActiveHousehold(FamilyNumbered(3));
    manager->SetHouseName("elsewhere");
    Place(0x100);
    EXPECT_EQ(recording::State::sLiveCount, 1);
    // A room the scorer counted before the load, with a count that a rescore replaces: room 0, which the
    // load's room build makes again (the lot's outside).
    Room* room = RoomScorer::GetActive()->GetOrCreateRoom(0);
    room->AddTile(TileLocation(3, 3, 1));
    room->AddTile(TileLocation(3, 4, 1));
    RoomScorer::GetActive()->RescoreDirtyRooms();
    room->GetCounts().walls = 9;
    recorder->heard.clear();
    WorldStandIns::sTrace.clear();

    u32 version = 0;
    EXPECT_EQ(manager->LoadHouse(file, &version), 0);
    EXPECT_EQ(version, 97u);
    EXPECT_EQ(gWorldGlobals->GetGlobal(kGlobal20), 11);
    EXPECT_EQ(gWorldGlobals->GetGlobal(kGlobalFamily), 0);
    EXPECT_EQ(manager->GetActiveHousehold(), FamilyNumbered(0));
    EXPECT_EQ(manager->GetHouseName(), "Maple Lane");
    EXPECT_NE(gWorldGlobals->IsPaused(), 0u);   // a loaded house waits paused
    EXPECT_EQ(recording::State::sLiveCount, 0);  // every object was killed
    // The house's room grids came back with it.
    EXPECT_EQ(gRoomManager->GetFloor(TileLocation(4, 4, 1)), 9);
    EXPECT_TRUE(gRoomManager->HasWallEdges(TileLocation(4, 4, 1), TileWalls::kEdge2));
    EXPECT_TRUE(gRoomManager->HasWallEdges(TileLocation(4, 3, 1), TileWalls::kEdge8));

    EXPECT_EQ(Heard({132, 145, 146, 147, 214, 217, 228}), (std::vector<u32>{147, 132, 145, 228, 214, 217}));
    for (const auto& [message, argument] : recorder->heard) {
        if (message == 214) {
            EXPECT_EQ(argument, 4400u) << "funds plus pending funds";
        }
        if (message == 132 || message == 145 || message == 228 || message == 217) {
            EXPECT_EQ(argument, 0u) << message;
        }
    }
    // 217 reached the manager itself (every room marked dirty) before the scorer's update closed the load.
    EXPECT_EQ(room->GetCounts().walls, 0);
    EXPECT_FALSE(room->IsDirty());
    EXPECT_FALSE(RoomScorer::GetActive()->IsDirty());
    // Family 0 heard the load's closing messages as the active household; family 3 none of them.
    auto closing = [](const HeardFamily* family) {
        std::vector<u32> out;
        for (const auto& entry : family->messages)
            if (entry.first == 147 || entry.first == 132 || entry.first == 217)
                out.push_back(entry.first);
        return out;
    };
    EXPECT_EQ(closing(FamilyNumbered(0)), (std::vector<u32>{147, 132, 217}));
    EXPECT_TRUE(closing(FamilyNumbered(3)).empty());
}

TEST_F(WorldManagerTest, AMissingSimiOneFallsBackToSimiZeroAtVersionZero)
{
    // 'SIMI' id 0 holds a house whose global 9 was 4 and funds 1234; there is no 'SIMI' id 1 and no 'HOUS'.
    WorldGlobals stored;
    stored.Init();
    stored.SetFunds(1234);
    stored.ApplyPendingFunds();
    WorldGlobalsRecord record(stored);
    ResourceBlob* blob = ReconBlob::FromObject(record, 97);
    ASSERT_NE(blob, nullptr);
    MemoryResFile file;
    file.Put(kSimiType, 0, Bytes(blob->data, blob->data + blob->size));
    FreeResourceBlob(blob);
    // Room grids of 64 x 64, which a house of version 80 or below stored for its 39 x 39 lot.
    for (const auto& [id, size] : {std::pair<s16, s32>{11, 1}, {12, 8}, {8, 1}}) {
        NewArray2D grid(size, 64, 64, RefString(""));
        ASSERT_EQ(grid.SaveAsResource(file, MakeResType("Arry"), id, 1), 0);
    }

    manager->SetHouseName("old name");
    u32 version = 55;
    EXPECT_EQ(manager->LoadHouse(file, &version), 0);
    EXPECT_EQ(version, 0u);
    EXPECT_EQ(gWorldGlobals->GetTotalFunds(), 1234);
    EXPECT_EQ(manager->GetHouseName(), "");                  // emptied before 'HOUS', which is missing
    EXPECT_EQ(gRoomManager->GetWidth(), 39) << "the rooms were loaded as a version 0 house";
    EXPECT_EQ(gRoomManager->GetHeight(), 39);
}

TEST_F(WorldManagerTest, SaveHouseWritesSimiAndHousAtVersionNinetySevenThenBroadcasts146)
{
    roomtest::BuildSets sets;
    sets.Floor(3, 250);
    gRoomManager->SetFloor(TileLocation(5, 5, 1), 3);   // architecture worth 250
    manager->SetHouseName("Oak");
    MemoryResFile file;
    EXPECT_EQ(manager->SaveHouse(file), 0);

    for (u32 type : {kSimiType, kHouseTypeId}) {
        const MemoryResFile::Entry* entry = Find(file, type, 1);
        ASSERT_NE(entry, nullptr) << std::hex << type;
        ASSERT_GE(entry->blob->size, 12u);
        EXPECT_EQ(ELE::Read32(entry->blob->data + 4), 97u);
        EXPECT_EQ(ELE::Read32(entry->blob->data + 8), type);
    }
    const MemoryResFile::Entry* house = Find(file, kHouseTypeId, 1);
    EXPECT_EQ(Bytes(house->blob->data + 12, house->blob->data + house->blob->size), LE().text("Oak").bytes);
    EXPECT_NE(Find(file, kObjectModuleTypeId, 1), nullptr);   // the objects were saved too

    EXPECT_EQ(gWorldGlobals->GetGlobal(kGlobalWorthUpdated), 1);   // the worth was brought up to date first
    EXPECT_EQ(gWorldGlobals->GetValueA(), 250u);
    EXPECT_EQ(recorder->Count(146), 1u);
    for (s16 id : {11, 12, 8})
        EXPECT_NE(Find(file, MakeResType("Arry"), id), nullptr) << "the room grids were saved: " << id;
}

struct HouseCase {
    const char* what;
    u32         version;
    u32         legacyWords;   // stored after the name
    bool        loads;         // the record is read without running short
};

TEST_F(WorldManagerTest, HousRecordsUpToVersionEightyNineSkipTwelveWords)
{
    const HouseCase cases[] = {
        {"version 89 with its twelve words", 89, 12, true},
        {"version 12 with its twelve words", 12, 12, true},
        {"version 89 without them runs short", 89, 0, false},
        {"version 90 has none", 90, 0, true},
        {"version 97 has none", 97, 0, true},
    };
    for (const HouseCase& c : cases) {
        const Bytes blob = Blob(c.version, kHouseTypeId, HouseStream("Birch", c.legacyWords));
        ResourceBlob resource{u32(blob.size()), const_cast<u8*>(blob.data()), 0};
        WorldManagerHouseRecord record(*manager);
        manager->SetHouseName("");
        u32 stored = 0;
        const s32 result = ReconBlob::ReadInto(record, resource, &stored);
        EXPECT_EQ(result == 0, c.loads) << c.what;
        EXPECT_EQ(stored, c.version) << c.what;
        EXPECT_EQ(manager->GetHouseName(), "Birch") << c.what;
    }

    // Through a house load: the old record's name arrives and the load goes on.
    MemoryResFile file;
    file.Put(kHouseTypeId, 1, Blob(60, kHouseTypeId, HouseStream("Cedar", 12)));
    PutGrids(file, 39, 39);
    EXPECT_EQ(manager->LoadHouse(file, nullptr), 0);
    EXPECT_EQ(manager->GetHouseName(), "Cedar");
}

TEST_F(WorldManagerTest, AHouseWhoseGridsAreRefusedChangesNothingAndSaysSo)
{
    // The house being played: its globals, name, grids and an object.
    gWorldGlobals->SetGlobal(kGlobalFamily, 5);
    gWorldGlobals->SetFunds(4321);
    gWorldGlobals->ApplyPendingFunds();
    manager->SetHouseName("Maple Lane");
    manager->SetActiveHousehold(FamilyNumbered(3));
    gRoomManager->SetFloor(TileLocation(4, 4, 1), 9);
    Place(0x100);

    // Another house, whole but for its grids: the walls are narrower than the floors, or missing, or only the
    // walls are there.
    WorldGlobals stored;
    stored.Init();
    stored.SetFunds(1234);
    stored.ApplyPendingFunds();
    WorldGlobalsRecord record(stored);
    ResourceBlob* blob = ReconBlob::FromObject(record, 97);
    ASSERT_NE(blob, nullptr);
    const Bytes globals(blob->data, blob->data + blob->size);
    FreeResourceBlob(blob);
    enum class Grids { kNarrowWalls, kNoWalls, kOnlyWalls };
    for (const Grids grids : {Grids::kNarrowWalls, Grids::kNoWalls, Grids::kOnlyWalls}) {
        SCOPED_TRACE(int(grids));
        MemoryResFile file;
        file.Put(kSimiType, 1, globals);
        file.Put(kHouseTypeId, 1, Blob(97, kHouseTypeId, HouseStream("Cedar", 0)));
        for (const auto& [id, size, width] : {std::tuple<s16, s32, s32>{11, 1, 20}, {12, 8, 19}, {8, 1, 20}}) {
            if ((id == 12 && grids == Grids::kNoWalls) || (id != 12 && grids == Grids::kOnlyWalls))
                continue;
            NewArray2D grid(size, width, 20, RefString(""));
            ASSERT_EQ(grid.SaveAsResource(file, MakeResType("Arry"), id, 1), 0);
        }
        recorder->heard.clear();
        u32 version = 55;
        EXPECT_NE(manager->LoadHouse(file, &version), 0);
        EXPECT_EQ(version, 55u);
        EXPECT_EQ(manager->GetHouseName(), "Maple Lane");
        EXPECT_EQ(manager->GetActiveHousehold(), FamilyNumbered(3));
        EXPECT_EQ(gWorldGlobals->GetGlobal(kGlobalFamily), 5);
        EXPECT_EQ(gWorldGlobals->GetTotalFunds(), 4321);
        EXPECT_EQ(gRoomManager->GetWidth(), 39);
        EXPECT_EQ(gRoomManager->GetFloor(TileLocation(4, 4, 1)), 9);
        EXPECT_EQ(recording::State::sLiveCount, 1) << "the lot's object lives on";
        EXPECT_TRUE(recorder->heard.empty()) << "no load was announced";
    }
}

TEST_F(WorldManagerTest, AHouseWithoutGridsLoadsTheRestAndLeavesTheGridsAsTheyWere)
{
    // A house whose contents were not fetched holds none of the three grids: it is no refused house.
    gRoomManager->SetFloor(TileLocation(4, 4, 1), 9);
    manager->SetActiveHousehold(FamilyNumbered(3));
    Place(0x100);
    MemoryResFile file;
    file.Put(kHouseTypeId, 1, Blob(97, kHouseTypeId, HouseStream("Cedar", 0)));
    u32 version = 55;
    EXPECT_EQ(manager->LoadHouse(file, &version), 0);
    EXPECT_EQ(version, 0u);
    EXPECT_EQ(manager->GetHouseName(), "Cedar");
    EXPECT_EQ(manager->GetActiveHousehold(), FamilyNumbered(0));
    EXPECT_EQ(recording::State::sLiveCount, 0);
    EXPECT_EQ(gRoomManager->GetWidth(), 39);
    EXPECT_EQ(gRoomManager->GetFloor(TileLocation(4, 4, 1)), 9);
    EXPECT_EQ(recorder->Count(145), 1u) << "the load was announced";
}

TEST_F(WorldManagerTest, UpdateHouseWorthSetsValuesAAndBAndGlobal22WithOrWithoutAHousehold)
{
    roomtest::BuildSets sets;
    sets.Floor(3, 1000);
    gRoomManager->SetFloor(TileLocation(5, 5, 1), 3);   // architecture worth 1000
    WorldObjectImpl* structure = Place(0x100);        // catalogue category 0: a structure, value B
    structure->SetObjectData(41, 300);
    WorldObjectImpl* furniture = Place(0x101);
    recording::Recorded(furniture)->catalogCategory = 2;                   // value A beside the architecture
    furniture->SetObjectData(41, 80);
    furniture->SetObjectData(59, 1);                   // lot total c
    WorldObjectImpl* other = Place(0x102);
    recording::Recorded(other)->catalogCategory = 3;
    other->SetObjectData(41, 20);
    other->SetObjectData(59, 9);                       // lot total d

    Family* household = FamilyNumbered(0);
    manager->UpdateHouseWorth();
    EXPECT_EQ(gWorldGlobals->GetValueB(), 300u);
    EXPECT_EQ(gWorldGlobals->GetValueA(), 1100u);
    EXPECT_EQ(gWorldGlobals->GetGlobal(kGlobalWorthUpdated), 1);
    EXPECT_EQ(household->GetFlagBit(0), 1u);
    EXPECT_EQ(household->GetFlagBit(1), 1u);

    // Without a household: the same values, nothing else touched.
    furniture->SetObjectData(59, 0);
    other->SetObjectData(41, 40);
    manager->ClearActiveHousehold();
    EXPECT_EQ(manager->GetActiveHousehold(), nullptr);
    gWorldGlobals->SetGlobal(kGlobalWorthUpdated, 0);
    manager->UpdateHouseWorth();
    EXPECT_EQ(gWorldGlobals->GetValueB(), 300u);
    EXPECT_EQ(gWorldGlobals->GetValueA(), 1120u);
    EXPECT_EQ(gWorldGlobals->GetGlobal(kGlobalWorthUpdated), 1);
    EXPECT_EQ(household->GetFlagBit(0), 1u);          // the household no longer held is left alone

    // With a household again: the flags follow the totals.
    manager->SetActiveHousehold(household);
    manager->UpdateHouseWorth();
    EXPECT_EQ(household->GetFlagBit(0), 0u);
    EXPECT_EQ(household->GetFlagBit(1), 1u);
}

TEST_F(WorldManagerTest, UpdateWorthUnlessModeOneAnswersOneInModeOneWithoutUpdating)
{
    gWorldGlobals->SetGlobal(kGlobalMode, 1);
    EXPECT_EQ(manager->UpdateWorthUnlessMode1(), 1u);
    EXPECT_EQ(gWorldGlobals->GetGlobal(kGlobalWorthUpdated), 0);
    gWorldGlobals->SetGlobal(kGlobalMode, 0);
    EXPECT_EQ(manager->UpdateWorthUnlessMode1(), 0u);
    EXPECT_EQ(gWorldGlobals->GetGlobal(kGlobalWorthUpdated), 1);
}

struct MessageCase {
    const char*      what;
    u32              message;
    u32              argument;
    u32              answer;
    std::vector<u16> dirtyAfter;   // the rooms left to rescore; room 4 is dirty before 236
};

TEST_F(WorldManagerTest, RoomAndHouseMessagesReachTheirServices)
{
    const MessageCase cases[] = {
        {"239 marks a room dirty", 239, 12, 1, {12}},
        {"239 with 65531 is ignored", 239, 65531, 1, {}},
        {"237 marks the room", 237, 4, 1, {4}},
        {"237 of no room marks nothing", 237, 30, 1, {}},
        {"236 rescores after the objects' rooms", 236, 1, 1, {}},
        {"217 marks every used room", 217, 0, 1, {4, 12}},
        {"216 updates the worth", 216, 0, 1, {}},
        {"1012 dumps the room statistics", 1012, 0, 1, {}},
        {"222 of an object that is no person", 222, 1, 1, {}},
        {"222 of no object", 222, 99, 1, {}},
        {"another message is not handled", 145, 0, 0, {}},
    };
    Place(0x100);   // id 1, no person
    WorldObjectImpl* bystander = Place(0x200, 2);   // id 2, a person of no family
    bystander->SetObjectData(32, 0);
    RoomScorer* scorer = RoomScorer::GetActive();
    for (u16 id : {4, 12, 20})
        scorer->GetOrCreateRoom(id)->AddTile(TileLocation(id, 1, 1));
    Room* unused = scorer->FindRoom(20);   // a room the last room build did not use
    unused->SetUsed(false);
    unused->SetDirty(false);
    for (const MessageCase& c : cases) {
        scorer->RescoreDirtyRooms();
        if (c.message == 236)
            scorer->MarkRoomDirty(4);
        WorldStandIns::sTrace.clear();
        gWorldGlobals->SetGlobal(kGlobalWorthUpdated, 0);
        const size_t heardBefore = FamilyNumbered(0)->messages.size();
        EXPECT_EQ(manager->HandleMessage(c.message, c.argument), c.answer) << c.what;
        EXPECT_TRUE(WorldStandIns::sTrace.empty()) << c.what;
        std::vector<u16> dirty;
        for (u16 id : {4, 12, 20})
            if (scorer->FindRoom(id)->IsDirty())
                dirty.push_back(id);
        EXPECT_EQ(dirty, c.dirtyAfter) << c.what;
        EXPECT_EQ(scorer->IsDirty(), !c.dirtyAfter.empty()) << c.what;
        EXPECT_EQ(gWorldGlobals->GetGlobal(kGlobalWorthUpdated), c.message == 216 ? 1 : 0) << c.what;
        ASSERT_EQ(FamilyNumbered(0)->messages.size(), heardBefore + 1) << c.what;   // the household first
        EXPECT_EQ(FamilyNumbered(0)->messages.back(), std::make_pair(c.message, c.argument)) << c.what;
    }
    EXPECT_EQ(bystander->GetObjectData(32), 0);   // no household flags were refreshed
}

TEST_F(WorldManagerTest, MessageTwoTwentyTwoOfAPersonRefreshesTheHouseholdFlags)
{
    // A person of no family has household flag 1 after a refresh; a household member 0.
    WorldObjectImpl* person = Place(0x200, 2);
    person->SetObjectData(32, 0);
    EXPECT_EQ(MessageListener::Broadcast(222, u32(person->GetObjectId())), 1u);
    EXPECT_EQ(person->GetObjectData(32), 1);

    SetMembers(FamilyNumbered(0), true, 0x200);
    EXPECT_EQ(MessageListener::Broadcast(222, u32(person->GetObjectId())), 1u);
    EXPECT_EQ(person->GetObjectData(32), 0);

    // Without a household the message is still handled.
    manager->ClearActiveHousehold();
    EXPECT_EQ(manager->HandleMessage(222, u32(person->GetObjectId())), 1u);
    EXPECT_EQ(person->GetObjectData(32), 1);
}

TEST_F(WorldManagerTest, RoomMessageTwoThirtySixRefreshesTheObjectsRoomsOfTheLevel)
{
    WorldObjectImpl* object = Place(0x100);
    recording::Recorded(object)->placeRoom = 7;
    manager->HandleMessage(236, 1);
    EXPECT_EQ(object->GetRoomId(), 7);
}

struct MemberCase {
    const char* what;
    u32         scenarioA;
    bool        inHousehold;
    bool        inFamilyOne;
    bool        household;   // there is an active household
    u32         answer;
};

TEST_F(WorldManagerTest, HouseholdOrFamilyOneMembershipFollowsScenarioFlagA)
{
    const MemberCase cases[] = {
        {"household member", 0, true, false, true, 1},
        {"household member, flag A", 1, true, false, true, 1},
        {"family 1 member", 0, false, true, true, 1},
        {"family 1 member, flag A", 1, false, true, true, 0},
        {"family 1 member without a household", 0, false, true, false, 1},
        {"member of neither", 0, false, false, true, 0},
    };
    WorldObjectImpl* person = Place(0x200, 2);
    for (const MemberCase& c : cases) {
        gGameFlowFlags.scenarioA = c.scenarioA;
        SetMembers(FamilyNumbered(3), c.inHousehold, 0x200);
        SetMembers(FamilyNumbered(1), c.inFamilyOne, 0x200);
        manager->SetActiveHousehold(c.household ? FamilyNumbered(3) : nullptr);
        EXPECT_EQ(manager->IsHouseholdOrFamilyOneMember(person), c.answer) << c.what;
    }

    // No family 1 at all (flag A clear): no member.
    HeardFamily* one = FamilyNumbered(1);
    families.erase(std::remove(families.begin(), families.end(), one), families.end());
    ASSERT_EQ(neighborhood.DeleteFamily(one), 0);
    gGameFlowFlags.scenarioA = 0;
    manager->ClearActiveHousehold();
    EXPECT_EQ(manager->IsHouseholdOrFamilyOneMember(person), 0u);
}

TEST_F(WorldManagerTest, RefreshRoomsRescoresEveryRoomRefreshesRoutingAndUpdatesTheWorth)
{
    Person* person = dynamic_cast<Person*>(Place(0x200, 2));
    ASSERT_NE(person, nullptr);
    person->GetRouteStack().assign(1, RouteRequest{1});
    Room* room = RoomScorer::GetActive()->GetOrCreateRoom(0);   // the outside, which the rebuild makes again
    room->AddTile(TileLocation(5, 5, 1));
    room->AddTile(TileLocation(5, 6, 1));
    RoomScorer::GetActive()->RescoreDirtyRooms();
    room->GetCounts().walls = 9;   // a count that only a rescore of the clean room replaces
    manager->RefreshRooms();
    EXPECT_EQ(room->GetCounts().walls, 0);
    EXPECT_FALSE(room->IsDirty());
    EXPECT_TRUE(WorldStandIns::sTrace.empty());
    EXPECT_EQ(person->GetRouteStack()[0].started, 0u);   // the routing refresh reached the persons
    EXPECT_EQ(gWorldGlobals->GetGlobal(kGlobalWorthUpdated), 1);
}

} // namespace worldmanager_test
