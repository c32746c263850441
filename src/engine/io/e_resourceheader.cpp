// EResourceHeader: reading with the signature and version check, writing.
#include "io/e_resourceheader.h"

#include <cstring>
#include "base/e_endian.h"
#include "io/e_refusal.h"
#include "io/e_storable.h"
#include "io/e_stream.h"
#include "memory/e_heap.h"
#include "text/e_log.h"

namespace {

constexpr u32 kFixedWordsBytes = 16;

void SignatureText(u32 signature, char (&text)[5])
{
    EBE::Write32(text, signature);     // the first character is the most significant byte
    text[4] = '\0';
}

// The four bytes read where a signature belongs, in file order, a byte that is not printable (a NUL
// included, which would end the text early) written as \xNN: the bytes come from the file and may be
// anything.
void FoundText(u32 signature, char (&text)[17])
{
    static const char kDigits[] = "0123456789ABCDEF";
    u32 used = 0;
    for (s32 shift = 24; shift >= 0; shift -= 8) {
        const u8 c = u8(signature >> shift);
        if (c >= 0x20 && c < 0x7F) {
            text[used++] = char(c);
        } else {
            text[used++] = '\\';
            text[used++] = 'x';
            text[used++] = kDigits[c >> 4];
            text[used++] = kDigits[c & 15];
        }
    }
    text[used] = '\0';
}

} // namespace

EResourceHeader::EResourceHeader() : mName(nullptr)
{
    Reset();
}

EResourceHeader::~EResourceHeader()
{
    Reset();
}

void EResourceHeader::Reset()
{
    mVariant = kNoVariant;
    mVersion = 0;
    mSignature = 0;
    mPayloadSize = 0;
    EHeap::GetMainHeap()->Free(mName);
    mName = nullptr;
}

void EResourceHeader::SetName(const char* name)
{
    // The block held before is freed first; keeping it would leak one block per call.
    EHeap::GetMainHeap()->Free(mName);
    mName = nullptr;
    if (!name)
        return;
    u32 length = u32(std::strlen(name)) + 1;
    mName = static_cast<char*>(EHeap::GetMainHeap()->Alloc(length));
    if (mName)
        std::memcpy(mName, name, length);
}

bool EResourceHeader::ReadAttempt(EStream& stream, u32 position, s32 attempt, u32 signature, u32 minVersion,
                                  u32 maxVersion)
{
    Reset();
    stream.Seek(s32(position), 0);
    u8 words[kFixedWordsBytes] = {};
    stream.Read(words, kFixedWordsBytes);
    mVersion = EBE::Read32(words + 0);
    mSignature = EBE::Read32(words + 4);
    mVariant = EBE::Read32(words + 8);
    u32 nameLength = EBE::Read32(words + 12);

    char expected[5];
    SignatureText(signature, expected);
    if (mSignature != signature) {
        char found[17];
        FoundText(mSignature, found);
        ELog("TRY%d-Invalid signature! Expected %s but got %s\n", attempt, expected, found);
        ENoteRefusal("its header's signature is \"%s\" where %s was expected", found, expected);
        return false;
    }
    if (mVersion > maxVersion) {
        ELog("TRY%d-Resource version is newer than this executable! Please get the latest version of this "
             "application!\n", attempt);
        ENoteRefusal("its %s header's version %u is newer than %u", expected, mVersion, maxVersion);
        return false;
    }
    if (mVersion < minVersion) {
        ENoteRefusal("its %s header's version %u is older than %u", expected, mVersion, minVersion);
        return false;
    }

    // The name length comes from the file: the name and the payload-size word must be in the stream
    // before a block is allocated for it.
    u32 remaining = stream.Remaining();
    if (remaining < 4 || nameLength > remaining - 4) {
        ENoteRefusal("its %s header's name of %u bytes runs past the end", expected, nameLength);
        return false;
    }
    if (nameLength != 0) {
        mName = static_cast<char*>(EHeap::GetMainHeap()->Alloc(nameLength));
        if (!mName) {
            ENoteRefusal("no memory for its %s header's name of %u bytes", expected, nameLength);
            return false;
        }
        stream.Read(mName, nameLength);
        mName[nameLength - 1] = '\0';
    }
    u8 size[4] = {};
    stream.Read(size, 4);
    mPayloadSize = EBE::Read32(size);
    return true;
}

bool EResourceHeader::Read(EStream& stream, u32 signature, u32 minVersion, u32 maxVersion)
{
    const u32 position = stream.Tell();
    // Two attempts over the same bytes, logged as try 1 and try 3: the attempt number is stepped once
    // more after each failure.
    s32 attempt = 0;
    for (;;) {
        ++attempt;
        if (ReadAttempt(stream, position, attempt, signature, minVersion, maxVersion))
            return true;
        if (attempt > 3)
            break;
        ++attempt;
        if (attempt > 3)
            break;
    }
    Reset();
    stream.Seek(s32(position), 0);
    return false;
}

template <typename Stream> void EResourceHeader::WriteTo(Stream& stream) const
{
    u8 word[4];
    auto put = [&](u32 value) {
        EBE::Write32(word, value);
        stream.Write(word, 4);
    };
    put(mVersion);
    put(mSignature);
    put(mVariant);
    if (mName) {
        u32 length = u32(std::strlen(mName)) + 1;
        put(length);
        stream.Write(mName, length);
    } else {
        put(0);
    }
    put(mPayloadSize);
}

void EResourceHeader::Write(EStream& stream) const
{
    WriteTo(stream);
}

void EResourceHeader::Write(EStorableStream& stream) const
{
    WriteTo(stream);
}

EStorableStream& operator<<(EStorableStream& stream, const EResourceHeader& header)
{
    header.Write(stream);
    return stream;
}
