// The console's memory-card manager.
//
// One static object, `gNgcMemoryCard`; its constructor makes it the engine's card manager (`gMemoryCard`).
// `Init` (run once by the System during start-up) starts the card library and builds the save header image
// from the disc's "ngcicon.tpl" and "ngcbanner.tpl". Every operation then starts from nothing: it probes the
// slot, mounts the card, checks its file system where needed, works, unmounts and answers a result code of
// e_memorycard.h. No card stays mounted after an operation, whether it succeeded or not. Only the probe (and
// the status read of the header write) is repeated while the library answers busy; any other busy answer
// is a failure.
//
// While an operation runs the busy count is not 0; the reset monitor reads it (without a lock, from its
// own thread) and holds a reset back until it is 0 again. The game never runs two operations at once.
//
// Every save file starts with a 16384-byte header area holding the save header image (two comment lines, a
// banner and an icon, see e_ngcsaveimage.h), which `CreateFile` writes and rewrites only when it differs.
#pragma once

#include "io/e_memorycard.h"
#include "ngc/e_tpl.h"

struct CARDFileInfo;

class ENgcMemoryCard : public EMemoryCard {
public:
    ENgcMemoryCard();
    ~ENgcMemoryCard() override;

    int  Init() override;                                                                         // slot 2: 1
    int  Slot3() override { return 1; }                                                           // slot 3
    int  BeginAccess() override { return 1; }                                                     // slot 4
    int  EndAccess() override { return 1; }                                                       // slot 5
    int  ReadFile(const char* name, s32 channel, u32 length, u32 offset, void* buffer) override;  // slot 7
    int  ReadFileStart(const char* name, s32 channel, u32 length, void* buffer) override;         // slot 8
    int  CreateAndWriteFile(const char* name, s32 channel, u32 size, const void* buffer) override; // slot 9
    int  WriteFile(const char* name, s32 channel, u32 length, u32 offset, const void* buffer) override; // slot 10
    int  DeleteFile(const char* name, s32 channel) override;                                      // slot 11
    int  CreateFile(const char* name, s32 channel, u32 size) override;                            // slot 12
    int  FormatCard(s32 channel) override;                                                        // slot 13
    int  Slot14() override { return 0; }                                                          // slot 14
    int  HasFreeBytes(s32 channel, u32 needed, int* enough) override;                             // slot 16
    int  HasFreeEntries(s32 channel, u32 count, int* enough) override;                            // slot 17
    bool IsCardPresent(s32 channel) override;                                                     // slot 20
    bool IsWrongDevice(s32 channel) override;                                                     // slot 21
    int  CheckCard(s32 channel, int* usable) override;                                            // slot 22
    void Slot23() override {}                                                                     // slot 23
    void Slot24() override {}                                                                     // slot 24
    int  FindFile(const char* name, s32 channel, int* found) override;                            // slot 25
    virtual int  Slot26() { return 0; }                                                           // slot 26
    virtual int  Slot27() { return 0; }                                                           // slot 27
    virtual int  Slot28() { return 0; }                                                           // slot 28
    virtual int  Slot29() { return 0; }                                                           // slot 29
    virtual int  Slot30() { return 0; }                                                           // slot 30
    virtual int  Slot31() { return 0; }                                                           // slot 31
    virtual int  GetFreeBytes(s32 channel, u32* bytes);                                           // slot 32
    virtual int  Slot33(s32 channel, u32* value);                                                 // slot 33
    virtual bool FindCard(s32* channel);                                                          // slot 34: 0 wins
    // Slot 35: the names of the first `maximum` files, each in a 32-byte entry of `names`.
    virtual int  ListFiles(s32 channel, s32 ignored, s32 maximum, char (*names)[kCardNameEntrySize]);
    virtual int  Slot36() { return 1; }                                                           // slot 36
    virtual int  GetSectorSize(s32 channel, u32* size);                                           // slot 37

    bool IsBusy() const { return mBusyCount != 0; }
    void BeginBusy() { ++mBusyCount; }
    void EndBusy() { --mBusyCount; }
    int  GetFreeFiles(s32 channel, u32* entries);
    int  HasFreeFiles(s32 channel, u32 needed, int* enough);

    // The save header image (e_ngcsaveimage.cpp).
    static void SetComment(const char16_t* line1, const char16_t* line2);
    int         WriteHeader(const char* name, s32 channel);

    // Texture palette files on the disc (e_ngcsaveimage.cpp). LoadFile waits until the file can be opened
    // and read; it answers 0 only when no memory is left for it. UnpackTpl stops the program (OSFatal, naming
    // the file) on a file that is empty, too short or of the wrong version, and logs offsets that lie outside the file; it never changes the bytes.
    static int  LoadFile(ETplFile* out, const char* name);
    static void FreeFile(ETplFile* file);
    static void UnpackTpl(const ETplFile& file, const char* name);
    static bool GetTplImage(const ETplFile& file, u32 n, ETplImageEntry* entry);

    // Maps a card library result to the manager's result code.
    static s32  MapResult(s32 cardResult);

private:
    class Session;
    friend class Session;

    int  WriteBySectors(CARDFileInfo* file, const u8* data, u32 length, u32 offset, u32 sectorSize);
    int  FreeBlocks(s32 channel, u32* bytes, u32* entries);   // either answer may be left out (null)
    int  MountWithoutCheckAndDo(s32 channel, s32 (*action)(s32 channel, const char* name), const char* name);
    static s32 Probe(s32 channel, s32* sectorSize);

    u32 mBusyCount;
};

extern ENgcMemoryCard gNgcMemoryCard;
