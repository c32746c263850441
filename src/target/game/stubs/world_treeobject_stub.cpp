// Stand-in simulation objects and interpreter globals (see stubs/world_treeobject_stub.h).
#include "stubs/world_treeobject_stub.h"

#include "foundation/fixedstring.h"
#include "simulator/core/recon.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/objectmodule.h"

u32 TreeInterruptFlag = 0;
u32 DialogPrimitiveMode = 0;
u32 CameraControlResourceIds[2] = {0, 0};
EResourceSet* CameraControlResourceSet = nullptr;
s32 WorldObjectImpl::sLiveCount = 0;

WorldObjectImpl::WorldObjectImpl()
{
    SetOwner(this);
    Init(0, temporaries);
    mGenericFacet.owner = this;
    mGenericFacet.iface = this;
    mComponents.SetEntry(ObjectComponents::kGeneric, &mGenericFacet);
    mData[14] = -1;
}

WorldObjectImpl::WorldObjectImpl(ObjectType* type, ObjectModuleImpl* module) : WorldObjectImpl()
{
    mType = type;
    mModule = module;
    ++sLiveCount;
    // Simulation objects hold a use of their type while they live; a house save numbers the types in use.
    if (mType && gObjectDatabase)
        gObjectDatabase->AddTypeUse(mType);
}

WorldObjectImpl::~WorldObjectImpl()
{
    if (mType)
        --sLiveCount;
    if (mType && gObjectDatabase && mType->GetUseCount() > 0)
        gObjectDatabase->ReleaseTypeUse(mType);
}

const u8* WorldObjectImpl::GetDefinitionData() const { return mType ? mType->GetDefinition().GetRecord() : nullptr; }

s16 WorldObjectImpl::GetDefinitionField(u32 offset) const { return mType ? mType->GetDefinition().Field16(offset) : 0; }

TileLocation WorldObjectImpl::GetTileLocation() const { return TileLocation(mFine[1] / 16, mFine[0] / 16, mLevel); }

s16 WorldObjectImpl::GetCategory() const { return GetDefinitionField(Objd::kKind); }

bool WorldObjectImpl::IsMultiTile() const { return GetDefinitionField(Objd::kGroupId) != 0; }

void WorldObjectImpl::SetFlags(u32 mask, u32 on)
{
    mFlags &= ~mask;
    if (on != 0)
        mFlags |= mask;
}

s16 WorldObjectImpl::GetDataField(s32 field) const { return field >= 0 && field < kDataFieldCount ? mData[field] : 0; }

void WorldObjectImpl::SetDataField(s32 field, s16 value)
{
    if (field >= 0 && field < kDataFieldCount)
        mData[field] = value;
}

s32 WorldObjectImpl::GetCurrentValue() const
{
    const s32 value = mData[41];
    return mData[15] != 0 ? value / 2 : value;
}

bool WorldObjectImpl::CountsAsStructure() const
{
    if (IsPerson())
        return true;
    return catalogCategory == 0 && (mData[43] & 0x10) == 0;
}

WorldObjectImpl* WorldObjectImpl::GetContainer() const
{
    return mData[26] != 0 && mModule ? mModule->GetObjectById(mData[26]) : nullptr;
}

ContainmentSlot* WorldObjectImpl::GetContainmentSlot(s32 index)
{
    return index >= 0 && index < s32(slots.size()) ? &slots[size_t(index)] : nullptr;
}

void WorldObjectImpl::DetachFromContainer()
{
    log.push_back("DetachFromContainer");
    if (WorldObjectImpl* holder = GetContainer()) {
        for (ContainmentSlot& slot : holder->slots)
            if (slot.heldId == mObjectId)
                slot.heldId = 0;
    } else if (mModule && mModule->GetTileObjectId(GetTileLocation()) == mObjectId) {
        mModule->SetTileObjectId(GetTileLocation(), 0);
    }
    mData[26] = 0;
    mData[14] = -1;
}

s16 WorldObjectImpl::PlaceAtFineCoords(const s16* fine, s32 level)
{
    // The object stands where it was placed (the real one checks the room and the tile map first).
    if (fine && fine != mFine) {
        mFine[0] = fine[0];
        mFine[1] = fine[1];
    }
    mLevel = level;
    return placeRoom;
}

u32 WorldObjectImpl::TestTypeResource(s32 value) const
{
    return value >= 0 && value < 32 && (typeResourceBits & (1u << value)) != 0 ? 1 : 0;
}

s16 WorldObjectImpl::FindTree(const char* name) const
{
    auto found = trees.find(name);
    return found == trees.end() ? s16(-1) : found->second;
}

u32 WorldObjectImpl::RunTreeImmediate(s16 tree, const s16 arguments[4])
{
    treeRuns.emplace_back(tree, arguments[0]);
    return 1;
}

void WorldObjectImpl::RunEntry(s32 entry, s32, s32) { log.push_back("RunEntry " + std::to_string(entry)); }

u32 WorldObjectImpl::TickTree(u32 tickCounter)
{
    ticks.push_back(tickCounter);
    if (onTick)
        return onTick(*this, tickCounter);
    return GetFrameCount() > 0 || !IsIdle() ? u32(RunTick(tickCounter)) : 1;
}

s64 WorldObjectImpl::ExecutePrimitive(StackFrame* frame, s16 opcode, const s16 operands[4])
{
    primitivesRun.push_back(opcode);
    return onPrimitive ? onPrimitive(*this, frame, opcode, operands) : kResultTrue;
}

void WorldObjectImpl::ReportTreeError(s16)
{
    ++treeErrorReports;
    TreeErrors::ReportTreeError(*this);
}

void WorldObjectImpl::ReportTreeAssert()
{
    ++treeAssertReports;
    TreeErrors::ReportTreeAssert(*this, *this);
}

void WorldObjectImpl::GetDisplayName(FixedString& out) const { out.Clear(); }

void WorldObjectImpl::GetDebugName(FixedString& out) const
{
    if (!debugName.empty()) {
        out.Assign(debugName.c_str());
        return;
    }
    out.Assign("object ");
    out.AppendInt(mObjectId);
}

bool WorldObjectImpl::GetDebugNameOfObject(s16 id, FixedString& out) const
{
    ObjectModuleImpl* module = mModule ? mModule : gObjectModule;
    const WorldObjectImpl* other = module ? module->GetObjectById(id) : nullptr;
    if (!other)
        return false;
    other->GetDebugName(out);
    return true;
}

void WorldObjectImpl::Restart(s32 mode)
{
    restarts.push_back(mode);
    if (mode == 0)
        ResetToTree(mainTreeSource, mainTree);
}

void WorldObjectImpl::ControlReset() { log.push_back("ControlReset"); }

void WorldObjectImpl::ControlStart(u32 argument) { log.push_back("ControlStart " + std::to_string(argument)); }

void WorldObjectImpl::ControlStop(u32 argument) { log.push_back("ControlStop " + std::to_string(argument)); }

void WorldObjectImpl::ControlAfterLoad(u32 version, u32 flag)
{
    log.push_back("ControlAfterLoad " + std::to_string(version) + " " + std::to_string(flag));
}

void WorldObjectImpl::ControlBeforeSave() { log.push_back("ControlBeforeSave"); }

void WorldObjectImpl::FillDerivedFields() { log.push_back("FillDerivedFields"); }

void WorldObjectImpl::PrepareRemoval() { log.push_back("PrepareRemoval"); }

void WorldObjectImpl::StopInteractions() { log.push_back("StopInteractions"); }

void WorldObjectImpl::ForgetObject(s16 id) { forgotten.push_back(id); }

void WorldObjectImpl::DailyUpdate() { ++dailyUpdates; }

void WorldObjectImpl::RefreshAgainstRooms() { log.push_back("RefreshAgainstRooms"); }

// The stand-in record: fine position, level, data field 26, then `savedExtra` (save) or `loadedExtra`
// (load) further values, so that tests can make a record that reads short or long.
void WorldObjectImpl::Stream(Recon& stream, u32, u32 minimal)
{
    lastStreamMinimal = minimal;
    stream.StreamShorts(mFine, 2);
    u8 level = u8(mLevel);
    stream.StreamBytes(&level, 1);
    mLevel = level;
    stream.StreamShorts(&mData[26], 1);
    const u32 extra = stream.GetMode() == 0 ? loadedExtra : savedExtra;
    for (u32 i = 0; i < extra; ++i) {
        s16 value = s16(0x1111 * (i + 1));
        stream.StreamShorts(&value, 1);
    }
}

// ---- multi-tile parts ----------------------------------------------------------------------------------

MultiTileWorldObject::MultiTileWorldObject(ObjectType* type, WorldObjectImpl* lead, ObjectModuleImpl* module)
    : WorldObjectImpl(type, module), mLead(MultiTileFacetOf(lead))
{
    mPartFacet.owner = this;
    mPartFacet.iface = this;
    GetComponents().SetEntry(ObjectComponents::kMultiTile, &mPartFacet);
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
    return object ? static_cast<MultiTileWorldObject*>(object->GetComponents().Get(3)) : nullptr;
}
