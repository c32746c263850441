// Simulator start-up and shutdown: the order in which the services are made, published and deleted, the
// start messages and the random seed, and what the start-up registers for the layers below it.
#include "simulator/world/simulatorstartup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../support/career_builders.h"
#include "data/e_quickdata.h"
#include "disc_index_test_support.h"
#include "foundation/random.h"
#include "foundation/timer.h"
#include "heap_test_support.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "sdk_os.h"
#include "sdk_test.h"
#include "simulator/core/messagelistener.h"
#include "simulator/core/newarray2d.h"
#include "simulator/core/nghresfile.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/usertypeservices.h"
#include "simulator/world/careermanager.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/worldmanager.h"
#include "stream_test_support.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "../../support/recording_sound_controller.h"
#include "simulator/world/soundcontroller.h"
#include "household/ingredienttables.h"
#include "simulator/navigation/roomscorer.h"
#include "../../support/world_call_trace.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"

namespace simulatorstartup_test {

// The published services, one letter each: Audio block, Careers, Database, Neighbourhood, World manager,
// Room manager, Globals, Module, Scorer, sound controller (P for the player of sounds), neighbourhood File.
std::string Present()
{
    std::string s;
    s += gAudioServiceBlock ? "A" : "";
    s += gCareerManager ? "C" : "";
    s += gObjectDatabase ? "D" : "";
    s += gNeighborhood ? "N" : "";
    s += gWorldManager ? "W" : "";
    s += gRoomManager ? "R" : "";
    s += gWorldGlobals ? "G" : "";
    s += gObjectModule ? "M" : "";
    s += RoomScorer::GetActive() ? "S" : "";
    s += gSoundController ? "P" : "";
    s += gNghResFile ? "F" : "";
    return s;
}

std::vector<std::string> gLog;   // each stand-in call and start message with the services present then

// Logs the database's message and the start messages, with the seed at each.
class StartListener : public MessageListener {
public:
    u32 HandleMessage(u32 message, u32) override
    {
        if (message == kMsgObjectDatabase || message == kMsgStartupBegin || message == kMsgStartupDone) {
            gLog.push_back(std::to_string(message) + " " + Present());
            seeds.push_back(Random::GetSeed());
        }
        return 0;
    }
    std::vector<u32> seeds;
};

const careertest::Table& Careers()
{
    static const careertest::Table table = careertest::Build({{101, {careertest::Level{}, careertest::Level{}}},
                                                              {102, {careertest::Level{}}}});
    return table;
}

// A disc whose "quickdatas" archive holds only the career table, with the loader started on it.
class SimulatorStartupTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
        disctest::Archive archive;
        archive.Add(EResourceNameToId(CareerManager::kQuickDataName), Careers().Resource());
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"quickdatas", archive.Table()}}));
        disc.Put("DATA/QUICKDAT.ARC", archive.bytes);
        ERQuickData::InstallReader();
        ASSERT_TRUE(gResourceLoader->Start());
        gQuickDataSet.Init("quickdatas");
        WorldStandIns::Reset();
        WorldStandIns::sObserver = [](const std::string& call) { gLog.push_back(call + " " + Present()); };
        gLog.clear();
        SetSoundControllerMaker(&RecordingSoundController::Maker);
    }

    void TearDown() override
    {
        SimulatorShutdown();
        gAudioServiceBlock = nullptr;   // static storage the shutdown leaves published; a new process starts without
        SetSimulatorStartupHooks(SimulatorStartupHooks{});
        SetUserTypeServices(UserTypeServices{});
        SetSoundControllerMaker(nullptr);
        WorldStandIns::Reset();
    }

    streamtest::ScratchDisc disc;
};

TEST_F(SimulatorStartupTest, StartupMakesAndPublishesEachServiceInItsOrderThenSends141Then132)
{
    IngredientDataTables::Destroy();
    StartListener listener;
    SimulatorStartup(0);

    std::vector<std::string> expected = {"220 ACD"};
    for (const char* line : {"SoundController new ACDNWRGMS",
                             "SoundController Init 1 ACDNWRGMSP", "141 ACDNWRGMSP", "132 ACDNWRGMSP"})
        expected.push_back(line);
    EXPECT_EQ(gLog, expected);
    EXPECT_TRUE(IngredientDataTables::Exists());

    // What the world manager's Init left: initialised services and the neighbourhood's family 0 (none here).
    EXPECT_TRUE(gObjectModule->IsInitialised());
    EXPECT_EQ(gWorldGlobals->GetGlobal(kGlobal20), 3);
    EXPECT_EQ(gWorldManager->GetActiveHousehold(), nullptr);
    EXPECT_EQ(static_cast<RecordingSoundController*>(gSoundController)->soundOn, 1u);
    EXPECT_EQ(gObjectDatabase->GetBasePath(), std::string(".\\"));
    EXPECT_EQ(gObjectDatabase->GetSkipFlag(), 1u);
}

TEST_F(SimulatorStartupTest, TheAudioBlockIsPublishedZeroFilled)
{
    EXPECT_EQ(gAudioServiceBlock, nullptr);
    SimulatorStartup(0);
    ASSERT_EQ(gAudioServiceBlock, &gAudioServiceBlockStorage);
    for (u32 word : gAudioServiceBlock->words)
        EXPECT_EQ(word, 0u);
}

TEST_F(SimulatorStartupTest, TheLightStateIsMadeZeroFilledAndGoesWithTheShutdown)
{
    EXPECT_EQ(gSimulatorLightState, nullptr);
    SimulatorStartup(0);
    ASSERT_NE(gSimulatorLightState, nullptr);
    u8 bytes[sizeof(SimulatorLightState)];
    std::memcpy(bytes, gSimulatorLightState, sizeof bytes);
    for (u8 byte : bytes)
        EXPECT_EQ(byte, 0u);
    EXPECT_EQ(gSimulatorLightState->outdoorLightIntensity, 0.0f);
    SimulatorShutdown();
    EXPECT_EQ(gSimulatorLightState, nullptr);
}

TEST_F(SimulatorStartupTest, TheSeedIsTheMillisecondsTimesSixtyOverAThousandSetBetween141And132)
{
    // The clock starts once a process: an earlier case of the same process may have started it.
    const bool startsHere = !Timer::IsStarted();
    Timer::Start();
    SubAdvanceTime(OSMillisecondsToTicks(123457));
    const u32 now = Timer::GetMilliseconds();
    if (startsHere) {
        EXPECT_EQ(now, 123457u);
    }
    Random::SetSeed(99);
    StartListener listener;
    SimulatorStartup(0);
    ASSERT_EQ(listener.seeds.size(), 3u);   // 220, 141, 132
    EXPECT_EQ(listener.seeds[1], 99u);       // not yet at 141
    EXPECT_EQ(listener.seeds[2], now * 60 / 1000);   // 123457 x 60 / 1000 = 7407.42 in a fresh process
    if (startsHere) {
        EXPECT_EQ(listener.seeds[2], 7407u);
    }
}

TEST(SimulatorStartupSeed, TheProductIsTakenInThirtyTwoBitsAndDividedSigned)
{
    struct Case {
        u32 milliseconds;
        u32 seed;
    } const cases[] = {
        {0, 0},
        {16, 0},                                   // 960 / 1000
        {17, 1},                                   // 1020 / 1000
        {1000, 60},
        {35791394, 2147483},                       // the last product below 2^31
        {35791395, u32(-2147483)},                 // wraps negative: 2147483700 - 2^32, divided towards 0
        {40000000, u32(s32(40000000u * 60u) / 1000)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartupRandomSeed(c.milliseconds), c.seed) << c.milliseconds;
}

TEST_F(SimulatorStartupTest, TheDatabaseLoadsTheCareersThroughTheHookTheStartupRegisters)
{
    SimulatorStartup(0);
    ASSERT_NE(gCareerManager, nullptr);
    EXPECT_TRUE(gCareerManager->IsLoaded());
    EXPECT_EQ(gCareerManager->GetCareerCount(), 2u);
    ASSERT_NE(gCareerManager->FindCareer(102), nullptr);

    // Unloading the database unloads the careers too.
    gObjectDatabase->Unload();
    EXPECT_FALSE(gCareerManager->IsLoaded());
}

s32 NoNames(u32, RefWString&, RefWString&) { return 0; }

TEST_F(SimulatorStartupTest, TheUserTypeServicesReachTheCurrentNeighbourhoodsFamiliesAcrossARestart)
{
    UserTypeServices registry;   // the registry's part, registered before the start-up: it stays
    registry.getRelationshipNames = &NoNames;
    SetUserTypeServices(registry);
    SimulatorStartup(0);
    const UserTypeServices& services = GetUserTypeServices();
    EXPECT_EQ(services.getRelationshipNames, &NoNames);
    ASSERT_TRUE(services.findFamilyOfPerson && services.getFamilyByNumber && services.hasMember && services.getLot);
    Family* family = new Family();
    family->SetNumber(3);
    family->SetLot(4);
    family->AddMember(0x77);
    gNeighborhood->AppendFamily(family);
    EXPECT_EQ(services.getFamilyByNumber(3), family);
    EXPECT_EQ(services.hasMember(family, 0x77), 1);
    EXPECT_EQ(services.hasMember(family, 0x78), 0);
    EXPECT_EQ(services.getLot(family), 4);

    SimulatorShutdown();
    EXPECT_EQ(services.getFamilyByNumber(3), nullptr) << "no neighbourhood, no family";
    SimulatorStartup(0);
    EXPECT_EQ(services.getFamilyByNumber(3), nullptr) << "the new neighbourhood has none yet";
    Family* again = new Family();
    again->SetNumber(3);
    gNeighborhood->AppendFamily(again);
    EXPECT_EQ(services.getFamilyByNumber(3), again);
}

TEST_F(SimulatorStartupTest, TheSoundOptionTurnsTheControllerOff)
{
    SimulatorStartupHooks hooks;
    hooks.soundEnabled = [] { return 0u; };
    SetSimulatorStartupHooks(hooks);
    SimulatorStartup(0);
    ASSERT_NE(gSoundController, nullptr);
    EXPECT_EQ(static_cast<RecordingSoundController*>(gSoundController)->soundOn, 0u);
    EXPECT_EQ(static_cast<RecordingSoundController*>(gSoundController)->initialised, 1u);
}

TEST_F(SimulatorStartupTest, ShutdownDeletesInItsOrderAndLeavesEveryGlobalNull)
{
    gNghResFile = new NghResFile();   // made by the game's start-up
    SimulatorStartup(0);
    StartListener listener;
    gLog.clear();
    SimulatorShutdown();
    // The neighbourhood file went after the world manager and before the database (whose unload sends 220).
    EXPECT_EQ(gLog, (std::vector<std::string>{
                        "SoundController Shutdown ACDNWRGMSPF", "SoundController delete ACDNWRGMSPF",
                        "220 ACD"}));
    EXPECT_EQ(Present(), "A");   // the audio block lives as long as the program

    // A second shutdown finds nothing left to delete.
    gLog.clear();
    SimulatorShutdown();
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(Present(), "A");
}

TEST_F(SimulatorStartupTest, AStartAfterAShutdownMakesEverythingAfresh)
{
    SimulatorStartup(0);
    SimulatorShutdown();
    SimulatorStartup(0);
    EXPECT_EQ(Present(), "ACDNWRGMSP");
    EXPECT_TRUE(gCareerManager->IsLoaded());
}

} // namespace simulatorstartup_test
