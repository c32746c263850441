// Object definitions and the resource factory.
#include <gtest/gtest.h>

#include <cstring>

#include "../../support/memory_resfile.h"
#include "../../support/objectdata_test_support.h"
#include "simulator/objectdata/behaviorconstants.h"
#include "simulator/objectdata/behaviortree.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objectfunctiontable.h"
#include "simulator/objectdata/objectresourcefactory.h"
#include "simulator/objectdata/quickdataresfile.h"

using namespace objtest;

namespace objectdefinition_test {

// The tests below size their buffers with a literal 196 and poke bytes at literal offsets. A
// change in the record's size has to stop the build here, before those buffers no longer match.
static_assert(Objd::kBytes == 196, "an 'OBJD' record is 196 bytes");

// Adds nothing to ObjectDataFixture but a suite name. Tests that need sources hand a Kins to
// Load() and then reach them by source number; the others work on byte buffers or a MemoryResFile
// of their own.
class ObjectDefinitionTest : public ObjectDataFixture {};

TEST_F(ObjectDefinitionTest, AttachingARecordTakesItsIdAndNamesItWithQuestionMarks)
{
    Bytes record(196, 0);
    // The id is a 16-bit value at bytes 188 and 189, high byte first: 0x01 and 0x02 give 1 * 256 +
    // 2 = 258.
    record[188] = 0x01;
    record[189] = 0x02;
    ObjectDefinition* definition = new ObjectDefinition();
    // A new definition starts with no references, so the test takes one by hand. The Release() at
    // the end is then the last one and deletes the object.
    definition->AddRef();
    definition->AttachRecord(record.data());
    EXPECT_EQ(definition->GetDefinitionId(), 258);
    EXPECT_STREQ(definition->GetNameText(), "??????????????????");
    EXPECT_EQ(std::strlen(definition->GetNameText()), 18u);
    EXPECT_FALSE(definition->OwnsRecord());
    EXPECT_EQ(definition->GetTypeId(), 0x4F424A44u) << "'OBJD'";

    // The trailing parentheses zero the array, so byte 189 alone makes the id 7. After
    // AdoptRecord() the array belongs to the definition and the test must not delete it, while the
    // record attached earlier still belongs to the vector.
    u8* owned = new u8[196]();
    owned[189] = 7;
    definition->AdoptRecord(owned);
    EXPECT_TRUE(definition->OwnsRecord());
    EXPECT_STREQ(definition->GetNameText(), "????");
    EXPECT_EQ(definition->GetDefinitionId(), 7);
    definition->Release();   // frees the owned record (the sanitizers see a leak otherwise)
}

TEST_F(ObjectDefinitionTest, SavingHandsTheFileACopyOfExactlyTheRecordsBytes)
{
    Bytes record(196);
    // Since 7 is odd, i * 7 + 1 does not repeat within 256 bytes, so all 196 values differ and a
    // shifted or reordered copy cannot compare equal.
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = u8(i * 7 + 1);
    ObjectDefinition definition;
    definition.AttachRecord(record.data());

    recontest::MemoryResFile file;
    // The entry is filed under the id passed in, not the one inside the record. Bytes 188 and 189
    // hold 37 and 44 here, which would read as 9516, yet the entry gets 42.
    EXPECT_EQ(definition.SaveTo(&file, 42, "chair"), 1);
    ASSERT_EQ(file.entries.size(), 1u);
    const recontest::MemoryResFile::Entry& saved = file.entries[0];
    EXPECT_EQ(saved.type, 0x4F424A44u) << "'OBJD'";
    EXPECT_EQ(saved.id, 42);
    EXPECT_EQ(saved.name, "chair");
    EXPECT_TRUE(saved.written) << "written and flushed";
    ASSERT_EQ(saved.blob->size, 196u);
    // The blob owns its copy, so the file can free it without touching the vector that backs the
    // definition.
    EXPECT_EQ(saved.blob->ownsData, 1u);
    EXPECT_NE(saved.blob->data, record.data()) << "a copy";
    EXPECT_EQ(Bytes(saved.blob->data, saved.blob->data + saved.blob->size), record);
    EXPECT_EQ(file.lastAddFlags, 0u);
    EXPECT_EQ(definition.GetRecord(), record.data()) << "the definition keeps its record";
}

TEST_F(ObjectDefinitionTest, ARefusedSaveLeavesItsErrorInTheFileAndNothingBehind)
{
    Bytes record(196, 3);
    ObjectDefinition definition;
    definition.AttachRecord(record.data());
    recontest::MemoryResFile refusesAdd;
    refusesAdd.refuseAdd = kResFileNotWritable;
    // A result of 1 does not mean the record was stored. When the file refuses, the reason is
    // found only through the file's GetLastError().
    EXPECT_EQ(definition.SaveTo(&refusesAdd, 1, "x"), 1);
    EXPECT_EQ(refusesAdd.GetLastError(), kResFileNotWritable);
    EXPECT_TRUE(refusesAdd.entries.empty()) << "the refused copy is freed (the sanitizers see a leak otherwise)";

    recontest::MemoryResFile refusesWrite;
    refusesWrite.refuseWrite = kResFileNotOpen;
    // Here the add succeeds and the write after it fails. The blob already belongs to the file by
    // then, so SaveTo() must not free it as it does after a refused add.
    EXPECT_EQ(definition.SaveTo(&refusesWrite, 1, "x"), 1);
    ASSERT_EQ(refusesWrite.entries.size(), 1u) << "added, so the file owns it";
    EXPECT_EQ(refusesWrite.entries[0].blob->size, 196u);

    // A result of 0 is kept for calls that cannot start: a definition without a record, or no file
    // to save to.
    ObjectDefinition empty;
    recontest::MemoryResFile file;
    EXPECT_EQ(empty.SaveTo(&file, 1, "x"), 0) << "no record to save";
    EXPECT_EQ(definition.SaveTo(nullptr, 1, "x"), 0) << "no file to hold the error";
    EXPECT_TRUE(file.entries.empty());
}

TEST_F(ObjectDefinitionTest, LoadingFromAFileAttachesTheResourceWithTheFilesNameAndId)
{
    Bytes bytes(196, 0);
    bytes[188] = 0x00;
    bytes[189] = 0x09;   // the record's own id differs from the resource's
    // Byte 31 is the lowest byte of the big-endian type id at bytes 28 to 31, so setting it alone
    // makes the field read 0x55.
    bytes[31] = 0x55;
    recontest::MemoryResFile file;
    ResourceBlob* blob = file.Put(0x4F424A44, 7, bytes);
    ASSERT_NE(blob, nullptr);
    // This has to come before the next Put(), because back() would then be the short resource.
    file.entries.back().name = "lamp";
    file.Put(0x4F424A44, 8, Bytes(100, 1));   // shorter than a record

    ObjectDefinition definition;
    ASSERT_EQ(definition.LoadFrom(&file, 7), 1);
    // The definition only borrows the blob's bytes. The file is declared first and so destroyed
    // last, which keeps the pointer valid for the definition's whole life.
    EXPECT_EQ(definition.GetRecord(), blob->data) << "the file's data, not a copy";
    EXPECT_FALSE(definition.OwnsRecord());
    EXPECT_STREQ(definition.GetNameText(), "lamp");
    EXPECT_EQ(definition.GetDefinitionId(), 7) << "the id the file gives";
    EXPECT_EQ(definition.Field32(Objd::kTypeId), 0x55u);

    EXPECT_EQ(definition.LoadFrom(&file, 8), 0) << "a resource that cannot hold a record";
    // A failed load also drops the record loaded before it, so id 7's data cannot be mistaken for
    // id 8's.
    EXPECT_EQ(definition.GetRecord(), nullptr);
    EXPECT_EQ(definition.LoadFrom(&file, 3), 0);
    EXPECT_EQ(definition.LoadFrom(nullptr, 7), 0);
}

TEST_F(ObjectDefinitionTest, SavingToASourcesQuickDataFileKeepsNothing)
{
    Kins kins;
    // Source 0 gets no definitions, so the load below succeeds only if the source number is really
    // used.
    kins.sources.resize(2);
    kins.sources[1].definitions = {{0xA, 3, 4}};
    Load(kins);
    ObjectDefinition definition;
    ASSERT_EQ(definition.LoadFromTable(1, 3), 1);
    // Saving answers 1 although the file keeps nothing: no error is set and its count of 'OBJD'
    // resources stays 0.
    EXPECT_EQ(definition.Save(1, 3, "x"), 1);
    EXPECT_EQ(gObjectDatabase->GetResFile(1)->GetLastError(), 0);
    EXPECT_EQ(gObjectDatabase->GetResFile(1)->CountResources(0x4F424A44), 0);
    EXPECT_EQ(definition.Save(9, 3, "x"), 0) << "no such source";
}

TEST_F(ObjectDefinitionTest, LoadFromTableFindsTheRecordByResourceId)
{
    Kins kins;
    kins.sources.resize(2);
    // The ids have gaps, so a position in the table cannot pass for an id. Id 200, for example,
    // sits in third place.
    kins.sources[1].definitions = {{0xA, 3, 4}, {0xB, 8, 2}, {0xC, 200, 4}};
    Load(kins);
    ObjectDefinition definition;
    for (s16 id : {3, 8, 200}) {
        ASSERT_EQ(definition.LoadFromTable(1, id), 1) << id;
        EXPECT_EQ(definition.GetDefinitionId(), id);
    }
    // The loop ended on id 200, whose type id is 0xC. The miss on id 9 that follows must clear
    // that record.
    EXPECT_EQ(definition.Field32(Objd::kTypeId), 0xCu);
    EXPECT_EQ(definition.LoadFromTable(1, 9), 0);
    EXPECT_EQ(definition.GetRecord(), nullptr);
    EXPECT_EQ(definition.LoadFromTable(7, 3), 0) << "no such source";
    // Id 3 was found through LoadFromTable() above. Load() looks for a resource in the file
    // instead, so the same id fails.
    EXPECT_EQ(definition.Load(1, 3), 0) << "a quick-data file holds no resources";
}

TEST_F(ObjectDefinitionTest, TheFactoryMakesEachClassByInterfaceNumberForItsOnlyHolder)
{
    ObjectResourceFactory* factory = ObjectResourceFactory::Instance();
    EXPECT_EQ(ObjectResourceFactory::Instance(), factory);
    struct Case {
        u32 number;
        u32 storageOrKind;
    } cases[] = {{0x2BEB2426, 8}, {0xEBD8CAB4, 1}, {0x4BFB20D4, 0}, {0x4BE348E2, 0}, {0x9F2BC11C, 0},
                 {0x2BEC8A06, 0}, {0x2C030753, 0}, {0x6BF17876, 0}, {0x6BC37BC5, 0}};
    for (const Case& c : cases) {
        // Cleared on every round, so a pointer left from the previous class cannot satisfy the
        // null check.
        ObjectDataObject* out = nullptr;
        ASSERT_EQ(factory->CreateFor(c.number, {5, 4096}, &out), 1) << std::hex << c.number;
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetInterfaceNumber(), c.number);
        // AddRef() returns the new count, so 2 proves that creation gave exactly one reference.
        // The two releases then go down to 0.
        EXPECT_EQ(out->AddRef(), 2u) << "the caller held the only reference";
        out->Release();
        EXPECT_EQ(out->Release(), 0u);
    }
    ObjectDataObject* tree = nullptr;
    factory->CreateFor(0x2BEB2426, {5, 4096}, &tree);
    EXPECT_NE(dynamic_cast<SetBehavTree*>(tree), nullptr);
    // The key {5, 4096} went to the factory but not into the tree, so a caller still has to load
    // it.
    EXPECT_EQ(static_cast<SetBehavTree*>(tree)->GetKey(), (ResourceKey{0, 0})) << "made empty";
    tree->Release();
    EXPECT_EQ(SetBehavTree::Pool().FreeCount(), 5u) << "every tree went back to the pool";
    ObjectDataObject* plain = nullptr;
    ASSERT_EQ(factory->CreateFor(0x6BC37BC5, {5, 4096}, &plain), 1);
    InterfaceObject* object = FactoryInterfaceObject::From(plain);
    ASSERT_NE(object, nullptr) << "the plain interface object";
    // From() adds no reference: the count is still the single one held through plain.
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(object->GetKey(), (ResourceKey{0xFFFFFFFFu, 0})) << "made empty";
    void* again = nullptr;
    EXPECT_EQ(object->QueryInterface(0x6BC37BC5, &again), 1);
    EXPECT_EQ(again, object);
    // Pairs with the reference QueryInterface() added through again. It has to come before plain's
    // release, which is the last and ends the use of object.
    EXPECT_EQ(object->Release(), 1);
    TableBcon* bcon = factory->Create<TableBcon>({1, 1});
    EXPECT_EQ(FactoryInterfaceObject::From(bcon), nullptr) << "not an interface object";
    bcon->Release();
    EXPECT_EQ(plain->Release(), 0u) << "the caller's reference was the last";
    // The casts give both pointers one type, which the braced list needs for the loop to deduce
    // its element type.
    for (ObjectDataObject* made : {static_cast<ObjectDataObject*>(factory->Create<TableBcon>({1, 1})),
                                   static_cast<ObjectDataObject*>(factory->Create<ObjectDefinition>({1, 1}))}) {
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Release(), 0u) << "the caller held the only reference";
    }

    // A marker that is compared but not dereferenced. It shows that a refused call leaves the out
    // pointer as it was, without even writing null.
    ObjectDataObject* untouched = reinterpret_cast<ObjectDataObject*>(0x1);
    EXPECT_EQ(factory->CreateFor(0x12345678, {1, 1}, &untouched), 0);
    EXPECT_EQ(untouched, reinterpret_cast<ObjectDataObject*>(0x1));
    EXPECT_EQ(factory->CreateFor(0x2BEB2426, {1, 1}, nullptr), 0);
    EXPECT_EQ(SetBehavTree::Pool().FreeCount(), 5u) << "a null out makes nothing";
    EXPECT_EQ(factory->CreateForSource(0x4BE348E2, 3, &untouched), 1);
    untouched->Release();

    EXPECT_EQ(factory->GetMode(0x2BEB2426, {1, 1}), 3u);
    EXPECT_EQ(factory->GetMode(0x9F2BC11C, {1, 1}), 3u);
    EXPECT_EQ(factory->GetMode(0x4BFB20D4, {1, 1}), 0u);
    // Before this call the mode reads 0 and afterwards 2, so a mode set by hand replaces the
    // default answer.
    factory->SetMode(0x4BFB20D4, {1, 1}, 2);
    EXPECT_EQ(factory->GetMode(0x4BFB20D4, {1, 1}), 2u);
    EXPECT_EQ(factory->GetPolicyCount(), 1u);
}

TEST_F(ObjectDefinitionTest, QueryInterfaceAnswersOnlyItsOwnNumbersAndOne)
{
    // Made without the factory, so no reference is held yet. The refused queries add none and the
    // successful one adds the first, which is why a single Release() at the end is enough.
    TableBcon* bcon = new TableBcon();
    ObjectDataObject* out = nullptr;
    EXPECT_EQ(bcon->QueryInterface(2, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(bcon->QueryInterface(1, nullptr), 0);
    EXPECT_EQ(bcon->QueryInterface(1, &out), 1);
    EXPECT_EQ(out, bcon);
    EXPECT_EQ(bcon->GetRefCount(), 1u);
    // Wrapping the expected text in std::string compares characters; two plain char pointers would
    // compare addresses.
    EXPECT_EQ(Objd::KindName(2), std::string("person"));
    EXPECT_EQ(Objd::KindName(10), std::string("unknown"));
    EXPECT_EQ(Objd::KindName(-1), std::string("unknown"));
    bcon->Release();
}

} // namespace objectdefinition_test
