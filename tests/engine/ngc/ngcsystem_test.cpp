// Console start-up: the memory layout with its log, the virtual-memory window and the disc index retry.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "memory/e_heap.h"
#include "ngc/e_ngcsystem.h"
#include "sdk_test.h"
#include "sub_host.h"

namespace ngcsystem_test {

// Collects all text the start-up code logs. SetUp empties it and routes the log sink here through
// Capture, so a case can compare the layout log as one string or search it for a part.
std::string gLog;

void Capture(const char* text, void*) { gLog += text; }

// The layout is made once a process and these cases check a fresh one: each runs in a process of its own.
class ConsoleMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLog.clear();
        SubSetLogSink(Capture, nullptr);
    }
    // Detaches Capture, so nothing logged after the case reaches gLog.
    void TearDown() override { SubSetLogSink(nullptr, nullptr); }
};

// Builds the three lines expected for one heap. The size is passed as text, already padded to nine
// digits, so the padding is checked too.
std::string HeapLines(const char* name, u32 start, const char* size)
{
    char buf[200];
    std::snprintf(buf, sizeof buf, "Initializing %s:\n   start       = 0x%08X\n   size        = %s\n", name, start, size);
    return buf;
}

TEST_F(ConsoleMemory, TheRetailLayoutIsLoggedHeapByHeap)
{
    ASSERT_EQ(ENgcSystem::InitMemory(), 1);
    std::string expected =
        "   OSGetArenaLo   = 0x80100000\n"
        "   OSGetArenaHi   = 0x81900000\n"
        "Memory available from OS is 24576 KB\n";
    // Each heap starts where the one before it ends: 0x80100000 + 1064960 (0x104000) = 0x80204000.
    // A heap of size 0 therefore shares its start with the next one.
    expected += HeapLines("ResourceHeap", 0x80100000, "001064960");
    expected += HeapLines("ModelHeap", 0x80204000, "002191360");
    expected += HeapLines("TextureHeap", 0x8041B000, "003153920");
    expected += HeapLines("ShaderHeap", 0x8071D000, "000000000");
    expected += HeapLines("AnimationHeap", 0x8071D000, "000000000");
    expected += HeapLines("FlashesHeap", 0x8071D000, "000000000");
    expected += HeapLines("JotHeap", 0x8071D000, "000471040");
    expected += HeapLines("AudioHeap", 0x80790000, "000016384");
    expected += HeapLines("RootHeap", 0x80794000, "000409600");
    // MainHeap takes what the fixed heaps leave: 0x81900000 - 0x807F8000 = 17858560 bytes.
    expected += HeapLines("MainHeap", 0x807F8000, "017858560");
    expected += HeapLines("VMHeap", 0x7E000000, "012845056");
    // Comparing the whole string also fixes the order of the heaps and rejects extra lines.
    EXPECT_EQ(gLog, expected);
    EXPECT_EQ(OSGetArenaLo(), OSGetArenaHi()) << "the whole arena now belongs to the heaps";
    EXPECT_EQ(ENgcSystem::InitMemory(), 1) << "a second call does nothing";
    EXPECT_EQ(gLog, expected);
}

TEST_F(ConsoleMemory, SetUpReachesVirtualMemoryAndTheProcessorThroughTheSdk)
{
    ASSERT_EQ(ENgcSystem::InitMemory(), 1);
    u32 pool, aram, size;
    SubGetVMInitArgs(&pool, &aram, &size);
    EXPECT_EQ(pool, 0x180000u);
    // The ARAM block starts behind the 256 reserved bytes and is rounded up to a page.
    EXPECT_EQ(aram, 0x5000u);
    // Rounding up skips 0xF00 bytes, which come off the size, leaving 0xC40100. VMHeap is logged
    // with 0xC40000, the whole pages in it.
    EXPECT_EQ(size, 0xC41000u - (0x5000u - 0x4100u));
    EXPECT_EQ(SubGetCallCount("OSSetGQR2=00040004"), 1u);
    EXPECT_EQ(SubGetCallCount("OSSetGQR5=00070007"), 1u);
    void* block = EHeap::GetVMHeap()->Alloc(4096);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(ToAddr32(block), 0x7E000000u);
    EXPECT_LT(ToAddr32(block), 0x7EC40000u);
}

TEST_F(ConsoleMemory, ADevelopmentArenaIsCutToWhatARetailConsoleHas)
{
    // The arena size has to be set before InitMemory lays out the heaps.
    SubConfig().arenaBytes = 46u << 20;
    ASSERT_EQ(ENgcSystem::InitMemory(), 1);
    EXPECT_NE(gLog.find("Memory available from OS is 22528 KB\n"), std::string::npos);
    // The cut to 22 MB takes 2097152 bytes off the 24 MB layout, all from MainHeap: 17858560 -
    // 2097152 = 15761408.
    EXPECT_NE(gLog.find(HeapLines("MainHeap", 0x807F8000, "015761408")), std::string::npos);
}

TEST_F(ConsoleMemory, ATooSmallArenaLeavesMainHeapEmptyRatherThanNegative)
{
    SubConfig().arenaBytes = 4u << 20;
    ASSERT_EQ(ENgcSystem::InitMemory(), 1);
    // The fixed heaps need 7307264 bytes but 4 MB is 4194304, so a plain subtraction would give
    // -3112960.
    EXPECT_NE(gLog.find(HeapLines("MainHeap", 0x807F8000, "000000000")), std::string::npos);
}

TEST_F(ConsoleMemory, AFailedVirtualMemoryMappingIsLoggedAndStopsTheLayout)
{
    SubFailVMAlloc(true);
    EXPECT_EQ(ENgcSystem::InitMemory(), 0);
    EXPECT_NE(gLog.find("Virtual memory could not be mapped"), std::string::npos);
    EXPECT_EQ(gLog.find("Initializing VMHeap"), std::string::npos);
    EXPECT_NE(OSGetArenaLo(), OSGetArenaHi()) << "the arena is not claimed";
}

// The console starts once a process: this case runs in a process of its own.
TEST(ConsoleStart, TheDiscIndexIsRetriedUntilItOpens)
{
    // ENGINE_TEST_DATA must be set, as a std::string can't be built from a null pointer.
    SubConfig().discRoot = std::string(std::getenv("ENGINE_TEST_DATA")) + "/disc";
    SubDvdHideFile("data/index.ind", 5);
    EXPECT_EQ(ENgcSystem::StartConsole(), 1);
    // One open file after the retries shows that failed attempts leave none behind.
    EXPECT_EQ(SubDvdOpenFileCount(), 1u);
    EXPECT_EQ(ENgcSystem::GetIndexFile()->length,
              std::filesystem::file_size(SubConfig().discRoot + "/data/index.ind"));
    EXPECT_EQ(OSGetThreadPriority(ENgcSystem::GetMonitorThread()), 0);
    EXPECT_TRUE(SubDvdAutoFatalMessaging());
}

} // namespace ngcsystem_test
