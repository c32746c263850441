/*
 * Describes one interaction between an actor and a target, with its arguments, priority and the
 * values taken from the target's interaction table. The table entry is not stored: it is looked up
 * again from the target and the interaction id, while its tree, value and own-property flag are
 * cached when the action is built. An action is built either from explicit parts or by joining
 * what another object is currently doing. Copies share the name text but own their argument list.
 * Streaming moves the fields in a fixed order and keeps the id counter from falling behind loaded
 * ids.
 */
#include "simulator/action.h"

#include <cstring>

#include "simulator/core/recon.h"
#include "simulator/core/tilelocation.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectmodule.h"

namespace {

// The last unique id handed out; each new id is one more.
u32 sUniqueIdCounter = 0;

// Answers null for a null object, the id -1 or an object whose type has no table, so callers need
// to test only the result.
Interaction* FindIn(WorldObject* object, s32 id)
{
    InteractionTableView* table = object && id != -1 ? object->GetImpl()->GetTypeExtraResource() : nullptr;
    return table ? table->FindInteraction(id) : nullptr;
}

void CopyName(const PreparedWideText& text, RefWString& out)
{
    // The text is appended, not assigned: whatever `out` already holds stays in front of it.
    // `GetName` relies on this for its "*" prefix, and other callers empty `out` first.
    out.Reserve(out.Length() + text.length);
    for (u32 i = 0; i < text.length; ++i)
        out.PushBack(text.At(i));
}

bool ActorIsVisitor(WorldObject* actor) { return actor && actor->GetImpl()->IsVisitor(); }

} // namespace

// Without a target the interaction id becomes -1, so the lookup finds nothing and the tree and
// value become 0.
Action::Action(WorldObject* person, WorldObject* targetObject, s32 interactionId, s32 actionPriority)
    : actor(person), target(targetObject), iconObject(targetObject), interaction(targetObject ? interactionId : -1),
      priority(actionPriority)
{
    Interaction* entry = GetInteraction();
    TakeInteraction(entry);
    if (entry && entry->GetFlag(Interaction::kFlagKept))
        flags |= kFlagKept;
}

Action::Action(WorldObject* person, WorldObject* other) { FromObjectAction(person, other); }

Action::Action(const Action& other) { CopyFrom(other); }

Action::~Action() { delete[] mArgumentList; }

Action& Action::operator=(const Action& other)
{
    CopyFrom(other);
    return *this;
}

void Action::CopyFrom(const Action& other)
{
    // Copying onto itself would free the list it is about to copy.
    if (&other == this)
        return;
    kind = other.kind;
    actor = other.actor;
    target = other.target;
    iconObject = other.iconObject;
    interaction = other.interaction;
    for (int i = 0; i < 4; ++i)
        arguments[i] = other.arguments[i];
    priority = other.priority;
    tree = other.tree;
    value = other.value;
    uniqueId = other.uniqueId;
    flags = other.flags;
    name = other.name;   // shares the text
    // The queue word does not travel with a copy, whereas the unique id does: both actions carry
    // the same id until one is assigned a new one.
    queueWord = 0;
    SetArgumentList(other.mArgumentList, other.mArgumentCount);
}

void Action::Reset()
{
    kind = kKindInteraction;
    actor = nullptr;
    target = nullptr;
    iconObject = nullptr;
    interaction = -1;
    SetArguments(0, 0, 0, 0);
    priority = 0;
    tree = 0;
    value = 0.0f;
    name = RefWString();
    uniqueId = 0;
    flags = 0;
    SetArgumentList(nullptr, 0);
}

void Action::TakeInteraction(Interaction* entry)
{
    // Cleared before the entry is examined, so a flag from an earlier interaction cannot survive a
    // null entry or one without the property.
    flags &= ~kFlagOwnProperty;
    if (!entry) {
        tree = 0;
        value = 0.0f;
        return;
    }
    tree = entry->GetSecondTree();
    // Visitors read attenuation 1 and everyone else 0, so the actor must be set before this method
    // runs.
    value = entry->GetAttenuation(ActorIsVisitor(actor) ? 1 : 0);
    if (entry->GetFlag(Interaction::kFlagOwnProperty))
        flags |= kFlagOwnProperty;
}

void Action::FromObjectAction(WorldObject* person, WorldObject* other)
{
    const Action* running = other ? other->GetImpl()->GetCurrentAction() : nullptr;
    if (running)
        CopyFrom(*running);
    else
        Reset();
    kind = kKindJoined;
    actor = person;
    priority = kJoinedPriority;
    flags &= ~(kFlagFront | kFlagTested);

    // The running interaction names the one that joins it; the target must offer that one too.
    const Interaction* runningEntry = GetInteraction();
    // The follow-up id is read while `interaction` still holds the running id, because the lookup
    // depends on it.
    const s16 counterpart = runningEntry ? runningEntry->GetFollowUpId() : -1;
    Interaction* entry = counterpart != -1 ? FindIn(target, counterpart) : nullptr;
    if (entry)
        interaction = counterpart;
    else
        target = nullptr;
    // The arguments and the list copied above belong to the running interaction, so the joining
    // one starts without them.
    SetArguments(0, 0, 0, 0);
    uniqueId = 0;
    SetArgumentList(nullptr, 0);
    TakeInteraction(entry);
    name = RefWString();
    if (entry)
        CopyName(entry->GetName(), name);
    else
        name = u"???";
}

void Action::GetTargetTileLocation(TileLocation* out) const
{
    if (target && out)
        target->GetTileLocation(out);
}

Interaction* Action::GetInteraction() const { return FindIn(target, interaction); }

const RefWString& Action::GetName()
{
    // The name is built on first request and then kept. A hidden entry named "Sit" gives "*Sit".
    // Without an entry the name stays empty and the next call tries again.
    if (name.IsEmpty()) {
        if (Interaction* entry = GetInteraction()) {
            if (entry->IsHidden())
                name = u"*";
            CopyName(entry->GetName(), name);
            flags &= ~kFlagNamed;
        }
    }
    return name;
}

void Action::SetName(const RefWString& text)
{
    name = text;
    // Marks a name given from outside; `GetName` clears the mark when it builds the name from the
    // table. Setting an empty text therefore lets the table name return.
    flags |= kFlagNamed;
}

void Action::SetName(const char16_t* text)
{
    name = text ? text : u"";
    flags |= kFlagNamed;
}

// The counter is raised before use, so the first id is 1 and 0 is left for actions without an id.
void Action::AssignUniqueId() { uniqueId = ++sUniqueIdCounter; }

u32 Action::GetUniqueIdCounter() { return sUniqueIdCounter; }

void Action::SetUniqueIdCounter(u32 value) { sUniqueIdCounter = value; }

void Action::SetArguments(s16 a, s16 b, s16 c, s16 d)
{
    arguments[0] = a;
    arguments[1] = b;
    arguments[2] = c;
    arguments[3] = d;
}

void Action::SetArgumentList(const s16* values, s32 count)
{
    // The old list is freed before the new values are read, so `values` must not point into this
    // action's own list.
    delete[] mArgumentList;
    mArgumentList = nullptr;
    mArgumentCount = 0;
    if (values == nullptr || count <= 0)
        return;
    // The capacity is rounded up to a multiple of four and zeroed: 5 values get room for 8, with
    // the last three 0, while the count stays 5.
    mArgumentList = new s16[(u32(count) + 3u) & ~3u]();
    std::memcpy(mArgumentList, values, u32(count) * sizeof(s16));
    mArgumentCount = count;
}

namespace {

// One object of the record as a reference of the module: its id, 0 for none.
void StreamObject(Recon& stream, ObjectModule* module, WorldObject*& object)
{
    WorldObjectImpl* impl = object ? object->GetImpl() : nullptr;
    if (module) {
        module->StreamObjectRef(stream, impl);
    } else {
        // Without a module no object can be named or found: the id moves, and a load finds nothing.
        s16 id = stream.GetMode() != Recon::kLoad && impl ? impl->GetObjectId() : 0;
        stream.StreamShorts(&id, 1);
        impl = nullptr;
    }
    // Only a load writes the pointer back; in other modes the action keeps its object even when no
    // module is given.
    if (stream.GetMode() == Recon::kLoad)
        object = impl;
}

} // namespace

// Loading and saving share this one sequence, so changing the order or width of a field breaks
// existing data. The name, the argument list and the queue word are not streamed.
void Action::Stream(Recon& stream, ObjectModule* module)
{
    stream.StreamWords(&kind, 1);
    stream.StreamWords(&uniqueId, 1);
    StreamObject(stream, module, actor);
    StreamObject(stream, module, target);
    StreamObject(stream, module, iconObject);
    stream.StreamLongs(&interaction, 1);
    stream.StreamShorts(arguments, 4);
    stream.StreamLongs(&priority, 1);
    stream.StreamShorts(&tree, 1);
    stream.StreamFloats(&value, 1);
    stream.StreamWords(&flags, 1);
    // Raising the counter keeps new ids distinct from loaded ones: with the counter at 12, loading
    // id 40 makes the next new id 41.
    if (stream.GetMode() == Recon::kLoad && uniqueId > sUniqueIdCounter)
        sUniqueIdCounter = uniqueId;
}
