// Object data fields: any bytes loaded as the data-field block of a saved object record, in every layout
// (mask, id and value, four-byte entries, none, dense), packed or not, into a new object's fields. After
// each load the own store must be consistent and trimmed and every field readable; whatever loads without
// the stream's error is saved again with the current version, in as many bytes as its measure pass said,
// and must load back into another new object with the same values.
//
// Input: one option byte (bit 0: packed; the rest picks the version), then the stream.
#include <array>
#include <string>

#include "fuzz_recon.h"
#include "fuzz_target.h"
#include "simulator/core/recon.h"
#include "simulator/objects/objectdata.h"

namespace {

constexpr u32 kVersions[] = {97, 87, 86, 85, 84, 83, 82};
constexpr u32 kVersionCount = sizeof kVersions / sizeof kVersions[0];
constexpr u32 kSaveVersion = 97;
constexpr u32 kNoBlockVersion = 83;   // records of this version hold no block
constexpr u8  kPackedOption = 1;
constexpr s32 kCategory = 4;

typedef std::array<s16, kObjectDataFieldCount> Fields;

Fields Take(const ObjectData& data)
{
    Fields fields{};
    for (s32 id = 0; id < kObjectDataFieldCount; ++id)
        fields[size_t(id)] = data.Get(id);
    return fields;
}

// `read`: a block was read (every layout but version 83's), so the own store was trimmed.
void Check(const ObjectData& data, bool read)
{
    const FieldStore& own = data.GetOwnStore();
    if (own.Count() != own.Mask().Count())
        fuzz::Fail("the own store's count differs from its mask");
    if (read && own.Capacity() != own.Count())
        fuzz::Fail("a load left the own store untrimmed");
    if ((own.Mask().words[2] & ~0xFFu) != 0)
        fuzz::Fail("a mask bit beyond id 71 is set");
    for (s32 id = 0; id < kObjectDataFieldCount; ++id) {
        if (ObjectData::IsVacantId(id) && (own.Find(id) || data.Get(id) != 0 || data.Has(id)))
            fuzz::Fail("a vacant field is held");
        if (ObjectData::IsInstanceId(id) && !own.Find(id))
            fuzz::Fail("an instance field left the own store");
    }
    for (s32 id : {-1, 72, 255, 32767})
        if (data.Get(id) != 0 || data.Has(id))
            fuzz::Fail("a field outside 0 to 71 answered");
    if (ObjectData::IsDirectAccess())
        fuzz::Fail("the direct-access switch stayed set");
}

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    const bool packed = (data[0] & kPackedOption) != 0;
    const u32 version = kVersions[(data[0] >> 1) % kVersionCount];
    ObjectDataDefaults::Instance().Free();

    ObjectData loaded;
    loaded.Init(kCategory, 7, 3);
    const s32 error = fuzz::LoadByStream(loaded, data + 1, size - 1, version, packed);
    if (error != 0 && error != kReconErrorShort)
        fuzz::Fail("a load reported a code it does not give");
    Check(loaded, version != kNoBlockVersion);
    if (error != 0)
        return;

    const Fields fields = Take(loaded);
    const fuzz::Bytes saved = fuzz::SaveByStream(loaded, kSaveVersion, packed);
    if (Take(loaded) != fields)
        fuzz::Fail("a save changed a field");
    ObjectData again;
    again.Init(kCategory, 8, 1);
    if (fuzz::LoadByStream(again, saved.data(), saved.size(), kSaveVersion, packed) != 0)
        fuzz::Fail("a saved block does not load back");
    Check(again, true);
    // Field 67 has no category default until a load gives it one; an object whose own entry for it left
    // (a repeated id equal to that default) saves no entry, and the next object keeps its own Init value.
    Fields back = Take(again);
    back[67] = fields[67];
    if (back != fields)
        fuzz::Fail("a saved block loads back different");
    fuzz::SaveByStream(loaded, version, packed);
}

void Seeds(const fuzz::Seeds& out)
{
    for (u32 v = 0; v < kVersionCount; ++v) {
        for (bool packed : {false, true}) {
            ObjectDataDefaults::Instance().Free();
            ObjectData data;
            data.Init(kCategory, 7, 3);
            data.Set(23, 5);
            data.Set(66, 3);
            data.Set(64, -2);
            data.Set(8, 0x1234);
            data.Set(0, -300);
            const fuzz::Bytes block = fuzz::SaveByStream(data, kVersions[v], packed);
            fuzz::Bytes input(1, u8((v << 1) | (packed ? kPackedOption : 0)));
            input.insert(input.end(), block.begin(), block.end());
            out.Add("block-v" + std::to_string(kVersions[v]) + (packed ? "-packed" : ""), input);
        }
    }
    ObjectDataDefaults::Instance().Free();
    // Ids above 71 and repeated ids, with field 67 among them; a count byte read as negative.
    recontest::LE ids;
    ids.u8v(3 << 1).u8v(5).u8v(72).u16v(9).u8v(67).u16v(4).u8v(23).u16v(5).u8v(67).u16v(4).u8v(255).u16v(1);
    out.Add("ids-v85", ids.bytes);
    recontest::LE four;
    four.u8v(4 << 1).u8v(2).u8v(200).u8v(1).u8v(2).u8v(3).u8v(45).u8v(0xAA).u8v(0x07).u8v(0xD1);
    out.Add("entries-v84", four.bytes);
    out.Add("negative-count", recontest::LE().u8v(2 << 1).u8v(0x80).u8v(23).u16v(5).bytes);
    out.Add("full-mask", recontest::LE().u8v(0).u32v(~0u).u32v(~0u).u8v(0xFF).u16v(1).bytes);
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
