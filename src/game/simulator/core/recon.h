// The Recon stream: one routine describes a class's persistent fields for loading, saving and measuring.
//
// Every persistent class has a `Stream (recon, version)` routine that names its fields once, in order; the
// same routine loads them when the stream is in load mode, saves them in save mode and only counts their
// bytes in measure mode. The stream runs over a memory buffer that the caller owns and never touches a file.
// A measure pass ends at exactly the position a save of the same data reaches, so a caller sizes its save
// buffer with one measure pass.
//
// Stored form:
// - unpacked numbers: 16- and 32-bit values (floats as their bit patterns) least significant byte first;
// - packed numbers (after `EnablePacking`): a bit 1 when nonzero, then a two-bit width class and the value's
//   low bits, most significant first; bits fill each byte from 0x80 down to 0x01;
// - 8-bit texts: the characters and a zero byte, the position then rounded up to even (the pad byte is
//   skipped, not written);
// - wide texts: 0xFF 0xFE, each UTF-16 unit most significant byte first, a zero unit; loading also accepts
//   0xFE 0xFF with the units least significant byte first, and a plain 8-bit text;
// - chained records: a 32-bit marker (least significant byte first) holding the position of the next
//   record's marker, back-filled by the save of the next `BeginRecord`.
//
// Every transfer is bounded by the buffer: a load past the end reads zeros, a save past the end writes
// nothing, and either sets the stream's error (kReconErrorShort), which stays set for the rest of the pass.
// A record marker that does not lead forward inside the buffer sets the error too. Loading data from a file
// or a memory card is therefore safe; the caller tests `GetError` after the pass.
//
// A Recon belongs to the thread that made it, holds no lock and shares only constant tables.
#pragma once

#include "base/e_types.h"

class RefString;
class RefWString;
class FixedString;
class FixedWString;

// The error a Recon pass reports when it ran past its buffer or met a corrupt record marker.
constexpr s32 kReconErrorShort = -48;

class Recon {
public:
    enum Mode : u32 { kLoad = 0, kSave = 1, kMeasure = 2 };

    Recon();

    void    Init(void* buffer, u32 size, u32 mode);
    void    InitMeasure();                           // measure mode, no buffer
    void    EnablePacking();                         // packed numbers from here to the end of the stream
    void    AlignToByte();                           // packed: the next bit starts a new byte

    void    StreamBytes(u8* bytes, u32 count);
    void    StreamBytes(s8* bytes, u32 count);
    void    StreamBool(u32& flag);                   // one byte: saves 1 for any nonzero word, loads 0 or 1
    void    StreamBool(s32& flag);
    void    StreamShorts(u16* values, u32 count);
    void    StreamShorts(s16* values, u32 count);
    void    StreamWords(u32* values, u32 count);
    void    StreamLongs(s32* values, u32 count);     // the same transfer as StreamWords
    void    StreamFloats(f32* values, u32 count);    // moved as their 32-bit patterns

    void    StreamString(RefString& text);
    void    StreamStringBuffer(FixedString& text);   // a longer stored text is cut; the position still passes it
    void    StreamWideString(RefWString& text);
    void    StreamWideStringBuffer(FixedWString& text);

    void    BeginRecord();
    void    SkipToNextRecord();                      // load: to the marker read by the last BeginRecord

    u32     GetPosition() const { return mPosition; }
    u32     GetMode() const { return mMode; }
    u32     GetSize() const { return mSize; }
    bool    IsPacked() const { return mPacked; }
    s32     GetError() const { return mError; }      // 0, or kReconErrorShort once a transfer fell outside

private:
    struct WidthClass {
        u32 width;
        u32 signMask;   // every bit from width - 1 upwards
    };

    u32     TransferPacked(u32 value, const WidthClass* classes);
    u32     TransferBits(u32 value, u32 count);
    u32     TransferBit(u32 bit);
    void    TransferWord(u8* bytes, u32 size);       // one unpacked 16- or 32-bit value at the position
    u8*     Span(u32 at, u32 count);                 // the buffer's bytes [at, at + count), null (and the error) outside
    void    Fail() { mError = kReconErrorShort; }

    // A text as it stands in the buffer: its units, its stored form and its length in units.
    struct StoredText {
        enum Form : u32 { kNarrow, kWideMsbFirst, kWideLsbFirst };
        const u8* bytes;
        u32       length;
        Form      form;
        char16_t  Unit(u32 index) const;
    };

    StoredText LoadNarrowText();                     // advances past the stored text and its pad
    StoredText LoadWideText();
    void    SaveNarrowText(const char* text, u32 length);
    void    SaveWideText(const char16_t* text, u32 length);
    void    AlignForWideText();
    void    PadToEven();

    static const WidthClass kBytesClasses[4];
    static const WidthClass kShortsClasses[4];
    static const WidthClass kWordsClasses[4];

    u8*     mBuffer;
    u32     mSize;
    u32     mPosition;
    u32     mMode;
    bool    mPacked;
    u32     mBitMask;
    u32     mLastMarker;
    u32     mRecordStart;   // load: where the marker read by the last BeginRecord stands
    s32     mError;
};
