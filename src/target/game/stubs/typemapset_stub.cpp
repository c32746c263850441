/*
 * Keeps one counted reference to a tree set, with replacing, clearing and destruction all going
 * through SetTreeSet.
 */
#include "stubs/typemapset.h"

#include "data/e_rquilltreeset.h"

TypeMapSet::TypeMapSet() : mTreeSet(nullptr) {}

TypeMapSet::~TypeMapSet() { Clear(); }

void TypeMapSet::SetTreeSet(ERQuillTreeSet* set)
{
    // Without this return, storing the same set again could release its last reference before
    // retaking it.
    if (set == mTreeSet)
        return;
    if (mTreeSet)
        mTreeSet->Release();
    mTreeSet = set;
    if (mTreeSet)
        mTreeSet->AddRef();
}

const StringSet* TypeMapSet::FindStringSet(u32) const { return nullptr; }

void TypeMapSet::Clear() { SetTreeSet(nullptr); }
