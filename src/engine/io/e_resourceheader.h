// The resource header in front of every resource payload.
//
// A resource reader constructs an EResourceHeader on its stack and reads it with the signature and version
// range it understands; the check is the only validation resource data gets before its reader trusts it.
// On success the fields hold what was read and the stream stands at the first payload byte; on failure the
// header is reset and the stream stands where the header began, so that the caller can try another layout
// on the same bytes. A rejected header logs why (wrong signature, the four bytes found quoted with \xNN
// for those that are not printable; version newer than the code).
//
// Stored form, big-endian: u32 version, u32 signature (four characters, the first in the most significant
// byte), u32 variant (0xFFFFFFFF when the kind has none), u32 name length (NUL included, 0 without name),
// the name, u32 payload size.
#pragma once

#include "base/e_types.h"

class EStream;
class EStorableStream;

// A four-character code with the first character in the most significant byte: ESignature("MODL").
constexpr u32 ESignature(const char (&code)[5])
{
    return (u32(u8(code[0])) << 24) | (u32(u8(code[1])) << 16) | (u32(u8(code[2])) << 8) | u32(u8(code[3]));
}

class EResourceHeader {
public:
    static constexpr u32 kNoVariant = 0xFFFFFFFFu;

    EResourceHeader();
    ~EResourceHeader();

    void        Reset();                       // variant 0xFFFFFFFF, other fields 0, name freed
    bool        Read(EStream& stream, u32 signature, u32 minVersion, u32 maxVersion);
    void        Write(EStream& stream) const;
    void        Write(EStorableStream& stream) const;
    void        SetName(const char* name);     // keeps a MainHeap copy; null clears the name
    const char* GetName() const { return mName; }

    u32 mVersion;
    u32 mSignature;
    u32 mVariant;
    u32 mPayloadSize;

    EResourceHeader(const EResourceHeader&) = delete;
    EResourceHeader& operator=(const EResourceHeader&) = delete;

private:
    bool ReadAttempt(EStream& stream, u32 position, s32 attempt, u32 signature, u32 minVersion,
                     u32 maxVersion);
    template <typename Stream> void WriteTo(Stream& stream) const;

    char* mName;                               // owned, MainHeap
};

// Writes the header on the stream.
EStorableStream& operator<<(EStorableStream& stream, const EResourceHeader& header);
