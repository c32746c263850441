// The memory cards in the console's two card slots, channels 0 and 1.
//
// Contract a caller can rely on:
// - Every call is synchronous and answers a CARD_RESULT_* code. A slot may hold nothing (NO_CARD), another
//   device (WRONG_DEVICE) or a memory card.
// - A card is used between CARDMount and CARDUnmount. Mounting answers READY, or BROKEN when the card's file
//   system is damaged, or ENCODING when it was formatted for the other character set; in both of those cases
//   the card stays mounted so that it can be checked or formatted, and file calls answer the same code.
//   Calls on a channel that is not mounted answer NO_CARD.
// - A card has CARD_SECTOR_SIZE-byte sectors; the first five hold its file system. Files are created with a
//   size in whole sectors and written in whole sectors; reads take offsets and lengths in CARD_READ_SIZE
//   units. Debug builds stop on any other request, as the console's card hardware rejects it, and on a write
//   from the virtual-memory window, which the card hardware cannot read.
// - A file is named by up to CARD_FILENAME_MAX bytes (longer: NAME_TOO_LONG) and has a status record: its
//   name and length, and the banner, icon and comment fields that the console's card screen reads.
// - Each slot's card is one image file in SubConfig().cardsDir ("slot0.card", "slot1.card"); a slot whose
//   image does not exist holds an empty, formatted card. Changes reach the image when the card is unmounted,
//   formatted or taken out, and when the host process ends (power switch, panic, reset, fatal disc error): the
//   whole image is written to a temporary file, synced and renamed over the old one, so the image on the host
//   is always a complete card. File names stay inside the image.
#pragma once

#include "sdk_types.h"

constexpr s32 CARD_RESULT_READY         = 0;
constexpr s32 CARD_RESULT_BUSY          = -1;
constexpr s32 CARD_RESULT_WRONG_DEVICE  = -2;
constexpr s32 CARD_RESULT_NO_CARD       = -3;
constexpr s32 CARD_RESULT_NO_FILE       = -4;
constexpr s32 CARD_RESULT_IOERROR       = -5;
constexpr s32 CARD_RESULT_BROKEN        = -6;
constexpr s32 CARD_RESULT_EXIST         = -7;
constexpr s32 CARD_RESULT_NOENT         = -8;    // no free directory entry
constexpr s32 CARD_RESULT_INSSPACE      = -9;    // not enough free sectors
constexpr s32 CARD_RESULT_NOPERM        = -10;
constexpr s32 CARD_RESULT_LIMIT         = -11;   // an access beyond the end of the file
constexpr s32 CARD_RESULT_NAME_TOO_LONG = -12;
constexpr s32 CARD_RESULT_ENCODING      = -13;
constexpr s32 CARD_RESULT_CANCELED      = -14;
constexpr s32 CARD_RESULT_FATAL         = -128;  // a malformed request

constexpr s32 CARD_SLOT_A        = 0;
constexpr s32 CARD_SLOT_B        = 1;
constexpr s32 CARD_NUM_CHANS     = 2;
constexpr s32 CARD_SECTOR_SIZE   = 8192;
constexpr s32 CARD_READ_SIZE     = 512;
constexpr s32 CARD_SYSTEM_SECTORS = 5;
constexpr s32 CARD_FILENAME_MAX  = 32;
constexpr s32 CARD_MAX_FILE      = 127;
constexpr s32 CARD_WORKAREA_SIZE = 5 * 8192;   // what a caller gives CARDMount
constexpr s32 CARD_COMMENT_SIZE  = 64;

constexpr u16 CARD_ENCODE_ANSI = 0;
constexpr u16 CARD_ENCODE_SJIS = 1;

// Status record fields.
constexpr u8  CARD_STAT_BANNER_NONE   = 0;
constexpr u8  CARD_STAT_BANNER_C8     = 1;
constexpr u8  CARD_STAT_BANNER_RGB5A3 = 2;
constexpr u8  CARD_STAT_BANNER_MASK   = 3;
constexpr u8  CARD_STAT_ANIM_LOOP     = 0x00;
constexpr u8  CARD_STAT_ANIM_BOUNCE   = 0x04;
constexpr u8  CARD_STAT_ANIM_MASK     = 0x04;
constexpr u16 CARD_STAT_ICON_NONE     = 0;
constexpr u16 CARD_STAT_ICON_C8       = 1;
constexpr u16 CARD_STAT_ICON_RGB5A3   = 2;
constexpr u16 CARD_STAT_ICON_MASK     = 3;
constexpr u16 CARD_STAT_SPEED_END     = 0;
constexpr u16 CARD_STAT_SPEED_FAST    = 1;
constexpr u16 CARD_STAT_SPEED_MIDDLE  = 2;
constexpr u16 CARD_STAT_SPEED_SLOW    = 3;
constexpr u16 CARD_STAT_SPEED_MASK    = 3;
constexpr s32 CARD_ICON_MAX           = 8;
constexpr u32 CARD_ADDR_NONE          = 0xFFFFFFFFu;   // icon or comment address of a new file

struct CARDFileInfo {
    s32 chan;
    s32 fileNo;     // directory entry, 0..CARD_MAX_FILE-1
    s32 length;     // file size in bytes
};

struct CARDStat {
    char fileName[CARD_FILENAME_MAX + 1];   // always terminated
    u32  length;         // file size in bytes
    u8   bannerFormat;   // CARD_STAT_BANNER_* in the low two bits, CARD_STAT_ANIM_* in bit 2
    u32  iconAddr;       // offset in the file of the banner, followed by the icons
    u16  iconFormat;     // two bits (CARD_STAT_ICON_*) per icon, icon 0 in the lowest bits
    u16  iconSpeed;      // two bits (CARD_STAT_SPEED_*) per icon
    u32  commentAddr;    // offset in the file of the two 32-byte comment lines
};

inline u16  CARDGetIconFormat(const CARDStat* s, s32 n) { return u16((s->iconFormat >> (2 * n)) & CARD_STAT_ICON_MASK); }
inline u16  CARDGetIconSpeed(const CARDStat* s, s32 n)  { return u16((s->iconSpeed >> (2 * n)) & CARD_STAT_SPEED_MASK); }
inline void CARDSetIconFormat(CARDStat* s, s32 n, u16 f)
{
    s->iconFormat = u16((s->iconFormat & ~(CARD_STAT_ICON_MASK << (2 * n))) | ((f & CARD_STAT_ICON_MASK) << (2 * n)));
}
inline void CARDSetIconSpeed(CARDStat* s, s32 n, u16 v)
{
    s->iconSpeed = u16((s->iconSpeed & ~(CARD_STAT_SPEED_MASK << (2 * n))) | ((v & CARD_STAT_SPEED_MASK) << (2 * n)));
}

typedef void (*CARDCallback)(s32 chan, s32 result);

void CARDInit();
s32  CARDProbeEx(s32 chan, s32* memSize, s32* sectorSize);   // memSize in megabits; both 0 unless READY
s32  CARDMount(s32 chan, void* workArea, CARDCallback detachCallback);   // detach: posted when the card goes
s32  CARDCheck(s32 chan);
s32  CARDUnmount(s32 chan);
s32  CARDFormat(s32 chan);                                    // on a mounted card, broken or not
s32  CARDFreeBlocks(s32 chan, s32* bytesNotUsed, s32* filesNotUsed);
s32  CARDOpen(s32 chan, const char* fileName, CARDFileInfo* fileInfo);
s32  CARDClose(CARDFileInfo* fileInfo);
s32  CARDCreate(s32 chan, const char* fileName, u32 size, CARDFileInfo* fileInfo);   // opens the new file
s32  CARDDelete(s32 chan, const char* fileName);
s32  CARDRead(CARDFileInfo* fileInfo, void* buf, s32 length, s32 offset);
s32  CARDWrite(CARDFileInfo* fileInfo, const void* buf, s32 length, s32 offset);
s32  CARDGetStatus(s32 chan, s32 fileNo, CARDStat* stat);    // NO_FILE for an unused entry
s32  CARDSetStatus(s32 chan, s32 fileNo, const CARDStat* stat);   // sets all but the name and length
