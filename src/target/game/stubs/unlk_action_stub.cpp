// Stand-in constructors of actions from a person, and the interaction an action names (see simulator/action.h).
// The people subsystem's constructors also read the interaction's value and attenuation for the person.
#include "simulator/action.h"

#include "simulator/objectdata/interactiontable.h"
#include "simulator/objects/worldobjectimpl.h"

namespace {

Interaction* FindIn(WorldObject* object, s32 id)
{
    InteractionTableView* table = object && id != -1 ? object->GetImpl()->GetTypeExtraResource() : nullptr;
    return table ? table->FindInteraction(id) : nullptr;
}

} // namespace

Action::Action(WorldObject* person, WorldObject* target, s32 interactionId, s32 priority)
    : actor(person), target(target), interaction(interactionId), priority(priority)
{
}

Action::Action(WorldObject* person, WorldObject* other) : actor(person)
{
    const Action* current = other ? other->GetImpl()->GetCurrentAction() : nullptr;
    const Interaction* entry = current ? current->GetInteractionEntry() : nullptr;
    const s16 followUp = entry ? entry->GetFollowUpId() : -1;
    if (followUp != -1 && FindIn(current->target, followUp)) {
        target = current->target;
        interaction = followUp;
    }
}

Interaction* Action::GetInteractionEntry() const { return FindIn(target, interaction); }
