// A door's saved portal scores: any bytes loaded as the scores of a door record at the versions whose
// layouts differ, then the scores used: a door chosen, a passage marked, a cost searched, the dump written.
//
// Whatever was loaded: a door never holds more than 9999 scores, and a larger stored count marks the record
// corrupt; versions before 38 keep only zeros. A record that loaded whole at a float version saves and
// loads back into a new door with the same score bits.
//
// Input: one byte choosing the version, then the scores' bytes.
#include <cstring>
#include <vector>

#include "byte_builders.h"
#include "fuzz_target.h"
#include "io/e_filesystem.h"
#include "simulator/core/recon.h"
#include "simulator/navigation/door.h"
#include "simulator/navigation/portalscores.h"
#include "simulator/world/objectmodule.h"

namespace {

constexpr s32 kVersions[] = {14, 15, 20, 37, 38, 51, 52, 97};

// The dump goes to a stream that keeps nothing.
class Discard : public streamtest::ByteStream {
public:
    u32 Write(const void*, u32 count) override { return count; }
};

EStream* OpenDiscard(u32, const char*, const char*, u32, u32, u32) { return new Discard(); }

void SetUp()
{
    gFileSystem.Init(kStreamKeyUnset);
    gFileSystem.RegisterOpener(&OpenDiscard, gFileSystem.GetDefaultDevice(), 2, kStreamKeyUnset, "");
}

// A door part without a type: its door-part flag is answered here, so that the module lists it.
class FuzzDoor : public Door {
public:
    FuzzDoor(IMultiTileObject* lead, ObjectModuleImpl* module) : WorldObjectImpl(nullptr, module), Door(nullptr, lead, module) {}
    s16 GetTypeAttribute(s32 n) override { return n == 15 ? 1 : Door::GetTypeAttribute(n); }
};

Door* MakeDoor(ObjectModuleImpl& module, s32 id, IMultiTileObject* lead)
{
    Door* door = new FuzzDoor(lead, &module);
    if (module.AddObject(door, id, 1) == 0) {
        delete door;
        fuzz::Fail("a door could not be added under a free id");
    }
    door->InitAfterCreate();
    return door;
}

s32 Pass(Door& door, u8* bytes, size_t size, u32 mode, s32 version)
{
    Recon recon;
    recon.Init(bytes, u32(size), mode);
    door.StreamScores(&recon, version);
    return recon.GetError();
}

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    const s32 version = kVersions[data[0] % (sizeof kVersions / sizeof kVersions[0])];
    fuzz::ExactCopy tail(data + 1, size - 1);

    ObjectModuleImpl module;
    gObjectModule = &module;
    module.Init();
    Door* door = MakeDoor(module, 1, nullptr);
    Door* partner = MakeDoor(module, 2, door);
    WorldObjectImpl* walker = new WorldObjectImpl(nullptr, &module);
    if (module.AddObject(walker, 3, 1) == 0)
        fuzz::Fail("the walker could not be added");
    walker->InitAfterCreate();

    const s32 error = Pass(*door, tail.Data(), tail.Size(), Recon::kLoad, version);
    if (door->GetScoreCount() > Door::kMaxRouteId)
        fuzz::Fail("a door holds more scores than there are route ids");
    if (!door->IsRecordCorrupt() && version < 38)
        for (s32 route = 1; route <= door->GetScoreCount(); ++route)
            if (door->GetScore(route) != 0.0f)
                fuzz::Fail("an old record left a score other than zero");

    if (!door->IsRecordCorrupt() && error == 0 && version >= 38) {
        std::vector<u8> saved(4 + 4 * size_t(door->GetScoreCount()), 0);
        if (Pass(*door, saved.data(), saved.size(), Recon::kSave, version) != 0)
            fuzz::Fail("the scores do not fit the bytes measured for them");
        Door* again = MakeDoor(module, 4, nullptr);
        Pass(*again, saved.data(), saved.size(), Recon::kLoad, version);
        if (again->GetScoreCount() != door->GetScoreCount())
            fuzz::Fail("saved scores load back with another count");
        for (s32 route = 1; route <= door->GetScoreCount(); ++route) {
            const f32 a = door->GetScore(route), b = again->GetScore(route);
            if (std::memcmp(&a, &b, sizeof a) != 0)
                fuzz::Fail("a saved score loads back changed");
        }
    }

    // The loaded values in use: whatever they hold, nothing reads outside the scores.
    walker->SetObjectData(Door::kFieldRouteId, s16(size % 10001));
    PortalScores::ChooseDoor(&module, walker, partner);
    PortalScores::MarkDoorTaken(&module, walker, door);
    Door::GetCostTo(door, partner);
    PortalScores::Dump(&module, walker->GetObjectData(Door::kFieldRouteId));
    PortalScores::ResetAll(&module);

    module.Shutdown();
    gObjectModule = nullptr;
}

void Seeds(const fuzz::Seeds& out)
{
    auto le32 = [](std::vector<u8>& b, u32 v) {
        for (int s = 0; s < 32; s += 8)
            b.push_back(u8(v >> s));
    };
    std::vector<u8> floats = {7};   // version 97
    le32(floats, 3);
    for (u32 bits : {0x3FC00000u, 0x461C4400u, 0x7FC00000u})   // 1.5, 10001.0, a NaN
        le32(floats, bits);
    out.Add("version-97", floats);
    std::vector<u8> whole = {2};   // version 20
    le32(whole, 2);
    le32(whole, 5);
    le32(whole, 0xFFFFFFFFu);
    out.Add("version-20", whole);
    std::vector<u8> tooMany = {4};   // version 38
    le32(tooMany, 10000);
    out.Add("count-beyond-route-ids", tooMany);
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
