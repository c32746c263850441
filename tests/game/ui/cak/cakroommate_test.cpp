// The household screen: the choices it offers, picking a member and moving the pick over the used slots,
// the movie told after a delete, nothing without a light rig, and the marker over the picked member.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cak_fixture.h"
#include "marker/beaconmodel.h"
#include "recording_render_device.h"
#include "resource/e_resourcesets.h"
#include "ui/cak/caksubscreens.h"

namespace caktest {

// Builds the household screen over a record whose four slots are filled by hand, then drives its
// roommate part either through named variables or by calling the part directly. The screen takes
// its slot bits from the record when it is made, so the record comes first; later changes are made
// on the screen's flags.
class CakHouseholdTest : public CakMovieTest {
protected:
    // The household screen with the slots of `used` (bit n: slot n) taken.
    CAKTarget& Household(u32 used)
    {
        // All four slots are written, not just the used ones, so a case does not inherit slots
        // from the one before it.
        for (s32 slot = 0; slot < 4; ++slot)
            shell.record.slots[slot].used = (used >> slot) & 1u;
        CAKTarget& cak = Make(3);
        EXPECT_EQ(cak.flags & 0xF, used);
        return cak;
    }
    std::string Enables()
    {
        // The answer is a buffer the caller has to give back, so it is copied into the string
        // first; a null answer becomes a text because std::string cannot be built from null.
        char* answer = screen->roommate->GetVariable("CAK_car_enables");
        std::string text = answer ? answer : "(null)";
        JotViewer::Free(answer);
        return text;
    }
    void Pick(const char* name) { screen->roommate->SetVariable(name, "1"); }
};

TEST_F(CakHouseholdTest, TheChoicesFollowTheMembers)
{
    struct Case {
        u32         used;
        const char* enables;
    };
    // The first digit drops to 0 when all four slots are taken, the other three when none is: 0xA,
    // with two members, leaves all four at 1.
    for (const Case& c : {Case{0x0, "1000"}, Case{0xA, "1111"}, Case{0x1, "1111"}, Case{0xF, "0111"}}) {
        Household(c.used);
        EXPECT_EQ(Enables(), c.enables) << c.used;
        screen.reset();
    }
}

TEST_F(CakHouseholdTest, ThePickStartsOnAUsedSlotAndMovesOverTheUsedOnes)
{
    CAKTarget& cak = Household(0xA);   // slots 1 and 3
    CAKRoommateTarget& roommate = *cak.roommate;
    EXPECT_EQ(roommate.picking, 0u);
    roommate.OnSubnav(24, 0, 1);
    EXPECT_EQ(roommate.selectedSlot, 0) << "no pick: no move";
    Pick("CAK_car_beginKinSelect");
    EXPECT_EQ(roommate.picking, 1u);
    EXPECT_EQ(roommate.selectedSlot, 1) << "from slot 0 the next used one";
    roommate.OnSubnav(24, 0, -1);
    EXPECT_EQ(roommate.selectedSlot, 3) << "left from 1 wraps past 0 to 3";
    roommate.OnSubnav(24, 0, 1);
    EXPECT_EQ(roommate.selectedSlot, 1) << "right from 3 wraps past 0 to 1";
    roommate.OnSubnav(24, 0, 0);
    EXPECT_EQ(roommate.selectedSlot, 1);
    Pick("1CAK_car_endKinSelect");
    EXPECT_EQ(roommate.picking, 0u);

    struct Case {
        u32 used;
        s32 from, selected;
    };
    // Looked at in the order s, s + 1, s + 3, s + 2.
    for (const Case& c : {Case{0x5, 1, 2}, Case{0x9, 0, 0}, Case{0x4, 3, 2}, Case{0x2, 3, 1}}) {
        // Slot numbers wrap at four. From 3 the order is 3, 0, 2, 1, so mask 0x4 gives 2 and mask
        // 0x2 gives 1; from 1 with mask 0x5 both neighbours are used, and 2 wins because s + 1
        // comes before s + 3.
        screen.reset();
        CAKTarget& other = Household(c.used);
        other.roommate->selectedSlot = c.from;
        other.roommate->BeginPick();
        EXPECT_EQ(other.roommate->selectedSlot, c.selected) << c.used << " from " << c.from;
    }
}

TEST_F(CakHouseholdTest, AnEmptyHouseholdPicksNothingAndAMoveWithoutAnotherMemberKeepsThePick)
{
    CAKTarget& empty = Household(0x0);
    empty.roommate->selectedSlot = 2;
    empty.roommate->BeginPick();
    EXPECT_EQ(empty.roommate->picking, 0u);
    EXPECT_EQ(empty.roommate->selectedSlot, 0) << "the last slot looked at (2 + 2)";
    screen.reset();

    // From slot 0 the search goes 0, 1, 3, 2 and finds slot 2 last of all.
    CAKTarget& one = Household(0x4);
    one.roommate->BeginPick();
    EXPECT_EQ(one.roommate->selectedSlot, 2);
    one.roommate->OnSubnav(24, 0, 1);
    EXPECT_EQ(one.roommate->selectedSlot, 2);
}

TEST_F(CakHouseholdTest, DeletingAMemberTellsTheMovieTheChoicesLeft)
{
    CAKTarget& cak = Household(0xA);
    RecordedMovieCalls::Calls().clear();
    // The bit is cleared before the call because the choices follow the bits still set: 0x8 is
    // left here, so no choice is taken away yet.
    cak.flags &= ~0x2u;
    cak.roommate->DeleteMember();
    EXPECT_EQ(RecordedMovieCalls::Calls(), std::vector<std::string>{"carCheckEnables 1111"});
    cak.flags &= ~0x8u;
    cak.roommate->DeleteMember();
    EXPECT_EQ(RecordedMovieCalls::Calls().back(), "carCheckEnables 1000") << "the only member gone";
}

TEST_F(CakHouseholdTest, WithoutALightRigThePickDoesNothing)
{
    CAKTarget& cak = Household(0xA);
    cak.dispatcher.SetPreviewScene(nullptr);
    Pick("CAK_car_beginKinSelect");
    EXPECT_EQ(cak.roommate->picking, 0u);
    EXPECT_EQ(cak.roommate->selectedSlot, 0);
    // Set by hand, since the pick could not begin without the rig; this way the move is tried in
    // the picking state too.
    cak.roommate->picking = 1;
    cak.roommate->OnSubnav(24, 0, 1);
    EXPECT_EQ(cak.roommate->selectedSlot, 0);
    Pick("CAK_car_endKinSelect");
    EXPECT_EQ(cak.roommate->picking, 1u);
    cak.dispatcher.SetPreviewScene(cak.lightRig.get());
}

TEST_F(CakHouseholdTest, TheMarkerIsMadeAtItsFirstDrawAndSpinsAboveThePickedMember)
{
    gModelSet.Init("models");
    {
        CAKTarget& cak = Household(0x8);
        cak.previews[3].position[0] = 1.5f;
        cak.previews[3].position[1] = -0.5f;
        RecordingRenderDevice device;
        cak.roommate->Render(&device);
        EXPECT_EQ(cak.roommate->marker, nullptr) << "not picking: nothing drawn, nothing made";
        cak.roommate->BeginPick();
        ASSERT_EQ(cak.roommate->selectedSlot, 3);
        cak.roommate->Render(&device);
        ASSERT_NE(cak.roommate->marker, nullptr);
        EXPECT_EQ(cak.roommate->marker->GetModelId(), CAKRoommateTarget::kMarkerModel);
        EXPECT_EQ(cak.roommate->marker->spinEnabled, 1u);
        EXPECT_FLOAT_EQ(cak.roommate->marker->position[0], 1.5f);
        EXPECT_FLOAT_EQ(cak.roommate->marker->position[1], -0.5f);
        EXPECT_FLOAT_EQ(cak.roommate->marker->position[2], CAKRoommateTarget::kHeadHeight);
        EXPECT_EQ(cak.roommate->markerLightReady, 1u);
        EXPECT_EQ(cak.roommate->markerLight.directionalCount, 3u);
        // Destroyed by hand so that the screen and its marker are gone before the model set is
        // purged below.
        screen.reset();
    }
    gModelSet.PurgeAll();
    gModelSet.Shutdown();
}

} // namespace caktest
