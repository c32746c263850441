// The object database: loading types from the object data set, lookups, the resource-file cache, the tuning
// records, the broadcasts, and data that lacks what the load needs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../support/objectdata_test_support.h"
#include "base/e_endian.h"
#include "foundation/fixedstring.h"
#include "foundation/refstring.h"
#include "simulator/core/messagelistener.h"
#include "simulator/objectdata/objectfunctiontable.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/quickdataresfile.h"

using namespace objtest;

namespace objectdatabase_test {

// Two sources: 0 the global file, 1 the template person, each with definitions.
Kins TwoSources()
{
    // The first two ids end in the byte 05 and so meet in one bucket, while 07 and 54 have buckets
    // of their own. Three definitions here and one below give the four types that the counts in
    // these tests rest on.
    Kins kins;
    Source global;
    global.definitions = {{0x11110005, 1, 4}, {0x22220005, 2, 4}, {0x33330007, 3, 4}};
    // The graphics sit on the second definition, so asking through the first definition's id shows
    // that the search covers the whole file and not just the definition named.
    global.definitions[1].graphics = true;
    global.definitions[1].graphicsId = 0xABCD;
    Source person;
    person.definitions = {{0x7FD96B54, 128, 2, 0, 12}};
    person.semiGlobal = 0;
    person.npc = "maid";
    kins.sources = {global, person};
    return kins;
}

class Recorder : public MessageListener {
public:
    u32 HandleMessage(u32 message, u32 argument) override
    {
        messages.push_back(message);
        // The type count is taken while the message is being handled, which lets a test tell
        // whether the types were there at that moment. The check for null covers a message sent
        // before a database exists.
        types.push_back(gObjectDatabase ? gObjectDatabase->GetTypeCount() : 0);
        EXPECT_EQ(argument, 0u);
        // A zero answer adds nothing to a broadcast's result, so the 1 expected for message 999
        // below comes from the database alone.
        return 0;
    }
    std::vector<u32> messages;
    std::vector<u32> types;
};

class ObjectDatabaseTest : public ObjectDataFixture {};

TEST_F(ObjectDatabaseTest, TypesAreFoundByIdAndASecondIdOfTheSameBucketMovesToTheFront)
{
    ObjectDatabase* db = Load(TwoSources());
    EXPECT_EQ(db->GetTypeCount(), 4u);
    EXPECT_EQ(db->IsLoaded(), 1u);
    EXPECT_STREQ(db->GetBasePath(), ".\\");
    ObjectType* person = db->FindTypeById(0x7FD96B54);
    ASSERT_NE(person, nullptr);
    EXPECT_TRUE(person->IsPerson());
    EXPECT_EQ(db->GetFallbackPersonType(), person);
    EXPECT_EQ(person->GetFlags(), 128u << 16) << "the resource id in the upper half";
    EXPECT_EQ(person->GetOwnIndex(), 1);
    EXPECT_EQ(person->GetSemiGlobalIndex(), 0);
    EXPECT_STREQ(person->GetFileName(), "src11");
    EXPECT_STREQ(person->GetName(), "obj1003") << "the name of the definition's own record";
    EXPECT_NE(person->GetNpcRecord(), nullptr) << "\"maid\" is in Kin::NPC";
    ASSERT_NE(person->GetTreeSource(), nullptr);
    EXPECT_EQ(person->GetTreeSource()->GetType(), person);
    // The link runs both ways: the type gives its tree source, and the source leads back to the
    // same type.
    EXPECT_EQ(db->FindTypeByTreeSource(person->GetTreeSource()), person);
    EXPECT_EQ(db->GetPersonSemiGlobalIndex(), 0);
    EXPECT_EQ(person->GetDefinition().GetDefinitionId(), 128);
    EXPECT_FALSE(person->GetDefinition().OwnsRecord());
    EXPECT_EQ(db->FindTypeById(0x12345678), nullptr);

    // 0x11110005 and 0x22220005 share bucket 5; the later-added one leads until the first is looked up.
    ObjectType* first = db->FindTypeById(0x11110005);
    // The order of these two lookups matters. Each moves its type to the head of bucket 5, so
    // after the second one the chain runs 0x22220005, then 0x11110005.
    ObjectType* second = db->FindTypeById(0x22220005);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetNext(), first) << "looking up the second moved it to the front";
    // Called for its side effect alone: 0x11110005 goes back to the front, which also fixes the
    // order the walk below expects for bucket 5.
    db->FindTypeById(0x11110005);
    EXPECT_EQ(first->GetNext(), second);

    // Table order: bucket 5 (both), bucket 7, bucket 0x54; every type once.
    std::vector<u32> order;
    // A null argument starts the walk and a null result ends it. The body must not look types up
    // by id, since a lookup reorders the bucket being walked.
    for (ObjectType* t = db->GetNextType(nullptr); t; t = db->GetNextType(t))
        order.push_back(t->GetTypeId());
    EXPECT_EQ(order, (std::vector<u32>{0x11110005, 0x22220005, 0x33330007, 0x7FD96B54}));

    EXPECT_EQ(db->GetGraphicsRecordId(0x11110005), 0xABCDu) << "the first definition of the file with graphics";
    EXPECT_EQ(db->GetGraphicsRecordId(0x7FD96B54), 0u);
    ASSERT_NE(db->FindAttributeArray(0x7FD96B54), nullptr);
    EXPECT_EQ(db->FindAttributeArray(0x7FD96B54)->GetCount(), 12);
    // This definition has an attribute count of 0, and such a type gets no array at all rather
    // than an empty one.
    EXPECT_EQ(db->FindAttributeArray(0x11110005), nullptr);
    ASSERT_NE(db->GetTemplateDefinition(), nullptr);
    // The pointers are compared, not the contents: the template definition and the person type
    // read the same record in the loaded data.
    EXPECT_EQ(db->GetTemplateDefinition()->GetRecord(), person->GetDefinition().GetRecord());
}

TEST_F(ObjectDatabaseTest, ResourceFilesComeFromTheCacheAndOnlyForRecordsThatExist)
{
    ObjectDatabase* db = Load(TwoSources());
    EXPECT_EQ(GetGlobalResFileIndex(), -1) << "the global file's index 0 counts as none";
    EXPECT_EQ(db->GetResFile(-1), nullptr);
    EXPECT_EQ(db->GetResFile(2), nullptr) << "at the record count";
    EXPECT_EQ(db->GetResFile(1000), nullptr);
    EXPECT_EQ(db->GetResFile(-7), nullptr);

    const u8* record = db->GetResFileRecord(1);
    // The count before the call is the baseline, because the load may already hold references. The
    // two calls below raise it by 2 and the close gives one back, which leaves before + 1.
    const u32 before = db->GetFileReferences(record);
    QuickDataResFile* file = db->GetResFile(1);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetRecord(), record);
    EXPECT_EQ(db->GetFileReferences(record), before + 1) << "every call takes a reference";
    EXPECT_EQ(db->GetResFile(1), file) << "one file a record";
    // CloseTypeFile sets the pointer it is given to null, so it gets a copy.
    QuickDataResFile* closing = file;
    db->CloseTypeFile(&closing);
    EXPECT_EQ(closing, nullptr);
    EXPECT_EQ(db->GetFileReferences(record), before + 1);
}

TEST_F(ObjectDatabaseTest, ATypeWithAnNpcRecordTakesItsNameStringFromTheRecord)
{
    Kins kins = TwoSources();
    Source butler;
    butler.definitions = {{0x44440009, 5, 2}};
    butler.npc = "mailman";
    Source plain;
    plain.definitions = {{0x5555000A, 6, 4}};
    kins.sources.push_back(butler);
    kins.sources.push_back(plain);
    // The last list gives one name text for each NPC in the list of record names. The accented
    // letter is 0x00C9, which would come out as 0xC900 if the two bytes were swapped.
    PutDisc(kins, {"maid", "mailman"}, {}, true, {u"Maid \u00C9lise", u""});
    gObjectDatabase = ObjectDatabase::Create();
    gObjectDatabase->Init("./", 1);

    const ObjectType* maid = gObjectDatabase->FindTypeById(0x7FD96B54);
    ASSERT_NE(maid, nullptr);
    ASSERT_TRUE(maid->HasNameString());
    EXPECT_EQ(std::u16string(maid->GetNameString().CStr()), u"Maid \u00C9lise") << "UTF-16, read big-endian";
    const ObjectType* mailman = gObjectDatabase->FindTypeById(0x44440009);
    ASSERT_NE(mailman, nullptr);
    EXPECT_NE(mailman->GetNpcRecord(), nullptr);
    // The mailman has a record but an empty name, the plain type has no record. Both end without a
    // name string, so having a record is not proof of having a name.
    EXPECT_FALSE(mailman->HasNameString()) << "an NPC record whose name field leads to no text";
    const ObjectType* plainType = gObjectDatabase->FindTypeById(0x5555000A);
    ASSERT_NE(plainType, nullptr);
    EXPECT_EQ(plainType->GetNpcRecord(), nullptr);
    EXPECT_FALSE(plainType->HasNameString());

    // A record outside the "CreateAKin" image names nothing, and reading it stays out of its bytes.
    const u8 loose[4] = {0, 0x10, 0, 0};
    Bytes definition = Definition{0x6666000B, 7, 4}.Record();
    // AddType is called directly, with the NPC record as its last argument. The result 1 means
    // that the type was taken, and the lookup after it confirms this.
    ASSERT_EQ(gObjectDatabase->AddType(definition.data(), "n", "f", nullptr, 7, loose), 1);
    ASSERT_NE(gObjectDatabase->FindTypeById(0x6666000B), nullptr);
    EXPECT_FALSE(gObjectDatabase->FindTypeById(0x6666000B)->HasNameString());
}

TEST_F(ObjectDatabaseTest, TheGlobalIndexGivesTheGlobalFileWithoutANewReference)
{
    Kins kins = TwoSources();
    Source extra;
    extra.definitions = {{0x44440001, 9, 4}};
    // Inserting at the front moves the global file from 0 to 1 and the person from 1 to 2. The
    // three index fields set next do not follow by themselves and have to be moved to match.
    kins.sources.insert(kins.sources.begin(), extra);   // the global file is now record 1
    kins.global = 1;
    kins.templatePerson = 2;
    kins.sources[2].semiGlobal = 1;
    ObjectDatabase* db = Load(kins);
    ASSERT_EQ(GetGlobalResFileIndex(), 1);
    QuickDataResFile* global = db->GetGlobalFile();
    ASSERT_NE(global, nullptr);
    // For an ordinary file the same call adds one reference. Here the count must stay equal before
    // and after, though the file returned is the same one.
    const u32 references = db->GetFileReferences(global->GetRecord());
    EXPECT_EQ(db->GetResFile(1), global);
    EXPECT_EQ(db->GetFileReferences(global->GetRecord()), references);
    EXPECT_EQ(db->GetTemplatePersonIndex(), 2);
}

TEST_F(ObjectDatabaseTest, AResFileElementWithoutNamesNamesItsFilesWithAQuestionMark)
{
    Kins kins = TwoSources();
    kins.resFileNames = false;
    ObjectDatabase* db = Load(kins);
    ObjectType* type = db->FindTypeById(0x33330007);
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->GetFileName(), "?");
    char buffer[32];
    FixedString path(buffer, sizeof(buffer));
    // The buffer starts with text so that the empty result proves GetPath cleared it, and did not
    // merely leave it alone.
    path.Assign("stale");
    db->GetResFile(1)->GetPath(path);
    EXPECT_STREQ(path.CStr(), "") << "no name table: no path";
}

TEST_F(ObjectDatabaseTest, SkipMarkedDefinitionsAreLeftOutWhileTheSkipFlagIsSet)
{
    Kins kins = TwoSources();
    // Any one of the four definitions would do; marking this one brings the count down to 3 under
    // the flag.
    kins.sources[0].definitions[0].skip = 3;
    {
        ObjectDatabase* db = Load(kins, 1);
        EXPECT_EQ(db->FindTypeById(0x11110005), nullptr);
        EXPECT_EQ(db->GetTypeCount(), 3u);
        db->Unload();
        // The same database is initialised again from the same data, so the flag is the sole
        // difference between the two counts.
        db->Init("./", 0);
        EXPECT_NE(db->FindTypeById(0x11110005), nullptr) << "without the flag every definition is a type";
        EXPECT_EQ(db->GetTypeCount(), 4u);
    }
}

TEST_F(ObjectDatabaseTest, Message220IsBroadcastAtTheEndOfInitAndOfUnload)
{
    PutDisc(TwoSources());
    Recorder recorder;
    gObjectDatabase = ObjectDatabase::Create();
    // The recorder hears this message too, which is why its lists are emptied before the messages
    // that count.
    EXPECT_EQ(MessageListener::Broadcast(999, 0), 1u) << "the database handles every message";
    recorder.messages.clear();
    recorder.types.clear();
    gObjectDatabase->Init("./", 1);
    gObjectDatabase->Unload();
    EXPECT_EQ(recorder.messages, (std::vector<u32>{220, 220}));
    EXPECT_EQ(recorder.types, (std::vector<u32>{4, 0})) << "after the types were loaded, and after they went";
    EXPECT_EQ(gObjectDatabase->IsLoaded(), 0u);
    EXPECT_EQ(gObjectDatabase->GetObjectsData(), nullptr);
}

TEST_F(ObjectDatabaseTest, TuningLookupsAnswerTheKeyedRecordOrNull)
{
    ObjectDatabase* db = Load(TwoSources());
    // A pointer to member lets the three getters, which share one signature, go through the same
    // checks.
    struct Case {
        const u8* (ObjectDatabase::*lookup)(const char*) const;
    } cases[] = {{&ObjectDatabase::GetRumbleData}, {&ObjectDatabase::GetCameraBloomData},
                 {&ObjectDatabase::GetCameraBlurData}};
    for (const Case& c : cases) {
        const u8* heavy = (db->*c.lookup)("heavy");
        const u8* light = (db->*c.lookup)("light");
        ASSERT_NE(heavy, nullptr);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(EBE::ReadF32(heavy), 1.0f);
        EXPECT_EQ(EBE::ReadF32(light), 2.0f);
        EXPECT_EQ((db->*c.lookup)("medium"), nullptr);
        // A null key is answered with null, as an unknown key is, so callers need no check of
        // their own.
        EXPECT_EQ((db->*c.lookup)(nullptr), nullptr);
    }
    EXPECT_NE(db->GetRumbleData("heavy"), db->GetCameraBlurData("heavy")) << "each element its own records";
}

// Each case takes away one thing the load needs and leaves the others in place. The fields are
// filled by position, so their order must match the values in the instantiation below.
struct MissingCase {
    // Used as the test's name suffix, which GoogleTest limits to letters, digits and underscores
    // and requires to be unique.
    const char* what;
    bool        resFile, global, npc;
    s32         globalIndex;
};

class MissingData : public ObjectDataFixture, public testing::WithParamInterface<MissingCase> {};

TEST_P(MissingData, LoadsNoTypesAndUnloadsCleanly)
{
    const MissingCase& c = GetParam();
    Kins kins = TwoSources();
    kins.withResFile = c.resFile;
    kins.withGlobal = c.global;
    kins.global = c.globalIndex;
    PutDisc(kins, {"maid"}, {}, c.npc);
    ObjectDatabase db;
    db.Init("./", 1);
    EXPECT_EQ(db.GetTypeCount(), 0u);
    EXPECT_EQ(db.GetNextType(nullptr), nullptr);
    EXPECT_EQ(db.GetResFile(0), nullptr);
    EXPECT_EQ(db.GetGlobalFile(), nullptr);
    // Loaded means that Init has run, not that it found any types, so Unload still has its work to
    // do.
    EXPECT_EQ(db.IsLoaded(), 1u);
    db.Unload();
    EXPECT_EQ(db.IsLoaded(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ObjectDatabase, MissingData,
                         testing::Values(MissingCase{"NoResFile", false, true, true, 0},
                                         MissingCase{"NoGlobalResFile", true, false, true, 0},
                                         MissingCase{"NoNpcElement", true, true, false, 0},
                                         MissingCase{"NoGlobalRecord", true, true, true, -1}),
                         [](const testing::TestParamInfo<MissingCase>& info) { return info.param.what; });

TEST_F(ObjectDatabaseTest, PerFileCachesAreMadeOnRequestAndStringSetsAnswerNothingYet)
{
    ObjectDatabase* db = Load(TwoSources());
    EXPECT_EQ(db->GetResFileCache(-1), nullptr);
    TypeMapSet* cache = db->GetResFileCache(1);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(db->GetResFileCache(1), cache);
    char buffer[16];
    FixedString text(buffer, sizeof(buffer));
    // Old text is put in first: the call must return 0 and also empty the string it was given.
    text.Assign("old");
    EXPECT_EQ(db->GetSetString(1, text, 7, 1), 0);
    EXPECT_STREQ(text.CStr(), "");
}

} // namespace objectdatabase_test

namespace objectdatabase_test {

TEST_F(ObjectDatabaseTest, TwoTypesOfOneIdAreBothVisitedAndBothGoAtUnload)
{
    Kins kins = TwoSources();
    kins.sources[0].definitions[1].typeId = 0x11110005;   // the same id as the first
    ObjectDatabase* db = Load(kins);
    std::vector<const ObjectType*> seen;
    // A walk that found its place again by id would return to the first of the two equal ids
    // forever. The limit of 10 turns such a loop into a failed count instead of a hang.
    for (ObjectType* t = db->GetNextType(nullptr); t && seen.size() < 10; t = db->GetNextType(t))
        seen.push_back(t);
    EXPECT_EQ(seen.size(), 4u) << "the walk ends, each record once";
    db->Unload();
    EXPECT_EQ(db->GetTypeCount(), 0u);
}

} // namespace objectdatabase_test
