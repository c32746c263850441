/*
 * Checks that host pointers and 32-bit console addresses convert both ways as SUB_CONSOLE_BASE
 * plus an offset into one block, with null paired to 0, that addresses outside the block stop the
 * program, and that the arena has its default bounds.
 */
#include <gtest/gtest.h>
#include "sdk_memory.h"
#include "sdk_os.h"

TEST(ConsoleMemory, AddressesRoundTripThroughTheReservedRange)
{
    u8* base = SubConsoleMemoryBase();
    struct Case { u32 offset; } cases[] = { {0}, {0x100000}, {0x0FFFFFFF} };
    for (const Case& c : cases) {
        void* p = base + c.offset;
        EXPECT_EQ(ToAddr32(p), SUB_CONSOLE_BASE + c.offset);
        EXPECT_EQ(FromAddr32(SUB_CONSOLE_BASE + c.offset), p);
        EXPECT_TRUE(SubIsConsoleMemory(p));
    }
    EXPECT_EQ(ToAddr32(nullptr), 0u);
    EXPECT_EQ(FromAddr32(0), nullptr);
    int onStack = 0;
    EXPECT_FALSE(SubIsConsoleMemory(&onStack));
}

TEST(ConsoleMemoryDeath, APointerOutsideTheRangeHasNoConsoleAddress)
{
    int onStack = 0;
    EXPECT_DEATH(ToAddr32(&onStack), "not console memory");
    EXPECT_DEATH(FromAddr32(0x90000000u), "outside console memory");
}

TEST(ConsoleMemory, ArenaDefaultsToTwentyFourMegabytesAboveTheSystemArea)
{
    EXPECT_EQ(ToAddr32(OSGetArenaLo()), 0x80100000u);
    // The size is 0x81900000 - 0x80100000 = 0x1800000 bytes, which is 24 MiB.
    EXPECT_EQ(ToAddr32(OSGetArenaHi()), 0x81900000u);
    u8* lo = static_cast<u8*>(OSGetArenaLo());
    lo[0] = 1;   // the arena is writable memory
    OSSetArenaLo(OSGetArenaHi());
    EXPECT_EQ(OSGetArenaLo(), OSGetArenaHi());
    OSSetArenaLo(lo);   // the bounds are the process's: the next case finds the defaults again
}
