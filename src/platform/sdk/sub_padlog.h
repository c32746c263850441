// The pad log: the controller statuses the console read, one record per PADRead, as a file that a later run
// replays (--record-input FILE, --replay-input FILE).
//
// Byte layout, every multi-byte field big-endian:
//   offset 0   4 bytes  "PADL"
//          4   u16      version, 1
//          6   u8       ports per record, 4
//          7   u8       bytes per port, 11
//          8   records, one per read, each four ports in port order (44 bytes), each port:
//              +0  u16  buttons (PAD_BUTTON_* / PAD_TRIGGER_* bits; no others)
//              +2  s8   stick x        +3  s8  stick y
//              +4  s8   C-stick x      +5  s8  C-stick y
//              +6  u8   trigger L      +7  u8  trigger R
//              +8  u8   analog A       +9  u8  analog B
//              +10 s8   err (PAD_ERR_NONE, _NO_CONTROLLER, _NOT_READY or _TRANSFER)
// A file is whole records after the header; anything else is refused, naming the first byte that is wrong.
//
// Recording writes each record as the read hands it to the console (after a replay has answered it), so a
// run that replays one log while recording another writes the same bytes. A replay answers the reads from
// its records in order; once they are used up it says so once on stderr and the reads go back to the pads'
// own provider (the window's controllers, or no controller).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sdk_pad.h"
#include "sdk_types.h"

constexpr u8     SUB_PADLOG_MAGIC[4]   = {'P', 'A', 'D', 'L'};
constexpr u16    SUB_PADLOG_VERSION    = 1;
constexpr size_t SUB_PADLOG_HEADER     = 8;
constexpr size_t SUB_PADLOG_PORT_BYTES = 11;
constexpr size_t SUB_PADLOG_RECORD     = SUB_PADLOG_PORT_BYTES * PAD_MAX_CONTROLLERS;
constexpr size_t SUB_PADLOG_MAX_BYTES  = size_t(64) << 20;   // a replay read whole: about 400 hours at 50 Hz
constexpr u16    SUB_PAD_KNOWN_BUTTONS = PAD_BUTTON_LEFT | PAD_BUTTON_RIGHT | PAD_BUTTON_DOWN | PAD_BUTTON_UP
                                     | PAD_TRIGGER_Z | PAD_TRIGGER_R | PAD_TRIGGER_L | PAD_BUTTON_A
                                     | PAD_BUTTON_B | PAD_BUTTON_X | PAD_BUTTON_Y | PAD_BUTTON_START;

// One read: the four ports' statuses.
struct SubPadRead {
    PADStatus port[PAD_MAX_CONTROLLERS];
};

// Why a log was refused: the offset of the first wrong byte and what is wrong there.
struct SubPadLogError {
    bool        failed = false;
    size_t      offset = 0;
    std::string what;
};

// The header, then appends one record.
void SubPadLogWriteHeader(std::vector<u8>& out);
void SubPadLogWriteRecord(const SubPadRead& read, std::vector<u8>& out);
// Reads a whole log. On success `reads` holds its records in order; on failure it is empty.
SubPadLogError SubPadLogParse(const u8* data, size_t size, std::vector<SubPadRead>* reads);

// ---- Host side (the host options) --------------------------------------------------------------------
// Opens a log for the run, before the console starts. Each returns "" or what is wrong, for the option's
// one-line refusal. The path is opened as given (no shell, no expansion): a replay must be a regular file
// of at most SUB_PADLOG_MAX_BYTES that parses; a recording is a regular file made or emptied (never a link,
// a device or a pipe, and never the file being replayed).
std::string SubPadStartReplay(const std::string& path);
std::string SubPadStartRecording(const std::string& path);
// Called by PADRead with the statuses the provider gave: a replay replaces them, a recording writes them.
void        SubPadLogAtRead(PADStatus* status);
// Reads answered by the replay so far, and records written by the recording.
size_t      SubPadReplayedReads();
size_t      SubPadRecordedReads();
