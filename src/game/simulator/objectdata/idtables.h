// Id tables and the small lookups that share them: `TableView` over one prepared table of ids, the animation
// id tables with their lookup order by table kind and by person category, the catalogue texts of an object
// type, the coding of tree-relative references and the special wall edge patterns.
//
// A source's id-table directory is the counted array at the address in word 4 (byte offset) of its ResFile
// record: 8-byte records sorted by table id {items address, table id (i16 at 4)}. A table's items are a
// counted array of item addresses (null allowed); an item's value is its first 32-bit word. The catalogue
// records of a source are the counted array at the address in word 28 of its ResFile record: 16-byte records
// sorted by key {key (i32), three text references}; a text reference names a word that names a UTF-16 text.
// Everything is read in place through the `PreparedData` accessor layer, so no table leads outside the image.
//
// The animation lookups answer 1 with an id in *out (0 when none) or -1. A miss in the "misc", "pers" or
// "glob" table is reported on the object through the report the simulation globals register
// (`SetLookupErrorReport`): it sets tree error 67 on the object, naming the table and the index; a miss of the
// object-and-actor lookup goes to its own report (`SetActorLookupErrorReport`). The object database starts the
// animation id tables when it loads and drops them when it unloads. Numbers that
// come from tree operands (indices, argument numbers) are checked: outside their table they read as 0.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "simulator/objectdata/prepareddata.h"

class ObjectType;
class Person;
class WorldObjectImpl;

// A read-only view over one id table of a source.
class TableView {
public:
    static constexpr u32 kDirectoryBytes = 8;
    static constexpr u32 kResFileDirectoryWord = 4;   // byte offset in the source's ResFile record

    static TableView* Create();               // an empty view
    static void       Destroy(TableView* view);   // nothing for null

    TableView();
    virtual ~TableView() = default;
    virtual s32  Load(s32 source, s16 id);    // 0 when the source has the table, else -1 and nothing changes
    virtual s16  GetId() const;               // 0 when nothing is loaded
    virtual u32  GetAt(s32 index) const;      // 0 outside the items, for a null item or when nothing is loaded
    // The item itself, whose first 32-bit word GetAt answers; null where GetAt answers 0 for want of an item.
    const u8*    GetRecordAt(s32 index) const;
    virtual s32  Reserved() const { return 0; }
    virtual u32  Count() const;               // 0 for no items or when nothing is loaded

    bool IsLoaded() const { return mRecord != nullptr; }

private:
    PreparedData  mData;
    const u8*     mRecord;
    PreparedArray mItems;
};

// An animation reference inside a tree operand: a value, the table kind that holds the id and flags.
struct AnimationReference {
    static constexpr u8 kKindType = 0;
    static constexpr u8 kKindGlob = 1;
    static constexpr u8 kKindPers = 2;
    static constexpr u8 kKindMisc = 3;
    static constexpr u8 kFlagArgument = 4;   // the value is the number of a frame argument holding the value

    s16 value;
    u8  kind;
    u8  flags;
};

// The global source's animation id tables: sixteen views, loaded by the object database's initialisation.
class AnimationIdTable {
public:
    static constexpr u32 kTableCount = 16;
    static constexpr s16 kTableIds[kTableCount] = {150, 151, 152, 153, 154, 155, 130, 128,
                                                   156, 157, 158, 159, 160, 179, 180, 181};
    static constexpr s32 kTypeTableFirst = 129;   // the object type's own tables are 129 to 132

    typedef void (*LookupErrorReport)(WorldObjectImpl* object, const char* tableName, s32 index);
    // A miss of the object-and-actor lookup: the object, the actor, the type table's id and the index.
    typedef void (*ActorLookupErrorReport)(WorldObjectImpl* object, const Person* actor, s32 tableId, s32 index);
    // The object's type's own table of a kind (129 to 132), or null: what the simulation objects answer.
    typedef TableView* (*TypeTableQuery)(WorldObjectImpl* object, s32 kind);
    // What the person lookups ask of a person, answered by the people code above this library: the person's
    // category value (1 to 4; 0 none of them), its second category bit, a person data field, the object its
    // running action targets and the person that action's icon object is (null when the icon object is not a
    // person). Unregistered, a person is of no category and has no action or data.
    struct PersonQueries {
        s32              (*category)(const Person* person);
        bool             (*secondCategoryBit)(const Person* person);
        s16              (*personData)(const Person* person, s32 field);
        WorldObjectImpl* (*runningTarget)(const Person* person);
        const Person*    (*runningIconPerson)(const Person* person);
    };

    static void Init();        // makes the sixteen views and loads them from the global source
    static void Shutdown();    // destroys them
    static AnimationIdTable* Instance();   // null outside Init .. Shutdown

    // Registered by the layers above this one; a report that is not registered reports nothing.
    static void SetLookupErrorReport(LookupErrorReport report);
    static void SetTypeTableQuery(TypeTableQuery query);
    static void SetActorLookupErrorReport(ActorLookupErrorReport report);
    static void SetPersonQueries(const PersonQueries& queries);

    static s32 FindMisc(WorldObjectImpl* object, s32 index, u32* out);   // table 156
    static s32 FindPers(WorldObjectImpl* object, s32 index, u32* out);   // table 130
    static s32 FindGlob(WorldObjectImpl* object, s32 index, u32* out);   // table 128
    static s32 FindInTypeTable(WorldObjectImpl* object, s32 index, u32* out);   // -1 for 0, unreported
    // A reference flagged as an argument takes its value from the calling frame's arguments (`count` values).
    static s32 FindByReference(WorldObjectImpl* object, const s16* arguments, u32 count,
                               const AnimationReference& reference, u32* out);
    static s32 FindForPerson(const Person* person, s32 index, u32* out);   // always 1
    // One of the object's type's tables 129 to 132 by whether the actor, and the person the actor's current
    // action is about, are of category 1; a miss is reported with the object, the actor, the table and the
    // index, and answers -1.
    static s32 FindForObjectAndActor(WorldObjectImpl* object, const Person* actor, s32 index, u32 useActorTarget,
                                     u32* out);

    const TableView* GetTable(s16 id) const;   // the view of a table id, or null

private:
    AnimationIdTable();
    ~AnimationIdTable();
    static s32 FindNamed(WorldObjectImpl* object, s16 tableId, const char* name, s32 index, u32* out);
    static u32 ValueAt(s16 tableId, s32 index);

    TableView* mViews[kTableCount];
};

// The catalogue texts of an object type: name, text and extra text, each "?" until loaded.
class CatalogText {
public:
    static constexpr u32 kRecordBytes = 16;
    static constexpr u32 kResFileCatalogWord = 28;   // byte offset in the type's ResFile record

    CatalogText();
    virtual ~CatalogText() = default;
    static void Destroy(CatalogText* text);   // nothing for null

    // 0 when the type's source has a record with the key (its texts are taken), else -1 and nothing changes.
    virtual s32 Load(const ObjectType* type, s32 key, u32 ignored);
    virtual PreparedWideText GetName() const { return mTexts[0]; }
    virtual PreparedWideText GetText() const { return mTexts[1]; }
    virtual PreparedWideText GetExtraText() const { return mTexts[2]; }

private:
    PreparedWideText mTexts[3];
};

// A tree-relative reference: scope in bits 13-15 (0 private from 4096, 1 semi-global from 8192, 2 global from
// 256), tree offset in bits 7-12, index in bits 0-6. 1 with the tree id and index, 0 for scopes 3 to 7.
s32 DecodeTreeReference(u16 reference, s16* treeId, s32* index);

// 1 for the wall edge patterns 3, 5, 6, 15 and 23, else 0.
u32 IsSpecialEdgePattern(s32 pattern);
