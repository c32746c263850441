// Relocation, linking and unrelocation of a movie (see JotRelocate.h).
#include "JotRelocate.h"

#include <cstring>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotImage.h"
#include "JotNativeHash.h"
#include "JotNativeString.h"
#include "JotPrimitive.h"
#include "base/e_endian.h"
#include "sdk_memory.h"

namespace jotrelocate {

using namespace JotLayout;

// One movie image in console memory: words by offset, each access inside the image or nothing.
class Image {
public:
    // The base is kept twice: as a host pointer for reading and writing bytes, and as the console
    // address that is added to or taken from stored words.
    Image(u8* base, u32 size) : mBase(base), mSize(size), mAddress(ToAddr32(base)) {}

    // A read outside the image answers 0, which callers take as a null pointer, an empty count or
    // no record, so a walk over a bad offset ends by itself.
    u32  Get(u32 at) const { return Inside(at, 4) ? EBE::Read32(mBase + at) : 0; }
    void Put(u32 at, u32 value) { if (Inside(at, 4)) EBE::Write32(mBase + at, value); }
    // A stored pointer word becomes an address; 0 stays 0. Answers the word's offset (its target).
    u32  Relocate(u32 at)
    {
        // With the image at console address 0x1000, a stored 0x40 becomes 0x1040 and 0x40 is
        // returned, so callers go on working in offsets. A second call on the same word would add
        // the address again, so each pointer word may be relocated just once.
        const u32 word = Get(at);
        if (word != 0)
            Put(at, word + mAddress);
        return word;
    }
    // A relocated pointer word becomes an offset again; answers the offset.
    u32  Unrelocate(u32 at)
    {
        // Takes the image address off again, 0x1040 back to 0x40 for an image at 0x1000. Whatever
        // has to be reached through the word must be handled before this call, as Target gives no
        // usable offset for a word already turned back.
        const u32 word = Get(at);
        const u32 offset = word ? word - mAddress : 0;
        Put(at, offset);
        return offset;
    }
    // The offset a relocated word leads to (0 for none).
    u32  Target(u32 at) const { const u32 word = Get(at); return word ? word - mAddress : 0; }
    u32  Address(u32 offset) const { return offset + mAddress; }
    const char* Text(u32 offset) const
    {
        // Null comes back for offset 0 and for an offset where the view finds no string, so
        // callers test the result before using it as a name.
        JotImageView view(mBase, mSize);
        u32 length = 0;
        return offset && view.StringAt(offset, &length) ? reinterpret_cast<const char*>(mBase + offset) : nullptr;
    }
    // The sum is taken in 64 bits: offset 0xFFFFFFFE plus 4 would wrap to 2 in 32 bits and pass as
    // inside.
    bool Inside(u32 at, u64 bytes) const { return u64(at) + bytes <= mSize; }
    u8*  Base() const { return mBase; }
    u32  Size() const { return mSize; }

private:
    u8* mBase;
    u32 mSize;
    u32 mAddress;
};

// The character words of a button-sound record, in the order the link pass and unrelocation take them.
constexpr u32 kSoundWords[4] = {0x04, 0x0c, 0x00, 0x08};

// A count word read as the format's signed count: none below 0.
u32 Count(const Image& image, u32 at)
{
    // A stored 0xFFFFFFFF reads as -1 and gives 0, so a loop over it runs no times instead of four
    // billion.
    const s32 n = s32(image.Get(at));
    return n > 0 ? u32(n) : 0;
}

// Turns the stored form into the run-time form, record by record. Each pointer word is relocated
// before its target is visited, and the returned offset leads the walk on. The counter runs
// through the streams of the whole movie, not through one stream.
struct Relocation {
    Image&               image;
    const JotConstItems& items;
    u32                  handle;
    u32                  counter = 0;

    void Stream(u32 pointerAt)
    {
        // The stream itself is walked by its image offset, while the word that led to it already
        // holds the console address. A 0 word means no stream and leaves the counter as it is.
        const u32 stream = image.Relocate(pointerAt);
        if (stream)
            JotRelocateStream(image.Base(), image.Size(), stream, items, &counter);
    }

    void Timeline(u32 record)
    {
        // Each timeline, the movie's own or a sprite's, gets its own hash. The record's word is
        // the owner: Unrelocation::Timeline deletes the hash through it and then clears it.
        JotNativeHash* labels = JotNativeHash::Create(2);
        image.Put(record + kTimelineLabelHash, ToAddr32(labels));
        const u32 frames = image.Relocate(record + kTimelineFrames);
        const u32 frameCount = Count(image, record + kTimelineFrameCount);
        for (u32 f = 0; f < frameCount; ++f) {
            // A frame holds its item count at +0 and the pointer to its item array at +4; the
            // array is a row of pointer words, of which a 0 is passed over.
            const u32 frame = frames + kFrameSize * f;
            const u32 itemArray = image.Relocate(frame + 4);
            const u32 itemCount = Count(image, frame);
            for (u32 i = 0; i < itemCount; ++i) {
                const u32 item = image.Relocate(itemArray + 4 * i);
                if (item)
                    Item(item, f, labels);
            }
        }
    }

    void Item(u32 item, u32 frame, JotNativeHash* labels)
    {
        switch (image.Get(item)) {
        case kItemActions:
            Stream(item + 4);
            break;
        case kItemLabel:
            // The label maps to the frame's number counted from 0, so a label in the third frame
            // is stored with 2. A label without a readable string gets no entry.
            if (const char* text = image.Text(image.Relocate(item + 4)))
                labels->Set(JotNativeString(text), JotInteger::Create(s32(frame)));
            break;
        case kItemPlace: {
            image.Relocate(item + kPlaceName);
            const u32 clip = image.Relocate(item + kPlaceClipActions);
            if (!clip)
                break;
            // The clip block holds a count at +0 and a pointer to its actions at +4; each action
            // has its stream pointer at +8.
            const u32 actions = image.Relocate(clip + 4);
            const u32 count = Count(image, clip);
            for (u32 i = 0; i < count; ++i)
                Stream(actions + kClipActionSize * i + 8);
            break;
        }
        case kItemInitActions:
            Stream(item + kInitActionsStream);
            break;
        default:
            break;
        }
    }

    void Character(u32 record, u32 index, u32 movie)
    {
        // Each record points back to its movie's record; unrelocation replaces this word with
        // kJotReleasedMovieMarker.
        image.Put(record + kCharMovie, image.Address(movie));
        switch (image.Get(record + kCharType)) {
        case kShape:
            // The host's geometry handle goes into the record, or 0 when the host has set no
            // callback. Unrelocation hands the handle back and writes the character index in its
            // place.
            image.Put(record + kShapeGeometry,
                      gJotCallbacks.GetShapeGeometry ? gJotCallbacks.GetShapeGeometry(handle, int(index)) : 0);
            break;
        case kEditText:
            image.Relocate(record + kEditTextInitial);
            image.Relocate(record + kEditTextVariable);
            break;
        case kFont:
            image.Relocate(record + kFontPointer);
            image.Relocate(record + kFontGlyphs);
            break;
        case kButton: {
            // Only pointers are converted here. The character indices in the button's records and
            // sounds stay indices until JotLinkMovie, because imported characters have no record
            // address yet.
            image.Relocate(record + kButtonPointerA);
            image.Relocate(record + kButtonPointerB);
            image.Relocate(record + kButtonRecords);
            const u32 actions = image.Relocate(record + kButtonActions);
            const u32 count = Count(image, record + kButtonActionCount);
            for (u32 i = 0; i < count; ++i)
                Stream(actions + kButtonActionSize * i + 4);
            image.Relocate(record + kButtonSounds);
            break;
        }
        case kSprite:
        case kMovie:
            Timeline(record);
            break;
        case kSound: {
            const char* name = nullptr;
            // The exports are read through Target, so JotRelocateMovie must have relocated the
            // export table and its names before any character. The loop does not stop at a match:
            // with several exports of this index the last one gives the name, and with none the
            // host gets null.
            const u32 exports = image.Target(movie + kMovieExports);
            const u32 exportCount = Count(image, movie + kMovieExportCount);
            for (u32 e = 0; e < exportCount; ++e)
                if (image.Get(exports + kExportSize * e + 4) == index)
                    name = image.Text(image.Target(exports + kExportSize * e));
            image.Put(record + 0x08,
                      gJotCallbacks.ResolveSound ? gJotCallbacks.ResolveSound(handle, int(index), name) : 0);
            break;
        }
        case kBitmap:
            image.Put(record + 0x08, gJotCallbacks.LoadBitmap ? gJotCallbacks.LoadBitmap(handle, int(index)) : 0);
            break;
        case kStaticText: {
            const u32 texts = image.Relocate(record + kStaticTextRecords);
            const u32 count = Count(image, record + kStaticTextRecordCount);
            for (u32 i = 0; i < count; ++i)
                image.Relocate(texts + kStaticTextRecordSize * i + kTextRecordGlyphs);
            break;
        }
        default:
            break;
        }
    }
};

// The mirror of Relocation: it goes down through words that are still addresses and turns each one
// back only after everything below it is done. Its counter starts at 0 and has to meet the streams
// in the same order as relocation did.
struct Unrelocation {
    Image& image;
    u32    movie;
    u32    counter = 0;

    void Stream(u32 pointerAt)
    {
        // Here the stream comes first and its pointer last, the reverse of Relocation::Stream,
        // because the stream is found through the relocated word.
        const u32 stream = image.Target(pointerAt);
        if (stream)
            JotUnrelocateStream(image.Base(), image.Size(), stream, &counter);
        image.Unrelocate(pointerAt);
    }

    // The first character index whose table word holds the address; -1 (as a word) when none.
    u32 IndexOf(u32 address) const
    {
        // The search needs the character table in its run-time form, with addresses in its words
        // and the imported entries still filled in. JotUnrelocateMovie therefore clears and
        // unrelocates the table only after the last call.
        const u32 table = image.Target(movie + kMovieCharTable);
        const u32 count = Count(image, movie + kMovieCharCount);
        for (u32 i = 0; i < count; ++i)
            if (image.Get(table + 4 * i) == address)
                return i;
        return u32(-1);
    }

    // A linked word back to its index; a word the link pass left as an index stays.
    void BackToIndex(u32 at)
    {
        // Index and address are told apart by size alone: in a movie of 50 characters, 12 is an
        // index and stays, while 0x80001000 is looked up in the table. This rests on console
        // addresses being larger than any character count.
        const u32 word = image.Get(at);
        if (word >= Count(image, movie + kMovieCharCount))
            image.Put(at, IndexOf(word));
    }

    void Timeline(u32 record)
    {
        // Reads its way down with Target and restores on the way up: an item's contents, then its
        // array word, then the frame's array pointer, and the frames pointer last.
        const u32 frames = image.Target(record + kTimelineFrames);
        const u32 frameCount = Count(image, record + kTimelineFrameCount);
        for (u32 f = 0; f < frameCount; ++f) {
            const u32 frame = frames + kFrameSize * f;
            const u32 itemArray = image.Target(frame + 4);
            const u32 itemCount = Count(image, frame);
            for (u32 i = 0; i < itemCount; ++i) {
                const u32 item = image.Target(itemArray + 4 * i);
                if (item)
                    Item(item);
                image.Unrelocate(itemArray + 4 * i);
            }
            image.Unrelocate(frame + 4);
        }
        image.Unrelocate(record + kTimelineFrames);
        // A 0 word means there is no hash to free. The word is cleared afterwards, so nothing can
        // reach the deleted hash through the record.
        const u32 labels = image.Get(record + kTimelineLabelHash);
        if (labels) {
            JotNativeHash* hash = static_cast<JotNativeHash*>(FromAddr32(labels));
            hash->ClearData();   // the frame numbers go with their names
            JotNativeHash::Delete(hash);
        }
        image.Put(record + kTimelineLabelHash, 0);
    }

    void Item(u32 item)
    {
        switch (image.Get(item)) {
        case kItemLabel:
            image.Unrelocate(item + 4);
            break;
        case kItemActions:
            Stream(item + 4);
            break;
        case kItemPlace: {
            // The streams are reached through the clip block, so its inner pointer is turned back
            // after them and the place item's own pointer to the block after that.
            const u32 clip = image.Target(item + kPlaceClipActions);
            if (clip) {
                const u32 actions = image.Target(clip + 4);
                const u32 count = Count(image, clip);
                for (u32 i = 0; i < count; ++i)
                    Stream(actions + kClipActionSize * i + 8);
                image.Unrelocate(clip + 4);
            }
            image.Unrelocate(item + kPlaceName);
            image.Unrelocate(item + kPlaceClipActions);
            break;
        }
        case kItemInitActions: {
            Stream(item + kInitActionsStream);
            // A negative word is made positive again, for example -7 becomes 7, so that the file
            // goes back with the plain character index.
            const s32 character = s32(image.Get(item + 4));
            if (character < 0)
                image.Put(item + 4, u32(-character));
            break;
        }
        default:
            break;
        }
    }

    void Character(u32 record, u32 index)
    {
        switch (image.Get(record + kCharType)) {
        case kSprite:
        case kMovie:
            Timeline(record);
            break;
        case kEditText:
            image.Unrelocate(record + kEditTextInitial);
            image.Unrelocate(record + kEditTextVariable);
            break;
        case kShape:
            // The handle has to be given back before the index overwrites it, as the record holds
            // the only copy used here. The callback is called with whatever the word holds, a 0
            // included. Sounds and bitmaps below follow the same order.
            if (gJotCallbacks.ReleaseShapeGeometry)
                gJotCallbacks.ReleaseShapeGeometry(image.Get(record + kShapeGeometry));
            image.Put(record + kShapeGeometry, index);
            break;
        case kFont: {
            image.Unrelocate(record + kFontPointer);
            // The glyph words were linked to record addresses, so they are looked up in the
            // character table before the pointer to their array is turned back.
            const u32 glyphs = image.Target(record + kFontGlyphs);
            const u32 count = Count(image, record + kFontGlyphCount);
            for (u32 i = 0; i < count; ++i)
                BackToIndex(glyphs + 4 * i);
            image.Unrelocate(record + kFontGlyphs);
            break;
        }
        case kButton: {
            // The button's sounds are missing here because JotUnrelocateMovie has already turned
            // them back in its first pass.
            image.Unrelocate(record + kButtonPointerA);
            image.Unrelocate(record + kButtonPointerB);
            const u32 records = image.Target(record + kButtonRecords);
            const u32 recordCount = Count(image, record + kButtonRecordCount);
            for (u32 i = 0; i < recordCount; ++i)
                BackToIndex(records + kButtonRecordSize * i + kButtonRecordCharacter);
            image.Unrelocate(record + kButtonRecords);
            const u32 actions = image.Target(record + kButtonActions);
            const u32 count = Count(image, record + kButtonActionCount);
            for (u32 i = 0; i < count; ++i)
                Stream(actions + kButtonActionSize * i + 4);
            image.Unrelocate(record + kButtonActions);
            break;
        }
        case kSound:
            if (gJotCallbacks.ReleaseSound)
                gJotCallbacks.ReleaseSound(image.Get(record + 0x08));
            image.Put(record + 0x08, index);
            break;
        case kBitmap:
            if (gJotCallbacks.ReleaseBitmap)
                gJotCallbacks.ReleaseBitmap(image.Get(record + 0x08));
            image.Put(record + 0x08, index);
            break;
        case kStaticText: {
            const u32 texts = image.Target(record + kStaticTextRecords);
            const u32 count = Count(image, record + kStaticTextRecordCount);
            for (u32 i = 0; i < count; ++i)
                image.Unrelocate(texts + kStaticTextRecordSize * i + kTextRecordGlyphs);
            image.Unrelocate(record + kStaticTextRecords);
            break;
        }
        default:
            break;
        }
    }
};

// Whether a character index is the index of one of the movie's imports.
bool IsImport(const Image& image, u32 movie, u32 index)
{
    // The import's character index lies at +8, a word that relocation, linking and unrelocation
    // leave alone. The import table's own pointer must still be relocated, since it is read
    // through Target.
    const u32 imports = image.Target(movie + kMovieImports);
    const u32 count = Count(image, movie + kMovieImportCount);
    for (u32 i = 0; i < count; ++i)
        if (image.Get(imports + kImportSize * i + 8) == index)
            return true;
    return false;
}

// The character-table word an exporting movie gives for a name: its record address, or 0.
u32 ExportedRecord(const u8* exporter, const char* name)
{
    // No exporter (its movie is not there) and no name both end as an unresolved import, which the
    // link pass stores as 0.
    if (!exporter || !name)
        return 0;
    // The exporter lies in another image, so its words are followed as console addresses and not
    // through an Image. It must be relocated already, or they would still be offsets.
    const u32 exports = EBE::Read32(exporter + kMovieExports);
    const s32 exportCount = EBE::ReadS32(exporter + kMovieExportCount);
    const u32 table = EBE::Read32(exporter + kMovieCharTable);
    const s32 characterCount = EBE::ReadS32(exporter + kMovieCharCount);
    if (!exports || !table)
        return 0;
    const u8* entry = static_cast<const u8*>(FromAddr32(exports));
    for (s32 e = 0; e < exportCount; ++e, entry += kExportSize) {
        const u32 text = EBE::Read32(entry);
        if (!text || std::strcmp(static_cast<const char*>(FromAddr32(text)), name) != 0)
            continue;
        // Package start-up may have negated the index: the table is read at its absolute value.
        const s32 stored = EBE::ReadS32(entry + 4);
        const s32 index = stored < 0 ? -stored : stored;
        // The first export with the name decides. If its index is beyond the character table the
        // import stays unresolved, even when a later entry has the same name.
        if (index >= characterCount)
            return 0;
        // An export stored as -5 is read as 5, which takes the table word at +20. That word is 0
        // when the exporter has no record there.
        return EBE::Read32(static_cast<const u8*>(FromAddr32(table)) + 4 * u32(index));
    }
    return 0;
}

}   // namespace jotrelocate

// Expects the image in its stored form and must run once, as each pointer word gets the image
// address added. Character indices are still indices afterwards; JotLinkMovie turns them into
// addresses.
void JotRelocateMovie(u8* image, u32 imageSize, u32 movieRecord, const JotConstItems& items, u32 hostHandle)
{
    using namespace JotLayout;
    jotrelocate::Image img(image, imageSize);
    jotrelocate::Relocation walk{img, items, hostHandle};
    img.Put(movieRecord + kMovieConstCounter, 0);

    const u32 table = img.Relocate(movieRecord + kMovieCharTable);
    // The exports come before the characters because a sound character looks up its export name
    // while it is relocated.
    const u32 exports = img.Relocate(movieRecord + kMovieExports);
    const u32 exportCount = jotrelocate::Count(img, movieRecord + kMovieExportCount);
    for (u32 e = 0; e < exportCount; ++e)
        img.Relocate(exports + kExportSize * e);

    const u32 characterCount = jotrelocate::Count(img, movieRecord + kMovieCharCount);
    for (u32 i = 0; i < characterCount; ++i) {
        // An empty table word stays 0 and its character is skipped; imported characters get their
        // word later, from the link pass.
        const u32 record = img.Relocate(table + 4 * i);
        if (record)
            walk.Character(record, i, movieRecord);
    }

    // The loaded-file references of the imports' run-time words are the loader's.
    const u32 imports = img.Relocate(movieRecord + kMovieImports);
    const u32 importCount = jotrelocate::Count(img, movieRecord + kMovieImportCount);
    for (u32 i = 0; i < importCount; ++i) {
        // An import has pointers at +0 and +4, the second being the name looked up in the
        // exporter; its character index at +8 is no pointer and stays.
        img.Relocate(imports + kImportSize * i);
        img.Relocate(imports + kImportSize * i + 4);
    }
    // The final count covers the constant references of all streams, as one counter was passed
    // through the whole walk.
    img.Put(movieRecord + kMovieConstCounter, walk.counter);
}

// Works in two steps on a relocated movie: the imports are first written into the character table,
// then the indices inside the records are replaced by table words. The order matters, because a
// button or font may refer to an imported character, whose address is only in the table after the
// first step.
void JotLinkMovie(u8* image, u32 imageSize, u32 movieRecord, u32 hostHandle, JotImportSource source,
                  void* context)
{
    using namespace JotLayout;
    jotrelocate::Image img(image, imageSize);
    const u32 table = img.Target(movieRecord + kMovieCharTable);
    const u32 characterCount = jotrelocate::Count(img, movieRecord + kMovieCharCount);

    const u32 imports = img.Target(movieRecord + kMovieImports);
    const u32 importCount = jotrelocate::Count(img, movieRecord + kMovieImportCount);
    for (u32 i = 0; i < importCount; ++i) {
        const u32 import = imports + kImportSize * i;
        const u32 index = img.Get(import + 8);
        const u8* exporter = source ? source(i, context) : nullptr;
        // An import with index 4 fills the table word at +16. When nothing resolves it the word
        // becomes 0, which the second step reads as no character.
        if (index < characterCount)
            img.Put(table + 4 * index, jotrelocate::ExportedRecord(exporter, img.Text(img.Target(import + 4))));
    }

    // A character index becomes its record's address. An index without a record (an empty index, an import
    // nothing resolved) keeps its index, which no console address can equal, so that the release finds it
    // again; readers of the linked word treat a value that is no address as no character.
    auto linked = [&](u32 at) {
        // With index 3 the word at table + 12 is taken; a nonzero address replaces the index, and
        // 0 leaves the 3 in place.
        const u32 index = img.Get(at);
        const u32 record = index < characterCount ? img.Get(table + 4 * index) : 0;
        if (record != 0)
            img.Put(at, record);
    };
    for (u32 i = 0; i < characterCount; ++i) {
        // For an imported character this offset is meaningless, as the address belongs to another
        // image; it serves only to tell a filled table word from an empty one.
        const u32 record = img.Target(table + 4 * i);
        if (!record)
            continue;
        const bool imported = jotrelocate::IsImport(img, movieRecord, i);
        // An imported record lies in its own movie's image, which linked it already; only its bitmap is
        // announced again, under this movie's index.
        if (imported) {
            const u8* other = static_cast<const u8*>(FromAddr32(img.Get(table + 4 * i)));
            if (EBE::Read32(other) == kBitmap && gJotCallbacks.LinkBitmap)
                gJotCallbacks.LinkBitmap(hostHandle, int(i), EBE::Read32(other + 0x08));
            continue;
        }
        switch (img.Get(record + kCharType)) {
        case kButton: {
            const u32 records = img.Target(record + kButtonRecords);
            const u32 count = jotrelocate::Count(img, record + kButtonRecordCount);
            for (u32 r = 0; r < count; ++r)
                linked(records + kButtonRecordSize * r + kButtonRecordCharacter);
            // A sound word of 0 means no sound. Linking it would turn it into the address of
            // character 0, the movie's own record.
            if (const u32 sounds = img.Target(record + kButtonSounds))
                for (u32 word : jotrelocate::kSoundWords)
                    if (img.Get(sounds + word) != 0)
                        linked(sounds + word);
            break;
        }
        case kFont: {
            const u32 glyphs = img.Target(record + kFontGlyphs);
            const u32 count = jotrelocate::Count(img, record + kFontGlyphCount);
            for (u32 g = 0; g < count; ++g)
                linked(glyphs + 4 * g);
            break;
        }
        case kBitmap:
            if (gJotCallbacks.LinkBitmap)
                gJotCallbacks.LinkBitmap(hostHandle, int(i), img.Get(record + 0x08));
            break;
        case kMorph:
            linked(record + kMorphStart);
            linked(record + kMorphEnd);
            break;
        default:
            break;
        }
    }
}

// Undoes relocation and linking in an order that keeps each structure reachable until it is done:
// linked words, then records and streams, then the imported table entries, then the table, and the
// import and export arrays last. The character table has to keep its addresses through the first
// two passes, since addresses are turned back into indices by searching it.
void JotUnrelocateMovie(u8* image, u32 imageSize, u32 movieRecord)
{
    using namespace JotLayout;
    jotrelocate::Image img(image, imageSize);
    jotrelocate::Unrelocation walk{img, movieRecord};
    // A constant pool set by this movie's scripts holds its values, which go now: none is in force after.
    if (JotActionInterpreter* interpreter = JotGetInterpreter()) {
        // The test is by address range, so a pool that belongs to another movie's image stays in
        // force.
        const u8* pool = interpreter->ConstantPoolItems();
        if (pool && pool >= image && pool < image + imageSize)
            interpreter->SetConstantPool(0, nullptr);
    }
    img.Put(movieRecord + kMovieConstCounter, 0);
    const u32 table = img.Target(movieRecord + kMovieCharTable);
    const u32 characterCount = jotrelocate::Count(img, movieRecord + kMovieCharCount);

    // Imported records lie in other images: only this movie's own records are walked.
    auto own = [&](u32 i) -> u32 {
        const u32 record = img.Target(table + 4 * i);
        return record && !jotrelocate::IsImport(img, movieRecord, i) ? record : 0;
    };
    // This pass covers the linked words that Unrelocation::Character does not handle: the sounds
    // of buttons and the two shapes of a morph.
    for (u32 i = 0; i < characterCount; ++i) {
        const u32 record = own(i);
        if (!record)
            continue;
        const u32 type = img.Get(record + kCharType);
        if (type == kButton) {
            if (const u32 sounds = img.Target(record + kButtonSounds)) {
                for (u32 word : jotrelocate::kSoundWords)
                    if (img.Get(sounds + word) != 0)
                        walk.BackToIndex(sounds + word);
            }
            // The pointer to the sounds is turned back after its words; for a button without
            // sounds it is 0 and stays 0.
            img.Unrelocate(record + kButtonSounds);
        } else if (type == kMorph) {
            walk.BackToIndex(record + kMorphStart);
            walk.BackToIndex(record + kMorphEnd);
        }
    }
    // Characters go by rising index, as in relocation, so the running constant numbers fall on the
    // same references.
    for (u32 i = 0; i < characterCount; ++i)
        if (const u32 record = own(i))
            walk.Character(record, i);

    const u32 imports = img.Target(movieRecord + kMovieImports);
    const u32 importCount = jotrelocate::Count(img, movieRecord + kMovieImportCount);
    for (u32 i = 0; i < importCount; ++i) {
        // The imported entries are emptied only now, because the passes above needed them to find
        // the indices of imported characters. From here on, each filled table word is one of this
        // movie's own records, so the next loop needs no import test.
        const u32 index = img.Get(imports + kImportSize * i + 8);
        if (index < characterCount)
            img.Put(table + 4 * index, 0);
    }
    for (u32 i = 0; i < characterCount; ++i) {
        const u32 record = img.Target(table + 4 * i);
        if (!record)
            continue;
        // The marker is written while the record's offset is at hand; the next step turns the
        // table word that led to it back into an offset.
        img.Put(record + kCharMovie, kJotReleasedMovieMarker);
        img.Unrelocate(table + 4 * i);
    }
    img.Unrelocate(movieRecord + kMovieCharTable);
    for (u32 i = 0; i < importCount; ++i) {
        img.Unrelocate(imports + kImportSize * i);
        img.Unrelocate(imports + kImportSize * i + 4);
    }
    const u32 exports = img.Target(movieRecord + kMovieExports);
    const u32 exportCount = jotrelocate::Count(img, movieRecord + kMovieExportCount);
    for (u32 e = 0; e < exportCount; ++e) {
        img.Unrelocate(exports + kExportSize * e);
        // An export index that was negated at run time is made positive again, -5 back to 5.
        const s32 index = s32(img.Get(exports + kExportSize * e + 4));
        if (index < 0)
            img.Put(exports + kExportSize * e + 4, u32(-index));
    }
    // The pointers to both arrays go last, as the loops above and IsImport find the entries
    // through them.
    img.Unrelocate(movieRecord + kMovieImports);
    img.Unrelocate(movieRecord + kMovieExports);
    img.Put(movieRecord + kMovieConstCounter, 0);
}
