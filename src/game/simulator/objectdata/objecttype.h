// Object types: the shared record of one kind of object, made and destroyed only by the object database.
//
// Every object in the world points to the type it was made from; the catalogue, the HUD and the behaviour
// layer read its definition (a prepared 'OBJD' record, owned only by user-defined types), names, thumbnail,
// function table and attribute arrays through it. Derived data is made on first request and cached in the
// record: getters of data that cannot be made answer null or 0, and the function table is always made (a
// fresh one when the source has none).
//
// Multi-tile groups: several types of one source share a group id, and the one at group position -1 leads;
// for an interaction-table id of -1 a type reports its lead's.
//
// Tables are made on first request and kept: the interaction table (loaded through the database, from the
// type's own source or else its semi-global one), the four id-table views of kinds 129 to 132 of the own
// source, and the catalogue texts, which every member of a group reads through its lead. The database drops
// them when the type's graphics are unloaded, when it releases the types' resources and when the type goes.
//
// Thumbnails are shader resources whose first stage shows the picture; one the type makes itself belongs to
// no set and goes with the type. A user type without a relationship record takes its picture from the
// neighbourhood file (`gNghResFile`, the 'thmb' of the slot that holds its id). The services above the object
// data (graphics loads, relationship records, model refreshes) come through typeservices.h. The record's name
// and file name point into the object data and must not outlive it. Application thread.
#pragma once

#include "foundation/refstring.h"
#include "simulator/objectdata/dialogicontable.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/prepareddata.h"
#include "simulator/objectdata/treesource.h"
#include "description/kindescription.h"

class CatalogText;
class ERShader;
class ERTexture;
class FixedString;
class InteractionTableView;
class ObjectDatabase;
class ObjectFunctionTable;
class QuickDataResFile;
class Recon;
class ResFile;
class TableView;

// What supplies a type's character description in place of the type's own copy, when one is set.
class DescriptionSource {
public:
    virtual ~DescriptionSource() = default;
    virtual KinDescription* GetDescription() = 0;
};

class ObjectType {
public:
    static constexpr u32 kFlagsUnset = 0xFFFF0000u;
    static constexpr u32 kFlagTreeChecksDiffer = 2;
    static constexpr u32 kFlagUserDefined = 4;
    static constexpr u32 kLoaded = 1;                 // the load state of a type whose graphics are in
    static constexpr u32 kTreeCheckUnset = 0xFFFFFFFFu;
    static constexpr s32 kFirstTableViewKind = 129;   // the four id-table views are kinds 129 to 132
    static constexpr u32 kTableViewCount = 4;

    ObjectType();
    ~ObjectType();   // releases every part in the order the database's destruction of a type gives
    ObjectType(const ObjectType&) = delete;
    ObjectType& operator=(const ObjectType&) = delete;

    // ---- The definition and the record's plain fields ----
    u32                     GetTypeId() const { return mDefinition.Field32(Objd::kTypeId); }
    bool                    IsPerson() const { return mDefinition.Field16(Objd::kKind) == Objd::kKindPerson; }
    bool                    IsGroupMember() const;       // group id non-zero and group position not -1
    bool                    InSameFile(const ObjectType& other) const { return mOwnIndex == other.mOwnIndex; }
    bool                    HasGraphicsRecord() const { return mDefinition.Field32(Objd::kGraphicsRecord) != 0; }
    const ObjectDefinition& GetDefinition() const { return mDefinition; }
    ObjectDefinition&       GetDefinition() { return mDefinition; }
    const char*             GetName() const { return mName; }
    const char*             GetFileName() const { return mFileName; }
    s32                     GetOwnIndex() const { return mOwnIndex; }
    s32                     GetSemiGlobalIndex() const { return mSemiGlobalIndex; }
    TreeSource*             GetTreeSource() const { return mTreeSource; }
    DialogIconTable*        GetDialogIconTable() const { return mDialogIconTable; }
    const u8*               GetResFileRecord() const { return mResFileRecord; }
    const u8*               GetNpcRecord() const { return mNpcRecord; }
    // ---- person: the two person records a person type keeps and the back-pointer to its person ----
    // Record A (person operation 42) answers its flag word; record B (operation 44) its word 0 and its life
    // stage (word 1). Either may be null. The person clears the back-pointer when it is destroyed.
    struct PersonRecordA {
        u32 flags = 0;
    };
    struct PersonRecordB {
        s32 word0 = 0;
        s32 lifeStage = 0;
    };
    const PersonRecordA*    GetPersonRecordA() const { return mPersonRecordA; }
    const PersonRecordB*    GetPersonRecordB() const { return mPersonRecordB; }
    void                    SetPersonRecords(const PersonRecordA* a, const PersonRecordB* b) { mPersonRecordA = a; mPersonRecordB = b; }
    void*                   GetPersonBackPointer() const { return mPersonBackPointer; }
    void                    SetPersonBackPointer(void* person) { mPersonBackPointer = person; }
    // ---- end person ----
    s32                     GetOrdinal() const { return mOrdinal; }
    u32                     GetFlags() const { return mFlags; }
    u16                     GetResourceId() const { return u16(mFlags >> 16); }
    u16                     GetSaveIndex() const { return mSaveIndex; }
    s32                     GetUseCount() const { return mUseCount; }
    u32                     GetLoadQueued() const { return mLoadQueued; }
    u32                     GetLoadState() const { return mLoadState; }
    // Written by the graphics loader of the characters subsystem.
    void                    SetLoadQueued(u32 queued) { mLoadQueued = queued; }
    void                    SetLoadState(u32 state) { mLoadState = state; }
    QuickDataResFile*&      FileSlot() { return mFile; }
    QuickDataResFile*       GetOpenFile() const { return mFile; }   // null while the file is not open
    ObjectType*             GetNext() const { return mNext; }

    // ---- Accessors ----
    ObjectType*           GetGroupLead();                       // cached; the type itself without a lead
    s16                   GetInteractionTableId();              // own id; the lead's for -1; 0 for other negatives
    s16                   GetFlag(s32 n) const;                 // catalogue value n (0 to 13); 0 for others
    const RefWString&     GetNameString() const;                // a shared empty string when unset
    bool                  HasNameString() const { return mNameString != nullptr; }
    const RefWString&     GetAltNameString() const;
    void                  SetNameString(const RefWString& text);
    void                  SetAltNameString(const RefWString& text);
    void                  GetFileBaseName(FixedString& out) const;   // file name and extension
    QuickDataResFile*     GetFile();                            // opened through the database
    bool                  IsLoaded();
    s32                   GetAttributeCount() const;
    s16*                  GetAttributes() const;
    ObjectFunctionTable*  GetFunctionTable();
    u32                   GetTreeCheckA();
    u32                   GetTreeCheckB();
    KinDescription*       GetDescription() const;
    KinDescription*       GetOwnDescription() const { return mDescription; }
    void                  SetDescriptionSource(DescriptionSource* source) { mDescriptionSource = source; }

    // ---- Tables, made on first request ----
    InteractionTableView* GetInteractionTable();                // null when the sources have none
    InteractionTableView* PeekInteractionTable() const { return mInteractionTable; }   // no load, no reference
    TableView*            GetTableView(s32 kind);               // kinds 129 to 132, else null
    void                  ReleaseTableViews();
    CatalogText*          GetCatalogStrings();                  // this type's own texts, "?" without a record
    // The group lead's catalogue texts: the same for every member of a group.
    PreparedWideText      GetCatalogName();
    PreparedWideText      GetCatalogText();
    PreparedWideText      GetCatalogExtraText();

    // ---- Thumbnails (shader resources whose first stage shows the picture) ----
    s32                   GetThumbnail(ERShader** out);         // 1 and a new reference, else 0
    s32                   GetPortrait(ERShader** out);
    void                  SetThumbnailTexture(ERTexture* texture);
    void                  ReleaseThumbnail();
    ERShader*             PeekThumbnail() const { return mThumbnail; }   // no reference added
    // The 'thmb' record (objectdatabasepersist.cpp): save streams the type's picture, load makes a new one.
    static void           StreamThumbnail(ObjectType* type, Recon& stream);
    static ERTexture*     ReadThumbnail(ResFile& file, s16 id);   // a new picture from 'thmb' id, or null

    // ---- Parts the database drops when the type's graphics are unloaded ----
    void                  ReleaseFunctionTable();
    void                  ReleaseInteractionTable();
    void                  ReleaseCatalogStrings();

private:
    friend class ObjectDatabase;

    u32 ComputeTreeCheck(u32 entry);
    PreparedWideText CatalogEntry(u32 which);   // 0 name, 1 text, 2 extra text of the lead's texts

    QuickDataResFile*     mFile;
    s32                   mOwnIndex;
    s32                   mSemiGlobalIndex;
    TreeSource*           mTreeSource;
    DialogIconTable*      mDialogIconTable;
    const char*           mName;
    const char*           mFileName;
    ObjectDefinition      mDefinition;
    InteractionTableView* mInteractionTable;   // holds one reference
    TableView*            mTableViews[kTableViewCount];
    ObjectDatabase*       mDatabase;
    const u8*             mResFileRecord;
    ObjectType*           mGroupLead;
    ObjectFunctionTable*  mFunctionTable;
    s32                   mUseCount;
    u16                   mSaveIndex;
    s32                   mOrdinal;
    u32                   mTreeCheckA;
    u32                   mTreeCheckB;
    u32                   mFlags;
    CatalogText*          mCatalogText;
    RefWString*           mNameString;
    RefWString*           mAltNameString;
    KinDescription*       mDescription;
    const u8*             mNpcRecord;
    const PersonRecordA*  mPersonRecordA = nullptr;   // person
    const PersonRecordB*  mPersonRecordB = nullptr;   // person
    void*                 mPersonBackPointer = nullptr;   // person
    ERShader*             mThumbnail;
    DescriptionSource*    mDescriptionSource;
    u32                   mLoadQueued;
    u32                   mLoadState;
    ObjectType*           mNext;
};

// The image id of a person type from the relationship table: 0 without a record; word 1 for the small
// image; for the large one word 2 when it is not 0, else word 1.
u32 GetRelationshipImageId(u32 typeId, u32 large);
