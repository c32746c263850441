// Object types: the shared record of one kind of object, made and destroyed only by the object database.
//
// This is the record as the database fills it when it adds a type: its definition (a prepared 'OBJD' record
// the type does not own), its names, its ResFile record and indices, its tree source and dialog-icon table,
// its ordinal and flags, and the link of its bucket chain. The lazily made parts (tables, thumbnails, names)
// start empty; their accessors come with the object types' own work.
#pragma once

#include "simulator/objectdata/objectdefinition.h"
#include "stubs/objectservices.h"

class ObjectDatabase;
class ObjectFunctionTable;
class QuickDataResFile;
class RefWString;

class ObjectType {
public:
    static constexpr u32 kFlagsUnset = 0xFFFF0000u;
    static constexpr u32 kFlagTreeChecksDiffer = 2;
    static constexpr u32 kFlagUserDefined = 4;

    ObjectType();
    ~ObjectType();
    ObjectType(const ObjectType&) = delete;
    ObjectType& operator=(const ObjectType&) = delete;

    u32                     GetTypeId() const { return mDefinition.Field32(Objd::kTypeId); }
    bool                    IsPerson() const { return mDefinition.Field16(Objd::kKind) == Objd::kKindPerson; }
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
    const RefWString*       GetNameString() const { return mNameString; }   // null until set
    s32                     GetOrdinal() const { return mOrdinal; }
    u32                     GetFlags() const { return mFlags; }
    u16                     GetSaveIndex() const { return mSaveIndex; }
    QuickDataResFile*&      FileSlot() { return mFile; }
    ObjectType*             GetNext() const { return mNext; }

private:
    friend class ObjectDatabase;

    QuickDataResFile*    mFile;
    s32                  mOwnIndex;
    s32                  mSemiGlobalIndex;
    TreeSource*          mTreeSource;
    DialogIconTable*     mDialogIconTable;
    const char*          mName;
    const char*          mFileName;
    ObjectDefinition     mDefinition;
    ObjectDatabase*      mDatabase;
    const u8*            mResFileRecord;
    ObjectType*          mGroupLead;
    ObjectFunctionTable* mFunctionTable;
    s32                  mUseCount;
    u16                  mSaveIndex;
    s32                  mOrdinal;
    u32                  mTreeCheckA;
    u32                  mTreeCheckB;
    u32                  mFlags;
    RefWString*          mNameString;
    const u8*            mNpcRecord;
    u32                  mLoadQueued;
    u32                  mLoadState;
    ObjectType*          mNext;
};
