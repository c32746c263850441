// The player's interface: start-up with its parameter block, reset, shutdown and pool teardown over the
// counting host, the size-prefixed allocation, the value helpers, the level placeholders and the answers of a
// player without movies.
#include "Jot.h"
#include "JotXmlInterface.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "JotCIH.h"
#include "JotMemoryPool.h"
#include "JotNativeString.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "JotValue.h"
#include "jot_test_host.h"

namespace jot_test {

using jottest::Ledger;
using PlayerInterface = jottest::PlayerTest;

// Copies the whole block into a vector, so one comparison covers all its words and a mismatch
// prints both lists.
std::vector<s32> Words(const JotInitParams& p) { return std::vector<s32>(p.word, p.word + kJotParamWords); }

TEST(PlayerInterfaceTable, TheCallbackTableHas42SlotsInItsOrder)
{
    // The size is divided by that of a function pointer, so the count holds whatever the host's
    // pointer width.
    EXPECT_EQ(sizeof(JotGameCallbacks) / sizeof(void (*)()), 42u);
    const JotGameCallbacks t{};
    // Gives a field's index as its byte distance from the table's start over the pointer size. The
    // console's offsets are the index times four, so slot 32 is 0x80 there, while with 8-byte
    // pointers it lies at byte 256 and still answers 32.
    const auto slot = [&t](const void* field) {
        return (static_cast<const char*>(field) - reinterpret_cast<const char*>(&t)) / sizeof(void (*)());
    };
    EXPECT_EQ(slot(&t.Alloc), 0u);
    EXPECT_EQ(slot(&t.Reserved3), 3u);
    EXPECT_EQ(slot(&t.RequestFile), 8u);        // the console table's offset 0x20
    EXPECT_EQ(slot(&t.GetInternalVariable), 16u);
    EXPECT_EQ(slot(&t.Reserved24), 24u);
    EXPECT_EQ(slot(&t.RenderGeometry), 32u);    // 0x80
    EXPECT_EQ(slot(&t.UndefinedVariable), 39u); // 0x9c
    EXPECT_EQ(slot(&t.GetStageWidth), 41u);     // 0xa4
}

TEST_F(PlayerInterface, InitWithNullStoresTheDefaults)
{
    // The fixture has already started the player with a null block, so the case only reads the
    // result. Word 13 is the 64 that the pending-unload capacity shows below.
    EXPECT_EQ(Words(JotGetParams()),
              (std::vector<s32>{512, 512, 64, 256, 64, 256, 384, 64, 384, 32, 256, 1024, 128, 64, 0, 0}));
    EXPECT_EQ(gJotTempList->Capacity(), 256u);
    EXPECT_EQ(JotPendingUnloadCapacity(), 64u);
    EXPECT_TRUE(JotIsInitialised());
    EXPECT_NE(JotUndefined(), nullptr);
    EXPECT_NE(JotExtern(), nullptr);
}

TEST_F(PlayerInterface, TheGamesBlockIsCopiedAsGivenAndWord13ZeroMakesNoPendingUnloadList)
{
    // The fixture's player must be shut down first, so that the next start takes the game's block
    // instead of the defaults.
    JotShutdown(0);
    JotInitParams game = kJotDefaultParams;
    game.word[kJotParamCallStacks] = 128;
    game.word[kJotParamTempList] = 32768;
    game.word[kJotParamPendingUnloads] = 10;
    JotInit(&game);
    // Comparing every word also catches a start that rounds or corrects a value on the way in.
    EXPECT_EQ(Words(JotGetParams()), Words(game));
    EXPECT_EQ(gJotTempList->Capacity(), 32768u);
    EXPECT_EQ(JotPendingUnloadCapacity(), 10u);
    JotShutdown(0);

    JotInitParams none = kJotDefaultParams;
    none.word[kJotParamPendingUnloads] = 0;
    JotInit(&none);
    EXPECT_EQ(JotPendingUnloadCapacity(), 0u);
}

// The game's 32768 temporaries take 128 KB of the player's heap, as on the console, not twice that; the
// values parked in the list are still found and destroyed by the flush.
TEST_F(PlayerInterface, TheGamesTemporariesListTakesFourBytesAnEntry)
{
    JotShutdown(0);
    // The general pool outlives JotShutdown, so its live bytes can be compared across several
    // starts.
    const u64 before = gJotGeneralPool->LiveBytes();
    JotInitParams game = kJotDefaultParams;
    // A start with a list of no entries measures everything else that JotInit takes. Subtracting
    // it from the second start leaves the list alone: 32768 entries of 4 bytes are 131072 bytes.
    game.word[kJotParamTempList] = 0;
    JotInit(&game);
    const u64 withoutList = gJotGeneralPool->LiveBytes() - before;
    JotShutdown(0);
    game.word[kJotParamTempList] = 32768;
    JotInit(&game);
    EXPECT_EQ(gJotGeneralPool->LiveBytes() - before - withoutList, 32768u * 4u);

    // Positions are taken from the current count, so the case does not depend on what the start
    // itself may have parked.
    const u32 parkedBefore = gJotTempList->Count();
    JotNumber* number = JotNumber::Create(2.5f);
    ASSERT_EQ(gJotTempList->Count(), parkedBefore + 1);
    // Four bytes cannot hold a whole pointer on a 64-bit host, so this checks that an entry still
    // leads back to the very value that was parked.
    EXPECT_EQ(gJotTempList->At(parkedBefore), number);
    // Taken before the flush because destroying the number must not change it: the cell moves to
    // its type's free list and stays a live block of the pool.
    const u32 liveCells = gJotGeneralPool->LiveBlocks();
    gJotTempList->Flush();
    EXPECT_EQ(gJotTempList->Count(), 0u);
    EXPECT_EQ(JotPrimitive::FreeCount(kJotTypeNumber), 1u);   // destroyed: its cell waits on the free list
    EXPECT_EQ(gJotGeneralPool->LiveBlocks(), liveCells);
}

TEST_F(PlayerInterface, ShutdownReturnsEveryBlockToThePools)
{
    JotString* kept = JotString::Create("kept");
    // The pair brings the string back to no references, so the flush below can destroy it and
    // shutdown also meets cells that wait on free lists.
    kept->AddRef(JOT_HERE);
    kept->Release(JOT_HERE);
    JotBoolean::Create(true);
    JotGetLevel(0);
    JotGetLevel(2);
    gJotTempList->Flush();
    JotNumber::Create(1.0f);   // still parked at shutdown
    JotShutdown(0);
    EXPECT_FALSE(JotIsInitialised());
    EXPECT_EQ(gJotGeneralPool->LiveBlocks(), 0u);
    EXPECT_EQ(gJotValuePool->LiveBlocks(), 0u);
    EXPECT_EQ(JotPrimitive::FreeCount(kJotTypeBoolean), 0u);
    EXPECT_EQ(JotString::FreeCount(), 0u);
    // After shutdown the call answers null and makes no new placeholder, which would take a block
    // from the emptied pool.
    EXPECT_EQ(JotGetLevel(0), nullptr);
}

TEST(PlayerMemory, WithoutFreeSizedEveryBlockGoesBackThroughFreeAlsoThoseNeverFreed)
{
    // This host offers no FreeSized. The case installs it itself instead of using the fixture, and
    // takes the steps down in reverse: player, memory, host.
    jottest::Install(false);
    JotInitMemory();
    JotInit(nullptr);
    EXPECT_NE(gJotCallbacks.FreeSized, nullptr);   // the player's forwarder
    JotAlloc(100);                                  // never freed
    // The reference is never given back, so only the teardown of the pools can return this block.
    JotString::Create("never released")->AddRef(JOT_HERE);
    JotGetLevel(1);
    JotShutdown(0);
    JotShutdownMemory();
    EXPECT_TRUE(Ledger().live.empty()) << Ledger().live.size() << " blocks still live";
    EXPECT_EQ(Ledger().freesSized, 0u);
    // One free for each allocation; with no unknown blocks and nothing left live, each block went
    // back exactly once.
    EXPECT_EQ(Ledger().frees, Ledger().allocSizes.size());
    EXPECT_EQ(Ledger().unknownBlocks, 0u);
    jottest::Uninstall();
}

TEST_F(PlayerInterface, ResetDropsTheLevelsAndRemakesTheSingletons)
{
    const u32 empty = gJotValuePool->LiveBlocks();   // the root list's head
    JotGetLevel(0);
    JotGetLevel(7);
    // Each placeholder takes one block of the value pool, so two levels add two to the count
    // before them.
    EXPECT_EQ(gJotValuePool->LiveBlocks(), empty + 2);
    JotReset();
    EXPECT_TRUE(JotIsInitialised());
    EXPECT_EQ(gJotValuePool->LiveBlocks(), empty);
    EXPECT_NE(JotUndefined(), nullptr);
    EXPECT_NE(JotExtern(), nullptr);
    // The old level 7 went with the reset, so this call makes a fresh placeholder.
    EXPECT_EQ(JotGetLevel(7)->GetType(), u32(kJotTypeLevelPlaceholder));
}

TEST_F(PlayerInterface, JotAllocKeepsItsSizeInAnEightBytePrefix)
{
    // The 24 bytes and their 8-byte prefix make the 32 asked of the general pool, whose own 8-byte
    // header makes 40 at the host. The caller's pointer therefore lies 16 bytes into the host's
    // block.
    u8* p = static_cast<u8*>(JotAlloc(24));
    EXPECT_EQ(Ledger().allocSizes.back(), 32u + 8u);   // 32 bytes of the general pool behind its header
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    u32 stored;
    std::memcpy(&stored, p - 8, 4);
    EXPECT_EQ(stored, 24u);
    JotFree(p);
    // The caller gives no size to JotFree; the host still gets the same 40 back.
    EXPECT_EQ(Ledger().freeSizedSizes.back(), 32u + 8u);
    EXPECT_EQ(Ledger().live.count(p - 16), 0u);
    JotFree(nullptr);
}

// A value that can carry any type number and lives on the test's own stack, outside the player's
// pools.
class PlainValue final : public JotValue {
public:
    explicit PlainValue(u32 type) : JotValue(type, JotValueForm::kUncollected) {}
    int  IsGCManaged() override { return 1; }
    void MarkGCPointers() override {}
};

TEST_F(PlayerInterface, TypeIdTextAndCellSizes)
{
    PlainValue array(kJotTypeArray);
    EXPECT_STREQ(JotTypeIdText(&array), "0x16");
    EXPECT_STREQ(JotTypeIdText(JotInteger::Create(1)), "0x7");
    struct Case {
        u32 type;
        u32 size;
    };
    // The C++ class is the same in each row, so the answer can only come from the type number.
    // Types 40, 47 and 127 answer 0.
    const Case cases[] = {{22, 48}, {29, 104}, {46, 100}, {1, 4}, {3, 12}, {6, 16}, {9, 40}, {12, 100},
                          {19, 100}, {20, 36}, {36, 68}, {37, 20}, {40, 0}, {45, 72}, {47, 0}, {127, 0}};
    for (const Case c : cases) {
        SCOPED_TRACE(c.type);
        PlainValue v(c.type);
        EXPECT_EQ(JotValueCellSize(&v), c.size);
    }
}

TEST_F(PlayerInterface, GridSuffixesReadTheTwoNumbersBehindAName)
{
    struct Case {
        const char* name;
        bool        ok;
        int         a;
        int         b;
    };
    // The last underscore splits the name: "a_1_2" gives 1 and 2, and leading zeros are dropped,
    // so "03" is 3. A failed parse may still deliver the second number, as "x_3" does, so callers
    // must go by the result.
    const Case cases[] = {
        {"b12_7", true, 12, 7}, {"12_7", true, 12, 7}, {"a_1_2", true, 1, 2}, {"btn_03_10", true, 3, 10},
        {"12_", false, -1, -1}, {"_7", false, -1, -1}, {"x_3", false, -1, 3}, {"", false, -1, -1},
        {"b127", false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both start at -1, so an expected -1 shows that no parsed number arrived.
        int a = -1, b = -1;
        EXPECT_EQ(JotParseGridSuffix(JotNativeString(c.name), &a, &b), c.ok);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
    // Either output may be left out when only the yes or no matters.
    EXPECT_TRUE(JotParseGridSuffix(JotNativeString("b12_7"), nullptr, nullptr));
}

TEST_F(PlayerInterface, GetLevelMakesOnePlaceholderALevelAndKeepsThemInDepthOrder)
{
    JotValue* three = JotGetLevel(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(JotGetLevel(3), three);
    const JotCIH* placeholder = static_cast<const JotCIH*>(three);
    EXPECT_EQ(placeholder->GetType(), u32(kJotTypeLevelPlaceholder));
    EXPECT_TRUE(placeholder->IsDefined());
    EXPECT_FALSE(placeholder->IsCollected());
    EXPECT_EQ(placeholder->GetLockCount(), 1u);
    EXPECT_EQ(placeholder->GetRefCount(), 1u);   // the level list's
    // The level number sits above the low 15 bits: 3 shifted by 15 is 0x18000, and with 0x7FFE the
    // word is 0x1FFFE.
    EXPECT_EQ(placeholder->DepthWord(), (3u << 15) | 0x7FFEu);
    EXPECT_EQ(placeholder->Data(), nullptr);
    EXPECT_EQ(placeholder->Matrix()[0], 1.0f);
    EXPECT_EQ(placeholder->Matrix()[4], 0.0f);
    EXPECT_EQ(placeholder->ColourTransform()[0], 1.0f);
    EXPECT_EQ(placeholder->ColourTransform()[4], 0.0f);

    // Levels are asked for in the order 3, 0, 5, so one has to go in before the existing entry and
    // one behind it.
    JotValue* zero = JotGetLevel(0);
    JotValue* five = JotGetLevel(5);
    EXPECT_EQ(static_cast<JotCIH*>(zero)->Next(), three);
    EXPECT_EQ(static_cast<JotCIH*>(three)->Next(), five);
    EXPECT_EQ(JotGetCurrentFrame(3), -1);
    EXPECT_EQ(JotIsPlaying(3), -1);

    char text[16];
    three->toCString(text, sizeof(text));
    EXPECT_STREQ(text, "_level3");
    zero->toCString(text, sizeof(text));
    EXPECT_STREQ(text, "_level0");
}

TEST_F(PlayerInterface, APlayerWithoutMoviesAnswersEmpty)
{
    // Nonzero starting values show that the zeros were written by the call.
    s32 width = 640, height = 480;
    JotGetMovieSize(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    width = 1;
    JotGetMovieSize(&width, nullptr);
    JotGetMovieSize(nullptr, nullptr);
    EXPECT_EQ(width, 0);

    JotGetLevel(0);
    JotInstanceCounts counts;
    // The struct starts uninitialised, so it has to be cleared before the instances are counted
    // into it.
    JotClearInstanceCounts(&counts);
    JotCountInstances(&counts);
    // Level 0 exists here, but a placeholder counts neither as an instance nor as something to
    // draw.
    EXPECT_EQ(counts.movies + counts.sprites + counts.shapes + counts.buttons, 0u);
    EXPECT_EQ(JotHasDrawableInstances(), 0);
    counts.spare = 9;
    JotResetInstanceCounts(&counts);
    EXPECT_EQ(counts.spare, 0u);
    // Null takes the mask away and succeeds; a path that names no instance fails.
    EXPECT_EQ(JotSetInputMask(nullptr), 1);
    EXPECT_EQ(JotSetInputMask("_level0.menu"), 0);
}

TEST_F(PlayerInterface, TextResultsAreCopiedWithinTheCallersBuffer)
{
    char buffer[8];
    std::memset(buffer, '#', sizeof(buffer));
    JotGetInternalVariable("_level0.score", buffer, 4);
    EXPECT_STREQ(buffer, "");
    // Only the terminator is written: the rest of the buffer is not padded with zeros, as strncpy
    // would do.
    EXPECT_EQ(buffer[1], '#');

    std::memset(buffer, '#', sizeof(buffer));
    // The count must match the strings that follow, 26 letters and 7 digits, since variable
    // arguments do not carry their number.
    JotCallFunction("cmdProc", buffer, sizeof(buffer), nullptr, 33, "a", "b", "c", "d", "e", "f", "g", "h", "i",
                    "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "1", "2",
                    "3", "4", "5", "6", "7");
    EXPECT_STREQ(buffer, "");
    JotCallFunction("cmdProc", nullptr, 0, nullptr, 0);
}

std::string gTraceFormat;
std::string gTraceText;

// Reads exactly one string argument whatever the format says, so it is valid only for calls that
// pass one.
void RecordTrace(const char* format, ...)
{
    gTraceFormat = format;
    va_list args;
    va_start(args, format);
    gTraceText = va_arg(args, const char*);
    va_end(args);
}

TEST_F(PlayerInterface, TraceGetsScriptTextOnlyAsTheArgumentOfPercentS)
{
    gJotCallbacks.Trace = RecordTrace;
    // Used as a format, this text would make printf fetch arguments nobody passed, and %n would
    // write through one of them.
    JotTraceText("JotTrace: 100%s done %n\n");
    EXPECT_EQ(gTraceFormat, "%s");
    EXPECT_EQ(gTraceText, "JotTrace: 100%s done %n\n");
}

TEST_F(PlayerInterface, SmallSettersKeepWhatTheyAreGiven)
{
    JotRequestCollect();
    EXPECT_TRUE(JotIsCollectRequested());
    JotSetScriptVersion(7);
    EXPECT_EQ(JotGetScriptVersion(), 7);
    // A provider that makes no documents: the provider stays installed after the case, and a later case's
    // movie may make an XML object through it.
    struct NoDocuments final : JotXmlProvider {
        JotXmlDocumentInterface* CreateDocument(const char*) override { return nullptr; }
    };
    // Static because the player keeps the pointer after the case ends.
    static NoDocuments provider;
    JotSetXmlProvider(&provider);
    JotSetXmlProvider(nullptr);   // a null provider leaves the previous one
    EXPECT_EQ(JotGetXmlProvider(), &provider);
}

TEST(PlayerHostDeathTest, AnExhaustedHeapStopsTheProgramWithOneLine)
{
    jottest::Install();
    // The statement runs in a child process, so the parent carries on and must still uninstall its
    // host.
    EXPECT_DEATH(jottest::HostAlloc(0xFFFFFF00u), "jot test host: JotHeap cannot give 4294967040 bytes");
    jottest::Uninstall();
}

TEST(PlayerHostDeathTest, ARequestNearFourGigabytesReachesTheHostWhole)
{
    // The block's header would wrap the size to a few bytes, and the caller would write past them.
    for (u32 n : {0xFFFFFFF9u, 0xFFFFFFFEu}) {
        SCOPED_TRACE(n);
        EXPECT_DEATH(
            {
                jottest::Install();
                JotInitMemory();
                JotAlloc(n);
            },
            "jot test host: JotHeap cannot give 4294967295 bytes");
    }
}

} // namespace jot_test
