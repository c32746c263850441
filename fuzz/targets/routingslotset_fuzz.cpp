// Routing-slot sets: any bytes as the 'SLOT' resource of an object file, read directly and through the
// balloon loader that fills an object's slot lists from it.
//
// Whatever was read: a set is taken exactly when its bytes hold the count and every record it announces,
// then with that many records, else with none; the loader appends one container slot, routing slot or
// balloon for each record of kind 0, 3 or 1 of a set it could take, nothing at all for one it could not,
// and never touches what the lists held before.
#include <vector>

#include "../../tests/game/support/memory_resfile.h"
#include "../../tests/game/support/routingslot_builders.h"
#include "base/e_endian.h"
#include "fuzz_target.h"
#include "simulator/objectdata/routingslotset.h"
#include "stubs/objm_lot_stub.h"

namespace {

constexpr s16 kId = 130;

void Input(const u8* data, size_t size)
{
    fuzz::ExactCopy exact(data, size);
    const u32 bytes = u32(size);
    const bool whole = bytes >= RoutingSlotSet::kHeaderBytes &&
                       u64(EBE::Read32(exact.Data())) * RoutingSlotSet::kRecordBytes <= u64(bytes - 4);

    RoutingSlotSet set;
    if (set.Read(size ? exact.Data() : nullptr, bytes) != whole)
        fuzz::Fail("a set was taken or refused against what its bytes hold");
    if (set.GetRecords().size() != (whole ? EBE::Read32(exact.Data()) : 0u))
        fuzz::Fail("a set holds another number of records than its count");
    size_t kinds[4] = {0, 0, 0, 0};
    for (const RoutingSlotRecord& record : set.GetRecords())
        if (record.kind >= 0 && record.kind < 4)
            ++kinds[record.kind];

    recontest::MemoryResFile file;
    file.Put(RoutingSlotSet::kResourceType, kId, std::vector<u8>(data, data + size));
    std::vector<ContainerSlot> containers(1);
    std::vector<UserSlotRecord> routing(1);
    std::vector<Balloon> balloons(1, Balloon(77));
    BalloonLoader loader(&file);
    if (loader.Load(kId, containers, routing, balloons, nullptr) != whole)
        fuzz::Fail("the loader's answer differs from the set's");
    if (containers.size() != 1 + kinds[0] || routing.size() != 1 + kinds[3] || balloons.size() != 1 + kinds[1])
        fuzz::Fail("the loader appended another number of records than the set holds of their kinds");
    if (containers[0].kind != 0 || routing[0].minimumDistance != 16 || balloons[0].id != 77)
        fuzz::Fail("the loader changed what a list held before");
}

void Seeds(const fuzz::Seeds& out)
{
    using slottest::Slot;
    out.Add("empty", slottest::SlotSet({}));
    out.Add("table", slottest::SlotSet({Slot{.kind = 0, .slotKind = 2, .offset = {4.0f, -3.5f}, .height = 2.0f},
                                        Slot{.kind = 3, .flags = 0x4011, .facing = 6},
                                        Slot{.kind = 1, .balloonPriority = 4, .balloonScale = 0.5f},
                                        Slot{.kind = 2}}));
    slottest::Bytes cut = slottest::SlotSet({Slot{.kind = 0}, Slot{.kind = 3}});
    cut.resize(cut.size() - 1);
    out.Add("cut", cut);
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
