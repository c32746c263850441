// The simulation globals' 'SIMI' record: any bytes loaded as the record of a house at a version the input
// chooses, then the house run for a few frames and ticks, money moved, and the record saved and loaded back.
//
// Whatever was loaded, the clock runs without fault, the money setters keep the cap, a save has the record's
// fixed size, and a saved record loads back to the same bytes.
//
// Input: u32 version (big-endian), then the record's bytes.
#include <cstring>
#include <string>

#include "../../tests/game/support/recon_bytes.h"
#include "e_system.h"
#include "fuzz_target.h"
#include "simulator/core/reconblob.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/neighborhood.h"
#include "simulator/objects/worldobjectimpl.h"

namespace {

constexpr u32 kRecordBytes = 48 * 2 + 4 + 2 + 7 * 4 + 6 * (4 + 8 * 4);

fuzz::Bytes Save(WorldGlobals& globals, u32 version)
{
    WorldGlobalsRecord record(globals);
    ResourceBlob* blob = ReconBlob::FromObject(record, version);
    if (blob == nullptr)
        fuzz::Fail("the record could not be saved");
    fuzz::Bytes bytes(blob->data + kReconBlobHeaderBytes, blob->data + blob->size);
    FreeResourceBlob(blob);
    if (bytes.size() != kRecordBytes)
        fuzz::Fail("a saved record is not of the record's size");
    return bytes;
}

s32 Load(WorldGlobals& globals, const u8* data, size_t size, u32 version)
{
    // Header and stream in one exact-size block, so that a read past the stream's end is seen.
    fuzz::Bytes header = recontest::LE().u32v(0).u32v(version).u32v(kWorldGlobalsTypeId).bytes;
    fuzz::ExactCopy blobData(nullptr, header.size() + size);
    std::memcpy(blobData.Data(), header.data(), header.size());
    if (size != 0)
        std::memcpy(blobData.Data() + header.size(), data, size);
    ResourceBlob blob{u32(blobData.Size()), blobData.Data(), 0};
    WorldGlobalsRecord record(globals);
    return ReconBlob::ReadInto(record, blob, nullptr);
}

void Input(const u8* data, size_t size)
{
    if (size < 4)
        return;
    const u32 version = u32(data[0]) << 24 | u32(data[1]) << 16 | u32(data[2]) << 8 | data[3];

    ObjectModuleImpl module;
    Neighborhood neighborhood;
    WorldObjectImpl objects[3];
    for (s16 id = 1; id <= 3; ++id) {
        module.AddObject(&objects[id - 1], id, 1);
        module.SetIdFlags(id, 1, 1);
        objects[id - 1].SetWaitFlag(1);   // no main tree: each tick yields at once
    }
    gObjectModule = &module;
    gNeighborhood = &neighborhood;
    WorldGlobals globals;
    globals.Init();

    Load(globals, data + 4, size - 4, version);
    if (globals.IsPaused() == 0 || globals.GetTickCount() != 1)
        fuzz::Fail("a loaded house is not paused at tick 1");

    // Run the house: frames at each speed, ticks across a day, money in and out.
    globals.Resume();
    for (s16 speed : {s16(0), s16(-3), s16(-1)}) {
        globals.SetSpeed(speed);
        ESystem::sFrameTime = 0.07f;
        globals.Update();
        globals.RestoreFrameTime();
    }
    for (int i = 0; i < 3; ++i)
        globals.WorldTick();
    globals.Spend(s32(version % 10), 1000);
    globals.SetFunds(globals.GetTotalFunds() + 5000);
    globals.ApplyPendingFunds();
    if (globals.GetPendingFunds() != 0)
        fuzz::Fail("applied funds left a pending amount");
    globals.SetFunds(WorldGlobals::kFundsCap + 1);
    if (globals.GetTotalFunds() > WorldGlobals::kFundsCap && globals.GetFunds() <= WorldGlobals::kFundsCap)
        fuzz::Fail("the funds setter let the total past the cap");

    // A saved record loads back to itself.
    fuzz::Bytes saved = Save(globals, version);
    WorldGlobals again;
    again.Init();
    if (Load(again, saved.data(), saved.size(), version) != 0)
        fuzz::Fail("a saved record does not load");
    fuzz::Bytes resaved = Save(again, version);
    // The globals and tick counter are reset by a load; from the pass cursor on the record is the same.
    const size_t keptFrom = 48 * 2 + 4;
    if (std::memcmp(saved.data() + keptFrom, resaved.data() + keptFrom, saved.size() - keptFrom) != 0)
        fuzz::Fail("a saved record loads back to other values");

    gObjectModule = nullptr;
    gNeighborhood = nullptr;
}

void Seeds(const fuzz::Seeds& out)
{
    auto add = [&](const std::string& name, u32 version, const fuzz::Bytes& record) {
        fuzz::Bytes input = {u8(version >> 24), u8(version >> 16), u8(version >> 8), u8(version)};
        input.insert(input.end(), record.begin(), record.end());
        out.Add(name, input);
    };
    ObjectModuleImpl module;
    gObjectModule = &module;
    WorldGlobals globals;
    globals.Init();
    globals.SetFunds(123456);
    globals.Spend(3, 100);
    fuzz::Bytes fresh = Save(globals, 97);
    add("fresh-house", 97, fresh);
    add("old-version", 63, fresh);
    add("short", 97, fuzz::Bytes(fresh.begin(), fresh.begin() + 120));
    // Money at the limits of its words.
    fuzz::Bytes rich = fresh;
    for (size_t at : {size_t(102), size_t(114)})
        for (size_t i = 0; i < 4; ++i)
            rich[at + i] = i == 3 ? 0x7F : 0xFF;
    add("rich", 97, rich);
    // Seven-amount day records (presence word 0).
    recontest::LE old;
    for (int n = 0; n < 48; ++n)
        old.u16v(u16(n * 7));
    old.u32v(5).u16v(2).u32v(100).u32v(1).u32v(2).u32v(u32(-50)).u32v(0).u32v(0).u32v(0);
    for (int day = 0; day < 6; ++day) {
        old.u32v(0);
        for (int c = 0; c < 7; ++c)
            old.u32v(u32(c));
    }
    add("seven-categories", 50, old.bytes);
    gObjectModule = nullptr;
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
