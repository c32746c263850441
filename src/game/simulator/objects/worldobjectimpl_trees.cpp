// The generic object and its trees: the tick, tree runs on request, the tree error and assertion reports,
// and the requests that end an object (see worldobjectimpl.h).
#include "simulator/objects/worldobjectimpl.h"

#include "foundation/fixedstring.h"
#include "simulator/interpreter/treeerrors.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectcomponents.h"
#include "simulator/world/objectmodule.h"

namespace {
}

// ---- The tick -----------------------------------------------------------------------------------------

s32 WorldObjectImpl::RunTick(u32 tick)
{
    const s32 result = TreeRunner::RunTick(tick);
    // A stopped tree ends the tick here: no countdown and no balloon moves on.
    if (result == 0)
        return 0;
    const s16 countdown = GetObjectData(ObjectData::kFieldCountdown);
    if (countdown != 0)
        SetObjectData(ObjectData::kFieldCountdown, s16(countdown - 1));
    for (Balloon& balloon : mBalloons)
        balloon.Tick();
    return result;
}

// ---- Trees on request ---------------------------------------------------------------------------------

bool WorldObjectImpl::RunTreeFromSource(TreeSource* source, s16 stackObject, const char* name, s16* arguments)
{
    if (!source || !name)
        return false;
    const s32 tree = source->FindTreeIdByName(name);
    if (tree == 0)
        return false;
    return RunTreeImmediate(source, stackObject, s16(tree), arguments);
}

bool WorldObjectImpl::RunOwnTree(const char* name) { return RunTreeFromSource(GetTypeTreeSource(), 0, name, nullptr); }

bool WorldObjectImpl::RunEventTree(s32 event, s16 stackObject, s16* arguments)
{
    const s16 tree = GetTypeAttribute(event);
    if (tree == 0)
        return false;
    return RunTreeImmediate(GetTypeTreeSource(), stackObject, tree, arguments);
}

bool WorldObjectImpl::PushTreeOn(WorldObject* other, const s16* arguments, s16 treeId)
{
    WakeInModule();
    if (!other || !PushTree(other->GetTypeTreeSource(), arguments, treeId))
        return false;
    GetTopFrame()->SetStackObject(other->GetObjectId());
    return true;
}

// ---- Tree errors --------------------------------------------------------------------------------------

// What the interpreter's report and assertion read of the object, and the restart they ask for.
class WorldObjectImpl::ErrorView : public TreeErrorObject {
public:
    explicit ErrorView(WorldObjectImpl& object) : mObject(object) {}
    void SetFlags(u32 mask, u32 on) override { mObject.SetFlags(mask, on != 0); }
    bool TestFlags(u32 mask) const override { return mObject.TestFlags(mask); }
    s16  GetObjectId() const override { return mObject.GetObjectId(); }
    void GetDisplayName(FixedString& out) const override { mObject.GetDisplayName(&out); }
    void GetDebugName(FixedString& out) const override { DebugNameOf(mObject, out); }
    bool GetDebugNameOfObject(s16 id, FixedString& out) const override
    {
        WorldObjectImpl* other = mObject.FindObjectById(id);
        if (!other)
            return false;
        DebugNameOf(*other, out);
        return true;
    }
    void Restart(s32 mode) override { mObject.Restart(mode); }

private:
    static void DebugNameOf(WorldObjectImpl& object, FixedString& out)
    {
        char name[TreeErrors::kLineCapacity];
        object.GetDebugName(name, TreeErrors::kLineCapacity);
        out.Assign(name);
    }

    WorldObjectImpl& mObject;
};

void WorldObjectImpl::ReportTreeError(s16)
{
    ErrorView view(*this);
    TreeErrors::ReportTreeError(view);
}

void WorldObjectImpl::ReportTreeAssert()
{
    ErrorView view(*this);
    TreeErrors::ReportTreeAssert(view, *this);
}

// ---- Ending the object --------------------------------------------------------------------------------

s32 WorldObjectImpl::Kill()
{
    // The module destroys the object: nothing of it may be touched afterwards.
    ObjectModuleImpl* module = mOwner;
    const s16 id = mId;
    if (!module || module->GetObjectById(id) != this)
        return 0;
    module->KillObject(id);
    return 1;
}

void WorldObjectImpl::QueueKill(bool clean)
{
    if (mOwner)
        mOwner->QueueKill(mId, clean ? 1 : 0);
    if (GetComponent(ObjectComponents::kPersonWord) && gNeighborhood)
        gNeighborhood->CaptureNeighborFromPerson(this);
}
