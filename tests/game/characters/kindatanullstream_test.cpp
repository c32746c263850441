/*
 * Pins down a stream that carries no data: reads and writes answer the count they were asked for,
 * and a seek is what changes the offset Tell answers. The last test works on the shared instance
 * from Get, so it ends by seeking back to 0, leaving later users the offset a new stream has.
 */
#include <gtest/gtest.h>

#include "characters/kindatanullstream.h"

namespace kindatanullstream_test {

TEST(KinDataNullStream, ReadAndWriteAnswerTheCountAskedAndMoveNoData)
{
    KinDataNullStream stream;
    u8 buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (u32 count : {0u, 1u, 8u, 0x10000u}) {
        EXPECT_EQ(stream.Read(buffer, count), count);
        EXPECT_EQ(stream.Write(buffer, count), count);
    }
    const u8 untouched[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(0, memcmp(buffer, untouched, sizeof(buffer))) << "a read copies nothing";
    EXPECT_EQ(stream.Tell(), 0u) << "reads and writes do not move the stored offset";
}

TEST(KinDataNullStream, SeekStoresTheOffsetWhateverTheOrigin)
{
    struct Case {
        s32 offset;
        s32 whence;
    };
    // Were whence 1 added to the stored offset, the second {12, 1} would move it on by 12; it
    // stays 12. The -4 is expected as u32, 0xFFFFFFFC.
    const Case cases[] = {{40, 0}, {12, 1}, {12, 1}, {7, 2}, {0, 0}, {-4, 1}};
    KinDataNullStream stream;
    EXPECT_EQ(stream.Tell(), 0u) << "0 at start";
    for (const Case& c : cases) {
        EXPECT_EQ(stream.Seek(c.offset, c.whence), u32(c.offset)) << "whence " << c.whence;
        EXPECT_EQ(stream.Tell(), u32(c.offset)) << "whence " << c.whence;
    }
}

TEST(KinDataNullStream, CloseKeepsTheSharedStreamUsable)
{
    KinDataNullStream& stream = KinDataNullStream::Get();
    EXPECT_EQ(&stream, &KinDataNullStream::Get());
    stream.Seek(9, 0);
    stream.Close();
    EXPECT_EQ(stream.Tell(), 9u);
    EXPECT_EQ(stream.Read(nullptr, 3), 3u);
    stream.Seek(0, 0);
}

} // namespace kindatanullstream_test
