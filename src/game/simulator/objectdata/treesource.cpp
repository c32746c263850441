/*
 * Maps tree ids to resource files and finds, counts and names the trees in them. An id gives a
 * scope, the scope gives a file through the attached type or the global index, and FindTree binds
 * a tree object to that file and id. The two source kinds differ in where they look up counts,
 * positions and names: one opens a resource file for each call, the other takes a tree set by its
 * stored id. Both reduce their answer to a tree id and leave the binding to FindTree. Attach must
 * come first, since without a type only the global scope has a file.
 */
#include "simulator/objectdata/treesource.h"

#include <cstring>
#include <set>
#include <vector>

#include "base/e_endian.h"
#include "data/e_rquilltreeset.h"
#include "foundation/fixedstring.h"
#include "resource/e_resourcesets.h"
#include "simulator/objectdata/behaviortree.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectresourcefactory.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/quickdataresfile.h"

namespace {

u32                    sLiveCount = 0;
TreeSource::CacheHooks sCacheHooks;

// A tree name fits a 64-byte name field with its terminator; a longer one names no tree.
constexpr u32 kNameCapacity = 64;

// The scopes searched for a tree name, in order.
constexpr s32 kNameOrder[] = {TreeSource::kScopePrivate, TreeSource::kScopeSemiGlobal, TreeSource::kScopeGlobal};

ResFile* OpenDatabaseFile(s32 fileId)
{
    return gObjectDatabase ? gObjectDatabase->GetResFile(fileId) : nullptr;
}

// The database counts the opens of every file but its global one, which it hands out without a count.
void CloseDatabaseFile(ResFile* file)
{
    if (!gObjectDatabase || !file || file == gObjectDatabase->GetGlobalFile())
        return;
    // CloseTypeFile takes the address of a QuickDataResFile pointer, so the file is cast back and
    // handed over through a local variable.
    QuickDataResFile* opened = static_cast<QuickDataResFile*>(file);
    gObjectDatabase->CloseTypeFile(&opened);
}

IffTreeSource::FileService sFileService{&OpenDatabaseFile, &CloseDatabaseFile};

// The file of a scope from the tree-file service, given back when the holder goes.
class ScopeFile {
public:
    // A scope without a file has a negative id and never reaches the service. The holder is then
    // empty and must be tested before `->` is used.
    ScopeFile(const TreeSource& source, s32 scope)
        : mFile(source.FileOfScope(scope) >= 0 ? sFileService.open(source.FileOfScope(scope)) : nullptr)
    {
    }
    ~ScopeFile()
    {
        if (mFile)
            sFileService.close(mFile);
    }
    ScopeFile(const ScopeFile&) = delete;
    ScopeFile& operator=(const ScopeFile&) = delete;

    ResFile* operator->() const { return mFile; }
    explicit operator bool() const { return mFile != nullptr; }

    // The tree id of a resource the file handed out; 0 when there is none.
    s32 TreeIdOf(ResourceBlob* blob) const
    {
        s16 id = 0;
        // Going through u16 keeps an id above 32767 from turning negative: a stored -1 reads as
        // 65535.
        return blob && mFile->GetResourceId(blob, id) == kResFileOk ? s32(u16(id)) : 0;
    }

private:
    ResFile* mFile;
};

// A name of 63 characters fits with its terminator; one of 64 is refused rather than cut, since a
// cut name could match a different tree.
bool FitsName(const char* name) { return name && std::strlen(name) < kNameCapacity; }

} // namespace

// ---- Scopes, trees and stamps ---------------------------------------------------------------------------

s32 TreeSource::ScopeOfId(s32 treeId)
{
    if ((treeId & 0xFFFF) < 256)
        return 0;
    if (treeId >= 256 && treeId < 4096)
        return kScopeGlobal;
    if (treeId >= 4096 && treeId < 8192)
        return kScopePrivate;
    if (treeId >= 8192 && treeId <= kLastTreeId)
        return kScopeSemiGlobal;
    // Negative ids whose low 16 bits are 256 or more also end here, as -1 does.
    return 0;
}

s32 TreeSource::ScopeBase(s32 scope)
{
    switch (scope) {
    case kScopeGlobal:
        return 256;
    case kScopePrivate:
        return 4096;
    case kScopeSemiGlobal:
        return 8192;
    default:
        return 0;
    }
}

bool TreeSource::FindTree(TreeSource* source, s32 treeId, ResBehavTree** tree, bool acquire)
{
    if (!source || !tree)
        return false;
    // The file is settled before any tree object is made, so an id without a file leaves `*tree`
    // as the caller passed it.
    const s32 file = source->SourceForId(treeId);
    if (file < 0)
        return false;
    const ResourceKey key{u32(file), u16(treeId)};
    if (!*tree) {
        ObjectDataObject* made = nullptr;
        // The cast relies on having asked the factory for exactly this interface number.
        if (!ObjectResourceFactory::Instance()->CreateFor(ResBehavTree::kInterface, key, &made))
            return false;
        *tree = static_cast<ResBehavTree*>(made);
    }
    return acquire ? (*tree)->Bind(key) : (*tree)->BindAnew(key);
}

u32 TreeSource::TreeClosureStamp(TreeSource* source, s32 rootId)
{
    // The sum does not depend on the visiting order, so an id is queued only once: the work list stays
    // below the number of distinct opcodes however often the trees call each other.
    std::vector<s32> work{rootId};
    std::set<s32>    queued{rootId};
    // One tree object serves the whole walk: the first successful FindTree makes it and later ones
    // rebind it. Node pointers are therefore used only before the next FindTree, and one Release
    // at the end is enough.
    ResBehavTree*    tree = nullptr;
    u32              rootVersion = 0;
    u32              sum = 0;
    while (!work.empty()) {
        const s32 id = work.back();
        work.pop_back();
        // The object may exist even though the binding failed, so it is kept for the next id and
        // released after the loop.
        if (!FindTree(source, id, &tree, true))
            continue;
        const u32 version = tree->GetVersionByte();
        if (id == rootId)
            rootVersion = version;
        sum += version;
        const s32 count = tree->GetNodeCount();
        for (s32 n = 0; n < count; ++n) {
            const u8* node = tree->GetNode(n);
            if (!node)
                break;
            // A node starts with its opcode as a big-endian 16-bit number whose top bit is masked
            // off. Values up to 255 are primitives; larger ones are the ids of called trees.
            const s32 opcode = EBE::Read16(node) & 0x7FFF;
            if (opcode > 255 && queued.insert(opcode).second)
                work.push_back(opcode);
        }
    }
    if (tree)
        tree->Release();
    // A root of version 3 that calls trees of versions 2 and 5 gives 3 * 65536 + 10 = 196618. The
    // sum is not confined to the low 16 bits, so a large closure carries into the root's part.
    return rootVersion * 65536u + sum;
}

// ---- The source -----------------------------------------------------------------------------------------

TreeSource::TreeSource() : mOwner(nullptr), mType(nullptr), mAttached(false) {}

TreeSource::~TreeSource()
{
    // A source that was never attached was never counted, so it must neither lower the count nor
    // call the hook.
    if (!mAttached)
        return;
    --sLiveCount;
    if (sCacheHooks.detached)
        sCacheHooks.detached();
}

void TreeSource::Attach(DialogIconTable* owner, ObjectType* type)
{
    // Attaching again replaces the owner and type, although the count and the hook are left alone.
    mOwner = owner;
    mType = type;
    // A source counts once, however often it is attached.
    if (mAttached)
        return;
    mAttached = true;
    ++sLiveCount;
    if (sCacheHooks.attached)
        sCacheHooks.attached();
}

// Id 5000 lies in the private range, so it answers the type's own file index.
s32 TreeSource::SourceForId(s32 treeId) const { return FileOfScope(ScopeOfId(treeId)); }

s32 TreeSource::GetPrivateFileId() const { return mType ? mType->GetOwnIndex() : kNoFile; }

s32 TreeSource::GetSemiGlobalFileId() const { return mType ? mType->GetSemiGlobalIndex() : kNoFile; }

s32 TreeSource::GetGlobalFileId() { return GetGlobalResFileIndex(); }

s32 TreeSource::FileOfScope(s32 scope) const
{
    switch (scope) {
    case kScopeGlobal:
        return GetGlobalFileId();
    case kScopePrivate:
        return GetPrivateFileId();
    case kScopeSemiGlobal:
        return GetSemiGlobalFileId();
    default:
        return kNoFile;
    }
}

void TreeSource::SetCacheHooks(const CacheHooks& hooks) { sCacheHooks = hooks; }

u32 TreeSource::GetLiveCount() { return sLiveCount; }

// ---- Kind 1: 'BHAV' resources of the resource files ------------------------------------------------------

IffTreeSource::FileService IffTreeSource::DefaultFileService()
{
    FileService service;
    service.open = &OpenDatabaseFile;
    service.close = &CloseDatabaseFile;
    return service;
}

void IffTreeSource::SetFileService(const FileService& service)
{
    // The two functions work as a pair, so if either is null both defaults are used; mixing them
    // could close a file through a service that did not open it.
    sFileService = service.open && service.close ? service : DefaultFileService();
}

s32 IffTreeSource::GetTreeCount(s32 scope)
{
    ScopeFile file(*this, scope);
    return file ? s32(file->CountResources(kTreeType)) : 0;
}

bool IffTreeSource::GetTreeByIndex(s32 index, s32 scope, ResBehavTree** tree)
{
    s32 id = 0;
    {
        // The inner block gives the file back before FindTree runs; only the id is carried out of
        // it.
        ScopeFile file(*this, scope);
        if (file)
            id = file.TreeIdOf(file->GetResourceAt(kTreeType, index, nullptr));
    }
    return id != 0 && FindTree(this, id, tree, true);
}

s32 IffTreeSource::FindTreeIdByName(const char* name)
{
    if (!FitsName(name))
        return 0;
    char buffer[kNameCapacity];
    FixedString text(buffer, s32(kNameCapacity));
    text.Assign(name);
    // The first scope with a match wins, so a private tree hides a global one of the same name.
    for (s32 scope : kNameOrder) {
        ScopeFile file(*this, scope);
        const s32 id = file ? file.TreeIdOf(file->FindResourceByName(kTreeType, text, nullptr)) : 0;
        if (id != 0)
            return id;
    }
    return 0;
}

// ---- Kind 3: behaviour-tree sets -------------------------------------------------------------------------

namespace {

// A set taken by id for the length of one call: resident or cached it is answered at once, purged it is
// read again.
class TakenSet {
public:
    // The resource is kept apart from the cast result: if it is no tree set, the holder tests
    // false but still releases the reference it took.
    explicit TakenSet(u32 id) : mResource(id ? gQuillTreeSetSet.GetAndWait(id) : nullptr)
    {
        mSet = EStorableCast<ERQuillTreeSet>(mResource);
    }
    ~TakenSet()
    {
        if (mResource)
            mResource->Release();
    }
    TakenSet(const TakenSet&) = delete;
    TakenSet& operator=(const TakenSet&) = delete;

    const ERQuillTreeSet* operator->() const { return mSet; }
    explicit operator bool() const { return mSet != nullptr; }

private:
    EResource*      mResource;
    ERQuillTreeSet* mSet;
};

} // namespace

TreeSetSource::TreeSetSource() : mSetIds{0, 0, 0} {}

TreeSetSource::~TreeSetSource() { ReleaseSets(); }

void TreeSetSource::ReleaseSets()
{
    for (u32& id : mSetIds) {
        if (id)
            gQuillTreeSetSet.ReleaseById(id);
        // Zeroing the id makes a repeated call harmless and keeps a reference from being released
        // twice.
        id = 0;
    }
}

void TreeSetSource::Attach(DialogIconTable* owner, ObjectType* type)
{
    // The old references go back while their ids are still known. The base Attach must then run
    // before the loop, because FileOfScope reads the type it stores.
    ReleaseSets();
    TreeSource::Attach(owner, type);
    for (s32 scope = kScopeGlobal; scope <= kScopeSemiGlobal; ++scope) {
        const s32 file = FileOfScope(scope);
        const u32 nameId = file >= 0 ? GetTreeSetNameId(u32(file)) : 0;
        EResource* resource = nameId ? gQuillTreeSetSet.GetAndWait(nameId) : nullptr;
        // Slots are numbered from scope 1, so the private set of scope 2 lands in slot 1. A
        // resource that is no tree set is released at once and its slot stays 0.
        if (EStorableCast<ERQuillTreeSet>(resource))
            mSetIds[scope - 1] = nameId;   // the reference is kept
        else if (resource)
            resource->Release();
    }
}

u32 TreeSetSource::GetSetId(s32 scope) const
{
    return scope >= kScopeGlobal && scope <= kScopeSemiGlobal ? mSetIds[scope - 1] : 0;
}

s32 TreeSetSource::GetTreeCount(s32 scope)
{
    TakenSet set(GetSetId(scope));
    return set ? s32(set->GetTreeCount()) : 0;
}

bool TreeSetSource::GetTreeByIndex(s32 index, s32 scope, ResBehavTree** tree)
{
    u32 id = 0;
    {
        TakenSet set(GetSetId(scope));
        // The index is tested while still signed; a negative one would turn into a huge position
        // in the cast.
        id = set && index >= 1 ? set->GetTreeByIndex(u32(index)) : 0;
    }
    return id != 0 && FindTree(this, s32(id), tree, true);
}

s32 TreeSetSource::FindTreeIdByName(const char* name)
{
    // The sets hold their names in lower case.
    if (!FitsName(name))
        return 0;
    char lower[kNameCapacity];
    FixedString text(lower, s32(kNameCapacity));
    text.Assign(name);
    text.ToLower();
    for (s32 scope : kNameOrder) {
        TakenSet set(GetSetId(scope));
        // `text` writes into `lower`, so the buffer already holds the lower-case name. Id 0 means
        // no match and sends the search on to the next scope.
        if (const u32 id = set ? set->FindTreeIdByName(lower) : 0)
            return s32(id);
    }
    return 0;
}
