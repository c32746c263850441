// The render-list player over lists written by the recorder, with a table of fake handlers that log what
// they see.
#include <gtest/gtest.h>

#include <vector>

#include "base/e_endian.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"
#include "ngc/e_ngcsystem.h"
#include "ngc/e_listplayer.h"

namespace listplayer_test {

using namespace ERenderCmd;

std::vector<u32> gSeen;   // opcode << 24 | the command's word at byte 4 (low 24 bits)

void LogOne(EListPlayer&, const u8* command) { gSeen.push_back(u32(command[0]) << 24 | (EBE::Read32(command + 4) & 0xFFFFFF)); }

void LogFourUnits(EListPlayer& player, const u8* command)
{
    LogOne(player, command);
    player.Skip(3);
}

class ListPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The heaps of this program get their memory from the console's own layout, made once a process.
        ASSERT_EQ(ENgcSystem::InitMemory(), 1);
        gSeen.clear();
        for (u8 op = 0; op < kOpcodeCount; ++op)
            player.SetHandler(op, LogOne);
        player.SetHandler(kDrawRectList, LogFourUnits);
    }
    ERenderList* Record(u32 first, u32 count, ERenderList* call = nullptr)
    {
        ERenderDevice device;
        device.BeginList(1);
        for (u32 i = 0; i < count; ++i)
            device.EnableStates(first + i);
        if (call)
            device.CallList(call);
        device.EndList();
        ERenderList* list = device.TakeList();
        lists.push_back(list);
        return list;
    }
    void TearDown() override
    {
        for (ERenderList* list : lists)
            gRenderer->DeleteList(list);
    }

    EListPlayer               player;
    std::vector<ERenderList*> lists;
};

u32 Enable(u32 mask) { return u32(kEnableStates) << 24 | mask; }

TEST_F(ListPlayerTest, CallsReturnToTheCallerAndMultiUnitCommandsAreSkippedByTheirHandler)
{
    ERenderList* inner = Record(100, 2);
    ERenderDevice device;
    device.BeginList(0);
    device.EnableStates(1);
    device.CallList(inner);
    const f32 rect[8] = {};
    device.DrawRectList(1, rect, nullptr, 0.0f);
    device.EnableStates(2);
    device.EndList();
    ERenderList* outer = device.TakeList();
    lists.push_back(outer);

    player.Play(outer->mFirstBlock);
    ASSERT_GE(gSeen.size(), 5u);
    const std::vector<u32> expected = {Enable(1), Enable(100), Enable(101), u32(kBeginDrawing) << 24,
                                       gSeen[4], Enable(2)};
    EXPECT_EQ(gSeen, expected);
    EXPECT_EQ(gSeen[4] >> 24, u32(kDrawRectList));
    EXPECT_EQ(player.GetCurrentList(), inner);
}

TEST_F(ListPlayerTest, JumpsAreFollowedAcrossBlocks)
{
    ERenderList* list = Record(0, kBlockUnits + 3);
    player.Play(list->mFirstBlock);
    ASSERT_EQ(gSeen.size(), size_t(kBlockUnits + 3));
    for (u32 i = 0; i < gSeen.size(); ++i)
        ASSERT_EQ(gSeen[i], Enable(i)) << i;
}

TEST_F(ListPlayerTest, CallsDeeperThanTheStackAreSkipped)
{
    // Twelve lists, each calling the one before: the innermost two calls go past the ten entries.
    ERenderList* list = Record(0, 1);
    for (u32 level = 1; level <= 11; ++level)
        list = Record(level * 10, 1, list);
    player.Play(list->mFirstBlock);
    EXPECT_EQ(player.GetSkippedCalls(), 1u);
    // Played: levels 11 down to 1 (the tenth nested call is the last one the stack holds); level 0 skipped.
    std::vector<u32> expected;
    for (u32 level = 11; level >= 1; --level)
        expected.push_back(Enable(level * 10));
    EXPECT_EQ(gSeen, expected);
}

TEST_F(ListPlayerTest, OpcodeTenOrAboveSeventyFourEndsTheListItStandsIn)
{
    const u8 bad[] = {kNoMeaning, 75, 200};
    for (u8 op : bad) {
        gSeen.clear();
        ERenderList* inner = Record(7, 2);
        // Overwrite the inner list's second command with the bad opcode.
        inner->mFirstBlock[kUnitBytes] = op;
        ERenderList* outer = Record(1, 1, inner);
        player.Play(outer->mFirstBlock);
        EXPECT_EQ(gSeen, (std::vector<u32>{Enable(1), Enable(7)})) << int(op);
    }
    EXPECT_EQ(player.GetBadOpcodes(), 3u);
}

} // namespace listplayer_test
