// EStream: path parts, formatted and string output, big-endian fields.
#include "io/e_stream.h"

#include <cstdarg>
#include <cstring>
#include "base/e_endian.h"
#include "memory/e_heap.h"
#include "text/e_format.h"
#include "text/e_string.h"

namespace {

// Copies [begin, end) into a part buffer, cut at kPathPartBytes - 1 characters.
void CopyPart(char* destination, const char* begin, const char* end)
{
    if (!destination)
        return;
    size_t length = size_t(end - begin);
    if (length > kPathPartBytes - 1)
        length = kPathPartBytes - 1;
    std::memcpy(destination, begin, length);
    destination[length] = '\0';
}

char* HeapCopy(const char* text)
{
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(EMalloc(u32(length + 1)));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

} // namespace

void ESplitPath(const char* path, char* drive, char* directory, char* name, char* extension)
{
    if (!path)
        path = "";
    const char* rest = path;
    if (path[0] != '\0' && path[1] == ':') {
        CopyPart(drive, path, path + 2);
        rest = path + 2;
    } else {
        CopyPart(drive, path, path);
    }

    const char* end = rest + std::strlen(rest);
    const char* nameStart = rest;
    for (const char* p = rest; p < end; ++p)
        if (*p == '/' || *p == '\\')
            nameStart = p + 1;
    CopyPart(directory, rest, nameStart);

    const char* dot = nullptr;
    for (const char* p = nameStart; p < end; ++p)
        if (*p == '.')
            dot = p;
    if (dot) {
        CopyPart(name, nameStart, dot);
        CopyPart(extension, dot, end);
    } else {
        CopyPart(name, nameStart, end);
        CopyPart(extension, end, end);
    }
}

EStream::EStream()
    : mInGraph(0), mObjectTable(nullptr), mObjectCount(0), mOpenParam(kStreamKeyUnset), mVariant(kStreamKeyUnset),
      mDevice(kStreamKeyUnset), mSize(0), mDirectory(nullptr), mBaseName(nullptr)
{
    mDrive[0] = '\0';
    mExtension[0] = '\0';
}

EStream::~EStream()
{
    FreePathCopies();
}

void EStream::FreePathCopies()
{
    EFree(mDirectory);
    EFree(mBaseName);
    mDirectory = nullptr;
    mBaseName = nullptr;
}

void EStream::SetKeys(u32 device, u32 variant, u32 openParam)
{
    mDevice = device;
    mVariant = variant;
    mOpenParam = openParam;
}

u32 EStream::SeekTarget(u32 position, u32 size, s32 offset, s32 whence)
{
    // A target before the start stops at 0 and one past the end at the size: a stream never stands
    // outside its bytes, so no read or buffer offset is ever worked out from a wrapped position.
    s64 target = s64(size) - offset;
    if (whence == 0)
        target = offset;
    else if (whence == 1)
        target = s64(position) + offset;
    if (target < 0)
        return 0;
    return target > s64(size) ? size : u32(target);
}

void EStream::SetPath(const char* path)
{
    char drive[kPathPartBytes];
    char directory[kPathPartBytes];
    char name[kPathPartBytes];
    char extension[kPathPartBytes];
    ESplitPath(path, drive, directory, name, extension);

    FreePathCopies();
    CopyPart(mDrive, drive, drive + strnlen(drive, sizeof(mDrive) - 1));
    mDirectory = HeapCopy(directory);
    mBaseName = HeapCopy(name);
    // The stream keeps the extension without its dot, cut to three characters.
    const char* bare = extension[0] == '.' ? extension + 1 : extension;
    CopyPart(mExtension, bare, bare + strnlen(bare, sizeof(mExtension) - 1));
}

void EStream::Printf(const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    EVsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    u32 length = u32(std::strlen(text));
    if (length != 0)
        Write(text, length);
}

void EStream::ReadString(EString& text)
{
    text.Clear();
    // Pieces of at most 63 characters, so a text of any length is read without a large buffer.
    char piece[64];
    u32 used = 0;
    for (;;) {
        char c;
        if (Read(&c, 1) != 1 || c == '\0')
            break;
        piece[used++] = c;
        if (used == sizeof(piece) - 1) {
            piece[used] = '\0';
            text.Append(piece);
            used = 0;
        }
    }
    if (used != 0) {
        piece[used] = '\0';
        text.Append(piece);
    }
}

bool EStream::ReadBE32(u32& value) { return EBE::ReadFrom(*this, value); }

bool EStream::ReadBE16(u16& value) { return EBE::ReadFrom(*this, value); }

bool EStream::ReadU8(u8& value) { return EBE::ReadFrom(*this, value); }

bool EStream::ReadBEF32(f32& value) { return EBE::ReadFrom(*this, value); }

u32 EStream::Remaining()
{
    u32 position = Tell();
    return position < mSize ? mSize - position : 0;
}
