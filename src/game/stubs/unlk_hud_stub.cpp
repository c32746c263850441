// Stand-in 2D HUD (see stubs/unlk_hud_stub.h).
#include "stubs/unlk_hud_stub.h"

#include "foundation/refstring.h"

H2DStandIn* gH2DStandIn = nullptr;

void H2DStandIn::AddQueuedAction(s32 queue, const Action* action, const RefWString& name, u32 iconId, ERShader* icon,
                                u32 shownId)
{
    // The name is copied, so the entry outlives the caller's text; the action and icon stay plain
    // pointers and no reference is taken on the icon.
    queueCalls.push_back({QueueCall::kAdd, queue, action, std::u16string(name.CStr(), name.Length()), iconId, icon,
                          shownId});
}

void H2DStandIn::RemoveQueuedAction(s32 queue, const Action* action)
{
    queueCalls.push_back({QueueCall::kRemove, queue, action, {}, 0, nullptr, 0});
}

void H2DStandIn::RefreshActionQueue(s32 queue) { queueCalls.push_back({QueueCall::kRefresh, queue, nullptr, {}, 0, nullptr, 0}); }

// The range test comes first because it guards the array index: -1 and 2 both answer false.
bool H2DStandIn::IsActionQueueReady(s32 queue) const { return queue >= 0 && queue < 2 && queueReady[queue]; }
