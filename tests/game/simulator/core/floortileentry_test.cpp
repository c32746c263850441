/*
 * Checks how a floor tile entry gives up what it holds: its list of numbers and one reference to a
 * texture. A texture that counts its own destruction shows whether Release drops exactly one
 * reference, also when it is called twice, and a second test covers an entry without a texture.
 */
#include "simulator/core/floortileentry.h"

#include <gtest/gtest.h>

#include "heap_test_support.h"
#include "resource/e_resource.h"

namespace floortileentry_test {

// Counts into an int owned by the test, which can still be read after the texture is destroyed.
class CountedTexture : public EResource {
public:
    explicit CountedTexture(int* destroyed) : mDestroyed(destroyed) {}
    ~CountedTexture() override { ++*mDestroyed; }

private:
    int* mDestroyed;
};

class FloorTileEntryTest : public heaptest::WithMainHeap {};

TEST_F(FloorTileEntryTest, ReleaseEmptiesTheListAndDropsTheTextureOnce)
{
    int destroyed = 0;
    auto* texture = new CountedTexture(&destroyed);   // made with the entry's reference
    texture->AddRef();                                 // the floor presentation's own

    FloorTileEntry entry;
    entry.texture = texture;
    entry.list.PushBack(7);
    entry.list.PushBack(8);

    // The count goes from 2 to 1, so the texture must survive.
    entry.Release();
    EXPECT_TRUE(entry.list.IsEmpty());
    EXPECT_EQ(entry.list.Count(), 0u);
    EXPECT_EQ(entry.texture, nullptr);
    EXPECT_EQ(texture->GetRefCount(), 1);

    entry.Release();                                 // a second release gives nothing back twice
    EXPECT_EQ(texture->GetRefCount(), 1);
    EXPECT_EQ(destroyed, 0);
    // The last reference goes here, and only now does the destructor run.
    texture->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(FloorTileEntryTest, WithoutATextureOnlyTheListEmpties)
{
    FloorTileEntry entry;
    entry.list.PushBack(1);
    entry.Release();
    EXPECT_TRUE(entry.list.IsEmpty());
    EXPECT_EQ(entry.texture, nullptr);
    entry.list.PushBack(2);                           // and it can be filled again
    EXPECT_EQ(entry.list.Count(), 1u);
}

} // namespace floortileentry_test
