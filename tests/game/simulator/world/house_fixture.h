// The neighbourhood fixture with a neighbourhood file published as the game's (`gNghResFile`), VMHeap for its
// save cache, the two-dimensional array storage installed, and helpers that put a house's chunks into the
// file: its globals record ('SIMI' from a globals object with chosen values), its type index and a marker
// array that makes the house count as loaded.
#pragma once

#include "../../support/house_builders.h"
#include "lot/arrayhooks.h"
#include "neighborhood_fixture.h"
#include "simulator/core/newarray2d.h"
#include "simulator/world/houseobjecttable.h"
#include "simulator/world/houserecon.h"
#include "simulator/world/worldglobals.h"

namespace housetest {

constexpr u32 kArry = Tag("Arry");

struct HouseValues {
    u32 a = 0;
    u32 b = 0;
    u32 c = 0;
    s16 g21 = 0;
    s16 g22 = 0;
    s16 g26 = 0;
};

class HouseTest : public ngbhtest::NeighborhoodTest {
protected:
    void SetUp() override
    {
        NeighborhoodTest::SetUp();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 16u << 20);
        houseworld::EnterHouseFile(file);
    }

    void TearDown() override
    {
        houseworld::LeaveHouseFile();
        NeighborhoodTest::TearDown();
    }

    // The house's 'SIMI' with the values given (record version 97).
    void PutGlobals(u32 house, const HouseValues& values)
    {
        WorldGlobals globals;
        globals.SetValueA(values.a);
        globals.SetValueB(values.b);
        globals.SetValueC(values.c);
        globals.SetGlobal(21, values.g21);
        globals.SetGlobal(22, values.g22);
        globals.SetGlobal(26, values.g26);
        WorldGlobalsRecord record(globals);
        file.SetCurrentHouse(house);
        ASSERT_EQ(ReconBlob::SaveAsResource(record, 97, file, 1), 0);
    }

    // The house's globals as stored.
    std::unique_ptr<WorldGlobals> StoredGlobals(u32 house)
    {
        auto globals = std::make_unique<WorldGlobals>();
        WorldGlobalsRecord record(*globals);
        file.SetCurrentHouse(house);
        EXPECT_EQ(ReconBlob::LoadFromResource(record, file, 1, nullptr), 0);
        return globals;
    }

    // A house block's contents in memory: a small floor array (so that the house counts as loaded) and the
    // type index.
    void PutContents(u32 house, const std::vector<TypeEntry>& types)
    {
        file.SetCurrentHouse(house);
        NewArray2D floors(1, 4, 4, RefString("fixture"));
        ASSERT_EQ(floors.SaveAsResource(file, kArry, 11, 1), 0);
        Put(file, kTypeIndexTypeId, 0, TypeIndex(types));
    }

    // The house's 'DUMP' after its block was stored: unpacked from the save cache again.
    std::vector<u32> StoredDump(u32 house)
    {
        file.ClearHouseContents(house);
        EXPECT_EQ(file.LoadHouseContents(house), 1);
        file.SetCurrentHouse(house);
        return DumpIds(ChunkBytes(file, kDumpTypeId, 1));
    }

    NghResFile file;
};

} // namespace housetest
