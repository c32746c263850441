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
#include "../../tests/game/support/wantfear_builders.h"
#include "simulator/people/wantfeardatabase.h"
#include "simulator/world/neighborhood.h"

namespace {

// An input's first byte is an index into this table, taken modulo 8, not a version number: byte 3
// and byte 11 both mean 84. Reordering entries changes what existing inputs test, and another
// length needs the 8 in Input and Seeds changed too.
constexpr u32 kVersions[8] = {29, 30, 83, 84, 93, 94, 95, 97};

ObjectDatabase*       sDatabase = nullptr;
WantFearDatabase*     sWants = nullptr;
// Lives as long as the program, because sWants is built from a raw pointer into it; the same goes
// for sRecords and the types in sDatabase.
std::vector<u8>       sWantBytes;
std::vector<std::vector<u8>> sRecords;

void AddPersonType(u32 typeId)
{
    std::vector<u8> r(196, 0);
    r[19] = 2;   // a person
    // The type id is stored big-endian at bytes 28 to 31, so 0x501 becomes 00 00 05 01.
    for (u32 i = 0; i < 4; ++i)
        r[28 + i] = u8(typeId >> (24 - 8 * i));
    sRecords.push_back(r);
    // The pointer passed is into the stored copy, not into the local r, which is gone once this
    // returns.
    sDatabase->AddType(sRecords.back().data(), "person", "file", nullptr, 1, nullptr);
}

// Wants 1..9 (3 platinum, 7 gold, 2 counted, 4 with two follow-ups, 8 and 9 following each other, even ids
// with their own target) and fears 101..106, each of its own category; the weight record asks for an
// aspiration and a relationship.
std::vector<u8> WantDatabase()
{
    wftest::Database d;
    auto add = [&d](u16 id, u8 kind, u8 countMode) {
        d.categories.push_back({.id = id, .kind = kind, .countMode = countMode});
        wftest::Want w;
        w.id = id;
        w.flags = id == 7 ? 1 : 0;
        wftest::Definition def{.category = id, .amount = 2, .points = 30, .flags = u8(id % 2 == 0 ? 2 : 0)};
        const u8 weight[12] = {0x85, 0, 0x40, 0, 0xFF, 0x7F, 0, 50, 0, 0, 10, 20};
        for (u32 i = 0; i < 12; ++i)
            def.weight.bytes[i] = weight[i];
        w.definitions.push_back(def);
        // These three ids get three definitions each, the others one. Want 4's first definition
        // takes both follow-ups of its list and its second none; in wants 8 and 9 the first two
        // definitions take one each, the second starting at entry 1.
        if (id == 4 || id == 8 || id == 9) {
            w.definitions.push_back(def);
            w.definitions.push_back(def);
            w.followUpList = id == 4 ? std::vector<u16>{1, 2} : std::vector<u16>{1, 0};
            w.definitions[0].followUps = id == 4 ? 2 : 1;
            w.definitions[1].firstFollowUp = 1;
            w.definitions[1].followUps = id == 4 ? 0 : 1;
        }
        d.wants.push_back(w);
    };
    for (u16 id = 1; id <= 9; ++id)
        add(id, id == 3 ? WantFear::kKindPlatinum : 0, id == 2 ? 2 : 0);
    for (u16 id = 101; id <= 106; ++id)
        add(id, WantFear::kKindFear, 0);
    return d.Build();
}

// Runs once before any input, since Input looks up type 0x500 in the database filled here. The
// objects are shared by all inputs and never freed.
void SetUp()
{
    sRecords.reserve(8);
    sDatabase = new ObjectDatabase();
    gObjectDatabase = sDatabase;
    for (u32 typeId : {0x500u, 0x501u, 0x502u})
        AddPersonType(typeId);
    sWantBytes = WantDatabase();
    sWants = new WantFearDatabase(sWantBytes.data(), u32(sWantBytes.size()));
    gWantFearDatabase = sWants;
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

// Streams the list twice: a measuring pass gives the size, then the real save goes into a buffer
// of exactly that size. An error or a different end position means the two passes disagree.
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
    // With only the version byte present this is an empty stream, which is still loaded.
    fuzz::ExactCopy copy(data + 1, size - 1);

    Neighborhood hood;
    gNeighborhood = &hood;
    // The load starts from a list that already holds a record, not from an empty one.
    std::vector<Neighbor*> list = {new Neighbor(1, sDatabase->FindTypeById(0x500))};
    Recon recon;
    recon.Init(copy.Data(), u32(copy.Size()), Recon::kLoad);
    NeighborList::Stream(list, recon, version);
    CheckSlots(list);
    // Only the save and reload below depend on this; after a failed load, whatever records are in
    // the list are still used and checked.
    const bool loaded = recon.GetError() == 0;

    // Use every record as the game would.
    for (Neighbor* neighbor : list) {
        if (!neighbor)
            continue;
        neighbor->GetRelationshipScore();
        neighbor->GetHighClassCount();
        // Every entry is passed, including the neighbor itself and empty slots.
        for (size_t i = 0; i < list.size(); ++i)
            neighbor->ClassifyRelationship(list[i]);
        // Kinds are want categories, which WantDatabase numbers like the ids: four wants and one
        // fear.
        for (u16 kind : {u16(1), u16(2), u16(3), u16(4), u16(101)})
            neighbor->SatisfyWantFear(WantFearEvent{kind, 2, 1}, 1);
        neighbor->PushWantFear(7);
        neighbor->PushWantFear(5);
        neighbor->RefillAndNotify(-1);
        CheckSlots(list);
    }

    if (loaded) {
        // Saved after the operations above, so the reload is compared with the records as they now
        // stand, not with the input.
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
            // Once presence agrees, skipping a null a also guarantees that b is not null below.
            if ((a == nullptr) != (b == nullptr))
                fuzz::Fail("a saved slot loads back present or empty the other way");
            if (!a)
                continue;
            if (a->GetId() != b->GetId() || a->GetPersonId() != b->GetPersonId() || std::strcmp(a->GetName(), b->GetName()))
                fuzz::Fail("a saved record loads back with another identity");
            // Of the table's versions, only 94, 95 and 97 get this check. It runs one way: a slot
            // that is empty or inactive in the first list asks nothing of the second.
            if (version > 93)
                for (s32 slot = 0; slot < WantsFears::kSlotCount; ++slot) {
                    const WantFear* sa = a->GetWantsFears().GetSlot(slot);
                    const WantFear* sb = b->GetWantsFears().GetSlot(slot);
                    if (sa && sa->IsActive() && (!sb || sb->GetWantId() != sa->GetWantId()))
                        fuzz::Fail("a shown want or fear does not load back in its slot");
                }
        }
        CheckSlots(again);
        NeighborList::Clear(again);
    }
    // Cleared while gNeighborhood still points at hood; the pointer is then reset before hood goes
    // out of scope.
    NeighborList::Clear(list);
    gNeighborhood = nullptr;
}

void Seeds(const fuzz::Seeds& out)
{
    // Seeds may be called without SetUp having run, and a second run would replace the shared
    // databases.
    if (!sDatabase)
        SetUp();
    Neighborhood hood;
    gNeighborhood = &hood;
    std::vector<Neighbor*> list;
    Neighbor* a = NeighborList::AddForType(list, sDatabase->FindTypeById(0x500));
    Neighbor* b = NeighborList::AddForType(list, sDatabase->FindTypeById(0x501));
    // An empty slot, so that the seeds also cover a list with a gap.
    list.push_back(nullptr);
    a->SetDataVersion(8);
    a->SetPersonData(61, 2);
    a->SetDailyRelationship(b->GetId(), 40);
    b->SetDailyRelationship(a->GetId(), -60);
    b->GetRelationships()->Set(u32(a->GetId()), 3, 0x10);
    a->InitWantsFears();
    b->InitWantsFears();
    for (u32 i = 0; i < 8; ++i) {
        // The index goes first, not the version, to match how Input picks it: i = 2 selects
        // version 83, the one this list is saved at.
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
