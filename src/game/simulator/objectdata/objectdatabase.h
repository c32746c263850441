// The object database: the single owner of every object type of the game.
//
// Init reads the object types from the "KinsObjects" quick data: its element "ResFile" lists the sources
// (72-byte records, one per object file, named by the element's name table), "GlobalResFile" names the
// "global" and "templateperson" sources, and the "Kin::NPC" element of the "CreateAKin" quick data holds the
// non-player characters. Every definition of every source becomes an `ObjectType`, found by its 32-bit type
// id in 256 buckets (the id's low byte) whose chains move a found type to the front. Each source is opened
// once as a `QuickDataResFile` kept in a reference-counted cache keyed by its record. A missing element or
// record makes Init load nothing (no types) rather than fail; every count and address read from the image is
// checked by the `PreparedData` accessor layer. Init starts the animation id tables of the global source
// (`AnimationIdTable`) and Unload drops them. Message 220 is broadcast at the end of Init and of Unload.
//
// One database, reached through `gObjectDatabase`, which simulator start-up sets. Application thread only.
#pragma once

#include <map>
#include <vector>

#include "simulator/core/messagelistener.h"
#include "simulator/objectdata/prepareddata.h"
#include "foundation/fixedstring.h"

class EResource;
class ERQuickData;
struct KinDescription;
class Recon;
class ResFile;
class ObjectAttributeArray;
class ObjectDefinition;
class ObjectType;
class QuickDataResFile;
class RefWString;
class TreeSource;
class TypeMapSet;

class ObjectDatabase : public MessageListener {
public:
    static constexpr u32 kBuckets = 256;
    static constexpr u32 kResFileBytes = 72;
    static constexpr u32 kPathCapacity = 260;
    static constexpr u32 kFallbackPersonTypeId = 0x7FD96B54;
    static constexpr u32 kMissingTypeId = 0x3C08965F;          // what a reference to an absent type loads as
    static constexpr u32 kNpcNameField = 0;   // a "Kin::NPC" record's name: a text reference

    // Calls into the career manager, which is not always there: each is called only when set.
    struct Hooks {
        void (*loadCareerTables)(const char* path, s32 flag) = nullptr;
        void (*unloadCareers)() = nullptr;
    };
    static Hooks sHooks;

    // A user type's record in the neighbourhood file: chunk 'User', {u32 type id, description} at this version.
    static constexpr u32 kUserRecordVersion = 97;

    ObjectDatabase();
    ~ObjectDatabase() override;
    static ObjectDatabase* Create();
    static void            Destroy(ObjectDatabase* database);

    virtual s32         Init(const char* basePath, u32 skipFlag);
    virtual void        Unload();
    u32                 HandleMessage(u32 message, u32 argument) override;   // 1: every message, no action
    virtual const char* GetBasePath() const { return mBasePath.CStr(); }
    virtual s32         GetPersonSemiGlobalIndex() const;
    virtual QuickDataResFile* GetResFile(s32 index);     // null for -1 and outside the "ResFile" records
    virtual u32         GetTypeCount() const;
    virtual ObjectType* GetNextType(const ObjectType* previous) const;
    virtual ObjectType* FindTypeById(u32 id);
    virtual ObjectType* FindTypeByTreeSource(const TreeSource* treeSource) const;
    virtual u32         GetGraphicsRecordId(u32 id);
    virtual ObjectAttributeArray* FindAttributeArray(u32 typeId) const;
    virtual void        ClearResFileCaches();
    virtual ObjectType* GetFallbackPersonType() { return FindTypeById(kFallbackPersonTypeId); }
    virtual void        OpenTypeFile(ObjectType* type);
    virtual void        CloseTypeFile(QuickDataResFile** file);
    virtual ERQuickData* GetObjectsData() const { return mObjects; }
    virtual const u8*   GetRumbleData(const char* id) const;
    virtual const u8*   GetCameraBloomData(const char* id) const;
    virtual const u8*   GetCameraBlurData(const char* id) const;
    virtual TypeMapSet* GetResFileCache(s32 index);      // made empty on first request, gone at Unload; null for -1
    virtual s32         GetSetString(s32 index, FixedString& text, u32 setId, u32 n);
    virtual s32         AddType(const u8* definition, const char* name, const char* fileName, const u8* resFileRecord,
                                s16 resourceId, const u8* npcRecord);

    // ---- Types made and removed after load, their graphics, interaction tables and groups ----
    // A user-defined person type copied from the template definition; null for id 0 or an id in use.
    virtual ObjectType* CreateUserDefinedType(u32 id, s16 resourceId);
    virtual ObjectType* CreateUserType();                 // a new unique id and a new description; or null
    virtual s32         DeleteType(ObjectType* type);     // 0; broadcasts 255 (its id) and 220 when present
    virtual void        RemoveUserTypes();                // user types with a description; the object data's drop theirs
    virtual void        AddTypeUse(ObjectType* type);
    virtual void        ReleaseTypeUse(ObjectType* type); // the last use unloads the graphics
    virtual void        RequestTypeLoad(ObjectType* type, u32 flag);
    virtual s32         LoadTypeGroup(ObjectType* type, u32 flag);   // 1 when every graphics of it is loaded
    virtual void        FreeUnusedData();
    // The caches, then every type's table views, interaction table and function table.
    virtual void        ReleaseTypeResources();
    virtual void        ReleaseTypeTables();              // every type's four table views
    // The type's interaction table of its id (the lead's for -1) from its own source, else its semi-global
    // one; nothing for id 0 or when neither source has it. A type that has a table keeps it.
    virtual void        LoadTypeInteractions(ObjectType* type);
    // Group queries look at the types of the type's source with its group id, in table order.
    virtual ObjectType* GetGroupLead(ObjectType* type);   // the type itself for group 0 or without a lead
    virtual ObjectType* FindGroupMemberAt(ObjectType* type, s32 x, s32 y, s32 level);
    virtual ObjectType* FindGroupAnchor(ObjectType* type);
    virtual ObjectType* GetGroupMember(ObjectType* type, s32 n);   // n-th non-lead member from 0
    // Notifications that a resource file was opened or closed: nothing to do.
    virtual void        NotifyFileOpened(QuickDataResFile*) {}
    virtual void        NotifyFileClosed(QuickDataResFile*) {}

    // ---- Saves (objectdatabasepersist.cpp, which describes the records) ----
    // The house's type index 'objt': numbered and written; read back before a house's objects load.
    virtual s32         SaveTypeIndex(ResFile& file);          // 0, or the file's code
    virtual s32         PrepareForModuleLoad(ResFile& file);   // the read's code; the index is rebuilt anyway
    virtual void        StreamTypeIndex(Recon& stream, u32 version);
    // References inside other records: compact ones (version 47 on) by save index, older ones by type id.
    virtual void        StreamTypeRef(ObjectType*& type, Recon& stream, u32 compact, u32 version);
    virtual void        StreamTreeSourceRef(TreeSource*& source, Recon& stream, u32 version);
    // The user-defined person types ('User' 1..n, their pictures 'thmb') and the attribute arrays ('TATT').
    struct UserRecord {
        u32             typeId;
        KinDescription* description;
    };
    virtual s32         SaveUserTypes(ResFile& file);          // 0, or the first file code met
    virtual s32         LoadUserTypes(ResFile& file);          // 0, or the last record's read code
    virtual void        StreamUserRecord(UserRecord& record, Recon& stream, u32 version);
    virtual s32         SaveTypeAttributes(ResFile& file);
    virtual s32         LoadTypeAttributes(ResFile& file);
    virtual void        StreamTypeAttributes(Recon& stream);
    const std::vector<u32>& GetSavedIndexTable() const { return mSavedIndex; }   // entry 0 stays 0
    const std::vector<u32>& GetMissingPersons() const { return mMissingPersons; }

    // The accessor layer over "KinsObjects", and a source's ResFile record (null without one).
    const PreparedData& GetPrepared() const { return mPrepared; }
    const u8*           GetResFileRecord(s32 index);
    // A definition's extension record (its graphics record while loaded): the record at the console address
    // the definition keeps in its last word, when `bytes` of it lie inside "KinsObjects"; else null. The
    // definition itself may be a copy outside the image (a user type's).
    const u8*           GetDefinitionExtension(const u8* definition, u32 bytes) const;
    s32                 GetResFileIndex(const u8* record) const;   // -1 unless a record of "ResFile"
    u32                 GetResFileCount() const { return mResFileCount; }
    QuickDataResFile*   GetGlobalFile() const { return mGlobalFile; }
    s32                 GetTemplatePersonIndex() const { return mTemplateIndex; }
    const ObjectDefinition* GetTemplateDefinition() const { return mTemplateDefinition; }
    u32                 IsLoaded() const { return mLoaded; }
    s16                 GetHighestUserId() const { return mHighestUserId; }
    u32                 GetSkipFlag() const { return mSkipFlag; }
    u32                 GetFileReferences(const u8* record) const;   // the cache count, 0 when not open
    PreparedData        GetNpcData() const;               // the accessor layer over "CreateAKin"
    const EResource*    GetKinPartsData() const { return mKinParts; }   // null until loaded or when absent
    void                UnloadTypeGraphics(ObjectType* type);

private:
    struct CachedFile {
        QuickDataResFile* file;
        u32               count;
    };

    void              LoadDatabase();
    void              LoadTypes();
    QuickDataResFile* FindOrOpen(const u8* record);
    const u8*         ResFileRecordAt(const u8* word) const;   // the ResFile record an address word names
    const char*       RecordName(const u8* element, u32 index) const;
    const u8*         FindTuningRecord(const char* element, const char* id) const;
    ObjectType*       FindMovingToFront(u32 id);
    RefWString*       NpcNameString(const u8* npcRecord) const;   // null when the record names no text
    bool              Unlink(ObjectType* type);              // false when the record is not in the table
    template <class Visit> ObjectType* FindInGroup(ObjectType* type, Visit visit) const;
    struct IndexEntry;
    bool              ApplyIndexEntry(const IndexEntry& entry, u32 version, u32 entryCount);   // false: absent
    void              RebuildSavedIndex(const std::vector<IndexEntry>& absent);

    std::map<const u8*, CachedFile>  mFiles;
    QuickDataResFile*                mGlobalFile;
    char                             mBasePathBuffer[kPathCapacity];
    FixedString                      mBasePath;
    u32                              mSkipFlag;
    ObjectType*                      mBuckets[kBuckets];
    std::vector<ObjectAttributeArray*> mAttributeArrays;
    std::vector<u32>                 mSavedIndex;
    std::vector<u32>                 mMissingPersons;
    ERQuickData*                     mObjects;
    ERQuickData*                     mCreateAKin;
    EResource*                       mKinParts;          // the create-a-character quick data, kept resident
    s32                              mTemplateIndex;
    ObjectDefinition*                mTemplateDefinition;
    s16                              mHighestUserId;
    std::map<u32, TypeMapSet*>       mCaches;
    u32                              mLoaded;

    PreparedData                     mPrepared;
    const u8*                        mResFileElement;
    const u8*                        mResFileRecords;
    u32                              mResFileCount;
    u32                              mResFileRecordBytes;
    const u8*                        mNpcElement;
};

extern ObjectDatabase* gObjectDatabase;

s32 GetGlobalResFileIndex();   // -1 until a database has loaded
