// Stand-in tree contexts, multi-tile parts and interpreter words (see stubs/world_treeobject_stub.h).
#include "stubs/world_treeobject_stub.h"

// Multi-tile parts form a singly linked chain that starts at the lead, and each part also points
// straight at that lead. Construction appends a part at the tail, and detaching unlinks it and
// makes it its own lead. Group operations walk from the lead, so they work from whichever part
// they are called on.
u32 TreeInterruptFlag = 0;
u32 DialogPrimitiveMode = 0;
u32 CameraControlResourceIds[2] = {0, 0};
EResourceSet* CameraControlResourceSet = nullptr;

// ---- multi-tile parts ----------------------------------------------------------------------------------

MultiTileWorldObject::MultiTileWorldObject(ObjectType* type, WorldObjectImpl* lead, ObjectModuleImpl* module)
    : WorldObjectImpl(type, module), mLead(MultiTileFacetOf(lead))
{
    mPartFacet.owner = this;
    mPartFacet.iface = this;
    ObjectComponents::SetEntry(*this, ObjectComponents::kMultiTileWord, &mPartFacet);
    // With a null lead, or one without a multi-tile facet, the part starts a group of its own.
    if (!mLead) {
        mLead = this;
        return;
    }
    MultiTileWorldObject* last = mLead;
    while (last->mNextPart)
        last = last->mNextPart;
    last->mNextPart = this;
}

// A part that goes takes itself out of its group's chain; a lead that goes leaves the others without one.
MultiTileWorldObject::~MultiTileWorldObject()
{
    DetachFromGroup();
    // After detaching, a former follower is its own lead with no next part, so the loop finds
    // nothing. A lead returned early from the detach and still has its chain to walk.
    if (mLead == this)
        for (MultiTileWorldObject* at = mNextPart; at; at = at->mNextPart)
            if (at->mLead == this)
                at->mLead = at;
}

void MultiTileWorldObject::DetachFromGroup()
{
    if (mLead == this || !mLead)
        return;
    for (MultiTileWorldObject* at = mLead; at; at = at->mNextPart)
        if (at->mNextPart == this) {
            // The predecessor takes over the rest of the chain before this part's link is cleared:
            // in A, B, C, detaching B leaves A followed by C.
            at->mNextPart = mNextPart;
            break;
        }
    mNextPart = nullptr;
    mLead = this;
}

void MultiTileWorldObject::ResetPart() { log.push_back("ResetPart"); }

void MultiTileWorldObject::StartGroup(u32 argument)
{
    for (MultiTileWorldObject* at = mLead; at; at = at->mNextPart)
        at->log.push_back("StartGroup " + std::to_string(argument));
}

MultiTileWorldObject* MultiTileFacetOf(const WorldObjectImpl* object)
{
    // The cast is unchecked, so entry 3 must hold a `MultiTileWorldObject` pointer or null.
    return object ? static_cast<MultiTileWorldObject*>(ObjectComponents::Get(*object, 3)) : nullptr;
}
