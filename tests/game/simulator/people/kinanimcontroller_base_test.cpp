// The person's animation controller reached through the controller base: each base operation lands on
// the controller's operation of the same slot (through the recording double the simulation tests use).
#include <gtest/gtest.h>

#include <functional>

#include "characters/kinanimcontrollerbase.h"
#include "kinanim_double.h"

namespace kinanimcontroller_base_test {

// Each entry pairs a slot number with one call made through a base reference. The double records
// which slot was reached, so an operation forwarded to the wrong place shows up as a missing count
// for the expected slot.
TEST(KinAnimControllerBase, EveryOperationReachesTheControllerOperationOfItsSlot)
{
    using Call = std::function<void(KinAnimControllerBase&)>;
    // The numbers have gaps, such as 5, 9 and 13 to 16, so an entry's position in the table is not
    // its slot. A new entry needs its number written out.
    const std::pair<u32, Call> slots[] = {
        {3, [](KinAnimControllerBase& c) { c.OnOwnerNotify(7); }},
        {4, [](KinAnimControllerBase& c) { c.Update(); }},
        {6, [](KinAnimControllerBase& c) { c.OnResetDone(); }},
        {7, [](KinAnimControllerBase& c) { c.RequestPositionSync(); }},
        {8, [](KinAnimControllerBase& c) { c.SyncPosition(); }},
        {11, [](KinAnimControllerBase& c) { c.WaitForOutfit(); }},
        {12, [](KinAnimControllerBase& c) { c.OnSnap(); }},
        {17, [](KinAnimControllerBase& c) { c.CanRoute(); }},
        {18, [](KinAnimControllerBase& c) { c.PopEventValue(nullptr); }},
        {20, [](KinAnimControllerBase& c) { c.OnStreamed(); }},
        {21, [](KinAnimControllerBase& c) { c.OnSuspend(); }},
        {22, [](KinAnimControllerBase& c) { c.AttachModel(5); }},
        {23, [](KinAnimControllerBase& c) { c.HasModel(5); }},
        {24, [](KinAnimControllerBase& c) { c.DetachModel(5); }},
        {25, [](KinAnimControllerBase& c) { c.Operation25(); }},
        {26, [](KinAnimControllerBase& c) { c.Operation26(); }},
        {27, [](KinAnimControllerBase& c) { c.Operation27(); }},
        {28, [](KinAnimControllerBase& c) { c.Operation28(); }},
        {29, [](KinAnimControllerBase& c) { c.Operation29(); }},
        {30, [](KinAnimControllerBase& c) { c.Operation30(); }},
        {31, [](KinAnimControllerBase& c) { c.StartEffect(4, 0xE1, 0); }},
        {32, [](KinAnimControllerBase& c) { c.ToggleEffect(4, 0xE1, 0); }},
        {33, [](KinAnimControllerBase& c) { c.StartParticleEffect(1, 2); }},
        {34, [](KinAnimControllerBase& c) { c.SetIdleStyleApplied(2); }},
        {35, [](KinAnimControllerBase& c) { c.GetFacing(); }},
        {36, [](KinAnimControllerBase& c) { c.SetLookTarget(nullptr); }},
        {37, [](KinAnimControllerBase& c) { c.ReleaseLookTarget(nullptr); }},
        {38, [](KinAnimControllerBase& c) { c.ClearLookTarget(nullptr); }},
    };
    for (const auto& [slot, call] : slots) {
        // A fresh double for each entry starts with no recorded calls, so the counts below belong
        // to this call alone.
        KinAnimDouble controller;
        KinAnimControllerBase& base = controller;
        call(base);
        EXPECT_EQ(controller.CountCalls(slot), 1u) << "slot " << slot;
        // The count for the slot would still be 1 if the operation also reached a second one; the
        // total catches that.
        EXPECT_EQ(controller.calls.size(), 1u) << "slot " << slot << " reached one operation only";
    }
}

TEST(KinAnimControllerBase, DeletingThroughTheBaseRunsTheControllerDestructor)
{
    // A local struct can neither have a static data member nor use the function's automatic
    // variables, so the counter its destructor raises is a static of the test body.
    static u32 destroyed;
    destroyed = 0;   // a static outlives the case: count this run's deletion only
    struct Counted : KinAnimDouble {
        ~Counted() override { ++destroyed; }
    };
    KinAnimControllerBase* base = new Counted;
    base->OnOwnerNotify(1);
    // The object is deleted as a base pointer, so the count rises only if the base destructor is
    // virtual.
    delete base;
    EXPECT_EQ(destroyed, 1u);
}

} // namespace kinanimcontroller_base_test
