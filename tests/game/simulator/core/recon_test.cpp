// The Recon stream's numbers, packed bits, chained records and bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "../../support/recon_bytes.h"
#include "simulator/core/recon.h"

namespace recon_test {

using recontest::Bytes;
using recontest::LE;
using recontest::ReadLE32At;

// Runs one stream routine in measure mode, then saves it into an exactly measured buffer.
struct Saved {
    Bytes bytes;
    u32   measured;
    u32   saved;
    s32   error;
};

// Calls the routine twice, first with no buffer to learn the size and then into a buffer of just
// that many bytes, so the routine must stream the same values both times. A measure pass that
// counts too little shows up as a save error, and one that counts too much as saved being smaller
// than measured.
Saved SaveWith(bool packed, const std::function<void(Recon&)>& stream)
{
    Recon recon;
    recon.InitMeasure();
    if (packed)
        recon.EnablePacking();
    stream(recon);
    Saved out;
    out.measured = recon.GetPosition();
    out.bytes.assign(out.measured, 0xCC);   // the save must clear what it fills
    // Both passes get the same packing setting. With different settings the measured size would
    // not describe the bytes that the save writes.
    recon.Init(out.bytes.data(), out.measured, Recon::kSave);
    if (packed)
        recon.EnablePacking();
    stream(recon);
    out.saved = recon.GetPosition();
    out.error = recon.GetError();
    return out;
}

// Init gets only a pointer into the vector, so the caller must keep the vector alive and unresized
// while the returned Recon reads from it.
Recon LoadOver(Bytes& bytes, bool packed)
{
    Recon recon;
    recon.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
    if (packed)
        recon.EnablePacking();
    return recon;
}

// In packed form a zero is a single 0 bit. Other values are a 1 bit, a two-bit class and then the
// value in two's complement, in a width set by the class and by the type streamed. Class 0 holds 2
// bits for a byte, 5 for a short and 6 for a word. Bits go in from the top of each byte, and the
// unused low bits of the last byte stay zero.
TEST(ReconPacked, ValuesTakeTheirWidthClassAndFillBitsFromTheTop)
{
    struct Case {
        const char*                     what;
        std::function<void(Recon&)>     stream;
        Bytes                           expected;
    };
    // Bytes 0 and 5 make 0, then 1 01 0101, which together are 01010101 or 0x55. Short 300 makes 1
    // 10 and thirteen value bits, 0000100101100, which are 0xC1 0x2C. Float 1.0 makes 1 11 and the
    // 32 bits of 0x3F800000, so it spills into a fifth byte. Bool 256 is first reduced to 1 and
    // then packed in the same five bits as a byte of 1.
    const Case cases[] = {
        {"bytes 0 and 5", [](Recon& r) { u8 b[2] = {0, 5}; r.StreamBytes(b, 2); }, {0x55}},
        {"short 300 (class 2)", [](Recon& r) { u16 v = 300; r.StreamShorts(&v, 1); }, {0xC1, 0x2C}},
        {"byte 0xFF as -1 (class 0)", [](Recon& r) { u8 b = 0xFF; r.StreamBytes(&b, 1); }, {0x98}},
        {"short -1", [](Recon& r) { s16 v = -1; r.StreamShorts(&v, 1); }, {0x9F}},
        {"word 1", [](Recon& r) { u32 v = 1; r.StreamWords(&v, 1); }, {0x80, 0x80}},
        {"float 1.0 (class 3)", [](Recon& r) { f32 v = 1.0f; r.StreamFloats(&v, 1); },
         {0xE7, 0xF0, 0x00, 0x00, 0x00}},
        {"zero word", [](Recon& r) { u32 v = 0; r.StreamWords(&v, 1); }, {0x00}},
        {"bool 256", [](Recon& r) { u32 v = 256; r.StreamBool(v); }, {0x88}},   // 1 00 01
    };
    for (const Case& c : cases) {
        const Saved saved = SaveWith(true, c.stream);
        EXPECT_EQ(saved.bytes, c.expected) << c.what;
        EXPECT_EQ(saved.saved, u32(c.expected.size())) << c.what;
        EXPECT_EQ(saved.measured, saved.saved) << c.what;
        EXPECT_EQ(saved.error, 0) << c.what;
    }
}

// Eight copies of a value take exactly as many bytes as the value takes bits.
TEST(ReconPacked, BitCostsOfSmallAndFullWidthValues)
{
    // Full-width values cost three bits more than their type: 8 + 3 = 11 for byte 0x7F, 16 + 3 =
    // 19 for short 0x7FFF and 32 + 3 = 35 for word 0x80000000. Byte 0xFF costs only 5, because it
    // packs as -1 and fits class 0.
    struct Case {
        const char*                     what;
        std::function<void(Recon&)>     one;
        u32                             bits;
    };
    const Case cases[] = {
        {"zero", [](Recon& r) { u8 b = 0; r.StreamBytes(&b, 1); }, 1},
        {"byte 0xFF", [](Recon& r) { u8 b = 0xFF; r.StreamBytes(&b, 1); }, 5},
        {"byte 0x7F", [](Recon& r) { u8 b = 0x7F; r.StreamBytes(&b, 1); }, 11},
        {"word 1", [](Recon& r) { u32 v = 1; r.StreamWords(&v, 1); }, 9},
        {"word 0x80000000", [](Recon& r) { u32 v = 0x80000000u; r.StreamWords(&v, 1); }, 35},
        {"float 1.0", [](Recon& r) { f32 v = 1.0f; r.StreamFloats(&v, 1); }, 35},
        {"short 0x7FFF", [](Recon& r) { u16 v = 0x7FFF; r.StreamShorts(&v, 1); }, 19},
    };
    for (const Case& c : cases) {
        Recon recon;
        recon.InitMeasure();
        recon.EnablePacking();
        for (int i = 0; i < 8; ++i)
            c.one(recon);
        // The position is in bytes, so eight copies turn a bit count into a whole number. Eight
        // 5-bit values are 40 bits, which is position 5.
        EXPECT_EQ(recon.GetPosition(), c.bits) << c.what;
    }
}

// Every width's edge values come back as they went in, packed and unpacked, and each save ends where its
// measure pass ended.
TEST(ReconNumbers, RoundTripAndMeasureMatchSave)
{
    for (bool packed : {false, true}) {
        // The values sit on both sides of the signed limits where the packed width changes. Two
        // bits hold -2 to 1, so bytes 1 and 0xFE (-2) fit class 0 while 2 does not. For shorts, 15
        // and 16 straddle the 5-bit limit and 4095 and 4096 the 13-bit one. For words and longs,
        // 31 and 32, or -32 and -33, straddle the 6-bit limit.
        u8  bytes[] = {0, 1, 2, 0x7F, 0x80, 0xFE, 0xFF, 31, 32};
        u16 shorts[] = {0, 1, 15, 16, 127, 128, 4095, 4096, 0x7FFF, 0x8000, 0xFFFF, 300};
        u32 words[] = {0, 1, 31, 32, 1023, 1024, 0xFFFFF, 0x100000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFE0u};
        s32 longs[] = {-1, -32, -33, -1048576, -1048577};
        f32 floats[] = {0.0f, 1.0f, -2.5f, 1e30f};
        u32 flags[] = {0, 1, 256, 0xFFFFFFFFu};
        auto stream = [&](Recon& r) {
            r.StreamBytes(bytes, E_ARRAY_COUNT(bytes));
            r.StreamShorts(shorts, E_ARRAY_COUNT(shorts));
            r.StreamWords(words, E_ARRAY_COUNT(words));
            r.StreamLongs(longs, E_ARRAY_COUNT(longs));
            r.StreamFloats(floats, E_ARRAY_COUNT(floats));
            for (u32& f : flags)
                r.StreamBool(f);
        };
        Saved saved = SaveWith(packed, stream);
        EXPECT_EQ(saved.measured, saved.saved) << "packed " << packed;
        EXPECT_EQ(saved.error, 0);

        u8  bytesIn[E_ARRAY_COUNT(bytes)] = {};
        u16 shortsIn[E_ARRAY_COUNT(shorts)] = {};
        u32 wordsIn[E_ARRAY_COUNT(words)] = {};
        s32 longsIn[E_ARRAY_COUNT(longs)] = {};
        f32 floatsIn[E_ARRAY_COUNT(floats)] = {};
        // Starting at 7, which is neither 0 nor 1, proves that the load wrote each flag, the zero
        // one included.
        u32 flagsIn[E_ARRAY_COUNT(flags)] = {7, 7, 7, 7};
        // The load must ask for the same types and counts in the same order as the save, since the
        // stream holds no tags that tell one number from another.
        Recon load = LoadOver(saved.bytes, packed);
        load.StreamBytes(bytesIn, E_ARRAY_COUNT(bytesIn));
        load.StreamShorts(shortsIn, E_ARRAY_COUNT(shortsIn));
        load.StreamWords(wordsIn, E_ARRAY_COUNT(wordsIn));
        load.StreamLongs(longsIn, E_ARRAY_COUNT(longsIn));
        load.StreamFloats(floatsIn, E_ARRAY_COUNT(floatsIn));
        for (u32& f : flagsIn)
            load.StreamBool(f);
        EXPECT_EQ(load.GetPosition(), saved.saved);
        EXPECT_EQ(load.GetError(), 0);
        // Comparing memory checks the exact bit patterns, floats included. The flags are checked
        // one by one below because StreamBool keeps only zero or nonzero, so 256 does not survive
        // as 256.
        EXPECT_EQ(0, std::memcmp(bytesIn, bytes, sizeof bytes));
        EXPECT_EQ(0, std::memcmp(shortsIn, shorts, sizeof shorts));
        EXPECT_EQ(0, std::memcmp(wordsIn, words, sizeof words));
        EXPECT_EQ(0, std::memcmp(longsIn, longs, sizeof longs));
        EXPECT_EQ(0, std::memcmp(floatsIn, floats, sizeof floats));
        EXPECT_EQ(flagsIn[0], 0u);
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(flagsIn[i], 1u) << "a nonzero word loads back as 1, 256 included";
    }
}

TEST(ReconNumbers, UnpackedValuesAreLeastSignificantByteFirst)
{
    u16 s = 0x1122;
    u32 w = 0x11223344;
    f32 f = 1.0f;
    u32 flag = 256;
    // The low byte of 256 is zero, so the final 1 shows that StreamBool tests the whole word and
    // doesn't just store its low byte. The stream is 2 + 4 + 4 + 1 = 11 bytes, with no padding
    // between values.
    const Saved saved = SaveWith(false, [&](Recon& r) {
        r.StreamShorts(&s, 1);
        r.StreamWords(&w, 1);
        r.StreamFloats(&f, 1);
        r.StreamBool(flag);
    });
    const Bytes expected = LE().u16v(0x1122).u32v(0x11223344).u32v(0x3F800000).u8v(1).bytes;
    EXPECT_EQ(saved.bytes, expected);
}

TEST(ReconBounds, LoadPastTheEndReadsZerosAndKeepsTheError)
{
    for (bool packed : {false, true}) {
        // Two bytes are too few for the first word in either form. Unpacked it needs four bytes.
        // Packed, the leading ones read as a nonzero value of class 3, which calls for 32 more
        // bits when only 13 are left.
        Bytes data = {0xFF, 0xFF};
        Recon recon = LoadOver(data, packed);
        u32 words[4] = {9, 9, 9, 9};
        recon.StreamWords(words, 4);
        EXPECT_EQ(recon.GetError(), kReconErrorShort) << "packed " << packed;
        EXPECT_EQ(words[3], 0u) << "packed " << packed;
        // Reads after the failure must also overwrite their targets with zero, so a caller that
        // checks the error only at the end doesn't work on stale values.
        u8 more[3] = {9, 9, 9};
        recon.StreamBytes(more, 3);
        EXPECT_EQ(more[0], 0);
        EXPECT_EQ(recon.GetError(), kReconErrorShort) << "the error stays";
    }
    // An unpacked read that runs off the end takes no byte from inside either.
    Bytes data = {1, 2, 3};
    Recon recon = LoadOver(data, false);
    u32 word = 9;
    // A partial read would have given 0x030201. The word comes back as zero instead, yet the
    // position still moves the full four bytes, to 4 in a buffer of 3.
    recon.StreamWords(&word, 1);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(recon.GetPosition(), 4u);
}

TEST(ReconBounds, SavePastTheEndWritesNothingOutside)
{
    for (bool packed : {false, true}) {
        Bytes memory(8, 0xCC);
        Recon recon;
        recon.Init(memory.data(), 2, Recon::kSave);   // the bytes after the first two stand for other data
        if (packed)
            recon.EnablePacking();
        // The first word alone overruns the two-byte limit, with 4 bytes unpacked or 35 bits
        // packed. Everything after it starts from a stream that has already failed.
        u32 words[3] = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
        recon.StreamWords(words, 3);
        // The second BeginRecord is the one that would go back and fill in the marker of the
        // first. That write has to respect the limit as well, not just the plain number writes.
        recon.BeginRecord();
        recon.BeginRecord();
        EXPECT_EQ(recon.GetError(), kReconErrorShort) << "packed " << packed;
        // Bytes 0 and 1 are left unchecked because they lie inside the stream's limit, and the
        // test makes no demand on what a failed save leaves there.
        for (size_t i = 2; i < memory.size(); ++i)
            EXPECT_EQ(memory[i], 0xCC) << "packed " << packed << " byte " << i;
    }
}

TEST(ReconBounds, InitClearsTheError)
{
    Bytes data = {1};
    Recon recon = LoadOver(data, false);
    u32 word;
    recon.StreamWords(&word, 1);
    ASSERT_EQ(recon.GetError(), kReconErrorShort);
    // Init also returns to the start of the buffer: the byte read next is the 1 at offset 0,
    // although the failed word read had moved on.
    recon.Init(data.data(), 1, Recon::kLoad);
    EXPECT_EQ(recon.GetError(), 0);
    u8 b = 0;
    recon.StreamBytes(&b, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(recon.GetError(), 0);
}

// A writer with a header word, three records of different lengths and a closing BeginRecord.
void WriteThreeRecords(Recon& r)
{
    u32 header = 97;
    r.StreamWords(&header, 1);
    u32 first[3] = {11, 12, 13};
    r.BeginRecord();
    r.StreamWords(first, 3);
    u16 second[2] = {21, 22};
    r.BeginRecord();
    r.StreamShorts(second, 2);
    u8 third[5] = {31, 32, 33, 34, 35};
    r.BeginRecord();
    r.StreamBytes(third, 5);
    r.BeginRecord();
}

TEST(ReconRecords, MarkersAreBackFilledWithTheNextPositionAndTheLastStaysZero)
{
    // BeginRecord writes a four-byte marker, and the following BeginRecord stores its own position
    // in it. Positions count from the start of the stream, so the first marker at 4 holds 20, not
    // a length. The closing call exists to fill in the third marker and leaves its own at zero,
    // which ends the stream at 37 + 4 = 41.
    const Saved saved = SaveWith(false, WriteThreeRecords);
    ASSERT_EQ(saved.error, 0);
    // Markers at 4, 20 (4 + 4 + 12), 28 (20 + 4 + 4) and 37 (28 + 4 + 5).
    EXPECT_EQ(ReadLE32At(saved.bytes, 4), 20u);
    EXPECT_EQ(ReadLE32At(saved.bytes, 20), 28u);
    EXPECT_EQ(ReadLE32At(saved.bytes, 28), 37u);
    EXPECT_EQ(ReadLE32At(saved.bytes, 37), 0u);
    EXPECT_EQ(saved.saved, 41u);
    EXPECT_EQ(saved.measured, 41u);
}

TEST(ReconRecords, AReaderOfOneFieldPerRecordStillReachesEveryRecord)
{
    for (bool packed : {false, true}) {
        Saved saved = SaveWith(packed, WriteThreeRecords);
        ASSERT_EQ(saved.error, 0);
        // Each round reads one value and leaves the rest of the record. BeginRecord takes in the
        // marker and SkipToNextRecord jumps to where it points, which lets a reader pass over
        // fields it doesn't know. Without the skip, the second BeginRecord would take the first
        // record's 12 for a marker.
        Recon recon = LoadOver(saved.bytes, packed);
        u32 header = 0;
        recon.StreamWords(&header, 1);
        u32 first = 0;
        recon.BeginRecord();
        recon.StreamWords(&first, 1);
        recon.SkipToNextRecord();
        u16 second = 0;
        recon.BeginRecord();
        recon.StreamShorts(&second, 1);
        recon.SkipToNextRecord();
        u8 third = 0;
        recon.BeginRecord();
        recon.StreamBytes(&third, 1);
        // This last skip lands on the closing marker, which is still inside the buffer, so it
        // raises no error.
        recon.SkipToNextRecord();
        EXPECT_EQ(header, 97u);
        EXPECT_EQ(first, 11u) << "packed " << packed;
        EXPECT_EQ(second, 21u) << "packed " << packed;
        EXPECT_EQ(third, 31u) << "packed " << packed;
        EXPECT_EQ(recon.GetError(), 0);
    }
}

TEST(ReconRecords, AMarkerThatDoesNotLeadForwardInsideTheBufferStopsTheReader)
{
    struct Case {
        const char* what;
        u32         marker;
    };
    // The marker sits at offset 4 of a 16-byte buffer. Targets 0, 2 and 4 would send a reader back
    // over the same bytes, perhaps without end, and 100 lies outside the buffer.
    const Case cases[] = {{"zero", 0}, {"its own position", 4}, {"backwards", 2}, {"past the end", 100}};
    for (const Case& c : cases) {
        Bytes data = LE().u32v(5).u32v(c.marker).u32v(6).u32v(7).bytes;
        Recon recon = LoadOver(data, false);
        u32 value = 0;
        recon.StreamWords(&value, 1);
        recon.BeginRecord();
        recon.SkipToNextRecord();
        EXPECT_EQ(recon.GetError(), kReconErrorShort) << c.what;
        // The buffer still holds 6 and 7, and value still holds 5 from the first read. Getting 0
        // shows that the refused skip stops later reads too.
        recon.StreamWords(&value, 1);
        EXPECT_EQ(value, 0u) << c.what;
    }
    // A marker to the end of the buffer is sound: the next record would start there.
    Bytes data = LE().u32v(5).u32v(12).u32v(6).bytes;
    Recon recon = LoadOver(data, false);
    u32 value = 0;
    recon.StreamWords(&value, 1);
    recon.BeginRecord();
    recon.SkipToNextRecord();
    EXPECT_EQ(recon.GetError(), 0);
    EXPECT_EQ(recon.GetPosition(), 12u);
}

TEST(ReconRecords, PackedRecordsStartOnAByte)
{
    const Saved saved = SaveWith(true, [](Recon& r) {
        u8 b = 1;
        r.StreamBytes(&b, 1);   // 5 bits of the first byte
        r.BeginRecord();        // marker at 1
        r.StreamBytes(&b, 1);
        r.BeginRecord();        // marker at 6
    });
    // The five bits 10001 are filled up with zeros to 0x88, so the marker can start at byte 1.
    // Markers are plain four-byte words even in a packed stream, which is what lets a later
    // BeginRecord fill them in. Sizes add up as 1 + 4 + 1 + 4 = 10.
    ASSERT_EQ(saved.bytes.size(), 10u);
    EXPECT_EQ(saved.bytes[0], 0x88);   // 1 00 01
    EXPECT_EQ(ReadLE32At(saved.bytes, 1), 6u);
    EXPECT_EQ(saved.bytes[5], 0x88);
    EXPECT_EQ(ReadLE32At(saved.bytes, 6), 0u);
}

} // namespace recon_test
