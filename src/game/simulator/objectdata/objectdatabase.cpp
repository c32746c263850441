/*
 * Builds the table of object types from prepared quick data and answers lookups on it until it is
 * unloaded. Init runs LoadDatabase, which takes the quick data and calls LoadTypes; that opens
 * each source through FindOrOpen and hands each usable definition to AddType, which links a new
 * type into its bucket. Types, open files and lookup results hold addresses inside the quick data
 * image, so Unload destroys the types before it releases the image. Files are shared by count:
 * FindOrOpen adds a reference and CloseTypeFile gives one back.
 */
#include "simulator/objectdata/objectdatabase.h"

#include "description/kinparts.h"

#include <string>

#include "base/e_endian.h"
#include "data/e_quickdata.h"
#include "data/e_rquilltreeset.h"
#include "description/kinparts.h"
#include "foundation/refstring.h"
#include "resource/e_resourcesets.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objectfunctiontable.h"
#include "simulator/objectdata/objectresourcefactory.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/quickdataresfile.h"
#include "simulator/objectdata/stringtable.h"
#include "simulator/objectdata/typemapset.h"
#include "text/e_crc.h"
#include "text/e_log.h"
#include "sdk_os.h"

ObjectDatabase* gObjectDatabase = nullptr;
ObjectDatabase::Hooks ObjectDatabase::sHooks;

namespace {

// Set by LoadTypes and put back to -1 by Unload; it lives outside the class so that
// GetGlobalResFileIndex can answer without a database.
s32 gGlobalResFileIndex = -1;

// The timing marks of a load: the time since the previous mark and the engine's time.
class LoadTimer {
public:
    LoadTimer() : mLast(Now()) {}
    // The format must take exactly two floating-point values, first the time since the last mark
    // and then the current time, both in seconds.
    void Mark(const char* format)
    {
        // The clock is read once, so the time printed is also the start of the next interval and
        // no time falls between two marks.
        const f32 now = Now();
        ELog(format, double(now - mLast), double(now));
        mLast = now;
    }

private:
    static f32 Now() { return f32(OSTicksToMilliseconds(OSGetTime())) / 1000.0f; }
    f32 mLast;
};

// Releases every reference of a resource of a set; it stays cached on the purge list.
void UnloadAllReferences(EResourceSet& set, u32 id)
{
    // The id is looked up again after every Unload, so the loop does not read a pointer that the
    // call may have made stale. It ends when the resource is gone from the set or its count is 0.
    for (EResource* resource = set.FindById(id); resource && resource->GetRefCount() != 0;
         resource = set.FindById(id))
        set.Unload(id, true);
}

// The caller owns the reference that comes back and must release it, as Unload does. A resource of
// another type is released here and gives null, so a wrong type looks the same as a missing
// resource.
ERQuickData* TakeQuickData(const char* name)
{
    EResource* resource = gQuickDataSet.GetAndWait(ECrc32::OfIdentifier(name));
    ERQuickData* data = EStorableCast<ERQuickData>(resource);
    if (!data && resource)
        resource->Release();
    return data;
}

} // namespace

// Returns a new string built from big-endian 16-bit units; the length counts units, not bytes, so
// unit i is read at byte 2 * i.
RefWString* ObjectDatabase::NpcNameString(const u8* npcRecord) const
{
    // The record's name field is a text reference: the address of a word that holds the text's address.
    const PreparedData npcs = PreparedData::Of(mCreateAKin);
    // Two steps lead to the text: the field gives the address of a 4-byte word, and that word
    // gives the address of the characters. Either step may fail, which ends in null.
    const u8* reference = npcs.Follow(npcRecord + kNpcNameField, 4);
    u32 length = 0;
    const u8* units = reference ? npcs.WideText(npcs.Word(reference), &length) : nullptr;
    if (!units)
        return nullptr;
    std::u16string text(length, u'\0');
    for (u32 i = 0; i < length; ++i)
        text[i] = char16_t(EBE::Read16(units + 2 * u64(i)));
    return new RefWString(text.data(), length);
}

s32 GetGlobalResFileIndex() { return gGlobalResFileIndex; }

// The bucket heads must start as null, because every walk along a chain stops only at a null link.
ObjectDatabase::ObjectDatabase()
    : mGlobalFile(nullptr), mBasePath(mBasePathBuffer, kPathCapacity), mSkipFlag(1), mBuckets{}, mObjects(nullptr),
      mCreateAKin(nullptr), mKinParts(nullptr), mTemplateIndex(-1), mTemplateDefinition(nullptr), mHighestUserId(0), mLoaded(0),
      mResFileElement(nullptr), mResFileRecords(nullptr), mResFileCount(0), mResFileRecordBytes(0),
      mNpcElement(nullptr)
{
}

ObjectDatabase::~ObjectDatabase()
{
    Unload();
    // Unload only detaches the template definition from its record and keeps the object for a
    // later load, so its one reference is given up here.
    if (mTemplateDefinition)
        mTemplateDefinition->Release();
    mTemplateDefinition = nullptr;
}

ObjectDatabase* ObjectDatabase::Create() { return new ObjectDatabase(); }

void ObjectDatabase::Destroy(ObjectDatabase* database) { delete database; }

u32 ObjectDatabase::HandleMessage(u32, u32) { return 1; }

// ---- Loading -------------------------------------------------------------------------------------------

s32 ObjectDatabase::Init(const char* basePath, u32 skipFlag)
{
    mFiles.clear();
    // Must be set before LoadDatabase, because AddType reads it to decide whether marked
    // definitions are left out.
    mSkipFlag = skipFlag;
    mBasePath.Assign(basePath);
    // Rewrites the stored copy only: "a/b" becomes "a\b", and the caller's string is not touched.
    for (char* c = mBasePath.Data(); *c; ++c)
        if (*c == '/')
            *c = '\\';
    if (sHooks.loadCareerTables)
        sHooks.loadCareerTables("gamedata/objects/", -1);
    LoadDatabase();
    // Comes after LoadDatabase because these tables belong to the global source, whose index is
    // only known once LoadTypes has run.
    AnimationIdTable::Init();
    // Set before the broadcast, so a listener that asks IsLoaded while handling the message gets
    // 1. It is also 1 when no types were found.
    mLoaded = 1;
    MessageListener::Broadcast(kMsgObjectDatabase, 0);
    return 1;
}

const u8* ObjectDatabase::ResFileRecordAt(const u8* word) const
{
    // Following the address is not enough: the target must also be the exact start of a "ResFile"
    // record, or the result is null.
    const u8* record = mPrepared.Follow(word, kResFileBytes);
    return GetResFileIndex(record) >= 0 ? record : nullptr;
}

s32 ObjectDatabase::GetResFileIndex(const u8* record) const
{
    if (!record || !mResFileRecords || record < mResFileRecords)
        return -1;
    // With 72-byte records, offset 144 gives index 2, while offset 150 falls inside a record and
    // gives -1. The division cannot be by zero, since LoadTypes sets mResFileRecords only together
    // with a record size of at least 72.
    const u64 offset = u64(record - mResFileRecords);
    if (offset % mResFileRecordBytes != 0 || offset / mResFileRecordBytes >= mResFileCount)
        return -1;
    return s32(offset / mResFileRecordBytes);
}

const char* ObjectDatabase::RecordName(const u8* element, u32 index) const
{
    // The word at offset 8 of an element is the address of its name table, one 4-byte text address
    // per record. For index 2 the table must hold 12 bytes, and the word is read at offset 8; the
    // 64-bit sum cannot wrap.
    const u8* names = element ? mPrepared.Resolve(mPrepared.Word(element + 8), (u64(index) + 1) * 4) : nullptr;
    return names ? mPrepared.Text(mPrepared.Word(names + 4 * u64(index))) : nullptr;
}

void ObjectDatabase::LoadDatabase()
{
    LoadTimer timer;
    timer.Mark("\n@!! --> LoadDatabase starting - Delta %f, Time %f\n");
    gQuillTreeSetSet.LoadAll();
    timer.Mark("\n@!! --> LoadDatabase before AddRef of KinsObjects Quickdata - Delta %f, Time %f\n");
    mObjects = TakeQuickData("KinsObjects");
    // Must be in place before LoadTypes, which resolves every address of the image through it.
    mPrepared = PreparedData::Of(mObjects);
    timer.Mark("\n@!! --> LoadDatabase after AddRef of KinsObjects Quickdata - Delta %f, Time %f\n");
    timer.Mark("\n@!! --> LoadDatabase before AddRef of CAK Quickdata - Delta %f, Time %f\n");
    mCreateAKin = TakeQuickData("CreateAKin");
    timer.Mark("\n@!! --> LoadDatabase after AddRef of CAK Quickdata - Delta %f, Time %f\n");
    // The body-parts catalogue reads the create-a-character quick data in place whenever a description is
    // dressed or checked: the database keeps it resident while it lives.
    mKinParts = gQuickDataSet.GetAndWait(KinParts::kQuickDataId);
    timer.Mark("\n@!! --> LoadDatabase before create selectors - Delta %f, Time %f\n");
    LoadTypes();
    timer.Mark("\n@!! --> LoadDatabase after create selectors - Delta %f, Time %f\n");
    // The tree sets stay cached in their set until a heap purge needs the memory.
    for (u32 i = 0, n = gQuillTreeSetSet.IndexCount(); i < n; ++i)
        UnloadAllReferences(gQuillTreeSetSet, gQuillTreeSetSet.IndexId(i));
}

// Works in two stages: it first finds and checks the elements and the two special sources, then
// goes through the "ResFile" records and adds a type per definition. A failed check returns before
// the record table is stored, so the index functions keep answering -1 or null.
void ObjectDatabase::LoadTypes()
{
    // Every element and record the load needs is looked for first: data without them loads no types.
    EQuickElement resFiles;
    const u8* resFileElement = mObjects ? mObjects->FindElement("ResFile") : nullptr;
    const u8* globalElement = mObjects ? mObjects->FindElement("GlobalResFile") : nullptr;
    mNpcElement = mCreateAKin ? mCreateAKin->FindElement("Kin::NPC") : nullptr;
    // A record must have at least 72 bytes because fields up to offset 56 are read from it below.
    // Null data is accepted only with a count of 0, when the loop never runs.
    if (!resFileElement || !globalElement || !mNpcElement || !mObjects->GetElement(resFileElement, &resFiles) ||
        resFiles.recordSize < kResFileBytes || (!resFiles.data && resFiles.count != 0)) {
        ELog("ObjectDatabase: the object data lacks ResFile, GlobalResFile or Kin::NPC; no types loaded\n");
        mNpcElement = nullptr;
        return;
    }
    const u8* globalEntry = static_cast<const u8*>(mObjects->FindRecordInElement(globalElement, "global"));
    const u8* templateEntry = static_cast<const u8*>(mObjects->FindRecordInElement(globalElement, "templateperson"));
    if (!globalEntry || !templateEntry) {
        ELog("ObjectDatabase: GlobalResFile lacks global or templateperson; no types loaded\n");
        mNpcElement = nullptr;
        return;
    }
    // These four fields come before the calls to ResFileRecordAt, which checks its result against
    // them and would otherwise reject every record.
    mResFileElement = resFileElement;
    mResFileRecords = resFiles.data;
    mResFileCount = resFiles.count;
    mResFileRecordBytes = resFiles.recordSize;

    const u8* globalRecord = ResFileRecordAt(globalEntry);
    const u8* templateRecord = ResFileRecordAt(templateEntry);
    // This reference belongs to mGlobalFile alone; the loop below takes another one on the same
    // record.
    mGlobalFile = globalRecord ? FindOrOpen(globalRecord) : nullptr;
    gGlobalResFileIndex = GetResFileIndex(globalRecord);
    // Index 0 is stored as -1, the same value as for no record, though mGlobalFile stays open. The
    // template index follows the same rule.
    if (gGlobalResFileIndex == 0)
        gGlobalResFileIndex = -1;
    mTemplateIndex = GetResFileIndex(templateRecord);
    if (mTemplateIndex == 0)
        mTemplateIndex = -1;

    for (u32 i = 0; i < mResFileCount; ++i) {
        const u8* record = mResFileRecords + u64(i) * mResFileRecordBytes;
        const char* fileName = RecordName(resFileElement, i);
        if (!fileName)
            fileName = "?";
        // The result is not needed: the call puts the file in the cache with a reference that is
        // held until Unload. The types are added even when the open fails.
        FindOrOpen(record);
        // The word at offset 56 names the source's non-player character. Without a name or a
        // matching record npc is null, and the types get no name string from it.
        const char* npcName = mPrepared.Text(mPrepared.Word(record + 56));
        const u8* npc = npcName ? static_cast<const u8*>(mCreateAKin->FindRecordInElement(mNpcElement, npcName)) : nullptr;
        // The array at offset 4 holds addresses of definitions, not the definitions themselves, so
        // each entry is followed and checked for its full size.
        const PreparedArray definitions = mPrepared.FollowArray(record, 4);
        for (u32 d = 0; d < definitions.count; ++d) {
            const u8* definition = mPrepared.Follow(definitions.At(d), Objd::kBytes);
            if (!definition)
                continue;
            u32 index = 0;
            // A definition is named by the element it lies in: its position there picks the entry
            // in that element's name table. If that fails, the source's file name serves.
            const u8* owner = mObjects->FindElementByAddress(definition, &index);
            const char* name = owner ? RecordName(owner, index) : nullptr;
            AddType(definition, name ? name : fileName, fileName, record, Objd::Field16(definition, Objd::kResourceId),
                    npc);
            // Only the first definition of the template source becomes the template. The object
            // may still exist from an earlier load, and then just gets the new record.
            if (record == templateRecord && d == 0) {
                if (!mTemplateDefinition) {
                    mTemplateDefinition = new ObjectDefinition();
                    if (mTemplateDefinition)
                        mTemplateDefinition->AddRef();
                }
                if (mTemplateDefinition)
                    mTemplateDefinition->AttachRecord(definition);
            }
        }
    }
}

s32 ObjectDatabase::AddType(const u8* definition, const char* name, const char* fileName, const u8* resFileRecord,
                            s16 resourceId, const u8* npcRecord)
{
    // Both conditions are needed: a marked definition is still added when the skip flag is 0.
    if (Objd::Field16(definition, Objd::kSkipValue) != 0 && mSkipFlag)
        return 0;
    ObjectType* type = new ObjectType();
    if (!type)
        return 0;
    type->mDefinition.ShareRecord(definition);
    // Counted before the type is linked below, so the first type gets 0 and the tenth 9.
    type->mOrdinal = s32(GetTypeCount());
    type->mDatabase = this;
    type->mResFileRecord = resFileRecord;
    type->mNpcRecord = npcRecord;
    if (npcRecord)
        type->mNameString = NpcNameString(npcRecord);
    type->mOwnIndex = GetResFileIndex(resFileRecord);
    // The word at offset 52 names the semi-global source; -1 means there is none.
    type->mSemiGlobalIndex = resFileRecord ? GetResFileIndex(ResFileRecordAt(resFileRecord + 52)) : -1;
    type->mName = name;
    type->mFileName = fileName;
    // The resource id takes the upper 16 bits and the lower 16 start clear: id 0x0080 gives
    // 0x00800000.
    type->mFlags = u32(u16(resourceId)) << 16;
    // Made before the tree source, because Attach is given this table.
    type->mDialogIconTable = new DialogIconTable(type);
    ObjectDataObject* made = nullptr;
    if (ObjectResourceFactory::Instance()->CreateFor(TreeSource::kInterfaceNumber,
                                                     ResourceKey{u32(type->mOwnIndex), 0}, &made)) {
        type->mTreeSource = static_cast<TreeSource*>(made);
        type->mTreeSource->Attach(type->mDialogIconTable, type);
    }
    const s16 attributes = Objd::Field16(definition, Objd::kTypeAttributeCount);
    // The array is owned by the database rather than the type; it is found again by type id and
    // freed in Unload.
    if (attributes != 0)
        mAttributeArrays.push_back(new ObjectAttributeArray(type->GetTypeId(), attributes));
    // The low byte of the id picks the bucket: 0x7FD96B54 goes to bucket 0x54. New types go to the
    // front, so of two types with one id the later is found first.
    ObjectType*& head = mBuckets[type->GetTypeId() & 0xFFu];
    type->mNext = head;
    head = type;
    return 1;
}

// ---- Unloading -----------------------------------------------------------------------------------------

void ObjectDatabase::Unload()
{
    // The caches' string tables and constants point into the image released below.
    ClearResFileCaches();
    AnimationIdTable::Shutdown();
    if (sHooks.unloadCareers)
        sHooks.unloadCareers();
    // In table order, each type unlinked before it is destroyed.
    for (ObjectType*& head : mBuckets) {
        while (ObjectType* type = head) {
            head = type->mNext;
            // Gives back the type's reference while the type still exists; the file itself is
            // closed only if that was the last one.
            if (type->mFile)
                CloseTypeFile(&type->mFile);
            delete type;
        }
    }
    if (mGlobalFile)
        CloseTypeFile(&mGlobalFile);
    mBasePath.Clear();
    // The image can go only now, since the types destroyed above kept addresses of records and
    // names inside it.
    if (mObjects)
        mObjects->Release();
    if (mCreateAKin)
        mCreateAKin->Release();
    if (mKinParts)
        mKinParts->Release();
    mObjects = nullptr;
    mCreateAKin = nullptr;
    mKinParts = nullptr;
    // Entries left here still have references, such as those LoadTypes took for every source, so
    // they are closed and deleted whatever their count.
    for (auto& entry : mFiles) {
        if (entry.second.file->IsOpen())
            entry.second.file->Close();
        delete entry.second.file;
    }
    mFiles.clear();
    for (ObjectAttributeArray* array : mAttributeArrays)
        delete array;
    mAttributeArrays.clear();
    // The template's record was part of the released image, so the object is left empty until
    // LoadTypes attaches a new one.
    if (mTemplateDefinition)
        mTemplateDefinition->AttachRecord(nullptr);
    mPrepared = PreparedData();
    mResFileElement = nullptr;
    mResFileRecords = nullptr;
    mResFileCount = 0;
    mResFileRecordBytes = 0;
    mNpcElement = nullptr;
    mTemplateIndex = -1;
    gGlobalResFileIndex = -1;
    mLoaded = 0;
    // Sent last, so listeners find the table empty and IsLoaded at 0.
    MessageListener::Broadcast(kMsgObjectDatabase, 0);
}

// ---- Resource files ------------------------------------------------------------------------------------

QuickDataResFile* ObjectDatabase::FindOrOpen(const u8* record)
{
    // The address of the record is the key, so all types of one source share one file. Each
    // successful call adds a reference that CloseTypeFile must give back.
    auto found = mFiles.find(record);
    if (found != mFiles.end()) {
        ++found->second.count;
        return found->second.file;
    }
    QuickDataResFile* file = new QuickDataResFile();
    if (!file)
        return nullptr;
    file->SetRecord(record);
    char none[1];
    // Any nonzero code is a failure. Nothing enters the cache then, so the next call for this
    // record tries to open it again.
    if (file->OpenWithFlags(FixedString(none, 1), 0) != 0) {
        delete file;
        return nullptr;
    }
    mFiles[record] = {file, 1};
    return file;
}

QuickDataResFile* ObjectDatabase::GetResFile(s32 index)
{
    if (index == -1)
        return nullptr;
    // The global file comes back without a new reference, while the last line of this method adds
    // one for any other index.
    if (index == gGlobalResFileIndex && mGlobalFile)
        return mGlobalFile;
    // An index at or beyond the record count names no record.
    if (index < 0 || u32(index) >= mResFileCount)
        return nullptr;
    return FindOrOpen(mResFileRecords + u64(index) * mResFileRecordBytes);
}

const u8* ObjectDatabase::GetResFileRecord(s32 index)
{
    if (index < 0 || u32(index) >= mResFileCount)
        return nullptr;
    return mResFileRecords + u64(index) * mResFileRecordBytes;
}

u32 ObjectDatabase::GetFileReferences(const u8* record) const
{
    auto found = mFiles.find(record);
    return found == mFiles.end() ? 0 : found->second.count;
}

void ObjectDatabase::OpenTypeFile(ObjectType* type)
{
    // Takes one reference for the type, which Unload gives back through CloseTypeFile. A failed
    // open leaves mFile null.
    if (type)
        type->mFile = type->mResFileRecord ? FindOrOpen(type->mResFileRecord) : nullptr;
}

void ObjectDatabase::CloseTypeFile(QuickDataResFile** file)
{
    if (!file)
        return;
    // Callers hold only the file, not its record, so the map is searched by value. The caller's
    // pointer becomes null even when others keep the file open: a count of 2 drops to 1 and the
    // file stays, while 1 drops to 0 and it is closed and deleted.
    for (auto entry = mFiles.begin(); *file && entry != mFiles.end(); ++entry) {
        if (entry->second.file != *file)
            continue;
        if (--entry->second.count == 0) {
            if (entry->second.file->IsOpen())
                entry->second.file->Close();
            delete entry->second.file;
            mFiles.erase(entry);
        }
        // Also needed because the entry may just have been erased, after which the iterator must
        // not be advanced.
        break;
    }
    *file = nullptr;
}

// ---- Types ---------------------------------------------------------------------------------------------

u32 ObjectDatabase::GetTypeCount() const
{
    // Nothing stores the count, so each call walks all the chains.
    u32 count = 0;
    for (ObjectType* head : mBuckets)
        for (ObjectType* type = head; type; type = type->mNext)
            ++count;
    return count;
}

ObjectType* ObjectDatabase::GetNextType(const ObjectType* previous) const
{
    // The walk goes bucket by bucket and along each chain, starting from null. Do not call
    // FindTypeById between steps: with the chain A, B, C, looking up B after reaching it makes B,
    // A, C, and the next step returns A again.
    u32 bucket = 0;
    if (previous) {
        // The record itself is looked for, not the first with its id: two types of one id (nothing refuses
        // them) would otherwise send the walk back to the first one without end.
        bucket = previous->GetTypeId() & 0xFFu;
        const ObjectType* type = mBuckets[bucket];
        while (type && type != previous)
            type = type->mNext;
        // A previous type that is no longer linked ends the walk. It must still be a live object,
        // as its id was read above.
        if (!type)
            return nullptr;
        if (type->mNext)
            return type->mNext;
        ++bucket;
    }
    for (; bucket < kBuckets; ++bucket)
        if (mBuckets[bucket])
            return mBuckets[bucket];
    return nullptr;
}

ObjectType* ObjectDatabase::FindMovingToFront(u32 id)
{
    ObjectType*& head = mBuckets[id & 0xFFu];
    // Holds the address of the link that leads to the current type, so unlinking needs no separate
    // pointer to the one before.
    for (ObjectType** link = &head; *link; link = &(*link)->mNext) {
        ObjectType* type = *link;
        if (type->GetTypeId() != id)
            continue;
        // Finding C in A, B, C gives C, A, B. The old link must be redirected before mNext is
        // overwritten, or the rest of the chain would be lost.
        if (link != &head) {
            *link = type->mNext;
            type->mNext = head;
            head = type;
        }
        return type;
    }
    return nullptr;
}

ObjectType* ObjectDatabase::FindTypeById(u32 id) { return FindMovingToFront(id); }

ObjectType* ObjectDatabase::FindTypeByTreeSource(const TreeSource* treeSource) const
{
    for (ObjectType* type = GetNextType(nullptr); type; type = GetNextType(type))
        if (type->mTreeSource == treeSource)
            return type;
    return nullptr;
}

s32 ObjectDatabase::GetPersonSemiGlobalIndex() const
{
    // The first person type in walk order answers for all. The result is also -1 when that type
    // has no semi-global source.
    for (ObjectType* type = GetNextType(nullptr); type; type = GetNextType(type))
        if (type->IsPerson())
            return type->mSemiGlobalIndex;
    return -1;
}

u32 ObjectDatabase::GetGraphicsRecordId(u32 id)
{
    ObjectType* type = FindTypeById(id);
    if (!type || !type->mResFileRecord)
        return 0;
    // All definitions of the type's source are tried in order, not just the type's own, and the
    // first with a complete graphics record wins. The id is the last word of its 32 bytes, at
    // offset 28.
    const PreparedArray definitions = mPrepared.FollowArray(type->mResFileRecord, 4);
    for (u32 d = 0; d < definitions.count; ++d) {
        const u8* definition = mPrepared.Follow(definitions.At(d), Objd::kBytes);
        if (const u8* graphics = GetDefinitionExtension(definition, 32))
            return mPrepared.Word(graphics + 28);
    }
    return 0;
}

const u8* ObjectDatabase::GetDefinitionExtension(const u8* definition, u32 bytes) const
{
    return definition ? mPrepared.Resolve(EBE::Read32(definition + Objd::kGraphicsRecord), bytes) : nullptr;
}

ObjectAttributeArray* ObjectDatabase::FindAttributeArray(u32 typeId) const
{
    // Arrays are searched in the order they were added, so the first one for an id is returned.
    for (ObjectAttributeArray* array : mAttributeArrays)
        if (array->GetOwnerTypeId() == typeId)
            return array;
    return nullptr;
}

// ---- Caches and tuning records -------------------------------------------------------------------------

TypeMapSet* ObjectDatabase::GetResFileCache(s32 index)
{
    if (index == -1)
        return nullptr;
    auto found = mCaches.find(u32(index));
    if (found != mCaches.end())
        return found->second;
    // The cache belongs to mCaches, so callers must not delete it or keep the pointer past
    // ClearResFileCaches.
    TypeMapSet* cache = new TypeMapSet(u32(index));
    if (cache)
        mCaches[u32(index)] = cache;
    return cache;
}

void ObjectDatabase::ClearResFileCaches()
{
    for (auto& entry : mCaches)
        delete entry.second;
    mCaches.clear();
}

s32 ObjectDatabase::GetSetString(s32 index, FixedString& text, u32 setId, u32 n)
{
    // Cleared first, so every failure below leaves the text empty as well as returning 0.
    text.Clear();
    // GetStrings takes a 16-bit id, so larger ones are refused: 0x10005 would otherwise be cut to
    // 5 and read the wrong set.
    TypeMapSet* cache = setId <= 0xFFFFu ? GetResFileCache(index) : nullptr;
    const StringTable* strings = cache ? cache->GetStrings(u16(setId)) : nullptr;
    const char* string = strings ? strings->GetString(n) : nullptr;
    if (!string)
        return 0;
    text.Append(string);
    return 1;
}

const u8* ObjectDatabase::FindTuningRecord(const char* element, const char* id) const
{
    if (!mObjects)
        return nullptr;
    // The result points into the "KinsObjects" image, so it must not be used after Unload.
    return static_cast<const u8*>(mObjects->FindRecordInElement(mObjects->FindElement(element), id));
}

const u8* ObjectDatabase::GetRumbleData(const char* id) const { return FindTuningRecord("RumbleDataElement", id); }

const u8* ObjectDatabase::GetCameraBloomData(const char* id) const
{
    return FindTuningRecord("CameraBloomDataElement", id);
}

const u8* ObjectDatabase::GetCameraBlurData(const char* id) const
{
    return FindTuningRecord("CameraBlurDataElement", id);
}
