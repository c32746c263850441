// The stand-ins of the screens and HUD parts the cursor tools report to, held to the rules the tools rely on:
// the inventory's take-away answer, the action menu's permission and the HUD's picture slots.
#include <gtest/gtest.h>

#include "../../simulator/objects/placement_fixture.h"
#include "registry/gameregistry.h"
#include "stubs/intr_panels_stub.h"

namespace tooldoubles_test {

class InventoryDouble : public placementtest::PlacementTest {};

TEST_F(InventoryDouble, OnlyCatalogueObjectsGoIntoTheInventoryUnlessEveryObjectMoves)
{
    GameRegistry registry;   // publishes its options
    RecordingObject* vase = Make(1);
    ASSERT_TRUE(vase);
    INVStandIn inventory;
    struct Case {
        s16 field8;
        u32 moveable;
        s32 answer;
    };
    const Case cases[] = {{0x4000, 0, 1}, {0x4001, 0, 1}, {0x0001, 0, 0}, {0, 1, 1}, {0, 0, 0}};
    u32 messages = 0;
    for (const Case& c : cases) {
        vase->SetObjectData(8, c.field8);
        registry.GetOptions().enable_all_objects_moveable = c.moveable;
        EXPECT_EQ(inventory.TakeAway(vase), c.answer) << "field 8 " << c.field8 << ", moveable " << c.moveable;
        messages += c.answer == 0 ? 1 : 0;
        EXPECT_EQ(inventory.messagesShown, messages) << "a refusal shows a message";
    }
    registry.GetOptions().enable_all_objects_moveable = 0;
    EXPECT_EQ(inventory.TakeAway(nullptr), 0);
    inventory.DialogAnswered(1);
    EXPECT_EQ(inventory.discards, 0u);
    inventory.DialogAnswered(0);
    EXPECT_EQ(inventory.discards, 1u) << "answer 0 discards the held object";
}

}  // namespace tooldoubles_test
