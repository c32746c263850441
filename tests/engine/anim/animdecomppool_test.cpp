// The shared pool behind the rotation decoders' new and delete.
#include <gtest/gtest.h>

#include <vector>

#include "anim/e_animdecomppool.h"
#include "heap_test_support.h"

namespace {

class AnimDecompPool : public heaptest::WithMainHeap {};

} // namespace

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
