// The object module's saves: the 'ObjM' record written and read, older versions, placeholders, singletons,
// the 'DUMP' list, references, and damaged records from the card.
#include "objectmodule_fixture.h"

#include "../../support/memory_resfile.h"
#include "../../support/object_record_builders.h"
#include "../../support/typeindex_builders.h"
#include "base/e_endian.h"
#include "simulator/core/recon.h"

namespace objectmodule_persist_test {

using objmtest::ObjectModuleTest;
using objmtest::TypeSpec;

// One creation-list entry and the record a saving side writes for it (the generic object's record at the
// position, with data field 26 and `extra` values after the body; from version 54 the id state word).
struct Entry {
    // A zero id ends the creation list, so an entry needs a nonzero one. Negative and repeated ids
    // are allowed here on purpose, to build lists a loader must cope with.
    s16 id;
    // Counts from 1 into the fixture's typeIndex: 1 is 0x100, 2 is 0x101, 3 the placeholder type
    // and 4 the mouse 0x109. Types a test pushes later start at 5.
    s16 typeIndex;          // position in the type table
    s16 fineX = 0;
    s16 fineY = 0;
    // The id written as data field 26, the field that names an object's holder; 0 writes no field
    // at all.
    s16 holder = 0;
    u32 extra = 0;
    // Two halves in one word: the low 16 bits are the signed sleep counter, the high 16 bits the
    // id flags. The default 0x0001FFFF is counter -1 with flag 1.
    u32 state = 0x0001FFFF;
};

// What follows the object records. registeredCount can be set apart from the list, so a blob can
// claim more registered ids than it holds.
struct Tail {
    s16              focus = 0;
    std::vector<s16> registered = {};
    u32              registeredCount = ~0u;   // ~0: the list's own size
};

// An 'ObjM' blob: the 12-byte header (flag 0, version and type least significant byte first), then the
// payload written through a Recon in save mode as the module lays it out.
std::vector<u8> ObjMBlob(u32 version, const std::vector<Entry>& entries, const Tail& tail = {})
{
    // The fixed 8192 bytes are room to write in. The blob is cut to its true length at the end,
    // and the error check there catches a payload that did not fit.
    std::vector<u8> bytes(8192, 0);
    ELE::Write32(&bytes[4], version);
    ELE::Write32(&bytes[8], kObjectModuleTypeId);
    Recon recon;
    recon.Init(bytes.data() + 12, u32(bytes.size() - 12), Recon::kSave);
    // Below version 47 there is no packing flag, creation list or object record. A version 46
    // payload is the two-byte focus id alone, which makes a blob of 14 bytes.
    if (version >= 47) {
        u32 packed = 1;
        recon.StreamBool(packed);
        recon.EnablePacking();
        // Entries are taken by copy because the stream calls want a pointer to a writable value,
        // even in save mode.
        for (Entry e : entries) {
            recon.StreamShorts(&e.id, 1);
            recon.StreamShorts(&e.typeIndex, 1);
        }
        // The list has no count. A zero where the next id would stand closes it, with no type
        // index after it.
        s16 end = 0;
        recon.StreamShorts(&end, 1);
        recon.BeginRecord();
        for (Entry e : entries) {
            recordtest::ObjectRecord record;
            // The position pair is stored with y first: `second` carries x and `first` carries y.
            // The load checks read x back from `second` for the same reason.
            record.second = e.fineX;
            record.first = e.fineY;
            if (e.holder != 0)
                record.fields = {{26, e.holder}};
            // These values sit beyond what the object reads. A loader must move on by the record
            // marker, not by where the object stopped reading.
            record.after.assign(e.extra, 0x2222);
            record.Write(recon, s32(version));
            if (version >= 54)
                recon.StreamWords(&e.state, 1);
            // One marker stands before the first record and one after each record, so n entries
            // give n + 1 markers and an empty list still has one.
            recon.BeginRecord();
        }
    }
    s16 focus = tail.focus;
    recon.StreamShorts(&focus, 1);
    if (version >= 52) {
        // The count is written as given even when it is wrong, while the loop below writes just
        // the ids that exist.
        u32 count = tail.registeredCount != ~0u ? tail.registeredCount : u32(tail.registered.size());
        recon.StreamWords(&count, 1);
        for (s16 id : tail.registered)
            recon.StreamShorts(&id, 1);
        RefWString text;
        recon.StreamWideString(text);
    }
    EXPECT_EQ(recon.GetError(), 0);
    // The position counts payload bytes, so the 12 header bytes are added back. Cutting here
    // matters to the tests of damaged blobs, where reading must run out at the real end.
    bytes.resize(12 + recon.GetPosition());
    return bytes;
}

// Adds to the module fixture a resource file in memory and four types in the order that the
// entries' typeIndex refers to. Tests either save into the file and load it back, or hand LoadBlob
// a blob they built.
class PersistTest : public ObjectModuleTest {
protected:
    void SetUp() override
    {
        // The base set-up resets the shared state and publishes the database and module, so it has
        // to run before types are added.
        ObjectModuleTest::SetUp();
        AddType({.typeId = 0x100});
        AddType({.typeId = 0x101});
        AddType({.typeId = kPlaceholderTypeId});
        AddType({.typeId = 0x109, .kind = 9});   // a mouse
        typeIndex = {0x100, 0x101, kPlaceholderTypeId, 0x109};
    }

    // Loads the blob as the file's only 'ObjM'.
    s32 LoadBlob(const std::vector<u8>& blob)
    {
        // Old 'ObjM' entries are removed first, so a test can load several blobs in turn. erase()
        // answers the following entry, so the iterator moves on by itself only when nothing was
        // erased.
        for (auto entry = file.entries.begin(); entry != file.entries.end();)
            if (entry->type == kObjectModuleTypeId) {
                // The entry holds a plain pointer to its blob, so the blob is released before the
                // entry is dropped.
                FreeResourceBlob(entry->blob);
                entry = file.entries.erase(entry);
            } else {
                ++entry;
            }
        file.Put(kObjectModuleTypeId, 1, blob);
        // The saved type table goes in beside the blob, because the blob names types by their
        // position in that table and not by type id.
        recontest::PutTypeIndex(file, typeIndex);
        return module.Load(file);
    }

    // Answers the first entry of the type, or null. The pointer leads into file.entries, so use it
    // before the file is changed again.
    const recontest::MemoryResFile::Entry* Find(u32 type)
    {
        for (const auto& entry : file.entries)
            if (entry.type == type)
                return &entry;
        return nullptr;
    }

    recontest::MemoryResFile file;
    std::vector<u32> typeIndex;   // the house's saved types, indices 1, 2, ...
};

TEST_F(PersistTest, SavingAnEmptyModuleWritesTheFlagTheEndOfTheListOneMarkerAndAnEmptyTail)
{
    // The rest of the test reads the record back field by field in the order it was written. Each
    // variable starts with a value other than the expected one, so a read that stores nothing is
    // noticed.
    ASSERT_EQ(module.Save(file), 0);
    const auto* objm = Find(kObjectModuleTypeId);
    ASSERT_NE(objm, nullptr);
    EXPECT_EQ(objm->id, 1);
    const ResourceBlob& blob = *objm->blob;
    ASSERT_GE(blob.size, 12u);
    EXPECT_EQ(ELE::Read32(blob.data + 4), 97u);
    EXPECT_EQ(ELE::Read32(blob.data + 8), kObjectModuleTypeId);
    Recon recon;
    recon.Init(blob.data + 12, blob.size - 12, Recon::kLoad);
    u32 packed = 0;
    recon.StreamBool(packed);
    EXPECT_EQ(packed, 1u);
    recon.EnablePacking();
    s16 end = -1;
    recon.StreamShorts(&end, 1);
    EXPECT_EQ(end, 0);
    recon.BeginRecord();
    s16 focus = -1;
    recon.StreamShorts(&focus, 1);
    EXPECT_EQ(focus, 0);
    u32 count = 99;
    recon.StreamWords(&count, 1);
    EXPECT_EQ(count, 0u);
    RefWString text;
    text.Assign(u"left");
    recon.StreamWideString(text);
    EXPECT_EQ(text.Length(), 0u);
    EXPECT_EQ(recon.GetError(), 0);
    // Ending exactly on the payload's last byte shows that nothing follows the empty text.
    EXPECT_EQ(recon.GetPosition(), blob.size - 12);

    const auto* dump = Find(kDumpTypeId);
    ASSERT_NE(dump, nullptr);
    EXPECT_EQ(dump->id, 1);
    EXPECT_EQ(dump->blob->size, 0u);
    EXPECT_TRUE(dump->name.empty());
}

TEST_F(PersistTest, ASavedHouseLoadsBackWithItsIdsStatesPositionsAndTileMap)
{
    RecordingObject* table = PlaceGeneric(1);
    RecordingObject* far = PlaceGeneric(5, 0x101);
    RecordingObject* cup = PlaceGeneric(6);
    ASSERT_TRUE(table && far && cup);
    table->SetFinePosition(3 * 16 + 2, 4 * 16 + 5);
    // Tile x 70 lies beyond the 64 columns of the map, which tests that the object is left out and
    // not entered at some other tile.
    far->SetFinePosition(70 * 16, 3 * 16);
    cup->SetFinePosition(3 * 16, 4 * 16);
    // The holding is recorded on both sides: the cup's field 26 names object 1, and the table is
    // given the cup's id 6 in a slot.
    cup->SetObjectData(26, 1);
    table->AddSlot(0, 6);
    module.SetSleepTicks(5, 33);
    module.SetIdFlags(5, 2 | 1, 1);
    ASSERT_EQ(module.SetFocusObject(far), 1u);
    module.RegisterObject(table);
    ObjectModuleImpl::StoredText().Assign(u"note");

    ASSERT_EQ(module.Save(file), 0);
    EXPECT_EQ(table->log.front(), "BeforeSave");
    // The stored text belongs to the class and outlives a load. It is emptied so that "note" can
    // come back from the file alone.
    ObjectModuleImpl::StoredText().Assign(u"");
    ASSERT_EQ(module.Load(file), 0);

    WorldObjectImpl* loadedTable = module.GetObjectById(1);
    WorldObjectImpl* loadedFar = module.GetObjectById(5);
    WorldObjectImpl* loadedCup = module.GetObjectById(6);
    ASSERT_TRUE(loadedTable && loadedFar && loadedCup);
    // Count() follows the highest id in use, not the number of objects: the ids 1, 5 and 6 give 6.
    EXPECT_EQ(module.Count(), 6);
    EXPECT_EQ(loadedFar->GetObjectType()->GetTypeId(), 0x101u);
    EXPECT_EQ(loadedTable->GetPosition()->second, 3 * 16 + 2);
    EXPECT_EQ(loadedTable->GetPosition()->first, 4 * 16 + 5);
    EXPECT_EQ(loadedCup->GetObjectData(26), 1);
    EXPECT_EQ(module.GetSleepTicks(5), 33);
    EXPECT_EQ(module.TestIdFlags(5, 2), 1u);
    EXPECT_EQ(module.GetSleepTicks(1), -1);
    EXPECT_EQ(module.GetFocusObject(), loadedFar);
    ASSERT_EQ(module.RegisteredCount(), 1);
    EXPECT_EQ(module.GetRegistered(0), loadedTable);
    EXPECT_EQ(std::u16string(ObjectModuleImpl::StoredText().CStr()), u"note");
    EXPECT_TRUE(loadedTable->TestFlags(WorldObjectImpl::kFlagStarted));
    EXPECT_EQ(recording::Recorded(loadedTable)->log.front(), "InitAfterCreate");
    EXPECT_EQ(module.GetFirstObject(), loadedTable);   // the saved order

    // The map names the table at its tile; the held cup and the object at (70, 3) stay out.
    EXPECT_EQ(module.GetTileObjectId(TileLocation(3, 4, 1)), 1);
    // With the map laid out row by row, 3 * 64 + 70 = 262 = 4 * 64 + 6, which is column 6 of row
    // 4.
    EXPECT_EQ(module.GetTileObjectId(TileLocation(6, 4, 1)), 0);   // where x 70 would wrap to
    s32 entriesForFar = 0;
    for (s32 y = 0; y < 64; ++y)
        for (s32 x = 0; x < 64; ++x)
            entriesForFar += module.GetTileObjectId(TileLocation(x, y, 1)) == 5 ? 1 : 0;
    EXPECT_EQ(entriesForFar, 0);
}

TEST_F(PersistTest, VersionFortySixLoadsOnlyTheFocusReference)
{
    ASSERT_TRUE(PlaceGeneric(2));
    std::vector<u8> payload = {2, 0};
    Recon recon;
    recon.Init(payload.data(), u32(payload.size()), Recon::kLoad);
    // DoStream takes the bare payload and resolves the id against the objects now on the lot. The
    // bytes 2, 0 are id 2, low byte first, so the placed object becomes the focus.
    module.DoStream(recon, 46);
    EXPECT_EQ(recon.GetError(), 0);
    EXPECT_EQ(module.GetFocusObject(), module.GetObjectById(2));
    EXPECT_EQ(module.Count(), 2);

    EXPECT_EQ(LoadBlob(ObjMBlob(46, {}, {.focus = 2})), 0);
    EXPECT_EQ(module.GetFirstObject(), nullptr);   // everything was killed first; nothing is made
    EXPECT_EQ(module.GetFocusObject(), nullptr);
}

TEST_F(PersistTest, VersionFiftyFiveKeepsTheSleepCounterAndSchedulesEveryObject)
{
    // 0x0004FFF9 splits into flag 4 and counter 0xFFF9 = -7; 0x00020005 splits into flag 2 and
    // counter 5. Version 55 takes over the counters and puts flag 1 in place of the saved flags.
    const std::vector<Entry> entries = {{.id = 1, .typeIndex = 1, .state = 0x0004FFF9},
                                        {.id = 2, .typeIndex = 1, .state = 0x00020005}};
    ASSERT_EQ(LoadBlob(ObjMBlob(55, entries)), 0);
    EXPECT_EQ(module.GetSleepTicks(1), -7);
    EXPECT_EQ(module.TestIdFlags(1, 1), 1u);
    EXPECT_EQ(module.TestIdFlags(1, 4), 0u);
    EXPECT_EQ(module.GetSleepTicks(2), 5);
    EXPECT_EQ(module.TestIdFlags(2, 2), 0u);

    ASSERT_EQ(LoadBlob(ObjMBlob(97, entries)), 0);   // later versions keep the whole word
    EXPECT_EQ(module.TestIdFlags(1, 4), 1u);
    EXPECT_EQ(module.TestIdFlags(1, 1), 0u);
}

TEST_F(PersistTest, MiceAndMissingTypesLoadAsPlaceholdersThatAreKilled)
{
    // Index 4 is the mouse type and index 30 lies past the table's four types. Their records stand
    // on both sides of object 4's, so each must still be passed over for 64 to reach the right
    // object.
    const std::vector<Entry> entries = {{.id = 3, .typeIndex = 4, .fineX = 99},
                                        {.id = 4, .typeIndex = 1, .fineX = 64},
                                        {.id = 7, .typeIndex = 30, .fineX = 98}};   // no such index
    ASSERT_EQ(LoadBlob(ObjMBlob(97, entries)), 0);
    EXPECT_EQ(module.GetObjectById(3), nullptr);
    EXPECT_EQ(module.GetObjectById(7), nullptr);
    ASSERT_NE(module.GetObjectById(4), nullptr);
    EXPECT_EQ(module.GetObjectById(4)->GetPosition()->second, 64);   // its own record
    EXPECT_EQ(recording::State::sLiveCount, 1);
    EXPECT_NE(PlaceGeneric(3), nullptr);   // the id is free again
}

TEST_F(PersistTest, ASingletonTypeKeepsItsFirstObjectKillsTheSecondAndMakesAMissingOne)
{
    AddType({.typeId = kInteractionControllerTypeId, .kind = 7, .singleton = 1});
    // This type is in the database but in neither the saved type table nor the list, so an object
    // of it can come only from the load itself.
    AddType({.typeId = 0x2001, .kind = 7, .singleton = 1});
    typeIndex.push_back(kInteractionControllerTypeId);   // index 5
    // Entries 1 and 3 both use index 5, the singleton type. The first in list order stays and
    // becomes the interaction controller.
    const std::vector<Entry> entries = {{.id = 1, .typeIndex = 5}, {.id = 2, .typeIndex = 1}, {.id = 3, .typeIndex = 5}};
    ASSERT_EQ(LoadBlob(ObjMBlob(97, entries)), 0);
    EXPECT_NE(module.GetObjectById(1), nullptr);
    EXPECT_EQ(module.GetObjectById(3), nullptr);
    EXPECT_EQ(module.GetInteractionControllerId(), 1);
    WorldObjectImpl* made = module.FindObjectByTypeId(0x2001);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->TestFlags(WorldObjectImpl::kFlagStarted));
}

TEST_F(PersistTest, ASixByteDumpListsOneTypeWhoseObjectsGoWhenTheLoadIsFinished)
{
    // Type ids are four bytes, most significant first. Six bytes hold one whole id, 0x00000101,
    // and the two left over are ignored.
    file.Put(kDumpTypeId, 1, {0x00, 0x00, 0x01, 0x01, 0xAA, 0xBB});
    EXPECT_EQ(ObjectModuleImpl::ReadDumpList(file), (std::vector<u32>{0x101}));
    RecordingObject* keep = PlaceGeneric(1);
    ASSERT_TRUE(PlaceGeneric(2, 0x101));
    ASSERT_TRUE(PlaceGeneric(3, 0x101));
    ASSERT_TRUE(PlaceGeneric(4));
    module.QueueKill(4, 0);
    // Finishing the load removes the listed types' objects, works off the kill queue, and hands
    // the 95 and 1 on to the objects that remain.
    module.FinishLoad(file, 95, 1);
    EXPECT_EQ(module.GetObjectById(2), nullptr);
    EXPECT_EQ(module.GetObjectById(3), nullptr);
    EXPECT_EQ(module.GetObjectById(4), nullptr);   // the kill queue was worked off
    EXPECT_EQ(module.GetObjectById(1), keep);
    EXPECT_EQ(keep->log.front(), "AfterLoad 95 1");

    const u32 ids[] = {0x0A0B0C0D, 7};
    recontest::MemoryResFile other;
    ASSERT_EQ(ObjectModuleImpl::WriteDumpList(other, ids, 2), 0);
    ASSERT_EQ(other.entries.size(), 1u);
    const ResourceBlob* blob = other.entries[0].blob;
    ASSERT_EQ(blob->size, 8u);
    EXPECT_EQ(std::vector<u8>(blob->data, blob->data + 8), (std::vector<u8>{0x0A, 0x0B, 0x0C, 0x0D, 0, 0, 0, 7}));
    EXPECT_EQ(ObjectModuleImpl::ReadDumpList(other), (std::vector<u32>{0x0A0B0C0D, 7}));
}

TEST_F(PersistTest, ADumpListNamingASingletonTypeLeavesItsObject)
{
    AddType({.typeId = kInteractionControllerTypeId, .kind = 7, .singleton = 1});
    typeIndex.push_back(kInteractionControllerTypeId);   // index 5
    ASSERT_EQ(LoadBlob(ObjMBlob(97, {{.id = 1, .typeIndex = 5}, {.id = 2, .typeIndex = 1}})), 0);
    ASSERT_EQ(module.GetInteractionControllerId(), 1);
    // Eight bytes list two types; the second reads 0x00000100, the type of object 2.
    file.Put(kDumpTypeId, 1, {0x3E, 0xEC, 0x20, 0x6C, 0x00, 0x00, 0x01, 0x00});
    module.FinishLoad(file, 97, 1);
    EXPECT_NE(module.GetObjectById(1), nullptr) << "the controller stays";
    EXPECT_EQ(module.GetInteractionControllerId(), 1);
    EXPECT_EQ(module.GetObjectById(2), nullptr) << "other listed types still go";
}

TEST_F(PersistTest, ReferencesStreamAsIdsAndANullReferenceAsZero)
{
    RecordingPerson* person = PlacePerson(4);
    ASSERT_TRUE(person);
    u8 buffer[16] = {};
    Recon save;
    // Packing is not enabled here, so each reference takes two plain bytes, low byte first: 0, 4
    // and 4 fill six bytes.
    save.Init(buffer, sizeof(buffer), Recon::kSave);
    WorldObjectImpl* none = nullptr;
    WorldObjectImpl* object = person;
    Person* personRef = person;
    module.StreamObjectRef(save, none);
    module.StreamObjectRef(save, object);
    module.StreamPersonRef(save, personRef);
    EXPECT_EQ(std::vector<u8>(buffer, buffer + 6), (std::vector<u8>{0, 0, 4, 0, 4, 0}));

    Recon load;
    load.Init(buffer, 6, Recon::kLoad);
    // Starts non-null on purpose: reading id 0 has to clear the reference, not leave it as it was.
    WorldObjectImpl* a = person;
    WorldObjectImpl* b = nullptr;
    Person* c = nullptr;
    module.StreamObjectRef(load, a);
    module.StreamObjectRef(load, b);
    module.StreamPersonRef(load, c);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, person);
    EXPECT_EQ(c, person);
}

TEST_F(PersistTest, AnEntryThatRepeatsAnIdIsSkippedWithItsRecordAndLaterObjectsReadTheirOwn)
{
    // The first use of id 1 wins, so it keeps type 0x100 and x 11. The repeated id and the -6 make
    // no object, yet their records must be skipped for object 3 to read 55.
    const std::vector<Entry> entries = {
        {.id = 1, .typeIndex = 1, .fineX = 11},
        {.id = 2, .typeIndex = 1, .fineX = 22, .extra = 3},   // a record its object reads short
        {.id = 1, .typeIndex = 2, .fineX = 33, .extra = 1},   // a repeated id
        {.id = -6, .typeIndex = 1, .fineX = 44},              // an id outside 1..32767
        {.id = 3, .typeIndex = 2, .fineX = 55},
    };
    ASSERT_EQ(LoadBlob(ObjMBlob(97, entries)), 0);
    ASSERT_NE(module.GetObjectById(1), nullptr);
    EXPECT_EQ(module.GetObjectById(1)->GetObjectType()->GetTypeId(), 0x100u);
    EXPECT_EQ(module.GetObjectById(1)->GetPosition()->second, 11);
    EXPECT_EQ(module.GetObjectById(2)->GetPosition()->second, 22);
    ASSERT_NE(module.GetObjectById(3), nullptr);
    EXPECT_EQ(module.GetObjectById(3)->GetPosition()->second, 55);
    EXPECT_EQ(module.Count(), 3);
    EXPECT_EQ(recording::State::sLiveCount, 3);
}

TEST_F(PersistTest, DamagedTailsAndMarkersFailTheLoadWithoutReadingPastTheBlob)
{
    // A registered count far beyond the bytes left.
    std::vector<u8> huge = ObjMBlob(97, {{.id = 1, .typeIndex = 1}}, {.registered = {1}, .registeredCount = 0x7FFFFFFF});
    EXPECT_EQ(LoadBlob(huge), kReconErrorShort);
    // An id takes at least one bit, so the blob's size in bits is a generous upper limit for what
    // may be registered, far below the claimed 0x7FFFFFFF.
    EXPECT_LE(module.RegisteredCount(), s32(huge.size() * 8));
    EXPECT_EQ(module.GetRegistered(0), module.GetObjectById(1));

    // The first record's marker pointing back at itself.
    std::vector<u8> looped = ObjMBlob(97, {{.id = 1, .typeIndex = 1}, {.id = 2, .typeIndex = 1}});
    recontest::MemoryResFile other;
    Recon probe;
    probe.Init(looped.data() + 12, u32(looped.size() - 12), Recon::kLoad);
    u32 flag = 0;
    probe.StreamBool(flag);
    probe.EnablePacking();
    // Five values stand before the marker: two pairs of id and type index, then the closing zero.
    for (s32 i = 0; i < 5; ++i) {
        s16 value = 0;
        probe.StreamShorts(&value, 1);
    }
    // Packed values can end inside a byte, while the marker starts on a whole one.
    probe.AlignToByte();
    const u32 marker = probe.GetPosition();   // the record marker after the list
    // A sound marker holds a payload position further on. Writing its own position over it would
    // send a loader that trusted it round in a circle.
    ASSERT_EQ(ELE::Read32(&looped[12 + marker]) > marker, true);
    ELE::Write32(&looped[12 + marker], marker);
    other.Put(kObjectModuleTypeId, 1, looped);
    EXPECT_EQ(module.Load(other), kReconErrorShort);

    // No 'ObjM' at all: the file's error, and an empty module.
    recontest::MemoryResFile empty;
    // An object is placed first to show that even a load that finds no record clears the lot.
    ASSERT_TRUE(PlaceGeneric(9));
    EXPECT_NE(module.Load(empty), 0);
    EXPECT_EQ(module.GetFirstObject(), nullptr);
}

} // namespace objectmodule_persist_test
