// The generic person call's seat swap (selector 1) on a lot: two persons trade the seats their data field 2
// names and their facings; a person whose new seat is missing or refused stands again where it stood instead
// of staying parked off the lot; and the errors for a missing stack object, seat or person.
#include <gtest/gtest.h>

#include "creation_fixture.h"

namespace generickincall_swap_test {

using namespace creationtest;

// Runs the person call through the dispatcher with two persons on the floor, then reads back their
// containers, positions, facings and tile registration. The fixture creates both persons before
// each test, and a test adds the seats it needs and writes data field 2 of the persons. That field
// decides who goes where: each person is sent to the seat named by the other one's field, whether
// or not anyone is sitting there yet. Every swap goes through one helper, which gives the running
// object a fresh frame naming the partner.
constexpr s16 kGenericKinCall = 1;
constexpr s16 kSwap = 1;
constexpr s32 kFieldSeat = 2;
// Object ids. Id 30 is given to no object in these tests, so it names something missing, while 0
// stands for having no seat at all; the primitive answers the two differently.
constexpr s16 kFirst = 2, kSecond = 3, kFirstSeat = 20, kSecondSeat = 21, kNoSeat = 0, kNobody = 30;

class SwapTest : public CreationFixture {
protected:
    void SetUp() override
    {
        CreationFixture::SetUp();
        // The base set-up has to come first, because creating a person uses its database and
        // module. Facings 2 and 6 differ so that a swap shows.
        first = PersonAt(kFirst, 10, 14, 2);
        second = PersonAt(kSecond, 14, 14, 6);
    }

    RecordingPerson* PersonAt(s16 id, s32 x, s32 y, s16 facing)
    {
        auto* person = new MadePerson(database.FindTypeById(kPersonType), &module);
        EXPECT_EQ(module.AddObject(person, id, 1), id);
        person->InitAfterCreate();
        person->PlaceAt(Centre(x, y), 1, nullptr, -1);
        person->SetObjectData(ObjectData::kFieldDirection, facing);
        return person;
    }
    // A seat with one slot a person may take (or none), standing at the centre of a tile.
    RecordingObject* SeatAt(s16 id, s32 x, s32 y, bool takesPerson = true)
    {
        RecordingObject* seat = Standing(id, x, y);
        // Without a slot the seat still exists and can be named in field 2, but it cannot hold a
        // person, which is how a refusal is produced.
        if (takesPerson)
            seat->AddSlot(1, 0);
        return seat;
    }
    static bool StandsAt(WorldObjectImpl* object, s32 x, s32 y)
    {
        const FinePoint at = *object->GetPosition();
        // The container is checked as well as the position, since a person seated at a tile's
        // centre could match on coordinates alone.
        return object->GetContainerId() == 0 && at.first == Centre(x, y).first && at.second == Centre(x, y).second;
    }
    template <class Runner> s32 Swap(Runner* runner, s16 stackObject)
    {
        // Frames left by an earlier call are dropped, so repeated swaps on one object each see
        // only the stack object given here.
        while (runner->GetFrameCount() > 0)
            runner->GetStack().Pop();
        StackFrame header;
        header.SetStackObject(stackObject);
        runner->GetStack().Push(header, nullptr, 0);
        const s16 operands[4] = {kSwap, 0, 0, 0};
        return RunPrimitiveOn(runner, kGenericKinCall, operands);
    }

    RecordingPerson* first = nullptr;
    RecordingPerson* second = nullptr;
};

TEST_F(SwapTest, PersonsTradeSeatsAndFacings)
{
    RecordingObject* seatA = SeatAt(kFirstSeat, 20, 20);
    RecordingObject* seatB = SeatAt(kSecondSeat, 24, 20);
    first->PlaceAt(Centre(20, 20), 1, seatA, 0);
    second->PlaceAt(Centre(24, 20), 1, seatB, 0);
    ASSERT_EQ(first->GetContainerId(), kFirstSeat);
    ASSERT_EQ(second->GetContainerId(), kSecondSeat);
    // Each field names the person's own seat, so first (in 20) must end in 21 and second in 20.
    first->SetObjectData(kFieldSeat, kFirstSeat);
    second->SetObjectData(kFieldSeat, kSecondSeat);

    EXPECT_EQ(Swap(first, kSecond), 1);
    EXPECT_EQ(first->GetContainerId(), kSecondSeat);
    EXPECT_EQ(second->GetContainerId(), kFirstSeat);
    EXPECT_EQ(first->GetObjectData(ObjectData::kFieldDirection), 6);
    EXPECT_EQ(second->GetObjectData(ObjectData::kFieldDirection), 2);
}

TEST_F(SwapTest, APersonWithoutANewSeatStandsAgainWhereItStood)
{
    SeatAt(kFirstSeat, 20, 20);
    first->SetObjectData(kFieldSeat, kFirstSeat);
    // The 0 in second's field leaves first without a destination, while first's field still sends
    // second to seat 20.
    second->SetObjectData(kFieldSeat, kNoSeat);

    EXPECT_EQ(Swap(first, kSecond), 1) << "the result is unchanged";
    EXPECT_TRUE(StandsAt(first, 10, 14)) << "my new seat is missing: back where I stood, not parked";
    EXPECT_TRUE(first->IsOnLot());
    EXPECT_EQ(Registered(10, 14), kFirst);
    EXPECT_EQ(second->GetContainerId(), kFirstSeat) << "the other took my seat";
    EXPECT_EQ(first->GetObjectData(ObjectData::kFieldDirection), 6) << "facings are swapped all the same";
    EXPECT_EQ(second->GetObjectData(ObjectData::kFieldDirection), 2);
}

TEST_F(SwapTest, PersonsWhoseSeatsRefuseThemBothStandAgainWhereTheyStood)
{
    SeatAt(kFirstSeat, 20, 20, false);
    SeatAt(kSecondSeat, 24, 20, false);
    first->SetObjectData(kFieldSeat, kFirstSeat);
    second->SetObjectData(kFieldSeat, kSecondSeat);

    EXPECT_EQ(Swap(first, kSecond), 1);
    EXPECT_TRUE(StandsAt(first, 10, 14));
    EXPECT_TRUE(StandsAt(second, 14, 14));
    EXPECT_EQ(Registered(10, 14), kFirst);
    EXPECT_EQ(Registered(14, 14), kSecond);
}

TEST_F(SwapTest, MissingStackObjectSeatOrPersonIsAnError)
{
    RecordingObject* seat = SeatAt(kFirstSeat, 20, 20);
    first->SetObjectData(kFieldSeat, kFirstSeat);
    EXPECT_EQ(Swap(first, kNobody), Error(21)) << "no stack object";
    EXPECT_EQ(Swap(first, kFirstSeat), Error(28)) << "the stack object is no person";
    EXPECT_EQ(Swap(seat, kSecond), Error(28)) << "I am no person";
    // An id that names no object is an error, unlike the 0 in the earlier test, which lets the
    // swap go on and answer 1.
    first->SetObjectData(kFieldSeat, kNobody);
    EXPECT_EQ(Swap(first, kSecond), Error(21)) << "my field 2 names no object";
    EXPECT_TRUE(StandsAt(first, 10, 14)) << "an error moves nobody";
    EXPECT_TRUE(StandsAt(second, 14, 14));
}

} // namespace generickincall_swap_test
