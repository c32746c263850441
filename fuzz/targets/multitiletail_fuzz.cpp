// The group fields of a multi-tile part's record: any bytes loaded at one of the record versions into a part
// of a module that holds a lead with one follower, then the group's offsets recomputed, its placement test
// run and the part saved and loaded back.
//
// Whatever was loaded, every chain starts at a part without a lead, visits each part once and every part of
// it names that lead; the loaded offsets stay within the lot map; and a saved part loads back with the same
// offsets and lead.
//
// In whole-record mode the bytes are a part's whole record (the generic body, then the group fields): a body
// found corrupt leaves the part's offsets and group as they were.
//
// Input: one byte choosing the version (bit 7: whole-record mode), then the group fields or the record.
#include <vector>

#include "../../tests/game/support/object_record_builders.h"
#include "fuzz_target.h"
#include "simulator/core/recon.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/world/objectmodule.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"

namespace {

constexpr s32 kVersions[] = {39, 40, 50, 57, 58, 70};
constexpr u32 kMaxParts = 8;

MultiTileWorldObject* MakePart(ObjectModuleImpl& module, s32 id, MultiTileWorldObject* lead)
{
    MultiTileWorldObject* part = new MultiTileWorldObject(nullptr, lead, &module);
    if (module.AddObject(part, id, 1) == 0) {
        delete part;
        fuzz::Fail("a part could not be added under a free id");
    }
    return part;
}

void CheckChain(MultiTileWorldObject* part)
{
    MultiTileWorldObject* lead = part->GetLeadPart();
    if (!lead->IsLead())
        fuzz::Fail("a part's lead follows another part");
    u32 count = 0;
    bool found = false;
    for (MultiTileWorldObject* at = lead; at; at = at->GetNextPart()) {
        if (++count > kMaxParts)
            fuzz::Fail("a chain does not end");
        if (at->GetLeadPart() != lead)
            fuzz::Fail("a part of a chain names another lead");
        found = found || at == part;
    }
    if (!found)
        fuzz::Fail("a part is not on its lead's chain");
    for (s32 i = 0; i < 3; ++i)
        if (part->GetPlacedOffsets()[i] < -MultiTileWorldObject::kMaxOffset ||
            part->GetPlacedOffsets()[i] > MultiTileWorldObject::kMaxOffset ||
            part->GetBaseOffsets()[i] < -MultiTileWorldObject::kMaxOffset ||
            part->GetBaseOffsets()[i] > MultiTileWorldObject::kMaxOffset)
            fuzz::Fail("a loaded offset lies beyond the lot map");
}

s32 Pass(MultiTileWorldObject* part, std::vector<u8>& bytes, u32 mode, s32 version)
{
    Recon recon;
    recon.Init(bytes.data(), u32(bytes.size()), mode);
    part->StreamGroupFields(&recon, version);
    return recon.GetError();
}

// The whole record loaded into a part of the lead's group; a corrupt body must leave it as it was.
void LoadWholeRecord(MultiTileWorldObject* part, std::vector<u8>& bytes, s32 version)
{
    const std::vector<s32> placed(part->GetPlacedOffsets(), part->GetPlacedOffsets() + 3);
    const std::vector<s32> base(part->GetBaseOffsets(), part->GetBaseOffsets() + 3);
    MultiTileWorldObject* lead = part->GetLeadPart();
    Recon recon;
    recon.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
    part->Stream(&recon, version, false);
    if (!part->IsRecordCorrupt())
        return;
    if (std::vector<s32>(part->GetPlacedOffsets(), part->GetPlacedOffsets() + 3) != placed ||
        std::vector<s32>(part->GetBaseOffsets(), part->GetBaseOffsets() + 3) != base)
        fuzz::Fail("a corrupt body let the group fields change the offsets");
    if (part->GetLeadPart() != lead)
        fuzz::Fail("a corrupt body let the group fields change the group");
}

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    const s32 version = kVersions[(data[0] & 0x7F) % (sizeof kVersions / sizeof kVersions[0])];
    const bool wholeRecord = (data[0] & 0x80) != 0;
    std::vector<u8> tail(data + 1, data + size);

    ObjectModuleImpl module;
    gObjectModule = &module;
    module.Init();
    RoomManager rooms;
    gRoomManager = &rooms;
    MultiTileWorldObject* lead = MakePart(module, 1, nullptr);
    MakePart(module, 2, lead);
    MultiTileWorldObject* part = MakePart(module, 3, nullptr);

    if (wholeRecord) {
        MultiTileWorldObject* follower = MakePart(module, 5, lead);
        LoadWholeRecord(follower, tail, version);
        CheckChain(follower);
    }
    Pass(part, tail, Recon::kLoad, version);
    CheckChain(part);
    CheckChain(lead);
    part->UpdatePartOffsets();
    FinePoint mean{0, 0};
    part->GetPositionOfLead(&mean);
    part->CanPlaceAt({200, 200}, 1, nullptr, 0);

    std::vector<u8> saved(32, 0);
    if (Pass(part, saved, Recon::kSave, version) != 0)
        fuzz::Fail("the group fields do not fit 32 bytes");
    MultiTileWorldObject* again = MakePart(module, 4, nullptr);
    Pass(again, saved, Recon::kLoad, version);
    CheckChain(again);
    for (s32 i = 0; i < 2; ++i)
        if (again->GetPlacedOffsets()[i] != part->GetPlacedOffsets()[i])
            fuzz::Fail("a saved placed offset loads back changed");
    if ((again->GetLeadPart() == again) != (part->GetLeadPart() == part))
        fuzz::Fail("a saved lead loads back changed");

    module.Shutdown();
    gRoomManager = nullptr;
    gObjectModule = nullptr;
}

void Seeds(const fuzz::Seeds& out)
{
    auto le32 = [](std::vector<u8>& b, s32 v) {
        for (int s = 0; s < 32; s += 8)
            b.push_back(u8(u32(v) >> s));
    };
    std::vector<u8> v58 = {4};   // version 58
    for (s32 v : {2, -1, 1, 2, 1, 1})
        le32(v58, v);
    v58.push_back(1);   // lead id 1
    v58.push_back(0);
    out.Add("version-58", v58);
    std::vector<u8> v50 = {2};
    for (s32 v : {7, 7, 2, 1, 3})
        le32(v50, v);
    v50.push_back(2);   // a follower as lead
    v50.push_back(0);
    out.Add("version-50", v50);
    std::vector<u8> v39 = {0};
    for (s32 v : {1, 1})
        le32(v39, v);
    v39.push_back(3);   // itself as lead
    v39.push_back(0);
    out.Add("version-39", v39);

    // Whole records at version 58: a sound body, and one whose container count no bytes can hold, each
    // followed by group fields that name no lead.
    for (bool corrupt : {false, true}) {
        recordtest::ObjectRecord body;
        body.enable = {};
        if (corrupt) {
            body.occupants = {};
            body.slotCount = 32767;
        }
        std::vector<u8> record = {0x84};
        const std::vector<u8> bytes = body.Bytes(58);
        record.insert(record.end(), bytes.begin(), bytes.end() - (corrupt ? 2 : 0));
        for (s32 v : {3, 1, 0, 3, 1, 0})
            le32(record, v);
        record.push_back(0);
        record.push_back(0);
        out.Add(corrupt ? "whole-record-corrupt" : "whole-record", record);
    }
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
