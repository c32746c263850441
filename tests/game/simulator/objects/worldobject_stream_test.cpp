// The generic object's saved record: what each record version holds, the tables cut or grown by the resize
// flag, the repairs made while streaming, and records from the card that cannot be taken.
#include <gtest/gtest.h>

#include <vector>

#include "../../support/memory_resfile.h"
#include "../../support/object_record_builders.h"
#include "../../support/tree_module_fixture.h"
#include "../world/objectmodule_fixture.h"
#include "base/e_endian.h"
#include "simulator/core/recon.h"
#include "simulator/core/relationshiptable.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objects/worldobjectimpl.h"

namespace worldobject_stream_test {

using recordtest::ObjectRecord;

constexpr s16 kSentinel = 0x5A5A;   // stored after a record: read back, it shows the record was read whole

// A recording object that shows its container records.
class SavedObject : public RecordingObject {
public:
    SavedObject(ObjectType* type, ObjectModuleImpl* module) : RecordingObject(type, module) {}

    std::vector<BalloonRecordC>& Slots() { return mContainerSlots; }
};

// Every byte handed over is kept in order, so a test can tell "told nothing" (an empty list) from
// "told 0" (a list with one zero).
class Presentation : public TreePresentation {
public:
    s32 Query(s32) override { return 0; }
    void TakeField55Byte(u8 value) override { told.push_back(value); }
    std::vector<u8> told;
};

// Saving, measuring and loading one object's record through a Recon over a buffer.
struct RecordIo {
    // The record saved at the version; a measure pass of the same object must reach the same size.
    static std::vector<u8> Save(WorldObjectImpl& object, s32 version, bool packed = false)
    {
        // 65536 zeroed bytes are the room given to the save. The vector is cut to the stream
        // position afterwards, so its size becomes the exact length of the record and can be
        // compared with the measure pass.
        std::vector<u8> bytes(1 << 16, 0);
        Recon save;
        save.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
        // Packing changes how many bytes a value takes, so the save and the measure pass must both
        // have it on or both have it off, or their end positions could not agree.
        if (packed)
            save.EnablePacking();
        object.Stream(&save, version, false);
        EXPECT_EQ(save.GetError(), 0);
        bytes.resize(save.GetPosition());
        // This streams the same object a second time. A save can itself change the object (old
        // versions clear fields 16 and 17, version 51 recomputes field 67), so the measure pass
        // sees the object as the save left it, and so does the caller afterwards.
        Recon measure;
        measure.InitMeasure();
        if (packed)
            measure.EnablePacking();
        object.Stream(&measure, version, false);
        EXPECT_EQ(measure.GetPosition(), bytes.size()) << "a measure pass ends where the save ended";
        return bytes;
    }

    // Loads the record and answers the stream's error; with `after`, then reads one more short (the sentinel
    // when the record was read whole).
    static s32 Load(WorldObjectImpl& object, std::vector<u8> bytes, s32 version, bool resize = false,
                    bool packed = false, s16* after = nullptr)
    {
        Recon load;
        // The stream works on this function's own copy of the bytes, taken by value. The caller's
        // record is untouched by the load, which lets ReloadEverything compare it later with a
        // second save.
        load.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
        if (packed)
            load.EnablePacking();
        // Objects from Make have been through this once already. It is repeated here so that an
        // object built directly, such as the unnumbered one in the id test, is also set up before
        // its record is streamed.
        object.InitAfterCreate();
        object.Stream(&load, version, resize);
        // The error is taken before the extra short is read, so a failure in that read cannot
        // change the answer. It would show only as a wrong value in `after`.
        const s32 error = load.GetError();
        // The sentinel is read through the same stream, at the position and with the packing the
        // record left behind. One item read too many or too few shifts the position and brings
        // back something other than 0x5A5A.
        if (after)
            load.StreamShorts(after, 1);
        return error;
    }
};

// Tests here mostly work on object number 1 and kill it at the end of each round, so that the next
// round can use the number again. The types stay in the database for the whole test and are shared
// by the objects made from them.
class RecordTest : public objmtest::ObjectModuleTest {
protected:
    // An object of type 0x100, or of type 0x300 whose enable table has three entries (definition word 65).
    SavedObject* Make(s16 id, u32 typeId = 0x100)
    {
        // The type is added at the first call for its id and found at later ones. Objects made in
        // one test with the same type id therefore share a type.
        ObjectType* type = database.FindTypeById(typeId);
        if (!type) {
            type = AddType({.typeId = typeId});
            // Word 65 lies at byte 130 (65 * 2). Write16 stores the low byte first, so 0x0300
            // becomes the bytes 00 03, which read as 3 with the high byte first. The patch has to
            // come before the first object of the type is built below.
            if (typeId == 0x300)
                ELE::Write16(records.back()->data() + 130, 0x0300);   // big-endian 3
        }
        SavedObject* object = new SavedObject(type, &module);
        // An answer of 0 means that the module did not take the object, so it is still ours to
        // delete. Once it is taken, the tests end it with KillObject and never delete it
        // themselves.
        if (module.AddObject(object, id, 1) == 0) {
            delete object;
            return nullptr;
        }
        object->InitAfterCreate();
        return object;
    }

    void ReloadEverything(bool packed);

    // A record with a value in every item, its last stored value followed by the sentinel.
    static ObjectRecord Full()
    {
        ObjectRecord record;
        // The four footprint values differ from one another, so a swapped pair shows: the first is
        // read back as firstMin (40) and the last as secondMax (88).
        record.footprint[0] = 40;
        record.footprint[1] = 56;
        record.footprint[2] = 72;
        record.footprint[3] = 88;
        record.second = 61;
        record.first = 77;
        record.level = 2;
        record.attributes = {11, 12, 13, 14, 15, 16, 17, 18};
        for (s16 i = 0; i < 8; ++i)
            record.defaults[i] = s16(100 + i);
        record.fields = {{2, 77}, {30, -5}};
        // Key 7 holds two values, 99 at index 0 and 98 at index 1. The version test asks for index
        // 1, which only a store read in full can answer.
        record.store = {{7, {99, 98}}};
        // Three container records make two slots, because the first record is not counted as a
        // slot. Slot 0 is therefore the second record, the one with occupant 4.
        record.occupants = {0, 4, 0};
        record.after = {kSentinel};
        return record;
    }
};

// ---- Whole records ---------------------------------------------------------------------------------------

TEST_F(RecordTest, EachVersionReadsExactlyTheItemsItHolds)
{
    struct Case {
        s32 version;
        bool fields2;    // field 2 in the record (the version-0 block holds fields 0 to 22 only)
        bool fields30;
        bool store;      // relationship store and container slots
        bool level;
    };
    // The versions sit on both sides of each change. The store starts at 5, field 30 at 11 and the
    // level at 25. Field 2 is there at 0, gone from 1 to 10 and back at 11. Version 83 stands
    // apart: neither field is expected from it, though 82 and 84 give both.
    const Case cases[] = {
        {0, true, false, false, false},  {1, false, false, false, false}, {4, false, false, false, false},
        {5, false, false, true, false},  {6, false, false, true, false},  {7, false, false, true, false},
        {10, false, false, true, false}, {11, true, true, true, false},   {23, true, true, true, false},
        {24, true, true, true, false},   {25, true, true, true, true},    {26, true, true, true, true},
        {27, true, true, true, true},    {46, true, true, true, true},    {47, true, true, true, true},
        {55, true, true, true, true},    {65, true, true, true, true},    {66, true, true, true, true},
        {79, true, true, true, true},    {82, true, true, true, true},    {83, false, false, true, true},
        {84, true, true, true, true},    {85, true, true, true, true},    {86, true, true, true, true},
        {87, true, true, true, true},    {97, true, true, true, true},
    };
    for (const Case& c : cases) {
        for (bool packed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "version " << c.version << (packed ? " packed" : ""));
            SavedObject* object = Make(1);
            ASSERT_NE(object, nullptr);
            s16 after = 0;
            EXPECT_EQ(RecordIo::Load(*object, Full().Bytes(c.version, packed), c.version, false, packed, &after), 0);
            EXPECT_EQ(after, kSentinel) << "the record is read to its end and no further";
            EXPECT_FALSE(object->IsRecordCorrupt());
            EXPECT_EQ(object->GetPosition()->second, 61);
            EXPECT_EQ(object->GetPosition()->first, 77);
            EXPECT_EQ(object->GetFootprint()->firstMin, 40);
            EXPECT_EQ(object->GetFootprint()->secondMax, 88);
            // Records before version 25 have no level, so the object stays at 1 even though the
            // builder was given 2.
            EXPECT_EQ(object->GetLevel(), c.level ? 2 : 1);
            EXPECT_EQ(object->GetAttribute(0), 11);
            EXPECT_EQ(object->GetAttribute(7), 18);
            EXPECT_EQ(object->GetDefaultArgument(0), 100);
            EXPECT_EQ(object->GetDefaultArgument(7), 107);
            EXPECT_EQ(object->GetObjectData(2), c.fields2 ? 77 : 0);
            EXPECT_EQ(object->GetObjectData(30), c.fields30 ? -5 : 0);
            // The key depends on the version. From version 7 on, the values are found under the
            // stored key 7, while in versions 5 and 6 the same values are found under key 0.
            // Versions below 5 have no store, and the lookup gives 0.
            EXPECT_EQ(object->GetRelationshipStore()->Get(c.version > 6 ? 7 : 0, 1), c.store ? 98u : 0u);
            EXPECT_EQ(object->GetContainerSlotCount(), c.store ? 2 : 0);
            // Without slots the lookup gives a null pointer, which is turned into -1 here so that
            // one comparison covers both outcomes.
            EXPECT_EQ(object->GetContainerSlot(0) ? object->GetContainerSlot(0)->occupant : -1, c.store ? 4 : -1);
            module.KillObject(1);
        }
    }
}

// Saves an object that has something in every item at version 97 and loads the record into a new object of
// the same type. One pass a test: a load makes the category's shared defaults its own, so a second pass
// would start from other defaults.
void RecordTest::ReloadEverything(bool packed)
{
    {
        SavedObject* saved = Make(1);
        ASSERT_NE(saved, nullptr);
        // An enable table of three entries first (its size comes with a resized load).
        ObjectRecord start;
        start.enable = {1, 0, 1};
        // The resize flag is needed here. Without it the stored table would be cut to the size the
        // object already has, and the three entries would not all arrive.
        ASSERT_EQ(RecordIo::Load(*saved, start.Bytes(97), 97, true), 0);
        saved->SetPosition(FinePoint{123, -45}, 3);
        // A footprint of its own, after the position (which sets the footprint from the point).
        *saved->GetFootprint() = FineRect{.firstMax = 90, .secondMax = 91, .firstMin = 10, .secondMin = 11};
        // The values run from -7 at index 0 upwards in steps of 3, so both signs occur and no two
        // entries are alike.
        for (s32 i = 0; i < saved->GetAttributeCount(); ++i)
            saved->SetAttribute(i, s16(i * 3 - 7));
        for (s32 i = 0; i < 8; ++i)
            saved->SetDefaultArgument(i, s16(-20 - i));
        saved->SetObjectData(2, 1234);
        saved->SetObjectData(8, 0x4321);    // cached
        saved->SetObjectData(41, 500);      // instance
        saved->SetObjectData(62, -9);
        saved->GetRelationshipStore()->Set(5, 2, 0xDEADBEEF);
        saved->GetRelationshipStore()->Set(9, 0, 17);
        saved->Slots()[0].occupant = 6;
        // Together with the record at index 0, these two calls make the three container records
        // checked after the load. The second argument is the occupant, so the last record holds 8.
        saved->AddSlot(0, 0);
        saved->AddSlot(0, 8);
        StackFrame frame;
        frame.SetTreeId(4100);
        frame.SetNode(3);
        frame.SetStackObject(6);
        frame.SetPrimitiveState(77);
        // Two arguments and one local. Only the first two of the three values go in as arguments;
        // the third, 7, is written into the local once the frame is on the stack.
        frame.SetCounts(2, 1);
        const s16 values[3] = {5, -6, 7};
        StackFrame* pushed = saved->GetStack().Push(frame, values, 2);
        ASSERT_NE(pushed, nullptr);
        pushed->GetLocals()[0] = values[2];

        const std::vector<u8> bytes = RecordIo::Save(*saved, 97, packed);
        // Both objects are in the module at once, so they need different numbers. The records can
        // still match byte for byte, because a version 97 record does not hold the object's
        // number.
        SavedObject* loaded = Make(2);
        ASSERT_NE(loaded, nullptr);
        // Resizing lets the new object take over the three-entry enable table. It also sets the
        // direction, field 1, to 0. The saved object was itself loaded with the flag and its
        // direction was not set afterwards, so the comparison of all fields below still holds.
        ASSERT_EQ(RecordIo::Load(*loaded, bytes, 97, true, packed), 0);

        EXPECT_EQ(loaded->GetFootprint()->firstMax, 90);
        EXPECT_EQ(loaded->GetFootprint()->secondMax, 91);
        EXPECT_EQ(loaded->GetFootprint()->firstMin, 10);
        EXPECT_EQ(loaded->GetFootprint()->secondMin, 11);
        EXPECT_EQ(loaded->GetPosition()->first, 123);
        EXPECT_EQ(loaded->GetPosition()->second, -45);
        EXPECT_EQ(loaded->GetLevel(), 3);
        ASSERT_EQ(loaded->GetAttributeCount(), saved->GetAttributeCount());
        for (s32 i = 0; i < saved->GetAttributeCount(); ++i)
            EXPECT_EQ(loaded->GetAttribute(i), s16(i * 3 - 7)) << i;
        for (s32 i = 0; i < 8; ++i)
            EXPECT_EQ(loaded->GetDefaultArgument(i), s16(-20 - i)) << i;
        for (s32 field = 0; field < 72; ++field)
            EXPECT_EQ(loaded->GetObjectData(field), saved->GetObjectData(field)) << "field " << field;
        EXPECT_EQ(loaded->GetObjectData(2), 1234);
        EXPECT_EQ(loaded->GetObjectData(8), 0x4321);
        EXPECT_EQ(loaded->GetObjectData(41), 500);
        EXPECT_EQ(loaded->GetRelationshipStore()->Get(5, 2), 0xDEADBEEFu);
        EXPECT_EQ(loaded->GetRelationshipStore()->Get(9, 0), 17u);
        EXPECT_EQ(loaded->GetRelationshipStore()->GroupCount(), 2);
        ASSERT_EQ(loaded->Slots().size(), 3u);
        EXPECT_EQ(loaded->Slots()[0].occupant, 6);
        EXPECT_EQ(loaded->Slots()[2].occupant, 8);
        ASSERT_EQ(loaded->GetFrameCount(), 1);
        const StackFrame* top = loaded->GetTopFrame();
        EXPECT_EQ(top->GetTreeId(), 4100);
        EXPECT_EQ(top->GetNode(), 3);
        EXPECT_EQ(top->GetStackObject(), 6);
        EXPECT_EQ(top->GetPrimitiveState(), 77u);
        EXPECT_EQ(std::vector<s16>(top->GetArguments(), top->GetArguments() + 2), std::vector<s16>({5, -6}));
        EXPECT_EQ(top->GetLocals()[0], 7);
        // Entries 0 to 2 come from the stored table {1, 0, 1}. Entry 3 lies beyond it and counts
        // as enabled, which shows that the table did not come back longer and zero-filled.
        const struct {
            s32 index;
            bool enabled;
        } entries[] = {{0, true}, {1, false}, {2, true}, {3, true}};
        for (const auto& e : entries)
            EXPECT_EQ(loaded->IsEntryEnabled(e.index), e.enabled) << e.index;
        // Comparing the bytes also covers stored items that have no check of their own above, such
        // as the remaining relationship values and the rest of the frame.
        EXPECT_EQ(RecordIo::Save(*loaded, 97, packed), bytes) << "the loaded object saves the same record";
    }
}

TEST_F(RecordTest, AVersion97RecordReloadsEveryPartOfTheObject) { ReloadEverything(false); }

TEST_F(RecordTest, AVersion97PackedRecordReloadsEveryPartOfTheObject) { ReloadEverything(true); }

TEST_F(RecordTest, OnlyRecordsOf46AndOlderCarryTheIdAndOnlyVersion55TheFlagWord)
{
    SavedObject* object = Make(9);
    ASSERT_NE(object, nullptr);
    object->SetLevel(2);
    // All flags are cleared first, so that the word is exactly 0x00C0FFEE, a pattern that can be
    // recognised in the saved bytes.
    object->SetFlags(0xFFFFFFFF, false);
    object->SetFlags(0x00C0FFEE, true);
    struct Case {
        s32 version;
        u32 idAt;     // byte offset of the id, 0: none
        u32 oneAt;    // byte offset of the constant 1
        bool flags;   // the flag word follows the constant
    };
    // Up to byte 24 the layout is the same for all of these versions. From 25 on, a four-byte
    // level sits there and moves the id from 24 to 28. The id takes two bytes, which puts the
    // constant at 30. From 47 on the id is gone and the constant moves back to 28, and in version
    // 55 the flag word follows at 30.
    const Case cases[] = {{24, 24, 26, false}, {25, 28, 30, false}, {46, 28, 30, false},
                          {47, 0, 28, false},  {54, 0, 28, false},  {55, 0, 28, true}, {56, 0, 28, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const std::vector<u8> bytes = RecordIo::Save(*object, c.version);
        // The furthest read below is four bytes at offset 32, ending at 36. A record of at least
        // 40 bytes keeps all the indexing inside the vector.
        ASSERT_GE(bytes.size(), 40u);
        if (c.version >= 25) {
            EXPECT_EQ(ELE::Read32(&bytes[24]), 2u) << "the level";
        }
        if (c.idAt != 0) {
            EXPECT_EQ(ELE::Read16(&bytes[c.idAt]), 9u);
        }
        EXPECT_EQ(ELE::Read16(&bytes[c.oneAt]), 1u);
        const u32 next = ELE::Read32(&bytes[c.oneAt + 2]);
        EXPECT_EQ(next == 0x00C0FFEE, c.flags);
        if (!c.flags && c.version >= 24) {
            EXPECT_EQ(ELE::Read16(&bytes[c.oneAt + 2]), u16(object->GetAttributeCount())) << "the attributes follow";
        }
    }

    // Loading: an object without a number takes the stored one; the flag word replaces the object's.
    ObjectRecord record = Full();
    record.id = 31;
    record.flags = 0x1234;
    // This object is never added to the module, so it has no number of its own. Its type exists
    // because Make(9) added it at the start of the test.
    SavedObject loose(database.FindTypeById(0x100), &module);
    EXPECT_EQ(RecordIo::Load(loose, record.Bytes(46), 46), 0);
    EXPECT_EQ(loose.GetObjectId(), 31);
    EXPECT_EQ(RecordIo::Load(*object, record.Bytes(46), 46), 0);
    EXPECT_EQ(object->GetObjectId(), 9) << "a numbered object keeps the module's number";
    EXPECT_EQ(RecordIo::Load(*object, record.Bytes(55), 55), 0);
    EXPECT_EQ(object->GetFlags(), 0x1234u);
    EXPECT_EQ(RecordIo::Load(*object, record.Bytes(56), 56), 0);
    EXPECT_EQ(object->GetFlags(), 0x1234u) << "other versions leave the flags alone";
}

// ---- Tables --------------------------------------------------------------------------------------------

TEST_F(RecordTest, AStoredAttributeTableIsCutToTheObjectsUnlessTheResizeFlagLetsItGrow)
{
    struct Case {
        const char* what;
        s16 count;
        std::vector<s16> values;
        bool resize;
        std::vector<s16> expected;
    };
    // With twelve stored values against a table of eight, the load must still step over the last
    // four. Otherwise the default arguments and the sentinel after them would be read from the
    // wrong place.
    const std::vector<s16> twelve = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const Case cases[] = {
        {"12 against 8: the first 8 kept, all 12 read", 12, twelve, false, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"12 with resize: a table of 12", 12, twelve, true, twelve},
        {"4: the first 4 replaced", 4, {1, 2, 3, 4}, false, {1, 2, 3, 4, -1, -1, -1, -1}},
        {"a negative count: nothing read", -3, {}, false, {-1, -1, -1, -1, -1, -1, -1, -1}},
        {"a negative count with resize", -32768, {}, true, {-1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SavedObject* object = Make(1);
        // Filling the table with -1, a value that no stored table here contains, shows which
        // entries the load replaced and which it left.
        for (s32 i = 0; i < 8; ++i)
            object->SetAttribute(i, -1);
        ObjectRecord record = Full();
        record.attributes = c.values;
        // The count is set apart from the values, so the record can claim a negative count while
        // holding no values at all.
        record.attributeCount = c.count;
        s16 after = 0;
        EXPECT_EQ(RecordIo::Load(*object, record.Bytes(97), 97, c.resize, false, &after), 0);
        EXPECT_EQ(after, kSentinel);
        EXPECT_EQ(object->GetDefaultArgument(0), 100) << "the default arguments follow the stored values";
        // The size must match before the loop runs, because the loop indexes the object's table by
        // the expected length.
        ASSERT_EQ(object->GetAttributeCount(), s32(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(object->GetAttribute(s32(i)), c.expected[i]) << i;
        module.KillObject(1);
    }
}

TEST_F(RecordTest, AStoredEnableTableIsCutToTheObjectsUnlessTheResizeFlagLetsItGrow)
{
    // The type gives the object three entries, all 0 (disabled); entries beyond the table are enabled.
    struct Case {
        const char* what;
        s16 count;
        std::vector<s16> values;
        bool resize;
        std::vector<bool> enabled;   // entries 0 to 5
    };
    // Entries beyond the table read as enabled, so an enabled entry 3 or 4 proves nothing about
    // growth. That is why the resized case stores {0, 1, 0, 1, 0}: entry 4 can be disabled only if
    // the table really has five entries. In the first case entry 2 stays disabled, since only two
    // values were stored.
    const Case cases[] = {
        {"two: the first two replaced", 2, {1, 1}, false, {true, true, false, true, true, true}},
        {"five against three: three kept", 5, {1, 0, 1, 1, 1}, false, {true, false, true, true, true, true}},
        {"five with resize: a table of five", 5, {0, 1, 0, 1, 0}, true, {false, true, false, true, false, true}},
        {"a negative count: nothing read", -1, {}, true, {false, false, false, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SavedObject* object = Make(1, 0x300);
        ASSERT_FALSE(object->IsEntryEnabled(2));
        ASSERT_TRUE(object->IsEntryEnabled(3));
        ObjectRecord record = Full();
        record.enable = c.values;
        record.enableCount = c.count;
        s16 after = 0;
        EXPECT_EQ(RecordIo::Load(*object, record.Bytes(97), 97, c.resize, false, &after), 0);
        EXPECT_EQ(after, kSentinel) << "every stored value is read";
        for (size_t i = 0; i < c.enabled.size(); ++i)
            EXPECT_EQ(object->IsEntryEnabled(s32(i)), c.enabled[i]) << i;
        module.KillObject(1);
    }
}

// ---- Repairs -------------------------------------------------------------------------------------------

TEST_F(RecordTest, OldRecordsClearFieldsThatTheirVersionsDidNotKeep)
{
    struct Case {
        s32 version;
        bool clear9And10OnLoad;
        bool clear16And17;   // on save and on load
    };
    // Each pair of versions straddles a limit: fields 9 and 10 are cleared on load up to version
    // 12, and fields 16 and 17 up to version 33.
    const Case cases[] = {{12, true, true}, {13, false, true}, {33, false, true}, {34, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SavedObject* object = Make(1);
        for (s32 field : {9, 10, 16, 17})
            object->SetObjectData(field, s16(field * 10));
        // The returned bytes are not needed. What counts is the effect on the live object: after a
        // save at version 33 or older, its own fields 16 and 17 are 0.
        RecordIo::Save(*object, c.version);
        EXPECT_EQ(object->GetObjectData(9), 90) << "saving never clears fields 9 and 10";
        EXPECT_EQ(object->GetObjectData(10), 100);
        EXPECT_EQ(object->GetObjectData(16), c.clear16And17 ? 0 : 160);
        EXPECT_EQ(object->GetObjectData(17), c.clear16And17 ? 0 : 170);

        ObjectRecord record = Full();
        // The stored values are one higher than those set before the save (91 against 90, and so
        // on), so a field the load had not touched would not pass for a loaded one.
        record.fields = {{9, 91}, {10, 101}, {16, 161}, {17, 171}};
        EXPECT_EQ(RecordIo::Load(*object, record.Bytes(c.version), c.version), 0);
        EXPECT_EQ(object->GetObjectData(9), c.clear9And10OnLoad ? 0 : 91);
        EXPECT_EQ(object->GetObjectData(10), c.clear9And10OnLoad ? 0 : 101);
        EXPECT_EQ(object->GetObjectData(16), c.clear16And17 ? 0 : 161);
        EXPECT_EQ(object->GetObjectData(17), c.clear16And17 ? 0 : 171);
        module.KillObject(1);
    }
}

TEST_F(RecordTest, Field67IsRecomputedFromTheContainerSlotsForVersion51AndOlder)
{
    struct Case {
        s32 version;
        s16 expected;
    };
    // A field write leaves field 67 alone; a save at 51 recomputes it at the store, a save at 52 does not.
    SavedObject* object = Make(1);
    object->AddSlot(0, 0);
    object->AddSlot(0, 0);
    object->SetObjectData(67, 5);
    EXPECT_EQ(object->GetObjectData(67), 0);
    RecordIo::Save(*object, 52);
    EXPECT_EQ(object->GetObjectData(67), 0);
    // Two slots were added above, so the recomputed value is 2.
    RecordIo::Save(*object, 51);
    EXPECT_EQ(object->GetObjectData(67), 2);
    module.KillObject(1);

    // Loads of four records (three slots).
    const Case cases[] = {{30, 3}, {51, 3}, {52, 0}, {97, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SavedObject* loaded = Make(1);
        ASSERT_EQ(loaded->GetObjectData(67), 0);
        ObjectRecord record = Full();
        // Four records are three slots, the first record not being a slot, which gives the 3
        // expected for versions 30 and 51. The record sets no value for field 67, so the newer
        // versions leave it at 0.
        record.occupants = {0, 0, 0, 0};
        EXPECT_EQ(RecordIo::Load(*loaded, record.Bytes(c.version), c.version), 0);
        EXPECT_EQ(loaded->GetObjectData(67), c.expected);
        module.KillObject(1);
    }
}

TEST_F(RecordTest, TheResizeFlagTurnsTheObjectToDirection0AndTheLowByteOfField55GoesToThePresentation)
{
    struct Case {
        bool resize;
        s16 field55;
        s16 direction;
        std::vector<u8> told;
    };
    // The low byte of 0x1234 is 0x34 and is passed on with or without the resize flag. For 0x1200
    // the low byte is 0, and then the presentation is not called at all. The stored direction 5
    // survives only without the flag.
    const Case cases[] = {{false, 0x1234, 5, {0x34}}, {true, 0x1234, 0, {0x34}}, {false, 0x1200, 5, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field55);
        SavedObject* object = Make(1);
        Presentation presentation;
        object->SetPresentation(&presentation);
        ObjectRecord record = Full();
        record.fields = {{1, 5}, {55, c.field55}};
        EXPECT_EQ(RecordIo::Load(*object, record.Bytes(97), 97, c.resize), 0);
        EXPECT_EQ(object->GetObjectData(1), c.direction);
        EXPECT_EQ(presentation.told, c.told);
        // The presentation is local to this round and was given to the object by address, so it is
        // taken off before the object is killed.
        object->SetPresentation(nullptr);
        module.KillObject(1);
    }
}

// ---- Records from the card -----------------------------------------------------------------------------

TEST_F(RecordTest, ContainerRecordsAreAppendedOnlyAsFarAsTheBytesLeftCanHoldThem)
{
    struct Case {
        const char* what;
        bool packed;
        s16 count;
        std::vector<s16> occupants;   // the records stored
        bool corrupt;
        size_t records;               // the object's container records after the load
    };
    // A record of two zero values takes 4 bytes, or 2 bits when packed.
    std::vector<s16> forty(40, 0);
    forty[1] = 3;
    forty[2] = 4;
    // The object starts with one container record, and the first stored one goes into it, so a
    // count of 3 leaves three records and not four. 32767 records would need 131068 bytes, or
    // 65534 bits when packed, far more than is left. Such a count marks the record corrupt, and
    // not even the three records that are present get appended.
    const Case cases[] = {
        {"three stored records", false, 3, {0, 3, 4}, false, 3},
        {"three stored records, packed", true, 3, {0, 3, 4}, false, 3},
        {"a negative count", false, -5, {}, false, 1},
        {"32767 records in a few bytes", false, 32767, {0, 3, 4}, true, 1},
        {"32767 records, packed", true, 32767, {0, 3, 4}, true, 1},
        {"forty records", false, 40, forty, false, 40},
        {"forty records, packed", true, 40, forty, false, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SavedObject* object = Make(1);
        ObjectRecord record = Full();
        record.occupants = c.occupants;
        record.slotCount = c.count;
        // A single disabled entry serves as a probe. This type gives no enable table, so entry 0
        // reads as enabled until the stored 0 has been loaded. Disabled afterwards therefore means
        // that the load got past the container records.
        record.enable = {0};
        // No sentinel is stored, so the bytes left after the container records are the record's
        // own.
        record.after = {};
        std::vector<u8> bytes = record.Bytes(97, c.packed);
        Recon load;
        load.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
        if (c.packed)
            load.EnablePacking();
        object->InitAfterCreate();
        // The resize flag lets the one-entry enable table into an object that has none.
        object->Stream(&load, 97, true);
        EXPECT_EQ(object->IsRecordCorrupt(), c.corrupt);
        EXPECT_EQ(object->Slots().size(), c.records);
        if (c.records >= 3) {
            EXPECT_EQ(object->Slots()[1].occupant, 3);
            EXPECT_EQ(object->Slots()[2].occupant, 4);
        }
        EXPECT_EQ(object->IsEntryEnabled(0), c.corrupt) << "the enable table is read only from a sound record";
        module.KillObject(1);
    }
}

// ---- The tree stack ------------------------------------------------------------------------------------

using treetest::Node;

constexpr s16 kMain = 4096;
constexpr s16 kOther = 4097;

class RecordStackTest : public treetest::TreeModuleFixture {
protected:
    void SetUp() override
    {
        TreeModuleFixture::SetUp();
        // Two trees of one node each are loaded, and entry 1 of the type's function list names
        // kMain as its tree. That entry makes kMain the tree an object restarts on, while kOther
        // runs only when a test pushes it.
        ASSERT_NE(LoadTrees({{kMain, {Node(9, 254, 255)}, "main"}, {kOther, {Node(9, 254, 255)}, "other"}},
                            [](objtest::Kins& kins) { kins.sources[0].functions = {{1, {0, kMain}}}; }),
                  nullptr);
    }

    SavedObject* Make(s16 id)
    {
        SavedObject* object = new SavedObject(Type(), &module);
        EXPECT_EQ(module.AddObject(object, id, 1), id);
        object->InitAfterCreate();
        return object;
    }

    // Holds the saved type index between SaveTypeIndex and PrepareForModuleLoad, so both must be
    // given this same file.
    recontest::MemoryResFile file;
};

TEST_F(RecordStackTest, TheStackKeepsItsFramesAndTheirTreeSourceThroughAVersion97Record)
{
    SavedObject* saved = Make(1);
    const s16 arguments[4] = {3, 1, 4, 1};
    ASSERT_TRUE(saved->PushTree(Type()->GetTreeSource(), arguments, kOther));
    ASSERT_EQ(gObjectDatabase->SaveTypeIndex(file), 0);
    const std::vector<u8> bytes = RecordIo::Save(*saved, 97, true);

    // The index is read back before the record is loaded, in the order of a real load, because the
    // frame in the record has to find its tree source again.
    ASSERT_EQ(gObjectDatabase->PrepareForModuleLoad(file), 0);
    SavedObject* loaded = Make(2);
    EXPECT_EQ(RecordIo::Load(*loaded, bytes, 97, false, true), 0);
    EXPECT_FALSE(loaded->IsRecordCorrupt());
    ASSERT_EQ(loaded->GetFrameCount(), 1);
    EXPECT_EQ(loaded->GetTopFrame()->GetTreeId(), kOther);
    EXPECT_EQ(loaded->GetTopFrame()->GetTreeSource(), Type()->GetTreeSource());
    const StackFrame* before = saved->GetTopFrame();
    const StackFrame* after = loaded->GetTopFrame();
    ASSERT_EQ(after->GetArgumentCount(), before->GetArgumentCount());
    ASSERT_EQ(after->GetLocalCount(), before->GetLocalCount());
    // One index runs over the arguments and on into the locals, which lie directly behind them in
    // the frame. Both counts were asserted equal first, so the index stays inside both frames.
    for (u32 i = 0; i < u32(before->GetArgumentCount() + before->GetLocalCount()); ++i)
        EXPECT_EQ(after->GetArguments()[i], before->GetArguments()[i]) << i;
}

TEST_F(RecordStackTest, ARefusedStackRestartsTheObjectOnItsMainTreeAndEndsTheRecord)
{
    ASSERT_EQ(Type() != nullptr && TypeAttributes(Type()).Get(1) == kMain, true);
    SavedObject* object = Make(1);
    const s16 arguments[4] = {0, 0, 0, 0};
    // The object is put on kOther first, so that finding it on kMain after the load shows a
    // restart.
    ASSERT_TRUE(object->PushTree(Type()->GetTreeSource(), arguments, kOther));
    ObjectRecord record;
    // Two container records are stored. Had the load gone on past the stack, the object would end
    // with two records instead of the one it starts with.
    record.occupants = {0, 5};
    std::vector<u8> bytes = record.Bytes(97);
    // The stack's capacity word made larger than any saved stack: the stack is the two zero words just
    // before the relationship store's marker.
    size_t at = 0;
    // The search looks at every byte offset for eight zero bytes followed by four bytes of 0xFF.
    // The bound i + 12 keeps all three reads inside the record.
    for (size_t i = 0; i + 12 <= bytes.size(); ++i)
        if (ELE::Read32(&bytes[i]) == 0 && ELE::Read32(&bytes[i + 4]) == 0 && ELE::Read32(&bytes[i + 8]) == 0xFFFFFFFFu)
            at = i;
    // Offset 0 stands for "not found". It cannot be a real match, because other items come before
    // the stack in the record.
    ASSERT_NE(at, 0u);
    // The capacity is the second of the two words, hence the offset of 4. The first word stays 0.
    ELE::Write32(&bytes[at + 4], 0x7FFFFFFF);

    RecordIo::Load(*object, bytes, 97);
    EXPECT_TRUE(object->IsRecordCorrupt());
    ASSERT_EQ(object->GetFrameCount(), 1);
    EXPECT_EQ(object->GetTopFrame()->GetTreeId(), kMain);
    EXPECT_EQ(object->Slots().size(), 1u) << "nothing after the stack is read";
}

} // namespace worldobject_stream_test
