// The id maps: shared objects counted by id, and plain values by key.
#include <gtest/gtest.h>

#include "foundation/idrefmap.h"
#include "heap_test_support.h"

namespace idrefmap_test {

// The map reads its key from this member, so the id must not change while an entry is held.
struct Shared {
    u32 id;
};

class IdMaps : public heaptest::WithMainHeap {};

TEST_F(IdMaps, TheLastReleaseRemovesTheEntryAndHandsTheObjectBack)
{
    IdRefMap<Shared> map;
    Shared object{0x6C01};
    EXPECT_EQ(map.AddRef(&object), 1u);
    EXPECT_EQ(map.AddRef(&object), 2u);
    EXPECT_EQ(map.Find(0x6C01), &object);

    EXPECT_EQ(map.Release(&object), 0) << "one reference is left";
    EXPECT_EQ(map.Find(0x6C01), &object);
    EXPECT_EQ(map.References(0x6C01), 1u);

    // Release answers 1 just for the call that drops the last reference. It doesn't destroy the
    // object, which is why this local one can be passed again below.
    EXPECT_EQ(map.Release(&object), 1) << "the count reached 0: the caller destroys the object";
    EXPECT_EQ(map.Find(0x6C01), nullptr);
    EXPECT_EQ(map.Count(), 0u);

    EXPECT_EQ(map.Release(&object), 0) << "an absent key";
}

TEST_F(IdMaps, EntriesAreKeptApartByTheObjectsId)
{
    IdRefMap<Shared> map;
    // Zero and the highest 32-bit value are ordinary ids, so neither may serve as a mark for an
    // empty slot.
    Shared a{7}, b{0xFFFFFFFFu}, c{0};
    map.AddRef(&a);
    map.AddRef(&b);
    map.AddRef(&c);
    map.AddRef(&b);
    EXPECT_EQ(map.Count(), 3u);
    EXPECT_EQ(map.Find(7), &a);
    EXPECT_EQ(map.Find(0xFFFFFFFFu), &b);
    EXPECT_EQ(map.Find(0), &c);
    EXPECT_EQ(map.Find(8), nullptr);

    // Another object with a held id shares that entry: the map counts ids, not pointers.
    Shared twin{7};
    EXPECT_EQ(map.AddRef(&twin), 2u);
    EXPECT_EQ(map.Find(7), &a);
    EXPECT_EQ(map.Release(&a), 0);
    // The entry still stored the address of a, yet the release through twin ends it, because only
    // the id is matched.
    EXPECT_EQ(map.Release(&twin), 1);

    EXPECT_EQ(map.Release(&b), 0);
    EXPECT_EQ(map.Release(&c), 1);
    EXPECT_EQ(map.Count(), 1u);
    EXPECT_EQ(map.Find(0xFFFFFFFFu), &b);
}

TEST_F(IdMaps, TheValueMapFindsItsValueOrZero)
{
    IdValueMap map;
    // Zero stands for an absent key, so Find alone can't tell it from a stored zero.
    EXPECT_EQ(map.Find(3), 0u);
    EXPECT_TRUE(map.Set(3, 0xDEADBEEFu));
    EXPECT_TRUE(map.Set(1, 5));
    EXPECT_EQ(map.Find(3), 0xDEADBEEFu);
    // Setting a held key replaces its value and adds no entry, so the count below stays 2.
    EXPECT_TRUE(map.Set(3, 9));
    EXPECT_EQ(map.Find(3), 9u);
    EXPECT_EQ(map.Count(), 2u);
    EXPECT_EQ(map.Remove(3), 1);
    EXPECT_EQ(map.Remove(3), 0);
    EXPECT_EQ(map.Find(3), 0u);
    EXPECT_EQ(map.Find(1), 5u);
}

} // namespace idrefmap_test
