// EResourceSet: lookups in the set's index table, the archive path, opening, closing and reading the
// archive.
#include "resource/e_resourceset.h"

#include <cstring>

#include "base/e_endian.h"
#include "io/e_filesystem.h"
#include "io/e_stream.h"
#include "resource/e_archivecopier.h"
#include "resource/e_resourceloader.h"
#include "sdk_dvd.h"
#include "sub_host.h"
#include "text/e_log.h"

namespace {
constexpr u32 kArchiveRetryMs = 10;
constexpr u32 kArchiveNameChars = 8;
} // namespace

EResourceSet::ArchiveUnavailableHook EResourceSet::sArchiveUnavailable = nullptr;

// ---- Index lookups ------------------------------------------------------------------------------------

u32 EResourceSet::IndexCount() const
{
    return mIndexTable ? EBE::Read32(mIndexTable) : 0;
}

u32 EResourceSet::IndexId(u32 index) const
{
    return EBE::Read32(mIndexTable + 4 + 4 * index);
}

u32 EResourceSet::IndexOffset(u32 index) const
{
    return EBE::Read32(mIndexTable + 4 + 4 * IndexCount() + 8 * index);
}

u32 EResourceSet::IndexSize(u32 index) const
{
    return EBE::Read32(mIndexTable + 8 + 4 * IndexCount() + 8 * index);
}

bool EResourceSet::FindIndexEntry(u32 id, u32* offset, u32* size) const
{
    u32 count = IndexCount();
    if (count == 0)
        return false;
    // Lower bound over the ids, compared unsigned.
    u32 low = 0;
    u32 high = count - 1;
    while (low < high) {
        u32 mid = (low + high) / 2;
        if (IndexId(mid) >= id)
            high = mid;
        else
            low = mid + 1;
    }
    if (IndexId(low) != id)
        return false;
    if (offset)
        *offset = IndexOffset(low);
    if (size)
        *size = IndexSize(low);
    return true;
}

u32 EResourceSet::GetArchiveOffset(u32 id) const
{
    u32 offset = 0;
    return FindIndexEntry(id, &offset, nullptr) ? offset : 0;
}

u32 EResourceSet::GetArchiveSize(u32 id) const
{
    u32 size = 0;
    return FindIndexEntry(id, nullptr, &size) ? size : 0;
}

bool EResourceSet::Contains(u32 id) const
{
    return GetArchiveSize(id) != 0;
}

// ---- The archive --------------------------------------------------------------------------------------

void EResourceSet::BuildArchivePath()
{
    char text[5 + kArchiveNameChars + 4 + 1];
    std::strcpy(text, "DATA/");
    u32 length = 5;
    for (u32 i = 0; mName && mName[i] && i < kArchiveNameChars; ++i)
        text[length++] = mName[i];
    std::strcpy(text + length, ".arc");
    for (char* c = text; *c; ++c)
        if (*c >= 'a' && *c <= 'z')
            *c = char(*c - 'a' + 'A');
    mArchivePath.Assign(text);
}

EStream* EResourceSet::OpenArchive()
{
    if (mArchive)
        return mArchive;
    ETimedEvent pause;
    OSTime since = OSGetTime();
    for (;;) {
        Lock();
        if (!mArchive) {
            // A streamed set reads its archive while it plays: it stays on the disc. Any other set reads
            // the copy of its archive when the archive copier made one and the file system works with copies.
            u32 device = kStreamKeyUnset;
            if (EArchiveCopier::UsesCopyStorage() && !mKeepArchiveOpen &&
                gArchiveCopier.IsCopied(mArchivePath.CStr()))
                device = EArchiveCopier::kCopyDevice;
            gFileSystem.Open(&mArchive, mArchivePath.CStr(), "rb", device, mKeepArchiveOpen, 0);
        }
        EStream* stream = mArchive;
        Unlock();
        if (stream)
            return stream;
        // Retrying at once and without end would keep the loader thread, which runs above the game,
        // spinning for as long as the disc cannot give the file. A drive in an error state may give it
        // later: wait and try again. A ready drive that does not find it never will: give up on this load.
        if (DVDGetDriveStatus() == DVD_STATE_END) {
            ELog("Resource set \"%s\": cannot open archive %s\n", mName ? mName : "", mArchivePath.CStr());
            if (sArchiveUnavailable)
                sArchiveUnavailable(mName ? mName : "", mArchivePath.CStr());
            return nullptr;
        }
        SubRetryRound(mArchivePath.CStr(), since);
        pause.Sleep(kArchiveRetryMs);
    }
}

void EResourceSet::CloseArchive()
{
    Lock();
    EStream* stream = mArchive;
    mArchive = nullptr;
    Unlock();
    if (stream)
        EFileSystem::CloseStream(&stream);
}

u32 EResourceSet::ReadArchiveBytes(void* buffer, u32 offset, u32 count)
{
    return gResourceLoader->ReadSetArchive(this, buffer, offset, count, true, nullptr);
}
