// The archive copier: the entry table, verification of a copy and the copy job.
#include "resource/e_archivecopier.h"

#include <cstring>

#include "io/e_discstream.h"
#include "io/e_filesystem.h"
#include "memory/e_heap.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourceset.h"
#include "text/e_string.h"

namespace {

// Copies the archives of resource sets to the copy device, one table entry per archive, and
// records how far each copy has got. CopyEntry verifies what is already there, runs the copy job
// if that is not complete, and verifies again; only VerifyEntry marks an entry done. It then
// closes the set's archive so that the next open can use the copy. The cancel flag is shared by
// all entries: Request raises it, a running job sees it between pieces, and ClearRequests or
// ClearCancel lowers it.
u32 gCancel;

// Waits until the loader has nothing queued, so that a copy never delays a load.
void WaitForIdleLoader()
{
    ETimedEvent pause;
    while (gResourceLoader->GetQueueCount() != 0) {
        gResourceLoader->Flush();
        pause.Sleep(EArchiveCopier::kLoaderWaitMs);
    }
}

EStream* OpenCopy(const char* path, const char* mode)
{
    EStream* stream = nullptr;
    gFileSystem.Open(&stream, path, mode, EArchiveCopier::kCopyDevice, kStreamKeyUnset, 0);
    return stream;
}

// Compares the full length even after a short read, so callers zero both buffers first.
bool Same(const u8* a, const u8* b) { return std::memcmp(a, b, EArchiveCopier::kVerifyBytes) == 0; }

} // namespace

EArchiveCopier gArchiveCopier;

// Request 1 is pending from the start, though without the cancel flag that Request would raise
// with it.
EArchiveCopier::EArchiveCopier() : mEntries{}, mRequests{0, 1, 0, 0} {}

// ---- The table ----------------------------------------------------------------------------------------

const EArchiveCopier::Entry* EArchiveCopier::At(s32 index) const
{
    // Index checks go through here; FindEntry's -1 becomes null, so IsCopied needs no test of its
    // own.
    return index >= 0 && index < kEntryCount ? &mEntries[index] : nullptr;
}

void EArchiveCopier::SetEntry(s32 index, const char* destination, const char* setName)
{
    if (!At(index))
        return;
    // Size, progress and done restart at 0, so a replaced entry counts as not copied until it is
    // verified.
    mEntries[index] = Entry{destination, setName, 0, 0, 0};
}

s32 EArchiveCopier::FindEntry(const char* path) const
{
    if (!path)
        return -1;
    for (s32 i = 0; i < kEntryCount; ++i)
        if (mEntries[i].destination && EString::CompareNoCase(mEntries[i].destination, path) == 0)
            return i;
    return -1;
}

bool EArchiveCopier::IsCopied(const char* path) const
{
    const Entry* entry = At(FindEntry(path));
    return entry && entry->destination && entry->setName && entry->done == 1;
}

u32 EArchiveCopier::IsDone(s32 index) const
{
    const Entry* entry = At(index);
    return entry ? entry->done : 0;
}

const char* EArchiveCopier::GetDestination(s32 index) const
{
    const Entry* entry = At(index);
    return entry && entry->destination ? entry->destination : "";
}

u32 EArchiveCopier::GetSize(s32 index) const
{
    const Entry* entry = At(index);
    return entry ? entry->size : 0;
}

u32 EArchiveCopier::GetCopied(s32 index) const
{
    const Entry* entry = At(index);
    return entry ? entry->copied : 0;
}

bool EArchiveCopier::IsSetArchiveOpen(const char* setName) const
{
    EResourceSet* set = setName ? gResourceLoader->FindSet(setName) : nullptr;
    return set && set->IsArchiveOpen();
}

bool EArchiveCopier::IsEntryArchiveOpen(s32 index) const
{
    const Entry* entry = At(index);
    return entry && IsSetArchiveOpen(entry->setName);
}

// ---- Verifying and copying ----------------------------------------------------------------------------

void EArchiveCopier::VerifyEntry(s32 index)
{
    if (!At(index))
        return;
    Entry& entry = mEntries[index];
    if (!entry.destination || !entry.setName || entry.done)
        return;
    EResourceSet* set = gResourceLoader->FindSet(entry.setName);
    entry.copied = 0;
    if (!set)
        return;

    alignas(32) u8 source[kVerifyBytes] = {};
    alignas(32) u8 copy[kVerifyBytes] = {};
    set->ReadArchiveBytes(source, 0, kVerifyBytes);
    EStream* archive = set->OpenArchive();
    // Recorded before the copy is opened, because CopyEntry needs the size even when no copy
    // exists yet.
    entry.size = archive ? archive->GetSize() : 0;

    EStream* destination = OpenCopy(entry.destination, "r");
    if (!destination)
        return;
    gResourceLoader->ReadStream(destination, copy, 0, kVerifyBytes, true, nullptr);
    const u32 copySize = destination->GetSize();
    bool agree = Same(source, copy);
    if (agree && entry.size > kVerifyBytes) {
        // A copy in progress stops at a whole piece; anything else must be the whole archive.
        if (copySize % 32 != 0 && copySize != entry.size) {
            agree = false;
        } else {
            // The beginnings match; now the copy's last kVerifyBytes are compared with the same
            // range of the archive. A copy of kVerifyBytes + 96 bytes gives a tail of 96; a
            // shorter copy is compared whole from 0. A copy longer than the archive fails, as the
            // archive cannot supply the full range.
            const u32 tail = copySize > kVerifyBytes ? copySize - kVerifyBytes : 0;
            // Bytes left from the first comparison must not take part in the second.
            std::memset(source, 0, kVerifyBytes);
            std::memset(copy, 0, kVerifyBytes);
            u32 fromSource = set->ReadArchiveBytes(source, tail, copySize - tail);
            u32 fromCopy = gResourceLoader->ReadStream(destination, copy, tail, copySize - tail, true, nullptr);
            agree = fromSource == copySize - tail && fromCopy == fromSource && Same(source, copy);
            if (agree)
                entry.copied = copySize;
        }
    } else if (agree) {
        // An archive this small was compared whole above, so only the length is left to check.
        agree = copySize == entry.size;
        if (agree)
            entry.copied = copySize;
    }
    EFileSystem::CloseStream(&destination);
    // A matching but partial copy keeps its length in entry.copied and stays not done.
    if (agree && entry.copied == entry.size) {
        entry.done = 1;
        // The set opens its archive again, now from the copy.
        gResourceLoader->CloseArchive(set);
    }
}

bool EArchiveCopier::RunCopyJob(Entry& entry, EResourceSet* set)
{
    // Tested before the open, because opening for writing would already have emptied an existing
    // copy.
    if (gCancel)
        return false;
    EStream* destination = OpenCopy(entry.destination, "wb");
    if (!destination)
        return false;
    u8* buffer = static_cast<u8*>(EHeap::GetMainHeap()->AllocAligned(kPieceBytes, kPieceAlignment));
    if (!buffer) {
        EFileSystem::CloseStream(&destination);
        return false;
    }
    // The write open emptied the destination: the copy, and its progress, start from the beginning.
    u32 copied = 0;
    entry.copied = 0;
    bool failed = false;
    while (copied < entry.size && !gCancel) {
        // The last piece may be shorter: an archive of two and a half pieces takes two full rounds
        // and one of half a piece.
        const u32 piece = entry.size - copied < kPieceBytes ? entry.size - copied : kPieceBytes;
        WaitForIdleLoader();
        if (set->ReadArchiveBytes(buffer, copied, piece) != piece) {
            failed = true;
            break;
        }
        // A load may have been queued during the read, so the loader is given way to again before
        // the write.
        WaitForIdleLoader();
        if (gResourceLoader->WriteStream(destination, buffer, copied, piece, true, nullptr) != piece) {
            failed = true;
            break;
        }
        copied += piece;
        // Kept up to date piece by piece so that GetCopied shows progress while the job runs.
        entry.copied += piece;
    }
    // Success, failure and cancel all leave the loop through here, so the buffer and stream are
    // released in each case.
    EHeap::GetMainHeap()->Free(buffer);
    EFileSystem::CloseStream(&destination);
    // A cancelled job has not failed, but its count falls short of the size, so it returns false
    // too.
    return !failed && copied == entry.size;
}

// True means there is nothing left to do for this entry, which includes an index out of range, an
// unset entry or a set whose archive does not open. False means the copy was cancelled, failed or
// did not verify.
bool EArchiveCopier::CopyEntry(s32 index)
{
    if (!At(index))
        return true;
    Entry& entry = mEntries[index];
    if (!entry.destination || !entry.setName || entry.done)
        return true;
    EResourceSet* set = gResourceLoader->FindSet(entry.setName);
    if (!set || !set->OpenArchive())
        return true;
    // Fills in entry.size, which the job relies on, and spares the copying when a complete copy is
    // already there.
    VerifyEntry(index);
    if (entry.done || entry.size == 0)
        return true;
    if (!RunCopyJob(entry, set))
        return false;
    // The job only writes; reading the result back is what sets done.
    VerifyEntry(index);
    return entry.done != 0;
}

void EArchiveCopier::ClearEntryCopy(s32 index)
{
    if (!At(index))
        return;
    Entry& entry = mEntries[index];
    entry.size = 0;
    entry.copied = 0;
    // Cleared before the archive is closed, so that IsCopied already answers false when the set
    // opens it again.
    entry.done = 0;
    if (EResourceSet* set = entry.setName ? gResourceLoader->FindSet(entry.setName) : nullptr)
        gResourceLoader->CloseArchive(set);
    if (entry.destination) {
        // Opening for writing empties the file, so closing it straight away is enough.
        EStream* destination = OpenCopy(entry.destination, "w");
        EFileSystem::CloseStream(&destination);
    }
}

// ---- Priority, cancel and requests --------------------------------------------------------------------

void EArchiveCopier::RegisterCopyDevice()
{
    // OpenCopy asks for this device, so the opener must be registered before an entry is verified,
    // copied or cleared.
    gFileSystem.RegisterOpener(&EHostStream::Open, kCopyDevice, kStreamKeyUnset, kStreamKeyUnset, "");
}

bool EArchiveCopier::UsesCopyStorage()
{
    return gFileSystem.IsFirstMediaKind11() && gFileSystem.IsSecondMediaKind11();
}

void EArchiveCopier::SetPriority()
{
    if (UsesCopyStorage())
        EThread::SetPriority(kHighPriority);
}

void EArchiveCopier::LowerPriority()
{
    if (UsesCopyStorage())
        EThread::SetPriority(kLowPriority);
}

void EArchiveCopier::SetCancel() { gCancel = 1; }
void EArchiveCopier::ClearCancel() { gCancel = 0; }
bool EArchiveCopier::IsCancelled() { return gCancel != 0; }

void EArchiveCopier::Request(u32 which)
{
    gCancel = 1;
    // The mask keeps the index within the four flags: 5 becomes 1.
    mRequests[which & 3] = 1;
}

void EArchiveCopier::ClearRequests()
{
    for (u32& flag : mRequests)
        flag = 0;
    // Lowered last, so that copying is allowed again only once no request is pending.
    gCancel = 0;
}
