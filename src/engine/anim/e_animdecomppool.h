// The "VecAnimDeComp" pool: 300 fixed blocks shared by the animation curve decoders that are created and
// deleted as tracks start and stop, so that this churn stays off the heaps.
//
// A block holds any pooled decoder: its size is the largest of the console's 116 bytes and the decoders'
// sizes on this host, rounded up to 8 (a rotation or vector decoder with 64-bit pointers outgrows 116). Every
// decoder kind that takes its memory here enters the size below.
//
// The pool takes its memory from MainHeap on first use once MainHeap has memory; until then, when that
// allocation fails, and when every block is in use, requests go to MainHeap. `Free` gives a block back to
// whichever of the two it came from. Both take the pool's lock; any thread may call them.
#pragma once

#include <algorithm>
#include <cstddef>

#include "anim/e_floatanimdecomp.h"
#include "anim/e_quatanimdecomp.h"
#include "anim/e_vecanimdecomp.h"
#include "memory/e_pool.h"

struct EAnimDecompPool {
    static constexpr u32 kConsoleBlockSize = 116;
    static constexpr u32 kBlockCount       = 300;
    static constexpr u32 kBlockSize        =
        u32((std::max({ size_t(kConsoleBlockSize), sizeof(EQuatAnimDecomp), sizeof(EVecAnimDecomp),
                   sizeof(EFloatAnimDecomp) }) + 7) & ~7u);

    // A block of the pool when size is pooledSize (the caller's own size: a subclass goes to the heap), else
    // or when the pool is empty a MainHeap block; null when neither has room.
    static void*        Alloc(size_t size, size_t pooledSize);
    static void         Free(void* block);                        // null is ignored
    static ELockedPool& Get();                                     // the pool, constructed on first use
};

static_assert(EAnimDecompPool::kBlockSize >= EAnimDecompPool::kConsoleBlockSize &&
                  EAnimDecompPool::kBlockSize % 8 == 0 &&
                  EAnimDecompPool::kBlockSize >= sizeof(EQuatAnimDecomp) &&
                  EAnimDecompPool::kBlockSize >= sizeof(EVecAnimDecomp) &&
                  EAnimDecompPool::kBlockSize >= sizeof(EFloatAnimDecomp) &&
                  EAnimDecompPool::kBlockSize >= EPool::kLinkBytes,
              "a pool block holds every pooled decoder");
