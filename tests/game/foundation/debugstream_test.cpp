// The debug text stream: what each insertion formats, bounded, before the stream drops it.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "foundation/debugstream.h"

namespace debugstream_test {

// Keeps what the stream would have written.
class CapturedStream : public DebugStream {
public:
    // One entry for each Emit, in order, so the tests can count insertions as well as compare
    // their text.
    std::vector<std::string> texts;

protected:
    // The length leaves out the terminator, so the byte at that index must be readable. The text
    // is copied here and stays valid after the call.
    void Emit(const char* text, u32 length) override
    {
        EXPECT_EQ(text[length], '\0') << "the formatted text is terminated";
        texts.emplace_back(text, length);
    }
};

TEST(DebugStream, NumbersAreFormattedAsTheTraceShowsThem)
{
    CapturedStream s;
    // Floating-point values get six decimals. The expected text for LONG_MIN holds where long has
    // 64 bits.
    s << -12 << 4294967295u << 1.5 << -0.25 << LONG_MIN << 0;
    const std::vector<std::string> expected = {"-12", "4294967295", "1.500000", "-0.250000",
                                               "-9223372036854775808", "0"};
    EXPECT_EQ(s.texts, expected);
}

TEST(DebugStream, ANumberTooLongForItsBufferIsCutAtTheCapacity)
{
    CapturedStream s;
    // In full these would need 38 and 47 characters, with 31 and 39 digits before the point. The
    // last place of the buffer goes to the terminator.
    s << 1e30 << -3.0e38;
    ASSERT_EQ(s.texts.size(), 2u);
    for (const std::string& text : s.texts)
        EXPECT_EQ(text.size(), DebugStream::kNumberCapacity - 1);
    EXPECT_EQ(s.texts[0].substr(0, 8), "10000000");
    EXPECT_EQ(s.texts[1][0], '-');
    EXPECT_EQ(s.texts[1].find_first_not_of("0123456789", 1), std::string::npos) << "cut before the point";
}

TEST(DebugStream, WideTextIsNarrowedToItsLowBytes)
{
    CapturedStream s;
    // 0x0141 keeps its low byte 0x41, which is the letter A.
    const char16_t plain[] = {'A', 'b', 0x0141, 0};
    const char16_t stopped[] = {'x', 0x0100, 'y', 0};
    std::vector<char16_t> longText(DebugStream::kTextCapacity + 40, u'w');
    longText.push_back(0);
    // A null wide text still emits an empty entry, whereas Write further down skips null
    // altogether.
    s << plain << stopped << static_cast<const char16_t*>(nullptr) << longText.data();
    ASSERT_EQ(s.texts.size(), 4u);
    EXPECT_EQ(s.texts[0], "AbA");
    EXPECT_EQ(s.texts[1], "x") << "a unit whose low byte is 0 ends the text";
    EXPECT_EQ(s.texts[2], "");
    EXPECT_EQ(s.texts[3], std::string(DebugStream::kTextCapacity - 1, 'w'));
}

TEST(DebugStream, NarrowTextAndTheEndOfLineDoNothingAndEveryInsertionChains)
{
    CapturedStream s;
    DebugStream& chained = s << "src/target/game/simulator/core/objectmodule" << "(" << kDebugEndLine;
    EXPECT_EQ(&chained, &s);
    EXPECT_TRUE(s.texts.empty());

    const char16_t wide[] = {'o', 'k', 0};
    DebugStream& global = gDebugStream << "(" << 412 << "): Error detected.\r\n" << 2u << 1.0 << 3L << wide
                                       << kDebugEndLine;
    EXPECT_EQ(&global, &gDebugStream);
}

TEST(DebugStream, WriteAndWriteIntEmitTheirTextAsItIs)
{
    CapturedStream s;
    s.Write("Room Statistics\n");
    s.WriteInt(-65536);
    s.Write("");
    s.Write(nullptr);
    s.WriteInt(2147483647);
    // Five calls but four texts: the empty string is emitted and null is not.
    const std::vector<std::string> expected = {"Room Statistics\n", "-65536", "", "2147483647"};
    EXPECT_EQ(s.texts, expected);
}

// Collects what the global stream emits while installed as its sink.
void Collect(const char* text, u32 length, void* context)
{
    // The context is the pointer given to SetSink, here the string that gathers the output.
    static_cast<std::string*>(context)->append(text, length);
}

TEST(DebugStream, ASinkReceivesWhatTheGlobalStreamEmitsUntilItIsRemoved)
{
    std::string seen;
    DebugStream::SetSink(&Collect, &seen);
    gDebugStream.Write("ID = ");
    gDebugStream.WriteInt(12);
    gDebugStream << "narrow text stays silent" << kDebugEndLine << 7;
    // Must happen before the test ends: the global stream outlives the local string and would go
    // on writing through its address.
    DebugStream::SetSink(nullptr, nullptr);
    gDebugStream.Write("after");
    // The 7 follows the 12 directly, because the narrow text and the end of line between them emit
    // nothing.
    EXPECT_EQ(seen, "ID = 127");
}

} // namespace debugstream_test
