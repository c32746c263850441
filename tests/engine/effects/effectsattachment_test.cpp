/*
 * Checks that attachment payloads become 8-byte records. Version 2 payloads are taken as they
 * stand and version 1 payloads are converted from 32-byte records, while version 3 and payloads
 * cut short are refused. Cases read through the set or straight into a local object, and look at
 * the record count, the fields and the stream position.
 */
#include <gtest/gtest.h>

#include "effects/e_reffectsattachment.h"
#include "heap_test_support.h"
#include "resource/e_resourcesets.h"
#include "stream_test_support.h"

namespace effectsattachment_test {

using streamtest::BE;
using streamtest::Bytes;
using streamtest::ByteStream;

Bytes Resource(u32 version, const Bytes& payload)
{
    BE out;
    out.u32v(version).text("EATC", false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(payload.size()));
    return out.raw(payload).bytes;
}

class EffectsAttachment : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        REffectsAttachment::InstallReader();
    }
};

TEST_F(EffectsAttachment, CurrentRecordsAreReadAsTheyAre)
{
    BE payload;
    payload.u8v(1).u8v(2).u16v(0).u32v(0x10);
    payload.u8v(3).u8v(0xFF).u16v(0).u32v(0x20);
    payload.u8v(5).u8v(6).u16v(0).u32v(0);
    ByteStream stream(Resource(2, payload.bytes));
    EResource* r = gEffectsAttachmentSet.Create(&stream, 0, 4);
    REffectsAttachment* a = EStorableCast<REffectsAttachment>(r);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetSize(), 24u);
    ASSERT_EQ(a->records.Count(), 3u);
    EXPECT_EQ(a->records[0].a, 1);
    EXPECT_EQ(a->records[1].b, 0xFF);
    EXPECT_EQ(a->records[1].value, 0x20u);
    EXPECT_EQ(a->records[2].value, 0u);
    r->Destroy();
}

TEST_F(EffectsAttachment, OlderRecordsAreConvertedFromTheirBytes)
{
    Bytes payload = streamtest::CountingBytes(64);   // byte k holds k: a, b and value show where they came from
    ByteStream stream(Resource(1, payload));
    REffectsAttachment a;
    EXPECT_TRUE(a.Read(&stream));
    EXPECT_EQ(a.GetSize(), 64u);
    // 64 bytes make two old records of 32. In each, a comes from byte 12, b from byte 13 and value
    // from bytes 28 to 31. The second record adds 32: a is 12 + 32 = 44, and value starts at byte
    // 60, which is 0x3C.
    ASSERT_EQ(a.records.Count(), 2u);
    EXPECT_EQ(a.records[0].a, 12);
    EXPECT_EQ(a.records[0].b, 13);
    EXPECT_EQ(a.records[0].reserved, 0);
    EXPECT_EQ(a.records[0].value, 0x1C1D1E1Fu);
    EXPECT_EQ(a.records[1].a, 44);
    EXPECT_EQ(a.records[1].value, 0x3C3D3E3Fu);
}

TEST_F(EffectsAttachment, ANewerVersionLeavesItEmptyAndTheStreamWhereItWas)
{
    ByteStream stream(Resource(3, Bytes(16, 1)));
    REffectsAttachment a;
    EXPECT_FALSE(a.Read(&stream));
    EXPECT_EQ(a.records.Count(), 0u);
    EXPECT_EQ(stream.Tell(), 0u);
}

TEST_F(EffectsAttachment, ReloadReplacesEveryRecordAndShortPayloadsAreRefused)
{
    REffectsAttachment a;
    ByteStream first(Resource(2, Bytes(24, 7)));
    ASSERT_TRUE(a.Read(&first));
    ByteStream second(Resource(2, BE().u8v(9).u8v(9).u16v(0).u32v(99).bytes));
    // The first read left three records (24 / 8). One record after the reload shows that the old
    // ones are replaced, not added to.
    a.Reload(&second);
    ASSERT_EQ(a.records.Count(), 1u);
    EXPECT_EQ(a.records[0].value, 99u);

    Bytes cut = Resource(2, Bytes(24, 7));
    cut.resize(cut.size() - 8);   // the header promises three records, two follow
    ByteStream shortStream(cut);
    REffectsAttachment b;
    EXPECT_FALSE(b.Read(&shortStream));
}

} // namespace effectsattachment_test
