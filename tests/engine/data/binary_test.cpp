// Binary resources: the payload kept unchanged at the header's size, the old data freed by a second read,
// and the payloads that are refused.
#include <gtest/gtest.h>

#include "data/e_rbinary.h"
#include "heap_test_support.h"
#include "io/e_resourceheader.h"
#include "resource/e_resourcesets.h"
#include "data_bytes.h"
#include "stream_test_support.h"

using streamtest::Bytes;
using streamtest::ByteStream;

namespace binary_test {

// The defaults make a file that the reader accepts. Each refusal case changes one argument, and
// `statedSize` puts a size in the header that differs from the payload's true length.
Bytes BinaryFile(const Bytes& payload, u32 version = 6, u32 signature = ESignature("BINR"),
                 std::optional<u32> statedSize = std::nullopt)
{
    return datatest::ResourceFile(signature, version, payload, statedSize);
}

// The binaries set's heap (VMHeap) has memory of its own, so that its blocks can be counted.
class BinaryTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
        ERBinary::InstallReader();
        gBinarySet.Init("binaries");
    }
    // Callers take the number before and after a step and compare the two, because the heap may
    // already hold other blocks.
    static u32 BlocksInUse()
    {
        EHeap::GetVMHeap()->Consolidate();   // small freed blocks wait on fast lists until then
        return heaptest::TakeCensus(EHeap::GetVMHeap()).inUse;
    }
};

TEST_F(BinaryTest, TheSetsReaderKeepsThePayloadUnchangedAtTheHeadersSize)
{
    const Bytes payload = streamtest::CountingBytes(300);
    Bytes file = BinaryFile(payload);
    // The size given to Create includes these 16 bytes, so a reader that trusted the argument
    // instead of the header would return 316 bytes. The value 0xEE makes such bytes easy to spot.
    file.resize(file.size() + 16, 0xEE);                 // the next resource in the archive
    ByteStream stream(file);
    EResource* made = gBinarySet.Create(&stream, u32(file.size()), 0x1234);
    ERBinary*  binary = EStorableCast<ERBinary>(made);
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(binary->GetId(), 0x1234u);
    EXPECT_EQ(binary->size, 300u);
    EXPECT_EQ(binary->GetSize(), 300u);
    ASSERT_NE(binary->data, nullptr);
    EXPECT_EQ(Bytes(binary->data, binary->data + binary->size), payload);
    EXPECT_EQ(stream.Tell(), u32(file.size() - 16)) << "nothing past the payload is read";
    EXPECT_EQ(EHeap::FindAnyOwner(binary->data), EHeap::GetVMHeap()) << "data in the binaries set's heap";
    binary->Destroy();
}

TEST_F(BinaryTest, ASecondReadFreesTheFirstDataAndDeletingFreesTheLast)
{
    // Taken before the object is made. The count later returns to this number while the object
    // still exists, so the one extra block after a read is the data alone.
    const u32 before = BlocksInUse();
    ERBinary* binary = new ERBinary();
    ByteStream first(BinaryFile(streamtest::CountingBytes(200)));
    // The size argument is 0 and yet 200 bytes are read, since the length comes from the header.
    ASSERT_TRUE(binary->ReadPayload(&first, 0));
    EXPECT_EQ(BlocksInUse(), before + 1);

    ByteStream second(BinaryFile(Bytes(500, 0x5A)));
    ASSERT_TRUE(binary->ReadPayload(&second, 0));
    EXPECT_EQ(binary->size, 500u);
    EXPECT_EQ(binary->data[499], 0x5A);
    EXPECT_EQ(BlocksInUse(), before + 1) << "the first data went back to the heap";

    // Version 7 is refused. The old data must be gone by then, so a caller cannot keep using the
    // previous payload after a failed read.
    ByteStream refused(BinaryFile(Bytes(100, 1), 7));
    EXPECT_FALSE(binary->ReadPayload(&refused, 0));
    EXPECT_EQ(binary->data, nullptr) << "a failed header still frees what was held";
    EXPECT_EQ(BlocksInUse(), before);

    // The same object takes a new payload after a refusal, and Destroy then has to free a block
    // that is really held.
    ByteStream third(BinaryFile(Bytes(100, 2)));
    binary->ReadPayload(&third, 0);
    binary->Destroy();
    EXPECT_EQ(BlocksInUse(), before);
}

TEST_F(BinaryTest, RefusedPayloadsLeaveNoData)
{
    const Bytes payload(80, 0x33);
    struct Case {
        const char* what;
        Bytes       file;
    } cases[] = {
        {"version 5", BinaryFile(payload, 5)},
        {"version 7", BinaryFile(payload, 7)},
        {"another signature", BinaryFile(payload, 6, ESignature("BINX"))},
        {"a size beyond the stream", BinaryFile(payload, 6, ESignature("BINR"), 0x7FFFFFF0u)},
        {"one byte short", BinaryFile(payload, 6, ESignature("BINR"), 81)},
    };
    // The count is compared inside the loop while `binary` is still alive. A block left behind by
    // a failed read is therefore noticed before the destructor could give it back.
    const u32 before = BlocksInUse();
    for (const Case& c : cases) {
        // A fresh object for each row, so data left from an earlier row cannot hide a result.
        ERBinary   binary;
        ByteStream stream(c.file);
        EXPECT_FALSE(binary.ReadPayload(&stream, u32(c.file.size()))) << c.what;
        EXPECT_EQ(binary.data, nullptr) << c.what;
        EXPECT_EQ(binary.size, 0u) << c.what;
        EXPECT_EQ(BlocksInUse(), before) << c.what;
    }
    // An empty payload is a success with size 0 and null data. Null data alone is thus no sign of
    // failure; the return value is.
    ERBinary empty;
    ByteStream zero(BinaryFile({}));
    EXPECT_TRUE(empty.ReadPayload(&zero, 0));
    EXPECT_EQ(empty.size, 0u);
    EXPECT_EQ(empty.data, nullptr);
}

} // namespace binary_test
