// The components of a simulation object (see objectcomponents.h).
#include "simulator/world/objectcomponents.h"

#include "simulator/objects/worldobjectimpl.h"

ObjectFacet* ObjectComponents::GetEntry(const ITreeRunner& words, Word word)
{
    // The cast is unchecked, so a component word must hold null or an ObjectFacet, the type
    // SetEntry takes.
    return static_cast<ObjectFacet*>(words.GetComponent(word));
}

void ObjectComponents::SetEntry(ITreeRunner& words, Word word, ObjectFacet* facet) { words.SetComponent(word, facet); }

void* ObjectComponents::Get(const ITreeRunner& words, s32 kind)
{
    auto interfaceOf = [&words](Word word) -> void* {
        ObjectFacet* facet = GetEntry(words, word);
        return facet ? facet->iface : nullptr;
    };
    switch (kind) {
    case 1:
    case 5: {
        WorldObjectImpl* owner = words.GetOwner();
        // The cast to WorldObject comes before the type is lost to void*: a caller must cast back
        // to exactly that type, as a base may sit at another address than the full object.
        return owner ? static_cast<WorldObject*>(owner) : nullptr;
    }
    case 2:  return interfaceOf(kPersonWord);
    case 3:  return interfaceOf(kMultiTileWord);
    case 6:  return interfaceOf(kLotModelWord);
    case 10: return const_cast<ITreeRunner*>(&words);
    // Kinds 7, 8 and 11 skip interfaceOf, so AddObject can cast the result to ObjectFacet and list
    // it.
    case 7:  return GetEntry(words, kPersonWord);
    case 8:  return GetEntry(words, kMultiTileWord);
    case 11: return GetEntry(words, kLotModelWord);
    default: return nullptr;
    }
}
