// The shared pool behind the rotation and vector decoders' new and delete.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "anim/e_animdecomppool.h"
#include "heap_test_support.h"

namespace animdecomppool_test {

class AnimDecompPool : public heaptest::WithMainHeap {};


TEST_F(AnimDecompPool, RotationDecodersComeFromThePoolUntilItRunsOut)
{
    ELockedPool& pool = EAnimDecompPool::Get();
    EXPECT_EQ(pool.GetBlockSize(), EAnimDecompPool::kBlockSize);
    EXPECT_GE(pool.GetBlockSize(), sizeof(EQuatAnimDecomp));

    std::vector<EQuatAnimDecomp*> decoders;
    for (u32 i = 0; i < EAnimDecompPool::kBlockCount; ++i) {
        decoders.push_back(new EQuatAnimDecomp());
        ASSERT_TRUE(pool.Contains(decoders.back())) << i;
    }
    EQuatAnimDecomp* spill = new EQuatAnimDecomp();
    ASSERT_NE(spill, nullptr);
    EXPECT_FALSE(pool.Contains(spill));
    EXPECT_EQ(EHeap::GetMainHeap()->FindOwner(spill), EHeap::GetMainHeap());
    delete spill;

    // A freed block is handed out again first.
    EQuatAnimDecomp* freed = decoders[17];
    delete freed;
    EQuatAnimDecomp* again = new EQuatAnimDecomp();
    EXPECT_EQ(again, freed);
    decoders[17] = again;
    for (EQuatAnimDecomp* d : decoders)
        delete d;
    EXPECT_EQ(pool.Check(), 1);
    EXPECT_EQ(EHeap::GetMainHeap()->Check(1), 1);
}

TEST_F(AnimDecompPool, OtherSizesGoToMainHeap)
{
    void* larger = EAnimDecompPool::Alloc(sizeof(EQuatAnimDecomp) + 8, sizeof(EQuatAnimDecomp));
    ASSERT_NE(larger, nullptr);
    EXPECT_FALSE(EAnimDecompPool::Get().Contains(larger));
    EAnimDecompPool::Free(larger);
    EAnimDecompPool::Free(nullptr);
    EXPECT_EQ(EHeap::GetMainHeap()->Check(1), 1);
}

// MainHeap is given memory once a process and never gives it back: this case needs a process of its own.
TEST(AnimDecompPoolWithoutMemory, NewAnswersNull)
{
    // MainHeap has no memory yet: the pool cannot be filled and the heap cannot serve.
    EXPECT_EQ(new EQuatAnimDecomp(), nullptr);
}

TEST_F(AnimDecompPool, VectorDecodersShareThePoolAndSpillToMainHeap)
{
    ELockedPool& pool = EAnimDecompPool::Get();
    EXPECT_GE(pool.GetBlockSize(), sizeof(EVecAnimDecomp));
    // 300 decoders, rotation and vector mixed, fill the pool; the 301st of either kind comes from MainHeap
    // and goes back there. (The lists take their MainHeap blocks before the heap is counted.)
    std::vector<EVecAnimDecomp*> vectors;
    std::vector<EQuatAnimDecomp*> rotations;
    vectors.reserve(EAnimDecompPool::kBlockCount);
    rotations.reserve(EAnimDecompPool::kBlockCount);
    const u32 heapBlocks = heaptest::TakeCensus(EHeap::GetMainHeap()).inUse;
    for (u32 i = 0; i < EAnimDecompPool::kBlockCount; ++i) {
        void* block;
        if (i % 3 == 0)
            block = rotations.emplace_back(new EQuatAnimDecomp());
        else
            block = vectors.emplace_back(new EVecAnimDecomp());
        ASSERT_TRUE(pool.Contains(block)) << i;
    }
    EXPECT_FALSE(pool.HasFree());
    EXPECT_EQ(heaptest::TakeCensus(EHeap::GetMainHeap()).inUse, heapBlocks);
    EVecAnimDecomp* spill = new EVecAnimDecomp();
    ASSERT_NE(spill, nullptr);
    EXPECT_FALSE(pool.Contains(spill));
    EXPECT_EQ(EHeap::GetMainHeap()->FindOwner(spill), EHeap::GetMainHeap());
    EXPECT_EQ(heaptest::TakeCensus(EHeap::GetMainHeap()).inUse, heapBlocks + 1);
    delete spill;
    EXPECT_EQ(heaptest::TakeCensus(EHeap::GetMainHeap()).inUse, heapBlocks);

    // A block a vector decoder gave back serves a rotation decoder next.
    const uintptr_t freed = reinterpret_cast<uintptr_t>(vectors.back());
    delete vectors.back();
    vectors.pop_back();
    EQuatAnimDecomp* again = new EQuatAnimDecomp();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(again), freed);
    rotations.push_back(again);
    for (EVecAnimDecomp* d : vectors)
        delete d;
    for (EQuatAnimDecomp* d : rotations)
        delete d;
    EXPECT_EQ(pool.Check(), 1);
    EXPECT_EQ(EHeap::GetMainHeap()->Check(1), 1);
    EXPECT_EQ(heaptest::TakeCensus(EHeap::GetMainHeap()).inUse, heapBlocks);
}

} // namespace animdecomppool_test
