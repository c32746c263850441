// The disc file system: opener table, opener choice and the stdio-style functions.
#include "io/e_filesystem.h"

#include <cstring>
#include "io/e_discstream.h"
#include "sdk_dvd.h"
#include "text/e_fixedstring.h"
#include "text/e_string.h"
#include "text/e_wstring.h"

EDiscFileSystem gFileSystem;

namespace {

// At most three characters, without a leading dot.
void CopyExtensionKey(char (&destination)[4], const char* extension)
{
    // Zeroing first supplies the terminator and a defined tail, which RegisterOpener needs when it
    // compares all four bytes. ".data" is stored as "dat".
    std::memset(destination, 0, sizeof(destination));
    if (!extension)
        return;
    if (extension[0] == '.')
        ++extension;
    std::strncpy(destination, extension, sizeof(destination) - 1);
}

} // namespace

u32 EModeFlags(const char* mode)
{
    u32 flags = 0;
    for (const char* c = mode ? mode : ""; *c; ++c) {
        switch (*c) {
        case 'r': flags |= 0x1; break;
        case 'w': flags |= 0x10002; break;
        case 'a': flags |= 0x6; break;
        case '+': flags |= 0x3; break;
        default: break;
        }
    }
    return flags;
}

// Drops the append bit and everything above the low byte, so "w" (0x10002) and "a" (0x6) both give
// 2, while "rb" gives 1 and "r+" gives 3.
u32 EModeAccessKey(const char* mode)
{
    return EModeFlags(mode) & 0xFFu & ~0x4u;
}

EFileSystem::EFileSystem() : mDefaultDevice(kStreamKeyUnset), mInitialised(0)
{
    for (u32& kind : mMediaKind)
        kind = kMediaKindDefault;
    ESubsystem::Register(this, kDefaultPriority);
}

EFileSystem::~EFileSystem()
{
    // The subsystem base runs the registry's shutdown first; the table itself goes with the vector.
}

int EFileSystem::Init()
{
    return 1;
}

void EFileSystem::Shutdown()
{
    // Undoes Init, so that the next Init starts afresh (a restart, or the next test of a process).
    mOpeners.Resize(0, 0);
    mDefaultDevice = kStreamKeyUnset;
    mInitialised = 0;
}

int EFileSystem::Init(u32 defaultDevice)
{
    // A second call answers 0 and leaves the default device as the first call set it.
    if (mInitialised)
        return 0;
    if (!ESubsystem::IsInitialised())
        ESubsystem::InitAll();
    mDefaultDevice = defaultDevice;
    mInitialised = 1;
    return 1;
}

int EFileSystem::RegisterOpener(EStreamFactory factory, u32 device, u32 access, u32 variant,
                                const char* extension)
{
    EStreamOpener entry;
    entry.factory = factory;
    entry.device = device;
    entry.access = access;
    entry.variant = variant;
    CopyExtensionKey(entry.extension, extension);

    // An identical entry counts as success without being added, so an Init that registers its
    // openers again does not grow the table.
    for (u32 i = 0; i < mOpeners.Count(); ++i) {
        const EStreamOpener& o = mOpeners[i];
        if (o.factory == entry.factory && o.device == entry.device && o.access == entry.access &&
            o.variant == entry.variant && std::memcmp(o.extension, entry.extension, sizeof(entry.extension)) == 0)
            return 1;
    }
    mOpeners.PushBack(entry);
    return 1;
}

// Scores each opener: 8 for the device, 4 for access, 2 for the variant, 1 for the extension. A
// device or access mismatch rules an opener out unless its key is unset; variant and extension
// only add points. With the two openers of EDiscFileSystem and all request keys but the device
// unset, mode "w" scores 6 for the host opener and 2 for the disc one, while "rb" rules the host
// opener out.
const EStreamOpener* EFileSystem::ChooseOpener(u32 device, u32 access, u32 variant, const char* extension) const
{
    if (extension && extension[0] == '.')
        ++extension;
    const EStreamOpener* best = nullptr;
    // Starts below 0 so that an opener matching only through unset keys, with score 0, can still
    // be chosen.
    s32 bestScore = -1;
    for (u32 i = 0; i < mOpeners.Count(); ++i) {
        const EStreamOpener& o = mOpeners[i];
        s32 score = 0;
        if (o.device == device)
            score += 8;
        else if (o.device != kStreamKeyUnset)
            continue;
        if (u8(o.access) == u8(access))
            score += 4;
        else if (o.access != kStreamKeyUnset)
            continue;
        if (o.variant == variant)
            score += 2;
        if (extension && extension[0] != '\0' && o.extension[0] != '\0' &&
            std::strncmp(o.extension, extension, 3) == 0)
            score += 1;
        // Among equal scores the opener registered first keeps the request.
        if (score > bestScore) {
            bestScore = score;
            best = &o;
        }
    }
    return best;
}

int EFileSystem::Open(EStream** out, const char* path, const char* mode, u32 device, u32 variant, u32 extra)
{
    if (!mInitialised)
        Init(kStreamKeyUnset);
    return OpenThrough(out, path, mode, EModeAccessKey(mode), device, variant, extra);
}

int EFileSystem::OpenWritten(EStream** out, const char* path)
{
    if (!mInitialised)
        Init(kStreamKeyUnset);
    // The access key and the mode differ on purpose: key 2 selects the host opener, while "rb"
    // makes that opener read the file instead of emptying it.
    return OpenThrough(out, path, "rb", EModeAccessKey("w"), kStreamKeyUnset, kStreamKeyUnset, kStreamKeyUnset);
}

int EFileSystem::OpenThrough(EStream** out, const char* path, const char* mode, u32 access, u32 device, u32 variant,
                             u32 extra)
{
    if (device == kStreamKeyUnset)
        device = mDefaultDevice;

    char pathCopy[kPathPartBytes * 2];
    char extensionText[kPathPartBytes];
    EFixedString source(pathCopy, sizeof(pathCopy));
    source.Assign(path);
    EFixedString extension(extensionText, sizeof(extensionText));
    source.Extension(extension);

    // The copy serves only to find the extension; the opener gets the caller's own path.
    const EStreamOpener* opener = ChooseOpener(device, access, variant, extension.CStr());
    if (out)
        *out = nullptr;
    if (!opener)
        return 0;
    EStream* stream = opener->factory(0, path, mode, device, variant, extra);
    // Without an `out` nobody could close the stream, so it is closed here and the call only
    // reports whether the open worked.
    if (out)
        *out = stream;
    else if (stream)
        stream->Close();
    return stream ? 1 : 0;
}

int EFileSystem::Rename(const char* from, const char* to)
{
    return from && to && EHostFile::Rename(from, to) == 0 ? 1 : 0;
}

// Tests by really opening the file, so `mode` should be a read mode: one with 'w' that reaches the
// host opener creates or empties the file.
int EFileSystem::Exists(const char* path, const char* mode, u32 device)
{
    EStream* stream = nullptr;
    Open(&stream, path, mode, device, 2, kStreamKeyUnset);
    if (!stream)
        return 0;
    CloseStream(&stream);
    return 1;
}

void EFileSystem::CloseStream(EStream** stream)
{
    if (!stream || !*stream)
        return;
    (*stream)->Close();
    *stream = nullptr;
}

int EDiscFileSystem::Init(u32 defaultDevice)
{
    DVDInit();
    int result = EFileSystem::Init(defaultDevice == kStreamKeyUnset ? 3 : defaultDevice);
    // Added only by the call that initialises the system. The host opener below is offered on
    // every call, and the duplicate check in RegisterOpener keeps it single.
    if (result)
        RegisterOpener(&EDiscStream::Open, kStreamKeyUnset, kStreamKeyUnset, kStreamKeyUnset, "");
    RegisterOpener(&EHostStream::Open, kStreamKeyUnset, 2, kStreamKeyUnset, "");
    return result;
}

// ---- stdio-style functions ----------------------------------------------------------------------------

EStream* EFileOpen(const char* path, const char* mode)
{
    EStream* stream = nullptr;
    gFileSystem.Open(&stream, path, mode, kStreamKeyUnset, kStreamKeyUnset, kStreamKeyUnset);
    return stream;
}

// Null is accepted. Only the local copy of the pointer is cleared, so the caller must not use its
// own afterwards.
int EFileClose(EStream* stream)
{
    EFileSystem::CloseStream(&stream);
    return 0;
}

// Returns what the stream's Read reports, in bytes and not in items as fread does: size 4 and
// count 10 ask for 40 bytes.
u32 EFileRead(void* buffer, u32 size, u32 count, EStream* stream)
{
    return stream->Read(buffer, size * count);
}

u32 EFileWrite(const void* buffer, u32 size, u32 count, EStream* stream)
{
    return stream->Write(buffer, size * count);
}

u32 EFileSeek(EStream* stream, s32 offset, s32 whence)
{
    stream->Seek(offset, whence);
    // The result is the stream's error state, not the new position; EFileTell gives that.
    return stream->GetError();
}

u32 EFileTell(EStream* stream)
{
    return stream->Tell();
}

char* EFileGets(char* buffer, s32 capacity, EStream* stream)
{
    if (capacity < 1)
        return nullptr;
    s32 used = 0;
    // One byte stays reserved for the terminator, so a capacity of 8 takes at most 7 characters. A
    // newline is kept and ends the line; the end of the file gives null only when nothing was read
    // before it.
    while (used < capacity - 1) {
        char c;
        if (stream->Read(&c, 1) == 0) {
            if (used == 0)
                return nullptr;
            break;
        }
        buffer[used++] = c;
        if (c == '\n')
            break;
    }
    buffer[used] = '\0';
    return buffer;
}

namespace {
// Adapts EFileRead to the callback ReadLine takes; an item size of 1 makes the count a byte count.
u32 ReadThroughFile(void* stream, void* buffer, u32 size) { return EFileRead(buffer, 1, size, static_cast<EStream*>(stream)); }
} // namespace

s32 EFileReadLine(EString& line, EStream* stream) { return line.ReadLine(ReadThroughFile, stream); }

s32 EFileReadLine(EWString& line, EStream* stream) { return line.ReadLine(ReadThroughFile, stream); }
