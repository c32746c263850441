// The neighbour list 'NBRS' with its records, relationship tables and wants and fears: any bytes loaded at
// a record version chosen by the first byte, then every record used (relationship classes and counts,
// events, pushed wants, refills), then the list saved and loaded back.
//
// Whatever was loaded, no visible slot points outside its record's pool, a load that reports no error saves
// and loads back with the same slots, ids, person ids and names, and every operation on the loaded records
// ends.
//
// Input: one byte choosing the version (29, 30, 83, 84, 93, 94, 95 or 97), then the 'NBRS' stream.
#include <cstring>
#include <vector>

#include "fuzz_target.h"
#include "simulator/core/recon.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/world/neighbor.h"
#include "stubs/nbr_wantfear_stub.h"
#include "simulator/world/neighborhood.h"

namespace {

constexpr u32 kVersions[8] = {29, 30, 83, 84, 93, 94, 95, 97};

ObjectDatabase*       sDatabase = nullptr;
WantsAndFearsService* sService = nullptr;
std::vector<std::vector<u8>> sRecords;

void AddPersonType(u32 typeId)
{
    std::vector<u8> r(196, 0);
    r[19] = 2;   // a person
    for (u32 i = 0; i < 4; ++i)
        r[28 + i] = u8(typeId >> (24 - 8 * i));
    sRecords.push_back(r);
    sDatabase->AddType(sRecords.back().data(), "person", "file", nullptr, 1, nullptr);
}

void Define(u16 id, u8 kind, std::vector<u16> children, bool counts)
{
    WantFearDefinition& d = sService->Define(id);
    d.kind = kind;
    d.kindWord = id;
    d.eventKind = id;
    d.targeted = id % 2 == 0;
    d.gold = id == 7;
    d.countsOccurrences = counts;
    d.count = 2;
    d.children = std::move(children);
    d.descriptor[0] = 0x85;
    d.descriptor[2] = 0x40;
    d.descriptor[4] = 0xFF;
    d.descriptor[5] = 0x7F;
    d.descriptor[7] = 50;
    d.descriptor[10] = 10;
    d.descriptor[11] = 20;
}

void SetUp()
{
    sRecords.reserve(8);
    sDatabase = new ObjectDatabase();
    gObjectDatabase = sDatabase;
    for (u32 typeId : {0x500u, 0x501u, 0x502u})
        AddPersonType(typeId);
    sService = new WantsAndFearsService();
    gWantsAndFearsService = sService;
    for (u16 id = 1; id <= 9; ++id)
        Define(id, id == 3 ? WantFearDefinition::kPlatinum : WantFearDefinition::kOrdinary,
               id == 4 ? std::vector<u16>{5, 6} : id == 8 ? std::vector<u16>{9} : id == 9 ? std::vector<u16>{8}
                                                                                   : std::vector<u16>{},
               id == 2);
    for (u16 id = 101; id <= 106; ++id)
        Define(id, WantFearDefinition::kFear, {}, false);
    sService->wantCandidates = {1, 2, 3, 4, 7, 8};
    sService->fearCandidates = {101, 102, 103, 104, 105, 106};
    sService->rejected = {6};
}

void CheckSlots(const std::vector<Neighbor*>& slots)
{
    for (const Neighbor* neighbor : slots) {
        if (!neighbor)
            continue;
        for (s32 slot = 0; slot < WantsFears::kSlotCount; ++slot) {
            const WantFear* shown = neighbor->GetWantsFears().GetSlot(slot);
            if (shown && neighbor->GetWantsFears().PositionOf(shown) < 0)
                fuzz::Fail("a visible slot points outside the pool");
        }
    }
}

std::vector<u8> Save(std::vector<Neighbor*>& slots, u32 version)
{
    Recon measure;
    measure.InitMeasure();
    NeighborList::Stream(slots, measure, version);
    std::vector<u8> bytes(measure.GetPosition());
    Recon recon;
    recon.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
    NeighborList::Stream(slots, recon, version);
    if (recon.GetError() != 0 || recon.GetPosition() != bytes.size())
        fuzz::Fail("a loaded list does not save what its measure counted");
    return bytes;
}

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    const u32 version = kVersions[data[0] % 8];
    fuzz::ExactCopy copy(data + 1, size - 1);

    Neighborhood hood;
    gNeighborhood = &hood;
    std::vector<Neighbor*> list = {new Neighbor(1, sDatabase->FindTypeById(0x500))};
    Recon recon;
    recon.Init(copy.Data(), u32(copy.Size()), Recon::kLoad);
    NeighborList::Stream(list, recon, version);
    CheckSlots(list);
    const bool loaded = recon.GetError() == 0;

    // Use every record as the game would.
    for (Neighbor* neighbor : list) {
        if (!neighbor)
            continue;
        neighbor->GetRelationshipScore();
        neighbor->GetHighClassCount();
        for (size_t i = 0; i < list.size(); ++i)
            neighbor->ClassifyRelationship(list[i]);
        for (u16 kind : {u16(1), u16(2), u16(3), u16(4), u16(101)})
            neighbor->SatisfyWantFear(WantFearEvent{kind, 2, 1}, 1);
        neighbor->PushWantFear(7);
        neighbor->PushWantFear(5);
        neighbor->RefillAndNotify(-1);
        CheckSlots(list);
    }

    if (loaded) {
        std::vector<u8> bytes = Save(list, version);
        std::vector<Neighbor*> again;
        Recon back;
        back.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
        NeighborList::Stream(again, back, version);
        if (back.GetError() != 0)
            fuzz::Fail("a saved list does not load");
        if (again.size() != list.size())
            fuzz::Fail("a saved list loads back with another count");
        for (size_t i = 0; i < again.size(); ++i) {
            const Neighbor* a = list[i];
            const Neighbor* b = again[i];
            if ((a == nullptr) != (b == nullptr))
                fuzz::Fail("a saved slot loads back present or empty the other way");
            if (!a)
                continue;
            if (a->GetId() != b->GetId() || a->GetPersonId() != b->GetPersonId() || std::strcmp(a->GetName(), b->GetName()))
                fuzz::Fail("a saved record loads back with another identity");
            if (version > 93)
                for (s32 slot = 0; slot < WantsFears::kSlotCount; ++slot) {
                    const WantFear* sa = a->GetWantsFears().GetSlot(slot);
                    const WantFear* sb = b->GetWantsFears().GetSlot(slot);
                    if (sa && sa->IsActive() && (!sb || sb->GetDefinitionId() != sa->GetDefinitionId()))
                        fuzz::Fail("a shown want or fear does not load back in its slot");
                }
        }
        CheckSlots(again);
        NeighborList::Clear(again);
    }
    NeighborList::Clear(list);
    gNeighborhood = nullptr;
    // The stand-in service records what it is asked: forget it between inputs.
    sService->fulfilled.Release();
    sService->matchQueries.Release();
}

void Seeds(const fuzz::Seeds& out)
{
    if (!sDatabase)
        SetUp();
    Neighborhood hood;
    gNeighborhood = &hood;
    std::vector<Neighbor*> list;
    Neighbor* a = NeighborList::AddForType(list, sDatabase->FindTypeById(0x500));
    Neighbor* b = NeighborList::AddForType(list, sDatabase->FindTypeById(0x501));
    list.push_back(nullptr);
    a->SetDataVersion(8);
    a->SetPersonData(61, 2);
    a->SetDailyRelationship(b->GetId(), 40);
    b->SetDailyRelationship(a->GetId(), -60);
    b->GetRelationships()->Set(u32(a->GetId()), 3, 0x10);
    a->InitWantsFears();
    b->InitWantsFears();
    for (u32 i = 0; i < 8; ++i) {
        fuzz::Bytes bytes = {u8(i)};
        const std::vector<u8> saved = Save(list, kVersions[i]);
        bytes.insert(bytes.end(), saved.begin(), saved.end());
        out.Add("list-v" + std::to_string(kVersions[i]), bytes);
    }
    NeighborList::Clear(list);
    gNeighborhood = nullptr;
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
