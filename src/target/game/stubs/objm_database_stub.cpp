// Stand-in type index, type references and group queries of the object database (see
// stubs/objm_database_stub.h and simulator/objectdata/objectdatabase.h).
#include "stubs/objm_database_stub.h"

#include "simulator/core/recon.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"

std::vector<u32> gTypeRefTable{0};
u32 gFreeUnusedDataCalls = 0;

namespace {
constexpr u32 kPlaceholderTypeId = 0x3C08965F;

// Members of a type's group: the same own source and the same nonzero group id, in table order.
template <typename Visit> void ForEachGroupMember(const ObjectDatabase& database, const ObjectType* type, Visit visit)
{
    const s16 group = type->GetDefinition().Field16(Objd::kGroupId);
    for (ObjectType* other = database.GetNextType(nullptr); other; other = database.GetNextType(other))
        if (other->GetOwnIndex() == type->GetOwnIndex() && other->GetDefinition().Field16(Objd::kGroupId) == group)
            if (!visit(other))
                return;
}
} // namespace

ObjectType* ObjectDatabase::FindGroupAnchor(const ObjectType* type)
{
    if (!type || type->GetDefinition().Field16(Objd::kGroupId) == 0)
        return nullptr;
    ObjectType* anchor = nullptr;
    ForEachGroupMember(*this, type, [&](ObjectType* member) {
        if (member->GetDefinition().Field16(Objd::kAnchorMark) != 0)
            anchor = member;
        return anchor == nullptr;
    });
    if (anchor)
        return anchor;
    // The member at group position (0, 0) on level 0.
    ForEachGroupMember(*this, type, [&](ObjectType* member) {
        if (member->GetDefinition().Field16(Objd::kGroupPosition) == 0 &&
            member->GetDefinition().Field16(Objd::kGroupLevel) == 0)
            anchor = member;
        return anchor == nullptr;
    });
    return anchor;
}

ObjectType* ObjectDatabase::GetGroupMember(const ObjectType* type, s32 n)
{
    if (!type || type->GetDefinition().Field16(Objd::kGroupId) == 0 || n < 0)
        return nullptr;
    ObjectType* found = nullptr;
    s32 seen = 0;
    ForEachGroupMember(*this, type, [&](ObjectType* member) {
        if (member->GetDefinition().Field16(Objd::kGroupPosition) != -1 && seen++ == n)
            found = member;
        return found == nullptr;
    });
    return found;
}

void ObjectDatabase::FreeUnusedData() { ++gFreeUnusedDataCalls; }

s32 ObjectDatabase::PrepareForModuleLoad(ResFile&) { return 0; }

s32 ObjectDatabase::SaveTypeIndex(ResFile&)
{
    gTypeRefTable.assign(1, 0);
    return 0;
}

void ObjectDatabase::StreamTypeRef(ObjectType*& type, Recon& stream, u32 compact, u32 version)
{
    if (version >= 47 && compact != 0) {
        s16 index = 0;
        if (stream.GetMode() != Recon::kLoad && type) {
            const u32 id = type->GetTypeId();
            size_t at = 1;
            while (at < gTypeRefTable.size() && gTypeRefTable[at] != id)
                ++at;
            if (at == gTypeRefTable.size())
                gTypeRefTable.push_back(id);
            index = s16(at);
        }
        stream.StreamShorts(&index, 1);
        if (stream.GetMode() == Recon::kLoad) {
            type = index >= 0 && size_t(index) < gTypeRefTable.size() ? FindTypeById(gTypeRefTable[size_t(index)])
                                                                       : nullptr;
            if (!type)
                type = FindTypeById(kPlaceholderTypeId);
        }
        return;
    }
    u32 id = stream.GetMode() != Recon::kLoad && type ? type->GetTypeId() : 0;
    stream.StreamWords(&id, 1);
    if (stream.GetMode() == Recon::kLoad)
        type = FindTypeById(id);
}
