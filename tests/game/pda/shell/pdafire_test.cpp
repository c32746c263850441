// The fire the handheld starts: a random burnable object of the lot set alight, found within 100 tiles drawn
// with the game's generator; none without the fire type, on a lot without tiles or without anything to burn.
#include "../../simulator/primitives/creation_fixture.h"
#include "foundation/random.h"
#include "pda/shell/pdatarget.h"

namespace pdafire_test {

using namespace creationtest;

constexpr s16 kFlammable = 0x20;   // data field 40

class ShellFireTest : public CreationFixture {
protected:
    void SetUp() override
    {
        CreationFixture::SetUp();
        ASSERT_EQ(rooms.Resize(8, 8, 0), 1);
        Random::SetSeed(7);
    }
    s32 Fires() const { return CountOfType(kFireType); }
};

TEST_F(ShellFireTest, TheOnlyBurnableObjectOfTheLotCatchesFire)
{
    RecordingObject* rug = Standing(3, 3, 4);
    rug->SetObjectData(40, kFlammable);
    rug->SetObjectData(8, 0x4);   // shares its tile with a fire
    Standing(4, 1, 1);            // stands there and does not burn
    EXPECT_EQ(gObjectModule->GetObjectAtTile(3, 4, 1), 3);
    EXPECT_EQ(gObjectModule->GetObjectAtTile(5, 5, 1), 0);
    EXPECT_TRUE(StartFireOnRandomObject());
    EXPECT_EQ(Fires(), 1);
}

TEST_F(ShellFireTest, NothingBurnableOrNoFireTypeOrNoTilesGiveFalse)
{
    Standing(4, 1, 1);
    const u32 seed = Random::GetSeed();
    EXPECT_FALSE(StartFireOnRandomObject()) << "nothing burns";
    EXPECT_NE(Random::GetSeed(), seed) << "the tiles were drawn";
    EXPECT_EQ(Fires(), 0);

    RecordingObject* rug = Standing(3, 3, 4);
    rug->SetObjectData(40, kFlammable);
    RoomManager empty;   // no lot: width and height 0
    gRoomManager = &empty;
    EXPECT_FALSE(StartFireOnRandomObject()) << "no remainder by zero";
    gRoomManager = &rooms;

    database.DeleteType(database.FindTypeById(kFireType));
    EXPECT_FALSE(StartFireOnRandomObject()) << "no fire type";
    EXPECT_EQ(Fires(), 0);
}

TEST_F(ShellFireTest, AShellClosedWithItsFirePendingStartsOne)
{
    RecordingObject* rug = Standing(3, 3, 4);
    rug->SetObjectData(40, kFlammable);
    rug->SetObjectData(8, 0x4);
    {
        PDATarget shell;
        shell.SetPendingFire(1);
    }
    EXPECT_EQ(Fires(), 1);
}

} // namespace pdafire_test
