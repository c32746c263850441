// A generic object's saved record: any bytes loaded as the record body at the versions whose layouts
// differ, packed or not, with or without the resize flag.
//
// Whatever was loaded: without the resize flag the attribute table keeps its 8 entries and the enable table
// stays empty; the container records never outnumber what the bytes could hold; a record found corrupt
// says so. A record that loaded whole saves at the current version, and that record loads into a new object
// with the same position, tables, fields, container records, relationship groups and frames.
//
// Input: one option byte (bit 0: packed; bit 1: the resize flag; the rest picks the version), then the body.
#include <vector>

#include "../../tests/game/support/object_record_builders.h"
#include "fuzz_target.h"
#include "simulator/core/recon.h"
#include "simulator/core/relationshiptable.h"
#include "simulator/objects/worldobjectimpl.h"

namespace {

constexpr s32 kVersions[] = {0, 1, 5, 7, 11, 12, 24, 25, 27, 33, 46, 47, 51, 55, 66, 82, 83, 84, 85, 87, 97};
constexpr u32 kVersionCount = sizeof kVersions / sizeof kVersions[0];
constexpr s32 kSaveVersion = 97;
constexpr u8  kPackedOption = 1;
constexpr u8  kResizeOption = 2;

struct Values {
    s32              footprint[4], first, second, level;
    std::vector<s16> attributes, defaults, fields;
    s32              slots, groups, frames;
    bool operator==(const Values&) const = default;
};

Values Take(WorldObjectImpl& object)
{
    Values v{};
    const FineRect& rect = *object.GetFootprint();
    v.footprint[0] = rect.firstMin;
    v.footprint[1] = rect.secondMin;
    v.footprint[2] = rect.firstMax;
    v.footprint[3] = rect.secondMax;
    v.first = object.GetPosition()->first;
    v.second = object.GetPosition()->second;
    v.level = object.GetLevel();
    for (s32 i = 0; i < object.GetAttributeCount(); ++i)
        v.attributes.push_back(object.GetAttribute(i));
    for (s32 i = 0; i < 8; ++i)
        v.defaults.push_back(object.GetDefaultArgument(i));
    for (s32 field = 0; field < 72; ++field)
        if (field != 67)   // its loaded value merges by the category's sharing, which the first load changes
            v.fields.push_back(object.GetObjectData(field));
    v.slots = object.GetContainerSlotCount();
    v.groups = object.GetRelationshipStore() ? object.GetRelationshipStore()->GroupCount() : -1;
    v.frames = object.GetFrameCount();
    return v;
}

s32 Load(WorldObjectImpl& object, const u8* data, size_t size, s32 version, bool packed, bool resize)
{
    fuzz::ExactCopy copy(data, size);
    Recon load;
    load.Init(copy.Data(), u32(copy.Size()), Recon::kLoad);
    if (packed)
        load.EnablePacking();
    object.InitAfterCreate();
    object.Stream(&load, version, resize);
    return load.GetError();
}

fuzz::Bytes Save(WorldObjectImpl& object)
{
    Recon measure;
    measure.InitMeasure();
    object.Stream(&measure, kSaveVersion, false);
    fuzz::Bytes bytes(measure.GetPosition(), 0);
    Recon save;
    save.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
    object.Stream(&save, kSaveVersion, false);
    if (save.GetError() != 0 || save.GetPosition() != bytes.size())
        fuzz::Fail("a save did not fit its measure pass");
    return bytes;
}

void Input(const u8* data, size_t size)
{
    if (size < 1)
        return;
    const bool packed = (data[0] & kPackedOption) != 0;
    const bool resize = (data[0] & kResizeOption) != 0;
    const s32 version = kVersions[(data[0] >> 2) % kVersionCount];

    WorldObjectImpl object;
    const s32 error = Load(object, data + 1, size - 1, version, packed, resize);
    if (!resize && (object.GetAttributeCount() != WorldObjectImpl::kDefaultAttributeCount || object.IsEntryEnabled(0) != true))
        fuzz::Fail("a table grew without the resize flag");
    if (u64(object.GetContainerSlotCount()) > u64(size) * 4 + 4)
        fuzz::Fail("more container records than the bytes could hold");
    if (error != 0 || object.IsRecordCorrupt())
        return;

    // The object's direction goes to 0 on a resized load; the first object's is set so before its save.
    object.SetObjectData(1, 0);
    const Values before = Take(object);
    const fuzz::Bytes saved = Save(object);
    WorldObjectImpl again;
    if (Load(again, saved.data(), saved.size(), kSaveVersion, false, true) != 0 || again.IsRecordCorrupt())
        fuzz::Fail("a saved record did not load back");
    if (Take(again) != before)
        fuzz::Fail("a saved record loaded back to another object");
}

void MakeSeeds(const fuzz::Seeds& out)
{
    recordtest::ObjectRecord record;
    record.footprint[2] = 32;
    record.second = 24;
    record.first = 40;
    record.level = 2;
    record.attributes = {1, 2, 3, 4, 5, 6, 7, 8};
    record.fields = {{2, 7}, {26, 3}, {55, 0x101}};
    record.store = {{4, {1, 2}}};
    record.occupants = {0, 5, 0};
    record.enable = {1, 0};
    const struct {
        const char* name;
        u32 versionIndex;
        bool packed;
    } seeds[] = {{"v97", 20, false}, {"v97-packed", 20, true}, {"v85", 18, false}, {"v55", 13, true},
                 {"v24", 6, false},  {"v11", 4, false},        {"v0", 0, false}};
    for (const auto& seed : seeds) {
        fuzz::Bytes bytes = {u8((seed.versionIndex << 2) | (seed.packed ? kPackedOption : 0) | kResizeOption)};
        const fuzz::Bytes body = record.Bytes(kVersions[seed.versionIndex], seed.packed);
        bytes.insert(bytes.end(), body.begin(), body.end());
        out.Add(seed.name, bytes);
    }
}

}  // namespace

const fuzz::Target gFuzzTarget = {nullptr, &Input, &MakeSeeds};
