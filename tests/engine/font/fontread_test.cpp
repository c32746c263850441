// Reading fonts: the FONT payload with its size graphs, the headerless layout, class versions, the payload
// bound, corrupt input, and the records written and read back.
#include "font_test_support.h"

#include <algorithm>
#include <vector>

#include "io/e_storable.h"

namespace fonttest {
namespace fontread_test {

// Checks that fonts come out of stored bytes with the right sizes, glyphs, pages, metrics and pair
// spacings, and that damaged or mismatched input leaves a usable or empty font. The sample
// builders here feed the support header's writers, the bytes go through a font, the fonts set or a
// bare stream, and the Expect helpers compare the result with the same samples. Later tests build
// object graphs by hand to control references and object order, and write records out to read them
// back. Class records and the fonts set's reader are global, so a test that changes them has to
// put them back.
SizeSpec TwoGlyphSize(s32 pixels)
{
    SizeSpec s;
    s.pixelSize = pixels;
    s.cellHeight = pixels + 2;
    s.pixelAligned = 1;
    s.glyphs = {{'A', 3, 13, 1, 0}, {'B', 20, 27, 2, 1}};
    s.pages = {{0x51, 256, 128}, {0x52, 64, 32}};
    return s;
}

// Six different values, one of them negative, so that two metrics swapped in the stored order
// cannot pass unnoticed. The payload stores designSize before defaultSpacing, unlike the order of
// the struct.
Metrics DistinctMetrics()
{
    Metrics m;
    m.top = 11;
    m.bottom = -22;
    m.defaultSpacing = 33;
    m.lineHeight = 44;
    m.designSize = 55;
    m.missingAdvance = 66;
    return m;
}

// `buckets`: the stored table's bucket count, which the table is rebuilt with.
void ExpectTwoGlyphSize(const EFontSize* size, s32 pixels, u32 buckets = 7)
{
    // A failed ASSERT leaves only this helper, not the calling test, but it does keep the null
    // pointer from being used below.
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->pixelSize, pixels);
    EXPECT_EQ(size->cellHeight, pixels + 2);
    EXPECT_EQ(size->pixelAligned, 1);
    EXPECT_EQ(size->characters.BucketCount(), buckets);
    const EFontCharacter* a = size->FindCharacter('A');
    const EFontCharacter* b = size->FindCharacter('B');
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->left, 3u);
    EXPECT_EQ(a->right, 13u);
    EXPECT_EQ(a->row, 1u);
    EXPECT_EQ(a->page, 0u);
    EXPECT_EQ(b->left, 20u);
    EXPECT_EQ(b->right, 27u);
    EXPECT_EQ(b->row, 2u);
    EXPECT_EQ(b->page, 1u);
    // 'C' was never stored, so the lookup has to miss rather than return a neighbour from the same
    // bucket.
    EXPECT_EQ(size->FindCharacter('C'), nullptr);
    ASSERT_EQ(size->PageCount(), 2u);
    EXPECT_EQ(size->GetPage(0)->shaderId, 0x51u);
    EXPECT_EQ(size->GetPage(0)->width, 256u);
    EXPECT_EQ(size->GetPage(0)->height, 128u);
    EXPECT_EQ(size->GetPage(1)->shaderId, 0x52u);
    EXPECT_EQ(size->GetPage(0)->shader, nullptr) << "shaders load when the font is prepared";
}

void ExpectDistinctMetrics(const EFontData& data)
{
    EXPECT_EQ(data.top, 11);
    EXPECT_EQ(data.bottom, -22);
    EXPECT_EQ(data.defaultSpacing, 33);
    EXPECT_EQ(data.lineHeight, 44);
    EXPECT_EQ(data.designSize, 55);
    EXPECT_EQ(data.missingAdvance, 66);
}

// Walks index steps from the head of the list. An index at or past the end gives null, which
// ExpectTwoGlyphSize checks first.
EFontSize* SizeAt(const EFontData& data, u32 index)
{
    const EListNode* node = data.sizes.head;
    for (u32 i = 0; node && i < index; ++i)
        node = node->next;
    return node ? reinterpret_cast<EFontSize*>(node->value) : nullptr;
}

Bytes TwoSizePayload()
{
    // The two pairs hold the same letters in opposite order and have different spacings. The key
    // is first << 16 | second, so 'A','B' is 0x00410042 and 'B','A' is 0x00420041.
    return FontPayload({SizeGraph(TwoGlyphSize(12)), SizeGraph(TwoGlyphSize(20))}, DistinctMetrics(),
                       {{PairKey('A', 'B'), -3}, {PairKey('B', 'A'), 4}});
}

TEST_F(FontTest, AFontFileGivesItsSizesMetricsAndPairsAndStartsAtTheFirstSize)
{
    Bytes payload = TwoSizePayload();
    ByteStream stream(FontFile(payload));
    // The length passed covers the header as well as the payload, since ReadPayload reads the
    // header itself.
    EXPECT_TRUE(font->ReadPayload(stream, u32(stream.GetSize())));

    const EFontData& data = font->GetData();
    ASSERT_EQ(data.SizeCount(), 2u);
    ExpectTwoGlyphSize(SizeAt(data, 0), 12);
    ExpectTwoGlyphSize(SizeAt(data, 1), 20);
    ExpectDistinctMetrics(data);
    s32 spacing = 0;
    EXPECT_TRUE(data.FindPairSpacing('A', 'B', spacing));
    EXPECT_EQ(spacing, -3);
    EXPECT_TRUE(data.FindPairSpacing('B', 'A', spacing));
    EXPECT_EQ(spacing, 4);
    EXPECT_FALSE(data.FindPairSpacing('A', 'A', spacing));
    // 11 is the bucket count FontPayload writes for the pair table, and the table is rebuilt with
    // it.
    EXPECT_EQ(data.pairs.BucketCount(), 11u);

    EXPECT_EQ(font->GetCurrentSize(), SizeAt(data, 0));
    // Reading selects the first size and also requests its own pixel size, 12.
    EXPECT_EQ(font->GetRequestedSize(), 12.0f);
    // The font reports the payload's length without the header, while the stream below has been
    // read to the very end.
    EXPECT_EQ(font->GetSize(), payload.size());
    EXPECT_EQ(stream.Tell(), stream.GetSize());
}

TEST_F(FontTest, AFileWithoutTheHeaderHoldsANameBeforeTheSameData)
{
    ByteStream stream(Concat({BE().text("Sans 12").bytes, TwoSizePayload()}));
    // ReadFromFile is given both layouts in these tests: files with the header elsewhere, and here
    // one that starts with the name.
    font->ReadFromFile(stream);
    const EFontData& data = font->GetData();
    ASSERT_EQ(data.SizeCount(), 2u);
    ExpectTwoGlyphSize(SizeAt(data, 0), 12);
    ExpectTwoGlyphSize(SizeAt(data, 1), 20);
    ExpectDistinctMetrics(data);
    EXPECT_EQ(font->GetCurrentSize(), SizeAt(data, 0));
}

TEST_F(FontTest, AnotherClassVersionLeavesTheRecordEmpty)
{
    // A size stored under version 1 stays in the list, empty; the next size's graph reads as usual.
    {
        // A separate font, so that the fixture's own one is still untouched for the second half.
        ERFont* other = new ERFont();
        // For version 1, SizeGraph leaves out the size's fields but still writes the closing byte,
        // the pages and the glyphs. The reader must get past them to find the next graph in the
        // right place.
        ByteStream stream(FontFile(FontPayload({SizeGraph(TwoGlyphSize(12), 1), SizeGraph(TwoGlyphSize(20))},
                                               DistinctMetrics())));
        other->ReadFromFile(stream);
        const EFontData& data = other->GetData();
        ASSERT_EQ(data.SizeCount(), 2u);
        const EFontSize* empty = SizeAt(data, 0);
        EXPECT_EQ(empty->pixelSize, 0);
        EXPECT_EQ(empty->characters.Count(), 0u);
        EXPECT_EQ(empty->PageCount(), 0u);
        ExpectTwoGlyphSize(SizeAt(data, 1), 20);
        ExpectDistinctMetrics(data);
        other->Release();
    }
    // Font data stored under version 1: nothing is read and no size is current.
    ByteStream stream(FontFile(FontPayload({SizeGraph(TwoGlyphSize(12))}, DistinctMetrics(), {}, 1)));
    // The bytes of a complete font follow the version, yet none of them may be used: with another
    // version their layout is unknown.
    EXPECT_FALSE(font->ReadPayload(stream, u32(stream.GetSize())));
    EXPECT_EQ(font->GetData().SizeCount(), 0u);
    EXPECT_EQ(font->GetData().top, 0);
    EXPECT_EQ(font->GetCurrentSize(), nullptr);
    // -1 is the requested size of a font that has no current size.
    EXPECT_EQ(font->GetRequestedSize(), -1.0f);
}

TEST_F(FontTest, NothingIsReadPastThePayload)
{
    // The header's payload ends before the pair table's one entry; the bytes after it in the archive
    // would complete the entry but belong to the next resource.
    Bytes payload = FontPayload({SizeGraph(TwoGlyphSize(12))}, DistinctMetrics(), {{PairKey('A', 'B'), 5}});
    // Only the size in the header is 4 short; the file still holds the whole payload. An entry is
    // a 4-byte key and a 4-byte spacing, so the payload ends between the two.
    Bytes file = FontFile(payload, u32(payload.size() - 4));
    Bytes next = BE().u32v(0x77777777u).u32v(0x88888888u).bytes;
    ByteStream stream(Concat({file, next}));
    // The length passed here covers the full file, so the header's smaller size has to be the
    // limit that stops the read.
    font->ReadPayload(stream, u32(file.size()));
    // The metrics are stored before the pair table, so the cut does not touch them.
    ExpectDistinctMetrics(font->GetData());
    EXPECT_EQ(font->GetData().pairs.Count(), 0u) << "an entry cut by the payload's end is not a table";
    EXPECT_LE(stream.Tell(), file.size());

    // The same through the fonts set's reader, which bounds the read by the archive entry's size.
    ByteStream archive(Concat({file, next}));
    EResource* made = gFontSet.Create(&archive, u32(file.size()), 0x1234);
    ERFont* read = EStorableCast<ERFont>(made);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetId(), 0x1234u);
    EXPECT_EQ(read->GetData().SizeCount(), 1u);
    EXPECT_EQ(read->GetData().pairs.Count(), 0u);
    read->Release();
}

TEST_F(FontTest, ShortOrDamagedFilesReadWithoutHarm)
{
    const Bytes file = FontFile(TwoSizePayload());
    // Starts with an empty file and ends one byte short of the whole one, so the data breaks off
    // once at each offset.
    for (size_t cut = 0; cut < file.size(); ++cut) {
        ERFont* other = new ERFont();
        ByteStream stream(Bytes(file.begin(), file.begin() + cut));
        other->ReadFromFile(stream);
        EXPECT_LE(other->GetData().SizeCount(), 2u);
        other->Release();
    }
    for (size_t at = 0; at < file.size(); ++at) {
        // Where the file already holds the value, the copy is undamaged and simply reads as a good
        // font.
        for (u8 value : {u8(0x00), u8(0xFF), u8(0x03)}) {
            Bytes damaged = file;
            damaged[at] = value;
            ERFont* other = new ERFont();
            ByteStream stream(damaged);
            other->ReadFromFile(stream);
            // Whatever was read is usable: every page index of a glyph names a page or is skipped.
            for (const EListNode* n = other->GetData().sizes.head; n; n = n->next) {
                const EFontSize* size = reinterpret_cast<const EFontSize*>(n->value);
                // List and table nodes hold plain values that are cast to a class. An object of
                // another class would be used through the wrong layout, so the exact class is
                // checked.
                EXPECT_TRUE(EStorable::IsExactly(size, &EFontSize::sClassRecord));
                for (const EHashNode* c = size->characters.First(); c; c = c->next)
                    EXPECT_TRUE(EStorable::IsExactly(reinterpret_cast<EStorable*>(c->value),
                                                     &EFontCharacter::sClassRecord));
            }
            other->Release();
        }
    }
}

TEST_F(FontTest, SharedGlyphsAreKeptOnceAndReferencesOfTheWrongClassAreDropped)
{
    // Objects: 0 the size, 1 a page, 2 a glyph. 'A' and 'B' share the glyph, 'C' refers to the size
    // itself; the page list holds the page and then the glyph.
    BE g;
    g.u32v(3);
    g.u32v(EStorable::sClassRecord.id).u16v(0).u32v(0);
    g.u32v(EFontSize::sClassRecord.id).u16v(0).u32v(1);
    g.u32v(EFontPage::sClassRecord.id).u16v(0).u32v(1);
    g.u32v(EFontCharacter::sClassRecord.id).u16v(0).u32v(1);
    g.u32v(16).u32v(16).u32v(1);
    // 5 buckets and 3 entries. A reference is the object's index plus one: 3 means object 2, the
    // glyph, and 1 means object 0, the size.
    g.u32v(5).u32v(3).u32v('A').u32v(3).u32v('B').u32v(3).u32v('C').u32v(1);
    // Two page references: 2 is object 1, the page, and 3 is object 2, the glyph, which does not
    // belong in this list.
    g.u32v(2).u32v(2).u32v(3);
    g.u8v(0xB7);
    g.u32v(0x51).u32v(64).u32v(64).u8v(0xB7);
    g.u32v(1).u32v(9).u16v(0).u16v(0).u8v(0xB7);
    // The root is a plain index, without the plus one that references carry.
    g.u32v(0);
    ByteStream stream(FontFile(FontPayload({g.bytes}, Metrics())));
    font->ReadFromFile(stream);

    const EFontSize* size = font->GetCurrentSize();
    ASSERT_NE(size, nullptr);
    ASSERT_NE(size->FindCharacter('A'), nullptr);
    EXPECT_EQ(size->FindCharacter('A'), size->FindCharacter('B'));
    EXPECT_EQ(size->FindCharacter('C'), nullptr);
    // A page of the wrong class leaves a null entry instead of closing the gap, because glyphs
    // name their pages by position. Removing it would shift the pages behind it.
    ASSERT_EQ(size->PageCount(), 2u) << "the glyph's page indexes keep their meaning";
    EXPECT_NE(size->GetPage(0), nullptr);
    EXPECT_EQ(size->GetPage(1), nullptr);
    // Releasing the font deletes the shared glyph once (the sanitizer build checks).
}

// Glyphs and pages made by graph reads while alive: the class records make counted ones for the test's
// length.
template <class Record> class Counted : public Record {
public:
    // A static member of a template exists once for each Record, so glyphs and pages are counted
    // separately.
    static inline int sLive = 0;
    Counted() { ++sLive; }
    // Overrides the virtual destructor, so an object deleted through a base pointer is counted
    // down too.
    ~Counted() override { --sLive; }
};

// Swaps the create functions of the glyph and page class records for ones that make counted
// objects, and restores them in its destructor. As a local object it also does so when a failed
// ASSERT returns early, so later tests get the plain classes back.
class CountedGlyphsAndPages {
public:
    CountedGlyphsAndPages()
        : mGlyphCreate(EFontCharacter::sClassRecord.create), mPageCreate(EFontPage::sClassRecord.create)
    {
        EFontCharacter::sClassRecord.create = [] { return static_cast<EStorable*>(new Counted<EFontCharacter>()); };
        EFontPage::sClassRecord.create = [] { return static_cast<EStorable*>(new Counted<EFontPage>()); };
        // Zeroed on construction, so a new instance in the next loop pass starts from nothing.
        Counted<EFontCharacter>::sLive = 0;
        Counted<EFontPage>::sLive = 0;
    }
    ~CountedGlyphsAndPages()
    {
        EFontCharacter::sClassRecord.create = mGlyphCreate;
        EFontPage::sClassRecord.create = mPageCreate;
    }
    // The destructor of a copy would restore the old create functions while the original is still
    // in use.
    CountedGlyphsAndPages(const CountedGlyphsAndPages&) = delete;
    CountedGlyphsAndPages& operator=(const CountedGlyphsAndPages&) = delete;

private:
    EStorable* (*mGlyphCreate)();
    EStorable* (*mPageCreate)();
};

enum class Record { Data, Size, Glyph, Page };

// One graph of a font data record whose size list refers to a size, that size's glyph 'A' and its page
// (the glyph and page are not sizes and are dropped from the list), the objects in the order given; the
// root is the data.
Bytes DataHoldingItsSizesGlyphAndPage(const std::vector<Record>& order)
{
    // Gives the position in the order plus one. With Size, Glyph, Page, Data the glyph is 2 and
    // the data 4. A record that is absent would yield a number past the last object, so an order
    // has to name all four.
    auto ref = [&](Record r) { return u32(std::find(order.begin(), order.end(), r) - order.begin()) + 1; };
    BE g;
    g.u32v(u32(order.size()));
    g.u32v(EStorable::sClassRecord.id).u16v(0).u32v(0);
    // Each object gets a group of its own with a count of 1. Objects are numbered in group order,
    // so the bodies below must follow the same order.
    for (Record r : order) {
        const EClassRecord* record = r == Record::Data   ? &EFontData::sClassRecord
                                   : r == Record::Size   ? &EFontSize::sClassRecord
                                   : r == Record::Glyph  ? &EFontCharacter::sClassRecord
                                                         : &EFontPage::sClassRecord;
        g.u32v(record->id).u16v(0).u32v(1);
    }
    for (Record r : order) {
        switch (r) {
        case Record::Data:
            // Three references in the size list, but only the first names a size. The other two
            // are the ones that have to be dropped.
            g.u32v(3).u32v(ref(Record::Size)).u32v(ref(Record::Glyph)).u32v(ref(Record::Page));
            g.u32v(24).u32v(u32(-8)).u32v(16).u32v(2).u32v(40).u32v(6);
            // A pair table with one bucket and no entries.
            g.u32v(1).u32v(0);
            break;
        case Record::Size:
            g.u32v(16).u32v(16).u32v(1);
            g.u32v(7).u32v(1).u32v('A').u32v(ref(Record::Glyph));
            g.u32v(1).u32v(ref(Record::Page));
            break;
        case Record::Glyph:
            g.u32v(1).u32v(9).u16v(0).u16v(0);
            break;
        case Record::Page:
            g.u32v(0x51).u32v(64).u32v(32);
            break;
        }
        g.u8v(0xB7);
    }
    // The root is stored as an index without the plus one, so it is taken off again: 4 becomes 3
    // when the data comes last.
    g.u32v(ref(Record::Data) - 1);
    return g.bytes;
}

TEST_F(FontTest, AReferenceDroppedInsideAGraphLeavesTheObjectToWhatStillHoldsIt)
{
    // The data's list drops the glyph and the page, which the size holds: in whatever order the bodies
    // come, both stay alive and readable until the data (owning the size) is destroyed.
    const std::vector<std::vector<Record>> orders = {
        {Record::Size, Record::Glyph, Record::Page, Record::Data},
        {Record::Data, Record::Size, Record::Glyph, Record::Page},
        {Record::Glyph, Record::Data, Record::Page, Record::Size},
    };
    for (const std::vector<Record>& order : orders) {
        for (bool fileStream : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "data at " << (std::find(order.begin(), order.end(), Record::Data)
                                                                 - order.begin())
                                              << (fileStream ? ", file stream" : ", object-graph stream"));
            // Has to exist before the graph is read, because objects made earlier would not be
            // counted.
            CountedGlyphsAndPages counted;
            const Bytes graph = DataHoldingItsSizesGlyphAndPage(order);
            EStorable* root = nullptr;
            if (fileStream) {
                ByteStream stream(graph);
                stream.ReadObjectRef(root);
            } else {
                EMemoryReadStream stream(graph.data(), u32(graph.size()));
                stream.ReadObjectRef(root);
            }
            EFontData* data = EStorableCast<EFontData>(root);
            ASSERT_NE(data, nullptr);
            // If dropping the reference deleted the glyph, the count would be 0 here and the size
            // would hold a dangling pointer.
            EXPECT_EQ(Counted<EFontCharacter>::sLive, 1);
            EXPECT_EQ(Counted<EFontPage>::sLive, 1);
            // Unlike the page list, the size list keeps no empty entries: three references leave
            // one size.
            ASSERT_EQ(data->SizeCount(), 1u);
            const EFontSize* size = data->FirstSize();
            const EFontCharacter* a = size->FindCharacter('A');
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->right, 9u);
            ASSERT_NE(size->GetPage(0), nullptr);
            EXPECT_EQ(size->GetPage(0)->height, 32u);
            // Destroying the data takes the size with it, and the size its glyph and page. Both
            // counts at 0 show that nothing leaked.
            data->Destroy();
            EXPECT_EQ(Counted<EFontCharacter>::sLive, 0);
            EXPECT_EQ(Counted<EFontPage>::sLive, 0);
        }
    }
}

TEST_F(FontTest, WrittenRecordsReadBackTheSameFromBothKindsOfStream)
{
    EFontData data;
    SetMetrics(data, DistinctMetrics());
    // The list takes over the new size; nothing here deletes it.
    data.AddSize(MakeSize(TwoGlyphSize(12)));
    data.AddSize(MakeSize(TwoGlyphSize(20)));
    // The table holds unsigned values, so -3 goes in as its 32-bit pattern and FindPairSpacing
    // hands it back as a signed number.
    data.pairs.Insert(PairKey('A', 'B'), u32(-3), false);

    EMemoryStream memory;
    memory.WriteEmbedded(data);
    void* block = memory.ToContiguous();
    ASSERT_NE(block, nullptr);
    const u8* bytes = static_cast<const u8*>(block);
    // Copied first, since the block must be released with FreeContiguous and the two reads below
    // still need the bytes.
    Bytes written(bytes, bytes + memory.GetSize());
    EMemoryStream::FreeContiguous(block);

    for (bool fileStream : {true, false}) {
        SCOPED_TRACE(fileStream ? "file stream" : "object-graph stream");
        EFontData read;
        if (fileStream) {
            ByteStream stream(written);
            stream.ReadEmbedded(read);
        } else {
            EMemoryReadStream stream(written.data(), u32(written.size()));
            stream.ReadEmbedded(read);
        }
        ASSERT_EQ(read.SizeCount(), 2u);
        // These sizes were built in code, so their tables have kBuckets buckets, and that count is
        // what gets written instead of the 7 in the hand-made files.
        ExpectTwoGlyphSize(SizeAt(read, 0), 12, EFontSize::kBuckets);
        ExpectTwoGlyphSize(SizeAt(read, 1), 20, EFontSize::kBuckets);
        ExpectDistinctMetrics(read);
        s32 spacing = 0;
        EXPECT_TRUE(read.FindPairSpacing('A', 'B', spacing));
        EXPECT_EQ(spacing, -3);
    }
}

TEST_F(FontTest, TheFontsSetMakesFontsOnceTheReaderIsInstalled)
{
    // SetUp has installed the reader, so it must be removed to see what the set does without one:
    // Create gives null.
    gFontSet.SetReader(nullptr);
    ByteStream none(FontFile(TwoSizePayload()));
    EXPECT_EQ(gFontSet.Create(&none, u32(none.GetSize()), 7), nullptr);

    // Needed for the second half, and it also puts back the global reader for whatever runs next.
    ERFont::InstallReader();
    ByteStream stream(FontFile(TwoSizePayload()));
    ERFont* made = EStorableCast<ERFont>(gFontSet.Create(&stream, u32(stream.GetSize()), 7));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetId(), 7u);
    EXPECT_EQ(made->GetData().SizeCount(), 2u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(made) % 16, 0u) << "fonts are 16-byte aligned";
    made->Release();
}

// ---- Registration twins and reference adaptors ------------------------------------------------------------

TEST_F(FontTest, TheFourClassesRegisterAtVersionZeroAndTheirTwinsRegisterAgainWithTheVersionGiven)
{
    // Pairs a class record with the function that registers it again under a given version, and
    // with the name it should carry.
    struct Case {
        EClassRecord* record;
        EClassRecord* (*twin)(u16);
        const char*   name;
    };
    const Case cases[] = {
        {&EFontCharacter::sClassRecord, &EFontCharacter::CreateClassRecord, "EFontCharacter"},
        {&EFontPage::sClassRecord, &EFontPage::CreateClassRecord, "EFontPage"},
        {&EFontSize::sClassRecord, &EFontSize::CreateClassRecord, "EFontSize"},
        {&EFontData::sClassRecord, &EFontData::CreateClassRecord, "EFontData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.record->name, c.name);
        EXPECT_EQ(c.record->version, 0);
        EXPECT_EQ(c.record->parent, &EStorable::sClassRecord);
        EXPECT_EQ(EClassRecord::FindById(c.record->id), c.record);
        // Registering again must update the existing record rather than make a second one, or
        // pointers to sClassRecord and the lookup by id would disagree.
        EXPECT_EQ(c.twin(3), c.record) << "the same record";
        EXPECT_EQ(c.record->version, 3);
        EXPECT_EQ(EClassRecord::FindById(c.record->id), c.record);
        EStorable* made = c.record->create();
        ASSERT_NE(made, nullptr);
        // An object made through the record has to report that same record, which is what ties its
        // stored class id to its type.
        EXPECT_EQ(made->GetClassRecord(), c.record);
        made->Destroy();
        // Back to version 0. The graphs in the other tests are stored under version 0 and would
        // read as empty records if 3 stayed in force.
        c.twin(0);
        EXPECT_EQ(c.record->version, 0);
    }
}

TEST_F(FontTest, AReferenceWrittenByItsAdaptorReadsBackFromBothKindsOfStreamAsItsOwnClassOnly)
{
    EFontCharacter glyph;
    glyph.left = 7;
    glyph.right = 19;
    glyph.row = 3;
    glyph.page = 1;
    EMemoryStream memory;
    EFontCharacter::WriteRef(memory, &glyph);
    // A null reference follows the glyph in the same bytes, so the reads below also show that the
    // first one stops exactly where the second begins.
    EFontCharacter::WriteRef(memory, nullptr);
    void* block = memory.ToContiguous();
    ASSERT_NE(block, nullptr);
    const u8* bytes = static_cast<const u8*>(block);
    const Bytes written(bytes, bytes + memory.GetSize());
    EMemoryStream::FreeContiguous(block);

    for (bool fileStream : {true, false}) {
        SCOPED_TRACE(fileStream ? "file stream" : "object-graph stream");
        // Both streams are opened over the same bytes, but a pass reads from only one of them.
        ByteStream file(written);
        EMemoryReadStream graph(written.data(), u32(written.size()));
        EFontCharacter* read = fileStream ? EFontCharacter::ReadRef(file) : EFontCharacter::ReadRef(graph);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->left, 7u);
        EXPECT_EQ(read->right, 19u);
        EXPECT_EQ(read->row, 3u);
        EXPECT_EQ(read->page, 1u);
        // Outside a larger graph the caller owns the object it gets and has to destroy it.
        read->Destroy();
        EXPECT_EQ(fileStream ? EFontCharacter::ReadRef(file) : EFontCharacter::ReadRef(graph), nullptr)
            << "the null reference";

        // The same glyph read as a page is no page: it reads as null and, outside a graph, is deleted.
        CountedGlyphsAndPages counted;
        // Fresh streams start again at the glyph, since the first pair has already moved on.
        ByteStream file2(written);
        EMemoryReadStream graph2(written.data(), u32(written.size()));
        EXPECT_EQ(fileStream ? EFontPage::ReadRef(file2) : EFontPage::ReadRef(graph2), nullptr);
        EXPECT_EQ(Counted<EFontCharacter>::sLive, 0) << "the glyph was made and deleted";
        // This read arrives at the null reference. It shows that refusing the glyph still consumed
        // its whole graph.
        EXPECT_EQ(fileStream ? EFontSize::ReadRef(file2) : EFontSize::ReadRef(graph2), nullptr);
    }
}

} // namespace fonttest

} // namespace fontread_test
