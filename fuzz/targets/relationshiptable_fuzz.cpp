// Relationship tables: any bytes loaded as a table's stored form, current or old, at the record versions
// whose layouts differ, packed or not, into a table that already holds groups (a load reuses them).
// Whatever loads without the stream's error is saved again with the current version and must load back
// to the same ids and values.
//
// Input: one option byte (bit 0: packed; the rest picks the version), then the stream.
#include <string>
#include <vector>

#include "fuzz_recon.h"
#include "fuzz_target.h"
#include "simulator/core/recon.h"
#include "simulator/core/relationshiptable.h"

namespace {

constexpr u32 kVersions[] = {0, 78, 80, 83, 84, 97};
constexpr u32 kVersionCount = sizeof kVersions / sizeof kVersions[0];
constexpr u32 kSaveVersion = 97;
constexpr u8  kPackedOption = 1;

struct Snapshot {
    std::vector<u32>              ids;
    std::vector<std::vector<u32>> values;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const RelationshipTable& table)
{
    Snapshot s;
    for (s32 i = 0; i < table.GroupCount(); ++i) {
        const u32 id = table.IdAt(i);
        s.ids.push_back(id);
        std::vector<u32> values;
        for (s32 v = 0; v < table.Count(id); ++v)
            values.push_back(table.Get(id, v));
        s.values.push_back(values);
    }
    if (table.IdAt(-1) != 0 || table.IdAt(table.GroupCount()) != 0)
        fuzz::Fail("IdAt outside the groups answered an id");
    return s;
}

// Ids may repeat in loaded data; lookups by id then see the first group only, so the check compares by
// position and skips repeated ids.
bool HasRepeatedIds(const Snapshot& s)
{
    for (size_t i = 0; i < s.ids.size(); ++i)
        for (size_t j = i + 1; j < s.ids.size(); ++j)
            if (s.ids[i] == s.ids[j])
                return true;
    return false;
}

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    const bool packed = (data[0] & kPackedOption) != 0;
    const u32 version = kVersions[(data[0] >> 1) % kVersionCount];

    RelationshipTable table;
    table.Set(1, 2, 3);
    table.Set(4, 0, 5);
    table.Resize(6, 0);
    const s32 error = fuzz::LoadByStream(table, data + 1, size - 1, version, packed);
    if (error != 0 && error != kReconErrorShort)
        fuzz::Fail("a load reported a code it does not give");
    const Snapshot loaded = Take(table);
    if (error != 0 || HasRepeatedIds(loaded))
        return;

    const fuzz::Bytes saved = fuzz::SaveByStream(table, kSaveVersion, packed);
    RelationshipTable again;
    if (fuzz::LoadByStream(again, saved.data(), saved.size(), kSaveVersion, packed) != 0)
        fuzz::Fail("a saved table does not load back");
    if (!(Take(again) == loaded))
        fuzz::Fail("a saved table loads back different");

    RelationshipTable copy;
    table.CopyTo(copy);
    if (!(Take(copy) == loaded))
        fuzz::Fail("a copy differs from its source");
}

void Seeds(const fuzz::Seeds& out)
{
    RelationshipTable table;
    table.Set(0x1234, 3, 0xCAFE);
    table.Set(7, 0, 1);
    table.Resize(9, 0);
    for (u32 v = 0; v < kVersionCount; ++v) {
        for (bool packed : {false, true}) {
            Recon measure;
            measure.InitMeasure();
            if (packed)
                measure.EnablePacking();
            table.Stream(measure, kVersions[v]);
            fuzz::Bytes input(1 + measure.GetPosition());
            input[0] = u8((v << 1) | (packed ? kPackedOption : 0));
            Recon recon;
            recon.Init(input.data() + 1, measure.GetPosition(), Recon::kSave);
            if (packed)
                recon.EnablePacking();
            table.Stream(recon, kVersions[v]);
            out.Add("table-v" + std::to_string(kVersions[v]) + (packed ? "-packed" : ""), input);
        }
    }
    // The old form: a leading count of groups without presence flags, at version 80.
    recontest::LE old;
    old.u8v(2 << 1).u32v(2).u32v(5).u32v(1).u32v(50).u32v(6).u32v(2).u32v(60).u32v(61);
    out.Add("old-form", old.bytes);
    // Places stored empty, and a count the bytes cannot hold.
    recontest::LE gaps;
    gaps.u8v(5 << 1).u32v(0xFFFFFFFF).u32v(3).u32v(0).u32v(1).u32v(8).u32v(1).u32v(80).u32v(0);
    out.Add("empty-places", gaps.bytes);
    out.Add("huge-count", recontest::LE().u8v(5 << 1).u32v(0xFFFFFFFF).u32v(0x7FFFFFFF).u32v(1).bytes);
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
