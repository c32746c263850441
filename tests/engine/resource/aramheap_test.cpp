// The ARAM allocator and its transfers.
#include <gtest/gtest.h>

#include <cstring>

#include "case_reset.h"
#include "resource/e_aramheap.h"
#include "sdk_test.h"

namespace aramheap_test {

// Each case starts the ARAM heap afresh, as the console's memory is fresh for it.
const bool kAramReset = casereset::AfterEachCase(&EAramHeap::ResetForTest);

TEST(AramHeap, AllocationsFollowTheReservedBytes)
{
    EAramHeap::Init();
    u32 base = EAramHeap::GetBase();
    EXPECT_EQ(base, 0x4000u);
    // The first 256 bytes are reserved, so the two blocks of 16 start at 256 and 272 and leave 288
    // bytes in use.
    EXPECT_EQ(EAramHeap::Alloc(16), base + 256);
    EXPECT_EQ(EAramHeap::Alloc(16), base + 272);
    u32 free = EAramHeap::GetFree();
    EXPECT_EQ(free, EAramHeap::kSize - 288);
    EXPECT_EQ(EAramHeap::Alloc(free + 1), 0xFFFFFFFFu);
    EXPECT_EQ(EAramHeap::GetFree(), free) << "a refused allocation leaves the heap as it was";
    EAramHeap::Init();   // a second call does nothing
    EXPECT_EQ(EAramHeap::GetFree(), free);
    // The reserved bytes must read as zeros after Init.
    const u8* reserved = SubAramBytes(base, 256);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(reserved[i], 0);
}

TEST(AramHeap, SynchronousCopiesRoundTrip)
{
    EAramHeap::Init();
    u32 at = EAramHeap::Alloc(64);
    // ARAM transfers work on 32-byte units, so both buffers are aligned to 32 and the length is a
    // multiple of it.
    alignas(32) u8 out[64], in[64] = {};
    for (int i = 0; i < 64; ++i)
        out[i] = u8(i * 3);
    EAramHeap::WriteSync(out, at, 64);
    // Looking at ARAM between the two copies keeps an error made alike in both directions from
    // cancelling out.
    EXPECT_EQ(std::memcmp(SubAramBytes(at, 64), out, 64), 0);
    EAramHeap::ReadSync(in, at, 64);
    EXPECT_EQ(std::memcmp(in, out, 64), 0);
}

u32 gCallbacks;
// Adding the argument instead of 1 tells the callers apart: the held copies add 1 each, the extra
// one 100.
void Count(u32 argument) { gCallbacks += argument; }

TEST(AramHeap, WithEverySlotBusyACopyCompletesBeforeReturning)
{
    EAramHeap::Init();
    u32 at = EAramHeap::Alloc(32);
    alignas(32) static u8 data[32];
    gCallbacks = 0;   // a repeated run counts its own
    SubHoldArqCompletions(true);
    for (u32 i = 0; i < EAramHeap::kSlots; ++i)
        EAramHeap::WriteAsync(data, at, 32, Count, 1);
    // Holding ends before the extra copy, while the completions already held keep waiting and
    // their slots stay busy.
    SubHoldArqCompletions(false);
    EXPECT_EQ(EAramHeap::BusySlots(), EAramHeap::kSlots);
    EXPECT_EQ(gCallbacks, 0u);

    EAramHeap::WriteAsync(data, at, 32, Count, 100);
    EXPECT_EQ(gCallbacks, 100u) << "the 65th copy ran synchronously and called back before returning";

    SubReleaseHeldArqCompletions();
    // The held copies call back now, each exactly once: 100 + 64 = 164.
    EXPECT_EQ(gCallbacks, 100u + EAramHeap::kSlots);
    EXPECT_EQ(EAramHeap::BusySlots(), 0u);
}

TEST(AramHeap, ANullCallbackOnlyFreesItsSlot)
{
    EAramHeap::Init();
    u32 at = EAramHeap::Alloc(32);
    alignas(32) static u8 data[32];
    SubHoldArqCompletions(true);
    EAramHeap::ReadAsync(data, at, 32, nullptr, 7);
    SubHoldArqCompletions(false);
    // The slot is taken although nobody is to be called; if completion skipped it for a null
    // callback, it would stay busy for good.
    EXPECT_EQ(EAramHeap::BusySlots(), 1u);
    SubReleaseHeldArqCompletions();
    EXPECT_EQ(EAramHeap::BusySlots(), 0u);
}

} // namespace aramheap_test
