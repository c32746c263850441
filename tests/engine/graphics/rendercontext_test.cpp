// Render contexts: the "EDL" pool and its heap fallback, the arenas, the end of a pass and the aspect.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/e_rendercontext.h"
#include "graphics/e_renderlist.h"
#include "heap_test_support.h"
#include "memory/e_heap.h"

namespace rendercontext_test {

using RenderPassContext = heaptest::WithMainHeap;

// With `first` and `second` alive the pool has no block left, so `third` falls back to the main
// heap. The chunk sizes differ (4096 and 1024), yet both contexts come from the pool.
TEST_F(RenderPassContext, TwoContextsComeFromThePoolAThirdFromMainHeap)
{
    ERenderPassContext* first = new ERenderPassContext(4096);
    ERenderPassContext* second = new ERenderPassContext(1024);
    ERenderPassContext* third = new ERenderPassContext(4096);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(ERenderPassContext::InPool(first));
    EXPECT_TRUE(ERenderPassContext::InPool(second));
    EXPECT_FALSE(ERenderPassContext::InPool(third));
    EXPECT_EQ(EHeap::GetMainHeap()->FindOwner(third), EHeap::GetMainHeap());
    delete third;   // to MainHeap: the pool is untouched and still hands out nothing
    ERenderPassContext* fourth = new ERenderPassContext(4096);
    EXPECT_FALSE(ERenderPassContext::InPool(fourth)) << "the heap block did not go to the pool";
    delete fourth;

    // `second` still holds its pool block, so the one just freed is the only one that can be
    // handed out, which is why the address must repeat.
    delete first;
    ERenderPassContext* again = new ERenderPassContext(4096);
    EXPECT_EQ(again, first) << "a pool block goes back to the pool";
    delete again;
    delete second;
}

TEST_F(RenderPassContext, ANewContextIsEmptyWithArenasOfItsChunkSize)
{
    ERenderPassContext* context = new ERenderPassContext(1024);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->mFrameArena.GetChunkSize(), 1024u);
    EXPECT_EQ(context->mObjectArena.GetChunkSize(), 1024u);
    EXPECT_TRUE(context->mTextures.IsEmpty());
    EXPECT_TRUE(context->mChildren.IsEmpty());
    EXPECT_EQ(context->mViewWidth, 0);
    EXPECT_EQ(context->mViewHeight, 0);
    EXPECT_EQ(context->mPassesEnded, 0u);
    delete context;
}

// The two arenas are counted apart: one allocation from each allocator gives one block in each
// arena, not two in a shared one.
TEST_F(RenderPassContext, EachAllocatorUsesItsOwnArenaAndAdoptedBlocksGoWithIt)
{
    ERenderPassContext* context = new ERenderPassContext(4096);
    ASSERT_NE(context, nullptr);
    void* frame = context->FrameAlloc(100, 16);
    void* object = context->ObjectAlloc(200, 32);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 32, 0u);
    EXPECT_EQ(context->mFrameArena.GetBlockCount(), 1u);
    EXPECT_EQ(context->mObjectArena.GetBlockCount(), 1u);

    // Ownership passes to the context on a successful adoption, so the test must not free this
    // block itself. The block comes from the main heap.
    void* adopted = EHeap::GetMainHeap()->Alloc(64);
    ASSERT_TRUE(context->AdoptObjectBlock(adopted));
    // One chunk from ObjectAlloc plus the adopted block makes 2.
    EXPECT_EQ(context->mObjectArena.GetBlockCount(), 2u);
    EXPECT_EQ(context->mObjectArena.GetBlock(0), adopted) << "at the head of the arena's blocks";
    void* adoptedFrame = EHeap::GetMainHeap()->Alloc(64);
    ASSERT_TRUE(context->AdoptFrameBlock(adoptedFrame));
    EXPECT_EQ(context->mFrameArena.GetBlock(0), adoptedFrame);
    // Null is refused with false and leaves nothing to free later.
    EXPECT_FALSE(context->AdoptFrameBlock(nullptr));
    delete context;   // frees the adopted blocks with the chunks
}

// The pass counters show how far each call travels. Two calls on the root give 2, 2, 2; one more
// on the child gives root 2, child 3, grandchild 3.
TEST_F(RenderPassContext, EndPassReachesEveryChildDepthFirst)
{
    ERenderPassContext* root = new ERenderPassContext(4096);
    ERenderPassContext* child = new ERenderPassContext(4096);
    ERenderPassContext* grandchild = new ERenderPassContext(4096);
    // Children are held as integer addresses, so the list carries no ownership and the test
    // deletes the three contexts itself.
    root->mChildren.PushBack(reinterpret_cast<uintptr_t>(child));
    child->mChildren.PushBack(reinterpret_cast<uintptr_t>(grandchild));
    root->EndPass();
    root->EndPass();
    EXPECT_EQ(root->mPassesEnded, 2u);
    EXPECT_EQ(child->mPassesEnded, 2u);
    EXPECT_EQ(grandchild->mPassesEnded, 2u);
    child->EndPass();
    EXPECT_EQ(root->mPassesEnded, 2u) << "a child's end does not reach its parent";
    EXPECT_EQ(grandchild->mPassesEnded, 3u);
    delete root;   // the children are not owned
    delete child;
    delete grandchild;
}

// 640 / 480 is about 1.333; a division in whole numbers would give 1 and fail.
TEST_F(RenderPassContext, TheAspectIsTheViewWidthOverItsHeight)
{
    ERenderPassContext context(4096);
    context.mViewWidth = 640;
    context.mViewHeight = 480;
    EXPECT_FLOAT_EQ(context.GetAspect(), 640.0f / 480.0f);
}

// A list serves directly as a context here: it passes InPool, has the arenas, and its EndPass
// reaches a called list through AddChild.
TEST_F(RenderPassContext, ARenderListIsAContextFromThePool)
{
    ERenderList* list = new ERenderList(1, 1024);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(ERenderPassContext::InPool(list));
    EXPECT_EQ(list->mFrameArena.GetChunkSize(), 1024u);
    EXPECT_FALSE(list->HasReferences());
    ERenderList* called = new ERenderList(1);
    // A called list counts as a reference, so HasReferences turns true although no texture was
    // set.
    list->AddChild(called);
    EXPECT_TRUE(list->HasReferences());
    list->EndPass();
    EXPECT_EQ(called->mPassesEnded, 1u);
    // The caller goes first and leaves `called` intact, since a list does not own the lists it
    // calls.
    delete list;
    delete called;
}

} // namespace rendercontext_test
