/*
 * Turns an interface number into a new, empty object of the class that serves it. CreateFor asks
 * GetMode for the mode stored under the interface and key, or the default, and passes it to
 * MakeFor, which picks the class. The object's own QueryInterface then fills the caller's pointer.
 * The rest lets an InterfaceObject pass through this path under its object-data face.
 */
#include "simulator/objectdata/objectresourcefactory.h"

#include "simulator/objectdata/behaviorconstants.h"
#include "simulator/objectdata/behaviortree.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objectfiletables.h"
#include "simulator/objectdata/objectfunctiontable.h"
#include "simulator/objectdata/routingslotset.h"
#include "simulator/objectdata/stringtable.h"
#include "simulator/objectdata/treesource.h"
#include "simulator/objectdata/tuningtable.h"

namespace {

// The class made for an interface number; null for numbers no class serves yet.
ObjectDataObject* MakeFor(u32 interfaceNumber, u32 mode)
{
    // Objects leave here without a reference taken for the caller; CreateFor does the counting.
    // The mode matters only for tree sources and routing slots, and the other cases ignore it.
    switch (interfaceNumber) {
    case ObjectDefinition::kInterfaceNumber:
        return new ObjectDefinition();
    case SetBehavTree::kInterfaceNumber:
        return new SetBehavTree();
    case TableBcon::kInterfaceNumber:
        return new TableBcon();
    case TuningTable::kInterfaceNumber:
        return new TuningTable();
    case ObjectFunctionTable::kInterfaceNumber:
        return ObjectFunctionTable::Create();
    case TreeSource::kInterfaceNumber:
        // The mode is the kind of source: 1 reads resource files, 3 (the default) behaviour-tree sets.
        if (mode == TreeSource::kKindIff)
            return new IffTreeSource();
        return mode == TreeSource::kKindTreeSet ? new TreeSetSource() : nullptr;
    case RoutingSlotResource::kInterface:
        // Variant 1 is the 'SLOT' resource of an object file, variant 0 (the default) the prepared table.
        if (mode == 1)
            return new RoutingSlotSet();
        return mode == 0 ? new RoutingSlotTable() : nullptr;
    case ObjectFileEntryRef::kInterfaceNumber:
        return new ObjectFileEntryRef();
    case FactoryInterfaceObject::kInterfaceNumber:
        // The string table has two base classes, and the cast names the one through which it is an
        // object-data object.
        return static_cast<ObjectDataFace*>(new StringTable());
    case InteractionTableView::kInterfaceNumber:
        return new InteractionTableView();
    default:
        return nullptr;
    }
}

} // namespace

InterfaceObject* FactoryInterfaceObject::From(ObjectDataObject* object)
{
    // The cast goes across from one base to the other, which needs the run-time type; a null
    // object gives null.
    return dynamic_cast<FactoryInterfaceObject*>(object);
}

s32 FactoryInterfaceObject::QueryInterface(u32 id, ObjectDataObject** out)
{
    // The query's own pointer serves only as a yes or no. It is untyped, so the caller gets this
    // object's object-data face instead, converted from a typed pointer.
    void* object = nullptr;
    if (!out || !InterfaceObject::QueryInterface(id, &object))
        return 0;
    *out = static_cast<ObjectDataFace*>(this);
    return 1;
}

ObjectResourceFactory* ObjectResourceFactory::Instance()
{
    static ObjectResourceFactory* factory = nullptr;
    if (!factory) {
        factory = new ObjectResourceFactory();
        // This reference is held by the static pointer, so callers that balance their own AddRef
        // and Release cannot destroy the shared factory.
        if (factory)
            factory->AddRef();
    }
    return factory;
}

ObjectResourceFactory::ObjectResourceFactory() {}

ObjectResourceFactory::~ObjectResourceFactory() { mPolicy.clear(); }

u32 ObjectResourceFactory::GetMode(u32 interfaceNumber, const ResourceKey& key) const
{
    // The match is on the interface and the whole key, so a mode set for one id of a source does
    // not reach its other ids. Searching with find also keeps a lookup from adding an entry.
    auto found = mPolicy.find({interfaceNumber, key});
    if (found != mPolicy.end())
        return found->second;
    return interfaceNumber == SetBehavTree::kInterfaceNumber || interfaceNumber == TreeSource::kInterfaceNumber ? 3
                                                                                                               : 0;
}

s32 ObjectResourceFactory::CreateFor(u32 interfaceNumber, const ResourceKey& key, ObjectDataObject** out)
{
    if (!out)
        return 0;
    // When no object is made, the function leaves before writing to out.
    ObjectDataObject* object = MakeFor(interfaceNumber, GetMode(interfaceNumber, key));
    if (!object)
        return 0;
    // The factory's reference, the caller's from the query, then the factory's goes: when the query refuses,
    // this last release destroys the object.
    object->AddRef();
    const s32 answer = object->QueryInterface(interfaceNumber, out);
    object->Release();
    return answer;
}

s32 ObjectResourceFactory::CreateForSource(u32 interfaceNumber, u32 source, ObjectDataObject** out)
{
    // The id is 0 here, so only a mode set under the key (source, 0) applies.
    return CreateFor(interfaceNumber, ResourceKey{source, 0}, out);
}

void ObjectResourceFactory::SetMode(u32 interfaceNumber, const ResourceKey& key, u32 mode)
{
    // A second call for the same pair replaces the earlier mode; objects already made are not
    // affected.
    mPolicy[{interfaceNumber, key}] = mode;
}
