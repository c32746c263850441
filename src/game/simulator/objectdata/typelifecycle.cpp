// The object database's types after load: user-defined person types made and removed, the graphics of each
// type kept loaded while objects use it, interaction tables loaded on demand, and the multi-tile group
// queries.
#include <cstring>
#include <vector>

#include "base/e_endian.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objectfunctiontable.h"
#include "simulator/objectdata/objectresourcefactory.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/quickdataresfile.h"
#include "simulator/objectdata/typeservices.h"

namespace {

// A new unique id may be 0 or one in use: CreateUserType asks again this many times in all.
constexpr u32 kUniqueIdAttempts = 8;
constexpr u32 kUserFlags = 0x00800000u | ObjectType::kFlagUserDefined;

} // namespace

PreparedData ObjectDatabase::GetNpcData() const { return PreparedData::Of(mCreateAKin); }

// ---- The table -----------------------------------------------------------------------------------------

bool ObjectDatabase::Unlink(ObjectType* type)
{
    if (!type)
        return false;
    // The low byte of the id picks the bucket, so id 0x1234 is searched in bucket 0x34. Walking
    // the links instead of the types lets one assignment take out the head or a later entry alike.
    for (ObjectType** link = &mBuckets[type->GetTypeId() & 0xFFu]; *link; link = &(*link)->mNext) {
        if (*link != type)
            continue;
        *link = type->mNext;
        type->mNext = nullptr;
        // Types that cached this one as their lead look for their lead again.
        for (ObjectType* other = GetNextType(nullptr); other; other = GetNextType(other))
            if (other->mGroupLead == type)
                other->mGroupLead = nullptr;
        // The type is out of the table but still exists; deleting it is left to the caller.
        return true;
    }
    return false;
}

// ---- User-defined types --------------------------------------------------------------------------------

ObjectType* ObjectDatabase::CreateUserDefinedType(u32 id, s16 resourceId)
{
    // `CreateUserType` relies on this null to try again with another id.
    if (id == 0 || FindMovingToFront(id))
        return nullptr;
    const u8* templateRecord = mTemplateDefinition ? mTemplateDefinition->GetRecord() : nullptr;
    if (!templateRecord)
        return nullptr;
    u8* record = new u8[Objd::kBytes];
    if (!record)
        return nullptr;
    // Fields other than the type id and the resource id keep the template's values; those two are
    // written big-endian, the record's own byte order.
    std::memcpy(record, templateRecord, Objd::kBytes);
    EBE::Write32(record + Objd::kTypeId, id);
    EBE::Write16(record + Objd::kResourceId, u16(resourceId));
    ObjectType* type = new ObjectType();
    if (!type) {
        delete[] record;
        return nullptr;
    }
    // The buffer must outlive this call: the attribute count is read from it further down.
    type->mDefinition.AdoptRecord(record);
    // Read before the type is linked: a count of 40 gives ordinal 40.
    type->mOrdinal = s32(GetTypeCount());
    type->mDatabase = this;
    type->mResFileRecord = GetResFileRecord(mTemplateIndex);
    type->mOwnIndex = mTemplateIndex;
    // Byte 52 of the record leads to the record of a second source, which `LoadTypeInteractions`
    // tries after the type's own. Index 0 is stored as -1, the same as when there is no record.
    const s32 semiGlobal =
        type->mResFileRecord ? GetResFileIndex(ResFileRecordAt(type->mResFileRecord + 52)) : -1;
    type->mSemiGlobalIndex = semiGlobal == 0 ? -1 : semiGlobal;
    type->mName = "UserDefined";
    type->mFileName = "template_person";
    // The mask drops bits 2 and 3 and everything above bit 15 before the user flags are added: of
    // 0x0001000D only 1 is kept.
    type->mFlags = kUserFlags | (type->mFlags & 0xFFF3u);
    type->mDialogIconTable = new DialogIconTable(type);
    ObjectDataObject* made = nullptr;
    // A factory that makes nothing does not stop the creation: the type is still linked and
    // returned.
    if (ObjectResourceFactory::Instance()->CreateFor(TreeSource::kInterfaceNumber,
                                                     ResourceKey{u32(type->mOwnIndex), 0}, &made)) {
        // Stored without `AddRef`, so the factory's reference becomes the type's.
        type->mTreeSource = static_cast<TreeSource*>(made);
        type->mTreeSource->Attach(type->mDialogIconTable, type);
    }
    const s16 attributes = Objd::Field16(record, Objd::kTypeAttributeCount);
    if (attributes != 0)
        mAttributeArrays.push_back(new ObjectAttributeArray(id, attributes));
    // Linking comes last, so that a walk of the table meets the type only with the fields above
    // filled in.
    ObjectType*& head = mBuckets[id & 0xFFu];
    type->mNext = head;
    head = type;
    return type;
}

ObjectType* ObjectDatabase::CreateUserType()
{
    const auto makeId = GetTypeServices().makeUniqueId;
    if (!makeId)
        return nullptr;
    // Stored in `mHighestUserId` only after success, so a failed call uses up no number: with 7 as
    // the highest, each call tries 8 until one succeeds.
    const s16 resourceId = s16(mHighestUserId + 1);
    ObjectType* type = nullptr;
    // A missing template also gives null, and then all attempts run before the call gives up.
    for (u32 attempt = 0; !type && attempt < kUniqueIdAttempts; ++attempt)
        type = CreateUserDefinedType(makeId(), resourceId);
    if (!type)
        return nullptr;
    mHighestUserId = resourceId;
    // The description is what `RemoveUserTypes` looks for when it picks types to delete, and it
    // keeps `FreeUnusedData` from unloading the type at a use count of 0.
    type->mDescription = new KinDescription();
    return type;
}

// The answer is 0 whether or not a type was deleted, so a caller learns nothing from it.
s32 ObjectDatabase::DeleteType(ObjectType* type)
{
    if (!type)
        return 0;
    // The record itself must be in the table: another record of the same id is not this type.
    bool present = false;
    for (ObjectType* t = mBuckets[type->GetTypeId() & 0xFFu]; t && !present; t = t->mNext)
        present = t == type;
    if (!present)
        return 0;
    FindMovingToFront(type->GetTypeId());
    // Sent while the type is still linked, so a listener can still find it by its id.
    MessageListener::Broadcast(kMsgTypeDeleted, type->GetTypeId());
    MessageListener::Broadcast(kMsgObjectDatabase, 0);
    // A listener may have removed the type meanwhile; only a record still in the table is destroyed.
    if (Unlink(type))
        delete type;
    return 0;
}

void ObjectDatabase::RemoveUserTypes()
{
    // Collected first and deleted afterwards, because `GetNextType` goes on from the type it is
    // given, which must still be in the table.
    std::vector<ObjectType*> users;
    // A user-defined type without a description matches neither branch and stays, such as one made
    // by calling `CreateUserDefinedType` directly.
    for (ObjectType* type = GetNextType(nullptr); type; type = GetNextType(type))
        if (type->mDescription && (type->mFlags & ObjectType::kFlagUserDefined))
            users.push_back(type);
        else if (type->mDescription) {
            // A type of the object data keeps its place; the description its record gave goes with the rest.
            delete type->mDescription;
            // The type lives on, so the pointer must not dangle. From here `FreeUnusedData` may
            // unload the type when nothing uses it.
            type->mDescription = nullptr;
        }
    for (ObjectType* type : users)
        if (Unlink(type))
            delete type;
}

// ---- Uses and graphics ---------------------------------------------------------------------------------

void ObjectDatabase::AddTypeUse(ObjectType* type)
{
    if (!type)
        return;
    // The use is counted even if the data is not there yet; later uses ask again until the type is
    // loaded.
    if (type->mLoadState != ObjectType::kLoaded && type->HasGraphicsRecord())
        RequestTypeLoad(type, 1);
    ++type->mUseCount;
}

void ObjectDatabase::ReleaseTypeUse(ObjectType* type)
{
    if (!type)
        return;
    // Only the step to exactly 0 unloads, so each call must match one `AddTypeUse`.
    if (--type->mUseCount == 0)
        UnloadTypeGraphics(type);
}

void ObjectDatabase::RequestTypeLoad(ObjectType* type, u32 flag)
{
    if (!type)
        return;
    // A non-zero `mLoadQueued` holds back a repeated request until `UnloadTypeGraphics` clears it.
    // Opening the file does not depend on it.
    if (type->mLoadQueued == 0)
        if (const auto request = GetTypeServices().requestCharacterData)
            request(type, flag);
    if (!type->mFile)
        OpenTypeFile(type);
}

s32 ObjectDatabase::LoadTypeGroup(ObjectType* type, u32 flag)
{
    // Null counts as loaded, so a caller has nothing to wait for.
    if (!type)
        return 1;
    if (type->HasGraphicsRecord()) {
        RequestTypeLoad(type, flag);
        return type->mLoadState == ObjectType::kLoaded ? 1 : 0;
    }
    // A type without graphics of its own answers for the members of its group in the same source.
    // With one member loaded and one pending the result is 0; with no member that has graphics it
    // is 1.
    const s16 group = type->mDefinition.Field16(Objd::kGroupId);
    s32 allLoaded = 1;
    for (ObjectType* other = GetNextType(nullptr); other; other = GetNextType(other)) {
        if (other->mDefinition.Field16(Objd::kGroupId) != group || !other->HasGraphicsRecord() ||
            other->mOwnIndex != type->mOwnIndex)
            continue;
        // The loop does not stop at the first member still pending, so that each one gets its
        // request in the same call.
        RequestTypeLoad(other, flag);
        if (other->mLoadState != ObjectType::kLoaded)
            allLoaded = 0;
    }
    return allLoaded;
}

void ObjectDatabase::UnloadTypeGraphics(ObjectType* type)
{
    if (!type)
        return;
    type->ReleaseInteractionTable();
    type->ReleaseCatalogStrings();
    type->ReleaseFunctionTable();
    if (type->mFile)
        CloseTypeFile(&type->mFile);
    // The mark is cleared even when no release service is set, so the next `RequestTypeLoad` asks
    // again.
    if (type->mLoadQueued != 0) {
        if (const auto release = GetTypeServices().releaseCharacterData)
            release(type, 1);
        type->mLoadQueued = 0;
    }
}

void ObjectDatabase::FreeUnusedData()
{
    // Unloading leaves the bucket chains alone, so the walk can go on from the type just unloaded.
    for (ObjectType* type = GetNextType(nullptr); type; type = GetNextType(type))
        if (type->mUseCount == 0 && !type->mDescription)
            UnloadTypeGraphics(type);
}

// Types in use are covered too, unlike in `FreeUnusedData`, but their files, character data and
// use counts stay as they are.
void ObjectDatabase::ReleaseTypeResources()
{
    ClearResFileCaches();
    for (ObjectType* type = GetNextType(nullptr); type; type = GetNextType(type)) {
        type->ReleaseTableViews();
        type->ReleaseInteractionTable();
        type->ReleaseFunctionTable();
    }
}

void ObjectDatabase::ReleaseTypeTables()
{
    for (ObjectType* type = GetNextType(nullptr); type; type = GetNextType(type))
        type->ReleaseTableViews();
}

// ---- Interaction tables --------------------------------------------------------------------------------

void ObjectDatabase::LoadTypeInteractions(ObjectType* type)
{
    if (!type)
        return;
    const s16 id = type->GetInteractionTableId();
    if (id == 0)
        return;
    ObjectDataObject* made = nullptr;
    if (!ObjectResourceFactory::Instance()->CreateForSource(InteractionTableView::kInterfaceNumber,
                                                            u32(type->mOwnIndex), &made))
        return;
    InteractionTableView* table = static_cast<InteractionTableView*>(made);
    // An id of -1 (no lead with an id of its own) is looked for as table 0xFFFF.
    if (table->Load(ResourceKey{u32(type->mOwnIndex), u16(id)})) {
        // A table the type already has is kept, and the new one is let go by the `Release` at the
        // end. When the new one is taken, `AddRef` and that `Release` leave the type holding one
        // reference.
        if (!type->mInteractionTable) {
            table->AddRef();
            type->mInteractionTable = table;
        }
    } else if (table->Load(ResourceKey{u32(type->mSemiGlobalIndex), u16(id)})) {
        // Reached only when the type's own source did not give the table; the same object is then
        // loaded from the semi-global source.
        if (!type->mInteractionTable) {
            table->AddRef();
            type->mInteractionTable = table;
            // Every view of a table shared through the semi-global source is made now and stays cached.
            for (s32 i = 0, n = s32(table->CountInteractions()); i < n; ++i)
                if (Interaction* interaction = table->GetInteraction(i))
                    for (u32 m = 0, motives = interaction->CountMotives(); m < motives; ++m)
                        interaction->GetMotive(m);
        }
    }
    table->Release();   // the factory's reference
}

// ---- Multi-tile groups ---------------------------------------------------------------------------------

template <class Visit> ObjectType* ObjectDatabase::FindInGroup(ObjectType* type, Visit visit) const
{
    // Group ids count only within one source, so group 5 of two sources is two groups. `visit`
    // runs only for members of the group, and the walk ends at its first true; the counter in
    // `GetGroupMember` depends on both.
    const s16 group = type->mDefinition.Field16(Objd::kGroupId);
    for (ObjectType* other = GetNextType(nullptr); other; other = GetNextType(other))
        if (other->mOwnIndex == type->mOwnIndex && other->mDefinition.Field16(Objd::kGroupId) == group &&
            visit(other))
            return other;
    return nullptr;
}

ObjectType* ObjectDatabase::GetGroupLead(ObjectType* type)
{
    // Group id 0 means the type belongs to no group, so it is its own lead.
    if (!type || type->mDefinition.Field16(Objd::kGroupId) == 0)
        return type;
    // Position -1 marks the lead; other members hold a packed tile position there. A group without
    // a lead answers the type itself, so only a null argument gives null.
    ObjectType* lead =
        FindInGroup(type, [](ObjectType* t) { return t->mDefinition.Field16(Objd::kGroupPosition) == -1; });
    return lead ? lead : type;
}

ObjectType* ObjectDatabase::FindGroupMemberAt(ObjectType* type, s32 x, s32 y, s32 level)
{
    if (!type || x < 0 || y < 0 || type->mDefinition.Field16(Objd::kGroupId) == 0)
        return nullptr;
    // Packs x into the high byte and y into the low one: x 1, y 2 gives 0x0102, or 258. Both must
    // stay below 256, since 256 packs like 0.
    const s16 position = s16(u16((x << 8) | (y & 0xFF)));
    return FindInGroup(type, [&](ObjectType* t) {
        return t->mDefinition.Field16(Objd::kGroupPosition) == position &&
               t->mDefinition.Field16(Objd::kGroupLevel) == level;
    });
}

ObjectType* ObjectDatabase::FindGroupAnchor(ObjectType* type)
{
    if (!type || type->mDefinition.Field16(Objd::kGroupId) == 0)
        return nullptr;
    ObjectType* anchor = FindInGroup(type, [](ObjectType* t) { return t->mDefinition.Field16(Objd::kAnchorMark) != 0; });
    // Without a marked member the tile at 0, 0 on level 0 serves as the anchor; the result is null
    // if that is absent too.
    return anchor ? anchor : FindGroupMemberAt(type, 0, 0, 0);
}

ObjectType* ObjectDatabase::GetGroupMember(ObjectType* type, s32 n)
{
    if (!type || n < 0 || type->mDefinition.Field16(Objd::kGroupId) == 0)
        return nullptr;
    // Counts the members passed so far, in table order. The position test must come before
    // `seen++`, so the lead takes no number: for n = 1 and the order lead, A, B, the lead leaves
    // the count at 0, A raises it to 1 and B is returned.
    s32 seen = 0;
    return FindInGroup(type, [&](ObjectType* t) {
        return t->mDefinition.Field16(Objd::kGroupPosition) != -1 && seen++ == n;
    });
}
