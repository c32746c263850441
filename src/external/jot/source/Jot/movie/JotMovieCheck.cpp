// The movie check before relocation (see JotMovieCheck.h). It walks the records in the order relocation
// does; the first fault stops the walk.
#include "JotMovieCheck.h"

#include <cstdint>
#include <cstring>

#include "JotImage.h"
#include "JotStreamLayout.h"

namespace jotmoviecheck {

using namespace JotLayout;

// What the check has seen at each image byte.
enum Claim : u8 {
    // Must stay 0 and lowest: the claim test relies on the order of these values, and anything
    // from kWritten up counts as exclusive.
    kFree = 0,
    kReadOnly = 1,   // strings and glyph entries: nothing writes them
    kWritten = 2,    // records, tables and streams: relocation, link or the interpreter write inside
    kAction = 3,     // the opcode byte of an action (written as kWritten is)
};

// One checker serves one movie. The claim map has one byte for each image byte, so a pair of
// structures that may not overlap is found by the second one's claim, and the walk cannot go round
// a ring of records or streams.
class Checker {
public:
    Checker(const u8* image, u32 imageSize, const u8* constFile, u32 constSize, u8* scratch,
            JotStreamVisitor visitor, void* context)
        : mImage(image, imageSize), mConst(constFile, constSize), mClaims(scratch), mVisitor(visitor),
          mContext(context)
    {
        // The constructor runs before JotCheckMovie has tested its arguments, so a null scratch
        // has to be passed over here.
        if (mClaims)
            std::memset(mClaims, kFree, mImage.Size());
    }

    bool Run();
    JotMovieCheckResult Result() const { return mResult; }

private:
    // Returns false in every case, so that callers can write `test || Fail(...)`. A later fault
    // does not replace the first, which keeps the offset where the trouble began.
    bool Fail(JotMovieFault fault, u32 offset)
    {
        if (mResult.fault == JotMovieFault::kNone)
            mResult = {fault, offset};
        return false;
    }

    bool Word(u32 offset, u32* out) { return mImage.Read32(offset, out) || Fail(JotMovieFault::kOutside, offset); }
    bool Claim(u32 offset, u64 bytes, u8 how);
    bool Record(u32 offset, u32 bytes) { return Claim(offset, bytes, kWritten); }
    bool Table(u32 countAt, u32 pointerAt, u32 entrySize, u32* count, u32* table, u8 how = kWritten);
    bool String(u32 offset);
    bool OptionalString(u32 pointerAt);
    bool RequiredString(u32 pointerAt);
    bool Inside(u32 pointerAt);
    bool CharacterIndex(u32 at, bool zeroIsNone);
    bool Stream(u32 pointerAt);
    bool Branches();
    // The offset is 64 bits wide so that a branch to before the image, which wraps to a huge
    // value, fails the size test instead of landing on a valid byte.
    bool ActionAt(u64 offset) const { return offset < mImage.Size() && mClaims[offset] == kAction; }
    bool List(u32 wordsAt);
    bool Timeline(u32 record);
    bool FrameItem(u32 item);
    bool Character(u32 record, u32 index);

    JotImageView mImage;
    JotImageView mConst;
    u8*          mClaims;
    JotStreamVisitor mVisitor;
    void*        mContext;
    // Offset of the item table in the constant file, not in the image.
    u32          mItemTable = 0;
    u32          mItemCount = 0;
    // Set by Run before any character index is tested; until then it is 0 and CharacterIndex would
    // refuse nonzero indices.
    u32          mCharCount = 0;
    JotMovieCheckResult mResult;
};

// Marks a range as belonging to one structure. Read-only ranges may overlap each other; a written
// range needs bytes nobody has claimed. With "abc" at 100, bytes 100 to 103 become kReadOnly: a
// second string pointer to 101 passes, while a record at 100 fails with kShared at 100.
bool Checker::Claim(u32 offset, u64 bytes, u8 how)
{
    if (!mImage.Has(offset, bytes))
        return Fail(JotMovieFault::kOutside, offset);
    for (u64 i = 0; i < bytes; ++i) {
        u8& claim = mClaims[offset + i];
        // The first half refuses bytes that are written already, whatever the new claim is; the
        // second refuses a new written claim on read-only bytes.
        if (claim >= kWritten || (claim != kFree && how >= kWritten))
            return Fail(JotMovieFault::kShared, u32(offset + i));
        claim = how;
    }
    return true;
}

// A count word and a pointer word to count entries of entrySize bytes, claimed. A zero pointer with a zero
// count is an empty table; a nonzero pointer with count 0 must still lie inside the image (relocation
// rewrites it).
bool Checker::Table(u32 countAt, u32 pointerAt, u32 entrySize, u32* count, u32* table, u8 how)
{
    // The two words themselves are not claimed here: they lie in a record or operand range which
    // the caller claims.
    if (!Word(countAt, count) || !Word(pointerAt, table))
        return false;
    // A count with its top bit set is refused, so 0x80000000 fails here and does not reach the
    // size product.
    if (s32(*count) < 0)
        return Fail(JotMovieFault::kCount, countAt);
    // An empty table claims nothing, and its pointer may equal the image size, one past the last
    // byte.
    if (*count == 0)
        return *table == 0 || *table <= mImage.Size() || Fail(JotMovieFault::kOutside, pointerAt);
    if (*table == 0)
        return Fail(JotMovieFault::kOutside, pointerAt);
    // The product is taken in 64 bits: 0x40000000 entries of 4 bytes would wrap to 0 in 32 bits
    // and seem to fit. A range that does not fit is reported against the count word, also when the
    // pointer is what lies too far out.
    if (!mImage.Has(*table, u64(*count) * entrySize))
        return Fail(JotMovieFault::kCount, countAt);
    return Claim(*table, u64(*count) * entrySize, how);
}

bool Checker::String(u32 offset)
{
    u32 length = 0;
    if (!mImage.StringAt(offset, &length))
        return Fail(JotMovieFault::kString, offset);
    // The terminator is claimed with the text, so no written structure can start on it and leave
    // the string without an end. Being read-only, one string can serve several pointers.
    return Claim(offset, u64(length) + 1, kReadOnly);
}

bool Checker::OptionalString(u32 pointerAt)
{
    u32 target = 0;
    return Word(pointerAt, &target) && (target == 0 || String(target));
}

// A string the player reads without a null test (names it looks up or compares).
bool Checker::RequiredString(u32 pointerAt)
{
    u32 target = 0;
    if (!Word(pointerAt, &target))
        return false;
    return target != 0 ? String(target) : Fail(JotMovieFault::kOutside, pointerAt);
}

// A pointer relocation rewrites but nothing reads through.
bool Checker::Inside(u32 pointerAt)
{
    u32 target = 0;
    // Nothing is claimed, as the size of what is there is not known here. Unlike an empty table's
    // pointer, one equal to the image size is refused.
    return Word(pointerAt, &target) && (target < mImage.Size() || Fail(JotMovieFault::kOutside, pointerAt));
}

bool Checker::CharacterIndex(u32 at, bool zeroIsNone)
{
    u32 index = 0;
    if (!Word(at, &index))
        return false;
    if (zeroIsNone && index == 0)
        return true;
    return index < mCharCount || Fail(JotMovieFault::kCharacterIndex, at);
}

// Push and ConstantPool: count, pointer to count item indices.
bool Checker::List(u32 wordsAt)
{
    u32 count = 0;
    u32 table = 0;
    if (!Table(wordsAt, wordsAt + 4, 4, &count, &table))
        return false;
    for (u32 i = 0; i < count; ++i) {
        u32 index = 0;
        // The result needs no test: Table has shown that the whole index table is in the image.
        Word(table + 4 * i, &index);
        if (index >= mItemCount)
            return Fail(JotMovieFault::kItemIndex, table + 4 * i);
        u32 kind = 0;
        u32 value = 0;
        // The index test above comes before this product, and the item count covers whole items
        // inside the constant file, so both reads below succeed.
        const u32 item = mItemTable + index * kItemSize;
        mConst.Read32(item, &kind);
        mConst.Read32(item + 4, &value);
        // A string item's value is an offset in the constant file. Its end is tested but nothing
        // is claimed, because the map covers the image alone; the offset reported is one in the
        // constant file too.
        if (kind == kItemString && !mConst.StringAt(value, nullptr))
            return Fail(JotMovieFault::kString, item + 4);
    }
    return true;
}

// The stream a pointer word leads to, from its first opcode to its 0x00. Function bodies and Try blocks are
// part of the walk, as in the fix-up.
bool Checker::Stream(u32 pointerAt)
{
    u32 offset = 0;
    if (!Word(pointerAt, &offset))
        return false;
    if (offset == 0 || offset >= mImage.Size())
        return Fail(JotMovieFault::kOutside, pointerAt);
    // The visitor gets the stream's start before the stream is walked, so it can be told of a
    // stream that then fails. It must not act on the offsets until the whole check has succeeded.
    if (mVisitor)
        mVisitor(offset, mContext);
    for (;;) {
        u8 opcode = 0;
        if (!mImage.Read8(offset, &opcode))
            return Fail(JotMovieFault::kStreamEnd, offset);
        // Claimed apart from the operands, because Branches later recognises action starts by this
        // mark. The closing 0x00 gets it as well, which lets a branch go to a stream's end.
        if (!Claim(offset, 1, kAction))
            return false;
        if (opcode == JotStream::kEnd)
            return true;
        const JotOperandShape shape = JotOperandShapeOf(opcode);
        if (shape.kind == JotOperandKind::kNone) {
            offset += 1;
            continue;
        }
        // Byte operands follow the opcode directly, without going to a word boundary: an opcode at
        // 10 with one operand byte puts the next action at 12.
        if (shape.kind == JotOperandKind::kBytes) {
            if (!mImage.Has(offset + 1, shape.bytes))
                return Fail(JotMovieFault::kStreamEnd, offset);
            if (!Claim(offset + 1, shape.bytes, kWritten))
                return false;
            offset += 1 + shape.bytes;
            continue;
        }
        const u32 words = JotStream::WordStart(offset);
        // Kept in 64 bits so that an opcode near the top of the 32-bit range cannot wrap round and
        // pass the bounds test.
        const u64 end = u64(words) + 4u * shape.words;
        if (!mImage.Has(offset + 1, end - (offset + 1)))
            return Fail(JotMovieFault::kStreamEnd, offset);
        // The claim begins right after the opcode, so a gap before the first word is covered too.
        // With the opcode at 9, words at 12 and two words, end is 20 and bytes 10 to 19 are
        // claimed.
        if (!Claim(offset + 1, end - (offset + 1), kWritten))
            return false;
        switch (shape.kind) {
        case JotOperandKind::kWords:
            // Bit i of `pointers` tells that operand word i is a string pointer: with the mask 2,
            // the word at words + 4 is followed and the one at words is taken as a plain number.
            for (u32 i = 0; i < shape.words; ++i)
                if ((shape.pointers >> i) & 1 && !OptionalString(words + 4 * i))
                    return false;
            break;
        case JotOperandKind::kList:
            if (!List(words))
                return false;
            break;
        case JotOperandKind::kWith: {
            u32 length = 0;
            Word(words, &length);
            // This tests the block's extent alone. Its actions come next in the stream and are
            // walked by this same loop, and Branches later requires an action at the block's end.
            if (u64(end) + length > mImage.Size())
                return Fail(JotMovieFault::kOutside, words);
            break;
        }
        case JotOperandKind::kTry: {
            u32 flags = 0;
            // The flags are the top byte of the fourth word. They decide what the fifth word is: a
            // register number when the catch-in-register bit is set, which must not be followed as
            // a pointer, otherwise the name's string pointer.
            Word(words + 12, &flags);
            if (!((flags >> 24) & JotStream::kTryCatchInRegister) && !OptionalString(words + 16))
                return false;
            break;
        }
        case JotOperandKind::kFunction: {
            u32 count = 0;
            u32 names = 0;
            // The function's name and each parameter name may be null. The code after the operands
            // is not skipped: `end` is where the body starts, so its actions are claimed like the
            // rest.
            if (!OptionalString(words) || !Table(words + 4, words + 8, 4, &count, &names))
                return false;
            for (u32 i = 0; i < count; ++i)
                if (!OptionalString(names + 4 * i))
                    return false;
            break;
        }
        case JotOperandKind::kFunction2: {
            u32 count = 0;
            u32 records = 0;
            // The record table's pointer is the fourth word here, not the third as in the plain
            // function, and each record has its name pointer at offset 4.
            if (!OptionalString(words) ||
                !Table(words + 4, words + 12, JotStream::kFunction2RecordSize, &count, &records))
                return false;
            for (u32 i = 0; i < count; ++i)
                if (!OptionalString(records + JotStream::kFunction2RecordSize * i + 4))
                    return false;
            break;
        }
        default:
            break;
        }
        // The cast loses nothing, since the bounds test has shown that end is not past the image's
        // 32-bit size.
        offset = u32(end);
    }
}

bool Checker::FrameItem(u32 item)
{
    u32 kind = 0;
    // The kind is read before the claim because it decides the record's size. Claiming as written
    // also means that two frames cannot list the same item.
    if (!Word(item, &kind) || !Record(item, FrameItemSize(kind)))
        return false;
    switch (kind) {
    case kItemActions:
        return Stream(item + 4);
    case kItemLabel:
        return RequiredString(item + 4);
    case kItemPlace: {
        u32 clip = 0;
        if (!OptionalString(item + kPlaceName) || !Word(item + kPlaceClipActions, &clip))
            return false;
        if (clip == 0)
            return true;
        u32 count = 0;
        u32 actions = 0;
        // The clip block is a count and a pointer, 8 bytes, claimed before its table; each entry
        // has its stream pointer at offset 8.
        if (!Record(clip, 8) || !Table(clip, clip + 4, kClipActionSize, &count, &actions))
            return false;
        for (u32 i = 0; i < count; ++i)
            if (!Stream(actions + kClipActionSize * i + 8))
                return false;
        return true;
    }
    case kItemInitActions:
        return Stream(item + kInitActionsStream);
    default:
        return true;
    }
}

// Serves the movie record and the sprites, which have the frame count and frame pointer at the
// same offsets.
bool Checker::Timeline(u32 record)
{
    u32 frameCount = 0;
    u32 frames = 0;
    if (!Table(record + kTimelineFrameCount, record + kTimelineFrames, kFrameSize, &frameCount, &frames))
        return false;
    for (u32 f = 0; f < frameCount; ++f) {
        u32 itemCount = 0;
        u32 items = 0;
        const u32 frame = frames + kFrameSize * f;
        if (!Table(frame, frame + 4, 4, &itemCount, &items))
            return false;
        for (u32 i = 0; i < itemCount; ++i) {
            u32 item = 0;
            Word(items + 4 * i, &item);
            // A null item is refused, as it would otherwise be read as a record at offset 0, where
            // no fault need show.
            if (item == 0)
                return Fail(JotMovieFault::kOutside, items + 4 * i);
            if (!FrameItem(item))
                return false;
        }
    }
    return true;
}

bool Checker::Character(u32 record, u32 index)
{
    u32 type = 0;
    if (!Word(record, &type))
        return false;
    // The movie record was claimed with the header.
    if (index != 0 && !Record(record, CharacterRecordSize(type)))
        return false;
    // Matters for index 0, which skipped the claim above; for the others the claim has shown this
    // already.
    if (!mImage.Has(record, CharacterRecordSize(type)))
        return Fail(JotMovieFault::kOutside, record);
    u32 count = 0;
    u32 table = 0;
    switch (type) {
    case kEditText:
        return OptionalString(record + kEditTextInitial) && OptionalString(record + kEditTextVariable);
    case kFont:
        if (!Inside(record + kFontPointer) ||
            !Table(record + kFontGlyphCount, record + kFontGlyphs, 4, &count, &table))
            return false;
        for (u32 i = 0; i < count; ++i)
            if (!CharacterIndex(table + 4 * i, false))
                return false;
        return true;
    case kButton: {
        if (!Inside(record + kButtonPointerA) || !Inside(record + kButtonPointerB) ||
            !Table(record + kButtonRecordCount, record + kButtonRecords, kButtonRecordSize, &count, &table))
            return false;
        for (u32 i = 0; i < count; ++i)
            if (!CharacterIndex(table + kButtonRecordSize * i + kButtonRecordCharacter, false))
                return false;
        if (!Table(record + kButtonActionCount, record + kButtonActions, kButtonActionSize, &count, &table))
            return false;
        for (u32 i = 0; i < count; ++i)
            if (!Stream(table + kButtonActionSize * i + 4))
                return false;
        u32 sounds = 0;
        if (!Word(record + kButtonSounds, &sounds))
            return false;
        if (sounds == 0)
            return true;
        if (!Record(sounds, kButtonSoundSize))
            return false;
        // The sound block begins with four character indices, and 0 stands for no sound in that
        // place.
        for (u32 i = 0; i < 4; ++i)
            if (!CharacterIndex(sounds + 4 * i, true))
                return false;
        return true;
    }
    case kSprite:
    case kMovie:
        return Timeline(record);
    case kMorph:
        return CharacterIndex(record + kMorphStart, false) && CharacterIndex(record + kMorphEnd, false);
    case kStaticText:
        if (!Table(record + kStaticTextRecordCount, record + kStaticTextRecords, kStaticTextRecordSize, &count,
                   &table))
            return false;
        for (u32 i = 0; i < count; ++i) {
            const u32 text = table + kStaticTextRecordSize * i;
            u32 glyphCount = 0;
            u32 glyphs = 0;
            // Glyph entries are claimed read-only, so several text records may share one run of
            // them, whereas the text records themselves must be apart.
            if (!Table(text + kTextRecordGlyphCount, text + kTextRecordGlyphs, kGlyphEntrySize, &glyphCount,
                       &glyphs, kReadOnly))
                return false;
        }
        return true;
    default:
        return true;
    }
}

// Every place the interpreter moves to inside a stream is the start of an action (or a stream's end): the
// targets of the branches, the end of a with block, the blocks of a Try and what follows them, and the
// action after a function's body. A target inside an action would have its operand bytes read as actions.
bool Checker::Branches()
{
    // Runs after the whole walk, since a forward target has no mark until its action has been
    // claimed. Scanning the map finds each action without following the streams again.
    for (u32 offset = 0; offset < mImage.Size(); ++offset) {
        if (mClaims[offset] != kAction)
            continue;
        u8 opcode = 0;
        mImage.Read8(offset, &opcode);
        const u32 words = JotStream::WordStart(offset);
        u32 w[5] = {};
        // Five words are read whatever the opcode is, so for short actions some belong to what
        // follows; each case below uses just the words its own opcode has.
        for (u32 i = 0; i < 5; ++i)
            mImage.Read32(words + 4 * i, &w[i]);
        const u64 after1 = u64(words) + 4;
        bool sound = true;
        switch (opcode) {
        case 0x99: case 0x9D: case 0xB8:
            // The distance is signed and counts from the end of the operand word. With words at
            // 12, a distance of -8 leads to 8, and -20 gives -4, which wraps to a huge offset that
            // ActionAt refuses.
            sound = ActionAt(u64(s64(after1) + s32(w[0])));
            break;
        case JotStream::kWith:
            // The length is taken as unsigned here; 0 means an empty block, whose end is the very
            // next action.
            sound = ActionAt(after1 + w[0]);
            break;
        case JotStream::kTry: {
            // The blocks follow the five operand words back to back, and a negative size counts as
            // 0. With words at 100 and sizes 10, 6 and 0, the try block starts at 120, the catch
            // at 130, and both the finally block and what follows it at 136.
            const u64 tryStart = u64(words) + 20;
            const u64 catchStart = tryStart + u64(s32(w[0]) > 0 ? w[0] : 0);
            const u64 finallyStart = catchStart + u64(s32(w[1]) > 0 ? w[1] : 0);
            const u64 next = finallyStart + u64(s32(w[2]) > 0 ? w[2] : 0);
            sound = ActionAt(tryStart) && ActionAt(catchStart) && ActionAt(finallyStart) && ActionAt(next);
            break;
        }
        case JotStream::kDefineFunction:
            // The body starts after six operand words, 24 bytes, and its size is the fourth word.
            // A negative size is refused outright, as it would be added as a large unsigned
            // number.
            sound = s32(w[3]) >= 0 && ActionAt(u64(words) + 24 + w[3]);
            break;
        case JotStream::kDefineFunction2:
            // One operand word more than the plain function, hence 28, with the body's size in the
            // fifth word.
            sound = s32(w[4]) >= 0 && ActionAt(u64(words) + 28 + w[4]);
            break;
        default:
            break;
        }
        if (!sound)
            return Fail(JotMovieFault::kBranch, offset);
    }
    return true;
}

// The order matters: the item count and character count are set before a stream or index is tested
// against them, and the branch test needs the finished claim map.
bool Checker::Run()
{
    if (reinterpret_cast<uintptr_t>(mImage.Base()) % 4 != 0)
        return Fail(JotMovieFault::kMisaligned, 0);
    if (reinterpret_cast<uintptr_t>(mConst.Base()) % 4 != 0)
        return Fail(JotMovieFault::kMisaligned, 0);
    u32 movie = 0;
    if (!mConst.Has(0, kConstHeaderSize) || !mConst.Read32(kConstMovieRecord, &movie) ||
        !mConst.Read32(kConstItemTable, &mItemTable) || mItemTable > mConst.Size())
        return Fail(JotMovieFault::kConstFileShort, 0);
    // The division rounds down, so a part item at the file's end has no valid index. A table
    // offset equal to the file size gives 0 items, and any list entry is then refused.
    mItemCount = (mConst.Size() - mItemTable) / kItemSize;

    u32 type = 0;
    if (!Word(movie, &type))
        return false;
    if (type != kMovie)
        return Fail(JotMovieFault::kMovieRecord, movie);
    if (!Record(movie, kMovieRecordSize))
        return false;

    u32 table = 0;
    if (!Table(movie + kMovieCharCount, movie + kMovieCharTable, 4, &mCharCount, &table))
        return false;
    // The count is tested first because with no characters `table` may be 0 and leads to no entry.
    // Entry 0 must be the movie record itself, on which Character relies when it skips that claim.
    u32 first = 0;
    if (mCharCount == 0 || !Word(table, &first) || first != movie)
        return Fail(JotMovieFault::kMovieRecord, movie + kMovieCharTable);

    // Exports and imports come first: their indices are part of every later step.
    u32 count = 0;
    u32 records = 0;
    if (!Table(movie + kMovieExportCount, movie + kMovieExports, kExportSize, &count, &records))
        return false;
    for (u32 i = 0; i < count; ++i)
        if (!RequiredString(records + kExportSize * i) || !CharacterIndex(records + kExportSize * i + 4, false))
            return false;
    if (!Table(movie + kMovieImportCount, movie + kMovieImports, kImportSize, &count, &records))
        return false;
    for (u32 i = 0; i < count; ++i) {
        const u32 import = records + kImportSize * i;
        if (!RequiredString(import) || !RequiredString(import + 4) || !CharacterIndex(import + 8, false))
            return false;
        // The link pass writes the exported record into the import's table word and the release writes 0
        // there: an import on the movie record's index or on a record of the movie's own would lose it.
        u32 index = 0;
        u32 own = 0;
        Word(import + 8, &index);
        // The index was tested against the character count just above, so this read stays within
        // the claimed table.
        Word(table + 4 * index, &own);
        if (index == 0 || own != 0)
            return Fail(JotMovieFault::kCharacterIndex, import + 8);
    }

    for (u32 i = 0; i < mCharCount; ++i) {
        u32 record = 0;
        Word(table + 4 * i, &record);
        // A zero entry is allowed: it is what an import's place must hold until the link pass
        // fills it.
        if (record != 0 && !Character(record, i))
            return false;
    }
    return Branches();
}

}   // namespace jotmoviecheck

// The scratch buffer must have a byte for each image byte, and its former contents are lost. Both
// files are just read, so a refused movie is left as it came. The result pointer may be null.
bool JotCheckMovie(const u8* image, u32 imageSize, const u8* constFile, u32 constSize, u8* scratch,
                   JotMovieCheckResult* result, JotStreamVisitor visitor, void* context)
{
    jotmoviecheck::Checker checker(image, imageSize, constFile, constSize, scratch, visitor, context);
    const bool sound = image && constFile && scratch && checker.Run();
    if (result) {
        *result = checker.Result();
        // With a null image, constant file or scratch the checker does not run and has no fault to
        // give; one is put in so that a false return never comes with kNone.
        if (!sound && result->fault == JotMovieFault::kNone)
            result->fault = JotMovieFault::kConstFileShort;
    }
    return sound;
}

// The texts are string literals, so the caller must not free them; a value outside the enum gives
// "unknown" rather than null.
const char* JotMovieFaultText(JotMovieFault fault)
{
    switch (fault) {
    case JotMovieFault::kNone:           return "sound";
    case JotMovieFault::kMisaligned:     return "a file not at a multiple of 4";
    case JotMovieFault::kConstFileShort: return "a constant file without its header or item table";
    case JotMovieFault::kOutside:        return "a pointer past the image";
    case JotMovieFault::kString:         return "a string without its end";
    case JotMovieFault::kStreamEnd:      return "an action stream without its end";
    case JotMovieFault::kItemIndex:      return "an item index beyond the item table";
    case JotMovieFault::kCount:          return "a count running past the image";
    case JotMovieFault::kShared:         return "two structures on the same bytes";
    case JotMovieFault::kMovieRecord:    return "no movie record at character 0";
    case JotMovieFault::kCharacterIndex: return "a character index beyond the character table";
    case JotMovieFault::kBranch:         return "a branch or block that ends inside an action";
    }
    return "unknown";
}
