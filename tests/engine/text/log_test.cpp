/*
 * Checks the log functions and the ELockGuard lock holder. The Log fixture installs Capture as the
 * sink, which stores each piece of text it receives in gPieces, and the tests compare the pieces
 * or their joined text. Capture can also wake a second thread in the middle of a message, to show
 * that messages do not interleave. The guard tests need no threads: they count the calls made on a
 * fake sync object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "sdk_os.h"
#include "sub_host.h"
#include "sync/e_lockguard.h"
#include "text/e_log.h"

namespace log_test {

std::vector<std::string> gPieces;
bool gResumeContender = false;
OSThread gContender;
u8 gContenderStack[16384];

void Capture(const char* text, void*)
{
    gPieces.push_back(text);
    if (gResumeContender) {
        // Cleared before the resume, because later pieces, including the contender's own, pass
        // through here again and must not resume it a second time.
        gResumeContender = false;
        OSResumeThread(&gContender);   // more urgent: it runs now, in the middle of this message
    }
}

std::string Joined()
{
    std::string all;
    for (const std::string& p : gPieces)
        all += p;
    return all;
}

class Log : public testing::Test {
protected:
    void SetUp() override
    {
        gPieces.clear();
        SubSetLogSink(Capture, nullptr);
    }
    void TearDown() override { SubSetLogSink(nullptr, nullptr); }
};

TEST_F(Log, MessagesReachTheSinkInPiecesOfAtMost511Bytes)
{
    ELog("value %d of %s\n", 3, "four");
    EXPECT_EQ(gPieces, (std::vector<std::string>{"value 3 of four\n"}));

    gPieces.clear();
    // 1200 bytes arrive as pieces of 511, 511 and 178.
    std::string text(1200, 'a');
    text[600] = '%';                       // data text is never read as a format
    ELog("%s", text.c_str());
    ASSERT_EQ(gPieces.size(), 3u);
    EXPECT_EQ(gPieces[0].size(), 511u);
    EXPECT_EQ(Joined(), text);

    gPieces.clear();
    ELog("%s", "");
    ELog(nullptr);
    EXPECT_TRUE(gPieces.empty());
}

TEST_F(Log, LongMessagesAreCutAtTheBuffer)
{
    std::string text(kLogMessageBytes + 500, 'x');
    ELog("%s", text.c_str());
    // The longest message is one byte less than kLogMessageBytes.
    EXPECT_EQ(Joined(), text.substr(0, kLogMessageBytes - 1));
}

TEST_F(Log, BytesThatAreNotPrintableAreWrittenAsEscapes)
{
    // The literal is split before "AB" because a hex escape takes in all hex digits that follow
    // it, so "\x02AB" would be read as one character.
    struct Case {
        std::string message;
        std::string shown;
    } cases[] = {
        {"plain text, tabs\tand lines\n", "plain text, tabs\tand lines\n"},
        {"got \x01\x02" "AB\n", "got \\x01\\x02AB\n"},
        {"\x7F\x80\xFF\r\x1B[2J", "\\x7F\\x80\\xFF\\x0D\\x1B[2J"},
        {"a backslash \\ stays", "a backslash \\ stays"},
    };
    for (const Case& c : cases) {
        gPieces.clear();
        ELog("%s", c.message.c_str());
        EXPECT_EQ(Joined(), c.shown) << c.message;
    }
}

TEST_F(Log, EscapesOfALongMessageAreCutWhole)
{
    // One byte short of the buffer, then a byte written as four: the escape does not fit and goes whole.
    std::string text(kLogMessageBytes - 3, 'x');
    // With its four-byte escape the message would come to kLogMessageBytes + 1 bytes, above the
    // limit of kLogMessageBytes - 1.
    text += '\x01';
    ELog("%s", text.c_str());
    EXPECT_EQ(Joined(), text.substr(0, kLogMessageBytes - 3));
}

void* Contender(void*)
{
    ELog("contender");
    return nullptr;
}

TEST_F(Log, AThreadLoggingMeanwhileWaitsForTheWholeMessage)
{
    ELog("first message creates the mutex");
    gPieces.clear();
    // The stack is passed by its high end because it grows downwards. The new thread stays
    // suspended until Capture resumes it.
    ASSERT_TRUE(OSCreateThread(&gContender, Contender, nullptr, gContenderStack + sizeof gContenderStack,
                               sizeof gContenderStack, 10, OS_THREAD_ATTR_DETACH));
    gResumeContender = true;
    std::string text(1000, 'm');
    // The pieces are 511 and 489 bytes long, so the contender's text has to come third although
    // its thread woke after the first.
    ELog("%s", text.c_str());              // two pieces; the contender wakes after the first
    ASSERT_EQ(gPieces.size(), 3u);
    EXPECT_EQ(gPieces[0] + gPieces[1], text);
    EXPECT_EQ(gPieces[2], "contender");
}

TEST_F(Log, HexDumpWritesLinesOf85Bytes)
{
    std::vector<u8> bytes(90);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = u8(i * 3);
    bytes[0] = 0xAB;
    ELogHexDump(bytes.data(), u32(bytes.size()));
    ASSERT_EQ(gPieces.size(), 2u);
    // Each byte takes two digits and a space, and the line ends in a newline: 85 * 3 + 1 = 256.
    // The other five bytes start at index 85, where 85 * 3 is 255, or FF, and the next value wraps
    // to 02.
    EXPECT_EQ(gPieces[0].size(), 85u * 3 + 1);
    EXPECT_EQ(gPieces[0].substr(0, 9), "AB 03 06 ");
    EXPECT_EQ(gPieces[1], "FF 02 05 08 0B \n");
}

// Counts the calls a guard makes. Wait returns answer, where 1 means taken and 0 means not taken,
// and the guard is expected to wait with a timeout of -1.
struct CountingSync : ESyncObject {
    int waits = 0, signals = 0, releases = 0;
    int answer = 1;
    int  Wait(s32 timeout) override { EXPECT_EQ(timeout, -1); ++waits; return answer; }
    void Signal() override { ++signals; }
    void Release() override { ++releases; }
};

TEST(LockGuard, UnlocksOnlyWhatItHolds)
{
    CountingSync s;
    {
        // The first flag locks in the constructor, the second unlocks in the destructor. Release
        // gives the lock back through the object's Release instead of Signal and leaves the
        // destructor nothing to undo.
        ELockGuard g(s, true, true);
        EXPECT_TRUE(g.IsHeld());
        EXPECT_EQ(g.Release(), 1);
        EXPECT_EQ(g.Unlock(), 1);          // already given back: no second signal
    }
    EXPECT_EQ(s.waits, 1);
    EXPECT_EQ(s.releases, 1);
    EXPECT_EQ(s.signals, 0);

    { ELockGuard g(s, true, false); }
    EXPECT_EQ(s.signals, 0);               // not asked to unlock on destruction

    s.answer = 0;
    {
        ELockGuard g(s, true, true);
        // Both the constructor and this call wait and fail, which brings the count from 2 to 4.
        EXPECT_EQ(g.Lock(), 0);
    }
    EXPECT_EQ(s.signals, 0);               // never taken, never signalled

    s.answer = 1;
    { ELockGuard g(s, false, true); }
    // Still 4: a guard told not to lock at construction never waits, so it has nothing to signal.
    EXPECT_EQ(s.waits, 4);
    EXPECT_EQ(s.signals, 0);
}

} // namespace log_test
