// Neighbour records: relationship classes and counts, applying and capturing persons, the list operations,
// the record and the 'NBRS' list through the Recon stream.
#include <cstring>

#include "../../support/memory_resfile.h"
#include "neighbor_fixture.h"
#include "simulator/world/characterrecord.h"

namespace nbrtest {
namespace neighbor_test {

using NeighborRecordTest = NeighborTest;

TEST_F(NeighborRecordTest, RelationshipClassesComeFromTheDailyValueAndTwoLevels)
{
    Neighbor* x = AddNeighbor(0x10);
    Neighbor* y = AddNeighbor(0x11);
    Neighbor* z = AddNeighbor(0x12);

    // One value: the levels count as 0, so the class comes from d alone.
    struct Case { s32 daily; s32 cls; };
    for (const Case& c : {Case{-80, 2}, Case{-30, 3}, Case{0, 4}, Case{30, 6}, Case{80, 7}, Case{150, 4}}) {
        x->GetRelationships()->Clear();
        x->SetDailyRelationship(y->GetId(), c.daily);
        EXPECT_EQ(x->GetRelationships()->Count(u32(y->GetId())), 1);
        EXPECT_EQ(x->ClassifyRelationship(y), c.cls) << c.daily;
    }
    // Three values: level 5 at the first threshold makes 9, else level 6 at the second makes 8.
    x->GetRelationships()->Set(u32(y->GetId()), 0, 80);
    x->GetRelationships()->Set(u32(y->GetId()), 2, 3u << 15);
    EXPECT_EQ(x->ClassifyRelationship(y), 9);
    x->GetRelationships()->Set(u32(y->GetId()), 2, 3u << 18);
    EXPECT_EQ(x->ClassifyRelationship(y), 8);
    x->GetRelationships()->Set(u32(y->GetId()), 2, 2u << 15);
    EXPECT_EQ(x->ClassifyRelationship(y), 7);

    // No entry either way: class 4 both ways, no relationship and value 0.
    s32 daily = 99;
    EXPECT_EQ(x->ClassifyRelationship(z), 4);
    EXPECT_EQ(z->ClassifyRelationship(x), 4);
    EXPECT_EQ(x->GetRelationshipTo(z, daily), 0);
    EXPECT_EQ(daily, 0);
    EXPECT_EQ(x->GetRelationshipTo(y, daily), 1);
    EXPECT_EQ(daily, 80);

    // The flag needs four values.
    EXPECT_EQ(x->HasRelationshipFlag(y->GetId()), 0);
    x->GetRelationships()->Set(u32(y->GetId()), 3, 0x10);
    EXPECT_EQ(x->HasRelationshipFlag(y->GetId()), 1);

    // Groups: 6 is friends and better, 3 is classes 2 and 3.
    x->SetDailyRelationship(z->GetId(), -30);
    EXPECT_EQ(x->CountRelationshipsInGroup(6), 1);
    EXPECT_EQ(x->CountRelationshipsInGroup(7), 1);
    EXPECT_EQ(x->CountRelationshipsInGroup(3), 1);
    EXPECT_EQ(x->CountRelationshipsInGroup(2), 0);
    EXPECT_EQ(x->CountRelationshipsInGroup(5), 0);
}

TEST_F(NeighborRecordTest, ScoreAveragesTheDailyValuesOverQualifyingNeighbours)
{
    Neighbor* x = AddNeighbor(0x10);
    // No one else qualifies: n = 0 gives 0.
    x->SetDailyRelationship(5, -40);
    EXPECT_EQ(x->GetRelationshipScore(), 0);

    Neighbor* y = AddNeighbor(0x11);
    Neighbor* z = AddNeighbor(0x12);
    Neighbor* w = AddNeighbor(0x13);                  // in family 19: left out
    Neighbor* v = AddNeighbor(0x14, false);           // no description: left out
    Neighbor* u = AddNeighbor(0x15);                  // no family: left out
    AddFamily(5, {0x10, 0x11, 0x12, 0x14});
    AddFamily(19, {0x13});
    x->GetRelationships()->Clear();
    x->SetDailyRelationship(y->GetId(), -30);
    x->SetDailyRelationship(z->GetId(), 50);
    x->SetDailyRelationship(w->GetId(), 900);
    x->SetDailyRelationship(v->GetId(), 900);
    x->SetDailyRelationship(u->GetId(), 900);
    x->MarkStale();
    EXPECT_EQ(x->GetRelationshipScore(), 100);        // |-30 + 50| x 10 / 2
    EXPECT_EQ(x->IsStale(), 0u);
    EXPECT_EQ(x->GetHighClassCount(), 1);             // z at 50; the 900s are in no class
    EXPECT_EQ(x->GetClassTwoCount(), 0);

    // A change is seen only once the record is marked; the score is capped at 999.
    x->SetDailyRelationship(z->GetId(), 5000);
    EXPECT_EQ(x->GetRelationshipScore(), 100);
    hood.MarkRelationshipsChanged(x);
    EXPECT_EQ(x->GetRelationshipScore(), 999);

    // The copy for a selected person is taken only when the player's marker exists and the person owns it.
    RecordingPerson* person = PlacePerson(1, 0x10);
    x->SetLivePerson(person);
    RegistrySelection::SetPlayerSelection(1, person);
    x->MarkStale();
    EXPECT_EQ(x->GetRelationshipScore(), 999);
    EXPECT_EQ(x->GetSelectedScoreCopy(), 0);
    MarkerHooksDouble::present[1] = true;
    MarkerHooksDouble::owner[1] = u32(s32(person->GetObjectId())) + 1;
    x->MarkStale();
    EXPECT_EQ(x->GetSelectedScoreCopy(), 0) << "another person owns the marker";
    MarkerHooksDouble::owner[1] = u32(s32(person->GetObjectId()));
    x->MarkStale();
    EXPECT_EQ(x->GetRelationshipScore(), 999);
    EXPECT_EQ(x->GetSelectedScoreCopy(), 999);
}

TEST_F(NeighborRecordTest, ApplyingARecordSetsTheFieldsItsDataVersionHolds)
{
    Neighbor* record = AddNeighbor(0x20);
    RecordingPerson* person = PlacePerson(3, 0x20);
    for (s32 field = 0; field < Neighbor::kPersonDataFields; ++field) {
        record->SetPersonData(field, s16(field + 100));
        person->SetPersonData(field, -1);
    }

    // Data version 0: only the family number.
    hood.ApplyNeighborToPerson(person);
    EXPECT_EQ(person->GetNeighborId(), record->GetId());
    EXPECT_EQ(person->GetPersonData(61), 161);
    EXPECT_EQ(person->GetPersonData(2), -1);

    record->SetDataVersion(3);
    hood.ApplyNeighborToPerson(person);
    for (s32 field : {2, 3, 4, 5, 6, 7, 9, 18, 46, 55, 76, 79, 60, 61, 56, 57, 63})
        EXPECT_EQ(person->GetPersonData(field), field + 100) << field;
    for (s32 field : {58, 65, 67, 68, 69, 74, 70, 20, 0, 1, 8, 19})
        EXPECT_EQ(person->GetPersonData(field), -1) << field;

    // A person without a record gets a new one and its id.
    RecordingPerson* stranger = PlacePerson(4, 0x21);
    hood.ApplyNeighborToPerson(stranger);
    ASSERT_EQ(hood.GetNeighborSlotCount(), 2);
    EXPECT_EQ(stranger->GetNeighborId(), 2);
    EXPECT_EQ(hood.GetNeighborById(2)->GetPersonType(), stranger->GetObjectType());
}

// The neighbourhood gives a person its record's id; the person's own code (its relationships, its wants and
// fears, its family) finds the record by the id it keeps in its person data. Both must be the one id, or every
// person finds no record and all of them share the relationships of "no one".
TEST_F(NeighborRecordTest, APersonFindsTheRecordTheNeighbourhoodAppliedToIt)
{
    Neighbor* first = AddNeighbor(0x50);
    Neighbor* second = AddNeighbor(0x51);
    RecordingPerson* p1 = PlacePerson(1, 0x50);
    RecordingPerson* p2 = PlacePerson(2, 0x51);
    hood.ApplyNeighborToPerson(p1);
    hood.ApplyNeighborToPerson(p2);
    ASSERT_NE(first->GetId(), second->GetId());
    EXPECT_EQ(p1->GetPersonNeighborId(), first->GetId());
    EXPECT_EQ(p2->GetPersonNeighborId(), second->GetId());
    EXPECT_EQ(p1->GetPersonData(31), first->GetId());
    EXPECT_EQ(p1->GetNeighborId(), first->GetId());

    // Each person's relationship lands in its own record, keyed by the other's id.
    p1->SetRelationshipTo(p2, 50.0f);
    p2->SetRelationshipTo(p1, -20.0f);
    EXPECT_NEAR(p1->GetRelationshipTo(p2), 50.0f, 0.01f);
    EXPECT_NEAR(p2->GetRelationshipTo(p1), -20.0f, 0.01f);
    EXPECT_GE(first->GetRelationships()->Count(u32(second->GetId())), 2);
    EXPECT_GE(second->GetRelationships()->Count(u32(first->GetId())), 2);
    EXPECT_EQ(first->GetRelationships()->Count(u32(first->GetId())), 0);

    // A person's id set through the object's interface is the one its person data holds, and back.
    p2->SetNeighborId(first->GetId());
    EXPECT_EQ(p2->GetPersonNeighborId(), first->GetId());
    p2->SetPersonNeighborId(second->GetId());
    EXPECT_EQ(p2->GetNeighborId(), second->GetId());
}

TEST_F(NeighborRecordTest, OnlyFamilyOneTakesAndGivesTheSavedMotives)
{
    Neighbor* one = AddNeighbor(0x30);
    Neighbor* two = AddNeighbor(0x31);
    AddFamily(1, {0x30});
    AddFamily(2, {0x31});
    RecordingPerson* p1 = PlacePerson(1, 0x30);
    RecordingPerson* p2 = PlacePerson(2, 0x31);
    for (u32 i = 0; i < Motives::kMotives; ++i) {
        one->GetMotives().motives[i] = two->GetMotives().motives[i] = 10.0f + f32(i);
        one->GetMotives().lastTick[i] = two->GetMotives().lastTick[i] = -1.0f;
        p1->GetMotives().motives[i] = p2->GetMotives().motives[i] = 55.0f;
        p1->GetMotives().lastTick[i] = p2->GetMotives().lastTick[i] = 0.5f;
    }
    hood.ApplyNeighborToPerson(p1);
    hood.ApplyNeighborToPerson(p2);
    EXPECT_EQ(p1->GetMotives().motives[7], 17.0f);
    EXPECT_EQ(p1->GetMotives().lastTick[15], -1.0f);
    EXPECT_EQ(p2->GetMotives().motives[7], 55.0f);
    EXPECT_EQ(p2->GetMotives().lastTick[15], 0.5f);

    // Capturing: data version 8, every persistent field, motives only for family 1.
    p1->SetPersonData(20, 3);
    p1->SetPersonData(65, 7);
    p1->GetMotives().motives[2] = -12.0f;
    p2->GetMotives().motives[2] = -12.0f;
    EXPECT_EQ(hood.CaptureNeighborFromPerson(p1), one);
    EXPECT_EQ(hood.CaptureNeighborFromPerson(p2), two);
    EXPECT_EQ(one->GetDataVersion(), Neighbor::kDataVersion);
    EXPECT_EQ(one->GetPersonData(20), 3);
    EXPECT_EQ(one->GetPersonData(65), 7);
    EXPECT_EQ(one->GetMotives().motives[2], -12.0f);
    EXPECT_EQ(two->GetMotives().motives[2], 12.0f);
    p2->SetNeighborId(9);   // no such record
    EXPECT_EQ(hood.CaptureNeighborFromPerson(p2), nullptr);
}

TEST_F(NeighborRecordTest, AddForTypeReusesTheLastEmptySlot)
{
    EXPECT_EQ(hood.AddNeighborForType(nullptr), nullptr);
    for (u32 id = 0x40; id < 0x45; ++id)
        AddNeighbor(id);
    hood.SetNeighborSlot(2, nullptr);
    hood.SetNeighborSlot(4, nullptr);

    Neighbor* made = AddNeighbor(0x50);
    EXPECT_EQ(made->GetId(), 4);
    EXPECT_EQ(hood.GetNeighborById(4), made);
    EXPECT_EQ(made->GetPersonId(), 0x50u);
    EXPECT_STREQ(made->GetName(), "type");
    EXPECT_EQ(made->IsStale(), 0u);
    EXPECT_EQ(AddNeighbor(0x51)->GetId(), 2);
    EXPECT_EQ(AddNeighbor(0x52)->GetId(), 6);
    EXPECT_EQ(hood.GetNeighborSlotCount(), 6);
}

TEST_F(NeighborRecordTest, DeleteRefusesFamilyMembersAndRecordsWithoutDescription)
{
    Neighbor* member = AddNeighbor(0x60);
    Neighbor* plain = AddNeighbor(0x61, false);
    Neighbor* loner = AddNeighbor(0x62);
    AddFamily(3, {0x60});
    member->SetDailyRelationship(loner->GetId(), 40);
    plain->SetDailyRelationship(loner->GetId(), 40);

    EXPECT_EQ(hood.DeleteNeighbor(member), -1);
    EXPECT_EQ(hood.DeleteNeighbor(plain), -1);
    EXPECT_EQ(hood.DeleteNeighbor(nullptr), 0);
    EXPECT_EQ(recorder.Count(246), 0u);

    PlacePerson(5, 0x62);
    PlacePerson(6, 0x62);
    PlaceGeneric(7);
    recorder.heard.clear();
    EXPECT_EQ(hood.DeleteNeighbor(loner), 0);
    EXPECT_EQ(hood.GetNeighborById(3), nullptr);
    EXPECT_EQ(module.GetObjectById(5), nullptr);
    EXPECT_EQ(module.GetObjectById(6), nullptr);
    EXPECT_NE(module.GetObjectById(7), nullptr);
    EXPECT_EQ(database.FindTypeById(0x62), nullptr);
    ASSERT_EQ(recorder.Count(246), 1u);
    for (const auto& heard : recorder.heard) {
        if (heard.first == 246) {
            EXPECT_EQ(heard.second, 3u);
        }
    }
    EXPECT_EQ(member->GetRelationships()->Count(3), 0);
    EXPECT_EQ(plain->GetRelationships()->Count(3), 0);
}

TEST_F(NeighborRecordTest, CreateFailsWithoutANewPersonType)
{
    Neighbor* out = reinterpret_cast<Neighbor*>(&hood);
    EXPECT_EQ(hood.CreateNeighbor(out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(hood.GetNeighborSlotCount(), 0);
}

TEST_F(NeighborRecordTest, ANewPersonIsRandomisedClearedAndForgotten)
{
    Neighbor* x = AddNeighbor(0x70);
    Neighbor* y = AddNeighbor(0x71);
    y->SetDailyRelationship(x->GetId(), 30);
    x->SetDailyRelationship(y->GetId(), 30);
    for (s32 field = 0; field < Neighbor::kPersonDataFields; ++field)
        x->SetPersonData(field, 2000);
    x->SetPersonData(74, 0x3);

    x->ResetAsNewPerson();
    for (s32 field = 2; field <= 7; ++field)
        EXPECT_LE(x->GetPersonData(field), 1000) << field;
    for (s32 field : {9, 13, 18, 24, 56, 57, 63})
        EXPECT_EQ(x->GetPersonData(field), 0) << field;
    EXPECT_EQ(x->GetPersonData(20), 2000);
    EXPECT_EQ(x->GetPersonData(74), 0x63);
    EXPECT_EQ(x->GetMotives().motives[0], -80.0f);
    EXPECT_EQ(x->GetMotives().lastTick[0], -80.0f);
    EXPECT_EQ(x->GetRelationships()->GroupCount(), 0);
    EXPECT_EQ(y->GetRelationships()->Count(u32(x->GetId())), 0);

    // Aspiration score: motive 0 of -80 is 100; 750 is motive 0 of 50.
    EXPECT_EQ(x->GetAspirationScore(), 100);
    x->SetAspirationScore(750);
    EXPECT_EQ(x->GetMotives().motives[0], 50.0f);
    EXPECT_EQ(x->GetAspirationScore(), 750);
}

TEST_F(NeighborRecordTest, CharacterRecordsCarryPersonalitySkillsAndTheDescription)
{
    Neighbor* x = AddNeighbor(0x80);
    ObjectType* type = x->GetPersonType();
    // The character side above the world: the type's model part as set, and a texture for the type.
    static ObjectType* sPartType;
    static u32         sPart;
    sPartType = nullptr;
    sPart = 0;
    NeighborHooks hooks;
    hooks.zodiacSign = [](const s16* data) { return s16(data[2] + data[7]); };
    hooks.setModelPart = [](ObjectType* of, u32 part) {
        sPartType = of;
        sPart = part;
    };
    hooks.firstModelTexture = [](const ObjectType* of) { return of == sPartType ? 0xFACEu : 0u; };
    Neighbor::SetHooks(hooks);

    CharacterRecord in;
    for (s32 i = 0; i < 6; ++i)
        in.personality[i] = s16(100 * (i + 1));
    in.aspiration = 3;
    for (s32 i = 0; i < 10; ++i)
        in.skills[i] = s16(i + 1);
    for (s32 i = 0; i < 5; ++i)
        in.others[i] = s16(-(i + 1));
    in.description.hair = 0x2B;
    in.description.morphChin = 2.5f;
    in.modelPart = 77;
    x->FromCharacterRecord(in);
    EXPECT_EQ(x->GetPersonData(2), 100);
    EXPECT_EQ(x->GetPersonData(7), 600);
    EXPECT_EQ(x->GetPersonData(20), 3);
    EXPECT_EQ(x->GetPersonData(18), 10);
    EXPECT_EQ(x->GetPersonData(58), -5);
    EXPECT_EQ(x->GetPersonData(70), 700);
    EXPECT_EQ(x->GetDataVersion(), 8);
    EXPECT_EQ(type->GetDescription()->morphChin, 2.5f);
    EXPECT_EQ(sPartType, type);
    EXPECT_EQ(sPart, 77u);

    type->SetNameString(RefWString(u"Bella"));
    CharacterRecord out;
    x->ToCharacterRecord(out);
    EXPECT_EQ(std::memcmp(out.personality, in.personality, sizeof in.personality), 0);
    EXPECT_EQ(out.aspiration, 3);
    EXPECT_EQ(std::memcmp(out.skills, in.skills, sizeof in.skills), 0);
    EXPECT_EQ(std::memcmp(out.others, in.others, sizeof in.others), 0);
    EXPECT_EQ(out.description.hair, 0x2B);
    EXPECT_EQ(out.description.morphChin, 2.5f);
    EXPECT_EQ(std::u16string(out.firstName), u"Bella");
    EXPECT_EQ(out.textureId, 0xFACEu);

    // Without the character side the part is not set and the record gets no texture.
    Neighbor::SetHooks(NeighborHooks{});
    sPartType = nullptr;
    x->FromCharacterRecord(in);
    EXPECT_EQ(sPartType, nullptr);
    x->ToCharacterRecord(out);
    EXPECT_EQ(out.textureId, 0u);
}

// Wants and fears for the list tests: 13 wants and 7 fears to choose from.
class NeighborListTest : public NeighborTest {
protected:
    void SetUp() override
    {
        NeighborTest::SetUp();
        for (u16 id = 1; id <= 13; ++id)
            Define(id);
        for (u16 id = 101; id <= 107; ++id)
            Define(id, WantFear::kKindFear);
    }

    static std::vector<s32> SlotIds(const Neighbor& n)
    {
        std::vector<s32> ids;
        for (s32 slot = 0; slot < WantsFears::kSlotCount; ++slot) {
            const WantFear* shown = n.GetWantsFears().GetSlot(slot);
            ids.push_back(shown ? shown->GetWantId() : -1);
            ids.push_back(n.GetWantsFears().PositionOf(shown));
        }
        return ids;
    }
};

TEST_F(NeighborListTest, NbrsAtVersion97LoadsBackWithTheSameVisibleSlots)
{
    std::vector<Neighbor*> list;
    Neighbor* a = NeighborList::AddForType(list, PersonType(0x90));
    list.push_back(nullptr);
    Neighbor* c = NeighborList::AddForType(list, PersonType(0x91));
    ASSERT_EQ(c->GetId(), 2);   // the empty slot was reused: make it empty again at the end
    list.push_back(nullptr);
    a->SetDataVersion(8);
    a->SetPersonData(61, 4);
    a->SetName("Alma");
    a->SetWord(0xDEADBEEF);
    a->SetDailyRelationship(2, -17);
    a->GetMotives().motives[5] = 3.5f;
    a->InitWantsFears();
    c->InitWantsFears();
    a->GetWantsFears().SetWord(0x5A);
    const std::vector<s32> slotsA = SlotIds(*a);
    const std::vector<s32> slotsC = SlotIds(*c);
    for (s32 slot = 0; slot < WantsFears::kSlotCount; ++slot)
        ASSERT_NE(a->GetWantsFears().GetSlot(slot), nullptr) << slot;

    std::vector<u8> bytes = SaveBytes([&](Recon& r) { NeighborList::Stream(list, r, 97); });

    std::vector<Neighbor*> loaded = {new Neighbor(), new Neighbor(), new Neighbor(), new Neighbor(), new Neighbor()};
    Recon recon;
    recon.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
    NeighborList::Stream(loaded, recon, 97);
    EXPECT_EQ(recon.GetError(), 0);
    EXPECT_EQ(recon.GetPosition(), bytes.size());
    ASSERT_EQ(loaded.size(), 3u);
    ASSERT_NE(loaded[0], nullptr);
    ASSERT_NE(loaded[1], nullptr);
    EXPECT_EQ(loaded[2], nullptr);
    EXPECT_EQ(SlotIds(*loaded[0]), slotsA);
    EXPECT_EQ(SlotIds(*loaded[1]), slotsC);
    EXPECT_STREQ(loaded[0]->GetName(), "Alma");
    EXPECT_EQ(loaded[0]->GetWord(), 0xDEADBEEFu);
    EXPECT_EQ(loaded[0]->GetWantsFears().GetWord(), 0x5Au);
    EXPECT_EQ(loaded[0]->GetPersonData(61), 4);
    EXPECT_EQ(loaded[0]->GetPersonType(), a->GetPersonType());
    EXPECT_EQ(loaded[1]->GetId(), 2);
    s32 daily = 0;
    EXPECT_EQ(loaded[0]->GetRelationshipTo(2, daily), 1);
    EXPECT_EQ(daily, -17);
    EXPECT_EQ(loaded[0]->GetMotives().motives[5], 3.5f);
    EXPECT_EQ(loaded[0]->IsStale(), 1u);
    NeighborList::Clear(loaded);

    // The same through chunk 'NBRS' id 1 of a resource file, and into the neighbourhood's list.
    recontest::MemoryResFile file;
    ASSERT_EQ(NeighborList::Save(list, file, 97), 0);
    u32 version = 0;
    ASSERT_EQ(NeighborList::Load(loaded, file, &version), 0);
    EXPECT_EQ(version, 97u);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(SlotIds(*loaded[0]), slotsA);
    NeighborList::Clear(loaded);
    ASSERT_EQ(hood.LoadNeighbors(file), 0);
    ASSERT_EQ(hood.GetNeighborSlotCount(), 3);
    EXPECT_EQ(SlotIds(*hood.GetNeighborById(2)), slotsC);
    EXPECT_EQ(hood.GetNeighborById(3), nullptr);
    NeighborList::Clear(list);
}

TEST_F(NeighborListTest, OlderRecordsMakeWantsAfreshAndTakeTheNameFromTheType)
{
    Neighbor* a = AddNeighbor(0x90);
    a->SetName("");
    a->InitWantsFears();
    std::vector<u8> bytes = SaveBytes([&](Recon& r) { a->Stream(r, 29); });
    // Version 29: no inner version, no want/fear word or entries.
    Neighbor loaded;
    Recon recon;
    recon.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
    loaded.Stream(recon, 29);
    EXPECT_EQ(recon.GetError(), 0);
    EXPECT_STREQ(loaded.GetName(), "type");
    // Made afresh: every slot shows an entry of the database.
    for (s32 slot = 0; slot < WantsFears::kSlotCount; ++slot)
        EXPECT_NE(loaded.GetWantsFears().GetSlot(slot), nullptr) << slot;

    // Version 94: entries but no word; inner version 4 keeps the empty name.
    bytes = SaveBytes([&](Recon& r) { a->Stream(r, 94); });
    Neighbor again;
    recon.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
    again.Stream(recon, 94);
    EXPECT_EQ(recon.GetError(), 0);
    EXPECT_STREQ(again.GetName(), "");
    EXPECT_EQ(SlotIds(again), SlotIds(*a));
}

TEST_F(NeighborListTest, DamagedListsAreRefusedOrBounded)
{
    // A slot count the bytes cannot hold: the load fails and the list stays as it was.
    std::vector<Neighbor*> list;
    Neighbor* a = NeighborList::AddForType(list, PersonType(0x90));
    std::vector<u8> bytes = {0xFF, 0xFF, 0xFF, 0x0F, 1, 0, 0, 0};
    Recon recon;
    recon.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
    NeighborList::Stream(list, recon, 97);
    EXPECT_EQ(recon.GetError(), kReconErrorShort);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], a);

    // Slot indices outside 0..19 leave their slots empty until refilled; nothing points outside the pool.
    a->InitWantsFears();
    bytes = SaveBytes([&](Recon& r) { a->Stream(r, 97); });
    const size_t slotsAt = bytes.size() - 7 * 4;
    const u32 bad[7] = {25, 0xFFFFFFF9u, 20, 0x7FFFFFFF, 0x80000000u, 13, 0};
    for (s32 i = 0; i < 7; ++i)
        for (s32 b = 0; b < 4; ++b)
            bytes[slotsAt + size_t(4 * i + b)] = u8(bad[i] >> (8 * b));
    // No want scores above 0 any more, so nothing new is chosen for the slots the load leaves empty.
    for (wftest::Want& want : book.spec.wants)
        want.definitions[0].weight = wftest::Weight::Scoring(0);
    book.Rebuild();
    Neighbor loaded;
    recon.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
    loaded.Stream(recon, 97);
    EXPECT_EQ(recon.GetError(), 0);
    for (s32 slot = 0; slot < WantsFears::kSlotCount; ++slot) {
        if (const WantFear* shown = loaded.GetWantsFears().GetSlot(slot)) {
            EXPECT_GE(loaded.GetWantsFears().PositionOf(shown), 0) << slot;
        }
    }
    EXPECT_EQ(loaded.GetWantsFears().GetSlot(5), &loaded.GetWantsFears().GetEntry(13));
    EXPECT_EQ(loaded.GetWantsFears().GetSlot(6), &loaded.GetWantsFears().GetEntry(0));

    // A record cut short: the stream's error, no crash.
    for (size_t cut : {size_t(3), size_t(40), bytes.size() / 2, bytes.size() - 1}) {
        Neighbor shortRecord;
        recon.Init(bytes.data(), u32(cut), Recon::kLoad);
        shortRecord.Stream(recon, 97);
        EXPECT_EQ(recon.GetError(), kReconErrorShort) << cut;
    }
    NeighborList::Clear(list);
}

} // namespace nbrtest

} // namespace neighbor_test
