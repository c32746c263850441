// The per-source resource cache: hits, replacement of the least used entry, failed loads, the failed
// string-table ids, references, the held resource; and string tables read from a source's record.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../../support/objectdata_test_support.h"
#include "data/e_rquilltreeset.h"
#include "foundation/fixedstring.h"
#include "simulator/objectdata/behaviorconstants.h"
#include "simulator/objectdata/objectresourcefactory.h"
#include "simulator/objectdata/stringtable.h"
#include "simulator/objectdata/typemapset.h"

using namespace objtest;

namespace typemapset_test {

// What the scripted objects and factory did, and which ids load.
struct Script {
    // One load attempt. The object is kept as a bare address because the tests only compare it
    // with what the cache answers and with the factory's list; it may be gone by then, so it must
    // not be dereferenced.
    struct Load {
        u32         interfaceId;
        ResourceKey key;
        const void* object;
    };
    std::set<std::pair<u32, u16>> present;   // (interface, id) pairs whose load succeeds
    std::vector<Load>             loads;
    std::vector<const void*>      made;
    // Scripted objects in existence: each constructor adds one and each destructor takes one off,
    // so a leaked or prematurely released reference shows up as a wrong count.
    int                           live = 0;
    bool                          refuseCreation = false;

    s32 Record(u32 interfaceId, const ResourceKey& key, const void* object)
    {
        // Logged before the outcome is decided, so failed loads count as attempts too. The tests
        // tell a hit from a miss by whether this list grew.
        loads.push_back({interfaceId, key, object});
        return present.count({interfaceId, key.id}) != 0 ? 1 : 0;
    }
};

// The objects are created by the factory with no arguments, so they reach the running test's
// script through this pointer. It must be set whenever one of them is constructed, loaded or
// destroyed, since none of them checks it for null.
Script* gScript = nullptr;

class ScriptedStrings : public StringTable {
public:
    ScriptedStrings() { ++gScript->live; }
    ~ScriptedStrings() override { --gScript->live; }
    s32 LoadKey(const ResourceKey& key) override
    {
        // The address is taken through the same base as in the factory. Once it is a void pointer
        // no cast adjusts it any more, so recording a different base subobject could make the same
        // object compare as unequal.
        return gScript->Record(kInterfaceNumber, key, static_cast<ObjectDataFace*>(this));
    }
};

class ScriptedConstants : public Counted<QdBcon, QdBcon::kInterface> {
public:
    ScriptedConstants() { ++gScript->live; }
    ~ScriptedConstants() override { --gScript->live; }
    s32  Load(const ResourceKey& key) override
    {
        return gScript->Record(kInterfaceNumber, key, static_cast<ObjectDataObject*>(this));
    }
    // The remaining overrides answer zero or do nothing: the tests that use these objects look at
    // identity, loads and reference counts, not at the constants themselves.
    s32  LoadAt(u32, u32) override { return 0; }
    s32  Save(const ResourceKey&) override { return 0; }
    s32  GetName(FixedString&) const override { return 0; }
    s32  SetName(const char*) override { return 0; }
    u32  GetStorageKind() const override { return 0; }
    s32  LoadAtEntry(u32, u32) override { return 0; }
    void SetCount(u32) override {}
    s16  GetValue(u32) const override { return 0; }
};

class ScriptedSound : public Counted<ObjectDataObject, TypeMapSet::kSoundInterface> {
public:
    ScriptedSound() { ++gScript->live; }
    ~ScriptedSound() override { --gScript->live; }
    s32 LoadKey(const ResourceKey& key) override
    {
        return gScript->Record(kInterfaceNumber, key, static_cast<ObjectDataObject*>(this));
    }
};

// Makes the scripted object of each of the cache's three interfaces, as the real factory does: the caller
// ends up holding the only reference.
class ScriptedFactory : public ObjectResourceFactory {
public:
    s32 CreateFor(u32 interfaceNumber, const ResourceKey&, ObjectDataObject** out) override
    {
        // Refusing comes before anything is constructed, so a refused request leaves the list of
        // made objects, the live count and the load log as they were.
        if (!out || gScript->refuseCreation)
            return 0;
        ObjectDataObject* object = nullptr;
        switch (interfaceNumber) {
        case TypeMapSet::kStringTableInterface:
            object = static_cast<ObjectDataFace*>(new ScriptedStrings());
            break;
        case TypeMapSet::kConstantsInterface:
            object = new ScriptedConstants();
            break;
        case TypeMapSet::kSoundInterface:
            object = new ScriptedSound();
            break;
        default:
            return 0;
        }
        gScript->made.push_back(object);
        // A new object starts without a reference. This one keeps it alive during the query, which
        // adds the caller's, and the Release below takes this one back: 1, 2, 1. If the query
        // failed, that Release would destroy the object instead of leaking it.
        object->AddRef();
        const s32 answer = object->QueryInterface(interfaceNumber, out);
        object->Release();
        return answer;
    }
};

class TypeMapSetTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        // The script is a member of the fixture, and gtest builds a new fixture for each test, so
        // no counts or present ids carry over from one test to the next.
        gScript = &script;
    }
    void TearDown() override
    {
        // The base goes first: a scripted object destroyed during its tear-down still writes to
        // the script, and would dereference null if the pointer were already cleared.
        ObjectDataFixture::TearDown();
        gScript = nullptr;
    }

    static u32 InterfaceOf(TypeMapSet::Kind kind)
    {
        // Indexed by the kind, so the order here must follow the enumeration: string tables,
        // constants, sound resources. The capacities in the first test rely on the same order.
        const u32 ids[] = {TypeMapSet::kStringTableInterface, TypeMapSet::kConstantsInterface,
                           TypeMapSet::kSoundInterface};
        return ids[kind];
    }

    // Brings the three differently typed getters to one pointer type, so a test can run the same
    // steps over several kinds. A null answer stays null through the conversions.
    ObjectDataObject* Get(TypeMapSet& cache, TypeMapSet::Kind kind, u16 id)
    {
        switch (kind) {
        case TypeMapSet::kStringTables:
            return static_cast<ObjectDataFace*>(cache.GetStrings(id));
        case TypeMapSet::kConstants:
            return cache.GetConstants(id);
        default:
            return cache.GetSoundResource(id);
        }
    }

    // The position in creation order of an object the factory made, -1 for none or another.
    int Made(const void* object) const
    {
        // An address identifies an object only while nothing made earlier has been freed, as a
        // later allocation could get the same one. The sequences below meet this by asking only
        // for ids that load.
        for (size_t i = 0; i < script.made.size(); ++i)
            if (script.made[i] == object)
                return int(i);
        return -1;
    }

    // Adds to what is already present and takes nothing away. An id counts for its own kind alone:
    // string table 1 being present does not make constants 1 load.
    void Present(TypeMapSet::Kind kind, std::initializer_list<u16> ids)
    {
        for (u16 id : ids)
            script.present.insert({InterfaceOf(kind), id});
    }

    Script          script;
    ScriptedFactory factory;
};

// Requests in turn: which object answers each (its place in creation order) and whether it was loaded for it.
struct Sequence {
    const char*       what;
    TypeMapSet::Kind  kind;
    std::vector<u16>  ids;
    std::vector<int>  objects;
    std::vector<bool> loaded;
};

TEST_F(TypeMapSetTest, EachKindReloadsItsLeastUsedEntryOnceItHoldsItsCapacity)
{
    // The string tables, with two entries, go like this: 1, 2, 1 leaves use counts 2 and 1, so 3
    // takes over object 1 and starts again at one use. 2 then replaces 3 in that same object, and
    // the last 1 is still a hit on object 0.
    const Sequence sequences[] = {
        // 10 is asked for twice; 11 and 12 once each: 13 goes into 11's entry, the first of the least used.
        {"constants 10 11 12 10 13", TypeMapSet::kConstants, {10, 11, 12, 10, 13}, {0, 1, 2, 0, 1},
         {true, true, true, false, true}},
        // Then 11 again: 13 and 12 are both used once; 13's entry comes first in list order.
        {"constants then 11 again", TypeMapSet::kConstants, {10, 11, 12, 10, 13, 11, 12, 10},
         {0, 1, 2, 0, 1, 1, 2, 0}, {true, true, true, false, true, true, false, false}},
        // All used once: every new id lands in the front entry, whose count restarts at 1.
        {"constants all used once", TypeMapSet::kConstants, {1, 2, 3, 4, 5, 2}, {0, 1, 2, 0, 0, 1},
         {true, true, true, true, true, false}},
        {"string tables", TypeMapSet::kStringTables, {1, 2, 1, 3, 2, 1}, {0, 1, 0, 1, 1, 0},
         {true, true, false, true, true, false}},
        // The one sound entry: the same object is reloaded for each different id.
        {"sound", TypeMapSet::kSoundResources, {5, 6, 6, 5}, {0, 0, 0, 0}, {true, true, false, true}},
    };
    for (const Sequence& s : sequences) {
        // Assigned in place, so the global pointer stays valid. The previous round's cache has
        // already been destroyed at the end of the loop body; had it outlived this line, its
        // objects would drive the fresh live count below zero.
        script = Script();
        Present(s.kind, {1, 2, 3, 4, 5, 6, 10, 11, 12, 13});
        TypeMapSet cache(7, &factory);
        for (size_t i = 0; i < s.ids.size(); ++i) {
            const size_t loadsBefore = script.loads.size();
            ObjectDataObject* answer = Get(cache, s.kind, s.ids[i]);
            EXPECT_EQ(Made(answer), s.objects[i]) << s.what << ", request " << i;
            // Exactly one more attempt counts as loaded. A request that loaded twice would be
            // taken for a hit here and fail wherever a load is expected.
            const bool loaded = script.loads.size() == loadsBefore + 1;
            EXPECT_EQ(loaded, s.loaded[i]) << s.what << ", request " << i;
            if (loaded) {
                EXPECT_EQ(script.loads.back().object, answer) << s.what << ", request " << i;
                EXPECT_EQ(script.loads.back().key, (ResourceKey{7, s.ids[i]})) << "the cache's source and the id";
                EXPECT_EQ(script.loads.back().interfaceId, InterfaceOf(s.kind));
            }
        }
        // Entries per kind, in enumeration order: two string tables, three constants, one sound.
        // Each sequence asks for more different ids than that, so each list is full at the end.
        const u32 capacities[] = {2, 3, 1};
        EXPECT_EQ(script.made.size(), capacities[s.kind]) << s.what << ": never more objects than entries";
        EXPECT_EQ(cache.CountEntries(s.kind), capacities[s.kind]) << s.what;
    }
}

// Follows failed string-table ids through both ways a load can fail, into a new object and into a
// reused entry, then through Reset, and contrasts them with the two kinds that remember nothing.
TEST_F(TypeMapSetTest, AFailedStringTableIsNotTriedAgainUntilReset)
{
    Present(TypeMapSet::kStringTables, {1, 2});
    TypeMapSet cache(3, &factory);

    // While the list has room: the new object is released and the id recorded.
    EXPECT_EQ(cache.GetStrings(9), nullptr);
    EXPECT_EQ(script.loads.size(), 1u);
    EXPECT_EQ(script.live, 0) << "the object made for the failed load is gone";
    EXPECT_EQ(cache.GetFailedCount(9), 1u);
    EXPECT_EQ(cache.CountEntries(TypeMapSet::kStringTables), 0u);
    EXPECT_EQ(cache.GetStrings(9), nullptr);
    EXPECT_EQ(script.loads.size(), 1u) << "answered none at once";
    EXPECT_EQ(script.made.size(), 1u);

    // With the list full: the reload that fails frees its entry and records the id too.
    ASSERT_NE(cache.GetStrings(1), nullptr);
    ASSERT_NE(cache.GetStrings(2), nullptr);
    // Tables 1 and 2 fill both entries with one use each, so 8 has to be loaded into an existing
    // entry and no new object is made for it.
    EXPECT_EQ(cache.GetStrings(8), nullptr);
    EXPECT_EQ(cache.GetFailedCount(8), 1u);
    // Four attempts so far: 9, 1, 2 and 8. The two repeated requests that follow must leave it at
    // four.
    const size_t loads = script.loads.size();
    EXPECT_EQ(cache.GetStrings(8), nullptr);
    EXPECT_EQ(cache.GetStrings(9), nullptr);
    EXPECT_EQ(script.loads.size(), loads) << "neither failed id is looked up again";

    // Reset forgets them: each is tried once more, and recorded afresh.
    cache.Reset();
    EXPECT_EQ(cache.GetFailedCount(8), 0u);
    EXPECT_EQ(cache.GetFailedCount(9), 0u);
    // Only 9 becomes loadable. 8 stays missing, so the two requests after Reset show both outcomes
    // of a retry: one table read, one id recorded again, two further loads.
    script.present.insert({TypeMapSet::kStringTableInterface, 9});
    EXPECT_NE(cache.GetStrings(9), nullptr) << "the table that can now be read is read";
    EXPECT_EQ(cache.GetStrings(8), nullptr);
    EXPECT_EQ(script.loads.size(), loads + 2);
    EXPECT_EQ(cache.GetFailedCount(8), 1u);

    // Constants and sound resources keep no such record: every request of a missing id tries again.
    for (TypeMapSet::Kind kind : {TypeMapSet::kConstants, TypeMapSet::kSoundResources}) {
        // Taken anew for each kind, as the log is shared by all of them. Two requests for the
        // missing id must add two attempts.
        const size_t before = script.loads.size();
        EXPECT_EQ(Get(cache, kind, 8), nullptr) << kind;
        EXPECT_EQ(Get(cache, kind, 8), nullptr) << kind;
        EXPECT_EQ(script.loads.size(), before + 2) << kind;
    }
}

TEST_F(TypeMapSetTest, AFailedReloadFreesItsEntryWhichIsReusedFirst)
{
    Present(TypeMapSet::kConstants, {10, 11, 12, 13});
    TypeMapSet cache(3, &factory);
    QdBcon* a = cache.GetConstants(10);
    QdBcon* b = cache.GetConstants(11);
    QdBcon* c = cache.GetConstants(12);
    cache.GetConstants(10);
    cache.GetConstants(10);
    cache.GetConstants(12);   // use counts: 10 three, 11 one, 12 two

    // The list is full and 11 has the fewest uses, so 99 is loaded into b. The load fails, and
    // since it overwrote what b held, 11 is lost as well.
    EXPECT_EQ(cache.GetConstants(99), nullptr);
    EXPECT_EQ(script.loads.back().object, b) << "the least used entry was reloaded";
    EXPECT_EQ(script.live, 3) << "a reused entry keeps its object";

    // 11 is no longer held: asking for it reloads the freed entry, not one of the others.
    EXPECT_EQ(cache.GetConstants(11), b);
    EXPECT_EQ(script.loads.back().key.id, 11);
    EXPECT_EQ(script.loads.back().object, b);

    // A fresh failure frees the same entry again; the next new id fills it before any other.
    EXPECT_EQ(cache.GetConstants(98), nullptr);
    EXPECT_EQ(cache.GetConstants(13), b);
    const size_t loads = script.loads.size();
    // Hits on 10 and 12 prove that the two failures and the two refills all went through b: had
    // either entry been taken, its id would need a load here.
    EXPECT_EQ(cache.GetConstants(10), a);
    EXPECT_EQ(cache.GetConstants(12), c);
    EXPECT_EQ(script.loads.size(), loads) << "the other entries were never touched";
    EXPECT_EQ(script.made.size(), 3u);
}

// A free entry carries id 0, which is also an id a caller may ask for. Matching on the id alone
// would hand out the object of a failed load as a hit.
TEST_F(TypeMapSetTest, AFreeEntryIsNotAnsweredForId0)
{
    Present(TypeMapSet::kConstants, {10, 11, 12});
    TypeMapSet cache(3, &factory);
    QdBcon* freed = cache.GetConstants(10);
    cache.GetConstants(11);
    cache.GetConstants(12);
    EXPECT_EQ(cache.GetConstants(99), nullptr);   // frees 10's entry: id 0, use count 0
    // All three had one use, so the tie went to the front entry, the one holding 10. The rest of
    // the test depends on this being the freed one.
    ASSERT_EQ(script.loads.back().object, freed);

    size_t loads = script.loads.size();
    EXPECT_EQ(cache.GetConstants(0), nullptr) << "not the failed load's object";
    EXPECT_EQ(script.loads.size(), loads + 1) << "id 0 is looked up like any other";

    // Now 0 can be loaded, and it goes into the same freed entry. From then on the entry has the
    // same id as when it was free, but with a use count above zero, and so it answers as a hit.
    script.present.insert({TypeMapSet::kConstantsInterface, 0});
    EXPECT_EQ(cache.GetConstants(0), freed);
    loads = script.loads.size();
    EXPECT_EQ(cache.GetConstants(0), freed) << "a loaded id 0 is a hit";
    EXPECT_EQ(script.loads.size(), loads);
}

TEST_F(TypeMapSetTest, TheCacheHoldsOneReferencePerObjectAndReleasesThemWhenDestroyed)
{
    Present(TypeMapSet::kConstants, {1, 2});
    Present(TypeMapSet::kStringTables, {1});
    Present(TypeMapSet::kSoundResources, {1});
    // Made on the heap so that the test can destroy it midway and look at the counts afterwards.
    TypeMapSet* cache = new TypeMapSet(3, &factory);
    // The downcast holds because the scripted factory makes this class, and no other, for the
    // constants interface.
    ScriptedConstants* constants = static_cast<ScriptedConstants*>(cache->GetConstants(1));
    ASSERT_NE(constants, nullptr);
    EXPECT_EQ(constants->GetRefCount(), 1u) << "the factory's reference became the cache's";
    EXPECT_EQ(cache->GetConstants(1), constants);
    EXPECT_EQ(constants->GetRefCount(), 1u) << "a hit adds no reference";
    constants->AddRef();   // a caller that keeps it
    ASSERT_NE(cache->GetStrings(1), nullptr);
    ASSERT_NE(cache->GetSoundResource(1), nullptr);
    // There is still room for constants, so the failed load of 3 was into a newly made object,
    // which has to be released rather than kept as a free entry.
    EXPECT_EQ(cache->GetConstants(3), nullptr);
    EXPECT_EQ(script.live, 3) << "one object per entry; the failed one is gone";
    EXPECT_EQ(cache->CountEntries(TypeMapSet::kConstants), 1u) << "a failed new object adds no entry";

    // A factory that makes nothing: none, and the string-table id is not marked as failed.
    script.refuseCreation = true;
    EXPECT_EQ(cache->GetStrings(2), nullptr);
    // An id is marked after a load has failed, and here there was no object to load into. Marking
    // it would keep the table unavailable even once the factory works again.
    EXPECT_EQ(cache->GetFailedCount(2), 0u);
    EXPECT_EQ(cache->GetConstants(2), nullptr);
    script.refuseCreation = false;
    EXPECT_NE(cache->GetConstants(2), nullptr) << "tried again once the factory makes objects";
    EXPECT_EQ(script.live, 4);

    delete cache;
    // Four objects were live: constants 1 and 2, one string table and one sound. The cache gives
    // up one reference on each, and constants 1 survives on the reference added above.
    EXPECT_EQ(script.live, 1) << "every entry's object released; the caller's reference keeps one";
    EXPECT_EQ(constants->GetRefCount(), 1u);
    constants->Release();
    EXPECT_EQ(script.live, 0);
}

TEST_F(TypeMapSetTest, TheHeldResourceIsKeptUntilReplacedOrReset)
{
    // Both resources outlive the cache, held by the test's own reference, so their counts can
    // still be read after it has let go of them.
    ERQuillTreeSet* treeSet = new ERQuillTreeSet();
    EResource* other = new EResource();
    ASSERT_EQ(treeSet->GetRefCount(), 1) << "a new resource holds its maker's reference";
    ASSERT_EQ(other->GetRefCount(), 1);
    {
        TypeMapSet cache(3, &factory);
        EXPECT_EQ(cache.GetHeldResource(), nullptr);
        cache.SetTreeSet(treeSet);
        EXPECT_EQ(treeSet->GetRefCount(), 2);
        // Both setters fill the same slot. Setting what is already there must leave the count at
        // 2; an extra reference would remain after the cache's single release.
        cache.SetHeldResource(treeSet);
        EXPECT_EQ(treeSet->GetRefCount(), 2) << "the same object again takes no second reference";
        EXPECT_EQ(cache.GetTreeSet(), treeSet);

        cache.SetHeldResource(other);
        EXPECT_EQ(treeSet->GetRefCount(), 1) << "the previous one released";
        EXPECT_EQ(other->GetRefCount(), 2);
        EXPECT_EQ(cache.GetHeldResource(), other);
        EXPECT_EQ(cache.GetTreeSet(), nullptr) << "not a tree set";

        cache.Reset();
        EXPECT_EQ(other->GetRefCount(), 1);
        EXPECT_EQ(cache.GetHeldResource(), nullptr);

        // Held once more so that the end of the block tests the destructor: Reset has just emptied
        // the slot, and without this there would be nothing left to release.
        cache.SetTreeSet(treeSet);
    }
    EXPECT_EQ(treeSet->GetRefCount(), 1) << "destroying the cache releases the held resource";
    treeSet->Release();
    other->Release();
}

// ---- With the real factory, over a loaded object database ----

class TypeMapSetSourceTest : public ObjectDataFixture {
protected:
    ObjectDatabase* LoadSources()
    {
        // Source 0 is left empty and source 1 gets everything. String table 5 exists with no
        // strings while 4 does not exist, so an empty table can be told from a missing one. The
        // low sixteen bits of the constants' keys, 4 and 9, are the ids they are asked for by.
        Kins kins;
        kins.sources.resize(2);
        kins.sources[1].strings = {{3, {"alpha", "beta"}}, {5, {}}, {301, {"ok"}}};
        kins.sources[1].constants = {{0x00010004, {7, -3}}, {0x00010009, {12}}};
        return Load(kins);
    }
};

TEST_F(TypeMapSetSourceTest, TheDatabasesCacheReadsTheSourcesStringTablesAndConstants)
{
    ObjectDatabase* db = LoadSources();
    TypeMapSet* cache = db->GetResFileCache(1);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetSource(), 1u);

    struct StringCase {
        u16         table;
        bool        found;
        u32         count;
        const char* first;
    } strings[] = {{3, true, 2, "alpha"}, {5, true, 0, nullptr}, {301, true, 1, "ok"}, {4, false, 0, nullptr}};
    for (const StringCase& c : strings) {
        StringTable* table = cache->GetStrings(c.table);
        ASSERT_EQ(table != nullptr, c.found) << c.table;
        if (!table)
            continue;
        EXPECT_EQ(table->GetKey(), (ResourceKey{1, c.table}));
        EXPECT_EQ(table->GetStringCount(), c.count) << c.table;
        // An empty table has no first string to compare. For table 5 the check of count + 1 below
        // asks for string 1 and expects none.
        if (c.first) {
            EXPECT_STREQ(table->GetString(1), c.first) << c.table;
        }
        // Strings are numbered from 1, so 0 is out of range just as count + 1 is. Constants are
        // numbered from 0: value 1 of list 4 is its second, -3.
        EXPECT_EQ(table->GetString(0), nullptr) << c.table;
        EXPECT_EQ(table->GetString(c.count + 1), nullptr) << c.table;
    }
    EXPECT_EQ(cache->GetFailedCount(4), 1u);

    QdBcon* constants = cache->GetConstants(4);
    ASSERT_NE(constants, nullptr);
    EXPECT_EQ(constants->GetCount(), 2u);
    EXPECT_EQ(constants->GetValue(1), -3);
    EXPECT_EQ(cache->GetConstants(9)->GetValue(0), 12);
    // 5 is a string table in this source but not a constants list; ids of different kinds do not
    // stand in for each other.
    EXPECT_EQ(cache->GetConstants(5), nullptr);
    EXPECT_EQ(cache->GetSoundResource(1), nullptr) << "the source has no entry table";

    EXPECT_NE(db->GetResFileCache(0), cache) << "one cache per source";
    EXPECT_EQ(db->GetResFileCache(0)->GetStrings(3), nullptr) << "source 0 has no string lists";

    // The caches go with the sources, whose image their tables point into.
    db->Unload();
    // The source still answers with a cache after the unload, but one without entries and without
    // the failure recorded for table 4.
    EXPECT_EQ(db->GetResFileCache(1)->CountEntries(TypeMapSet::kStringTables), 0u);
    EXPECT_EQ(db->GetResFileCache(1)->GetFailedCount(4), 0u);
}

TEST_F(TypeMapSetSourceTest, SetStringsComeThroughTheCache)
{
    ObjectDatabase* db = LoadSources();
    char buffer[16];
    FixedString text(buffer, sizeof(buffer));
    // Strings 0 and 3 lie just outside the two of set 3. Set 0x10003 has 3 in its low sixteen
    // bits, so cutting it down to a table id without a range check would wrongly answer "alpha".
    struct Case {
        s32         source;
        u32         set;
        u32         n;
        s32         answer;
        const char* text;
    } cases[] = {{1, 3, 2, 1, "beta"}, {1, 3, 1, 1, "alpha"}, {1, 3, 3, 0, ""}, {1, 3, 0, 0, ""},
                 {1, 5, 1, 0, ""},     {1, 6, 1, 0, ""},      {0, 3, 1, 0, ""}, {-1, 3, 1, 0, ""},
                 {1, 0x10003, 1, 0, ""}};
    for (const Case& c : cases) {
        // Old text is put in first so that a failed request must be seen to empty it, not merely
        // leave an empty string as it was.
        text.Assign("old");
        EXPECT_EQ(db->GetSetString(c.source, text, c.set, c.n), c.answer) << c.source << " " << c.set << " " << c.n;
        EXPECT_STREQ(text.CStr(), c.text) << c.source << " " << c.set << " " << c.n;
    }
}

TEST_F(TypeMapSetSourceTest, AStringTableWithoutASourceOrADatabaseReadsNothing)
{
    // The returned pointer is not needed: a table's load takes just a key and finds the database
    // through the global one.
    LoadSources();
    StringTable* table = new StringTable();
    // The test's own reference, given back by the Release at the end, which destroys the table.
    table->InterfaceObject::AddRef();
    EXPECT_EQ(table->GetKey(), (ResourceKey{ResourceKey::kNoSource, 0})) << "made empty";
    EXPECT_EQ(table->LoadKey({1, 3}), 1);
    EXPECT_EQ(table->LoadKey({ResourceKey::kNoSource, 3}), 0) << "-1 names no file";
    EXPECT_EQ(table->GetStringCount(), 0u) << "a failed load leaves nothing of the earlier list";
    EXPECT_EQ(table->LoadKey({9, 3}), 0) << "no such source";
    // Filled again so that the next failure has a list to clear.
    EXPECT_EQ(table->LoadKey({1, 3}), 1);
    ObjectDatabase::Destroy(gObjectDatabase);
    // Cleared by hand so that the load below finds no database instead of a destroyed one. That
    // failed load also drops the list read from the old image, so asking for string 1 afterwards
    // yields null.
    gObjectDatabase = nullptr;
    EXPECT_EQ(table->LoadKey({1, 3}), 0) << "no database";
    EXPECT_EQ(table->GetString(1), nullptr);
    table->InterfaceObject::Release();
}

} // namespace typemapset_test
