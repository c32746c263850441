// Relocation of a whole movie: every pointer becomes an address, the host hands out its handles, labels
// name their frames; the link pass resolves imports and character indices; unrelocation gives back the
// stored file with only the release differences the format names.
#include "movie/JotRelocate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Jot.h"
#include "JotNativeHash.h"
#include "JotMemoryPool.h"
#include "JotPrimitive.h"
#include "JotValue.h"
#include "movie/JotMovieCheck.h"
#include "jot_sample_movies.h"
#include "jot_test_host.h"
#include "sdk_memory.h"

namespace jotrelocate_test {

using namespace jotmovie;

u32 Get32(const u8* b, u32 at) { return u32(b[at]) << 24 | u32(b[at + 1]) << 16 | u32(b[at + 2]) << 8 | b[at + 3]; }
void Put32(u8* b, u32 at, u32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + u32(i)] = u8(v >> (24 - 8 * i));
}

// What the host was asked, in order.
struct HostCalls {
    std::vector<std::string> calls;
};
HostCalls& Calls()
{
    static HostCalls calls;
    return calls;
}

u32 Geometry(u32 movie, int character)
{
    Calls().calls.push_back("geometry " + std::to_string(movie) + " " + std::to_string(character));
    return 0x600 + u32(character);
}
u32 Sound(u32 movie, int character, const char* name)
{
    Calls().calls.push_back("sound " + std::to_string(movie) + " " + std::to_string(character) + " " +
                            (name ? name : "(none)"));
    return 0x700 + u32(character);
}
u32 Bitmap(u32 movie, int character)
{
    Calls().calls.push_back("bitmap " + std::to_string(movie) + " " + std::to_string(character));
    return 0x800 + u32(character);
}
void LinkBitmap(u32 movie, int character, u32 texture)
{
    Calls().calls.push_back("link " + std::to_string(movie) + " " + std::to_string(character) + " " +
                            std::to_string(texture));
}
void ReleaseGeometry(u32 g) { Calls().calls.push_back("release geometry " + std::to_string(g)); }
void ReleaseSound(u32 s) { Calls().calls.push_back("release sound " + std::to_string(s)); }
void ReleaseBitmap(u32 t) { Calls().calls.push_back("release bitmap " + std::to_string(t)); }

class Relocation : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        Calls().calls.clear();
        gJotCallbacks.GetShapeGeometry = Geometry;
        gJotCallbacks.ResolveSound = Sound;
        gJotCallbacks.LoadBitmap = Bitmap;
        gJotCallbacks.LinkBitmap = LinkBitmap;
        gJotCallbacks.ReleaseShapeGeometry = ReleaseGeometry;
        gJotCallbacks.ReleaseSound = ReleaseSound;
        gJotCallbacks.ReleaseBitmap = ReleaseBitmap;
    }
};

// A movie's files with the image in console memory, as the host hands them over.
struct Loaded {
    explicit Loaded(const Movie& movie) : files(WriteMovie(movie))
    {
        image = static_cast<u8*>(JotAlloc(Size()));
        std::memcpy(image, files.image.data(), Size());
        items.base = files.constFile.data();
        items.size = u32(files.constFile.size());
        items.itemTable = files.at.itemTable;
    }
    ~Loaded() { JotFree(image); }
    u32  Size() const { return u32(files.image.size()); }
    u32  Address(u32 offset) const { return ToAddr32(image) + offset; }
    u32  Word(u32 at) const { return Get32(image, at); }
    bool Check() const
    {
        std::vector<u8> scratch(JotMovieCheckScratchBytes(Size()));
        return JotCheckMovie(image, Size(), files.constFile.data(), u32(files.constFile.size()), scratch.data(),
                             nullptr);
    }
    void Relocate(u32 handle) { JotRelocateMovie(image, Size(), files.at.movieRecord, items, handle); }
    void Unrelocate() { JotUnrelocateMovie(image, Size(), files.at.movieRecord); }
    const u8* Record() const { return image + files.at.movieRecord; }

    MovieFiles    files;
    u8*           image = nullptr;
    JotConstItems items;
};

// The stored image as unrelocation gives it back: every stream once through the stream fix-up (item arrays
// renumbered in walk order, function records marked), every record's movie word the release marker, the
// handle words of shapes, sounds and bitmaps their character index.
std::vector<u8> Released(const Loaded& movie, const Movie& description)
{
    u8* copy = static_cast<u8*>(JotAlloc(movie.Size()));
    std::memcpy(copy, movie.files.image.data(), movie.Size());
    u32 counter = 0;
    for (u32 stream : movie.files.at.streams)
        JotRelocateStream(copy, movie.Size(), stream, movie.items, &counter);
    counter = 0;
    for (u32 stream : movie.files.at.streams)
        JotUnrelocateStream(copy, movie.Size(), stream, &counter);
    std::vector<u8> expected(copy, copy + movie.Size());
    JotFree(copy);
    for (size_t i = 0; i < movie.files.at.characters.size(); ++i) {
        const u32 record = movie.files.at.characters[i];
        if (!record)
            continue;
        Put32(expected.data(), record + 4, kJotReleasedMovieMarker);
        const u32 type = i == 0 ? 9 : description.characters[i - 1].type;
        if (type == 1)
            Put32(expected.data(), record + 0x18, u32(i));
        if (type == 6 || type == 7)
            Put32(expected.data(), record + 0x08, u32(i));
    }
    return expected;
}

TEST_F(Relocation, PointersBecomeAddressesAndTheHostGivesItsHandles)
{
    const Movie description = EveryConstructMovie();
    Loaded movie(description);
    ASSERT_TRUE(movie.Check());
    movie.Relocate(42);
    const Written& at = movie.files.at;
    const u32 record = at.movieRecord;
    EXPECT_EQ(movie.Word(record + 0x18), movie.Address(at.characterTable));
    for (size_t i = 0; i < at.characters.size(); ++i) {
        SCOPED_TRACE(i);
        const u32 table = movie.Word(at.characterTable + 4 * u32(i));
        EXPECT_EQ(table, at.characters[i] ? movie.Address(at.characters[i]) : 0u);
        if (at.characters[i]) {
            EXPECT_EQ(movie.Word(at.characters[i] + 4), movie.Address(record));
        }
    }
    // Shape 2, sound 9 and bitmap 10 hold what the host answered; the sound went with no export name.
    EXPECT_EQ(movie.Word(at.characters[2] + 0x18), 0x602u);
    EXPECT_EQ(movie.Word(at.characters[9] + 0x08), 0x709u);
    EXPECT_EQ(movie.Word(at.characters[10] + 0x08), 0x80Au);
    EXPECT_EQ(Calls().calls, (std::vector<std::string>{"geometry 42 2", "sound 42 9 (none)", "bitmap 42 10"}));
    // The edit text's strings are addresses of their text.
    const char* initial = static_cast<const char*>(FromAddr32(movie.Word(at.characters[3] + 0x34)));
    EXPECT_STREQ(initial, "Name");
    // The movie's labels name their frames.
    const u32 labels = movie.Word(record + 0x10);
    ASSERT_NE(labels, 0u);
    JotNativeHash* hash = static_cast<JotNativeHash*>(FromAddr32(labels));
    ASSERT_NE(hash->Lookup(JotNativeString("start")), nullptr);
    EXPECT_EQ(hash->Lookup(JotNativeString("start"))->toInteger(), 0);
    EXPECT_EQ(hash->Lookup(JotNativeString("end"))->toInteger(), 1);
    // Every constant reference of every stream was numbered.
    EXPECT_GT(movie.Word(record + 0x38), 0u);
    movie.Unrelocate();
}

TEST_F(Relocation, ASoundTakesTheLastExportNamingItAndALabelItsLastFrame)
{
    Movie description;
    Character sound;
    sound.type = 6;
    description.characters = {sound, sound};
    description.exports = {{"first", 1}, {"other", 2}, {"second", 1}};
    description.frames = {{Label("loop")}, {Label("loop")}, {Label("done")}};
    Loaded movie(description);
    ASSERT_TRUE(movie.Check());
    gJotTempList->Flush();
    const u32 blocks = gJotGeneralPool->LiveBlocks();
    movie.Relocate(7);
    EXPECT_EQ(Calls().calls, (std::vector<std::string>{"sound 7 1 second", "sound 7 2 other"}));
    JotNativeHash* hash = static_cast<JotNativeHash*>(FromAddr32(movie.Word(movie.files.at.movieRecord + 0x10)));
    EXPECT_EQ(hash->Lookup(JotNativeString("loop"))->toInteger(), 1);
    EXPECT_EQ(hash->Lookup(JotNativeString("done"))->toInteger(), 2);
    movie.Unrelocate();
    EXPECT_EQ(movie.Word(movie.files.at.movieRecord + 0x10), 0u);
    // The frame numbers went with the hash.
    gJotTempList->Flush();
    JotPrimitive::FlushFreeLists();
    EXPECT_EQ(gJotGeneralPool->LiveBlocks(), blocks);
}

TEST_F(Relocation, LinkingResolvesImportsAndIndicesAndUnrelocationUndoesIt)
{
    Movie exporterDescription;
    Character shape;
    shape.type = 1;
    exporterDescription.characters = {shape, shape};
    exporterDescription.exports = {{"other", 1}, {"thing", 2}};
    Loaded exporter(exporterDescription);
    ASSERT_TRUE(exporter.Check());
    exporter.Relocate(1);

    const Movie description = EveryConstructMovie();
    Loaded movie(description);
    ASSERT_TRUE(movie.Check());
    movie.Relocate(2);
    Calls().calls.clear();
    const u8* exporterRecord = exporter.Record();
    JotLinkMovie(movie.image, movie.Size(), movie.files.at.movieRecord, 2,
                 [](u32 import, void* context) -> const u8* {
                     return import == 0 ? static_cast<const u8*>(context) : nullptr;
                 },
                 const_cast<u8*>(exporterRecord));
    const Written& at = movie.files.at;
    // The import's index 6 holds the exporter's record of "thing".
    EXPECT_EQ(movie.Word(at.characterTable + 24), exporter.Address(exporter.files.at.characters[2]));
    // The button record's character 2, the font's glyphs, the morph's shapes and the button sound 9 are
    // record addresses now.
    const u32 shapeAddress = movie.Address(at.characters[2]);
    const u32 button = at.characters[5];
    const u32 buttonRecords = movie.Word(button + 0x30) - movie.Address(0);
    EXPECT_EQ(movie.Word(buttonRecords + 4), shapeAddress);
    const u32 glyphs = movie.Word(at.characters[4] + 0x10) - movie.Address(0);
    EXPECT_EQ(movie.Word(glyphs), shapeAddress);
    EXPECT_EQ(movie.Word(glyphs + 4), shapeAddress);
    EXPECT_EQ(movie.Word(at.characters[7] + 0x08), shapeAddress);
    EXPECT_EQ(movie.Word(at.characters[7] + 0x0c), shapeAddress);
    const u32 sounds = movie.Word(button + 0x3c) - movie.Address(0);
    EXPECT_EQ(movie.Word(sounds + 8), movie.Address(at.characters[9]));
    EXPECT_EQ(movie.Word(sounds), 0u);   // zero words stay zero
    EXPECT_EQ(Calls().calls, (std::vector<std::string>{"link 2 10 2058"}));

    Calls().calls.clear();
    movie.Unrelocate();
    EXPECT_EQ(Calls().calls, (std::vector<std::string>{"release geometry 1538", "release sound 1801",
                                                       "release bitmap 2058"}));
    const std::vector<u8> expected = Released(movie, description);
    const std::vector<u8> got(movie.image, movie.image + movie.Size());
    for (u32 i = 0; i + 4 <= movie.Size(); i += 4)
        ASSERT_EQ(Get32(got.data(), i), Get32(expected.data(), i)) << "word at " << i;
    EXPECT_EQ(got, expected);
    exporter.Unrelocate();
}

TEST_F(Relocation, AnImportNoExportNamesStaysZeroAndUnrelocationLeavesItZero)
{
    // The button's fourth sound and the morph's start shape name the import at index 6, which stays
    // unresolved: they keep the index through linking and the release.
    Movie description = EveryConstructMovie();
    description.characters[4].sounds[3] = 6;
    description.characters[6].morphStart = 6;
    Loaded movie(description);
    ASSERT_TRUE(movie.Check());
    movie.Relocate(3);
    JotLinkMovie(movie.image, movie.Size(), movie.files.at.movieRecord, 3, nullptr, nullptr);
    EXPECT_EQ(movie.Word(movie.files.at.characterTable + 24), 0u);
    const u32 sounds = movie.Word(movie.files.at.characters[5] + 0x3c) - movie.Address(0);
    EXPECT_EQ(movie.Word(sounds + 0x0c), 6u);
    EXPECT_EQ(movie.Word(sounds + 0x08), movie.Address(movie.files.at.characters[9]));
    EXPECT_EQ(movie.Word(movie.files.at.characters[7] + 0x08), 6u);
    EXPECT_EQ(movie.Word(movie.files.at.characters[7] + 0x0c), movie.Address(movie.files.at.characters[2]));
    movie.Unrelocate();
    EXPECT_EQ(movie.Word(movie.files.at.characterTable + 24), 0u);
    EXPECT_EQ(std::vector<u8>(movie.image, movie.image + movie.Size()), Released(movie, description));
}

TEST_F(Relocation, ImportedButtonsFontsAndMorphsAreLinkedOnceAndANegatedExportIsReadAtItsAbsoluteValue)
{
    // The exporter: shape 1, button 2 showing it, font 3 of it, morph 4 between it and itself, bitmap 5.
    Movie exporterDescription;
    Character shape;
    shape.type = 1;
    Character button;
    button.type = 4;
    button.buttonRecords = {ButtonRecord{1, 1, {1, 0, 0, 1, 0, 0}}};
    Character font;
    font.type = 3;
    font.glyphs = {1};
    Character morph;
    morph.type = 8;
    morph.morphStart = 1;
    morph.morphEnd = 1;
    Character bitmap;
    bitmap.type = 7;
    exporterDescription.characters = {shape, button, font, morph, bitmap};
    exporterDescription.exports = {{"button", 2}, {"font", 3}, {"morph", 4}, {"bitmap", 5}};
    Loaded exporter(exporterDescription);
    ASSERT_TRUE(exporter.Check());
    exporter.Relocate(1);
    JotLinkMovie(exporter.image, exporter.Size(), exporter.files.at.movieRecord, 1, nullptr, nullptr);
    // Package start-up negates the morph's export index.
    const u32 exports = exporter.Word(exporter.files.at.movieRecord + 0x34) - exporter.Address(0);
    Put32(exporter.image, exports + 8 * 2 + 4, u32(-4));
    const std::vector<u8> linkedExporter(exporter.image, exporter.image + exporter.Size());

    // The importer's indices 1 to 4 are the four imports, at other indices than the exporter's.
    Movie importerDescription;
    importerDescription.characters = {Character{}, Character{}, Character{}, Character{}};
    importerDescription.imports = {{"lib", "morph", 1}, {"lib", "button", 2}, {"lib", "font", 3},
                                   {"lib", "bitmap", 4}};
    Loaded importer(importerDescription);
    ASSERT_TRUE(importer.Check());
    importer.Relocate(2);
    Calls().calls.clear();
    JotLinkMovie(importer.image, importer.Size(), importer.files.at.movieRecord, 2,
                 [](u32, void* context) -> const u8* { return static_cast<const u8*>(context); },
                 const_cast<u8*>(exporter.Record()));
    const Written& at = exporter.files.at;
    const u32 table = importer.files.at.characterTable;
    EXPECT_EQ(importer.Word(table + 4), exporter.Address(at.characters[4]));
    EXPECT_EQ(importer.Word(table + 8), exporter.Address(at.characters[2]));
    EXPECT_EQ(importer.Word(table + 12), exporter.Address(at.characters[3]));
    EXPECT_EQ(importer.Word(table + 16), exporter.Address(at.characters[5]));
    // The exporter's records were not linked again through the importer's table.
    EXPECT_EQ(std::vector<u8>(exporter.image, exporter.image + exporter.Size()), linkedExporter);
    // Only the bitmap is announced, under the importer's index, with the exporter's texture.
    EXPECT_EQ(Calls().calls, (std::vector<std::string>{"link 2 4 2053"}));

    importer.Unrelocate();
    EXPECT_EQ(std::vector<u8>(exporter.image, exporter.image + exporter.Size()), linkedExporter);
    EXPECT_EQ(std::vector<u8>(importer.image, importer.image + importer.Size()),
              Released(importer, importerDescription));
    exporter.Unrelocate();
    // The release gives the morph's export its positive index back.
    EXPECT_EQ(exporter.Word(exports + 8 * 2 + 4), 4u);
}

}   // namespace jotrelocate_test
