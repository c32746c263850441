// Helpers for the data-field tests: new objects, snapshots of all 72 fields, and saving and loading blocks
// through a Recon stream.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "../../support/category_defaults_reset.h"
#include "../../support/recon_bytes.h"
#include "case_reset.h"
#include "heap_test_support.h"
#include "simulator/core/recon.h"
#include "simulator/objects/objectdata.h"

namespace datafieldtest {

using recontest::Bytes;
using recontest::LE;

constexpr u32 kSaveVersion = 97;
constexpr s32 kCategory = 4;        // furniture
constexpr s16 kObjectId = 7;
constexpr s32 kSlotCount = 3;       // field 67 starts at 2

// The ids each class holds, written out here rather than taken from the code under test.
constexpr s32 kInstanceIds[] = {1, 3, 4, 8, 11, 13, 14, 27, 28, 29, 34, 40, 41, 42, 43, 55, 59, 63};
constexpr s32 kVacantIds[] = {19, 22, 35, 44, 56, 57, 68, 69, 70, 71};
constexpr s32 kCachedIds[] = {8, 25, 29, 34, 1, 0, 66, 39};

inline bool Listed(const s32* ids, size_t count, s32 id)
{
    for (size_t i = 0; i < count; ++i)
        if (ids[i] == id)
            return true;
    return false;
}
template <size_t N> bool Listed(const s32 (&ids)[N], s32 id) { return Listed(ids, N, id); }

// The value a new object of kObjectId with kSlotCount slots answers for each id.
inline s16 InitialValue(s32 id)
{
    switch (id) {
    case 3: case 14: return -1;
    case 11: return kObjectId;
    case 23: return 2;
    case 24: return 7;
    case 45: return 1997;
    case 46: return 6;
    case 47: return 17;
    case 49: return 50;
    case 67: return kSlotCount - 1;
    default: return 0;
    }
}

typedef std::array<s16, kObjectDataFieldCount> Fields;

inline Fields Snapshot(const ObjectData& data)
{
    Fields fields{};
    for (s32 id = 0; id < kObjectDataFieldCount; ++id)
        fields[size_t(id)] = data.Get(id);
    return fields;
}

inline ObjectData NewObject(s32 category = kCategory, s16 id = kObjectId, s32 slots = kSlotCount)
{
    ObjectData data;
    data.Init(category, id, slots);
    return data;
}

// The ids the own store holds, ascending.
inline std::vector<s32> OwnIds(const ObjectData& data)
{
    std::vector<s32> ids;
    for (s32 id = 0; id < kObjectDataFieldCount; ++id)
        if (data.GetOwnStore().Find(id))
            ids.push_back(id);
    return ids;
}

// A save of the block, sized by a measure pass that must end where the save ends.
inline Bytes Save(ObjectData& data, u32 version, bool packed = false)
{
    recontest::StreamResult saved;
    Bytes bytes = recontest::SaveByStream(data, version, packed, &saved, 0xEE);
    EXPECT_EQ(saved, (recontest::StreamResult{0, u32(bytes.size())})) << "a save ends where its measure pass ended";
    return bytes;
}

typedef recontest::StreamResult LoadResult;

inline LoadResult Load(ObjectData& data, Bytes bytes, u32 version, bool packed = false)
{
    return recontest::StreamPass(data, bytes.data(), u32(bytes.size()), Recon::kLoad, version, packed);
}


class DataFields : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        ASSERT_EQ(ObjectDataDefaults::Instance().Count(), 0u);
        ASSERT_FALSE(ObjectData::WasField0Written());
    }
    void TearDown() override
    {
        EXPECT_FALSE(ObjectData::IsDirectAccess()) << "the direct-access switch is clear outside Init and Stream";
    }
};

} // namespace datafieldtest
