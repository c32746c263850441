// The data-field block of a saved object record: each version's layout, the sharing rules on load, and
// short or corrupt blocks.
#include "objectdata_fixture.h"

#include <string>

namespace datafieldtest {
namespace objectdata_stream_test {

// A new object's own store: the instance ids and field 67, in id order, with their initial values.
const s32 kFreshOwnIds[] = {1, 3, 4, 8, 11, 13, 14, 27, 28, 29, 34, 40, 41, 42, 43, 55, 59, 63, 67};
constexpr u32 kFreshMask0 = 0x3800691Au;   // ids 1, 3, 4, 8, 11, 13, 14, 27, 28, 29
constexpr u32 kFreshMask1 = 0x88800F04u;   // ids 34, 40, 41, 42, 43, 55, 59, 63
constexpr u8  kFreshMask2 = 0x08;          // id 67

// The block of a new object in each version's layout.
Bytes FreshBlock(u32 version)
{
    LE block;
    if (version >= 87)
        block.u32v(kFreshMask0).u32v(kFreshMask1).u8v(kFreshMask2);
    else
        block.u8v(19);
    for (s32 id : kFreshOwnIds) {
        const u16 value = u16(InitialValue(id));
        if (version == 84)
            block.u8v(u8(id)).u8v(0).u8v(u8(value >> 8)).u8v(u8(value));
        else if (version >= 87)
            block.u16v(value);
        else
            block.u8v(u8(id)).u16v(value);
    }
    return block.bytes;
}

TEST_F(DataFields, SavingAnObjectAtItsDefaultsWritesOnlyInstanceIdsAndField67)
{
    for (u32 version : {97u, 87u, 86u, 85u, 84u}) {
        ObjectData data = NewObject();
        EXPECT_EQ(Save(data, version), FreshBlock(version)) << "version " << version;
        ObjectDataDefaults::Instance().Free();
    }
}

TEST_F(DataFields, SavedBlockHoldsChangedSharedFieldsInIdOrder)
{
    ObjectData data = NewObject();
    data.Set(66, 3);       // cached and shared: joins the block through the save's push
    data.Set(64, -2);
    data.Set(23, 5);
    data.Set(8, 0x20);     // cached instance field
    data.Set(25, 0);       // cached, at its default: stays out
    data.Set(19, 4);       // vacant: stays out
    LE expected;
    expected.u32v(kFreshMask0 | 0x00800000u).u32v(kFreshMask1).u8v(0x0D);
    for (s32 id : {1, 3, 4, 8, 11, 13, 14, 23, 27, 28, 29, 34, 40, 41, 42, 43, 55, 59, 63, 64, 66, 67}) {
        s16 value = InitialValue(id);
        if (id == 66) value = 3;
        if (id == 64) value = -2;
        if (id == 23) value = 5;
        if (id == 8) value = 0x20;
        expected.u16v(u16(value));
    }
    EXPECT_EQ(Save(data, kSaveVersion), expected.bytes);
}

TEST_F(DataFields, EveryLayoutLoadsBackWhatWasSaved)
{
    const u32 versions[] = {97, 87, 86, 85, 84, 82, 60, 24};
    for (u32 version : versions) {
        for (bool packed : {false, true}) {
            ObjectData data = NewObject();
            data.Set(66, 3);
            data.Set(64, -2);
            data.Set(23, 5);
            data.Set(8, 0x1234);
            data.Set(0, -300);
            data.Set(25, 12);
            data.Set(41, 32767);
            data.Set(42, -32768);
            data.Set(11, 300);
            const Fields saved = Snapshot(data);
            const Bytes bytes = Save(data, version, packed);

            ObjectData loaded = NewObject(kCategory, 99, kSlotCount);
            const LoadResult result = Load(loaded, bytes, version, packed);
            EXPECT_EQ(result.error, 0) << version << (packed ? " packed" : "");
            EXPECT_EQ(result.end, bytes.size()) << version << (packed ? " packed" : "");
            EXPECT_EQ(Snapshot(loaded), saved) << version << (packed ? " packed" : "");
            ObjectDataDefaults::Instance().Free();
        }
    }
}

TEST_F(DataFields, Version84EntriesAreFourBytesWithTheValueHighByteFirst)
{
    LE block;
    block.u8v(3)
        .u8v(23).u8v(0xAB).u8v(0x00).u8v(0x05)
        .u8v(8).u8v(0xFF).u8v(0x12).u8v(0x34)
        .u8v(45).u8v(0x00).u8v(0xFF).u8v(0xFE)
        .u8v(0x77);   // beyond the block
    ObjectData data = NewObject();
    const LoadResult result = Load(data, block.bytes, 84);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.end, 13u);
    EXPECT_EQ(data.Get(23), 5);
    EXPECT_EQ(data.Get(8), 0x1234) << "the cached slot answers the loaded value";
    EXPECT_EQ(data.Get(45), -2);
    EXPECT_EQ(data.GetOwnStore().Count(), 21u);

    // The second byte of an entry is not read: any value loads the same fields.
    for (u8 second : {u8(0), u8(1), u8(0x80), u8(0xFF)}) {
        ObjectDataDefaults::Instance().Free();
        Bytes bytes = block.bytes;
        bytes[2] = bytes[6] = bytes[10] = second;
        ObjectData other = NewObject();
        Load(other, bytes, 84);
        EXPECT_EQ(Snapshot(other), Snapshot(data)) << int(second);
    }
}

TEST_F(DataFields, EachLayoutMergesEntriesByTheSharingRules)
{
    // Field 23 at 5 (an own entry), field 45 at its default (none), field 3 at 9 (instance), field 19
    // (vacant, dropped), and field 25 at its default.
    const struct { s32 id; s16 value; } entries[] = {{3, 9}, {19, 4}, {23, 5}, {25, 0}, {45, 1997}};
    LE v97, v85, v84;
    v97.u32v((1u << 3) | (1u << 19) | (1u << 23) | (1u << 25)).u32v(1u << (45 - 32)).u8v(0);
    v85.u8v(5);
    v84.u8v(5);
    for (const auto& e : entries) {
        v97.u16v(u16(e.value));
        v85.u8v(u8(e.id)).u16v(u16(e.value));
        v84.u8v(u8(e.id)).u8v(0).u8v(u8(u16(e.value) >> 8)).u8v(u8(e.value));
    }
    const struct { u32 version; Bytes bytes; } cases[] = {{97, v97.bytes}, {87, v97.bytes}, {86, v85.bytes},
                                                          {85, v85.bytes}, {84, v84.bytes}};
    for (const auto& c : cases) {
        ObjectData data = NewObject();
        data.Set(45, 2000);
        Save(data, kSaveVersion);   // an own entry for 45, which the load takes away again
        ASSERT_NE(data.GetOwnStore().Find(45), nullptr);

        const LoadResult result = Load(data, c.bytes, c.version);
        EXPECT_EQ(result.error, 0) << c.version;
        EXPECT_EQ(result.end, c.bytes.size()) << c.version;
        EXPECT_EQ(data.Get(3), 9) << c.version;
        EXPECT_EQ(data.Get(23), 5) << c.version;
        EXPECT_EQ(data.Get(45), 1997) << c.version;
        EXPECT_EQ(data.Get(19), 0) << c.version;
        EXPECT_EQ(OwnIds(data), std::vector<s32>({1, 3, 4, 8, 11, 13, 14, 23, 27, 28, 29, 34, 40, 41, 42, 43, 55,
                                                  59, 63, 67}))
            << c.version << ": a value equal to its default leaves no own entry";
        EXPECT_EQ(data.GetOwnStore().Capacity(), data.GetOwnStore().Count()) << c.version << ": trimmed";
        ObjectDataDefaults::Instance().Free();
    }
}

TEST_F(DataFields, Version83HasNoBlockAndKeepsInitValues)
{
    ObjectData data = NewObject();
    const Fields fresh = Snapshot(data);
    Bytes bytes = FreshBlock(85);
    bytes[2] = 0x55;
    const LoadResult result = Load(data, bytes, 83);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.end, 0u) << "nothing is read";
    EXPECT_EQ(Snapshot(data), fresh);
    EXPECT_TRUE(Save(data, 83).empty());
}

TEST_F(DataFields, Version82MergesAll72DenseValues)
{
    LE block;
    s16 written[kObjectDataFieldCount];
    for (s32 id = 0; id < kObjectDataFieldCount; ++id) {
        written[id] = s16(100 + 3 * id);
        if (id == 23 || id == 45 || id == 0 || id == 49)
            written[id] = InitialValue(id);   // equal to the category default
        if (id == 67)
            written[id] = InitialValue(id);   // see the field 67 test below
        block.u16v(u16(written[id]));
    }
    block.u16v(0x4444);   // beyond the block
    ObjectData data = NewObject();
    const LoadResult result = Load(data, block.bytes, 82);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.end, 144u);
    const FieldStore* defaults = ObjectData::FindDefaults(kCategory);
    for (s32 id = 0; id < kObjectDataFieldCount; ++id) {
        const bool vacant = Listed(kVacantIds, id);
        EXPECT_EQ(data.Get(id), vacant ? 0 : written[id]) << id;
        const bool own = !vacant && (Listed(kInstanceIds, id) || id == 67 || written[id] != *defaults->Find(id));
        EXPECT_EQ(data.GetOwnStore().Find(id) != nullptr, own) << id;
    }
    EXPECT_EQ(data.GetOwnStore().Capacity(), data.GetOwnStore().Count());
}

TEST_F(DataFields, DenseSaveWritesEveryFieldWithVacantIdsAsZero)
{
    ObjectData data = NewObject();
    data.Set(25, 7);   // cached: the save writes the slot's value
    data.Set(23, 4);
    const Bytes bytes = Save(data, 82);
    ASSERT_EQ(bytes.size(), 144u);
    for (s32 id = 0; id < kObjectDataFieldCount; ++id) {
        s16 expected = Listed(kVacantIds, id) ? 0 : InitialValue(id);
        if (id == 25) expected = 7;
        if (id == 23) expected = 4;
        EXPECT_EQ(s16(bytes[size_t(2 * id)] | (bytes[size_t(2 * id + 1)] << 8)), expected) << id;
    }
}

// Field 67 starts in the object's own store and has no category default; the first loaded value of it in a
// category becomes that category's default, while the object keeps the value Init gave it.
TEST_F(DataFields, LoadedField67WithoutADefaultBecomesTheDefault)
{
    ObjectData first = NewObject();
    first.LoadEntry(67, 12);
    EXPECT_EQ(first.Get(67), InitialValue(67));
    ASSERT_NE(ObjectData::FindDefaults(kCategory)->Find(67), nullptr);
    EXPECT_EQ(*ObjectData::FindDefaults(kCategory)->Find(67), 12);

    ObjectData second = NewObject(kCategory, 8, 5);
    second.LoadEntry(67, 12);
    EXPECT_EQ(second.GetOwnStore().Find(67), nullptr) << "equal to the default now";
    EXPECT_EQ(second.Get(67), 12);
    second.Set(67, 6);
    EXPECT_EQ(second.Get(67), 6) << "with a default, writes of field 67 follow the sharing rules";
}

TEST_F(DataFields, EntriesWithIdsAbove71AreSkippedAfterTheirBytes)
{
    LE v84, v85;
    v84.u8v(3).u8v(72).u8v(0).u8v(0).u8v(9).u8v(0xFF).u8v(0).u8v(0).u8v(9).u8v(23).u8v(0).u8v(0).u8v(5);
    v85.u8v(3).u8v(72).u16v(9).u8v(200).u16v(9).u8v(23).u16v(5);
    const struct { u32 version; Bytes bytes; } cases[] = {{84, v84.bytes}, {85, v85.bytes}, {86, v85.bytes}};
    for (const auto& c : cases) {
        ObjectData data = NewObject();
        Fields expected = Snapshot(data);
        expected[23] = 5;
        const LoadResult result = Load(data, c.bytes, c.version);
        EXPECT_EQ(result.error, 0) << c.version;
        EXPECT_EQ(result.end, c.bytes.size()) << c.version;
        EXPECT_EQ(Snapshot(data), expected) << c.version;
        EXPECT_EQ(data.GetOwnStore().Mask().words[2] & ~0xFFu, 0u) << c.version;
        ObjectDataDefaults::Instance().Free();
    }
}

TEST_F(DataFields, CountByteAbove127GivesNoEntries)
{
    for (u8 count : {u8(0x80), u8(0xC8), u8(0xFF)}) {
        LE block;
        block.u8v(count).u8v(23).u16v(5);
        ObjectData data = NewObject();
        const Fields fresh = Snapshot(data);
        const LoadResult result = Load(data, block.bytes, 85);
        EXPECT_EQ(result.error, 0) << int(count);
        EXPECT_EQ(result.end, 1u) << int(count);
        EXPECT_EQ(Snapshot(data), fresh) << int(count);
        ObjectDataDefaults::Instance().Free();
    }
}

// Every field of the source and of the target is nonzero and they differ, so a zero read past the end of a
// short stream and merged as a value (or as an entry {0, 0}) would show as a field that is neither.
ObjectData WithEveryField(s16 base, s16 objectId)
{
    ObjectData data = NewObject(kCategory, objectId, kSlotCount);
    for (s32 id = 0; id < kObjectDataFieldCount; ++id)
        data.Set(id, s16(base + id));
    Save(data, kSaveVersion);   // the cached slots reach the stores
    return data;
}

TEST_F(DataFields, ShortBlockMergesNothingPastItsEnd)
{
    for (u32 version : {97u, 86u, 84u, 82u}) {
        ObjectData source = WithEveryField(1000, 1);
        const Fields sourceFields = Snapshot(source);
        const Bytes whole = Save(source, version);
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            ObjectData data = WithEveryField(2000, 2);
            const Fields before = Snapshot(data);
            const LoadResult result = Load(data, Bytes(whole.begin(), whole.begin() + long(cut)), version);
            EXPECT_EQ(result.error, kReconErrorShort) << version << " cut at " << cut;
            const Fields after = Snapshot(data);
            for (s32 id = 0; id < kObjectDataFieldCount; ++id) {
                const size_t i = size_t(id);
                EXPECT_TRUE(after[i] == before[i] || after[i] == sourceFields[i])
                    << "version " << version << " cut at " << cut << ": field " << id << " is " << after[i];
            }
        }
        // The whole block loads every field.
        ObjectData data = WithEveryField(2000, 2);
        EXPECT_EQ(Load(data, whole, version).error, 0);
        EXPECT_EQ(Snapshot(data), sourceFields) << version;
        ObjectDataDefaults::Instance().Free();
    }
}

} // namespace datafieldtest

} // namespace objectdata_stream_test
