/*
 * Wraps an engine stream as a file with typed fields, and opens such files by checked relative
 * paths. The raw calls go straight to the stream and fall back to fixed answers without one; the
 * typed reads and writes are built on them through ReadAll and WriteBlock. Fields carry no tags,
 * so a reader must ask for them in the order they were written. A path passes IsDiscPath before a
 * stream is opened, and the file then owns that stream until it is deleted.
 */
#include "foundation/ctgfile.h"

#include <cstring>

#include "base/e_endian.h"
#include "foundation/debugstream.h"
#include "io/e_filesystem.h"

CtgFile::CtgFile(EStream* stream, const char* name) : mName(mNameText, kPathCapacity), mStream(stream)
{
    mName.Assign(name);
}

CtgFile::~CtgFile()
{
    // CtgFileSystem::Close is a plain delete, so the stream is released here.
    EFileSystem::CloseStream(&mStream);
}

u32 CtgFile::Read(void* buffer, u32 size)
{
    return mStream ? mStream->Read(buffer, size) : 0;
}

u32 CtgFile::Write(const void* buffer, u32 size)
{
    return mStream ? mStream->Write(buffer, size) : 0;
}

s32 CtgFile::Seek(u32 position)
{
    if (mStream)
        mStream->Seek(s32(position), 0);
    // The answer is 1 even without a stream, so it does not show that the position moved.
    return 1;
}

u32 CtgFile::Tell()
{
    return mStream ? mStream->Tell() : 0;
}

u32 CtgFile::Size()
{
    if (!mStream)
        return 0;
    // The size is found by moving to the end and asking for the position, so the old position is
    // saved first and restored after.
    const u32 position = mStream->Tell();
    mStream->Seek(0, 2);
    const u32 size = mStream->Tell();
    mStream->Seek(s32(position), 0);
    return size;
}

s32 CtgFile::SetLength(u32)
{
    return 0;
}

bool CtgFile::ReadBlock(void* buffer, u32 size)
{
    return Read(buffer, size) != 0;
}

bool CtgFile::WriteBlock(const void* buffer, u32 size)
{
    return Write(buffer, size) == size;
}

bool CtgFile::ReadAll(void* buffer, u32 size)
{
    return Read(buffer, size) == size;
}

// The typed reads want every byte: a word cut by the end of the file is not a value.
bool CtgFile::ReadU8(u8& value)
{
    if (ReadAll(&value, 1))
        return true;
    value = 0;
    return false;
}

bool CtgFile::WriteU8(u8 value)
{
    return WriteBlock(&value, 1);
}

bool CtgFile::ReadU32(u32& value)
{
    u8 bytes[4];
    const bool whole = ReadAll(bytes, 4);
    // The word is decoded from single bytes, whatever the host's byte order: 00 00 01 02 gives
    // 258. A partly filled array is never decoded.
    value = whole ? EBE::Read32(bytes) : 0;
    return whole;
}

bool CtgFile::WriteU32(u32 value)
{
    u8 bytes[4];
    EBE::Write32(bytes, value);
    return WriteBlock(bytes, 4);
}

bool CtgFile::ReadFloat(f32& value)
{
    u8 bytes[4];
    const bool whole = ReadAll(bytes, 4);
    value = whole ? EBE::ReadF32(bytes) : 0.0f;
    return whole;
}

bool CtgFile::WriteFloat(f32 value)
{
    u8 bytes[4];
    EBE::WriteF32(bytes, value);
    return WriteBlock(bytes, 4);
}

bool CtgFile::ReadString(char* buffer, u32 capacity)
{
    // Emptied before anything is read, so the early exits below leave an empty text. A text
    // refused for its length leaves the stream just after the length field, with the text's bytes
    // still unread.
    if (buffer && capacity)
        buffer[0] = '\0';
    u8 shortLength;
    if (!ReadU8(shortLength))
        return false;
    u32 length = shortLength;
    if (shortLength == kLongLengthMarker && !ReadU32(length))
        return false;
    // A text that does not fit with its terminator is refused before any of it is read: the caller's
    // buffer is never overrun, whatever the file claims.
    if (!buffer || capacity == 0 || length > capacity - 1)
        return false;
    // A short read may already have put bytes in the buffer, hence the second emptying.
    if (length != 0 && !ReadAll(buffer, length)) {
        buffer[0] = '\0';
        return false;
    }
    buffer[length] = '\0';
    return true;
}

bool CtgFile::WriteString(const char* text)
{
    if (!text)
        text = "";
    const u32 length = u32(std::strlen(text));
    // A length of exactly 255 needs the long form too, because that byte is the marker: 254 takes
    // one length byte, 255 takes five.
    if (length >= kLongLengthMarker) {
        if (!WriteU8(kLongLengthMarker) || !WriteU32(length))
            return false;
    } else if (!WriteU8(u8(length))) {
        return false;
    }
    return WriteBlock(text, length);
}

const char* CtgFile::GetName() const
{
    return mName.CStr();
}

// ---- CtgFileSystem ------------------------------------------------------------------------------------

bool CtgFileSystem::IsDiscPath(const char* path)
{
    if (!path || path[0] == '\0' || path[0] == '/' || path[0] == '\\')
        return false;
    if (path[1] == ':')
        return false;
    // A path the file's name cannot hold whole is refused: a stream would write back to the cut name.
    if (std::strlen(path) >= u32(kPathCapacity))
        return false;
    // Every segment between separators ('/' or '\') is checked: ".." would climb out of the root.
    const char* segment = path;
    // The terminator ends a segment like a separator does, so a trailing ".." is checked before
    // the path is accepted. "a/../b" is refused; "a/..b" passes, its segment being three
    // characters long.
    for (const char* p = path;; ++p) {
        if (*p == '/' || *p == '\\' || *p == '\0') {
            if (p - segment == 2 && segment[0] == '.' && segment[1] == '.')
                return false;
            if (*p == '\0')
                return true;
            segment = p + 1;
        }
    }
}

CtgFile* CtgFileSystem::Open(const char* path, bool writable)
{
    if (!IsDiscPath(path))
        return nullptr;
    EStream* stream = nullptr;
    gFileSystem.Open(&stream, path, writable ? "r+b" : "rb", kStreamKeyUnset, kStreamKeyUnset, kStreamKeyUnset);
    if (!stream)
        return nullptr;
    // DebugStream drops 8-bit text and the end marker, so just the line number is emitted here.
    gDebugStream << __FILE__ << "(" << __LINE__ << "): Opened \"" << path << "\"" << kDebugEndLine;
    return new CtgFile(stream, path);
}

void CtgFileSystem::Close(CtgFile* file)
{
    delete file;
}

bool CtgFileSystem::Exists(const char* path)
{
    // Existence means that the file opens for reading; one that cannot be opened counts as absent.
    CtgFile* file = Open(path, false);
    if (!file)
        return false;
    Close(file);
    return true;
}

s32 CtgFileSystem::Create(const char* path)
{
    return IsDiscPath(path) ? 1 : 0;
}

s32 CtgFileSystem::Delete(const char* path)
{
    return IsDiscPath(path) ? 1 : 0;
}
