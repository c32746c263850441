// The catalogue's tests' world, over the build and buy screens' world: an object database of types made from
// a few definition words, the build records' block, the interactor manager with recording build tools and the
// real grab and place tools, the neighbourhood events and the UI sounds recorded.
#pragma once

#include <memory>
#include <vector>

#include "buildbuy_fixture.h"
#include "buildbuy/bbhtarget.h"
#include "buildbuy/catalogrecords.h"
#include "catalog_records_builder.h"
#include "buildbuy/pcttarget.h"
#include "buildtools/floorpainter.h"
#include "buildtools/wallmanipulator.h"
#include "buildtools/wallpainter.h"
#include "interactor_tools.h"
#include "objecttools/grabplaceinteractor.h"
#include "registry/gameoptions.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/world/gameflowflags.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui_sound_recorder.h"

namespace catalogue_fixture {

using catalogtest::RecordsBlock;

// An object type's definition words the catalogue reads.
struct TypeSpec {
    u32 id = 0;
    s16 price = 0;
    u16 functionFlags = 0;   // word 40
    s16 buildCategory = 0;   // word 69
    s16 argument = 0;        // word 5
    s16 unlockPoints = 0;    // word 6
    s16 group = 0;           // word 10
    s16 groupPosition = -1;  // word 11
    s16 ratings[7] = {0, 0, 0, 0, 0, 0, 0};   // words 82..88
    u16 ratingFlags = 0;     // word 89

    // Starts from Objd::kBytes zeros, so words not set here read as 0, and stores the fields
    // big-endian whatever the machine's own byte order. Signed fields are cast to u16, which keeps
    // their bits: a price of -8 is stored as FF F8.
    std::vector<u8> Record() const
    {
        std::vector<u8> r(Objd::kBytes, 0);
        // Doubling the word number gives the byte offset: price 300 (0x012C) in word 18 puts 01 in
        // byte 36 and 2C in byte 37.
        auto half = [&](u32 word, u16 v) {
            r[2 * word] = u8(v >> 8);
            r[2 * word + 1] = u8(v);
        };
        // Objd::kTypeId is used as a byte offset, not as a word number like those given to half.
        r[Objd::kTypeId] = u8(id >> 24);
        r[Objd::kTypeId + 1] = u8(id >> 16);
        r[Objd::kTypeId + 2] = u8(id >> 8);
        r[Objd::kTypeId + 3] = u8(id);
        half(18, u16(price));
        half(40, functionFlags);
        half(69, u16(buildCategory));
        half(5, u16(argument));
        half(6, u16(unlockPoints));
        half(10, u16(group));
        half(11, u16(groupPosition));
        for (u32 n = 0; n < 7; ++n)
            half(82 + n, u16(ratings[n]));
        half(89, ratingFlags);
        return r;
    }
};

// A build tool that keeps a copy of each record it was entered with.
class RecordingBuildTool : public RecordingTool {
public:
    using RecordingTool::RecordingTool;
    // The run-time type of the record picks the list that takes the copy; a record of another type
    // leaves the lists as they were. The copies stay readable after the call, so a test can later
    // hand one to Report to reach its listener.
    void Enter(const InteractorEnterParams& params) override
    {
        RecordingTool::Enter(params);
        if (const auto* r = dynamic_cast<const WallManipulatorEnterParams*>(&params))
            walls.push_back(*r);
        if (const auto* r = dynamic_cast<const WallPainterEnterParams*>(&params))
            wallpapers.push_back(*r);
        if (const auto* r = dynamic_cast<const FloorPainterEnterParams*>(&params))
            floors.push_back(*r);
    }
    std::vector<WallManipulatorEnterParams> walls;
    std::vector<WallPainterEnterParams>     wallpapers;
    std::vector<FloorPainterEnterParams>    floors;
};

// The three build kinds share one recording class, which is what lets BuildTool cast to it. A kind
// not named in the switch falls back to a plain recording tool.
class CatalogueToolWorld : public InteractorManagerWorld {
public:
    Interactor* MakeInteractor(s32 kind) override
    {
        switch (kind) {
        case kInteractorDirect: return new interactor_tools::DirectToolDouble;
        case kInteractorSocial: return new interactor_tools::SocialToolDouble;
        case kInteractorGrab:
        case kInteractorPlace: return MakeObjectTool(kind);
        case kInteractorWall:
        case kInteractorWallPainter:
        case kInteractorFloor: return new RecordingBuildTool(kind);
        default: return MakeRecordingTool(kind);
        }
    }
};

class CatalogueWorld : public buildbuy_fixture::BuildBuyWorld {
protected:
    void SetUp() override
    {
        BuildBuyWorld::SetUp();
        // These funds are shared beyond one target, so they are reset here and again in TearDown
        // to keep one test's amount out of the next.
        BBHTarget::ResetSharedFunds();
        gObjectDatabase = &database;
        gGameOptions = &gTheGameRegistry.GetOptions();
        CatalogRecordTables::Install(nullptr);
        Events().clear();
        // The lambda captures nothing and reaches the list through the static Events(), so the
        // hook holds no pointer to the fixture.
        PCTTarget::SetEventHook([](const PCTTarget::Event& e) { Events().push_back({e.code, e.argument, e.amount}); });
        // toolWorld has to be installed before Init for the manager to take its tools from it.
        // Shutdown comes first because the manager is a singleton that may still be set up from
        // earlier use. The previous world goes back straight after, so no pointer to this
        // fixture's member stays installed.
        InteractorManagerWorld& before = InteractorManagerWorld::Get();
        InteractorManagerWorld::Install(&toolWorld);
        InteractorManager::Instance()->Shutdown();
        InteractorManager::Instance()->Init({1, 2});
        InteractorManagerWorld::Install(&before);
        gTheGameRegistry.Leave().catalogOpen = 0;
    }
    void TearDown() override
    {
        // The catalogue goes first, while the manager, the database and the screen manager still
        // exist. The tables and the database are then uninstalled before the members behind those
        // pointers are destroyed.
        catalogue.reset();
        InteractorManager::Instance()->Shutdown();
        PCTTarget::SetEventHook(nullptr);
        CatalogRecordTables::Install(nullptr);
        gObjectDatabase = nullptr;
        // These switches live in globals that outlast the fixture, so a test that turns one on
        // must not leave it on for the next.
        gTheGameRegistry.GetOptions().enable_free_items = 0;
        gTheGameRegistry.GetOptions().enable_object_catalog = 0;
        gGameFlowFlags.twoPlayer = 0;
        BBHTarget::ResetSharedFunds();
        BuildBuyWorld::TearDown();
    }

    struct EventRecord {
        u16 code, argument, amount;
        bool operator==(const EventRecord& o) const
        {
            return code == o.code && argument == o.argument && amount == o.amount;
        }
    };
    // The list outlives the fixture, which is why SetUp clears it.
    static std::vector<EventRecord>& Events()
    {
        static std::vector<EventRecord> events;
        return events;
    }

    ObjectType* AddType(const TypeSpec& spec)
    {
        // Each record sits in its own heap vector held by the fixture, so the pointer given to the
        // database stays valid while more types are added.
        records.push_back(std::make_unique<std::vector<u8>>(spec.Record()));
        database.AddType(records.back()->data(), "type", "file", nullptr, 1, nullptr);
        return database.FindTypeById(spec.id);
    }
    void InstallRecords(const RecordsBlock& block)
    {
        // The bytes and the tables are members because the installed pointer is used after this
        // call returns; TearDown uninstalls it.
        blockBytes = block.Bytes();
        tables = CatalogRecordTables(blockBytes.data(), u32(blockBytes.size()));
        CatalogRecordTables::Install(&tables);
    }
    PCTTarget& Open(s32 mode, u32 player = 0)
    {
        // A second Open builds the new target before the assignment destroys the old one, and
        // references returned earlier then dangle.
        catalogue = std::make_unique<PCTTarget>(mode, player);
        return *catalogue;
    }
    void Set(const char* name, const char* value) { catalogue->SetVariable(name, value); }
    static u32 Bound(const char* name) { return UIShaderRegistry::Get()->GetShaderId(name); }
    // The manager takes the waiting requests.
    static void RunTools() { InteractorManager::Instance()->Update(0.0f); }
    static Interactor* Active(s32 kind) { return InteractorManager::Instance()->GetInteractor(0, kind); }
    static s32 Pending()
    {
        // The result is -2 when no request waits; the kind written by the manager counts only when
        // the call returns true.
        s32 kind = -2;
        return InteractorManager::Instance()->GetPendingRequest(0, &kind) ? kind : -2;
    }
    RecordingBuildTool* BuildTool(s32 kind)
    {
        // Gives null for a tool of another class, such as grab or place.
        return dynamic_cast<RecordingBuildTool*>(InteractorManager::Instance()->GetTool(0, kind));
    }
    // The catalogue hides itself with an entry accepted (or for the tab's tool) and the tool is entered.
    void AcceptAndEnter(bool withEntry = true)
    {
        Set(withEntry ? "PCT_Accept" : "PCT_EnterToolMode", "1");
        // No movie runs here to answer, so the test sends the hide callback itself, before the
        // update that takes the waiting request.
        Set("PCT_HideCallback", "");
        RunTools();
    }
    // What the active tool reports, sent the way it sends it: to the listener of the record it entered with.
    static void Report(const InteractorEnterParams& record, InteractorEvent& event)
    {
        // ASSERT_NE returns from Report alone: a missing listener fails the test without a call
        // through null, but the test's body goes on.
        ASSERT_NE(record.listener, nullptr);
        record.listener(record.user, &event);
    }

    ObjectDatabase database;
    std::vector<std::unique_ptr<std::vector<u8>>> records;
    std::vector<u8>      blockBytes;
    CatalogRecordTables  tables;
    CatalogueToolWorld   toolWorld;
    uisoundtest::PlayRecorder sounds;
    std::unique_ptr<PCTTarget> catalogue;
};

} // namespace catalogue_fixture
