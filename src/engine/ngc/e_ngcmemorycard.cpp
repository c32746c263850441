// The memory-card manager: the common frame of every card operation and the operations themselves.
#include "ngc/e_ngcmemorycard.h"

#include <algorithm>
#include <cstring>

#include "memory/e_heap.h"
#include "ngc/e_ngcsaveimage.h"
#include "sdk_card.h"
#include "sdk_memory.h"

ENgcMemoryCard gNgcMemoryCard;

namespace {

// The mount work area, shared by every operation (only one runs at a time).
alignas(32) u8 gWorkArea[CARD_WORKAREA_SIZE];

// The card hardware cannot read the virtual-memory window (console addresses below main memory).
bool InVirtualMemoryWindow(const void* p)
{
    return SubIsConsoleMemory(p) && ToAddr32(p) < 0x80000000u;
}

u8* AllocSectorBuffer(u32 size)
{
    return static_cast<u8*>(EHeap::GetMainHeap()->AllocAligned(size, 32));
}

void FreeSectorBuffer(u8* p)
{
    if (p)
        EHeap::GetMainHeap()->Free(p);
}

} // namespace

// Steps 1 to 3 of every file operation and their undoing: the busy count is raised for the session's
// lifetime; after a mount every way out unmounts the card, and closes the file first when one is open.
class ENgcMemoryCard::Session {
public:
    Session(ENgcMemoryCard& card, s32 channel) : mCard(card), mChannel(channel) { mCard.BeginBusy(); }
    ~Session() { mCard.EndBusy(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Probe (repeated while busy) and mount; the file system is checked when the mount answered ready or
    // broken. A mount that fails otherwise is not reported: the operation's next step fails instead.
    s32 Begin()
    {
        s32 code = Probe(mChannel, &mSectorSize);
        if (code != kCardOk)
            return code;
        s32 mount = CARDMount(mChannel, gWorkArea, nullptr);
        mMounted = true;
        if (mount == CARD_RESULT_READY || mount == CARD_RESULT_BROKEN) {
            code = MapResult(CARDCheck(mChannel));
            if (code != kCardOk)
                return Fail(code);
        }
        return kCardOk;
    }

    // Begin, then Open: the start of every operation on an existing file.
    s32 BeginAndOpen(const char* name, CARDFileInfo* file)
    {
        s32 code = Begin();
        return code == kCardOk ? Open(name, file) : code;
    }

    // Opens `name` into `file`, which the session then closes on every way out. A failed open ends the
    // operation with its code.
    s32 Open(const char* name, CARDFileInfo* file)
    {
        s32 code = MapResult(CARDOpen(mChannel, name, file));
        if (code != kCardOk)
            return Fail(code);
        mFile = file;
        return kCardOk;
    }

    s32 Close()
    {
        CARDFileInfo* file = mFile;
        mFile = nullptr;
        return MapResult(CARDClose(file));
    }

    // The operation ends with `code`: close and unmount without letting their answers hide it.
    s32 Fail(s32 code)
    {
        if (mFile)
            Close();
        if (mMounted) {
            mMounted = false;
            CARDUnmount(mChannel);
        }
        return code;
    }

    // The operation succeeded so far: the unmount's answer is its result.
    s32 Unmount()
    {
        mMounted = false;
        return MapResult(CARDUnmount(mChannel));
    }

    // The operation's work answered `code`: a failure ends it there; otherwise the open file is closed and
    // the card unmounted, and the first of those to fail gives the result.
    s32 End(s32 code)
    {
        if (code != kCardOk)
            return Fail(code);
        if (mFile) {
            code = Close();
            if (code != kCardOk)
                return Fail(code);
        }
        return Unmount();
    }

    u32 SectorSize() const { return mSectorSize > 0 ? u32(mSectorSize) : 0; }

private:
    ENgcMemoryCard& mCard;
    s32             mChannel;
    s32             mSectorSize = 0;
    bool            mMounted = false;
    CARDFileInfo*   mFile = nullptr;
};

ENgcMemoryCard::ENgcMemoryCard() : mBusyCount(0) { gMemoryCard = this; }

ENgcMemoryCard::~ENgcMemoryCard()
{
    if (gMemoryCard == this)
        gMemoryCard = nullptr;
}

s32 ENgcMemoryCard::MapResult(s32 cardResult)
{
    switch (cardResult) {
    case CARD_RESULT_READY:        return kCardOk;
    case CARD_RESULT_NO_CARD:      return kCardNoCard;
    case CARD_RESULT_INSSPACE:
    case CARD_RESULT_LIMIT:        return kCardNoSpace;
    case CARD_RESULT_BROKEN:       return kCardBroken;
    case CARD_RESULT_CANCELED:     return kCardCancelled;
    case CARD_RESULT_ENCODING:     return kCardWrongEncoding;
    case CARD_RESULT_NO_FILE:      return kCardNoFile;
    case CARD_RESULT_IOERROR:      return kCardIoError;
    case CARD_RESULT_WRONG_DEVICE: return kCardWrongDevice;
    default:                       return kCardFailed;   // busy, exists, no entry, no permission, ...
    }
}

s32 ENgcMemoryCard::Probe(s32 channel, s32* sectorSize)
{
    s32 memorySize = 0, sector = 0, result;
    do {
        result = CARDProbeEx(channel, &memorySize, &sector);
    } while (result == CARD_RESULT_BUSY);
    if (sectorSize)
        *sectorSize = sector;
    return MapResult(result);
}

int ENgcMemoryCard::Init()
{
    CARDInit();
    ESaveHeaderImage::LoadPictures();
    return 1;
}

int ENgcMemoryCard::ReadFile(const char* name, s32 channel, u32 length, u32 offset, void* buffer)
{
    Session session(*this, channel);
    CARDFileInfo file;
    s32 code = session.BeginAndOpen(name, &file);
    if (code != kCardOk)
        return code;
    return session.End(MapResult(CARDRead(&file, buffer, s32(length), s32(offset))));
}

int ENgcMemoryCard::ReadFileStart(const char* name, s32 channel, u32 length, void* buffer)
{
    return ReadFile(name, channel, length, 0, buffer);
}

int ENgcMemoryCard::WriteBySectors(CARDFileInfo* file, const u8* data, u32 length, u32 offset, u32 sectorSize)
{
    u8* sector = AllocSectorBuffer(sectorSize);
    if (!sector)
        return kCardFailed;
    s32 code = kCardOk;
    u32 position = offset;
    u32 remaining = length;
    while (remaining > 0) {
        u32 start = position - position % sectorSize;
        u32 inSector = position - start;
        u32 piece = std::min(sectorSize - inSector, remaining);
        // A sector only partly covered keeps the rest of its bytes.
        if (inSector != 0 || piece != sectorSize) {
            code = MapResult(CARDRead(file, sector, s32(sectorSize), s32(start)));
            if (code != kCardOk)
                break;
        }
        std::memcpy(sector + inSector, data, piece);
        code = MapResult(CARDWrite(file, sector, s32(sectorSize), s32(start)));
        if (code != kCardOk)
            break;
        position += piece;
        data += piece;
        remaining -= piece;
    }
    FreeSectorBuffer(sector);
    return code;
}

int ENgcMemoryCard::WriteFile(const char* name, s32 channel, u32 length, u32 offset, const void* buffer)
{
    Session session(*this, channel);
    CARDFileInfo file;
    s32 code = session.BeginAndOpen(name, &file);
    if (code != kCardOk)
        return code;
    u32 sectorSize = session.SectorSize();
    if (sectorSize == 0)
        code = kCardFailed;
    else if (length % sectorSize == 0 && offset % sectorSize == 0 && !InVirtualMemoryWindow(buffer))
        code = MapResult(CARDWrite(&file, buffer, s32(length), s32(offset)));
    else   // part of a sector, or a buffer the card hardware cannot read: through a sector of main memory
        code = WriteBySectors(&file, static_cast<const u8*>(buffer), length, offset, sectorSize);
    return session.End(code);
}

int ENgcMemoryCard::CreateAndWriteFile(const char* name, s32 channel, u32 size, const void* buffer)
{
    Session session(*this, channel);
    s32 code = session.Begin();
    if (code != kCardOk)
        return code;
    CARDFileInfo file;
    CARDCreate(channel, name, size, &file);   // an existing file is simply reused
    code = session.Open(name, &file);
    if (code != kCardOk)
        return code;
    const u8* data = static_cast<const u8*>(buffer);
    u32 sectorSize = session.SectorSize();
    if (!InVirtualMemoryWindow(buffer)) {
        code = MapResult(CARDWrite(&file, data, s32(size), 0));
    } else if (u8* sector = sectorSize ? AllocSectorBuffer(sectorSize) : nullptr) {
        // The card hardware cannot read virtual memory: copy each sector through main memory.
        for (u32 position = 0; position < size && code == kCardOk; position += sectorSize) {
            u32 piece = std::min(sectorSize, size - position);
            std::memcpy(sector, data + position, piece);
            std::memset(sector + piece, 0, sectorSize - piece);
            code = MapResult(CARDWrite(&file, sector, s32(sectorSize), s32(position)));
        }
        FreeSectorBuffer(sector);
    } else {
        code = kCardFailed;
    }
    return session.End(code);
}

int ENgcMemoryCard::CreateFile(const char* name, s32 channel, u32 size)
{
    Session session(*this, channel);
    s32 code = session.Begin();
    if (code != kCardOk)
        return code;
    CARDFileInfo file;
    s32 result = CARDCreate(channel, name, size, &file);
    if (result == CARD_RESULT_EXIST) {
        code = session.Open(name, &file);
        if (code != kCardOk)
            return code;
        CARDStat status;
        std::memset(&status, 0, sizeof status);
        code = MapResult(CARDGetStatus(channel, file.fileNo, &status));
        if (code != kCardOk)
            return session.Fail(code);
        if (status.length != size) {
            // Another size: the file is made anew (its contents are lost, as the game expects).
            code = session.Close();
            if (code == kCardOk)
                code = MapResult(CARDDelete(channel, name));
            if (code == kCardOk)
                code = MapResult(CARDCreate(channel, name, size, &file));
            if (code != kCardOk)
                return session.Fail(code);
        }
    } else {
        code = MapResult(result);
        if (code != kCardOk)
            return session.Fail(code);
    }
    code = session.Unmount();
    if (code != kCardOk)
        return code;
    // The header write is an operation of its own; this session's busy count stays raised across both, so
    // a reset cannot come between them.
    return WriteHeader(name, channel);
}

int ENgcMemoryCard::MountWithoutCheckAndDo(s32 channel, s32 (*action)(s32, const char*), const char* name)
{
    Session session(*this, channel);
    s32 code = Probe(channel, nullptr);
    if (code != kCardOk)
        return code;
    s32 mount = CARDMount(channel, gWorkArea, nullptr);
    if (mount != CARD_RESULT_READY && mount != CARD_RESULT_BROKEN && mount != CARD_RESULT_ENCODING)
        return MapResult(mount);   // nothing was done: say why instead of answering success
    action(channel, name);          // its answer is not looked at; the unmount reports the card's state
    return session.Unmount();
}

int ENgcMemoryCard::DeleteFile(const char* name, s32 channel)
{
    return MountWithoutCheckAndDo(channel, [](s32 c, const char* n) { return CARDDelete(c, n); }, name);
}

int ENgcMemoryCard::FormatCard(s32 channel)
{
    return MountWithoutCheckAndDo(channel, [](s32 c, const char*) { return CARDFormat(c); }, nullptr);
}

int ENgcMemoryCard::HasFreeBytes(s32 channel, u32 needed, int* enough)
{
    u32 bytes = 0;
    s32 code = GetFreeBytes(channel, &bytes);
    *enough = bytes >= needed;
    return code;
}

int ENgcMemoryCard::HasFreeEntries(s32 channel, u32 count, int* enough)
{
    return HasFreeFiles(channel, count, enough);
}

bool ENgcMemoryCard::IsCardPresent(s32 channel)
{
    s32 code = Probe(channel, nullptr);
    return code == kCardOk || code == kCardWrongDevice;
}

bool ENgcMemoryCard::IsWrongDevice(s32 channel)
{
    return Probe(channel, nullptr) == kCardWrongDevice;
}

int ENgcMemoryCard::CheckCard(s32 channel, int* usable)
{
    *usable = 0;
    Session session(*this, channel);
    s32 code = Probe(channel, nullptr);
    if (code != kCardOk)
        return code;
    s32 last = CARDMount(channel, gWorkArea, nullptr);
    if (last == CARD_RESULT_READY || last == CARD_RESULT_BROKEN)
        last = CARDCheck(channel);
    CARDUnmount(channel);
    *usable = last == CARD_RESULT_READY;
    return MapResult(last);
}

int ENgcMemoryCard::FindFile(const char* name, s32 channel, int* found)
{
    *found = 0;
    Session session(*this, channel);
    s32 code = session.Begin();
    if (code != kCardOk)
        return code;
    for (s32 n = 0; n < CARD_MAX_FILE; ++n) {
        CARDStat status;
        code = MapResult(CARDGetStatus(channel, n, &status));
        if (code == kCardOk && std::strcmp(status.fileName, name) == 0) {
            *found = 1;
            break;
        }
    }
    session.Unmount();
    return code;
}

int ENgcMemoryCard::FreeBlocks(s32 channel, u32* bytes, u32* entries)
{
    Session session(*this, channel);
    s32 code = session.Begin();
    if (code != kCardOk)
        return code;
    s32 freeBytes = 0, freeFiles = 0;
    code = MapResult(CARDFreeBlocks(channel, &freeBytes, &freeFiles));
    if (code == kCardOk) {
        if (bytes)
            *bytes = u32(freeBytes);
        if (entries)
            *entries = u32(freeFiles);
    }
    return session.End(code);
}

int ENgcMemoryCard::GetFreeBytes(s32 channel, u32* bytes)
{
    return FreeBlocks(channel, bytes, nullptr);
}

int ENgcMemoryCard::GetFreeFiles(s32 channel, u32* entries)
{
    return FreeBlocks(channel, nullptr, entries);
}

int ENgcMemoryCard::HasFreeFiles(s32 channel, u32 needed, int* enough)
{
    u32 entries = 0;
    s32 code = GetFreeFiles(channel, &entries);
    *enough = entries >= needed;
    return code;
}

int ENgcMemoryCard::Slot33(s32, u32* value)
{
    *value = 0;
    return 1;
}

bool ENgcMemoryCard::FindCard(s32* channel)
{
    *channel = -1;
    if (IsCardPresent(1))
        *channel = 1;
    if (IsCardPresent(0))
        *channel = 0;
    return *channel != -1;
}

int ENgcMemoryCard::ListFiles(s32 channel, s32, s32 maximum, char (*names)[kCardNameEntrySize])
{
    Session session(*this, channel);
    s32 code = session.Begin();
    if (code != kCardOk)
        return code;
    s32 stored = 0;
    for (s32 n = 0; n < CARD_MAX_FILE && stored < maximum; ++n) {
        CARDStat status;
        code = MapResult(CARDGetStatus(channel, n, &status));
        if (code != kCardOk)
            continue;
        std::memset(names[stored], 0, kCardNameEntrySize);
        std::memcpy(names[stored], status.fileName, strnlen(status.fileName, kCardNameEntrySize - 1));
        ++stored;
    }
    session.Unmount();
    return code;
}

int ENgcMemoryCard::GetSectorSize(s32 channel, u32* size)
{
    s32 sector = 0;
    s32 code = Probe(channel, &sector);
    *size = sector > 0 ? u32(sector) : 0;
    return code;
}

int ENgcMemoryCard::WriteHeader(const char* name, s32 channel)
{
    Session session(*this, channel);
    CARDFileInfo file;
    s32 code = session.BeginAndOpen(name, &file);
    if (code != kCardOk)
        return code;

    CARDStat status;
    std::memset(&status, 0, sizeof status);
    s32 result;
    do {
        result = CARDGetStatus(channel, file.fileNo, &status);
    } while (result == CARD_RESULT_BUSY);
    if (result != CARD_RESULT_READY)
        return session.Fail(kCardFailed);
    ESaveHeaderImage::SetStatusFields(&status);

    struct Buffers {
        u8* image = AllocSectorBuffer(ESaveHeaderImage::kHeaderArea);
        u8* current = AllocSectorBuffer(ESaveHeaderImage::kHeaderArea);
        ~Buffers() { FreeSectorBuffer(image); FreeSectorBuffer(current); }
    } buffers;
    if (!buffers.image || !buffers.current)
        return session.Fail(kCardFailed);
    std::memset(buffers.image, 0, ESaveHeaderImage::kHeaderArea);
    std::memcpy(buffers.image, ESaveHeaderImage::Bytes(), ESaveHeaderImage::kSize);

    code = MapResult(CARDRead(&file, buffers.current, s32(ESaveHeaderImage::kHeaderArea), 0));
    if (code != kCardOk)
        return session.Fail(code);
    // An unchanged header costs no card write.
    if (std::memcmp(buffers.image, buffers.current, ESaveHeaderImage::kHeaderArea) != 0) {
        code = MapResult(CARDWrite(&file, buffers.image, s32(ESaveHeaderImage::kHeaderArea), 0));
        if (code != kCardOk)
            return session.Fail(code);
    }
    CARDSetStatus(channel, file.fileNo, &status);
    return session.Unmount();
}
