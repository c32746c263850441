// The engine's memory-card interface.
//
// Every access the game makes to a memory card goes through one card manager, reached by `gMemoryCard`.
// Each operation is complete in itself and synchronous: it blocks the calling thread until the card has
// been probed, mounted, used and unmounted again, and answers one of the result codes below. Channels are
// the two card slots, 0 and 1; file names live inside the card and are never host paths.
//
// The slots marked "unnamed" have no known use; their bodies answer fixed values.
#pragma once

#include "base/e_types.h"

// Result codes of every memory-card operation.
constexpr s32 kCardOk            = 1;
constexpr s32 kCardFailed        = 0;    // no more precise code (also a busy answer that is not retried)
constexpr s32 kCardNoCard        = -1;
constexpr s32 kCardNoSpace       = -3;
constexpr s32 kCardBroken        = -4;   // the card's file system is damaged
constexpr s32 kCardCancelled     = -5;
constexpr s32 kCardWrongEncoding = -6;   // formatted for the other character set
constexpr s32 kCardNoFile        = -7;
constexpr s32 kCardIoError       = -8;
constexpr s32 kCardWrongDevice   = -9;   // the slot holds something that is not a memory card

constexpr u32 kCardNameEntrySize = 32;   // one name of ListFiles: at most 31 characters and a zero

class EMemoryCard {
public:
    virtual ~EMemoryCard() {}                                                                   // slot 1
    virtual int  Init() = 0;                                                                    // slot 2
    virtual int  Slot3() = 0;                                                                   // slot 3 (unnamed)
    virtual int  BeginAccess() { return 1; }                                                    // slot 4
    virtual int  EndAccess() { return 1; }                                                      // slot 5
    virtual int  Slot6() { return 0; }                                                          // slot 6 (unnamed)
    virtual int  ReadFile(const char* name, s32 channel, u32 length, u32 offset, void* buffer); // slot 7
    virtual int  ReadFileStart(const char* name, s32 channel, u32 length, void* buffer) = 0;    // slot 8
    virtual int  CreateAndWriteFile(const char* name, s32 channel, u32 size, const void* buffer) = 0; // slot 9
    virtual int  WriteFile(const char* name, s32 channel, u32 length, u32 offset, const void* buffer); // slot 10
    virtual int  DeleteFile(const char* name, s32 channel) = 0;                                 // slot 11
    virtual int  CreateFile(const char* name, s32 channel, u32 size);                           // slot 12
    virtual int  FormatCard(s32 channel) = 0;                                                   // slot 13
    virtual int  Slot14() = 0;                                                                  // slot 14 (unnamed)
    virtual void Slot15() {}                                                                    // slot 15 (unnamed)
    virtual int  HasFreeBytes(s32 channel, u32 needed, int* enough) = 0;                        // slot 16
    virtual int  HasFreeEntries(s32 channel, u32 count, int* enough) = 0;                       // slot 17
    virtual int  Slot18() { return 1; }                                                         // slot 18 (unnamed)
    virtual int  Slot19() { return 1; }                                                         // slot 19 (unnamed)
    virtual bool IsCardPresent(s32 channel) = 0;                                                // slot 20
    virtual bool IsWrongDevice(s32 channel) { (void)channel; return false; }                   // slot 21
    virtual int  CheckCard(s32 channel, int* usable) = 0;                                       // slot 22
    virtual void Slot23() = 0;                                                                  // slot 23 (unnamed)
    virtual void Slot24() = 0;                                                                  // slot 24 (unnamed)
    virtual int  FindFile(const char* name, s32 channel, int* found) = 0;                       // slot 25
};

inline int EMemoryCard::ReadFile(const char*, s32, u32, u32, void*) { return 1; }
inline int EMemoryCard::WriteFile(const char*, s32, u32, u32, const void*) { return 1; }
inline int EMemoryCard::CreateFile(const char*, s32, u32) { return 1; }

// The card manager in use (the console's, set when it is constructed).
extern EMemoryCard* gMemoryCard;
