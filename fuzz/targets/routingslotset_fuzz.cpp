// Routing-slot sets: any bytes as the 'SLOT' recon blob of an object file, read directly and through the
// balloon loader that fills an object's slot lists from it.
//
// Whatever was read: a set taken holds exactly the count its stream begins with, and that many records of
// the blob's version fit in the bytes after the count; a set refused holds none. The loader answers as the
// set does, appends one container slot, routing slot or balloon for each record of kind 0, 3 or 1 of a set
// it could take, nothing at all for one it could not, and never touches what the lists held before.
#include <algorithm>
#include <string>
#include <vector>

#include "../../tests/game/support/memory_resfile.h"
#include "../../tests/game/support/routingslot_builders.h"
#include "base/e_endian.h"
#include "fuzz_target.h"
#include "simulator/objectdata/routingslotset.h"
#include "balloons/balloonloader.h"

namespace {

constexpr s16 kId = 130;

void Input(const u8* data, size_t size)
{
    fuzz::ExactCopy exact(data, size);
    ResourceBlob blob{u32(size), size ? exact.Data() : nullptr, 0};
    RoutingSlotSet set;
    set.AddRecord(SlotRecord());
    const bool taken = set.ReadBlob(blob);
    if (!taken && set.GetCount() != 0)
        fuzz::Fail("a refused set kept records");
    if (taken) {
        const u32 header = kReconBlobHeaderBytes + RoutingSlotSet::kCountBytes;
        const u32 version = std::min(ELE::Read32(exact.Data() + 4), SlotRecord::kCurrentVersion);
        if (u32(set.GetCount()) != ELE::Read32(exact.Data() + kReconBlobHeaderBytes))
            fuzz::Fail("a set holds another number of records than its count");
        if (u64(set.GetCount()) * SlotRecord::MinStreamBytes(version) > u64(size - header))
            fuzz::Fail("a set holds more records than its bytes");
    }
    if (set.GetRecord(set.GetCount()) != nullptr || set.GetRecord(-1) != nullptr)
        fuzz::Fail("a record outside the list was answered");
    size_t kinds[4] = {0, 0, 0, 0};
    for (const SlotRecord& record : set.GetRecords())
        if (record.kind >= 0 && record.kind < 4)
            ++kinds[record.kind];

    recontest::MemoryResFile file;
    file.Put(RoutingSlotSet::kResourceType, kId, std::vector<u8>(data, data + size));
    std::vector<BalloonRecordC> containers(1);
    std::vector<RoutingSlot> routing(1);
    std::vector<Balloon> balloons(1);
    balloons[0].icon = 77;
    BalloonLoader loader(&file, kId);
    if (loader.CreateBalloon(&containers, &routing, &balloons, nullptr) != taken)
        fuzz::Fail("the loader's answer differs from the set's");
    if (containers.size() != 1 + kinds[0] || routing.size() != 1 + kinds[3] || balloons.size() != 1 + kinds[1])
        fuzz::Fail("the loader appended another number of records than the set holds of their kinds");
    if (containers[0].value != 50 || routing[0].minDistance != 16 || balloons[0].icon != 77)
        fuzz::Fail("the loader changed what a list held before");
}

void Seeds(const fuzz::Seeds& out)
{
    using slottest::Slot;
    out.Add("empty", slottest::SlotSet({}));
    const std::vector<Slot> table = {Slot{.kind = 0, .offsetX = 4.0f, .offsetY = -3.5f, .height = 2.0f},
                                     Slot{.kind = 3, .flags = 0x4211, .facingMode = 6}, Slot{.kind = 1},
                                     Slot{.kind = 2}};
    for (const u32 version : {0u, 2u, 3u, 5u, 8u, 9u, 10u})
        out.Add("table-v" + std::to_string(version), slottest::SlotSet(table, version));
    slottest::Bytes cut = slottest::SlotSet({Slot{.kind = 0}, Slot{.kind = 3}});
    cut.resize(cut.size() - 1);
    out.Add("cut", cut);
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
