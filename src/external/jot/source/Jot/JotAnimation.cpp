// The player object (see JotAnimation.h).
#include "JotAnimation.h"

#include <new>

#include "JotCollector.h"
#include "JotMemoryPool.h"

JotAnimationPoolData* JotAnimationPoolData::Create(const JotInitParams&)
{
    JotAnimationPoolData* player = new (JotPoolAlloc(sizeof(JotAnimationPoolData))) JotAnimationPoolData();
    player->mRoot.SetState(JotDisplayListState::Create());
    return player;
}

void JotAnimationPoolData::NewDisplayListState()
{
    mRoot.Abandon();
    mRoot.SetState(JotDisplayListState::Create());
}

void JotAnimationPoolData::DestroyAfterSweep()
{
    mRoot.Abandon();
    this->~JotAnimationPoolData();
    JotPoolFree(this, sizeof(JotAnimationPoolData));
}

void JotAnimationPoolData::MarkGCPointers()
{
    JotDisplayListState* levels = mRoot.State();
    if (!levels)
        return;
    JotMarkReference(nullptr, levels->Head(), "JotAnimationPoolData::root");
    for (JotCIH* level = levels->First(); level; level = level->Next())
        JotMarkReference(nullptr, level, "JotAnimationPoolData::levels");
}
