// The movie image view, the script version, the actions' operand table and the check a movie passes
// before it is relocated: a movie holding every construct passes, and each way a disc file can point
// outside itself or share what relocation writes is refused with its fault.
#include "movie/JotImage.h"
#include "movie/JotMovieCheck.h"
#include "movie/JotStreamLayout.h"

#include <gtest/gtest.h>

#include <functional>

#include "jot_movie_builder.h"
#include "jot_sample_movies.h"

namespace jotmoviecheck_test {

using namespace jotmovie;

// Reads the most significant byte first, as the files store their words, whatever the byte order
// of the test machine. `at()` throws if a test passes an offset outside the file.
u32 Get32(const Bytes& b, u32 at)
{
    return u32(b.at(at)) << 24 | u32(b.at(at + 1)) << 16 | u32(b.at(at + 2)) << 8 | u32(b.at(at + 3));
}

void Set32(Bytes& b, u32 at, u32 v)
{
    // The shifts are 24, 16, 8 and 0, so 0x12345678 is stored as 12 34 56 78.
    for (u32 i = 0; i < 4; ++i)
        b.at(at + i) = u8(v >> (24 - 8 * i));
}

// Both files copied to 4-aligned blocks of their exact sizes (plus `shift` bytes before the image).
struct Checked {
    // Holds the fault found and the offset it names, for a refused movie.
    JotMovieCheckResult result;
    bool                sound = false;
};

// Copies into vectors of words, because byte vectors promise no 4-alignment. `shift` moves the
// image alone and so misaligns it on purpose. The sum is rounded up to whole words, and one extra
// word keeps data() usable even for an empty file.
Checked Check(const MovieFiles& files, u32 shift = 0)
{
    std::vector<u32> imageWords((files.image.size() + shift + 3) / 4 + 1);
    std::vector<u32> constWords(files.constFile.size() / 4 + 1);
    u8* image = reinterpret_cast<u8*>(imageWords.data()) + shift;
    std::memcpy(image, files.image.data(), files.image.size());
    std::memcpy(constWords.data(), files.constFile.data(), files.constFile.size());
    // The scratch size depends on the image alone and is asked from the checker's own function.
    std::vector<u8> scratch(JotMovieCheckScratchBytes(u32(files.image.size())));
    Checked c;
    c.sound = JotCheckMovie(image, u32(files.image.size()), reinterpret_cast<u8*>(constWords.data()),
                            u32(files.constFile.size()), scratch.data(), &c.result);
    // The check only reads the files.
    EXPECT_EQ(std::memcmp(image, files.image.data(), files.image.size()), 0);
    EXPECT_EQ(std::memcmp(constWords.data(), files.constFile.data(), files.constFile.size()), 0);
    return c;
}

TEST(JotImageView, ReadsBigEndianWordsAndStringsOnlyInsideItsBytes)
{
    const u8 bytes[] = {0x12, 0x34, 0x56, 0x78, 'a', 'b', 0, 'c'};
    const JotImageView view(bytes, sizeof bytes);
    u32 word = 0;
    u16 half = 0;
    u8 byte = 0;
    EXPECT_TRUE(view.Read32(0, &word));
    EXPECT_EQ(word, 0x12345678u);
    // Bytes 1 to 4 are 34 56 78 and 'a', which is 0x61.
    EXPECT_TRUE(view.Read32(1, &word));   // any alignment
    EXPECT_EQ(word, 0x34567861u);
    EXPECT_TRUE(view.Read16(3, &half));
    EXPECT_EQ(half, 0x7861u);
    EXPECT_TRUE(view.Read8(7, &byte));
    EXPECT_EQ(byte, 'c');
    // Each of these three reads would pass the 8 bytes: 5 + 4 is 9, 7 + 2 is 9, and 8 + 1 is 9.
    EXPECT_FALSE(view.Read32(5, &word));
    EXPECT_FALSE(view.Read16(7, &half));
    EXPECT_FALSE(view.Read8(8, &byte));
    // In 32 bits 0xFFFFFFFE + 4 is 2, which would look like an end inside the view; the bound has
    // to be tested without that sum.
    EXPECT_FALSE(view.Read32(0xFFFFFFFEu, &word));   // no wrap of offset + 4
    u32 length = 99;
    EXPECT_TRUE(view.StringAt(4, &length));
    EXPECT_EQ(length, 2u);
    // Offset 6 is the NUL itself: an empty string is valid and has length 0. The value 2 left from
    // the call before shows that the length is really written.
    EXPECT_TRUE(view.StringAt(6, &length));
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(view.StringAt(7, &length));   // "c" has no NUL before the end
    EXPECT_FALSE(view.StringAt(8, &length));
}

TEST(JotImageView, TheScriptVersionIsTheDigitAfterAColonAtByte8)
{
    struct Case {
        u8  byte8;
        u8  byte9;
        u32 size;
        int version;
    };
    // A view of 9 bytes ends with byte 8, so the digit cannot be read and the answer falls back to
    // 6, although the array behind the view does hold it.
    const Case cases[] = {
        {':', '7', 16, 7},
        {':', '6', 16, 6},
        {':', '5', 16, 5},
        {';', '7', 16, 6},   // any other byte 8 gives 6 whatever byte 9 holds
        {0, '7', 16, 6},
        {'7', ':', 16, 6},
        {':', '7', 9, 6},    // too short to hold byte 9
        {':', '7', 8, 6},
    };
    for (const Case& c : cases) {
        u8 image[16] = {};
        image[8] = c.byte8;
        image[9] = c.byte9;
        EXPECT_EQ(JotImageScriptVersion(JotImageView(image, c.size)), c.version)
            << "bytes " << int(c.byte8) << " " << int(c.byte9) << " size " << c.size;
    }
}

TEST(JotStreamLayout, WordOperandsStartAtTheNextMultipleOf4AfterTheOpcode)
{
    struct Case {
        u32 opcodeAt;
        u32 wordsAt;
    };
    // Take the byte after the opcode and round it up to a multiple of 4: 0x41 gives 0x42 and then
    // 0x44, while 0x3F gives 0x40 with nothing to skip.
    const Case cases[] = {
        {0x41, 0x44},   // two padding bytes
        {0x43, 0x44},   // none: the words follow the opcode directly
        {0x40, 0x44},   // three padding bytes
        {0x3F, 0x40},
        {0x42, 0x44},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JotStream::WordStart(c.opcodeAt), c.wordsAt) << std::hex << c.opcodeAt;
}

TEST(JotStreamLayout, EachOpcodeHasTheOperandsOfItsRow)
{
    // `pointers` is a mask over the words, bit 0 for the first: 3 at opcode 0x83 marks both of its
    // words as addresses. The mask does not cover the list kinds: a Push (0x96) shows 0 although
    // its second word is the address of its list.
    struct Case {
        u8             opcode;
        JotOperandKind kind;
        u8             bytes;
        u8             words;
        u8             pointers;
    };
    // Besides the opcodes with operands, the rows include neighbours without any, such as 0x80,
    // 0xA8, 0xB9 and 0xFF, to catch a table that is shifted or too wide.
    const Case cases[] = {
        {0x00, JotOperandKind::kNone, 0, 0, 0},      {0x07, JotOperandKind::kNone, 0, 0, 0},
        {0x80, JotOperandKind::kNone, 0, 0, 0},      {0x81, JotOperandKind::kWords, 0, 1, 0},
        {0x83, JotOperandKind::kWords, 0, 2, 3},     {0x87, JotOperandKind::kWords, 0, 1, 0},
        {0x88, JotOperandKind::kList, 0, 2, 0},      {0x8B, JotOperandKind::kWords, 0, 1, 1},
        {0x8C, JotOperandKind::kWords, 0, 1, 1},     {0x8E, JotOperandKind::kFunction2, 0, 7, 0},
        {0x8F, JotOperandKind::kTry, 0, 5, 0},       {0x94, JotOperandKind::kWith, 0, 1, 0},
        {0x96, JotOperandKind::kList, 0, 2, 0},      {0x99, JotOperandKind::kWords, 0, 1, 0},
        {0x9B, JotOperandKind::kFunction, 0, 6, 0},  {0x9D, JotOperandKind::kWords, 0, 1, 0},
        {0x9F, JotOperandKind::kWords, 0, 1, 0},     {0xA1, JotOperandKind::kWords, 0, 1, 1},
        {0xA2, JotOperandKind::kBytes, 1, 0, 0},     {0xA3, JotOperandKind::kBytes, 2, 0, 0},
        {0xA4, JotOperandKind::kWords, 0, 1, 1},     {0xA7, JotOperandKind::kWords, 0, 1, 1},
        {0xA8, JotOperandKind::kNone, 0, 0, 0},      {0xAE, JotOperandKind::kBytes, 1, 0, 0},
        {0xB3, JotOperandKind::kBytes, 1, 0, 0},     {0xB4, JotOperandKind::kBytes, 4, 0, 0},
        {0xB5, JotOperandKind::kBytes, 1, 0, 0},     {0xB6, JotOperandKind::kBytes, 2, 0, 0},
        {0xB7, JotOperandKind::kBytes, 4, 0, 0},     {0xB8, JotOperandKind::kWords, 0, 1, 0},
        {0xB9, JotOperandKind::kNone, 0, 0, 0},      {0xFF, JotOperandKind::kNone, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const JotOperandShape s = JotOperandShapeOf(c.opcode);
        EXPECT_EQ(s.kind, c.kind) << std::hex << int(c.opcode);
        EXPECT_EQ(s.bytes, c.bytes) << std::hex << int(c.opcode);
        EXPECT_EQ(s.words, c.words) << std::hex << int(c.opcode);
        EXPECT_EQ(s.pointers, c.pointers) << std::hex << int(c.opcode);
    }
}

TEST(JotMovieCheck, AMovieHoldingEveryConstructPasses)
{
    // The same sample movie serves the damage cases below, so it must pass here before a refusal
    // there means anything.
    const MovieFiles files = WriteMovie(EveryConstructMovie());
    const Checked c = Check(files);
    EXPECT_TRUE(c.sound) << JotMovieFaultText(c.result.fault) << " at 0x" << std::hex << c.result.offset;
    EXPECT_EQ(c.result.fault, JotMovieFault::kNone);
    // The constant file leads to the movie record and to the item table.
    EXPECT_EQ(Get32(files.constFile, 0x14), files.at.movieRecord);
    EXPECT_EQ(Get32(files.constFile, 0x1c), files.at.itemTable);
    // The first word of a record is its type, and 9 is the movie itself.
    EXPECT_EQ(Get32(files.image, files.at.movieRecord), 9u);
    EXPECT_EQ(files.at.characters[6], 0u);   // the empty index: its table word is 0
    // A table word of 0 means that no record belongs to the index, so the check has to let it pass
    // instead of following it to offset 0.
    EXPECT_EQ(Get32(files.image, files.at.characterTable + 4 * 6), 0u);
}

TEST(JotMovieCheck, TheStreamsAreVisitedInTheOrderRelocationWalksThem)
{
    const MovieFiles files = WriteMovie(EveryConstructMovie());
    std::vector<u8> scratch(files.image.size());
    std::vector<u32> visited;
    // The callback captures nothing; the vector reaches it through the context pointer, which is
    // the last argument of the check.
    const JotStreamVisitor collect = [](u32 stream, void* context) {
        static_cast<std::vector<u32>*>(context)->push_back(stream);
    };
    // The result pointer may be null when the caller needs just the answer.
    EXPECT_TRUE(JotCheckMovie(files.image.data(), u32(files.image.size()), files.constFile.data(),
                              u32(files.constFile.size()), scratch.data(), nullptr, collect, &visited));
    EXPECT_EQ(visited, files.at.streams);
    EXPECT_EQ(visited.size(), 5u);   // frame actions, clip event, init actions, sprite frame, button condition
}

TEST(JotMovieCheck, AWordOperandPassesAtEveryPositionOfItsOpcode)
{
    // Zero to three one-byte actions before the Push move its opcode through all four remainders
    // of 4, so its padding takes each length from 0 to 3.
    for (u32 lead = 0; lead < 4; ++lead) {
        Movie m;
        m.items = {{7, 1, nullptr}, {1, 0, "x"}};
        Stream s(lead, Op(0x07));
        s.push_back(Push({0, 1}));
        s.push_back(OpWords(0x8C, {Text("x")}));
        m.frames = {{Actions(s)}};
        const MovieFiles files = WriteMovie(m);
        // The string operand of 0x8C behind the Push shifts along with it and has to pass in each
        // position too.
        EXPECT_TRUE(Check(files).sound) << "lead " << lead;
        // The Push's words begin at the next multiple of 4 after its opcode.
        const u32 push = files.at.streams.at(0) + lead;
        // `lead` one-byte actions come before the Push, so its opcode sits that far into the
        // stream. The ASSERT keeps the reads below from using a wrong position.
        ASSERT_EQ(files.image.at(push), 0x96);
        const u32 words = JotStream::WordStart(push);
        // First word: the number of pushed items. Second word: the address of the list that names
        // them.
        EXPECT_EQ(Get32(files.image, words), 2u) << "lead " << lead;
        EXPECT_EQ(Get32(files.image, words + 4), files.at.lists.at(0)) << "lead " << lead;
    }
}

TEST(JotMovieCheck, AVersion6MovieWithNoCharactersButItselfPasses)
{
    // No frames, items or further characters are added, so the check must cope with empty tables.
    Movie m;
    m.version = 6;
    const MovieFiles files = WriteMovie(m);
    EXPECT_TRUE(Check(files).sound);
    EXPECT_EQ(JotImageScriptVersion(JotImageView(files.image.data(), u32(files.image.size()))), 6);
}

// Appends bytes to the image and answers where they start.
u32 Append(MovieFiles& f, const Bytes& bytes)
{
    // Pads first, so the appended bytes start at a multiple of 4. The stream cases below depend on
    // this: an opcode at their first byte has its words at +4. Offsets taken earlier stay valid
    // because bytes are added only at the end.
    while (f.image.size() % 4)
        f.image.push_back(0);
    const u32 at = u32(f.image.size());
    f.image.insert(f.image.end(), bytes.begin(), bytes.end());
    return at;
}

// The first frame-item pointer of the movie's first frame.
u32 FirstItem(const MovieFiles& f)
{
    // Follows the movie record's word 0x0c to the frames, the first frame's second word to its
    // pointer list, and takes that list's first entry. The item found starts with its kind, and
    // the word at +4 is its payload; in the sample movie it is a label.
    const u32 frames = Get32(f.image, f.at.movieRecord + 0x0c);
    return Get32(f.image, Get32(f.image, frames + 4));
}

TEST(JotMovieCheck, EveryWayOutOfTheFilesIsRefusedWithItsFault)
{
    // Each damage changes a fresh copy and returns the offset that the check must report. That
    // offset is sometimes the bad address and sometimes the word that holds it, so a case pins
    // down which of the two.
    struct Case {
        const char*                       what;
        std::function<u32(MovieFiles&)>   damage;   // answers the offset the fault names
        JotMovieFault                     fault;
        u32                               shift = 0;
    };
    const Case cases[] = {
        {"a character-table word past the image",
         [](MovieFiles& f) {
             // Index 1 now leads 8 bytes past the end. The address itself is reported, not the
             // table word.
             Set32(f.image, f.at.characterTable + 4, u32(f.image.size()) + 8);
             return u32(f.image.size()) + 8;
         },
         JotMovieFault::kOutside},
        {"a record running over the end of the image",
         [](MovieFiles& f) {
             // The start is inside, but just 4 bytes remain, too few for a record; testing the
             // start alone would let it through.
             Set32(f.image, f.at.characterTable + 4, u32(f.image.size()) - 4);
             return u32(f.image.size()) - 4;
         },
         JotMovieFault::kOutside},
        {"a label without its NUL inside the image",
         [](MovieFiles& f) {
             // The text runs to the last byte of the image, so a search for its end must stop
             // there. The fault names where the text begins.
             const u32 text = Append(f, {'a', 'b', 'c'});
             Set32(f.image, FirstItem(f) + 4, text);
             return text;
         },
         JotMovieFault::kString},
        {"an edit-text variable name past the image",
         [](MovieFiles& f) {
             // Equal to the size, which is the first offset outside: there is no byte left even
             // for an empty string.
             Set32(f.image, f.at.characters[3] + 0x38, u32(f.image.size()));
             return u32(f.image.size());
         },
         JotMovieFault::kString},
        {"a stream without its 0x00",
         [](MovieFiles& f) {
             // Three actions without operands and then the end. The walk stops where the next
             // opcode would be, so the size is read again after the append.
             const u32 stream = Append(f, {0x07, 0x07, 0x06});
             Set32(f.image, FirstItem(f), 1);   // the label item becomes a frame-actions item
             Set32(f.image, FirstItem(f) + 4, stream);
             return u32(f.image.size());
         },
         JotMovieFault::kStreamEnd},
        {"a word operand cut by the end of the image",
         [](MovieFiles& f) {
             // The 0x96 is at +1, so its first word would cover +4 to +7, but the image ends at
             // +6. The opcode's offset is reported.
             const u32 stream = Append(f, {0x07, 0x96, 0, 0, 0, 0});
             Set32(f.image, FirstItem(f), 1);
             Set32(f.image, FirstItem(f) + 4, stream);
             return stream + 1;
         },
         JotMovieFault::kStreamEnd},
        {"a jump into its own operand",
         [](MovieFiles& f) {
             // The operand is -7 and counts from the byte after it, at +8. The target is +1,
             // inside the jump's own padding, where no action starts.
             const u32 stream = Append(f, {0x99, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xF9, 0x00});
             Set32(f.image, FirstItem(f), 1);
             Set32(f.image, FirstItem(f) + 4, stream);
             return stream;
         },
         JotMovieFault::kBranch},
        {"a with block ending inside a compact push",
         [](MovieFiles& f) {
             // The block begins behind the operand at +8 and is 1 byte long, so it ends at +9.
             // That lies between 0xB5 and its one operand byte, and a block must end where an
             // action starts.
             const u32 stream = Append(f, {0x94, 0, 0, 0, 0, 0, 0, 1, 0xB5, 0x05, 0x00});
             Set32(f.image, FirstItem(f), 1);
             Set32(f.image, FirstItem(f) + 4, stream);
             return stream;
         },
         JotMovieFault::kBranch},
        {"an item index beyond the item table",
         [](MovieFiles& f) {
             // An item takes 8 bytes, so this is the first index whose entry cannot lie inside the
             // constant file. It goes into the second entry of a Push list, and that entry is
             // reported.
             const u32 count = (u32(f.constFile.size()) - f.at.itemTable) / 8;
             Set32(f.image, f.at.lists.at(1) + 4, count);
             return f.at.lists.at(1) + 4;
         },
         JotMovieFault::kItemIndex},
        {"a string item without its NUL in the constant file",
         [](MovieFiles& f) {
             // The item's second word leads to its string. This offset counts in the constant
             // file, not in the image.
             Set32(f.constFile, f.at.itemTable + 4, u32(f.constFile.size()));
             return f.at.itemTable + 4;
         },
         JotMovieFault::kString},
        {"a Push count running past the image",
         [](MovieFiles& f) {
             // The second recorded action has to be a Push, which the next line confirms before
             // its count is overwritten.
             const u32 push = f.at.actions.at(1);
             EXPECT_EQ(f.image.at(push), 0x96);
             // At one word per entry, 0x10000 entries need 0x40000 bytes. The fault is on the
             // count, since the list's address is still good.
             Set32(f.image, JotStream::WordStart(push), 0x10000);
             return JotStream::WordStart(push);
         },
         JotMovieFault::kCount},
        {"a frame count running past the image",
         [](MovieFiles& f) {
             Set32(f.image, f.at.movieRecord + 0x08, 0x01000000);
             return f.at.movieRecord + 0x08;
         },
         JotMovieFault::kCount},
        {"a negative glyph count",
         [](MovieFiles& f) {
             // This is -1 as a signed number. It must be refused as a count, not pass a "less
             // than" test or lead to a loop that is skipped.
             Set32(f.image, f.at.characters[4] + 0x0c, 0xFFFFFFFFu);
             return f.at.characters[4] + 0x0c;
         },
         JotMovieFault::kCount},
        {"an image not at a multiple of 4", [](MovieFiles&) { return 0u; }, JotMovieFault::kMisaligned, 1},
        {"an image at 2 past a multiple of 4", [](MovieFiles&) { return 0u; }, JotMovieFault::kMisaligned, 2},
        {"a constant file shorter than its header",
         [](MovieFiles& f) {
             // Cuts the file right before the word at 0x1c, which leads to the item table.
             f.constFile.resize(0x1c);
             return 0u;
         },
         JotMovieFault::kConstFileShort},
        {"an item table past the constant file",
         [](MovieFiles& f) {
             // Reported as a short constant file, with offset 0, like the missing header above.
             Set32(f.constFile, 0x1c, u32(f.constFile.size()) + 8);
             return 0u;
         },
         JotMovieFault::kConstFileShort},
        {"a movie record that is a sprite",
         [](MovieFiles& f) {
             // The address is good and a proper record is there, but its type is not that of a
             // movie.
             Set32(f.constFile, 0x14, f.at.characters[1]);
             return f.at.characters[1];
         },
         JotMovieFault::kMovieRecord},
        {"a movie record past the image",
         [](MovieFiles& f) {
             Set32(f.constFile, 0x14, u32(f.image.size()));
             return u32(f.image.size());
         },
         JotMovieFault::kOutside},
        {"a character 0 that is not the movie record",
         [](MovieFiles& f) {
             // Index 0 must lead to the same record as the constant file does. The fault names a
             // word of the movie record, not the changed table word.
             Set32(f.image, f.at.characterTable, f.at.characters[1]);
             return f.at.movieRecord + 0x18;
         },
         JotMovieFault::kMovieRecord},
        {"two table words on one record",
         [](MovieFiles& f) {
             // Both words are good addresses by themselves. Relocation writes into a record, so
             // one reached by two indexes would be changed twice; the check therefore has to
             // remember what was already claimed.
             Set32(f.image, f.at.characterTable + 4 * 9, f.at.characters[2]);
             return f.at.characters[2];
         },
         JotMovieFault::kShared},
        {"a table word on the movie record",
         [](MovieFiles& f) {
             Set32(f.image, f.at.characterTable + 4 * 2, f.at.movieRecord);
             return f.at.movieRecord;
         },
         JotMovieFault::kShared},
        {"two streams on the same bytes",
         [](MovieFiles& f) {
             // Through +0x38 the button leads to its actions, whose second word is the stream. It
             // now shares the bytes of the first stream visited, so they would be relocated twice.
             const u32 buttonActions = Get32(f.image, f.at.characters[5] + 0x38);
             Set32(f.image, buttonActions + 4, f.at.streams.at(0));
             return f.at.streams.at(0);
         },
         JotMovieFault::kShared},
        {"a string on a word relocation writes",
         [](MovieFiles& f) {
             // The text would be read from the character table, whose words change during
             // relocation, so it would no longer be the text that was checked.
             Set32(f.image, f.at.characters[3] + 0x34, f.at.characterTable);
             return f.at.characterTable;
         },
         JotMovieFault::kShared},
        {"a button record showing a character past the table",
         [](MovieFiles& f) {
             const u32 records = Get32(f.image, f.at.characters[5] + 0x30);
             Set32(f.image, records + 4, 11);
             return records + 4;
         },
         JotMovieFault::kCharacterIndex},
        {"a morph end past the table",
         [](MovieFiles& f) {
             // As a signed number this is negative and would pass a signed "index < count" test,
             // so the index has to be compared as unsigned.
             Set32(f.image, f.at.characters[7] + 0x0c, 0x80000000u);
             return f.at.characters[7] + 0x0c;
         },
         JotMovieFault::kCharacterIndex},
        {"an import index past the table",
         [](MovieFiles& f) {
             const u32 imports = Get32(f.image, f.at.movieRecord + 0x2c);
             Set32(f.image, imports + 8, 11);
             return imports + 8;
         },
         JotMovieFault::kCharacterIndex},
        {"an import on the movie record's index",
         [](MovieFiles& f) {
             // Index 0 belongs to the movie record, and an import would replace it.
             const u32 imports = Get32(f.image, f.at.movieRecord + 0x2c);
             Set32(f.image, imports + 8, 0);
             return imports + 8;
         },
         JotMovieFault::kCharacterIndex},
        {"an import on a record of the movie's own",
         [](MovieFiles& f) {
             // Index 2 is inside the table but already has a record; an import may fill just an
             // index whose table word is empty.
             const u32 imports = Get32(f.image, f.at.movieRecord + 0x2c);
             Set32(f.image, imports + 8, 2);
             return imports + 8;
         },
         JotMovieFault::kCharacterIndex},
        {"an export without a name",
         [](MovieFiles& f) {
             // Offset 0 is inside the image, but as an address it stands for none, and an export
             // needs a name. The word that holds the 0 is reported, since there is no address to
             // name.
             const u32 exports = Get32(f.image, f.at.movieRecord + 0x34);
             Set32(f.image, exports, 0);
             return exports;
         },
         JotMovieFault::kOutside},
        {"a frame-item pointer of 0",
         [](MovieFiles& f) {
             const u32 frames = Get32(f.image, f.at.movieRecord + 0x0c);
             const u32 items = Get32(f.image, frames + 4);
             // The frame still counts this item, so its pointer may not be 0, unlike the empty
             // words of the character table.
             Set32(f.image, items, 0);
             return items;
         },
         JotMovieFault::kOutside},
        {"a With block ending past the image",
         [](MovieFiles& f) {
             const u32 with = f.at.actions.at(11);
             EXPECT_EQ(f.image.at(with), 0x94);
             // The block would start behind the operand and run for the whole image size, so it
             // ends outside. That is a different fault from an end inside the image but in the
             // middle of an action.
             Set32(f.image, JotStream::WordStart(with), u32(f.image.size()));
             return JotStream::WordStart(with);
         },
         JotMovieFault::kOutside},
    };
    for (const Case& c : cases) {
        MovieFiles files = WriteMovie(EveryConstructMovie());
        // Must run before the check: it damages the copy and gives the offset to expect.
        const u32 offset = c.damage(files);
        const Checked checked = Check(files, c.shift);
        EXPECT_FALSE(checked.sound) << c.what;
        EXPECT_EQ(checked.result.fault, c.fault)
            << c.what << ": " << JotMovieFaultText(checked.result.fault) << " at 0x" << std::hex
            << checked.result.offset;
        // The right fault at a wrong place fails too, so a case cannot pass because of some other
        // damage.
        EXPECT_EQ(checked.result.offset, offset) << c.what;
    }
}

TEST(JotMovieCheck, NoFilesOrNoScratchAreRefused)
{
    // An undamaged movie, so the one missing argument of each call is the sole reason for its
    // refusal. The checks must come before the first read or write through those pointers.
    const MovieFiles files = WriteMovie(EveryConstructMovie());
    std::vector<u8> scratch(files.image.size());
    JotMovieCheckResult result;
    EXPECT_FALSE(JotCheckMovie(nullptr, 0, files.constFile.data(), u32(files.constFile.size()), scratch.data(),
                               &result));
    EXPECT_NE(result.fault, JotMovieFault::kNone);
    EXPECT_FALSE(JotCheckMovie(files.image.data(), u32(files.image.size()), nullptr, 0, scratch.data(), &result));
    EXPECT_FALSE(JotCheckMovie(files.image.data(), u32(files.image.size()), files.constFile.data(),
                               u32(files.constFile.size()), nullptr, &result));
}

}   // namespace jotmoviecheck_test
