// Relationship tables: values by id and index, copying through the interface, and the stored forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/recon_bytes.h"
#include "heap_test_support.h"
#include "simulator/core/recon.h"
#include "simulator/core/relationshiptable.h"

namespace relationshiptable_test {

using recontest::Bytes;
using recontest::LE;

// Checks RelationshipTable, which keeps an ordered list of groups, each an id with its values, and
// streams it in several stored forms. ValuesOf and IdsOf turn a table into plain vectors for
// comparison, while Save and Load stream it under a chosen version. The first tests cover changes
// made through Set, Resize, Remove, Clear and CopyTo. The later ones compare saved bytes with
// hand-built words and load old, damaged and short data, where the version and the first word
// decide how the rest is read.
constexpr u32 kSaveVersion = 97;

// Reads through Count and Get, so an absent id gives an empty vector, just like an id that has no
// values. Tests that care about the difference also check IdsOf.
std::vector<u32> ValuesOf(const RelationshipTable& table, u32 id)
{
    std::vector<u32> values;
    for (s32 i = 0; i < table.Count(id); ++i)
        values.push_back(table.Get(id, i));
    return values;
}

// Keeps the table's own order, so a comparison also checks where groups were added or moved.
std::vector<u32> IdsOf(const RelationshipTable& table)
{
    std::vector<u32> ids;
    for (s32 i = 0; i < table.GroupCount(); ++i)
        ids.push_back(table.IdAt(i));
    return ids;
}

// The table is not const because the same stream call serves loading and saving. The expected
// result pairs error 0 with an end at the last byte, so each save made here also checks its
// measure pass.
Bytes Save(RelationshipTable& table, u32 version, bool packed = false)
{
    recontest::StreamResult saved;
    Bytes bytes = recontest::SaveByStream(table, version, packed, &saved, 0xEE);
    EXPECT_EQ(saved, (recontest::StreamResult{0, u32(bytes.size())})) << "a save ends where its measure pass ended";
    return bytes;
}

// Loads the bytes into the table; answers the stream's error and, through `end`, where the load stopped.
s32 Load(RelationshipTable& table, Bytes bytes, u32 version, u32* end = nullptr, bool packed = false)
{
    // The bytes were passed by value, so the stream works on a private copy and the caller's data
    // can be used again.
    const recontest::StreamResult loaded =
        recontest::StreamPass(table, bytes.data(), u32(bytes.size()), Recon::kLoad, version, packed);
    if (end)
        *end = loaded.end;
    return loaded.error;
}

// Records the calls a copy makes, to show that a copy needs nothing but the interface.
class RecordingTable : public RelationshipTableInterface {
public:
    // The reading methods answer fixed values and hold no state, so a copy that relied on what the
    // target already contains would get nothing useful from it. Only Resize and Set are logged.
    s32  Supports(u32) const override { return 1; }
    void CopyTo(RelationshipTableInterface&) const override {}
    s32  Count(u32) const override { return 0; }
    void Resize(u32 id, s32 count) override { calls.push_back("Resize " + std::to_string(id) + " " + std::to_string(count)); }
    void Remove(u32) override {}
    void Clear() override {}
    u32  Get(u32, s32) const override { return 0; }
    void Set(u32 id, s32 index, u32 value) override
    {
        calls.push_back("Set " + std::to_string(id) + " " + std::to_string(index) + " " + std::to_string(value));
    }
    void Stream(Recon&, u32) override {}
    s32  GroupCount() const override { return 0; }
    u32  IdAt(s32) const override { return 0; }

    std::vector<std::string> calls;
};

class RelationshipTableTest : public heaptest::WithMainHeap {};

// The first Set on an id creates its group: index 3 in an empty group gives four values, 0, 0, 0,
// 5. The last case checks that a value with all bits set is kept whole.
TEST_F(RelationshipTableTest, SetGrowsTheIdsValuesWithZerosUpToTheIndex)
{
    struct Case {
        u32 id;
        s32 index;
        u32 value;
        std::vector<u32> values;
    } cases[] = {
        {7, 3, 5, {0, 0, 0, 5}},
        {4, 2, 9, {0, 0, 9}},
        {1, 0, 0xFFFFFFFFu, {0xFFFFFFFFu}},
    };
    for (const Case& c : cases) {
        RelationshipTable table;
        table.Set(c.id, c.index, c.value);
        EXPECT_EQ(ValuesOf(table, c.id), c.values) << "Set " << c.id << " " << c.index;
        EXPECT_EQ(IdsOf(table), std::vector<u32>{c.id});
    }
}

TEST_F(RelationshipTableTest, SetWithinTheValuesChangesOnlyThatValue)
{
    RelationshipTable table;
    table.Set(7, 3, 5);
    table.Set(7, 1, 8);
    EXPECT_EQ(ValuesOf(table, 7), (std::vector<u32>{0, 8, 0, 5}));
}

TEST_F(RelationshipTableTest, ResizeCutsGrowsWithZerosAndAddsAnAbsentIdAtTheEnd)
{
    RelationshipTable table;
    table.Set(7, 3, 5);
    // Cuts off the 5 at index 3.
    table.Resize(7, 2);
    EXPECT_EQ(table.Count(7), 2);
    EXPECT_EQ(ValuesOf(table, 7), (std::vector<u32>{0, 0}));

    table.Set(7, 1, 6);
    // Growing back to four must give 0 at index 3 and not the 5 that was cut; the 6 at index 1
    // survives.
    table.Resize(7, 4);
    EXPECT_EQ(ValuesOf(table, 7), (std::vector<u32>{0, 6, 0, 0}));

    // A count of 0 still creates the group, so an id can be present with no values. New groups go
    // to the end whatever their number, hence 7, 9, 3.
    table.Resize(9, 0);
    table.Resize(3, 1);
    EXPECT_EQ(IdsOf(table), (std::vector<u32>{7, 9, 3}));
    EXPECT_EQ(table.Count(9), 0);
    EXPECT_EQ(ValuesOf(table, 3), std::vector<u32>{0});

    table.Resize(3, -5);   // a negative count empties the values
    EXPECT_EQ(table.Count(3), 0);
    // Emptying the values keeps the group; only Remove, Clear or a load takes one away.
    EXPECT_EQ(table.GroupCount(), 3);
}

TEST_F(RelationshipTableTest, ReadsOutsideTheValuesAnswerZeroAndANegativeIndexChangesNothing)
{
    RelationshipTable table;
    table.Set(7, 1, 5);
    EXPECT_EQ(table.Count(8), 0);
    EXPECT_EQ(table.Get(8, 0), 0u);
    EXPECT_EQ(table.Get(7, 2), 0u);
    EXPECT_EQ(table.Get(7, -1), 0u);

    // A negative index must be rejected before the group is looked up or created: the second call
    // would otherwise leave an empty group 8 behind.
    table.Set(7, -1, 3);
    table.Set(8, -1, 3);
    EXPECT_EQ(ValuesOf(table, 7), (std::vector<u32>{0, 5}));
    EXPECT_EQ(IdsOf(table), std::vector<u32>{7});
}

// Answering 0 does not mark the end of the list, since 0 can also be a real id, as the version 0
// load shows. Loops must be bounded by GroupCount.
TEST_F(RelationshipTableTest, IdAtAnswersZeroOutsideTheGroups)
{
    RelationshipTable table;
    EXPECT_EQ(table.IdAt(0), 0u);
    table.Resize(11, 1);
    table.Resize(12, 1);
    EXPECT_EQ(table.GroupCount(), 2);
    EXPECT_EQ(table.IdAt(0), 11u);
    EXPECT_EQ(table.IdAt(1), 12u);
    EXPECT_EQ(table.IdAt(-1), 0u);
    EXPECT_EQ(table.IdAt(table.GroupCount()), 0u);
}

TEST_F(RelationshipTableTest, RemoveMovesLaterGroupsUpAndClearEmptiesTheTable)
{
    RelationshipTable table;
    table.Set(1, 0, 10);
    table.Set(2, 1, 20);
    table.Set(3, 0, 30);
    // Removing an absent id changes nothing.
    table.Remove(9);
    EXPECT_EQ(IdsOf(table), (std::vector<u32>{1, 2, 3}));
    table.Remove(2);
    EXPECT_EQ(IdsOf(table), (std::vector<u32>{1, 3}));
    EXPECT_EQ(table.Count(2), 0);
    EXPECT_EQ(table.Get(3, 0), 30u);
    table.Set(2, 0, 5);   // a removed id comes back at the end
    EXPECT_EQ(IdsOf(table), (std::vector<u32>{1, 3, 2}));

    table.Clear();
    EXPECT_EQ(table.GroupCount(), 0);
    EXPECT_EQ(table.Count(1), 0);
}

// The copy works id by id. Id 5 is not in the source and stays; ids 1 and 2 end with exactly the
// source's counts. Id 1 keeps its place in the target, and id 2 follows it because the target
// already had both.
TEST_F(RelationshipTableTest, CopyToLeavesTheTargetsOtherIdsAndEndsEachCopiedIdWithTheSourceValues)
{
    RelationshipTable source;
    source.Set(1, 1, 11);   // 0, 11
    source.Set(2, 2, 22);   // 0, 0, 22
    RelationshipTable target;
    target.Set(5, 0, 55);
    target.Set(1, 3, 99);   // longer: cut to the source's two values
    target.Set(2, 0, 77);   // shorter: grown to three

    source.CopyTo(target);
    EXPECT_EQ(IdsOf(target), (std::vector<u32>{5, 1, 2}));
    EXPECT_EQ(ValuesOf(target, 5), std::vector<u32>{55});
    EXPECT_EQ(ValuesOf(target, 1), (std::vector<u32>{0, 11}));
    EXPECT_EQ(ValuesOf(target, 2), (std::vector<u32>{0, 0, 22}));
    // The source must come through unchanged.
    EXPECT_EQ(ValuesOf(source, 1), (std::vector<u32>{0, 11}));
}

TEST_F(RelationshipTableTest, CopyToUsesOnlyResizeAndSetOfTheInterface)
{
    RelationshipTable source;
    source.Set(4, 1, 8);
    source.Resize(6, 0);
    RecordingTable target;
    source.CopyTo(target);
    // Each group is resized first and then set index by index, zeros included, because a target
    // that already had the id may hold other values there. Id 6 has no values but still gets its
    // Resize, so the empty group is copied too.
    EXPECT_EQ(target.calls, (std::vector<std::string>{"Resize 4 2", "Set 4 0 0", "Set 4 1 8", "Resize 6 0"}));
}

TEST_F(RelationshipTableTest, CreateAndDestroyGoThroughTheInterface)
{
    // The caller holds only the interface pointer, so the table has to go back through Destroy.
    RelationshipTableInterface* table = RelationshipTable::Create();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GroupCount(), 0);
    for (u32 question : {0u, 1u, 0xFFFFFFFFu})
        EXPECT_EQ(table->Supports(question), 1);
    table->Set(3, 2, 1);
    EXPECT_EQ(table->Count(3), 3);
    RelationshipTable::Destroy(table);
    // Destroying null is allowed and does nothing.
    RelationshipTable::Destroy(nullptr);
}

TEST_F(RelationshipTableTest, ASaveWritesTheMarkerTheCountAndPerGroupFlagIdCountAndValues)
{
    RelationshipTable table;
    table.Set(0x01020304, 1, 0xAABBCCDD);
    table.Resize(9, 0);
    // The marker is followed by the number of groups, then for each one a flag of 1, the id, the
    // value count and the values. Words are stored low byte first. Here that makes 2 + 5 + 3
    // words, 40 bytes.
    const Bytes expected = LE()
                               .u32v(0xFFFFFFFF)
                               .u32v(2)
                               .u32v(1).u32v(0x01020304).u32v(2).u32v(0).u32v(0xAABBCCDD)
                               .u32v(1).u32v(9).u32v(0)
                               .bytes;
    EXPECT_EQ(Save(table, kSaveVersion), expected);

    // An empty table is still two words, the marker and a zero count.
    RelationshipTable empty;
    EXPECT_EQ(Save(empty, kSaveVersion), LE().u32v(0xFFFFFFFF).u32v(0).bytes);
}

TEST_F(RelationshipTableTest, VersionsSeventyNineToEightyThreeCarryOneWordAfterTheMarker)
{
    // One group, flag 1, id 42, with the single value 7. The body is the same for all the versions
    // tried; only the word before it comes and goes.
    const Bytes body = LE().u32v(1).u32v(1).u32v(42).u32v(1).u32v(7).bytes;
    struct Case {
        u32  version;
        bool extraWord;
    } cases[] = {{78, false}, {79, true}, {81, true}, {83, true}, {84, false}, {97, false}};
    // 78 and 84 lie just outside the range and 79 and 83 on its edges, so an off-by-one in either
    // bound fails here.
    for (const Case& c : cases) {
        LE stored;
        stored.u32v(0xFFFFFFFF);
        if (c.extraWord)
            stored.u32v(0x5A5A5A5A);   // read and ignored
        stored.raw(body);

        RelationshipTable table;
        u32 end = 0;
        EXPECT_EQ(Load(table, stored.bytes, c.version, &end), 0) << "version " << c.version;
        // The end is checked as well as the values, so an extra word missed or wrongly taken shows
        // up at once.
        EXPECT_EQ(end, stored.bytes.size()) << "version " << c.version;
        EXPECT_EQ(IdsOf(table), std::vector<u32>{42}) << "version " << c.version;
        EXPECT_EQ(ValuesOf(table, 42), std::vector<u32>{7}) << "version " << c.version;

        // A writer for such a version produces exactly that form, with the extra word 0.
        const Bytes saved = Save(table, c.version);
        LE expected;
        expected.u32v(0xFFFFFFFF);
        if (c.extraWord)
            expected.u32v(0);
        expected.raw(body);
        EXPECT_EQ(saved, expected.bytes) << "version " << c.version;
    }
}

TEST_F(RelationshipTableTest, OldFormLoadsALeadingCountOfGroupBodiesWithoutFlags)
{
    // The first word is 2 and not the marker, so it is itself the group count. Two groups follow
    // as id, count and values: 5 with 50, then 6 with 60 and 61. Version 80 adds no extra word
    // here, because that word belongs to the marker form.
    const Bytes stored = LE().u32v(2).u32v(5).u32v(1).u32v(50).u32v(6).u32v(2).u32v(60).u32v(61).bytes;
    RelationshipTable table;
    table.Set(99, 0, 1);   // cleared by the old form
    u32 end = 0;
    EXPECT_EQ(Load(table, stored, 80, &end), 0);
    EXPECT_EQ(end, stored.size());
    EXPECT_EQ(IdsOf(table), (std::vector<u32>{5, 6}));
    EXPECT_EQ(ValuesOf(table, 5), std::vector<u32>{50});
    EXPECT_EQ(ValuesOf(table, 6), (std::vector<u32>{60, 61}));
}

TEST_F(RelationshipTableTest, VersionZeroStoresNoIds)
{
    // Read as one group of two values, 3 and 4. With no id in the stream the group gets id 0.
    const Bytes stored = LE().u32v(1).u32v(2).u32v(3).u32v(4).bytes;
    RelationshipTable table;
    EXPECT_EQ(Load(table, stored, 0), 0);
    EXPECT_EQ(IdsOf(table), std::vector<u32>{0});
    EXPECT_EQ(ValuesOf(table, 0), (std::vector<u32>{3, 4}));

    RelationshipTable saved;
    saved.Set(8, 0, 5);
    // A version 0 save also leaves the id out: after the marker and the group count come the flag,
    // the value count and the value, and the 8 is lost.
    EXPECT_EQ(Save(saved, 0), LE().u32v(0xFFFFFFFF).u32v(1).u32v(1).u32v(1).u32v(5).bytes);
}

TEST_F(RelationshipTableTest, ALoadReusesPlacesDropsGroupsBeyondTheCountAndEmptiesFlaggedPlaces)
{
    RelationshipTable table;
    table.Set(1, 0, 10);
    table.Set(2, 0, 20);
    table.Set(3, 0, 30);
    // Three places: the first empty, the second a group, the third empty.
    const Bytes stored = LE()
                             .u32v(0xFFFFFFFF).u32v(3)
                             .u32v(0)
                             .u32v(1).u32v(8).u32v(1).u32v(80)
                             .u32v(0)
                             .bytes;
    EXPECT_EQ(Load(table, stored, kSaveVersion), 0);
    EXPECT_EQ(IdsOf(table), std::vector<u32>{8});
    EXPECT_EQ(ValuesOf(table, 8), std::vector<u32>{80});

    // A shorter stored list drops the rest.
    RelationshipTable longer;
    for (u32 id = 1; id <= 4; ++id)
        longer.Set(id, 0, id);
    // One stored group against four in the table: the first place becomes id 6 with no values and
    // the other three go.
    EXPECT_EQ(Load(longer, LE().u32v(0xFFFFFFFF).u32v(1).u32v(1).u32v(6).u32v(0).bytes, kSaveVersion), 0);
    EXPECT_EQ(IdsOf(longer), std::vector<u32>{6});
    EXPECT_EQ(longer.Count(6), 0);
}

TEST_F(RelationshipTableTest, SavedTablesLoadBackPackedAndUnpacked)
{
    // The id with its top bit set and the value with all bits set check that packing keeps full
    // 32-bit words; id 44 checks that an empty group survives.
    RelationshipTable table;
    table.Set(0x80000001u, 2, 0xFFFFFFFF);
    table.Set(3, 0, 123456);
    table.Resize(44, 0);
    for (bool packed : {false, true}) {
        const Bytes saved = Save(table, kSaveVersion, packed);
        RelationshipTable loaded;
        EXPECT_EQ(Load(loaded, saved, kSaveVersion, nullptr, packed), 0);
        EXPECT_EQ(IdsOf(loaded), (std::vector<u32>{0x80000001u, 3, 44}));
        EXPECT_EQ(ValuesOf(loaded, 0x80000001u), (std::vector<u32>{0, 0, 0xFFFFFFFF}));
        EXPECT_EQ(ValuesOf(loaded, 3), std::vector<u32>{123456});
        EXPECT_EQ(loaded.Count(44), 0);
    }
}

// Counts from a card are bounded by the bytes left: an impossible count ends the load with the stream's
// error before anything is allocated for it, and leaves the table empty.
TEST_F(RelationshipTableTest, CountsTheRemainingBytesCannotHoldFailTheLoad)
{
    // Each count is too large for what follows it. Three groups need at least 12 bytes of flags
    // but 8 are left. The value count 0x40000000 times 4 wraps to 0 in 32 bits, so the check
    // cannot rest on a 32-bit product. In the last case three values need 12 bytes and 8 remain.
    struct Case {
        const char* what;
        Bytes       stored;
        u32         version;
    } cases[] = {
        {"group count", LE().u32v(0xFFFFFFFF).u32v(0x7FFFFFFF).u32v(1).bytes, kSaveVersion},
        {"group count one too many", LE().u32v(0xFFFFFFFF).u32v(3).u32v(0).u32v(0).bytes, kSaveVersion},
        {"value count", LE().u32v(0xFFFFFFFF).u32v(1).u32v(1).u32v(5).u32v(0x40000000).u32v(1).bytes,
         kSaveVersion},
        {"old-form count", LE().u32v(0x10000000).u32v(5).bytes, 80},
        {"old-form value count", LE().u32v(1).u32v(5).u32v(3).u32v(1).u32v(2).bytes, 80},
    };
    for (const Case& c : cases) {
        RelationshipTable table;
        // Gives the table a group beforehand, so the final check shows that a failed load does not
        // keep the old contents.
        table.Set(1, 0, 1);
        u32 end = 0;
        EXPECT_EQ(Load(table, c.stored, c.version, &end), kReconErrorShort) << c.what;
        EXPECT_EQ(table.GroupCount(), 0) << c.what;
    }
}

TEST_F(RelationshipTableTest, AShortStreamSetsTheStreamsError)
{
    RelationshipTable table;
    table.Set(5, 3, 9);
    Bytes saved = Save(table, kSaveVersion);
    // The save is 9 words, 36 bytes. Without the last two, the four values need 16 bytes and only
    // 14 remain.
    saved.resize(saved.size() - 2);
    RelationshipTable loaded;
    EXPECT_EQ(Load(loaded, saved, kSaveVersion), kReconErrorShort);
}

} // namespace relationshiptable_test
