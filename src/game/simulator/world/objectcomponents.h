// The components of a simulation object and how a caller reaches them by kind.
//
// An object keeps its components in the words of its tree-runner interface: the owner word (the object
// itself) and three component words, each null or a facet record whose second word is the component's
// interface: word 0 the person, word 1 the multi-tile part, word 2 the lot model (a door's portal). `Get`
// answers by kind: kinds 1 and 5 the object's own `WorldObject`, 2 the person interface, 3 the multi-tile
// interface, 6 the lot model's; 7, 8 and 11 the person, multi-tile and lot-model records themselves, 10 the
// interface words; null for an empty word and for any other kind.
#pragma once

#include "base/e_types.h"
#include "simulator/interpreter/treerunner.h"

class WorldObjectImpl;

// One facet record: the object it belongs to, then the facet's interface.
struct ObjectFacet {
    WorldObjectImpl* owner = nullptr;
    void*            iface = nullptr;
};

class ObjectComponents {
public:
    enum Word : u32 { kPersonWord = 0, kMultiTileWord = 1, kLotModelWord = 2 };

    static void*        Get(const ITreeRunner& words, s32 kind);
    static ObjectFacet* GetEntry(const ITreeRunner& words, Word word);
    static void         SetEntry(ITreeRunner& words, Word word, ObjectFacet* facet);
};
