// `make run INPUT=build` (tools/sample_disc/build_input.txt) run in the test's own process: the pause menu's
// build tab opens the catalogue in build mode, the plain wall starts the wall manipulator, which builds a run
// of three segments on the grass beside the house, and the floors tab's first entry starts the floor painter,
// which paints two tiles of the living room. The lot is read in the running game before and after: the child
// writes what changed to a file the case reads back once the run has ended. The console starts once a process,
// so the run is a death test's child.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "buildbuy/catalogentry.h"
#include "e_system.h"
#include "game_host.h"
#include "game_log.h"
#include "host_options.h"
#include "lot/lotlevel.h"
#include "lot/walls.h"
#include "registry/gameregistry.h"
#include "sample_catalog.h"
#include "simulator/navigation/roommanager.h"
#include "sub_host.h"
#include "tree_paths.h"

int ConsoleMain(int argc, char** argv);

namespace buildrun_test {

// The recording's frames of live play come after the lot's arrival shot (gamelog::AfterShot).
constexpr s32 kFrames = gamelog::AfterShot(1300);       // the recording ends at its 1270, back in live play
constexpr u32 kBeforeFrame = gamelog::AfterShot(700);   // live play on the lot, the pause menu open, no tool yet
// The summary line's start.
const std::string kSummaryStart = "game: " + std::to_string(kFrames) + " frames";
constexpr u32 kStraightEdges[] = {TileWalls::kEdge1, TileWalls::kEdge2, TileWalls::kEdge4, TileWalls::kEdge8};

// What the case reads of the lot: each tile's floor and wall edges with their patterns, and the funds.
struct LotState {
    s32 width = 0, height = 0, funds = 0;
    std::vector<u8> floors;
    std::vector<TileWalls> walls;
};

LotState ReadLot()
{
    LotState state;
    if (!gRoomManager)
        return state;
    state.width = gRoomManager->GetWidth();
    state.height = gRoomManager->GetHeight();
    state.funds = gTheGameRegistry.GetHouseholdFunds();
    for (s32 y = 0; y < state.height; ++y)
        for (s32 x = 0; x < state.width; ++x) {
            const TileLocation tile(x, y, 0);
            state.floors.push_back(gRoomManager->GetFloor(tile));
            state.walls.push_back(gRoomManager->GetTileWalls(tile));
        }
    return state;
}

// The report's lines: "funds BEFORE AFTER", "floor X Y BEFORE AFTER" for a tile whose floor changed, "wall X Y
// EDGE PATTERN PIECE" for an edge a tile gained (PIECE 1 when the lot level's walls hold its drawn piece),
// "lost X Y EDGE" for an edge it lost.
std::string Report(const LotState& before, const LotState& after)
{
    std::ostringstream out;
    out << "funds " << before.funds << ' ' << after.funds << '\n';
    if (before.width != after.width || before.height != after.height || before.floors.empty()) {
        out << "no lot\n";
        return out.str();
    }
    const LotLevel* level = gGameRegistry ? gGameRegistry->GetLotLevel() : nullptr;
    const WallSet* pieces = level ? level->GetWalls() : nullptr;
    for (s32 y = 0; y < after.height; ++y)
        for (s32 x = 0; x < after.width; ++x) {
            const size_t at = size_t(y) * size_t(after.width) + size_t(x);
            if (before.floors[at] != after.floors[at])
                out << "floor " << x << ' ' << y << ' ' << int(before.floors[at]) << ' ' << int(after.floors[at])
                    << '\n';
            for (const u32 edge : kStraightEdges) {
                const bool had = (before.walls[at].edges & edge) != 0, has = (after.walls[at].edges & edge) != 0;
                if (has && !had)
                    out << "wall " << x << ' ' << y << ' ' << edge << ' ' << after.walls[at].GetEdgePattern(edge)
                        << ' ' << (pieces && pieces->FindPiece(edge, TileLocation(x, y, 0)) ? 1 : 0) << '\n';
                if (had && !has)
                    out << "lost " << x << ' ' << y << ' ' << edge << '\n';
            }
        }
    return out.str();
}

// The game of the run: the lot as it stood before the build, and the report written as the run ends (the lot
// is still there on the frame that asks to quit).
std::string gReportPath;

class BuildRunGame : public GameHostApplication {
public:
    void GameUpdate() override
    {
        GameHostApplication::GameUpdate();
        if (ESystem::sFrameCount == kBeforeFrame)
            mBefore = ReadLot();
        if (GetQuit() == 0 || mWritten)
            return;
        mWritten = true;
        std::ofstream(gReportPath) << Report(mBefore, ReadLot());
    }

private:
    LotState mBefore;
    bool mWritten = false;
};

// Passes on the changes of the players' cursor tools and the summary line (stderr is what the death test reads).
void ToolLinesToStderr(const char* text, void*)
{
    if (std::strncmp(text, "Interactors: ", 13) == 0 ||
        std::strncmp(text, kSummaryStart.c_str(), kSummaryStart.size()) == 0) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}

// Runs the recording with the memory cards' folder and the report in `folder`; never returns (the run ends the
// process with its status).
[[noreturn]] void RunBuildInput(const std::string& folder)
{
    gReportPath = folder + "/lot.txt";
    gamehosttest::ParseHostOptions((folder + "/cards").c_str(), gamelog::Replaying("build"));
    SubHostConfig& config = SubConfig();
    config.frameLimit = kFrames;
    SubSetLogSink(&ToolLinesToStderr, nullptr);
    static BuildRunGame game;
    char arg0[] = "game", lot[] = "-lot", one[] = "1";
    char* argv[] = {arg0, lot, one, nullptr};
    ConsoleMain(3, argv);
    std::exit(4);   // the console's idle loop does not return
}

// The floor the build catalogue offers first: the cheapest offered record, the first (the bare ground) never
// offered; its list position is the pattern it paints.
void FirstOfferedFloor(s32* position, s32* price)
{
    std::vector<sampledisc::CatalogRecordSource> records;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadCatalogSource(treepaths::SampleDiscSources(), &records, &problem)) << problem;
    *position = -1;
    s32 at = -1;
    for (const sampledisc::CatalogRecordSource& record : records) {
        if (record.kind != sampledisc::CatalogRecordSource::kFloor)
            continue;
        ++at;
        if (at == 0 || record.availableOrStyle == 0)
            continue;
        if (*position < 0 || record.price < *price) {
            *position = at;
            *price = record.price;
        }
    }
    ASSERT_GT(*position, 0) << "an offered floor";
}

// The sample house's living room's floor (tools/sample_disc/house.txt: the tiles 8..13 by 8..11, floor 1).
constexpr int kLivingRoomFloor = 1;

TEST(BuildRunDeathTest, TheRecordedBuildInputBuildsAWallBesideTheHouseAndPaintsTwoLivingRoomTiles)
{
    s32 floor = 0, floorPrice = 0;
    ASSERT_NO_FATAL_FAILURE(FirstOfferedFloor(&floor, &floorPrice));
    ASSERT_NE(floor, kLivingRoomFloor) << "the painted tiles must change";

    // The death test's child runs this case again from its start in a new process: the folder made here is
    // handed to it through the environment.
    const char* const kFolderVariable = "BUILDRUN_TEST_FOLDER";
    if (!std::getenv(kFolderVariable)) {
        char made[] = "/tmp/buildrun-XXXXXX";
        ASSERT_NE(mkdtemp(made), nullptr);
        setenv(kFolderVariable, made, 1);
    }
    const std::string scratch = std::getenv(kFolderVariable);
    // The wall manipulator (kind 3) and the floor painter (kind 5), each left for the catalogue, and the live
    // tool back once the pause menu closes.
    EXPECT_EXIT(RunBuildInput(scratch), testing::ExitedWithCode(0),
                "Interactors: player 0 tool 0 \\(frame 1\\)\n"
                "Interactors: player 0 tool 3 \\(frame [0-9]+\\)\n"
                "Interactors: player 0 tool -1 \\(frame [0-9]+\\)\n"
                "Interactors: player 0 tool 5 \\(frame [0-9]+\\)\n"
                "Interactors: player 0 tool -1 \\(frame [0-9]+\\)\n"
                "Interactors: player 0 tool 0 \\(frame [0-9]+\\)\n"
                "(game: the input replay ended after [0-9]+ reads; the controllers are live again\n)?" +
                    kSummaryStart + ", [^\n]*; main machine state 13; [^\n]*\n$");

    std::stringstream report;
    if (std::ifstream in(scratch + "/lot.txt"); in)
        report << in.rdbuf();
    std::filesystem::remove_all(scratch);
    unsetenv(kFolderVariable);
    ASSERT_FALSE(report.str().empty()) << "the run wrote no report";
    std::vector<std::vector<int>> walls, floors;
    int fundsBefore = -1, fundsAfter = -1;
    std::string line;
    while (std::getline(report, line)) {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        std::vector<int> values;
        for (int value = 0; fields >> value;)
            values.push_back(value);
        if (word == "funds" && values.size() == 2) {
            fundsBefore = values[0];
            fundsAfter = values[1];
        } else if (word == "wall" && values.size() == 5) {
            walls.push_back(values);
        } else if (word == "floor" && values.size() == 4) {
            floors.push_back(values);
        } else {
            ADD_FAILURE() << "unexpected: " << line;
        }
    }

    // A tile keeps its first coordinate along world y. Three plain wall segments on the line y = 9 from x = 16
    // to x = 19 (the grass east of the house): on the tiles (9, 16) .. (9, 18) their first-coordinate-minus
    // edge, as the tiles (8, 16) .. (8, 18) see it across (their edge 4), each with its drawn piece in the lot
    // level's walls; nothing else gained or lost an edge.
    const int minus = int(TileWalls::kEdge1), plus = int(TileWalls::kEdge4);
    const std::vector<std::vector<int>> expectedWalls = {{8, 16, plus, 1, 1}, {9, 16, minus, 1, 1},
                                                         {8, 17, plus, 1, 1}, {9, 17, minus, 1, 1},
                                                         {8, 18, plus, 1, 1}, {9, 18, minus, 1, 1}};
    EXPECT_EQ(walls, expectedWalls);
    // The painter's rectangle from the point (11.5, 9.5) to (10.5, 9.5): the living room's tiles (9, 10) and
    // (9, 11) hold the painted floor; no other tile's floor changed.
    const std::vector<std::vector<int>> expectedFloors = {{9, 10, kLivingRoomFloor, floor},
                                                          {9, 11, kLivingRoomFloor, floor}};
    EXPECT_EQ(floors, expectedFloors);
    // Three segments at the plain wall's price and two tiles at the floor's.
    EXPECT_EQ(fundsBefore - fundsAfter, 3 * CatalogEntry::kPlainWallPrice + 2 * floorPrice);
}

} // namespace buildrun_test
