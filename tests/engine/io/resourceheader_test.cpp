// The resource header: the signature and version check with its two logged attempts, names, writing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "heap_test_support.h"
#include "io/e_resourceheader.h"
#include "io/e_storable.h"
#include "stream_test_support.h"

using namespace streamtest;

namespace resourceheader_test {

constexpr u32 kModl = ESignature("MODL");

Bytes Header(u32 version, const char* signature, const char* name, u32 payloadSize)
{
    BE b;
    b.u32v(version).text(signature, false).u32v(0xFFFFFFFF);
    if (name)
        b.u32v(u32(std::strlen(name)) + 1).text(name);
    else
        b.u32v(0);
    return b.u32v(payloadSize).bytes;
}

using HeaderTest = heaptest::WithMainHeap;

TEST_F(HeaderTest, AnAcceptedHeaderLeavesTheStreamAtThePayload)
{
    Bytes prefix = {9, 9, 9};
    ByteStream stream(BE().raw(prefix).raw(Header(58, "MODL", "chair", 12)).u32v(0xC0FFEE).bytes);
    stream.Seek(3, 0);
    EResourceHeader header;
    ASSERT_TRUE(header.Read(stream, kModl, 57, 58));
    EXPECT_EQ(header.mVersion, 58u);
    EXPECT_EQ(header.mSignature, 0x4D4F444Cu);
    EXPECT_EQ(header.mVariant, 0xFFFFFFFFu);
    EXPECT_EQ(header.mPayloadSize, 12u);
    EXPECT_STREQ(header.GetName(), "chair");
    EXPECT_EQ(stream.Tell(), 3u + 20u + 6u);

    ByteStream unnamed(Header(57, "MODL", nullptr, 99));
    ASSERT_TRUE(header.Read(unnamed, kModl, 57, 58));
    EXPECT_EQ(header.GetName(), nullptr) << "the earlier name is gone";
    EXPECT_EQ(header.mPayloadSize, 99u) << "the word right after the name length";
    EXPECT_EQ(unnamed.Tell(), 20u);
}

TEST_F(HeaderTest, ARejectedHeaderIsTriedTwiceLoggedAsTry1AndTry3AndRestoresTheStream)
{
    const std::string newer =
        "Resource version is newer than this executable! Please get the latest version of this application!\n";
    struct Case {
        u32         version;
        const char* signature;
        std::string log;
    } cases[] = {
        {59, "MODL", "TRY1-" + newer + "TRY3-" + newer},
        {56, "MODL", ""},
        {58, "TXFL", "TRY1-Invalid signature! Expected MODL but got TXFL\n"
                     "TRY3-Invalid signature! Expected MODL but got TXFL\n"},
        {0xFFFFFFFF, "MODL", "TRY1-" + newer + "TRY3-" + newer},   // versions compare unsigned
    };
    for (const Case& c : cases) {
        ByteStream stream(BE().u8v(1).raw(Header(c.version, c.signature, "name", 4)).bytes);
        stream.Seek(1, 0);
        EResourceHeader header;
        heaptest::LogCapture log;
        EXPECT_FALSE(header.Read(stream, kModl, 57, 58)) << c.version << c.signature;
        EXPECT_EQ(log.Text(), c.log);
        EXPECT_EQ(stream.Tell(), 1u) << "back at the header's first byte";
        EXPECT_EQ(header.mVariant, 0xFFFFFFFFu);
        EXPECT_EQ(header.mVersion, 0u);
        EXPECT_EQ(header.mSignature, 0u);
        EXPECT_EQ(header.GetName(), nullptr);
    }
}

TEST_F(HeaderTest, ASignatureOfUnprintableBytesIsLoggedWithEachOfThemEscaped)
{
    // A NUL first would have ended the quoted signature before the bytes after it.
    struct Case {
        Bytes       signature;
        const char* found;
    } cases[] = {
        {{0x00, 0x01, 'A', 0xFF}, "\\x00\\x01A\\xFF"},
        {{'M', 'O', 'D', 0x7F}, "MOD\\x7F"},
        {{'\n', ' ', '~', 0x80}, "\\x0A ~\\x80"},
    };
    for (const Case& c : cases) {
        ByteStream stream(BE().u32v(58).raw(c.signature).u32v(0xFFFFFFFF).u32v(0).u32v(4).bytes);
        EResourceHeader header;
        heaptest::LogCapture log;
        EXPECT_FALSE(header.Read(stream, kModl, 57, 58));
        const std::string line = std::string("Invalid signature! Expected MODL but got ") + c.found + "\n";
        EXPECT_EQ(log.Text(), "TRY1-" + line + "TRY3-" + line);
    }
}

TEST_F(HeaderTest, ANameLengthBeyondTheStreamIsRejected)
{
    Bytes bytes = BE().u32v(58).text("MODL", false).u32v(0).u32v(0x7FFFFFF0).text("abc").bytes;
    ByteStream stream(bytes);
    EResourceHeader header;
    EXPECT_FALSE(header.Read(stream, kModl, 57, 58));
    EXPECT_EQ(stream.Tell(), 0u);

    // Exactly the name and the payload-size word left: accepted.
    ByteStream exact(Header(58, "MODL", "abc", 0));
    EXPECT_TRUE(header.Read(exact, kModl, 57, 58));
    // A name without its terminator in the file is still a terminated string in memory.
    ByteStream unterminated(BE().u32v(58).text("MODL", false).u32v(0).u32v(3).text("abc", false).u32v(5).bytes);
    ASSERT_TRUE(header.Read(unterminated, kModl, 57, 58));
    EXPECT_STREQ(header.GetName(), "ab");
}

TEST_F(HeaderTest, WritingStoresTheNameWithItsTerminatorAndReadsBack)
{
    EResourceHeader header;
    EXPECT_EQ(header.mVariant, 0xFFFFFFFFu);
    EXPECT_EQ(header.mVersion | header.mSignature | header.mPayloadSize, 0u);
    header.mVersion = 10;
    header.mSignature = ESignature("FONT");
    header.mVariant = 1;
    header.mPayloadSize = 300;
    header.SetName("old");
    header.SetName("abc");

    ByteStream stream;
    header.Write(stream);
    Bytes expected = BE().u32v(10).text("FONT", false).u32v(1).u32v(4).text("abc").u32v(300).bytes;
    EXPECT_EQ(stream.Data(), expected);

    EMemoryStream memory;
    memory << header;
    ASSERT_EQ(memory.GetSize(), expected.size());
    for (u32 i = 0; i < memory.GetSize(); ++i)
        EXPECT_EQ(memory.ByteAt(i), expected[i]);

    // Setting a name again frees the block held before (names this long bypass the small-object pools).
    std::string longName(200, 'n');
    header.SetName(longName.c_str());
    u32 inUse = heaptest::TakeCensus(EHeap::GetMainHeap()).inUse;
    for (int i = 0; i < 3; ++i)
        header.SetName(longName.c_str());
    EXPECT_EQ(heaptest::TakeCensus(EHeap::GetMainHeap()).inUse, inUse);
    EXPECT_EQ(std::string(header.GetName()), longName);

    header.SetName(nullptr);
    ByteStream unnamed;
    header.Write(unnamed);
    EXPECT_EQ(unnamed.Data(), BE().u32v(10).text("FONT", false).u32v(1).u32v(0).u32v(300).bytes);
    unnamed.Seek(0, 0);
    EResourceHeader back;
    ASSERT_TRUE(back.Read(unnamed, ESignature("FONT"), 10, 10));
    EXPECT_EQ(back.mVariant, 1u);
    EXPECT_EQ(back.mPayloadSize, 300u);
    EXPECT_EQ(back.GetName(), nullptr);

    back.Reset();
    EXPECT_EQ(back.mVariant, 0xFFFFFFFFu);
    EXPECT_EQ(back.mVersion | back.mSignature | back.mPayloadSize, 0u);
}

} // namespace resourceheader_test
