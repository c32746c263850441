// Recon texts: 8-bit texts padded to even, wide texts with their order mark, and cut fixed buffers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../../support/recon_bytes.h"
#include "foundation/fixedstring.h"
#include "foundation/refstring.h"
#include "heap_test_support.h"
#include "simulator/core/recon.h"

namespace reconstrings_test {

using recontest::Bytes;
using recontest::LE;

// Checks how Recon stores and loads narrow and wide texts, both in growing strings and in fixed
// buffers. Save runs a callback once to measure and once to write, and the format tests compare
// its bytes with literal ones. The loading tests go the other way, from hand-made bytes to texts,
// and also check the position and the error, since a text that ends at the wrong place would shift
// every field after it.
class ReconStringsTest : public heaptest::WithMainHeap {};

// Saves through `stream` into a buffer of 0xCC bytes of the measured size; bytes the save skips stay 0xCC.
Bytes Save(const std::function<void(Recon&)>& stream, bool packed = false, u32* measured = nullptr)
{
    // One Recon serves both passes. Packing is switched on again after the second Init, so that
    // the two passes run under the same setting and their positions can be compared.
    Recon recon;
    recon.InitMeasure();
    if (packed)
        recon.EnablePacking();
    stream(recon);
    // The fill differs from zero, so a pad that is skipped can be told from one that is written as
    // 0.
    Bytes bytes(recon.GetPosition(), 0xCC);
    if (measured)
        *measured = recon.GetPosition();
    recon.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
    if (packed)
        recon.EnablePacking();
    stream(recon);
    EXPECT_EQ(recon.GetPosition(), bytes.size()) << "the save ends where the measure ended";
    EXPECT_EQ(recon.GetError(), 0);
    return bytes;
}

// Builds the copy from Length() rather than up to the first zero unit, so a wrong length fails the
// comparison even when the characters are right.
std::u16string Wide(const RefWString& s)
{
    return std::u16string(s.CStr(), s.Length());
}

TEST_F(ReconStringsTest, NarrowTextsTakeTheirZeroAndAnUnwrittenPadToEven)
{
    struct Case {
        const char* text;
        Bytes       expected;
    };
    // A text and its zero take length + 1 bytes, and an odd total gets one more: "abc" takes 4 and
    // no pad, "abcd" takes 5 and is padded to 6. The empty text still takes 2.
    const Case cases[] = {
        {"", {0x00, 0xCC}},
        {"a", {'a', 0x00}},
        {"abc", {'a', 'b', 'c', 0x00}},
        {"abcd", {'a', 'b', 'c', 'd', 0x00, 0xCC}},
    };
    for (const Case& c : cases) {
        RefString ref(c.text);
        EXPECT_EQ(Save([&](Recon& r) { r.StreamString(ref); }), c.expected) << c.text;
        char buffer[16];
        // The fixed buffer must give the same bytes as the growing string, so a field can change
        // between the two kinds without changing the stored form.
        FixedString fixed(buffer, sizeof buffer);
        fixed.Assign(c.text);
        EXPECT_EQ(Save([&](Recon& r) { r.StreamStringBuffer(fixed); }), c.expected) << c.text;
    }
}

TEST_F(ReconStringsTest, WideTextsAreMarkedMostSignificantByteFirstAndStartEven)
{
    // An empty wide text still stores its mark and its zero unit, four bytes in all.
    RefWString empty;
    EXPECT_EQ(Save([&](Recon& r) { r.StreamWideString(empty); }), (Bytes{0xFF, 0xFE, 0x00, 0x00}));

    // U+4E2D is stored as 4E 2D, which shows the byte order; a Latin letter alone would show only
    // where its zero byte goes.
    RefWString text(u"A\u4E2D");
    EXPECT_EQ(Save([&](Recon& r) { r.StreamWideString(text); }),
              (Bytes{0xFF, 0xFE, 0x00, 'A', 0x4E, 0x2D, 0x00, 0x00}));

    // After one byte the text starts one byte later; the skipped byte is not written.
    char16_t buffer[8];
    FixedWString fixed(buffer, 8);
    fixed.Assign(u"z");
    u8 lead = 7;
    // The lead byte takes offset 0, offset 1 is skipped, and the mark begins at offset 2. With one
    // unit and the zero unit the save ends at 8.
    EXPECT_EQ(Save([&](Recon& r) {
                  r.StreamBytes(&lead, 1);
                  r.StreamWideStringBuffer(fixed);
              }),
              (Bytes{7, 0xCC, 0xFF, 0xFE, 0x00, 'z', 0x00, 0x00}));
}

// Every stored form of a wide text loads as the same text, and the position passes exactly what is stored.
TEST_F(ReconStringsTest, WideTextsLoadFromEitherOrderAndFromPlainNarrowText)
{
    struct Case {
        const char*    what;
        Bytes          stored;
        std::u16string text;
    };
    // The mark chooses how the units are read, and bytes without a mark are taken as 8-bit text,
    // each byte becoming one unit: E9 loads as U+00E9. The loader must therefore look at the first
    // bytes before it knows the form.
    const Case cases[] = {
        {"FF FE", LE().wide(u"H\u00E9\u4E2D").bytes, u"H\u00E9\u4E2D"},
        {"FE FF", LE().wide(u"H\u00E9\u4E2D", true).bytes, u"H\u00E9\u4E2D"},
        {"FF FE, Latin", LE().wide(u"H\u00E9").bytes, u"H\u00E9"},
        {"plain 8-bit", LE().text("H\xE9").bytes, u"H\u00E9"},
        {"empty FF FE", LE().wide(u"").bytes, u""},
        {"empty 8-bit", LE().text("").bytes, u""},
    };
    for (const Case& c : cases) {
        // The word after the text is a sentinel: it reads back as A5A5A5A5 only if the load
        // stopped exactly at the end of the text and its pad.
        Bytes data = LE().raw(c.stored).u32v(0xA5A5A5A5).bytes;
        Recon recon;
        recon.Init(data.data(), u32(data.size()), Recon::kLoad);
        // Starts with a text so that the empty cases prove the load replaces the old contents.
        RefWString loaded(u"old");
        recon.StreamWideString(loaded);
        EXPECT_EQ(Wide(loaded), c.text) << c.what;
        EXPECT_EQ(recon.GetPosition(), u32(c.stored.size())) << c.what;
        u32 after = 0;
        recon.StreamWords(&after, 1);
        EXPECT_EQ(after, 0xA5A5A5A5u) << c.what;
        EXPECT_EQ(recon.GetError(), 0) << c.what;

        // Init again puts the stream back at the start of the same bytes, now for the fixed-buffer
        // loader.
        recon.Init(data.data(), u32(data.size()), Recon::kLoad);
        char16_t buffer[8];
        FixedWString fixed(buffer, 8);
        recon.StreamWideStringBuffer(fixed);
        EXPECT_EQ(std::u16string(fixed.CStr()), c.text) << c.what;
        EXPECT_EQ(recon.GetPosition(), u32(c.stored.size())) << c.what;
    }
}

// A fixed buffer keeps what fits, and the stream still passes the whole stored text to the next field.
TEST_F(ReconStringsTest, AStoredTextLongerThanItsBufferIsCutButPassedWhole)
{
    // The narrow text takes 10 characters, a zero and a pad, so the first word is at offset 12.
    // The wide text starts at 16 and takes 2 + 20 + 2 bytes, which puts the second word at 40.
    Bytes data = LE().text("abcdefghij").u32v(0x01020304).wide(u"klmnopqrst").u32v(0x05060708).bytes;
    Recon recon;
    recon.Init(data.data(), u32(data.size()), Recon::kLoad);
    // Room for three characters and the zero; the wide buffer of five units likewise keeps four.
    char narrow[4];
    FixedString shortNarrow(narrow, sizeof narrow);
    recon.StreamStringBuffer(shortNarrow);
    u32 first = 0;
    recon.StreamWords(&first, 1);
    char16_t wide[5];
    FixedWString shortWide(wide, 5);
    recon.StreamWideStringBuffer(shortWide);
    u32 second = 0;
    recon.StreamWords(&second, 1);

    EXPECT_STREQ(shortNarrow.CStr(), "abc");
    EXPECT_EQ(first, 0x01020304u);
    EXPECT_EQ(std::u16string(shortWide.CStr()), u"klmn");
    EXPECT_EQ(second, 0x05060708u);
    EXPECT_EQ(recon.GetError(), 0);
}

TEST_F(ReconStringsTest, TextsRoundTripPackedAndUnpacked)
{
    for (bool packed : {false, true}) {
        RefString ref("first text");
        RefWString wide(u"\u00C9t\u00E9");
        char fixedBuffer[32];
        FixedString fixed(fixedBuffer, sizeof fixedBuffer);
        fixed.Assign("odd");
        char16_t fixedWideBuffer[16];
        FixedWString fixedWide(fixedWideBuffer, 16);
        fixedWide.Assign(u"w");
        u8 bits = 3;
        // The load below must call the same stream methods in the same order, because the stream
        // carries no field names or types to check against.
        auto stream = [&](Recon& r) {
            r.StreamBytes(&bits, 1);   // three bits of a byte before every text
            r.StreamString(ref);
            r.StreamBytes(&bits, 1);
            r.StreamWideString(wide);
            r.StreamBytes(&bits, 1);
            r.StreamStringBuffer(fixed);
            r.StreamBytes(&bits, 1);
            r.StreamWideStringBuffer(fixedWide);
            r.StreamBytes(&bits, 1);
        };
        // The measured size is compared with where the load ends, so measure, save and load must
        // all agree on the length, packed or not.
        u32 measured = 0;
        Bytes saved = Save(stream, packed, &measured);

        RefString refIn;
        RefWString wideIn;
        char fixedIn[32];
        FixedString fixedLoaded(fixedIn, sizeof fixedIn);
        char16_t fixedWideIn[16];
        FixedWString fixedWideLoaded(fixedWideIn, 16);
        u8 b[5] = {};
        Recon recon;
        recon.Init(saved.data(), u32(saved.size()), Recon::kLoad);
        if (packed)
            recon.EnablePacking();
        recon.StreamBytes(&b[0], 1);
        recon.StreamString(refIn);
        recon.StreamBytes(&b[1], 1);
        recon.StreamWideString(wideIn);
        recon.StreamBytes(&b[2], 1);
        recon.StreamStringBuffer(fixedLoaded);
        recon.StreamBytes(&b[3], 1);
        recon.StreamWideStringBuffer(fixedWideLoaded);
        recon.StreamBytes(&b[4], 1);
        EXPECT_STREQ(refIn.CStr(), "first text") << packed;
        EXPECT_EQ(Wide(wideIn), u"\u00C9t\u00E9") << packed;
        EXPECT_STREQ(fixedLoaded.CStr(), "odd") << packed;
        EXPECT_EQ(std::u16string(fixedWideLoaded.CStr()), u"w") << packed;
        // Each small value sits next to a text, so a text that took too many or too few bits would
        // spoil the value after it.
        for (u8 v : b)
            EXPECT_EQ(v, 3) << packed;
        EXPECT_EQ(recon.GetPosition(), measured);
        EXPECT_EQ(recon.GetError(), 0);
    }
}

TEST_F(ReconStringsTest, ATextWithoutItsEndStopsAtTheBuffer)
{
    struct Case {
        const char* what;
        Bytes       data;
        bool        wide;
    };
    // In the FF FE case 00 61 is a whole unit and the last 00 only half of one; the load keeps the
    // "a" and drops the half. In the FE FF case the low byte comes first, so 61 00 is the same
    // letter.
    const Case cases[] = {
        {"narrow without its zero", {'a', 'b', 'c'}, false},
        {"FF FE without its zero unit", {0xFF, 0xFE, 0x00, 'a', 0x00}, true},
        {"FE FF without its zero unit", {0xFE, 0xFF, 'a', 0x00}, true},
        {"nothing left", {}, false},
    };
    for (const Case& c : cases) {
        // Init takes a pointer it could write through, so each case streams from its own copy.
        Bytes data = c.data;
        Recon recon;
        recon.Init(data.data(), u32(data.size()), Recon::kLoad);
        if (c.wide) {
            RefWString text;
            recon.StreamWideString(text);
            EXPECT_EQ(Wide(text), u"a") << c.what;
        } else {
            RefString text;
            recon.StreamString(text);
            EXPECT_EQ(std::string(text.CStr()), std::string(data.begin(), data.end())) << c.what;
        }
        EXPECT_EQ(recon.GetError(), kReconErrorShort) << c.what;
        // The 9 must become 0: after a short read, later reads answer zero instead of leaving the
        // caller's old value.
        u32 after = 9;
        recon.StreamWords(&after, 1);
        EXPECT_EQ(after, 0u) << c.what;
    }
}

TEST_F(ReconStringsTest, ASaveThatDoesNotFitWritesNoPartOfTheText)
{
    // The stream is told of 4 of the 8 bytes, so the other 4 show any write past its end.
    Bytes memory(8, 0xCC);
    Recon recon;
    recon.Init(memory.data(), 4, Recon::kSave);
    // Needs 5 bytes with its zero, so even the four letters that would fit must not be written.
    RefString text("abcd");
    recon.StreamString(text);
    RefWString wide(u"ab");
    recon.StreamWideString(wide);
    EXPECT_EQ(recon.GetError(), kReconErrorShort);
    EXPECT_EQ(memory, Bytes(8, 0xCC));
}

} // namespace reconstrings_test
