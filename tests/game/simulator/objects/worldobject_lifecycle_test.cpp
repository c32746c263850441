// The generic object's life: set-up, reset, restart, repairs after a load, creation date and age, value and
// its loss, the debug name and what destruction tells the services around the object.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../world/objectmodule_fixture.h"
#include "simulator/objectdata/valuedtypes.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/lotflowstate.h"
#include "../../support/registry_selection_double.h"
#include "../../support/recording_sound_controller.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/navigation/influencesources.h"
#include "simulator/core/calendar.h"

namespace worldobject_lifecycle_test {

using objmtest::ObjectModuleTest;
using objmtest::TypeSpec;

// A generic object whose type attributes (event trees) a test sets and whose event runs, ticks, removals
// and placements are written down; everything else is the generic object's own.
class LifeObject : public WorldObjectImpl {
public:
    using WorldObjectImpl::WorldObjectImpl;

    // A number without an entry answers 0, so an object has no main tree (1) and no restart tree
    // (3) until a test enters one.
    std::map<s32, s16> attributes;
    // Entries stand in call order and the tests compare the whole list, so an extra, lacking or
    // reordered call fails.
    std::vector<std::string> log;

    s16 GetTypeAttribute(s32 n) override
    {
        // Looked up with find, because operator[] would add an entry for every number asked for.
        auto found = attributes.find(n);
        return found != attributes.end() ? found->second : 0;
    }
    // Runs no tree: the event is written down and reported as run. The first argument is added
    // only when an array comes with the call, so a load shows "event 2 1" and a reset just "event
    // 0".
    bool RunEventTree(s32 event, s16, s16* arguments) override
    {
        log.push_back("event " + std::to_string(event) + (arguments ? " " + std::to_string(arguments[0]) : ""));
        return true;
    }
    // Replaces the real tick, so a test sees that a tick was asked for while no tree code runs.
    s32 RunTick(u32) override
    {
        log.push_back("tick");
        return 1;
    }
    void RemoveFromWorld() override
    {
        // Written down before the base call, so this entry comes ahead of the "event 10" that the
        // removal itself runs.
        log.push_back("RemoveFromWorld");
        WorldObjectImpl::RemoveFromWorld();
    }
    // Appends a numbered slot behind the object's back. On a new object, which has only its carry
    // record, the first call makes the slot that GetContainerSlot(0) returns and a LocationRecord
    // calls slot 1.
    void AddSlot() { mContainerSlots.emplace_back(); }
    void PlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32 slot) override
    {
        log.push_back("PlaceAt " + std::to_string(point.first) + "," + std::to_string(point.second));
        WorldObjectImpl::PlaceAt(point, level, container, slot);
    }
};

// The definition words these tests give a type (word index → value); the rest are 0.
using Words = std::map<s32, s16>;

// Adds a settable clock, a sound recorder and types built from single definition words to the
// module fixture. The globals point at members of the fixture, so they are valid only while a test
// runs.
class LifecycleTest : public ObjectModuleTest {
protected:
    void SetUp() override
    {
        ObjectModuleTest::SetUp();
        gWorldGlobals = &clock;
        gSoundController = &sound;
        ObjectEventSuppressSwitch = 0;
        WorldObjectImpl::sRestartChangedTypes = 1;
        // With an empty list every type has a value; the value test enters a type id where it
        // needs one without.
        SetUnvaluedTypeIds({});
    }
    void TearDown() override
    {
        // The base goes first, while the recorder is still installed, because an object's
        // destruction reports to the sound controller.
        ObjectModuleTest::TearDown();
        gSoundController = nullptr;
        ObjectEventSuppressSwitch = 0;
        SetUnvaluedTypeIds({});
    }

    // Builds a complete record, overwrites the given words in it and registers the type. The type
    // is fetched back by its id, so each type within a test needs an id of its own.
    ObjectType* AddTypeWith(u32 typeId, const Words& words, const char* name = "type")
    {
        // Each record has its own heap block, so its bytes stay where they are when the list grows
        // and the address given to the database does not move.
        records.push_back(std::make_unique<std::vector<u8>>(TypeSpec{.typeId = typeId}.Record()));
        std::vector<u8>& record = *records.back();
        for (const auto& [word, value] : words) {
            // Words are stored high byte first: word 18 with 500 (0x01F4) puts 0x01 in byte 36 and
            // 0xF4 in byte 37. The cast to u16 keeps the bit pattern of negative words, so -1
            // becomes two 0xFF bytes.
            record[size_t(2 * word)] = u8(u16(value) >> 8);
            record[size_t(2 * word + 1)] = u8(u16(value));
        }
        database.AddType(record.data(), name, "file", nullptr, 1, nullptr);
        return database.FindTypeById(typeId);
    }

    // A new object of a type with those words under the id, set up as the module sets up a new object.
    LifeObject* Make(s16 id, const Words& words = {}, u32 typeId = 0)
    {
        // Without an explicit type id, object 3 gets type 0x5003, so objects with different ids
        // never share a type by accident.
        ObjectType* type = AddTypeWith(typeId != 0 ? typeId : 0x5000u + u32(id), words);
        LifeObject* object = new LifeObject(type, &module);
        // EXPECT rather than ASSERT, since gtest's fatal assertions return without a value and
        // cannot stand in a function that returns a pointer.
        EXPECT_EQ(module.AddObject(object, id, 1), id);
        object->InitAfterCreate();
        return object;
    }

    // Left-out hours and minutes mean midnight, which also overwrites a time set by an earlier
    // call.
    void SetDate(s16 year, s16 month, s16 day, s16 hour = 0, s16 minute = 0)
    {
        clock.SetGlobal(kGlobalYear, year);
        clock.SetGlobal(kGlobalMonth, month);
        clock.SetGlobal(kGlobalDay, day);
        clock.SetGlobal(kGlobalHour, hour);
        clock.SetGlobal(kGlobalMinute, minute);
    }

    WorldGlobals clock;
    RecordingSoundController sound;
};

// ---- Set-up -------------------------------------------------------------------------------------------

TEST_F(LifecycleTest, ANewObjectHasItsAttributesZeroAndIsParkedOnLevel1WithItsCarryRecord)
{
    // Word 58 gives the number of attributes, and 0 there stands for the default of 8 rather than
    // for none.
    const struct {
        s16 attributeWord;
        s32 attributes;
    } cases[] = {{0, 8}, {12, 12}, {1, 1}};
    s16 id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributeWord);
        LifeObject* object = Make(id++, {{58, c.attributeWord}});
        ASSERT_EQ(object->GetAttributeCount(), c.attributes);
        for (s32 i = 0; i < c.attributes; ++i)
            EXPECT_EQ(object->GetAttribute(i), 0);
        FinePoint at;
        object->GetPositionCopy(&at);
        // Positions count 16 units to a tile, so -16 on both axes is one whole tile outside the
        // grid.
        EXPECT_EQ(at.first, -16);
        EXPECT_EQ(at.second, -16);
        EXPECT_EQ(object->GetLevel(), 1);
        EXPECT_FALSE(object->IsOnLot());
        EXPECT_EQ(object->GetContainerSlotCount(), 0) << "only the carry record, which is no numbered slot";
        EXPECT_EQ(object->GetRecordZeroOccupant(), nullptr);
        EXPECT_EQ(object->GetObjectData(11), object->GetObjectId());
    }
}

TEST_F(LifecycleTest, TheEnableTableCoversTheWindowOfItsDefinitionWordsAndStartsAllOff)
{
    // Word 64 is the first index and word 65 the length, so the table covers 10, 11 and 12.
    // Indexes 9 and 13 lie just outside it and answer enabled, while those inside start disabled.
    LifeObject* windowed = Make(1, {{64, 10}, {65, 3}});
    const struct {
        s32 index;
        bool enabled;
    } cases[] = {{9, true}, {10, false}, {12, false}, {13, true}};
    for (const auto& c : cases)
        EXPECT_EQ(windowed->IsEntryEnabled(c.index), c.enabled) << c.index;
    LifeObject* open = Make(2, {{64, 10}});
    EXPECT_TRUE(open->IsEntryEnabled(10)) << "no table when word 65 is 0";
}

// ---- Creation date and age ----------------------------------------------------------------------------

TEST_F(LifecycleTest, TheAgeInYearsAndMonthsCountsOnlyWholeMonths)
{
    // All ages count from 15 June 1997. For 20 January 1999 that is 2 * 12 - 5 = 19 months, or 1
    // whole year; for 1 December 1997 it is 6 months less one, because day 1 comes before day 15.
    const struct {
        s16 year, month, day;
        s16 years, months;
    } cases[] = {
        {1998, 6, 14, 0, 11},   // a day short of a year
        {1998, 6, 15, 1, 12},
        {1997, 6, 15, 0, 0},
        {1997, 12, 1, 0, 5},
        {1999, 1, 20, 1, 19},
    };
    // The time of day is stamped but has no part in the month count: the later dates are set at
    // midnight, and 15 June 1998 still counts as 12 months although the object was made at 10:30.
    SetDate(1997, 6, 15, 10, 30);
    LifeObject* object = Make(1);
    object->StampCreationDate();
    EXPECT_EQ(object->GetObjectData(45), 1997);
    EXPECT_EQ(object->GetObjectData(46), 6);
    EXPECT_EQ(object->GetObjectData(47), 15);
    EXPECT_EQ(object->GetObjectData(24), 10);
    EXPECT_EQ(object->GetObjectData(21), 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        SetDate(c.year, c.month, c.day);
        object->UpdateValueAndAge();
        EXPECT_EQ(object->GetObjectData(18), c.years);
        EXPECT_EQ(object->GetObjectData(48), c.months);
    }
}

TEST_F(LifecycleTest, TheAgeInMinutesBorrowsHoursAndDays)
{
    SetDate(1997, 6, 15, 10, 30);
    LifeObject* object = Make(1);
    object->StampCreationDate();
    // From 10:30 to 9:00 the next day is one day less an hour and a half, 1350 minutes. The last
    // case gives 43201, more than an s16 holds, so the result must stay 32 bits wide.
    const struct {
        s16 month, day, hour, minute;
        s32 minutes;
    } cases[] = {
        {6, 15, 12, 15, 105},
        {6, 15, 10, 30, 0},
        {6, 16, 9, 0, 22 * 60 + 30},
        {7, 15, 10, 31, 30 * 24 * 60 + 1},   // a month of the game's calendar later
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        SetDate(1997, c.month, c.day, c.hour, c.minute);
        EXPECT_EQ(object->GetAgeMinutes(), c.minutes);
    }
}

// ---- Value --------------------------------------------------------------------------------------------

TEST_F(LifecycleTest, TheValueIsHalvedTowardZeroWhileField15IsSetAndZeroForATypeWithoutValue)
{
    // The odd values show the rounding: -301 gives -150, where an arithmetic shift would give
    // -151.
    const struct {
        s16 value, halved;
        bool valued;
        s32 result;
    } cases[] = {{301, 1, true, 150}, {301, 0, true, 301}, {-301, 1, true, -150}, {301, 0, false, 0}};
    s16 id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        LifeObject* object = Make(id++);
        // The list is replaced for every case, so a type entered by one case does not linger into
        // the next.
        SetUnvaluedTypeIds(c.valued ? std::vector<u32>{} : std::vector<u32>{object->GetObjectType()->GetTypeId()});
        object->SetObjectData(41, c.value);
        object->SetObjectData(15, c.halved);
        EXPECT_EQ(object->GetValue(), c.result);
    }
}

TEST_F(LifecycleTest, TheDailyLossTakesTheFirstLossFromThePriceAndStopsAtTheFloor)
{
    // Word 18 is the price, 35 the first loss, 36 the daily loss and 38 the floor. A value of 105
    // less 10 would be 95 and is held at 100; a value equal to the price loses 50 instead of 10,
    // unless word 35 is 0.
    const struct {
        s16 value;
        Words words;
        s16 noLossGlobal;
        s16 after;
        const char* what;
    } cases[] = {
        {500, {{18, 500}, {35, 50}, {36, 10}, {38, 100}}, 0, 450, "still at the price: the first loss"},
        {450, {{18, 500}, {35, 50}, {36, 10}, {38, 100}}, 0, 440, "below the price: the daily loss"},
        {500, {{18, 500}, {35, 0}, {36, 10}, {38, 100}}, 0, 490, "no first loss: the daily loss"},
        {105, {{18, 500}, {35, 50}, {36, 10}, {38, 100}}, 0, 100, "stops at word 38"},
        {500, {{18, 500}, {35, 50}, {36, 10}, {37, 1}}, 0, 500, "word 37: no loss"},
        {500, {{18, 500}, {35, 50}, {36, 10}}, 1, 500, "global 41: no loss"},
    };
    s16 id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This is global 41, which switches the loss off, not the object's field 41, which holds
        // the value. It is written for every case because the clock is shared by them all.
        clock.SetGlobal(41, c.noLossGlobal);
        LifeObject* object = Make(id++, c.words);
        object->SetObjectData(41, c.value);
        object->UpdateValueAndAge();
        EXPECT_EQ(object->GetObjectData(41), c.after);
    }
}

TEST_F(LifecycleTest, AGroupIsValuedByItsLeadAndLosesValueOnceByItsMasterTypesDefinition)
{
    // The master type (group position -1) names the loss; the parts' own types name none.
    AddTypeWith(0x6101, {{10, 7}, {11, -1}, {18, 500}, {36, 10}, {38, 100}});
    // Shares group number 7 with the master type but has no loss words, so a loss seen below can
    // only come from the master's definition.
    ObjectType* partType = AddTypeWith(0x6102, {{10, 7}, {11, 0}});
    // A null lead makes this object the lead of its group. It must exist before the other part,
    // whose constructor takes it.
    auto* lead = new MultiTileWorldObject(partType, nullptr, &module);
    ASSERT_EQ(module.AddObject(lead, 1, 1), 1);
    auto* part = new MultiTileWorldObject(partType, lead, &module);
    ASSERT_EQ(module.AddObject(part, 2, 1), 2);
    lead->InitAfterCreate();
    part->InitAfterCreate();
    lead->SetObjectData(41, 300);
    part->SetObjectData(41, 7);
    EXPECT_EQ(part->GetValue(), 300) << "the lead's value";
    // Set on the part alone, yet both objects answer 150, so the halving looks at the whole group
    // and not just at the object asked.
    part->SetObjectData(15, 1);
    EXPECT_EQ(part->GetValue(), 150) << "halved when any part has field 15";
    EXPECT_EQ(lead->GetValue(), 150);

    part->UpdateValueAndAge();
    EXPECT_EQ(part->GetObjectData(41), 7) << "a part that does not lead loses nothing";
    // 300 less the master's 10 is 290. A result of 280 would mean that the part's update had
    // already taken the loss from the lead as well.
    lead->UpdateValueAndAge();
    EXPECT_EQ(lead->GetObjectData(41), 290);
}

// ---- Debug name ---------------------------------------------------------------------------------------

TEST_F(LifecycleTest, TheDebugNameIsTheTypeNameWithItsIndexWhenTheSuffixFits)
{
    AddTypeWith(0x6001, {}, "first");
    ObjectType* type = AddTypeWith(0x6002, {}, "chair");
    LifeObject object(type, &module);
    const std::string index = std::to_string(type->GetOrdinal());
    ASSERT_GE(type->GetOrdinal(), 0);
    // The suffix is written whole or not at all. With a one-digit index the text and its end take
    // 9 bytes, yet capacity 11 already drops it, so the room asked for is more than the room used.
    // Capacity 4 cuts the name itself to three letters and the end.
    const struct {
        s32 capacity;
        std::string text;
    } cases[] = {{64, "chair[" + index + "]"}, {12, "chair[" + index + "]"}, {11, "chair"}, {4, "cha"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        char out[64];
        // Filled with x so that a missing end of string shows up as extra letters in the
        // comparison.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(object.GetDebugName(out, c.capacity), s32(c.text.size()));
        EXPECT_EQ(std::string(out), c.text);
    }

    gObjectDatabase = nullptr;   // a type of no database's list
    {
        // The inner block ends the stray object and its type before the database global is put
        // back.
        ObjectType unlisted;
        LifeObject stray(&unlisted, nullptr);
        char out[16];
        EXPECT_EQ(stray.GetDebugName(out, sizeof out), 3);
        EXPECT_STREQ(out, "[?]");
    }
    gObjectDatabase = &database;
}

// ---- Repairs after a load -----------------------------------------------------------------------------

TEST_F(LifecycleTest, AnOldRecordHasItsPlacementBitsValueAndSlotKindsRepaired)
{
    // Each repair has its own limit: the placement and pick-up bits are mended at version 31 but
    // not 32, the value still at 32 but not 34, the slot kinds still at 34 but not 35. In field
    // 42, 0 becomes 0x03, 0x01 and 0x02 stay, and a word with bit 0x80 becomes 0.
    const struct {
        s32 version;
        s16 placement, placementAfter;
        s16 value, valueAfter;
        s16 slotKindsAfter;
        bool pickUpBits;
    } cases[] = {
        {31, 0x00, 0x03, 50, 700, 1, true},
        {31, 0x01, 0x01, 50, 700, 1, true},
        {31, 0x81, 0x00, 50, 700, 1, true},
        {31, 0x02, 0x02, 300, 300, 1, true},
        {31, 0x83, 0x00, 50, 700, 1, true},
        {32, 0x00, 0x00, 50, 700, 1, false},
        {34, 0x00, 0x00, 50, 50, 1, false},
        {35, 0x00, 0x00, 50, 50, 7, false},
    };
    s16 id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " placement " << c.placement);
        // The value is mended only when it lies below the floor in word 38: 50 is under 100 and
        // becomes the price of 700, while 300 stays.
        LifeObject* object = Make(id++, {{18, 700}, {38, 100}});
        object->SetObjectData(42, c.placement);
        object->SetObjectData(43, 0x10);
        object->SetObjectData(41, c.value);
        object->SetObjectData(4, 7);
        object->AfterLoad(c.version, false);
        EXPECT_EQ(object->GetObjectData(42), c.placementAfter);
        // The repair adds bits 0x02 and 0x08 and keeps the 0x10 already there, which makes 0x1A.
        EXPECT_EQ(object->GetObjectData(43), c.pickUpBits ? 0x1A : 0x10);
        EXPECT_EQ(object->GetObjectData(41), c.valueAfter);
        EXPECT_EQ(object->GetObjectData(4), c.slotKindsAfter);
    }
}

TEST_F(LifecycleTest, AnOldRecordOfAGroupPartThatDoesNotLeadKeepsItsValue)
{
    // The two definitions differ only in word 8, so its sign decides here: the part with -2 leads
    // and has its value mended, the one with 2 does not.
    LifeObject* part = Make(1, {{10, 1}, {8, 2}, {18, 700}, {38, 100}});
    LifeObject* lead = Make(2, {{10, 1}, {8, -2}, {18, 700}, {38, 100}});
    part->SetObjectData(41, 50);
    lead->SetObjectData(41, 50);
    part->AfterLoad(31, false);
    lead->AfterLoad(31, false);
    EXPECT_EQ(part->GetObjectData(41), 50);
    EXPECT_EQ(lead->GetObjectData(41), 700);
}

TEST_F(LifecycleTest, AfterLoadRunsEvent2WithTheFlagUnlessEventsAreSuppressedAndFixesLevel0)
{
    LifeObject* object = Make(1);
    object->SetLevel(0);
    // Version 97 is past the limits of the record repairs, so what remains is the level, raised
    // from 0 to 1, and event 2 with the flag as its argument.
    object->AfterLoad(97, true);
    EXPECT_EQ(object->GetLevel(), 1);
    EXPECT_EQ(object->log, (std::vector<std::string>{"event 2 1"}));

    object->log.clear();
    object->AfterLoad(97, false);
    EXPECT_EQ(object->log, (std::vector<std::string>{"event 2 0"}));

    object->log.clear();
    // Here the switch silences the event itself, unlike in a reset, where event 0 still runs and
    // only the tick is left out.
    ObjectEventSuppressSwitch = 1;
    object->AfterLoad(97, true);
    EXPECT_TRUE(object->log.empty());
}

TEST_F(LifecycleTest, AnObjectOfTheSpecialLotTypeRestartsAfterItsLoad)
{
    LifeObject* object = Make(1, {}, ObjectDatabase::kFallbackPersonTypeId);
    // With a restart tree the restart is just event 3, without removal or reset, and the log shows
    // that it comes before event 2.
    object->attributes[3] = 300;
    object->SetObjectData(62, 5);
    object->AfterLoad(97, false);
    EXPECT_EQ(object->log, (std::vector<std::string>{"event 3", "event 2 0"}));
    EXPECT_EQ(object->GetObjectData(62), 0);
}

// ---- Reset --------------------------------------------------------------------------------------------

TEST_F(LifecycleTest, AResetKeepsWhatIdentifiesTheObjectAndClearsEveryOtherField)
{
    LifeObject* object = Make(3, {{49, 77}});
    // Three fields are neither kept nor cleared: 11 returns to the object's id 3, 58 is refilled
    // from definition word 49, and 8 keeps only bit 0x4000.
    const struct {
        s32 field;
        s16 value;
        s16 after;
    } fields[] = {
        {29, 12, 12}, {1, 4, 4}, {41, 250, 250}, {45, 1997, 1997}, {46, 6, 6}, {47, 15, 15}, {24, 10, 10},
        {21, 30, 30}, {11, 99, 3}, {58, 5, 77}, {8, 0x4021, 0x4000}, {0, 9, 0}, {25, 4, 0}, {34, 1, 0},
        {39, 2, 0}, {66, 3, 0}, {9, 6, 0}, {13, 5, 0}, {42, 3, 0}, {60, 1, 0}, {40, 8, 0},
    };
    for (const auto& f : fields)
        object->SetObjectData(f.field, f.value);
    // Stored directly, because the ordinary field write ignores 67; the assertion makes sure that
    // the 3 arrived before the reset is judged by it.
    object->GetData().PutOwn(67, 3);
    ASSERT_EQ(object->GetObjectData(67), 3);
    object->SetAttribute(0, 5);
    object->SetDefaultArgument(2, 6);
    // One day short of a year after the date in fields 45 to 47. The reset keeps those fields, so
    // the age comes out as 11 months and 0 years.
    SetDate(1998, 6, 14);

    object->ResetState(false);
    for (const auto& f : fields)
        EXPECT_EQ(object->GetObjectData(f.field), f.after) << "field " << f.field;
    EXPECT_EQ(object->GetObjectData(67), 3) << "the slot count, which the category write ignores";
    EXPECT_EQ(object->GetObjectData(18), 0);
    EXPECT_EQ(object->GetObjectData(48), 11) << "the age is recomputed";
    EXPECT_EQ(object->GetAttribute(0), 0);
    EXPECT_EQ(object->GetDefaultArgument(2), 0);
    EXPECT_EQ(object->GetSleepTicks(), -1);
}

TEST_F(LifecycleTest, TheFieldsKeptByAResetSurviveItWithoutBit14)
{
    LifeObject* object = Make(1);
    // The counterpart of 0x4021 in the test above: without bit 0x4000 nothing of the word is left.
    object->SetObjectData(8, 0x0021);
    object->ResetState(false);
    EXPECT_EQ(object->GetObjectData(8), 0);
}

TEST_F(LifecycleTest, AResetRunsEvent0AndTicksOnceOnlyWhenAskedWithAMainTreeAndEventsAllowed)
{
    // Event 0 runs in every case. The tick needs all three conditions at once, and each of the
    // last three cases takes away one of them.
    const struct {
        s16 mainTree;
        bool tickNow;
        u32 suppress;
        std::vector<std::string> log;
    } cases[] = {
        {300, true, 0, {"event 0", "tick"}},
        {300, false, 0, {"event 0"}},
        {0, true, 0, {"event 0"}},      // no main tree: the runner waits and is not ticked
        {300, true, 1, {"event 0"}},
    };
    s16 id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(id);
        LifeObject* object = Make(id++);
        object->attributes[1] = c.mainTree;
        ObjectEventSuppressSwitch = c.suppress;
        object->ResetState(c.tickNow);
        EXPECT_EQ(object->log, c.log);
        EXPECT_EQ(object->IsIdle(), c.mainTree != 0);
    }
}

TEST_F(LifecycleTest, AResetPutsTheObjectBackIntoTheSlotItHeldAndNotesItInFields2And3)
{
    LifeObject* shelf = Make(1);
    LifeObject* book = Make(2);
    shelf->AddSlot();
    LocationRecord slot;
    slot.container = shelf;
    // Slot numbers in a location record start at 1 for the first numbered slot, the one that
    // GetContainerSlot calls 0.
    slot.slot = 1;
    book->Attach(slot);
    ASSERT_EQ(shelf->GetContainerSlot(0)->occupant, 2);

    // A reset clears the object's fields, so its place has to be noted first and taken again
    // afterwards. The shelf's id and the slot number are both 1 here, so the checks below do not
    // tell which field holds which.
    book->ResetState(false);
    EXPECT_EQ(shelf->GetContainerSlot(0)->occupant, 2);
    EXPECT_EQ(book->GetObjectData(26), 1);
    EXPECT_EQ(book->GetObjectData(14), 1);
    EXPECT_EQ(book->GetObjectData(2), 1);
    EXPECT_EQ(book->GetObjectData(3), 1);
}

// ---- Restart ------------------------------------------------------------------------------------------

TEST_F(LifecycleTest, ARestartEndsATreeErrorEvenWithoutAMainTree)
{
    // Without a restart tree the object is removed and reset. With one, only event 3 runs, and
    // 0x21 loses 0x20 but keeps 0x01.
    const struct {
        bool restartTree;
        std::vector<std::string> log;
        s16 stateAfter;
    } cases[] = {
        {false, {"RemoveFromWorld", "event 10", "event 0"}, 0x00},   // reset: every state bit but 0x4000 goes
        {true, {"event 3"}, 0x01},                       // the type's restart tree: bit 0x20 goes
    };
    s16 id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restartTree);
        LifeObject* object = Make(id++);
        if (c.restartTree)
            object->attributes[3] = 300;
        object->SetErrorCode(1102);
        object->SetObjectData(8, 0x21);
        object->Restart(0);
        EXPECT_EQ(object->log, c.log);
        EXPECT_EQ(object->GetErrorCode(), 0) << "the scheduler would stop at it on every pass";
        EXPECT_FALSE(object->IsIdle()) << "no main tree: the runner waits with no frame";
        EXPECT_EQ(object->GetFrameCount(), 0);
        EXPECT_EQ(object->GetObjectData(8), c.stateAfter);
        EXPECT_EQ(object->GetSleepTicks(), -1);
    }
}

TEST_F(LifecycleTest, ARestartStopsTheSoundsClearsTheTutorialOwnerAndLeavesOtherModesAlone)
{
    LifeObject* object = Make(4);
    // The restart tree keeps removal and reset out of this test, so the focus and the sounds
    // change through the restart itself.
    object->attributes[3] = 300;
    ASSERT_NE(module.SetFocusObject(object), 0u);
    object->Restart(1);
    EXPECT_TRUE(object->log.empty());
    EXPECT_EQ(module.GetFocusObject(), object);

    object->Restart(0);
    EXPECT_EQ(module.GetFocusObject(), nullptr);
    // A single entry shows that Restart(1) stopped nothing and that Restart(0) stopped the sounds
    // of object 4 once.
    EXPECT_EQ(sound.stoppedOwners, std::vector<s16>{4});
}

TEST_F(LifecycleTest, ARestartOfAnObjectBeingRemovedDoesNotResetIt)
{
    LifeObject* object = Make(1);
    // Field 9 is the witness: a reset would set it to 0, so the 6 must still be there at the end.
    object->SetObjectData(9, 6);
    object->SetFlags(WorldObjectImpl::kFlagRemoving, true);
    object->Restart(0);
    EXPECT_EQ(object->log, (std::vector<std::string>{"RemoveFromWorld", "event 10"}));   // the removal's own tree
    EXPECT_EQ(object->GetObjectData(9), 6);
}

TEST_F(LifecycleTest, ARestartPutsAnObjectThatStoodOnTheLotBackWhereItWas)
{
    RoomManager rooms;
    gRoomManager = &rooms;
    LifeObject* object = Make(1);
    *object->GetPosition() = {5 * 16 + 8, 7 * 16 + 8};
    // The object stands in the middle of tile 5,7, which is 5 * 16 + 8 = 88 and 7 * 16 + 8 = 120.
    // The position was written directly, so the one PlaceAt in the log belongs to the restart.
    object->Restart(0);
    // The removal and the placement each run their own event tree (10 and 9).
    EXPECT_EQ(object->log,
              (std::vector<std::string>{"RemoveFromWorld", "event 10", "event 0", "PlaceAt 88,120", "event 9"}));
    // The manager is a local of this test, so the global must not outlive it.
    gRoomManager = nullptr;
}

// ---- Destruction --------------------------------------------------------------------------------------

TEST_F(LifecycleTest, DestructionStopsTheSoundsDropsTheSourcesAndReleasesTheRegistryEntries)
{
    // Only one set of sources is in use at a time; the test makes its own only when none exists,
    // and then destroys it on leaving.
    std::unique_ptr<InfluenceSources> own;
    if (!InfluenceSources::sInstance)
        own = std::make_unique<InfluenceSources>();
    InfluenceSources& sources = *InfluenceSources::sInstance;
    // The set may already hold sources, so the counts are compared with these and not with 0.
    const size_t emitters = sources.GetEmitterCount(), radiators = sources.GetRadiatorCount();
    struct Shown : TreePresentation {
        s32 Query(s32) override { return 0; }
    } presentation;
    // The plain object radiates (class 43) and stands on the lot, so it has a radiator besides its emitter.
    LifeObject* plain = new LifeObject(AddTypeWith(0x7001, {{5, 43}}), &module);
    // Neither object is given to the module, so the test sets this id by hand and deletes both
    // itself. The other keeps id 0, which is why the stopped owners read 9 and then 0.
    plain->SetObjectId(9);
    *plain->GetPosition() = {(5 << 4) | 8, (5 << 4) | 8};
    sources.RebuildSourcesForObject(plain);
    LifeObject* shown = new LifeObject(AddTypeWith(0x7002, {}), &module);
    shown->SetPresentation(&presentation);
    // Both additions must succeed, or the counts would match at the end without the destructors
    // having dropped anything.
    ASSERT_TRUE(sources.AddSource(plain, 0, 0, 1, 0));
    ASSERT_TRUE(sources.AddSource(shown, 0, 0, 1, 0));
    ASSERT_NE(sources.FindRadiator(plain), nullptr);
    delete plain;
    delete shown;
    EXPECT_EQ(sound.stoppedOwners, (std::vector<s16>{9, 0}));
    EXPECT_EQ(sources.GetEmitterCount(), emitters);
    EXPECT_EQ(sources.GetRadiatorCount(), radiators) << "a destroyed object's radiator goes with it";
    EXPECT_EQ(RegistrySelectionDouble::released.size(), 2u);
    EXPECT_EQ(RegistrySelectionDouble::forgotten.size(), 1u) << "only an object with a presentation is forgotten";
}

} // namespace worldobject_lifecycle_test
