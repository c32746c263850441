// Tuning tables: finding a table by file and id, values by name with the caller's default, the first of two
// equal names, the bisection of HasValue, -98 for a missing file, the reference and the reference counting,
// the table the resource factory makes, and reads that stay inside the object data when its counts or
// addresses are wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/objectdata_test_support.h"
#include "../../support/tuning_builders.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectresourcefactory.h"
#include "simulator/objectdata/tuningtable.h"

using namespace objtest;
using namespace tunetest;

namespace tuningtable_test {

constexpr u32 kGlobal = 1;       // the global source, which also holds the tuning tables
constexpr u32 kPlain = 0;        // a source without a tuning directory
constexpr u32 kEmpty = 2;        // a source whose tuning directory is empty
constexpr u32 kCorrupt = 3;      // a source whose counts and addresses lead outside the image

std::vector<TuningTableSpec> GlobalTables()
{
    return {
        {1, std::vector<TuningEntry>{{"alpha", 1.5f}, {"beta", 2.0f}, {"beta", 3.0f}, {"delta", -4.25f},
                                      {"energy span", 180.0f}, {"zeta", 0.0f}}},
        {2, std::vector<TuningEntry>{{"low attenuation", 0.004f}}},
        {4, std::vector<TuningEntry>{{"money for new family", 30000.0f}}},
        {7, std::nullopt},                     // a table without entries
        {9, std::vector<TuningEntry>{}},       // an empty table
        {306, std::vector<TuningEntry>{{std::nullopt, 8.0f}, {"a", 1.0f}, {"m", 2.0f}}},
    };
}

Kins WithTuning()
{
    Kins kins;
    Source plain;
    plain.definitions = {{0x11110005, 1, 4}};
    Source global;
    global.definitions = {{0x22220006, 2, 4}};
    global.extra = [](Area& image, u32 record) { AddTuningTables(image, record, GlobalTables()); };
    Source empty;
    empty.extra = [](Area& image, u32 record) { AddTuningTables(image, record, {}); };
    Source corrupt;
    corrupt.extra = [](Area& image, u32 record) {
        AddTuningTables(image, record,
                        {{1, std::vector<TuningEntry>{{"kept", 5.0f}}},
                         {2, std::vector<TuningEntry>{{"x", 1.0f}, {"y", 2.0f}}},
                         {3, std::vector<TuningEntry>{{"gone", 1.0f}, {"kept", 6.0f}}}});
        const u32 directory = TargetOf(image, record + kTuningDirectoryWord);
        // Table 2 claims more entries than the image holds; the first name of table 3 leads outside it.
        WriteBE32(image.bytes, TargetOf(image, directory + 8) - 4, 0x10000000u);
        WriteBE32(image.bytes, TargetOf(image, directory + 16) + 4, 0xFFFFFFF0u);
    };
    kins.sources = {plain, global, empty, corrupt};
    kins.global = s32(kGlobal);
    return kins;
}

class TuningTableTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        Load(WithTuning());
        ASSERT_EQ(GetGlobalResFileIndex(), s32(kGlobal));
        table = TuningTable::New();
        ASSERT_NE(table, nullptr);
        table->AddRef();
    }
    void TearDown() override
    {
        if (table)
            table->Release();
        ObjectDataFixture::TearDown();
    }

    TuningTable* table = nullptr;
};

TEST_F(TuningTableTest, ValuesAnswerByNameAndMissingNamesAnswerTheDefault)
{
    ASSERT_EQ(table->Load(kGlobal, 1), 0);
    EXPECT_TRUE(table->IsLoaded());
    struct Case {
        const char* name;
        f32         fallback;
        f32         expected;
    };
    const Case cases[] = {
        {"alpha", 9.0f, 1.5f},
        {"beta", 9.0f, 2.0f},            // two entries of that name: the first in table order
        {"delta", 9.0f, -4.25f},
        {"energy span", -1.0f, 180.0f},
        {"zeta", 9.0f, 0.0f},            // a stored 0 is a value, not a miss
        {"Alpha", 9.0f, 9.0f},           // names compare byte by byte
        {"alph", 7.5f, 7.5f},
        {"omega", -2.0f, -2.0f},
        {"", 3.0f, 3.0f},
        {nullptr, 4.0f, 4.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table->GetValue(c.name, c.fallback), c.expected) << (c.name ? c.name : "(null)");
}

TEST_F(TuningTableTest, LoadFindsATableByFileAndIdOrAnswersMinus98ForNoFile)
{
    struct Case {
        u32  file;
        s32  id;
        s32  result;
        bool loaded;
        const char* name;
        f32  expected;   // of `name`, default 99
    };
    const Case cases[] = {
        {kGlobal, 2, 0, true, "low attenuation", 0.004f},
        {kGlobal, 4, 0, true, "money for new family", 30000.0f},
        {kGlobal, 306, 0, true, "m", 2.0f},
        {kGlobal, 3, 0, false, "alpha", 99.0f},      // an id the directory lacks: every default
        {kGlobal, 0, 0, false, "alpha", 99.0f},
        {kGlobal, 5000, 0, false, "alpha", 99.0f},
        {kGlobal, -1, 0, false, "alpha", 99.0f},
        {kGlobal, 7, 0, true, "alpha", 99.0f},       // found, but without entries
        {kGlobal, 9, 0, true, "alpha", 99.0f},
        {kPlain, 1, 0, false, "alpha", 99.0f},       // no tuning directory in the record
        {kEmpty, 1, 0, false, "alpha", 99.0f},
        {0xFFFFFFFFu, 1, TuningTable::kNoFile, false, "alpha", 99.0f},
        {4, 1, TuningTable::kNoFile, false, "alpha", 99.0f},   // beyond the ResFile records
        {0x7FFFFFFFu, 1, TuningTable::kNoFile, false, "alpha", 99.0f},
    };
    for (const Case& c : cases) {
        TuningTable* fresh = TuningTable::New();
        ASSERT_NE(fresh, nullptr);
        fresh->AddRef();
        EXPECT_EQ(fresh->Load(c.file, c.id), c.result) << c.file << " " << c.id;
        EXPECT_EQ(fresh->IsLoaded(), c.loaded) << c.file << " " << c.id;
        EXPECT_EQ(fresh->GetValue(c.name, 99.0f), c.expected) << c.file << " " << c.id;
        fresh->Release();
    }
}

TEST_F(TuningTableTest, ALoadThatFindsNoFileLeavesTheTableAndItsReferenceAsTheyWere)
{
    ResourceKey reference;
    table->GetReference(&reference);
    EXPECT_EQ(reference, (ResourceKey{0xFFFFFFFFu, 0})) << "nothing loaded yet";

    ASSERT_EQ(table->Load(kGlobal, 4), 0);
    table->GetReference(&reference);
    EXPECT_EQ(reference, (ResourceKey{kGlobal, 4}));

    EXPECT_EQ(table->Load(0xFFFFFFFFu, 1), TuningTable::kNoFile);
    EXPECT_EQ(table->Load(17, 1), TuningTable::kNoFile);
    table->GetReference(&reference);
    EXPECT_EQ(reference, (ResourceKey{kGlobal, 4}));
    EXPECT_EQ(table->GetValue("money for new family", 1.0f), 30000.0f);

    // A load that finds the file but not the table does change both.
    EXPECT_EQ(table->Load(kGlobal, 3), 0);
    table->GetReference(&reference);
    EXPECT_EQ(reference, (ResourceKey{kGlobal, 3}));
    EXPECT_EQ(table->GetValue("money for new family", 1.0f), 1.0f);

    // Loading by a reference loads that file's table again.
    EXPECT_TRUE(table->LoadByReference({kGlobal, 2}));
    EXPECT_EQ(table->GetValue("low attenuation", 1.0f), 0.004f);
    EXPECT_FALSE(table->LoadByReference({0xFFFFFFFFu, 2}));
    EXPECT_EQ(table->GetValue("low attenuation", 1.0f), 0.004f);
}

TEST_F(TuningTableTest, WithoutAnObjectDatabaseEveryLoadAnswersMinus98)
{
    ObjectDatabase* database = gObjectDatabase;
    gObjectDatabase = nullptr;
    EXPECT_EQ(table->Load(kGlobal, 1), TuningTable::kNoFile);
    EXPECT_FALSE(table->IsLoaded());
    EXPECT_EQ(table->GetValue("alpha", 6.0f), 6.0f);
    gObjectDatabase = database;
}

TEST_F(TuningTableTest, HasValueFindsEveryNameOfASortedTableAndNoOther)
{
    EXPECT_FALSE(table->HasValue("alpha")) << "no table";
    ASSERT_EQ(table->Load(kGlobal, 1), 0);
    for (const char* name : {"alpha", "beta", "delta", "energy span", "zeta"})
        EXPECT_TRUE(table->HasValue(name)) << name;
    for (const char* name : {"", "aaa", "alphas", "c", "energy", "energy spam", "zz", "ALPHA"})
        EXPECT_FALSE(table->HasValue(name)) << name;
    EXPECT_FALSE(table->HasValue(nullptr));

    // An entry whose name cannot be read sorts first and matches nothing, not even the empty name.
    ASSERT_EQ(table->Load(kGlobal, 306), 0);
    EXPECT_TRUE(table->HasValue("a"));
    EXPECT_TRUE(table->HasValue("m"));
    EXPECT_FALSE(table->HasValue(""));
    EXPECT_EQ(table->GetValue("", 3.0f), 3.0f);

    ASSERT_EQ(table->Load(kGlobal, 9), 0);
    EXPECT_FALSE(table->HasValue("alpha")) << "an empty table";
}

TEST_F(TuningTableTest, TheFactoryMakesATableThatLoadsByReference)
{
    ObjectDataObject* made = nullptr;
    ASSERT_EQ(ObjectResourceFactory::Instance()->CreateFor(TuningTable::kInterfaceNumber, {kGlobal, 4}, &made), 1);
    TuningTable* fromFactory = dynamic_cast<TuningTable*>(made);
    ASSERT_NE(fromFactory, nullptr);
    EXPECT_EQ(fromFactory->GetRefCount(), 1u) << "the caller holds the only reference";
    EXPECT_FALSE(fromFactory->IsLoaded()) << "made empty";
    ASSERT_TRUE(fromFactory->LoadByReference({kGlobal, 4}));
    EXPECT_EQ(fromFactory->GetValue("money for new family", 1.0f), 30000.0f);
    EXPECT_EQ(fromFactory->Release(), 0u);
}

TEST_F(TuningTableTest, CountsAndAddressesLeadingOutsideTheDataReadAsAbsent)
{
    ASSERT_EQ(table->Load(kCorrupt, 1), 0);
    EXPECT_EQ(table->GetValue("kept", 0.0f), 5.0f) << "an intact table beside the broken ones";

    ASSERT_EQ(table->Load(kCorrupt, 2), 0);
    EXPECT_EQ(table->GetValue("x", -1.0f), -1.0f) << "a count beyond the image gives no entries";
    EXPECT_FALSE(table->HasValue("y"));

    ASSERT_EQ(table->Load(kCorrupt, 3), 0);
    EXPECT_EQ(table->GetValue("gone", -1.0f), -1.0f) << "a name outside the image is no name";
    EXPECT_EQ(table->GetValue("kept", -1.0f), 6.0f);
}

// Counts the tables that are deleted.
u32 gDeleted = 0;
class CountedTable : public TuningTable {
public:
    ~CountedTable() override { ++gDeleted; }
};

TEST(TuningTableReferences, QueriesTakeReferencesAndTheLastReleaseDeletesTheTable)
{
    gDeleted = 0;
    TuningTable* table = new CountedTable();
    EXPECT_EQ(table->GetRefCount(), 0u);
    EXPECT_EQ(table->GetInterfaceNumber(), 0x2BEC8A06u);

    struct Query {
        u32  id;
        bool withOut;
        s32  answer;
    };
    const Query queries[] = {{1, true, 1}, {0x2BEC8A06u, true, 1}, {0x2BEC8A07u, true, 0}, {0, true, 0},
                             {0xEBD8CAB4u, true, 0}, {1, false, 0}, {0x2BEC8A06u, false, 0}};
    u32 references = 0;
    for (const Query& q : queries) {
        ObjectDataObject* out = nullptr;
        EXPECT_EQ(table->QueryInterface(q.id, q.withOut ? &out : nullptr), q.answer) << std::hex << q.id;
        if (q.answer) {
            ++references;
            EXPECT_EQ(out, table);
        } else {
            EXPECT_EQ(out, nullptr);
        }
        EXPECT_EQ(table->GetRefCount(), references);
    }
    ASSERT_EQ(references, 2u);
    EXPECT_EQ(table->AddRef(), 3u);
    EXPECT_EQ(table->Release(), 2u);
    EXPECT_EQ(table->Release(), 1u);
    EXPECT_EQ(gDeleted, 0u);
    EXPECT_EQ(table->Release(), 0u);
    EXPECT_EQ(gDeleted, 1u);

    // Delete destroys a table outright and ignores null.
    TuningTable::Delete(nullptr);
    TuningTable::Delete(new CountedTable());
    EXPECT_EQ(gDeleted, 2u);
}

} // namespace tuningtable_test
