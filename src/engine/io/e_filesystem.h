// The file system: opening streams by path and mode.
//
// All file access of the engine goes through the one disc file system, `gFileSystem`, and the streams it
// opens. The file system keeps a table of openers; an open picks the opener that best matches the request
// (device, access, variant and extension keys) and lets its factory build the stream. Two openers exist:
// the disc opener, for every read open, and the host opener, chosen for write-only opens, which writes into
// the development host's file service (absent until the host program gives it a folder: then write-only
// opens answer no stream). A written file is read back through the opener that wrote it (OpenWritten) and
// renamed on the host service in one step (Rename).
//
// The table is filled at start-up (EDiscFileSystem::Init, run by the System or on the first open) on the
// main thread and only read afterwards. The file system is also an engine subsystem of priority 3.
//
// Mode strings: 'r' read, 'w' write (create or truncate), 'a' append, '+' read and write; other letters
// ('b' included) are ignored. Keys equal to kStreamKeyUnset mean "unset" in a request and "any" in an
// opener entry.
#pragma once

#include "base/e_subsystem.h"
#include "containers/e_growvector.h"
#include "io/e_stream.h"

class EWString;

typedef EStream* (*EStreamFactory)(u32 unused, const char* path, const char* mode, u32 device, u32 variant,
                                   u32 extra);

struct EStreamOpener {
    EStreamFactory factory;
    u32            device;          // kStreamKeyUnset: any device
    u32            access;          // kStreamKeyUnset: any access
    u32            variant;         // kStreamKeyUnset: any variant
    char           extension[4];    // up to three characters without the dot; "" for any extension
};

// Mode letters as flags: 'r' 0x1, 'w' 0x10002, 'a' 0x6, '+' 0x3, or'ed together.
u32 EModeFlags(const char* mode);
// The access key of a mode: the low byte of its flags without the append bit ("r" 1, "w" and "a" 2, "r+" 3).
u32 EModeAccessKey(const char* mode);

class EFileSystem : public ESubsystem {
public:
    static constexpr u32 kDefaultPriority = 3;
    static constexpr u32 kMediaKindDefault = 4;

    EFileSystem();

    // Virtual slots: 1 destructor, 2 Init (subsystem), 3 Shutdown (subsystem), 4 Exists, 5 Open,
    // 6 Init (default device), 7-9 ReservedQuery1-3.
    ~EFileSystem() override;
    int          Init() override;                                            // nothing to do: 1
    void         Shutdown() override;                                        // frees the opener table: undoes Init
    virtual int  Exists(const char* path, const char* mode, u32 device);
    virtual int  Open(EStream** out, const char* path, const char* mode, u32 device, u32 variant, u32 extra);
    virtual int  Init(u32 defaultDevice);                                    // 1 the first time, else 0
    virtual u32  ReservedQuery1() { return 0; }
    virtual u32  ReservedQuery2() { return 1; }
    virtual u32  ReservedQuery3() { return 0; }

    // Appends the opener unless an entry with the same five fields is already there; answers 1.
    int          RegisterOpener(EStreamFactory factory, u32 device, u32 access, u32 variant,
                                const char* extension);
    // The opener an open with these keys would use, or null when none qualifies.
    const EStreamOpener* ChooseOpener(u32 device, u32 access, u32 variant, const char* extension) const;

    static void  CloseStream(EStream** stream);                              // Close, then clears the pointer

    // Opens for reading a file that a write open put down: the opener a write open of the path would use
    // is asked for it with mode "rb" (a read open of the same path goes to the disc). 1, or 0 without one.
    int          OpenWritten(EStream** out, const char* path);
    // Gives a written file (one on the host's file service, where write opens put files) a new name in one
    // step, replacing a file already under that name; nothing changes on failure. 1 on success, else 0.
    int          Rename(const char* from, const char* to);

    bool         IsFirstMediaKind11() const { return mMediaKind[0] == 11; }
    bool         IsSecondMediaKind11() const { return mMediaKind[1] == 11; }
    bool         IsInitialised() const { return mInitialised != 0; }
    u32          GetDefaultDevice() const { return mDefaultDevice; }
    u32          GetOpenerCount() const { return mOpeners.Count(); }
    const EStreamOpener& GetOpener(u32 index) const { return mOpeners[index]; }

private:
    // Opens `path` with `mode` through the opener chosen for the access key (and the device, default when
    // unset, variant and the path's extension).
    int          OpenThrough(EStream** out, const char* path, const char* mode, u32 access, u32 device,
                             u32 variant, u32 extra);

    EVector<EStreamOpener> mOpeners;
    u32                    mDefaultDevice;
    u32                    mInitialised;
    u32                    mMediaKind[3];
};

class EDiscFileSystem : public EFileSystem {
public:
    using EFileSystem::Init;
    // Initialises the DVD library, then the file system with the device (3 when unset); on success
    // registers the disc opener; then registers the host opener. Answers what EFileSystem::Init answered.
    int Init(u32 defaultDevice) override;
};

extern EDiscFileSystem gFileSystem;

// stdio-style access through the disc file system.
EStream* EFileOpen(const char* path, const char* mode);                      // null when nothing opened
int      EFileClose(EStream* stream);                                        // 0
u32      EFileRead(void* buffer, u32 size, u32 count, EStream* stream);      // bytes, not items
u32      EFileWrite(const void* buffer, u32 size, u32 count, EStream* stream);
u32      EFileSeek(EStream* stream, s32 offset, s32 whence);                 // the stream's error: 0 on success
u32      EFileTell(EStream* stream);
// Reads at most capacity - 1 bytes, up to and including a line feed, and terminates them. Null when the
// capacity is below 1 or the first read delivers nothing.
char*    EFileGets(char* buffer, s32 capacity, EStream* stream);
// Replace the string with the next line of the stream, read byte by byte through EFileRead (the line rules
// of EString::ReadLine and EWString::ReadLine: the line feed and a carriage return before it dropped, a long
// line cut). The length; 0 for an empty line and at the end of the stream alike.
s32      EFileReadLine(EString& line, EStream* stream);
s32      EFileReadLine(EWString& line, EStream* stream);
