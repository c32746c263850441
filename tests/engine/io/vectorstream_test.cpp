// Growable arrays of 4-byte values through the streams: the count, then the values, all big-endian.
#include <gtest/gtest.h>

#include "containers/e_growvector.h"
#include "heap_test_support.h"
#include "io/e_storable.h"
#include "io/e_stream.h"
#include "stream_test_support.h"

using namespace streamtest;

namespace vectorstream_test {

// Vectors take their storage from the main heap, which the base fixture provides.
class VectorStream : public heaptest::WithMainHeap {};

// Reads the written bytes by index, which leaves the stream as it was, so the comparison cannot
// disturb it.
Bytes Contents(const EMemoryStream& stream)
{
    Bytes bytes(stream.GetSize());
    for (u32 i = 0; i < stream.GetSize(); ++i)
        bytes[i] = stream.ByteAt(i);
    return bytes;
}


// Three words make 4 bytes of count and 3 * 4 bytes of values, the 16 that Tell reports after
// reading. Reading sizes the storage to the count, so the capacity is 3 rather than something
// grown step by step.
TEST_F(VectorStream, WordsWriteTheCountThenEachWordAndReadBackEqual)
{
    EVector<u32> words;
    for (u32 w : { 0x01020304u, 0xA0B0C0D0u, 7u })
        ASSERT_TRUE(words.PushBack(w));
    EMemoryStream out;
    words.Write(out);
    const Bytes expected = BE().u32v(3).u32v(0x01020304u).u32v(0xA0B0C0D0u).u32v(7).bytes;
    EXPECT_EQ(Contents(out), expected);

    EMemoryReadStream in(expected.data(), u32(expected.size()));
    EVector<u32> back;
    ASSERT_TRUE(back.PushBack(99));    // whatever the vector held is replaced
    back.Read(in);
    ASSERT_EQ(back.Count(), 3u);
    EXPECT_EQ(back.Capacity(), 3u);
    EXPECT_EQ(back[0], 0x01020304u);
    EXPECT_EQ(back[1], 0xA0B0C0D0u);
    EXPECT_EQ(back[2], 7u);
    EXPECT_EQ(in.Tell(), 16u);

    // Floats travel as their bits; a file stream reads the same form.
    EVector<f32> floats;
    // -1.5 is exactly representable: sign bit set, exponent 127 and the top fraction bit give
    // 0xBFC00000. That is why an exact comparison works after the round trip.
    ASSERT_TRUE(floats.PushBack(-1.5f));
    EMemoryStream floatOut;
    floats.Write(floatOut);
    EXPECT_EQ(Contents(floatOut), BE().u32v(1).u32v(0xBFC00000u).bytes);
    ByteStream file(Contents(floatOut));
    EVector<f32> floatBack;
    floatBack.Read(file);
    ASSERT_EQ(floatBack.Count(), 1u);
    EXPECT_EQ(floatBack[0], -1.5f);
}

// In the first case a count of 3 needs 12 bytes and 8 follow. In the second the count would ask
// for almost 16 GiB with nothing behind it. In the third two bytes cannot even hold the count. A
// partial result is not kept: the two words that are present are dropped as well.
TEST_F(VectorStream, ACountBeyondTheBytesLeftLeavesTheVectorEmpty)
{
    const Bytes cases[] = {
        BE().u32v(3).u32v(1).u32v(2).bytes,            // one word short
        BE().u32v(0xFFFFFFFFu).bytes,                  // absurd count
        BE().u16v(0).bytes,                            // no whole count
    };
    for (const Bytes& bytes : cases) {
        EMemoryReadStream in(bytes.data(), u32(bytes.size()));
        EVector<u32> v;
        // Starts with an element so that an empty result shows the old contents were discarded
        // too, along with the storage.
        ASSERT_TRUE(v.PushBack(5));
        v.Read(in);
        EXPECT_EQ(v.Count(), 0u);
        EXPECT_EQ(v.Data(), nullptr);

        // The same bytes through the file stream must end the same way, since its reading path is
        // a different one.
        ByteStream file(bytes);
        EVector<u32> w;
        w.Read(file);
        EXPECT_EQ(w.Count(), 0u);
    }
}

} // namespace vectorstream_test
