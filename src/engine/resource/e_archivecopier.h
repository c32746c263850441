// The archive copier: copies a resource set's archive from the disc to a second storage device and
// verifies the copy, so that the set can later open its archive from the copy (EResourceSet::OpenArchive
// asks IsCopied).
//
// A table of 32 entries names what to copy: a destination path and a set name; the copier fills in the
// archive's size, how many bytes are copied and verified, and whether the copy is done. Copies run through
// the Resource Loader's read and write requests, 32 KiB at a time, and only while the loader has nothing
// else queued. Destinations are opened through the file system on the copy device (device 0), so they go
// wherever that device's opener puts them: the System's start-up registers the host stream there, whose
// files live in the host's file-service folder; without that service a copy gives up at its write open.
// In this system no entry is ever configured and the file system never reports the storage kind copies
// are used on: IsCopied answers false.
//
// The copier is a static object and a thread whose run operation does nothing: its operations run on the
// thread that calls them, which waits for the loader. The global cancel flag stops copies in progress.
#pragma once

#include "base/e_types.h"
#include "threads/e_thread.h"

class EResourceSet;

class EArchiveCopier : public EThread {
public:
    static constexpr s32 kEntryCount     = 32;
    static constexpr u32 kPieceBytes     = 32768;
    static constexpr u32 kPieceAlignment = 64;
    static constexpr u32 kVerifyBytes    = 1024;   // compared at the start and at the end of a copy
    static constexpr u32 kCopyDevice     = 0;      // where copies are written and read back
    static constexpr u32 kLoaderWaitMs   = 500;
    static constexpr s32 kHighPriority   = 23;
    static constexpr s32 kLowPriority    = 25;

    struct Entry {
        const char* destination;    // not copied: the caller keeps it
        const char* setName;
        u32         size;           // bytes of the source archive
        u32         copied;         // bytes copied and verified
        u32         done;           // 1: complete and verified
    };

    EArchiveCopier();

    // Names what entry `index` copies; its progress starts over. Nothing in the system calls it.
    void        SetEntry(s32 index, const char* destination, const char* setName);
    s32         FindEntry(const char* path) const;        // destination without regard to case; -1 when none
    bool        IsCopied(const char* path) const;
    u32         IsDone(s32 index) const;
    const char* GetDestination(s32 index) const;          // "" for an index outside the table
    u32         GetSize(s32 index) const;
    u32         GetCopied(s32 index) const;

    // Copies and verifies one archive; true when there is nothing to do or the copy is complete.
    bool        CopyEntry(s32 index);
    // Compares the copy with the source: the first and the last 1024 bytes, and the sizes.
    void        VerifyEntry(s32 index);
    // Forgets the copy: the entry starts over, the set's archive is closed, the destination emptied.
    void        ClearEntryCopy(s32 index);
    bool        IsSetArchiveOpen(const char* setName) const;
    bool        IsEntryArchiveOpen(s32 index) const;

    // The copier's thread runs at 23 (25) while the file system works with copies; nothing otherwise.
    void        SetPriority();
    void        LowerPriority();
    static bool UsesCopyStorage();
    // Registers the copy device's opener with the file system: every open on device 0, reading or
    // writing, goes to the host's file service (the host stream), so copies land in its folder.
    static void RegisterCopyDevice();

    static void SetCancel();
    static void ClearCancel();
    static bool IsCancelled();
    void        Request(u32 which);                       // sets the cancel flag and request flag `which`
    void        ClearRequests();                          // all four flags and the cancel flag
    u32         GetRequestFlag(u32 which) const { return mRequests[which & 3]; }

private:
    const Entry* At(s32 index) const;
    bool         RunCopyJob(Entry& entry, EResourceSet* set);

    Entry mEntries[kEntryCount];
    u32   mRequests[4];
};

extern EArchiveCopier gArchiveCopier;
