/*
 * Holds what the game knows about one object type and fetches the costly parts on first use.
 * Getters for the file, function table, interaction table, table views, catalog texts, tree checks
 * and thumbnail test a member, fill it when it is empty, and keep it for later calls. Most of that
 * data comes through the object database, so a type without one answers with empty values. Group
 * parts take their catalog texts, and where asked their interaction table, from the group's lead.
 * The matching release methods empty the member again, so the next getter call fetches afresh.
 */
#include "simulator/objectdata/objecttype.h"

#include "base/e_endian.h"
#include "foundation/fixedstring.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/nghresfile.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectfunctiontable.h"
#include "simulator/objectdata/typeservices.h"

namespace {

// Thumbnails the types make themselves are numbered by one counter for the whole run.
u32 gThumbnailCounter = 0;

// The caller owns the reference on the shader it gets. A resource of another class is given back
// at once, and the answer is null.
ERShader* TakeShader(u32 id)
{
    EResource* resource = gShaderSet.GetAndWait(id);
    ERShader* shader = EStorableCast<ERShader>(resource);
    if (!shader && resource)
        resource->Release();
    return shader;
}

} // namespace

u32 GetRelationshipImageId(u32 typeId, u32 large)
{
    const auto find = GetTypeServices().findRelationship;
    const u8* record = find ? find(typeId) : nullptr;
    if (!record)
        return 0;
    const u32 small = EBE::Read32(record + 4);
    const u32 big = EBE::Read32(record + 8);
    // The large picture is optional: a record with small image 0x10 and large image 0 answers 0x10
    // for either size.
    return large != 0 && big != 0 ? big : small;
}

// The indexes start at -1 because 0 could be a real one, and the tree checks start at a marker
// that makes their getters compute them.
ObjectType::ObjectType()
    : mFile(nullptr), mOwnIndex(-1), mSemiGlobalIndex(-1), mTreeSource(nullptr), mDialogIconTable(nullptr),
      mName(nullptr), mFileName(nullptr), mInteractionTable(nullptr), mTableViews{}, mDatabase(nullptr),
      mResFileRecord(nullptr), mGroupLead(nullptr), mFunctionTable(nullptr), mUseCount(0), mSaveIndex(0),
      mOrdinal(-1), mTreeCheckA(kTreeCheckUnset), mTreeCheckB(kTreeCheckUnset), mFlags(kFlagsUnset),
      mCatalogText(nullptr), mNameString(nullptr), mAltNameString(nullptr), mDescription(nullptr),
      mNpcRecord(nullptr), mThumbnail(nullptr), mDescriptionSource(nullptr), mLoadQueued(0), mLoadState(0),
      mNext(nullptr)
{
}

ObjectType::~ObjectType()
{
    // A queued graphics load is withdrawn first, so that the loader never fills a type that is gone.
    if (mLoadQueued != 0) {
        if (const auto release = GetTypeServices().releaseCharacterData)
            release(this, 1);
        mLoadQueued = 0;
    }
    ReleaseInteractionTable();
    ReleaseTableViews();
    // The file goes back through the database, which opened it, rather than being deleted here.
    if (mFile && mDatabase)
        mDatabase->CloseTypeFile(&mFile);
    if (mTreeSource)
        mTreeSource->Release();
    mTreeSource = nullptr;
    delete mDialogIconTable;
    mDialogIconTable = nullptr;
    delete mDescription;
    mDescription = nullptr;
    // This pointer, like mName and mFileName below, is only forgotten: the type does not own what
    // it points to.
    mNpcRecord = nullptr;
    mDefinition.AttachRecord(nullptr);   // frees the record only when the definition owns it
    mName = nullptr;
    mFileName = nullptr;
    ReleaseCatalogStrings();
    ReleaseFunctionTable();
    delete mNameString;
    delete mAltNameString;
    mNameString = nullptr;
    mAltNameString = nullptr;
    ReleaseThumbnail();
}

// ---- Definition fields and groups ----------------------------------------------------------------------

bool ObjectType::IsGroupMember() const
{
    // A position of -1 means the type has no tile of its own in the group, so it does not count as
    // a member even with a group id.
    return mDefinition.Field16(Objd::kGroupId) != 0 && mDefinition.Field16(Objd::kGroupPosition) != -1;
}

ObjectType* ObjectType::GetGroupLead()
{
    // The lead is looked up once and remembered; a null answer is tried again on the next call.
    // Without a database the type is its own lead.
    if (!mGroupLead)
        mGroupLead = mDatabase ? mDatabase->GetGroupLead(this) : this;
    return mGroupLead;
}

s16 ObjectType::GetInteractionTableId()
{
    // Zero and above is the type's own table, -1 asks the group's lead, and any other negative
    // value reads as 0: 12 gives 12, -5 gives 0.
    const s16 id = mDefinition.Field16(Objd::kInteractionTableId);
    if (id >= 0)
        return id;
    if (id != -1)
        return 0;
    // The lead's own value, not its lead's: a lead with -1 (or the type as its own lead) reports -1.
    ObjectType* lead = GetGroupLead();
    return lead ? lead->mDefinition.Field16(Objd::kInteractionTableId) : id;
}

// One number range covers two storages: 0 to 6 are whole 16-bit values from byte 164 on, 7 to 13
// are bits 0 to 6 of the word at byte 178. For n = 9 the shift is 2, so a word of 0x0004 answers
// 1.
s16 ObjectType::GetFlag(s32 n) const
{
    if (n >= 0 && n <= 6)
        return mDefinition.Field16(Objd::kCatalogValues + 2 * u32(n));
    if (n >= 7 && n <= 13)
        return s16((u16(mDefinition.Field16(Objd::kCatalogBits)) >> (n - 7)) & 1u);
    return 0;
}

bool ObjectType::IsLoaded()
{
    // A type with graphics answers for itself. One without is loaded once no type of the same
    // group id and the same source still has graphics waiting, which takes a walk over all types
    // of the database.
    if (HasGraphicsRecord())
        return mLoadState == kLoaded;
    if (!mDatabase)
        return true;
    const s16 group = mDefinition.Field16(Objd::kGroupId);
    for (ObjectType* other = mDatabase->GetNextType(nullptr); other; other = mDatabase->GetNextType(other))
        if (other->mDefinition.Field16(Objd::kGroupId) == group && other->HasGraphicsRecord() &&
            other->mOwnIndex == mOwnIndex && other->mLoadState != kLoaded)
            return false;
    return true;
}

// ---- Names and texts -----------------------------------------------------------------------------------

const RefWString& ObjectType::GetNameString() const { return mNameString ? *mNameString : RefWString::Empty; }

const RefWString& ObjectType::GetAltNameString() const
{
    // The shared empty string stands in for a missing one, so the reference is valid even before a
    // name is set.
    return mAltNameString ? *mAltNameString : RefWString::Empty;
}

void ObjectType::SetNameString(const RefWString& text)
{
    // The string is made on the first set and then overwritten, so a reference got from
    // GetNameString after that follows later changes.
    if (!mNameString)
        mNameString = new RefWString();
    if (mNameString)
        *mNameString = text;
}

void ObjectType::SetAltNameString(const RefWString& text)
{
    if (!mAltNameString)
        mAltNameString = new RefWString();
    if (mAltNameString)
        *mAltNameString = text;
}

void ObjectType::GetFileBaseName(FixedString& out) const
{
    // The path is copied into this local buffer; only the file-name part leaves through out.
    char pathBuffer[kPathCapacity];
    FixedString path(pathBuffer, kPathCapacity);
    path.Assign(mFileName);
    PathFileName(path, out);
}

// ---- Files and tables ----------------------------------------------------------------------------------

QuickDataResFile* ObjectType::GetFile()
{
    // Opened once: every open takes a reference on the database's file cache, given back when it closes.
    if (!mFile && mDatabase)
        mDatabase->OpenTypeFile(this);
    // The member is read again here because OpenTypeFile delivers the file through the type, not
    // as a result.
    return mFile;
}

s32 ObjectType::GetAttributeCount() const
{
    // An owner id of 0 means the type uses its own array. Otherwise it shares another type's: with
    // owner 300, type 500 reports the count of array 300.
    u32 owner = mDefinition.Field32(Objd::kAttributeOwnerId);
    if (owner == 0)
        owner = GetTypeId();
    const ObjectAttributeArray* array = mDatabase ? mDatabase->FindAttributeArray(owner) : nullptr;
    return array ? array->GetCount() : 0;
}

s16* ObjectType::GetAttributes() const
{
    // The owner must be chosen as in GetAttributeCount, or the count would not fit the values. The
    // pointer leads into the shared array, so a write shows in each type that uses it.
    u32 owner = mDefinition.Field32(Objd::kAttributeOwnerId);
    if (owner == 0)
        owner = GetTypeId();
    const ObjectAttributeArray* array = mDatabase ? mDatabase->FindAttributeArray(owner) : nullptr;
    return array ? array->GetValues() : nullptr;
}

ObjectFunctionTable* ObjectType::GetFunctionTable()
{
    if (!mFunctionTable) {
        mFunctionTable = ObjectFunctionTable::Create();
        if (!mFunctionTable)
            return nullptr;
        mFunctionTable->AddRef();
        // A missing record is replaced by the default one, so callers get a usable table either
        // way. Its first two entries are then 271 and 391.
        if (mFunctionTable->Load(u32(mOwnIndex), GetResourceId()) == ObjectFunctionTable::kNoResource)
            mFunctionTable->NewRecord();
    }
    return mFunctionTable;
}

void ObjectType::ReleaseFunctionTable()
{
    if (mFunctionTable)
        mFunctionTable->Release();
    mFunctionTable = nullptr;
}

InteractionTableView* ObjectType::GetInteractionTable()
{
    // The database stores the table into this type. If it finds none the member stays null, and
    // the next call tries again.
    if (!mInteractionTable && mDatabase)
        mDatabase->LoadTypeInteractions(this);
    return mInteractionTable;
}

void ObjectType::ReleaseInteractionTable()
{
    if (mInteractionTable)
        mInteractionTable->Release();
    mInteractionTable = nullptr;
}

TableView* ObjectType::GetTableView(s32 kind)
{
    if (kind < kFirstTableViewKind || kind >= kFirstTableViewKind + s32(kTableViewCount))
        return nullptr;
    // The slot is taken by reference, so a view made below is stored in the array itself. The
    // range check must come first, as the kind becomes the index.
    TableView*& view = mTableViews[kind - kFirstTableViewKind];
    if (!view) {
        // Kept even when the source has no such table: an empty view answers 0 for every item.
        view = TableView::Create();
        if (view)
            view->Load(mOwnIndex, s16(kind));
    }
    return view;
}

void ObjectType::ReleaseTableViews()
{
    // Iterating by reference lets the null reach the array; with a copy, the slots would keep
    // pointing at destroyed views.
    for (TableView*& view : mTableViews) {
        TableView::Destroy(view);
        view = nullptr;
    }
}

CatalogText* ObjectType::GetCatalogStrings()
{
    if (!mCatalogText) {
        mCatalogText = new CatalogText();
        // Not found, the texts stay "?".
        if (mCatalogText)
            mCatalogText->Load(this, mDefinition.Field16(Objd::kCatalogTextKey), IsPerson() ? 1 : 0);
    }
    return mCatalogText;
}

void ObjectType::ReleaseCatalogStrings()
{
    CatalogText::Destroy(mCatalogText);
    mCatalogText = nullptr;
}

PreparedWideText ObjectType::CatalogEntry(u32 which)
{
    // The texts are loaded and kept by the lead, so all parts of a group show the same ones and a
    // part's own text key is not read here.
    ObjectType* lead = GetGroupLead();
    const CatalogText* texts = lead ? lead->GetCatalogStrings() : nullptr;
    if (!texts)
        return PreparedWideText::Question();
    return which == 0 ? texts->GetName() : which == 1 ? texts->GetText() : texts->GetExtraText();
}

PreparedWideText ObjectType::GetCatalogName() { return CatalogEntry(0); }

PreparedWideText ObjectType::GetCatalogText() { return CatalogEntry(1); }

PreparedWideText ObjectType::GetCatalogExtraText() { return CatalogEntry(2); }

u32 ObjectType::ComputeTreeCheck(u32 entry)
{
    // The stamp covers the tree at this position of the first list: with a default table, check A
    // starts from tree 271 and check B from tree 391. Without a tree source the answer is 0.
    ObjectFunctionTable* table = GetFunctionTable();
    const s16 tree = table ? table->GetFirstTree(entry) : 0;
    return mTreeSource ? TreeSource::TreeClosureStamp(mTreeSource, tree) : 0;
}

u32 ObjectType::GetTreeCheckA()
{
    // The stamp is computed once and kept, so a tree source or function table changed afterwards
    // does not alter it.
    if (mTreeCheckA == kTreeCheckUnset)
        mTreeCheckA = ComputeTreeCheck(0);
    return mTreeCheckA;
}

u32 ObjectType::GetTreeCheckB()
{
    if (mTreeCheckB == kTreeCheckUnset)
        mTreeCheckB = ComputeTreeCheck(1);
    return mTreeCheckB;
}

KinDescription* ObjectType::GetDescription() const
{
    // A description source takes precedence over the type's own description. The destructor
    // deletes only the own one, so the source must outlive its use here.
    return mDescriptionSource ? mDescriptionSource->GetDescription() : mDescription;
}

// ---- Thumbnails ----------------------------------------------------------------------------------------

s32 ObjectType::GetThumbnail(ERShader** out)
{
    // The picture is looked for in an order set by the kind of type: an NPC record names its image
    // directly, while a described person tries the relationship image, then the neighbourhood
    // file, then a rendered portrait. A type with neither has a thumbnail only if one was set from
    // outside.
    if (!mThumbnail) {
        const TypeServices& services = GetTypeServices();
        if (mNpcRecord) {
            const PreparedData npcs = mDatabase ? mDatabase->GetNpcData() : PreparedData();
            const u32 image = npcs.Word(mNpcRecord + 12);
            if (image != 0)
                mThumbnail = TakeShader(image);
        } else if (mDescription) {
            const u32 image = GetRelationshipImageId(GetTypeId(), 0);
            if (image != 0) {
                mThumbnail = TakeShader(image);
                if (mThumbnail)
                    mThumbnail->GetStageTexture(0);
            } else {
                // The neighbourhood file keeps the pictures of its families' people by slot (0: none).
                const u32 slot = gNghResFile ? gNghResFile->FindThumbnailSlot(GetTypeId()) : 0;
                ERTexture* picture = slot != 0 ? ReadThumbnail(*gNghResFile, s16(slot)) : nullptr;
                if (picture) {
                    SetThumbnailTexture(picture);
                    // The reader's reference is dropped here, as the thumbnail shader now holds
                    // the texture.
                    picture->Release();
                } else if (services.refreshTypeModel) {
                    // The characters subsystem renders a portrait of a live person of this type and sets it.
                    services.refreshTypeModel(this);
                }
            }
        }
    }
    // Tested again because the steps above can all fail, and because the portrait service delivers
    // its picture by setting it on the type. A failure is not remembered, so a later call searches
    // again.
    if (!mThumbnail)
        return 0;
    if (out) {
        // The caller gets a reference of its own and must release it. With a null out the call
        // only makes sure that the thumbnail is there.
        mThumbnail->AddRef();
        *out = mThumbnail;
    }
    return 1;
}

s32 ObjectType::GetPortrait(ERShader** out)
{
    // Without an image the ordinary thumbnail serves as portrait. A portrait is not kept in the
    // type: its one reference goes to the caller, or is given back when there is no out.
    const u32 image = GetRelationshipImageId(GetTypeId(), 1);
    if (image == 0)
        return GetThumbnail(out);
    ERShader* portrait = TakeShader(image);
    if (out)
        *out = portrait;
    else if (portrait)
        portrait->Release();
    return 1;
}

void ObjectType::SetThumbnailTexture(ERTexture* texture)
{
    if (mThumbnail) {
        // An existing shader is kept and only its picture changes, so those who already hold the
        // thumbnail see the new one. Setting the same texture again does nothing.
        if (mThumbnail->GetStageTexture(0) != texture)
            mThumbnail->SetTexture(texture, 0);
        return;
    }
    ERShader* shader = new ERShader();
    if (!shader)
        return;
    // The counter is raised before use, so the first thumbnail made here gets id 1.
    shader->SetId(++gThumbnailCounter);   // made with the one reference the type holds
    shader->SetTexture(texture, 0);
    mThumbnail = shader;
}

void ObjectType::ReleaseThumbnail()
{
    // A thumbnail made here belongs to no set; its last release destroys it, as a set's release caches it.
    if (mThumbnail)
        mThumbnail->Release();
    // Cleared so that the type cannot release it twice, and so that the next GetThumbnail looks
    // for a picture again.
    mThumbnail = nullptr;
}
