// The person's saved record: a current record round-trips everything the person saves, older versions
// carry what they carried (64 or 80 person data fields, the old action records, no last-tick values), and a
// record from a card whose counts the bytes left cannot hold is marked corrupt without making anything.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "person_fixture.h"
#include "simulator/action.h"
#include "simulator/core/recon.h"
#include "simulator/navigation/routeplanner.h"

using namespace persontest;

namespace personstream_test {

// Save and Load both drive Person::Stream through a Recon, so a test that patches raw bytes has to
// follow the layout that routine writes. Filled derives motives, person data and action ids from
// their index, so a value that lands in the wrong slot shows up as a mismatch.
class PersonRecordTest : public PersonTest {
protected:
    // The record of the person at that version, saved after a measure pass; packed like the module's when
    // asked.
    static std::vector<u8> Save(Person& person, s32 version, bool packed = false)
    {
        // The measure pass makes the same Stream call without a buffer, and its end position gives
        // the size to allocate. Packing and version have to match on both passes, or that size
        // would not fit the record.
        Recon measure;
        measure.InitMeasure();
        if (packed)
            measure.EnablePacking();
        person.Stream(&measure, version, false);
        // The extra byte is room for the one a packed record keeps past its final position. The
        // resize below drops it for an unpacked record, so offsets counted back from the end are
        // exact there.
        std::vector<u8> bytes(measure.GetPosition() + 1);
        Recon save;
        save.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
        if (packed)
            save.EnablePacking();
        person.Stream(&save, version, false);
        bytes.resize(save.GetPosition() + (save.IsPacked() ? 1 : 0));
        return bytes;
    }
    // Loads the bytes into the person; answers the stream's error.
    static s32 Load(Person& person, std::vector<u8> bytes, s32 version, bool packed = false)
    {
        Recon load;
        load.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
        if (packed)
            load.EnablePacking();
        person.Stream(&load, version, false);
        return load.GetError();
    }
    static Action MakeAction(WorldObject* actor, WorldObject* target, s32 interaction, u32 id)
    {
        Action action;
        action.kind = 1;
        action.uniqueId = id;
        action.actor = actor;
        action.target = target;
        action.iconObject = target;
        action.interaction = interaction;
        action.arguments[0] = 4;
        action.arguments[3] = -7;
        action.priority = 60;
        action.tree = 0x1234;
        action.value = 2.5f;
        action.flags = 0x402;
        return action;
    }
    // A person with something in everything its record carries.
    Person* Filled(s16 id, WorldObjectImpl* sofa)
    {
        // Values the tests below rely on: motive 4 is 4 - 7.5 = -3.5, person data field 70 is 170,
        // and the four actions carry ids 500 to 503 with interactions 10 to 13.
        Person* person = MakePerson(id);
        for (u32 i = 0; i < Motives::kMotives; ++i) {
            person->GetMotives().motives[i] = f32(i) - 7.5f;
            person->GetMotives().lastTick[i] = f32(i) * 2.0f;
        }
        for (u32 i = 0; i < Person::kPersonDataFields; ++i)
            person->SetPersonData(i, s16(100 + i));
        person->GetRouteStack().assign(3, RouteRequest{1});
        for (u32 i = 0; i < 4; ++i)
            person->GetActionQueue().Append(MakeAction(person, sofa, s32(10 + i), 500 + i));
        // The second entry names the saving person itself. The depths 77 and 5 are plain numbers;
        // no frames are pushed here to match them.
        person->GetInteractingWith() = {{sofa, 77, true}, {person, 5, false}};
        person->GetMotiveChanges() = {{7, 0.5f, 50.0f}, {15, -1.0f, -20.0f}};
        person->SetRunningFlag(1);
        return person;
    }
};

TEST_F(PersonRecordTest, ACurrentRecordRoundTripsEverythingThePersonSaves)
{
    WorldObjectImpl* sofa = PlaceGeneric(5);
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "packed" : "unpacked");
        Person* person = Filled(1, sofa);
        const std::vector<u8> bytes = Save(*person, 97, packed);
        Person* copy = MakePerson(2);
        ASSERT_EQ(Load(*copy, bytes, 97, packed), 0);
        EXPECT_FALSE(copy->IsRecordCorrupt());
        for (u32 i = 0; i < Motives::kMotives; ++i) {
            EXPECT_FLOAT_EQ(copy->GetMotives().motives[i], f32(i) - 7.5f) << i;
            EXPECT_FLOAT_EQ(copy->GetMotives().lastTick[i], f32(i) * 2.0f) << i;
        }
        for (u32 i = 0; i < Person::kPersonDataFields; ++i) {
            // Fields 58 and 65 were saved as 158 and 165 but come back as 20 and 1, so the load
            // puts its own values over what the record holds.
            const s16 expected = i == 58 ? 20 : i == 65 ? 1 : s16(100 + i);   // both set on every load
            EXPECT_EQ(copy->GetPersonData(i), expected) << i;
        }
        EXPECT_EQ(copy->GetRouteStack().size(), 3u);
        EXPECT_EQ(copy->GetRouteStack()[0].started, 0u) << "requests load empty";
        ASSERT_EQ(copy->GetActionQueue().Count(), 4);
        for (u32 i = 0; i < 4; ++i) {
            const Action& a = *copy->GetActionQueue().GetEntry(s32(i));
            EXPECT_EQ(a.kind, 1u);
            EXPECT_EQ(a.uniqueId, 500 + i);
            EXPECT_EQ(a.actor, static_cast<WorldObject*>(person)) << "the saved actor's id names the first person";
            EXPECT_EQ(a.target, static_cast<WorldObject*>(sofa));
            EXPECT_EQ(a.iconObject, static_cast<WorldObject*>(sofa));
            EXPECT_EQ(a.interaction, s32(10 + i));
            EXPECT_EQ(a.arguments[0], 4);
            EXPECT_EQ(a.arguments[3], -7);
            EXPECT_EQ(a.priority, 60);
            EXPECT_EQ(a.tree, 0x1234);
            EXPECT_FLOAT_EQ(a.value, 2.5f);
            EXPECT_EQ(a.flags, 0x402u);
        }
        ASSERT_EQ(copy->GetInteractingWith().size(), 2u);
        EXPECT_EQ(copy->GetInteractingWith()[0].object, static_cast<WorldObject*>(sofa));
        EXPECT_EQ(copy->GetInteractingWith()[0].depth, 77u);
        EXPECT_TRUE(copy->GetInteractingWith()[0].iconFlag);
        EXPECT_EQ(copy->GetInteractingWith()[1].object, static_cast<WorldObject*>(person));
        EXPECT_FALSE(copy->GetInteractingWith()[1].iconFlag);
        ASSERT_EQ(copy->GetMotiveChanges().size(), 2u);
        EXPECT_EQ(copy->GetMotiveChanges()[1].motive, 15);
        EXPECT_FLOAT_EQ(copy->GetMotiveChanges()[1].change, -1.0f);
        EXPECT_FLOAT_EQ(copy->GetMotiveChanges()[1].stop, -20.0f);
        EXPECT_EQ(copy->GetRunningFlag(), 1u);
        if (!packed) {
            EXPECT_EQ(Save(*copy, 97).size(), bytes.size()) << "the copy saves a record of the same length";
        }
        // Ids 1 and 2 have to be free again before the packed pass makes its persons. The copy
        // goes first, since its queue and entries still name person 1.
        module.KillObject(2);
        module.KillObject(1);
    }
}

TEST_F(PersonRecordTest, Version40CarriesSixtyFourPersonDataFieldsAndVersion41Eighty)
{
    WorldObjectImpl* sofa = PlaceGeneric(5);
    Person* person = Filled(1, sofa);
    const std::vector<u8> v40 = Save(*person, 40);
    const std::vector<u8> v41 = Save(*person, 41);
    // Sixteen more fields of two bytes each make version 41 exactly 32 bytes longer, so nothing
    // else changes length between the two.
    EXPECT_EQ(v41.size() - v40.size(), 16u * 2u);
    Person* copy = MakePerson(2);
    // 777 differs from the 170 that Filled gave this field, so the check below can tell a field
    // left alone from one that was loaded.
    copy->SetPersonData(70, 777);
    ASSERT_EQ(Load(*copy, v40, 40), 0);
    EXPECT_EQ(copy->GetPersonData(10), 110);
    EXPECT_EQ(copy->GetPersonData(63), 163);
    EXPECT_EQ(copy->GetPersonData(70), 777) << "fields 64 to 79 stay as they were";
    // The saved person had 101 in field 1 and 126 in field 26, so these zeros come from the load.
    // Field 27, one past the cleared range, keeps its 127.
    EXPECT_EQ(copy->GetPersonData(1), 0) << "records up to version 44 clear fields 1, 8 and 21 to 26";
    EXPECT_EQ(copy->GetPersonData(26), 0);
    EXPECT_EQ(copy->GetPersonData(27), 127);
    ASSERT_EQ(Load(*copy, v41, 41), 0);
    EXPECT_EQ(copy->GetPersonData(70), 170);
}

TEST_F(PersonRecordTest, OlderRecordsKeepTheirRunningActionApartAndLackLastTickValues)
{
    WorldObjectImpl* sofa = PlaceGeneric(5);
    Person* person = Filled(1, sofa);
    // Version 87: the head action is saved apart first and goes in first on load; the running flag follows
    // from its id.
    const std::vector<u8> v87 = Save(*person, 87);
    Person* copy = MakePerson(2);
    ASSERT_EQ(Load(*copy, v87, 87), 0);
    // Action 500 is in the record twice, once apart and once as the first queued one, so the
    // loaded queue is 500, 500, 501, 502, 503.
    ASSERT_EQ(copy->GetActionQueue().Count(), 5) << "the separate action and the four queued ones";
    EXPECT_EQ(copy->GetActionQueue().GetEntry(0)->uniqueId, 500u);
    EXPECT_EQ(copy->GetRunningFlag(), 1u);
    // Version 79 has one more action record after it, read and dropped; saving writes none. The tail after it:
    // the queued count and four actions, two interacting-with entries and two motive changes with their counts.
    std::vector<u8> v79 = Save(*person, 79);
    // That is 4 + 160 + 4 + 14 + 4 + 24 = 210 bytes. No byte for the running flag is counted,
    // because the tail of this version ends with the motive changes.
    const size_t tail = 4 + 4 * 40 + 4 + 2 * 7 + 4 + 2 * 12;
    // The 40 filler bytes stand where the dropped record belongs. A load that did not step over
    // them would read the queued count as 0xEEEEEEEE and lose its place.
    v79.insert(v79.end() - std::ptrdiff_t(tail), 40, u8(0xEE));
    Person* older = MakePerson(4);
    ASSERT_EQ(Load(*older, v79, 79), 0);
    ASSERT_EQ(older->GetActionQueue().Count(), 5);
    EXPECT_EQ(older->GetActionQueue().GetEntry(4)->uniqueId, 503u);
    ASSERT_EQ(older->GetInteractingWith().size(), 2u);
    EXPECT_EQ(older->GetInteractingWith()[0].depth, 77u) << "read in step after the dropped record";
    ASSERT_EQ(older->GetMotiveChanges().size(), 2u);
    EXPECT_FLOAT_EQ(older->GetMotiveChanges()[0].stop, 50.0f);
    // Version 7: no last-tick values; loading makes them 0.
    const std::vector<u8> v7 = Save(*person, 7);
    Person* old = MakePerson(3);
    // The stale 9 shows that the zero checked below is written by the load and is not just a new
    // person's value.
    old->GetMotives().lastTick[4] = 9.0f;
    ASSERT_EQ(Load(*old, v7, 7), 0);
    EXPECT_FLOAT_EQ(old->GetMotives().lastTick[4], 0.0f);
    EXPECT_FLOAT_EQ(old->GetMotives().motives[4], -3.5f);
    EXPECT_EQ(old->GetActionQueue().Count(), 0) << "no queue before version 43";
}

// The unpacked record's tail after the queued count: the actions, the interacting-with count (with no
// entries), the motive-change count (none) and the running flag.
constexpr u32 kActionBytes = 40;
constexpr u32 kTailAfterActions = 4 + 4 + 1;

TEST_F(PersonRecordTest, QueuedActionsBeyondTheRingAreReadAndDropped)
{
    WorldObjectImpl* sofa = PlaceGeneric(5);
    Person* person = MakePerson(1);
    for (u32 i = 0; i < 10; ++i)
        person->GetActionQueue().Append(MakeAction(person, sofa, s32(i), 600 + i));
    person->SetRunningFlag(1);
    std::vector<u8> bytes = Save(*person, 97);
    // Splice two more action records in and raise the count to 12.
    const size_t count = bytes.size() - kTailAfterActions - 10 * kActionBytes - 4;
    // Counting back 9 tail bytes, ten actions of 40 bytes and the count's own 4 lands 413 bytes
    // before the end. The assertion stops the test if the layout has moved, before a wrong byte
    // gets patched.
    ASSERT_EQ(bytes[count], 10);
    bytes[count] = 12;
    // The record is copied out first because a vector must not insert a range of its own elements.
    // Both spliced copies carry id 609 too, so it is the count of 10 that shows they were dropped.
    const std::vector<u8> last(bytes.end() - kTailAfterActions - kActionBytes, bytes.end() - kTailAfterActions);
    bytes.insert(bytes.end() - kTailAfterActions, last.begin(), last.end());
    bytes.insert(bytes.end() - kTailAfterActions, last.begin(), last.end());
    Person* copy = MakePerson(2);
    ASSERT_EQ(Load(*copy, bytes, 97), 0);
    EXPECT_FALSE(copy->IsRecordCorrupt());
    EXPECT_EQ(copy->GetActionQueue().Count(), 10);
    EXPECT_EQ(copy->GetActionQueue().GetEntry(9)->uniqueId, 609u);
    EXPECT_EQ(copy->GetRunningFlag(), 1u) << "the fields after the dropped records are read in step";
}

TEST_F(PersonRecordTest, CountsTheBytesLeftCannotHoldMarkTheRecordCorrupt)
{
    WorldObjectImpl* sofa = PlaceGeneric(5);
    Person* person = MakePerson(1);
    person->GetInteractingWith() = {{sofa, 1, true}, {sofa, 2, true}, {sofa, 3, true}};
    const std::vector<u8> whole = Save(*person, 97);
    // Each cut leaves the count whole but not the entries it announces.
    const struct {
        size_t keep;        // bytes of the record kept
        const char* what;
    } cases[] = {
        {whole.size() - kTailAfterActions + 4 - 3 * 7 + 6 - 5, "the interacting-with entries"},
        {whole.size() - kTailAfterActions - 3 * 7 + 4, "the interacting-with entries, none of them"},
    };
    // With three entries of 7 bytes the tail is 4 + 21 + 4 + 1 = 30 bytes, so the entry count ends
    // 26 bytes before the end. The first case cuts 25 bytes and keeps one byte of the first entry;
    // the second cuts 26 and keeps none. In both the count still says three.
    for (const auto& c : cases) {
        Person* copy = MakePerson(2);
        Load(*copy, std::vector<u8>(whole.begin(), whole.begin() + std::ptrdiff_t(c.keep)), 97);
        EXPECT_TRUE(copy->IsRecordCorrupt()) << c.what;
        EXPECT_TRUE(copy->GetInteractingWith().empty()) << c.what;
        module.KillObject(2);
    }

    // A queued count of 4 billion in a short record makes nothing.
    Person* empty = MakePerson(3);
    std::vector<u8> bytes = Save(*empty, 97);
    // With an empty queue the count sits right before the 9 tail bytes. Four bytes of 0xFF read as
    // 4294967295 actions, which must be refused before one of them is made.
    const size_t count = bytes.size() - kTailAfterActions - 4;
    bytes[count] = bytes[count + 1] = bytes[count + 2] = bytes[count + 3] = 0xFF;
    Person* copy = MakePerson(4);
    Load(*copy, bytes, 97);
    EXPECT_TRUE(copy->IsRecordCorrupt());
    EXPECT_EQ(copy->GetActionQueue().Count(), 0);

    // Route requests store nothing: more than 64 pending ones cannot come from a save.
    for (const auto& c : {std::pair<u8, bool>{64, false}, std::pair<u8, bool>{65, true}}) {
        bytes = Save(*empty, 97);
        // The route count lies just before the queued count, 17 bytes from the end. Requests have
        // no bytes behind their count, so the bytes left cannot bound it and a fixed limit does:
        // 64 loads, while 65 is refused whole and not cut down to 64.
        bytes[bytes.size() - kTailAfterActions - 4 - 4] = c.first;
        Person* routed = MakePerson(7);
        Load(*routed, bytes, 97);
        EXPECT_EQ(routed->IsRecordCorrupt(), c.second) << int(c.first);
        EXPECT_EQ(routed->GetRouteStack().size(), c.second ? 0u : 64u);
        module.KillObject(7);
    }

    // The same for the motive changes.
    bytes = Save(*empty, 97);
    const size_t changes = bytes.size() - 1 - 4;
    // Setting the top byte gives a count of 0x7F000000, huge but still positive when read as
    // signed.
    bytes[changes + 3] = 0x7F;
    Person* third = MakePerson(6);
    Load(*third, bytes, 97);
    EXPECT_TRUE(third->IsRecordCorrupt());
    EXPECT_TRUE(third->GetMotiveChanges().empty());
}

TEST_F(PersonRecordTest, PendingRoutesSaveOnlyTheirCount)
{
    Person* person = MakePerson(1);
    const std::vector<u8> none = Save(*person, 97);
    person->GetRouteStack().assign(3, RoutePlanner::MakeRequest(person, nullptr, nullptr));
    // A goal makes this request differ from the other two, so a record that stored request
    // contents would grow or change in more than the count.
    person->GetRouteStack()[1].goals.push_back({16, 32, 100, 0, 1});
    const std::vector<u8> three = Save(*person, 97);
    ASSERT_EQ(three.size(), none.size());
    size_t differing = 0;
    for (size_t i = 0; i < none.size(); ++i)
        differing += none[i] != three[i] ? 1 : 0;
    EXPECT_EQ(differing, 1u) << "the low byte of the count";
}

TEST_F(PersonRecordTest, MotiveChangesBeyondSixteenAreReadAndDropped)
{
    Person* person = MakePerson(1);
    // Entry i stops at i, so the stop of 15 found at index 15 shows that the first sixteen were
    // kept; the last sixteen would end with 19 there.
    for (s32 i = 0; i < 20; ++i)
        person->GetMotiveChanges().push_back({i % 16, 0.25f, f32(i)});
    person->SetRunningFlag(1);
    const std::vector<u8> bytes = Save(*person, 97);
    Person* copy = MakePerson(2);
    ASSERT_EQ(Load(*copy, bytes, 97), 0);
    EXPECT_EQ(copy->GetMotiveChanges().size(), 16u);
    EXPECT_FLOAT_EQ(copy->GetMotiveChanges()[15].stop, 15.0f);
    EXPECT_EQ(copy->GetRunningFlag(), 1u);
}

} // namespace personstream_test
