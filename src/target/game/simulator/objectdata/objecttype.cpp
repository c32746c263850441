/*
 * Starts an object type with null links and unset indices, and gives up its parts at the end: the
 * function table and tree source through Release, the icon table and name string by delete. The
 * other raw pointers are not freed here.
 */
#include "simulator/objectdata/objecttype.h"

#include "foundation/refstring.h"
#include "simulator/objectdata/objectfunctiontable.h"

ObjectType::ObjectType()
    : mFile(nullptr), mOwnIndex(-1), mSemiGlobalIndex(-1), mTreeSource(nullptr), mDialogIconTable(nullptr),
      mName(nullptr), mFileName(nullptr), mDatabase(nullptr), mResFileRecord(nullptr), mGroupLead(nullptr),
      mFunctionTable(nullptr), mUseCount(0), mSaveIndex(0), mOrdinal(-1), mTreeCheckA(0xFFFFFFFFu),
      mTreeCheckB(0xFFFFFFFFu), mFlags(kFlagsUnset), mNameString(nullptr), mNpcRecord(nullptr), mLoadQueued(0), mLoadState(0),
      mNext(nullptr)
{
}

ObjectType::~ObjectType()
{
    if (mFunctionTable)
        mFunctionTable->Release();
    if (mTreeSource)
        mTreeSource->Release();
    delete mDialogIconTable;
    delete mNameString;
}
