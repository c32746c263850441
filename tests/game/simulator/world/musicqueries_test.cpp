/*
 * Looks up objects by id and checks what the music queries answer about them: a position in tiles,
 * or one integer picked by a selector. Each test places an object or person under a known id,
 * changes its state directly, then queries with nothing but that id, so the answers depend on the
 * world the fixture sets up. Most selectors need a person, while the room area works for other
 * objects and the global selector ignores the id. Failed lookups have fixed answers, which are
 * checked beside the normal ones.
 */
#include "simulator/world/musicqueries.h"

#include <gtest/gtest.h>

#include "../people/person_fixture.h"
#include "simulator/navigation/roomscorer.h"

namespace musicqueries_test {

class MusicQueriesTest : public persontest::PersonTest {};

// The object's fine position in tiles: the column (second) as x, the row (first) as y.
TEST_F(MusicQueriesTest, PositionIsTheObjectsFinePositionInTilesAndMissingObjectsAnswerFalse)
{
    RecordingObject* object = PlaceGeneric(7);
    ASSERT_NE(object, nullptr);
    *object->GetPosition() = {-20, 88};

    MusicQueryPosition position;
    ASSERT_TRUE(GetObjectPositionById(7, &position));
    // Fine positions count sixteenths of a tile: 88 / 16 = 5.5 for x and -20 / 16 = -1.25 for y.
    EXPECT_FLOAT_EQ(position.x, 5.5f);
    EXPECT_FLOAT_EQ(position.y, -1.25f);
    EXPECT_EQ(position.valid, 1u);

    // The nines are sentinels: a failed lookup, by an unused id or by id 0, must leave the
    // caller's struct as it was.
    MusicQueryPosition untouched{9.0f, 9.0f, 0};
    EXPECT_FALSE(GetObjectPositionById(8, &untouched));
    EXPECT_FALSE(GetObjectPositionById(0, &untouched));
    EXPECT_FLOAT_EQ(untouched.x, 9.0f);
    EXPECT_EQ(untouched.valid, 0u);
}

// Each field selector reads its own person data field over 10, truncated toward zero.
TEST_F(MusicQueriesTest, FieldSelectorsReadTheirPersonDataFieldOverTenTruncatedTowardZero)
{
    Person* person = MakePerson(3);
    ASSERT_NE(person, nullptr);
    // The mapping is not a plain offset: 2 and 3 read fields 10 and 9 in swapped order, and 10
    // skips to field 16 because 5 already reads 15.
    const struct {
        s32 selector;
        u32 field;
    } cases[] = {{2, 10}, {3, 9},  {5, 15},  {6, 11},  {7, 12},  {8, 13},  {9, 14},  {10, 16},
                 {11, 17}, {12, 18}, {15, 2}, {16, 3}, {17, 4}, {18, 5}, {19, 6}, {20, 7}};
    for (const auto& c : cases) {
        // Every field holds a value of its own, so reading the wrong field shows.
        for (u32 f = 0; f < 20; ++f)
            person->SetPersonData(f, s16(1000 + 10 * s16(f)));
        // Field f holds 1000 + 10f, so a tenth of it is 100 + f; selector 2 reads field 10, which
        // holds 1100, and answers 110.
        EXPECT_EQ(GetMusicQueryValue(c.selector, 3), 100 + s32(c.field)) << "selector " << c.selector;
        // -15 separates truncation from flooring, which would give -2; 19 below separates it from
        // rounding, which would give 2.
        person->SetPersonData(c.field, -15);
        EXPECT_EQ(GetMusicQueryValue(c.selector, 3), -1) << "selector " << c.selector;
        person->SetPersonData(c.field, 19);
        EXPECT_EQ(GetMusicQueryValue(c.selector, 3), 1) << "selector " << c.selector;
    }
}

TEST_F(MusicQueriesTest, MoodIsMotiveThreeOverTenTruncatedTowardZero)
{
    Person* person = MakePerson(3);
    ASSERT_NE(person, nullptr);
    // 49.9 and -49.9 give 4 and -4, so the sign does not change the direction of rounding, and
    // 9.99 still counts as 0.
    const struct {
        f32 mood;
        s32 value;
    } cases[] = {{49.9f, 4}, {-49.9f, -4}, {100.0f, 10}, {9.99f, 0}};
    for (const auto& c : cases) {
        person->SetMotive(3, c.mood);
        EXPECT_EQ(GetMusicQueryValue(kMusicQueryMoodSelector, 3), c.value) << c.mood;
    }
}

// Selector 0 is 2 for a person of life stage 1, else whether the type lacks its record flag; selector 1 is 1.
TEST_F(MusicQueriesTest, LifeStageSelectorsFollowThePersonsTypeRecords)
{
    Person* person = MakePerson(3);
    ASSERT_NE(person, nullptr);
    ObjectType* type = person->GetObjectType();
    static const ObjectType::PersonRecordB child{0, 1};
    static const ObjectType::PersonRecordB flagged{0, 2};
    static const ObjectType::PersonRecordB unflagged{1, 2};
    static const ObjectType::PersonRecordA adult{0x8};
    // With only the B record, a second value of 1 gives 2; otherwise the first value decides, 0
    // giving 0 and 1 giving 1. In the fourth row the A record takes precedence, since the same
    // child record no longer gives 2. A type with neither record answers 1.
    const struct {
        const ObjectType::PersonRecordA* a;
        const ObjectType::PersonRecordB* b;
        s32 value;
    } cases[] = {{nullptr, &child, 2}, {nullptr, &flagged, 0}, {nullptr, &unflagged, 1},
                 {&adult, &child, 0}, {nullptr, nullptr, 1}};
    for (const auto& c : cases) {
        type->SetPersonRecords(c.a, c.b);
        // The row number comes from pointer subtraction, so the loop must bind c by reference; a
        // copy would not lie inside the array.
        EXPECT_EQ(GetMusicQueryValue(0, 3), c.value) << "case " << (&c - cases);
        EXPECT_EQ(GetMusicQueryValue(1, 3), 1);
    }
    type->SetPersonRecords(nullptr, nullptr);
}

TEST_F(MusicQueriesTest, RoomAreaIsTheObjectsRoomOrAHundredWithoutTheObjectOrTheRoom)
{
    // The queries are not handed this scorer, so they reach its rooms through shared state, and it
    // has to stay alive until the last query.
    RoomScorer scorer;
    Room* room = scorer.GetOrCreateRoom(12);
    ASSERT_NE(room, nullptr);
    // The area is half this count, rounded down: 61 / 2 gives 30.
    room->GetCounts().floorHalves = 61;
    RecordingObject* object = PlaceGeneric(7);
    ASSERT_NE(object, nullptr);
    // Object data 29 holds the room number, which ties the object to the room made above.
    object->SetObjectData(29, 12);
    EXPECT_EQ(GetMusicQueryValue(kMusicQueryRoomAreaSelector, 7), 30) << "not only persons";
    // No room 13 was created, so the object exists but its room does not, and the fallback is
    // returned.
    object->SetObjectData(29, 13);
    EXPECT_EQ(GetMusicQueryValue(kMusicQueryRoomAreaSelector, 7), kMusicQueryNoRoomArea);
    // Back in a valid room, so the next fallback can only come from the unknown id 99.
    object->SetObjectData(29, 12);
    EXPECT_EQ(GetMusicQueryValue(kMusicQueryRoomAreaSelector, 99), kMusicQueryNoRoomArea);
}

// Without a person (no object, or an object that is not a person) the person selectors answer 0, while the
// global selector answers simulator global 0 whatever the id; selectors outside 0..20 answer 0.
TEST_F(MusicQueriesTest, NonPersonsAnswerZeroExceptTheGlobalAndRoomSelectors)
{
    // 37 differs from the 5 that the person's fields and mood give below, so the global cannot be
    // mistaken for either.
    globals->SetGlobal(0, 37);
    RecordingObject* object = PlaceGeneric(7);
    ASSERT_NE(object, nullptr);
    Person* person = MakePerson(3);
    ASSERT_NE(person, nullptr);
    // 55 over 10 is 5, so every field selector has a nonzero answer for the person and a zero for
    // the other ids means something.
    for (u32 f = 0; f < 20; ++f)
        person->SetPersonData(f, 55);
    person->SetMotive(3, 55.0f);
    for (s32 selector = 0; selector < kMusicQuerySelectors; ++selector) {
        if (selector == kMusicQueryGlobalSelector || selector == kMusicQueryRoomAreaSelector)
            continue;
        // The person acts as the control: a selector that answered 0 for everyone would fail here.
        EXPECT_NE(GetMusicQueryValue(selector, 3), 0) << "selector " << selector;
        EXPECT_EQ(GetMusicQueryValue(selector, 7), 0) << "selector " << selector;
        EXPECT_EQ(GetMusicQueryValue(selector, 99), 0) << "selector " << selector;
    }
    for (s16 id : {s16(3), s16(7), s16(99), s16(0)})
        EXPECT_EQ(GetMusicQueryValue(kMusicQueryGlobalSelector, id), 37) << id;
    // -1 and 21 lie just outside the range, and id 3 is a valid person, so the zero is due to the
    // selector alone.
    for (s32 selector : {-1, 21, 1000})
        EXPECT_EQ(GetMusicQueryValue(selector, 3), 0) << selector;
}

} // namespace musicqueries_test
