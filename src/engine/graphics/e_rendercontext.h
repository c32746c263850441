// The render pass context: what a renderer hands its device for one pass. (Named apart from the scene's
// ERenderContext, the context handed to every scene Draw, which is a different record.)
//
// A context holds two scratch arenas (the frame arena for data the pass's commands point to, the object arena
// for the pass's own blocks), the list of the textures the pass uses and the list of its child contexts
// (neither owned), four words for the subclass and the view size. The arenas' chunk size is given at
// construction (4096 by the renderer base, 1024 by the console renderer); their memory is released only
// when the context is destroyed.
//
// Contexts are allocated through Alloc/Free (their operator new and delete): from the locked pool "EDL" of
// two blocks while it has one free, else from MainHeap; Free returns a block to where it came from. The
// pool's memory is taken from MainHeap on first use (the pool links its free blocks by console address, so
// it cannot live in static memory). Any thread may allocate a context; a context itself belongs to one
// thread.
#pragma once

#include <cstddef>

#include "base/e_types.h"
#include "containers/e_list.h"
#include "memory/e_arena.h"

class ERenderPassContext {
public:
    static constexpr u32 kPoolBlocks = 2;
    static constexpr u32 kPoolBlockBytes = 320;   // room for the largest context class
    static constexpr u32 kAlignment = 16;

    static void* Alloc(std::size_t size) noexcept;   // null when neither the pool nor MainHeap has room
    static void  Free(void* block);                   // null is ignored
    static bool  InPool(const void* block);           // the block lies in the "EDL" pool's memory
    // Takes the pool's memory from MainHeap now rather than at the first allocation; false when MainHeap has
    // no room. A program whose heaps later hand out memory outside the console's calls it first.
    static bool  SetUpPool();
    static void* operator new(std::size_t size) noexcept { return Alloc(size); }
    static void  operator delete(void* block) { Free(block); }

    explicit ERenderPassContext(u32 chunkSize);
    virtual ~ERenderPassContext();                         // clears both lists, releases both arenas

    // The end of a pass: the arenas' and the textures' end-of-pass steps (nothing on this console), then
    // every child context's, depth first. Counted in mPassesEnded.
    void EndPass();

    void* FrameAlloc(u32 size, u32 alignment) { return mFrameArena.Alloc(size, alignment); }
    void* ObjectAlloc(u32 size, u32 alignment) { return mObjectArena.Alloc(size, alignment); }
    // A separately allocated MainHeap block, freed with the arena's chunks; false (the caller keeps it) when
    // the arena cannot take it.
    bool  AdoptFrameBlock(void* block) { return mFrameArena.Adopt(block); }
    bool  AdoptObjectBlock(void* block) { return mObjectArena.Adopt(block); }
    // viewWidth / viewHeight.
    f32   GetAspect() const { return f32(mViewWidth) / f32(mViewHeight); }

    EArena mFrameArena;
    EArena mObjectArena;
    EList  mTextures;         // ETexture* values
    EList  mChildren;         // ERenderPassContext* values
    u32    mPassesEnded = 0;
    u32    mWords[3] = {0, 0, 0};
    s32    mViewWidth = 0;
    s32    mViewHeight = 0;

    ERenderPassContext(const ERenderPassContext&) = delete;
    ERenderPassContext& operator=(const ERenderPassContext&) = delete;
};
