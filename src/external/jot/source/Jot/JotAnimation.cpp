// The player object (see JotAnimation.h).
#include "JotAnimation.h"

#include <new>

#include "JotMemoryPool.h"

JotAnimationPoolData* JotAnimationPoolData::Create(const JotInitParams&)
{
    JotAnimationPoolData* player = new (JotPoolAlloc(sizeof(JotAnimationPoolData))) JotAnimationPoolData();
    player->mRoot.SetState(JotDisplayListState::Create());
    return player;
}

void JotAnimationPoolData::Destroy()
{
    mRoot.Destroy();
    this->~JotAnimationPoolData();
    JotPoolFree(this, sizeof(JotAnimationPoolData));
}

void JotAnimationPoolData::NewDisplayListState()
{
    mRoot.Destroy();
    mRoot.SetState(JotDisplayListState::Create());
}
