// The house record 'HOUS': any bytes loaded as the record at a version the input chooses, then the house
// saved and loaded back; and the same bytes loaded through a house load from a resource file, beside a
// 'SIMI' record at id 0 or 1.
//
// Whatever was loaded, the name is a text without a zero inside it, a saved record is the name padded to even
// (no old values at version 97) and loads back to the same name, and a house load answers 0.
//
// Input: u32 version (big-endian), then the record's bytes.
#include <cstring>
#include <string>

#include "../../tests/game/support/memory_resfile.h"
#include "../../tests/game/support/recon_bytes.h"
#include "fuzz_target.h"
#include "simulator/core/reconblob.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/worldmanager.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"

namespace {

s32 Load(WorldManager& manager, const u8* data, size_t size, u32 version)
{
    // Header and stream in one exact-size block, so that a read past the stream's end is seen.
    fuzz::Bytes header = recontest::LE().u32v(0).u32v(version).u32v(kHouseTypeId).bytes;
    fuzz::ExactCopy blobData(nullptr, header.size() + size);
    std::memcpy(blobData.Data(), header.data(), header.size());
    if (size != 0)
        std::memcpy(blobData.Data() + header.size(), data, size);
    ResourceBlob blob{u32(blobData.Size()), blobData.Data(), 0};
    WorldManagerHouseRecord record(manager);
    return ReconBlob::ReadInto(record, blob, nullptr);
}

void Input(const u8* data, size_t size)
{
    if (size < 4)
        return;
    const u32 version = u32(data[0]) << 24 | u32(data[1]) << 16 | u32(data[2]) << 8 | data[3];

    WorldManager* manager = WorldManager::Create();
    if (!manager)
        return;
    Load(*manager, data + 4, size - 4, version);
    const std::string name(manager->GetHouseName().CStr(), manager->GetHouseName().Length());
    if (name.find('\0') != std::string::npos)
        fuzz::Fail("a loaded name holds a zero");

    // Saved at version 97 and loaded back: the name alone, padded to even.
    WorldManagerHouseRecord record(*manager);
    ResourceBlob* saved = ReconBlob::FromObject(record, WorldManager::kSaveVersion);
    if (!saved)
        fuzz::Fail("the record could not be saved");
    const fuzz::Bytes stream(saved->data + kReconBlobHeaderBytes, saved->data + saved->size);
    if (stream != recontest::LE().text(name.c_str()).bytes)
        fuzz::Fail("a saved record is not the name padded to even");
    manager->SetHouseName("other");
    if (Load(*manager, stream.data(), stream.size(), WorldManager::kSaveVersion) != 0 ||
        std::string(manager->GetHouseName().CStr()) != name)
        fuzz::Fail("a saved record does not load back to its name");
    FreeResourceBlob(saved);

    // The same bytes as the house record of a house load, with the services of a house there.
    ObjectModuleImpl module;
    Neighborhood neighborhood;
    gObjectModule = &module;
    gNeighborhood = &neighborhood;
    module.Init();
    WorldGlobals globals;
    globals.Init();
    gWorldGlobals = &globals;
    recontest::MemoryResFile file;
    fuzz::Bytes house = recontest::LE().u32v(0).u32v(version).u32v(kHouseTypeId).bytes;
    house.insert(house.end(), data + 4, data + size);
    file.Put(kHouseTypeId, 1, house);
    WorldGlobalsRecord simi(globals);
    if (ResourceBlob* blob = ReconBlob::FromObject(simi, version)) {
        file.Put(kWorldGlobalsTypeId, s16(version & 1), fuzz::Bytes(blob->data, blob->data + blob->size));
        FreeResourceBlob(blob);
    }
    u32 loadedVersion = 0;
    if (manager->LoadHouse(file, &loadedVersion) != 0)
        fuzz::Fail("a house load did not answer 0");
    module.Shutdown();
    gWorldGlobals = nullptr;
    gObjectModule = nullptr;
    gNeighborhood = nullptr;
    WorldManager::Destroy(manager);
}

void Seeds(const fuzz::Seeds& out)
{
    auto add = [&](const std::string& name, u32 version, const fuzz::Bytes& record) {
        fuzz::Bytes input = {u8(version >> 24), u8(version >> 16), u8(version >> 8), u8(version)};
        input.insert(input.end(), record.begin(), record.end());
        out.Add(name, input);
    };
    add("current", 97, recontest::LE().text("Maple Lane").bytes);
    add("empty-name", 97, recontest::LE().text("").bytes);
    recontest::LE old;
    old.text("Old House");
    for (u32 i = 0; i < 12; ++i)
        old.u32v(i * 1000);
    add("legacy-words", 89, old.bytes);
    add("legacy-short", 60, recontest::LE().text("Short").u32v(1).bytes);
    add("no-terminator", 97, fuzz::Bytes{'a', 'b', 'c'});
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
