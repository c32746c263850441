// Resource sets: the named collection of one resource kind.
//
// There is one static set object per resource kind ("shaders", "textures", ...). A set knows which ids
// exist (its table in the disc index), which are resident (its resource table) and which resident ones
// nobody uses any more (its purge list). The set owns every resident resource; a caller owns references.
//
// Getting: every successful get gives the caller one reference (Get, GetAndWait, LookupAndRef); it is
// given back with Release / ReleaseById. A plain Get answers a resident resource, or queues a load with
// the Resource Loader and answers null (the reference of the load that completes later is the caller's,
// given back with ReleaseById). GetAndWait blocks until the loader has executed the request. Releasing an
// id whose load is still queued cancels one repetition of that load instead.
//
// Loads run on the Resource Loader thread: the set's Create constructs the resource, which reads its header
// and payload from the stream, and the loader enters it into the table with one reference. Any operation
// called on the loader thread itself runs at once, so readers may load their dependencies recursively.
//
// Caching: when the last reference goes in a set that keeps unused resources (KeepUnused), the resource
// stays in the table on the purge list, drops its dependencies, and is revived by the next get without a
// read; otherwise it is destroyed. Heap purge callbacks delete cached resources when memory runs short.
// While a cached resource's dependencies are taken again, a get of it (a dependency that leads back to it)
// finds nothing and loads nothing.
//
// Locks: the set is itself a recursive mutex under which every table and count change happens; its purge
// list's mutex is always taken after it. Resources are destroyed outside both.
//
// Init sizes the resource table by the set's name. A set that is named and marked initialised without Init
// (the game's "kindatas", which is fed through caller streams and never registered) keeps a table of
// capacity 0, which cannot grow: every insertion fails. Such a set sizes its table with
// GetTable().Reserve before it enters any resource.
#pragma once

#include "resource/e_resource.h"
#include "resource/e_resourcetable.h"
#include "sync/e_sync.h"
#include "text/e_string.h"

class EHeap;
class EStream;

// Told by GetAsync when it answers a resource, with the caller's cookie.
class EResourceListener {
public:
    virtual void OnResourceReady(EResource* resource, u32 cookie) = 0;

protected:
    virtual ~EResourceListener() = default;
};

class EResourceSet : public ERecursiveMutex {
public:
    static constexpr u32 kPurgeSomeCount = 3;
    static constexpr u32 kPurgeAllCount  = 0x7FFFFF;

    // `kindName` names the set before Init (EGetResourceSet finds it by that name); null for none.
    explicit EResourceSet(const char* kindName = nullptr);

    // Virtual slots of the set: 1 destructor, 2 Init, 3 Shutdown, 4 Get, 5 GetByName, 6 GetHeap,
    // 7 DefaultKeepUnused, 8 KeepUnused, 9 Create.
    ~EResourceSet() override;
    virtual void       Init(const char* name);          // name kept, not copied
    virtual void       Shutdown();
    virtual EResource* Get(u32 id);                      // Load (id, null, 0, false)
    virtual EResource* GetByName(const char* name);
    virtual EHeap*     GetHeap();                        // ResourceHeap
    virtual bool       DefaultKeepUnused() { return false; }
    virtual bool       KeepUnused(EResource*) { return DefaultKeepUnused(); }
    // Constructs one resource of the set's kind with the id, read from the stream standing at the
    // payload; reference count 1, or null.
    virtual EResource* Create(EStream* stream, u32 size, u32 id) = 0;

    // ---- Getting ----
    EResource* Load(u32 id, EStream* stream, u32 size, bool wait);
    EResource* GetAndWait(u32 id, EStream* stream = nullptr, u32 size = 0);
    EResource* GetAndWaitByName(const char* name);
    // Get for callers that go on without the resource: a resident one (or one loaded at once, on the loader
    // thread) is answered with a reference and the listener, when given, is told at once; otherwise the load
    // is queued as by Get and null answered. The listener is not told when a queued load completes: the
    // caller finds the resource with FindById (the load's reference is the caller's, given back with
    // ReleaseById).
    EResource* GetAsync(u32 id, EResourceListener* listener, u32 cookie);
    bool       LookupAndRef(u32 id, EResource** out);    // a reference on a resident resource, no load
    EResource* FindById(u32 id);                          // referenced resident resource, no reference added
    EResource* FindByName(const char* name);
    bool       IsLoaded(u32 id);                          // in the table, referenced or cached
    bool       IsLoadedByName(const char* name);
    bool       Preload(u32 id);                           // ends cached but unreferenced; IsLoaded after
    bool       PreloadByName(const char* name);
    void       LoadAll();                                 // every id of the index, by archive offset
    void       LoadAndUnloadAll();
    void       UnloadAll();

    // ---- Giving back ----
    void       AddRef(EResource* resource);
    void       Release(EResource* resource, bool allowKeep);
    void       ReleaseById(u32 id);
    void       ReleaseByName(const char* name);
    void       Unload(u32 id, bool allowKeep);
    void       UnloadByName(const char* name, bool allowKeep);

    // ---- Entering and removing ----
    void       AddResource(EResource* resource, u32 id);  // AddResourceEx (resource, id, false)
    void       AddResourceEx(EResource* resource, u32 id, bool fromLoader);
    void       RemoveFromTable(EResource* resource);

    // Reloading has no source in this system: these look the resource up and do nothing else.
    EStream*   GetReloadStream(u32 id);                   // null
    void       ReloadResource(EResource* resource);
    void       ReloadById(u32 id);
    void       ReloadByName(const char* name);

    // ---- Purge and memory ----
    u32        PurgeSome();                               // Purge (3) when the purge list is not empty
    bool       PurgeAll();
    u32        GetPurgeCount() const { return mPurgeList.Count(); }
    void*      Alloc(u32 size, u32 alignment);            // from GetHeap ()
    void       Free(void* block);                         // to GetHeap (); null ignored

    // ---- Index of the set: its table in the disc index, handed over by the loader (which checked that it
    // lies inside its file), big-endian words: u32 M, M ids ascending (unsigned), M pairs {archive offset,
    // size} ----
    u32        IndexCount() const;                        // M of the set's table, 0 without one
    u32        IndexId(u32 index) const;
    u32        IndexOffset(u32 index) const;
    u32        IndexSize(u32 index) const;
    void       SetIndexTable(const u8* table) { mIndexTable = table; }
    const u8*  GetIndexTable() const { return mIndexTable; }
    bool       FindIndexEntry(u32 id, u32* offset, u32* size) const;   // false without a table or the id
    u32        GetArchiveOffset(u32 id) const;            // 0 when absent
    u32        GetArchiveSize(u32 id) const;              // 0 when absent
    bool       Contains(u32 id) const;                    // listed with a size that is not 0

    // ---- Archive: "DATA/" + the first eight characters of the name + ".ARC", opened on first use and kept
    // open; every load of the set seeks in it ----
    void       BuildArchivePath();
    // The open archive stream, opening it first. While the drive reports an error the open is retried
    // every 10 ms (the disc monitor shows the disc-error screen meanwhile); when the drive is ready and the
    // archive cannot be opened (not on the disc, or unreadable), one log line, sArchiveUnavailable told, and
    // null.
    EStream*   OpenArchive();
    // Told of an archive the set needs that a ready drive cannot open (the set's name, the archive's path);
    // null by default, when the loads of the set simply yield nothing. A host program installs one to end a
    // run whose disc lacks an archive its index names.
    using ArchiveUnavailableHook = void (*)(const char* setName, const char* archivePath);
    static ArchiveUnavailableHook sArchiveUnavailable;
    void       CloseArchive();                            // closes the archive stream if open
    bool       IsArchiveOpen() const { return mArchive != nullptr; }
    // Reads archive bytes through the loader, waiting; the count delivered.
    u32        ReadArchiveBytes(void* buffer, u32 offset, u32 count);

    const char*            GetName() const { return mName; }
    const char*            GetKindName() const { return mKindName; }
    const EString&         GetArchivePath() const { return mArchivePath; }
    bool                   IsInitialised() const { return mInitialised != 0; }
    bool                   KeepsArchiveOpen() const { return mKeepArchiveOpen != 0; }
    const EResourceTable&  GetTable() const { return mTable; }
    EResourceTable&        GetTable() { return mTable; }       // change only under the set's lock
    EResourcePurgeList&    GetPurgeList() { return mPurgeList; }

    // Links of the Resource Loader's list of registered sets.
    EResourceSet* mPrevSet;
    EResourceSet* mNextSet;

    // Every set object constructed, newest first (static sets register before main runs).
    static EResourceSet* GetFirstSet();
    EResourceSet*        GetNextConstructed() const { return mNextConstructed; }

    EResourceSet(const EResourceSet&) = delete;
    EResourceSet& operator=(const EResourceSet&) = delete;

protected:
    const char*        mName;
    EString            mArchivePath;
    u32                mInitialised;
    const u8*          mIndexTable;
    EStream*           mArchive;
    u32                mKeepArchiveOpen;

private:
    friend class EResourcePurgeList;
    friend class EResourceTable;

    // The set's own lock is taken and given back with Lock and Unlock; the sync object's Release stays out of
    // reach beside the set's Release of a resource, so that the two are never confused.
    using ERecursiveMutex::Release;

    EResourcePurgeList mPurgeList;
    EResourceTable     mTable;
    const char*        mKindName;
    EResourceSet*      mNextConstructed;
};

// The set constructed with that kind name, or initialised with that name (exact comparison); null when
// none.
EResourceSet* EGetResourceSet(const char* name);
