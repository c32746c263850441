// Stand-in render list (see graphics/e_renderlist.h).
#include "graphics/e_renderlist.h"

ERenderList::ERenderList(u32 kind, u32 scratchChunk) : mScratch(scratchChunk), mKind(kind) {}

void ERenderList::Prepare()
{
    // Textures have nothing to prepare on the console; their lists do.
    ++mPrepareCount;
    for (ERenderList* child : mChildren)
        child->Prepare();
}
