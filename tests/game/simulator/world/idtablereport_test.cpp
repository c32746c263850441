// The id tables' lookup misses reach the object through the simulation globals: once the globals exist, a
// "glob" miss with an object sets tree error 67 on it and reports it.
#include <gtest/gtest.h>

#include "../../support/interaction_builders.h"
#include "../../support/objectdata_test_support.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/people/person.h"
#include "simulator/objects/worldobjectimpl.h"
#include "../../support/recording_object.h"

using namespace objtest;

namespace idtablereport_test {

// The id tables keep their report callbacks in static state that outlives a test, so the teardown
// clears them before the base fixture goes; otherwise a later test could start with reporting
// already on.
class IdTableReportTest : public ObjectDataFixture {
protected:
    void TearDown() override
    {
        AnimationIdTable::Shutdown();
        AnimationIdTable::SetLookupErrorReport(nullptr);
        AnimationIdTable::SetActorLookupErrorReport(nullptr);
        ObjectDataFixture::TearDown();
    }
};

TEST_F(IdTableReportTest, AGlobMissSetsTreeErrorSixtySevenOnTheObject)
{
    Kins kins;
    Source first;
    first.definitions = {{0x22220006, 2, 4}};
    Source global;
    global.definitions = {{0x11110005, 1, 4}};
    // Position 1 is a deliberate gap between two filled entries: index 2 yields 13, while index 1
    // lies inside the table and still misses.
    global.extra = [](Area& image, u32 record) { AddIdTables(image, record, {{128, {11u, std::nullopt, 13u}}}); };
    kins.sources = {first, global};
    // This is an index into the sources list, so the second source becomes the global file, as the
    // assertion after the load confirms.
    kins.global = 1;
    kins.templatePerson = 0;
    Load(kins);
    ASSERT_EQ(GetGlobalResFileIndex(), 1);
    AnimationIdTable::Init();

    RecordingObject object;
    // 99 is in no table, so a later 13 or 0 shows that the lookup wrote the result.
    u32 out = 99;
    EXPECT_EQ(AnimationIdTable::FindGlob(&object, 1, &out), -1) << "no globals yet: a miss, unreported";
    EXPECT_EQ(object.GetErrorCode(), 0);

    // Creating the globals is the only change between the two lookups of index 1, so it alone
    // turns reporting on.
    WorldGlobals* globals = WorldGlobals::New();
    EXPECT_EQ(AnimationIdTable::FindGlob(&object, 2, &out), 1);
    EXPECT_EQ(out, 13u);
    EXPECT_EQ(object.GetErrorCode(), 0);
    EXPECT_EQ(AnimationIdTable::FindGlob(&object, 1, &out), -1);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(object.GetErrorCode(), WorldGlobals::kLookupErrorCode);
    EXPECT_EQ(object.treeErrorReports, 1u);
    EXPECT_TRUE(object.TestFlags(0x100));

    RecordingObject untouched;
    // Without an object the same miss returns 1, as a hit does, and only the zero in out tells
    // them apart.
    EXPECT_EQ(AnimationIdTable::FindGlob(nullptr, 1, &out), 1) << "without an object";
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(untouched.treeErrorReports, 0u);
    delete globals;
}

TEST_F(IdTableReportTest, AnObjectAndActorMissIsReportedOnTheObjectOnceTheGlobalsExist)
{
    // Neither source gets id tables, so the object and actor lookup has nothing to find and misses
    // in all three rounds.
    Kins kins;
    Source first;
    first.definitions = {{0x22220006, 2, 4}};
    Source global;
    global.definitions = {{0x11110005, 1, 4}};
    kins.sources = {first, global};
    kins.global = 1;
    kins.templatePerson = 0;
    Load(kins);

    RecordingObject object;
    Person actor;
    u32 out = 99;
    EXPECT_EQ(AnimationIdTable::FindForObjectAndActor(&object, &actor, 4, 0, &out), -1);
    EXPECT_EQ(object.GetErrorCode(), 0) << "no globals yet: unreported";

    WorldGlobals* globals = WorldGlobals::New();
    EXPECT_EQ(AnimationIdTable::FindForObjectAndActor(&object, &actor, 4, 0, &out), -1);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(object.GetErrorCode(), WorldGlobals::kLookupErrorCode);
    EXPECT_EQ(object.treeErrorReports, 1u);
    EXPECT_TRUE(object.TestFlags(0x100));
    delete globals;

    // A fresh object is needed because the first one already carries the error code and a report
    // count of 1, which would hide whether a new report arrived.
    RecordingObject later;
    EXPECT_EQ(AnimationIdTable::FindForObjectAndActor(&later, &actor, 4, 0, &out), -1);
    EXPECT_EQ(later.GetErrorCode(), 0) << "the globals gone: unreported again";
    EXPECT_EQ(later.treeErrorReports, 0u);
}

TEST_F(IdTableReportTest, TheObjectModuleLetsTheTablesReachAnObjectsTypeTables)
{
    Kins kins;
    Source first;
    first.definitions = {{0x22220006, 2, 4}};
    // Position 0 holds a zero and position 1 holds 77, so one table covers both an unusable entry
    // and a hit.
    first.extra = [](Area& image, u32 record) { AddIdTables(image, record, {{129, {0u, 77u}}}); };
    Source global;
    global.definitions = {{0x11110005, 1, 4}};
    kins.sources = {first, global};
    kins.global = 1;
    kins.templatePerson = 0;
    ObjectDatabase* database = Load(kins);
    ObjectType* type = database->FindTypeById(0x22220006);
    ASSERT_NE(type, nullptr);

    ObjectModuleImpl module;
    RecordingObject object(type, &module);
    u32 out = 99;
    // The query is static too; clearing it first makes sure the miss below comes from the module
    // not being initialised, not from an earlier test's leftover.
    AnimationIdTable::SetTypeTableQuery(nullptr);
    EXPECT_EQ(AnimationIdTable::FindInTypeTable(&object, 1, &out), -1) << "no module yet";
    module.Init();
    EXPECT_EQ(AnimationIdTable::FindInTypeTable(&object, 1, &out), 1);
    EXPECT_EQ(out, 77u);
    // A stored zero counts as no entry: index 0 exists in the table but answers -1.
    EXPECT_EQ(AnimationIdTable::FindInTypeTable(&object, 0, &out), -1);
    module.Shutdown();
    // The fixture's teardown names only the two report callbacks, so the test that had the type
    // query installed clears it itself.
    AnimationIdTable::SetTypeTableQuery(nullptr);
}

} // namespace idtablereport_test
