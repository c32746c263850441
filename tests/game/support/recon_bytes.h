// Byte builders for Recon data in tests and fuzz seeds: little-endian numbers, record markers, 8-bit texts
// padded to even and wide texts in both marked orders; and one pass of a Recon stream over anything with a
// `Stream (recon, version)` routine. No test framework here, so the fuzz build can use it.
#pragma once

#include <cstring>
#include <vector>

#include "base/e_types.h"
#include "simulator/core/recon.h"

namespace recontest {

typedef std::vector<u8> Bytes;

// Appends fields least significant byte first, as the Recon stream stores them.
struct LE {
    Bytes bytes;
    LE& u8v(u8 v)
    {
        bytes.push_back(v);
        return *this;
    }
    LE& u16v(u16 v)
    {
        bytes.push_back(u8(v));
        bytes.push_back(u8(v >> 8));
        return *this;
    }
    LE& u32v(u32 v)
    {
        for (int s = 0; s < 32; s += 8)
            bytes.push_back(u8(v >> s));
        return *this;
    }
    LE& raw(const Bytes& b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // A zero-terminated 8-bit text, then a zero pad byte up to an even size.
    LE& text(const char* t)
    {
        bytes.insert(bytes.end(), t, t + std::strlen(t));
        bytes.push_back(0);
        return padEven();
    }
    // A wide text as the stream saves it: FF FE, units most significant byte first, a zero unit. With
    // `lsbFirst`, the other order: FE FF and units least significant byte first.
    LE& wide(const char16_t* t, bool lsbFirst = false)
    {
        padEven();
        bytes.push_back(lsbFirst ? 0xFE : 0xFF);
        bytes.push_back(lsbFirst ? 0xFF : 0xFE);
        for (;; ++t) {
            const u16 unit = u16(*t);
            bytes.push_back(u8(lsbFirst ? unit : unit >> 8));
            bytes.push_back(u8(lsbFirst ? unit >> 8 : unit));
            if (unit == 0)
                break;
        }
        return *this;
    }
    LE& padEven()
    {
        if (bytes.size() % 2)
            bytes.push_back(0);
        return *this;
    }
    // The position the next field starts at.
    u32 at() const { return u32(bytes.size()); }
    // Writes a 32-bit value at an earlier position (a record marker, once the next record's place is known).
    void patch32(u32 at, u32 v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.at(at + i) = u8(v >> (8 * i));
    }
};

// How a pass ended: the stream's error and its position.
struct StreamResult {
    s32 error;
    u32 end;
    bool operator==(const StreamResult&) const = default;
};

// One pass of `object.Stream` in a mode (Recon::kLoad, kSave or kMeasure; a measure takes no buffer).
template <class T>
StreamResult StreamPass(T& object, u8* data, u32 size, u32 mode, u32 version, bool packed = false)
{
    Recon recon;
    if (mode == Recon::kMeasure)
        recon.InitMeasure();
    else
        recon.Init(data, size, mode);
    if (packed)
        recon.EnablePacking();
    object.Stream(recon, version);
    return {recon.GetError(), recon.GetPosition()};
}

// A save into a buffer of the size a measure pass gave (filled with `fill` first); `saved` receives how the
// save ended, which for a routine that measures what it saves is no error at the buffer's end.
template <class T>
Bytes SaveByStream(T& object, u32 version, bool packed, StreamResult* saved, u8 fill = 0)
{
    Bytes bytes(StreamPass(object, nullptr, 0, Recon::kMeasure, version, packed).end, fill);
    const StreamResult result = StreamPass(object, bytes.data(), u32(bytes.size()), Recon::kSave, version, packed);
    if (saved)
        *saved = result;
    return bytes;
}

// What a player family record (a 'FAMI' chunk whose id has bit 0x4000) holds after the family's own fields, at
// record version 18: an empty inventory (its marker and 36 absent slots), the table's 64 words, the 2560 part
// and 480 tattoo flag bytes (all `flags`), the 25 values and the flag word.
inline Bytes ProgressRecordTail(u8 flags = 0x02, u16 value = 7, u32 flagWord = 0x11223344)
{
    LE out;
    out.u32v(0x00564E49);
    out.raw(Bytes(36, 0));
    for (u32 i = 0; i < 64; ++i)
        out.u16v(u16(i));
    out.raw(Bytes(2560 + 480, flags));
    for (u32 i = 0; i < 25; ++i)
        out.u16v(value);
    out.u32v(flagWord);
    return out.bytes;
}

inline u32 ReadLE32At(const Bytes& b, size_t at)
{
    return u32(b.at(at)) | (u32(b.at(at + 1)) << 8) | (u32(b.at(at + 2)) << 16) | (u32(b.at(at + 3)) << 24);
}

} // namespace recontest
