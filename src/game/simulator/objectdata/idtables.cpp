/*
 * Looks up animation ids and catalogue texts in prepared tables and decodes packed tree
 * references. A TableView binds one table of a source; AnimationIdTable holds a view for each of
 * its fixed table ids, loaded from the global source, and its static lookups go through the single
 * instance made by Init. Facts about persons and object types come through installed callbacks,
 * and a missing one reads as 0, false or no table. Some lookups return 1 even when they found
 * nothing, so the output value has to be checked as well.
 */
#include "simulator/objectdata/idtables.h"

#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objecttype.h"

namespace {

AnimationIdTable*                  gAnimationIds = nullptr;
AnimationIdTable::LookupErrorReport gReportLookupError = nullptr;
AnimationIdTable::TypeTableQuery    gTypeTable = nullptr;
AnimationIdTable::PersonQueries     gPersonQueries = {};

s32 CategoryOf(const Person* person) { return gPersonQueries.category ? gPersonQueries.category(person) : 0; }
bool SecondCategoryBitOf(const Person* person)
{
    return gPersonQueries.secondCategoryBit && gPersonQueries.secondCategoryBit(person);
}
s16 PersonDataOf(const Person* person, s32 field)
{
    return gPersonQueries.personData ? gPersonQueries.personData(person, field) : 0;
}
AnimationIdTable::ActorLookupErrorReport gReportActorLookupError = nullptr;

constexpr u32 kIdDirectoryItems = 0;
constexpr u32 kIdDirectoryId = 4;
constexpr u32 kPersonDataCategoryTables = 64;   // nonzero: the person uses tables 158 to 160

// The source's ResFile record's counted array at a word, with the accessor layer it lies in.
PreparedArray SourceArray(s32 source, u32 word, u32 elementBytes, PreparedData* data)
{
    // The accessor is written only when the source has a record; otherwise the caller's copy stays
    // as it was and the array is empty.
    ObjectDatabase* database = gObjectDatabase;
    const u8* record = database ? database->GetResFileRecord(source) : nullptr;
    if (!record)
        return PreparedArray();
    *data = database->GetPrepared();
    return data->FollowArray(record + word, elementBytes);
}

} // namespace

// ---- table views ----

TableView* TableView::Create() { return new TableView(); }

void TableView::Destroy(TableView* view) { delete view; }

TableView::TableView() : mRecord(nullptr) {}

s32 TableView::Load(s32 source, s16 id)
{
    PreparedData data;
    const PreparedArray directory = SourceArray(source, kResFileDirectoryWord, kDirectoryBytes, &data);
    // The directory is searched by the 2-byte id at byte 4 of each entry.
    const s32 found = directory.FindSorted(kIdDirectoryId, 2, id);
    // Returning before any member is assigned leaves the view on its earlier table, or empty if it
    // never had one.
    if (found < 0)
        return -1;
    mData = data;
    mRecord = directory.At(u32(found));
    mItems = mData.FollowArray(mRecord + kIdDirectoryItems, 4);
    return 0;
}

s16 TableView::GetId() const { return mRecord ? mData.SignedHalf(mRecord + kIdDirectoryId) : 0; }

// A result of 0 can mean a missing item or a stored 0; the lookups below treat both as not found.
u32 TableView::GetAt(s32 index) const
{
    const u8* item = GetRecordAt(index);
    return item ? mData.Word(item) : 0;
}

const u8* TableView::GetRecordAt(s32 index) const
{
    if (!mRecord || index < 0 || u32(index) >= mItems.count)
        return nullptr;
    // An item is a reference to a record, not the value itself; GetAt reads the first word of the
    // record it leads to.
    return mData.Follow(mItems.At(u32(index)), 4);
}

u32 TableView::Count() const { return mRecord ? mItems.count : 0; }

// ---- animation id tables ----

AnimationIdTable::AnimationIdTable() : mViews{}
{
    // The views are filled only here, so the database must be ready before Init; without it they
    // stay empty for the life of the instance.
    const s32 global = GetGlobalResFileIndex();
    for (u32 i = 0; i < kTableCount; ++i) {
        mViews[i] = TableView::Create();
        // The result is not needed: a table the source lacks leaves a view that counts 0 items and
        // reads 0.
        if (mViews[i])
            mViews[i]->Load(global, kTableIds[i]);
    }
}

AnimationIdTable::~AnimationIdTable()
{
    for (TableView*& view : mViews) {
        TableView::Destroy(view);
        view = nullptr;
    }
}

void AnimationIdTable::Init()
{
    // A repeated Init keeps the existing instance. Shutdown clears the pointer, so a later Init
    // loads the tables afresh.
    if (!gAnimationIds)
        gAnimationIds = new AnimationIdTable();
}

void AnimationIdTable::Shutdown()
{
    delete gAnimationIds;
    gAnimationIds = nullptr;
}

AnimationIdTable* AnimationIdTable::Instance() { return gAnimationIds; }

void AnimationIdTable::SetLookupErrorReport(LookupErrorReport report) { gReportLookupError = report; }

void AnimationIdTable::SetTypeTableQuery(TypeTableQuery query) { gTypeTable = query; }

// The set of callbacks is copied, and each is checked for null on its own, so a partly filled set
// is allowed.
void AnimationIdTable::SetPersonQueries(const PersonQueries& queries) { gPersonQueries = queries; }

void AnimationIdTable::SetActorLookupErrorReport(ActorLookupErrorReport report) { gReportActorLookupError = report; }

const TableView* AnimationIdTable::GetTable(s16 id) const
{
    // kTableIds and mViews run in parallel: the view at a position was loaded with the id at that
    // position.
    for (u32 i = 0; i < kTableCount; ++i)
        if (kTableIds[i] == id)
            return mViews[i];
    return nullptr;
}

u32 AnimationIdTable::ValueAt(s16 tableId, s32 index)
{
    const TableView* view = gAnimationIds ? gAnimationIds->GetTable(tableId) : nullptr;
    return view ? view->GetAt(index) : 0;
}

s32 AnimationIdTable::FindNamed(WorldObjectImpl* object, s16 tableId, const char* name, s32 index, u32* out)
{
    *out = ValueAt(tableId, index);
    // A value of 0 is an error only when an object is given. With a null object the result is 1,
    // nothing is reported, and out holds 0.
    if (*out == 0 && object) {
        if (gReportLookupError)
            gReportLookupError(object, name, index);
        return -1;
    }
    return 1;
}

s32 AnimationIdTable::FindMisc(WorldObjectImpl* object, s32 index, u32* out)
{
    return FindNamed(object, 156, "misc", index, out);
}

s32 AnimationIdTable::FindPers(WorldObjectImpl* object, s32 index, u32* out)
{
    return FindNamed(object, 130, "pers", index, out);
}

s32 AnimationIdTable::FindGlob(WorldObjectImpl* object, s32 index, u32* out)
{
    return FindNamed(object, 128, "glob", index, out);
}

s32 AnimationIdTable::FindInTypeTable(WorldObjectImpl* object, s32 index, u32* out)
{
    const TableView* table = object && gTypeTable ? gTypeTable(object, kTypeTableFirst) : nullptr;
    *out = table ? table->GetAt(index) : 0;
    // Unlike FindNamed, this answers -1 for every 0, with or without an object, and reports
    // nothing.
    return *out ? 1 : -1;
}

s32 AnimationIdTable::FindByReference(WorldObjectImpl* object, const s16* arguments, u32 count,
                                      const AnimationReference& reference, u32* out)
{
    s32 value = reference.value;
    // With this flag the value is an argument's position: value 2 with arguments {5, 9, 14} looks
    // up index 14. Without it the value is the index itself.
    if (reference.flags & AnimationReference::kFlagArgument) {
        // The argument number comes from the tree: an argument the frame does not have reads 0.
        value = arguments && value >= 0 && u32(value) < count ? arguments[value] : 0;
    }
    switch (reference.kind) {
    case AnimationReference::kKindType:
        return FindInTypeTable(object, value, out);
    case AnimationReference::kKindGlob:
        // The named tables are asked with a null object, so a missing id gives 1 with 0 in out;
        // only the type table can make this method return -1.
        return FindGlob(nullptr, value, out);
    case AnimationReference::kKindPers:
        return FindPers(nullptr, value, out);
    case AnimationReference::kKindMisc:
        return FindMisc(nullptr, value, out);
    default:
        *out = 0;
        return 1;
    }
}

// Tries tables from the most specific to the most general and stops at the first nonzero id. Each
// path returns 1, even for a null person or when all tables give 0, so out alone tells whether an
// id was found.
s32 AnimationIdTable::FindForPerson(const Person* person, s32 index, u32* out)
{
    *out = 0;
    if (!person)
        return 1;
    const s16 secondBitTable = SecondCategoryBitOf(person) ? 1 : 0;
    const s32 category = CategoryOf(person);
    // Category 1 reads table 160; any other reads 158, or 159 when the second category bit is set.
    if (PersonDataOf(person, kPersonDataCategoryTables) != 0)
        *out = category == 1 ? ValueAt(160, index) : ValueAt(s16(158 + secondBitTable), index);
    // Categories 2 to 4 have tables of their own, which replace the answer above even with 0.
    if (category >= 2 && category <= 4)
        *out = ValueAt(s16(179 + category - 2), index);
    // Category 3 has just read table 179 + 3 - 2 = 180. If that gave 0, an id found in 158 or 159
    // is lost too, and the search goes on with 152 or 153 and then 150.
    if (*out != 0)
        return 1;
    *out = ValueAt(s16(152 + secondBitTable), index);
    if (*out != 0)
        return 1;
    *out = ValueAt(150, index);
    return 1;
}

s32 AnimationIdTable::FindForObjectAndActor(WorldObjectImpl* object, const Person* actor, s32 index,
                                            u32 useActorTarget, u32* out)
{
    const bool actorFirst = actor && CategoryOf(actor) == 1;
    // Starting from the actor's own answer means that, without another person, both halves agree
    // and only table 130 or kTypeTableFirst can be chosen.
    bool otherFirst = actorFirst;
    // The person the actor's current action on this object is about decides the second half instead.
    if (useActorTarget && actor && object && gPersonQueries.runningTarget &&
        gPersonQueries.runningTarget(actor) == object && gPersonQueries.runningIconPerson)
        if (const Person* other = gPersonQueries.runningIconPerson(actor))
            otherFirst = CategoryOf(other) == 1;
    // An actor of category 1 with another person outside it selects 132; the reverse selects 131.
    // The chosen table is the only one tried, with no fallback to the others.
    s32 tableId = kTypeTableFirst;   // neither
    if (actorFirst && otherFirst)
        tableId = 130;
    else if (actorFirst)
        tableId = 132;
    else if (otherFirst)
        tableId = 131;
    const TableView* table = object && gTypeTable ? gTypeTable(object, tableId) : nullptr;
    *out = table ? table->GetAt(index) : 0;
    if (*out != 0)
        return 1;
    if (gReportActorLookupError)
        gReportActorLookupError(object, actor, tableId, index);
    return -1;
}

// ---- catalogue texts ----

CatalogText::CatalogText() : mTexts{PreparedWideText::Question(), PreparedWideText::Question(), PreparedWideText::Question()}
{
}

void CatalogText::Destroy(CatalogText* text) { delete text; }

s32 CatalogText::Load(const ObjectType* type, s32 key, u32 /*ignored*/)
{
    ObjectDatabase* database = gObjectDatabase;
    const u8* resFile = type ? type->GetResFileRecord() : nullptr;
    if (!database || !resFile)
        return -1;
    const PreparedData& data = database->GetPrepared();
    const PreparedArray records = data.FollowArray(resFile + kResFileCatalogWord, kRecordBytes);
    const s32 found = records.FindSorted(0, 4, key);
    // Up to this point no text has been touched, so a failed load keeps the earlier texts, or "?"
    // in a new object.
    if (found < 0)
        return -1;
    const u8* record = records.At(u32(found));
    // The references lie at bytes 4, 8 and 12, after the 4-byte key. Each is resolved separately,
    // so one missing text does not affect the other two or the result.
    for (u32 k = 0; k < 3; ++k) {
        // A reference names a word that names the text; one that leads nowhere keeps "?".
        const u8* reference = data.Follow(record + 4 + 4 * k, 4);
        const PreparedWideText text = reference ? data.WideTextValue(data.Word(reference)) : PreparedWideText();
        mTexts[k] = text.IsNull() ? PreparedWideText::Question() : text;
    }
    return 0;
}

// ---- tree references and wall patterns ----

s32 DecodeTreeReference(u16 reference, s16* treeId, s32* index)
{
    static constexpr s16 kScopeBase[3] = {4096, 8192, 256};
    // The top 3 bits select the base, the next 6 the tree and the low 7 the index: 0x2185 has
    // scope 1, tree 3 and index 5, giving tree id 8192 + 3 = 8195.
    const u32 scope = reference >> 13;
    // Only three bases exist, so references from 0x6000 up are refused here, before the array is
    // read and with both outputs unwritten.
    if (scope >= 3)
        return 0;
    // Either output may be null when the caller needs only the other.
    if (treeId)
        *treeId = s16(kScopeBase[scope] + ((reference >> 7) & 0x3F));
    if (index)
        *index = reference & 0x7F;
    return 1;
}

u32 IsSpecialEdgePattern(s32 pattern)
{
    switch (pattern) {
    case 3:
    case 5:
    case 6:
    case 15:
    case 23:
        return 1;
    default:
        return 0;
    }
}
