// The disc drive as the engine sees it: files on the game disc, opened by path and read synchronously or
// asynchronously, and the drive status that tells the game when the player must fix something.
//
// Contract a caller can rely on:
// - The disc is a host directory (SubConfig().discRoot). DVDInit indexes it; every later call may also do so
//   on first use. Paths use '/' and are looked up without regard to ASCII case ("data/index.ind" and
//   "DATA/INDEX.IND" name the same file); a leading '/' and "." segments are allowed.
// - A path never leaves the disc: DVDOpen refuses ".." segments and anything that resolves outside the root,
//   symbolic links included. Only regular files open.
// - DVDOpen fails for a file the disc does not have. A caller that sees DVDOpen fail while
//   DVDGetDriveStatus answers DVD_STATE_END (0) knows that the file does not exist: the drive is ready and
//   will not find it by trying again. While the status is an error status the open may succeed later.
// - Reads take a length that is a multiple of 32 and an offset that is a multiple of 4: debug builds stop on
//   anything else, as the console's drive would reject it; release builds carry the read out. Bytes past the
//   end of the file read as zero; a read answers its length, or -1 when the file is not open or the
//   arguments are negative.
// - An asynchronous read takes drive time (about 1 ms plus the transfer) and completes as an interrupt: its
//   callback runs in interrupt context after the data is in memory. Its command block answers DVD_STATE_BUSY (1) from the request until then, DVD_STATE_END (0)
//   afterwards, DVD_STATE_FATAL_ERROR (-1) when the read failed. The callback sees the final status.
// - The drive status comes from a simulated drive (idle unless a test hook says otherwise). With automatic
//   fatal messaging on, a fatal status prints the console's fatal disc message and ends the host process
//   with status 1 after flushing the memory cards.
#pragma once

#include "sdk_types.h"

// Drive and command-block states.
constexpr s32 DVD_STATE_FATAL_ERROR   = -1;
constexpr s32 DVD_STATE_END           = 0;    // idle: the last command finished
constexpr s32 DVD_STATE_BUSY          = 1;
constexpr s32 DVD_STATE_WAITING       = 2;
constexpr s32 DVD_STATE_COVER_CLOSED  = 3;
constexpr s32 DVD_STATE_NO_DISK       = 4;
constexpr s32 DVD_STATE_COVER_OPEN    = 5;
constexpr s32 DVD_STATE_WRONG_DISK    = 6;
constexpr s32 DVD_STATE_MOTOR_STOPPED = 7;
constexpr s32 DVD_STATE_PAUSING       = 8;
constexpr s32 DVD_STATE_IGNORED       = 9;
constexpr s32 DVD_STATE_CANCELED      = 10;
constexpr s32 DVD_STATE_RETRY         = 11;

constexpr s32 DVD_RESULT_FATAL_ERROR = -1;   // a read's result when it failed

struct DVDFileInfo;
typedef void (*DVDCallback)(s32 result, DVDFileInfo* fileInfo);   // result: bytes read, or -1

struct DVDCommandBlock {
    volatile s32 state;       // DVD_STATE_END, DVD_STATE_BUSY or DVD_STATE_FATAL_ERROR
    u32          offset;      // of the last read
    u32          length;
    void*        addr;
    u32          transferredSize;
    void*        userData;    // the caller's own
};

struct DVDFileInfo {
    DVDCommandBlock cb;       // first, so that a command block pointer leads back to its file
    u32             startAddr;   // where the file lies on the disc (the substitute's file number)
    u32             length;      // file size in bytes
    DVDCallback     callback;    // of the pending asynchronous read
    u32             handle;      // the substitute's open file; 0 when closed
};

void    DVDInit();
BOOL    DVDOpen(const char* fileName, DVDFileInfo* fileInfo);
BOOL    DVDClose(DVDFileInfo* fileInfo);
s32     DVDRead(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset);              // priority 2
s32     DVDReadPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, s32 prio);
BOOL    DVDReadAsync(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, DVDCallback callback);
BOOL    DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, DVDCallback callback,
                         s32 prio);   // FALSE: the file is not open or its block has a read pending
s32     DVDGetCommandBlockStatus(const DVDCommandBlock* block);
s32     DVDGetDriveStatus();
BOOL    DVDCheckDisk();               // FALSE while the drive reports no disk or an open cover
void    DVDSetAutoFatalMessaging(BOOL enable);
