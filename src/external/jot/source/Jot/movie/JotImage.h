// The movie image (".jot") and its constant file (".const") as the player reads them: big-endian words at
// offsets from the start of their file. Every read goes through `JotImageView`, one bounds-checked view of
// (base, size): a getter answers false instead of reading past the end, and a string is a string only when
// its NUL lies inside the file. The field offsets of the records are named here once for every reader.
#pragma once

#include "base/e_types.h"

class JotImageView {
public:
    JotImageView(const u8* base, u32 size) : mBase(base), mSize(base ? size : 0) {}

    const u8* Base() const { return mBase; }
    u32       Size() const { return mSize; }
    bool      Has(u32 offset, u64 bytes) const { return u64(offset) + bytes <= mSize; }
    bool      Read8(u32 offset, u8* out) const;
    bool      Read16(u32 offset, u16* out) const;   // big-endian, any alignment
    bool      Read32(u32 offset, u32* out) const;   // big-endian, any alignment
    bool      StringAt(u32 offset, u32* length) const;   // false: no NUL before the end of the file

private:
    const u8* mBase;
    u32       mSize;
};

// The script version of a movie: the digit after ':' at byte 8, 6 when byte 8 is not ':' (or the image is
// too short to hold it).
int JotImageScriptVersion(const JotImageView& image);

namespace JotLayout {
// Constant file header words.
constexpr u32 kConstMovieRecord = 0x14;   // offset of the movie record in the image
constexpr u32 kConstItemTable   = 0x1c;   // offset of the item table in the constant file
constexpr u32 kConstHeaderSize  = 0x20;
constexpr u32 kItemSize         = 8;      // {u32 kind, u32 value}

enum ItemKind : u32 {
    kItemString = 1, kItemUndefined = 3, kItemRegister = 4, kItemBoolean = 5, kItemNumber = 6,
    kItemInteger = 7, kItemConstant = 8,
};

enum CharacterType : u32 {
    kShape = 1, kEditText = 2, kFont = 3, kButton = 4, kSprite = 5, kSound = 6, kBitmap = 7, kMorph = 8,
    kMovie = 9, kStaticText = 10,
};

// Every character record: type, then the run-time movie pointer.
constexpr u32 kCharType  = 0x00;
constexpr u32 kCharMovie = 0x04;
constexpr u32 kCharHeadSize = 0x08;

// Timeline of a sprite or movie record.
constexpr u32 kTimelineFrameCount = 0x08;
constexpr u32 kTimelineFrames     = 0x0c;
constexpr u32 kTimelineLabelHash  = 0x10;
constexpr u32 kFrameSize          = 8;    // {u32 item count, pointer to the item pointers}

// Movie record fields after the timeline.
constexpr u32 kMovieCharCount   = 0x14;
constexpr u32 kMovieCharTable   = 0x18;
constexpr u32 kMovieWidth       = 0x1c;
constexpr u32 kMovieHeight      = 0x20;
constexpr u32 kMovieFramePeriod = 0x24;
constexpr u32 kMovieImportCount = 0x28;
constexpr u32 kMovieImports     = 0x2c;
constexpr u32 kMovieExportCount = 0x30;
constexpr u32 kMovieExports     = 0x34;
constexpr u32 kMovieConstCounter = 0x38;
constexpr u32 kMovieRecordSize  = 0x3c;
constexpr u32 kImportSize = 16;           // movie name, character name, index, run-time file reference
constexpr u32 kExportSize = 8;            // name, index

// Shape, edit text, font, button, morph and static-text fields.
constexpr u32 kShapeGeometry   = 0x18;
constexpr u32 kEditTextInitial = 0x34;
constexpr u32 kEditTextVariable = 0x38;
constexpr u32 kFontPointer     = 0x08;
constexpr u32 kFontGlyphCount  = 0x0c;
constexpr u32 kFontGlyphs      = 0x10;
constexpr u32 kButtonPointerA  = 0x24;
constexpr u32 kButtonPointerB  = 0x28;
constexpr u32 kButtonRecordCount = 0x2c;
constexpr u32 kButtonRecords   = 0x30;
constexpr u32 kButtonActionCount = 0x34;
constexpr u32 kButtonActions   = 0x38;
constexpr u32 kButtonSounds    = 0x3c;
constexpr u32 kButtonRecordSize = 68;
constexpr u32 kButtonRecordCharacter = 0x04;
constexpr u32 kButtonActionSize = 8;      // {condition, stream}
constexpr u32 kButtonSoundSize  = 16;
constexpr u32 kMorphStart = 0x08;
constexpr u32 kMorphEnd   = 0x0c;
constexpr u32 kStaticTextRecordCount = 0x30;
constexpr u32 kStaticTextRecords     = 0x34;
constexpr u32 kStaticTextRecordSize  = 56;
constexpr u32 kTextRecordGlyphCount  = 0x30;
constexpr u32 kTextRecordGlyphs      = 0x34;
constexpr u32 kGlyphEntrySize        = 4;

// Frame items.
enum FrameItemKind : u32 {
    kItemActions = 1, kItemLabel = 2, kItemPlace = 3, kItemRemove = 4, kItemBackground = 5, kItemSound = 6,
    kItemInitActions = 8,
};
constexpr u32 kPlaceItemSize   = 64;
constexpr u32 kPlaceName       = 0x34;
constexpr u32 kPlaceClipActions = 0x3c;
constexpr u32 kClipActionSize  = 12;      // {event mask, key code, stream}
constexpr u32 kInitActionsStream = 0x08;

// The record size a reader touches for a character of the type (the common head for unknown types).
u32 CharacterRecordSize(u32 type);
// The item size a reader touches for a frame item of the kind (the kind word alone for skipped kinds).
u32 FrameItemSize(u32 kind);
}   // namespace JotLayout
